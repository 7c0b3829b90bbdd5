/*
 * Tests the 8-bit colour blend Lerp8, then the two ways to evaluate a Gradient built on such
 * blends: directly from its separate colour and alpha keys, or through a GradientLookup that holds
 * whole colours at shared times. The lookup must be built from the gradient before it is read, and
 * random gradients bound how far the two results may drift apart. The last test covers
 * MinMaxGradient, which picks or blends colours and gradients by state and fills the lookups it
 * needs.
 */
#include "Runtime/ParticleSystems/MinMaxGradient.h"

#include "Runtime/ParticleSystems/ParticleRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr ColorRGBA32 kGradientWhite(255, 255, 255, 255);

// Sets just the two key colours and relies on the default counts and times, which place the keys
// at the two ends of the gradient.
Gradient TwoKeys(ColorRGBA32 from, ColorRGBA32 to)
{
    Gradient gradient;
    gradient.m_Keys[0] = from;
    gradient.m_Keys[1] = to;
    return gradient;
}

// Fractions run from 0 to 256, not 255, so that 256 can return B exactly. The channels alternate
// between a to b and b to a, so one call covers a rising and a falling blend.
TEST(Lerp8, FullFractionReachesBAndLessNever)
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
        {
            const ColorRGBA32 A{uint8_t(a), uint8_t(b), uint8_t(a), uint8_t(b)};
            const ColorRGBA32 B{uint8_t(b), uint8_t(a), uint8_t(b), uint8_t(a)};
            ASSERT_EQ(Lerp8(A, B, 256), B);
            ASSERT_EQ(Lerp8(A, B, 0), A);
            // A rising channel stops short of B; a falling one is floored towards B.
            if (a < b)
            {
                // From 0 to 255 at fraction 255 the result is floor(254.004) = 254, one short of
                // B. The falling direction is left out because flooring already takes it to B
                // there: 255 + floor(-254.004) = 0.
                ASSERT_LT(Lerp8(A, B, 255).r, B.r) << a << " " << b;
            }
        }
    // Every fraction matches the per-channel rule A + floor((B - A) f / 256).
    for (uint32_t f = 0; f <= 256; ++f)
        for (int a : {0, 1, 77, 128, 254, 255})
            for (int b : {0, 3, 128, 200, 255})
            {
                // The floor is taken on a double because integer division rounds towards zero. For
                // a = 1, b = 0, f = 1 the rule gives 1 + floor(-1 / 256) = 0, while plain division
                // would leave 1.
                const int want = a + int(std::floor(double((b - a) * int(f)) / 256.0));
                const ColorRGBA32 got = Lerp8(ColorRGBA32{uint8_t(a), uint8_t(b), uint8_t(b), uint8_t(a)},
                                              ColorRGBA32{uint8_t(b), uint8_t(a), uint8_t(a), uint8_t(b)}, f);
                ASSERT_EQ(int(got.r), want) << a << " " << b << " " << f;
                ASSERT_EQ(int(got.a), want) << a << " " << b << " " << f;
                ASSERT_EQ(int(got.g), b + int(std::floor(double((a - b) * int(f)) / 256.0)));
            }
    // Floor in both directions: 0 -> 255 at half is 127, 255 -> 0 at half is 127 as well.
    EXPECT_EQ(Lerp8(ColorRGBA32(0, 255, 0, 0), ColorRGBA32(255, 0, 0, 0), 128).r, 127);
    // Falling, the step is floor(-127.5) = -128, and 255 - 128 = 127.
    EXPECT_EQ(Lerp8(ColorRGBA32(0, 255, 0, 0), ColorRGBA32(255, 0, 0, 0), 128).g, 127);
}

