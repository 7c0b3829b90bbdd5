/*
 * Evaluates keyframed float, vector and quaternion curves by turning the segment around the asked
 * time into a cubic and reusing it while later times stay inside. On a miss, Evaluate and
 * EvaluateClamp find the surrounding keys with FindIndexForSampling, fill their own cache and read
 * the answer from it; ping-pong goes through WrapTime and EvaluateWithoutCache instead. The search
 * needs keys sorted by time. A cached cubic knows nothing of later edits, so a change to keys or
 * wrap modes needs InvalidateCache before the next evaluation.
 */
#include "Runtime/PlatformServices/Math/AnimationCurve.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The shortest segment the coefficients divide by: keys closer than this still give finite cubics.
constexpr float kMinSegmentLength = 0.0001f;

// Per-component access, so one body serves the scalar, Vector3 and quaternion curves with the
// same arithmetic in the same order.
template <typename T> struct CurveValue;

template <> struct CurveValue<float>
{
    static constexpr int kComponents = 1;
    // A stepped slope holds each component on its own.
    static constexpr bool kStepAllComponents = false;
    static float& Get(float& v, int) { return v; }
    static float Get(const float& v, int) { return v; }
};

template <> struct CurveValue<Vector3f>
{
    static constexpr int kComponents = 3;
    static constexpr bool kStepAllComponents = false;
    static float& Get(Vector3f& v, int i) { return v[i]; }
    static float Get(const Vector3f& v, int i) { return v[i]; }
};

template <> struct CurveValue<Quaternionf>
{
    static constexpr int kComponents = 4;
    // A rotation is held whole: stepping some components would leave a meaningless quaternion.
    static constexpr bool kStepAllComponents = true;
    static float& Get(Quaternionf& v, int i) { return v[i]; }
    static float Get(const Quaternionf& v, int i) { return v[i]; }
};

// One infinite slope on either side is enough to hold the left value; used in the cubic it would
// give infinities or NaN.
bool IsSteppedSlope(float outSlope, float inSlope)
{
    // Exactly +infinity; -infinity and NaN are ordinary (if useless) slopes.
    return outSlope == kInfinity || inSlope == kInfinity;
}

template <typename T> bool AnyComponentStepped(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs)
{
    using V = CurveValue<T>;
    for (int c = 0; c < V::kComponents; ++c)
        if (IsSteppedSlope(V::Get(lhs.outSlope, c), V::Get(rhs.inSlope, c)))
            return true;
    return false;
}

// Horner form of the cubic; at u = 0 it gives coeff[3], the left key's value. A quaternion result
// is not normalized here.
template <typename T> T EvaluateCache(const typename AnimationCurveTpl<T>::Cache& cache, float time)
{
    using V = CurveValue<T>;
    const float u = time - cache.time;
    T result;
    for (int c = 0; c < V::kComponents; ++c)
    {
        const float a = V::Get(cache.coeff[0], c);
        const float b = V::Get(cache.coeff[1], c);
        const float cc = V::Get(cache.coeff[2], c);
        const float d = V::Get(cache.coeff[3], c);
        V::Get(result, c) = ((a * u + b) * u + cc) * u + d;
    }
    return result;
}

// A flat cubic: with a, b and c zero, times in [time, timeEnd) give value. The index is left alone
// and goes on serving as a search hint.
template <typename T>
void SetConstantCache(typename AnimationCurveTpl<T>::Cache& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = T();
    cache.coeff[1] = T();
    cache.coeff[2] = T();
    cache.coeff[3] = value;
}

// begin + the offset of t into its repetition of [begin, end), limited to [begin, end].
float RepeatTime(float t, float begin, float end)
{
    const float range = end - begin;
    // Begin 1, end 3, t = 6: 5 - 2 * floor(2.5) = 1, so the result is 2. floorf rounds down, so t
    // = 0 also lands on 2. The caller rules out a zero range.
    float w = begin + ((t - begin) - range * floorf((t - begin) / range));
    w = w < begin ? begin : w;
    w = end < w ? end : w;
    return w;
}
} // namespace

template <typename T> AnimationCurveTpl<T>::AnimationCurveTpl() : m_Curve(kMemAnimation) {}

