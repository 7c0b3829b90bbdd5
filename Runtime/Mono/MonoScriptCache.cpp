/*
 * Turns a managed class into one shared, reference-counted record holding its type code and a
 * table of checked methods. MonoScriptCache::Build hands the class to the registry, which looks it
 * up by identifier hash and, when it is new, has Resolve sort the class by its bases, collect its
 * methods and fill the table. The map keeps one reference of its own beside those of the holders,
 * and that extra one decides when a record is freed. A single mutex covers the records' map and
 * the set of script instance IDs, and building a record happens entirely under it.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/NetworkStatePacker.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/MurmurHash.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cassert>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

namespace
{
constexpr int kScriptRefusalMode = 2052;
constexpr const char* kCacheSourcePath = "Runtime/Mono/MonoScriptCache";
constexpr const char* kFunctionIgnored = "The function will be ignored.";

MonoScriptCache::CommandListCacheFree s_CommandListCacheFree = nullptr;

// Indexed by ScriptMethodIndex, so the order must follow that enum. "Start" and "Main" stand here
// twice on purpose: entries 4 and 5 are the plain forms, entries 10 and 11 also accept coroutines.
// Entries from kOnStateEnter (21) on are looked up differently in Resolve.
const char* const kMethodNames[kScriptMethodCount] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
    "OnDidApplyAnimationProperties", "OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK",
    "OnStateMachineEnter", "OnStateMachineExit"};

// The engine-side classes of the scripting API, looked up in the engine image by name.
ScriptingClassPtr EngineApiClass(const char* name)
{
    ScriptingImagePtr image = GetScriptingEngineImage();
    // Without an engine image every name gives null, so callers test the result before they
    // compare classes with it.
    return image ? ScriptingClassFromName(image, "OrvexEngine", name) : nullptr;
}

// An expected parameter: the class (null when the image lacks it) and the name the refusal shows.
struct ExpectedParameter
{
    ScriptingClassPtr klass;
    std::string name;
};

ExpectedParameter ExpectApi(const char* name)
{
    // The name is kept even when the class was not found, so that a refusal can still tell the
    // user which type was expected.
    return {EngineApiClass(name), name};
}

ExpectedParameter ExpectCorlib(ScriptingClassPtr klass)
{
    return {klass, klass ? klass->m_Name : ""};
}

// A parameter takes an argument when it is System.Object or a base of the expected class.
bool ParameterAccepts(ScriptingClassPtr parameter, ScriptingClassPtr expected)
{
    // A null parameter class is refused before the comparison with m_Object, which could otherwise
    // match null with null.
    if (parameter == nullptr)
        return false;
    if (parameter == Managed::Corlib().m_Object)
        return true;
    // The test runs from the expected class up to the parameter: a handler that takes a base of
    // Animator can receive an Animator, while one that takes a class derived from Animator can't.
    // If the expected class is null, only System.Object passes.
    return expected != nullptr && ScriptingClassIsSubclassOf(expected, parameter);
}

// Decides by the declared return type whether a method is a coroutine. A method without a return
// class, or a runtime without IEnumerator, counts as plain.
bool ReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    ScriptingClassPtr klass = type ? ScriptingClassFromType(type) : nullptr;
    ScriptingClassPtr enumerator = Managed::Corlib().m_IEnumerator;
    return klass != nullptr && enumerator != nullptr && ScriptingClassIsSubclassOf(klass, enumerator);
}

void LogRefusal(const std::string& text, const Object* context)
{
    LogMessage(text.c_str(), 0, kCacheSourcePath, 0, kScriptRefusalMode, context ? context->GetInstanceID() : 0);
}

// Checks the parameter list against `expected`; logs and refuses on a wrong count or type.
bool CheckParameters(ScriptingMethodPtr method, const std::vector<ExpectedParameter>& expected,
                     const char* className, const Object* context)
{
    const char* methodName = ScriptingMethodGetName(method);
    const int count = ScriptingMethodParamCount(method);
    // The count must match exactly; a handler that leaves out trailing parameters is refused as
    // well.
    if (count != int(expected.size()))
    {
        const std::string head = FormatString("Script error (%s): %s.\n", className, methodName);
        LogRefusal(FormatString("%sThe function must have exactly %i parameters.\n%s", head.c_str(),
                                int(expected.size()), kFunctionIgnored),
                   context);
        return false;
    }
    // The first parameter that doesn't fit ends the check, and its single message lists the whole
    // expected signature. For OnStateEnter that reads "Animator and AnimatorStateInfo and Int32."
    for (int i = 0; i < count; ++i)
    {
        if (ParameterAccepts(ScriptingMethodGetParamClass(method, i), expected[size_t(i)].klass))
            continue;
        std::string text = FormatString("Script error(%s): %s.\n", className, methodName);
        text += "The function parameters have to be of type: ";
        for (size_t j = 0; j < expected.size(); ++j)
        {
            text += expected[j].name;
            text += j + 1 < expected.size() ? " and " : ".";
        }
        text += "\n";
        text += kFunctionIgnored;
        LogRefusal(text, context);
        return false;
    }
    return true;
}

// The named-entry rules; true when `method` may fill entry `index`.
bool CheckNamedMethod(int index, ScriptingMethodPtr method, const char* className, const Object* context)
{
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    // Entries with a signature of their own return from the switch; the others fall through to the
    // common rule below: no parameters, and no coroutine except in entries 10 and 11.
    switch (index)
    {
    case kRenderImageFilter:
        return CheckParameters(method, {ExpectApi("RenderTexture"), ExpectApi("RenderTexture")}, className, context);
    case kSerializeNetView:
        // Two signatures are allowed here: the stream alone, or the stream with the message info.
        // Any count other than 1 is checked against the longer one, so a handler with 0 or 3
        // parameters is told that it needs 2.
        if (ScriptingMethodParamCount(method) == 1)
            return CheckParameters(method, {ExpectApi("BitStream")}, className, context);
        return CheckParameters(method, {ExpectApi("BitStream"), ExpectApi("NetworkMessageInfo")}, className,
                               context);
    case kNetworkInstantiate:
        return CheckParameters(method, {ExpectApi("NetworkMessageInfo")}, className, context);
    case kAudioFilterRead:
    {
        // The array class has to be derived from Single at run time. If Single is missing, the
        // expected class is null and the first parameter can only be System.Object.
        ScriptingClassPtr singles = corlib.m_Single ? Managed::ArrayClassOf(corlib.m_Single) : nullptr;
        return CheckParameters(method, {{singles, "Single[]"}, ExpectCorlib(corlib.m_Int32)}, className, context);
    }
    case kOnStateEnter:
    case kOnStateExit:
    case kOnStateUpdate:
    case kOnStateMove:
    case kOnStateIK:
        return CheckParameters(method, {ExpectApi("Animator"), ExpectApi("AnimatorStateInfo"),
                                        ExpectCorlib(corlib.m_Int32)},
                               className, context);
    case kOnStateMachineEnter:
    case kOnStateMachineExit:
        return CheckParameters(method, {ExpectApi("Animator"), ExpectCorlib(corlib.m_Int32)}, className, context);
    default:
        break;
    }

    const char* methodName = ScriptingMethodGetName(method);
    if (ReturnsEnumerator(method))
    {
        // Refused without a log entry, because the same method is offered again for entry 10 or 11
        // and accepted there. So "IEnumerator Start()" fills entry 10 only, while "void Start()"
        // fills both 4 and 10.
        if (index == kStart || index == kMain)
            return false; // the coroutine form belongs to entries 10 and 11 only
        if (index != kCoroutineStart && index != kCoroutineMain)
        {
            LogRefusal(std::string("Script error (") + className + "): " + methodName + "() can not be a coroutine.",
                       context);
            return false;
        }
    }
    if (ScriptingMethodParamCount(method) != 0)
    {
        LogRefusal(std::string("Script error (") + className + "): " + methodName + "() can not take parameters.",
                   context);
        return false;
    }
    return true;
}

// The engine class a scripting API class stands for: the script manager's class table, or by
// name when no manager has loaded yet; -1 for any other class.
int EngineClassIDOfScriptingClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    // The manager's table has precedence; the look-up by name below is reached only when it gives
    // a negative ID.
    const int fromManager = ScriptingClassToClassID(klass);
    if (fromManager >= 0)
        return fromManager;
    // Image and namespace must both be the engine's, so a user class that merely shares a name
    // such as "Collider" isn't taken for the engine class.
    if (klass->m_Image == nullptr || klass->m_Image != GetScriptingEngineImage())
        return -1;
    if (std::strcmp(klass->m_Namespace, "OrvexEngine") != 0)
        return -1;
    return ClassIDFromName(klass->m_Name);
}

// Empty when the handler may take the message; otherwise the reason of the refusal.
std::string CheckMessageHandler(ScriptingMethodPtr method, const MessageIdentifier& message)
{
    const int count = ScriptingMethodParamCount(method);
    if (count >= 2)
        return "The message must have 0 or 1 parameters.\n";
    // A handler may always leave the argument out, whatever the message carries.
    if (count == 0)
        return std::string();
    ScriptingClassPtr parameter = ScriptingMethodGetParamClass(method, 0);
    // System.Object takes any argument. As this comes before the test for messages without an
    // argument, such a handler is accepted for those too.
    if (parameter != nullptr && parameter == Managed::Corlib().m_Object)
        return std::string();
    if (message.parameterClassId == kMessageParameterNone)
        return "The message may not have any parameters.\n";

    // The parameter must be exactly the named class here. The null test on the parameter matters:
    // a name that isn't found also gives null, and the two would compare equal.
    if (message.scriptParameterName != nullptr && parameter != nullptr &&
        EngineApiClass(message.scriptParameterName) == parameter)
        return std::string();

    const Managed::CorlibClasses& corlib = Managed::Corlib();
    std::string expectedName;
    ScriptingClassPtr required = nullptr;
    switch (message.parameterClassId)
    {
    case kMessageParameterCollision2D: required = EngineApiClass("Collision2D"); expectedName = "Collision2D"; break;
    case kMessageParameterCollision: required = EngineApiClass("Collision"); expectedName = "Collision"; break;
    case kMessageParameterControllerColliderHit: return std::string(); // any class
    case kMessageParameterBool: required = corlib.m_Boolean; expectedName = "Boolean"; break;
    case kMessageParameterInt: required = corlib.m_Int32; expectedName = "Int32"; break;
    case kMessageParameterFloat: required = corlib.m_Single; expectedName = "Single"; break;
    default:
        // Positive values below kMessageParameterInt are engine class IDs; the special codes have
        // their own cases above.
        if (message.parameterClassId > 0 && message.parameterClassId < kMessageParameterInt)
        {
            // The argument is an engine object of that class: a handler taking one of its bases fits.
            const int parameterClassID = EngineClassIDOfScriptingClass(parameter);
            // The direction is from the message's class to the handler's: a message carrying a
            // derived class fits a handler that asks for its base, not the reverse. The test for a
            // positive ID keeps out the -1 of classes unknown to the engine.
            if (parameterClassID > 0 && IsDerivedFrom(message.parameterClassId, parameterClassID))
                return std::string();
            expectedName = ClassNameOfID(message.parameterClassId);
        }
        break;
    }
    // These types must match exactly. Unlike in ParameterAccepts, a base class doesn't do, apart
    // from System.Object, which was accepted earlier.
    if (required != nullptr && parameter == required)
        return std::string();
    return "This message parameter has to be of type: " + expectedName + "\n";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Script type texts.

std::string ScriptTypeMessage(int type, const char* className)
{
    const char* name = (className == nullptr || className[0] == '\0') ? "Unknown" : className;
    switch (type)
    {
    case kScriptTypeNotInitialized: return FormatString("The class named '%s' is not yet initialized!", name);
    case kScriptTypeClassIsNotDerived:
        return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case kScriptTypeClassNotFound: return FormatString("The class named '%s' does not exist!", name);
    case kScriptTypeClassIsAbstract:
        return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeClassIsInterface:
        return FormatString("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptTypeClassIsGeneric:
        return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case kScriptTypeScriptMissing: return "The referenced script on this Behaviour is missing!";
    default: return std::string();
    }
}

// ---------------------------------------------------------------------------------------------
// Method look-up.

ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int flags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return ScriptingClassFindMethodFlags(klass, name, -1, flags);
}

// Looks at one level at a time so that the walk can end before stopClass. The nearest declaration
// wins, and methods declared by stopClass itself are never returned. With a null stopClass, or one
// that isn't among the bases, the walk goes on to the root; with klass equal to stopClass the
// result is null.
ScriptingMethodPtr FindMethodUpTo(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr c = klass; c != nullptr && c != stopClass; c = ScriptingClassGetParent(c))
    {
        if (ScriptingMethodPtr m = FindMethod(c, name, kScriptingMethodDeclaringClassOnly))
            return m;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The record.

MonoScriptCache::MonoScriptCache() : methods(kMemScriptManager) {}

MonoScriptCache::~MonoScriptCache() = default;

// A class "Player" in namespace "Game" of assembly "Main" gives "Main:Game:Player". An empty
// namespace leaves its place empty but keeps both colons.
std::string MonoScriptCache::ClassIdentifier(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    const char* image = klass->m_Image ? klass->m_Image->m_AssemblyName : "";
    return FormatString("%s:%s:%s", image, klass->m_Namespace, klass->m_Name);
}

// The key comes from the text, not from the class pointer, so a class loaded again under the same
// names gets the same key. ClearScriptCaches must therefore run before such a class can get a new
// record.
uint32_t MonoScriptCache::HashClassIdentifier(ScriptingClassPtr klass)
{
    const std::string text = ClassIdentifier(klass);
    return MurmurHash2(text.data(), text.size(), kMurmurSeedScriptMethods);
}

// The function has to be in place before a record that owns a command-list cache is freed; without
// it Free only clears the pointer.
void MonoScriptCache::SetCommandListCacheFree(CommandListCacheFree function)
{
    s_CommandListCacheFree = function;
}

ScriptingMethodPtr MonoScriptCache::GetMethod(int index) const
{
    // A class that Resolve turned down has an empty table, so every index ends here and callers
    // need no separate check of the type code.
    if (index < 0 || size_t(index) >= methods.size())
        return nullptr;
    return methods[size_t(index)].method;
}

MonoScriptCache* MonoScriptCache::Build(ScriptingClassPtr klass, const Object* logContext)
{
    return GetMonoScriptRegistry().AcquireScriptCache(klass, logContext);
}

// Needs no lock: the caller's own reference and the map's keep the count above the point where
// ReleaseCache would free the record.
void MonoScriptCache::Retain()
{
    // A holder retains a record it holds, so the count is above 0 and the map still has it.
    const int32_t before = m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
    assert(before > 0);
    (void)before;
}

// Goes through the registry because the last holder's release must also take the record out of the
// map under the lock. The caller must not use the record afterwards.
void MonoScriptCache::Release()
{
    GetMonoScriptRegistry().ReleaseCache(this);
}

// Runs with the registry's mutex held, so the installed free function must not call back into the
// registry: the mutex isn't recursive. The record is gone on return, and no map entry may be used
// to reach it any more.
void MonoScriptCache::Free()
{
    if (commandListCache != nullptr && s_CommandListCacheFree != nullptr)
        s_CommandListCacheFree(commandListCache);
    commandListCache = nullptr;
    ORVEX_DELETE(this, kMemScriptManager);
}

// Runs once for a record, from AcquireScriptCache and under the registry's mutex, so nothing
// called from here may enter the registry. The early returns set only the type code and leave the
// table empty and both flags false.
void MonoScriptCache::Resolve(const Object* logContext)
{
    if (klass == nullptr)
    {
        scriptType = kScriptTypeScriptMissing;
        return;
    }
    // Comes before the test of the bases: an abstract class derived from MonoBehaviour gets -4,
    // not 0, and no method table.
    if (ScriptingClassIsAbstract(klass))
    {
        scriptType = kScriptTypeClassIsAbstract;
        return;
    }
    if (ScriptingClassIsGenericDefinition(klass))
    {
        scriptType = kScriptTypeClassIsGeneric;
        return;
    }
    ScriptingClassPtr monoBehaviour = EngineApiClass("MonoBehaviour");
    ScriptingClassPtr scriptableObject = EngineApiClass("ScriptableObject");
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
        scriptType = kScriptTypeMonoBehaviourDerived;
    else if (scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, scriptableObject))
        scriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        scriptType = kScriptTypeClassIsNotDerived;
        return;
    }

    // Instance methods by name, most derived first; the scripting API's Object ends the walk.
    ScriptingClassPtr apiObject = EngineApiClass("Object");
    // The keys view the names held by the runtime instead of copying them; they are needed only
    // during this call.
    std::map<std::string_view, ScriptingMethodPtr> byName;
    std::vector<ScriptingMethodPtr> declared;
    for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
    {
        declared.clear();
        ScriptingClassGetMethods(c, declared);
        for (ScriptingMethodPtr m : declared)
        {
            // emplace keeps the entry that is already there. Since the walk starts at klass, an
            // override or a redeclared method hides the one of its base. Static methods never get
            // in.
            if (ScriptingMethodIsInstance(m))
                byName.emplace(ScriptingMethodGetName(m), m);
        }
        // The test stands after the collection, so the API Object's own methods are still included
        // while those of its bases are not.
        if (c == apiObject)
            break;
    }

    // Methods marked remote-callable, bases included, are named to the network layer so a server
    // relays, buffers and replays calls of them.
    if (ScriptingClassPtr rpc = EngineApiClass("RPC"))
    {
        // Unlike the walk above, this one stops before the API Object, and it looks at static
        // methods and at hidden base methods as well.
        for (ScriptingClassPtr c = klass; c != nullptr && c != apiObject; c = ScriptingClassGetParent(c))
        {
            declared.clear();
            ScriptingClassGetMethods(c, declared);
            for (ScriptingMethodPtr m : declared)
            {
                if (ScriptingHasAttribute(m, rpc))
                    RegisterRpcName(ScriptingMethodGetName(m));
            }
        }
    }

    MessageHandler* handler = GetMessageHandlerPtr();
    const int messageCount = handler ? handler->GetMessageCount() : 0;
    // All entries start out empty. With 50 messages the table has 78 entries; without a message
    // handler it has 28, and it stays that size, because a record isn't resolved again.
    methods.resize_initialized(size_t(kScriptMethodCount + messageCount), ScriptingMethodEntry());

    const char* className = ScriptingClassGetName(klass);
    ScriptingClassPtr stateMachineBehaviour = EngineApiClass("StateMachineBehaviour");
    for (int i = 0; i < kScriptMethodCount; ++i)
    {
        ScriptingMethodPtr m = nullptr;
        // The state callbacks are searched only below StateMachineBehaviour, so a declaration in
        // that base class itself doesn't count as a handler of the script.
        if (i >= kOnStateEnter)
            m = FindMethodUpTo(kMethodNames[i], klass, stateMachineBehaviour);
        else if (auto it = byName.find(kMethodNames[i]); it != byName.end())
            m = it->second;
        // A refused method leaves its entry empty. There is no second try with a base class's
        // method of the same name.
        if (m != nullptr && CheckNamedMethod(i, m, className, logContext))
            methods[size_t(i)].method = m;
    }

    for (int i = 0; i < messageCount; ++i)
    {
        const MessageIdentifier message = handler->MessageIdentifierOfIndex(i);
        // A skipped message keeps its empty entry, so that message i stays at kScriptMethodCount +
        // i: message 3 is at entry 31 whether or not messages 0 to 2 have handlers.
        if ((message.options & kSendToScripts) == 0 || message.messageName == nullptr)
            continue;
        auto it = byName.find(message.messageName);
        if (it == byName.end())
            continue;
        const std::string reason = CheckMessageHandler(it->second, message);
        if (!reason.empty())
        {
            LogRefusal(std::string("Script error: ") + message.messageName + "\n" + reason +
                           "The message will be ignored.",
                       logContext);
            continue;
        }
        methods[size_t(kScriptMethodCount + i)].method = it->second;
    }

    isStateMachineBehaviour =
        stateMachineBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, stateMachineBehaviour);
    ScriptingClassPtr shared = EngineApiClass("SharedBetweenAnimatorsAttribute");
    sharedBetweenAnimators = shared != nullptr && ScriptingClassHasAttribute(klass, shared);
}

// ---------------------------------------------------------------------------------------------
// The map and the registry.

struct MonoScriptRegistry::Impl
{
    // Mutable so that the const GetScriptIDs can lock it too.
    mutable std::mutex mutex;
    // Keyed by identifier hash. Each record in here accounts for one reference that belongs to the
    // map.
    std::map<uint32_t, MonoScriptCache*> caches;
    // Being ordered, the set also fixes the search order of FindScript: lowest instance ID first.
    std::set<int32_t> scripts;
};

MonoScriptRegistry::MonoScriptRegistry() : m_Impl(new Impl) {}

MonoScriptRegistry::~MonoScriptRegistry()
{
    delete m_Impl;
}

// The initialisation of a local static is thread-safe, so first calls from two threads still share
// one instance.
MonoScriptRegistry& GetMonoScriptRegistry()
{
    // Never destroyed: records may be released by static destructors of other targets.
    static MonoScriptRegistry* registry = new MonoScriptRegistry;
    return *registry;
}

// The log context matters only to the caller that builds the record. Later callers for the same
// class get the finished record, and its refusals aren't logged again.
MonoScriptCache* MonoScriptRegistry::AcquireScriptCache(ScriptingClassPtr klass, const Object* logContext)
{
    const uint32_t hash = MonoScriptCache::HashClassIdentifier(klass);
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto it = m_Impl->caches.find(hash);
    if (it != m_Impl->caches.end())
    {
        // Counted before the lock is let go; otherwise a release on another thread could free the
        // record between the find and the retain.
        it->second->m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
        return it->second;
    }
    MonoScriptCache* cache = ORVEX_NEW(MonoScriptCache, kMemScriptManager);
    cache->klass = klass;
    cache->identifierHash = hash;
    // Resolved under the lock: nobody may see a record whose table is still being filled.
    cache->Resolve(logContext);
    cache->m_ReferenceCount.store(2, std::memory_order_relaxed); // the map's and the caller's
    m_Impl->caches.emplace(hash, cache);
    return cache;
}

MonoScriptCache* MonoScriptRegistry::FindScriptCache(uint32_t hash)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto it = m_Impl->caches.find(hash);
    return it != m_Impl->caches.end() ? it->second : nullptr;
}

// The caller must have set identifierHash. When the hash is taken, the record passed in is neither
// stored nor counted and remains the caller's. The returned record carries no extra reference for
// the caller in either case.
MonoScriptCache* MonoScriptRegistry::RegisterScriptCache(MonoScriptCache* cache)
{
    assert(cache != nullptr);
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto result = m_Impl->caches.emplace(cache->identifierHash, cache);
    if (result.second)
        cache->m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); // the map's reference
    return result.first->second;
}

void MonoScriptRegistry::ReleaseScriptCache(uint32_t hash)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    auto it = m_Impl->caches.find(hash);
    if (it == m_Impl->caches.end())
        return;
    MonoScriptCache* cache = it->second;
    // A count above 1 means that somebody besides the map holds the record, so it stays where it
    // is.
    if (cache->m_ReferenceCount.load(std::memory_order_relaxed) > 1)
        return;
    m_Impl->caches.erase(it);
    if (cache->m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        cache->Free();
}

void MonoScriptRegistry::ReleaseCache(MonoScriptCache* cache)
{
    assert(cache != nullptr);
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    // The value after the decrement includes the map's reference. With the map and two holders it
    // goes from 3 to 2 and nothing more happens; the second holder brings it to 1, and only the
    // map is left.
    const int32_t remaining = cache->m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    assert(remaining >= 0);
    if (remaining > 1)
        return;
    auto it = m_Impl->caches.find(cache->identifierHash);
    // The pointer is compared as well as the hash: after ClearScriptCaches a newer record of the
    // same class may be stored under this hash, and releasing the old one must not remove it.
    const bool inMap = it != m_Impl->caches.end() && it->second == cache;
    if (remaining == 1)
    {
        if (!inMap)
            return; // the map let go already; another holder remains
        // The last reference is the map's, so the entry goes together with the record and the
        // count is set to 0 by hand. A record the map has let go arrives at 0 directly and skips
        // this branch.
        m_Impl->caches.erase(it);
        cache->m_ReferenceCount.store(0, std::memory_order_relaxed);
    }
    else if (inMap)
        m_Impl->caches.erase(it); // not reached while the map holds its reference
    cache->Free();
}

size_t MonoScriptRegistry::GetScriptCacheCount()
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->caches.size();
}

void MonoScriptRegistry::ClearScriptCaches()
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    for (auto& entry : m_Impl->caches)
    {
        MonoScriptCache* cache = entry.second;
        // A record with one holder goes from 2 to 1 and lives on outside the map; one without
        // holders goes from 1 to 0 and is freed here. Entries of freed records stay in the map
        // only until the clear below, still under the lock.
        if (cache->m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) <= 1)
            cache->Free();
    }
    m_Impl->caches.clear();
}

void MonoScriptRegistry::AddScript(int32_t instanceID)
{
    // 0 is no valid instance ID and isn't registered.
    if (instanceID == 0)
        return;
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->scripts.insert(instanceID);
}

std::vector<int32_t> MonoScriptRegistry::GetScriptIDs() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return std::vector<int32_t>(m_Impl->scripts.begin(), m_Impl->scripts.end());
}

// Forgets the IDs only; the script objects and their caches aren't touched.
void MonoScriptRegistry::ClearScripts()
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->scripts.clear();
}

// Tests the scripts in ascending order of instance ID and stops at the first match, so stale IDs
// after the match stay until a later search. The result isn't retained: it is valid only as long
// as the script stays loaded.
template <class Match> MonoScript* MonoScriptRegistry::FindScript(const Match& match)
{
    // The object map has its own lock: walk a copy so that the two are never held together.
    const std::vector<int32_t> ids = GetScriptIDs();
    std::vector<int32_t> gone;
    MonoScript* found = nullptr;
    for (int32_t id : ids)
    {
        Object* object = ObjectFromInstanceIDLocked(id, true);
        // An ID may also belong to an object of another class by now. It is dropped like an
        // unloaded one, and the check makes the cast below valid.
        if (object == nullptr || !object->IsDerivedFromClassID(MonoScript::kClassID))
        {
            gone.push_back(id);
            continue;
        }
        MonoScript* script = static_cast<MonoScript*>(object);
        if (match(*script))
        {
            found = script;
            break;
        }
    }
    if (!gone.empty())
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        // Erasing an ID that another thread has removed since the copy was made does nothing.
        for (int32_t id : gone)
            m_Impl->scripts.erase(id);
    }
    return found;
}

MonoScript* MonoScriptRegistry::FindScriptByClassName(const char* className)
{
    // Comparing a std::string with a null pointer is undefined, so null must not reach the match.
    if (className == nullptr)
        return nullptr;
    // Only the bare class name is compared. Of two scripts "A.Player" and "B.Player", the one with
    // the lower instance ID is returned.
    return FindScript([className](const MonoScript& s) { return s.GetScriptClassName() == className; });
}

MonoScript* MonoScriptRegistry::FindScriptByClass(ScriptingClassPtr klass)
{
    // A null klass matches the first script that has no resolved class.
    return FindScript([klass](const MonoScript& s) { return s.GetScriptClass() == klass; });
}
