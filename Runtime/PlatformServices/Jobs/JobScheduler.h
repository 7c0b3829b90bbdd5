#pragma once
// The process-wide job scheduler. Work is scheduled as groups (one job, a list of different jobs, or
// one function for each of a number of items) onto worker threads named "OrvexWorker"; every
// schedule call answers a JobFence, and JobFence::Sync runs the group's pending jobs on the waiting
// thread instead of sleeping. Groups may depend on another fence. Nothing here takes a mutex: the
// ready stack, the group queue and the free lists are lock-free, and groups and job nodes come from
// free lists, so the steady state allocates nothing. With 0 workers everything runs on the threads
// that wait.
//
// With workers, work that costs less than waking one stays on the caller: a group of one job, and a
// group whose declared cost is below kJobInlineCostThreshold, runs inline on the scheduling thread
// (after its dependency, which that thread helps finish) and leaves its fence empty, done at once.
// Groups with no declared cost, or a cost at the threshold or above, keep their split. From inside a
// job, a group whose dependency is unfinished is queued (the dependency may be the job's own group). The
// dispatcher's groups, which the caller collects to hand over together, always go to the workers.
//
// A dependency cycle, or waiting on a fence from inside a job of its own group, blocks forever.

#include "Runtime/PlatformServices/Jobs/Internal/AtomicQueue.h"
#include "Runtime/PlatformServices/Jobs/Internal/AtomicStack.h"
#include "Runtime/PlatformServices/Jobs/Internal/JobWakeSemaphore.h"

#include <atomic>
#include <cstdint>

class Thread;
struct JobGroup;
struct JobNode;
struct JobBatchList;

// Index: the item number for for-each jobs, 0 otherwise.
using JobFunction = void (*)(void* data, uint32_t index);
// Runs once, after the last job of its group, on the thread that ran that job.
using JobCompletionFunction = void (*)(void* data);

// Schedule flags.
enum JobScheduleFlags : int
{
    // The jobs go straight to the ready stack; without it the group waits in the queue for a worker.
    kJobScheduleImmediate = 1 << 0,
    // Without a dependency fence the group depends on nothing (not on the default dependency).
    kJobScheduleNoDefaultDependency = 1 << 1,
};

// A group's declared cost: the caller's estimate of its whole work in microseconds on one thread.
// Undeclared: the group keeps its split whatever its size.
constexpr int kJobCostUndeclared = -1;
// Below this many microseconds a group of several jobs runs inline: a worker's wake and the hand-over
// of the group's data cost about as much as the work they would take off the caller.
constexpr int kJobInlineCostThreshold = 50;

// Names a scheduled group: {group, the group's version at scheduling + 2}. Empty when it names no
// group. Between JobBatchBegin and JobBatchSchedule the group word carries the open batch list.
class JobFence
{
public:
    JobFence() = default;

    // Waits until the group is complete (running its jobs meanwhile), then clears the fence.
    // Nothing for an empty fence.
    void Sync();
    // Forgets the group without waiting.
    void Clear()
    {
        m_Group = 0;
        m_Version = 0;
    }

    bool IsEmpty() const { return m_Group == 0; }
    bool HasGroup() const { return m_Group != 0 && !(m_Group & kBatchListTag); }
    bool HoldsBatchList() const { return (m_Group & kBatchListTag) != 0; }
    JobGroup* GetGroup() const { return HasGroup() ? reinterpret_cast<JobGroup*>(m_Group) : nullptr; }
    uint32_t GetVersion() const { return m_Version; }

private:
    friend class JobScheduler;
    friend class JobBatchDispatcher;
    friend void JobBatchBegin(JobFence&, int);
    friend void JobBatchAdd(JobFence&, JobFunction, void*, int, const JobFence&, JobCompletionFunction, int, int);
    friend void JobBatchSchedule(JobFence&, int);

    // Groups and lists are 16-byte aligned, so bit 0 tells a list from a group.
    static constexpr uintptr_t kBatchListTag = 1;

