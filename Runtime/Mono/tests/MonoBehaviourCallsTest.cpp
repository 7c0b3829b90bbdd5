// Calls into a script behaviour with arguments: engine messages, the argument-checking invocation
// under CallMethod, and the OnGUI call against fake GUI state.

#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptHelperClasses.h"

#include <cstring>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace RecordingScripts;
using Log = std::vector<std::string>;

// Two unrelated managed classes for object arguments.
struct HitArgument : Managed::ObjectHeader
{
    // The name registered here is the text expected in the call log and in the mismatch error, so
    // the tables below have to follow it.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<HitArgument>(kRecordingImage, "", "RecordingHit").Done();
    }
};
// Not derived from HitArgument, so an instance must fail the class check of a parameter that wants
// a HitArgument.
struct OtherArgument : Managed::ObjectHeader
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<OtherArgument>(kRecordingImage, "", "RecordingOther").Done();
    }
};

// The handlers carry the names of the engine messages sent below. Their parameter lists cover the
// three forms a message can take here: no argument, an int and an object of a given class.
Managed::ClassRecord* MessageScriptClass()
{
    return MakeRecordingClass("RecordingMessages",
                              {{"OnWillRenderObject"},
                               {"OnTriggerEnter"},
                               {"OnAnimatorIK", {TypeOfClass(Managed::Corlib().m_Int32)}},
                               {"OnControllerColliderHit", {TypeOfClass(Managed::ClassOf<HitArgument>())}}});
}

// One message sent to one behaviour. An empty expectedCalls means that the handler must not run,
// and expectedErrors lists the complete error texts.
struct MessageCase
{
    const char* name;
    const MessageIdentifier* message;
    bool enabled;
    // What the data carries: -1 nothing, 0 a HitArgument, 1 an OtherArgument, else the int itself.
    int argument;
    Log expectedCalls;
    Log expectedErrors;
};

// A call is logged as the behaviour's log name, a dot, the handler and its argument, so an int 3
// sent to M gives "M.OnAnimatorIK(3)". The two disabled rows differ in the message alone, which
// shows that the message decides whether a disabled behaviour is skipped.
const MessageCase kMessageCases[] = {
    {"OptionFourReachesAnEnabledBehaviour", &kOnWillRenderObject, true, -1, {"M.OnWillRenderObject"}, {}},
    {"OptionFourIsWithheldWhileDisabled", &kOnWillRenderObject, false, -1, {}, {}},
    {"WithoutOptionFourADisabledBehaviourStillGetsIt", &kOnTriggerEnter, false, -1, {"M.OnTriggerEnter"}, {}},
    {"AnIntMessagePassesItsValue", &kAnimatorIK, true, 3, {"M.OnAnimatorIK(3)"}, {}},
    {"AnObjectOfTheParametersClassIsPassed",
     &kControllerColliderHit,
     true,
     0,
     {"M.OnControllerColliderHit(RecordingHit)"},
     {}},
    {"AnObjectOfAnotherClassLogsTheMismatchAndIsNotPassed",
     &kControllerColliderHit,
     true,
     1,
     {},
     {"OnControllerColliderHit couldn't be called because the expected parameter RecordingHit doesn't match "
      "RecordingOther."}},
};

class MessageTest : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(MessageTest, Delivery)
{
    const MessageCase& c = GetParam();
    // Declared before the world and so destroyed after it, which keeps the capture in place while
    // the world is torn down.
    LogCapture capture;
    RecordingWorld world;
    GameObject& gameObject = world.MakeGameObject("M");
    MonoBehaviour& behaviour = world.AddBehaviour(gameObject, MessageScriptClass(), "M", c.enabled);
    // Drops whatever was recorded while the behaviour was added, so that the comparison below sees
    // only the effect of the message.
    CallLog().clear();

