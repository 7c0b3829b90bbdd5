/*
 * Runs groups of jobs on worker threads and on the threads that wait for them. A schedule call
 * takes a group and job nodes from the free lists, fills them, and puts the jobs on the ready
 * stack or the whole group in the queue. Workers and waiters compete for a queued group through
 * one compare-exchange on its state word; the winner runs the first job and pushes the rest. The
 * job that brings the pending count to zero runs the completion and advances the version that
 * fences are compared with, after which the group can be reused.
 */
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/Internal/JobGroup.h"
#include "Runtime/PlatformServices/Thread.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <sched.h>
#include <unistd.h>

namespace
{
constexpr int kMaxWorkerCount = 128;

// The free lists outlive the scheduler: created before it, freed after it. Groups, their nodes and
// job nodes live in pools; a node or group is never freed while the pools live.
struct JobFreeLists
{
    // The pools stand before the stacks built on them: members are constructed in this order and
    // destroyed in reverse.
    AtomicNodePool jobNodePool{sizeof(JobNode), kMemJobScheduler};
    AtomicNodePool groupNodePool{sizeof(AtomicQueueNode), kMemJobScheduler};
    AtomicNodePool groupPool{sizeof(JobGroup), kMemJobScheduler};
    // Holds the groups' queue nodes, not the groups; a popped node leads to its group through
    // payload[0].
    AtomicStack freeGroups{groupNodePool};
    AtomicStack freeJobNodes{jobNodePool};
};

JobFreeLists* g_FreeLists = nullptr;
JobScheduler* g_Scheduler = nullptr;

// The free lists come before the scheduler (CreateJobScheduler).
JobFreeLists& FreeLists()
{
    assert(g_FreeLists);
    return *g_FreeLists;
}

// The processor's yield hint while another thread finishes; after a while the time slice is given
// up too, so that a spinning waiter does not starve the thread it waits for on a busy machine.
class SpinWait
{
public:
    void Pause()
    {
        // Calls 1 to 63 give the processor hint; from call 64 on, each call yields the time slice.
        if (++m_Spins < kPauseSpins)
            __builtin_ia32_pause();
        else
            sched_yield();
    }

private:
    static constexpr int kPauseSpins = 64;
    int m_Spins = 0;
};

JobGroup* GroupOfNode(const AtomicQueueNode* node)
{
    return static_cast<JobGroup*>(node->payload[0].load(std::memory_order_relaxed));
}

uint32_t CurrentVersion(const JobGroup* group)
{
    return JobGroup::StateVersion(group->state.load(std::memory_order_acquire));
}

// Jobs the calling thread is running (nested when a job waits and runs others meanwhile).
thread_local int t_RunningJobs = 0;

// Whoever frees a group whose completion another thread may still be writing waits for that
// thread's final state store (the version turns even).
void WaitForEvenVersion(const JobGroup* group)
{
    // An odd version means handed out but not complete: a group scheduled at 4 reads 5 here until
    // Execute stores 6.
    SpinWait spin;
    while (CurrentVersion(group) & 1)
        spin.Pause();
}
} // namespace

// ---- Start and stop

