/*
 * Checks the stack trace hook of the log off the main thread and under a race between two threads.
 * Each test installs the hook itself, and the fixture takes it out again before it stops the
 * recorder, so the next test starts without it. Threads attach to the scripting runtime before
 * their work and detach after it.
 */
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/StackTraceTestScripts.h"

#include "Runtime/Mono/Internal/StackTraceOnce.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingInvoke.h"
#include "Runtime/Mono/ScriptingStackTrace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace StackTraceTests;

namespace
{
class StackTraceThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterScriptApiClasses();
        LogRecorder::Start();
    }
    void TearDown() override
    {
        RemoveLogStackTraceHook();
        LogRecorder::Stop();
    }
};

// An attached worker runs a script that logs: the line reaches the log without a managed trace,
// while the same script on the main thread gets one.
TEST_F(StackTraceThreadsTest, WorkerLinesGetNoTrace)
{
    InstallLogStackTraceHook(EngineUtilityMethods());
    ScriptingMethodPtr logLine = MethodOf<TraceScript>("LogLine");
    auto run = [logLine]
    {
        ScriptingArguments args;
        args.AddInt(kLogError);
        ScriptingExceptionPtr e = nullptr;
        ScriptingMethodInvoke(logLine, nullptr, args, &e);
    };
    std::thread worker(
        [&run]
        {
            ScriptingThreadPtr thread = ScriptingThreadAttach();
            run();
            ScriptingThreadDetach(thread);
        });
    // Joining before the main thread's run fixes the order: entry 0 is the worker's line and entry
    // 1 the main thread's.
    worker.join();
    run();

    std::vector<LoggedEntry> entries = LogRecorder::Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].stackTrace, "");
    EXPECT_NE(entries[1].stackTrace, "");
}

// Two threads post-processing their first trace at once hand the folder over once.
TEST_F(StackTraceThreadsTest, ProjectFolderHandedOverOnceUnderRace)
{
    StackTraceUtilityMethods methods = EngineUtilityMethods();
    methods.setProjectFolder = MethodOf<TraceDoubles>("SetFolderCounting");
    InstallLogStackTraceHook(methods);
    // Re-arms the hand-over: an earlier trace in this process could have used it up, and the count
    // would then stay at 0.
    ResetStackTraceProjectFolderOnce();
    g_SetFolderCalls = 0;

    std::atomic<int> ready{0};
    auto body = [&ready]
    {
        ScriptingThreadPtr thread = ScriptingThreadAttach();
        ready.fetch_add(1);
        // Holds each thread until both are attached, so that their two calls start as close
        // together as possible.
        while (ready.load() < 2)
            std::this_thread::yield();
        std::string out;
        PostprocessStackTrace("A:B()\n", out);
        EXPECT_EQ(out, "A:B()\n");
        ScriptingThreadDetach(thread);
    };
    std::thread a(body);
    std::thread b(body);
    a.join();
    b.join();
    EXPECT_EQ(g_SetFolderCalls.load(), 1);
}
} // namespace