    MessageData data;
    // The type comes from the message and not from the object made below. The OtherArgument case
    // therefore carries the type the message announces, and the mismatch shows only against the
    // parameter class of the script's handler.
    data.type = c.message->parameterClassId;
    // The values 0 and 1 are taken as codes for the two objects, so an int case has to use a value
    // above 1. With -1 no branch applies and the data stays as constructed.
    if (c.argument == 0)
        data.data = reinterpret_cast<intptr_t>(ScriptingObjectNew(Managed::ClassOf<HitArgument>()));
    else if (c.argument == 1)
        data.data = reinterpret_cast<intptr_t>(ScriptingObjectNew(Managed::ClassOf<OtherArgument>()));
    else if (c.argument > 1)
        data.data = c.argument;
    // Required in every case, including the disabled behaviour and the wrong object class.
    // CanHandleMessage thus answers only whether a handler exists; enabled state and argument
    // class are dealt with on delivery.
    ASSERT_TRUE(MonoBehaviour::CanHandleMessage(&behaviour, c.message->messageID, data));
    gameObject.SendMessage(*c.message, data);

    EXPECT_EQ(c.expectedCalls, CallLog());
    // Compared in the successful cases too, where the expected list is empty, so a delivery that
    // works but logs an error fails the test.
    EXPECT_EQ(c.expectedErrors, LogCapture::Messages(kLogTypeError));
}

// Case names become test names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(MonoBehaviour, MessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

TEST(MonoBehaviourMessageTest, MaskAndCanHandleFollowTheScriptsHandlers)
{
    RecordingWorld world;
    Managed::ClassRecord* collisions = MakeRecordingClass(
        "RecordingCollisions", {{"OnCollisionStay"}, {"OnCollisionExit2D"}, {"OnAnimatorMove"}});
    MonoBehaviour& behaviour = world.AddBehaviour(world.MakeGameObject("C"), collisions, "C");
    // Each of the three handlers adds to the mask, which comes to 0x141 in all.
    EXPECT_EQ(0x1 | 0x100 | 0x40, behaviour.GetMessageInterest());
    MessageData data;
    EXPECT_TRUE(MonoBehaviour::CanHandleMessage(&behaviour, kOnCollisionStay.messageID, data));
    // The answer is given for the single message: having a handler for the stay message doesn't
    // make the enter message handled.
    EXPECT_FALSE(MonoBehaviour::CanHandleMessage(&behaviour, kOnCollisionEnter.messageID, data));

    // A behaviour added with a null class has no handlers to ask about, and must answer with an
    // empty mask and false.
    MonoBehaviour& empty = world.AddBehaviour(world.MakeGameObject("E"), nullptr);
    EXPECT_EQ(0, empty.GetMessageInterest());
    EXPECT_FALSE(MonoBehaviour::CanHandleMessage(&empty, kOnCollisionStay.messageID, data));
}

// --- InvokeMethodChecked ------------------------------------------------------------------------

Managed::ClassRecord* ArgumentScriptClass()
{
    // The methods have one parameter type each, so a table row picks a conversion by the method's
    // name alone. TakeTwo and NoArguments are there for the counts that differ from the single
    // argument CallMethod can pass.
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    return MakeRecordingClass("RecordingArguments",
                              {{"TakeFloat", {TypeOfClass(corlib.m_Single)}},
                               {"TakeInt", {TypeOfClass(corlib.m_Int32)}},
                               {"TakeDouble", {TypeOfClass(corlib.m_Double)}},
                               {"TakeString", {TypeOfClass(corlib.m_String)}},
                               {"TakeHit", {TypeOfClass(Managed::ClassOf<HitArgument>())}},
                               {"TakeObject", {TypeOfClass(corlib.m_Object)}},
                               {"TakeTwo", {TypeOfClass(corlib.m_Int32), TypeOfClass(corlib.m_Int32)}},
                               {"NoArguments"}});
}

enum class ArgumentKind
{
    kNone,
    kInt,
    kFloat,
    kDouble,
    kString,
    kHit,
};