JobScheduler::JobScheduler(int workerCount, int processorBase, const char* threadName)
    : m_ReadyStack(FreeLists().jobNodePool), m_GroupQueue(FreeLists().groupNodePool),
      m_WorkerCount(std::clamp(workerCount, 0, kMaxWorkerCount))
{
    JobNode* none;
    // With new free lists this group has version 0, so the fence holds 2. It has no first job and
    // is never kicked, so WaitForGroup returns at once for it.
    JobGroup* defaultGroup = BuildGroup(0, JobFence(), 0, none);
    m_DefaultDependency.SetGroup(defaultGroup, CurrentVersion(defaultGroup) + 2);

    // Must precede the Run calls below, since a worker may reach Wait as soon as it starts.
    m_WakeSemaphore.Create(m_WorkerCount);
    m_Quit.store(0, std::memory_order_relaxed);
    if (m_WorkerCount == 0)
        return;

    void* memory = MallocWithLabel(sizeof(Thread) * size_t(m_WorkerCount), alignof(Thread) > 16 ? alignof(Thread) : 16,
                                   kMemJobScheduler, 0, __FILE__, __LINE__);
    m_Workers = static_cast<Thread*>(memory);
    for (int i = 0; i < m_WorkerCount; ++i)
        new (&m_Workers[i]) Thread;
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        int mask = -1;
        // With base 30, worker 1 gets bit 31 and worker 2 would need bit 32, so it gets mask 0;
        // the test also keeps the shift in range.
        if (processorBase >= 0)
            mask = processorBase + i < 32 ? int(1u << (processorBase + i)) : 0;
        m_Workers[i].SetName(threadName);
        m_Workers[i].Run(&JobScheduler::WorkerLoop, this, 0, mask);
    }
}

JobScheduler::~JobScheduler()
{
    m_Quit.store(1, std::memory_order_seq_cst);
    // The quit flag is already set, so a woken worker sees it and leaves. Each worker can enter
    // Wait at most once more, so one release per worker is enough.
    for (int i = 0; i < m_WorkerCount; ++i)
        m_WakeSemaphore.Release();
    // All workers are joined before anything is destroyed, because until they exit they use the
    // stacks, the semaphore and the free lists.
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].WaitForExit(true);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].~Thread();
    if (m_Workers)
        FreeWithLabel(m_Workers, kMemJobScheduler);
    m_Workers = nullptr;

    // The default group never completes, so no Execute returns its node; this push does, and needs
    // the free lists still alive.
    g_FreeLists->freeGroups.Push(m_DefaultDependency.GetGroup()->node);
    m_WakeSemaphore.Destroy();
    // Groups, nodes and the queue's dummy go with the pools of the free lists.
}

int DefaultJobWorkerCount()
{
    // The processors this process may run on (its affinity mask, which `taskset` narrows), else
    // those online: more workers than that only take turns with the main thread.
    long processors = 0;
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof(usable), &usable) == 0)
        processors = CPU_COUNT(&usable);
    if (processors <= 0)
        processors = sysconf(_SC_NPROCESSORS_ONLN);
    // 8 processors give 7 workers and 200 give 128. One processor, or a failed sysconf (-1), gives
    // 0 workers.
    return int(std::min<long>(std::max<long>(processors, 1) - 1, kMaxWorkerCount));
}

void CreateJobScheduler(int workerCount)
{
    assert(!g_Scheduler && !g_FreeLists);
    if (workerCount < 0)
        workerCount = DefaultJobWorkerCount();
    // The scheduler's constructor already takes nodes from the free lists, so they must be in
    // place first.
    g_FreeLists = ORVEX_NEW(JobFreeLists, kMemJobScheduler);
    g_Scheduler = ORVEX_NEW(JobScheduler, kMemJobScheduler, workerCount, -1, "OrvexWorker");
}

void DestroyJobScheduler()
{
    assert(g_Scheduler && g_FreeLists);
    // Deleted while g_FreeLists is still set: workers return nodes there until they are joined.
    ORVEX_DELETE(g_Scheduler, kMemJobScheduler);
    g_Scheduler = nullptr;
    FreeSpareJobBatchList();
    ORVEX_DELETE(g_FreeLists, kMemJobScheduler);
    g_FreeLists = nullptr;
}

JobScheduler& GetJobScheduler()
{
    assert(g_Scheduler);
    return *g_Scheduler;
}

bool JobSchedulerExists()
{
    return g_Scheduler != nullptr;
}

JobPoolCounts GetJobPoolCounts()
{
    assert(g_FreeLists);
    return {g_FreeLists->jobNodePool.NodeCount(), g_FreeLists->groupNodePool.NodeCount()};
}

