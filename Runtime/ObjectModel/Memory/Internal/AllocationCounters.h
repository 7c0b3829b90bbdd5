#pragma once
// Live-block statistics of a heap allocator without a locked instruction on the hot path. Each
// thread writes only its own shard (relaxed load and store); readers sum the shards. Threads past
// the shard count share one shard updated with atomic adds. The peak follows a shared total that
// each thread brings up to date whenever its unreported change passes kPeakGranularity bytes; an
// allocation compares that total plus its own thread's unreported part with the peak. So the peak
// is exact while one thread allocates, and may miss a short-lived peak by less than
// kPeakGranularity per other busy thread.

#include <atomic>
#include <cstddef>
#include <cstdint>

// A small per-thread index shared by every counter set; released when the thread ends.
namespace ThreadCounterSlot
{
constexpr int kMaxSlots = 64;
constexpr int kNoSlot = -1;
constexpr int kUnassigned = -2;
// kUnassigned until the thread first counts, then its slot or kNoSlot.
extern constinit thread_local int t_Slot;
int Assign();
// The calling thread's slot, or kNoSlot when every slot is taken (or the thread is ending).
inline int Current()
{
    const int slot = t_Slot;
    return slot != kUnassigned ? slot : Assign();
}
} // namespace ThreadCounterSlot

class AllocationCounters
{
public:
    static constexpr int64_t kPeakGranularity = 4096;

    void Add(size_t bytes) { Update(ThreadCounterSlot::Current(), int64_t(bytes), 1); }
    void Remove(size_t bytes) { Update(ThreadCounterSlot::Current(), -int64_t(bytes), -1); }
    // The same with the calling thread's slot already at hand (ThreadCounterSlot::Current()).
    void Add(int slot, size_t bytes) { Update(slot, int64_t(bytes), 1); }
    void Remove(int slot, size_t bytes) { Update(slot, -int64_t(bytes), -1); }

    size_t GetBytes() const;
    int GetCount() const;
    size_t GetPeakBytes() const;

private:
    struct alignas(64) Shard
    {
        std::atomic<int64_t> bytes{0};
        std::atomic<int64_t> count{0};
        // Part of bytes not yet added to m_ReportedBytes.
        std::atomic<int64_t> unreported{0};
    };

    __attribute__((always_inline)) void Update(int slot, int64_t bytes, int64_t count)
    {
        if (slot == ThreadCounterSlot::kNoSlot)
        {
            UpdateShared(bytes, count);
            return;
        }
        Shard& shard = m_Shards[slot];
        shard.bytes.store(shard.bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
        shard.count.store(shard.count.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
        const int64_t unreported = shard.unreported.load(std::memory_order_relaxed) + bytes;
        if (unreported > kPeakGranularity || unreported < -kPeakGranularity)
        {
            shard.unreported.store(0, std::memory_order_relaxed);
            Report(unreported);
            return;
        }
        shard.unreported.store(unreported, std::memory_order_relaxed);
        // The reported total plus this thread's own part: exact when one thread allocates.
        if (bytes > 0)
        {
            const int64_t estimate = m_ReportedBytes.load(std::memory_order_relaxed) + unreported;
            if (estimate > m_PeakBytes.load(std::memory_order_relaxed))
                RaisePeak(estimate);
        }
    }
    void UpdateShared(int64_t bytes, int64_t count);
    // Inline, like the rest of Update: a call on the allocation path costs the saving of registers
    // on every allocation, not only on those that report.
    void Report(int64_t bytes) { RaisePeak(m_ReportedBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes); }
    void RaisePeak(int64_t total)
    {
        int64_t peak = m_PeakBytes.load(std::memory_order_relaxed);
        while (total > peak && !m_PeakBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
        {
        }
    }

    Shard m_Shards[ThreadCounterSlot::kMaxSlots];
    Shard m_Shared;
    std::atomic<int64_t> m_ReportedBytes{0};
    std::atomic<int64_t> m_PeakBytes{0};
};