// One argument passed to one method. The number is kept as a double, which holds any 32-bit int
// exactly, and MakeArgument narrows it to the wanted kind; the string and object kinds ignore it.
struct InvokeCase
{
    const char* name;
    const char* method;
    ArgumentKind kind;
    double value;
    Log expectedCalls;
    Log expectedErrors;
};

// The table widens this to double and MakeArgument narrows it back to float, and it stays NaN
// through both steps.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Float to int cuts toward zero, so -2.9 gives -2 where rounding down would give -3. Values beyond
// the int range, such as 1e10, end at the nearest limit and NaN gives 0. A plain C++ cast is
// undefined for these inputs, so the conversion has to test for them first. Count mismatches log
// one error of two lines and call nothing, but a surplus argument for NoArguments is dropped
// without an error.
const InvokeCase kInvokeCases[] = {
    {"IntForAFloatParameter", "TakeFloat", ArgumentKind::kInt, 3, {"A.TakeFloat(3)"}, {}},
    {"DoubleForAFloatParameter", "TakeFloat", ArgumentKind::kDouble, 2.5, {"A.TakeFloat(2.5)"}, {}},
    {"FloatForAnIntParameterTruncates", "TakeInt", ArgumentKind::kFloat, 2.9, {"A.TakeInt(2)"}, {}},
    {"NegativeFloatForAnIntParameterTruncatesTowardZero",
     "TakeInt",
     ArgumentKind::kFloat,
     -2.9,
     {"A.TakeInt(-2)"},
     {}},
    {"HugeFloatForAnIntParameterClampsToTheMaximum",
     "TakeInt",
     ArgumentKind::kFloat,
     1e10,
     {"A.TakeInt(2147483647)"},
     {}},
    {"HugeNegativeDoubleForAnIntParameterClampsToTheMinimum",
     "TakeInt",
     ArgumentKind::kDouble,
     -1e10,
     {"A.TakeInt(-2147483648)"},
     {}},
    {"NaNForAnIntParameterGivesZero", "TakeInt", ArgumentKind::kFloat, double(kNaN), {"A.TakeInt(0)"}, {}},
    {"FloatForADoubleParameter", "TakeDouble", ArgumentKind::kFloat, 0.5, {"A.TakeDouble(0.5)"}, {}},
    {"ExactPrimitivePassesAsItsValue", "TakeInt", ArgumentKind::kInt, 7, {"A.TakeInt(7)"}, {}},
    {"StringForAStringParameter", "TakeString", ArgumentKind::kString, 0, {"A.TakeString(\"text\")"}, {}},
    {"ObjectOfTheClassForAClassParameter", "TakeHit", ArgumentKind::kHit, 0, {"A.TakeHit(RecordingHit)"}, {}},
    {"AnythingForAnObjectParameter", "TakeObject", ArgumentKind::kInt, 4, {"A.TakeObject(Int32)"}, {}},
    {"ArgumentIgnoredForAMethodWithoutParameters",
     "NoArguments",
     ArgumentKind::kInt,
     1,
     {"A.NoArguments"},
     {}},
    {"MissingArgumentLogsAndDoesNotCall",
     "TakeInt",
     ArgumentKind::kNone,
     0,
     {},
     {"Failed to call function TakeInt of class RecordingArguments\nCalling function TakeInt with no "
      "parameters but "
      "the function requires 1."}},
    {"OneArgumentForTwoParametersLogsAndDoesNotCall",
     "TakeTwo",
     ArgumentKind::kInt,
     1,
     {},
     {"Failed to call function TakeTwo of class RecordingArguments\nCalling function TakeTwo with 1 "
      "parameter but "
      "the function requires 2."}},
};