// Moves the start of both caches to +infinity, so no finite time hits them. Evaluate tries its
// cache before it checks for an empty curve, so even removing the last key depends on this.
template <typename T> void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template <typename T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve[m_Curve.size() - 1].time};
}

// Dividing the slopes keeps the curve's shape: with factor 2, a key at time 3 with slope 4 moves
// to 6 with slope 2. An infinite slope stays infinite, and the keys stay sorted only for a
// positive factor.
template <typename T> void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    using V = CurveValue<T>;
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        for (int c = 0; c < V::kComponents; ++c)
        {
            V::Get(key.inSlope, c) /= factor;
            V::Get(key.outSlope, c) /= factor;
        }
    }
    InvalidateCache();
}

template <typename T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();

    // Finds the first key not earlier than the new one: the place of a key with an equal time, if
    // there is one, and otherwise the insert position. Times 0, 1, 3 and a new 2 give lo = 2.
    size_t lo = 0;
    size_t hi = m_Curve.size();
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (m_Curve[mid].time < key.time)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < m_Curve.size() && m_Curve[lo].time == key.time)
        return -1;

    // key may refer to an element of this same array, which the resize and the move below could
    // change.
    const Keyframe copy = key;
    const size_t oldSize = m_Curve.size();
    // A failed growth also returns -1, so that result does not prove the time was taken.
    if (!m_Curve.resize_uninitialized(oldSize + 1))
        return -1;
    Keyframe* keys = m_Curve.data();
    std::memmove(static_cast<void*>(keys + lo + 1), keys + lo, (oldSize - lo) * sizeof(Keyframe));
    keys[lo] = copy;
    return int(lo);
}

template <typename T> void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    InvalidateCache();
    assert(0 <= first && first <= last && size_t(last) <= m_Curve.size());
    Keyframe* keys = m_Curve.data();
    // With 5 keys, removing [1, 3) has a tail of 2: keys 3 and 4 move to positions 1 and 2, and
    // the size becomes 3.
    const size_t tail = m_Curve.size() - size_t(last);
    if (tail)
        std::memmove(static_cast<void*>(keys + first), keys + last, tail * sizeof(Keyframe));
    m_Curve.resize_uninitialized(m_Curve.size() - size_t(last - first));
}

template <typename T> bool AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    InvalidateCache();
    return m_Curve.assign(first, last);
}

// The cache may hold a constant or repeated stretch built under the old mode, so it has to go.
template <typename T> void AnimationCurveTpl<T>::SetPreInfinity(int32_t mode)
{
    m_PreInfinity = mode;
    InvalidateCache();
}

template <typename T> void AnimationCurveTpl<T>::SetPostInfinity(int32_t mode)
{
    m_PostInfinity = mode;
    InvalidateCache();
}

// Gives keys with keys[lhs].time <= time < keys[rhs].time; at the last key both indices are count
// - 1. Callers pass a time not before the first key, since an earlier one would give lhs = -1.
template <typename T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const
{
    const int count = int(m_Curve.size());
    const Keyframe* keys = m_Curve.data();
    const int index = cache.index;

    // Most calls move forward or back by at most a segment or two from the last answer. An index
    // of -1 means no hint; so does one past the keys (a hint left from before keys were replaced).
    if (index >= 0 && index < count)
    {
        if (keys[index].time < time)
        {
            // Tries the hinted segment and the next two. Reaching a later i means that
            // keys[i].time <= time, or the step before would have returned.
            for (int i = index; i < index + 3; ++i)
            {
                if (i + 1 < count && keys[i + 1].time > time)
                {
                    lhs = i;
                    rhs = i + 1 < count - 1 ? i + 1 : count - 1;
                    return;
                }
            }
        }
        else
        {
            for (int i = index; i > index - 3; --i)
            {
                if (i >= 0 && keys[i].time <= time)
                {
                    lhs = i;
                    rhs = i + 1 < count - 1 ? i + 1 : count - 1;
                    return;
                }
            }
        }
    }

    // The first key later than time.
    int lo = 0;
    int hi = count;
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (time < keys[mid].time)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Keys at 0, 1, 2 and time 1 end with lo = 2, so lhs = 1 and rhs = 2. At time 2, lo is 3 and
    // rhs is limited to the last key.
    lhs = lo - 1;
    rhs = lo < count - 1 ? lo : count - 1;
}

