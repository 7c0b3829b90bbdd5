// The preload manager with its real thread: background order, integration order, scene activation,
// waiting, cancellation. Operations here are fakes that record what ran.
#include "Runtime/PlayerAndLoading/Player/tests/PreloadFrames.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Queues fake operations on the real preload manager and checks the order in which its thread
// performs them and the main thread integrates them. Each operation writes its name into the
// shared Journal: performed is written on the preload thread under the mutex, integrated without a
// lock on the main thread. Flags on an operation decide whether it blocks, holds back its
// successors or must finish within the frame, and they are set before it is queued. The fixture
// keeps its own reference to each operation, so results can be read after the manager has let go.
struct Journal
{
    Mutex mutex;
    std::vector<std::string> performed;
    std::vector<std::string> integrated; // main thread only
    std::vector<std::string> performedCopy()
    {
        MutexAutoLock lock(mutex);
        return performed;
    }
};

class FakeOperation : public PreloadManagerOperation
{
public:
    FakeOperation(Journal& journal, const char* name, int priority = 0) : m_Journal(journal), m_Name(name)
    {
        SetPriority(priority);
    }

    void Perform() override
    {
        // Set before the gate, so a test can see that the thread is inside this operation while it
        // is still blocked there.
        m_Started.store(true);
        if (m_Gate != nullptr)
            m_Gate->WaitForSignal();
        {
            MutexAutoLock lock(m_Journal.mutex);
            m_Journal.performed.push_back(m_Name);
        }
        // Background work ends at 0.9; the rest is added by the integration, so an operation held
        // back from it stays at this value.
        m_Progress = 0.9f;
    }
    void IntegrateMainThread() override
    {
        m_Journal.integrated.push_back(m_Name);
        m_Progress = 1.0f;
    }
    bool MustCompleteNextFrame() override { return m_MustComplete; }
    bool AllowsNextWhileIntegrating() override { return m_AllowsNext; }

    // Not owned: the semaphore has to outlive Perform, which is why the test destroys it only
    // after all operations are done.
    Semaphore* m_Gate = nullptr;
    // Atomic because the preload thread writes it while the main thread polls it.
    std::atomic<bool> m_Started{false};
    bool m_MustComplete = false;
    bool m_AllowsNext = true;

private:
    Journal& m_Journal;
    std::string m_Name;
};

std::vector<std::string>& Warnings()
{
    static std::vector<std::string> warnings;
    return warnings;
}

// A plain function has no access to the fixture, so the warnings go to a static list, which SetUp
// empties. Other kinds of log are ignored.
void RecordLog(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeWarning)
        Warnings().push_back(message);
}

class PreloadManagerThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Warnings().clear();
        SetLogCallback(&RecordLog, true);
    }
    void TearDown() override
    {
        // The manager goes first: its thread could still be using an operation or the journal.
        // Only then are the fixture's own references released.
        DestroyPreloadManager();
        for (FakeOperation* operation : m_Operations)
            operation->Release();
        SetLogCallback(nullptr, true);
    }

    FakeOperation* Make(const char* name, int priority = 0)
    {
        m_Operations.push_back(new FakeOperation(m_Journal, name, priority));
        return m_Operations.back();
    }

    // The wait runs whole frames, and those can integrate as well. Tests that need the operation
    // still waiting afterwards therefore turn its activation off first.
    static bool WaitForBackground(const FakeOperation* operation)
    {
        return RunPreloadFramesUntil([operation] { return operation->GetState() != AsyncOperation::kQueued; });
    }

    Journal m_Journal;
    std::vector<FakeOperation*> m_Operations;
};

TEST_F(PreloadManagerThreads, HigherPriorityQueuedLaterRunsFirstEqualOnesInQueueOrder)
{
    Semaphore gate;
    gate.Create();
    FakeOperation* blocker = Make("blocker");
    blocker->m_Gate = &gate;
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(blocker);
    // Without this wait the three operations could be queued before the thread takes the blocker,
    // and "later 6" would then run ahead of it.
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return blocker->m_Started.load(); }));

    // The thread is inside the blocker: all three wait in the pending list together.
    manager.AddToQueue(Make("first 5", 5));
    manager.AddToQueue(Make("second 5", 5));
    manager.AddToQueue(Make("later 6", 6));
    gate.Signal();
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return !manager.IsLoadingOrQueued(); }));

    // Priority 6 passes both 5s although it was queued last, and the two 5s keep their queue
    // order.
    const std::vector<std::string> expected{"blocker", "later 6", "first 5", "second 5"};
    EXPECT_EQ(m_Journal.performedCopy(), expected);
    EXPECT_EQ(m_Journal.integrated, expected);
    for (FakeOperation* operation : m_Operations)
        EXPECT_TRUE(operation->IsDone());
    gate.Destroy();
}

TEST_F(PreloadManagerThreads, ActivationOffHoldsAtNinetyPercentAndBlocksLaterOnes)
{
    FakeOperation* held = Make("held");
    held->SetAllowSceneActivation(false);
    FakeOperation* later = Make("later");
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(held);
    manager.AddToQueue(later);
    ASSERT_TRUE(WaitForBackground(held));
    ASSERT_TRUE(WaitForBackground(later));

    // Repeated steps must give the same answer and change nothing. The later operation is ready,
    // but integration keeps the order and does not pass the held one.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(manager.IntegrateOneStep(false), PreloadManager::kStepHeldByActivation);
    EXPECT_FLOAT_EQ(held->GetProgress(), 0.9f);
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(later->IsDone());
    EXPECT_TRUE(m_Journal.integrated.empty());

    held->SetAllowSceneActivation(true);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return later->IsDone(); }));
    EXPECT_EQ(m_Journal.integrated, (std::vector<std::string>{"held", "later"}));
    EXPECT_FLOAT_EQ(held->GetProgress(), 1.0f);
}