// Builds the managed object for a table row. Numbers are boxed as the class named by the kind and
// not by the method's parameter, which is what makes the invocation convert.
ScriptingObjectPtr MakeArgument(ArgumentKind kind, double value)
{
    const Managed::CorlibClasses& corlib = Managed::Corlib();
    switch (kind)
    {
    case ArgumentKind::kNone:
        // A null argument is how CallMethod is told that there is none.
        return nullptr;
    case ArgumentKind::kInt:
    {
        const int32_t v = int32_t(value);
        return ScriptingBox(corlib.m_Int32, &v);
    }
    case ArgumentKind::kFloat:
    {
        const float v = float(value);
        return ScriptingBox(corlib.m_Single, &v);
    }
    case ArgumentKind::kDouble:
        return ScriptingBox(corlib.m_Double, &value);
    case ArgumentKind::kString:
        return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("text"));
    case ArgumentKind::kHit:
        return ScriptingObjectNew(Managed::ClassOf<HitArgument>());
    }
    // The switch covers every enumerator, so this is reached only by a value outside the enum.
    return nullptr;
}

class InvokeCheckedTest : public ::testing::TestWithParam<InvokeCase>
{
};

TEST_P(InvokeCheckedTest, CallMethod)
{
    const InvokeCase& c = GetParam();
    LogCapture capture;
    RecordingWorld world;
    MonoBehaviour& behaviour = world.AddBehaviour(world.MakeGameObject("A"), ArgumentScriptClass(), "A");
    // The final 0 doesn't restrict the search to methods without parameters, since TakeInt and
    // TakeTwo are found with it as well.
    ScriptingMethodPtr method = FindMethod(behaviour.GetScriptClass(), c.method, 0);
    ASSERT_NE(nullptr, method);
    // Null is expected for calls that run and for calls that are refused, so only the call log and
    // the errors tell them apart.
    EXPECT_EQ(nullptr, behaviour.CallMethod(method, MakeArgument(c.kind, c.value)));
    EXPECT_EQ(c.expectedCalls, CallLog());
    EXPECT_EQ(c.expectedErrors, LogCapture::Messages(kLogTypeError));
}

INSTANTIATE_TEST_SUITE_P(MonoBehaviour, InvokeCheckedTest, ::testing::ValuesIn(kInvokeCases),
                         [](const ::testing::TestParamInfo<InvokeCase>& info) { return info.param.name; });

// Shared by the observer and the test through a function, because the observer has no context
// parameter of its own.
std::vector<int>& ExceptionContexts()
{
    static std::vector<int> contexts;
    return contexts;
}
// Keeps just the instance ID. The number of logged exceptions is checked through the log capture.
void ObserveException(const std::string&, const std::string&, int instanceID)
{
    ExceptionContexts().push_back(instanceID);
}

TEST(MonoBehaviourInvokeTest, AScriptExceptionIsReturnedByTheCheckedInvokeAndLoggedByCallMethod)
{
    LogCapture capture;
    RecordingWorld world;
    MonoBehaviour& behaviour = world.AddBehaviour(world.MakeGameObject("A"), ArgumentScriptClass(), "A");
    // The key is the behaviour's log name and the method, as in the call log. The lambda needs no
    // return statement because ThrowFromScript doesn't come back.
    SetAction("A.TakeInt", [](RecordingCall&) -> Managed::ObjectHeader* { ThrowFromScript("bad value"); });
    ScriptingMethodPtr method = FindMethod(behaviour.GetScriptClass(), "TakeInt", 0);
    const int32_t one = 1;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, behaviour.InvokeMethodChecked(method, ScriptingBox(Managed::Corlib().m_Int32, &one),
                                                     &exception));
    ASSERT_NE(nullptr, exception);
    std::string message;
    ScriptingExceptionGetMessage(message, exception);
    EXPECT_EQ("bad value", message);
    // The checked invoke hands the exception to its caller and logs nothing, so a caller that
    // ignores the out parameter loses the failure. CallMethod below is the variant that logs.
    EXPECT_TRUE(LogCapture::Messages(kLogTypeException).empty());

    ExceptionContexts().clear();
    // Set only around the CallMethod call, so the single ID expected below must come from that
    // call.
    SetScriptingExceptionLogObserver(&ObserveException);
    behaviour.CallMethod(method, ScriptingBox(Managed::Corlib().m_Int32, &one));
    SetScriptingExceptionLogObserver(nullptr);
    EXPECT_EQ(1u, LogCapture::Messages(kLogTypeException).size());
    // The log entry must name the behaviour itself as its context object.
    EXPECT_EQ((std::vector<int>{behaviour.GetInstanceID()}), ExceptionContexts());
}

