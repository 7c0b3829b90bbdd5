#pragma once
// MonoBehaviour (class ID 114): the component that carries one script. It owns the managed
// instance of a script class (its managed wrapper is the script object itself) and forwards the
// engine's lifecycle to it: Awake, OnEnable and the delayed Start, the per-frame calls through the
// behaviour managers, engine messages, OnGUI, OnDisable and OnDestroy. The same native class also
// stores scriptable objects, which live without a game object.
//
// Serialized after Behaviour's fields: "m_Script" (PPtr<MonoScript>), "m_Name" (string); the
// script's own fields follow through the script serializer.

#include "Runtime/Mono/CoroutineList.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/BehaviourManager.h"

#include <cstdint>
#include <string>

class Coroutine;
class MonoScript;
class MonoScriptCache;
struct MessageData;
struct GUIObjectState;
class AudioCustomFilter;
namespace FMOD
{
class DSP;
}

class MonoBehaviour : public Behaviour
{
    ORVEX_OBJECT_CLASS(MonoBehaviour, Behaviour, 114, false)
    ORVEX_DECLARE_TRANSFER
public:
    MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // --- Object, Component and Behaviour operations
    // Unlinks the five list nodes, destroys the audio filter, releases the script cache.
    void PrepareForDestroy() override;
    // Awake from load: Awake/OnEnable/Start follow from the managers, or Awake alone here.
    void AfterLoad(int mode) override;
    // The script's "Reset" method, outside play only.
    void ResetWithContext() override;
    // The game object's name when attached, else m_Name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptComponent() const override { return true; }
    // The supported-message mask of the script (collisions, render, animator bits).
    int GetMessageInterest() override;
    // OnDisable (scriptable objects) and OnDestroy; refuses a second destruction.
    void WillDestroy() override;
    // Stops all coroutines, then leaves the managers.
    void Deactivate(int mode) override;
    void Update() override { CallUpdateMethod(0); }
    void FixedUpdate() override { CallUpdateMethod(2); }
    void LateUpdate() override { CallUpdateMethod(1); }
    // Activation: delayed Start, manager membership, Awake, OnEnable, image filter, audio bypass.
    void AddToManager() override;
    // Deactivation: leaves every list, OnDisable, cancels the pending Start.
    void RemoveFromManager() override;

    // --- Calls into the script
    // Index 0 Update, 1 LateUpdate, 2 FixedUpdate (Start on demand first).
    void CallUpdateMethod(int index);
    // Invokes with an optional single argument; starts a coroutine when the method returns an
    // enumerator. Returns the coroutine or null.
    Coroutine* CallMethod(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    // The argument-checking invocation under CallMethod; the result and exception come back.
    ScriptingObjectPtr InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                           ScriptingExceptionPtr* outException);
    // Sets m_DidAwake, calls Awake; an exception from Awake disables the behaviour.
    void CallAwake();
    // Main, then Start, once.
    void CallStartOnce();
    // The delayed-call function of the first Start (mode 7).
    static void DelayedStart(Object* behaviour, void* userData);
    // The OnGUI call of the GUI event manager; returns whether the event was used.
    bool DoGUI(int layoutFlag, int skinMode);
    // The render manager's OnRenderObject call.
    void RenderObject();
    // The camera's render-image call with two native textures (their wrappers are passed).
    void RenderImageFilter(Object* source, Object* destination);
    // Object::Reset, the script's Reset, then AfterLoad with the awake mode 4.
    void CallResetAndAwake();
    // Before the unused-asset collection deletes the object: OnDisable for scriptable objects and
    // unskipped state-machine behaviours; whether the instance is still alive.
    bool CallDisableBeforeUnload();

    // --- Messages (registered for class 114)
    static void HandleMessage(Object* receiver, int messageIndex, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int messageIndex, MessageData& data);
    void HandleMessageInternal(int messageIndex, MessageData& data);
    bool CanHandleMessageInternal(int messageIndex) const;

