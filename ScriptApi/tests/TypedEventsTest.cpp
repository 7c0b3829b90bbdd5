// Typed events: the raise order of persistent calls and runtime listeners, listeners changed,
// thrown from and raised again during a raise, the binding modes, the argument checks of the
// one-argument call, and the stored form under its former names.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/ValueTypeRoundTripSupport.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace Ev = OrvexEngine::Events;

// The one trace the probe methods write into. It lives for the whole process, so SetUp, TearDown
// and Raise() clear it to keep entries of an earlier raise out of the next comparison. An entry
// holds the method and its argument but not the probe, so calls on two probes cannot be told apart
// here.
std::vector<std::string>& EventTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

// What the listeners of the raise tests do besides writing the trace.
struct EventHooks
{
    // Runs inside A, after A has written its entry, and so in the middle of a raise. Empty means A
    // does nothing more.
    static inline std::function<void()> s_DuringA;
    // Taken down by Thrower before it raises, because the lines after the raise are not reached.
    // The next raise then runs through without any reset by the test.
    static inline bool s_ThrowOnce = false;
    // How many further raises Reraise may start. The check decrements even when it fails, so a
    // start of 1 ends at -1 after one nested raise. Set it anew for each use.
    static inline int s_Reraises = 0;
    // The event Reraise invokes. SetUp points it at the fixture's m_Event, so a test working on
    // another event has to set it before using Reraise.
    static inline Ev::OrvexEvent* s_Event = nullptr;
};

// A script class whose methods serve as the listeners. Each call leaves one entry in the trace,
// which makes both the call order and the argument that arrived comparable as plain strings.
struct EventProbe : OrvexEngine::MonoBehaviour
{
    void Show() { EventTrace().push_back("Show"); }
    void A()
    {
        EventTrace().push_back("A");
        if (EventHooks::s_DuringA)
            EventHooks::s_DuringA();
    }
    void B() { EventTrace().push_back("B"); }
    void C() { EventTrace().push_back("C"); }
    void Thrower()
    {
        EventTrace().push_back("Thrower");
        if (EventHooks::s_ThrowOnce)
        {
            EventHooks::s_ThrowOnce = false;
            Managed::RaiseFromName("System", "InvalidOperationException", "listener failed");
        }
    }
    // Writes its entry before the nested raise, so in the trace the outer "Reraise" stands ahead
    // of everything the inner raise adds.
    void Reraise()
    {
        EventTrace().push_back("Reraise");
        if (EventHooks::s_Reraises-- > 0)
            EventHooks::s_Event->Invoke();
    }
    void TakeInt(int32_t value) { EventTrace().push_back("Int " + std::to_string(value)); }
    // std::to_string gives six decimals, and the first three characters are kept: 2.5 becomes
    // "2.500000" and then "2.5". This works for values from 0 up to 9.9; 10.5 would come out as
    // "10.".
    void TakeFloat(float value) { EventTrace().push_back("Float " + std::to_string(value).substr(0, 3)); }
    void TakeString(Managed::StringObject* value) { EventTrace().push_back("String " + Managed::StringToUTF8(value)); }
    void TakeBool(bool value) { EventTrace().push_back(value ? "Bool true" : "Bool false"); }
    void TakeObject(OrvexEngine::Object* value) { EventTrace().push_back(value ? "Object set" : "Object null"); }
    void TakeTransform(OrvexEngine::Transform* value)
    {
        EventTrace().push_back(value ? "Transform set" : "Transform null");
    }
    // The parameter is a plain object reference. A persistent call in Int mode must not settle for
    // it, although an integer could be boxed to fit.
    void WantsInt(Managed::ObjectHeader*) { EventTrace().push_back("WantsInt"); }
    // The parameter suits Int mode exactly, so being static is the one reason left for a
    // persistent call not to bind it.
    static void StaticInt(int32_t) { EventTrace().push_back("StaticInt"); }

