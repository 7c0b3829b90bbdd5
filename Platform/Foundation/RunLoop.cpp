#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace Foundation
{
namespace
{
struct DelayedBlock
{
    double m_DueTime;
    unsigned long long m_Order; // keeps equal due times in the order they were asked for
    Block m_Block;
    const void* m_Target = nullptr; // with a selector: a cancellable message
    std::string m_Selector;
};

long CurrentThreadId()
{
    return long(syscall(SYS_gettid));
}

// 0 until the main loop first runs: the process's first thread is the main thread then.
std::atomic<long> s_MainLoopThread{0};
std::atomic<double> s_ClockOffset{0.0};
} // namespace

struct RunLoop::State
{
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Block> m_Blocks;
    std::vector<DelayedBlock> m_Delayed;
    std::vector<RunLoopSource*> m_Sources;
    unsigned long long m_NextOrder = 0;
    unsigned long long m_DelayedGeneration = 0;
    bool m_StopRequested = false;
    bool m_WakeRequested = false;
    bool m_Running = false;
};

RunLoop::RunLoop() : m_State(new State) {}

RunLoop::~RunLoop()
{
    delete m_State;
}

RunLoop& RunLoop::Main()
{
    // Never destroyed: blocks may still be queued from other threads while the process ends.
    static RunLoop* s_Main = new RunLoop;
    return *s_Main;
}

double RunLoop::Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9 + s_ClockOffset.load(std::memory_order_relaxed);
}

void RunLoop::AdvanceClockForTesting(double seconds)
{
    double current = s_ClockOffset.load();
    while (!s_ClockOffset.compare_exchange_weak(current, current + seconds))
    {
    }
    Main().WakeUp();
}

void RunLoop::Perform(Block block)
{
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        m_State->m_Blocks.push_back(std::move(block));
    }
    m_State->m_Wake.notify_all();
}

void RunLoop::PerformAfterDelay(Block block, double delaySeconds)
{
    const double due = delaySeconds > 0.0 ? Now() + delaySeconds : 0.0;
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        m_State->m_Delayed.push_back(DelayedBlock{due, m_State->m_NextOrder++, std::move(block), nullptr, std::string()});
        // A wait in progress recomputes its deadline: this block may be due before it.
        ++m_State->m_DelayedGeneration;
    }
    m_State->m_Wake.notify_all();
}

void RunLoop::PerformAfterDelay(const void* target, const char* selector, Block block, double delaySeconds)
{
    const double due = delaySeconds > 0.0 ? Now() + delaySeconds : 0.0;
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        m_State->m_Delayed.push_back(DelayedBlock{due, m_State->m_NextOrder++, std::move(block), target,
                                                  std::string(selector != nullptr ? selector : "")});
        ++m_State->m_DelayedGeneration;
    }
    m_State->m_Wake.notify_all();
}

int RunLoop::CancelPreviousPerformRequests(const void* target, const char* selector)
{
    const std::string name = selector != nullptr ? selector : "";
    std::vector<DelayedBlock> cancelled;
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        auto& delayed = m_State->m_Delayed;
        auto split = std::stable_partition(delayed.begin(), delayed.end(), [target, &name](const DelayedBlock& d) {
            return d.m_Target == nullptr || d.m_Target != target || d.m_Selector != name;
        });
        cancelled.assign(std::make_move_iterator(split), std::make_move_iterator(delayed.end()));
        delayed.erase(split, delayed.end());
    }
    // Destroyed outside the lock: their captures may queue again.
    return int(cancelled.size());
}

int RunLoop::PendingPerformCount(const void* target, const char* selector) const
{
    const std::string name = selector != nullptr ? selector : "";
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    int count = 0;
    for (const DelayedBlock& d : m_State->m_Delayed)
        count += d.m_Target != nullptr && d.m_Target == target && d.m_Selector == name ? 1 : 0;
    return count;
}

void RunLoop::AddSource(RunLoopSource* source)
{
    assert(source != nullptr);
    if (!HasSource(source))
        m_State->m_Sources.push_back(source);
    WakeUp();
}

