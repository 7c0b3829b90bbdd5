// The shared quaternion and vector routines against plain double arithmetic, the human pose mask
// bits and the value-constant array builder.

#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using mecanim::float4;
namespace math = mecanim::math;

// The reciprocal-square-root estimate differs between processor makers in its low bits.
constexpr float kTolerance = 2e-6f;

// Expected values stay in double, so the reference adds no rounding of its own. The tolerance is
// absolute and holds for each lane separately.
void ExpectNear4(const float4& v, double x, double y, double z, double w, float tolerance = kTolerance)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// The quaternion product a * b with w as the scalar part, worked in double and narrowed once at
// the end. The order matters: (1,0,0,0) times (0,1,0,0) has z = 1 * 1 and gives (0,0,1,0), while
// the swapped product gives (0,0,-1,0).
float4 Reference(const float4& a, const float4& b)
{
    const double x = double(a.w) * b.x + double(a.x) * b.w + double(a.y) * b.z - double(a.z) * b.y;
    const double y = double(a.w) * b.y - double(a.x) * b.z + double(a.y) * b.w + double(a.z) * b.x;
    const double z = double(a.w) * b.z + double(a.x) * b.y - double(a.y) * b.x + double(a.z) * b.w;
    const double w = double(a.w) * b.w - double(a.x) * b.x - double(a.y) * b.y - double(a.z) * b.z;
    return float4{float(x), float(y), float(z), float(w)};
}

// Unit quaternions, among them the identity and one with a scalar part of 0, and last one of
// length sqrt(14.25), about 3.77, which normalize really has to scale.
const float4 kQuats[] = {{0.1f, 0.2f, 0.3f, 0.927362f},
                         {-0.5f, 0.5f, -0.5f, 0.5f},
                         {0, 0, 0, 1},
                         {0.8f, 0, -0.6f, 0},
                         {3, -1, 2, 0.5f}};

TEST(SimdMathTest, NormalizeGivesUnitLength)
{
    for (const float4& q : kQuats)
    {
        const double n =
            std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
        ExpectNear4(math::normalize(q), q.x / n, q.y / n, q.z / n, q.w / n);
    }
    // The squared length here is only 1e-6, yet the input must be scaled up to length 1 and not be
    // taken for zero.
    ExpectNear4(math::normalize(float4{0, 0, 0, 1e-3f}), 0, 0, 0, 1);
}

// 0 times the infinite estimate would be NaN in every lane.
TEST(SimdMathTest, NormalizeOfZeroLengthIsTheIdentity)
{
    // The second input holds negative zeros, whose squares still add up to a length of zero.
    // EXPECT_EQ takes -0 and +0 as equal, so the signs of the resulting zeros are left open.
    for (const float4& zero : {float4{0, 0, 0, 0}, float4{-0.0f, 0, -0.0f, -0.0f}})
    {
        const float4 n = math::normalize(zero);
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, 0.0f);
        EXPECT_EQ(n.w, 1.0f);
    }
}

TEST(SimdMathTest, ProductConjugateAndWeightedMatchTheirDefinitions)
{
    for (const float4& a : kQuats)
    {
        for (const float4& b : kQuats)
        {
            const float4 e = Reference(a, b);
            // The last entry times itself has a scalar part of 0.25 - 14 = -13.75, where
            // neighbouring floats lie about 1e-6 apart. The default tolerance would allow barely
            // two such steps.
            ExpectNear4(math::quatMul(a, b), e.x, e.y, e.z, e.w, 1e-5f);
        }
        const float4 c = math::quatConj(a);
        // Compared exactly, since a change of sign does not round.
        EXPECT_EQ(c.x, -a.x);
        EXPECT_EQ(c.y, -a.y);
        EXPECT_EQ(c.z, -a.z);
        EXPECT_EQ(c.w, a.w);
        const float4 n = math::normalize(a);
        const float4 one = math::weighted(n, 1.0f);
        ExpectNear4(one, n.x, n.y, n.z, n.w);
    }
    // Weight 0 leaves only the scalar part: the identity, or for a scalar part of 0 the zero guard.
    ExpectNear4(math::weighted(kQuats[0], 0.0f), 0, 0, 0, 1);
    ExpectNear4(math::weighted(float4{0.8f, 0, -0.6f, 0}, 0.0f), 0, 0, 0, 1);
    // The weight scales the vector part alone: 0.6 becomes 0.3 while 0.8 stays. The result is then
    // normalised by sqrt(0.09 + 0.64) = sqrt(0.73).
    ExpectNear4(math::weighted(float4{0.6f, 0, 0, 0.8f}, 0.5f), 0.3 / std::sqrt(0.73), 0, 0,
                0.8 / std::sqrt(0.73));
}

