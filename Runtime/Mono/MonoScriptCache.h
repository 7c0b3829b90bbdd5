#pragma once
// The resolved form of one script class, shared by every script asset and behaviour of that
// class: the class, whether it can be a script (the type code), and its checked method table (28
// lifecycle entries, then one per engine message). The script manager's cache map keys the
// records by the hash of the class identifier ("image:namespace:name", "ClassNotFound" for null).
//
// One mutex guards the cache map and the script registry together. Caches are built on the main
// and the loading thread, so find-or-create-and-retain and release each run under it whole: two
// builders of one class get one record, and a record found is never freed before it is retained.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class Object;
class MonoScript;
struct CommandListCache;

// Script type codes; 0 to 2 are valid.
enum ScriptType : int
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassIsNotDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7,
};

inline bool IsValidScriptType(int type)
{
    return type >= 0 && type <= 2;
}

// The message of a failure code with the class name in it ("Unknown" for an empty name); empty
// for a code of 0 or more.
std::string ScriptTypeMessage(int type, const char* className);

// Indices of the method table's named entries.
enum ScriptMethodIndex : int
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kStart,          // plain Start only
    kMain,           // plain Main only
    kRenderObject,
    kAddToManager,   // OnEnable
    kRemoveFromManager, // OnDisable
    kRemoveFromManagerInternal, // OnDisableINTERNAL
    kCoroutineStart, // Start, plain or coroutine
    kCoroutineMain,  // Main, plain or coroutine
    kRenderImageFilter,
    kDrawGizmos,
    kGUI,
    kValidateProperties,
    kSerializeNetView,
    kNetworkInstantiate,
    kOnDestroy,
    kAudioFilterRead,
    kOnDidApplyAnimationProperties,
    kOnStateEnter,
    kOnStateExit,
    kOnStateUpdate,
    kOnStateMove,
    kOnStateIK,
    kOnStateMachineEnter,
    kOnStateMachineExit,
    kScriptMethodCount // 28; entry kScriptMethodCount + i is engine message i's handler
};

class MonoScriptCache
{
public:
    // The record of `klass` (null: the shared "ClassNotFound" record), found in the map or built
    // and entered there, with one reference taken for the caller. Refusals are logged against
    // `logContext` (may be null).
    static MonoScriptCache* Build(ScriptingClassPtr klass, const Object* logContext);

    // One more reference for another holder of a record the caller holds.
    void Retain();
    // Drops a holder's reference; the map's goes with the last holder's and frees the record.
    void Release();

    int GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    // The class identifier text and its hash (the map key).
    static std::string ClassIdentifier(ScriptingClassPtr klass);
    static uint32_t HashClassIdentifier(ScriptingClassPtr klass);

    // How the release of a record frees the command-list cache that script serialization
    // installed (null: nothing to free).
    using CommandListCacheFree = void (*)(CommandListCache* cache);
    static void SetCommandListCacheFree(CommandListCacheFree function);

    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodEntry> methods;
    int scriptType = kScriptTypeNotInitialized;
    uint32_t identifierHash = 0;
    bool isStateMachineBehaviour = false;
    bool sharedBetweenAnimators = false;
    CommandListCache* commandListCache = nullptr;

    // Null when the table has no acceptable method there (or the index is out of range).
    ScriptingMethodPtr GetMethod(int index) const;

    MonoScriptCache();
    ~MonoScriptCache();

private:
    friend class MonoScriptRegistry;
    void Resolve(const Object* logContext);
    void Free();

    std::atomic<int32_t> m_ReferenceCount{0};
};

// The script manager's cache map and its registry of script assets, under one lock (any thread).
// The manager forwards to the one process-wide instance, so caches built on the loading thread
// before the manager exists land in the same map.
class MonoScriptRegistry
{
public:
    MonoScriptRegistry();
    ~MonoScriptRegistry();
    MonoScriptRegistry(const MonoScriptRegistry&) = delete;
    MonoScriptRegistry& operator=(const MonoScriptRegistry&) = delete;

    // Find-or-create-and-retain in one step (what MonoScriptCache::Build runs).
    MonoScriptCache* AcquireScriptCache(ScriptingClassPtr klass, const Object* logContext);
    // The record under that hash, no reference taken: for inspection only.
    MonoScriptCache* FindScriptCache(uint32_t hash);
    // Enters a record unless one is registered under its hash; returns the registered one.
    MonoScriptCache* RegisterScriptCache(MonoScriptCache* cache);
    // When only the map still holds the record of that hash, removes and frees it.
    void ReleaseScriptCache(uint32_t hash);
    size_t GetScriptCacheCount();
    // Drops the map's reference of every record (reload, shutdown); records still held live on
    // until their last holder lets go.
    void ClearScriptCaches();

    // Script assets by instance ID (a duplicate is kept once).
    void AddScript(int32_t instanceID);
    // Ascending.
    std::vector<int32_t> GetScriptIDs() const;
    MonoScript* FindScriptByClassName(const char* className);
    MonoScript* FindScriptByClass(ScriptingClassPtr klass);
    void ClearScripts();

private:
    friend class MonoScriptCache;
    struct Impl;
    template <class Match> MonoScript* FindScript(const Match& match);
    void ReleaseCache(MonoScriptCache* cache);
    Impl* m_Impl;
};

MonoScriptRegistry& GetMonoScriptRegistry();

// Method look-up filters (ScriptingMethodSearchFlags): 1 instance only, 2 static only, 4 no
// parameters, 8 this class only.
// The first method of that name in the class, then in its bases (unless flag 8), passing the flags.
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int flags);
// Searches `klass` and its bases up to but excluding `stopClass`, each level with flag 8.
ScriptingMethodPtr FindMethodUpTo(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
