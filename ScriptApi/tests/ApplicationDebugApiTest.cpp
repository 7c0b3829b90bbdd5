// Application, Debug, StackTraceUtility, the iOS classes and Ping as scripts call them: the texts
// the script layer builds itself (external calls, traces, exception texts, post-processing), what
// reaches the engine log, the fire-date conversion and the ping record's references.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/LegacyNetworking/Ping.h"
#include "Runtime/LegacyNetworking/PingQueue.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingStackTrace.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ping.h"
#include "ScriptApi/PingInternalCalls.h"
#include "ScriptApi/StackTraceUtility.h"
#include "ScriptApi/iOS/LocalNotification.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// One log call as the hook saw it. Only the text and the mode flags are kept, because those are
// what the tests compare.
struct LoggedLine
{
    std::string message;
    int mode;
};

// The log hook is a plain function pointer and can't carry state, so its lines go into this
// function-local static. It outlives a single test, which is why SetUp clears it.
std::vector<LoggedLine>& ApiLog()
{
    static std::vector<LoggedLine> lines;
    return lines;
}

// Has to match the engine's hook signature, so the unused parameters stay unnamed.
void RecordApiLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int mode, int)
{
    ApiLog().push_back({message, mode});
}

// Kept apart from ApiLog because exceptions arrive through their own observer, not through the log
// message hook.
std::vector<std::string>& ExceptionsLogged()
{
    static std::vector<std::string> messages;
    return messages;
}

void RecordExceptionLog(const std::string& message, const std::string&, int)
{
    ExceptionsLogged().push_back(message);
}

// The natives registered, the log recorded and kept off the console, the project folder put back.
class ApplicationDebugApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterApplicationInternalCalls();
        RegisterDebugInternalCalls();
        RegisterDeviceServicesInternalCalls();
        RegisterPingInternalCalls();
        ApiLog().clear();
        ExceptionsLogged().clear();
        SetLogMessageHook(&RecordApiLog);
        SetPrintConsoleHook(&QuietConsole);
        SetScriptingExceptionLogObserver(&RecordExceptionLog);
        // The project folder is shared by the whole process and some tests overwrite it, so it is
        // read here before a test body can change it.
        m_SavedFolder = OrvexEngine::StackTraceUtility::ProjectFolder();
    }
    // Undoes what SetUp and the test body put into global state; a recorder left installed would
    // keep collecting lines from later tests.
    void TearDown() override
    {
        OrvexEngine::StackTraceUtility::SetProjectFolder(m_SavedFolder);
        SetScriptingExceptionLogObserver(nullptr);
        SetLogMessageHook(nullptr);
        SetPrintConsoleHook(nullptr);
    }
    Managed::StringObject* m_SavedFolder = nullptr;
};

Managed::ObjectHeader* BoxInt(int32_t v)
{
    return Managed::Box(Managed::Corlib().m_Int32, &v);
}

// The 2 passed to ListNew is not a starting length: the two adds give exactly the elements 1 and
// 2, as the expected text "new Array(1, 2)" confirms.
Managed::ListObject* ListOfOneAndTwo()
{
    Managed::ListObject* list = Managed::ListNew(Managed::ListClassOf(Managed::Corlib().m_Int32), 2);
    for (int32_t v : {1, 2})
        Managed::ListAdd(list, &v);
    return list;
}

// One argument per form the text can take: the integer and the double stand bare, the string is
// quoted with its inner quote escaped, null becomes the word null, and the list becomes a nested
// Array.
TEST_F(ApplicationDebugApiTest, ExternalCallLogsTheInvocationText)
{
    auto* args = static_cast<Managed::Array<Managed::ObjectHeader*>*>(Managed::ArrayNew(Managed::Corlib().m_Object, 5));
    const double half = 2.5;
    (*args)[0] = BoxInt(1);
    (*args)[1] = Managed::StringNew("a\"b");
    (*args)[2] = nullptr;
    (*args)[3] = Managed::Box(Managed::Corlib().m_Double, &half);
    (*args)[4] = ListOfOneAndTwo();
    OrvexEngine::Application::ExternalCall(Managed::StringNew("f"), args);
    // An assertion that stops the test, because the next line indexes element 0.
    ASSERT_EQ(ApiLog().size(), 1u);
    EXPECT_EQ(ApiLog()[0].message, "External Call: f(1, \"a\\\"b\", null, 2.5, new Array(1, 2));");
}

