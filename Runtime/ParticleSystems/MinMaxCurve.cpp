/*
 * Turns a stored scalar, two key-frame curves and a state into single values, value ranges and
 * integral ranges. A read ends with BuildCurves, whose result, kept in `optimized`, decides
 * whether later calls use the fast curves or go back to the key frames. The fast curves have the
 * scalar multiplied in, while the key-frame paths multiply by it themselves, so a change to the
 * scalar, a curve or the state needs BuildCurves again. Integral ranges are worked out on
 * temporary curves, which leaves the stored ones fit for evaluation.
 */
#include "Runtime/ParticleSystems/MinMaxCurve.h"

#include "Runtime/ParticleSystems/PiecewiseCubicCurve.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>

namespace
{
float FirstKeyValue(const AnimationCurve& curve)
{
    // A curve read without keys has no first value: it counts as 0, as its fast form does.
    return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
}

// The first key's value, then every segment's extremes and end value.
void GrowRangeByCurve(ValueRange& range, const AnimationCurve& curve)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return;
    GrowRange(range, curve.GetKey(0).value);
    for (int k = 0; k + 1 < count; ++k)
    {
        // The polynomial runs on the time since key k, so inner extremes are roots of 3a t^2 + 2b
        // t + c. With a = -2, b = 3, c = 0 over one second the roots are 0 and 1; the 1 is dropped
        // below as not before the end, and the end value covers it.
        const CubicSegment s = CurveSegment(curve, k, k + 1);
        const float start = curve.GetKey(k).time;
        const float end = curve.GetKey(k + 1).time;
        const float a3 = 3.0f * s.a;
        const float b2 = 2.0f * s.b;
        float roots[2];
        int n = 0;
        // With almost no cubic term the quadratic formula would divide by nearly zero, so the
        // derivative is solved as a line. If that is flat too, the segment is straight and its
        // extremes are its ends.
        if (std::fabs(a3) < 0.00001f)
        {
            if (std::fabs(b2) > 0.00001f)
                roots[n++] = -s.c / b2;
        }
        else
        {
            const float discriminant = b2 * b2 - 4.0f * a3 * s.c;
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                roots[n++] = (root - b2) * (0.5f / a3);
                roots[n++] = (-root - b2) * (0.5f / a3);
            }
        }
        for (int i = 0; i < n; ++i)
            if (roots[i] >= 0.0f && start + roots[i] < end)
                GrowRange(range, s.Evaluate(roots[i]));
        // The start needs no call of its own: it is the first key's value or the end of the
        // segment before.
        GrowRange(range, s.Evaluate(end - start));
    }
}

ValueRange Combine(const ValueRange& a, const ValueRange& b)
{
    return {a.min < b.min ? a.min : b.min, a.max > b.max ? a.max : b.max};
}
} // namespace

MinMaxCurve::MinMaxCurve()
{
    // `optimized` stays false here, so a curve state set by code evaluates from the key frames
    // until a result of BuildCurves is stored.
    fastMaxCurve.SetConstant(maxCurve, 1.0f);
    fastMinCurve.SetConstant(minCurve, 0.0f);
}

template <class TransferFunction> void MinMaxCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar, "scalar");
    transfer.Transfer(maxCurve, "maxCurve");
    transfer.Transfer(minCurve, "minCurve");
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    // Neither the fast curves nor `optimized` is transferred, so both are derived again from what
    // was just read.
    if (transfer.IsReading())
        optimized = BuildCurves(scalar, minMaxState);
}
INSTANTIATE_TEMPLATE_TRANSFER(MinMaxCurve)

bool MinMaxCurve::BuildCurves(float scalarValue, int state)
{
    // On failure the min fast curve keeps its previous content, so the pair may be evaluated only
    // after a true result. The result is just returned; Transfer is what stores it.
    if (!fastMaxCurve.Build(maxCurve, scalarValue))
        return false;
    // In states 0 and 1 both fast curves come from maxCurve, so the blend gives the same value for
    // any r and needs no extra branch: 3 and 3 at r = 0.25 give 2.25 + 0.75 = 3.
    return fastMinCurve.Build(UsesMinCurve(state) ? minCurve : maxCurve, scalarValue);
}

