// The scheduler without workers: every group runs on the thread that waits, which makes the order
// of events exact. The threaded behaviour is in JobSchedulerThreadsTest.cpp.

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Jobs/Internal/JobGroup.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <pthread.h>
#include <string>
#include <vector>

namespace
{
struct Counter
{
    int runs = 0;
    int completions = 0;
    int runsAtCompletion = -1;
    std::vector<uint32_t> indices;
    bool onOtherThread = false;
    pthread_t caller = pthread_self();
};

void Count(void* data, uint32_t index)
{
    Counter* counter = static_cast<Counter*>(data);
    ++counter->runs;
    counter->indices.push_back(index);
    if (!pthread_equal(counter->caller, pthread_self()))
        counter->onOtherThread = true;
}

void Complete(void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    ++counter->completions;
    counter->runsAtCompletion = counter->runs;
}

// Job data for a job that checks its dependency finished before it ran.
struct Dependent
{
    Counter* dependency;
    int expectedRuns;
    int dependencyRunsSeen = -1;
};

void CheckDependency(void* data, uint32_t)
{
    Dependent* dependent = static_cast<Dependent*>(data);
    dependent->dependencyRunsSeen = dependent->dependency->runs;
}

class JobSchedulerNoWorkersTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobScheduler(0); }
    void TearDown() override { DestroyJobScheduler(); }
    JobScheduler& Scheduler() { return GetJobScheduler(); }
};

// Queued (flags 0) and immediate (flags 1) groups of every kind run on the waiting thread.
class JobSchedulerNoWorkersFlagsTest : public JobSchedulerNoWorkersTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(JobSchedulerNoWorkersFlagsTest, EveryKindOfGroupRunsInsideSync)
{
    const int flags = GetParam();
    EXPECT_EQ(Scheduler().WorkerThreadCount(), 0);

    Counter single, each, list;
    JobFence a, b, c;
    Scheduler().ScheduleJob(a, &Count, &single, JobFence(), flags);
    Scheduler().ScheduleJobForEach(b, &Count, &each, 5, JobFence(), &Complete, flags);
    const JobInfo jobs[] = {{&Count, &list}, {&Count, &list}, {&Count, &list}};
    Scheduler().ScheduleJobList(c, jobs, 3, JobFence(), flags);
    EXPECT_TRUE(a.HasGroup() && b.HasGroup() && c.HasGroup());
    EXPECT_EQ(single.runs + each.runs + list.runs, 0) << "nothing runs before a sync without workers";

    a.Sync();
    b.Sync();
    c.Sync();
    EXPECT_TRUE(a.IsEmpty() && b.IsEmpty() && c.IsEmpty());
    EXPECT_EQ(single.runs, 1);
    EXPECT_EQ(single.indices, std::vector<uint32_t>{0});
    EXPECT_EQ(list.runs, 3);
    ASSERT_EQ(each.runs, 5);
    std::vector<uint32_t> sorted = each.indices;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint32_t>{0, 1, 2, 3, 4})) << "bit 31 must be cleared before the call";
    EXPECT_EQ(each.completions, 1);
    EXPECT_EQ(each.runsAtCompletion, 5);
    EXPECT_FALSE(single.onOtherThread || each.onOtherThread || list.onOtherThread);
}

INSTANTIATE_TEST_SUITE_P(QueuedAndImmediate, JobSchedulerNoWorkersFlagsTest,
                         ::testing::Values(0, int(kJobScheduleImmediate)));

TEST_F(JobSchedulerNoWorkersTest, EmptyCountsLeaveFencesAlone)
{
    Counter counter;
    JobFence fence;
    Scheduler().ScheduleJobForEach(fence, &Count, &counter, 0, JobFence(), &Complete);
    EXPECT_TRUE(fence.IsEmpty());
    fence.Sync();
    EXPECT_EQ(counter.completions, 0);

    // A list of 0 jobs does not even sync the group the fence holds.
    Scheduler().ScheduleJob(fence, &Count, &counter);
    const JobFence before = fence;
    Scheduler().ScheduleJobList(fence, nullptr, 0);
    EXPECT_EQ(fence.GetGroup(), before.GetGroup());
    EXPECT_EQ(fence.GetVersion(), before.GetVersion());
    EXPECT_EQ(counter.runs, 0);
    fence.Sync();
    EXPECT_EQ(counter.runs, 1);
}

TEST_F(JobSchedulerNoWorkersTest, SchedulingIntoABusyFenceFirstCompletesItsGroup)
{
    Counter first, second;
    JobFence fence;
    Scheduler().ScheduleJobForEach(fence, &Count, &first, 3);
    Scheduler().ScheduleJob(fence, &Count, &second);
    EXPECT_EQ(first.runs, 3);
    EXPECT_EQ(second.runs, 0);
    fence.Sync();
    EXPECT_EQ(second.runs, 1);
}