// The result is acc plus 0.5 * q, with q negated first when the sign bit of dot(acc, q) is set. In
// the third case the dot product is a sum of four -0 terms and so -0 itself: a plain "less than
// zero" test would keep q and give -0.5 in each lane instead of 0.5.
TEST(SimdMathTest, SignAlignedAddFlipsWhenTheDotProductsSignBitIsSet)
{
    struct
    {
        float4 acc, q;
        float4 expected;
    } cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0, -1}, {0, 0, 0, 1.5f}},             // opposite: flipped
        {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0.5f, 1}},              // dot +0: kept
        {{0, 0, 0, 0}, {-1, -1, -1, -1}, {0.5f, 0.5f, 0.5f, 0.5f}}, // dot -0: flipped
        {{0, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0, 0, 0}},              // dot +0: kept
    };
    for (const auto& c : cases)
    {
        const float4 r = math::toFloat4(math::signAlignedAdd(math::load(c.acc), math::load(c.q), 0.5f));
        // Exact comparison works because 0.5, 1 and 1.5 have exact binary forms.
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.z, c.expected.z);
        EXPECT_EQ(r.w, c.expected.w);
    }
}

TEST(SimdMathTest, NlerpTakesTheShortWayAndRotateTurnsVectors)
{
    // The sine and cosine of 45 degrees, half the angle of a quarter turn, as a quaternion stores
    // half angles.
    const float s = std::sqrt(0.5f);
    const float4 quarterZ{0, 0, s, s};
    // -quarterZ is the same rotation: the halfway point is the same either way.
    const float4 a = math::nlerp(float4{0, 0, 0, 1}, quarterZ, 0.5f);
    const float4 b = math::nlerp(float4{0, 0, 0, 1}, float4{0, 0, -s, -s}, 0.5f);
    // Halfway to a quarter turn is 45 degrees, stored as its half, pi / 8. At the midpoint a
    // normalised linear blend of two unit quaternions agrees with the spherical one, so the
    // expected value is no approximation.
    const double half = std::sin(M_PI / 8);
    ExpectNear4(a, 0, 0, half, std::cos(M_PI / 8));
    ExpectNear4(b, 0, 0, half, std::cos(M_PI / 8));

    // A quarter turn about z takes x to y. The fourth lane takes no part in the rotation and comes
    // back as it was, here 7.
    ExpectNear4(math::rotate(quarterZ, float4{1, 0, 0, 7}), 0, 1, 0, 7);
    ExpectNear4(math::rotate(float4{0, 0, 0, 1}, float4{1, 2, 3, 4}), 1, 2, 3, 4);
    ExpectNear4(math::rotate(float4{s, 0, 0, s}, float4{0, 1, 0, 0}), 0, 0, 1, 0);
}

// The bits set are the first and last of each word, so an error of one at the boundary between 31
// and 32 would show. Bits 0 and 31 together make 0x80000001, and bits 32 and 63 make the same
// value in the second word.
TEST(HumanPoseMaskTest, BitsSplitAcrossTheTwoWords)
{
    mecanim::HumanPoseMask mask;
    EXPECT_FALSE(mask.test(0));
    for (uint32_t bit : {0u, 31u, 32u, 63u})
        mask.set(bit, true);
    EXPECT_EQ(mask.word0, 0x80000001u);
    EXPECT_EQ(mask.word1, 0x80000001u);
    EXPECT_TRUE(mask.test(32));
    EXPECT_FALSE(mask.test(33));
    // Clearing one bit must leave the others in its word alone: 0x80000001 becomes 1.
    mask.set(31, false);
    EXPECT_EQ(mask.word0, 1u);
    EXPECT_FALSE(mask.test(31));
}

TEST(CreateValueConstantArrayTest, FreshEntriesHaveNoKindAndZeroIsNull)
{
    mecanim::memory::ChainedAllocator allocator(256);
    EXPECT_EQ(mecanim::CreateValueConstantArray(0, 4, allocator), nullptr);
    ASSERT_NE(allocator.Allocate(4, 4), nullptr); // leave the cursor unaligned
    mecanim::ValueConstant* entries = mecanim::CreateValueConstantArray(3, 16, allocator);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(entries) % 16, 0u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entries[i].m_ID, 0u);
        EXPECT_EQ(entries[i].m_TypeID, 0u);
        // The one default that is not zero, so an entry made by merely zeroing the memory would
        // fail here.
        EXPECT_EQ(entries[i].m_Type, 10u);
        EXPECT_EQ(entries[i].m_Index, 0u);
    }
    alignas(16) unsigned char buffer[16];
    mecanim::memory::InPlaceAllocator full(buffer, sizeof buffer);
    // Two entries do not fit into the 16 bytes, and the builder has to pass that failure on as
    // null instead of filling in defaults.
    EXPECT_EQ(mecanim::CreateValueConstantArray(2, 4, full), nullptr);
}
} // namespace
