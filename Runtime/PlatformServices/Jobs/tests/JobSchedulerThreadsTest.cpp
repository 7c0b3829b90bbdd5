// The scheduler and its lock-free containers under real concurrency: worker threads, several
// scheduling threads, and containers hammered from many threads (these also run under ThreadSanitizer).

#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlatformServices/Jobs/Internal/AtomicQueue.h"
#include "Runtime/PlatformServices/Jobs/Internal/AtomicStack.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
// Waits for work that only the workers can do. No clock: a hand-over that never happens shows up as
// a failure after a very large number of yields.
template <typename Predicate>
bool YieldUntil(Predicate predicate)
{
    for (long i = 0; i < 200000000L; ++i)
    {
        if (predicate())
            return true;
        sched_yield();
    }
    return predicate();
}

constexpr int kItemsPerGroup = 64;

struct GroupRecord
{
    std::atomic<uint8_t> hits[kItemsPerGroup] = {};
    std::atomic<int> completions{0};
    std::atomic<bool> completeAtCompletion{false};
    // For dependency chains: the group this one waits for.
    GroupRecord* dependency = nullptr;
    std::atomic<int> dependencyIncomplete{0};
};

void Hit(void* data, uint32_t index)
{
    GroupRecord* record = static_cast<GroupRecord*>(data);
    if (record->dependency && record->dependency->completions.load(std::memory_order_relaxed) != 1)
        record->dependencyIncomplete.fetch_add(1, std::memory_order_relaxed);
    record->hits[index].fetch_add(1, std::memory_order_relaxed);
}

void CompleteRecord(void* data)
{
    GroupRecord* record = static_cast<GroupRecord*>(data);
    bool all = true;
    for (const std::atomic<uint8_t>& hit : record->hits)
        all = all && hit.load(std::memory_order_relaxed) == 1;
    record->completeAtCompletion.store(all, std::memory_order_relaxed);
    record->completions.fetch_add(1, std::memory_order_relaxed);
}

void ExpectEachIndexAndCompletionOnce(const GroupRecord* records, int count, int items)
{
    int wrongHits = 0, wrongCompletions = 0, earlyCompletions = 0, earlyDependents = 0;
    for (int g = 0; g < count; ++g)
    {
        for (int i = 0; i < items; ++i)
            wrongHits += records[g].hits[i].load() != 1;
        wrongCompletions += records[g].completions.load() != 1;
        earlyCompletions += !records[g].completeAtCompletion.load();
        earlyDependents += records[g].dependencyIncomplete.load();
    }
    EXPECT_EQ(wrongHits, 0);
    EXPECT_EQ(wrongCompletions, 0);
    EXPECT_EQ(earlyCompletions, 0) << "a completion ran before every job of its group";
    EXPECT_EQ(earlyDependents, 0) << "a job ran before its dependency completed";
}

class JobSchedulerThreadsTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { CreateJobScheduler(GetParam()); }
    void TearDown() override { DestroyJobScheduler(); }
    JobScheduler& Scheduler() { return GetJobScheduler(); }
};

TEST_P(JobSchedulerThreadsTest, ForEachGroupsRunEveryIndexAndEachCompletionOnce)
{
    EXPECT_EQ(Scheduler().WorkerThreadCount(), GetParam());
    constexpr int kGroups = 10000;
    std::unique_ptr<GroupRecord[]> records(new GroupRecord[kGroups]);
    // Groups in flight; scheduling into a fence first completes its previous group. Without workers
    // a waiter digs through the other groups' jobs on the ready stack (the chain test does that), so
    // here each group is completed by the next schedule.
    const int inFlight = GetParam() == 0 ? 1 : 4;
    JobFence fences[4];
    for (int g = 0; g < kGroups; ++g)
    {
        const int flags = g % 3 == 0 ? kJobScheduleImmediate : 0;
        Scheduler().ScheduleJobForEach(fences[g % inFlight], &Hit, &records[g], kItemsPerGroup, JobFence(),
                                       &CompleteRecord, flags);
    }
    for (JobFence& fence : fences)
        fence.Sync();
    ExpectEachIndexAndCompletionOnce(records.get(), kGroups, kItemsPerGroup);
}

