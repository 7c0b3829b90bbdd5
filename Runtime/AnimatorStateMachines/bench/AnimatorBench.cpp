// Name IDs against zlib's checksum on the same bytes, and chained records against labelled
// allocations of the same sizes.

#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{
constexpr int kAnimatorBenchCount = 10000;

// Built on the first call and kept for the process. Both name benchmarks fetch it before their
// timed loop, so building it is not measured and both hash the same bytes.
const std::vector<std::string>& BenchNames()
{
    static const std::vector<std::string> names = []
    {
        std::vector<std::string> out;
        // The fixed seed makes the names the same on every run; the uint32_t arithmetic wraps by
        // design.
        uint32_t seed = 12345;
        for (int i = 0; i < kAnimatorBenchCount; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const size_t length = 8 + (seed >> 8) % 33; // 8 to 40 bytes
            std::string name = "Hips/Spine/";
            // The shift changes as the name grows, so one seed gives varying letters.
            while (name.size() < length)
                name += char('a' + (seed >> (name.size() % 24)) % 26);
            // The prefix has 11 characters, so lengths 8 to 10 skip the loop and are cut here:
            // length 8 leaves "Hips/Spi".
            name.resize(length);
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

// Shared by both allocation benchmarks so that they request the same sizes in the same order.
const std::vector<size_t>& BenchSizes()
{
    static const std::vector<size_t> sizes = []
    {
        std::vector<size_t> out;
        uint32_t seed = 777;
        for (int i = 0; i < kAnimatorBenchCount; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            out.push_back(8 + (seed >> 10) % 57); // 8 to 64 bytes
        }
        return out;
    }();
    return sizes;
}

void BM_NameIDCRCKey(benchmark::State& state)
{
    const std::vector<std::string>& names = BenchNames();
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const std::string& name : names)
            sum ^= mecanim::CRCKey(name.data(), name.size());
        // Folding the hashes into one value and marking it as used keeps the compiler from
        // removing the loop.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NameIDCRCKey);

void BM_NameIDZlibCrc32(benchmark::State& state)
{
    const std::vector<std::string>& names = BenchNames();
    for (auto _ : state)
    {
        uLong sum = 0;
        for (const std::string& name : names)
            sum ^= crc32(0L, reinterpret_cast<const Bytef*>(name.data()), uInt(name.size()));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NameIDZlibCrc32);

void BM_ChainedAllocatorRecords(benchmark::State& state)
{
    const std::vector<size_t>& sizes = BenchSizes();
    mecanim::memory::ChainedAllocator allocator(0x40000);
    for (auto _ : state)
    {
        for (size_t size : sizes)
            benchmark::DoNotOptimize(allocator.Allocate(size, 16));
        // Timed along with the allocations, as the counterpart of the frees in
        // BM_LabelledMallocRecords.
        allocator.ReleaseAll();
    }
}
BENCHMARK(BM_ChainedAllocatorRecords);

void BM_LabelledMallocRecords(benchmark::State& state)
{
    const std::vector<size_t>& sizes = BenchSizes();
    // These allocations are freed one by one, so their pointers must be kept; the array is sized
    // before timing starts.
    std::vector<void*> records(sizes.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            records[i] = MallocWithLabel(sizes[i], 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
        for (void* p : records)
            FreeWithLabel(p, kMemAnimation);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_LabelledMallocRecords);
} // namespace