void* JobScheduler::WorkerLoop(void* data)
{
    // The scheduler comes in as the argument because a worker can run before CreateJobScheduler
    // has stored g_Scheduler.
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    while (scheduler->m_Quit.load(std::memory_order_acquire) == 0)
    {
        if (scheduler->ExecuteReadyJob())
            continue;
        if (scheduler->ProcessQueuedGroup())
            continue;
        // A wake-up released after both looks came up empty is banked in the count, so Wait then
        // returns at once instead of sleeping past the new work.
        scheduler->m_WakeSemaphore.Wait();
    }
    return nullptr;
}

// ---- Building and starting groups

JobNode* JobScheduler::JobNodeAt(uint32_t index) const
{
    return static_cast<JobNode*>(g_FreeLists->jobNodePool.NodeAt(index));
}

JobFence JobScheduler::ResolveDependency(const JobFence& dependsOn, int flags) const
{
    if (dependsOn.HasGroup())
        return dependsOn;
    // The empty fence and the default dependency both lead to no wait, as Execute skips either
    // one.
    if (flags & kJobScheduleNoDefaultDependency)
        return JobFence();
    return m_DefaultDependency;
}

// Callers fill in each node's function, data and index after this returns, so the group must stay
// private until it is kicked or enqueued.
JobGroup* JobScheduler::BuildGroup(uint32_t jobCount, const JobFence& dependency, uint32_t extraPending,
                                   JobNode*& first)
{
    JobFreeLists& lists = *g_FreeLists;
    AtomicQueueNode* node = static_cast<AtomicQueueNode*>(lists.freeGroups.Pop());
    JobGroup* group;
    if (node)
    {
        group = GroupOfNode(node);
    }
    else
    {
        uint32_t index;
        node = new (lists.groupNodePool.AllocateNode(index)) AtomicQueueNode;
        node->index = index;
        uint32_t unused;
        group = new (lists.groupPool.AllocateNode(unused)) JobGroup;
        node->payload[0].store(group, std::memory_order_relaxed);
    }
    group->node = node;
    node->next.store(0, std::memory_order_relaxed);
    group->completion = nullptr;
    group->completionData = nullptr;
    group->dependency = dependency;
    first = nullptr;

    if (jobCount == 0)
    {
        // The state word keeps its version: a reused group keeps counting.
        group->pending.store(extraPending, std::memory_order_relaxed);
        group->last = nullptr;
        return group;
    }

    JobNode* previous = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        JobNode* jobNode = static_cast<JobNode*>(lists.freeJobNodes.Pop());
        if (!jobNode)
        {
            uint32_t index;
            jobNode = new (lists.jobNodePool.AllocateNode(index)) JobNode;
            jobNode->index = index;
        }
        jobNode->group = group;
        // The last node's next is not set here, so a chain ends at group->last and not at a 0
        // link; code that walks it must count nodes or compare with last.
        if (previous)
            previous->next.store(jobNode->index, std::memory_order_relaxed);
        else
            first = jobNode;
        previous = jobNode;
    }
    group->last = previous;
    group->pending.store(jobCount + extraPending, std::memory_order_relaxed);
    // The version carries over from the previous use. A group completed at 6 is reused at 6 and
    // its new fence holds 8, so an old fence holding 6 still counts as done.
    const uint32_t version = JobGroup::StateVersion(group->state.load(std::memory_order_relaxed));
    group->state.store(JobGroup::PackState(first->index, version), std::memory_order_release);
    return group;
}