// Each group depends on the one before; `inFlight` groups are scheduled ahead of the oldest sync, so
// workers and waiters help whole chains of dependencies, and groups are reused while stale fences
// to their previous use are still about.
class JobSchedulerChainTest : public ::testing::TestWithParam<std::tuple<int, int>>
{
protected:
    void SetUp() override { CreateJobScheduler(std::get<0>(GetParam())); }
    void TearDown() override { DestroyJobScheduler(); }
};

TEST_P(JobSchedulerChainTest, ChainedGroupsWaitForTheirDependencies)
{
    const int inFlight = std::get<1>(GetParam());
    constexpr int kGroups = 400;
    std::unique_ptr<GroupRecord[]> records(new GroupRecord[kGroups]);
    std::vector<JobFence> fences(kGroups);
    for (int g = 0; g < kGroups; ++g)
    {
        if (g >= inFlight)
            fences[g - inFlight].Sync();
        records[g].dependency = g > 0 ? &records[g - 1] : nullptr;
        const JobFence dependency = g > 0 ? fences[g - 1] : JobFence();
        GetJobScheduler().ScheduleJobForEach(fences[g], &Hit, &records[g], kItemsPerGroup, dependency,
                                             &CompleteRecord, g % 2 ? kJobScheduleImmediate : 0);
    }
    for (JobFence& fence : fences)
        fence.Sync();
    ExpectEachIndexAndCompletionOnce(records.get(), kGroups, kItemsPerGroup);
}

INSTANTIATE_TEST_SUITE_P(WorkersAndGroupsInFlight, JobSchedulerChainTest,
                         ::testing::Combine(::testing::Values(0, 1, 3), ::testing::Values(2, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "Workers" +
                                    std::to_string(std::get<1>(info.param)) + "InFlight";
                         });

struct ClientArgs
{
    GroupRecord* records;
    int groups;
};

void* ScheduleFromClient(void* data)
{
    ClientArgs* args = static_cast<ClientArgs*>(data);
    JobScheduler& scheduler = GetJobScheduler();
    JobFence previous;
    for (int g = 0; g < args->groups; ++g)
    {
        JobFence fence;
        args->records[g].dependency = g > 0 ? &args->records[g - 1] : nullptr;
        scheduler.ScheduleJobForEach(fence, &Hit, &args->records[g], kItemsPerGroup, previous, &CompleteRecord,
                                     g % 2 ? kJobScheduleImmediate : 0);
        previous.Sync();
        previous = fence;
    }
    previous.Sync();
    return nullptr;
}

TEST_P(JobSchedulerThreadsTest, SeveralThreadsScheduleAndSyncAtOnce)
{
    constexpr int kClients = 3;
    constexpr int kGroups = 400;
    std::unique_ptr<GroupRecord[]> records(new GroupRecord[kClients * kGroups]);
    ClientArgs args[kClients];
    Thread clients[kClients - 1];
    for (int c = 0; c < kClients; ++c)
        args[c] = {&records[c * kGroups], kGroups};
    for (int c = 0; c < kClients - 1; ++c)
        ASSERT_TRUE(clients[c].Run(&ScheduleFromClient, &args[c + 1]));
    ScheduleFromClient(&args[0]);
    for (Thread& client : clients)
        client.WaitForExit(false);
    ExpectEachIndexAndCompletionOnce(records.get(), kClients * kGroups, kItemsPerGroup);
}

struct BatchRecord
{
    GroupRecord groups[4];
};

TEST_P(JobSchedulerThreadsTest, BatchListCompletesWhenAllItsGroupsHave)
{
    BatchRecord batch;
    JobFence fence;
    for (int round = 0; round < 50; ++round)
    {
        // Begin syncs the previous round's batch first.
        JobBatchBegin(fence, 4);
        if (round > 0)
            ExpectEachIndexAndCompletionOnce(batch.groups, 4, kItemsPerGroup);
        for (GroupRecord& group : batch.groups)
        {
            for (std::atomic<uint8_t>& hit : group.hits)
                hit.store(0);
            group.completions.store(0);
            group.completeAtCompletion.store(false);
        }
        for (GroupRecord& group : batch.groups)
            JobBatchAdd(fence, &Hit, &group, kItemsPerGroup, JobFence(), &CompleteRecord, round % 2);
        JobBatchSchedule(fence, round % 2);
    }
    fence.Sync();
    ExpectEachIndexAndCompletionOnce(batch.groups, 4, kItemsPerGroup);
}

INSTANTIATE_TEST_SUITE_P(Workers, JobSchedulerThreadsTest, ::testing::Values(0, 1, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Workers";
                         });

struct WorkerProbe
{
    std::atomic<int> runs{0};
    std::atomic<int> onMainThread{0};
    std::atomic<int> onNamedWorker{0};
    pthread_t main = pthread_self();
};

void Probe(void* data, uint32_t)
{
    WorkerProbe* probe = static_cast<WorkerProbe*>(data);
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    if (pthread_equal(probe->main, pthread_self()))
        probe->onMainThread.fetch_add(1);
    else if (std::strcmp(name, "OrvexWorker") == 0)
        probe->onNamedWorker.fetch_add(1);
    probe->runs.fetch_add(1);
}

class JobSchedulerThreeWorkersTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobScheduler(3); }
    void TearDown() override { DestroyJobScheduler(); }
};