// Expands the Hermite segment into powers of u. Keys (0, 0) and (2, 4) with zero slopes give dx =
// 2, dy = 4, k = 0.25, so a = -1 and b = 3; halfway, at u = 1, the value is 2.
template <typename T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    using V = CurveValue<T>;
    const Keyframe& l = m_Curve[size_t(lhs)];
    const Keyframe& r = m_Curve[size_t(rhs)];

    // The offset moves the segment to the repetition being asked for: keys at 1 and 3 with offset
    // 4 answer for [5, 7).
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;
    cache.index = lhs;

    float dx = r.time - l.time;
    // Equal key times, as when lhs == rhs at the last key, would divide by zero. cache.timeEnd
    // still holds the real time, so that cache covers nothing and the next call searches again.
    dx = dx < kMinSegmentLength ? kMinSegmentLength : dx;
    const float k = 1.0f / (dx * dx);
    const bool allStepped = V::kStepAllComponents && AnyComponentStepped(l, r);

    for (int c = 0; c < V::kComponents; ++c)
    {
        const float value = V::Get(l.value, c);
        const float dy = V::Get(r.value, c) - value;
        const float m1 = V::Get(l.outSlope, c);
        const float m2 = V::Get(r.inSlope, c);
        float a = (((m1 * dx + m2 * dx) - dy - dy) * k) / dx;
        float b = (((dy + dy + dy) - m1 * dx - m1 * dx) - m2 * dx) * k;
        float cc = m1;
        if (allStepped || IsSteppedSlope(m1, m2))
        {
            a = 0.0f;
            b = 0.0f;
            cc = 0.0f;
        }
        V::Get(cache.coeff[0], c) = a;
        V::Get(cache.coeff[1], c) = b;
        V::Get(cache.coeff[2], c) = cc;
        V::Get(cache.coeff[3], c) = value;
    }
}

template <typename T> float AnimationCurveTpl<T>::WrapTime(float time) const
{
    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    const float range = end - begin;

    if (time < begin && m_PreInfinity == kCurveWrapClamp)
        return begin;
    if (time > end && m_PostInfinity == kCurveWrapClamp)
        return end;
    if (begin <= time && time <= end)
        return time;
    // Keys that all share one time have nothing to wrap into.
    if (range == 0.0f)
        return begin;

    const int32_t mode = time < begin ? m_PreInfinity : m_PostInfinity;
    float wrapped;
    if (mode == kCurveWrapPingPong)
    {
        // p is the place in a there-and-back trip of length 2 * range, and fabs folds the way
        // back. Keys from 0 to 2, time 3: p = 3 and 2 - |3 - 2| = 1. At time 5, p = 1, which gives
        // 1 again.
        const float p = (time - begin) - (2.0f * range) * floorf((time - begin) / (2.0f * range));
        wrapped = begin + (range - std::fabs(p - range));
    }
    else
        wrapped = begin + ((time - begin) - range * floorf((time - begin) / range));

    wrapped = wrapped < begin ? begin : wrapped;
    wrapped = end < wrapped ? end : wrapped;
    return wrapped;
}