void JobScheduler::Kick(JobGroup* group, bool immediate, JobFence& fence)
{
    fence.Clear();
    const uint64_t state = group->state.load(std::memory_order_relaxed);
    const uint32_t firstIndex = JobGroup::StateFirst(state);
    if (firstIndex == 0)
        return;
    // Version and count are read before the hand-over; afterwards other threads may finish the
    // group and it may be reused.
    const uint32_t version = JobGroup::StateVersion(state);
    fence.SetGroup(group, version + 2);
    const uint32_t count = group->pending.load(std::memory_order_relaxed);

    if (immediate)
    {
        // The version must be odd before the push: whoever pops a job takes the current version +
        // 1 as the completion version. Scheduled at 4, the group reads 5 here and completes at 6,
        // which is what the fence holds.
        group->state.store(JobGroup::PackState(0, version + 1), std::memory_order_release);
        m_ReadyStack.PushAll(JobNodeAt(firstIndex), group->last);
    }
    else
    {
        // The mark keeps the group out of the free list while the queue still holds its node, even
        // if a waiter runs all the jobs first. It is set before enqueueing because a worker may
        // dequeue the group and clear it at once.
        group->pending.fetch_add(kJobQueuedMark, std::memory_order_relaxed);
        m_GroupQueue.Enqueue(group->node);
    }
    WakeWorkers(count);
}

void JobScheduler::WakeWorkers(uint32_t count)
{
    const uint32_t wakes = std::min(count, uint32_t(m_WorkerCount));
    for (uint32_t i = 0; i < wakes; ++i)
        m_WakeSemaphore.Release();
}

bool JobScheduler::RunsInlineHere(int jobCount, int declaredCost, const JobFence& dependsOn) const
{
    if (!RunsInline(jobCount, declaredCost))
        return false;
    if (t_RunningJobs == 0 || !dependsOn.HasGroup() || dependsOn.GetGroup() == m_DefaultDependency.GetGroup())
        return true;
    // Inside a job, waiting for an unfinished dependency could wait for that very job (its group is
    // the dependency); queued, the group waits on a worker instead, as it always could.
    const uint32_t version = CurrentVersion(dependsOn.GetGroup());
    // A fence holding 6 is unfinished while its group reads 4 (not taken) or 5 (running); at 6 or
    // any later version it is done.
    return dependsOn.GetVersion() != version + 1 && dependsOn.GetVersion() != version + 2;
}

void JobScheduler::WaitForInlineDependency(const JobFence& dependsOn)
{
    if (dependsOn.HasGroup() && dependsOn.GetGroup() != m_DefaultDependency.GetGroup())
        WaitForGroup(dependsOn.GetGroup(), dependsOn.GetVersion());
}

void JobScheduler::ScheduleJob(JobFence& fence, JobFunction function, void* data, const JobFence& dependsOn,
                               int flags)
{
    // The fence is about to be overwritten, so its previous group is finished first. If dependsOn
    // is this same fence, it is done and empty from here on.
    fence.Sync();
    if (RunsInlineHere(1, kJobCostUndeclared, dependsOn))
    {
        WaitForInlineDependency(dependsOn);
        function(data, 0);
        return;
    }
    ScheduleQueuedJob(fence, function, data, dependsOn, flags);
}

// Kick clears the fence without waiting, so the caller must have synced it already.
void JobScheduler::ScheduleQueuedJob(JobFence& fence, JobFunction function, void* data, const JobFence& dependsOn,
                                     int flags)
{
    JobNode* first;
    JobGroup* group = BuildGroup(1, ResolveDependency(dependsOn, flags), 0, first);
    first->function = function;
    first->data = data;
    first->jobIndex = 0;
    Kick(group, (flags & kJobScheduleImmediate) != 0, fence);
}

