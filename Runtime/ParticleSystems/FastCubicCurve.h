#pragma once
// The two-segment cubic form of a curve with at most three keys spanning 0..1: segment 0 answers
// t <= split time (x = t), segment 1 the rest (x = t - split time). The integral forms work on
// copies; a stored fast curve is never integrated in place.

#include "Runtime/ParticleSystems/CurveRange.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"

struct CubicSegment
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    float Evaluate(float x) const { return ((a * x + b) * x + c) * x + d; }
};

struct FastCubicCurve
{
    // Fewer than 2 keys; or 2 or 3 keys with the first within 0.0001 of 0 and the last of 1.
    static bool IsCompatible(const AnimationCurve& curve);
    // The fast form of curve times scale; false (and no change) when not compatible.
    bool Build(const AnimationCurve& curve, float scale);
    // Gives curve two keys (0, value) and (1, value) with zero slopes and builds this from it.
    void SetConstant(AnimationCurve& curve, float value);

    // Segment 0 for t <= split time, else segment 1 at t - split time; chosen without a branch,
    // since particle ages fall on either side at random.
    float Evaluate(float t) const
    {
        const int second = !(t <= splitTime);
        const float x = t - splitTime * float(second); // t - 0 is exactly t
        return segments[second].Evaluate(x);
    }

    // Turns the plain coefficients into those of the integral.
    void Integrate();
    // Turns the plain coefficients into those of the double integral (stores the split integral).
    void DoubleIntegrate();
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;
    // Of an integrated curve over 0..1, starting from (0, 0).
    ValueRange FindIntegralRange() const;
    // Of a double-integrated curve: 20 samples at 0.05, 0.10, ..., starting from (0, 0).
    ValueRange FindDoubleIntegralRange() const;

    CubicSegment segments[2];
    float splitTime = 1.0f;
    float integralAtSplit = 0.0f;
};

// The segment of keys (lhs, rhs) as a cubic in x = t - key lhs's time.
CubicSegment CurveSegment(const AnimationCurve& curve, int lhs, int rhs);