TEST(MonoBehaviourInvokeTest, AnArgumentWithoutADirectFormGoesThroughTheScriptSideBinder)
{
    LogCapture capture;
    RecordingWorld world;
    MonoBehaviour& behaviour = world.AddBehaviour(world.MakeGameObject("A"), ArgumentScriptClass(), "A");
    ScriptingMethodPtr method = FindMethod(behaviour.GetScriptClass(), "TakeString", 0);
    const int32_t three = 3;
    ScriptingExceptionPtr exception = nullptr;
    // An int never becomes a string: the binder refuses with an exception, and nothing is called.
    behaviour.InvokeMethodChecked(method, ScriptingBox(Managed::Corlib().m_Int32, &three), &exception);
    EXPECT_NE(nullptr, exception);
    EXPECT_TRUE(CallLog().empty());
    // A failed conversion arrives as an exception, while a wrong argument count is logged as an
    // error. A caller of InvokeMethodChecked has to expect both.
    EXPECT_TRUE(LogCapture::Messages(kLogTypeError).empty());
}

// --- OnGUI --------------------------------------------------------------------------------------

struct FakeGUI
{
    // The answer of the event type hook. A test sets it before DoGUI to play an event that ended
    // up used or unused.
    static int s_EventType;
    // The state handed over last, and null once it was cleared, so a test can see whether DoGUI
    // left one behind.
    static GUIObjectState* s_Current;
    static int s_Created;
    // Writes to the same log as the script methods, so one list shows how state operations and
    // script calls interleave.
    static void Note(const char* what) { CallLog().push_back(what); }
    static GUIObjectState* Create()
    {
        ++s_Created;
        // The state is never looked into here, so the address of a heap int is enough to give each
        // object a distinct, non-null pointer. Destroy has to cast it back to int before the
        // delete, so the two must change together.
        return reinterpret_cast<GUIObjectState*>(new int(0));
    }
    static void Destroy(GUIObjectState* state) { delete reinterpret_cast<int*>(state); }
    static void Save() { Note("gui.save"); }
    // The log keeps the flag, which lets a test tell the restore after a normal call from the one
    // after an exception.
    static void Restore(bool afterException)
    {
        Note(afterException ? "gui.restore(exception)" : "gui.restore");
    }
    static void SetObject(GUIObjectState* state)
    {
        s_Current = state;
        Note("gui.object");
    }
    static void ClearObject()
    {
        s_Current = nullptr;
        Note("gui.clear");
    }
    static int EventType() { return s_EventType; }
    static ScriptingModuleHooks Hooks()
    {
        ScriptingModuleHooks hooks;
        hooks.createObjectState = &Create;
        hooks.destroyObjectState = &Destroy;
        hooks.saveState = &Save;
        hooks.restoreState = &Restore;
        hooks.setObjectState = &SetObject;
        hooks.clearObjectState = &ClearObject;
        hooks.currentEventType = &EventType;
        return hooks;
    }
};
int FakeGUI::s_EventType = 0;
GUIObjectState* FakeGUI::s_Current = nullptr;
int FakeGUI::s_Created = 0;

