// Ring throughput: one writer and one reader move blocks from a source to a destination through the
// stream, against a mutex- and condition-variable-guarded ring of the same size and against plain
// memcpy of the same blocks on one thread (the floor).

#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kRingSize = 1u << 20;
constexpr uint32_t kBytesPerIteration = 1u << 20;

// The conventional ring: copy in and out under one lock, sleep on condition variables.
class MutexRing
{
public:
    explicit MutexRing(uint32_t size) : m_Buffer(size), m_Size(size) {}

    void Write(const void* source, uint32_t bytes)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_NotFull.wait(lock, [&] { return m_Size - (m_Head - m_Tail) >= bytes; });
        CopyIn(static_cast<const uint8_t*>(source), bytes, m_Head);
        m_Head += bytes;
        m_NotEmpty.notify_one();
    }

    void Read(void* destination, uint32_t bytes)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_NotEmpty.wait(lock, [&] { return m_Head - m_Tail >= bytes; });
        CopyOut(static_cast<uint8_t*>(destination), bytes, m_Tail);
        m_Tail += bytes;
        m_NotFull.notify_one();
    }

private:
    void CopyIn(const uint8_t* data, uint32_t bytes, uint64_t position)
    {
        const uint32_t offset = uint32_t(position % m_Size);
        const uint32_t first = std::min(bytes, m_Size - offset);
        std::memcpy(&m_Buffer[offset], data, first);
        std::memcpy(&m_Buffer[0], data + first, bytes - first);
    }

    void CopyOut(uint8_t* data, uint32_t bytes, uint64_t position) const
    {
        const uint32_t offset = uint32_t(position % m_Size);
        const uint32_t first = std::min(bytes, m_Size - offset);
        std::memcpy(data, &m_Buffer[offset], first);
        std::memcpy(data + first, &m_Buffer[0], bytes - first);
    }

    std::vector<uint8_t> m_Buffer;
    uint32_t m_Size;
    uint64_t m_Head = 0;
    uint64_t m_Tail = 0;
    std::mutex m_Mutex;
    std::condition_variable m_NotFull;
    std::condition_variable m_NotEmpty;
};

// The first byte of a block tells the reader whether to stop.
struct Blocks
{
    explicit Blocks(uint32_t size) : source(size, 0), stop(size, 0), destination(size, 0) { stop[0] = 1; }
    std::vector<uint8_t> source;
    std::vector<uint8_t> stop;
    std::vector<uint8_t> destination;
};

void BM_ThreadedStreamBufferRing(benchmark::State& state)
{
    const uint32_t blockSize = uint32_t(state.range(0));
    ThreadedStreamBuffer stream;
    stream.Create(ThreadedStreamBuffer::kModeThreaded, kRingSize);
    Blocks blocks(blockSize);

    std::thread reader(
        [&]
        {
            for (;;)
            {
                const void* block = stream.GetReadPointer(blockSize);
                std::memcpy(blocks.destination.data(), block, blockSize);
                stream.SubmitReads();
                if (blocks.destination[0])
                    return;
            }
        });

    const uint32_t count = kBytesPerIteration / blockSize;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            std::memcpy(stream.GetWritePointer(blockSize), blocks.source.data(), blockSize);
            stream.SubmitWrites();
        }
    }
    std::memcpy(stream.GetWritePointer(blockSize), blocks.stop.data(), blockSize);
    stream.SubmitWrites();
    reader.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * count * blockSize);
    state.counters["writerStall"] = stream.GetWriterStallTime();
    state.counters["readerStall"] = stream.GetReaderStallTime();
}

void BM_MutexConditionRing(benchmark::State& state)
{
    const uint32_t blockSize = uint32_t(state.range(0));
    MutexRing ring(kRingSize);
    Blocks blocks(blockSize);

    std::thread reader(
        [&]
        {
            for (;;)
            {
                ring.Read(blocks.destination.data(), blockSize);
                if (blocks.destination[0])
                    return;
            }
        });

    const uint32_t count = kBytesPerIteration / blockSize;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < count; ++i)
            ring.Write(blocks.source.data(), blockSize);
    }
    ring.Write(blocks.stop.data(), blockSize);
    reader.join();
    state.SetBytesProcessed(int64_t(state.iterations()) * count * blockSize);
}

void BM_Memcpy(benchmark::State& state)
{
    const uint32_t blockSize = uint32_t(state.range(0));
    // Through a buffer of the ring's size, as the two rings copy in and out of one.
    std::vector<uint8_t> middle(kRingSize);
    Blocks blocks(blockSize);
    const uint32_t count = kBytesPerIteration / blockSize;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            uint8_t* slot = &middle[size_t(i) * blockSize % kRingSize];
            std::memcpy(slot, blocks.source.data(), blockSize);
            benchmark::DoNotOptimize(slot);
            std::memcpy(blocks.destination.data(), slot, blockSize);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * count * blockSize);
}
} // namespace

BENCHMARK(BM_ThreadedStreamBufferRing)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_MutexConditionRing)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_Memcpy)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
