#pragma once
// Recording scripts for the behaviour and coroutine tests: script classes of the test image,
// registered through the class builder, whose every method appends its name to one shared call
// log ("Awake", or "A.Awake" for a behaviour tagged "A"; "Take(2)" with the argument). A test
// attaches actions to methods (disable itself, throw, enable another, return an enumerator).
// RecordingWorld sets up what they need: the engine and scripting-API classes, a loaded script
// manager (engine assembly and "Assembly-CSharp.dll") and a frame driver. No gtest here.
//
//   RecordingWorld world;
//   MonoBehaviour& a = world.AddBehaviour(world.MakeGameObject("A"), RecordingBehaviourClass(), "A");
//   SetAction("A.Awake", [](RecordingCall& call) { call.Behaviour()->SetEnabled(false); return nullptr; });
//   world.Driver().RunFrame();
//   EXPECT_EQ(CallLog(), (std::vector<std::string>{"A.Awake", "A.OnDisable"}));

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/tests/BridgeTestClasses.h"
#include "Runtime/Mono/tests/FrameDriverTestSupport.h"
#include "Runtime/Mono/tests/MonoScriptTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace RecordingScripts
{
constexpr const char* kRecordingImage = "Assembly-CSharp.dll";

// The managed instance of every recording script: the engine's wrapper fields only.
struct RecordingScriptObject : OrvexEngine::MonoBehaviour
{
};
struct RecordingAssetObject : OrvexEngine::ScriptableObject
{
};
struct RecordingStateMachineObject : OrvexEngine::StateMachineBehaviour
{
};

// One call of a recording method, handed to its action.
struct RecordingCall
{
    const Managed::MethodRecord& method;
    Managed::ObjectHeader* self; // null for a static method
    void** args;
    std::string tag;

    // The native behaviour of the instance (null when it has none or it was destroyed).
    MonoBehaviour* Behaviour() const
    {
        auto* wrapper = static_cast<Managed::WrapperObject*>(self);
        return wrapper != nullptr ? static_cast<::MonoBehaviour*>(wrapper->m_CachedPtr) : nullptr;
    }
};

// The result of the method (null for void; an enumerator for a coroutine method).
using Action = std::function<Managed::ObjectHeader*(RecordingCall&)>;

struct RecordingState
{
    std::vector<std::string> log;
    std::map<int, std::string> tags;       // by native instance ID
    std::map<std::string, Action> actions; // by "tag.Method", then "Method"
};
inline RecordingState& State()
{
    static RecordingState state;
    return state;
}

inline std::vector<std::string>& CallLog()
{
    return State().log;
}
// Empties the log and forgets every tag and action.
inline void ResetRecording()
{
    State().log.clear();
    State().tags.clear();
    State().actions.clear();
}
inline void SetTag(const Object& behaviour, const std::string& tag)
{
    State().tags[behaviour.GetInstanceID()] = tag;
}
// `key` is "Method" (every instance) or "tag.Method" (that instance, tried first); an empty
// action removes it.
inline void SetAction(const std::string& key, Action action)
{
    if (action)
        State().actions[key] = std::move(action);
    else
        State().actions.erase(key);
}
// Raises a System.ArgumentException with that message into the calling script.
[[noreturn]] inline void ThrowFromScript(const char* message)
{
    RaiseArgumentException("%s", message);
}

// The text of argument slot `i` for the log.
inline std::string FormatArgument(const Managed::MethodRecord& method, void** args, int i)
{
    const Managed::TypeRecord* type = method.m_ParamTypes[size_t(i)];
    void* slot = args[i];
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    Managed::ClassRecord* klass = type != nullptr ? type->m_Class : nullptr;
    char text[64];
    if (klass == corlib.m_Int32)
        std::snprintf(text, sizeof text, "%d", *static_cast<int32_t*>(slot));
    else if (klass == corlib.m_Single)
        std::snprintf(text, sizeof text, "%g", double(*static_cast<float*>(slot)));
    else if (klass == corlib.m_Double)
        std::snprintf(text, sizeof text, "%g", *static_cast<double*>(slot));
    else if (klass == corlib.m_Boolean)
        std::snprintf(text, sizeof text, "%s", *static_cast<bool*>(slot) ? "true" : "false");
    else if (klass != nullptr && klass->m_Kind != Managed::ClassKind::Class &&
             klass->m_Kind != Managed::ClassKind::Interface && klass->m_Kind != Managed::ClassKind::Array)
        std::snprintf(text, sizeof text, "<%s>", klass->m_Name);
    else if (slot == nullptr)
        std::snprintf(text, sizeof text, "null");
    else if (static_cast<Managed::ObjectHeader*>(slot)->m_Class == corlib.m_String)
    {
        // Appended rather than `"\"" + std::string&&`, which g++ 12 misreads as an overlapping copy.
        std::string quoted(1, '"');
        quoted.append(Managed::StringToUTF8(static_cast<Managed::StringObject*>(slot))).push_back('"');
        return quoted;
    }
    else
        return static_cast<Managed::ObjectHeader*>(slot)->m_Class->m_Name;
    return text;
}

// The one invoker of every recording method: log, then the action.
inline Managed::ObjectHeader* RecordInvoker(const Managed::MethodRecord& method,
                                            Managed::ObjectHeader* target, void** args)
{
    RecordingState& state = State();
    std::string tag;
    if (target != nullptr)
    {
        const int id = static_cast<Managed::WrapperObject*>(target)->m_InstanceID;
        if (auto it = state.tags.find(id); it != state.tags.end())
            tag = it->second;
    }
    std::string entry = tag.empty() ? std::string(method.m_Name) : tag + "." + method.m_Name;
    if (method.ParamCount() > 0)
    {
        entry += "(";
        for (int i = 0; i < method.ParamCount(); ++i)
            entry += (i ? ", " : "") + FormatArgument(method, args, i);
        entry += ")";
    }
    state.log.push_back(entry);
    RecordingCall call{method, target, args, tag};
    auto found = tag.empty() ? state.actions.end() : state.actions.find(tag + "." + method.m_Name);
    if (found == state.actions.end())
        found = state.actions.find(method.m_Name);
    if (found == state.actions.end())
        return nullptr;
    // A copy: the action may replace itself.
    Action action = found->second;
    return action(call);
}

struct RecordedMethod
{
    const char* name;
    std::vector<Managed::TypeRecord*> params = {};
    Managed::TypeRecord* returnType = nullptr; // null: void
    bool isStatic = false;
};

using ScriptTestSupport::IEnumeratorType;
using ScriptTestSupport::TypeOfClass;
inline Managed::ClassRecord* EngineApiClass(const char* name)
{
    RegisterScriptApiClasses();
    return ScriptingClassFromName(ScriptingImageFromName(kEngineAssemblyFileName), "OrvexEngine", name);
}

enum class RecordingBase
{
    kMonoBehaviour,
    kScriptableObject,
    kStateMachineBehaviour,
};

// The recording class `name` of the test image, made on the first call (later calls return it
// as it is, whatever they pass). `parent` overrides the base's class (a recording class as base).
inline Managed::ClassRecord* MakeRecordingClass(const char* name, const std::vector<RecordedMethod>& methods,
                                                RecordingBase base = RecordingBase::kMonoBehaviour,
                                                Managed::ClassRecord* parent = nullptr,
                                                std::vector<Managed::ClassRecord*> attributes = {})
{
    static std::map<std::string, Managed::ClassRecord*> made;
    if (auto it = made.find(name); it != made.end())
        return it->second;
    RegisterScriptApiClasses();
    auto declare = [&](auto&& builder)
    {
        for (const RecordedMethod& shape : methods)
        {
            uint16_t flags = Managed::kMethodPublic;
            if (shape.isStatic)
                flags = uint16_t(flags | Managed::kMethodStatic);
            Managed::MethodRecord* m =
                Managed::Detail::AddMethod(builder.Record(), shape.name, flags, &RecordInvoker);
            m->m_ParamTypes = shape.params;
            m->m_ReturnType = shape.returnType ? shape.returnType : TypeOfClass(Managed::Corlib().m_Void);
        }
        for (Managed::ClassRecord* attribute : attributes)
            builder.Attribute(attribute);
        return builder.Done();
    };
    Managed::ClassRecord* klass = nullptr;
    switch (base)
    {
    case RecordingBase::kMonoBehaviour:
        klass = declare(Managed::ClassBuilder<RecordingScriptObject>(
            kRecordingImage, "", name, parent ? parent : Managed::ClassOf<OrvexEngine::MonoBehaviour>()));
        break;
    case RecordingBase::kScriptableObject:
        klass = declare(Managed::ClassBuilder<RecordingAssetObject>(
            kRecordingImage, "", name, parent ? parent : Managed::ClassOf<OrvexEngine::ScriptableObject>()));
        break;
    case RecordingBase::kStateMachineBehaviour:
        klass = declare(Managed::ClassBuilder<RecordingStateMachineObject>(
            kRecordingImage, "", name,
            parent ? parent : Managed::ClassOf<OrvexEngine::StateMachineBehaviour>()));
        break;
    }
    made.emplace(name, klass);
    return klass;
}

// Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate, OnDisable, OnDestroy.
inline Managed::ClassRecord* RecordingBehaviourClass()
{
    return MakeRecordingClass("RecordingBehaviour", {{"Awake"},
                                                     {"OnEnable"},
                                                     {"Start"},
                                                     {"Update"},
                                                     {"LateUpdate"},
                                                     {"FixedUpdate"},
                                                     {"OnDisable"},
                                                     {"OnDestroy"}});
}
// The same with Main.
inline Managed::ClassRecord* RecordingMainBehaviourClass()
{
    return MakeRecordingClass("RecordingMainBehaviour", {{"Awake"},
                                                         {"OnEnable"},
                                                         {"Main"},
                                                         {"Start"},
                                                         {"Update"},
                                                         {"LateUpdate"},
                                                         {"FixedUpdate"},
                                                         {"OnDisable"},
                                                         {"OnDestroy"}});
}
// Update only (benchmarks, and behaviours that must not join the other managers).
inline Managed::ClassRecord* RecordingUpdateOnlyClass()
{
    return MakeRecordingClass("RecordingUpdateOnly", {{"Update"}});
}
// A scriptable object: Awake, OnEnable, OnDisable, OnDestroy.
inline Managed::ClassRecord* RecordingAssetClass()
{
    return MakeRecordingClass("RecordingAsset", {{"Awake"}, {"OnEnable"}, {"OnDisable"}, {"OnDestroy"}},
                              RecordingBase::kScriptableObject);
}
// A state-machine behaviour with the lifecycle methods (not shared between animators).
inline Managed::ClassRecord* RecordingStateMachineClass()
{
    return MakeRecordingClass("RecordingStateMachine",
                              {{"Awake"}, {"OnEnable"}, {"Start"}, {"Update"}, {"OnDisable"}, {"OnDestroy"}},
                              RecordingBase::kStateMachineBehaviour);
}

// Keeps the log's messages (all types) and off the console while it lives.
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        int type;
    };
    LogCapture()
    {
        Entries().clear();
        SetLogCallback(&Capture, false);
        SetPrintConsoleHook(&Swallow);
    }
    ~LogCapture()
    {
        SetPrintConsoleHook(nullptr);
        SetLogCallback(nullptr, false);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry> entries;
        return entries;
    }
    // The messages of one log type, in order.
    static std::vector<std::string> Messages(int type)
    {
        std::vector<std::string> out;
        for (const Entry& e : Entries())
            if (e.type == type)
                out.push_back(e.message);
        return out;
    }
    static void Clear() { Entries().clear(); }

