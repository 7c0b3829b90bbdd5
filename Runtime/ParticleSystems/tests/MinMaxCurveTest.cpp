/*
 * Tests how MinMaxCurve evaluates in its different states, which curves its fast and piecewise
 * forms accept, and what ranges it reports for values, integrals and double integrals. Small
 * helpers build an AnimationCurve, put it into a MinMaxCurve and store the result of BuildCurves
 * in optimized, which later decides between the fast form and the general path. Seeded random
 * curves then compare both forms with the source curve and with each other. SolveCubic is tested
 * directly at the end, because the tight value ranges rest on finding the extremes by root.
 */
#include "Runtime/ParticleSystems/MinMaxCurve.h"

#include "Runtime/ParticleSystems/CurveRange.h"
#include "Runtime/ParticleSystems/FastCubicCurve.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/ParticleSystems/PiecewiseCubicCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
// Writes the keys straight into the curve's array in the order given, so even a NaN time goes in
// as it stands. Because this goes around AddKey, the cache has to be invalidated by hand before
// the curve is evaluated.
AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    const std::vector<Keyframe> list(keys);
    curve.GetKeys().assign(list.data(), list.data() + list.size());
    curve.InvalidateCache();
    return curve;
}

// Spreads the key times evenly from first to last and cycles the values 0, 1, 2. EvenKeys(5, 0, 1)
// has times 0, 0.25, 0.5, 0.75, 1 and values 0, 1, 2, 0, 1. The count must be at least 2, since
// the step divides by count - 1.
AnimationCurve EvenKeys(int count, float first, float last)
{
    AnimationCurve curve;
    for (int i = 0; i < count; ++i)
        curve.AddKey(Keyframe(first + (last - first) * float(i) / float(count - 1), float(i % 3)));
    return curve;
}

// Sets the max curve, scalar and state before building, because BuildCurves reads the stored
// curves. minCurve keeps its default here, so a test that needs another one must set it and, for
// the fast form, build again.
MinMaxCurve CurveValue(const AnimationCurve& max, float scalar, int16_t state = kMinMaxCurveCurve)
{
    MinMaxCurve value;
    value.maxCurve = max;
    value.scalar = scalar;
    value.minMaxState = state;
    value.optimized = value.BuildCurves(scalar, state);
    return value;
}

struct EvaluateCase
{
    const char* name;
    // A factory rather than a stored value, so that a row's curves are built when the loop reaches
    // it and no state carries over between rows.
    std::function<MinMaxCurve()> make;
    float t;
    // Blend factor between the lower and upper result: 0 gives the minimum, 1 the maximum. It
    // matters just in the states that have two ends.
    float r;
    float expected;
};

