/*
 * Turns an animation curve into a run of cubic segments and integrates them once or twice in
 * place. Build comes first; then Integrate readies EvaluateIntegral and FindIntegralRange, or
 * DoubleIntegrate readies EvaluateDoubleIntegral and FindDoubleIntegralRange. Both integrators
 * overwrite the coefficients, so run just one, once per Build, after which Evaluate no longer
 * gives the curve.
 */
#include "Runtime/ParticleSystems/PiecewiseCubicCurve.h"

#include <cassert>

bool PiecewiseCubicCurve::IsCompatible(const AnimationCurve& curve)
{
    // Eight keys from 0.1 to 0.9 need 7 + 1 + 1 = 9 segments and are refused; from 0 to 1 they
    // need 7 and fit.
    const int count = curve.GetKeyCount();
    if (count == 0)
        return true;
    int segments = count - 1;
    if (curve.GetKey(0).time != 0.0f)
        ++segments;
    if (curve.GetKey(count - 1).time != 1.0f)
        ++segments;
    return segments < kMaxSegments + 1;
}

void PiecewiseCubicCurve::Build(const AnimationCurve& curve, float scale)
{
    *this = PiecewiseCubicCurve();
    segmentCount = 1;
    endTime[0] = kEndTime;
    const int count = curve.GetKeyCount();
    if (count == 0)
        return;
    if (count == 1)
    {
        segments[0].d = curve.GetKey(0).value * scale;
        return;
    }
    int n = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Holds the first key's value from 0 up to that key.
        segments[n].d = curve.GetKey(0).value;
        endTime[n] = curve.GetKey(0).time;
        ++n;
    }
    for (int k = 0; k + 1 < count && n < kMaxSegments; ++k, ++n)
    {
        segments[n] = CurveSegment(curve, k, k + 1);
        endTime[n] = curve.GetKey(k + 1).time;
    }
    if (curve.GetKey(count - 1).time != 1.0f && n < kMaxSegments)
    {
        segments[n] = CubicSegment();
        segments[n].d = curve.GetKey(count - 1).value;
        ++n;
    }
    segmentCount = n;
    // The last segment always runs to 1.01, so times slightly above 1 still find one.
    endTime[n - 1] = kEndTime;
    for (int i = 0; i < n; ++i)
    {
        segments[i].a *= scale;
        segments[i].b *= scale;
        segments[i].c *= scale;
        segments[i].d *= scale;
    }
}

int PiecewiseCubicCurve::FindSegment(float t) const
{
    // A time equal to an end belongs to the earlier segment.
    for (int i = 0; i < segmentCount; ++i)
        if (endTime[i] >= t)
            return i;
    return -1;
}

float PiecewiseCubicCurve::Evaluate(float t) const
{
    const int i = FindSegment(t);
    return i < 0 ? 0.0f : segments[i].Evaluate(t - SegmentStart(i));
}

void PiecewiseCubicCurve::ComputeIntegralStarts()
{
    integralAtStart[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        const CubicSegment& s = segments[i - 1];
        const float L = endTime[i - 1] - SegmentStart(i - 1);
        // The exact integral of the cubic over length L, which needs the original coefficients. A
        // constant 2 over 0..0.5 makes the next start 1.
        integralAtStart[i] = integralAtStart[i - 1] + L * (s.d + L * (s.c * 0.5f + L * (s.b / 3.0f + L * s.a * 0.25f)));
    }
}

void PiecewiseCubicCurve::Integrate()
{
    ComputeIntegralStarts();
    for (int i = 0; i < segmentCount; ++i)
    {
        // With these divisors, x times the segment's value at x is its integral from the segment's
        // start.
        segments[i].a *= 0.25f;
        segments[i].b /= 3.0f;
        segments[i].c *= 0.5f;
    }
}

void PiecewiseCubicCurve::DoubleIntegrate()
{
    ComputeIntegralStarts();
    for (int i = 0; i < segmentCount; ++i)
    {
        // Integrating x^3 twice gives x^5 / 20, and likewise 12, 6 and 2 below; x * x is factored
        // out and multiplied back on evaluation.
        segments[i].a /= 20.0f;
        segments[i].b /= 12.0f;
        segments[i].c /= 6.0f;
        segments[i].d *= 0.5f;
    }
    float sum = 0.0f;
    for (int i = 0; i < segmentCount; ++i)
    {
        doubleIntegralAtStart[i] = sum;
        const float length = endTime[i] - SegmentStart(i);
        // A segment ending before its start adds nothing.
        const float L = length > 0.0f ? length : 0.0f;
        sum += L * integralAtStart[i] + L * L * segments[i].Evaluate(L);
    }
}

float PiecewiseCubicCurve::EvaluateIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    return integralAtStart[i] + x * segments[i].Evaluate(x);
}

float PiecewiseCubicCurve::EvaluateDoubleIntegral(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    return doubleIntegralAtStart[i] + x * integralAtStart[i] + x * x * segments[i].Evaluate(x);
}

ValueRange PiecewiseCubicCurve::FindIntegralRange() const
{
    ValueRange range = {0.0f, 0.0f};
    for (int i = 0; i < segmentCount; ++i)
    {
        const CubicSegment& s = segments[i];
        const float start = SegmentStart(i);
        float roots[3];
        // The factors 4, 3 and 2 undo Integrate, so the roots are the curve's zeros, where its
        // integral can turn. For 1 - 2x the root 0.5 gives the peak 0.25.
        const int n = SolveCubic(double(4.0f * s.a), double(3.0f * s.b), double(2.0f * s.c), double(s.d), roots);
        for (int r = 0; r < n; ++r)
        {
            const float time = start + roots[r];
            if (time < start || time >= endTime[i])
                continue;
            GrowRange(range, EvaluateIntegral(time));
        }
        GrowRange(range, EvaluateIntegral(endTime[i]));
    }
    return range;
}

ValueRange PiecewiseCubicCurve::FindDoubleIntegralRange() const
{
    ValueRange range = {0.0f, 0.0f};
    // Samples twenty times from 0.05 to about 1 instead of solving; time 0 is covered by the
    // initial zero range.
    float t = 0.05f;
    for (int i = 0; i < 20; ++i)
    {
        GrowRange(range, EvaluateDoubleIntegral(t));
        t += 0.05f;
    }
    return range;
}