    // The strings given here are the names that ProbeMethod() and the persistent calls'
    // m_MethodName search for, so a new listener has to be added to this list as well. B is
    // private and is used only as a runtime listener, where the method record is handed over
    // directly and no lookup by name takes place.
    static void RegisterManagedClass()
    {
        using Managed::kMethodPrivate;
        Managed::ClassBuilder<EventProbe>(RecordingScripts::kRecordingImage, "", "EventProbe",
                                          Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&EventProbe::Show>("Show")
            .Method<&EventProbe::A>("A")
            .Method<&EventProbe::B>("B", kMethodPrivate)
            .Method<&EventProbe::C>("C")
            .Method<&EventProbe::Thrower>("Thrower")
            .Method<&EventProbe::Reraise>("Reraise")
            .Method<&EventProbe::TakeInt>("TakeInt")
            .Method<&EventProbe::TakeFloat>("TakeFloat")
            .Method<&EventProbe::TakeString>("TakeString")
            .Method<&EventProbe::TakeBool>("TakeBool")
            .Method<&EventProbe::TakeObject>("TakeObject")
            .Method<&EventProbe::TakeTransform>("TakeTransform")
            .Method<&EventProbe::WantsInt>("WantsInt")
            .Method<&EventProbe::StaticInt>("StaticInt")
            .Done();
    }
};

// Searches the methods registered for EventProbe by exact name and returns the first match, so
// overloads could not be told apart. An unknown name gives null, and the callers pass the result
// on unchecked, so they must use registered names.
const Managed::MethodRecord* ProbeMethod(const char* name)
{
    for (const Managed::MethodRecord* m : Managed::ClassOf<EventProbe>()->m_Methods)
        if (std::strcmp(m->m_Name, name) == 0)
            return m;
    return nullptr;
}

// Puts a call straight into the event's stored list, the way loaded data would hold it, instead of
// going through AddCall. The tests do this before the event's first raise, while m_CallsDirty is
// still set from construction and the stored calls are yet to be bound. Argument cache and call
// state stay as the constructor left them; callers change them through the returned call.
Ev::PersistentCall* AddPersistent(Ev::OrvexEventBase* event, OrvexEngine::Object* target, const char* method,
                                  Ev::PersistentListenerMode mode)
{
    auto* call = static_cast<Ev::PersistentCall*>(Managed::ObjectNewConstructed(Managed::ClassOf<Ev::PersistentCall>()));
    call->m_Target = target;
    call->m_MethodName = Managed::StringNew(method);
    call->m_Mode = mode;
    // The list holds references, so it is given the address of the reference variable and not the
    // object itself.
    Managed::ListAdd(event->m_PersistentCalls->m_Calls, &call);
    return call;
}

class TypedEventsTest : public ::testing::Test
{
protected:
    // The probe class is asked for before the manager is loaded, so that it is in the script image
    // when the image's classes join the manager's tables. The world comes after both, since
    // MakeProbe() adds behaviours of that class to it.
    void SetUp() override
    {
        Managed::ClassOf<EventProbe>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        EventTrace().clear();
        m_Event = Ev::OrvexEvent::New();
        EventHooks::s_Event = m_Event;
    }
    // The hooks are static and outlive the fixture. A hook left in s_DuringA could hold a captured
    // pointer to this finished test, and a leftover s_ThrowOnce or s_Reraises would change the
    // next test's first raise.
    void TearDown() override
    {
        EventHooks::s_DuringA = nullptr;
        EventHooks::s_ThrowOnce = false;
        EventHooks::s_Reraises = 0;
        EventHooks::s_Event = nullptr;
        m_World.reset();
        EventTrace().clear();
    }

