#include "Runtime/PlatformServices/ModuleRoutines.h"
#include "Runtime/PlatformServices/PerlinNoise.h"
#include "Runtime/PlatformServices/SegmentGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct NoiseCase
{
    float x, y;
    double expected; // worked out in double precision from the same table and steps
};

// Integer points give 0 whatever the hash; the fractional points pin the permutation, the
// corner hashes (one table look-up each: p[A], p[B], p[A + 1], p[B + 1]), the gradients and the fade.
const NoiseCase kNoiseCases[] = {
    {0.0f, 0.0f, 0.0},
    {1.0f, 2.0f, 0.0},
    {255.0f, 3.0f, 0.0},
    {256.0f, 7.0f, 0.0},
    {0.5f, 0.5f, 0.125},
    {1.25f, 3.75f, -0.10083675384521484},
    {10.1f, 0.3f, 0.2846002033855334},
    {300.7f, 12.45f, 0.3011677840987728},
    {0.3f, 200.9f, -0.4568714841261041},
};

TEST(PerlinNoiseTest, MatchesTheReferenceAndIsMirroredAboutBothAxes)
{
    for (const NoiseCase& c : kNoiseCases)
    {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        const float value = PerlinNoise2D(c.x, c.y);
        // The float inputs are not the decimal ones exactly; the slope of the noise is small.
        EXPECT_NEAR(c.expected, value, 2e-5);
        EXPECT_EQ(value, PerlinNoise2D(-c.x, c.y));
        EXPECT_EQ(value, PerlinNoise2D(c.x, -c.y));
        EXPECT_EQ(value, PerlinNoise2D(-c.x, -c.y));
    }
}

struct SegmentCase
{
    const char* name;
    Vector2f p, a, b, expected;
};

const SegmentCase kSegmentCases[] = {
    {"beyond b gives b", {5, 1}, {0, 0}, {2, 0}, {2, 0}},
    {"before a gives a", {-3, 4}, {0, 0}, {2, 0}, {0, 0}},
    {"inside projects", {1, 3}, {0, 0}, {2, 0}, {1, 0}},
    {"slanted segment", {0, 2}, {0, 0}, {2, 2}, {1, 1}},
    {"a equal to b gives a", {7, -7}, {1, 1}, {1, 1}, {1, 1}},
};

TEST(ClosestPointOnSegment2DTest, ClampsToTheSegment)
{
    for (const SegmentCase& c : kSegmentCases)
    {
        SCOPED_TRACE(c.name);
        Vector2f out(99, 99);
        ClosestPointOnSegment2D(out, c.p, c.a, c.b);
        EXPECT_FLOAT_EQ(c.expected.x, out.x);
        EXPECT_FLOAT_EQ(c.expected.y, out.y);
    }
}

TEST(SafeReciprocalTest, GuardsEveryValueThatIsNotClearlyPositive)
{
    const struct
    {
        float x, expected;
    } cases[] = {
        {0.5f, 2.0f},
        {4.0f, 0.25f},
        {0.00001f, 1.0f},
        {0.0f, 1.0f},
        {-0.0f, 1.0f},
        {-1.0f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f},
        {-std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, SafeReciprocal(c.x)) << c.x;
}

TEST(UserAuthorizationDialogTest, IsNeverShown)
{
    EXPECT_EQ(nullptr, GetUserAuthorizationDialog());
    EXPECT_EQ(nullptr, GetUserAuthorizationDialog());
}
} // namespace