void JobScheduler::ScheduleJobForEach(JobFence& fence, JobFunction function, void* data, int itemCount,
                                      const JobFence& dependsOn, JobCompletionFunction completion, int flags,
                                      int declaredCost)
{
    // Comes before the item count test, so 0 items still wait for the previous group;
    // ScheduleJobList tests its count first and does not.
    fence.Sync();
    assert(itemCount >= 0);
    // No group at all for no items: an empty group would never come back to the free list.
    if (itemCount <= 0)
        return;
    if (RunsInlineHere(itemCount, declaredCost, dependsOn))
    {
        WaitForInlineDependency(dependsOn);
        for (uint32_t i = 0; i < uint32_t(itemCount); ++i)
            function(data, i);
        if (completion)
            completion(data);
        return;
    }
    JobNode* first;
    JobGroup* group = BuildGroup(uint32_t(itemCount), ResolveDependency(dependsOn, flags), 0, first);
    JobNode* node = first;
    for (uint32_t i = 0; i < uint32_t(itemCount); ++i)
    {
        node->function = function;
        node->data = data;
        // Item 5 is stored as 0x80000005 and Execute masks the bit off again. An int count keeps
        // indices below bit 31.
        node->jobIndex = i | kJobForEachBit;
        if (i + 1 < uint32_t(itemCount))
            node = JobNodeAt(node->next.load(std::memory_order_relaxed));
    }
    // Set before Kick, because a worker may finish the group before Kick returns.
    group->completion = completion;
    group->completionData = data;
    Kick(group, (flags & kJobScheduleImmediate) != 0, fence);
}

void JobScheduler::ScheduleJobList(JobFence& fence, const JobInfo* jobs, int count, const JobFence& dependsOn,
                                   int flags, int declaredCost)
{
    if (count <= 0)
        return;
    fence.Sync();
    if (RunsInlineHere(count, declaredCost, dependsOn))
    {
        WaitForInlineDependency(dependsOn);
        for (int i = 0; i < count; ++i)
            jobs[i].function(jobs[i].data, 0);
        return;
    }
    JobNode* first;
    JobGroup* group = BuildGroup(uint32_t(count), ResolveDependency(dependsOn, flags), 0, first);
    JobNode* node = first;
    for (int i = 0; i < count; ++i)
    {
        // The entries are copied into the nodes, so the caller's array need only last for this
        // call.
        node->function = jobs[i].function;
        node->data = jobs[i].data;
        node->jobIndex = 0;
        if (i + 1 < count)
            node = JobNodeAt(node->next.load(std::memory_order_relaxed));
    }
    Kick(group, (flags & kJobScheduleImmediate) != 0, fence);
}

// Each group in the chain must already carry the queued mark, since the dequeuing side clears it
// by adding 2^31, which would set a missing one.
void JobScheduler::EnqueueGroups(JobGroup* first, JobGroup* last)
{
    // Count before enqueueing: once queued, the nodes' links belong to the queue.
    uint32_t jobs = 0;
    for (JobGroup* group = first;;)
    {
        jobs += group->pending.load(std::memory_order_acquire) & ~kJobQueuedMark;
        if (group == last)
            break;
        group = GroupOfNode(m_GroupQueue.Node(group->node->next.load(std::memory_order_relaxed)));
    }
    m_GroupQueue.EnqueueAll(first->node, last->node);
    WakeWorkers(jobs);
}

// ---- Running

int JobScheduler::ExecuteOne()
{
    if (ExecuteReadyJob())
        return 1;
    return ProcessQueuedGroup() ? 1 : 0;
}

bool JobScheduler::ExecuteReadyJob()
{
    JobNode* node = static_cast<JobNode*>(m_ReadyStack.Pop());
    if (!node)
        return false;
    // The job is not counted off yet, so its group cannot complete and the version read here stays
    // at V + 1.
    Execute(node, CurrentVersion(node->group) + 1, 1);
    return true;
}

bool JobScheduler::ProcessQueuedGroup()
{
    AtomicQueueNode* node = m_GroupQueue.Dequeue();
    if (!node)
        return false;
    JobGroup* group = GroupOfNode(node);
    // Written while the mark is still set: until it is cleared, no other thread pushes group->node
    // to the free list.
    group->node = node;
    const uint64_t state = group->state.load(std::memory_order_acquire);
    const uint32_t firstIndex = JobGroup::StateFirst(state);
    // The winner counts off its job and the mark in one subtraction. With first index 0 a waiter
    // has taken the jobs and only the mark is left to clear.
    if (firstIndex != 0)
        TakeAndRunFirst(group, firstIndex, JobGroup::StateVersion(state), kJobQueuedMark + 1);
    else
        ReleaseQueuedMark(group);
    return true;
}