    void SetGroup(JobGroup* group, uint32_t version)
    {
        m_Group = reinterpret_cast<uintptr_t>(group);
        m_Version = version;
    }
    void SetBatchList(JobBatchList* list)
    {
        m_Group = reinterpret_cast<uintptr_t>(list) | kBatchListTag;
        m_Version = 0;
    }
    JobBatchList* GetBatchList() const
    {
        return HoldsBatchList() ? reinterpret_cast<JobBatchList*>(m_Group & ~kBatchListTag) : nullptr;
    }

    uintptr_t m_Group = 0;
    uint32_t m_Version = 0;
};

// One entry of a job list: a job function and its data.
struct JobInfo
{
    JobFunction function;
    void* data;
};

class JobScheduler
{
public:
    // Worker mask: any processor when processorBase is negative, else processor base + i (none above 31).
    JobScheduler(int workerCount, int processorBase, const char* threadName);
    // Stops and joins the workers; jobs still waiting are dropped unrun.
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Each schedule call first syncs the group still in the fence. The dependency is dependsOn when
    // it names a group, else none with kJobScheduleNoDefaultDependency, else the default dependency.
    void ScheduleJob(JobFence& fence, JobFunction function, void* data, const JobFence& dependsOn = JobFence(),
                     int flags = 0);
    // itemCount jobs of one function and data, indices 0 to itemCount - 1, then the completion (with
    // the job data). 0 items leave the fence empty. Inline, the indices run in order.
    void ScheduleJobForEach(JobFence& fence, JobFunction function, void* data, int itemCount,
                            const JobFence& dependsOn = JobFence(), JobCompletionFunction completion = nullptr,
                            int flags = 0, int declaredCost = kJobCostUndeclared);
    // count different jobs as one group. A count of 0 does nothing, not even the sync. Inline, the
    // jobs run in list order.
    void ScheduleJobList(JobFence& fence, const JobInfo* jobs, int count, const JobFence& dependsOn = JobFence(),
                         int flags = 0, int declaredCost = kJobCostUndeclared);

    // Whether a group of jobCount jobs and that declared cost runs inline on the scheduling thread.
    bool RunsInline(int jobCount, int declaredCost) const
    {
        return m_WorkerCount > 0 &&
               (jobCount == 1 || (declaredCost != kJobCostUndeclared && declaredCost < kJobInlineCostThreshold));
    }

    // Runs one ready job or starts one queued group on the calling thread; 1 if it did, else 0.
    int ExecuteOne();
    int WorkerThreadCount() const { return m_WorkerCount; }

    // Hands a dispatcher's chain of collected groups (linked through their nodes) to the workers.
    void EnqueueGroups(JobGroup* first, JobGroup* last);

    // The empty, never scheduled group a dependency on which means none.
    const JobFence& GetDefaultDependency() const { return m_DefaultDependency; }

private:
    friend class JobFence;
    friend class JobBatchDispatcher;
    friend void JobBatchSchedule(JobFence&, int);

    // Builds a group of jobCount unfilled, linked job nodes (pending = jobCount + extraPending);
    // answers it and its first node (null for 0 jobs).
    JobGroup* BuildGroup(uint32_t jobCount, const JobFence& dependency, uint32_t extraPending, JobNode*& first);
    // The dependency a schedule call records for its arguments.
    JobFence ResolveDependency(const JobFence& dependsOn, int flags) const;
    // RunsInline, and not a group scheduled from inside a job whose dependency is still unfinished.
    bool RunsInlineHere(int jobCount, int declaredCost, const JobFence& dependsOn) const;
    // Before an inline group: waits for its dependency (running its jobs meanwhile).
    void WaitForInlineDependency(const JobFence& dependsOn);
    // ScheduleJob's group of one job, never inline (a batch list's join, which only waits).
    void ScheduleQueuedJob(JobFence& fence, JobFunction function, void* data, const JobFence& dependsOn, int flags);

    static void* WorkerLoop(void* scheduler);