// A fence holds the group's version + 2: once the group is reused for another schedule, the old
// fence reads as complete and must not run the new group's jobs.
TEST_F(JobSchedulerNoWorkersTest, AStaleFenceOfAReusedGroupIsComplete)
{
    Counter first, second;
    JobFence fence;
    Scheduler().ScheduleJob(fence, &Count, &first, JobFence(), kJobScheduleImmediate);
    JobFence stale = fence;
    fence.Sync();

    JobFence next;
    Scheduler().ScheduleJob(next, &Count, &second, JobFence(), kJobScheduleImmediate);
    ASSERT_EQ(next.GetGroup(), stale.GetGroup()) << "the free list hands the group straight back";
    EXPECT_EQ(next.GetVersion(), stale.GetVersion() + 2);
    stale.Sync();
    EXPECT_EQ(second.runs, 0);
    next.Sync();
    EXPECT_EQ(second.runs, 1);
}

// The dependent job runs first (it is on top of the ready stack) and must run its dependency's jobs
// before its own body, whether the dependency is still queued or already handed out.
TEST_P(JobSchedulerNoWorkersFlagsTest, AJobRunsItsDependencyFirst)
{
    Counter dependency;
    JobFence dependencyFence;
    Scheduler().ScheduleJobForEach(dependencyFence, &Count, &dependency, 4, JobFence(), &Complete, GetParam());
    Dependent dependent{&dependency, 4};
    JobFence fence;
    Scheduler().ScheduleJob(fence, &CheckDependency, &dependent, dependencyFence, kJobScheduleImmediate);
    fence.Sync();
    EXPECT_EQ(dependent.dependencyRunsSeen, 4);
    EXPECT_EQ(dependency.completions, 1);
    dependencyFence.Sync();
    EXPECT_EQ(dependency.runs, 4);
}

TEST_F(JobSchedulerNoWorkersTest, ExecuteOneRunsAReadyJobOrStartsAQueuedGroup)
{
    EXPECT_EQ(Scheduler().ExecuteOne(), 0);
    Counter ready, queued;
    JobFence readyFence, queuedFence;
    Scheduler().ScheduleJob(readyFence, &Count, &ready, JobFence(), kJobScheduleImmediate);
    EXPECT_EQ(Scheduler().ExecuteOne(), 1);
    EXPECT_EQ(ready.runs, 1);
    EXPECT_EQ(Scheduler().ExecuteOne(), 0);

    // Starting a queued group runs its first job and puts the rest on the ready stack.
    Scheduler().ScheduleJobForEach(queuedFence, &Count, &queued, 2);
    EXPECT_EQ(Scheduler().ExecuteOne(), 1);
    EXPECT_EQ(queued.runs, 1);
    EXPECT_EQ(Scheduler().ExecuteOne(), 1);
    EXPECT_EQ(queued.runs, 2);
    EXPECT_EQ(Scheduler().ExecuteOne(), 0);

    // The fences are complete already.
    readyFence.Sync();
    queuedFence.Sync();
    EXPECT_EQ(ready.runs + queued.runs, 3);
}

TEST_F(JobSchedulerNoWorkersTest, SteadySchedulingMakesNoNewNodes)
{
    Counter counter;
    JobFence fences[4];
    auto round = [&] {
        for (int i = 0; i < 4; ++i)
            Scheduler().ScheduleJobForEach(fences[i], &Count, &counter, 8, JobFence(), nullptr, i & 1);
        for (JobFence& fence : fences)
            fence.Sync();
        JobFence empty;
        Scheduler().ScheduleJobForEach(empty, &Count, &counter, 0);
        JobBatchDispatcher dispatcher(0, 2);
        JobFence a, b;
        dispatcher.ScheduleJobDepends(a, &Count, &counter);
        dispatcher.ScheduleJobDepends(b, &Count, &counter);
        a.Sync();
        b.Sync();
    };
    round();
    const JobPoolCounts warm = GetJobPoolCounts();
    for (int i = 0; i < 50; ++i)
        round();
    const JobPoolCounts after = GetJobPoolCounts();
    EXPECT_EQ(after.jobNodes, warm.jobNodes);
    EXPECT_EQ(after.groupNodes, warm.groupNodes);
    EXPECT_EQ(counter.runs, 51 * (32 + 2));
}