// A job that schedules one job after its own group: run inline, that job would wait for the group
// the scheduling job belongs to, which cannot end before the scheduling job returns.
struct FollowUpProbe
{
    std::atomic<bool> go{false};
    std::atomic<bool> scheduled{false};
    std::atomic<int> followUps{0};
    JobFence group;
    JobFence followUp;
};

void CountFollowUp(void* data, uint32_t)
{
    static_cast<FollowUpProbe*>(data)->followUps.fetch_add(1);
}

void ScheduleFollowUpOfOwnGroup(void* data, uint32_t index)
{
    auto* probe = static_cast<FollowUpProbe*>(data);
    while (!probe->go.load(std::memory_order_acquire))
        sched_yield();
    if (index != 0)
        return;
    GetJobScheduler().ScheduleJob(probe->followUp, &CountFollowUp, probe, probe->group);
    probe->scheduled.store(true, std::memory_order_release);
}

TEST_F(JobSchedulerThreeWorkersTest, AJobSchedulingWorkAfterItsOwnGroupIsNotHeldByIt)
{
    FollowUpProbe probe;
    JobFence group;
    GetJobScheduler().ScheduleJobForEach(group, &ScheduleFollowUpOfOwnGroup, &probe, 2);
    probe.group = group;
    probe.go.store(true, std::memory_order_release);
    if (!YieldUntil([&] { return probe.scheduled.load(std::memory_order_acquire); }))
    {
        // The worker waits for its own group forever: the scheduler cannot be torn down.
        std::fprintf(stderr, "the job scheduling work after its own group never returned\n");
        std::_Exit(1);
    }
    group.Sync();
    probe.followUp.Sync();
    EXPECT_EQ(probe.followUps.load(), 1);
}

// A group of several jobs with no declared cost keeps its split: the workers take it unasked.
TEST_F(JobSchedulerThreeWorkersTest, WorkersRunQueuedJobsUnderTheirName)
{
    WorkerProbe probe;
    JobFence fence;
    GetJobScheduler().ScheduleJobForEach(fence, &Probe, &probe, 2);
    ASSERT_TRUE(YieldUntil([&] { return probe.runs.load() == 2; }));
    fence.Sync();
    EXPECT_EQ(probe.onNamedWorker.load(), 2);
}

TEST_F(JobSchedulerThreeWorkersTest, DispatcherOfMaximumMinusTwoHandsOverOnTheThirdSchedule)
{
    WorkerProbe probe;
    JobFence fences[3];
    JobBatchDispatcher dispatcher(0, -2);
    dispatcher.ScheduleJobDepends(fences[0], &Probe, &probe);
    EXPECT_EQ(dispatcher.GetPendingCount(), 1);
    dispatcher.ScheduleJobDepends(fences[1], &Probe, &probe);
    EXPECT_EQ(dispatcher.GetPendingCount(), 2);
    dispatcher.ScheduleJobDepends(fences[2], &Probe, &probe);
    EXPECT_EQ(dispatcher.GetPendingCount(), 0);
    // Handed over: the workers run them without anybody syncing.
    ASSERT_TRUE(YieldUntil([&] { return probe.runs.load() == 3; }));
    EXPECT_EQ(probe.onNamedWorker.load(), probe.runs.load());
    for (JobFence& fence : fences)
        fence.Sync();
}

