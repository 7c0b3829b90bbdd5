/*
 * Logs from several threads at once and checks what reaches the console hook and the log callback.
 * Both recorders append to shared lists under g_RecordMutex; the fixture empties the lists and
 * installs the console hook before each test, and removes both hooks afterwards. The tests ask
 * whether a callback hears other threads, whether one thread held inside its callback silences
 * another, and whether a once-only message stays single when threads race to log it.
 */
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::mutex g_RecordMutex;
std::vector<std::string> g_Console;
std::vector<std::string> g_Callbacks;

int RecordingConsoleHook(int, const char* format, va_list args)
{
    char buffer[1024];
    // Formatting touches only the local buffer, so it runs before the lock is taken. Text past
    // 1023 characters is cut.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    g_Console.emplace_back(buffer);
    return 0;
}

void RecordingCallback(const std::string& message, const std::string&, int)
{
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    g_Callbacks.push_back(message);
}

class LogThreadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Console.clear();
        g_Callbacks.clear();
        SetPrintConsoleHook(&RecordingConsoleHook);
    }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        SetPrintConsoleHook(nullptr);
    }
};

TEST_F(LogThreadsTest, CallbackSeesOtherThreadsOnlyWhenThreaded)
{
    // With false the callback hears just the thread running the test, so the worker's message
    // reaches the console alone. Joining the worker first fixes the order and lets the lists be
    // read without the lock.
    SetLogCallback(&RecordingCallback, false);
    std::thread([] { LogMessage("worker", 0, "", 0, kLogError, 0); }).join();
    LogMessage("main", 0, "", 0, kLogError, 0);
    EXPECT_EQ(g_Callbacks, (std::vector<std::string>{"main"}));
    EXPECT_EQ(g_Console.size(), 2u); // the console gets both either way

    g_Callbacks.clear();
    SetLogCallback(&RecordingCallback, true);
    std::thread([] { LogMessage("worker", 0, "", 0, kLogError, 0); }).join();
    EXPECT_EQ(g_Callbacks, (std::vector<std::string>{"worker"}));
}

std::mutex g_GateMutex;
std::condition_variable g_Gate;
bool g_InsideCallback = false;
bool g_Release = false;

void BlockingCallback(const std::string& message, const std::string& stackTrace, int logType)
{
    // Recording comes before blocking, and g_RecordMutex is free again on return, so another
    // thread can record while this one waits.
    RecordingCallback(message, stackTrace, logType);
    if (message != "first")
        return;
    std::unique_lock<std::mutex> lock(g_GateMutex);
    g_InsideCallback = true;
    g_Gate.notify_all();
    g_Gate.wait(lock, [] { return g_Release; });
}

// The re-entry flag is per thread: a thread writing its entry does not silence the others.
TEST_F(LogThreadsTest, ReentryGuardIsPerThread)
{
    SetLogCallback(&BlockingCallback, true);
    std::thread first([] { LogMessage("first", 0, "", 0, kLogError, 0); });
    {
        std::unique_lock<std::mutex> lock(g_GateMutex);
        g_Gate.wait(lock, [] { return g_InsideCallback; });
    }
    // The first thread is known to be inside its callback here. A re-entry flag shared by all
    // threads would keep "second" out of g_Callbacks.
    std::thread([] { LogMessage("second", 0, "", 0, kLogError, 0); }).join();
    {
        std::lock_guard<std::mutex> lock(g_GateMutex);
        g_Release = true;
    }
    g_Gate.notify_all();
    first.join();
    std::lock_guard<std::mutex> lock(g_RecordMutex);
    EXPECT_EQ(g_Callbacks, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(g_Console.size(), 2u);
}

TEST_F(LogThreadsTest, LogStringOnceFromManyThreadsLogsOnce)
{
    InitializeLogStringOnceSet();
    ClearLogStringOnceSet();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 50; ++i)
                {
                    LogStringOnce("shared warning", kLogWarning, 7);
                    LogStringOnce("warning " + std::to_string(i), kLogWarning, 7);
                }
            });
    }
    // Hooks are swapped while others log: every read of them must be safe.
    for (int i = 0; i < 50; ++i)
    {
        SetLogCallback(i % 2 ? &RecordingCallback : nullptr, true);
        ClearLogStringOnceSet();
    }
    for (std::thread& thread : threads)
        thread.join();
    SetLogCallback(nullptr, false);

    // Clearing the set while threads log makes the number of messages so far unpredictable, so
    // counting starts over after the joins. The set is emptied as well, or "shared warning" could
    // still be in it and log nothing.
    g_Console.clear();
    ClearLogStringOnceSet();
    std::vector<std::thread> again;
    for (int t = 0; t < 4; ++t)
        again.emplace_back([] { LogStringOnce("shared warning", kLogWarning, 7); });
    for (std::thread& thread : again)
        thread.join();
    EXPECT_EQ(g_Console.size(), 1u);
}
} // namespace
