/*
 * Allocates and frees what sampling one clip needs: the cached cubics and seek state of its
 * streamed curves, and a flat float array for the results. Each create call has a matching destroy
 * call, which must get the allocator the block came from.
 */
#include "Runtime/AnimatorStateMachines/Core/ClipMemory.h"

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"

#include <limits>
#include <new>

namespace mecanim
{
void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator)
{
    memory.m_Caches = nullptr;
    if (clip.curveCount != 0)
    {
        memory.m_Caches = static_cast<StreamedCacheEntry*>(
            allocator.Allocate(sizeof(StreamedCacheEntry) * clip.curveCount, 4));
        // The zero coefficients make a curve evaluate to 0 until a seek has read its first key.
        for (uint32_t i = 0; i < clip.curveCount; ++i)
            new (memory.m_Caches + i) StreamedCacheEntry();
    }
    memory.m_CurveCount = clip.curveCount;
    // Earlier than any finite frame time, so the first seek reads on from position 0.
    memory.m_Time = -std::numeric_limits<float>::infinity();
    memory.m_Position = 0;
}

void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator)
{
    if (memory.m_Caches != nullptr)
        allocator.Deallocate(memory.m_Caches);
    // Cleared so that a second call frees nothing.
    memory.m_Caches = nullptr;
}

ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator)
{
    auto* memory = allocator.Construct<ClipMemory>();
    CreateStreamedClipMemory(clip.m_StreamedClip, memory->m_StreamedClipCache, allocator);
    const uint32_t nonConstant = clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
    // With 4 streamed and 3 dense curves, 10 requested leave 3 constant ones; 5 requested give 0
    // instead of wrapping the unsigned difference.
    memory->m_ConstantCurveCount = curveCount > nonConstant ? curveCount - nonConstant : 0;
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The caches go first, as their pointer lives in the block freed next.
    DestroyStreamedClipMemory(memory->m_StreamedClipCache, allocator);
    allocator.Deallocate(memory);
}

ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator)
{
    auto* output = allocator.Construct<ClipOutput>();
    if (curveCount != 0)
        output->m_Values = static_cast<float*>(allocator.Allocate(sizeof(float) * curveCount, 4));
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->m_Values != nullptr)
        allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}
} // namespace mecanim