TEST(GradientEvaluation, FewerThanTwoKeysGiveWhite)
{
    Gradient gradient = TwoKeys(ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80));
    // Reduces the colour keys alone. White then replaces red, green and blue, while alpha still
    // goes from 40 to 80 and gives 60 halfway.
    gradient.m_NumColorKeys = 1;
    const ColorRGBA32 direct = EvaluateGradient(gradient, 0.5f);
    EXPECT_EQ(direct.r, 255);
    EXPECT_EQ(direct.g, 255);
    EXPECT_EQ(direct.b, 255);
    EXPECT_EQ(direct.a, 60); // the alpha keys still blend, 40 to 80

    GradientLookup lookup;
    lookup.m_Count = 1;
    lookup.m_Times[0] = 0;
    // A lookup entry carries alpha as well, so with fewer than two entries the whole colour turns
    // white and this stored one is ignored.
    lookup.m_Colors[0] = ColorRGBA32(1, 2, 3, 4);
    EXPECT_EQ(EvaluateGradientLookup(lookup, 0.5f), kGradientWhite);
    lookup.m_Count = 0;
    EXPECT_EQ(EvaluateGradientLookup(lookup, 0.5f), kGradientWhite);
}

TEST(GradientEvaluation, ColourAndAlphaKeysAreSeparate)
{
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA32(0, 0, 0, 255);
    gradient.m_Keys[1] = ColorRGBA32(255, 255, 255, 0);
    gradient.m_Keys[2] = ColorRGBA32(9, 9, 9, 9); // beyond the counts: unused
    gradient.m_ColorTimes[1] = 65535;
    // Alpha starts half way along while colour starts at 0, so a shared search over both key lists
    // would give wrong values at 0.25. Red there is 255 / 4 = 63.75, and the tolerance allows for
    // the flooring.
    gradient.m_AlphaTimes[0] = 32768;
    gradient.m_AlphaTimes[1] = 65535;
    // Alpha holds 255 until its first key's time, then falls.
    const ColorRGBA32 quarter = EvaluateGradient(gradient, 0.25f);
    EXPECT_NEAR(quarter.r, 63, 1);
    EXPECT_EQ(quarter.a, 255);
    EXPECT_EQ(EvaluateGradient(gradient, 2.0f), ColorRGBA32(255, 255, 255, 0));
    EXPECT_EQ(EvaluateGradient(gradient, -1.0f), ColorRGBA32(0, 0, 0, 255));
}

TEST(GradientEvaluation, NaNTimeGivesTheStartColour)
{
    const Gradient gradient = TwoKeys(ColorRGBA32(200, 10, 0, 255), ColorRGBA32(0, 10, 200, 100));
    const float nan = std::nanf("");
    // NaN fails every ordered comparison, so a simple clamp can let it through, and converting it
    // to an integer is undefined in C++. Mapping it to time 0 makes the direct, lookup and
    // MinMaxGradient paths agree on the first key.
    EXPECT_EQ(GradientKeyTime(nan), 0u);
    EXPECT_EQ(EvaluateGradient(gradient, nan), gradient.m_Keys[0]);
    GradientLookup lookup;
    lookup.Build(gradient);
    EXPECT_EQ(EvaluateGradientLookup(lookup, nan), gradient.m_Keys[0]);

    MinMaxGradient value;
    value.maxGradient = gradient;
    value.minMaxState = kMinMaxGradientGradient;
    EXPECT_EQ(value.Evaluate(nan, 0), gradient.m_Keys[0]);

    EXPECT_EQ(GradientKeyTime(1.5f), 65535u);
    EXPECT_EQ(GradientKeyTime(-3.0f), 0u);
    // Half of 65535 is 32767.5, which becomes 32768.
    EXPECT_EQ(GradientKeyTime(0.5f), 32768u);
}

