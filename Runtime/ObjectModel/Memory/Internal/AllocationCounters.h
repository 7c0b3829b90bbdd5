#pragma once
// Live-block statistics of a heap allocator without a locked instruction on the hot path. Each
// thread writes only its own shard (relaxed load and store); readers sum the shards. Threads past
// the shard count share one shard updated with atomic adds. The peak follows a shared total that
// each thread brings up to date whenever its unreported change passes kPeakGranularity bytes; an
// allocation compares that total plus its own thread's unreported part with the peak. So the peak
// is exact while one thread allocates, and may miss a short-lived peak by less than
// kPeakGranularity per other busy thread.
//
// The per-thread shards live with the owner's other per-thread state (one base address reaches
// both on the allocation path); the owner hands their place to the constructor.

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

    struct Shard
    {
        std::atomic<int64_t> bytes{0};
        std::atomic<int64_t> count{0};
        // Part of bytes not yet added to m_ReportedBytes; always within +-kPeakGranularity.
        std::atomic<int64_t> unreported{0};
    };

    // kMaxSlots shards, the first at firstShard and each next one stride bytes further.
    AllocationCounters(Shard* firstShard, size_t stride) : m_FirstShard(firstShard), m_Stride(stride) {}
    AllocationCounters(const AllocationCounters&) = delete;
    AllocationCounters& operator=(const AllocationCounters&) = delete;

    void Add(size_t bytes) { Add(ThreadCounterSlot::Current(), bytes); }
    void Remove(size_t bytes) { Remove(ThreadCounterSlot::Current(), bytes); }
    // The same with the calling thread's slot already at hand (ThreadCounterSlot::Current()).
    void Add(int slot, size_t bytes)
    {
        if (slot == ThreadCounterSlot::kNoSlot)
            UpdateShared(int64_t(bytes), 1);
        else
            Add(ShardAt(slot), bytes, this);
    }
    void Remove(int slot, size_t bytes)
    {
        if (slot == ThreadCounterSlot::kNoSlot)
            UpdateShared(-int64_t(bytes), -1);
        else
            Remove(ShardAt(slot), bytes);
    }

    // The calling thread's own shard (the one of its slot): the inline paths of the allocation.
    // Answers the block it is given, so that a caller returning the block reaches the rare calls
    // with a jump and keeps nothing across them.
    // The block is not null.
    __attribute__((always_inline)) void* Add(Shard& shard, size_t size, void* block)
    {
        const int64_t bytes = int64_t(size);
        shard.bytes.store(shard.bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
        shard.count.store(shard.count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        // The unreported part starts within +-kPeakGranularity, so an addition only passes the top.
        const int64_t unreported = shard.unreported.load(std::memory_order_relaxed) + bytes;
        if (unreported > kPeakGranularity) [[unlikely]]
        {
            shard.unreported.store(0, std::memory_order_relaxed);
            return ReportPassing(unreported, block);
        }
        shard.unreported.store(unreported, std::memory_order_relaxed);
        // The reported total plus this thread's own part: exact when one thread allocates.
        if (bytes > 0)
        {
            const int64_t estimate = m_ReportedBytes.load(std::memory_order_relaxed) + unreported;
            if (estimate > m_PeakBytes.load(std::memory_order_relaxed)) [[unlikely]]
                return RaisePeakPassing(estimate, block);
        }
        return block;
    }
    __attribute__((always_inline)) void Remove(Shard& shard, size_t size)
    {
        const int64_t bytes = int64_t(size);
        shard.bytes.store(shard.bytes.load(std::memory_order_relaxed) - bytes, std::memory_order_relaxed);
        shard.count.store(shard.count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        // A removal only passes the bottom; it never raises the peak.
        const int64_t unreported = shard.unreported.load(std::memory_order_relaxed) - bytes;
        if (unreported < -kPeakGranularity) [[unlikely]]
        {
            shard.unreported.store(0, std::memory_order_relaxed);
            Report(unreported);
            return;
        }
        shard.unreported.store(unreported, std::memory_order_relaxed);
    }

    size_t GetBytes() const;
    int GetCount() const;
    size_t GetPeakBytes() const;

private:
    Shard& ShardAt(int slot) const
    {
        return *reinterpret_cast<Shard*>(reinterpret_cast<unsigned char*>(m_FirstShard) + size_t(slot) * m_Stride);
    }
    void UpdateShared(int64_t bytes, int64_t count);
    // Out of line: they run once per kPeakGranularity bytes, or when the peak rises. The Passing
    // forms answer the block they are given (see Add).
    __attribute__((noinline)) void Report(int64_t bytes);
    __attribute__((noinline)) void RaisePeak(int64_t total);
    __attribute__((noinline, returns_nonnull)) void* ReportPassing(int64_t bytes, void* block);
    __attribute__((noinline, returns_nonnull)) void* RaisePeakPassing(int64_t total, void* block);

    Shard* m_FirstShard;
    size_t m_Stride;
    // Updated with atomic adds by threads without a slot: a line of its own.
    alignas(64) Shard m_Shared;
    std::atomic<int64_t> m_ReportedBytes{0};
    std::atomic<int64_t> m_PeakBytes{0};
};