// State 3 keeps its two constants in the first keys. With scalar 10, first keys 0.2 and 0.6 and r
// = 0.25 the result is 1.5 + 1.5 = 3.
float MinMaxCurve::EvaluateScalars(float r) const
{
    return scalar * FirstKeyValue(minCurve) * (1.0f - r) + scalar * FirstKeyValue(maxCurve) * r;
}

// Evaluate comes here once states 0 and 3 and the fast form are ruled out, which leaves one curve
// or a blend of two.
float MinMaxCurve::EvaluateCurves(float t, float r)
{
    const float v = scalar * maxCurve.Evaluate(t);
    if (minMaxState == kMinMaxCurveRandomBetweenCurves)
        return (scalar * minCurve.Evaluate(t)) * (1.0f - r) + v * r;
    return v;
}

float MinMaxCurve::EvaluateBlendingCurves(float t, float r)
{
    if (minMaxState == kMinMaxCurveScalar)
        return scalar;
    if (optimized)
        return fastMinCurve.Evaluate(t) * (1.0f - r) + fastMaxCurve.Evaluate(t) * r;
    const float v = scalar * maxCurve.Evaluate(t);
    if (minMaxState == kMinMaxCurveRandomBetweenCurves)
        return (scalar * minCurve.Evaluate(t)) * (1.0f - r) + v * r;
    return v;
}

ValueRange MinMaxCurve::GetValueRange() const
{
    ValueRange range = EmptyValueRange();
    GrowRangeByCurve(range, maxCurve);
    if (UsesMinCurve(minMaxState))
        GrowRangeByCurve(range, minCurve);
    return {range.min * scalar, range.max * scalar};
}

bool MinMaxCurve::IsPiecewiseCompatible() const
{
    if (UsesMinCurve(minMaxState))
        return PiecewiseCubicCurve::IsCompatible(maxCurve) && PiecewiseCubicCurve::IsCompatible(minCurve);
    return PiecewiseCubicCurve::IsCompatible(maxCurve);
}

ValueRange MinMaxCurve::GetIntegralRange() const
{
    if (optimized)
    {
        // Integrate changes a curve in place, so it runs on copies; the members must keep giving
        // values, not integrals.
        FastCubicCurve maxCopy = fastMaxCurve;
        FastCubicCurve minCopy = fastMinCurve;
        maxCopy.Integrate();
        minCopy.Integrate();
        return Combine(maxCopy.FindIntegralRange(), minCopy.FindIntegralRange());
    }
    PiecewiseCubicCurve maxPiecewise;
    PiecewiseCubicCurve minPiecewise;
    // The scalar goes in while building, so the resulting range is not multiplied by it again,
    // unlike in GetValueRange.
    BuildPiecewiseCurves(maxPiecewise, minPiecewise, scalar, minMaxState);
    maxPiecewise.Integrate();
    minPiecewise.Integrate();
    return Combine(maxPiecewise.FindIntegralRange(), minPiecewise.FindIntegralRange());
}

ValueRange MinMaxCurve::GetDoubleIntegralRange() const
{
    if (optimized)
    {
        FastCubicCurve maxCopy = fastMaxCurve;
        FastCubicCurve minCopy = fastMinCurve;
        maxCopy.DoubleIntegrate();
        minCopy.DoubleIntegrate();
        return Combine(maxCopy.FindDoubleIntegralRange(), minCopy.FindDoubleIntegralRange());
    }
    PiecewiseCubicCurve maxPiecewise;
    PiecewiseCubicCurve minPiecewise;
    BuildPiecewiseCurves(maxPiecewise, minPiecewise, scalar, minMaxState);
    maxPiecewise.DoubleIntegrate();
    minPiecewise.DoubleIntegrate();
    return Combine(maxPiecewise.FindDoubleIntegralRange(), minPiecewise.FindDoubleIntegralRange());
}

// Picks the source of the min curve as BuildCurves does, so in states 0 and 1 both outputs are the
// same curve and combining their ranges changes nothing.
void MinMaxCurve::BuildPiecewiseCurves(PiecewiseCubicCurve& outMax, PiecewiseCubicCurve& outMin, float scalarValue,
                                       int state) const
{
    outMax.Build(maxCurve, scalarValue);
    outMin.Build(UsesMinCurve(state) ? minCurve : maxCurve, scalarValue);
}