    // Returns the managed wrapper of a behaviour on a fresh game object in m_World. Tests that
    // destroy the object later ask for it through gameObjectOut; the others leave that null.
    EventProbe* MakeProbe(GameObject** gameObjectOut = nullptr)
    {
        GameObject& gameObject = m_World->MakeGameObject("Probe");
        ::MonoBehaviour& behaviour = m_World->AddBehaviour(gameObject, Managed::ClassOf<EventProbe>());
        if (gameObjectOut != nullptr)
            *gameObjectOut = &gameObject;
        return static_cast<EventProbe*>(ScriptingWrapperFor(&behaviour));
    }
    // Adds a runtime listener from a target and a method record, without building a delegate.
    // RemoveListener(probe, method) finds it again by the same pair.
    void Listen(EventProbe* probe, const char* method)
    {
        m_Event->AddCall(Ev::InvokableCall::New(probe, ProbeMethod(method)));
    }
    // Clears the trace first, so the result covers exactly one raise, and returns a copy that
    // later raises do not alter. An exception from a listener passes through and no trace comes
    // back, which is why the throwing test invokes the event itself.
    std::vector<std::string> Raise()
    {
        EventTrace().clear();
        m_Event->Invoke();
        return EventTrace();
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    Ev::OrvexEvent* m_Event = nullptr;
};

using Trace = std::vector<std::string>;

TEST_F(TypedEventsTest, PersistentCallsRunBeforeRuntimeListenersInTheOrderAdded)
{
    EventProbe* probe = MakeProbe();
    AddPersistent(m_Event, probe, "Show", Ev::PersistentListenerMode::Void);
    Listen(probe, "A");
    Listen(probe, "B");
    EXPECT_EQ((Trace{"Show", "A", "B"}), Raise());
    EXPECT_EQ((Trace{"Show", "A", "B"}), Raise()) << "bound once, kept";
    // Binding the stored call again on the second raise would make this 2 and put a second "Show"
    // into the trace.
    EXPECT_EQ(1, m_Event->m_Calls->PersistentCount());
}

TEST_F(TypedEventsTest, AListenerAddedTwiceRunsTwiceAndOneRemoveTakesBoth)
{
    EventProbe* probe = MakeProbe();
    Listen(probe, "A");
    Listen(probe, "A");
    Listen(probe, "B");
    EXPECT_EQ((Trace{"A", "A", "B"}), Raise());
    // Removal goes by target and method, so both entries for A match and go together. Of the three
    // listeners only B is left, which the count below confirms.
    m_Event->RemoveListener(probe, ProbeMethod("A"));
    EXPECT_EQ((Trace{"B"}), Raise());
    EXPECT_EQ(1, m_Event->m_Calls->RuntimeCount());
}

TEST_F(TypedEventsTest, ListenersChangedDuringARaiseTakeEffectFromTheNext)
{
    EventProbe* probe = MakeProbe();
    Listen(probe, "A");
    Listen(probe, "B");
    // The change is made while the event is walking its listeners. The running raise has to keep
    // to the set it started with, so the removed B still runs and the added C waits. The hook then
    // disarms itself, otherwise the second raise would add C once more.
    EventHooks::s_DuringA = [this, probe] {
        m_Event->RemoveListener(probe, ProbeMethod("B"));
        m_Event->AddCall(Ev::InvokableCall::New(probe, ProbeMethod("C")));
        EventHooks::s_DuringA = nullptr;
    };
    EXPECT_EQ((Trace{"A", "B"}), Raise()) << "B still runs, C not yet";
    EXPECT_EQ((Trace{"A", "C"}), Raise());
}

TEST_F(TypedEventsTest, AfterAListenerThrewTheNextRaiseCallsEachListenerOnce)
{
    EventProbe* probe = MakeProbe();
    Listen(probe, "A");
    Listen(probe, "Thrower");
    Listen(probe, "B");
    EventHooks::s_ThrowOnce = true;
    // Thrower stops this raise before B is reached. The entries it did write are dropped when
    // Raise() clears the trace below.
    const Raised raised = CatchRaise([this] { m_Event->Invoke(); });
    EXPECT_TRUE(raised.raised);
    EXPECT_EQ("listener failed", raised.message);
    EXPECT_EQ(0, m_Event->m_Calls->ExecutingCount()) << "the failed raise leaves nothing behind";
    // Entries left over from the failed raise would show up here as a second "A" or "Thrower".
    // Thrower now returns normally because its flag went down before it raised.
    EXPECT_EQ((Trace{"A", "Thrower", "B"}), Raise());
}

TEST_F(TypedEventsTest, AListenerRaisingTheSameEventAgainGetsEveryListenerOncePerRaise)
{
    EventProbe* probe = MakeProbe();
    AddPersistent(m_Event, probe, "Show", Ev::PersistentListenerMode::Void);
    Listen(probe, "Reraise");
    Listen(probe, "B");
    // One nested raise: the outer Reraise finds 1 and invokes the event, the inner one finds 0 and
    // returns. If both raises shared one working list without keeping their parts separate,
    // entries would be repeated or lost.
    EventHooks::s_Reraises = 1;
    // The inner raise runs inside the outer one's Reraise, then the outer goes on with B.
    EXPECT_EQ((Trace{"Show", "Reraise", "Show", "Reraise", "B", "B"}), Raise());
    EXPECT_EQ(0, m_Event->m_Calls->ExecutingCount());
}

// --- Binding modes -------------------------------------------------------------------------------

struct BindingCase
{
    // Also becomes the last part of the test's name, so it must be unique within the suite and
    // consist of letters, digits and underscores.
    const char* name;
    // An integer and not the enum, so that a case can hold a value such as 9 that the enum does
    // not define, as damaged data might.
    int32_t mode;
    const char* method;
    Ev::OrvexEventCallState state;
    // Null leaves the type name as the constructor set it.
    const char* typeName; // m_ObjectArgumentAssemblyTypeName
    bool storeProbe;      // m_ObjectArgument: the probe itself
    Trace expected;       // empty: not bound
};

class PersistentBindingTest : public TypedEventsTest, public ::testing::WithParamInterface<BindingCase>
{
};

// Every case fills all four plain argument slots with different values, so a mode that reads the
// wrong slot shows in the trace. In Int mode, for example, only "Int 7" is right.
TEST_P(PersistentBindingTest, BindsAsTheModeSays)
{
    const BindingCase& c = GetParam();
    EventProbe* probe = MakeProbe();
    Ev::PersistentCall* call = AddPersistent(m_Event, probe, c.method, Ev::PersistentListenerMode(c.mode));
    call->m_CallState = c.state;
    call->m_Arguments->m_IntArgument = 7;
    call->m_Arguments->m_FloatArgument = 2.5f;
    call->m_Arguments->m_StringArgument = Managed::StringNew("stored");
    call->m_Arguments->m_BoolArgument = true;
    if (c.typeName != nullptr)
        call->m_Arguments->m_ObjectArgumentAssemblyTypeName = Managed::StringNew(c.typeName);
    if (c.storeProbe)
        call->m_Arguments->m_ObjectArgument = probe;
    EXPECT_EQ(c.expected, Raise());
    // A call that cannot be bound must be missing from the bound group. The empty trace alone
    // would not tell it from a call that is bound and does nothing.
    EXPECT_EQ(c.expected.empty() ? 0 : 1, m_Event->m_Calls->PersistentCount());
}

using Mode = Ev::PersistentListenerMode;
using State = Ev::OrvexEventCallState;
// The two Object cases store the probe as argument. With an unknown type name the lookup falls
// back to a parameter of the engine's Object, which can take the probe. With the Transform type
// name TakeTransform is found, but the probe is no Transform, so the method still runs and
// receives null. The cases with an empty expectation each have a single obstacle: a static method,
// the wrong parameter type, the state Off, an undefined mode or an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Modes, PersistentBindingTest,
    ::testing::Values(
        BindingCase{"IntGivesTheStoredValue", int32_t(Mode::Int), "TakeInt", State::RuntimeOnly, nullptr, false, {"Int 7"}},
        BindingCase{"Float", int32_t(Mode::Float), "TakeFloat", State::RuntimeOnly, nullptr, false, {"Float 2.5"}},
        BindingCase{"String", int32_t(Mode::String), "TakeString", State::RuntimeOnly, nullptr, false, {"String stored"}},
        BindingCase{"Bool", int32_t(Mode::Bool), "TakeBool", State::RuntimeOnly, nullptr, false, {"Bool true"}},
        BindingCase{"EventDefinedTakesTheEventsArguments", int32_t(Mode::EventDefined), "Show", State::RuntimeOnly,
                    nullptr, false, {"Show"}},
        BindingCase{"ObjectWithAnUnknownTypeBindsTheEngineObjectParameter", int32_t(Mode::Object), "TakeObject",
                    State::RuntimeOnly, "Nowhere.Nothing, Nowhere", true, {"Object set"}},
        BindingCase{"ObjectTheResolvedTypeCannotTakeArrivesAsNull", int32_t(Mode::Object), "TakeTransform",
                    State::RuntimeOnly, "OrvexEngine.Transform, OrvexEngine", true, {"Transform null"}},
        BindingCase{"StaticMethodIsNotBound", int32_t(Mode::Int), "StaticInt", State::RuntimeOnly, nullptr, false, {}},
        BindingCase{"ObjectParameterWhereAnIntegerIsWantedIsNotBound", int32_t(Mode::Int), "WantsInt",
                    State::RuntimeOnly, nullptr, false, {}},
        BindingCase{"StateOffIsNotBound", int32_t(Mode::Void), "Show", State::Off, nullptr, false, {}},
        BindingCase{"EditorAndRuntimeIsBound", int32_t(Mode::Void), "Show", State::EditorAndRuntime, nullptr, false,
                    {"Show"}},
        BindingCase{"ModeOutsideTheRangeIsNotBound", 9, "Show", State::RuntimeOnly, nullptr, false, {}},
        BindingCase{"UnknownMethodIsNotBound", int32_t(Mode::Void), "Missing", State::RuntimeOnly, nullptr, false, {}}),
    [](const ::testing::TestParamInfo<BindingCase>& info) { return std::string(info.param.name); });

TEST_F(TypedEventsTest, ATargetDestroyedBeforeTheFirstRaiseIsLeftOutOneDestroyedAfterBindingStays)
{
    GameObject* early = nullptr;
    EventProbe* gone = MakeProbe(&early);
    AddPersistent(m_Event, gone, "A", Ev::PersistentListenerMode::Void);
    // Destroyed before anything was bound, so the first raise finds a stored call whose target is
    // gone and leaves it out.
    RecordingScripts::RecordingWorld::Destroy(*early);
    EXPECT_EQ(Trace{}, Raise());
    EXPECT_EQ(0, m_Event->m_Calls->PersistentCount());

    // A fresh event is needed for the second half, because m_Event has already been through its
    // first raise.
    Ev::OrvexEvent* second = Ev::OrvexEvent::New();
    GameObject* late = nullptr;
    EventProbe* bound = MakeProbe(&late);
    AddPersistent(second, bound, "Show", Ev::PersistentListenerMode::Void);
    // This raise is there to bind the call while its target is alive. Its entry is cleared before
    // the raise that counts.
    second->Invoke();
    RecordingScripts::RecordingWorld::Destroy(*late);
    EventTrace().clear();
    second->Invoke();
    // A bound call is not checked against its target again. Show can run on the destroyed probe
    // because it touches only the trace.
    EXPECT_EQ(Trace{"Show"}, EventTrace());
}

TEST_F(TypedEventsTest, ANewEventNamesItsRuntimeTypeAndPrintsIt)
{
    // The stored name carries the assembly after the comma. The text form below has the full class
    // name twice, separated by a space, and no assembly.
    EXPECT_EQ("OrvexEngine.Events.OrvexEvent, OrvexEngine", Managed::StringToUTF8(m_Event->m_TypeName));
    EXPECT_EQ("OrvexEngine.Events.OrvexEvent OrvexEngine.Events.OrvexEvent",
              Managed::StringToUTF8(m_Event->ToString()));
    // Set from the start, so that the first raise binds whatever persistent calls the event holds
    // by then.
    EXPECT_TRUE(m_Event->m_CallsDirty);
}

// --- The one-argument call's checks --------------------------------------------------------------

struct ArgumentCheckCase
{
    const char* name;
    int entries;       // 1 or 2
    bool asString;     // the first entry is a string, else null
    const char* exceptionClass;
    const char* message;
};

class FloatCallArgumentTest : public TypedEventsTest, public ::testing::WithParamInterface<ArgumentCheckCase>
{
};

// Goes through DispatchInvoke, the path that takes boxed arguments in an array. The typed Invoke
// of the event takes a float and could not be given any of these mistakes.
TEST_P(FloatCallArgumentTest, RaisesTheArgumentError)
{
    const ArgumentCheckCase& c = GetParam();
    EventProbe* probe = MakeProbe();
    Ev::BaseInvokableCall* call =
        Ev::InvokableCall1<float>::New(Managed::Corlib().m_Single, probe, ProbeMethod("TakeFloat"));
    // Entries start out null, so a case without the string needs no further setup.
    auto* args = static_cast<Ev::ObjectArray*>(Managed::ArrayNew(Managed::Corlib().m_Object, c.entries));
    if (c.asString)
        *args->ReferenceAt(0) = Managed::StringNew("x");
    const Raised raised = CatchRaise([call, args] { call->DispatchInvoke(args); });
    ASSERT_TRUE(raised.raised);
    EXPECT_EQ(c.exceptionClass, raised.className);
    EXPECT_EQ(c.message, raised.message);
    // The checks come before the call, so the listener must not have run with a wrong or missing
    // value.
    EXPECT_TRUE(EventTrace().empty());
}

// In WrongCount both entries are null, yet the size error is expected and not the
// NullReferenceException, so the length has to be checked before any entry is looked at.
INSTANTIATE_TEST_SUITE_P(
    Checks, FloatCallArgumentTest,
    ::testing::Values(
        ArgumentCheckCase{"WrongType", 1, true, "ArgumentException",
                          "Passed argument 'args[0]' is of the wrong type. Type:System.String Expected:System.Single"},
        ArgumentCheckCase{"WrongCount", 2, false, "ArgumentException",
                          "Passed argument 'args' is invalid size. Expected size is 1"},
        ArgumentCheckCase{"NullEntryForAValueType", 1, false, "NullReferenceException", ""}),
    [](const ::testing::TestParamInfo<ArgumentCheckCase>& info) { return std::string(info.param.name); });

TEST_F(TypedEventsTest, OneArgumentEventPassesItsValueToRuntimeAndEventDefinedListeners)
{
    EventProbe* probe = MakeProbe();
    Ev::OrvexEvent1<float>* event = Ev::OrvexEvent1<float>::New();
    // EventDefined hands on the value given to Invoke and not one from the stored arguments. That
    // is why 1.5 arrives here as it does at the runtime listener.
    AddPersistent(event, probe, "TakeFloat", Ev::PersistentListenerMode::EventDefined);
    event->AddListener(Ev::NewOrvexAction(1, probe, ProbeMethod("TakeFloat")));
    EventTrace().clear();
    event->Invoke(1.5f);
    EXPECT_EQ((Trace{"Float 1.5", "Float 1.5"}), EventTrace());
    // This is a new action object, not the one that was added. It still removes the listener
    // because target and method are the same.
    event->RemoveListener(Ev::NewOrvexAction(1, probe, ProbeMethod("TakeFloat")));
    EXPECT_EQ(0, event->m_Calls->RuntimeCount());
    const Raised raised = CatchRaise([event] { event->RemoveListener(nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
}

// A value-type event reuses its box from raise to raise; a boolean one keeps to the shared boxes,
// which every boxed boolean is, and never writes into them.
TEST_F(TypedEventsTest, RepeatedRaisesPassEachValueAndLeaveTheSharedBooleanBoxesAlone)
{
    EventProbe* probe = MakeProbe();
    Ev::OrvexEvent1<float>* event = Ev::OrvexEvent1<float>::New();
    event->AddListener(Ev::NewOrvexAction(1, probe, ProbeMethod("TakeFloat")));
    EventTrace().clear();
    event->Invoke(1.5f);
    // The second value has to be written into the reused box before the listener runs, or the
    // trace would show 1.5 twice.
    event->Invoke(2.5f);
    EXPECT_EQ((Trace{"Float 1.5", "Float 2.5"}), EventTrace());

    bool yes = true;
    // Taken before the raises so that a later write into the shared box for true becomes visible
    // through it.
    Managed::ObjectHeader* boxedTrue = Managed::Box(Managed::ClassOf<bool>(), &yes);
    Ev::OrvexEvent1<bool>* flags = Ev::OrvexEvent1<bool>::New();
    flags->Invoke(true);
    // False directly after true is the order that would overwrite a reused box holding true. Both
    // checks below would then read false.
    flags->Invoke(false);
    EXPECT_TRUE(Managed::UnboxAs<bool>(boxedTrue));
    EXPECT_TRUE(Managed::UnboxAs<bool>(Managed::Box(Managed::ClassOf<bool>(), &yes)));
}

// --- The stored form under the former names ------------------------------------------------------

struct LegacyArguments : Managed::ObjectHeader
{
    OrvexEngine::Object* objectArgument = nullptr;
    Managed::StringObject* objectArgumentAssemblyTypeName = nullptr;
    int32_t intArgument = 0;
    float floatArgument = 0.0f;
    Managed::StringObject* stringArgument = nullptr;
    bool m_BoolArgument = false;
    static void RegisterManagedClass();
};
struct LegacyCall : Managed::ObjectHeader
{
    OrvexEngine::Object* instance = nullptr;
    Managed::StringObject* methodName = nullptr;
    int32_t mode = 0;
    LegacyArguments* arguments = nullptr;
    // Stored where the call state is today. The value 2 is RuntimeOnly, as the byte test at the
    // end confirms, so the loaded call may be bound.
    int32_t enabled = 2;
    static void RegisterManagedClass();
};
struct LegacyGroup : Managed::ObjectHeader
{
    Managed::List<LegacyCall*>* m_Listeners = nullptr;
    static void RegisterManagedClass();
};
struct LegacyEvent : Managed::ObjectHeader
{
    LegacyGroup* m_PersistentListeners = nullptr;
    Managed::StringObject* m_TypeName = nullptr;
    static void RegisterManagedClass();
};
struct LegacyHolder : Managed::ObjectHeader
{
    LegacyEvent* m_OnClick = nullptr;
    static void RegisterManagedClass();
};
// The holder on the reading side. It has the same class and field name as LegacyHolder but holds
// the current event class, so a load has to bridge the renamed fields further down.
struct CurrentHolder : Managed::ObjectHeader
{
    Ev::OrvexEvent* m_OnClick = nullptr;
    static void RegisterManagedClass();
};

constexpr uint32_t kLegacyFlags = Managed::kTypeAttrPublic | Managed::kTypeAttrSerializable;
// Keeps the two holders apart: both are registered as "EventHolder" in the same image, and the
// namespace is the only difference.
constexpr const char* kLegacyNamespace = "Legacy";

void LegacyArguments::RegisterManagedClass()
{
    Managed::ClassBuilder<LegacyArguments>(RecordingScripts::kRecordingImage, kLegacyNamespace, "ArgumentCache",
                                           nullptr, kLegacyFlags)
        .Field("objectArgument", &LegacyArguments::objectArgument)
        .Field("objectArgumentAssemblyTypeName", &LegacyArguments::objectArgumentAssemblyTypeName)
        .Field("intArgument", &LegacyArguments::intArgument)
        .Field("floatArgument", &LegacyArguments::floatArgument)
        .Field("stringArgument", &LegacyArguments::stringArgument)
        .Field("m_BoolArgument", &LegacyArguments::m_BoolArgument)
        .Done();
}
// Fields are written in the order they are added here: target, method name, mode, arguments,
// state. The byte test further down spells out the same order for the current class.
void LegacyCall::RegisterManagedClass()
{
    Managed::ClassBuilder<LegacyCall>(RecordingScripts::kRecordingImage, kLegacyNamespace, "PersistentCall", nullptr,
                                      kLegacyFlags)
        .Field("instance", &LegacyCall::instance)
        .Field("methodName", &LegacyCall::methodName)
        .Field("mode", &LegacyCall::mode)
        .Field("arguments", &LegacyCall::arguments)
        .Field("enabled", &LegacyCall::enabled)
        .Done();
}
void LegacyGroup::RegisterManagedClass()
{
    Managed::ClassBuilder<LegacyGroup>(RecordingScripts::kRecordingImage, kLegacyNamespace, "PersistentCallGroup",
                                       nullptr, kLegacyFlags)
        .Field("m_Listeners", &LegacyGroup::m_Listeners)
        .Done();
}
void LegacyEvent::RegisterManagedClass()
{
    Managed::ClassBuilder<LegacyEvent>(RecordingScripts::kRecordingImage, kLegacyNamespace, "OrvexEvent", nullptr,
                                       kLegacyFlags)
        .Field("m_PersistentListeners", &LegacyEvent::m_PersistentListeners)
        .Field("m_TypeName", &LegacyEvent::m_TypeName)
        .Done();
}
void LegacyHolder::RegisterManagedClass()
{
    Managed::ClassBuilder<LegacyHolder>(RecordingScripts::kRecordingImage, kLegacyNamespace, "EventHolder", nullptr,
                                        kLegacyFlags)
        .Field("m_OnClick", &LegacyHolder::m_OnClick)
        .Done();
}
void CurrentHolder::RegisterManagedClass()
{
    Managed::ClassBuilder<CurrentHolder>(RecordingScripts::kRecordingImage, "", "EventHolder", nullptr, kLegacyFlags)
        .Field("m_OnClick", &CurrentHolder::m_OnClick)
        .Done();
}

// Creates an object of any registered class here, CurrentHolder included. Nested objects are not
// filled in for the legacy classes, so the test builds each level itself.
template <class T> T* NewLegacy()
{
    return static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
}

// Writes an event in its former shape together with a type tree describing it, reads both into the
// current classes, and raises the result. One raise then checks target, method name, mode and
// argument together.
TEST_F(TypedEventsTest, DataStoredUnderTheFormerNamesLoadsAndBindsOnItsFirstRaise)
{
    Managed::ClassOf<LegacyHolder>();
    Managed::ClassOf<CurrentHolder>();
    ScriptComponentTest::EnsureLoadedManager(); // the script image's classes join the manager's tables
    EventProbe* probe = MakeProbe();

    LegacyHolder* stored = NewLegacy<LegacyHolder>();
    stored->m_OnClick = NewLegacy<LegacyEvent>();
    // A name that no class has, so that keeping it after the load would be noticed.
    stored->m_OnClick->m_TypeName = Managed::StringNew("Old.Name, Old");
    stored->m_OnClick->m_PersistentListeners = NewLegacy<LegacyGroup>();
    LegacyGroup* group = stored->m_OnClick->m_PersistentListeners;
    group->m_Listeners = static_cast<Managed::List<LegacyCall*>*>(
        Managed::ListNew(Managed::ListClassOf(Managed::ClassOf<LegacyCall>()), 0));
    LegacyCall* call = NewLegacy<LegacyCall>();
    call->instance = probe;
    call->methodName = Managed::StringNew("TakeInt");
    call->mode = int32_t(Ev::PersistentListenerMode::Int);
    call->arguments = NewLegacy<LegacyArguments>();
    call->arguments->intArgument = 42;
    Managed::ListAdd(group->m_Listeners, &call);

    TypeTree tree;
    {
        // Records the names and types of the legacy fields. The safe reader needs this tree
        // because the bytes themselves carry no names.
        TypeTreeTransfer generate(tree, 0);
        generate.BeginField("Base", "EventHolder", nullptr, kNoTransferFlags);
        ScriptSerializer::TransferObject(generate, stored, stored->m_Class, nullptr, nullptr);
        generate.EndField();
    }
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer write;
    write.SetupWrite(writer);
    ScriptSerializer::TransferObject(write, stored, stored->m_Class, nullptr, nullptr);
    write.CompleteWriting();
    // The writer keeps its data in blocks of fixed size, so byte i lies in block i / kBlockSize at
    // offset i % kBlockSize. The length is taken after CompleteWriting().
    std::vector<uint8_t> bytes(writer.FileLength());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = writer.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];

    CurrentHolder* loaded = NewLegacy<CurrentHolder>();
    ValueTypeRoundTrip::Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    // Looks fields up in the tree by name instead of reading them by position, which is what
    // allows the former names to be found for renamed fields.
    SafeReadTransfer read;
    read.SetupReadObject(cacher, tree.Root(), 0, bytes.size(), 0);
    TypeConverterFunction converter = nullptr;
    // The tree has a "Base" root, opened by hand here to match the BeginField() used when it was
    // generated. If it is not found, nothing below it can be read, so the test stops.
    ASSERT_NE(SafeReadTransfer::kFieldAbsent, read.BeginField("Base", "EventHolder", &converter, true));
    ScriptSerializer::TransferObject(read, loaded, loaded->m_Class, nullptr, nullptr);
    read.EndField();
    read.EndReadObject();

    ASSERT_NE(nullptr, loaded->m_OnClick);
    Ev::OrvexEvent* event = loaded->m_OnClick;
    ASSERT_EQ(1, event->m_PersistentCalls->m_Calls->m_Size);
    EXPECT_EQ("OrvexEngine.Events.OrvexEvent, OrvexEngine", Managed::StringToUTF8(event->m_TypeName))
        << "the stored name gives way to the runtime type's";
    // A loaded event must be marked for binding, since only its stored calls were read and no
    // callable ones exist yet.
    EXPECT_TRUE(event->m_CallsDirty);
    EventTrace().clear();
    event->Invoke();
    EXPECT_EQ(Trace{"Int 42"}, EventTrace());
}

// Reads without a type tree, so the bytes must match the current field order exactly. The returned
// end position lets the caller see whether too little or too much was consumed.
template <class Reader> size_t ReadHolder(const std::vector<uint8_t>& bytes, Managed::ObjectHeader* holder)
{
    ValueTypeRoundTrip::Blocks blocks(bytes);
    MemoryCacherReadBlocks cacher = blocks.Cacher();
    Reader read;
    read.SetupRead(cacher, 0, bytes.size());
    ScriptSerializer::TransferObject(read, holder, holder->m_Class, nullptr, nullptr);
    return read.EndRead();
}

TEST_F(TypedEventsTest, TheStoredFormReadsInBothByteOrders)
{
    Managed::ClassOf<CurrentHolder>();
    ScriptComponentTest::EnsureLoadedManager();
    // An event without persistent calls and its type name "ab", in both byte orders.
    for (const bool swapped : {false, true})
    {
        // Four bytes of call count, four of string length, the two letters and two bytes of
        // padding up to a multiple of four, 12 in all. Only the numbers change with the byte
        // order; the letters stay in place.
        const std::vector<uint8_t> bytes = swapped ? std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 2, 'a', 'b', 0, 0}
                                                   : std::vector<uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0};
        CurrentHolder* loaded = NewLegacy<CurrentHolder>();
        const size_t end = swapped ? ReadHolder<StreamReadSwappedTransfer>(bytes, loaded)
                                   : ReadHolder<StreamReadTransfer>(bytes, loaded);
        // A reader that skipped the padding after "ab" would stop at 10 instead of 12.
        EXPECT_EQ(bytes.size(), end) << (swapped ? "swapped" : "native");
        ASSERT_NE(nullptr, loaded->m_OnClick);
        EXPECT_EQ(0, loaded->m_OnClick->m_PersistentCalls->m_Calls->m_Size);
    }
}

TEST_F(TypedEventsTest, ABoundCallsStoredFormReadsInBothByteOrders)
{
    Managed::ClassOf<CurrentHolder>();
    ScriptComponentTest::EnsureLoadedManager();
    for (const bool swapped : {false, true})
    {
        std::vector<uint8_t> bytes;
        // Appends four bytes, lowest first or, when swapped, highest first: 7 becomes 7, 0, 0, 0
        // or 0, 0, 0, 7.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(swapped ? v >> (24 - 8 * i) : v >> (8 * i)));
        };
        u32(1);          // one call
        // An object reference takes 12 bytes. All zero stands for no object.
        u32(0); u32(0); u32(0); // target
        u32(0);          // method name
        u32(5);          // mode
        u32(0); u32(0); u32(0); // object argument
        u32(0);          // type name
        u32(7);          // int
        // The float's bit pattern: exponent 128 means a factor of 2 and the fraction is 0.25, so
        // 1.25 * 2 = 2.5. It is swapped like an integer.
        u32(0x40200000); // 2.5
        u32(0);          // string
        // A boolean is a single byte followed by three of padding, so it is written directly and
        // looks the same in both orders.
        bytes.push_back(1); bytes.push_back(0); bytes.push_back(0); bytes.push_back(0);
        u32(2);          // state
        u32(0);          // event type name
        CurrentHolder* loaded = NewLegacy<CurrentHolder>();
        const size_t end = swapped ? ReadHolder<StreamReadSwappedTransfer>(bytes, loaded)
                                   : ReadHolder<StreamReadTransfer>(bytes, loaded);
        // The sixteen groups of four bytes make 64. One field read with a wrong width would move
        // the end as well as every value after it.
        EXPECT_EQ(bytes.size(), end) << swapped;
        ASSERT_EQ(1, loaded->m_OnClick->m_PersistentCalls->m_Calls->m_Size);
        // The list returns the address of the slot holding the reference, hence the extra
        // dereference.
        auto* call = *static_cast<Ev::PersistentCall**>(Managed::ListElementAddress(loaded->m_OnClick->m_PersistentCalls->m_Calls, 0));
        EXPECT_EQ(7, call->m_Arguments->m_IntArgument) << swapped;
        EXPECT_EQ(2.5f, call->m_Arguments->m_FloatArgument) << swapped;
        EXPECT_TRUE(call->m_Arguments->m_BoolArgument) << swapped;
        EXPECT_EQ(Ev::OrvexEventCallState::RuntimeOnly, call->m_CallState) << swapped;
        EXPECT_EQ(Ev::PersistentListenerMode::String, call->m_Mode) << swapped;
    }
}
} // namespace