void JobScheduler::ReleaseQueuedMark(JobGroup* group)
{
    // Adding 2^31 clears bit 31 and leaves the job count.
    const uint32_t after = group->pending.fetch_add(kJobQueuedMark, std::memory_order_acq_rel) + kJobQueuedMark;
    // Jobs are still unfinished: 0x80000003 has become 3, and the last of them returns the node.
    if (after != 0)
        return;
    // The last job is counted off before its completion runs, so that thread may still be about to
    // store the final state; reusing the group earlier would let that store hit the new use.
    WaitForEvenVersion(group);
    g_FreeLists->freeGroups.Push(group->node);
}

int JobScheduler::TakeAndRunFirst(JobGroup* group, uint32_t firstIndex, uint32_t version, uint32_t decrement)
{
    // The version is part of the compared word, so a reused group that starts with the same node
    // index is not mistaken for this one.
    uint64_t expected = JobGroup::PackState(firstIndex, version);
    if (!group->state.compare_exchange_strong(expected, JobGroup::PackState(0, version + 1),
                                              std::memory_order_acq_rel, std::memory_order_acquire))
    {
        // The queue side still owes the mark when it loses the race; a waiter passes 1 and owes
        // nothing.
        if (decrement & kJobQueuedMark)
            ReleaseQueuedMark(group);
        return 0;
    }

    JobNode* first = JobNodeAt(firstIndex);
    int answer = 1;
    if (first != group->last)
    {
        // The rest is pushed before the first job runs, so other threads can work on it meanwhile.
        // Execute also recycles the first node, after which its next link can no longer be read.
        m_ReadyStack.PushAll(JobNodeAt(first->next.load(std::memory_order_relaxed)), group->last);
        answer = -1;
    }
    Execute(first, version + 2, decrement);
    return answer;
}

bool JobScheduler::Execute(JobNode* node, uint32_t completionVersion, uint32_t decrement)
{
    JobGroup* group = node->group;
    // Read before counting off: once the last job is counted the group may be reused.
    const JobCompletionFunction completion = group->completion;
    void* completionData = group->completionData;
    const JobFence dependency = group->dependency;

    // The job's own thread does the waiting, by running the dependency's jobs. Once that group has
    // completed, this returns after a version check.
    if (dependency.HasGroup() && dependency.GetGroup() != m_DefaultDependency.GetGroup())
        WaitForGroup(dependency.GetGroup(), dependency.GetVersion());

    ++t_RunningJobs;
    node->function(node->data, node->jobIndex & ~kJobForEachBit);
    --t_RunningJobs;

    bool completed = false;
    // A queued group of one job holds 0x80000001. Taken from the queue it drops to 0; run by a
    // waiter it drops to 0x80000000, which completes the group but leaves the node to the queue
    // side.
    const uint32_t after = group->pending.fetch_sub(decrement, std::memory_order_seq_cst) - decrement;
    if ((after & ~kJobQueuedMark) == 0)
    {
        // Runs before the state store, so a waiter does not return until the completion has
        // finished.
        if (completion)
            completion(completionData);
        // Publishes the completion's effects to every waiter that sees the new version.
        group->state.store(JobGroup::PackState(0, completionVersion), std::memory_order_seq_cst);
        // With the queued mark still set, the queue side hands the node back when it clears it.
        if (after == 0)
            g_FreeLists->freeGroups.Push(group->node);
        completed = true;
    }
    g_FreeLists->freeJobNodes.Push(node);
    return completed;
}

// ---- Waiting

