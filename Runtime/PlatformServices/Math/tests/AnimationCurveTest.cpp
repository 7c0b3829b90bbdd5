/*
 * Checks keyframe curves of floats, vectors and quaternions: how a cubic segment is evaluated, how
 * times outside the keys are wrapped or clamped, and how edits keep the keys sorted. Evaluate and
 * EvaluateClamp remember the last segment in separate caches, so many tests sample a curve, change
 * it and sample again. A curve freshly built from the same keys, or the uncached evaluation,
 * serves as the reference. Code that writes keys directly through GetKeys must call
 * InvalidateCache before the next evaluation.
 */
#include "Runtime/PlatformServices/Math/AnimationCurve.h"

#include "Runtime/PlatformServices/Math/tests/MathTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using MathTest::kInf;

// AddKey returns the new index, or -1 for a time already taken, so a repeated time in the list is
// reported here as a test failure. The curve is still built from the remaining keys.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kCurveWrapClamp,
                         int post = kCurveWrapClamp)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        EXPECT_GE(curve.AddKey(k), 0);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// The smooth step from (0, 0) to (1, 1) with flat tangents.
AnimationCurve SmoothStep(int mode)
{
    // With zero slopes the segment is 3t^2 - 2t^3: 0.25 gives 0.1875 - 0.03125 = 0.15625, and 0.75
    // gives 0.84375.
    return MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(1.0f, 1.0f)}, mode, mode);
}

// Compares representations, so 0 and -0 differ and identical NaNs match, which == would not do.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

struct WrapCase
{
    int mode;
    float time;
    float expected;
};

class AnimationCurveWrapTest : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(AnimationCurveWrapTest, EvaluatesTheSmoothStepUnderEachWrapMode)
{
    const WrapCase& c = GetParam();
    AnimationCurve curve = SmoothStep(c.mode);
    EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.expected) << "mode " << c.mode << " at " << c.time;
    // Again, now through whatever the first call cached.
    EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.expected) << "cached, mode " << c.mode << " at " << c.time;
}

INSTANTIATE_TEST_SUITE_P(
    SmoothStep, AnimationCurveWrapTest,
    ::testing::Values(WrapCase{kCurveWrapClamp, 0.5f, 0.5f}, WrapCase{kCurveWrapClamp, 1.25f, 1.0f},
                      WrapCase{kCurveWrapClamp, -0.25f, 0.0f}, WrapCase{kCurveWrapClamp, 1.0f, 1.0f},
                      WrapCase{kCurveWrapRepeat, 1.25f, 0.15625f},
                      WrapCase{kCurveWrapRepeat, -0.25f, 0.84375f}, WrapCase{kCurveWrapRepeat, 1.0f, 0.0f},
                      WrapCase{kCurveWrapRepeat, 3.0f, 0.0f}, WrapCase{kCurveWrapPingPong, 1.25f, 0.84375f},
                      WrapCase{kCurveWrapPingPong, -0.25f, 0.15625f},
                      WrapCase{kCurveWrapPingPong, 2.5f, 0.5f}, WrapCase{kCurveWrapPingPong, 3.0f, 1.0f},
                      // Unknown modes repeat.
                      WrapCase{7, 1.25f, 0.15625f}, WrapCase{-3, -0.25f, 0.84375f}));

TEST(AnimationCurveTest, RepeatExactlyAtTheEndWrapsToTheStart)
{
    AnimationCurve curve = SmoothStep(kCurveWrapRepeat);
    // The repeat range excludes its end: time 1 already belongs to the next pass, so the last
    // key's value 1 is not returned there.
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 0.0f);
}

TEST(AnimationCurveTest, ClampedEvaluationIgnoresTheWrapModes)
{
    for (int mode : {kCurveWrapPingPong, kCurveWrapRepeat, kCurveWrapClamp})
    {
        AnimationCurve curve = SmoothStep(mode);
        // The end time gives the last key even under repeat, where Evaluate would give the first.
        EXPECT_EQ(curve.EvaluateClamp(1.0f), 1.0f) << mode;
        EXPECT_EQ(curve.EvaluateClamp(-3.0f), 0.0f) << mode;
        EXPECT_EQ(curve.EvaluateClamp(5.0f), 1.0f) << mode;
        EXPECT_FLOAT_EQ(curve.EvaluateClamp(0.25f), 0.15625f) << mode;
    }
}

