// Posting and draining closures through the main-thread queue, against the same closures in a
// plain deque under a mutex.
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Platform/Foundation/RunLoop.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>

namespace
{
constexpr int kClosures = 100000;

void BM_MainThreadQueuePostAndDrain(benchmark::State& state)
{
    Foundation::RunLoop::Main().Reset();
    long sum = 0;
    for (auto _ : state)
    {
        // Only the first of the 100000 posts finds the queue empty, so a pass schedules one drain
        // and a single RunOnce is enough.
        for (int i = 0; i < kClosures; ++i)
            QuilAppTrunk::Async::PostToMainThread([&sum, i] { sum += i; });
        // The drain operation the first post scheduled.
        Foundation::RunLoop::Main().RunOnce(0.0);
    }
    // Each pass adds 4999950000, more than 32 bits hold, so the sum relies on a 64-bit long.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kClosures);
}
BENCHMARK(BM_MainThreadQueuePostAndDrain)->Unit(benchmark::kMillisecond);

// Takes the lock once per push and once per pop, as post and poll do, but has no notifier and no
// run loop; the difference between the two results is their cost.
void BM_MutexDequePostAndDrain(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<std::function<void()>> fifo;
    long sum = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kClosures; ++i)
        {
            std::lock_guard<std::mutex> lock(mutex);
            fifo.push_back([&sum, i] { sum += i; });
        }
        for (;;)
        {
            // Declared outside the locked block so that the closure runs, and is destroyed, after
            // the unlock.
            std::function<void()> closure;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (fifo.empty())
                    break;
                closure = std::move(fifo.front());
                fifo.pop_front();
            }
            closure();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kClosures);
}
BENCHMARK(BM_MutexDequePostAndDrain)->Unit(benchmark::kMillisecond);
} // namespace
