/*
 * Raises managed exceptions from native code and checks the class, namespace and message that
 * arrive, both directly and through a script method that calls an internal call. Small managed
 * classes written in C++ stand for scripts, wrappers and the engine's exception class. The later
 * tests cover object creation, constructors, class lookup and handles. Manager hooks are shared by
 * the whole process, so a test that installs its own sets them back to null at its end.
 */
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/tests/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* kExceptionsImage = "ScriptingExceptionTests.dll";

// A wrapper of an engine object, as the scripting API's OrvexEngine.Object is.
struct TestWrapper : Managed::WrapperObject
{
    static void RegisterManagedClass() { Managed::ClassBuilder<TestWrapper>(kExceptionsImage, "Tests", "TestWrapper").Done(); }
};

// The native side of an internal call on a wrapper.
int g_Native = 42;
// Takes the address of the reference, since GetNativeOrThrow works on a pointer to it. A null
// wrapper and a wrapper whose cached pointer is null both end in a NullReferenceException.
int NativeValue(ScriptingObjectPtr self)
{
    return *GetNativeOrThrow<int>(&self);
}

// A script whose method calls the internal call.
struct CallingScript : Managed::ObjectHeader
{
    TestWrapper* m_Target;
    int ReadTarget()
    {
        // Resolved once, at the first call, so the internal call must have been added before any
        // script runs this method. The name carries "()" here while AddInternalCall registers it
        // without, and the lookup has to match the two.
        static auto* native = ResolveInternalCall<int(ScriptingObjectPtr)>("OrvexEngine.TestWrapper::get_value()");
        return native(m_Target);
    }
    static void RegisterManagedClass()
    {
        // The method name given here is the one ScriptingClassFindMethod looks for, together with
        // a parameter count of 0.
        Managed::ClassBuilder<CallingScript>(kExceptionsImage, "Tests", "CallingScript")
            .Field("m_Target", &CallingScript::m_Target)
            .Method<&CallingScript::ReadTarget>("ReadTarget")
            .Done();
    }
};

// A script whose constructor raises.
struct RaisingConstructor : Managed::ObjectHeader
{
    // Runs at ScriptingObjectInit, not at ScriptingObjectNew, so a test can hold the object before
    // anything is raised.
    RaisingConstructor() { RaiseArgumentException("constructor of %s", "RaisingConstructor"); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<RaisingConstructor>(kExceptionsImage, "Tests", "RaisingConstructor").Done();
    }
};

// Registered under OrvexEngine.dll instead of the tests' own image, with corlib's exception class
// as parent, because RaiseOrvexException is expected to find it there.
struct OrvexException : Managed::ExceptionObject
{
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<OrvexException>("OrvexEngine.dll", "OrvexEngine", "OrvexException",
                                              Managed::Corlib().m_Exception)
            .Done();
    }
};

// One row of the raise table. The raise member is a plain function pointer, so the lambdas in the
// table cannot capture anything.
struct RaiseCase
{
    const char* label;
    void (*raise)();
    const char* nameSpace;
    const char* className;
    const char* message;
};

class ScriptingRaiseTest : public ::testing::TestWithParam<RaiseCase>
{
};

TEST_P(ScriptingRaiseTest, DeliversClassAndMessage)
{
    RaisedException raised = CatchRaise(GetParam().raise);
    // Stops here when nothing was raised, since the fields below would only be empty strings.
    ASSERT_TRUE(raised.raised);
    EXPECT_EQ(GetParam().nameSpace, raised.nameSpace);
    EXPECT_EQ(GetParam().className, raised.className);
    EXPECT_EQ(GetParam().message, raised.message);
}

