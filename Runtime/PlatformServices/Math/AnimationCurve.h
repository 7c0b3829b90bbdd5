#pragma once
// Piecewise cubic Hermite curves: sorted keys with in and out tangents, wrap modes outside the
// key range, and two per-curve caches that keep the current segment as a polynomial. The scalar
// curve serves animation sampling, particles, audio roll-off and scripts; the Vector3 and
// quaternion curves share its design (and its code).

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <limits>
#include <utility>

// Wrap modes of m_PreInfinity and m_PostInfinity; any other value behaves like repeat.
enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
};

template <typename T> struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // arriving at the key, value units per time unit
    T outSlope; // leaving the key

    KeyframeTpl() = default;
    // Both slopes 0.
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue), inSlope(), outSlope() {}
    KeyframeTpl(float inTime, const T& inValue, const T& in, const T& out)
        : time(inTime), value(inValue), inSlope(in), outSlope(out)
    {
    }
};

using Keyframe = KeyframeTpl<float>;
using KeyframeVec3 = KeyframeTpl<Vector3f>;
using KeyframeQuat = KeyframeTpl<Quaternionf>;

template <typename T> class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using KeyframeContainer = dynamic_array<Keyframe>;

    // One segment as value(t) = ((a u + b) u + c) u + d with u = t - time, answering for
    // [time, timeEnd). Invalid: index 0 and time +infinity.
    struct Cache
    {
        int32_t index = 0;
        float time = std::numeric_limits<float>::infinity();
        float timeEnd = 0.0f;
        T coeff[4] = {}; // a, b, c, d

        // Index 0 and time +infinity; timeEnd keeps its value.
        void Invalidate()
        {
            index = 0;
            time = std::numeric_limits<float>::infinity();
        }
    };

    // No keys; clamp before and after.
    AnimationCurveTpl();

    void InvalidateCache();
    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Times times factor, slopes divided by it.
    void ScaleTime(float factor);
    // Inserts in time order; -1 (and no change) when a key already has that time.
    int AddKey(const Keyframe& key);
    // Removes the keys at positions [first, last).
    void RemoveKeys(int first, int last);
    // Replaces all keys (expected sorted by time).
    bool Assign(const Keyframe* first, const Keyframe* last);

    // The value with the wrap modes applied outside the key range.
    T Evaluate(float time);
    // The value with the time clamped to the key range (the wrap modes are not used).
    T EvaluateClamp(float time);

    // The steps of evaluation, exposed for the clip code and for checks.
    void FindIndexForSampling(const Cache& cache, float time, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    float WrapTime(float time) const;
    // Evaluation through the wrap modes that touches no cache (ping-pong takes this path).
    T EvaluateWithoutCache(float time) const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[size_t(index)]; }
    // Direct access for readers and the clip code; call InvalidateCache after changing keys.
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode);
    void SetPostInfinity(int32_t mode);

    const Cache& GetCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

private:
    Cache m_Cache;
    Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;
};

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;
