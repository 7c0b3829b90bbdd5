/*
 * Exercises box and sphere culling against planes whose normals point to the kept side. The scalar
 * plane test is pinned first with hand-computed distances, and then serves as the reference for
 * the four-lane version, which reads planes that PrepareSIMDPlanes has packed into blocks. The
 * transformed-box tests share a fixture that classifies the matrix and passes that type on with
 * the same matrix, so one set of checks covers rigid, uniformly scaled, non-uniformly scaled and
 * skewed boxes.
 */
#include "Runtime/PlatformServices/Math/CullingUtility.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
// Centre and half extents, so the box spans -1 to 1 on each axis and its reach along x is 1.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

// x >= offset when offset is given as the plane (1, 0, 0, -offset).
Plane FacingX(float offset) { return Plane(1, 0, 0, -offset); }
} // namespace

TEST(CullingUtilityTest, BoxTouchingAPlaneFromBehindPasses)
{
    const Plane touching = FacingX(1.0f);     // n.c + d + radius = 0
    const Plane beyond = FacingX(1.0001f);    // just out of reach
    EXPECT_TRUE(IntersectAABBPlaneCount(kUnitBox, &touching, 1));
    EXPECT_FALSE(IntersectAABBPlaneCount(kUnitBox, &beyond, 1));
    // A zero or negative count leaves no plane to reject the box, so it passes even against a
    // plane that fails on its own.
    EXPECT_TRUE(IntersectAABBPlaneCount(kUnitBox, &beyond, 0));
    EXPECT_TRUE(IntersectAABBPlaneCount(kUnitBox, &beyond, -3));

    // The tightest plane, x >= 0.5, gives 0 - 0.5 + 1 = 0.5, which is still not negative.
    const Plane six[6] = {FacingX(-5), FacingX(-4), FacingX(-3), FacingX(-2), FacingX(-1), FacingX(0.5f)};
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, six));
    // Only the sixth plane rejects (0 - 2 + 1 = -1), so a loop that stopped early would wrongly
    // accept.
    const Plane sixLastFails[6] = {FacingX(-5), FacingX(-4), FacingX(-3), FacingX(-2), FacingX(-1), FacingX(2)};
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, sixLastFails));
}

TEST(CullingUtilityTest, MaskSelectsThePlanesToTest)
{
    const Plane planes[3] = {FacingX(5), FacingX(5), FacingX(0)}; // 0 and 1 reject, 2 accepts
    // An empty mask tests nothing and therefore accepts, although planes 0 and 1 would reject.
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0));
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0b100));
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes, 0b101));
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes, 0b010));

    // The top bit ends the walk instead of shifting out.
    std::vector<Plane> many(32, FacingX(0));
    // Bit 31 selects only the last plane, so the walk has to reach index 31 and then stop.
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, many.data(), 0x80000000u));
    many[31] = FacingX(5);
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, many.data(), 0xFFFFFFFFu));
}

TEST(CullingUtilityTest, PreparingFivePlanesWritesTwoBlocksPaddedWithTheLast)
{
    Plane planes[5];
    for (int i = 0; i < 5; ++i)
        planes[i] = Plane(float(i), float(10 + i), float(20 + i), float(30 + i));
    PlaneBlock4 blocks[3] = {};
    // A marker in the third block, checked below, shows that five planes write no more than two
    // blocks.
    blocks[2].nx[0] = 99.0f;
    // The return value is the plane count rounded up to a multiple of four: 5 gives 8, 4 gives 4
    // and 0 gives 0. It is this padded count that the SIMD test takes.
    ASSERT_EQ(8, PrepareSIMDPlanes(planes, 5, blocks));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(float(lane), blocks[0].nx[lane]);
        EXPECT_EQ(float(30 + lane), blocks[0].d[lane]);
        // Plane 4 fills lane 0 of the second block and is repeated in lanes 1 to 3. Repeating a
        // real plane cannot change the result, whereas leftover lane contents could reject a
        // visible box.
        EXPECT_EQ(4.0f, blocks[1].nx[lane]);
        EXPECT_EQ(14.0f, blocks[1].ny[lane]);
        EXPECT_EQ(24.0f, blocks[1].nz[lane]);
        EXPECT_EQ(34.0f, blocks[1].d[lane]);
    }
    EXPECT_EQ(99.0f, blocks[2].nx[0]);
    EXPECT_EQ(4, PrepareSIMDPlanes(planes, 4, blocks));
    EXPECT_EQ(0, PrepareSIMDPlanes(planes, 0, blocks));
    EXPECT_TRUE(IntersectAABBPlanesSIMD(kUnitBox, blocks, 0));
}