// Calls the converter directly. A Boolean, a character and a 64-bit integer come out in quotes,
// while the 32-bit integers inside the list stay bare.
TEST_F(ApplicationDebugApiTest, ObjectToJSStringWritesEachKindOfValue)
{
    const char16_t quote = u'"';
    const bool yes = true;
    const int64_t big = 1234567890123;
    // Three UTF-16 units, passed with an explicit length as there is no terminator. The line feed
    // and the backslash come out as two-character escapes, and U+2028 leaves nothing behind, so
    // the expected text holds only those two escapes between quotes.
    const char16_t text[] = {u'\n', u'\\', u'\u2028'};
    struct Case
    {
        const char* name;
        Managed::ObjectHeader* value;
        const char* expected;
    };
    const Case kCases[] = {
        {"line feed, backslash, U+2028", Managed::StringNewUTF16(text, 3), "\"\\n\\\\\""},
        {"Boolean", Managed::Box(Managed::Corlib().m_Boolean, &yes), "\"True\""},
        {"double quote character", Managed::Box(Managed::Corlib().m_Char, &quote), "\"\\\"\""},
        {"64-bit integer", Managed::Box(Managed::Corlib().m_Int64, &big), "\"1234567890123\""},
        {"null", nullptr, "null"},
        {"list", ListOfOneAndTwo(), "new Array(1, 2)"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Managed::StringToUTF8(OrvexEngine::Application::ObjectToJSString(c.value)), c.expected);
    }
}

// Null is not treated alike across the overloads: one-argument Log and LogError write "Null",
// while LogWarning and the overloads with a context raise and must leave the log empty.
TEST_F(ApplicationDebugApiTest, DebugNullMessagesLogNullOrRaise)
{
    using OrvexEngine::Debug;
    struct Case
    {
        const char* name;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*call)();
        bool raises;
        // Compared only for rows that log; the raising rows carry 0 as a filler.
        int mode;
    };
    const Case kCases[] = {
        {"Log", [] { Debug::Log(nullptr); }, false, kLogFromScripts | kLogScriptingLog},
        {"LogError", [] { Debug::LogError(nullptr); }, false, kLogFromScripts | kLogScriptingError},
        {"LogError with context", [] { Debug::LogError(nullptr, nullptr); }, true, 0},
        {"LogWarning", [] { Debug::LogWarning(nullptr); }, true, 0},
        {"LogWarning with context", [] { Debug::LogWarning(nullptr, nullptr); }, true, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Emptied per row, or the count of one expected below would include lines from earlier
        // rows.
        ApiLog().clear();
        const Raised raised = CatchRaise(c.call);
        EXPECT_EQ(raised.raised, c.raises);
        if (c.raises)
        {
            EXPECT_EQ(raised.className, "NullReferenceException");
            EXPECT_TRUE(ApiLog().empty());
            continue;
        }
        ASSERT_EQ(ApiLog().size(), 1u);
        EXPECT_EQ(ApiLog()[0].message, "Null");
        EXPECT_EQ(ApiLog()[0].mode, c.mode);
        // Repeats the check with literal values, so a change to the flag constants themselves is
        // noticed too: the comparison above would move along with them. Log gives 0x4400 and
        // LogError 0x4100.
        EXPECT_EQ(ApiLog()[0].mode, c.name == std::string("Log") ? 0x4400 : 0x4100);
    }
}

// Searches by name alone and returns the first match, so overloads are not told apart. An unknown
// name gives null.
Managed::MethodRecord* UtilityMethod(const char* name)
{
    for (Managed::MethodRecord* m : Managed::ClassOf<OrvexEngine::StackTraceUtility>()->m_Methods)
        if (std::string(m->m_Name) == name)
            return m;
    return nullptr;
}

// The trace methods the script manager hands the log at start, put back as they were afterwards.
struct PlayerStackTraceMethods
{
    // The initializer list runs before the body, so m_Previous holds the methods in place before
    // the install replaces them.
    PlayerStackTraceMethods() : m_Previous(GetStackTraceUtilityMethods())
    {
        InstallLogStackTraceHook(StackTraceUtilityMethods{UtilityMethod("ExtractStackTrace"),
                                                          UtilityMethod("ExtractStringFromExceptionInternal"),
                                                          UtilityMethod("PostprocessStacktrace"),
                                                          UtilityMethod("SetProjectFolder")});
        // Set after the install, so that RecordApiLog is the message hook in force however the
        // install leaves it.
        SetLogMessageHook(&RecordApiLog);
    }
    // Runs when the test body ends, before the fixture's TearDown, so the recorder is put back
    // here and TearDown then removes it.
    ~PlayerStackTraceMethods()
    {
        InstallLogStackTraceHook(m_Previous);
        SetLogMessageHook(&RecordApiLog);
    }
    StackTraceUtilityMethods m_Previous;
};

