/*
 * Pins the behaviour of the vector types and scalar helpers that other code may lean on: sizes and
 * trivial copying at compile time, then comparison, products, normalisation and rounding at run
 * time. The cases favour edges such as NaN, infinity, nearly zero lengths and halves.
 */
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

// The vector types are copied with memcpy by the engine's arrays and kernels.
static_assert(std::is_trivially_copyable_v<Vector2f> && sizeof(Vector2f) == 8);
// Exactly three floats: padding to 16 bytes would break tightly packed arrays.
static_assert(std::is_trivially_copyable_v<Vector3f> && sizeof(Vector3f) == 12);
static_assert(std::is_trivially_copyable_v<Vector4f> && sizeof(Vector4f) == 16);

TEST(VectorTest, ComparisonsWithNaNAreFalse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is not even close to itself, and below a single NaN component is enough to make a whole
    // vector differ.
    EXPECT_FALSE(CompareApproximately(nan, nan));
    EXPECT_FALSE(CompareApproximately(Vector3f(nan, 0, 0), Vector3f::zero));
    EXPECT_FALSE(CompareApproximately(Vector2f(0, nan), Vector2f::zero));
    EXPECT_FALSE(CompareApproximately(Vector4f(0, 0, 0, nan), Vector4f::zero));
    EXPECT_FALSE(IsFinite(Vector3f(0, std::numeric_limits<float>::infinity(), 0)));
    EXPECT_TRUE(IsFinite(Vector3f::one));
}

TEST(VectorTest, ProductsAndNormalisation)
{
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis);
    // 1 * 4 - 2 * 5 + 3 * 6 = 12.
    EXPECT_EQ(Dot(Vector3f(1, 2, 3), Vector3f(4, -5, 6)), 12.0f);
    EXPECT_EQ(Normalize(Vector3f(0, 3, 4)), Vector3f(0, 0.6f, 0.8f));
    // The length of 0.000001 is too short to divide by, so the fallback is returned.
    EXPECT_EQ(NormalizeSafe(Vector3f(0, 0.000001f, 0), Vector3f::xAxis), Vector3f::xAxis);
    EXPECT_EQ(Scale(Vector3f(1, 2, 3), Vector3f(2, 2, -1)), Vector3f(2, 4, -3));
    EXPECT_EQ(Min(Vector3f(1, 5, 3), Vector3f(2, 4, 3)), Vector3f(1, 4, 3));
    EXPECT_EQ(Max(Vector4f(1, 5, 3, 0), Vector4f(2, 4, 3, -1)), Vector4f(2, 5, 3, 0));
    EXPECT_EQ(Vector4f(Vector3f(1, 2, 3), 4).GetVector3(), Vector3f(1, 2, 3));
    EXPECT_EQ(Dot(Vector2f(1, 2), Vector2f(3, 4)), 11.0f);
}

TEST(FloatConversionTest, Helpers)
{
    EXPECT_EQ(Deg2Rad(180.0f), kPI);
    // Halves round upwards, not away from zero: -0.5 gives 0 and 2.5 gives 3.
    EXPECT_EQ(RoundfToInt(-0.5f), 0);
    EXPECT_EQ(RoundfToInt(2.5f), 3);
    EXPECT_EQ(FloorfToInt(-0.5f), -1);
    EXPECT_EQ(FloatAsUInt32(1.0f), 0x3F800000u);
    EXPECT_EQ(UInt32AsFloat(0x40000000u), 2.0f);
    // The default tolerance lies between these two differences, about 0.0000005 and 0.00001.
    EXPECT_TRUE(CompareApproximately(1.0f, 1.0000005f));
    EXPECT_FALSE(CompareApproximately(1.0f, 1.00001f));
}
