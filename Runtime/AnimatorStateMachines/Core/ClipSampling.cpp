/*
 * Evaluates a clip's curves at a clip time, either all into a flat array or one by index, in the
 * order streamed, dense, constant. The streamed part is stateful: SeekStreamedClip replays key
 * frames up to the requested time and leaves each curve's latest cubic in the memory, which the
 * samplers then evaluate. The dense and constant parts are read directly from the clip. Since even
 * a single-curve read may move the seek state, a memory belongs to one clip and must not be used
 * by two threads at once.
 */
#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

namespace mecanim
{
namespace
{
// Stream words as stored: little-endian 32-bit, read through memcpy.
inline uint32_t WordAt(const uint32_t* words, size_t i)
{
    uint32_t value;
    std::memcpy(&value, words + i, sizeof value);
    return value;
}
inline float FloatAt(const uint32_t* words, size_t i)
{
    float value;
    std::memcpy(&value, words + i, sizeof value);
    return value;
}

// A frame is its time and key count, followed for each key by a curve index and four cubic
// coefficients.
constexpr size_t kFrameHeaderWords = 2;
constexpr size_t kKeyWords = 5;

// The cubic runs on the time since its key, not on clip time. With a key at 0.5 and coefficients
// 0, 0, 2, 1, time 1.0 gives u = 0.5 and the value 2.
inline float Evaluate(const StreamedCacheEntry& e, float t)
{
    const float u = t - e.m_Time;
    return ((e.m_A * u + e.m_B) * u + e.m_C) * u + e.m_D;
}

// The integral part of x as a 32-bit integer toward zero; NaN and values past the range saturate
// rather than convert undefined.
inline int64_t FrameIndex(float integral)
{
    if (!(integral >= -2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    if (integral >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    return int64_t(int32_t(integral));
}

// Frames of the dense part that the sample array holds whole.
inline uint32_t WholeDenseFrames(const DenseClip& clip)
{
    if (clip.m_FrameCount <= 0 || clip.m_CurveCount == 0)
        return 0;
    // Integer division drops a partial frame: 35 floats at 10 curves hold 3 frames, even if the
    // clip claims 5.
    const uint32_t held = clip.m_SampleArray.size() / clip.m_CurveCount;
    return std::min(uint32_t(clip.m_FrameCount), held);
}
} // namespace

// For a looping clip from 0 to 2 seconds, time 2.25 with offset 0.5 splits into count 2 and
// fraction 0.75, which is 1.5 seconds; in reverse the fraction becomes 0.25, which is 0.5 seconds.
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop,
                      bool reverse, float& normalizedTimeOut, float& loopCount)
{
    float integral = 0;
    const float fraction = std::modf(normalizedTime + cycleOffset, &integral);
    float t;
    if (loop)
        t = fraction;
    else
    {
        // The offset does not shift a clip that is clamped; it enters only the count.
        t = std::max(normalizedTime, 0.0f);
        if (t > 1.0f)
            t = 1.0f;
    }
    loopCount = integral;
    if (reverse)
        t = 1.0f - t;
    normalizedTimeOut = t;
    return startTime + (stopTime - startTime) * t;
}

// With frames at 0, 0.5 and 1, a seek to 0.6 applies the first two and stops at the third. A
// following seek to 0.8 reads no keys, and one to 0.2 starts over and applies only the first.
void SeekStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    if (time == memory.m_Time)
        return;
    // The caches hold only the latest segment of each curve, so going back means replaying from
    // the start.
    if (memory.m_Time > time)
    {
        memory.m_Time = -std::numeric_limits<float>::infinity();
        memory.m_Position = 0;
    }
    const uint32_t* words = clip.data.data();
    const size_t wordCount = clip.data.size();
    size_t w = memory.m_Position / 4;
    // The position is compared first because the unsigned subtraction would wrap if it lay past
    // the end.
    while (w <= wordCount && wordCount - w >= kFrameHeaderWords)
    {
        const float frameTime = FloatAt(words, w);
        // Negated so that a NaN frame time also ends the walk.
        if (!(frameTime <= time))
            break;
        const uint32_t keyCount = WordAt(words, w + 1);
        // The room left is divided rather than the key count multiplied, so a huge count cannot
        // overflow the test. With 12 words left, (12 - 2) / 5 allows 2 keys.
        if (keyCount > (wordCount - w - kFrameHeaderWords) / kKeyWords)
            break;
        const size_t first = w + kFrameHeaderWords;
        for (uint32_t k = 0; k < keyCount; ++k)
        {
            const size_t key = first + size_t(k) * kKeyWords;
            const uint32_t curve = WordAt(words, key);
            if (curve >= memory.m_CurveCount)
                continue;
            StreamedCacheEntry& entry = memory.m_Caches[curve];
            entry.m_Time = frameTime;
            entry.m_A = FloatAt(words, key + 1);
            entry.m_B = FloatAt(words, key + 2);
            entry.m_C = FloatAt(words, key + 3);
            entry.m_D = FloatAt(words, key + 4);
        }
        w = first + size_t(keyCount) * kKeyWords;
    }
    memory.m_Time = time;
    // Kept in bytes, at the first frame not applied, where a later forward seek resumes.
    memory.m_Position = uint32_t(w * 4);
}

void SampleStreamedClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
{
    SeekStreamedClip(clip, memory, time);
    const StreamedCacheEntry* caches = memory.m_Caches;
    const uint32_t count = memory.m_CurveCount;
    const __m128 t = _mm_set1_ps(time);
    uint32_t i = 0;
    // Four curves a step, the same operations in the same order as Evaluate.
    for (; i + 4 <= count; i += 4)
    {
        const StreamedCacheEntry* e = caches + i;
        // Two steps ahead. Near the end this address lies past the caches, but a prefetch is only
        // a hint and does not fault.
        _mm_prefetch(reinterpret_cast<const char*>(e + 8), _MM_HINT_T0);
        // _mm_set_ps takes the highest lane first, so the reversed order puts curve i in lane 0
        // and the store keeps curve order.
        const __m128 st = _mm_set_ps(e[3].m_Time, e[2].m_Time, e[1].m_Time, e[0].m_Time);
        const __m128 a = _mm_set_ps(e[3].m_A, e[2].m_A, e[1].m_A, e[0].m_A);
        const __m128 b = _mm_set_ps(e[3].m_B, e[2].m_B, e[1].m_B, e[0].m_B);
        const __m128 c = _mm_set_ps(e[3].m_C, e[2].m_C, e[1].m_C, e[0].m_C);
        const __m128 d = _mm_set_ps(e[3].m_D, e[2].m_D, e[1].m_D, e[0].m_D);
        const __m128 u = _mm_sub_ps(t, st);
        const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(a, u), b), u), c), u), d);
        // Unaligned, since CreateClipOutput asks for only 4-byte alignment.
        _mm_storeu_ps(output + i, v);
    }
    for (; i < count; ++i)
        output[i] = Evaluate(caches[i], time);
}