void JobScheduler::WaitForGroup(JobGroup* group, uint32_t expected)
{
    uint64_t state = group->state.load(std::memory_order_acquire);
    uint32_t version = JobGroup::StateVersion(state);
    // Of a fence holding 6: version 4 means not taken, 5 running, anything else done. The tests
    // are for equality in 32-bit arithmetic, so they survive the version wrapping to 0.
    if (expected == version + 2)
    {
        // Not taken yet; a group with no first job here has nothing to wait for.
        const uint32_t firstIndex = JobGroup::StateFirst(state);
        if (firstIndex == 0 || TakeAndRunFirst(group, firstIndex, version, 1) == 1)
            return;
        // Either another thread took the jobs or this one pushed the rest, so the version is read
        // again; the group may even be complete by now.
        version = CurrentVersion(group);
    }
    if (expected != version + 1)
        return;

    SpinWait spin;
    while (CurrentVersion(group) == version)
    {
        JobNode* node = PopJobOfGroup(group, expected);
        if (!node)
        {
            spin.Pause();
            continue;
        }
        // The node belongs to the awaited group, so completing a group here means the wait is
        // over.
        if (Execute(node, CurrentVersion(node->group) + 1, 1))
            return;
    }
}

JobNode* JobScheduler::PopJobOfGroup(JobGroup* group, uint32_t expected)
{
    JobNode* found = nullptr;
    JobNode* otherFirst = nullptr;
    JobNode* otherLast = nullptr;
    uint32_t others = 0;
    while (CurrentVersion(group) + 1 == expected)
    {
        JobNode* node = static_cast<JobNode*>(m_ReadyStack.Pop());
        if (!node)
            break;
        // Between the version check and the pop the group may have completed and been reused: a
        // job of the new use is not help for the old one (it may even depend on the job that waits).
        const bool sameUse = node->group == group && CurrentVersion(group) + 1 == expected;
        if (sameUse)
        {
            found = node;
            break;
        }
        // Jobs of other groups are chained in the order popped, so they go back in a single push.
        if (otherLast)
            otherLast->next.store(node->index, std::memory_order_relaxed);
        else
            otherFirst = node;
        otherLast = node;
        ++others;
        if (node->group == group)
            break;
    }
    if (others != 0)
    {
        m_ReadyStack.PushAll(otherFirst, otherLast);
        // While these jobs were off the stack, workers may have found it empty and gone to sleep,
        // so they are woken again.
        WakeWorkers(others);
    }
    return found;
}

void JobScheduler::StartOneQueuedGroupWithoutRunning()
{
    AtomicQueueNode* node = m_GroupQueue.Dequeue();
    if (!node)
        return;
    JobGroup* group = GroupOfNode(node);
    group->node = node;
    uint64_t state = group->state.load(std::memory_order_acquire);
    const uint32_t firstIndex = JobGroup::StateFirst(state);
    if (firstIndex != 0)
    {
        const uint32_t version = JobGroup::StateVersion(state);
        if (group->state.compare_exchange_strong(state, JobGroup::PackState(0, version + 1),
                                                 std::memory_order_acq_rel, std::memory_order_acquire))
            m_ReadyStack.PushAll(JobNodeAt(firstIndex), group->last);
    }
    // Needed whether or not the exchange won. If jobs are still pending, the last one returns the
    // node; otherwise this call does.
    ReleaseQueuedMark(group);
}

void JobFence::Sync()
{
    // Comes before GetJobScheduler, so syncing an empty fence needs no scheduler.
    if (IsEmpty())
        return;
    // An open batch list is closed with JobBatchSchedule, not synced.
    assert(HasGroup());
    JobScheduler& scheduler = GetJobScheduler();
    scheduler.WaitForGroup(GetGroup(), m_Version);
    // A waiter can run a group's jobs without removing its queue entry. With no worker to dequeue,
    // such entries would pile up and keep their groups from reuse.
    if (scheduler.m_WorkerCount == 0)
        scheduler.StartOneQueuedGroupWithoutRunning();
    Clear();
}