TEST(MinMaxCurve, ValuesByState)
{
    const float inf = std::numeric_limits<float>::infinity();
    const EvaluateCase cases[] = {
        {"default constant", [] { return MinMaxCurve(); }, 0.3f, 0.7f, 1.0f},
        {"one key is key times scalar",
         [] { return CurveValue(Curve({Keyframe(0.4f, 3.0f)}), 2.0f); }, 0.9f, 0.0f, 6.0f},
        {"no keys is 0", [] { return CurveValue(AnimationCurve(), 2.0f); }, 0.5f, 1.0f, 0.0f},
        // Segment 0 is the constant 0 (stepped out of its first key), segment 1 starts at 1.
        {"t at the split uses segment 0",
         [=] {
             // The infinite out slope makes the first segment a step that holds 0 up to the key at
             // 0.5. The two segments therefore differ by a full 1 at the split, and picking the
             // wrong one can't pass as rounding.
             return CurveValue(Curve({Keyframe(0.0f, 0.0f, 0.0f, inf), Keyframe(0.5f, 1.0f), Keyframe(1.0f, 1.0f)}), 1.0f);
         },
         0.5f, 1.0f, 0.0f},
        {"just past the split uses segment 1",
         [=] {
             return CurveValue(Curve({Keyframe(0.0f, 0.0f, 0.0f, inf), Keyframe(0.5f, 1.0f), Keyframe(1.0f, 1.0f)}), 1.0f);
         },
         0.5001f, 1.0f, 1.0f},
        {"two constants use first keys only",
         [] {
             MinMaxCurve value;
             // The second key's 5 must not show at t = 0.8. From the first keys the ends are 0.5 *
             // 2 = 1 and 2 * 2 = 4, and halfway between them is 2.5.
             value.minCurve = Curve({Keyframe(0.0f, 0.5f), Keyframe(1.0f, 5.0f)});
             value.maxCurve = Curve({Keyframe(0.0f, 2.0f)});
             value.scalar = 2.0f;
             value.minMaxState = kMinMaxCurveRandomBetweenScalars;
             value.optimized = value.BuildCurves(2.0f, value.minMaxState);
             return value;
         },
         0.8f, 0.5f, 2.5f},
        {"two curves blend min (1 - r) + max r",
         [] {
             MinMaxCurve value = CurveValue(Curve({Keyframe(0.0f, 4.0f), Keyframe(1.0f, 4.0f)}), 1.0f,
                                            kMinMaxCurveRandomBetweenCurves);
             value.minCurve = Curve({Keyframe(0.0f, 2.0f), Keyframe(1.0f, 2.0f)});
             // CurveValue already built the fast curves with the default minCurve, so they are
             // built again after the change. The result is 2 * 0.75 + 4 * 0.25 = 2.5.
             value.optimized = value.BuildCurves(1.0f, value.minMaxState);
             return value;
         },
         0.5f, 0.25f, 2.5f},
        {"a curve off the fast form evaluates through the curve",
         [] { return CurveValue(EvenKeys(5, 0.0f, 1.0f), 2.0f); }, 0.25f, 0.0f, 2.0f},
    };
    for (const EvaluateCase& c : cases)
    {
        MinMaxCurve value = c.make();
        EXPECT_FLOAT_EQ(value.Evaluate(c.t, c.r), c.expected) << c.name;
    }
}

TEST(MinMaxCurve, DefaultIsNotOptimizedUntilRead)
{
    MinMaxCurve value;
    EXPECT_FALSE(value.optimized);
    EXPECT_EQ(value.scalar, 1.0f);
    EXPECT_EQ(value.minMaxState, kMinMaxCurveScalar);
    // The return value is checked but not stored, so optimized stays false even though the fast
    // curves are now filled.
    EXPECT_TRUE(value.BuildCurves(1.0f, kMinMaxCurveScalar));
    EXPECT_EQ(value.fastMaxCurve.Evaluate(0.5f), 1.0f);
    EXPECT_EQ(value.fastMinCurve.Evaluate(0.5f), 1.0f); // state 0: both from maxCurve
    // minCurve has keys of its own and ends at 0, so the flat 1 read from fastMinCurve above can't
    // have come from it.
    EXPECT_EQ(value.minCurve.GetKeyCount(), 2);
    EXPECT_EQ(value.minCurve.GetKey(1).value, 0.0f);
}

TEST(MinMaxCurve, FastAndPiecewiseCompatibility)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        bool fast;
        bool piecewise;
    };
    const Case cases[] = {
        {"2 keys from 0.0002", Curve({Keyframe(0.0002f, 1.0f), Keyframe(1.0f, 2.0f)}), false, true},
        {"2 keys from 0.00005", Curve({Keyframe(0.00005f, 1.0f), Keyframe(1.0f, 2.0f)}), true, true},
        {"2 keys to 0.9998", Curve({Keyframe(0.0f, 1.0f), Keyframe(0.9998f, 2.0f)}), false, true},
        {"NaN time", Curve({Keyframe(std::nanf(""), 1.0f), Keyframe(1.0f, 2.0f)}), false, true},
        {"1 key", Curve({Keyframe(0.5f, 1.0f)}), true, true},
        {"no keys", AnimationCurve(), true, true},
        {"4 keys", EvenKeys(4, 0.0f, 1.0f), false, true},
        {"9 keys over 0..1", EvenKeys(9, 0.0f, 1.0f), false, true},
        {"10 keys over 0..1", EvenKeys(10, 0.0f, 1.0f), false, false},
        {"8 keys over 0.1..0.9", EvenKeys(8, 0.1f, 0.9f), false, false},
        {"7 keys over 0.1..0.9", EvenKeys(7, 0.1f, 0.9f), false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FastCubicCurve::IsCompatible(c.curve), c.fast) << c.name;
        EXPECT_EQ(PiecewiseCubicCurve::IsCompatible(c.curve), c.piecewise) << c.name;
    }

    // A failed fast build leaves the value not optimized and its fast curves as they were.
    MinMaxCurve value = CurveValue(EvenKeys(4, 0.0f, 1.0f), 3.0f);
    EXPECT_FALSE(value.optimized);
    EXPECT_EQ(value.fastMaxCurve.Evaluate(0.5f), 1.0f);

    // Two curves: both must fit the piecewise form.
    MinMaxCurve both = CurveValue(EvenKeys(3, 0.0f, 1.0f), 1.0f, kMinMaxCurveRandomBetweenCurves);
    // No rebuild is needed after this, since IsPiecewiseCompatible looks at the source curves and
    // the state. With ten keys the lower curve is too long; once the state uses maxCurve alone,
    // its length no longer counts.
    both.minCurve = EvenKeys(10, 0.0f, 1.0f);
    EXPECT_FALSE(both.IsPiecewiseCompatible());
    both.minMaxState = kMinMaxCurveCurve;
    EXPECT_TRUE(both.IsPiecewiseCompatible());
}

