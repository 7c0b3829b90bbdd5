/*
 * Runs real threads against Thread, Mutex and Semaphore. Bodies get their data through the void
 * pointer of Run, and semaphores fix the order of steps, so the checks do not depend on timing.
 * Plain fields written by a body are read after the join, which makes those writes visible. A test
 * that starts a body waiting on a semaphore must signal it before joining, or the join never ends.
 */
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace
{
// What a thread body saw, handed over through a semaphore so the test reads it safely.
struct Probe
{
    Thread thread;
    // The test signals go to let a body proceed; a body signals done to report how far it is.
    Semaphore go;
    Semaphore done;
    std::atomic<int> runs{0};
    std::atomic<bool> sawQuit{false};
    // This flag and the next start at the opposite of the expected result, so a body that never
    // stored them fails the test.
    std::atomic<bool> wasMainThread{true};
    std::atomic<bool> wasCurrentThread{false};
    char name[16] = {};
    pthread_t self{};

    Probe()
    {
        go.Create();
        done.Create();
    }
};

// Blocks until the test signals go, so the thread is certain to be alive while the test checks it
// or changes its priority. What it records afterwards is checked once the thread is joined.
void* WaitForGo(void* data)
{
    Probe* probe = static_cast<Probe*>(data);
    probe->go.WaitForSignal();
    probe->sawQuit = probe->thread.IsQuitSignaled();
    probe->wasMainThread = CurrentThreadIsMainThread();
    probe->wasCurrentThread = probe->thread.IsCurrentThread();
    pthread_getname_np(pthread_self(), probe->name, sizeof(probe->name));
    probe->runs.fetch_add(1);
    return probe;
}

void* PollQuit(void* data)
{
    Probe* probe = static_cast<Probe*>(data);
    // Signalled before the loop, so the test sends quit only to a body that is already running.
    probe->done.Signal();
    while (!probe->thread.IsQuitSignaled())
        Thread::Sleep(0.0005);
    probe->sawQuit = true;
    return nullptr;
}

class ThreadsTest : public ::testing::Test
{
protected:
    // CurrentThreadIsMainThread compares with a recorded ID, so the test's own thread is recorded
    // before a body asks.
    void SetUp() override { SetMainThreadID(); }
};

TEST_F(ThreadsTest, RunsNamedAndJoinsWithoutSignallingQuit)
{
    Probe probe;
    probe.thread.SetName("OrvexGfxDeviceWorker");
    ASSERT_TRUE(probe.thread.Run(&WaitForGo, &probe));
    // The body is still waiting for go, so it cannot have ended before these two checks.
    EXPECT_TRUE(probe.thread.IsRunning());
    EXPECT_TRUE(probe.thread.GetPlatformThread().HasHandle());

    probe.go.Signal();
    probe.thread.WaitForExit(false);

    EXPECT_FALSE(probe.thread.IsRunning());
    EXPECT_FALSE(probe.thread.IsQuitSignaled());
    EXPECT_FALSE(probe.sawQuit.load());
    EXPECT_FALSE(probe.thread.GetPlatformThread().HasHandle());
    EXPECT_EQ(probe.runs.load(), 1);
    // The system kept the first 15 of the 20 characters.
    EXPECT_STREQ(probe.name, "OrvexGfxDeviceW");
    EXPECT_FALSE(probe.wasMainThread.load());
    EXPECT_TRUE(probe.wasCurrentThread.load());
}

TEST_F(ThreadsTest, WaitForExitWithQuitStopsAPollingBody)
{
    Probe probe;
    ASSERT_TRUE(probe.thread.Run(&PollQuit, &probe));
    probe.done.WaitForSignal(); // the body is in its loop
    probe.thread.WaitForExit(true);
    EXPECT_TRUE(probe.sawQuit.load());
    EXPECT_FALSE(probe.thread.IsRunning());
    // The flag stays set after the join until the next Run.
    EXPECT_TRUE(probe.thread.IsQuitSignaled());

    ASSERT_TRUE(probe.thread.Run(&WaitForGo, &probe));
    // Run clears the old quit flag; otherwise a polling body would stop at once on a second run.
    EXPECT_FALSE(probe.thread.IsQuitSignaled());
    probe.go.Signal();
    probe.thread.WaitForExit(false);
    // One and not two, because PollQuit does not count its run.
    EXPECT_EQ(probe.runs.load(), 1);
}

TEST_F(ThreadsTest, RunsAgainAfterAJoinWithItsPriority)
{
    Probe probe;
    probe.thread.SetPriority(kBelowNormalPriority);
    for (int i = 0; i < 3; ++i)
    {
        // The stack size is given explicitly here, 256 KiB.
        ASSERT_TRUE(probe.thread.Run(&WaitForGo, &probe, 256 * 1024));
        // Applying a priority to a running thread; the time-sharing policy has only one.
        probe.thread.SetPriority(i % 2 ? kHighestPriority : kLowestPriority);
        probe.go.Signal();
        probe.thread.WaitForExit(false);
    }
    EXPECT_EQ(probe.runs.load(), 3);
    // The rounds set lowest, highest, lowest, so the last value stays.
    EXPECT_EQ(probe.thread.GetPriority(), kLowestPriority);
}

// Calls WaitForExit on its own thread. The system refuses such a join with EDEADLK instead of
// blocking, so the body goes on and signals done when the messages are logged and the handle is
// cleared.
void* JoinItself(void* data)
{
    Probe* probe = static_cast<Probe*>(data);
    probe->go.WaitForSignal(); // the handle is stored by now
    probe->self = pthread_self();
    probe->thread.WaitForExit(false);
    probe->done.Signal();
    return nullptr;
}

TEST_F(ThreadsTest, SelfJoinLogsBothMessagesAndReturns)
{
    // The thread outlives the test: nobody can join it once it has cleared its own handle.
    static Probe probe;
    probe.thread.SetName("SelfJoiner");
    ThreadLogCapture log;
    ASSERT_TRUE(probe.thread.Run(&JoinItself, &probe));
    probe.go.Signal();
    // Stands in for a join, which is no longer possible; the log and handle are checked only after
    // it.
    probe.done.WaitForSignal();

    EXPECT_TRUE(log.HasError("***Thread 'SelfJoiner' tried to join itself!***"));
    EXPECT_TRUE(log.HasError("Error joining threads: " + std::to_string(EDEADLK)));
    EXPECT_EQ(log.Taken().size(), 2u);
    EXPECT_FALSE(probe.thread.GetPlatformThread().HasHandle());
    // The handle is gone, so the owner's join returns at once.
    probe.thread.WaitForExit(false);
}

TEST_F(ThreadsTest, MutexAutoLockExcludesOtherThreadsForItsScope)
{
    struct Shared
    {
        Mutex mutex;
        Semaphore attempted;
        // Starts as true, so only a TryLock that was really refused makes the test pass.
        std::atomic<bool> tookLock{true};
        // Not atomic on purpose: the mutex alone has to keep its updates from getting lost.
        int counter = 0;
    } shared;
    shared.attempted.Create();

    Thread thread;
    {
        MutexAutoLock lock(shared.mutex);
        ASSERT_TRUE(thread.Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                s->tookLock = s->mutex.TryLock();
                // Should the lock be taken after all, it is given back, so the thread does not end
                // while holding it.
                if (s->tookLock)
                    s->mutex.Unlock();
                s->attempted.Signal();
                return nullptr;
            },
            &shared));
        // Waits inside the locked scope; if the scope ended first, the attempt could come after
        // the release and succeed.
        shared.attempted.WaitForSignal();
    }
    thread.WaitForExit();
    EXPECT_FALSE(shared.tookLock.load());

    // Released at the end of the scope: workers now take turns.
    constexpr int kWorkers = 3;
    constexpr int kRounds = 2000;
    Thread workers[kWorkers];
    for (Thread& worker : workers)
        ASSERT_TRUE(worker.Run(
            [](void* data) -> void*
            {
                Shared* s = static_cast<Shared*>(data);
                for (int i = 0; i < kRounds; ++i)
                {
                    MutexAutoLock lock(s->mutex);
                    ++s->counter;
                }
                return nullptr;
            },
            &shared));
    for (Thread& worker : workers)
        worker.WaitForExit();
    // 3 workers times 2000 rounds make 6000; a lost update would leave less. All workers are
    // joined by now.
    EXPECT_EQ(shared.counter, kWorkers * kRounds);
}

TEST_F(ThreadsTest, SemaphoreWakesAWaiterOncePerSignal)
{
    struct Shared
    {
        Semaphore work;
        Semaphore finished;
        std::atomic<int> handled{0};
    } shared;
    shared.work.Create();
    shared.finished.Create();

    // Two signals before the worker exists are kept for it.
    shared.work.Signal();
    shared.work.Signal();
    Thread worker;
    ASSERT_TRUE(worker.Run(
        [](void* data) -> void*
        {
            Shared* s = static_cast<Shared*>(data);
            // Two early signals and three later ones add up to these five waits.
            for (int i = 0; i < 5; ++i)
            {
                s->work.WaitForSignal();
                // Counted before finished is signalled, so five finished signals mean five counted
                // items.
                s->handled.fetch_add(1);
                s->finished.Signal();
            }
            return nullptr;
        },
        &shared));
    for (int i = 0; i < 3; ++i)
        shared.work.Signal();
    for (int i = 0; i < 5; ++i)
        shared.finished.WaitForSignal();
    worker.WaitForExit();
    EXPECT_EQ(shared.handled.load(), 5);
    // Five signals met five waits, so none may be left over.
    EXPECT_FALSE(shared.work.TryWaitForSignal());
}
} // namespace