// The message column separates the two null cases: RaiseNullReferenceException leaves the text
// empty, while ScriptingCheckNotNull reports "(null)". The other rows show the formatting, for
// example "Index %d is out of range" with 7 gives "Index 7 is out of range". Labels become test
// names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptingRaiseTest,
    ::testing::Values(
        RaiseCase{"NullReference", [] { RaiseNullReferenceException(); }, "System", "NullReferenceException", ""},
        RaiseCase{"CheckNotNull", [] { ScriptingCheckNotNull(static_cast<void*>(nullptr)); }, "System",
                  "NullReferenceException", "(null)"},
        RaiseCase{"NullReferenceFormat", [] { RaiseNullReferenceExceptionFormat("GetRef %d", 3); }, "System",
                  "NullReferenceException", "GetRef 3"},
        RaiseCase{"Argument", [] { RaiseArgumentException("Index %d is out of range", 7); }, "System",
                  "ArgumentException", "Index 7 is out of range"},
        RaiseCase{"Security", [] { RaiseSecurityException("denied"); }, "System.Security", "SecurityException",
                  "denied"},
        RaiseCase{"ByName", [] { RaiseManagedException("System", "InvalidOperationException", "%s", "busy"); },
                  "System", "InvalidOperationException", "busy"}),
    [](const ::testing::TestParamInfo<RaiseCase>& info) { return std::string(info.param.label); });

// Of 6000 characters the first 5119 arrive and the remaining 881 are dropped, without an error, on
// both raise paths.
TEST(ScriptingRaiseTest, LongMessagesAreCutTo5119Characters)
{
    std::string text(6000, 'x');
    RaisedException raised = CatchRaise([&] { RaiseArgumentException("%s", text.c_str()); });
    EXPECT_EQ(std::string(5119, 'x'), raised.message);
    raised = CatchRaise([&] { RaiseOrvexException("%s", text.c_str()); });
    EXPECT_EQ(5119u, raised.message.size());
}

TEST(ScriptingRaiseTest, OrvexExceptionComesFromTheEngineImage)
{
    // Without the engine assembly: a plain exception with the message.
    SetScriptingManagerHooks(nullptr);
    RaisedException raised = CatchRaise([] { RaiseOrvexException("state %d", 1); });
    // Class registration lasts for the whole process, so another test may already have brought the
    // engine image in. The fallback to a plain Exception is checked only while the image is
    // absent.
    if (!ScriptingImageFromName("OrvexEngine.dll"))
    {
        EXPECT_EQ("Exception", raised.className);
        EXPECT_EQ("state 1", raised.message);
    }

    // From here on the engine's exception class exists, and the next raise must find it although
    // no hook names the image.
    ScriptingClassPtr orvexException = Managed::ClassOf<OrvexException>();
    raised = CatchRaise([] { RaiseOrvexException("state %d", 2); });
    EXPECT_EQ("OrvexEngine", raised.nameSpace);
    EXPECT_EQ("OrvexException", raised.className);
    EXPECT_EQ("state 2", raised.message);

    // Static so that the hook below, a lambda without captures, can still reach it.
    static ScriptingImagePtr s_Image = ScriptingClassGetImage(orvexException);
    ScriptingManagerHooks hooks{};
    hooks.engineImage = [] { return s_Image; };
    SetScriptingManagerHooks(&hooks);
    // This time the image comes from the engineImage hook; the class that arrives must be the
    // same.
    raised = CatchRaise([] { RaiseOrvexException("hooked"); });
    EXPECT_EQ("OrvexException", raised.className);
    SetScriptingManagerHooks(nullptr);
}

