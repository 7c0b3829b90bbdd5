/*
 * Checks how managed stack traces are taken from exceptions, post-processed and attached to log
 * entries. Each test fills a table of utility methods, swaps one for a throwing, counting or null
 * entry where needed, installs it as the log hook and then reads the results back from
 * LogRecorder. The hook and the recorder are process-wide, so the fixture removes both after each
 * test. Most behaviour is laid out in tables, one per group, whose rows give the test names.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/StackTraceTestScripts.h"

#include "Runtime/Mono/Internal/StackTraceOnce.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStackTrace.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace StackTraceTests;

namespace
{
class StackTraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterScriptApiClasses();
        LogRecorder::Start();
        // The folder the engine hands over before its first post-processing, whichever test runs
        // first: post-processing refuses to remove an empty one.
        ScriptingArguments folder;
        folder.AddString(kPlaceholderProjectFolder);
        ScriptingExceptionPtr e = nullptr;
        ScriptingMethodInvoke(UtilityMethod("SetProjectFolder"), nullptr, folder, &e);
    }
    void TearDown() override
    {
        // Runs even after a failed assertion, so a table holding a throwing double does not reach
        // the next test.
        RemoveLogStackTraceHook();
        LogRecorder::Stop();
    }

    // An exception raised inside a managed call, so it carries that call's frame.
    static ScriptingExceptionPtr ThrownByScript()
    {
        // The invoke hands the exception back through its last argument, so nothing propagates
        // into the test. The result is null if the script did not throw.
        ScriptingArguments none;
        ScriptingExceptionPtr e = nullptr;
        ScriptingMethodInvoke(MethodOf<TraceScript>("Throw"), nullptr, none, &e);
        return e;
    }
};

// ---- Exception message and trace ----

enum class Extractor
{
    // Which method fills the extraction slot: the engine's own, a double that raises
    // InvalidCastException, or a null entry.
    Engine,
    Throwing,
    Missing,
};
enum class Raised
{
    // ByScript is raised inside a managed call and has a frame; WithoutMessage is only
    // constructed, never raised, so its own trace is empty.
    ByScript,
    WithoutMessage,
    Null,
};

struct ExceptionCase
{
    const char* name;
    Extractor extractor;
    Raised raised;
    // False when extraction fails and every field must keep its old value.
    bool changesRecord;
    const char* message;          // expected message when the record changes
    const char* loggedErrorClass; // the second exception's class when an error is logged
};

void PrintTo(const ExceptionCase& c, std::ostream* os)
{
    *os << c.name;
}

// In the NoExtractor row the message stays "kept" although the record counts as changed: the raw
// trace is emptied and the number, file and line are still reset.
const ExceptionCase kExceptionCases[] = {
    {"ScriptException", Extractor::Engine, Raised::ByScript, true, "ArgumentException: bad value", nullptr},
    {"NoMessage", Extractor::Engine, Raised::WithoutMessage, true, "NullReferenceException", nullptr},
    {"ExtractorThrows", Extractor::Throwing, Raised::ByScript, false, nullptr, "InvalidCastException"},
    {"NullException", Extractor::Engine, Raised::Null, false, nullptr, "ArgumentException"},
    {"NoExtractor", Extractor::Missing, Raised::ByScript, true, "kept", nullptr},
};

class ExtractExceptionStackTraceTest : public StackTraceTest,
                                       public ::testing::WithParamInterface<ExceptionCase>
{
};

TEST_P(ExtractExceptionStackTraceTest, FillsOrKeepsTheRecord)
{
    const ExceptionCase& c = GetParam();
    StackTraceUtilityMethods methods = EngineUtilityMethods();
    // Only this one slot is replaced; post-processing and the project folder call remain the
    // engine's.
    if (c.extractor == Extractor::Throwing)
        methods.extractStringFromExceptionInternal = MethodOf<TraceDoubles>("ExtractStringThrows");
    else if (c.extractor == Extractor::Missing)
        methods.extractStringFromExceptionInternal = nullptr;
    InstallLogStackTraceHook(methods);

    ScriptingExceptionPtr exception = nullptr;
    if (c.raised == Raised::ByScript)
        exception = ThrownByScript();
    else if (c.raised == Raised::WithoutMessage)
        exception = Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, nullptr);
    // Only the Null row may go on without an exception. In the others a null here would test the
    // wrong case.
    ASSERT_TRUE(c.raised == Raised::Null || exception);

    // Each field starts with a recognisable value, so a field left alone can be told from one that
    // was cleared or set.
    ScriptingExceptionInfo info;
    info.message = "kept";
    info.processedStackTrace = "old processed";
    info.stackTrace = "old raw";
    info.errorNumber = 7;
    info.file = "old file";
    info.line = 9;
    ExtractExceptionStackTrace(exception, info);

    if (!c.changesRecord)
    {
        EXPECT_EQ(info.message, "kept");
        EXPECT_EQ(info.processedStackTrace, "old processed");
        EXPECT_EQ(info.stackTrace, "old raw");
        EXPECT_EQ(info.errorNumber, 7);
        EXPECT_EQ(info.file, "old file");
        EXPECT_EQ(info.line, 9);
        // Built inside this branch because loggedErrorClass is null in the rows that change the
        // record, and appending a null pointer to a string is undefined.
        std::string expected =
            std::string("Couldn't extract exception string from exception (another exception of "
                        "class '") +
            c.loggedErrorClass + "' was thrown while processing the stack trace)";
        // Searches all entries instead of counting them, since other messages may be logged along
        // the way.
        bool logged = false;
        for (const LoggedEntry& e : LogRecorder::Entries())
            logged |= e.message == expected;
        EXPECT_TRUE(logged) << expected;
        return;
    }
    // With a message the text is class, colon, message; without one it is the class name alone, as
    // in "NullReferenceException".
    EXPECT_EQ(info.message, c.message);
    EXPECT_EQ(info.errorNumber, 0);
    EXPECT_EQ(info.file, kScriptSourceNotAvailable);
    EXPECT_EQ(info.line, -1);
    // Without an extractor only the raw trace is checked further; the processed one is left open.
    if (c.extractor == Extractor::Missing)
    {
        EXPECT_EQ(info.stackTrace, "");
        return;
    }
    // The exception's own trace, "\n", then the call stack above the extraction (none here).
    if (c.raised == Raised::ByScript)
    {
        EXPECT_EQ(info.stackTrace, "StackTraceTests.TraceScript:Throw()\n\n");
        EXPECT_EQ(info.processedStackTrace, "StackTraceTests.TraceScript:Throw()\n");
    }
    else
    {
        // The exception was never thrown, so its own trace is empty: "" plus "\n" plus an empty
        // call stack leaves a single newline.
        EXPECT_EQ(info.stackTrace, "\n");
        EXPECT_EQ(info.processedStackTrace, "") << "post-processing drops blank lines";
    }
}

// The row's name becomes the test's suffix, so names must be unique and made of characters that
// googletest accepts.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractExceptionStackTraceTest, ::testing::ValuesIn(kExceptionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Post-processing ----

struct PostprocessCase
{
    const char* name;
    bool hasMethod;
    bool throws;
    const char* expected;
    // A throwing method prints a failure line; a null one leaves the output alone silently.
    bool printsFailure;
};

void PrintTo(const PostprocessCase& c, std::ostream* os)
{
    *os << c.name;
}

const PostprocessCase kPostprocessCases[] = {
    {"PassedThrough", true, false, "A:B()\nC:D()\n", false},
    {"Throws", true, true, "before", true},
    {"Missing", false, false, "before", false},
};

class PostprocessStackTraceTest : public StackTraceTest, public ::testing::WithParamInterface<PostprocessCase>
{
};

TEST_P(PostprocessStackTraceTest, ReplacesOrKeepsTheOutput)
{
    const PostprocessCase& c = GetParam();
    StackTraceUtilityMethods methods = EngineUtilityMethods();
    // Three outcomes: no method gives null, a throwing row gets the double, and otherwise the
    // engine's method already in the slot is kept.
    methods.postprocessStacktrace = !c.hasMethod ? nullptr
                                    : c.throws   ? MethodOf<TraceDoubles>("PostprocessThrows")
                                                 : methods.postprocessStacktrace;
    InstallLogStackTraceHook(methods);

    // A prior value makes "left untouched" visible; an empty string could not be told from a
    // cleared one.
    std::string out = "before";
    PostprocessStackTrace("A:B()\nC:D()\n", out);
    EXPECT_EQ(out, c.expected);
    bool printed = false;
    // The match includes the trailing newline, as the console hook stores each formatted text
    // unchanged.
    for (const std::string& line : LogRecorder::Console())
        printed |= line == "Failed to postprocess stacktrace\n";
    EXPECT_EQ(printed, c.printsFailure);
}

INSTANTIATE_TEST_SUITE_P(Cases, PostprocessStackTraceTest, ::testing::ValuesIn(kPostprocessCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The project folder, once per process ----

class ProjectFolderOnceTest : public StackTraceTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ProjectFolderOnceTest, HandedOverOnceEvenWhenItThrows)
{
    const bool throws = GetParam();
    StackTraceUtilityMethods methods = EngineUtilityMethods();
    methods.setProjectFolder = MethodOf<TraceDoubles>(throws ? "SetFolderThrowing" : "SetFolderCounting");
    InstallLogStackTraceHook(methods);
    // The folder is handed over once per process and an earlier test may have used that up.
    // Without the reset the count below could stay 0.
    ResetStackTraceProjectFolderOnce();
    g_SetFolderCalls = 0;

    std::string out;
    // Three post-processings and the extraction after them give four chances to hand over the
    // folder, yet one call is expected.
    for (int i = 0; i < 3; ++i)
        PostprocessStackTrace("trace", out);
    ScriptingExceptionInfo info;
    ExtractExceptionStackTrace(ThrownByScript(), info);

    // Holds for both rows because the throwing double counts the call before it raises. A failed
    // hand-over is therefore not tried again.
    EXPECT_EQ(g_SetFolderCalls.load(), 1);
    EXPECT_EQ(g_SetFolderLength.load(), 21);
    int reported = 0;
    // The comparison adds 1 for each entry that mentions the refusal, so the total also catches a
    // repeated report.
    for (const LoggedEntry& e : LogRecorder::Entries())
        reported += e.message.find("folder refused") != std::string::npos;
    EXPECT_EQ(reported, throws ? 1 : 0);
    EXPECT_EQ(out, "trace\n"); // a throwing folder call does not stop the post-processing
}

INSTANTIATE_TEST_SUITE_P(Cases, ProjectFolderOnceTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Throwing" : "Plain"); });

// ---- The log hook ----

struct HookCase
{
    const char* name;
    // Log mode bits, combined with | where a row needs more than one.
    int mode;
    bool fromScript;
    const char* expectedTrace;
};

void PrintTo(const HookCase& c, std::ostream* os)
{
    *os << c.name;
}

const HookCase kHookCases[] = {
    // Post-processing drops the bracketed file line again, as it drops every "[...]" line.
    {"ErrorGetsTraceAndLine", kLogError, true, "StackTraceTests.TraceScript:LogLine(Int32)\n"},
    {"FromScriptsDropsTheLine", kLogError | kLogFromScripts, true, "StackTraceTests.TraceScript:LogLine(Int32)\n"},
    {"DontExtractGetsNone", kLogError | kLogDontExtractStacktrace, true, ""},
    {"OutsideScriptsGetsNone", kLogError, false, ""},
};

class LogStackTraceHookTest : public StackTraceTest, public ::testing::WithParamInterface<HookCase>
{
};

TEST_P(LogStackTraceHookTest, AddsTheManagedStack)
{
    const HookCase& c = GetParam();
    InstallLogStackTraceHook(EngineUtilityMethods());
    // Going through the invoke puts a managed LogLine frame on the stack. The direct C++ call logs
    // the same message without one, so its trace must be empty.
    if (c.fromScript)
    {
        ScriptingArguments args;
        args.AddInt(c.mode);
        ScriptingExceptionPtr e = nullptr;
        ScriptingMethodInvoke(MethodOf<TraceScript>("LogLine"), nullptr, args, &e);
        ASSERT_EQ(e, nullptr);
    }
    else
        TraceScript::LogLine(c.mode);

    std::vector<LoggedEntry> entries = LogRecorder::Entries();
    // Stops the test before entries[0] is read from an empty list, and rules out a second entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "from script");
    EXPECT_EQ(entries[0].stackTrace, c.expectedTrace);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogStackTraceHookTest, ::testing::ValuesIn(kHookCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StackTraceTest, RemovedHookAddsNothing)
{
    // Installing first makes this a test of the removal and not of a hook that was never there.
    InstallLogStackTraceHook(EngineUtilityMethods());
    RemoveLogStackTraceHook();
    // Removal must also clear the stored method table, not just detach the hook.
    EXPECT_EQ(GetStackTraceUtilityMethods().extractStringFromExceptionInternal, nullptr);
    ScriptingArguments args;
    args.AddInt(kLogError);
    ScriptingExceptionPtr e = nullptr;
    ScriptingMethodInvoke(MethodOf<TraceScript>("LogLine"), nullptr, args, &e);
    std::vector<LoggedEntry> entries = LogRecorder::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].stackTrace, "");
}
} // namespace
