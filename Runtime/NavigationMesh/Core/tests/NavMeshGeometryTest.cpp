// The shared geometry routines at the edges their callers rely on.

#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
// The unit square in the baked (clockwise) winding.
const float kSquare[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of characters GoogleTest accepts there.
struct GeometryCase
{
    const char* name;
    bool (*check)();
};

// Both ends are the same point, so a division by the squared length would be 0 / 0. The offsets 3
// and 4 give a squared distance of 25. The parameters start at 0.5 to prove that the routines
// write them.
bool DegenerateSegmentGivesT0()
{
    const float p[3] = {1, 0, 1}, q[3] = {1, 0, 1}, pt[3] = {4, 0, 5};
    float t = 0.5f;
    const float d = distancePtSegSqr2D(pt, p, q, t);
    float t3 = 0.5f;
    const float d3 = distancePtSegSqr(pt, p, q, t3);
    return t == 0.0f && d == 25.0f && t3 == 0.0f && d3 == 25.0f;
}

// With both ends inside, no edge limits the segment: the range stays 0 to 1 and both edge indices
// are -1. Callers must not use them as indices in that case.
bool SegmentInsidePolygonExitsMinusOne()
{
    const float p0[3] = {0.25f, 0, 0.25f}, p1[3] = {0.75f, 0, 0.5f};
    float tmin, tmax;
    int entry, exit;
    return intersectSegmentPoly2D(p0, p1, kSquare, 4, tmin, tmax, entry, exit) && exit == -1 && entry == -1 &&
           tmin == 0.0f && tmax == 1.0f;
}

// The segment is 3 long and the square lies 1 to 2 units along it, so it enters at 1/3 and leaves
// at 2/3.
bool SegmentCrossingPolygonGetsBothEdges()
{
    const float p0[3] = {-1, 0, 0.5f}, p1[3] = {2, 0, 0.5f};
    float tmin, tmax;
    int entry, exit;
    return intersectSegmentPoly2D(p0, p1, kSquare, 4, tmin, tmax, entry, exit) && entry >= 0 && exit >= 0 &&
           std::fabs(tmin - 1.0f / 3.0f) < 1e-6f && std::fabs(tmax - 2.0f / 3.0f) < 1e-6f;
}

bool OutsideParallelSegmentIsRefused()
{
    // Along z at x = -1, parallel to the edge x = 0 and outside it.
    const float p0[3] = {-1, 0, 0}, p1[3] = {-1, 0, 1};
    float tmin, tmax;
    int entry, exit;
    return !intersectSegmentPoly2D(p0, p1, kSquare, 4, tmin, tmax, entry, exit);
}

bool PointJustOutsideTriangleIsAccepted()
{
    const float a[3] = {0, 1, 0}, b[3] = {0, 1, 1}, c[3] = {1, 1, 0};
    // u + v = 1.00005 beyond the hypotenuse, inside the tolerance.
    const float inside[3] = {0.500025f, 0, 0.500025f};
    // Here u + v is 1.0004, past the tolerance. The height in the accepted case comes from the
    // triangle's plane at y = 1, not from the point's own y of 0.
    const float outside[3] = {0.5002f, 0, 0.5002f};
    float h = 0;
    return closestHeightPointTriangle(inside, a, b, c, h) && h == 1.0f &&
           !closestHeightPointTriangle(outside, a, b, c, h);
}

// The first pair touches along x = 1 with no shared area and counts as apart. The second starts at
// x = 0.5 and so shares a strip half a unit wide.
bool PolygonsSharingAnEdgeDoNotOverlap()
{
    const float right[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    const float overlapping[] = {0.5f, 0, 0, 0.5f, 0, 1, 2, 0, 1, 2, 0, 0};
    return !overlapPolyPoly2D(kSquare, 4, right, 4) && overlapPolyPoly2D(kSquare, 4, overlapping, 4);
}

// The boundary belongs to the polygon; a point 0.01 beyond it is already outside.
bool PointOnEdgeIsInsideConvexPolygon()
{
    const float onEdge[3] = {0, 0, 0.5f}, outside[3] = {-0.01f, 0, 0.5f};
    return pointInConvexPolygon2D(onEdge, kSquare, 4) && !pointInConvexPolygon2D(outside, kSquare, 4);
}

// Edge i runs from vertex i to the next one, and the arrays get one entry per edge even when the
// point lies outside.
bool PolyEdgesGiveCrossingRuleAndDistances()
{
    const float pt[3] = {0.5f, 0, 2.0f};
    float ed[4], et[4];
    const bool inside = distancePtPolyEdgesSqr(pt, kSquare, 4, ed, et);
    // Edge 1 runs from (0, 1) to (1, 1): distance 1, parameter 0.5.
    return !inside && std::fabs(ed[1] - 1.0f) < 1e-6f && std::fabs(et[1] - 0.5f) < 1e-6f;
}

// Covers three kinds of region: past the corner a, straight above the face, and past the edge from
// b to c, where (1, 1) falls on the edge's midpoint (0.5, 0.5).
bool ClosestPointOnTriangleRegions()
{
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 0, 1};
    float out[3];
    const float beyondA[3] = {-1, 0, -1};
    closestPtPointTriangle(out, beyondA, a, b, c);
    const bool vertex = out[0] == 0 && out[2] == 0;
    const float above[3] = {0.25f, 3, 0.25f};
    closestPtPointTriangle(out, above, a, b, c);
    const bool face = std::fabs(out[0] - 0.25f) < 1e-6f && out[1] == 0 && std::fabs(out[2] - 0.25f) < 1e-6f;
    const float beyondBC[3] = {1, 0, 1};
    closestPtPointTriangle(out, beyondBC, a, b, c);
    const bool edge = std::fabs(out[0] - 0.5f) < 1e-6f && std::fabs(out[2] - 0.5f) < 1e-6f;
    return vertex && face && edge;
}

// The centre equals the extents, so the lowest corner is the origin and the highest is (2, 4, 6).
// Bit 0 of the corner's index picks the upper x and bit 1 the upper y: corner 1 has x = 2 at index
// 3, and corner 2 has y = 4 at index 7.
bool BoxCornersFollowTheBits()
{
    const float center[3] = {1, 2, 3}, extents[3] = {1, 2, 3};
    const float ax[3] = {1, 0, 0}, ay[3] = {0, 1, 0}, az[3] = {0, 0, 1};
    float corners[24];
    orientedBoxCorners(corners, center, extents, ax, ay, az);
    return corners[0] == 0 && corners[1] == 0 && corners[2] == 0 && corners[3] == 2 && corners[7] == 4 &&
           corners[21] == 2 && corners[22] == 4 && corners[23] == 6;
}

class NavMeshGeometryTest : public testing::TestWithParam<GeometryCase>
{
};

// Runs once for each row of the table, so a failing routine is reported under its own name.
TEST_P(NavMeshGeometryTest, HoldsAtTheEdge)
{
    EXPECT_TRUE(GetParam().check());
}

const GeometryCase kGeometryCases[] = {
    {"DegenerateSegmentGivesT0", &DegenerateSegmentGivesT0},
    {"SegmentInsidePolygonExitsMinusOne", &SegmentInsidePolygonExitsMinusOne},
    {"SegmentCrossingPolygonGetsBothEdges", &SegmentCrossingPolygonGetsBothEdges},
    {"OutsideParallelSegmentIsRefused", &OutsideParallelSegmentIsRefused},
    {"PointJustOutsideTriangleIsAccepted", &PointJustOutsideTriangleIsAccepted},
    {"PolygonsSharingAnEdgeDoNotOverlap", &PolygonsSharingAnEdgeDoNotOverlap},
    {"PointOnEdgeIsInsideConvexPolygon", &PointOnEdgeIsInsideConvexPolygon},
    {"PolyEdgesGiveCrossingRuleAndDistances", &PolyEdgesGiveCrossingRuleAndDistances},
    {"ClosestPointOnTriangleRegions", &ClosestPointOnTriangleRegions},
    {"BoxCornersFollowTheBits", &BoxCornersFollowTheBits},
};

INSTANTIATE_TEST_SUITE_P(Routines, NavMeshGeometryTest, testing::ValuesIn(kGeometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });
// The segment parameter as a plain quotient clamped to [0, 1]: the routine's shortcuts at the
// clamped ends must give the same bits (a zero's sign included) and the same distance.
float QuotientThenClamp(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0], pqz = q[2] - p[2];
    float dx = pt[0] - p[0], dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    // The comparison is false for a length of zero and for a NaN length, and t becomes 0 in both
    // cases.
    t = d > 0.0f ? t / d : 0.0f;
    // A NaN t fails both comparisons and passes through unclamped, so the routine under test has
    // to keep it as well.
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// Compares bits because == would call 0 and -0 equal, and would call a NaN different from itself.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

TEST(NavMeshGeometrySegmentTest, ClampedEndsGiveTheQuotientsBits)
{
    const float big = std::numeric_limits<float>::max();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // {pt, p, q} as x, z pairs: ends, zeros of both signs, tiny products under huge lengths,
    // lengths that overflow, NaN.
    const float cases[][6] = {
        {0, 0, 0, 0, 1, 0},       {1, 0, 0, 0, 1, 0},       {2, 0, 0, 0, 1, 0},     {-1, 0, 0, 0, 1, 0},
        {0, 5, 0, 0, 1, 0},       {-0.0f, 0, 0, 0, 1, 0},   {0, 0, 0, 0, -0.0f, 0}, {1e-30f, 0, 0, 0, 1e15f, 0},
        {-1e-30f, 0, 0, 0, 1e15f, 0}, {-1e-38f, 1, 0, 0, 1e19f, 0}, {big, 0, 0, 0, big, 0}, {-big, 0, 0, 0, big, 0},
        {inf, 0, 0, 0, 1, 0},     {-inf, 0, 0, 0, 1, 0},    {nan, 0, 0, 0, 1, 0},   {0, 0, 0, 0, nan, 0},
        {0.5f, 0, 0, 0, 0, 0},
    };
    // Compares both the parameter and the distance, so a shortcut that picks the right end but
    // rounds the distance differently still fails.
    auto check = [](const float* c) {
        const float pt[3] = {c[0], 0, c[1]}, p[3] = {c[2], 0, c[3]}, q[3] = {c[4], 0, c[5]};
        float t = 0.0f, tRef = 0.0f;
        const float d = distancePtSegSqr2D(pt, p, q, t);
        const float dRef = QuotientThenClamp(pt, p, q, tRef);
        return SameBits(t, tRef) && SameBits(d, dRef);
    };
    for (const auto& c : cases)
        EXPECT_TRUE(check(c)) << c[0] << "," << c[1] << " on " << c[2] << "," << c[3] << " - " << c[4] << "," << c[5];
    // The fixed seed makes a mismatch repeatable.
    std::mt19937 random(211);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    int mismatches = 0;
    for (int i = 0; i < 20000; ++i)
    {
        float c[6];
        for (float& v : c)
            v = coordinate(random);
        // Every third case short, so the quotient sits near its ends.
        if (i % 3 == 0)
        {
            // Turns q into p plus a thousandth of the drawn value, at most 0.1 away on each axis:
            // p at 40 and a draw of -50 give 39.95.
            c[4] = c[2] + c[4] * 1e-3f;
            c[5] = c[3] + c[5] * 1e-3f;
        }
        // Mismatches are counted and checked once at the end, so a broken routine gives one
        // failure with a number instead of thousands of messages.
        mismatches += check(c) ? 0 : 1;
    }
    EXPECT_EQ(mismatches, 0);
}
} // namespace
