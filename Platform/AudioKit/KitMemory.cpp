/*
 * Hands out the kit's memory, from a pair of callbacks or, without them, from the C runtime, and
 * counts the blocks in use. KitAllocate raises the count for each block it gives out and KitFree
 * lowers it. Memory_Initialize takes a new pair only while the count is zero, so that a block goes
 * back to the allocator that made it.
 */
#include "Platform/AudioKit/Internal/KitMemory.h"

#include "Platform/AudioKit/System.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<FMOD::MEMORY_ALLOCCALLBACK> s_Alloc{nullptr};
std::atomic<FMOD::MEMORY_FREECALLBACK> s_Free{nullptr};
std::atomic<size_t> s_LiveBlocks{0};
constexpr size_t kKitAlignment = 16;
} // namespace

namespace FMOD::Internal
{
void* KitAllocate(size_t size, unsigned int type)
{
    // Zero becomes one byte, so that null can stand for failure alone.
    if (size == 0)
        size = 1;
    void* block = nullptr;
    // The callback takes a 32-bit size, so a larger request fails instead of being cut short.
    // aligned_alloc wants a multiple of the alignment: 20 bytes become (20 + 15) / 16 * 16 = 32.
    if (MEMORY_ALLOCCALLBACK alloc = s_Alloc.load())
        block = size <= 0xFFFFFFFFu ? alloc(static_cast<unsigned int>(size), type, nullptr) : nullptr;
    else
        block = std::aligned_alloc(kKitAlignment, (size + kKitAlignment - 1) / kKitAlignment * kKitAlignment);
    if (block != nullptr)
        s_LiveBlocks.fetch_add(1);
    return block;
}

void KitFree(void* block, unsigned int type)
{
    if (block == nullptr)
        return;
    s_LiveBlocks.fetch_sub(1);
    if (MEMORY_FREECALLBACK release = s_Free.load())
        release(block, type, nullptr);
    else
        std::free(block);
}

size_t KitLiveBlocks()
{
    return s_LiveBlocks.load();
}
} // namespace FMOD::Internal

namespace FMOD
{
RESULT Memory_Initialize(void* pool, int poolLength, MEMORY_ALLOCCALLBACK alloc, MEMORY_REALLOCCALLBACK realloc,
                         MEMORY_FREECALLBACK free, unsigned int typeMask)
{
    (void)realloc;
    (void)typeMask;
    // A block must be freed by the allocator that made it.
    if (Internal::KitLiveBlocks() != 0)
        return RESULT_ALREADY_INITIALIZED;
    // This kit keeps no pool of its own: callbacks, or none of them (back to malloc).
    if (pool != nullptr || poolLength != 0 || (alloc == nullptr) != (free == nullptr))
        return RESULT_INVALID_PARAMETER;
    s_Alloc.store(alloc);
    s_Free.store(free);
    return RESULT_OK;
}

RESULT Debug_SetLevel(unsigned int level)
{
    (void)level;
    return RESULT_UNSUPPORTED;
}
} // namespace FMOD
