// The script log bridge on logging threads: an unattached thread is attached for the call, an
// attached one (the preload thread) stays attached, and without the threaded flag only the main
// thread's messages reach the script.

#include "ScriptApi/CoreServicesInternalCalls.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What one call of the log target saw. RecordDelivery fills it on the thread that logged, and the
// test reads it after joining that thread.
struct Delivered
{
    std::string message;
    int logType;
    bool isMainThread;
    bool attached;
};

// Guards g_Delivered, because RecordDelivery can run on a worker thread.
std::mutex g_Mutex;
std::vector<Delivered> g_Delivered;

void RecordDelivery(const std::string& message, const std::string&, int logType, bool isMainThread)
{
    // Read on the logging thread inside the call, so it tells whether that thread was attached
    // during delivery, not before or after.
    const bool attached = ScriptingThreadCurrent() != nullptr;
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Delivered.push_back({message, logType, isMainThread, attached});
}

class ScriptLogBridgeThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Delivered.clear();
        SetPrintConsoleHook(&QuietConsole);
        SetScriptLogTargetForTesting(&RecordDelivery);
    }
    void TearDown() override
    {
        // The bridge is switched off before the target and the console hook go, so no message is
        // delivered while they are being reset.
        Application_SetLogCallbackDefined(false, false);
        SetScriptLogTargetForTesting(nullptr);
        SetPrintConsoleHook(nullptr);
    }
    std::vector<Delivered> Take()
    {
        // Returns a copy, so the lock is free again before the test checks the entries.
        std::lock_guard<std::mutex> lock(g_Mutex);
        return g_Delivered;
    }
};

TEST_F(ScriptLogBridgeThreadsTest, UnattachedThreadIsAttachedForTheCall)
{
    Application_SetLogCallbackDefined(true, true);
    // Starts as the opposite of the expected value, so the check fails if the worker never gets as
    // far as writing it.
    bool attachedAfter = true;
    std::thread worker([&] {
        ErrorString("from worker");
        attachedAfter = ScriptingThreadCurrent() != nullptr;
    });
    // The join makes the worker's write to attachedAfter visible here and ends its delivery before
    // Take runs.
    worker.join();
    const std::vector<Delivered> delivered = Take();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("from worker", delivered[0].message);
    EXPECT_EQ(int(kLogTypeError), delivered[0].logType);
    EXPECT_FALSE(delivered[0].isMainThread);
    EXPECT_TRUE(delivered[0].attached);
    EXPECT_FALSE(attachedAfter) << "the bridge's attachment ends with the call";
}

TEST_F(ScriptLogBridgeThreadsTest, AttachedThreadStaysAttached)
{
    Application_SetLogCallbackDefined(true, true);
    bool attachedAfter = false;
    std::thread preload([&] {
        ScriptingThreadPtr thread = ScriptingThreadAttach();
        WarningString("from preload");
        // Compared with the pointer from the attach, so a bridge that detached a thread it had not
        // attached itself would show up here.
        attachedAfter = ScriptingThreadCurrent() == thread;
        ScriptingThreadDetach(thread);
    });
    preload.join();
    const std::vector<Delivered> delivered = Take();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_TRUE(delivered[0].attached);
    EXPECT_FALSE(delivered[0].isMainThread);
    EXPECT_TRUE(attachedAfter);
}

TEST_F(ScriptLogBridgeThreadsTest, WithoutThreadedOnlyMainThreadMessagesArrive)
{
    Application_SetLogCallbackDefined(true, false);
    // Logged and joined before the main thread's line, so a worker message let through would be a
    // second entry, ahead of "from main".
    std::thread worker([] { ErrorString("from worker"); });
    worker.join();
    LogString("from main");
    const std::vector<Delivered> delivered = Take();
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("from main", delivered[0].message);
    EXPECT_TRUE(delivered[0].isMainThread);
}

TEST_F(ScriptLogBridgeThreadsTest, RemovedBridgeDeliversNothing)
{
    Application_SetLogCallbackDefined(true, false);
    Application_SetLogCallbackDefined(false, false);
    LogString("after removal");
    EXPECT_TRUE(Take().empty());
}
} // namespace
