// The 16 patch triangle lists and their strips: counts, coverage, winding and stitched edges.
#include "Runtime/PlatformServices/Math/TriangleStripper.h"
#include "Runtime/TerrainSystem/PatchStrips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace
{
// Checks the triangle lists that BuildPatchTriangleList makes for the masks 0 to 15, and the
// strips GetPatchIndexStrip hands out for them. The helpers turn an index back into grid
// coordinates, so winding, area and coverage are judged by geometry and not against a stored list.
// A set mask bit stands for an edge at full resolution, a clear one for a stitched edge that skips
// its odd vertices. The strip test compares with the list, so it relies on the list tests for the
// geometry.
struct Point
{
    double i, j;
};

// An index is i * side + j: with 17 vertices per side, index 39 gives i = 2, j = 5.
Point Vertex(uint16_t index)
{
    return Point{double(index / kPatchVerticesPerSide), double(index % kPatchVerticesPerSide)};
}

// Twice the signed area: (0,0), (0,1), (1,0) gives 0 * 0 - 1 * 1 = -1, the winding the patches
// use.
double Cross(Point a, Point b, Point c)
{
    return (b.i - a.i) * (c.j - a.j) - (b.j - a.j) * (c.i - a.i);
}

bool Inside(Point p, Point a, Point b, Point c)
{
    // Full-resolution cells wind with a negative cross product.
    return Cross(a, b, p) < 0 && Cross(b, c, p) < 0 && Cross(c, a, p) < 0;
}

int StitchedEdges(int mask)
{
    // Mask 13 is 1101 in binary, three full edges, so one is stitched.
    return 4 - __builtin_popcount(unsigned(mask & 15));
}

// A multiset keeps repeats, so a triangle emitted twice on one side still shows as a difference.
std::multiset<std::array<uint16_t, 3>> Canonical(const std::vector<uint16_t>& list)
{
    std::multiset<std::array<uint16_t, 3>> out;
    for (size_t t = 0; t + 2 < list.size(); t += 3)
    {
        std::array<uint16_t, 3> tri = {list[t], list[t + 1], list[t + 2]};
        // Rotate the smallest index first; the winding stays.
        while (tri[0] != std::min({tri[0], tri[1], tri[2]}))
            tri = {tri[1], tri[2], tri[0]};
        out.insert(tri);
    }
    return out;
}

class PatchStripsTest : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(PatchStripsTest, CoversThePatchOnceWithOneWinding)
{
    const int mask = GetParam();
    std::vector<uint16_t> list;
    BuildPatchTriangleList(mask, list);
    // Two triangles for each of the 256 cells; a stitched edge drops eight odd vertices and with
    // each of them one triangle.
    const int triangles = 512 - 8 * StitchedEdges(mask);
    ASSERT_EQ(list.size(), size_t(triangles) * 3);

    double area = 0.0;
    for (size_t t = 0; t < list.size(); t += 3)
    {
        const double cross = Cross(Vertex(list[t]), Vertex(list[t + 1]), Vertex(list[t + 2]));
        ASSERT_LT(cross, 0.0) << "triangle " << t / 3 << " of mask " << mask;
        area -= cross * 0.5;
    }
    // The corners are whole numbers, so the sum is exact. Area alone would miss an overlap that
    // makes up for a gap, hence the point test below.
    EXPECT_DOUBLE_EQ(area, 256.0);

    // Two points in every cell, off every edge and diagonal: each lies in exactly one triangle.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            for (Point p : {Point{i + 0.31, j + 0.67}, Point{i + 0.73, j + 0.19}})
            {
                int hits = 0;
                for (size_t t = 0; t < list.size(); t += 3)
                    hits += Inside(p, Vertex(list[t]), Vertex(list[t + 1]), Vertex(list[t + 2])) ? 1 : 0;
                ASSERT_EQ(hits, 1) << "mask " << mask << " point " << p.i << ", " << p.j;
            }
}

TEST_P(PatchStripsTest, StitchedEdgesUseOnlyTheirEvenVertices)
{
    const int mask = GetParam();
    std::vector<uint16_t> list;
    BuildPatchTriangleList(mask, list);
    const std::set<uint16_t> used(list.begin(), list.end());
    // Edge d's vertex k.
    auto edgeVertex = [](int edge, int k) -> uint16_t {
        switch (edge)
        {
        case 0: return uint16_t(k);
        case 1: return uint16_t(16 * kPatchVerticesPerSide + k);
        case 2: return uint16_t(k * kPatchVerticesPerSide + 16);
        default: return uint16_t(k * kPatchVerticesPerSide);
        }
    };
    for (int edge = 0; edge < 4; ++edge)
    {
        const bool full = (mask & (1 << edge)) != 0;
        for (int k = 1; k < 16; k += 2)
            EXPECT_EQ(used.count(edgeVertex(edge, k)), full ? 1u : 0u) << "mask " << mask << " edge " << edge << " k " << k;
        for (int k = 0; k <= 16; k += 2)
            EXPECT_EQ(used.count(edgeVertex(edge, k)), 1u);
    }
}

TEST_P(PatchStripsTest, StripHoldsTheSameTriangles)
{
    const int mask = GetParam();
    std::vector<uint16_t> list;
    BuildPatchTriangleList(mask, list);
    uint32_t count = 0;
    const uint16_t* strip = GetPatchIndexStrip(mask, count);
    ASSERT_NE(strip, nullptr);
    // StripToTriangles is given no capacity, so the buffer must be sized from the count
    // beforehand.
    std::vector<uint16_t> expanded(CountTrianglesInStrip(strip, count) * 3);
    StripToTriangles(strip, count, expanded.data());
    EXPECT_EQ(Canonical(expanded), Canonical(list));
    // Only the low four bits choose the entry.
    uint32_t again = 0;
    EXPECT_EQ(GetPatchIndexStrip(mask | 16, again), strip);
    EXPECT_EQ(again, count);
}

INSTANTIATE_TEST_SUITE_P(EveryMask, PatchStripsTest, ::testing::Range(0, 16));

TEST(PatchStripsCountTest, FullOneStitchedAndAllStitched)
{
    std::vector<uint16_t> list;
    // 512 * 3 = 1536 with no edge stitched, 480 * 3 = 1440 with four, 504 * 3 = 1512 with one.
    BuildPatchTriangleList(15, list);
    EXPECT_EQ(list.size(), 1536u);
    BuildPatchTriangleList(0, list);
    EXPECT_EQ(list.size(), 1440u);
    BuildPatchTriangleList(13, list);
    EXPECT_EQ(list.size(), 1512u);
}
