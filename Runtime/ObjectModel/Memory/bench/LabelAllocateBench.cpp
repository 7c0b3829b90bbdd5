// Labelled allocation and free of small blocks against the system heap, in the same run.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void EnsureAllocators()
{
    // Idempotent: the first call on the main thread sets the allocators up.
    InitializeMainThreadAllocators();
}

void BM_LabelAllocateFree(benchmark::State& state)
{
    EnsureAllocators();
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* block = LabelAllocate(size, kDefaultMemoryAlignment, kMemDefault, 0, __FILE__, __LINE__);
        benchmark::DoNotOptimize(block);
        LabelFree(block, kMemDefault);
    }
}

void BM_MallocFree(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* block = std::malloc(size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}

// Several live blocks at once, freed in the order they came: closer to engine use than one block.
constexpr int kBatch = 64;

void BM_LabelAllocateFreeBatch(benchmark::State& state)
{
    EnsureAllocators();
    const size_t size = size_t(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = LabelAllocate(size, kDefaultMemoryAlignment, kMemDefault, 0, __FILE__, __LINE__);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            LabelFree(block, kMemDefault);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocFreeBatch(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = std::malloc(size);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            std::free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
} // namespace

BENCHMARK(BM_LabelAllocateFree)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_MallocFree)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_LabelAllocateFreeBatch)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_MallocFreeBatch)->RangeMultiplier(2)->Range(16, 256);