    // Starts a built group: to the ready stack (immediate) or the group queue; fills the fence.
    void Kick(JobGroup* group, bool immediate, JobFence& fence);
    bool ExecuteReadyJob();
    bool ProcessQueuedGroup();
    // 1: ran the group's only job; -1: ran the first and pushed the rest; 0: somebody else took them.
    int TakeAndRunFirst(JobGroup* group, uint32_t firstIndex, uint32_t version, uint32_t decrement);
    // Runs one job and counts it off; true when it completed its group.
    bool Execute(JobNode* node, uint32_t completionVersion, uint32_t decrement);
    // Waits for the group {group, expected version}, running its jobs meanwhile.
    void WaitForGroup(JobGroup* group, uint32_t expected);
    // A ready job of the group while it still runs at expected - 1; others go back to the stack.
    JobNode* PopJobOfGroup(JobGroup* group, uint32_t expected);
    // Clears the queued mark; whoever brings pending to 0 hands the group's node back.
    void ReleaseQueuedMark(JobGroup* group);
    // With no workers a Sync moves one queued group's jobs to the ready stack so the queue drains.
    void StartOneQueuedGroupWithoutRunning();
    void WakeWorkers(uint32_t count);
    JobNode* JobNodeAt(uint32_t index) const;

    AtomicStack m_ReadyStack;
    AtomicQueue m_GroupQueue;
    JobFence m_DefaultDependency;
    int m_WorkerCount;
    Thread* m_Workers = nullptr;
    WakeSemaphore m_WakeSemaphore;
    std::atomic<uint8_t> m_Quit{0};
};

// Player start and shutdown. A negative worker count means min(processor count - 1, 128); counts
// are capped at 128. Creating twice, or scheduling before creation, is not supported.
void CreateJobScheduler(int workerCount = -1);
// min(processor count - 1, 128), the processors being those this process may run on.
int DefaultJobWorkerCount();
void DestroyJobScheduler();
JobScheduler& GetJobScheduler();
// Whether CreateJobScheduler has run and DestroyJobScheduler has not.
bool JobSchedulerExists();

// Collects one-job groups and hands them to the workers in batches. A value on the caller's stack;
// its destruction hands over what is still collected.
class JobBatchDispatcher
{
public:
    // Maximum pending: -1 no limit, -2 the worker count (at least 1). Flags bit 1: no default dependency.
    explicit JobBatchDispatcher(int flags = 0, int maximumPending = -1);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // Syncs the fence's previous group, then collects one job that waits for dependsOn (or for the
    // dispatcher's dependency when dependsOn is empty); hands the batch over at the maximum.
    void ScheduleJobDepends(JobFence& fence, JobFunction function, void* data, const JobFence& dependsOn = JobFence());
    // Hands what is collected to the workers.
    void KickJobs();
    int GetPendingCount() const { return m_PendingCount; }

private:
    void AddGroup(JobGroup* group, JobFence& fence);

    JobGroup* m_First = nullptr;
    JobGroup* m_Last = nullptr;
    JobFence m_Dependency;
    int m_MaximumPending;
    int m_PendingCount = 0;
};

// Batch lists join many for-each groups behind one fence. Begin syncs the fence's previous group and
// opens a list of `capacity` fences in the fence variable; Add schedules one for-each group (as
// ScheduleJobForEach) and appends its fence (at most capacity times); Schedule closes the list and
// schedules one job that syncs every fence of the list, into the fence.
void JobBatchBegin(JobFence& fence, int capacity);
void JobBatchAdd(JobFence& fence, JobFunction function, void* data, int itemCount,
                 const JobFence& dependsOn = JobFence(), JobCompletionFunction completion = nullptr, int flags = 0,
                 int declaredCost = kJobCostUndeclared);
void JobBatchSchedule(JobFence& fence, int flags = 0);

// One range of items of a split job: first item, item count, and the number of ranges in the split.
struct BlockRange
{
    int startIndex;
    int itemCount;
    int rangeCount;
};

constexpr int kMaxJobBatchRanges = 16;

// Splits itemCount items into at most 16 ranges for the scheduler's workers: min(2 × workers + 2,
// items / minimum + 1, 16) jobs, 1 without workers; the last range takes the remainder. Fills
// `ranges` (room for kMaxJobBatchRanges) and answers the job count.
int JobBatchSetup(BlockRange* ranges, int itemCount, int minimumItemsPerJob);
// The same split for a given worker count.
int JobBatchSetup(BlockRange* ranges, int itemCount, int minimumItemsPerJob, int workerCount);