float SampleStreamedClipCurve(const StreamedClip& clip, StreamedClipMemory& memory, uint32_t index, float time)
{
    // This advances every streamed curve, so further reads at the same time cost only an
    // evaluation.
    SeekStreamedClip(clip, memory, time);
    return index < memory.m_CurveCount ? Evaluate(memory.m_Caches[index], time) : 0.0f;
}

void FindDenseClipFrames(const DenseClip& clip, float time, const float*& frame0, const float*& frame1,
                         float& fraction)
{
    const float x = (time - clip.m_BeginTime) * clip.m_SampleRate;
    float integral = 0;
    fraction = std::modf(x, &integral);
    const uint32_t frames = WholeDenseFrames(clip);
    if (frames == 0)
    {
        frame0 = frame1 = nullptr;
        return;
    }
    const int64_t last = int64_t(frames) - 1;
    const int64_t i = FrameIndex(integral);
    const int64_t i0 = std::min(std::max<int64_t>(i, 0), last);
    // The indices are 64-bit so that i + 1 cannot overflow after saturation. At 30 samples a
    // second, 0.25 seconds past the begin time is x = 7.5, halfway between frames 7 and 8; if only
    // 8 frames are held, both clamp to 7 and the fraction has no effect.
    const int64_t i1 = std::min(std::max<int64_t>(i + 1, 0), last);
    const float* samples = clip.m_SampleArray.data();
    frame0 = samples + size_t(i0) * clip.m_CurveCount;
    frame1 = samples + size_t(i1) * clip.m_CurveCount;
}