TEST_F(JobSchedulerThreeWorkersTest, DispatcherHandsOverWhatIsLeftWhenItGoes)
{
    WorkerProbe probe;
    JobFence fences[2];
    {
        JobBatchDispatcher dispatcher(0, -2);
        dispatcher.ScheduleJobDepends(fences[0], &Probe, &probe);
        dispatcher.ScheduleJobDepends(fences[1], &Probe, &probe);
        EXPECT_EQ(dispatcher.GetPendingCount(), 2);
    }
    ASSERT_TRUE(YieldUntil([&] { return probe.runs.load() == 2; }));
    EXPECT_EQ(probe.onNamedWorker.load(), probe.runs.load());
    for (JobFence& fence : fences)
        fence.Sync();
}

// ---- Small groups on the scheduling thread

// How a group is scheduled in the inline tests: its kind, job count and declared cost, and whether
// it runs inline on the caller.
struct InlineCase
{
    const char* name;
    int kind; // 0 one job, 1 for-each, 2 list
    int jobs;
    int declaredCost;
    bool inlined;
};

struct InlineRecord
{
    std::atomic<int> runs{0};
    std::atomic<int> completions{0};
    std::atomic<int> offCaller{0};
    pthread_t caller = pthread_self();
};

void InlineJob(void* data, uint32_t)
{
    InlineRecord* record = static_cast<InlineRecord*>(data);
    if (!pthread_equal(record->caller, pthread_self()))
        record->offCaller.fetch_add(1);
    record->runs.fetch_add(1);
}

void InlineComplete(void* data)
{
    static_cast<InlineRecord*>(data)->completions.fetch_add(1);
}

void ScheduleInlineCase(JobFence& fence, const InlineCase& c, JobFunction function, void* data,
                        JobCompletionFunction completion, const JobFence& dependsOn = JobFence())
{
    JobScheduler& scheduler = GetJobScheduler();
    std::vector<JobInfo> list(size_t(c.jobs), JobInfo{function, data});
    if (c.kind == 0)
        scheduler.ScheduleJob(fence, function, data, dependsOn);
    else if (c.kind == 1)
        scheduler.ScheduleJobForEach(fence, function, data, c.jobs, dependsOn, completion, 0, c.declaredCost);
    else
        scheduler.ScheduleJobList(fence, list.data(), c.jobs, dependsOn, 0, c.declaredCost);
}

const InlineCase kInlineCases[] = {
    {"OneJob", 0, 1, kJobCostUndeclared, true},
    {"ForEachOfOne", 1, 1, kJobCostUndeclared, true},
    {"ListOfOne", 2, 1, kJobCostUndeclared, true},
    {"ForEachBelowTheThreshold", 1, 6, kJobInlineCostThreshold - 1, true},
    {"ListBelowTheThreshold", 2, 6, 0, true},
    {"ForEachAtTheThreshold", 1, 6, kJobInlineCostThreshold, false},
    {"ListUndeclared", 2, 6, kJobCostUndeclared, false},
};

class JobSchedulerInlineTest : public ::testing::TestWithParam<std::tuple<int, InlineCase>>
{
protected:
    void SetUp() override { CreateJobScheduler(std::get<0>(GetParam())); }
    void TearDown() override { DestroyJobScheduler(); }
    const InlineCase& Case() const { return std::get<1>(GetParam()); }
};

// A small group is done when its schedule call returns: it ran on the caller, its completion too,
// and the fence names nothing to wait for. A large one is still the workers'.
TEST_P(JobSchedulerInlineTest, ASmallGroupsFenceIsDoneAtOnce)
{
    const InlineCase& c = Case();
    InlineRecord record;
    JobFence fence;
    ScheduleInlineCase(fence, c, &InlineJob, &record, &InlineComplete);
    if (c.inlined)
    {
        EXPECT_TRUE(fence.IsEmpty());
        EXPECT_EQ(record.runs.load(), c.jobs);
        EXPECT_EQ(record.completions.load(), c.kind == 1 ? 1 : 0);
        EXPECT_EQ(record.offCaller.load(), 0);
    }
    else
    {
        EXPECT_TRUE(fence.HasGroup());
        // Nobody syncs: the workers finish it.
        ASSERT_TRUE(YieldUntil([&] { return record.runs.load() == c.jobs; }));
    }
    fence.Sync();
    EXPECT_EQ(record.runs.load(), c.jobs);
}

// A chain of float sums, each stage depending on the one before: the first stage is split over
// the workers, the stage under test reads its output. Inline or not, the stage waits for its
// dependency and the sums come out bit for bit as without workers.
constexpr int kChainItems = 48;