    // --- Binding a script
    // A new script reference rebuilds the instance; the same one only verifies the binding.
    void SetScript(int32_t scriptInstanceID);
    // Binds by class (run-time creation); prefers the loaded script of that class.
    void SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance);
    // Replaces the cache and the instance (an existing instance is bound, else one is made).
    void CreateScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance, MonoScript* script);
    // Cloning: the same script, or the same class.
    void CopyScriptFrom(const MonoBehaviour& other);
    // Loading: binds a just-produced behaviour before its fields are read. The script may still
    // wait for integration, so it is given (null when it cannot be found), not looked up.
    void BindProducedScript(int32_t scriptInstanceID, MonoScript* script);

    int32_t GetScriptInstanceID() const { return m_Script; }
    // The loaded script asset, or null.
    MonoScript* GetScript() const;
    ScriptingClassPtr GetScriptClass() const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    // The cache's type code; -1 without cache.
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // Entry `index` of the method table (null without cache).
    ScriptingMethodPtr GetMethod(int index) const;
    // The script instance (the managed wrapper), or null.
    ScriptingObjectPtr GetInstance() const { return GetManagedWrapper(); }
    // The instance exists and is still bound to this object.
    bool IsInstanceAlive() const;
    // Stored persistent state-machine template that receives no calls.
    bool IsSkipped() const;

    // The AttributeHelperEngine's required component types for the class, or null.
    static ScriptingObjectPtr GetRequiredComponents(ScriptingClassPtr klass);

    // --- Audio filters (only with an audio module)
    FMOD::DSP* GetAudioFilterDSP();
    FMOD::DSP* GetAudioFilterDSPIfAny() const;
    bool HasAudioCustomFilter() const { return m_AudioCustomFilter != nullptr; }
    void SetAudioFilterBypass(bool bypass);

    // --- GUI
    // The per-object GUI state, created on first use; null without a GUI module.
    GUIObjectState* GetGUIState();
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

    bool GetDidAwake() const { return m_DidAwake; }
    bool GetDidStart() const { return m_DidStart; }
    bool IsDestroying() const { return m_IsDestroying; }
    const std::string& GetNameField() const { return m_Name; }

    static void InitializeClass();
    static void CleanupClass();

    // --- Coroutines and Invoke (MonoBehaviourCoroutines.cpp)
    Coroutine* StartCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, bool methodEntryFlag);
    // The same with the creator's reference still held (the caller releases it): the record of a
    // coroutine that ended in its first step is still there. Null when nothing could start.
    Coroutine* StartCoroutineHeld(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, bool methodEntryFlag);
    Coroutine* StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr enumerator);
    ScriptingObjectPtr StartCoroutineByNameManaged(const char* name, ScriptingObjectPtr argument);
    Coroutine* StartCoroutineFromResult(ScriptingMethodPtr method, bool methodEntryFlag, ScriptingObjectPtr result);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineRecord(Coroutine* record);
    void StopAllCoroutines();
    void InvokeRepeating(const char* methodName, float time, float repeatRate);
    void Invoke(const char* methodName, float time) { InvokeRepeating(methodName, time, 0.0f); }
    void CancelInvokeAll();
    static void InvokeCallback(Object* behaviour, void* methodName);
    CoroutineListNode& GetActiveCoroutines() { return m_ActiveCoroutines; }
    // --- end coroutines

private:
    template <class TransferFunction> void TransferScriptData(TransferFunction& transfer);
    void SetScriptClassInternal(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance);
    // A file read: SetScript with the script resolved by the read (it may be read in the same load
    // and still wait for integration, which the object map does not see).
    void SetScriptOnRead(int32_t scriptInstanceID, MonoScript* script);
    // Logs the missing-script warning while playing when no class is bound.
    void GetScriptClassOrLogMissing();
    void ReleaseScriptCache();
    void UnlinkAllNodes();
    // Invokes a method without arguments, exceptions logged against this object; false when it threw.
    bool InvokeLogged(ScriptingMethodPtr method);
    // OnDisable then, when still alive, OnDisableINTERNAL (exceptions logged).
    void CallOnDisable();
    // Start on demand; false when the instance did not survive it.
    bool StartOnDemand();

    int32_t m_Script = 0;
    std::string m_Name;
    MonoScriptCache* m_ScriptCache = nullptr;
    const ScriptingMethodEntry* m_Methods = nullptr;
    CoroutineListNode m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_OnRenderObjectNode;
    GUIObjectState* m_GUIState = nullptr;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    bool m_UseGUILayout = true;
    bool m_IsDestroying = false;
};
