/*
 * Checks two axis-aligned box forms, one stored as center and extent and the other as min and max
 * corners, along with the free functions that intersect, measure and transform them. Expected
 * values are mostly small numbers worked out by hand and compared exactly; rotated results get a
 * tolerance. Several tests pin down edge behaviour that callers could depend on: touching faces,
 * empty boxes, infinite corners and NaN coordinates. Tables of named cases run through one loop,
 * with the case name traced into failures.
 */
#include "Runtime/PlatformServices/Math/AABB.h"

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include "Runtime/PlatformServices/Math/tests/MathTestValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using MathTest::kInf;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A tolerance of zero switches to plain equality, which also handles the infinite corners expected
// by the union cases. Otherwise each component may be off by the tolerance.
void ExpectVec(const Vector3f& expected, const Vector3f& actual, float tolerance = 0.0f)
{
    if (tolerance == 0.0f)
    {
        EXPECT_EQ(expected, actual);
        return;
    }
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Stricter than ==: 0 and -0 differ here, while two NaNs with the same bits match.
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return FloatAsUInt32(a.x) == FloatAsUInt32(b.x) && FloatAsUInt32(a.y) == FloatAsUInt32(b.y) &&
           FloatAsUInt32(a.z) == FloatAsUInt32(b.z);
}
} // namespace

TEST(AABBTest, CornerOrdersDifferBetweenTheTwoBoxTypes)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 1, 1));
    Vector3f bits[8];
    box.GetCorners(bits);
    // Bit 0 of the index picks max x, bit 1 max y and bit 2 max z. The box spans (0, 1, 2) to (2,
    // 3, 4), so i = 5 gives (2, 1, 4).
    for (int i = 0; i < 8; ++i)
        ExpectVec(Vector3f((i & 1) ? 2.0f : 0.0f, (i & 2) ? 3.0f : 1.0f, (i & 4) ? 4.0f : 2.0f), bits[i]);

    const MinMaxAABB ring(Vector3f(0, 1, 2), Vector3f(2, 3, 4));
    Vector3f corners[8];
    ring.GetCorners(corners);
    // This type walks around the low z face and then the high one. Index 2 is therefore (2, 3, 2),
    // where the other order has (0, 3, 2), so corner indices cannot be swapped between the types.
    const Vector3f expected[8] = {{0, 1, 2}, {2, 1, 2}, {2, 3, 2}, {0, 3, 2},
                                  {0, 1, 4}, {2, 1, 4}, {2, 3, 4}, {0, 3, 4}};
    for (int i = 0; i < 8; ++i)
        ExpectVec(expected[i], corners[i]);
}

TEST(AABBTest, FreshMinMaxBoxIsEmptyAndAnExactInfinityMakesABoxInvalid)
{
    EXPECT_FALSE(MinMaxAABB().IsValid());
    EXPECT_FALSE(MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(1, 1, 1)).IsValid());
    EXPECT_FALSE(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(-kInf, -kInf, -kInf)).IsValid());
    // Two min components at +infinity do not make the box invalid; the case above needed all
    // three.
    EXPECT_TRUE(MinMaxAABB(Vector3f(kInf, kInf, 0), Vector3f(1, 1, 1)).IsValid());
}

// One row of the union table. min and max are read only when valid is true, so the row for two
// empty boxes leaves them blank.
struct UnionCase
{
    const char* name;
    MinMaxAABB a, b;
    bool valid;
    Vector3f min, max;
};