TEST_F(JobSchedulerNoWorkersTest, DispatcherHandsOverAtItsMaximumAndOnDestruction)
{
    Counter counter;
    JobFence a, b, c;
    {
        JobBatchDispatcher dispatcher(0, 3);
        dispatcher.ScheduleJobDepends(a, &Count, &counter);
        dispatcher.ScheduleJobDepends(b, &Count, &counter);
        EXPECT_EQ(dispatcher.GetPendingCount(), 2);
        EXPECT_EQ(Scheduler().ExecuteOne(), 0) << "collected groups are not in the queue yet";
    }
    EXPECT_EQ(Scheduler().ExecuteOne(), 1);
    EXPECT_EQ(Scheduler().ExecuteOne(), 1);
    EXPECT_EQ(Scheduler().ExecuteOne(), 0);
    EXPECT_EQ(counter.runs, 2);
    a.Sync();
    b.Sync();

    // -2 is the worker count, at least 1: every schedule hands over at once here.
    JobBatchDispatcher dispatcher(0, -2);
    dispatcher.ScheduleJobDepends(c, &Count, &counter);
    EXPECT_EQ(dispatcher.GetPendingCount(), 0);
    EXPECT_EQ(Scheduler().ExecuteOne(), 1);
    EXPECT_EQ(counter.runs, 3);
    c.Sync();
}

TEST_F(JobSchedulerNoWorkersTest, DispatcherGroupsSyncedBeforeTheHandOverStillComeBack)
{
    Counter dependency, counter;
    JobFence dependencyFence;
    Scheduler().ScheduleJobForEach(dependencyFence, &Count, &dependency, 3);
    Dependent dependent{&dependency, 3};
    JobFence fence, other;
    JobBatchDispatcher dispatcher;
    dispatcher.ScheduleJobDepends(fence, &CheckDependency, &dependent, dependencyFence);
    dispatcher.ScheduleJobDepends(other, &Count, &counter);
    // Synced while still collected: it runs here, with its dependency first.
    fence.Sync();
    EXPECT_EQ(dependent.dependencyRunsSeen, 3);
    const JobPoolCounts before = GetJobPoolCounts();
    dispatcher.KickJobs();
    EXPECT_EQ(dispatcher.GetPendingCount(), 0);
    other.Sync();
    dependencyFence.Sync();
    EXPECT_EQ(counter.runs, 1);
    // The synced group's node came back through the queue: a new schedule reuses it.
    JobFence again;
    Scheduler().ScheduleJob(again, &Count, &counter);
    again.Sync();
    EXPECT_EQ(GetJobPoolCounts().groupNodes, before.groupNodes);
}

TEST_F(JobSchedulerNoWorkersTest, BatchListJoinsItsGroupsBehindOneFence)
{
    Counter groups[3];
    JobFence fence;
    JobBatchBegin(fence, 3);
    EXPECT_TRUE(fence.HoldsBatchList());
    EXPECT_FALSE(fence.HasGroup());
    for (int i = 0; i < 3; ++i)
        JobBatchAdd(fence, &Count, &groups[i], i + 2, JobFence(), &Complete, i == 1 ? kJobScheduleImmediate : 0);
    JobBatchSchedule(fence);
    EXPECT_TRUE(fence.HasGroup());
    fence.Sync();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(groups[i].runs, i + 2);
        EXPECT_EQ(groups[i].completions, 1);
    }
}

struct BatchSetupCase
{
    int workers;
    int items;
    int minimum;
    int jobs;
    int share;
    int lastItems;
};

class JobBatchSetupTest : public ::testing::TestWithParam<BatchSetupCase>
{
};

TEST_P(JobBatchSetupTest, SplitsItemsIntoRanges)
{
    const BatchSetupCase& c = GetParam();
    BlockRange ranges[kMaxJobBatchRanges];
    ASSERT_EQ(JobBatchSetup(ranges, c.items, c.minimum, c.workers), c.jobs);
    for (int i = 0; i < c.jobs; ++i)
    {
        EXPECT_EQ(ranges[i].startIndex, i * c.share) << "range " << i;
        EXPECT_EQ(ranges[i].itemCount, i + 1 < c.jobs ? c.share : c.lastItems) << "range " << i;
        EXPECT_EQ(ranges[i].rangeCount, c.jobs);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JobBatchSetupTest,
                         ::testing::Values(BatchSetupCase{3, 100, 10, 8, 12, 16},
                                           BatchSetupCase{8, 1000, 1, 16, 62, 70},
                                           BatchSetupCase{3, 5, 10, 1, 5, 5},
                                           BatchSetupCase{0, 1000, 1, 1, 1000, 1000},
                                           BatchSetupCase{1, 3, 1, 4, 0, 3},
                                           BatchSetupCase{2, 0, 4, 1, 0, 0}),
                         [](const ::testing::TestParamInfo<BatchSetupCase>& info) {
                             const BatchSetupCase& c = info.param;
                             return std::to_string(c.workers) + "Workers" + std::to_string(c.items) + "Items" +
                                    std::to_string(c.minimum) + "Minimum";
                         });

TEST_F(JobSchedulerNoWorkersTest, SetupUsesTheSchedulersWorkerCount)
{
    BlockRange ranges[kMaxJobBatchRanges];
    EXPECT_EQ(JobBatchSetup(ranges, 1000, 1), 1);
    EXPECT_EQ(ranges[0].itemCount, 1000);
}
} // namespace
