/*
 * Packs quaternions and quaternion curves, checks the stored counts and bits, and unpacks them
 * again, so that the storage form is held fixed as well as the round trip. CurveOf builds the
 * curves; the curve tests compress one, look at its time, value or slope vectors and decompress
 * it. Two tests write bad packed fields by hand to see that unpacking copes.
 */
#include "Runtime/MeshRendering/CompressedAnimationCurve.h"
#include "Runtime/MeshRendering/PackedBitVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
TEST(PackedQuatVectorTest, IdentityPacksTheLargestComponentInTheHeader)
{
    PackedQuatVector vector;
    const Quaternionf identity(0, 0, 0, 1);
    vector.PackQuats(&identity, 1);
    // One quaternion takes 3 + 9 + 10 + 10 = 32 bits, or four bytes.
    ASSERT_EQ(vector.m_Data.size(), 4u);
    // 3 is the index of w, the largest component, which is itself not stored; the third header bit
    // holds its sign.
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 0, 3), 3u);
    // A zero sits in the middle of the stored range: half of 511 is 255.5 and half of 1023 is
    // 511.5, both cut down to the integer below.
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 3, 9), 255u);   // x follows w
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 12, 10), 511u); // y
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 22, 10), 511u); // z
    Quaternionf out;
    vector.UnpackQuats(&out);
    EXPECT_NEAR(out.w, 1.0f, 1e-4f);
    const Quaternionf negative(0, 0, 0, -1);
    vector.PackQuats(&negative, 1);
    // Index 3 plus the sign bit 4. The negated quaternion is the same rotation, yet it must come
    // back with its own sign.
    EXPECT_EQ(ReadPackedBits(vector.m_Data.data(), 0, 3), 7u);
    vector.UnpackQuats(&out);
    EXPECT_LT(out.w, 0.0f);
}

TEST(PackedQuatVectorTest, CorruptComponentsGiveNoNaN)
{
    PackedQuatVector vector;
    vector.m_NumItems = 1;
    // The missing component comes from 1 minus the sum of squares, here 1 - 3 = -2, whose plain
    // square root would be NaN.
    vector.m_Data.assign(4, 0xFF); // every stored component at +1: their squares sum to 3
    Quaternionf out;
    vector.UnpackQuats(&out);
    EXPECT_FALSE(std::isnan(out.x) || std::isnan(out.y) || std::isnan(out.z) || std::isnan(out.w));
}

QuaternionCurve CurveOf(const std::vector<KeyframeQuat>& keys)
{
    QuaternionCurve curve;
    curve.path = "Root/Spine";
    // With no keys the two pointers are equal, so the curve is left empty.
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    curve.curve.SetPreInfinity(kCurveWrapClamp);
    curve.curve.SetPostInfinity(kCurveWrapClamp);
    return curve;
}

TEST(CompressedAnimationCurveTest, TimesPackAsHundredthsDeltas)
{
    const Quaternionf id(0, 0, 0, 1);
    const QuaternionCurve curve = CurveOf({KeyframeQuat(0.0f, id), KeyframeQuat(0.5f, id), KeyframeQuat(1.0f, id)});
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(curve);
    std::vector<uint32_t> deltas(compressed.m_Times.m_NumItems);
    compressed.m_Times.UnpackInts(deltas.data());
    // The first entry is the first key's own time; each later one is the step from the key before,
    // 0.5 s being 50 hundredths.
    EXPECT_EQ(deltas, (std::vector<uint32_t>{0, 50, 50}));
    // 50 lies between 32 and 63, so it needs six bits.
    EXPECT_EQ(compressed.m_Times.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 12u); // equal slopes: 4 per key

    QuaternionCurve back;
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    ASSERT_EQ(back.curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(back.curve.GetKey(1).time, 0.5f);
    // The deltas add up again: 50 + 50 = 100 hundredths.
    EXPECT_FLOAT_EQ(back.curve.GetKey(2).time, 1.0f);
    EXPECT_EQ(back.path, "Root/Spine");
    EXPECT_NEAR(back.curve.GetKey(2).value.w, 1.0f, 1e-4f);
}

TEST(CompressedAnimationCurveTest, OneDifferentSlopeStoresBothHalves)
{
    const Quaternionf id(0, 0, 0, 1);
    KeyframeQuat a(0.0f, id, Quaternionf(0.5f, 0, 0, 0), Quaternionf(0.5f, 0, 0, 0));
    KeyframeQuat b(1.0f, id, Quaternionf(0.25f, 0, 0, 0), Quaternionf(-0.25f, 0, 0, 0));
    const QuaternionCurve curve = CurveOf({a, b});
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(curve);
    // The in and out slopes differ on the second key alone, but both halves are then stored for
    // both keys: 2 keys x 4 components x 2.
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 16u);
    QuaternionCurve back;
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    // Slopes take six bits, so the range is divided into 63 steps, and a value may be off by up to
    // one.
    const float step = compressed.m_Slopes.m_Range / 63.0f;
    EXPECT_NEAR(back.curve.GetKey(1).inSlope.x, 0.25f, step);
    EXPECT_NEAR(back.curve.GetKey(1).outSlope.x, -0.25f, step);
    EXPECT_NEAR(back.curve.GetKey(0).outSlope.x, 0.5f, step);
}

TEST(CompressedAnimationCurveTest, MismatchedVectorsAreRefused)
{
    const Quaternionf id(0, 0, 0, 1);
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(CurveOf({KeyframeQuat(0.0f, id), KeyframeQuat(1.0f, id)}));
    // Five values against two times; the refusal must also leave the output curve without keys.
    compressed.m_Values.m_NumItems = 5;
    QuaternionCurve back;
    EXPECT_FALSE(compressed.DecompressQuatCurve(back));
    EXPECT_EQ(back.curve.GetKeyCount(), 0);
}
} // namespace

namespace
{
// A curve with no keys keeps the stored form other writers produce: no slopes, range -infinity,
// start +infinity, bit size 6, and it reads back as a curve with no keys.
TEST(CompressedAnimationCurveTest, AnEmptyCurveStoresInfiniteSlopeBounds)
{
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(CurveOf({}));
    EXPECT_EQ(compressed.m_Times.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Times.m_BitSize, 0);
    EXPECT_EQ(compressed.m_Values.m_NumItems, 0u);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 0u);
    // These match a minimum and maximum search that met no value: the start stays at +infinity,
    // and -infinity minus +infinity is -infinity.
    EXPECT_EQ(compressed.m_Slopes.m_Range, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_Start, std::numeric_limits<float>::infinity());
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    EXPECT_TRUE(compressed.m_Slopes.m_Data.empty());

    QuaternionCurve back;
    ASSERT_TRUE(compressed.DecompressQuatCurve(back));
    EXPECT_EQ(back.curve.GetKeyCount(), 0);
}
} // namespace
