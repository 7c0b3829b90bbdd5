/*
 * Checks the engine's script helper methods by invoking them as native code does, with an argument
 * array and an exception slot. A registered script class, InvokeTarget, writes each call it
 * receives into one shared log, so the SetupCoroutine tests can compare what arrived with what was
 * sent, and a table of argument kinds drives them through the binding rules. The remaining tests
 * call the GUIUtility and AttributeHelperEngine helpers, compare the humanoid records field by
 * field, and run the state machine callbacks. The class records must be registered before a
 * lookup, which both the suite set-up and the class lookup helper see to.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace Managed;

// A script whose methods write down what reached them.
struct InvokeTarget : OrvexEngine::MonoBehaviour
{
    // One string for all instances and for the static method. It keeps its text until the next
    // write, so a test has to clear it before a call that is expected not to arrive.
    static inline std::string s_Log;

    void NoArgs() { s_Log = "NoArgs"; }
    // std::to_string prints six decimals, so an int 7 widened to float is logged as "TakeFloat
    // 7.000000", while TakeInt logs "TakeInt 7". The text thus shows which type reached the
    // method.
    void TakeFloat(float value) { s_Log = "TakeFloat " + std::to_string(value); }
    void TakeDouble(double value) { s_Log = "TakeDouble " + std::to_string(value); }
    void TakeInt(int32_t value) { s_Log = "TakeInt " + std::to_string(value); }
    // Takes the script base class, so the test can pass an InvokeTarget as a derived object and a
    // string as an unrelated one.
    void TakeScript(OrvexEngine::MonoBehaviour* value)
    {
        s_Log = value ? "TakeScript object" : "TakeScript null";
    }
    void TakeObject(ObjectHeader* value) { s_Log = value ? "TakeObject object" : "TakeObject null"; }
    // Raises from inside the script and logs nothing, which tells an exception of the method
    // itself from a MissingMethodException raised while binding.
    void Throws(ObjectHeader*) { RaiseFromName("System", "InvalidOperationException", "thrown inside"); }
    int32_t Answer() { return 42; }
    // Takes a double, so the int that InvokeStatic receives has to be widened on this path too.
    static void StaticTake(double value) { s_Log = "StaticTake " + std::to_string(value); }

    static void RegisterManagedClass()
    {
        // The managed name is HelperInvokeTarget, in the empty namespace, and error messages show
        // that name and not the C++ one. NoArgs and StaticTake are private on purpose of the
        // tests: InvokeMember and InvokeStatic must find them all the same. StaticTake has no flag
        // that marks it static, so that property comes from the function pointer.
        ClassBuilder<InvokeTarget>("Assembly-CSharp.dll", "", "HelperInvokeTarget",
                                   ClassOf<OrvexEngine::MonoBehaviour>())
            .Method<&InvokeTarget::NoArgs>("NoArgs", kMethodPrivate)
            .Method<&InvokeTarget::TakeFloat>("TakeFloat")
            .Method<&InvokeTarget::TakeDouble>("TakeDouble")
            .Method<&InvokeTarget::TakeInt>("TakeInt")
            .Method<&InvokeTarget::TakeScript>("TakeScript")
            .Method<&InvokeTarget::TakeObject>("TakeObject")
            .Method<&InvokeTarget::Throws>("Throws")
            .Method<&InvokeTarget::Answer>("Answer")
            .Method<&InvokeTarget::StaticTake>("StaticTake", kMethodPrivate)
            .Done();
    }
};

// Registers first, so a lookup works whichever test runs first; repeated registration adds no
// classes. Returns null for a name the image does not have.
ClassRecord* EngineClass(const char* name)
{
    RegisterScriptApiClasses();
    return ClassFromName(ImageFind(kEngineAssemblyFileName), "OrvexEngine", name);
}

// Returns the first method of that name whatever its parameters, and null when the class or the
// method is missing. It walks just the class's own list, so an inherited method is not found.
const MethodRecord* EngineMethod(const char* className, const char* methodName)
{
    ClassRecord* klass = EngineClass(className);
    if (klass == nullptr)
        return nullptr;
    for (const MethodRecord* m : klass->m_Methods)
        if (std::string(m->m_Name) == methodName)
            return m;
    return nullptr;
}

// InvokeMember called the way the engine calls it: through the invoker, exceptions returned.
ObjectHeader* CallInvokeMember(ObjectHeader* target, const char* name, ObjectHeader* variable,
                               ExceptionObject** exception)
{
    const MethodRecord* invokeMember = EngineMethod("SetupCoroutine", "InvokeMember");
    // EXPECT instead of ASSERT, because googletest's fatal assertions need a function that returns
    // void.
    EXPECT_NE(nullptr, invokeMember);
    // All three are references and go in as plain pointers. The target and the variable may be
    // null, and the tests use both cases.
    void* args[3] = {target, StringNew(name), variable};
    // InvokeMember is static: the script object travels as its first argument, and the invoker's
    // own target is null.
    return Invoke(invokeMember, nullptr, args, exception);
}

// Gives an empty string for no exception, so a table row can compare one string whether or not a
// failure is expected.
std::string ClassNameOf(const ExceptionObject* exception)
{
    return exception != nullptr ? ObjectGetClass(exception)->m_Name : "";
}

struct InvokeMemberCase
{
    const char* label;
    const char* method;
    // The row names the kind of argument and holds no managed object; MakeArgument creates the
    // object while the test runs, after the classes are registered.
    enum ArgumentKind
    {
        kNone,
        kInt,
        kFloat,
        kDouble,
        kString,
        kScript
    } argument;
    const char* expectedLog;       // "" when the call must not reach the script
    const char* expectedException; // "" when none
};

// Value kinds come back boxed, as InvokeMember takes its variable as an object. kNone gives null,
// which InvokeMember reads as "no argument".
ObjectHeader* MakeArgument(InvokeMemberCase::ArgumentKind kind)
{
    switch (kind)
    {
    case InvokeMemberCase::kInt:
    {
        const int32_t v = 7;
        return Box(Corlib().m_Int32, &v);
    }
    case InvokeMemberCase::kFloat:
    {
        const float v = 2.5f;
        return Box(Corlib().m_Single, &v);
    }
    case InvokeMemberCase::kDouble:
    {
        const double v = 1.5;
        return Box(Corlib().m_Double, &v);
    }
    case InvokeMemberCase::kString:
        return StringNew("text");
    case InvokeMemberCase::kScript:
        // An InvokeTarget, which derives from MonoBehaviour and so fits TakeScript's parameter.
        return ObjectNew(ClassOf<InvokeTarget>());
    case InvokeMemberCase::kNone:
        break;
    }
    return nullptr;
}

// Widening binds and narrowing does not: the int 7 reaches TakeFloat as 7.000000, but the float
// 2.5 finds no match in TakeInt and ends as MissingMethodException with an empty log. A null
// variable counts as no argument and not as a null object, so TakeObject with kNone is a missing
// method too.
const InvokeMemberCase kInvokeMemberCases[] = {
    {"no argument reaches a private parameterless method", "NoArgs", InvokeMemberCase::kNone, "NoArgs", ""},
    {"an int widens to a float parameter", "TakeFloat", InvokeMemberCase::kInt, "TakeFloat 7.000000", ""},
    {"a float widens to a double parameter", "TakeDouble", InvokeMemberCase::kFloat, "TakeDouble 2.500000",
     ""},
    {"an int of the parameter's own type passes", "TakeInt", InvokeMemberCase::kInt, "TakeInt 7", ""},
    {"a float does not narrow to an int", "TakeInt", InvokeMemberCase::kFloat, "", "MissingMethodException"},
    {"a double does not narrow to a float", "TakeFloat", InvokeMemberCase::kDouble, "",
     "MissingMethodException"},
    {"a derived class passes", "TakeScript", InvokeMemberCase::kScript, "TakeScript object", ""},
    {"an unrelated class does not bind", "TakeScript", InvokeMemberCase::kString, "",
     "MissingMethodException"},
    {"anything passes as object", "TakeObject", InvokeMemberCase::kString, "TakeObject object", ""},
    {"a parameter needs an argument", "TakeObject", InvokeMemberCase::kNone, "", "MissingMethodException"},
    {"an unknown name", "NoSuchMethod", InvokeMemberCase::kNone, "", "MissingMethodException"},
    {"the method's own exception comes through", "Throws", InvokeMemberCase::kString, "",
     "InvalidOperationException"},
};

class ScriptHelperClassesTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite. The result of ClassOf is dropped; it is called so that the
    // script class is there before a test needs it.
    static void SetUpTestSuite()
    {
        RegisterScriptApiClasses();
        ClassOf<InvokeTarget>();
    }
};
} // namespace

TEST_F(ScriptHelperClassesTest, InvokeMemberBindsItsArgumentAsReflectionDoes)
{
    for (const InvokeMemberCase& c : kInvokeMemberCases)
    {
        SCOPED_TRACE(c.label);
        // Without this, a row that expects an empty log would see the text of the row before it.
        InvokeTarget::s_Log.clear();
        ObjectHeader* target = ObjectNew(ClassOf<InvokeTarget>());
        ExceptionObject* exception = nullptr;
        CallInvokeMember(target, c.method, MakeArgument(c.argument), &exception);
        // Log and exception are checked together: a refused call must raise the right exception
        // and also must not have run the script method.
        EXPECT_EQ(c.expectedLog, InvokeTarget::s_Log);
        EXPECT_EQ(c.expectedException, ClassNameOf(exception));
    }
}

TEST_F(ScriptHelperClassesTest, InvokeMemberReturnsTheResultAndNamesTheMissingMethod)
{
    ObjectHeader* target = ObjectNew(ClassOf<InvokeTarget>());
    ExceptionObject* exception = nullptr;
    ObjectHeader* result = CallInvokeMember(target, "Answer", nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, result);
    // The int result of the script method comes back as a boxed object through InvokeMember, so it
    // has to be unboxed before the comparison.
    EXPECT_EQ(42, UnboxAs<int32_t>(result));

    CallInvokeMember(target, "Missing", nullptr, &exception);
    ASSERT_NE(nullptr, exception);
    // The message joins the registered class name and the requested method name with a dot.
    EXPECT_EQ("Method 'HelperInvokeTarget.Missing' not found.", StringToUTF8(exception->m_Message));

    // No target: the runtime type cannot be taken.
    CallInvokeMember(nullptr, "NoArgs", nullptr, &exception);
    // exception held the MissingMethodException of the call before, so the different name here
    // shows that this call raised its own.
    EXPECT_EQ("NullReferenceException", ClassNameOf(exception));
}

// The answer is true for an ExitGUIException itself and for another exception that carries one as
// its inner exception. Null and unrelated exceptions, with or without an inner one, give false and
// raise nothing.
TEST_F(ScriptHelperClassesTest, EndGUIFromExceptionIsTrueOnlyForLeavingTheGUI)
{
    ClassRecord* exitGUI = ClassOf<OrvexEngine::ExitGUIException>();
    ExceptionObject* wrapped = ExceptionNew(Corlib().m_ArgumentException, "outer");
    // The outer exception has the same class as in the "another exception" row, so the inner one
    // alone makes the answer true.
    wrapped->m_InnerException = ExceptionNew(exitGUI, nullptr);
    ExceptionObject* otherInner = ExceptionNew(Corlib().m_ArgumentException, "outer");
    otherInner->m_InnerException = ExceptionNew(Corlib().m_InvalidOperationException, "inner");
    const struct
    {
        const char* label;
        ExceptionObject* exception;
        bool expected;
    } cases[] = {
        {"null", nullptr, false},
        {"ExitGUIException", ExceptionNew(exitGUI, nullptr), true},
        {"inner ExitGUIException", wrapped, true},
        {"another exception", ExceptionNew(Corlib().m_ArgumentException, "bad"), false},
        {"another inner exception", otherInner, false},
    };
    const MethodRecord* method = EngineMethod("GUIUtility", "EndGUIFromException");
    ASSERT_NE(nullptr, method);
    // Asserted on its own so that a method that is registered but has no invoker is reported as
    // such, before the cases run.
    ASSERT_NE(nullptr, method->m_Invoker);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        // An exception is passed here as an ordinary argument; what the call itself raises goes
        // into thrown and must stay null.
        void* args[1] = {c.exception};
        ExceptionObject* thrown = nullptr;
        ObjectHeader* result = Invoke(method, nullptr, args, &thrown);
        ASSERT_EQ(nullptr, thrown);
        ASSERT_NE(nullptr, result);
        EXPECT_EQ(c.expected, UnboxAs<bool>(result));
    }
}

TEST_F(ScriptHelperClassesTest, BeginGUIKeepsItsOwnerAndEndGUIRuns)
{
    const MethodRecord* begin = EngineMethod("GUIUtility", "BeginGUI");
    const MethodRecord* end = EngineMethod("GUIUtility", "EndGUI");
    ASSERT_NE(nullptr, begin);
    ASSERT_NE(nullptr, end);
    // Inside a pass as the native caller frames it: the GUI depth raised and a current event.
    RegisterEventInternalCalls();
    RegisterGUIInternalCalls();
    // Remembers whether this test made the GUI state, so that the end of the test destroys just
    // its own and leaves an existing one in place.
    const bool madeState = GetGUIStatePtr() == nullptr;
    if (madeState)
        CreateGUIState();
    GetGUIState().guiDepth = 1;
    // The current event is a static shared with other code, so the old one is kept and put back at
    // the end.
    OrvexEngine::Event* previous = OrvexEngine::Event::s_Current;
    OrvexEngine::Event::s_Current = OrvexEngine::Event::New();
    int32_t skinMode = 1, instanceID = -1234, layout = 1;
    // Value arguments by address, in parameter order: skin mode, owner's instance ID, layout flag.
    // The statics checked below must then hold 1 and -1234.
    void* beginArgs[3] = {&skinMode, &instanceID, &layout};
    ExceptionObject* thrown = nullptr;
    Invoke(begin, nullptr, beginArgs, &thrown);
    ASSERT_EQ(nullptr, thrown);
    EXPECT_EQ(1, OrvexEngine::GUIUtility::s_SkinMode);
    EXPECT_EQ(-1234, OrvexEngine::GUIUtility::s_OriginalID);
    // EndGUI gets the same layout flag as BeginGUI, so the pass is closed the way it was opened.
    void* endArgs[1] = {&layout};
    Invoke(end, nullptr, endArgs, &thrown);
    // Does not stop the test on failure, so the clean-up below still runs.
    EXPECT_EQ(nullptr, thrown);
    OrvexEngine::Event::s_Current = previous;
    // The depth goes back to 0 while the state still exists; after DestroyGUIState there would be
    // none to write to.
    GetGUIState().guiDepth = 0;
    if (madeState)
        DestroyGUIState();
}

TEST_F(ScriptHelperClassesTest, GetRequiredComponentsAnswersNullWithoutRaising)
{
    const MethodRecord* method = EngineMethod("AttributeHelperEngine", "GetRequiredComponents");
    ASSERT_NE(nullptr, method);
    ASSERT_EQ(1, method->ParamCount());
    EXPECT_EQ(Corlib().m_Type, method->m_ParamTypes[0]->m_Class);
    // The parameter is a managed Type object and not the class record, hence the conversion.
    void* args[1] = {ClassGetSystemType(ClassOf<InvokeTarget>())};
    ExceptionObject* thrown = nullptr;
    EXPECT_EQ(nullptr, Invoke(method, nullptr, args, &thrown));
    // Needed besides the null result, because Invoke also returns null when the method raises.
    EXPECT_EQ(nullptr, thrown);
}

// The humanoid value records carry their fields in order, with the field types scripts see; the
// bone names cross to native code as UTF-8 copies.
TEST_F(ScriptHelperClassesTest, HumanoidRecordsHoldTheirFieldsInOrder)
{
    // The order of the fields here is part of the check: entry i is compared with field i of the
    // class record.
    const struct
    {
        const char* record;
        std::vector<std::pair<const char*, const char*>> fields; // name, type class
    } records[] = {
        {"HumanLimit",
         {{"m_Min", "Vector3"},
          {"m_Max", "Vector3"},
          {"m_Center", "Vector3"},
          {"m_AxisLength", "Single"},
          {"m_UseDefaultValues", "Int32"}}},
        {"HumanBone", {{"m_BoneName", "String"}, {"m_HumanName", "String"}, {"limit", "HumanLimit"}}},
        {"SkeletonBone",
         {{"name", "String"},
          {"position", "Vector3"},
          {"rotation", "Quaternion"},
          {"scale", "Vector3"},
          {"transformModified", "Int32"}}},
    };
    for (const auto& r : records)
    {
        SCOPED_TRACE(r.record);
        ClassRecord* klass = EngineClass(r.record);
        ASSERT_NE(nullptr, klass);
        // Equal counts catch an extra field at the end, which the loop would not see, and keep the
        // index below within both lists.
        ASSERT_EQ(r.fields.size(), klass->m_Fields.size());
        // Starts at -1 so that a first field at offset 0 passes. From then on each offset must be
        // greater than the last, so two fields can't share a place or swap.
        int32_t previousOffset = -1;
        for (size_t i = 0; i < r.fields.size(); ++i)
        {
            const FieldRecord* field = klass->m_Fields[i];
            EXPECT_STREQ(r.fields[i].first, field->m_Name);
            // Compares the managed type by its short name: a C++ float field must appear as
            // "Single" and an int32_t as "Int32".
            EXPECT_STREQ(r.fields[i].second, field->m_Type->m_Class->m_Name) << field->m_Name;
            EXPECT_GT(field->m_Offset, previousOffset) << field->m_Name;
            previousOffset = field->m_Offset;
        }
    }

    for (const char* accessor : {"get_boneName", "set_boneName", "get_humanName", "set_humanName"})
        EXPECT_NE(nullptr, EngineMethod("HumanBone", accessor)) << accessor;
    OrvexEngine::HumanBone bone{};
    // The second letter is outside ASCII: in UTF-8 the five characters take six bytes. A
    // conversion that copied one byte per character would damage this name, while "Hips" would
    // pass.
    StringObject* hips = StringNew("H\u00fcfte");
    bone.set_boneName(hips);
    // Compares pointers, so the getter must return the very string object that was set and not an
    // equal copy.
    EXPECT_EQ(hips, bone.get_boneName());
    bone.set_humanName(StringNew("Hips"));
    bone.limit.m_AxisLength = 0.25f;
    // The native record holds the names as UTF-8 text, and the nested limit has to come along with
    // them. 0.25 is exact in binary, so plain equality is enough below.
    const OrvexEngine::HumanBoneNative native = OrvexEngine::ToNative(bone);
    EXPECT_EQ("H\u00fcfte", native.boneName);
    EXPECT_EQ("Hips", native.humanName);
    EXPECT_EQ(0.25f, native.limit.m_AxisLength);

    OrvexEngine::SkeletonBone skeleton{};
    skeleton.name = StringNew("Spine");
    skeleton.transformModified = 1;
    EXPECT_EQ("Spine", OrvexEngine::ToNative(skeleton).name);
    EXPECT_EQ(1, OrvexEngine::ToNative(skeleton).transformModified);
}

TEST_F(ScriptHelperClassesTest, StateMachineBehaviourCallbacksExistAndDoNothing)
{
    ClassRecord* stateMachine = ClassOf<OrvexEngine::StateMachineBehaviour>();
    ClassRecord* stateInfo = EngineClass("AnimatorStateInfo");
    ASSERT_NE(nullptr, stateInfo);
    // The first five callbacks take three parameters with the state info as the second; the two
    // state machine callbacks take two. All seven start with the Animator.
    const struct
    {
        const char* name;
        int params;
    } callbacks[] = {{"OnStateEnter", 3},      {"OnStateUpdate", 3}, {"OnStateExit", 3},
                     {"OnStateMove", 3},       {"OnStateIK", 3},     {"OnStateMachineEnter", 2},
                     {"OnStateMachineExit", 2}};
    ObjectHeader* instance = ObjectNew(ClassOf<OrvexEngine::ScriptableObject>());
    for (const auto& c : callbacks)
    {
        SCOPED_TRACE(c.name);
        const MethodRecord* method = nullptr;
        // Searches the class's own methods, so a callback that was merely inherited would count as
        // missing.
        for (const MethodRecord* m : stateMachine->m_Methods)
            if (std::string(m->m_Name) == c.name)
                method = m;
        ASSERT_NE(nullptr, method);
        ASSERT_EQ(c.params, method->ParamCount());
        EXPECT_EQ(ClassOf<OrvexEngine::Animator>(), method->m_ParamTypes[0]->m_Class);
        if (c.params == 3)
        {
            EXPECT_EQ(stateInfo, method->m_ParamTypes[1]->m_Class);
        }
        EXPECT_FALSE(method->IsStatic());
        ASSERT_NE(nullptr, method->m_Invoker);
        int32_t words[4] = {};
        // The Animator is null, which the empty callbacks must accept. The two-parameter ones take
        // just the first two entries.
        void* args[3] = {nullptr, words, words};
        ExceptionObject* thrown = nullptr;
        // These callbacks return nothing, so Invoke gives null; the exception check after it shows
        // that the call really went through.
        EXPECT_EQ(nullptr, Invoke(method, instance, args, &thrown));
        EXPECT_EQ(nullptr, thrown);
    }
}

TEST_F(ScriptHelperClassesTest, InvokeStaticFindsTheStaticMethodOfTheType)
{
    const MethodRecord* invokeStatic = EngineMethod("SetupCoroutine", "InvokeStatic");
    ASSERT_NE(nullptr, invokeStatic);
    // InvokeStatic has no object to start from, so its first parameter is the Type whose method is
    // wanted, where InvokeMember takes the target.
    EXPECT_EQ(Corlib().m_Type, invokeStatic->m_ParamTypes[0]->m_Class);
    const int32_t seven = 7;
    const struct
    {
        const char* method;
        const char* expectedLog;
        const char* expectedException;
    } cases[] = {
        {"StaticTake", "StaticTake 7.000000", ""},
        {"TakeInt", "", "MissingMethodException"}, // an instance method is not static
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        InvokeTarget::s_Log.clear();
        void* args[3] = {ClassGetSystemType(ClassOf<InvokeTarget>()), StringNew(c.method),
                         Box(Corlib().m_Int32, &seven)};
        ExceptionObject* exception = nullptr;
        Invoke(invokeStatic, nullptr, args, &exception);
        EXPECT_EQ(c.expectedLog, InvokeTarget::s_Log);
        EXPECT_EQ(c.expectedException, ClassNameOf(exception));
    }
}
