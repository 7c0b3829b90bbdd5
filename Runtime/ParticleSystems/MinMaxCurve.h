#pragma once
// Every animatable particle number: a constant, a curve, or two of either blended by a
// per-particle random factor, chosen by the state. Reading one builds its fast two-segment forms
// (scaled by `scalar`), which the modules' particle loops evaluate instead of the curves.

#include "Runtime/ParticleSystems/CurveRange.h"
#include "Runtime/ParticleSystems/FastCubicCurve.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"

#include <cstdint>

struct PiecewiseCubicCurve;

enum MinMaxCurveState : int16_t
{
    kMinMaxCurveScalar = 0,
    kMinMaxCurveCurve = 1,
    kMinMaxCurveRandomBetweenCurves = 2,
    kMinMaxCurveRandomBetweenScalars = 3,
};

class MinMaxCurve
{
public:
    // Scalar 1, state 0, not optimized; maxCurve the constant 1, minCurve the constant 0.
    MinMaxCurve();

    static const char* GetTypeString() { return "MinMaxCurve"; }
    // "scalar", "maxCurve", "minCurve", "minMaxState", aligned; every read ends with BuildCurves.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Rebuilds both fast curves scaled by scalar (the min one from minCurve in states 2 and 3,
    // else from maxCurve); true when both fit the fast form.
    bool BuildCurves(float scalarValue, int state);

    // The value at normalized time t with random blend r (min (1 - r) + max r). Inline: the
    // modules call it per particle; only a value off the fast form leaves the header.
    float Evaluate(float t, float r)
    {
        if (minMaxState == kMinMaxCurveScalar)
            return scalar;
        if (minMaxState == kMinMaxCurveRandomBetweenScalars)
            return EvaluateScalars(r);
        if (optimized)
            return fastMinCurve.Evaluate(t) * (1.0f - r) + fastMaxCurve.Evaluate(t) * r;
        return EvaluateCurves(t, r);
    }
    // The over-lifetime form: states 2 and 3 blend the curves alike; a state 3 that is not
    // optimized gives scalar maxCurve(t).
    float EvaluateBlendingCurves(float t, float r);
    // The curves' value range, times scalar.
    ValueRange GetValueRange() const;
    // Both curves (one in states 0 and 1) fit in eight polynomial segments.
    bool IsPiecewiseCompatible() const;
    // Over t in 0..1, of the integral and of the double integral of both curves.
    ValueRange GetIntegralRange() const;
    ValueRange GetDoubleIntegralRange() const;
    void BuildPiecewiseCurves(PiecewiseCubicCurve& outMax, PiecewiseCubicCurve& outMin, float scalarValue,
                              int state) const;

    // The parts of Evaluate outside the fast form: state 3, and the curves evaluated directly.
    float EvaluateScalars(float r) const;
    float EvaluateCurves(float t, float r);

    static bool UsesMinCurve(int state) { return (state & ~1) == kMinMaxCurveRandomBetweenCurves; }

    FastCubicCurve fastMaxCurve;
    FastCubicCurve fastMinCurve;
    float scalar = 1.0f;
    int16_t minMaxState = kMinMaxCurveScalar;
    bool optimized = false;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;
};
