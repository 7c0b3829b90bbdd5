#pragma once
// Sampling a compiled clip at a time: the streamed part's cubic segments read forward through the
// clip's memory, the dense part's frames interpolated, the constant part copied; all curves into a
// ClipOutput or one curve by index. Reads are bounded by the clip's own arrays (clips arrive in
// downloaded bundles), silently: this runs on the job workers every frame.

#include "Runtime/AnimatorStateMachines/Core/ClipMemory.h"

namespace mecanim
{
// The clip time of a normalised time. loopCount gets the integral part of (time + offset) either
// way; normalisedTimeOut the time within the cycle after wrapping (or clamping) and reversing.
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop,
                      bool reverse, float& normalizedTimeOut, float& loopCount);

// Every curve in curve order into output (streamed, dense, then the memory's constant count).
void SampleClipValues(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output);
// One curve; an index past every part gives 0.
float SampleClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index);

// Brings the caches to time: forward from the last seek, or from the stream's start when time is
// earlier. A frame whose header or keys would pass the stream's end is not read, and keys of
// curves past the memory's count are skipped.
void SeekStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
// The memory's count of values.
void SampleStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output);
float SampleStreamedClipCurve(const StreamedClip& clip, StreamedClipMemory& memory, uint32_t index, float time);

// The two frames around time and the fraction between them (negative before the first frame).
// Only frames the sample array holds whole count; with none, both frames are null.
void FindDenseClipFrames(const DenseClip& clip, float time, const float*& frame0, const float*& frame1,
                         float& fraction);
// m_CurveCount values; zeros when the array holds no whole frame.
void SampleDenseClip(const DenseClip& clip, float time, float* output);
float SampleDenseClipCurve(const DenseClip& clip, uint32_t index, float time);

// count values: those the data holds, then zeros.
void SampleConstantClip(const ConstantClip& clip, uint32_t count, float* output);
float SampleConstantClipCurve(const ConstantClip& clip, uint32_t index);
} // namespace mecanim