TEST(AnimationCurveTest, PositiveInfinityStepsAndNegativeInfinityDoesNot)
{
    // An infinite out slope on the left key holds that key's value over the whole segment, up to
    // but not including the next key's time.
    AnimationCurve stepped = MakeCurve({Keyframe(0.0f, 0.0f, 0.0f, kInf), Keyframe(1.0f, 1.0f)});
    for (float t : {0.0f, 0.25f, 0.5f, 0.999f})
    {
        EXPECT_EQ(stepped.Evaluate(t), 0.0f) << t;
        EXPECT_EQ(stepped.EvaluateClamp(t), 0.0f) << t;
        EXPECT_EQ(stepped.EvaluateWithoutCache(t), 0.0f) << t;
    }
    EXPECT_EQ(stepped.Evaluate(1.0f), 1.0f);

    // The right key's in slope steps as well.
    AnimationCurve steppedIn = MakeCurve({Keyframe(0.0f, 2.0f), Keyframe(1.0f, 1.0f, kInf, 0.0f)});
    EXPECT_EQ(steppedIn.Evaluate(0.5f), 2.0f);

    AnimationCurve negative = MakeCurve({Keyframe(0.0f, 0.0f, 0.0f, -kInf), Keyframe(1.0f, 1.0f)});
    // Negative infinity is not treated as a step. It enters the cubic, where infinite terms of
    // opposite sign add up to NaN.
    EXPECT_TRUE(std::isnan(negative.Evaluate(0.5f)));
}