TEST(CullingUtilityTest, FourPlaneTestEqualsTheScalarTestOnRandomBoxes)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    std::uniform_real_distribution<float> extent(0.0f, 4.0f);
    int accepted = 0, rejected = 0;
    // Three blocks hold twelve lanes, enough for the largest count of nine planes after padding.
    alignas(16) PlaneBlock4 blocks[3];
    for (int trial = 0; trial < 4000; ++trial)
    {
        // Counts run from 1 to 9, which covers full blocks as well as each amount of padding.
        const int count = 1 + trial % 9;
        Plane planes[9];
        for (int i = 0; i < count; ++i)
        {
            planes[i] = Plane(coord(rng), coord(rng), coord(rng), coord(rng) * 3.0f);
            // Many planes exactly touching the box are what tells the orders apart.
            if (trial % 7 == 0)
                planes[i].normal = Vector3f(0, 0, 1);
        }
        const AABB box(Vector3f(coord(rng), coord(rng), coord(rng)), Vector3f(extent(rng), extent(rng), extent(rng)));
        // Puts the last plane on the box's upper z face, so centre, distance and reach sum to
        // about zero. There the rounding of each addition decides the sign, and both versions
        // agree only if they add in the same order.
        if (trial % 7 == 0)
            planes[count - 1].d = -(box.m_Center.z + box.m_Extent.z);
        const int padded = PrepareSIMDPlanes(planes, count, blocks);
        const bool scalar = IntersectAABBPlaneCount(box, planes, count);
        ASSERT_EQ(scalar, IntersectAABBPlanesSIMD(box, blocks, padded)) << "trial " << trial;
        (scalar ? accepted : rejected)++;
    }
    // Agreement would mean little if nearly all trials ended the same way, so both outcomes must
    // occur often.
    EXPECT_GT(accepted, 400);
    EXPECT_GT(rejected, 400);
}

TEST(CullingUtilityTest, BoxSphereTestIsStrict)
{
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere{Vector3f(0, 0, 0), 0.1f}));
    // The nearest face is at x = 1, a gap of 1.5, which a radius of 1.6 exceeds. In the next case
    // gap and radius are both 2, and equality does not count as a hit.
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere{Vector3f(2.5f, 0, 0), 1.6f}));
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere{Vector3f(3, 0, 0), 2.0f})); // touching
}

struct TransformedCase
{
    const char* name;
    Vector3f center;
    float radius;
    bool expected;
};

class SphereTransformedBoxTest : public ::testing::Test
{
protected:
    // Checks every case against the box carried by m.
    void Run(const Matrix4x4f& m, const TransformedCase* cases, size_t count)
    {
        // The type must come from the same matrix that is passed to the intersection call, since
        // it describes that matrix's scaling.
        const int type = ComputeTransformType(m, 0.00001f);
        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(cases[i].expected,
                      IntersectSphereTransformedAABB(kUnitBox, m, type, Sphere{cases[i].center, cases[i].radius}));
        }
    }
};