TEST(AABBTest, FromUnionTakesOnlyTheValidBoxes)
{
    const MinMaxAABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB far(Vector3f(2, -1, 0), Vector3f(3, 0, 5));
    // Its min exceeds its max on x and y. In the union with unit, x gets min(0, inf) = 0 and
    // max(1, inf) = inf, while z gets min(0, -2) = -2 and max(1, 0.5) = 1.
    const MinMaxAABB halfInfinite(Vector3f(kInf, kInf, -2), Vector3f(0.5f, 0.5f, 0.5f));
    const UnionCase cases[] = {
        {"empty and empty", MinMaxAABB(), MinMaxAABB(), false, {}, {}},
        {"empty and valid", MinMaxAABB(), unit, true, {0, 0, 0}, {1, 1, 1}},
        {"valid and empty", unit, MinMaxAABB(), true, {0, 0, 0}, {1, 1, 1}},
        {"two valid", unit, far, true, {0, -1, 0}, {3, 1, 5}},
        {"min +inf counts as invalid", unit, MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(9, 9, 9)), true,
         {0, 0, 0}, {1, 1, 1}},
        // Only two components at +infinity: valid, and its min merges in whole (raising the max).
        {"two infinite components take part", unit, halfInfinite, true, {0, 0, -2}, {kInf, kInf, 1}},
    };
    for (const UnionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MinMaxAABB u = MinMaxAABB::FromUnion(c.a, c.b);
        // A failed ASSERT leaves the whole test, so the rows after a validity mismatch do not run.
        ASSERT_EQ(c.valid, u.IsValid());
        if (c.valid)
        {
            ExpectVec(c.min, u.m_Min);
            ExpectVec(c.max, u.m_Max);
        }
    }
}

TEST(AABBTest, SegmentsGiveTheBoxOfAllEndPoints)
{
    // With a count of zero the null pointer is accepted and the result is an empty, invalid box.
    EXPECT_FALSE(MinMaxAABBFromSegments(nullptr, 0).IsValid());
    // The leading numbers 7 and 9 have no effect on the box. On x the end points are 0, -1, 3 and
    // 0, which gives -1 to 3.
    const SegmentRecord records[] = {{7u, Vector3f(0, 1, 2), Vector3f(-1, 5, 2)},
                                     {9u, Vector3f(3, 0, -4), Vector3f(0, 0, 0)}};
    const MinMaxAABB box = MinMaxAABBFromSegments(records, 2);
    ExpectVec(Vector3f(-1, 0, -4), box.m_Min);
    ExpectVec(Vector3f(3, 5, 2), box.m_Max);
}

// One pair of boxes with the answer expected from each of three tests: strict and inclusive on
// center and extent, and the min/max form.
struct PairCase
{
    const char* name;
    AABB a, b;
    bool strict, inclusive, minMax;
};

TEST(AABBTest, PairTestsTreatTouchingBoxesAsTheirComparisonsSay)
{
    const Vector3f one(1, 1, 1);
    // The extents sum to 2 on each axis. Centers 2 apart fail the strict test and pass the
    // inclusive one, and 2.5 apart fails both. A NaN distance fails both center comparisons, so
    // those tests report no hit where the min/max form reports one.
    const PairCase cases[] = {
        {"overlapping", AABB({0, 0, 0}, one), AABB({1, 0.5f, 0}, one), true, true, true},
        {"faces touching", AABB({0, 0, 0}, one), AABB({2, 0, 0}, one), false, true, true},
        {"apart", AABB({0, 0, 0}, one), AABB({2.5f, 0, 0}, one), false, false, false},
        {"apart on z only", AABB({0, 0, 0}, one), AABB({0, 0, -3}, one), false, false, false},
        {"NaN center", AABB({kNaN, 0, 0}, one), AABB({0, 0, 0}, one), false, false, true},
    };
    for (const PairCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.strict, IntersectAABBAABB(c.a, c.b));
        EXPECT_EQ(c.inclusive, IntersectAABBAABBInclusive(c.a, c.b));
        // A NaN never satisfies either rejecting comparison of the min/max form.
        EXPECT_EQ(c.minMax, IntersectMinMaxAABB(MinMaxAABB(c.a), MinMaxAABB(c.b)));
    }
}

TEST(AABBTest, TouchingMinMaxBoxesOverlapInAZeroThicknessBox)
{
    MinMaxAABB overlap;
    // The overlap takes the larger min and the smaller max per axis. On x both are 1, giving zero
    // thickness; on y they are max(-1, -2) = -1 and min(1, 0) = 0.
    ASSERT_TRUE(IntersectMinMaxAABB(MinMaxAABB({-1, -1, -1}, {1, 1, 1}), MinMaxAABB({1, -2, 0}, {3, 0, 2}), &overlap));
    ExpectVec(Vector3f(1, -1, 0), overlap.m_Min);
    ExpectVec(Vector3f(1, 0, 1), overlap.m_Max);
}

