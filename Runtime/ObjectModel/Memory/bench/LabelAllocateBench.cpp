// Labelled allocation and free of small blocks against the system heap and against mimalloc, a fast
// general-purpose allocator, in the same run: one block at a time, 64 live blocks, and 64 live
// blocks on each of 4 threads.
//
// mimalloc's shared library replaces malloc for the whole process when it is linked, which would
// put the labelled allocator and the system-heap anchor on it too; so it is opened privately and
// only its own entry points are called.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>

namespace
{
void EnsureAllocators()
{
    // Idempotent: the first call on the main thread sets the allocators up.
    InitializeMainThreadAllocators();
}

struct MimallocEntries
{
    void* (*allocate)(size_t) = nullptr;
    void (*free)(void*) = nullptr;

    MimallocEntries()
    {
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            library = dlopen("libmimalloc.so", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        if (!allocate || !free)
            allocate = nullptr;
    }
};

const MimallocEntries& Mimalloc()
{
    static const MimallocEntries entries;
    return entries;
}

// The three allocators behind one shape, so every case runs the same loop over each.
struct LabelHeap
{
    static bool Ready(benchmark::State&)
    {
        EnsureAllocators();
        return true;
    }
    static void* Allocate(size_t size)
    {
        return LabelAllocate(size, kDefaultMemoryAlignment, kMemDefault, 0, __FILE__, __LINE__);
    }
    static void Free(void* block) { LabelFree(block, kMemDefault); }
};

struct SystemHeap
{
    static bool Ready(benchmark::State&) { return true; }
    static void* Allocate(size_t size) { return std::malloc(size); }
    static void Free(void* block) { std::free(block); }
};

struct MimallocHeap
{
    static bool Ready(benchmark::State& state)
    {
        if (Mimalloc().allocate)
            return true;
        state.SkipWithError("libmimalloc.so.2 could not be opened (package libmimalloc-dev)");
        return false;
    }
    static void* Allocate(size_t size) { return Mimalloc().allocate(size); }
    static void Free(void* block) { Mimalloc().free(block); }
};

template <class Heap> void BM_AllocateFree(benchmark::State& state)
{
    if (!Heap::Ready(state))
        return;
    const size_t size = size_t(state.range(0));
    for (auto _ : state)
    {
        void* block = Heap::Allocate(size);
        benchmark::DoNotOptimize(block);
        Heap::Free(block);
    }
}

// Several live blocks at once, freed in the order they came: closer to engine use than one block.
constexpr int kBatch = 64;

template <class Heap> void BM_AllocateFreeBatch(benchmark::State& state)
{
    if (!Heap::Ready(state))
        return;
    const size_t size = size_t(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (void*& block : blocks)
            block = Heap::Allocate(size);
        benchmark::DoNotOptimize(blocks);
        for (void* block : blocks)
            Heap::Free(block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_LabelAllocateFree(benchmark::State& state)
{
    BM_AllocateFree<LabelHeap>(state);
}
void BM_MallocFree(benchmark::State& state)
{
    BM_AllocateFree<SystemHeap>(state);
}
void BM_MimallocFree(benchmark::State& state)
{
    BM_AllocateFree<MimallocHeap>(state);
}
void BM_LabelAllocateFreeBatch(benchmark::State& state)
{
    BM_AllocateFreeBatch<LabelHeap>(state);
}
void BM_MallocFreeBatch(benchmark::State& state)
{
    BM_AllocateFreeBatch<SystemHeap>(state);
}
void BM_MimallocFreeBatch(benchmark::State& state)
{
    BM_AllocateFreeBatch<MimallocHeap>(state);
}
} // namespace

BENCHMARK(BM_LabelAllocateFree)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_MallocFree)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_MimallocFree)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_LabelAllocateFreeBatch)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_MallocFreeBatch)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_MimallocFreeBatch)->RangeMultiplier(2)->Range(16, 256);
// Four threads, 64 live blocks each: what per-thread state buys, and what shared state costs.
BENCHMARK(BM_LabelAllocateFreeBatch)->Arg(64)->Threads(4)->UseRealTime();
BENCHMARK(BM_MallocFreeBatch)->Arg(64)->Threads(4)->UseRealTime();
BENCHMARK(BM_MimallocFreeBatch)->Arg(64)->Threads(4)->UseRealTime();
