// Cost per job of the scheduler against a plain pool of the same worker count built on a mutex and
// a condition variable, in the same run: a for-each group of N tiny jobs scheduled and synced, and a
// single job scheduled and synced (the round trip).

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr int kWorkers = 3;

struct Work
{
    // One slot per item, a cache line apart, so the jobs do not fight over a line.
    struct alignas(64) Slot
    {
        uint64_t value = 0;
    };
    std::vector<Slot> slots;
};

void TinyJob(void* data, uint32_t index)
{
    Work* work = static_cast<Work*>(data);
    work->slots[index].value = work->slots[index].value * 3 + index;
}

// The baseline: one locked deque of tasks, workers sleeping on a condition variable, the waiter
// running tasks too while it waits, as a fence's sync does.
class MutexConditionPool
{
public:
    explicit MutexConditionPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_Threads.emplace_back([this] { WorkerLoop(); });
    }
    ~MutexConditionPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_WorkAvailable.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    // Adds count tasks of one function, one lock and one notification per task.
    void Schedule(JobFunction function, void* data, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Tasks.push_back({function, data, uint32_t(i)});
                ++m_Unfinished;
            }
            m_WorkAvailable.notify_one();
        }
    }

    void WaitAll()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (m_Unfinished != 0)
        {
            if (!m_Tasks.empty())
            {
                RunOne(lock);
                continue;
            }
            m_AllDone.wait(lock);
        }
    }

private:
    struct Task
    {
        JobFunction function;
        void* data;
        uint32_t index;
    };

    void RunOne(std::unique_lock<std::mutex>& lock)
    {
        const Task task = m_Tasks.front();
        m_Tasks.pop_front();
        lock.unlock();
        task.function(task.data, task.index);
        lock.lock();
        if (--m_Unfinished == 0)
            m_AllDone.notify_all();
    }

    void WorkerLoop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_WorkAvailable.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
            if (m_Quit)
                return;
            RunOne(lock);
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_WorkAvailable;
    std::condition_variable m_AllDone;
    std::deque<Task> m_Tasks;
    int m_Unfinished = 0;
    bool m_Quit = false;
    std::vector<std::thread> m_Threads;
};

void BM_JobSchedulerForEach(benchmark::State& state)
{
    InitializeMainThreadAllocators();
    const int items = int(state.range(0));
    Work work;
    work.slots.resize(size_t(items));
    CreateJobScheduler(kWorkers);
    JobScheduler& scheduler = GetJobScheduler();
    for (auto _ : state)
    {
        JobFence fence;
        scheduler.ScheduleJobForEach(fence, &TinyJob, &work, items, JobFence(), nullptr, kJobScheduleImmediate);
        fence.Sync();
    }
    DestroyJobScheduler();
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_MutexConditionPoolForEach(benchmark::State& state)
{
    const int items = int(state.range(0));
    Work work;
    work.slots.resize(size_t(items));
    MutexConditionPool pool(kWorkers);
    for (auto _ : state)
    {
        pool.Schedule(&TinyJob, &work, items);
        pool.WaitAll();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_JobSchedulerSingleJob(benchmark::State& state)
{
    InitializeMainThreadAllocators();
    Work work;
    work.slots.resize(1);
    CreateJobScheduler(kWorkers);
    JobScheduler& scheduler = GetJobScheduler();
    const int flags = int(state.range(0));
    for (auto _ : state)
    {
        JobFence fence;
        scheduler.ScheduleJob(fence, &TinyJob, &work, JobFence(), flags);
        fence.Sync();
    }
    DestroyJobScheduler();
    state.SetItemsProcessed(state.iterations());
}

void BM_MutexConditionPoolSingleJob(benchmark::State& state)
{
    Work work;
    work.slots.resize(1);
    MutexConditionPool pool(kWorkers);
    for (auto _ : state)
    {
        pool.Schedule(&TinyJob, &work, 1);
        pool.WaitAll();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_JobSchedulerForEach)->Arg(16)->Arg(64)->Arg(1024)->UseRealTime();
BENCHMARK(BM_MutexConditionPoolForEach)->Arg(16)->Arg(64)->Arg(1024)->UseRealTime();
// 0: queued (a worker starts the group), 1: immediate (straight to the ready stack).
BENCHMARK(BM_JobSchedulerSingleJob)->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_MutexConditionPoolSingleJob)->UseRealTime();
} // namespace
