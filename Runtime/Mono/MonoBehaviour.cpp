/*
 * Runs a managed script class as a native behaviour: it binds an instance, registers its callbacks
 * with the frame managers, forwards engine messages and serializes its fields. Binding fills
 * m_ScriptCache, whose methods are found by index, with engine messages placed after the first
 * kScriptMethodCount slots. Activation calls Awake and then OnEnable; Start waits for a delayed
 * call or the first update, render or GUI callback, whichever comes first. A script call may
 * destroy its own object, so the activation and update paths take the instance pointer beforehand
 * and test IsAlive before using a member again.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Internal/MonoBehaviourArguments.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/AudioModuleInterface.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"

#include <cstring>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

namespace
{
constexpr int kAnimationBindingKindMonoBehaviour = 24;
// Delayed Start waits for the first delayed-call pass of mode 1, 2 or 4 (and runs there at once).
constexpr float kDelayedStartDelay = -10.0f;
constexpr int kDelayedStartMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
// Awake-mode bit: the object's properties were written by animation.
constexpr int kAwakeFromAnimation = 0x10;
// Awake mode of a script component made at run time.
constexpr int kAwakeModeCreated = 4;

// One binding object serves the whole class. InitializeClass creates it only while this is null,
// so a repeated set-up does not register twice, and CleanupClass sets it back to null.
MonoBehaviourPropertyBinding* s_PropertyBinding = nullptr;

// An instance is alive while its wrapper still points at a native object. Read from the managed
// object (which the caller keeps on its stack), never through `this`: a script that destroyed its
// own object during the call has freed the behaviour.
bool IsAlive(ScriptingObjectPtr instance)
{
    return instance != nullptr && GetCachedNativePointer(instance) != nullptr;
}

// Compares the declared return type by identity. A method declared to return object, or a class
// that implements IEnumerator, is not treated as a coroutine even if the value it returns could be
// stepped.
bool ReturnsIEnumerator(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    return type != nullptr && ScriptingClassFromType(type) == Managed::Corlib().m_IEnumerator;
}

void LogError(const std::string& text, int instanceID)
{
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogError, instanceID);
}

void LogScriptWarning(const std::string& text, int instanceID)
{
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, kLogWarning, instanceID);
}

const ClassRegistration kMonoBehaviourRegistration{MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass,
                                                   &MonoBehaviour::InitializeClass, nullptr,
                                                   &MonoBehaviour::CleanupClass};
// The object model cannot see this class: this module provides the class table's line 114.
const bool s_MonoBehaviourProvided = []
{
    // Runs during static initialisation, which follows declaration order within a source file; the
    // registration record therefore has to stay above this flag.
    ProvideEngineClassRegistration(kMonoBehaviourRegistration);
    return true;
}();
} // namespace

// Each list node is given the behaviour it belongs to, so a manager that walks its list can get
// from the node back to the script.
MonoBehaviour::MonoBehaviour(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this),
      m_GUINode(this), m_OnRenderObjectNode(this)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // Normally released by PrepareForDestroy; objects freed without it still give the record back.
    if (m_GUIState != nullptr && GetScriptingModuleHooks().destroyObjectState != nullptr)
        GetScriptingModuleHooks().destroyObjectState(m_GUIState);
    m_GUIState = nullptr;
    m_ActiveCoroutines.RemoveFromList();
}

// --- Binding -------------------------------------------------------------------------------------

MonoScript* MonoBehaviour::GetScript() const
{
    if (m_Script == 0)
        return nullptr;
    // The object map is asked under its lock, and a script is never loaded from here.
    Object* object = FindObjectInMemory(m_Script);
    // An instance ID can name an object of any class, so the class is checked before the cast. A
    // script that is not in memory and an ID of another kind both give null.
    return object != nullptr && object->IsDerivedFromClassID(MonoScript::kClassID)
               ? static_cast<MonoScript*>(object)
               : nullptr;
}

// Answers from the bound cache, not from the script asset, so it is null until
// CreateScriptInstance has obtained a cache.
ScriptingClassPtr MonoBehaviour::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

// The script asset is asked first; the bound class is the fallback for behaviours made from a
// class alone. With neither, the name is empty.
std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptClassName();
    if (ScriptingClassPtr klass = GetScriptClass())
        return ScriptingClassGetName(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = GetScript())
        return script->GetScriptFullClassName();
    if (ScriptingClassPtr klass = GetScriptClass())
    {
        // A class Player in namespace Game gives "Game.Player"; with a null or empty namespace the
        // result is just "Player", without a leading dot.
        const char* nameSpace = ScriptingClassGetNamespace(klass);
        if (nameSpace != nullptr && nameSpace[0] != '\0')
            return std::string(nameSpace) + "." + ScriptingClassGetName(klass);
        return ScriptingClassGetName(klass);
    }
    return std::string();
}

int MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

// Null means either that nothing is bound or that the class lacks the method. Callers treat both
// alike, which is why most of them test only the result.
ScriptingMethodPtr MonoBehaviour::GetMethod(int index) const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetMethod(index) : nullptr;
}

bool MonoBehaviour::IsInstanceAlive() const
{
    return IsAlive(GetInstance());
}

// True only for a state machine behaviour that is persistent and not shared between animators.
// AddToManager, CallUpdateMethod, RenderImageFilter and HandleMessageInternal return early for it,
// while a non-persistent copy of the same class runs normally.
bool MonoBehaviour::IsSkipped() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour &&
           !m_ScriptCache->sharedBetweenAnimators && IsPersistent();
}

void MonoBehaviour::GetScriptClassOrLogMissing()
{
    if (GetScriptClass() == nullptr && IsWorldPlaying())
        LogScriptWarning("The referenced script on this Behaviour is missing!", GetInstanceID());
}

void MonoBehaviour::SetScript(int32_t scriptInstanceID)
{
    // Setting the same script again keeps the present instance and its field values; it only warns
    // if no class is bound.
    if (scriptInstanceID == m_Script)
    {
        GetScriptClassOrLogMissing();
        return;
    }
    // Must be set before GetScript is called, because GetScript looks the script up by this ID.
    m_Script = scriptInstanceID;
    MonoScript* script = GetScript();
    SetScriptClassInternal(script != nullptr ? script->GetScriptClass() : nullptr, nullptr);
}

// Takes the script the caller has just read instead of looking it up. If the ID is unchanged but
// nothing was bound before, for example because the script was not available the first time, a
// non-null `script` now gets past the check below and is bound.
void MonoBehaviour::SetScriptOnRead(int32_t scriptInstanceID, MonoScript* script)
{
    // Bound already (when produced, or by an earlier read of the same script): only verified.
    if (scriptInstanceID == m_Script && (m_ScriptCache != nullptr || script == nullptr))
    {
        GetScriptClassOrLogMissing();
        return;
    }
    m_Script = scriptInstanceID;
    // List membership depends on which methods the old class had, so the behaviour leaves the
    // managers before the swap and is registered again by the new class's methods.
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    CreateScriptInstance(script != nullptr ? script->GetScriptClass() : nullptr, nullptr, script);
    if (wasAdded)
        AddToManager();
}

// Binds without leaving or rejoining the managers, so it is meant for a behaviour that has not
// been added to them yet.
void MonoBehaviour::BindProducedScript(int32_t scriptInstanceID, MonoScript* script)
{
    m_Script = scriptInstanceID;
    CreateScriptInstance(script != nullptr ? script->GetScriptClass() : nullptr, nullptr, script);
}

// `klass` matters only when m_Script leads to no script; otherwise CreateScriptInstance takes the
// cache or the class from the script.
void MonoBehaviour::SetScriptClassInternal(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance)
{
    const bool wasAdded = IsAddedToManager();
    if (wasAdded)
        RemoveFromManager();
    CreateScriptInstance(klass, existingInstance, GetScript());
    if (wasAdded)
        AddToManager();
}

void MonoBehaviour::ReleaseScriptCache()
{
    // Points into the cache's method array, so it is cleared before the release that may free that
    // array.
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoBehaviour::CreateScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance,
                                         MonoScript* script)
{
    // The old instance is dropped first. Every early return below therefore leaves the behaviour
    // without an instance, and a null GetInstance is what the callback paths test before doing
    // anything.
    SetManagedWrapper(nullptr);
    ReleaseScriptCache();

    if (script != nullptr && script->GetScriptCache() != nullptr)
    {
        // A cache shared through the script is retained here, while one from Build is kept as
        // returned. ReleaseScriptCache later releases either kind in the same way.
        m_ScriptCache = script->GetScriptCache();
        m_ScriptCache->Retain();
    }
    else if (script != nullptr || klass != nullptr)
        m_ScriptCache = MonoScriptCache::Build(script != nullptr ? script->GetScriptClass() : klass, this);
    if (m_ScriptCache == nullptr)
        return;

    // The cache stays bound for an unusable script type, so the type and class name can still be
    // asked for, but no instance is made and m_Methods stays null.
    if (!IsValidScriptType(m_ScriptCache->scriptType))
    {
        if (IsWorldPlaying())
            LogScriptWarning(ScriptTypeMessage(m_ScriptCache->scriptType, GetScriptFullClassName().c_str()),
                             GetInstanceID());
        return;
    }
    m_Methods = m_ScriptCache->methods.data();

    // The caller's object is only linked to this behaviour. Its constructor is not invoked here,
    // and no second object is made.
    if (existingInstance != nullptr)
    {
        BindScriptingObject(existingInstance, this);
        return;
    }
    ScriptingObjectPtr instance =
        m_ScriptCache->klass != nullptr ? ScriptingObjectNew(m_ScriptCache->klass) : nullptr;
    if (instance == nullptr)
    {
        if (IsWorldPlaying())
            LogScriptWarning("The script behaviour '" + GetScriptFullClassName() +
                                 "' could not be instantiated!",
                             GetInstanceID());
        return;
    }
    // Bound before the constructor runs, so a constructor that reaches its own object finds it.
    BindScriptingObject(instance, this);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInitWithException(instance, &exception);
    // A constructor that throws is logged, but the instance stays bound with whatever it had set
    // up by then.
    if (exception != nullptr)
        LogScriptingException(exception, GetInstanceID(), "");
}

void MonoBehaviour::SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existingInstance)
{
    // A null class does not unbind the present script; the call only warns when nothing is bound.
    if (klass == nullptr)
    {
        GetScriptClassOrLogMissing();
        return;
    }
    // A registered script is preferred over the bare class because its instance ID goes into
    // m_Script, which is what serialization stores as "m_Script".
    if (MonoScript* script = ScriptRegistryFindByClass(klass))
    {
        const char* className = ScriptingClassGetName(klass);
        if (script->GetScriptClass() == nullptr)
            LogError(std::string("Instance of ") + className +
                         " couldn't be created. All script needs to successfully compile first!",
                     GetInstanceID());
        else if (!IsValidScriptType(script->GetScriptType()))
            LogError(std::string("Instance of ") + className +
                         " couldn't be created. The the script class needs to derive from ScriptableObject.",
                     GetInstanceID());
        else if (existingInstance != nullptr)
        {
            // The instance being constructed must be the one bound: bind it under the script.
            m_Script = script->GetInstanceID();
            SetScriptClassInternal(script->GetScriptClass(), existingInstance);
            return;
        }
        else
        {
            SetScript(script->GetInstanceID());
            return;
        }
    }
    SetScriptClassInternal(klass, existingInstance);
}

// Copies the binding, not the field values: a changed script or class gets a new instance. If
// `other` has only a class, that class is bound directly, and if it has neither, SetScriptClass
// does no more than warn.
void MonoBehaviour::CopyScriptFrom(const MonoBehaviour& other)
{
    if (other.GetScript() != nullptr)
        SetScript(other.m_Script);
    else
        SetScriptClass(other.GetScriptClass(), nullptr);
}

// --- Object operations ---------------------------------------------------------------------------

void MonoBehaviour::UnlinkAllNodes()
{
    // AddToManager links only the nodes whose methods exist, yet all five are removed here, so
    // RemoveFromList has to accept a node that is in no list.
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_OnRenderObjectNode.RemoveFromList();
}

void MonoBehaviour::PrepareForDestroy()
{
    // No record may outlive its behaviour in the list (they point back at it).
    StopAllCoroutines();
    UnlinkAllNodes();
    // The filter can be destroyed only while the audio module is present. The pointer is cleared
    // either way, so nothing uses it afterwards.
    if (IAudio* audio = GetAudioModule(); m_AudioCustomFilter != nullptr && audio != nullptr)
        audio->DestroyCustomFilter(m_AudioCustomFilter);
    m_AudioCustomFilter = nullptr;
    const ScriptingModuleHooks& hooks = GetScriptingModuleHooks();
    if (m_GUIState != nullptr && hooks.destroyObjectState != nullptr)
        hooks.destroyObjectState(m_GUIState);
    m_GUIState = nullptr;
    // From here on GetMethod returns null, so the base class's part of the destruction cannot
    // reach a script method through this behaviour.
    ReleaseScriptCache();
    Behaviour::PrepareForDestroy();
}

// A behaviour on a game object shares that object's name; m_Name counts only for one without a
// game object, such as an asset.
const char* MonoBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    // On a game object this renames the object itself and leaves m_Name alone. Without one, a null
    // name is stored as an empty string.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

int MonoBehaviour::GetMessageInterest()
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return 0;
    // Message 3, for example, lives in slot kScriptMethodCount + 3. An ID below zero has to be
    // refused first, since -1 would land on the last of the ordinary callback slots.
    auto has = [this](const MessageIdentifier& message)
    { return message.messageID >= 0 && GetMethod(kScriptMethodCount + message.messageID) != nullptr; };
    // One bit can stand for several messages. A script with OnCollisionExit and an animator IK
    // handler yields 0x2 | 0x80 = 0x82.
    int mask = 0;
    if (has(kOnCollisionStay))
        mask |= 0x1;
    if (has(kOnCollisionEnter) || has(kOnCollisionExit))
        mask |= 0x2;
    if (has(kOnWillRenderObject))
        mask |= 0x10;
    if (has(kAnimatorMove))
        mask |= 0x40;
    if (has(kAnimatorIK))
        mask |= 0x80;
    if (has(kOnCollisionEnter2D) || has(kOnCollisionExit2D) || has(kOnCollisionStay2D))
        mask |= 0x100;
    return mask;
}

void MonoBehaviour::AfterLoad(int mode)
{
    // Done before anything else because the object's combined interest depends on which handlers
    // the bound script has, even when no instance could be made.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateMessageInterest();
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
    {
        Behaviour::AfterLoad(mode);
        return;
    }
    const bool skipped = IsSkipped();
    // Tests a single bit, so it works in combination with other modes. The callback may destroy
    // the object, hence the check before members are used again.
    if ((mode & kAwakeFromAnimation) != 0 && IsActive() && !skipped)
    {
        if (ScriptingMethodPtr method = GetMethod(kOnDidApplyAnimationProperties))
        {
            InvokeLogged(method);
            if (!IsAlive(instance))
                return;
        }
    }
    // AddToManager calls Awake and OnEnable itself, so an enabled script on an active object is
    // left to the base class. The block below serves those that do not take that way.
    if (!skipped && GetEnabled() && IsActive())
    {
        Behaviour::AfterLoad(mode);
        return;
    }
    if (!m_DidAwake)
    {
        // CreateScriptInstance binds an instance only once it holds a cache, so the null test on
        // the instance above covers this dereference as well.
        const MonoScriptCache& cache = *m_ScriptCache;
        const bool activeBehaviour = !skipped && IsActive();
        // Two cases qualify: an ordinary class of one of the two ScriptableObject types, and a
        // state machine behaviour that is shared or not persistent. Such an object can wake
        // without being active.
        const bool scriptableObject =
            (!cache.isStateMachineBehaviour &&
             (cache.scriptType == kScriptTypeScriptableObjectDerived ||
              cache.scriptType == kScriptTypeEditorScriptableObjectDerived)) ||
            (cache.isStateMachineBehaviour && (cache.sharedBetweenAnimators || !IsPersistent()));
        if (activeBehaviour || scriptableObject)
        {
            CallAwake();
            if (!IsAlive(instance))
                return;
            // A disabled script on an active object gets Awake alone, and OnEnable waits until it
            // is added to the managers. An object that qualified only as a scriptable object gets
            // OnEnable right here, after Awake.
            if (!activeBehaviour)
            {
                if (ScriptingMethodPtr onEnable = GetMethod(kAddToManager))
                {
                    InvokeLogged(onEnable);
                    if (!IsAlive(instance))
                        return;
                }
            }
        }
    }
    Behaviour::AfterLoad(mode);
}

void MonoBehaviour::ResetWithContext()
{
    // The script's own Reset is never run by this path during play.
    if (IsWorldPlaying())
        return;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    // Instance methods without parameters, bases searched.
    if (ScriptingMethodPtr reset = FindMethod(ScriptingObjectGetClass(instance), "Reset", 1 | 4))
        InvokeLogged(reset);
}

void MonoBehaviour::CallResetAndAwake()
{
    // The native reset comes first, then the script's, then the wake-up, so Awake finds the values
    // that both resets left.
    Reset();
    ResetWithContext();
    AfterLoad(kAwakeModeCreated);
}

// --- Calls ---------------------------------------------------------------------------------------

bool MonoBehaviour::InvokeLogged(ScriptingMethodPtr method)
{
    ScriptingInvocationNoArgs invocation(method, GetInstance());
    // The ID is stored in the invocation before the call, because the behaviour may be freed by
    // it. After the call only locals are read, so the result is usable even then.
    invocation.m_LogObject = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

void MonoBehaviour::CallAwake()
{
    // Set before the call, so an activation triggered from inside Awake does not run it a second
    // time. It is set even if the class has no Awake.
    m_DidAwake = true;
    ScriptingMethodPtr awake = GetMethod(kAwake);
    if (awake == nullptr)
        return;
    ScriptingObjectPtr instance = GetInstance();
    // A script whose Awake threw is disabled, which also makes AddToManager stop before OnEnable.
    // The liveness test comes first since SetEnabled needs the behaviour itself.
    if (!InvokeLogged(awake) && IsAlive(instance))
        SetEnabled(false);
}

void MonoBehaviour::CallStartOnce()
{
    if (m_DidStart)
        return;
    // Set before any script code runs, so a nested update or a later delayed call cannot start the
    // script again.
    m_DidStart = true;
    ScriptingObjectPtr instance = GetInstance();
    if (ScriptingMethodPtr main = GetMethod(kCoroutineMain))
    {
        // Called through CallMethod and not InvokeLogged, because both start methods may return an
        // IEnumerator that has to become a coroutine.
        CallMethod(main, nullptr);
        if (!IsAlive(instance))
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kCoroutineStart))
        CallMethod(start, nullptr);
}

// Lets the first update, render or GUI callback run Start when the delayed call has not come yet.
// False means that Start destroyed the object, and the caller must return without using `this`.
bool MonoBehaviour::StartOnDemand()
{
    ScriptingObjectPtr instance = GetInstance();
    CallStartOnce();
    return IsAlive(instance);
}

void MonoBehaviour::DelayedStart(Object* behaviour, void*)
{
    auto* self = static_cast<MonoBehaviour*>(behaviour);
    // An update or GUI callback may have run Start in the meantime, in which case the queued call
    // has nothing left to do.
    if (self != nullptr && !self->m_DidStart)
        self->CallStartOnce();
}

void MonoBehaviour::CallOnDisable()
{
    ScriptingObjectPtr instance = GetInstance();
    // The script's OnDisable runs before the internal counterpart. If it destroys the object, the
    // second call is dropped.
    if (ScriptingMethodPtr onDisable = GetMethod(kRemoveFromManager))
    {
        InvokeLogged(onDisable);
        if (!IsAlive(instance))
            return;
    }
    if (ScriptingMethodPtr internal = GetMethod(kRemoveFromManagerInternal))
        InvokeLogged(internal);
}

void MonoBehaviour::CallUpdateMethod(int index)
{
    if (IsSkipped() || GetInstance() == nullptr)
        return;
    if (!StartOnDemand())
        return;
    // Method and game object are fetched after Start, which may have changed the script or
    // deactivated the object. The update is then skipped in this same call.
    ScriptingMethodPtr method = GetMethod(index);
    GameObject* gameObject = GetGameObjectPtr();
    if (method == nullptr || gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    InvokeLogged(method);
}

// Returns a coroutine only when the method is declared to return IEnumerator, gave back an object
// and left the behaviour alive. Null therefore also covers an ordinary method that ran well.
Coroutine* MonoBehaviour::CallMethod(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodChecked(method, argument, &exception);
    if (exception != nullptr)
    {
        // The ID is taken from the managed object kept in a local, not from `this`, which the
        // failed call may have freed.
        LogScriptingException(exception, ScriptingObjectInstanceID(instance), "");
        return nullptr;
    }
    if (result == nullptr || !IsAlive(instance) || !ReturnsIEnumerator(method))
        return nullptr;
    return StartCoroutineFromResult(method, false, result);
}

// Passes one optional argument to a script method. A null result can mean a method that returned
// nothing or a call that was refused; only a thrown exception is reported through outException.
ScriptingObjectPtr MonoBehaviour::InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                      ScriptingExceptionPtr* outException)
{
    *outException = nullptr;
    ScriptingObjectPtr instance = GetInstance();
    const int parameterCount = ScriptingMethodParamCount(method);
    const char* methodName = ScriptingMethodGetName(method);
    // An argument given to a method without parameters is silently ignored.
    if (parameterCount == 0)
        return ScriptingMethodInvokePointers(method, instance, nullptr, outException);

    // A method taking one parameter but called with null reports "no parameters but the function
    // requires 1"; one taking two but called with an object reports "1 parameter but the function
    // requires 2". Neither call is made.
    if (argument == nullptr || parameterCount > 1)
    {
        std::string text =
            std::string("Failed to call function ") + methodName + " of class " + GetScriptClassName() + "\n";
        if (argument == nullptr)
            text += "Calling function " + std::string(methodName) +
                    " with no parameters but the function requires " + std::to_string(parameterCount) + ".";
        else
            text += "Calling function " + std::string(methodName) +
                    " with 1 parameter but the function requires " + std::to_string(parameterCount) + ".";
        LogError(text, GetInstanceID());
        return nullptr;
    }

    // The argument array points at slot.pointer's target, so the slot has to live until the invoke
    // has returned.
    MonoBehaviourArgumentSlot slot;
    if (ConvertArgumentForParameter(ScriptingMethodGetParamType(method, 0), argument, slot))
    {
        void* args[1] = {slot.pointer};
        return ScriptingMethodInvokePointers(method, instance, args, outException);
    }

    // No direct form: the script side converts (SetupCoroutine.InvokeMember(target, name, argument)).
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    if (common == nullptr || !common->setupCoroutine_InvokeMember)
        return nullptr;
    ScriptingArguments arguments;
    // The instance goes in as the first argument because the helper itself is called without a
    // target. The order must stay target, name, argument.
    arguments.AddObject(instance);
    arguments.AddString(methodName);
    arguments.AddObject(argument);
    return ScriptingMethodInvoke(common->setupCoroutine_InvokeMember.method, nullptr, arguments,
                                 outException);
}

void MonoBehaviour::RenderObject()
{
    if (GetInstance() == nullptr || !StartOnDemand())
        return;
    ScriptingMethodPtr method = GetMethod(kRenderObject);
    // Activity is checked after Start had its chance to run, since Start may switch the object
    // off.
    if (method != nullptr && IsActive())
        InvokeLogged(method);
}

void MonoBehaviour::RenderImageFilter(Object* source, Object* destination)
{
    if (IsSkipped() || GetInstance() == nullptr || !StartOnDemand())
        return;
    ScriptingMethodPtr method = GetMethod(kRenderImageFilter);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method, GetInstance());
    invocation.m_LogObject = GetInstanceID();
    // Source comes before destination, matching the order in which the script method receives
    // them.
    invocation.m_Arguments.AddObject(ScriptingWrapperFor(source));
    invocation.m_Arguments.AddObject(ScriptingWrapperFor(destination));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// Created on first use and kept for later GUI events; PrepareForDestroy or the destructor gives it
// back. It stays null while no module supplies the creating hook.
GUIObjectState* MonoBehaviour::GetGUIState()
{
    if (m_GUIState == nullptr && GetScriptingModuleHooks().createObjectState != nullptr)
        m_GUIState = GetScriptingModuleHooks().createObjectState();
    return m_GUIState;
}

// Runs one GUI event for the script and returns whether the event ended up used. False also covers
// a missing handler, a Start that destroyed the object and an exception that was not handled.
bool MonoBehaviour::DoGUI(int layoutFlag, int skinMode)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethodPtr onGUI = GetMethod(kGUI);
    if (instance == nullptr || onGUI == nullptr)
        return false;
    if (!StartOnDemand())
        return false;

    const ScriptingModuleHooks& hooks = GetScriptingModuleHooks();
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    const int instanceID = GetInstanceID();
    auto eventUsed = [&hooks]
    { return hooks.currentEventType != nullptr && hooks.currentEventType() == kGUIEventUsed; };
    // `this` may be gone after OnGUI: what follows reads only locals and the module hooks.
    if (hooks.saveState != nullptr)
        hooks.saveState();
    if (hooks.setObjectState != nullptr)
        hooks.setObjectState(GetGUIState());

    if (common != nullptr && common->guiUtility_BeginGUI)
    {
        ScriptingInvocation begin(common->guiUtility_BeginGUI.method);
        begin.m_LogObject = instanceID;
        // Three integers in a row: skin mode, instance ID, layout flag. Swapping two of them would
        // still compile, so the order needs care.
        begin.m_Arguments.AddInt(skinMode);
        begin.m_Arguments.AddInt(instanceID);
        begin.m_Arguments.AddInt(layoutFlag);
        ScriptingExceptionPtr ignored = nullptr;
        begin.Invoke(&ignored);
    }

    ScriptingInvocationNoArgs call(onGUI, instance);
    call.m_LogObject = instanceID;
    // Logging is held back because the managed side decides first whether the exception is a real
    // error. One that it reports as handled is never logged.
    call.m_LogException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);

    if (exception != nullptr)
    {
        bool handled = false;
        // Not in the common table: found by name on the class that has BeginGUI.
        ScriptingClassPtr guiUtility = common != nullptr && common->guiUtility_BeginGUI
                                           ? ScriptingMethodGetClass(common->guiUtility_BeginGUI.method)
                                           : GetEngineScriptingClass("GUIUtility", true);
        ScriptingMethodPtr endFromException =
            guiUtility != nullptr ? FindMethod(guiUtility, "EndGUIFromException", 2) : nullptr;
        if (endFromException != nullptr)
        {
            ScriptingInvocation end(endFromException);
            end.m_LogObject = instanceID;
            end.m_Arguments.AddObject(exception);
            handled = InvokeBool(end);
        }
        // Each way out after saveState restores once, with true after an exception and false after
        // a normal end. The object state is cleared on both ways, so the next script does not draw
        // with this one's state.
        if (hooks.restoreState != nullptr)
            hooks.restoreState(true);
        if (hooks.clearObjectState != nullptr)
            hooks.clearObjectState();
        if (handled)
            return eventUsed();
        LogScriptingException(exception, instanceID, "");
        return false;
    }

    if (common != nullptr && common->guiUtility_EndGUI)
    {
        ScriptingInvocation end(common->guiUtility_EndGUI.method);
        end.m_LogObject = instanceID;
        end.m_Arguments.AddInt(layoutFlag);
        ScriptingExceptionPtr ignored = nullptr;
        end.Invoke(&ignored);
    }
    if (hooks.clearObjectState != nullptr)
        hooks.clearObjectState();
    if (hooks.restoreState != nullptr)
        hooks.restoreState(false);
    return eventUsed();
}

// --- Activation ----------------------------------------------------------------------------------

void MonoBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || IsSkipped())
        return;

    // Queued on each activation, even if Start already ran; DelayedStart checks the flag, and
    // RemoveFromManager cancels a call still waiting.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CallDelayed(&MonoBehaviour::DelayedStart, this, kDelayedStartDelay, nullptr, 0.0f,
                                 nullptr, kDelayedStartMode);
    }

    MonoScript* script = GetScript();
    // Scripts bound by class alone have no asset to give an execution order and use 0.
    const int sortKey = script != nullptr ? script->GetExecutionOrder() : 0;
    // Only callbacks the class defines are registered, so a script without Update is not visited
    // by that manager at all.
    if (GetMethod(kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, sortKey);
    if (GetMethod(kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, sortKey);
    if (GetMethod(kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, sortKey);
    const ScriptingModuleHooks& hooks = GetScriptingModuleHooks();
    if (GetMethod(kRenderObject) != nullptr && hooks.addOnRenderObject != nullptr)
        hooks.addOnRenderObject(m_OnRenderObjectNode);
    if (GetMethod(kGUI) != nullptr && hooks.addGUIBehaviour != nullptr)
        hooks.addGUIBehaviour(m_GUINode);

    // The nodes are already linked at this point. Awake may destroy or disable the behaviour, also
    // by throwing, and then OnEnable and the filter set-up below must not run.
    if (!m_DidAwake)
    {
        CallAwake();
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kAddToManager); onEnable != nullptr && IsActive())
    {
        InvokeLogged(onEnable);
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (GetMethod(kRenderImageFilter) != nullptr && hooks.addImageFilter != nullptr)
    {
        // The class ID is compared again after the query, so only a component that is exactly a
        // camera gets the image filter.
        Component* camera = QueryComponentByClassID(kCameraClassID);
        if (camera != nullptr && camera->GetClassID() == kCameraClassID)
        {
            const CommonScriptingClasses* common = FindCommonScriptingClasses();
            ScriptingMethodPtr method = GetMethod(kRenderImageFilter);
            const bool toLDR = common != nullptr && common->imageEffectTransformsToLDR != nullptr &&
                               ScriptingHasAttribute(method, common->imageEffectTransformsToLDR);
            const bool opaque = common != nullptr && common->imageEffectOpaque != nullptr &&
                                ScriptingHasAttribute(method, common->imageEffectOpaque);
            hooks.addImageFilter(*camera, *this, toLDR, opaque);
        }
    }
    // Goes through GetAudioFilterDSP, so for a script with an audio callback this may also create
    // the filter, not just let its sound through.
    SetAudioFilterBypass(false);
}

void MonoBehaviour::RemoveFromManager()
{
    // Comes before every early return and before any script code, so OnDisable already runs
    // outside the managers' lists and even a dead instance is unlinked.
    UnlinkAllNodes();
    ScriptingObjectPtr instance = GetInstance();
    const ScriptingModuleHooks& hooks = GetScriptingModuleHooks();
    if (instance != nullptr && GetMethod(kRenderImageFilter) != nullptr && hooks.removeImageFilter != nullptr)
    {
        Component* camera = QueryComponentByClassID(kCameraClassID);
        if (camera != nullptr && camera->GetClassID() == kCameraClassID)
            hooks.removeImageFilter(*camera, *this);
    }
    // Every step below wants a live instance (a script may have destroyed its object meanwhile).
    if (IsSkipped() || !IsAlive(instance))
        return;
    // OnDisable answers an earlier wake-up, so an object that never reached Awake does not get it.
    if (m_DidAwake)
    {
        CallOnDisable();
        if (!IsAlive(instance))
            return;
    }
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
    {
        if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
            delayed->CancelCallDelayed(this, &MonoBehaviour::DelayedStart, nullptr, nullptr);
    }
    SetAudioFilterBypass(true);
}

void MonoBehaviour::Deactivate(int mode)
{
    // Coroutines end when the object is deactivated. Merely leaving the managers, as in
    // RemoveFromManager, does not stop them.
    StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

void MonoBehaviour::WillDestroy()
{
    // Catches a second destruction started from a script callback during the first one; it is
    // logged and otherwise ignored, so OnDestroy cannot run twice.
    if (m_IsDestroying)
    {
        LogError(
            "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
            GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    ScriptingObjectPtr instance = GetInstance();
    // A script that never woke gets neither OnDisable nor OnDestroy.
    if (instance == nullptr || !m_DidAwake)
        return;
    // A scriptable object received its OnEnable from AfterLoad and not through the managers, so
    // the matching OnDisable is made here.
    if (GetScriptType() == kScriptTypeScriptableObjectDerived)
    {
        CallOnDisable();
        if (!IsAlive(instance))
            return;
    }
    if (ScriptingMethodPtr onDestroy = GetMethod(kOnDestroy))
        InvokeLogged(onDestroy);
}

// Gives assets and state machine behaviours that are shared or not persistent their OnDisable
// before an unload. The result is false only when that call destroyed the object; with no instance
// or no script nothing is called and it is true.
bool MonoBehaviour::CallDisableBeforeUnload()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || GetScript() == nullptr)
        return true;
    const MonoScriptCache& cache = *m_ScriptCache;
    const bool asset = GetScriptType() == kScriptTypeScriptableObjectDerived;
    const bool unskippedStateMachine =
        cache.isStateMachineBehaviour && (cache.sharedBetweenAnimators || !IsPersistent());
    if (asset || unskippedStateMachine)
        CallOnDisable();
    return IsAlive(instance);
}

// --- Messages ------------------------------------------------------------------------------------

bool MonoBehaviour::CanHandleMessageInternal(int messageIndex) const
{
    // The index is checked before the addition, since a negative one would pick an ordinary
    // callback slot instead of a message handler.
    return GetInstance() != nullptr && messageIndex >= 0 &&
           GetMethod(kScriptMethodCount + messageIndex) != nullptr;
}

void MonoBehaviour::HandleMessageInternal(int messageIndex, MessageData& data)
{
    if (IsSkipped() || GetInstance() == nullptr || messageIndex < 0)
        return;
    ScriptingMethodPtr handler = GetMethod(kScriptMethodCount + messageIndex);
    if (handler == nullptr)
        return;
    const MessageIdentifier message = MessageIdentifierOfIndex(messageIndex);
    // Disabled scripts still receive messages unless the message itself carries this option.
    if (!GetEnabled() && (message.options & kDontSendToDisabled) != 0)
        return;

    ScriptingObjectPtr instance = GetInstance();
    ScriptingInvocation invocation(handler, instance);
    invocation.m_LogObject = GetInstanceID();
    // A handler declared without parameters is called without the data, so scripts may leave out
    // an argument they do not need.
    if (ScriptingMethodParamCount(handler) > 0)
    {
        const ScriptingModuleHooks& hooks = GetScriptingModuleHooks();
        switch (message.parameterClassId)
        {
        case kMessageParameterNone:
            break;
        case kMessageParameterInt:
            invocation.m_Arguments.AddInt(int(data.data));
            break;
        case kMessageParameterBool:
            invocation.m_Arguments.AddBoolean(data.data != 0);
            break;
        case kMessageParameterFloat:
        {
            // The float travels as its bit pattern in the low word.
            const uint32_t bits = uint32_t(uint64_t(data.data));
            float value;
            // Bits 0x3F800000 become 1.0 this way; a numeric cast would give 1065353216.0 instead.
            std::memcpy(&value, &bits, sizeof value);
            invocation.m_Arguments.AddFloat(value);
            break;
        }
        case kMessageParameterControllerColliderHit:
        {
            // This message already carries a managed object, so it is passed on after a class
            // check. Null is let through, and a mismatch is logged and ends the call.
            auto object = reinterpret_cast<ScriptingObjectPtr>(data.data);
            ScriptingClassPtr expected = ScriptingMethodGetParamClass(handler, 0);
            if (object != nullptr && expected != nullptr &&
                !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), expected))
            {
                LogError(std::string(ScriptingMethodGetName(handler)) +
                             " couldn't be called because the expected parameter " +
                             ScriptingClassGetName(expected) + " doesn't match " +
                             ScriptingClassGetName(ScriptingObjectGetClass(object)) + ".",
                         GetInstanceID());
                return;
            }
            invocation.m_Arguments.AddObject(object);
            break;
        }
        case kMessageParameterCollision:
            // The native collision is turned into a managed object by a module hook. Without the
            // hook the handler is still called, with null.
            invocation.m_Arguments.AddObject(
                hooks.createManagedCollision != nullptr
                    ? hooks.createManagedCollision(reinterpret_cast<const void*>(data.data))
                    : nullptr);
            break;
        case kMessageParameterCollision2D:
            invocation.m_Arguments.AddObject(
                hooks.createManagedCollision2D != nullptr
                    ? hooks.createManagedCollision2D(reinterpret_cast<const void*>(data.data))
                    : nullptr);
            break;
        default:
            // Remaining messages carry a native object, which is handed over as its managed
            // wrapper.
            invocation.m_Arguments.AddObject(ScriptingWrapperFor(reinterpret_cast<Object*>(data.data)));
            break;
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A handler may itself be a coroutine. The order matters: the instance is tested before
    // StartCoroutineFromResult uses `this`.
    if (exception == nullptr && result != nullptr && IsAlive(instance) && ReturnsIEnumerator(handler))
        StartCoroutineFromResult(handler, false, result);
}

void MonoBehaviour::HandleMessage(Object* receiver, int messageIndex, MessageData& data)
{
    static_cast<MonoBehaviour*>(receiver)->HandleMessageInternal(messageIndex, data);
}

bool MonoBehaviour::CanHandleMessage(Object* receiver, int messageIndex, MessageData&)
{
    return static_cast<MonoBehaviour*>(receiver)->CanHandleMessageInternal(messageIndex);
}

// --- Required components, audio ------------------------------------------------------------------

ScriptingObjectPtr MonoBehaviour::GetRequiredComponents(ScriptingClassPtr klass)
{
    const CommonScriptingClasses* common = FindCommonScriptingClasses();
    if (klass == nullptr || common == nullptr || !common->attributeHelper_GetRequiredComponents)
        return nullptr;
    ScriptingInvocation invocation(common->attributeHelper_GetRequiredComponents.method);
    // The attribute helper expects a System.Type object, not the class handle.
    invocation.m_Arguments.AddObject(ScriptingClassGetSystemType(klass));
    ScriptingExceptionPtr exception = nullptr;
    return invocation.Invoke(&exception);
}

FMOD::DSP* MonoBehaviour::GetAudioFilterDSP()
{
    IAudio* audio = GetAudioModule();
    if (audio == nullptr)
        return nullptr;
    // A filter is created only for an active script that has the audio callback. One that exists
    // already is returned even after the script became inactive.
    if (m_AudioCustomFilter == nullptr && GetMethod(kAudioFilterRead) != nullptr && IsActive())
        m_AudioCustomFilter = audio->CreateCustomFilter(this);
    if (m_AudioCustomFilter == nullptr)
        return nullptr;
    return audio->GetOrCreateCustomFilterDSP(m_AudioCustomFilter);
}

// Never creates a filter, so it can be used on a const behaviour and by code that must not change
// the audio graph.
FMOD::DSP* MonoBehaviour::GetAudioFilterDSPIfAny() const
{
    IAudio* audio = GetAudioModule();
    if (audio == nullptr || m_AudioCustomFilter == nullptr)
        return nullptr;
    return audio->GetCustomFilterDSP(m_AudioCustomFilter);
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetAudioModule();
    if (audio == nullptr)
        return;
    if (FMOD::DSP* unit = GetAudioFilterDSP())
        audio->SetDSPBypass(unit, bypass);
}

// --- Serialization -------------------------------------------------------------------------------

template <class TransferFunction> void MonoBehaviour::TransferScriptData(TransferFunction& transfer)
{
    // With no class bound, the type name and script data steps are skipped; the caller gets here
    // only when an instance exists.
    ScriptingClassPtr klass = GetScriptClass();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (klass != nullptr)
            transfer.SetCurrentTypeName(ScriptingClassGetName(klass));
    }
    // A script field's place in the tree counts from the instance's data, so that an animation
    // curve can bind to it.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
        if (klass != nullptr && GetInstance() != nullptr)
            transfer.SetScriptData(GetInstance(), size_t(ScriptingClassInstanceSize(klass)));
    // The script's fields go through its class's command lists; the swapped stream write has no
    // list kind of its own, so a behaviour written that way ends after "m_Name".
    if constexpr (!std::is_same_v<TransferFunction, StreamWriteSwappedTransfer>)
        ScriptSerializer::TransferObject(transfer, GetInstance(), klass, m_ScriptCache);
}

template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    // Base data, script reference, name and padding come first in this order. The script reference
    // must precede the script's own fields, because their layout is known only once the class is
    // bound.
    Super::Transfer(transfer);
    PPtr<MonoScript> script(m_Script);
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();

    bool readBack = false;
    // A remapping pass counts as a read only when it writes references back; one that merely
    // collects them must not rebind the script.
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        readBack = transfer.IsReadingPPtr();
    else
        readBack = transfer.IsReading();
    // A read by the persistent manager reads the script at once when it was not read yet (it may
    // be stored after the behaviour): the fields below need its class.
    const bool readByManager = readBack && (transfer.GetFlags() & kLoadByPersistentManager) != 0;
    PersistentManagerInterface* manager = readByManager ? GetPersistentManagerPtr() : nullptr;
    if (readByManager)
    {
        // A zero ID or an absent manager takes the ordinary resolve instead. In both cases the
        // result's class is checked before it is used as a script.
        Object* read = manager != nullptr && script.GetInstanceID() != 0
                           ? manager->ReadObjectNowByInstanceID(script.GetInstanceID())
                           : ResolveReferenceOnRead(script.GetInstanceID(), transfer.GetFlags());
        SetScriptOnRead(script.GetInstanceID(), read != nullptr && read->IsDerivedFromClassID(MonoScript::kClassID)
                                                    ? static_cast<MonoScript*>(read)
                                                    : nullptr);
    }
    else if (readBack)
        SetScript(script.GetInstanceID());

    // Without an instance there is nothing to hold the script's fields, so the transfer ends after
    // the name.
    if (GetInstance() == nullptr)
        return;
    // Outside a read by the manager no second read can follow, so the fields are transferred
    // directly, without deferring callbacks.
    if (manager == nullptr)
    {
        TransferScriptData(transfer);
        return;
    }
    // A field naming a behaviour not read yet makes this object be read once more: the callbacks
    // that end its read run then, once, with the field resolved.
    DeferredAfterDeserializeCallbacks callbacks;
    TransferScriptData(transfer);
    // Exactly one of Drop and Run is called. Dropping is right only because the later read comes
    // through here again and runs them then.
    if (manager->IsCurrentObjectReadAgainLater())
        callbacks.Drop();
    else
        callbacks.Run();
}

ORVEX_IMPLEMENT_TRANSFER(MonoBehaviour)

// --- Class set-up --------------------------------------------------------------------------------

void MonoBehaviour::InitializeClass()
{
    // The handlers are static functions that cast the receiver to MonoBehaviour, which is why they
    // are registered under this class's ID.
    RegisterAllMessagesHandler(kClassID, &MonoBehaviour::HandleMessage, &MonoBehaviour::CanHandleMessage);
    // Data stored under the old field name is read into the new one, so these pairs must stay
    // while such data exists.
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    const ScriptingModuleHooks& hooks = GetScriptingModuleHooks();
    if (hooks.registerPropertyBinding != nullptr && s_PropertyBinding == nullptr)
    {
        s_PropertyBinding = new MonoBehaviourPropertyBinding();
        hooks.registerPropertyBinding(kClassID, kAnimationBindingKindMonoBehaviour, s_PropertyBinding);
    }
}

void MonoBehaviour::CleanupClass()
{
    // Only the object and the pointer are cleared here. Deleting null is allowed, so this also
    // works when no binding was ever registered.
    delete s_PropertyBinding;
    s_PropertyBinding = nullptr;
}