// Keys with random values and slopes at 0, (a middle time,) 1.
AnimationCurve RandomCurve(ParticleRandom& random, bool threeKeys)
{
    auto value = [&] { return random.NextFloat() * 2.0f - 1.0f; };
    auto slope = [&] { return random.NextFloat() * 4.0f - 2.0f; };
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, value(), slope(), slope()));
    if (threeKeys)
        curve.AddKey(Keyframe(0.1f + 0.8f * random.NextFloat(), value(), slope(), slope()));
    curve.AddKey(Keyframe(1.0f, value(), slope(), slope()));
    return curve;
}

TEST(MinMaxCurve, FastFormEqualsTheCurveOnRandomCurves)
{
    ParticleRandom random(99);
    for (int n = 0; n < 200; ++n)
    {
        // Odd rounds use three keys and even rounds two, so the fast form is tested both with and
        // without an inner split.
        AnimationCurve curve = RandomCurve(random, n % 2 == 1);
        const float scalar = 1.5f;
        MinMaxCurve value = CurveValue(curve, scalar);
        // Without this check a failed build would go unnoticed: Evaluate would fall back to the
        // curve and the comparison below would test the curve against itself.
        ASSERT_TRUE(value.optimized);
        for (int i = 0; i <= 100; ++i)
        {
            const float t = float(i) / 100.0f;
            ASSERT_NEAR(value.Evaluate(t, 1.0f), scalar * curve.Evaluate(t), 1e-5f) << n << " t " << t;
        }
    }
}