TEST_F(PreloadManagerThreads, ForcedStepIntegratesAHeldOperation)
{
    FakeOperation* held = Make("held");
    held->SetAllowSceneActivation(false);
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(held);
    ASSERT_TRUE(WaitForBackground(held));
    // Forcing overrides the activation switch, which is still off here; without it this step would
    // report the operation as held.
    EXPECT_EQ(manager.IntegrateOneStep(true), PreloadManager::kStepIntegrated);
    EXPECT_TRUE(held->IsDone());
}

TEST_F(PreloadManagerThreads, MustCompleteNextFrameWaitsForEveryQueuedOperation)
{
    FakeOperation* low = Make("low", -3);
    FakeOperation* urgent = Make("urgent");
    urgent->m_MustComplete = true;
    // Its integration happens only on the main thread, inside the update below. Until then the
    // thread takes nothing else, so "low" and "urgent" are both pending when it next chooses.
    FakeOperation* blocking = Make("blocking"); // the thread waits for its integration
    blocking->m_AllowsNext = false;
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(blocking);
    manager.AddToQueue(low);
    manager.AddToQueue(urgent);

    // A single frame has to finish all three: the urgent operation makes the update wait for the
    // whole queue, even for "low" with priority -3.
    manager.UpdatePreloading();
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    EXPECT_EQ(m_Journal.integrated, (std::vector<std::string>{"blocking", "urgent", "low"}));
    EXPECT_EQ(manager.GetThreadPriority(), kBelowNormalPriority);
}

TEST_F(PreloadManagerThreads, WaitingBehindAHeldLoadReturnsWarnsOnceAndFinishesOnceAllowed)
{
    FakeOperation* held = Make("held");
    held->SetAllowSceneActivation(false);
    FakeOperation* urgent = Make("urgent");
    urgent->m_MustComplete = true;
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(held);
    manager.AddToQueue(urgent);

    manager.UpdatePreloading(); // used to spin here for ever
    manager.UpdatePreloading();
    EXPECT_FALSE(held->IsDone());
    EXPECT_FALSE(urgent->IsDone());
    // Two updates met the same held load, but the warning is given once, so a long hold does not
    // fill the log.
    EXPECT_EQ(Warnings().size(), 1u);

    held->SetAllowSceneActivation(true);
    manager.UpdatePreloading();
    EXPECT_TRUE(held->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
}

struct CallbackTrace
{
    int completions = 0;
    int cleanups = 0;
};

void CountCompletion(Object*, void* user)
{
    ++static_cast<CallbackTrace*>(user)->completions;
}

void CountCleanup(void* user)
{
    ++static_cast<CallbackTrace*>(user)->cleanups;
}

// The counts start at zero and must both end at one. The cleanup is where user data can be freed,
// so a second call would free it twice.
TEST_F(PreloadManagerThreads, IntegrationCallsTheCompletionCallbackOnceThenItsCleanup)
{
    FakeOperation* operation = Make("one");
    CallbackTrace trace;
    operation->SetCompletionCallback(&CountCompletion, nullptr, &trace, &CountCleanup);
    GetPreloadManager().AddToQueue(operation);
    // One reference is the fixture's from the creation and one was added by the queue; after the
    // integration only the first is left.
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_EQ(trace.completions, 1);
    EXPECT_EQ(trace.cleanups, 1);
    EXPECT_EQ(operation->GetReferenceCount(), 1); // the manager let its reference go
    EXPECT_GT(operation->GetIntegrationTime(), 0u);
}

TEST_F(PreloadManagerThreads, StoppingForcesTakenOperationsAndCancelsPendingOnes)
{
    FakeOperation* taken = Make("taken");
    taken->SetAllowSceneActivation(false); // only the stop's forced steps can integrate it
    taken->m_AllowsNext = false;           // and the thread waits for that
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(taken);
    ASSERT_TRUE(WaitForBackground(taken));

    // The thread waits for the integration of the first: this one is still pending at the stop.
    FakeOperation* pending = Make("pending");
    // A cancelled operation never completes, but its cleanup must still run once, or whatever the
    // user pointer owns would leak.
    CallbackTrace trace;
    pending->SetCompletionCallback(&CountCompletion, nullptr, &trace, &CountCleanup);
    manager.AddToQueue(pending);
    // Afterwards the taken operation is done despite its activation being off, while the pending
    // one was never performed and is back to the fixture's single reference.
    manager.StopThread();

    EXPECT_TRUE(taken->IsDone());
    EXPECT_FALSE(pending->IsDone());
    EXPECT_EQ(trace.completions, 0);
    EXPECT_EQ(trace.cleanups, 1);
    EXPECT_EQ(pending->GetReferenceCount(), 1);
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_FALSE(manager.IsLoadingOrQueued());

    // The manager stays usable: the thread starts again for new work.
    FakeOperation* again = Make("again");
    // Queuing is enough to bring the thread back; the test makes no separate call to start it.
    manager.AddToQueue(again);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return again->IsDone(); }));
}
} // namespace