private:
    static void Capture(const std::string& message, const std::string&, int type)
    {
        Entries().push_back({message, type});
    }
    static int Swallow(int, const char*, va_list) { return 0; }
};

// What the recording tests run in. A loaded script manager is made when none is there and kept
// (its hooks stay installed); the frame driver, the game objects and loose objects made here are per
// world and destroyed with it. Ends by resetting the recording.
class RecordingWorld
{
public:
    RecordingWorld()
    {
        EnsureProcessSetUp();
        ResetRecording();
    }
    ~RecordingWorld()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Objects.clear();
        ResetRecording();
    }
    RecordingWorld(const RecordingWorld&) = delete;
    RecordingWorld& operator=(const RecordingWorld&) = delete;

    FrameDriver& Driver() { return m_Driver; }

    // A root game object with a Transform, destroyed with the world.
    GameObject& MakeGameObject(const char* name, bool active = true)
    {
        GameObject* gameObject = CreateGameObject(name, active ? 1 : 0, 0, "Transform", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // The loaded script asset of the class (made on first use, kept for the process).
    static MonoScript* ScriptFor(Managed::ClassRecord* klass)
    {
        if (MonoScript* found = ScriptRegistryFindByClass(klass))
            return found;
        return CreateMonoScriptForClass(klass);
    }

    // A script behaviour of `klass` on `gameObject`, as a loaded one arrives: the script bound
    // first, the switch as given, then added to the game object and awakened with `awakeMode`.
    ::MonoBehaviour& AddBehaviour(GameObject& gameObject, Managed::ClassRecord* klass,
                                  const std::string& tag = "", bool enabled = true, int awakeMode = 0)
    {
        ::MonoBehaviour& behaviour = MakeUnattached(klass, tag, enabled);
        // Quietly, as loading does: the awake below is the one activation.
        gameObject.AddComponentEntryQuiet(behaviour);
        behaviour.AfterLoad(awakeMode);
        return behaviour; // may be destroyed already when a script destroyed it
    }
    // A behaviour of `klass` without game object (a scriptable object), awakened with `awakeMode`;
    // destroyed with the world.
    ::MonoBehaviour& MakeScriptableObject(Managed::ClassRecord* klass, const std::string& tag = "",
                                          int awakeMode = 0)
    {
        ::MonoBehaviour& behaviour = MakeUnattached(klass, tag, true);
        behaviour.AfterLoad(awakeMode);
        return behaviour;
    }
    // Reset, switched, script bound; not attached and not awakened. Destroyed with the world unless
    // something destroyed it first.
    ::MonoBehaviour& MakeUnattached(Managed::ClassRecord* klass, const std::string& tag, bool enabled)
    {
        auto* behaviour = static_cast<::MonoBehaviour*>(
            ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(behaviour->GetInstanceID());
        behaviour->Reset();
        if (!tag.empty())
            SetTag(*behaviour, tag);
        if (!enabled)
            behaviour->SetEnabled(false);
        if (klass != nullptr)
            behaviour->SetScript(ScriptFor(klass)->GetInstanceID());
        return *behaviour;
    }

    // Destroys an object of this world now (it is dropped from the world's list when gone).
    static void Destroy(Object& object) { DestroyObjectChecked(&object, false); }

private:
    static void EnsureProcessSetUp()
    {
        static const bool done = []
        {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            // The test image must exist before the manager opens its assemblies.
            RecordingBehaviourClass();
            return true;
        }();
        (void)done;
        // Tests of the script manager make and destroy managers of their own: load one again when
        // the slot is empty or holds a manager without the test image.
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr || manager->GetAssemblyCount() < 2)
        {
            Object* made = ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            manager = static_cast<MonoManager*>(made);
            manager->Reset();
            manager->SetAssemblyNames({kEngineAssemblyFileName, kRecordingImage});
            manager->AfterLoad(0);
        }
    }

    FrameDriver m_Driver;
    std::vector<int32_t> m_Objects;
};
} // namespace RecordingScripts