TEST_F(ApplicationDebugApiTest, LogExceptionHandsTheExceptionOnUnchanged)
{
    // A named local, so the methods stay installed until the end of the test; an unnamed temporary
    // would be undone on the same line.
    PlayerStackTraceMethods methods;
    // Null reaches the native, which has nothing to log: no NullReferenceException on the way.
    EXPECT_FALSE(CatchRaise([] { OrvexEngine::Debug::LogException(nullptr); }).raised);
    // Checked before the real exception is logged, so the single entry found below can only come
    // from that one.
    EXPECT_TRUE(ExceptionsLogged().empty());
    OrvexEngine::Debug::LogException(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, "bad"));
    ASSERT_EQ(ExceptionsLogged().size(), 1u);
    EXPECT_EQ(ExceptionsLogged()[0], "ArgumentException: bad");
}

// A game class whose method the formatting test names in a frame.
struct Runner : Managed::ObjectHeader
{
    // The body never matters. The parameter list does: it is what the trace prints as (Int32,
    // String).
    static void Run(int32_t, Managed::StringObject*) {}
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<Runner>("ScriptApiTests.dll", "Game", "Runner").Method<&Runner::Run>("Run").Done();
    }
};

// Same first-match search as UtilityMethod, but over the class it is given.
const Managed::MethodRecord* MethodNamed(Managed::ClassRecord* klass, const char* name)
{
    for (const Managed::MethodRecord* m : klass->m_Methods)
        if (std::string(m->m_Name) == name)
            return m;
    return nullptr;
}

TEST_F(ApplicationDebugApiTest, FramesFormatWithFileExceptForDebugAndSkipMethodless)
{
    // The folder ends in a slash, so cutting it from /proj/Assets/Runner.cs leaves
    // Assets/Runner.cs with no leading slash.
    OrvexEngine::StackTraceUtility::SetProjectFolder(Managed::StringNew("/proj/"));
    const Managed::MethodRecord* run = MethodNamed(Managed::ClassOf<Runner>(), "Run");
    const Managed::MethodRecord* log = MethodNamed(Managed::ClassOf<OrvexEngine::Debug>(), "Log");
    // A failed lookup has to stop here: a null method would look like the methodless frame and be
    // skipped, hiding the real cause.
    ASSERT_NE(run, nullptr);
    ASSERT_NE(log, nullptr);
    // Four frames give three lines. The first has its file and line, the one without a method
    // disappears although it has a file, the Debug frame loses its location, and the last has no
    // file to show.
    const std::vector<Managed::StackFrame> frames = {
        {run, "/proj/Assets/Runner.cs", 12},
        {nullptr, "/proj/Assets/None.cs", 1},
        {log, "/proj/Assets/Debug.cs", 3},
        {run, nullptr, 0},
    };
    EXPECT_EQ(Managed::StringToUTF8(OrvexEngine::StackTraceUtility::ExtractFormattedStackTrace(frames)),
              "Game.Runner:Run(Int32, String) (at Assets/Runner.cs:12)\n"
              "OrvexEngine.Debug:Log(Object)\n"
              "Game.Runner:Run(Int32, String)\n");
}