TEST(AABBTest, ContainmentIncludesTheFaces)
{
    // Spans 0 to 2 on x, -1 to 3 on y and -2 to 4 on z, so the first two points are opposite
    // corners.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    EXPECT_TRUE(box.Contains(Vector3f(2, 3, 4)));
    EXPECT_TRUE(box.Contains(Vector3f(0, -1, -2)));
    EXPECT_FALSE(box.Contains(Vector3f(2.001f, 1, 1)));
    EXPECT_FALSE(box.Contains(Vector3f(1, 1, -2.001f)));
    EXPECT_TRUE(IsAABBInsideAABB(box, box));
    EXPECT_TRUE(IsAABBInsideAABB(AABB(Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f)), box));
    // Reaches x = 1.6 + 0.5 = 2.1, past the face at 2. In the next check a NaN center counts as
    // not inside.
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(1.6f, 1, 1), Vector3f(0.5f, 0.5f, 0.5f)), box));
    EXPECT_FALSE(IsAABBInsideAABB(AABB(Vector3f(kNaN, 1, 1), Vector3f(0.5f, 0.5f, 0.5f)), box));
}

TEST(AABBTest, ClosestPointReturnsAnInsidePointUnchanged)
{
    const AABB box(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(1, 1, 1));
    const Vector3f inside(0.7f, -0.3f, 1.3f);
    // The start values 9 and -1 cannot be correct results, so the checks also prove that both
    // outputs are written.
    Vector3f closest(9, 9, 9);
    float sq = -1.0f;
    EXPECT_EQ(0.0f, ClosestPointOnAABB(inside, box, closest, sq));
    EXPECT_EQ(0.0f, sq);
    // The point must come back bit for bit. Rebuilding it as center plus offset could change its
    // last bits.
    EXPECT_TRUE(SameBits(inside, closest));
    EXPECT_EQ(0.0f, SqrDistancePointAABB(Vector3f(1.1f, 0.2f, 0.3f), box));
}

TEST(AABBTest, ClosestPointMovesAnOutsidePointOntoTheBox)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f closest;
    float sq;
    // Only y lies outside, 4 against a face at 2, so the squared distance is 2 * 2 = 4. The return
    // value and the last argument carry the same number.
    EXPECT_EQ(4.0f, ClosestPointOnAABB(Vector3f(0.5f, 4, 0), box, closest, sq));
    ExpectVec(Vector3f(0.5f, 2, 0), closest);
    EXPECT_EQ(4.0f, sq);
    // Beyond a corner: the excess on every axis counts.
    EXPECT_EQ(1.0f + 4.0f + 9.0f, ClosestPointOnAABB(Vector3f(-2, 4, 6), box, closest, sq));
    ExpectVec(Vector3f(-1, 2, 3), closest);
    EXPECT_EQ(14.0f, SqrDistancePointAABB(Vector3f(-2, 4, 6), box));
}

TEST(AABBTest, EncapsulateGrowsOnlyForPointsOutside)
{
    AABB box(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f));
    box.Encapsulate(Vector3f(0.25f, 1.0f, 0.0f)); // inside and on faces
    ExpectVec(Vector3f(0.5f, 0.5f, 0.5f), box.m_Center);
    ExpectVec(Vector3f(0.5f, 0.5f, 0.5f), box.m_Extent);
    // The box spans 0 to 1 on each axis before this. The point stretches it to (0, -1, 0) and (3,
    // 1, 1), hence center (1.5, 0, 0.5) and extent (1.5, 1, 0.5).
    box.Encapsulate(Vector3f(3, -1, 0.5f));
    ExpectVec(Vector3f(1.5f, 0.0f, 0.5f), box.m_Center);
    ExpectVec(Vector3f(1.5f, 1.0f, 0.5f), box.m_Extent);

    MinMaxAABB minMax;
    // The first point added to an empty box becomes both of its corners.
    minMax.Encapsulate(Vector3f(1, 2, 3));
    ExpectVec(Vector3f(1, 2, 3), minMax.m_Min);
    ExpectVec(Vector3f(1, 2, 3), minMax.m_Max);
}