TEST(AnimationCurveTest, OneKeyAndNoKeys)
{
    // A single key has a range of zero length, so its value must be returned for any time,
    // whatever the wrap modes.
    AnimationCurve one = MakeCurve({Keyframe(3.0f, 7.0f)}, kCurveWrapRepeat, kCurveWrapPingPong);
    for (float t : {-100.0f, 3.0f, 3.5f, 1e6f})
    {
        EXPECT_EQ(one.Evaluate(t), 7.0f);
        EXPECT_EQ(one.EvaluateClamp(t), 7.0f);
    }

    AnimationCurve none;
    EXPECT_EQ(none.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(none.EvaluateClamp(0.5f), 0.0f);
    // The range of an empty curve is inverted, from +infinity to -infinity, so callers cannot take
    // its difference as a length.
    EXPECT_EQ(none.GetRange().first, kInf);
    EXPECT_EQ(none.GetRange().second, -kInf);
}

TEST(AnimationCurveTest, KeysAtOneTimeAnswerTheFirstKeyUnderRepeatAndPingPong)
{
    // Two keys at the same time can only come from assigned keys, never from AddKey.
    const Keyframe keys[] = {Keyframe(1.0f, 4.0f), Keyframe(1.0f, 9.0f)};
    for (int mode : {kCurveWrapRepeat, kCurveWrapPingPong})
    {
        AnimationCurve curve;
        curve.Assign(keys, keys + 2);
        curve.SetPreInfinity(mode);
        curve.SetPostInfinity(mode);
        // Covers times before, at and after the shared time. The range has zero length, so there
        // is no period to wrap by.
        for (float t : {0.0f, 1.0f, 2.5f})
            EXPECT_EQ(curve.Evaluate(t), 4.0f) << "mode " << mode << " at " << t;
    }
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrderAndRefusesATakenTime)
{
    AnimationCurve curve = MakeCurve({Keyframe(1.0f, 1.0f), Keyframe(3.0f, 3.0f)});
    EXPECT_EQ(curve.AddKey(Keyframe(2.0f, 2.0f)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(0.0f, 0.0f)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(4.0f, 4.0f)), 4);
    // The refused key must not overwrite the existing one: the loop below still finds value 2, not
    // 99, at time 2.
    EXPECT_EQ(curve.AddKey(Keyframe(2.0f, 99.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(curve.GetKey(i).time, float(i));
        EXPECT_EQ(curve.GetKey(i).value, float(i));
    }

    // The end index is exclusive, so this removes the keys at times 1 and 2 and keeps the one at
    // 3.
    curve.RemoveKeys(1, 3);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 3.0f);
    EXPECT_EQ(curve.GetKey(2).time, 4.0f);
}

TEST(AnimationCurveTest, ScaleTimeScalesTimesAndDividesSlopes)
{
    AnimationCurve curve = MakeCurve({Keyframe(1.0f, 0.0f, 2.0f, 4.0f), Keyframe(2.0f, 1.0f, 6.0f, 8.0f)});
    // Slopes are value per time, so stretching time by 2 halves them and keeps the shape: the out
    // slope of 4 becomes 2.
    curve.ScaleTime(2.0f);
    EXPECT_EQ(curve.GetKey(0).time, 2.0f);
    EXPECT_EQ(curve.GetKey(0).inSlope, 1.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_EQ(curve.GetKey(1).time, 4.0f);
    EXPECT_EQ(curve.GetKey(1).inSlope, 3.0f);
    EXPECT_EQ(curve.GetRange().first, 2.0f);
    EXPECT_EQ(curve.GetRange().second, 4.0f);
}

TEST(AnimationCurveTest, KeysCloserThanTheMinimumUseTheMinimumSegmentLength)
{
    AnimationCurve curve = MakeCurve({Keyframe(0.0f, 0.0f), Keyframe(0.00005f, 1.0f)});
    AnimationCurve::Cache cache;
    // The keys are 0.00005 apart, below the minimum of 0.0001, so the coefficients are computed as
    // if the gap were 0.0001. The cached end time is still the real key time.
    curve.CalculateCacheData(cache, 0, 1, 0.0f);
    const float dx = 0.0001f;
    const float k = 1.0f / (dx * dx);
    // Coefficients run from the cubic term down to the constant, here -2 / dx^3 and 3 / dx^2. The
    // checks are exact, so the order of operations matters: a rearranged formula could round
    // differently.
    EXPECT_EQ(cache.coeff[0], ((0.0f - 1.0f - 1.0f) * k) / dx);
    EXPECT_EQ(cache.coeff[1], (1.0f + 1.0f + 1.0f) * k);
    EXPECT_EQ(cache.coeff[2], 0.0f);
    EXPECT_EQ(cache.coeff[3], 0.0f);
    EXPECT_EQ(cache.time, 0.0f);
    EXPECT_EQ(cache.timeEnd, 0.00005f);
}

TEST(AnimationCurveTest, SegmentSearchFromAnyHintFindsTheSegment)
{
    AnimationCurve curve;
    for (int i = 0; i < 12; ++i)
        curve.AddKey(Keyframe(float(i), float(i * i)));
    // Each key index is tried as the hint, including 11, the last key, which has no segment to its
    // right.
    for (int hint = 0; hint < 12; ++hint)
    {
        AnimationCurve::Cache cache;
        cache.index = hint;
        // Stays below the last key at 11 so that a right neighbour exists. Steps of 0.25 are exact
        // in binary, so floor gives the segment without rounding trouble: 3.25 lies between keys 3
        // and 4.
        for (float t = 0.0f; t < 11.0f; t += 0.25f)
        {
            int lhs = -2;
            int rhs = -2;
            curve.FindIndexForSampling(cache, t, lhs, rhs);
            EXPECT_EQ(lhs, int(std::floor(t))) << "hint " << hint << " at " << t;
            EXPECT_EQ(rhs, lhs + 1);
        }
    }
}

// A curve with uneven keys and slopes, evaluated densely across and beyond its range.
class AnimationCurveCacheTest : public ::testing::Test
{
protected:
    // The keys cover -1 to 4, a period of 5 under repeat.
    static AnimationCurve Build(int pre, int post)
    {
        return MakeCurve({Keyframe(-1.0f, 2.0f, 0.0f, 1.5f), Keyframe(0.3f, -1.0f, -2.0f, 0.5f),
                          Keyframe(1.0f, 0.0f, 3.0f, -1.0f), Keyframe(2.5f, 1.0f, 0.0f, 0.0f),
                          Keyframe(4.0f, 0.5f, -0.5f, 2.0f)},
                         pre, post);
    }
    static std::vector<float> Times()
    {
        // The samples first climb from -6 to 9, beyond both ends of the keys, so they cross
        // segments in order and also wrap.
        std::vector<float> times;
        for (float t = -6.0f; t < 9.0f; t += 0.173f)
            times.push_back(t);
        // Jumps backwards defeat the neighbouring-segment hint.
        for (float t = 8.0f; t > -6.0f; t -= 0.61f)
            times.push_back(t);
        return times;
    }
};

TEST_F(AnimationCurveCacheTest, EditsAfterWarmCachesGiveAFreshCurvesValuesBitForBit)
{
    for (int mode : {kCurveWrapPingPong, kCurveWrapRepeat, kCurveWrapClamp})
    {
        AnimationCurve curve = Build(mode, mode);
        for (float t : Times())
        {
            curve.Evaluate(t);
            curve.EvaluateClamp(t);
        }

        // Edits through the curve's own operations must drop what the caches hold: from here on
        // the curve answers exactly as a copy built from its keys that never cached anything.
        curve.AddKey(Keyframe(3.0f, 5.0f, 1.0f, 1.0f));
        // The added key makes six. Dropping the first leaves times 0.3, 1, 2.5, 3 and 4, which the
        // scaling turns into 0.45 to 6, so segments cached before the edits no longer fit.
        curve.RemoveKeys(0, 1);
        curve.ScaleTime(1.5f);

        AnimationCurve fresh;
        fresh.Assign(curve.GetKeys().begin(), curve.GetKeys().end());
        fresh.SetPreInfinity(mode);
        fresh.SetPostInfinity(mode);
        // Copied before fresh is evaluated, so the clamped path starts with a cold cache as well.
        AnimationCurve freshClamp = fresh;
        for (float t : Times())
        {
            EXPECT_TRUE(SameBits(curve.Evaluate(t), fresh.Evaluate(t))) << "mode " << mode << " at " << t;
            EXPECT_TRUE(SameBits(curve.EvaluateClamp(t), freshClamp.EvaluateClamp(t)))
                << "mode " << mode << " at " << t;
        }
    }
}

TEST_F(AnimationCurveCacheTest, EachEditInvalidatesBothCaches)
{
    struct Edit
    {
        const char* name;
        void (*apply)(AnimationCurve&);
    };
    const Edit edits[] = {
        {"AddKey", [](AnimationCurve& c) { c.AddKey(Keyframe(0.5f, 9.0f)); }},
        {"RemoveKeys", [](AnimationCurve& c) { c.RemoveKeys(1, 2); }},
        {"ScaleTime", [](AnimationCurve& c) { c.ScaleTime(0.5f); }},
        {"InvalidateCache",
         [](AnimationCurve& c)
         {
             // A write through GetKeys bypasses the curve's own operations, so the caches stay
             // stale until the call that follows.
             c.GetKeys()[1].value = 9.0f;
             c.InvalidateCache();
         }},
    };
    for (const Edit& edit : edits)
    {
        AnimationCurve curve = Build(kCurveWrapRepeat, kCurveWrapRepeat);
        // Caches the segment from 0.3 to 1.0 in both caches. Each edit changes what 0.6 should
        // evaluate to or which keys surround it, so a cache that survived could answer wrongly.
        curve.Evaluate(0.6f);
        curve.EvaluateClamp(0.6f);
        edit.apply(curve);
        // An infinite start time marks the cache as empty, since no finite time lies at or after
        // it. The search hint goes back to the first key.
        EXPECT_EQ(curve.GetCache().time, kInf) << edit.name;
        EXPECT_EQ(curve.GetCache().index, 0) << edit.name;
        EXPECT_EQ(curve.GetClampCache().time, kInf) << edit.name;
        AnimationCurve fresh;
        fresh.Assign(curve.GetKeys().begin(), curve.GetKeys().end());
        fresh.SetPreInfinity(kCurveWrapRepeat);
        fresh.SetPostInfinity(kCurveWrapRepeat);
        EXPECT_TRUE(SameBits(curve.Evaluate(0.6f), fresh.Evaluate(0.6f))) << edit.name;
        EXPECT_TRUE(SameBits(curve.EvaluateClamp(0.6f), fresh.EvaluateClamp(0.6f))) << edit.name;
    }
}

TEST_F(AnimationCurveCacheTest, CachedPathMatchesTheUncachedOneInsideTheRange)
{
    AnimationCurve curve = Build(kCurveWrapRepeat, kCurveWrapRepeat);
    const auto range = curve.GetRange();
    for (float t : Times())
    {
        // The end time is left out because the paths part there: repeat wraps 4 to -1 and gives 2,
        // while clamping gives the last key's 0.5.
        if (t < range.first || t >= range.second)
            continue;
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateWithoutCache(t), 1e-4f) << t;
        EXPECT_NEAR(curve.EvaluateClamp(t), curve.EvaluateWithoutCache(t), 1e-4f) << t;
    }
}

TEST_F(AnimationCurveCacheTest, RepeatMatchesTheUncachedWrapOutsideTheRange)
{
    AnimationCurve curve = Build(kCurveWrapRepeat, kCurveWrapRepeat);
    for (float t : Times())
        EXPECT_NEAR(curve.Evaluate(t), curve.EvaluateWithoutCache(t), 1e-3f) << t;
}

TEST(AnimationCurveTest, NaNTimesDoNotCrashAndStayNaN)
{
    AnimationCurve curve = SmoothStep(kCurveWrapRepeat);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(curve.Evaluate(nan)));
    EXPECT_TRUE(std::isnan(curve.EvaluateClamp(nan)));
    // A NaN time must not leave the cache in a state that spoils the next ordinary evaluation.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
}

TEST(AnimationCurveVec3Test, SteppedSlopeHoldsOnlyItsComponent)
{
    AnimationCurveVec3 curve;
    // Only the x out slope is infinite, so x holds 0 through the segment while y and z follow the
    // smooth step to 0.5 at the middle.
    curve.AddKey(KeyframeVec3(0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(kInf, 0, 0)));
    curve.AddKey(KeyframeVec3(1.0f, Vector3f(1, 1, 1)));
    const Vector3f v = curve.EvaluateClamp(0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.5f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
    EXPECT_EQ(curve.EvaluateClamp(2.0f), Vector3f(1, 1, 1));
    EXPECT_EQ(curve.EvaluateClamp(-2.0f), Vector3f(0, 0, 0));
}

TEST(AnimationCurveQuatTest, RawPolynomialAndAllOrNothingStepping)
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeQuat(0.0f, Quaternionf(0, 0, 0, 1)));
    curve.AddKey(KeyframeQuat(1.0f, Quaternionf(0, 1, 0, 0)));
    // Components are interpolated separately and not normalised: the result (0, 0.5, 0, 0.5) has a
    // length of about 0.707, so callers that need a rotation must normalise it.
    const Quaternionf q = curve.EvaluateClamp(0.5f);
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.y, 0.5f);
    EXPECT_FLOAT_EQ(q.z, 0.0f);
    EXPECT_FLOAT_EQ(q.w, 0.5f);

    // Unlike the vector curve, one infinite component makes the whole quaternion hold the left
    // key.
    curve.GetKeys()[0].outSlope = Quaternionf(0, 0, kInf, 0);
    curve.InvalidateCache();
    EXPECT_EQ(curve.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(curve.EvaluateWithoutCache(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurveTest, CopiesEvaluateIndependently)
{
    AnimationCurve a = SmoothStep(kCurveWrapClamp);
    a.Evaluate(0.25f);
    // Copied after a has cached a segment. The edit to b must reach neither a's keys nor its
    // cache, and b must not answer from what a had cached.
    AnimationCurve b = a;
    b.GetKeys()[1].value = 3.0f;
    b.InvalidateCache();
    EXPECT_FLOAT_EQ(a.Evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(b.Evaluate(1.0f), 3.0f);
}
} // namespace
