// The batch helpers over the scheduler: the dispatcher that collects one-job groups, the batch list
// that joins many fences into one, and the split of an item count into ranges.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/Internal/JobGroup.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <new>

// Header, then `capacity` fences. Per-frame job data: its label's blocks may be freed on any thread.
struct alignas(16) JobBatchList
{
    int32_t capacity;
    int32_t count;
    // 1 once scheduled.
    int32_t scheduled;
    // Fences the block has room for (at least capacity: blocks are handed on).
    int32_t blockCapacity;

    JobFence* Fences() { return reinterpret_cast<JobFence*>(this + 1); }
};

namespace
{
constexpr MemLabelIdentifier kJobBatchListLabel = kMemTempJobAlloc;

// The last list freed, for the next begin: culling opens a list per camera every frame. Lists are
// freed on any thread, so the slot is one atomic word.
std::atomic<JobBatchList*> s_SpareList{nullptr};

void FreeList(JobBatchList* list)
{
    JobBatchList* expected = nullptr;
    if (!s_SpareList.compare_exchange_strong(expected, list, std::memory_order_acq_rel))
        FreeWithLabel(list, kJobBatchListLabel);
}

JobBatchList* TakeSpareList(int capacity)
{
    JobBatchList* spare = s_SpareList.exchange(nullptr, std::memory_order_acq_rel);
    if (spare == nullptr || spare->blockCapacity >= capacity)
        return spare;
    FreeWithLabel(spare, kJobBatchListLabel);
    return nullptr;
}

void JobBatchSyncAll(void* data, uint32_t)
{
    JobBatchList* list = static_cast<JobBatchList*>(data);
    JobFence* fences = list->Fences();
    for (int32_t i = 0; i < list->count; ++i)
        fences[i].Sync();
    FreeList(list);
}
} // namespace

void FreeSpareJobBatchList()
{
    if (JobBatchList* spare = s_SpareList.exchange(nullptr, std::memory_order_acq_rel))
        FreeWithLabel(spare, kJobBatchListLabel);
}

// ---- JobBatchDispatcher

JobBatchDispatcher::JobBatchDispatcher(int flags, int maximumPending) : m_MaximumPending(maximumPending)
{
    JobScheduler& scheduler = GetJobScheduler();
    if (!(flags & kJobScheduleNoDefaultDependency))
        m_Dependency = scheduler.GetDefaultDependency();
    if (maximumPending == -2)
        m_MaximumPending = std::max(scheduler.WorkerThreadCount(), 1);
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunction function, void* data,
                                            const JobFence& dependsOn)
{
    fence.Sync();
    JobScheduler& scheduler = GetJobScheduler();
    const JobFence& dependency = dependsOn.HasGroup() ? dependsOn : m_Dependency;
    JobNode* first;
    JobGroup* group = scheduler.BuildGroup(1, dependency, kJobQueuedMark, first);
    first->function = function;
    first->data = data;
    first->jobIndex = 0;
    if (m_Last)
        m_Last->node->next.store(group->node->index, std::memory_order_relaxed);
    AddGroup(group, fence);
}

void JobBatchDispatcher::AddGroup(JobGroup* group, JobFence& fence)
{
    if (!m_First)
        m_First = group;
    m_Last = group;
    fence.SetGroup(group, JobGroup::StateVersion(group->state.load(std::memory_order_relaxed)) + 2);
    ++m_PendingCount;
    if (m_MaximumPending == -1 || m_PendingCount < m_MaximumPending)
        return;
    KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (!m_First || m_PendingCount <= 0)
        return;
    GetJobScheduler().EnqueueGroups(m_First, m_Last);
    m_PendingCount = 0;
    m_First = nullptr;
    m_Last = nullptr;
}

// ---- Batch lists

void JobBatchBegin(JobFence& fence, int capacity)
{
    fence.Sync();
    assert(capacity >= 0);
    JobBatchList* list = TakeSpareList(capacity);
    if (list == nullptr)
    {
        const size_t bytes = sizeof(JobBatchList) + sizeof(JobFence) * size_t(capacity);
        list = static_cast<JobBatchList*>(MallocWithLabel(bytes, 16, kJobBatchListLabel, 0, __FILE__, __LINE__));
        list->blockCapacity = capacity;
    }
    list->capacity = capacity;
    list->count = 0;
    list->scheduled = 0;
    JobFence* fences = list->Fences();
    for (int i = 0; i < capacity; ++i)
        new (&fences[i]) JobFence;
    fence.SetBatchList(list);
}

void JobBatchAdd(JobFence& fence, JobFunction function, void* data, int itemCount, const JobFence& dependsOn,
                 JobCompletionFunction completion, int flags, int declaredCost)
{
    JobBatchList* list = fence.GetBatchList();
    assert(list && list->count < list->capacity);
    JobFence added;
    GetJobScheduler().ScheduleJobForEach(added, function, data, itemCount, dependsOn, completion, flags, declaredCost);
    list->Fences()[list->count++] = added;
}

void JobBatchSchedule(JobFence& fence, int flags)
{
    JobBatchList* list = fence.GetBatchList();
    assert(list);
    fence.Clear();
    list->scheduled = 1;
    // Every group of the list ran inline: nothing left to join.
    bool pending = false;
    for (int32_t i = 0; i < list->count && !pending; ++i)
        pending = !list->Fences()[i].IsEmpty();
    if (!pending)
    {
        FreeList(list);
        return;
    }
    // The join only waits: inline it would hold the caller until every group is done.
    GetJobScheduler().ScheduleQueuedJob(fence, &JobBatchSyncAll, list, JobFence(), flags);
}

// ---- Splitting items into ranges

int JobBatchSetup(BlockRange* ranges, int itemCount, int minimumItemsPerJob, int workerCount)
{
    assert(itemCount >= 0 && minimumItemsPerJob > 0);
    int jobs = 1;
    if (workerCount > 0)
        jobs = std::min({2 * workerCount + 2, itemCount / minimumItemsPerJob + 1, kMaxJobBatchRanges});
    const int share = itemCount / jobs;
    for (int i = 0; i < jobs; ++i)
    {
        ranges[i].startIndex = i * share;
        ranges[i].itemCount = i + 1 < jobs ? share : itemCount - i * share;
        ranges[i].rangeCount = jobs;
    }
    return jobs;
}

int JobBatchSetup(BlockRange* ranges, int itemCount, int minimumItemsPerJob)
{
    const int workers = JobSchedulerExists() ? GetJobScheduler().WorkerThreadCount() : 0;
    return JobBatchSetup(ranges, itemCount, minimumItemsPerJob, workers);
}
