#pragma once
// The general polynomial form of a curve of up to eight segments over 0..1.01, with the integral
// and double integral at each segment's start, for integrating curves that do not fit the fast
// form. Built on demand into temporary storage; never serialized.

#include "Runtime/ParticleSystems/CurveRange.h"
#include "Runtime/ParticleSystems/FastCubicCurve.h"

struct PiecewiseCubicCurve
{
    static constexpr int kMaxSegments = 8;
    static constexpr float kEndTime = 1.01f;

    // Segments needed (key count - 1, one more for a first key not at 0, one for a last not at 1)
    // fit in eight; a curve without keys fits.
    static bool IsCompatible(const AnimationCurve& curve);
    // The curve times scale; callers check IsCompatible first (extra segments are dropped).
    void Build(const AnimationCurve& curve, float scale);

    float Evaluate(float t) const;
    void Integrate();
    void DoubleIntegrate();
    // 1.0 past the last end time.
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    ValueRange FindIntegralRange() const;
    ValueRange FindDoubleIntegralRange() const;

    float SegmentStart(int i) const { return i == 0 ? 0.0f : endTime[i - 1]; }

    CubicSegment segments[kMaxSegments];
    float integralAtStart[kMaxSegments] = {};
    float doubleIntegralAtStart[kMaxSegments] = {};
    float endTime[kMaxSegments] = {};
    int segmentCount = 1;

private:
    void ComputeIntegralStarts();
    // The first segment whose end time is at least t; -1 past the end.
    int FindSegment(float t) const;
};