struct Chain
{
    float input[kChainItems] = {};
    float first[kChainItems] = {};
    std::atomic<int> firstDone{0};
    float second[kChainItems] = {};
    int secondJobs = 1;
    std::atomic<int> nextSecondJob{0};
    std::atomic<int> sawFirstUnfinished{0};
    std::atomic<int> secondOffCaller{0};
    pthread_t caller = pthread_self();
};

void ChainFirst(void* data, uint32_t index)
{
    Chain* chain = static_cast<Chain*>(data);
    float sum = 0.0f;
    for (int i = 0; i <= int(index); ++i)
        sum = sum * 0.75f + chain->input[i];
    chain->first[index] = sum;
}

void ChainFirstComplete(void* data)
{
    static_cast<Chain*>(data)->firstDone.store(1, std::memory_order_release);
}

void ChainSecond(void* data, uint32_t)
{
    Chain* chain = static_cast<Chain*>(data);
    if (chain->firstDone.load(std::memory_order_acquire) != 1)
        chain->sawFirstUnfinished.fetch_add(1);
    if (!pthread_equal(chain->caller, pthread_self()))
        chain->secondOffCaller.fetch_add(1);
    // Each job of the stage writes its own share (list jobs all get index 0, so they take a turn).
    const int job = chain->nextSecondJob.fetch_add(1);
    for (int i = job; i < kChainItems; i += chain->secondJobs)
        chain->second[i] = chain->first[i] * chain->first[kChainItems - 1 - i] + 0.1f * float(i);
}

std::vector<float> RunChain(const InlineCase& c)
{
    Chain chain;
    for (int i = 0; i < kChainItems; ++i)
        chain.input[i] = 1.0f / float(i + 3);
    chain.secondJobs = c.jobs;
    JobFence first, second;
    GetJobScheduler().ScheduleJobForEach(first, &ChainFirst, &chain, kChainItems, JobFence(), &ChainFirstComplete);
    ScheduleInlineCase(second, c, &ChainSecond, &chain, nullptr, first);
    second.Sync();
    first.Sync();
    EXPECT_EQ(chain.sawFirstUnfinished.load(), 0) << "a stage ran before its dependency completed";
    if (c.inlined && GetJobScheduler().WorkerThreadCount() > 0)
        EXPECT_EQ(chain.secondOffCaller.load(), 0) << "a small stage left the caller";
    std::vector<float> out(chain.second, chain.second + kChainItems);
    out.insert(out.end(), chain.first, chain.first + kChainItems);
    return out;
}

TEST_P(JobSchedulerInlineTest, TheInlinePathKeepsResultsExact)
{
    const std::vector<float> withWorkers = RunChain(Case());
    DestroyJobScheduler();
    CreateJobScheduler(0);
    const std::vector<float> without = RunChain(Case());
    ASSERT_EQ(withWorkers.size(), without.size());
    EXPECT_EQ(std::memcmp(withWorkers.data(), without.data(), without.size() * sizeof(float)), 0);
}

INSTANTIATE_TEST_SUITE_P(WorkersAndGroups, JobSchedulerInlineTest,
                         ::testing::Combine(::testing::Values(1, 3), ::testing::ValuesIn(kInlineCases)),
                         [](const ::testing::TestParamInfo<std::tuple<int, InlineCase>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "Workers" + std::get<1>(info.param).name;
                         });

// ---- The containers alone

struct CountedNode : AtomicNode
{
    // Written only by the thread that holds the node: two holders at once are a race the thread
    // checker reports, and a lost or doubled node shows in the totals.
    long holds = 0;
};

struct StackStress
{
    AtomicStack* stack;
    std::atomic<long> pops{0};
};

void* HammerStack(void* data)
{
    StackStress* stress = static_cast<StackStress*>(data);
    long pops = 0;
    for (int i = 0; i < 20000; ++i)
    {
        CountedNode* first = static_cast<CountedNode*>(stress->stack->Pop());
        CountedNode* second = static_cast<CountedNode*>(stress->stack->Pop());
        for (CountedNode* node : {first, second})
        {
            if (!node)
                continue;
            ++node->holds;
            ++pops;
        }
        if (first && second)
        {
            // Back as a chain now and then, to mix both pushes.
            first->next = second->index;
            stress->stack->PushAll(first, second);
            continue;
        }
        if (first)
            stress->stack->Push(first);
        if (second)
            stress->stack->Push(second);
    }
    stress->pops.fetch_add(pops);
    return nullptr;
}