template <typename T> T AnimationCurveTpl<T>::EvaluateWithoutCache(float time) const
{
    using V = CurveValue<T>;
    const size_t count = m_Curve.size();
    if (count == 0)
        return T();
    if (count == 1)
        return m_Curve[0].value;

    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    if (end - begin == 0.0f)
        return time > end && m_PostInfinity == kCurveWrapClamp ? m_Curve[m_Curve.size() - 1].value
                                                               : m_Curve[0].value;

    const float t = WrapTime(time);
    int lhs;
    int rhs;
    FindIndexForSampling(m_Cache, t, lhs, rhs);
    const Keyframe& l = m_Curve[size_t(lhs)];
    const Keyframe& r = m_Curve[size_t(rhs)];
    const bool allStepped = V::kStepAllComponents && AnyComponentStepped(l, r);

    const float dx = r.time - l.time;
    // dx is 0 at the last key, where lhs == rhs; s = 0 then makes h00 1 and the other weights 0,
    // which returns that key's value.
    const float s = dx != 0.0f ? (t - l.time) / dx : 0.0f;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h11 = s3 - s2;

    T result;
    for (int c = 0; c < V::kComponents; ++c)
    {
        const float lv = V::Get(l.value, c);
        const float outSlope = V::Get(l.outSlope, c);
        const float inSlope = V::Get(r.inSlope, c);
        if (allStepped || IsSteppedSlope(outSlope, inSlope))
        {
            V::Get(result, c) = lv;
            continue;
        }
        // Slopes are per time unit, while the weights work on s from 0 to 1, hence the factor dx.
        const float m1 = dx != 0.0f ? outSlope * dx : 0.0f;
        const float m2 = dx != 0.0f ? inSlope * dx : 0.0f;
        V::Get(result, c) = h01 * V::Get(r.value, c) + (h11 * m2 + (h10 * m1 + h00 * lv));
    }
    return result;
}

template <typename T> T AnimationCurveTpl<T>::Evaluate(float time)
{
    const size_t count = m_Curve.size();
    if (count == 1)
        return m_Curve[0].value;
    if (m_Cache.time <= time && time < m_Cache.timeEnd)
        return EvaluateCache<T>(m_Cache, time);
    if (count == 0)
        return T();

    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    int lhs;
    int rhs;

    // The last key's own time counts as past the end, so under repeat it wraps to the first key.
    if (time >= end || time < begin)
    {
        const bool after = time >= end;
        const int32_t mode = after ? m_PostInfinity : m_PreInfinity;
        if (mode == kCurveWrapClamp)
        {
            // For time 5 and a first key at 10 the cache covers [-995, 10), so nearby earlier
            // times hit it too.
            if (after)
                SetConstantCache<T>(m_Cache, end, kInfinity, m_Curve[m_Curve.size() - 1].value);
            else
                SetConstantCache<T>(m_Cache, time - 1000.0f, begin, m_Curve[0].value);
        }
        else if (mode == kCurveWrapRepeat)
        {
            // Keys that all share one time: the first key stands for the whole curve.
            if (end - begin == 0.0f)
                return m_Curve[0].value;
            const float wrapped = RepeatTime(time, begin, end);
            FindIndexForSampling(m_Cache, wrapped, lhs, rhs);
            CalculateCacheData(m_Cache, lhs, rhs, time - wrapped);
        }
        else
            return EvaluateWithoutCache(time);
    }
    else
    {
        FindIndexForSampling(m_Cache, time, lhs, rhs);
        CalculateCacheData(m_Cache, lhs, rhs, 0.0f);
    }
    return EvaluateCache<T>(m_Cache, time);
}

// Keeps a cache apart from Evaluate's, since the two can answer differently for the same time
// outside the keys. The last key's own time goes through the search and gives that key's value.
template <typename T> T AnimationCurveTpl<T>::EvaluateClamp(float time)
{
    const size_t count = m_Curve.size();
    if (count == 1)
        return m_Curve[0].value;
    if (count == 0)
        return T();
    if (m_ClampCache.time <= time && time < m_ClampCache.timeEnd)
        return EvaluateCache<T>(m_ClampCache, time);

    const Keyframe& first = m_Curve[0];
    const Keyframe& last = m_Curve[m_Curve.size() - 1];
    if (last.time < time)
        SetConstantCache<T>(m_ClampCache, last.time, kInfinity, last.value);
    else if (first.time > time)
        SetConstantCache<T>(m_ClampCache, time - 1000.0f, first.time, first.value);
    else
    {
        int lhs;
        int rhs;
        FindIndexForSampling(m_ClampCache, time, lhs, rhs);
        CalculateCacheData(m_ClampCache, lhs, rhs, 0.0f);
    }
    return EvaluateCache<T>(m_ClampCache, time);
}

// The template bodies are in this source file, so a further value type needs its own line here as
// well as a CurveValue specialization.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