TEST(ScriptingWrapperTest, WrappersGiveBackTheirNativeAndADestroyedOneRaises)
{
    ScriptingObjectPtr wrapper = ScriptingObjectNew(Managed::ClassOf<TestWrapper>());
    ASSERT_NE(nullptr, wrapper);
    // A new wrapper has no native object yet: its pointer is null and its instance ID is 0.
    EXPECT_EQ(nullptr, GetCachedNativePointer(wrapper));
    EXPECT_EQ(0, ScriptingObjectInstanceID(wrapper));
    ScriptingObjectSetCachedPtr(wrapper, &g_Native);
    ScriptingObjectSetInstanceID(wrapper, -1204);
    EXPECT_EQ(&g_Native, GetCachedNativePointer(wrapper));
    EXPECT_EQ(-1204, ScriptingObjectInstanceID(wrapper));
    EXPECT_EQ(42, NativeValue(wrapper));
    // The two plain readers accept a null wrapper and answer null and 0. Only the throwing access
    // in NativeValue turns a missing native object into an exception.
    EXPECT_EQ(nullptr, GetCachedNativePointer(nullptr));
    EXPECT_EQ(0, ScriptingObjectInstanceID(nullptr));

    // The engine object was destroyed.
    ScriptingObjectSetCachedPtr(wrapper, nullptr);
    // The managed wrapper is still alive, only its cached pointer is gone. The message is empty,
    // as for RaiseNullReferenceException, and not "(null)".
    RaisedException raised = CatchRaise([&] { NativeValue(wrapper); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("", raised.message);
    raised = CatchRaise([] { NativeValue(nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
}

TEST(ScriptingInvokeTest, AScriptCallingARaisingInternalCallGetsTheException)
{
    // Has to come before the first ReadTarget, which keeps the function it resolves.
    AddInternalCall("OrvexEngine.TestWrapper::get_value", &NativeValue);
    auto* script = static_cast<CallingScript*>(ScriptingObjectNew(Managed::ClassOf<CallingScript>()));
    ScriptingMethodPtr read = ScriptingClassFindMethod(Managed::ClassOf<CallingScript>(), "ReadTarget", 0);
    ASSERT_NE(nullptr, read);

    script->m_Target = static_cast<TestWrapper*>(ScriptingObjectNew(Managed::ClassOf<TestWrapper>()));
    ScriptingObjectSetCachedPtr(script->m_Target, &g_Native);
    ScriptingArguments none;
    // Starts as a non-null value on purpose: the check for null after the call then proves that a
    // successful invoke clears the exception slot.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(script);
    ScriptingObjectPtr result = ScriptingMethodInvoke(read, script, none, &exception);
    EXPECT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, result);
    // The method returns an int, which comes back as a boxed object and must be unboxed before it
    // is read.
    EXPECT_EQ(42, *static_cast<int*>(ScriptingUnbox(result)));

    ScriptingObjectSetCachedPtr(script->m_Target, nullptr);
    // The raise starts in NativeValue, passes through ReadTarget and must end at the invoke, which
    // returns null and stores the exception in the slot instead of letting it reach this test.
    result = ScriptingMethodInvokeArgs(read, script, none, &exception);
    EXPECT_EQ(nullptr, result);
    RaisedException raised = DescribeException(exception);
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("", raised.message);
}

TEST(ScriptingInvokeTest, ArgumentsPointAtTheirValues)
{
    ScriptingArguments args;
    args.AddBoolean(true);
    args.AddInt(-5);
    args.AddFloat(1.5f);
    args.AddString("text");
    args.AddObject(nullptr);
    ASSERT_EQ(5, args.GetCount());
    // A boolean is stored as a full 32-bit value, so true reads back as 1 through a uint32_t
    // pointer.
    EXPECT_EQ(1u, *static_cast<uint32_t*>(args.InArgs()[0]));
    EXPECT_EQ(-5, *static_cast<int*>(args.InArgs()[1]));
    EXPECT_EQ(1.5f, *static_cast<float*>(args.InArgs()[2]));
    // For a string the slot holds the reference itself, whereas the slots of the three values
    // before it point at the stored value. The null object added last still takes a slot, which is
    // why the count is 5.
    EXPECT_EQ("text", ScriptingStringToCpp(static_cast<ScriptingStringPtr>(args.InArgs()[3])));
    EXPECT_EQ(ScriptingArguments::kString, args.m_Types[3]);
    args.Clear();
    EXPECT_EQ(0, args.GetCount());
}

// Message and instance ID of each exception the log hook received. It lives outside the test
// because the hook lambda captures nothing.
std::vector<std::pair<std::string, int>> g_Logged;

TEST(ScriptingObjectsTest, InitRunsTheConstructorAndLogsItsException)
{
    ScriptingManagerHooks hooks{};
    hooks.logException = [](ScriptingExceptionPtr e, int instanceID) {
        g_Logged.push_back({DescribeException(e).message, instanceID});
    };
    SetScriptingManagerHooks(&hooks);
    g_Logged.clear();

    ScriptingObjectPtr o = ScriptingObjectNew(Managed::ClassOf<RaisingConstructor>());
    ScriptingObjectInit(o);
    // ScriptingObjectInit has no way to return the exception, so it goes to the log hook, with
    // instance ID 0.
    ASSERT_EQ(1u, g_Logged.size());
    EXPECT_EQ("constructor of RaisingConstructor", g_Logged[0].first);
    EXPECT_EQ(0, g_Logged[0].second);

    ScriptingExceptionPtr exception = nullptr;
    // This variant hands the exception to the caller and must not log it as well, so the count
    // stays at 1.
    ScriptingObjectInitWithException(o, &exception);
    EXPECT_EQ("ArgumentException", DescribeException(exception).className);
    EXPECT_EQ(1u, g_Logged.size());

    ScriptingObjectInit(nullptr);
    // The slot still holds the ArgumentException from above, so null afterwards shows that a
    // constructor which raises nothing resets it.
    ScriptingObjectInitWithException(ScriptingObjectNew(Managed::ClassOf<TestWrapper>()), &exception);
    EXPECT_EQ(nullptr, exception);
    SetScriptingManagerHooks(nullptr);
}

TEST(ScriptingObjectsTest, NewForClassIDTriesTheAncestors)
{
    // Records the order in which class IDs are asked for; static so that the hook can reach it
    // without a capture.
    static std::vector<int> s_Asked;
    ScriptingManagerHooks hooks{};
    hooks.classForClassID = [](int id) -> ScriptingClassPtr {
        s_Asked.push_back(id);
        return id == 1 ? Managed::ClassOf<TestWrapper>() : nullptr;
    };
    // 114 -> 8 -> 1 -> 0 and 200 -> 0.
    hooks.parentClassID = [](int id) { return id == 114 ? 8 : id == 8 ? 1 : 0; };
    SetScriptingManagerHooks(&hooks);

    // 114 and 8 have no managed class, so the walk goes on to 1, which gives TestWrapper, and
    // stops there.
    ScriptingObjectPtr o = ScriptingObjectNewForClassID(114);
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(Managed::ClassOf<TestWrapper>(), ScriptingObjectGetClass(o));
    EXPECT_EQ((std::vector<int>{114, 8, 1}), s_Asked);

    s_Asked.clear();
    // The parent of 200 is 0, which ends the walk: the result is null and 0 itself is never looked
    // up.
    EXPECT_EQ(nullptr, ScriptingObjectNewForClassID(200));
    EXPECT_EQ((std::vector<int>{200}), s_Asked);
    SetScriptingManagerHooks(nullptr);
    // Without hooks there is nobody to ask for a class, so even 114 gives null.
    EXPECT_EQ(nullptr, ScriptingObjectNewForClassID(114));
}

TEST(ScriptingObjectsTest, FindScriptingClassFallsBackToTheImages)
{
    // Makes sure the class is registered before it is looked up by name.
    Managed::ClassOf<TestWrapper>();
    EXPECT_EQ(Managed::ClassOf<TestWrapper>(), FindScriptingClass(kExceptionsImage, "Tests", "TestWrapper"));
    EXPECT_EQ(Managed::Corlib().m_Int32, FindScriptingClass("mscorlib.dll", "System", "Int32"));
    // The image name counts: Int32 exists in mscorlib.dll, yet it is not found under another
    // image.
    EXPECT_EQ(nullptr, FindScriptingClass("Missing.dll", "System", "Int32"));
}

TEST(ScriptingObjectsTest, GCHandlesHoldTheirTarget)
{
    ScriptingObjectPtr o = ScriptingObjectNew(Managed::ClassOf<TestWrapper>());
    ScriptingGCHandle h = ScriptingGCHandleNew(o);
    // A handle of 0 means no handle, so a new one must differ from it.
    EXPECT_NE(0u, h);
    EXPECT_EQ(o, ScriptingGCHandleGetTarget(h));
    ScriptingGCHandleFree(h);
    ScriptingObjectPtr null = nullptr;
    // The null test and ScriptingReadRef take the address of a reference, not the reference
    // itself.
    EXPECT_TRUE(ScriptingObjectIsNull(&null));
    EXPECT_FALSE(ScriptingObjectIsNull(&o));
    EXPECT_EQ(o, ScriptingReadRef(&o));
    EXPECT_EQ(nullptr, ScriptingNull());
}
} // namespace