// Sorted random key times from 0 to 65535 and random colours.
Gradient RandomGradient(ParticleRandom& random)
{
    Gradient gradient;
    // Gives 2 to 8 keys, so the fallback to white for fewer than two never hides a difference
    // between the two forms.
    gradient.m_NumColorKeys = uint8_t(2 + random.Next() % 7);
    gradient.m_NumAlphaKeys = uint8_t(2 + random.Next() % 7);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        const uint32_t word = random.Next();
        gradient.m_Keys[i] = ColorRGBA32(uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24));
        gradient.m_ColorTimes[i] = uint16_t(random.Next());
        gradient.m_AlphaTimes[i] = uint16_t(random.Next());
    }
    // Evaluation needs ascending times, but just within the counts. The entries after them keep
    // random colours and times, so reading past a count would show up as a mismatch.
    std::sort(gradient.m_ColorTimes, gradient.m_ColorTimes + gradient.m_NumColorKeys);
    std::sort(gradient.m_AlphaTimes, gradient.m_AlphaTimes + gradient.m_NumAlphaKeys);
    return gradient;
}

// The lookup's colours are themselves floored blends, and blending them floors again: the two
// forms differ by at most two steps of a channel.
TEST(GradientEvaluation, LookupAgreesWithDirectFormWithinTwoSteps)
{
    ParticleRandom random(2024);
    long ones = 0;
    long samples = 0;
    for (int n = 0; n < 300; ++n)
    {
        const Gradient gradient = RandomGradient(random);
        GradientLookup lookup;
        lookup.Build(gradient);
        for (int i = 0; i <= 400; ++i)
        {
            const float t = float(i) / 400.0f;
            const ColorRGBA32 direct = EvaluateGradient(gradient, t);
            const ColorRGBA32 fast = EvaluateGradientLookup(lookup, t);
            const int diff[4] = {int(direct.r) - int(fast.r), int(direct.g) - int(fast.g),
                                 int(direct.b) - int(fast.b), int(direct.a) - int(fast.a)};
            for (int d : diff)
            {
                ASSERT_LE(std::abs(d), 2) << n << " t " << t;
                ones += std::abs(d) <= 1;
                ++samples;
            }
        }
    }
    // Two steps is the rare double floor; nearly every sample is within one.
    EXPECT_GT(double(ones), 0.99 * double(samples));
}

TEST(MinMaxGradient, StatesAndLookups)
{
    MinMaxGradient value;
    EXPECT_EQ(value.minColor, kGradientWhite);
    EXPECT_EQ(value.maxColor, kGradientWhite);
    EXPECT_EQ(value.Evaluate(0.3f, 100), kGradientWhite);

    value.minColor = ColorRGBA32(0, 0, 0, 0);
    value.maxColor = ColorRGBA32(200, 100, 50, 255);
    value.minMaxState = kMinMaxGradientRandomBetweenColors;
    // The random byte is used directly as the fraction out of 256: 255 * 128 / 256 = 127.5 is
    // floored to 127.
    EXPECT_EQ(value.Evaluate(0.3f, 128), ColorRGBA32(100, 50, 25, 127));

    value.minGradient = TwoKeys(ColorRGBA32(0, 0, 0, 255), ColorRGBA32(0, 0, 0, 255));
    value.maxGradient = TwoKeys(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255));
    value.minMaxState = kMinMaxGradientRandomBetweenGradients;
    GradientLookup maxLookup;
    GradientLookup minLookup;
    // Cleared first, so that the count of 2 below proves that BuildLookups filled it. Two colour
    // keys and two alpha keys at the same times share two entries.
    minLookup.m_Count = 0;
    value.BuildLookups(maxLookup, minLookup);
    EXPECT_EQ(minLookup.m_Count, 2u);
    // Exact equality is possible here, without the two-step tolerance, because both gradients are
    // constant and blending equal colours loses nothing to flooring.
    for (uint32_t r8 : {0u, 77u, 255u})
        EXPECT_EQ(value.Evaluate(0.6f, r8, maxLookup, minLookup), value.Evaluate(0.6f, r8)) << r8;

    // Only the state with two gradients builds the lower lookup.
    value.minMaxState = kMinMaxGradientGradient;
    GradientLookup untouched;
    // An arbitrary marker: if BuildLookups wrote to the lower lookup in this state, the 5 would be
    // lost.
    untouched.m_Count = 5;
    value.BuildLookups(maxLookup, untouched);
    EXPECT_EQ(untouched.m_Count, 5u);
}
} // namespace
