#pragma once
// The state a clip keeps between samples (the streamed part's current segments) and the flat
// output of one sample, one float per curve in curve order: streamed, dense, constant.

#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"

#include <cstdint>

namespace mecanim
{
namespace memory
{
class Allocator;
}

struct StreamedCacheEntry
{
    float m_Time = 0;
    float m_A = 0, m_B = 0, m_C = 0, m_D = 0;
};

struct StreamedClipMemory
{
    StreamedCacheEntry* m_Caches = nullptr;
    uint32_t m_CurveCount = 0;
    float m_Time = 0;
    uint32_t m_Position = 0;
};

struct ClipMemory
{
    StreamedClipMemory m_StreamedClipCache;
    uint32_t m_ConstantCurveCount = 0;
};

struct ClipOutput
{
    float* m_Values = nullptr;
};

// Caches for every streamed curve, at time -infinity and the stream's start.
void CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator);
void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator);
// A memory for the first curveCount curves of the clip.
ClipMemory* CreateClipMemory(const Clip& clip, uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);
// curveCount floats; no value array for 0.
ClipOutput* CreateClipOutput(uint32_t curveCount, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);
} // namespace mecanim
