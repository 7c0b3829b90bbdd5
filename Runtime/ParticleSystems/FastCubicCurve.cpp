/*
 * Turns an animation curve of up to three keys into two cubics and evaluates their single and
 * double integrals over 0 to 1. Build fills the plain coefficients; Integrate or DoubleIntegrate
 * then rewrites them in place, once, for the matching evaluation and range methods. Both start
 * from plain coefficients, so one must not follow the other without a new Build.
 */
#include "Runtime/ParticleSystems/FastCubicCurve.h"

#include <cmath>

namespace
{
constexpr float kTimeTolerance = 0.0001f;

// Adds the integral's extremes in [start, end) and its value at end.
void GrowByIntegratedSegment(ValueRange& range, const CubicSegment& s, float start, float end,
                             const FastCubicCurve& curve)
{
    float roots[3];
    // The integral is x (a x^3 + b x^2 + c x + d), so this is its derivative. For the plain curve
    // 1 - 2x, c is -1 after Integrate, the root is 0.5 and the integral there 0.25.
    const int n = SolveCubic(double(4.0f * s.a), double(3.0f * s.b), double(2.0f * s.c), double(s.d), roots);
    for (int i = 0; i < n; ++i)
    {
        const float time = start + roots[i];
        // Roots count from the segment's start and may lie outside it; the end itself is added
        // below.
        if (time < start || time >= end)
            continue;
        GrowRange(range, curve.EvaluateIntegral(time));
    }
    GrowRange(range, curve.EvaluateIntegral(end));
}
} // namespace

CubicSegment CurveSegment(const AnimationCurve& curve, int lhs, int rhs)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, lhs, rhs, 0.0f);
    CubicSegment segment;
    segment.a = cache.coeff[0];
    segment.b = cache.coeff[1];
    segment.c = cache.coeff[2];
    segment.d = cache.coeff[3];
    return segment;
}

bool FastCubicCurve::IsCompatible(const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    // With no key or one key the curve is constant, so key times do not matter.
    if (count < 2)
        return true;
    if (count > 3)
        return false;
    // Written so that a NaN time fails.
    return std::fabs(curve.GetKey(0).time) <= kTimeTolerance &&
           std::fabs(curve.GetKey(count - 1).time - 1.0f) <= kTimeTolerance;
}

bool FastCubicCurve::Build(const AnimationCurve& curve, float scale)
{
    if (!IsCompatible(curve))
        return false;
    segments[0] = CubicSegment();
    segments[1] = CubicSegment();
    splitTime = 1.0f;
    const int count = curve.GetKeyCount();
    if (count == 0)
        return true;
    if (count == 1)
    {
        segments[0].d = curve.GetKey(0).value * scale;
        segments[1].d = segments[0].d;
        return true;
    }
    // Three keys split at the middle key's time. Two keys leave the split at 1, with segment 1 a
    // copy of segment 0.
    float segmentTime[2] = {1.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        if (i + 1 < count)
        {
            segments[i] = CurveSegment(curve, i, i + 1);
            segmentTime[i] = curve.GetKey(i).time;
        }
        else
        {
            segments[i] = segments[0];
            segmentTime[i] = 1.0f;
        }
    }
    splitTime = segmentTime[1];
    for (CubicSegment& s : segments)
    {
        // Scaled after the copy above, so each segment is scaled once.
        s.a *= scale;
        s.b *= scale;
        s.c *= scale;
        s.d *= scale;
    }
    return true;
}

void FastCubicCurve::SetConstant(AnimationCurve& curve, float value)
{
    const Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.GetKeys().assign(keys, keys + 2);
    // The keys were changed directly, so the curve's cache is dropped before Build reads it.
    curve.InvalidateCache();
    Build(curve, 1.0f);
}

void FastCubicCurve::Integrate()
{
    for (CubicSegment& s : segments)
    {
        // One factor x is left out and supplied by EvaluateIntegral, which is why d stays as it
        // is.
        s.a *= 0.25f;
        s.b /= 3.0f;
        s.c *= 0.5f;
    }
}

void FastCubicCurve::DoubleIntegrate()
{
    const CubicSegment& s0 = segments[0];
    const float T = splitTime;
    // Needs the plain coefficients, so it must come before the loop that changes them.
    integralAtSplit = T * (s0.d + T * (s0.c * 0.5f + T * (s0.b / 3.0f + T * s0.a * 0.25f)));
    for (CubicSegment& s : segments)
    {
        s.a /= 20.0f;
        s.b /= 12.0f;
        s.c /= 6.0f;
        s.d *= 0.5f;
    }
}

float FastCubicCurve::EvaluateIntegral(float t) const
{
    const float t1 = t < splitTime ? t : splitTime;
    const float rest = t - splitTime;
    const float t2 = rest > 0.0f ? rest : 0.0f;
    return t1 * segments[0].Evaluate(t1) + t2 * segments[1].Evaluate(t2);
}

float FastCubicCurve::EvaluateDoubleIntegral(float t) const
{
    const float t1 = t < splitTime ? t : splitTime;
    const float rest = t - splitTime;
    const float t2 = rest > 0.0f ? rest : 0.0f;
    // The last term carries the first integral past the split. For a constant 1 split at 0.5, t =
    // 1 gives 0.125 + 0.125 + 0.25 = 0.5.
    return t1 * t1 * segments[0].Evaluate(t1) + t2 * t2 * segments[1].Evaluate(t2) + t2 * integralAtSplit;
}

ValueRange FastCubicCurve::FindIntegralRange() const
{
    ValueRange range = {0.0f, 0.0f};
    GrowByIntegratedSegment(range, segments[0], 0.0f, splitTime, *this);
    GrowByIntegratedSegment(range, segments[1], splitTime, 1.0f, *this);
    return range;
}

ValueRange FastCubicCurve::FindDoubleIntegralRange() const
{
    ValueRange range = {0.0f, 0.0f};
    float t = 0.05f;
    for (int i = 0; i < 20; ++i)
    {
        GrowRange(range, EvaluateDoubleIntegral(t));
        t += 0.05f;
    }
    return range;
}