// The natives the scripts' GUIUtility frame calls, answered without a GUI state: inside a GUI
// call, no default skin.
int32_t FakeGUIDepth()
{
    return 1;
}
ScriptingObjectPtr FakeGUIDefaultSkin(int32_t)
{
    return nullptr;
}
void FakeGUISetChanged(bool) {}
void FakeGUIExit() {}

// Installed for the fixture's whole life: declared before the world, so the world's objects give
// their GUI states back while the fake is still there.
struct FakeGUIInstall
{
    // Replaces the GUI hooks, the natives behind GUIUtility and GUI, and the current event, and
    // resets the fake's statics, which would otherwise carry over from the test before.
    FakeGUIInstall()
    {
        const ScriptingModuleHooks hooks = FakeGUI::Hooks();
        SetScriptingModuleHooks(&hooks);
        FakeGUI::s_EventType = 0;
        FakeGUI::s_Created = 0;
        // The cast removes the function's type, so the compiler can't check it: each fake must
        // have the same parameters and result as the native whose slot it fills.
        Swap("OrvexEngine.GUIUtility::Internal_GetGUIDepth", reinterpret_cast<InternalCallFunction>(&FakeGUIDepth));
        Swap("OrvexEngine.GUIUtility::Internal_GetDefaultSkin",
             reinterpret_cast<InternalCallFunction>(&FakeGUIDefaultSkin));
        Swap("OrvexEngine.GUI::set_changed", reinterpret_cast<InternalCallFunction>(&FakeGUISetChanged));
        Swap("OrvexEngine.GUIUtility::Internal_ExitGUI", reinterpret_cast<InternalCallFunction>(&FakeGUIExit));
        // The end of a GUI call reads the current event; a record-less one is enough.
        m_PreviousEvent = OrvexEngine::Event::s_Current;
        OrvexEngine::Event::s_Current =
            static_cast<OrvexEngine::Event*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::Event>()));
    }
    ~FakeGUIInstall()
    {
        OrvexEngine::Event::s_Current = m_PreviousEvent;
        // Undone from last to first, so that a slot swapped twice ends with its oldest function:
        // after A was replaced by B and B by C, the slot goes back to B and then to A.
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            it->first->Exchange(it->second);
        SetScriptingModuleHooks(nullptr);
    }
    // Walks the whole slot list and swaps every slot whose text starts with the prefix, so callers
    // can leave out whatever follows the method name. Without a match nothing changes.
    void Swap(const char* prefix, InternalCallFunction function)
    {
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strncmp(slot->GetText(), prefix, std::strlen(prefix)) == 0)
                m_Saved.push_back({slot, slot->Exchange(function)});
    }

    // Each slot with the function it held before the swap, in the order of the swaps.
    std::vector<std::pair<InternalCallSlotBase*, InternalCallFunction>> m_Saved;
    OrvexEngine::Event* m_PreviousEvent = nullptr;
};

class MonoBehaviourGUITest : public ::testing::Test
{
protected:
    // Returns with an empty log and Start not yet run, so the first DoGUI is the one that records
    // "G.Start".
    MonoBehaviour& MakeGUIBehaviour()
    {
        Managed::ClassRecord* klass = MakeRecordingClass("RecordingGUI", {{"Start"}, {"OnGUI"}});
        MonoBehaviour& behaviour = m_World.AddBehaviour(m_World.MakeGameObject("G"), klass, "G");
        CallLog().clear();
        return behaviour;
    }

    FakeGUIInstall m_Install;
    LogCapture m_Capture;
    RecordingWorld m_World;
};

TEST_F(MonoBehaviourGUITest, NormalCallStartsOnDemandAndWrapsOnGUIInTheStateOperations)
{
    MonoBehaviour& behaviour = MakeGUIBehaviour();
    FakeGUI::s_EventType = kGUIEventUsed;
    // The result reports whether the event ended up used: true here, and false below for the same
    // behaviour when the event type is 0.
    EXPECT_TRUE(behaviour.DoGUI(1, 0));
    // Start runs before the state is saved and so lies outside the GUI call. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Log{"G.Start", "gui.save", "gui.object", "G.OnGUI", "gui.clear", "gui.restore"}), CallLog());
    EXPECT_EQ(1, FakeGUI::s_Created);
    FakeGUI::s_EventType = 0;
    EXPECT_FALSE(behaviour.DoGUI(1, 0));
    EXPECT_EQ(1, FakeGUI::s_Created); // the object's state is made once
}