// The message comes from the innermost exception, while the trace runs from the inner one
// outwards, with a "Rethrow as" line naming the outer exception before its own frames.
TEST_F(ApplicationDebugApiTest, ExceptionTextsFollowTheInnerErrorAndRefuseBadArguments)
{
    Managed::ExceptionObject* inner = Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, "inner");
    inner->m_StackTrace = Managed::StringNew("Inner:Trace()");
    Managed::ExceptionObject* outer = Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException, "outer");
    outer->m_StackTrace = Managed::StringNew("Outer:Trace()");
    outer->m_InnerException = inner;
    Managed::StringObject* message = nullptr;
    Managed::StringObject* trace = nullptr;
    OrvexEngine::StackTraceUtility::ExtractStringFromExceptionInternal(outer, &message, &trace);
    EXPECT_EQ(Managed::StringToUTF8(message), "ArgumentException: inner");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    // Text after this prefix is left open.
    EXPECT_EQ(Managed::StringToUTF8(trace).rfind("Inner:Trace()\nRethrow as InvalidOperationException: outer\n"
                                                 "Outer:Trace()\n",
                                                 0),
              0u)
        << Managed::StringToUTF8(trace);

    // The output pointers are null as well, so the refusal has to come before anything is written
    // through them.
    const Raised none = CatchRaise([] {
        OrvexEngine::StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(none.className, "ArgumentException");
    EXPECT_EQ(none.message, "ExtractStringFromExceptionInternal called with null exception");
    const Raised other = CatchRaise([] {
        OrvexEngine::StackTraceUtility::ExtractStringFromExceptionInternal(Managed::StringNew("x"), nullptr, nullptr);
    });
    EXPECT_EQ(other.className, "ArgumentException");
    EXPECT_EQ(other.message,
              "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception");
}

TEST_F(ApplicationDebugApiTest, OrvexExceptionConstructorsSetTheResultCode)
{
    auto* made = static_cast<OrvexEngine::OrvexException*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<OrvexEngine::OrvexException>()));
    EXPECT_EQ(Managed::StringToUTF8(made->m_Message), "A Orvex Runtime error occurred!");
    EXPECT_EQ(made->m_HResult, -2147467261);
    // This is the wrapping exception despite its name: made becomes its m_InnerException.
    OrvexEngine::OrvexException* inner = OrvexEngine::OrvexException::New("state", made);
    EXPECT_EQ(inner->m_HResult, OrvexEngine::OrvexException::Result);
    EXPECT_EQ(inner->m_InnerException, made);
}

TEST_F(ApplicationDebugApiTest, PostprocessingStripsEngineLinesAndRewritesFiles)
{
    OrvexEngine::StackTraceUtility::SetProjectFolder(Managed::StringNew("/OrvexPlayer/Project/"));
    struct Case
    {
        const char* name;
        const char* input;
        const char* expected;
    };
    // Kept lines are trimmed and end in a line feed, even when the input's last line had none. In
    // the address case the leading "at", the bracketed address and the unknown file all go, but
    // the space after the parentheses stays. A System line ahead of the game line is kept without
    // its file.
    const Case kCases[] = {
        {"system lines before a game line",
         "OrvexEngine.Debug:Log(Object) (at a.cs:1)\nSystem.Runner:Go() (at b.cs:2)\nGame:Run() (at c.cs:3)",
         "System.Runner:Go()\nGame:Run() (at c.cs:3)\n"},
        {"wrapper lines", "A:B()\n(wrapper managed-to-native) C:D()\n(wrapper delegate-invoke) E:F()\nG:H()",
         "A:B()\nG:H()\n"},
        {"address and unknown file", "at Game.A:B () [0x00012]  in <filename unknown>:0", "Game.A:B () \n"},
        {"backslashes and the last in", "Game.A:B ()  in C:\\src\\x.cs:3", "Game.A:B () (at C:/src/x.cs:3)\n"},
        {"project folder", "Game.A:B ()  in /OrvexPlayer/Project/Assets/x.cs:3", "Game.A:B () (at Assets/x.cs:3)\n"},
        {"blank, unmanaged and bracketed lines", "\n  in (unmanaged) x\n[Game]\n  A:B()  ", "A:B()\n"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Managed::StringToUTF8(
                      OrvexEngine::StackTraceUtility::PostprocessStacktrace(Managed::StringNew(c.input), true)),
                  c.expected);
    }
    // Null input gives an empty text and does not raise.
    EXPECT_EQ(Managed::StringToUTF8(OrvexEngine::StackTraceUtility::PostprocessStacktrace(nullptr, true)), "");
}

// --- The device: fire dates and pings.

constexpr int64_t kReference = 631139040000000000;

TEST_F(ApplicationDebugApiTest, FireDatesPassSecondsAfterTheReferenceDate)
{
    using Managed::DateTime;
    using Managed::DateTimeKind;
    using OrvexEngine::iOS::LocalNotification;
    EXPECT_EQ(LocalNotification::m_NSReferenceDateTicks, kReference);
    EXPECT_EQ(LocalNotification::FireDateSeconds(DateTime::FromTicks(kReference, DateTimeKind::Utc)), 0.0);
    EXPECT_EQ(LocalNotification::FireDateSeconds(
                  DateTime::FromTicks(kReference + 60 * DateTime::kTicksPerSecond, DateTimeKind::Utc)),
              60.0);
    // One tick before the reference must still count as negative, so the conversion has to keep
    // fractions; cutting to whole seconds would give 0 and fail here.
    EXPECT_LT(LocalNotification::FireDateSeconds(DateTime::FromTicks(kReference - 1, DateTimeKind::Utc)), 0.0);

    // Local 02:00 two hours east of UTC is midnight UTC.
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned. After this, saved is only
    // tested for null, which tells an unset variable from an empty one.
    const std::string savedZone = saved != nullptr ? saved : "";
    // POSIX zone strings count hours west of UTC as positive, so -2 means two hours east. The
    // local time 7200 seconds past the reference therefore converts to exactly 0.
    setenv("TZ", "XYZ-2", 1);
    tzset();
    // The result is stored and checked only after the zone is restored, so the changed zone lasts
    // no longer than this one call.
    const double local = LocalNotification::FireDateSeconds(
        DateTime::FromTicks(kReference + 2 * 3600 * DateTime::kTicksPerSecond, DateTimeKind::Local));
    if (saved != nullptr)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library read the restored zone; without it, later local-time conversions could
    // still use the test's zone.
    tzset();
    EXPECT_EQ(local, 0.0);
}

