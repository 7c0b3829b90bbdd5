#pragma once
// Script-field serialization: the fields of a script's managed object are transferred by flat
// command lists, built once per script class and backend kind from the class registration and
// cached on the class's MonoScriptCache record. The swapped stream read, and every transfer of a
// class without a cache record, builds its list for the one transfer and frees it afterwards.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

class MonoScriptCache;
struct CommonScriptingClasses;
struct CommandListCache;
struct CommandListBuild;

// Backend kind and references-only flag; two keys match only when both bytes are equal.
struct TransferListKey
{
    uint8_t kind = 0;
    uint8_t referencesOnly = 0;
    bool operator==(const TransferListKey&) const = default;
};

enum ScriptTransferKind : uint8_t
{
    kScriptTransferStreamRead = 1,
    kScriptTransferStreamReadSwapped = 2,
    kScriptTransferStreamWrite = 3,
    kScriptTransferSafeRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferRemap = 7,
};

// While one lives on a thread, the after-deserialize callbacks of the reads made there wait in
// it, in order, until its owner runs them or drops them (the object is read once more, and that
// read runs them). The targets are held by handles meanwhile; an outer collection waits while an
// inner one lives.
class DeferredAfterDeserializeCallbacks
{
public:
    DeferredAfterDeserializeCallbacks();
    ~DeferredAfterDeserializeCallbacks();
    DeferredAfterDeserializeCallbacks(const DeferredAfterDeserializeCallbacks&) = delete;
    DeferredAfterDeserializeCallbacks& operator=(const DeferredAfterDeserializeCallbacks&) = delete;

    // Runs the collected calls in order (once), then collects no more.
    void Run();
    // Drops the collected calls, then collects no more.
    void Drop();
    // Takes the call into the thread's live collection; false when there is none.
    static bool Collect(ScriptingMethodPtr method, ScriptingObjectPtr target);

private:
    struct Call
    {
        ScriptingMethodPtr method;
        ScriptingGCHandle target;
    };
    void Detach();

    Call* m_Calls = nullptr;
    size_t m_Count = 0;
    size_t m_Capacity = 0;
    DeferredAfterDeserializeCallbacks* m_Outer = nullptr;
    bool m_Attached = false;
};

class ScriptSerializer
{
public:
    // Transfers the fields of `object` (of `klass`) with `transfer`, through the cached list of the
    // backend when `cache` is given. The common classes table defaults to the script manager's.
    // Instantiated for the type tree, stream read, swapped stream read, stream write, remap and
    // safe read backends.
    template <class TransferFunction>
    static void TransferObject(TransferFunction& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                               MonoScriptCache* cache, const CommonScriptingClasses* common = nullptr);

    // The cached list of `key` (building and installing the class's cache on first use); null when
    // the record is null or the key is not cached (kind 2). `depthLimitReported` is ORed with what
    // the builds reported.
    static const CommandListBuild* GetCommandList(MonoScriptCache* cache, TransferListKey key,
                                                  uint8_t& depthLimitReported,
                                                  const CommonScriptingClasses* common = nullptr);

    // Builds the list of `klass` for `key` into `out` (what the cache does per kind).
    static void BuildCommandList(ScriptingClassPtr klass, TransferListKey key, const CommonScriptingClasses* common,
                                 CommandListBuild& out);

    // Whether a class nested in a script class is walked for its fields: Serializable, concrete,
    // not an interface or generic parameter, from a script assembly (not the class library).
    static bool IsSerializableScriptClass(ScriptingClassPtr klass);
    // Whether an image holds scripts: one of the script manager's assemblies (any image but the
    // class library while no manager has assemblies).
    static bool IsScriptImage(ScriptingImagePtr image);
    // Replaces IsScriptImage for the nested-class test (null: back to IsScriptImage). For tools and
    // tests that load script images the manager does not list.
    using ScriptImageFilter = bool (*)(ScriptingImagePtr image);
    static void SetScriptImageFilter(ScriptImageFilter filter);

    // Frees a cache and all its lists (installed as the script cache record's release hook).
    static void FreeCommandListCache(CommandListCache* cache);

    // The number of entries of an installed cache and the key of entry i (for inspection).
    static int GetCacheEntryCount(const CommandListCache* cache);
    static TransferListKey GetCacheEntryKey(const CommandListCache* cache, int index);
    // Lists built and freed so far (caches and temporary lists): tests check for leaks with it.
    static int64_t GetLiveListCount();
    // Converting reads that found the stored layout of the fields equal to the class's and read
    // them as a stream instead (tests observe the fast path with it).
    static int64_t GetSafeReadFastPathCount();
};