struct GUIThrowCase
{
    const char* name;
    bool exitGUI;  // the exception is the GUI's own exit exception
    int eventType; // the current event's type afterwards
    bool expectedResult;
    size_t expectedLoggedExceptions;
};

// The exit exception is a normal way to leave OnGUI: it is not logged and the event still decides
// the result. Any other exception is logged once and gives false, even on a used event.
const GUIThrowCase kGUIThrowCases[] = {
    {"ExitExceptionOnAUsedEventIsNotLoggedAndReportsUsed", true, kGUIEventUsed, true, 0},
    {"ExitExceptionOnAnUnusedEventIsNotLoggedAndReportsUnused", true, 0, false, 0},
    {"OtherExceptionIsLoggedAndReportsFalse", false, kGUIEventUsed, false, 1},
};

// Takes the parameter through WithParamInterface because the base fixture already derives from
// Test, and TestWithParam would bring in a second Test base.
class GUIThrowTest : public MonoBehaviourGUITest, public ::testing::WithParamInterface<GUIThrowCase>
{
};

TEST_P(GUIThrowTest, OnGUIThrows)
{
    const GUIThrowCase& c = GetParam();
    MonoBehaviour& behaviour = MakeGUIBehaviour();
    // Layout off: the fixture's current event has no record, whose type the layout steps read.
    behaviour.DoGUI(0, 0); // Start out of the way
    // Removes Start and the first full OnGUI round, so the list below holds the throwing call
    // alone.
    CallLog().clear();
    FakeGUI::s_EventType = c.eventType;
    // A copy of the flag is captured, so the stored action doesn't refer to the table row.
    const bool exitGUI = c.exitGUI;
    SetAction("G.OnGUI",
              [exitGUI](RecordingCall&) -> Managed::ObjectHeader*
              {
                  if (exitGUI)
                      Managed::Raise(
                          Managed::ExceptionNew(Managed::ClassOf<OrvexEngine::ExitGUIException>(), nullptr));
                  ThrowFromScript("broken GUI");
              });
    EXPECT_EQ(c.expectedResult, behaviour.DoGUI(0, 0));
    // After an exception the state is restored before the object is cleared, the reverse of the
    // normal order, and the restore is told about the exception.
    EXPECT_EQ((Log{"gui.save", "gui.object", "G.OnGUI", "gui.restore(exception)", "gui.clear"}), CallLog());
    EXPECT_EQ(c.expectedLoggedExceptions, LogCapture::Messages(kLogTypeException).size());
    // The object's state must not stay current when OnGUI throws, whichever exception it was.
    EXPECT_EQ(nullptr, FakeGUI::s_Current);
}

INSTANTIATE_TEST_SUITE_P(MonoBehaviour, GUIThrowTest, ::testing::ValuesIn(kGUIThrowCases),
                         [](const ::testing::TestParamInfo<GUIThrowCase>& info) { return info.param.name; });

TEST_F(MonoBehaviourGUITest, WithoutOnGUITheCallAnswersFalseAndTouchesNothing)
{
    MonoBehaviour& behaviour =
        m_World.AddBehaviour(m_World.MakeGameObject("N"), RecordingBehaviourClass(), "N");
    CallLog().clear();
    // The empty log shows that the missing OnGUI is noticed before any state is saved or set, so
    // such a behaviour costs no state operations.
    EXPECT_FALSE(behaviour.DoGUI(1, 0));
    EXPECT_TRUE(CallLog().empty());
}
} // namespace