void SampleDenseClip(const DenseClip& clip, float time, float* output)
{
    const float* frame0;
    const float* frame1;
    float fraction;
    FindDenseClipFrames(clip, time, frame0, frame1, fraction);
    if (frame0 == nullptr)
    {
        std::fill_n(output, clip.m_CurveCount, 0.0f);
        return;
    }
    for (uint32_t c = 0; c < clip.m_CurveCount; ++c)
        output[c] = frame0[c] + (frame1[c] - frame0[c]) * fraction;
}

float SampleDenseClipCurve(const DenseClip& clip, uint32_t index, float time)
{
    const float* frame0;
    const float* frame1;
    float fraction;
    FindDenseClipFrames(clip, time, frame0, frame1, fraction);
    if (frame0 == nullptr || index >= clip.m_CurveCount)
        return 0.0f;
    return frame0[index] + (frame1[index] - frame0[index]) * fraction;
}

void SampleConstantClip(const ConstantClip& clip, uint32_t count, float* output)
{
    const uint32_t held = std::min(count, clip.data.size());
    // An empty array may have a null data pointer, which memcpy must not get even for 0 bytes.
    if (held != 0)
        std::memcpy(output, clip.data.data(), held * sizeof(float));
    std::fill(output + held, output + count, 0.0f);
}

float SampleConstantClipCurve(const ConstantClip& clip, uint32_t index)
{
    return index < clip.data.size() ? clip.data[index] : 0.0f;
}

// The output needs room for all three parts. With 4 streamed, 3 dense and 3 constant curves they
// start at 0, 4 and 7.
void SampleClipValues(const Clip& clip, float time, ClipMemory& memory, ClipOutput& output)
{
    float* out = output.m_Values;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (streamed != 0)
    {
        // The sampler writes the memory's count of values while out advances by the clip's count,
        // so a mismatch would misplace or overwrite values.
        assert(memory.m_StreamedClipCache.m_CurveCount == streamed);
        SampleStreamedClip(clip.m_StreamedClip, memory.m_StreamedClipCache, time, out);
        out += streamed;
    }
    if (clip.m_DenseClip.m_CurveCount != 0)
    {
        SampleDenseClip(clip.m_DenseClip, time, out);
        out += clip.m_DenseClip.m_CurveCount;
    }
    if (memory.m_ConstantCurveCount != 0)
        SampleConstantClip(clip.m_ConstantClip, memory.m_ConstantCurveCount, out);
}

float SampleClipCurve(const Clip& clip, float time, ClipMemory& memory, uint32_t index)
{
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    if (index < streamed)
        return SampleStreamedClipCurve(clip.m_StreamedClip, memory.m_StreamedClipCache, index, time);
    // Neither subtraction can wrap, because the earlier tests returned for smaller indices. With 4
    // streamed and 3 dense curves, index 8 becomes 4 here and then constant 1.
    const uint32_t i = index - streamed;
    if (i < clip.m_DenseClip.m_CurveCount)
        return SampleDenseClipCurve(clip.m_DenseClip, i, time);
    return SampleConstantClipCurve(clip.m_ConstantClip, i - clip.m_DenseClip.m_CurveCount);
}
} // namespace mecanim