void RunLoop::RemoveSource(RunLoopSource* source)
{
    auto& sources = m_State->m_Sources;
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

bool RunLoop::HasSource(const RunLoopSource* source) const
{
    const auto& sources = m_State->m_Sources;
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

bool RunLoop::IsMainThread()
{
    const long thread = s_MainLoopThread.load(std::memory_order_acquire);
    return CurrentThreadId() == (thread != 0 ? thread : long(getpid()));
}

int RunLoop::RunOnce(double maxWaitSeconds)
{
    State& s = *m_State;
    if (this == &Main())
        s_MainLoopThread.store(CurrentThreadId(), std::memory_order_release);
    double now = Now();

    // Earliest moment a source falls due; sources are asked outside the lock (they may call in).
    auto nextSourceDue = [&s]() {
        double due = kNever;
        for (RunLoopSource* source : s.m_Sources)
            due = std::min(due, source->NextFireTime());
        return due;
    };

    if (maxWaitSeconds > 0.0)
    {
        const double deadline = now + maxWaitSeconds;
        std::unique_lock<std::mutex> lock(s.m_Mutex);
        auto interrupted = [&s]() { return !s.m_Blocks.empty() || s.m_StopRequested || s.m_WakeRequested; };
        if (!interrupted())
        {
            lock.unlock();
            const double sourceDue = nextSourceDue();
            lock.lock();
            for (;;)
            {
                if (interrupted())
                    break;
                double due = sourceDue;
                for (const DelayedBlock& delayed : s.m_Delayed)
                    due = std::min(due, delayed.m_DueTime);
                const double until = std::min(due, deadline);
                const double current = Now();
                if (until <= current)
                    break;
                const unsigned long long generation = s.m_DelayedGeneration;
                s.m_Wake.wait_for(lock, std::chrono::duration<double>(until - current), [&]() {
                    return interrupted() || s.m_DelayedGeneration != generation;
                });
                if (s.m_DelayedGeneration == generation)
                    break; // woken, or the time has come
            }
        }
        s.m_WakeRequested = false;
        lock.unlock();
        now = Now();
    }

    int ran = 0;

    // Sources: a copy, since a firing may add or remove sources.
    const std::vector<RunLoopSource*> sources = s.m_Sources;
    for (RunLoopSource* source : sources)
    {
        if (!HasSource(source))
            continue;
        if (source->NextFireTime() <= now)
        {
            source->Fire();
            ++ran;
        }
    }

    // Delayed performs that are due, oldest request first.
    std::vector<DelayedBlock> due;
    {
        std::lock_guard<std::mutex> lock(s.m_Mutex);
        auto split = std::stable_partition(s.m_Delayed.begin(), s.m_Delayed.end(),
                                           [now](const DelayedBlock& d) { return d.m_DueTime > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(s.m_Delayed.end()));
        s.m_Delayed.erase(split, s.m_Delayed.end());
    }
    std::sort(due.begin(), due.end(), [](const DelayedBlock& a, const DelayedBlock& b) {
        return a.m_DueTime != b.m_DueTime ? a.m_DueTime < b.m_DueTime : a.m_Order < b.m_Order;
    });
    for (DelayedBlock& d : due)
    {
        d.m_Block();
        ++ran;
    }

    // Blocks queued before this phase; later ones wait for the next iteration.
    std::deque<Block> blocks;
    {
        std::lock_guard<std::mutex> lock(s.m_Mutex);
        blocks.swap(s.m_Blocks);
    }
    for (Block& block : blocks)
    {
        block();
        ++ran;
    }
    return ran;
}

void RunLoop::Run()
{
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        m_State->m_Running = true;
        m_State->m_StopRequested = false;
    }
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(m_State->m_Mutex);
            if (m_State->m_StopRequested)
                break;
        }
        // Long waits are cut into slices only so that a lost wake-up cannot hang the loop.
        RunOnce(1.0);
    }
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    m_State->m_Running = false;
    m_State->m_StopRequested = false;
}

void RunLoop::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        m_State->m_StopRequested = true;
    }
    m_State->m_Wake.notify_all();
}

bool RunLoop::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    return m_State->m_Running;
}

void RunLoop::WakeUp()
{
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        m_State->m_WakeRequested = true;
    }
    m_State->m_Wake.notify_all();
}

int RunLoop::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    return int(m_State->m_Blocks.size() + m_State->m_Delayed.size());
}

void RunLoop::Reset()
{
    std::deque<Block> blocks;
    std::vector<DelayedBlock> delayed;
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        blocks.swap(m_State->m_Blocks);
        delayed.swap(m_State->m_Delayed);
        m_State->m_StopRequested = false;
        m_State->m_WakeRequested = false;
    }
    m_State->m_Sources.clear();
    // The blocks are destroyed outside the lock: their captures may queue again.
}

void DispatchAsyncMain(Block block)
{
    RunLoop::Main().Perform(std::move(block));
}
} // namespace Foundation