TEST_F(SphereTransformedBoxTest, NoScaleCarriesTheSphereIntoTheBox)
{
    Matrix4x4f m;
    m.SetTR(Vector3f(10, 0, 0), Quaternionf::identity());
    // The box now spans x from 9 to 11. A sphere at 11.5 is 0.5 from the face, so 0.6 reaches it
    // and 0.4 does not.
    const TransformedCase cases[] = {{"inside", {10, 0, 0}, 0.1f, true},
                                     {"near a face", {11.5f, 0, 0}, 0.6f, true},
                                     {"short of a face", {11.5f, 0, 0}, 0.4f, false},
                                     {"untransformed spot", {0, 0, 0}, 1.0f, false}};
    Run(m, cases, std::size(cases));
}

TEST_F(SphereTransformedBoxTest, UniformScaleScalesTheReach)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f), Vector3f(2, 2, 2));
    // Scaling by 2 puts the z faces at -2 and 2, so a sphere at z = 3 has a gap of 1. The rotation
    // turns x = 3.5 into about 3.07 along the box's own x axis, a gap of 1.07 that 0.9 cannot
    // close.
    const TransformedCase cases[] = {{"beyond the scaled face", {3.5f, 0, 0}, 0.9f, false},
                                     {"reaching the scaled face", {0, 0, 3.0f}, 1.1f, true},
                                     {"inside the scaled box", {0, 0, 1.9f}, 0.01f, true}};
    Run(m, cases, std::size(cases));
}

TEST_F(SphereTransformedBoxTest, NonUniformScaleUsesTheBoxAxes)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3f), Vector3f(3, 1, 0.5f));
    // The column has length 3 because of the scale; normalising it lets the offsets below be world
    // distances. The box reaches 3 along this axis, so an offset of 3.5 leaves a gap of 0.5.
    const Vector3f axisX = Normalize(m.GetAxisX());
    const Vector3f c(1, 2, 3);
    const TransformedCase cases[] = {{"center distance", c + axisX * 3.2f, 0.3f, true},
                                     {"along x, reaching", c + axisX * 3.5f, 0.6f, true},
                                     {"along x, short", c + axisX * 3.5f, 0.4f, false},
                                     {"along z, short", c + Vector3f(0, 0, 2), 0.1f, false}};
    Run(m, cases, std::size(cases));
}

TEST_F(SphereTransformedBoxTest, SkewedAxesUseTheFaceNormals)
{
    Matrix4x4f m;
    // The y column leans towards x and has length sqrt(2), yet the top face still lies at y = 1.
    // Measuring along the face normal gives the gap of 0.5 used below; measuring along the column
    // would not.
    m.SetBasisColumns(Vector3f(2, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 1));
    m.SetPosition(Vector3f(0, 0, 0));
    const TransformedCase cases[] = {{"inside", {0, 0, 0}, 0.01f, true},
                                     {"above the top face, reaching", {0, 1.5f, 0}, 0.6f, true},
                                     {"above the top face, short", {0, 1.5f, 0}, 0.4f, false},
                                     {"far away", {20, 0, 0}, 1.0f, false}};
    Run(m, cases, std::size(cases));
}

TEST(CullingUtilityTest, PenetrationIsTheShallowestPlaneBehind)
{
    const Plane planes[3] = {FacingX(2), FacingX(5), FacingX(-4)};
    // Signed distances from the origin are -2, -5 and 4. The plane in front is ignored and the
    // smaller depth, 2, is returned; with no plane behind the point the result is 0.
    EXPECT_FLOAT_EQ(2.0f, PointPlanesPenetration(Vector3f(0, 0, 0), planes, 3));
    EXPECT_FLOAT_EQ(5.0f, PointPlanesPenetration(Vector3f(0, 0, 0), planes + 1, 2));
    EXPECT_EQ(0.0f, PointPlanesPenetration(Vector3f(0, 0, 0), planes + 2, 1));
    EXPECT_EQ(0.0f, PointPlanesPenetration(Vector3f(0, 0, 0), planes, 0));
}