::Ping* g_HeldPing = nullptr;
// Must be set before the ping is created, because the runner reads it while New is still running.
bool g_FinishAtOnce = false;

// A runner that keeps the reference it is given, and may finish the ping at once.
void HoldingRunner(::Ping* record)
{
    // Stored without a release, so the runner's reference now belongs to g_HeldPing until TearDown
    // gives it back.
    g_HeldPing = record;
    if (g_FinishAtOnce)
        record->SetDone(3);
}

class PingApiTest : public ApplicationDebugApiTest
{
protected:
    void SetUp() override
    {
        ApplicationDebugApiTest::SetUp();
        g_HeldPing = nullptr;
        g_FinishAtOnce = false;
    }
    void TearDown() override
    {
        // The runner goes first, so that no further ping reaches it, then the queue is emptied,
        // and only then is the held reference released. Where no runner was installed, g_HeldPing
        // is still null.
        SetPingRunner(nullptr);
        ShutdownPingQueue();
        ::Ping::Release(g_HeldPing);
        g_HeldPing = nullptr;
        ApplicationDebugApiTest::TearDown();
    }
};

TEST_F(PingApiTest, DestroyTwiceReleasesOnceAndForgetsTheRecord)
{
    SetPingRunner(&HoldingRunner);
    OrvexEngine::Ping* ping = OrvexEngine::Ping::New(Managed::StringNew("127.0.0.1"));
    ASSERT_NE(g_HeldPing, nullptr);
    EXPECT_EQ(g_HeldPing->GetAddress(), "127.0.0.1");
    // One reference for the script object and one for the runner. The first DestroyPing brings it
    // to 1; if the second released again, it would reach 0 and the record would be gone while
    // g_HeldPing still pointed to it.
    EXPECT_EQ(g_HeldPing->GetReferenceCount(), 2);
    EXPECT_FALSE(ping->get_isDone());
    ping->DestroyPing();
    ping->DestroyPing();
    EXPECT_EQ(g_HeldPing->GetReferenceCount(), 1) << "the runner's reference stays";
    // Finishes the record after the script object let go of it. get_isDone staying false shows
    // that the object no longer looks at the record.
    g_HeldPing->SetDone(1);
    EXPECT_FALSE(ping->get_isDone()) << "a released ping is not done";
}

TEST_F(PingApiTest, ARunnerThatFinishesMakesThePingDone)
{
    g_FinishAtOnce = true;
    SetPingRunner(&HoldingRunner);
    OrvexEngine::Ping* ping = OrvexEngine::Ping::New(Managed::StringNew("127.0.0.1"));
    EXPECT_TRUE(ping->get_isDone());
    // Gives up only the script object's reference; the runner's is released in TearDown.
    ping->DestroyPing();
}

TEST_F(PingApiTest, WithoutARunnerThePingWaitsUntilShutdown)
{
    OrvexEngine::Ping* ping = OrvexEngine::Ping::New(Managed::StringNew("127.0.0.1"));
    // Counts on an empty queue at the start, which the ShutdownPingQueue call in TearDown leaves
    // behind for the next test.
    EXPECT_EQ(WaitingPingCount(), 1u);
    EXPECT_FALSE(ping->get_isDone());
    ping->DestroyPing();
    ShutdownPingQueue();
    EXPECT_EQ(WaitingPingCount(), 0u);
}

// Looks the natives up by their full names, which must match letter for letter; the streamed name
// tells which one is absent.
TEST_F(PingApiTest, TheThreeNamesAreRegistered)
{
    for (const char* name : {"OrvexEngine.Ping::.ctor", "OrvexEngine.Ping::DestroyPing", "OrvexEngine.Ping::get_isDone"})
        EXPECT_NE(FindInternalCall(name), nullptr) << name;
}
} // namespace