TEST(AABBTest, RotationByNinetyDegreesAboutZSwapsXAndYExtents)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    // sin 45 and cos 45 are both sqrt(0.5), so (0, 0, h, h) is a turn of 90 degrees. The center
    // (1, 0, 0) turns to (0, 1, 0) before the translation is added.
    const float h = std::sqrt(0.5f);
    AABB out;
    TransformAABBByRotation(box, Vector3f(0, 0, 10), Quaternionf(0, 0, h, h), out);
    ExpectVec(Vector3f(0, 1, 10), out.m_Center, 1e-6f);
    ExpectVec(Vector3f(2, 1, 3), out.m_Extent, 1e-6f);

    TransformAABBByRotation(box, Vector3f(5, 6, 7), Quaternionf::identity(), out);
    ExpectVec(Vector3f(6, 6, 7), out.m_Center);
    ExpectVec(box.m_Extent, out.m_Extent);

    // The inverse brings the rotated box back.
    AABB rotated, back;
    const Quaternionf q = Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f));
    TransformAABBByRotation(box, Vector3f(3, -2, 1), q, rotated);
    // Uses the original extent and compares only the center. An axis-aligned box around a rotated
    // box is generally larger, so turning it back does not restore the extent.
    InverseTransformAABBByRotation(AABB(rotated.m_Center, box.m_Extent), Vector3f(3, -2, 1), q, back);
    ExpectVec(box.m_Center, back.m_Center, 1e-5f);
}

TEST(AABBTest, MatrixTransformsAgreeWithTheCornerTransform)
{
    const AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 1.5f, 2));
    Matrix4x4f m;
    // The rotation mixes the axes and each axis has its own scale, so swapped or dropped matrix
    // terms are likely to show in the comparison.
    m.SetTRS(Vector3f(4, 5, -6), Normalize(Quaternionf(0.3f, 0.1f, -0.5f, 0.8f)), Vector3f(2, 0.5f, 1.25f));
    AABB fast, slow;
    TransformAABBByMatrix(box, m, fast);
    TransformAABBSlow(box, m, slow);
    ExpectVec(slow.m_Center, fast.m_Center, 1e-5f);
    ExpectVec(slow.m_Extent, fast.m_Extent, 1e-5f);

    // Row 3 is ignored by both: a projective row changes nothing.
    Matrix4x4f projective = m;
    projective.Get(3, 0) = 0.7f;
    projective.Get(3, 3) = 3.0f;
    AABB again;
    TransformAABBSlow(box, projective, again);
    // Exact equality holds here because each function is compared with its own earlier result, not
    // with the other's.
    EXPECT_EQ(slow, again);
    TransformAABBByMatrix(box, projective, again);
    EXPECT_EQ(fast, again);
}

TEST(AABBTest, AnyOverlapStopsAtTheFirstInclusiveHit)
{
    const AABB boxes[] = {AABB({10, 0, 0}, {1, 1, 1}), AABB({3, 0, 0}, {1, 1, 1}), AABB({0, 0, 0}, {1, 1, 1})};
    const MinMaxAABB query(Vector3f(0, -1, -1), Vector3f(2, 1, 1));
    // The last argument limits how many boxes are looked at. Zero boxes never overlap, and the
    // first box, from 9 to 11 on x, misses the query, so the answer turns true only at two.
    EXPECT_FALSE(AnyAABBOverlaps(query, boxes, 0));
    EXPECT_FALSE(AnyAABBOverlaps(query, boxes, 1));
    EXPECT_TRUE(AnyAABBOverlaps(query, boxes, 2)); // touches the second box at x = 2
    // A query with min and max swapped still has non-negative extents.
    EXPECT_TRUE(AnyAABBOverlaps(MinMaxAABB(Vector3f(2, 1, 1), Vector3f(0, -1, -1)), boxes + 1, 1));
}

TEST(AABBTest, ZeroBoxIsSetBeforeMain)
{
    // zero is a static member, so this reads whatever its initialisation left before the tests
    // started.
    EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), AABB::zero);
}
