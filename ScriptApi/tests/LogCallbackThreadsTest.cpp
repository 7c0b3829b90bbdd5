// Application's log handlers on real threads: main-thread handlers hear only the main thread,
// threaded handlers every thread, RegisterLogCallback keeps one handler of its own, and removing
// handlers leaves the engine's hook in place with nobody to call.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One call of a handler: which handler, with what text, and whether it ran on the main thread.
struct Heard
{
    std::string handler;
    std::string message;
    bool onMainThread;
};

// Guards g_Heard, since handlers run on whichever thread logged.
std::mutex g_HeardMutex;
std::vector<Heard> g_Heard;
// Counts arrivals from the engine apart from handler calls, so a test can tell a removed hook from
// a hook with no handlers.
std::atomic<int> g_Dispatches{0};

// Asks for the current thread inside the handler, so the entry says where the handler really ran
// and not what the isMainThread argument claimed. The text is copied into a std::string, so the
// entry does not depend on the managed string.
void Note(const char* handler, Managed::StringObject* message)
{
    const bool main = CurrentThreadIsMainThread();
    std::lock_guard<std::mutex> lock(g_HeardMutex);
    g_Heard.push_back({handler, Managed::StringToUTF8(message), main});
}

// Two handlers that differ only in the letter they record, registered as managed methods so that
// delegates can be made over them.
struct LogListeners : Managed::ObjectHeader
{
    static void A(Managed::StringObject* m, Managed::StringObject*, OrvexEngine::LogType) { Note("A", m); }
    static void B(Managed::StringObject* m, Managed::StringObject*, OrvexEngine::LogType) { Note("B", m); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<LogListeners>("ScriptApiTests.dll", "ScriptApiTests", "LogListeners")
            .Method<&LogListeners::A>("A")
            .Method<&LogListeners::B>("B")
            .Done();
    }
};

// Makes a new delegate on each call, with a null target because the methods are static; an unknown
// name gives null. A test that removes a handler keeps the pointer it added.
OrvexEngine::LogCallback* Handler(const char* name)
{
    for (const Managed::MethodRecord* m : Managed::ClassOf<LogListeners>()->m_Methods)
        if (std::string(m->m_Name) == name)
            return OrvexEngine::LogCallback::New(nullptr, m);
    return nullptr;
}

// What the bridge hands Application.CallLogCallback, on the logging thread.
void DispatchToApplication(const std::string& message, const std::string& stackTrace, int logType, bool isMainThread)
{
    // Counted before the handlers are consulted, so a message nobody listens to still counts.
    g_Dispatches.fetch_add(1);
    OrvexEngine::Application::CallLogCallback(Managed::StringNew(message.c_str()), Managed::StringNew(stackTrace.c_str()),
                                              static_cast<OrvexEngine::LogType>(logType), isMainThread);
}

// Joins before returning, so whatever the handlers noted is in g_Heard by then, and messages from
// successive calls stay in order.
void LogFromWorker(const char* text)
{
    std::thread worker([text] { LogString(text); });
    worker.join();
}

class LogCallbackThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterApplicationInternalCalls();
        {
            std::lock_guard<std::mutex> lock(g_HeardMutex);
            g_Heard.clear();
        }
        g_Dispatches = 0;
        // Keeps the test messages off the console; what counts here is what reaches the handlers.
        SetPrintConsoleHook(&QuietConsole);
        SetScriptLogTargetForTesting(&DispatchToApplication);
    }
    void TearDown() override
    {
        // Removing handlers leaves the engine's hook installed, so TearDown clears the handlers
        // and then switches the hook off explicitly. Otherwise later tests would start with it on.
        OrvexEngine::Application::ClearHandlersForTesting();
        Application_SetLogCallbackDefined(false, false);
        SetScriptLogTargetForTesting(nullptr);
        SetPrintConsoleHook(nullptr);
    }
    // Swaps the list out under the lock, so each call answers only what was heard since the one
    // before.
    std::vector<Heard> Take()
    {
        std::lock_guard<std::mutex> lock(g_HeardMutex);
        std::vector<Heard> taken;
        taken.swap(g_Heard);
        return taken;
    }
};

TEST_F(LogCallbackThreadsTest, ThreadedHandlersHearEveryThreadMainThreadOnesOnlyTheMain)
{
    OrvexEngine::Application::add_logMessageReceived(Handler("A"));
    LogFromWorker("worker 1");
    EXPECT_TRUE(Take().empty()) << "a main-thread handler does not hear a worker";

    OrvexEngine::Application::add_logMessageReceivedThreaded(Handler("B"));
    // The main-thread handler is still registered, so the single entry shows both that B hears the
    // worker and that A still does not.
    LogFromWorker("worker 2");
    std::vector<Heard> heard = Take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].handler, "B");
    EXPECT_EQ(heard[0].message, "worker 2");
    EXPECT_FALSE(heard[0].onMainThread);

    // A threaded handler hears the main thread too, hence two entries for one message.
    LogString("main 1");
    heard = Take();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].handler, "A") << "the main-thread handler first";
    EXPECT_EQ(heard[1].handler, "B");
    EXPECT_TRUE(heard[0].onMainThread);
}

TEST_F(LogCallbackThreadsTest, RegisterLogCallbackReplacesItsOwnHandler)
{
    OrvexEngine::Application::RegisterLogCallback(Handler("A"));
    // The second registration also changes the kind, from main-thread to threaded, so the
    // replacement has to work across the two lists.
    OrvexEngine::Application::RegisterLogCallback(Handler("B"), true);
    LogString("main");
    LogFromWorker("worker");
    const std::vector<Heard> heard = Take();
    // One entry per message. Had A stayed, it would have heard the main-thread message as well and
    // made three.
    ASSERT_EQ(heard.size(), 2u);
    for (const Heard& h : heard)
        EXPECT_EQ(h.handler, "B") << h.message;
    EXPECT_TRUE(heard[0].onMainThread);
    EXPECT_FALSE(heard[1].onMainThread);
}

TEST_F(LogCallbackThreadsTest, RemovingEveryHandlerKeepsTheHookAndCallsNobody)
{
    // Kept in variables because the removal below passes the same delegates that were added.
    OrvexEngine::LogCallback* a = Handler("A");
    OrvexEngine::LogCallback* b = Handler("B");
    OrvexEngine::Application::add_logMessageReceived(a);
    OrvexEngine::Application::add_logMessageReceivedThreaded(b);
    OrvexEngine::Application::remove_logMessageReceived(a);
    OrvexEngine::Application::remove_logMessageReceivedThreaded(b);
    EXPECT_EQ(OrvexEngine::Application::MainThreadHandlers(), nullptr);
    EXPECT_EQ(OrvexEngine::Application::ThreadedHandlers(), nullptr);
    // Only the two messages that follow are to be counted.
    g_Dispatches = 0;
    LogString("main");
    LogFromWorker("worker");
    EXPECT_EQ(g_Dispatches.load(), 2) << "the hook stays installed, for every thread";
    EXPECT_TRUE(Take().empty());
}
} // namespace