TEST(AtomicStackThreadsTest, NodesAreNeverLostOrHeldTwice)
{
    AtomicNodePool pool(sizeof(CountedNode), kMemJobScheduler);
    AtomicStack stack(pool);
    constexpr int kNodes = 8;
    for (int i = 0; i < kNodes; ++i)
    {
        uint32_t index;
        CountedNode* node = new (pool.AllocateNode(index)) CountedNode;
        node->index = index;
        stack.Push(node);
    }
    StackStress stress{&stack};
    Thread threads[4];
    for (Thread& thread : threads)
        ASSERT_TRUE(thread.Run(&HammerStack, &stress));
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    int count = 0;
    long holds = 0;
    for (AtomicNode* node = stack.PopAll(); node; node = node->next ? stack.Node(node->next) : nullptr)
    {
        ++count;
        holds += static_cast<CountedNode*>(node)->holds;
    }
    EXPECT_EQ(count, kNodes);
    EXPECT_EQ(holds, stress.pops.load());
}

struct QueueStress
{
    static constexpr int kPerProducer = 20000;
    static constexpr int kProducers = 2;
    AtomicQueue* queue;
    // Carriers handed back by the queue go round again through here.
    AtomicStack* spare;
    std::atomic<uint8_t> seen[kPerProducer * kProducers] = {};
    std::atomic<int> consumed{0};
    std::atomic<int> nextProducer{0};
    std::atomic<int> outOfOrder{0};
};

void* Produce(void* data)
{
    QueueStress* stress = static_cast<QueueStress*>(data);
    const int producer = stress->nextProducer.fetch_add(1);
    for (int k = 0; k < QueueStress::kPerProducer;)
    {
        AtomicQueueNode* node = static_cast<AtomicQueueNode*>(stress->spare->Pop());
        if (!node)
        {
            sched_yield();
            continue;
        }
        node->payload[0] = reinterpret_cast<void*>(intptr_t(producer * QueueStress::kPerProducer + k));
        stress->queue->Enqueue(node);
        ++k;
    }
    return nullptr;
}

void* Consume(void* data)
{
    QueueStress* stress = static_cast<QueueStress*>(data);
    constexpr int kTotal = QueueStress::kPerProducer * QueueStress::kProducers;
    int last[QueueStress::kProducers] = {-1, -1};
    while (stress->consumed.load() < kTotal)
    {
        AtomicQueueNode* node = stress->queue->Dequeue();
        if (!node)
        {
            sched_yield();
            continue;
        }
        const int value = int(reinterpret_cast<intptr_t>(node->payload[0].load()));
        stress->spare->Push(node);
        stress->seen[value].fetch_add(1);
        // One consumer sees each producer's values in the order they went in.
        const int producer = value / QueueStress::kPerProducer;
        if (value <= last[producer])
            stress->outOfOrder.fetch_add(1);
        last[producer] = value;
        stress->consumed.fetch_add(1);
    }
    return nullptr;
}

TEST(AtomicQueueThreadsTest, EveryPayloadComesOutOnceAndInOrderPerProducer)
{
    AtomicNodePool pool(sizeof(AtomicQueueNode), kMemJobScheduler);
    AtomicQueue queue(pool);
    AtomicStack spare(pool);
    for (int i = 0; i < 16; ++i)
    {
        uint32_t index;
        AtomicQueueNode* node = new (pool.AllocateNode(index)) AtomicQueueNode;
        node->index = index;
        spare.Push(node);
    }
    std::unique_ptr<QueueStress> stress(new QueueStress);
    stress->queue = &queue;
    stress->spare = &spare;
    Thread producers[QueueStress::kProducers];
    Thread consumers[2];
    for (Thread& thread : consumers)
        ASSERT_TRUE(thread.Run(&Consume, stress.get()));
    for (Thread& thread : producers)
        ASSERT_TRUE(thread.Run(&Produce, stress.get()));
    for (Thread& thread : producers)
        thread.WaitForExit(false);
    for (Thread& thread : consumers)
        thread.WaitForExit(false);

    int wrong = 0;
    for (const std::atomic<uint8_t>& seen : stress->seen)
        wrong += seen.load() != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(stress->outOfOrder.load(), 0);
    EXPECT_EQ(queue.Dequeue(), nullptr);
}
} // namespace