TEST(MinMaxCurve, ValueRangeCoversTheCurveTimesScalar)
{
    ParticleRandom random(5);
    for (int n = 0; n < 50; ++n)
    {
        AnimationCurve curve = RandomCurve(random, true);
        MinMaxCurve value = CurveValue(curve, 2.0f);
        const ValueRange range = value.GetValueRange();
        // Starting from the infinities lets the first sample set both bounds.
        float lo = std::numeric_limits<float>::infinity();
        float hi = -lo;
        for (int i = 0; i <= 1000; ++i)
        {
            const float v = 2.0f * curve.Evaluate(float(i) / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The extremes come from the roots, so the range holds every sample and is tight.
        EXPECT_LE(range.min, lo + 1e-5f) << n;
        EXPECT_GE(range.max, hi - 1e-5f) << n;
        // Looser than the two checks above because the samples are 0.001 apart and can miss the
        // true extreme, which the reported range does contain.
        EXPECT_NEAR(range.min, lo, 1e-2f) << n;
        EXPECT_NEAR(range.max, hi, 1e-2f) << n;
    }
    // State 0 takes its range from maxCurve too.
    MinMaxCurve constant;
    // The scalar changes without a call to BuildCurves, so GetValueRange has to take it into
    // account itself: 1 * 3 = 3.
    constant.scalar = 3.0f;
    const ValueRange range = constant.GetValueRange();
    EXPECT_EQ(range.min, 3.0f);
    EXPECT_EQ(range.max, 3.0f);
}

TEST(MinMaxCurve, IntegralRangesOfConstants)
{
    // The integral of a constant c runs from 0 at time 0 to c at time 1, so 0 is always one end of
    // the range: 2.5 gives 0 to 2.5 and -1.5 gives -1.5 to 0.
    for (float c : {2.5f, -1.5f})
    {
        MinMaxCurve value = CurveValue(Curve({Keyframe(0.0f, c), Keyframe(1.0f, c)}), 1.0f);
        ASSERT_TRUE(value.optimized);
        const ValueRange integral = value.GetIntegralRange();
        EXPECT_FLOAT_EQ(integral.min, std::min(0.0f, c)) << c;
        EXPECT_FLOAT_EQ(integral.max, std::max(0.0f, c)) << c;
    }

    // Twenty float additions of 0.05 end just past 1, so the sampled double integral of c ends
    // just above c / 2.
    float t = 0.05f;
    for (int i = 1; i < 20; ++i)
        t += 0.05f;
    // Pins the rounding that the strict comparison below depends on. The double integral is 2 t^2
    // for c = 4, about 2.0000005 at this t: above 2, but well under 2.00002.
    EXPECT_EQ(t, 1.0000001f);
    const float c = 4.0f;
    MinMaxCurve value = CurveValue(Curve({Keyframe(0.0f, c), Keyframe(1.0f, c)}), 1.0f);
    const ValueRange twice = value.GetDoubleIntegralRange();
    EXPECT_EQ(twice.min, 0.0f);
    EXPECT_GT(twice.max, c / 2.0f);
    EXPECT_LT(twice.max, c / 2.0f * 1.00001f);

    // Off the fast form the piecewise curve runs to 1.01, so its integral range ends at 1.01 c.
    MinMaxCurve general = CurveValue(
        Curve({Keyframe(0.0f, c), Keyframe(0.3f, c), Keyframe(0.6f, c), Keyframe(1.0f, c)}), 1.0f);
    // Four constant keys have the same shape as two but are too many for the fast form, which
    // forces the general path.
    ASSERT_FALSE(general.optimized);
    const ValueRange generalOnce = general.GetIntegralRange();
    EXPECT_EQ(generalOnce.min, 0.0f);
    EXPECT_NEAR(generalOnce.max, 1.01f * c, 1e-5f);
    const ValueRange generalTwice = general.GetDoubleIntegralRange();
    EXPECT_EQ(generalTwice.min, 0.0f);
    // The double integral range stops at about time 1, unlike the single one. Run to 1.01 it would
    // reach 2 * 1.0201 = 2.0402, far outside this tolerance.
    EXPECT_NEAR(generalTwice.max, c / 2.0f, 1e-4f);
}

TEST(MinMaxCurve, PiecewiseIntegralsAgreeWithTheFastFormAndEndAtOne)
{
    ParticleRandom random(17);
    for (int n = 0; n < 50; ++n)
    {
        const AnimationCurve curve = RandomCurve(random, true);
        FastCubicCurve fast;
        ASSERT_TRUE(fast.Build(curve, 1.5f));
        PiecewiseCubicCurve piecewise;
        piecewise.Build(curve, 1.5f);
        // Integrate and DoubleIntegrate change the object in place, so both forms are copied first
        // and the plain curve stays available for the direct comparison. EvaluateIntegral is read
        // from the copy integrated once, EvaluateDoubleIntegral from the one integrated twice.
        FastCubicCurve fastOnce = fast;
        fastOnce.Integrate();
        FastCubicCurve fastTwice = fast;
        fastTwice.DoubleIntegrate();
        PiecewiseCubicCurve once = piecewise;
        once.Integrate();
        PiecewiseCubicCurve twice = piecewise;
        twice.DoubleIntegrate();
        for (int i = 0; i <= 20; ++i)
        {
            const float time = float(i) / 20.0f;
            ASSERT_NEAR(piecewise.Evaluate(time), fast.Evaluate(time), 1e-5f);
            ASSERT_NEAR(once.EvaluateIntegral(time), fastOnce.EvaluateIntegral(time), 1e-5f) << n << " " << time;
            ASSERT_NEAR(twice.EvaluateDoubleIntegral(time), fastTwice.EvaluateDoubleIntegral(time), 1e-5f)
                << n << " " << time;
        }
        // Past the last end time (1.01) both integrals answer 1.
        EXPECT_EQ(once.EvaluateIntegral(1.02f), 1.0f);
        EXPECT_EQ(twice.EvaluateDoubleIntegral(1.5f), 1.0f);
    }
}

TEST(MinMaxCurve, PiecewiseFormAddsConstantEndSegments)
{
    // Keys at 0.2 and 0.6: a constant lead-in to 0.2, the key segment, a constant tail to 1.01.
    const AnimationCurve curve = Curve({Keyframe(0.2f, 1.0f), Keyframe(0.6f, 3.0f)});
    PiecewiseCubicCurve piecewise;
    // The scalar is built into the segments, so the constant ends evaluate to 1 * 2 = 2 before the
    // first key and 3 * 2 = 6 after the last.
    piecewise.Build(curve, 2.0f);
    ASSERT_EQ(piecewise.segmentCount, 3);
    EXPECT_EQ(piecewise.endTime[0], 0.2f);
    EXPECT_EQ(piecewise.endTime[1], 0.6f);
    EXPECT_EQ(piecewise.endTime[2], 1.01f);
    EXPECT_FLOAT_EQ(piecewise.Evaluate(0.1f), 2.0f);
    EXPECT_FLOAT_EQ(piecewise.Evaluate(0.9f), 6.0f);

    // Its integral range (not optimized: four keys) covers the integral of the curve.
    MinMaxCurve value;
    value.maxCurve = Curve({Keyframe(0.0f, -1.0f), Keyframe(0.3f, -1.0f), Keyframe(0.6f, 1.0f), Keyframe(1.0f, 1.0f)});
    value.minMaxState = kMinMaxCurveCurve;
    value.optimized = value.BuildCurves(1.0f, kMinMaxCurveCurve);
    ASSERT_FALSE(value.optimized);
    const ValueRange integral = value.GetIntegralRange();
    // -0.3 at 0.3, lowest where the curve crosses 0 (0.45: -0.3 - 0.09375), -0.3 again at 0.6
    // and -0.3 + 0.41 at the last end time, 1.01.
    EXPECT_NEAR(integral.min, -0.39375f, 1e-4f);
    EXPECT_NEAR(integral.max, 0.11f, 1e-4f);
}

// Coefficients go from the cubic term down to the constant, and the return value says how many
// entries of roots are valid. The order of the roots is not part of the contract, so the tests
// sort them or take the larger one.
TEST(SolveCubic, RootsAndDegenerateEquations)
{
    float roots[3];
    ASSERT_EQ(SolveCubic(1.0, -6.0, 11.0, -6.0, roots), 3);
    std::sort(roots, roots + 3);
    EXPECT_NEAR(roots[0], 1.0f, 1e-4f);
    EXPECT_NEAR(roots[1], 2.0f, 1e-4f);
    EXPECT_NEAR(roots[2], 3.0f, 1e-4f);

    EXPECT_EQ(SolveCubic(0.0, 0.0, 0.0, 5.0, roots), 0);
    ASSERT_EQ(SolveCubic(0.0, 0.0, 2.0, -4.0, roots), 1);
    EXPECT_FLOAT_EQ(roots[0], 2.0f);
    EXPECT_EQ(SolveCubic(0.0, 1.0, 0.0, 1.0, roots), 0); // x^2 + 1
    ASSERT_EQ(SolveCubic(0.0, 1.0, 0.0, -4.0, roots), 2);
    EXPECT_FLOAT_EQ(std::max(roots[0], roots[1]), 2.0f);

    // One real root: x^3 + x + 10 = (x + 2)(x^2 - 2x + 5).
    ASSERT_EQ(SolveCubic(1.0, 0.0, 1.0, 10.0, roots), 1);
    EXPECT_NEAR(roots[0], -2.0f, 1e-4f);

    // A triple root, (x - 1)^3, is found rather than 0 / 0.
    const int n = SolveCubic(1.0, -3.0, 3.0, -1.0, roots);
    // Rounding may report the repeated root more than once, so the test asks for at least one root
    // and checks the first.
    ASSERT_GE(n, 1);
    EXPECT_NEAR(roots[0], 1.0f, 1e-4f);
}
} // namespace
