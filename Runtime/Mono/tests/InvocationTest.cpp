/*
 * Exercises managed calls made through invocation records, against a small script class that
 * counts its calls in a static. Tests look a method up by name, fill in target and arguments,
 * invoke, and then check the result, the exception kept in the record and what reached the
 * exception log. An observer copies log entries into a global vector, and the main fixture resets
 * that vector and the counter before each of its tests. The last tests use a second fixture, for
 * the binding that turns a float value into a behaviour's enabled flag.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingStackTrace.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/ObjectServicesTestSupport.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"

#include "Platform/ManagedRuntime/ManagedException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A script class whose methods record their calls.
struct InvocationProbe : Managed::ObjectHeader
{
    static inline int s_Calls = 0;

    void Fail()
    {
        // Counting comes first because nothing after the raise runs, so a call that throws is
        // still counted.
        ++s_Calls;
        Managed::RaiseFromName("System", "InvalidOperationException", "probe failed");
    }
    bool FailBool()
    {
        Fail();
        // Not reached, because Fail raises. With true here, a false answer from InvokeBool can
        // come only from its handling of the exception.
        return true;
    }
    bool Yes()
    {
        ++s_Calls;
        return true;
    }
    bool No()
    {
        ++s_Calls;
        return false;
    }
    void Nothing() { ++s_Calls; }
    void OneInt(int) { ++s_Calls; }
    // The formula keeps the argument order visible in the result: (3, 4) gives 304, while swapped
    // arguments would give 403.
    int Pair(int a, int b)
    {
        ++s_Calls;
        return a * 100 + b;
    }
    // Every kind of argument, ten of them.
    Managed::StringObject* Ten(bool b, int i, float f, Managed::StringObject* s, Managed::ObjectHeader* o, int i2,
                               int i3, int i4, int i5, int i6)
    {
        ++s_Calls;
        // The float is scaled and cut to an int so that the text doesn't depend on float
        // formatting: 2.5 gives 25. Comparing o with this checks that the very same object
        // arrives, and the last five ints are folded into their sum.
        std::string text = std::string(b ? "T" : "F") + "," + std::to_string(i) + "," + std::to_string(int(f * 10)) +
                           "," + ScriptingStringToCpp(s) + "," + (o == this ? "self" : "other") + "," +
                           std::to_string(i2 + i3 + i4 + i5 + i6);
        return ScriptingStringNew(text.c_str());
    }

    // The wrapper the callback last received. It has to be null before a test's call, so that a
    // callback that never ran can be told from one that did.
    static inline Managed::ObjectHeader* s_Camera = nullptr;
    static void CameraCallback(Managed::ObjectHeader* camera) { s_Camera = camera; }

    // Binds the C++ methods to the names under which the tests look them up. The image, namespace
    // and class strings are the same three that the FromMethodName test passes, so they have to
    // change together.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<InvocationProbe>("Assembly-CSharp.dll", "Probes", "InvocationProbe")
            .Method<&InvocationProbe::CameraCallback>("CameraCallback")
            .Method<&InvocationProbe::Fail>("Fail")
            .Method<&InvocationProbe::FailBool>("FailBool")
            .Method<&InvocationProbe::Yes>("Yes")
            .Method<&InvocationProbe::No>("No")
            .Method<&InvocationProbe::Nothing>("Nothing")
            .Method<&InvocationProbe::OneInt>("OneInt")
            .Method<&InvocationProbe::Pair>("Pair")
            .Method<&InvocationProbe::Ten>("Ten")
            .Done();
    }
};

// One observed log call. The strings are copies, because the observer gets only references.
struct LoggedException
{
    std::string message;
    std::string stackTrace;
    int instanceID;
};
// Global because Observe has no context parameter through which a fixture could hand it a place to
// store entries.
std::vector<LoggedException> g_Logged;

void Observe(const std::string& message, const std::string& stackTrace, int instanceID)
{
    g_Logged.push_back({message, stackTrace, instanceID});
}

// The engine assembly's trace formatting, as the script manager hands it in at load.
StackTraceUtilityMethods EngineStackTraceMethods()
{
    // Registration has to come before the lookup below, which searches for the class by name.
    RegisterScriptApiClasses();
    ScriptingClassPtr utility = ScriptingClassFromName(ScriptingImageFromName("OrvexEngine.dll"), "OrvexEngine",
                                                       "StackTraceUtility");
    StackTraceUtilityMethods methods;
    // Without the class, the default-constructed set is returned and no method lookup is made on a
    // null class.
    if (utility == nullptr)
        return methods;
    // The -1 in place of a parameter count accepts any count: the fixture's Method uses it too,
    // and finds both Nothing with no parameters and Ten with ten.
    methods.extractStackTrace = ScriptingClassFindMethod(utility, "ExtractStackTrace", -1);
    methods.extractStringFromExceptionInternal = ScriptingClassFindMethod(utility, "ExtractStringFromExceptionInternal", -1);
    methods.postprocessStacktrace = ScriptingClassFindMethod(utility, "PostprocessStacktrace", -1);
    methods.setProjectFolder = ScriptingClassFindMethod(utility, "SetProjectFolder", -1);
    return methods;
}

// Gives each test a new target object, a zero call count and an empty log. The observer and the
// stack trace hook are set outside the fixture object, so TearDown has to take them out again or
// they would stay active in later tests.
class InvocationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Class = Managed::ClassOf<InvocationProbe>();
        m_Target = ScriptingObjectNew(m_Class);
        InvocationProbe::s_Calls = 0;
        g_Logged.clear();
        SetScriptingExceptionLogObserver(&Observe);
        // The throwing test depends on this hook's formatting when it searches the logged trace
        // for "InvocationProbe:Fail".
        InstallLogStackTraceHook(EngineStackTraceMethods());
    }
    void TearDown() override
    {
        RemoveLogStackTraceHook();
        SetScriptingExceptionLogObserver(nullptr);
    }

    ScriptingMethodPtr Method(const char* name) const { return ScriptingClassFindMethod(m_Class, name, -1); }

    ScriptingClassPtr m_Class = nullptr;
    ScriptingObjectPtr m_Target = nullptr;
};

TEST_F(InvocationTest, ThrowingMethodGivesNullKeepsTheExceptionAndLogsAgainstTheLogObject)
{
    struct Case
    {
        bool logException;
        size_t expectedLogs;
    };
    // The two cases differ only in m_LogException. Both must return null and deliver the
    // exception, which shows that the flag governs logging and nothing else.
    for (const Case& c : {Case{true, 1}, Case{false, 0}})
    {
        // Both cases run within one SetUp, so the first case's entry would otherwise be counted in
        // the second.
        g_Logged.clear();
        ScriptingInvocationNoArgs invocation(Method("Fail"), m_Target);
        invocation.m_LogObject = 4242;
        invocation.m_LogException = c.logException;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(nullptr, invocation.Invoke(&exception));
        ASSERT_NE(nullptr, exception);
        // The exception comes back in two ways, through the out parameter and in the record, and
        // both must be the same object.
        EXPECT_EQ(exception, invocation.m_Exception);
        std::string message;
        ScriptingExceptionGetMessage(message, exception);
        EXPECT_EQ("probe failed", message);
        // An assertion rather than an expectation, because g_Logged[0] is read below and must
        // exist.
        ASSERT_EQ(c.expectedLogs, g_Logged.size());
        if (c.expectedLogs == 1)
        {
            EXPECT_EQ(4242, g_Logged[0].instanceID);
            EXPECT_NE(std::string::npos, g_Logged[0].message.find("probe failed")) << g_Logged[0].message;
            EXPECT_NE(std::string::npos, g_Logged[0].stackTrace.find("InvocationProbe:Fail"))
                << g_Logged[0].stackTrace;
        }
    }
}

TEST_F(InvocationTest, ArgumentInvocationThrowsTheSameWay)
{
    ScriptingInvocation invocation(Method("Fail"), m_Target);
    invocation.m_LogObject = -12;
    // InvokeSimple takes no out parameter, so the exception can be read only from the record.
    // m_LogException is left at its default here, and the single entry below shows that the
    // default logs.
    EXPECT_EQ(nullptr, invocation.InvokeSimple());
    EXPECT_NE(nullptr, invocation.m_Exception);
    ASSERT_EQ(1u, g_Logged.size());
    EXPECT_EQ(-12, g_Logged[0].instanceID);
}

TEST_F(InvocationTest, ALoggedExceptionCarriesItsPrefixAndContextObject)
{
    ScriptingInvocationNoArgs invocation(Method("Fail"), m_Target);
    // With automatic logging off, the entries counted below come only from the explicit
    // LogScriptingException calls.
    invocation.m_LogException = false;
    invocation.InvokeSimple();
    ASSERT_NE(nullptr, invocation.m_Exception);
    LogScriptingException(invocation.m_Exception, 77, "While testing: ");
    LogScriptingException(invocation.m_Exception, 78, "");
    // A null exception logs nothing, not even its prefix, which is why three calls leave two
    // entries.
    LogScriptingException(nullptr, 79, "ignored");
    ASSERT_EQ(2u, g_Logged.size());
    EXPECT_EQ(0u, g_Logged[0].message.find("While testing: ")) << g_Logged[0].message;
    EXPECT_EQ(77, g_Logged[0].instanceID);
    // Cutting the prefix off the first entry must leave exactly the second one, so the prefix is
    // put in front and changes nothing else.
    EXPECT_EQ(g_Logged[0].message.substr(std::string("While testing: ").size()), g_Logged[1].message);
    EXPECT_EQ(78, g_Logged[1].instanceID);
}

TEST_F(InvocationTest, TenArgumentsOfEveryKindReachTheMethodAndTheResultComesBack)
{
    ScriptingInvocation invocation(Method("Ten"), m_Target);
    invocation.m_Arguments.AddBoolean(true);
    invocation.m_Arguments.AddInt(-7);
    invocation.m_Arguments.AddFloat(2.5f);
    invocation.m_Arguments.AddString("text");
    invocation.m_Arguments.AddObject(m_Target);
    // Five more ints bring the count to ten, which is the most a record holds, and their sum 1 + 2
    // + 3 + 4 + 5 gives the final 15.
    for (int i = 1; i <= 5; ++i)
        invocation.m_Arguments.AddInt(i);
    ASSERT_TRUE(invocation.CheckArguments());
    ScriptingObjectPtr result = invocation.InvokeSimple();
    // The pieces are T for true, -7, 25 for 2.5, the string, self because the object argument is
    // also the target, and 15. The cast is needed because the result is typed as a plain object.
    EXPECT_EQ("T,-7,25,text,self,15", ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(result)));
    EXPECT_EQ(nullptr, invocation.m_Exception);
}

TEST_F(InvocationTest, ValueResultsComeBoxed)
{
    ScriptingInvocation invocation(Method("Pair"), m_Target);
    invocation.m_Arguments.AddInt(3);
    invocation.m_Arguments.AddInt(4);
    ScriptingObjectPtr result = invocation.InvokeSimple();
    // Checked before unboxing, since the int is read through the pointer obtained from this
    // object.
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(304, *static_cast<int*>(ScriptingUnbox(result)));
}

TEST_F(InvocationTest, InvokeBoolAnswersTheReturnedBoolAndFalseOnAThrow)
{
    struct Case
    {
        const char* method;
        bool expected;
        bool throws;
    };
    for (const Case& c : {Case{"Yes", true, false}, Case{"No", false, false}, Case{"FailBool", false, true}})
    {
        ScriptingInvocationNoArgs invocation(Method(c.method), m_Target);
        ScriptingExceptionPtr exception = nullptr;
        // No and FailBool both answer false, so a caller that must tell a false result from a
        // failure has to look at the exception.
        EXPECT_EQ(c.expected, InvokeBool(invocation, &exception)) << c.method;
        EXPECT_EQ(c.throws, exception != nullptr) << c.method;
        // Uses a new record and leaves the out parameter away, which must give the same answer
        // even when the method throws.
        ScriptingInvocationNoArgs again(Method(c.method), m_Target);
        EXPECT_EQ(c.expected, InvokeBool(again)) << c.method;
    }
}

TEST_F(InvocationTest, AdjustArgumentCountDropsOnlyTheSurplus)
{
    struct Case
    {
        const char* method;
        int added;
        int expected;
    };
    // Surplus arguments go and missing ones are not filled in: one argument for Pair stays one,
    // while three for OneInt are cut to one.
    for (const Case& c : {Case{"Nothing", 1, 0}, Case{"Pair", 1, 1}, Case{"Pair", 2, 2}, Case{"OneInt", 3, 1}})
    {
        ScriptingInvocation invocation(Method(c.method), m_Target);
        for (int i = 0; i < c.added; ++i)
            invocation.m_Arguments.AddInt(i);
        AdjustArgumentCount(invocation);
        EXPECT_EQ(c.expected, invocation.m_Arguments.GetCount()) << c.method << " " << c.added;
    }
    // A dropped argument really is dropped: the call of a parameterless method goes through.
    ScriptingInvocation invocation(Method("Nothing"), m_Target);
    invocation.m_Arguments.AddInt(1);
    AdjustArgumentCount(invocation);
    EXPECT_TRUE(invocation.CheckArguments());
}

TEST_F(InvocationTest, InvokeIfArgumentsMatchRefusesAMismatchWithoutCalling)
{
    ScriptingInvocation missing(Method("OneInt"), m_Target);
    // OneInt returns void, so a null result alone would not show that the call was refused. The
    // counter, zero since SetUp, does.
    EXPECT_EQ(nullptr, InvokeIfArgumentsMatch(missing));
    EXPECT_EQ(0, InvocationProbe::s_Calls);

    ScriptingInvocation matching(Method("OneInt"), m_Target);
    matching.m_Arguments.AddInt(5);
    InvokeIfArgumentsMatch(matching);
    EXPECT_EQ(1, InvocationProbe::s_Calls);
}

TEST_F(InvocationTest, RecordsBuiltByNameKeepANullMethodWhenItIsMissing)
{
    EXPECT_EQ(Method("Pair"), ScriptingInvocation::FromClassAndName(m_Class, "Pair").m_Method);
    // A failed lookup still yields a record, so callers have to test m_Method before they invoke.
    // A missing class ends the same way as a missing method.
    EXPECT_EQ(nullptr, ScriptingInvocation::FromClassAndName(m_Class, "Absent").m_Method);
    EXPECT_EQ(Method("Yes"),
              ScriptingInvocation::FromMethodName("Assembly-CSharp.dll", "Probes", "InvocationProbe", "Yes").m_Method);
    EXPECT_EQ(nullptr,
              ScriptingInvocation::FromMethodName("Assembly-CSharp.dll", "Probes", "NoSuchClass", "Yes").m_Method);
}

TEST_F(InvocationTest, CameraCallbacksReceiveTheCamerasWrapper)
{
    ObjectServicesTest::EnsureServicesSetUp();
    // Installed before the object is produced and removed only after it is destroyed, so the hooks
    // cover the object's whole life.
    ObjectServicesTest::InstallProbeHooks();
    Object* camera = ProduceObject(ServicesProbe::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    InvocationProbe::s_Camera = nullptr;
    InvokeCameraCallback(Method("CameraCallback"), camera);
    // Needed beside the equality below, which would also hold if both the wrapper and the received
    // pointer were null.
    EXPECT_NE(nullptr, InvocationProbe::s_Camera);
    EXPECT_EQ(camera->GetManagedWrapper(), InvocationProbe::s_Camera);
    InvocationProbe::s_Camera = nullptr;
    DestroySingleObject(camera);
    SetScriptingManagerHooks(nullptr);
}

TEST(InvocationDeathTest, AnEleventhArgumentAsserts)
{
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, which suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptingArguments arguments;
    for (int i = 0; i < ScriptingArguments::kMaxArgs; ++i)
        arguments.AddInt(i);
    EXPECT_EQ(10, arguments.GetCount());
    // The values 0 to 9 fill the record, and the next add must end the process with this message.
    // It runs in the child, so the parent's record keeps its ten.
    EXPECT_DEATH(arguments.AddInt(10), "at most 10 arguments");
}

// Produces one behaviour per test and destroys it in TearDown, so tests must not destroy it
// themselves.
class EnabledBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectServicesTest::EnsureServicesSetUp();
        m_Behaviour = static_cast<ServicesProbe*>(ProduceObject(ServicesProbe::kClassID, 0, kMemBaseObject,
                                                                kCreateObjectDefault));
        m_Behaviour->Reset();
    }
    void TearDown() override { DestroySingleObject(m_Behaviour); }

    ServicesProbe* m_Behaviour = nullptr;
    MonoBehaviourPropertyBinding m_Binding;
};

TEST_F(EnabledBindingTest, CurveValuesNearZeroDisableAndOthersEnable)
{
    struct Case
    {
        float value;
        bool enabled;
    };
    // The magnitude decides, not the sign: -0.5 enables while 0.0005 and -0.0005 both disable. The
    // order makes the flag go from off to on, back to off and on again, so a setter that did
    // nothing would be noticed.
    for (const Case& c : {Case{0.0005f, false}, Case{-0.5f, true}, Case{0.0f, false}, Case{-0.0005f, false},
                          Case{0.5f, true}, Case{1.0f, true}})
    {
        m_Binding.SetFloatValue(*m_Behaviour, c.value);
        EXPECT_EQ(c.enabled, m_Behaviour->GetEnabled()) << c.value;
        // Reading gives the flag and not the value written: after 0.5 the answer is 1.
        EXPECT_EQ(c.enabled ? 1.0f : 0.0f, m_Binding.GetFloatValue(*m_Behaviour)) << c.value;
    }
}

TEST_F(EnabledBindingTest, OnlyAValueCurveOfTheEnabledFieldBinds)
{
    EXPECT_TRUE(m_Binding.GenerateBinding("m_Enabled", false));
    // True as the second argument refuses even the right name. The name is compared with regard to
    // case, and a null name is refused as well.
    EXPECT_FALSE(m_Binding.GenerateBinding("m_Enabled", true));
    EXPECT_FALSE(m_Binding.GenerateBinding("m_enabled", false));
    EXPECT_FALSE(m_Binding.GenerateBinding(nullptr, false));
    EXPECT_EQ(100001, m_Binding.GetValueType());
    EXPECT_EQ(0, m_Binding.GetPPtrValue(*m_Behaviour));
}
} // namespace
