/*
 * Feeds contours to a polygon tessellator and checks the polygons, boundary loops and neighbour
 * links it returns. The helpers add the contours, run the tessellator and copy its arrays into an
 * Output, which outlives the tessellator. Fixed tables cover known shapes, counting allocators
 * cover failures and pool sizes, and seeded random contours are compared with a separate winding
 * test. Adding contours must come before each run, because a run consumes them.
 */
#include "Runtime/PlatformServices/PolygonTessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Contour = std::vector<float>; // packed points, 2 or 3 floats each

// A copy of one run's results. The layout of elements depends on the element type asked for, so
// elementCount counts polygons or loops, not integers.
struct Output
{
    int result = 0;
    int vertexSize = 2;
    int polySize = 3;
    std::vector<float> vertices;
    std::vector<int32_t> vertexIndices;
    std::vector<int32_t> elements;
    int elementCount = 0;
};

// Adds each contour with tightly packed points, runs the tessellator and copies out the results.
// The caller keeps the tessellator, so several runs can share one.
Output Tessellate(PolygonTessellator& tess, const std::vector<Contour>& contours, int rule, int type, int polySize,
                  int vertexSize = 2, const float* normal = nullptr)
{
    for (const Contour& c : contours)
        tess.AddContour(vertexSize, c.data(), int(sizeof(float)) * vertexSize, int(c.size()) / vertexSize);
    Output out;
    out.vertexSize = vertexSize;
    out.polySize = polySize;
    out.result = tess.Tessellate(rule, type, polySize, vertexSize, normal);
    out.elementCount = tess.GetElementCount();
    const int n = tess.GetVertexCount();
    // The output pointers are null when a run produces nothing, and the vectors then stay empty.
    if (tess.GetVertices())
        out.vertices.assign(tess.GetVertices(), tess.GetVertices() + n * vertexSize);
    if (tess.GetVertexIndices())
        out.vertexIndices.assign(tess.GetVertexIndices(), tess.GetVertexIndices() + n);
    // A boundary loop takes 2 integers, first vertex and count. A connected polygon takes polySize
    // vertex indices followed by polySize neighbours. For polySize 3 the sizes are 2 for loops, 6
    // for connected polygons and 3 for plain ones.
    const int perElement = type == kTessBoundaryContours ? 2 : (type == kTessConnectedPolygons ? 2 * polySize : polySize);
    if (tess.GetElements())
        out.elements.assign(tess.GetElements(), tess.GetElements() + out.elementCount * perElement);
    return out;
}

// Uses a fresh tessellator for one run. Destroying it before returning is fine because Output
// holds copies.
Output Tessellate(const std::vector<Contour>& contours, int rule, int type, int polySize, int vertexSize = 2,
                  const float* normal = nullptr)
{
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    Output out = Tessellate(*tess, contours, rule, type, polySize, vertexSize, normal);
    PolygonTessellator::Destroy(tess);
    return out;
}

// Signed xy area of one polygon of the output (counter-clockwise positive), -1 entries skipped.
double PolygonArea(const Output& out, int element)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < out.polySize; ++i)
        if (out.elements[size_t(element) * out.polySize + i] != kTessUndefined)
            ids.push_back(out.elements[size_t(element) * out.polySize + i]);
    // Sums the cross products of successive corners and halves the result. The unit square (0, 0),
    // (1, 0), (1, 1), (0, 1) sums to 0 + 1 + 1 + 0 = 2 and gives 1. For a 3D vertex the z value is
    // passed over.
    double area = 0.0;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const float* a = &out.vertices[size_t(ids[i]) * out.vertexSize];
        const float* b = &out.vertices[size_t(ids[(i + 1) % ids.size()]) * out.vertexSize];
        area += double(a[0]) * b[1] - double(b[0]) * a[1];
    }
    return area * 0.5;
}

// Every corner turns clockwise or goes straight: the polygon is convex and clockwise.
bool TurnsOneWay(const Output& out, int element)
{
    std::vector<const float*> p;
    for (int i = 0; i < out.polySize; ++i)
        if (out.elements[size_t(element) * out.polySize + i] != kTessUndefined)
            p.push_back(&out.vertices[size_t(out.elements[size_t(element) * out.polySize + i]) * out.vertexSize]);
    for (size_t i = 0; i < p.size(); ++i)
    {
        const float* a = p[i];
        const float* b = p[(i + 1) % p.size()];
        const float* c = p[(i + 2) % p.size()];
        // The cross product of two successive edges is positive for a left turn. A clockwise unit
        // square going up and then right gives 0 * 0 - 1 * 1 = -1 and passes. The small limit lets
        // straight corners through despite float rounding.
        const double cross = (double(b[0]) - a[0]) * (double(c[1]) - b[1]) - (double(b[1]) - a[1]) * (double(c[0]) - b[0]);
        if (cross > 1e-6)
            return false;
    }
    return true;
}

// Keeps the sign, so polygons running in opposite directions would cancel and show up as a wrong
// total.
double TotalArea(const Output& out)
{
    double area = 0.0;
    for (int e = 0; e < out.elementCount; ++e)
        area += PolygonArea(out, e);
    return area;
}

// The same four corners in either direction. The direction sets the sign of the contour's winding,
// which decides whether an inner square becomes a hole under the non-zero rule.
Contour Square(float x0, float y0, float x1, float y1, bool counterClockwise)
{
    if (counterClockwise)
        return {x0, y0, x1, y0, x1, y1, x0, y1};
    return {x0, y0, x0, y1, x1, y1, x1, y0};
}

// A regular octagon of radius 10, counter-clockwise. Its area is 2 * sqrt(2) * 100, about
// 282.842712, the value in the table below.
Contour Octagon()
{
    Contour c;
    for (int i = 0; i < 8; ++i)
    {
        const double a = i * 3.14159265358979 / 4.0;
        c.push_back(float(std::cos(a)) * 10.0f);
        c.push_back(float(std::sin(a)) * 10.0f);
    }
    return c;
}

// One row of the table. A result of 1 with elementCount 0 means the run worked but nothing was
// inside; a result of 0 means the input was refused.
struct EdgeCase
{
    const char* name;
    std::vector<Contour> contours;
    int rule;
    int polySize;
    int result;
    int elementCount;
    double area;      // |total area| expected
    int firstPolygon; // vertex count of element 0, -1: not checked
};

class TessellatorEdgeCases : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(TessellatorEdgeCases, GivesTheExpectedPolygons)
{
    const EdgeCase& c = GetParam();
    const Output out = Tessellate(c.contours, c.rule, kTessPolygons, c.polySize);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.elementCount, c.elementCount);
    EXPECT_NEAR(std::fabs(TotalArea(out)), c.area, 1e-4);
    if (c.firstPolygon >= 0 && out.elementCount > 0)
    {
        int used = 0;
        // Unused places of an element must all come after its vertices. Counting the used ones
        // first lets the next loop demand kTessUndefined in every place behind them: a square with
        // polySize 8 uses 4 and pads 4.
        for (int i = 0; i < c.polySize; ++i)
            used += out.elements[i] != kTessUndefined ? 1 : 0;
        EXPECT_EQ(used, c.firstPolygon);
        for (int i = used; i < c.polySize; ++i)
            EXPECT_EQ(out.elements[i], kTessUndefined) << "padding";
    }
}

// The two diagonals cross at (1, 1), which is not an input point. That leaves two triangles of
// area 1 each, winding in opposite directions.
const Contour kBowTie = {0, 0, 2, 2, 2, 0, 0, 2};
const Contour kLine = {0, 0, 1, 1, 2, 2, 3, 3};

// The areas follow from simple sums. A 4 by 4 square with a 2 by 2 hole leaves 16 - 4 = 12. Two 2
// by 2 squares sharing a 1 by 1 corner cover 4 + 4 - 1 = 7 under non-zero, 4 + 4 - 2 = 6 under
// odd, and 1 where the winding reaches two. Inner corners stay as vertices even when the inside is
// filled: 4 outer and 4 inner points make 10 triangles instead of 2.
INSTANTIATE_TEST_SUITE_P(
    Table, TessellatorEdgeCases,
    ::testing::Values(
        EdgeCase{"HoleReversedNonZero", {Square(0, 0, 4, 4, true), Square(1, 1, 3, 3, false)}, kTessWindingNonZero, 3, 1, 8, 12.0, 3},
        EdgeCase{"HoleReversedOdd", {Square(0, 0, 4, 4, true), Square(1, 1, 3, 3, false)}, kTessWindingOdd, 3, 1, 8, 12.0, 3},
        EdgeCase{"HoleSameDirectionOdd", {Square(0, 0, 4, 4, true), Square(1, 1, 3, 3, true)}, kTessWindingOdd, 3, 1, 8, 12.0, 3},
        EdgeCase{"HoleSameDirectionNonZeroFills", {Square(0, 0, 4, 4, true), Square(1, 1, 3, 3, true)}, kTessWindingNonZero, 3, 1, 10, 16.0, -1},
        EdgeCase{"BowTieOdd", {kBowTie}, kTessWindingOdd, 3, 1, 2, 2.0, 3},
        EdgeCase{"OctagonOnePolygon", {Octagon()}, kTessWindingOdd, 8, 1, 1, 282.842712, 8},
        EdgeCase{"OctagonTriangles", {Octagon()}, kTessWindingOdd, 3, 1, 6, 282.842712, 3},
        EdgeCase{"SquarePaddedToEight", {Square(0, 0, 1, 1, true)}, kTessWindingOdd, 8, 1, 1, 1.0, 4},
        EdgeCase{"TwinContoursOddEmpty", {Square(0, 0, 1, 1, true), Square(0, 0, 1, 1, true)}, kTessWindingOdd, 3, 1, 0, 0.0, -1},
        EdgeCase{"TwinContoursNonZero", {Square(0, 0, 1, 1, true), Square(0, 0, 1, 1, true)}, kTessWindingNonZero, 3, 1, 2, 1.0, 3},
        EdgeCase{"TwinContoursAbsGeqTwo", {Square(0, 0, 1, 1, true), Square(0, 0, 1, 1, true)}, kTessWindingAbsGeqTwo, 3, 1, 2, 1.0, 3},
        EdgeCase{"SingleSquareAbsGeqTwoEmpty", {Square(0, 0, 1, 1, true)}, kTessWindingAbsGeqTwo, 3, 1, 0, 0.0, -1},
        // A computed normal turns the plane so the input winds +1: positive keeps, negative drops.
        EdgeCase{"ClockwisePositive", {Square(0, 0, 1, 1, false)}, kTessWindingPositive, 3, 1, 2, 1.0, 3},
        EdgeCase{"ClockwiseNegativeEmpty", {Square(0, 0, 1, 1, false)}, kTessWindingNegative, 3, 1, 0, 0.0, -1},
        EdgeCase{"UnknownRuleMarksNothing", {Square(0, 0, 1, 1, true)}, 7, 3, 1, 0, 0.0, -1},
        EdgeCase{"Collinear", {kLine}, kTessWindingOdd, 3, 1, 0, 0.0, -1},
        EdgeCase{"VerticalLine", {Contour{0, 0, 0, 1, 0, 3, 0, 2}}, kTessWindingNonZero, 3, 1, 0, 0.0, -1},
        EdgeCase{"AllOnePoint", {Contour{1, 1, 1, 1, 1, 1, 1, 1}}, kTessWindingNonZero, 3, 1, 0, 0.0, -1},
        EdgeCase{"RepeatedPoints", {Contour{0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0}}, kTessWindingOdd, 3, 1, 2, 1.0, 3},
        EdgeCase{"CollinearSpikeAddsNothing", {Contour{0, 0, 2, 0, 2, 1, 3, 1, 2, 1, 2, 2, 0, 2}}, kTessWindingOdd, 8, 1, 1, 4.0, -1},
        EdgeCase{"VertexOnAnotherEdge", {Square(0, 0, 2, 2, true), Square(2, 1, 3, 3, true)}, kTessWindingNonZero, 3, 1, 6, 6.0, 3},
        EdgeCase{"SharedEdgeMergesToOne", {Square(0, 0, 1, 1, true), Square(1, 0, 2, 1, true)}, kTessWindingNonZero, 8, 1, 1, 2.0, 6},
        EdgeCase{"OverlapOdd", {Square(0, 0, 2, 2, true), Square(1, 1, 3, 3, true)}, kTessWindingOdd, 3, 1, 8, 6.0, 3},
        EdgeCase{"OverlapNonZero", {Square(0, 0, 2, 2, true), Square(1, 1, 3, 3, true)}, kTessWindingNonZero, 3, 1, 10, 7.0, 3},
        EdgeCase{"OverlapAbsGeqTwo", {Square(0, 0, 2, 2, true), Square(1, 1, 3, 3, true)}, kTessWindingAbsGeqTwo, 3, 1, 2, 1.0, 3},
        EdgeCase{"OppositeOverlapNegative", {Square(0, 0, 2, 2, true), Square(1, 1, 3, 3, false)}, kTessWindingNegative, 3, 1, 4, 3.0, 3},
        EdgeCase{"OneAndTwoPoints", {Contour{0, 0}, Contour{0, 0, 1, 1}}, kTessWindingNonZero, 3, 1, 0, 0.0, -1},
        EdgeCase{"PolySizeBelowThreeRefused", {Square(0, 0, 1, 1, true)}, kTessWindingOdd, 2, 0, 0, 0.0, -1},
        EdgeCase{"NaNRefused", {Contour{0, 0, 1, 0, std::numeric_limits<float>::quiet_NaN(), 1}}, kTessWindingOdd, 3, 0, 0, 0.0, -1}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(PolygonTessellator, NothingAddedGivesZero)
{
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    ASSERT_NE(tess, nullptr);
    // With no contour added, the run reports 0, the same value as a refusal.
    EXPECT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 0);
    Output first = Tessellate(*tess, {Square(0, 0, 1, 1, true)}, kTessWindingOdd, kTessPolygons, 3);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.elementCount, 2);
    // The run consumed its contours: a second call has nothing, and its outputs are empty.
    EXPECT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 0);
    EXPECT_EQ(tess->GetElementCount(), 0);
    EXPECT_EQ(tess->GetElements(), nullptr);
    EXPECT_EQ(tess->GetVertices(), nullptr);
    PolygonTessellator::Destroy(tess);
}

TEST(PolygonTessellator, BowTieSharesACreatedVertex)
{
    const Output out = Tessellate({kBowTie}, kTessWindingOdd, kTessPolygons, 3);
    ASSERT_EQ(out.elementCount, 2);
    // A vertex made at a crossing has no input point behind it, so its index is kTessUndefined.
    // That is how the crossing is found here.
    int created = -1;
    for (size_t v = 0; v < out.vertexIndices.size(); ++v)
        if (out.vertexIndices[v] == kTessUndefined)
            created = int(v);
    ASSERT_GE(created, 0);
    EXPECT_FLOAT_EQ(out.vertices[created * 2], 1.0f);
    EXPECT_FLOAT_EQ(out.vertices[created * 2 + 1], 1.0f);
    for (int e = 0; e < 2; ++e)
    {
        // Both triangles must name the same created vertex. Two copies of the point would leave
        // one triangle without it.
        bool uses = false;
        for (int i = 0; i < 3; ++i)
            uses |= out.elements[e * 3 + i] == created;
        EXPECT_TRUE(uses) << "triangle " << e;
    }
}

TEST(PolygonTessellator, InputIndicesRunOverTheContoursOfOneRun)
{
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    // The second run on the same tessellator must number its input from 0 again; carried-on
    // numbers would start at 8 and fail the range check.
    for (int run = 0; run < 2; ++run)
    {
        const Output out = Tessellate(*tess, {Square(0, 0, 1, 1, true), Square(5, 5, 6, 6, true)}, kTessWindingOdd,
                                      kTessPolygons, 8);
        ASSERT_EQ(out.elementCount, 2);
        // Counts how often each of the 8 input points turns up. Points 0 to 3 belong to the first
        // square and 4 to 7 to the second, and nothing is created or merged here, so each count
        // must be 1.
        std::vector<int> seen(8, 0);
        for (size_t v = 0; v < out.vertexIndices.size(); ++v)
        {
            const int index = out.vertexIndices[v];
            ASSERT_TRUE(index >= 0 && index < 8);
            ++seen[index];
            // The index names the input point that the output vertex is.
            const float expectX = index < 4 ? (index == 1 || index == 2 ? 1.0f : 0.0f) : (index == 5 || index == 6 ? 6.0f : 5.0f);
            EXPECT_FLOAT_EQ(out.vertices[v * 2], expectX);
        }
        for (int count : seen)
            EXPECT_EQ(count, 1);
    }
    PolygonTessellator::Destroy(tess);
}

TEST(PolygonTessellator, StrideSkipsTheRestOfEachRecord)
{
    struct OutlinePoint
    {
        float x, y;
        float rest[6];
    };
    static_assert(sizeof(OutlinePoint) == 32);
    // The filler value 9 appears in no position, so a reader that took the records as packed
    // points would bring 9s into the output.
    const OutlinePoint points[4] = {{0, 0, {9, 9, 9, 9, 9, 9}}, {2, 0, {9, 9, 9, 9, 9, 9}}, {2, 2, {9, 9, 9, 9, 9, 9}},
                                    {0, 2, {9, 9, 9, 9, 9, 9}}};
    PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
    tess->AddContour(2, points, 32, 4);
    ASSERT_EQ(tess->Tessellate(kTessWindingNonZero, kTessPolygons, 3, 2, nullptr), 1);
    ASSERT_EQ(tess->GetVertexCount(), 4);
    for (int v = 0; v < 8; ++v)
        EXPECT_TRUE(tess->GetVertices()[v] == 0.0f || tess->GetVertices()[v] == 2.0f);
    PolygonTessellator::Destroy(tess);
}

TEST(PolygonTessellator, TiltedPlaneKeepsZ)
{
    // The plane z = x, square seen from above: area in its own plane is sqrt(2).
    const Contour tilted = {0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0};
    const Output out = Tessellate({tilted}, kTessWindingOdd, kTessPolygons, 3, 3);
    ASSERT_EQ(out.result, 1);
    ASSERT_EQ(out.elementCount, 2);
    // Four vertices of three floats each. The index of the fifth edge case, a new vertex, cannot
    // occur for a plain square, so z must come straight from the input.
    ASSERT_EQ(out.vertices.size(), 12u);
    for (size_t v = 0; v < 4; ++v)
        EXPECT_FLOAT_EQ(out.vertices[v * 3 + 2], out.vertices[v * 3]) << "z follows x";
}

TEST(PolygonTessellator, BoundaryOfASquareWithAHole)
{
    const Output out = Tessellate({Square(0, 0, 4, 4, true), Square(1, 1, 3, 3, true)}, kTessWindingOdd,
                                  kTessBoundaryContours, 3);
    ASSERT_EQ(out.result, 1);
    ASSERT_EQ(out.elementCount, 2);
    ASSERT_EQ(out.elements.size(), 4u);
    // The pairs are first vertex and count. The first loop starts at 0 and the second where the
    // first ends, so for two squares the four integers are 0, 4, 4, 4.
    EXPECT_EQ(out.elements[0], 0);
    EXPECT_EQ(out.elements[1] + out.elements[3], 8);
    EXPECT_EQ(out.elements[2], out.elements[1]);
    double areas[2] = {};
    for (int c = 0; c < 2; ++c)
    {
        const int first = out.elements[c * 2], count = out.elements[c * 2 + 1];
        for (int i = 0; i < count; ++i)
        {
            const float* a = &out.vertices[size_t(first + i) * 2];
            const float* b = &out.vertices[size_t(first + (i + 1) % count) * 2];
            // Adds half the cross product of each edge, wrapping from the last vertex of the loop
            // to its first. The order of the loops is not assumed, so the larger absolute area is
            // taken as the outer one.
            areas[c] += 0.5 * (double(a[0]) * b[1] - double(b[0]) * a[1]);
        }
    }
    // The outer runs with the input, the hole against it.
    const double outer = std::fabs(areas[0]) > std::fabs(areas[1]) ? areas[0] : areas[1];
    const double hole = std::fabs(areas[0]) > std::fabs(areas[1]) ? areas[1] : areas[0];
    EXPECT_NEAR(outer, 16.0, 1e-6);
    EXPECT_NEAR(hole, -4.0, 1e-6);
}

TEST(PolygonTessellator, ConnectedPolygonsNameTheirNeighbours)
{
    const Output out = Tessellate({Square(0, 0, 1, 1, true)}, kTessWindingOdd, kTessConnectedPolygons, 3);
    ASSERT_EQ(out.elementCount, 2);
    ASSERT_EQ(out.elements.size(), 12u);
    for (int e = 0; e < 2; ++e)
    {
        int neighbours = 0;
        for (int i = 0; i < 3; ++i)
        {
            // Each element takes 6 integers, and the neighbours begin at the fourth. An edge on
            // the outline has kTessUndefined there; the edge on the diagonal names the other
            // triangle, 1 - e.
            const int32_t n = out.elements[e * 6 + 3 + i];
            if (n != kTessUndefined)
            {
                EXPECT_EQ(n, 1 - e);
                ++neighbours;
            }
        }
        EXPECT_EQ(neighbours, 1) << "one shared diagonal";
    }
}

TEST(PolygonTessellator, GivenNormalDecidesTheSign)
{
    // Seen along -z a clockwise square winds +1.
    const float down[3] = {0.0f, 0.0f, -1.0f};
    // Seen along +z the same clockwise square winds -1, so the positive rule drops it and the
    // negative rule keeps its two triangles.
    const float up[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(Tessellate({Square(0, 0, 1, 1, false)}, kTessWindingPositive, kTessPolygons, 3, 2, down).elementCount, 2);
    EXPECT_EQ(Tessellate({Square(0, 0, 1, 1, false)}, kTessWindingPositive, kTessPolygons, 3, 2, up).elementCount, 0);
    EXPECT_EQ(Tessellate({Square(0, 0, 1, 1, false)}, kTessWindingNegative, kTessPolygons, 3, 2, up).elementCount, 2);
}

// ---- allocator record ----

struct CountingHeap
{
    int calls = 0;
    int failAfter = -1; // the call number that fails first; -1 never
    int live = 0;
};

void* CountingAlloc(void* user, size_t size)
{
    CountingHeap& heap = *static_cast<CountingHeap*>(user);
    // Calls are counted only while failures are switched on. With failAfter = 3, calls 0, 1 and 2
    // succeed, and call 3 and all later ones return null.
    if (heap.failAfter >= 0 && heap.calls++ >= heap.failAfter)
        return nullptr;
    ++heap.live;
    return std::malloc(size);
}
void* CountingRealloc(void* user, void* block, size_t size)
{
    CountingHeap& heap = *static_cast<CountingHeap*>(user);
    // Shares the call count with CountingAlloc, so growing a block is a failure point too. A
    // refused call leaves the old block alive and still owned by the caller. The live count does
    // not change, since one block takes the place of another.
    if (heap.failAfter >= 0 && heap.calls++ >= heap.failAfter)
        return nullptr;
    return std::realloc(block, size);
}
void CountingFree(void* user, void* block)
{
    --static_cast<CountingHeap*>(user)->live;
    std::free(block);
}

// A star polygon {31/15}: every edge crosses most others, so hundreds of vertices are created.
Contour Star()
{
    Contour c;
    for (int i = 0; i < 31; ++i)
    {
        // Stepping 15 places at a time round 31 points visits each point once, because 15 and 31
        // share no factor. The edges are nearly diameters, which is why so many of them cross.
        const double a = (i * 15 % 31) * 2.0 * 3.14159265358979 / 31.0;
        c.push_back(float(std::cos(a)));
        c.push_back(float(std::sin(a)));
    }
    return c;
}

TEST(PolygonTessellatorAllocator, EveryFailurePointGivesZeroAndEmptyOutputs)
{
    const Contour star = Star();
    // Moves the first failing call one step later each time until a run gets all the memory it
    // asks for. That success ends the loop, so each earlier failure point is tried without knowing
    // how many calls a run makes.
    for (int failAfter = 0;; ++failAfter)
    {
        CountingHeap heap;
        heap.failAfter = failAfter;
        TessAllocator record{&CountingAlloc, &CountingRealloc, &CountingFree, &heap, 0, 0, 0, 0, 0, 0};
        PolygonTessellator* tess = PolygonTessellator::Create(&record);
        if (!tess)
        {
            // When Create itself fails, it must have given back whatever it had already obtained,
            // because there is no object left to destroy.
            EXPECT_EQ(heap.live, 0);
            continue;
        }
        tess->AddContour(2, star.data(), 8, 31);
        const int result = tess->Tessellate(kTessWindingNonZero, kTessPolygons, 8, 2, nullptr);
        if (result == 0)
        {
            EXPECT_EQ(tess->GetElementCount(), 0);
            EXPECT_EQ(tess->GetElements(), nullptr);
            EXPECT_EQ(tess->GetVertices(), nullptr);
        }
        PolygonTessellator::Destroy(tess);
        EXPECT_EQ(heap.live, 0) << "fail after " << failAfter;
        if (result == 1)
        {
            // Success after so few calls would mean that the sweep had hardly reached the
            // tessellation itself.
            EXPECT_GT(failAfter, 3);
            break;
        }
    }
}

TEST(PolygonTessellatorAllocator, TheQueuesFirstSizeHoldsEveryPendingCrossing)
{
    // Crossings live in the mesh pools; only the event queue could need realloc, and its first
    // size (input vertices + max(8, extraVertices)) outlasts the crossings pending at once.
    const Contour star = Star();
    CountingHeap heap;
    // No realloc function is given, so the run can succeed only if it never needs one.
    TessAllocator record{&CountingAlloc, nullptr, &CountingFree, &heap, 0, 0, 0, 0, 0, 0};
    PolygonTessellator* tess = PolygonTessellator::Create(&record);
    tess->AddContour(2, star.data(), 8, 31);
    ASSERT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 1);
    int created = 0;
    // Counts the vertices made at crossings. More than 300 of them shows that the run did create
    // many events beyond its 31 input points.
    for (int v = 0; v < tess->GetVertexCount(); ++v)
        created += tess->GetVertexIndices()[v] == kTessUndefined ? 1 : 0;
    EXPECT_GT(created, 300);
    PolygonTessellator::Destroy(tess);
    EXPECT_EQ(heap.live, 0);
}

// Records how many blocks were asked for and the size of the biggest one. Only SizedAlloc updates
// it, so growing a block by realloc counts in neither number.
struct SizedHeap
{
    int calls = 0;
    size_t largest = 0;
};

void* SizedAlloc(void* user, size_t size)
{
    SizedHeap& heap = *static_cast<SizedHeap*>(user);
    ++heap.calls;
    heap.largest = size > heap.largest ? size : heap.largest;
    return std::malloc(size);
}
void* SizedRealloc(void*, void* block, size_t size)
{
    return std::realloc(block, size);
}
void SizedFree(void*, void* block)
{
    std::free(block);
}

// A wavy ring of 2000 vertices around a square hole: thousands of mesh items and regions.
std::vector<Contour> Ring()
{
    Contour outer;
    for (int i = 0; i < 2000; ++i)
    {
        const double a = i * 2.0 * 3.14159265358979 / 2000.0;
        // The radius swings between 95 and 105 in 40 waves, which gives the outline both convex
        // and concave stretches.
        const double r = 100.0 + 5.0 * std::sin(a * 40.0);
        outer.push_back(float(std::cos(a) * r));
        outer.push_back(float(std::sin(a) * r));
    }
    return {outer, Square(-20, -20, 20, 20, false)};
}

// Tessellates the ring with all five bucket sizes set to the same value and returns the allocation
// record. If copied is given, it receives the record held by the tessellator, which shows the
// sizes actually used.
SizedHeap RunWithBuckets(int32_t bucket, TessAllocator* copied = nullptr)
{
    SizedHeap heap;
    TessAllocator record{&SizedAlloc, &SizedRealloc, &SizedFree, &heap,  bucket,
                         bucket,      bucket,        bucket,     bucket, 0};
    PolygonTessellator* tess = PolygonTessellator::Create(&record);
    if (copied)
        *copied = tess->GetAllocator();
    const Output out = Tessellate(*tess, Ring(), kTessWindingOdd, kTessPolygons, 3);
    EXPECT_EQ(out.result, 1);
    // The reference is a disc of radius 100 less the 40 by 40 hole. The waves add about 0.13
    // percent to the area, well within the 1 percent allowed.
    EXPECT_NEAR(TotalArea(out) / (3.14159265358979 * 100.0 * 100.0 - 1600.0), 1.0, 0.01);
    PolygonTessellator::Destroy(tess);
    return heap;
}

TEST(PolygonTessellatorAllocator, ThePoolsDrawBlocksOfTheRecordsBucketSizes)
{
    TessAllocator copied{};
    // A bucket size of 0 selects the defaults, which differ between the pools: 512 for edges,
    // vertices and the dictionary, 256 for faces and regions.
    const SizedHeap defaults = RunWithBuckets(0, &copied);
    EXPECT_EQ(copied.edgeBucketSize, 512);
    EXPECT_EQ(copied.vertexBucketSize, 512);
    EXPECT_EQ(copied.faceBucketSize, 256);
    EXPECT_EQ(copied.dictBucketSize, 512);
    EXPECT_EQ(copied.regionBucketSize, 256);
    const SizedHeap small = RunWithBuckets(16);
    const SizedHeap tooSmall = RunWithBuckets(1, &copied);
    EXPECT_EQ(copied.edgeBucketSize, 16);
    const SizedHeap large = RunWithBuckets(4096);
    const SizedHeap tooLarge = RunWithBuckets(100000, &copied);
    EXPECT_EQ(copied.regionBucketSize, 4096);

    // Blocks of 16 items mean many calls; the clamps make 1 and 16, 100000 and 4096 the same.
    EXPECT_GT(small.calls, defaults.calls * 4);
    // Bigger blocks mean fewer calls, so the default sizes must fall between the runs with 16 and
    // 4096 items.
    EXPECT_GT(defaults.calls, large.calls);
    EXPECT_EQ(tooSmall.calls, small.calls);
    EXPECT_EQ(tooLarge.calls, large.calls);
    EXPECT_EQ(tooLarge.largest, large.largest);
    // The largest request is a pool block (bigger than any output array here) growing with them.
    EXPECT_GT(large.largest, defaults.largest);
    // 4096 items of 64 bytes would be 262144 bytes; the largest block must exceed that.
    EXPECT_GT(large.largest, size_t(4096) * 64);
}

TEST(PolygonTessellatorAllocator, AFailureWhileAddingLosesThatRunOnly)
{
    CountingHeap heap;
    heap.failAfter = 3; // the tessellator and its region pool, the mesh, then its first pool block
    TessAllocator record{&CountingAlloc, &CountingRealloc, &CountingFree, &heap, 0, 0, 0, 0, 0, 0};
    PolygonTessellator* tess = PolygonTessellator::Create(&record);
    ASSERT_NE(tess, nullptr);
    const Contour square = Square(0, 0, 1, 1, true);
    // AddContour returns nothing that is checked here, so the failure comes to light as the 0 from
    // Tessellate.
    tess->AddContour(2, square.data(), 8, 4);
    EXPECT_EQ(tess->Tessellate(kTessWindingOdd, kTessPolygons, 3, 2, nullptr), 0);
    EXPECT_EQ(tess->GetElements(), nullptr);
    // Switches the failures off, after which the same tessellator must give a correct result with
    // nothing left over from the lost run.
    heap.failAfter = -1;
    const Output out = Tessellate(*tess, {square}, kTessWindingOdd, kTessPolygons, 3);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.elementCount, 2);
    // Input indices start afresh with the run.
    for (int32_t index : out.vertexIndices)
        EXPECT_TRUE(index >= 0 && index < 4) << index;
    PolygonTessellator::Destroy(tess);
    EXPECT_EQ(heap.live, 0);
}

// ---- random outlines with holes ----

uint32_t NextRandom(uint32_t& state)
{
    // A xorshift generator that updates the caller's state. The state must not be 0, since 0 would
    // stay 0 for ever; the tests start from fixed seeds, so each run sees the same shapes.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
// Keeps the upper 24 bits and divides by 2^24, which gives a value from 0 up to but not including
// 1. Converting a product such as Uniform * 5 to int therefore yields 0 to 4, not 5.
double Uniform(uint32_t& state) { return (NextRandom(state) >> 8) * (1.0 / 16777216.0); }

// The signed area of an input contour, found in the same way as for output polygons, so expected
// and measured areas can be compared with their signs.
double ContourArea(const Contour& c)
{
    double area = 0.0;
    const size_t n = c.size() / 2;
    for (size_t i = 0; i < n; ++i)
        area += double(c[i * 2]) * c[((i + 1) % n) * 2 + 1] - double(c[((i + 1) % n) * 2]) * c[i * 2 + 1];
    return area * 0.5;
}

TEST(PolygonTessellatorRandom, OutersWithHolesKeepAreaAndOrientation)
{
    uint32_t state = 0x2545F491u;
    for (int round = 0; round < 60; ++round)
    {
        // A star-shaped outer, clockwise, radius 50..100, so the disc of radius 45 is inside.
        const int n = 12 + int(Uniform(state) * 60);
        Contour outer;
        for (int i = n - 1; i >= 0; --i)
        {
            // Each point stays between 0.2 and 0.8 of its own angular slot, so neighbours cannot
            // change order. With the fewest points, 12, a gap is at most 1.6 slots or 48 degrees,
            // and an edge between two points at radius 50 passes the centre at 50 * cos(24), about
            // 45.7.
            const double a = (i + 0.2 + 0.6 * Uniform(state)) * 2.0 * 3.14159265358979 / n;
            const double r = 50.0 + 50.0 * Uniform(state);
            outer.push_back(float(std::cos(a) * r));
            outer.push_back(float(std::sin(a) * r));
        }
        std::vector<Contour> contours{outer};
        double expected = ContourArea(outer);
        ASSERT_LT(expected, 0.0);
        // Holes in distinct cells of a grid inside that disc, counter-clockwise.
        const int holes = int(Uniform(state) * 5);
        for (int h = 0; h < holes; ++h)
        {
            // There are at most 4 holes, so h / 4 is 0 and they sit in one row at x = -24, -8, 8
            // and 24. The half width stays below 7 while the centres are 16 apart, so the holes
            // cannot touch. The farthest corner is about 34 from the centre.
            const float cx = -24.0f + 16.0f * float(h % 4), cy = -8.0f + 16.0f * float(h / 4);
            const float w = 2.0f + 5.0f * float(Uniform(state));
            contours.push_back(Square(cx - w, cy - w, cx + w, cy + w, true));
            // The outer area is negative, so adding the positive area of a hole brings the total
            // nearer to 0.
            expected += 4.0 * w * w;
        }
        // The holes run against the outer, so the winding inside them is 0. Both rules leave them
        // out and must agree on the area.
        for (int rule : {kTessWindingOdd, kTessWindingNonZero})
        {
            for (int polySize : {3, 8})
            {
                const Output out = Tessellate(contours, rule, kTessPolygons, polySize);
                ASSERT_EQ(out.result, 1);
                const double area = TotalArea(out);
                EXPECT_NEAR(area / expected, 1.0, 1e-5) << "round " << round << " rule " << rule;
                for (int e = 0; e < out.elementCount; ++e)
                {
                    // The output runs clockwise like the outer contour, so a positive area means a
                    // flipped polygon. A sliver of zero area is allowed.
                    EXPECT_LE(PolygonArea(out, e), 1e-9) << "round " << round << " element " << e;
                    EXPECT_TRUE(TurnsOneWay(out, e)) << "round " << round << " element " << e << " is not convex";
                }
            }
        }
    }
}

// ---- random self-crossing contours on a small grid: crossings, shared and collinear edges,
// repeated points ----

int WindingAt(const std::vector<Contour>& contours, double px, double py)
{
    // Counts the edges that cross the horizontal ray from the point to the right, +1 going up and
    // -1 going down. Each edge includes its lower end but not its upper one, so a corner on the
    // ray is not counted twice. For (1, 1) in a counter-clockwise square from 0 to 2, only the
    // right-hand edge counts, giving 1.
    int winding = 0;
    for (const Contour& c : contours)
    {
        const size_t n = c.size() / 2;
        for (size_t i = 0; i < n; ++i)
        {
            const double x0 = c[i * 2], y0 = c[i * 2 + 1], x1 = c[(i + 1) % n * 2],
                         y1 = c[(i + 1) % n * 2 + 1];
            const double side = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0);
            if (y0 <= py && y1 > py && side > 0.0)
                ++winding;
            else if (y0 > py && y1 <= py && side < 0.0)
                --winding;
        }
    }
    return winding;
}

bool NearAnEdge(const std::vector<Contour>& contours, double px, double py)
{
    for (const Contour& c : contours)
    {
        const size_t n = c.size() / 2;
        for (size_t i = 0; i < n; ++i)
        {
            const double x0 = c[i * 2], y0 = c[i * 2 + 1], dx = c[(i + 1) % n * 2] - x0,
                         dy = c[(i + 1) % n * 2 + 1] - y0;
            const double length2 = dx * dx + dy * dy;
            // Projects the point onto the edge and limits the result to the edge's ends. Repeated
            // points make edges of length 0, where u = 0 stands in for a division by zero.
            double u = length2 > 0.0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0.0;
            u = u < 0.0 ? 0.0 : (u > 1.0 ? 1.0 : u);
            if (std::hypot(x0 + u * dx - px, y0 + u * dy - py) < 1e-3)
                return true;
        }
    }
    return false;
}

// States each winding rule independently of the tessellator. The default branch is the rule for a
// winding of two or more in either direction.
bool RuleCallsInside(int rule, int winding)
{
    switch (rule)
    {
    case kTessWindingOdd:
        return (winding & 1) != 0;
    case kTessWindingNonZero:
        return winding != 0;
    case kTessWindingPositive:
        return winding > 0;
    case kTessWindingNegative:
        return winding < 0;
    default:
        return winding >= 2 || winding <= -2;
    }
}

// Inside a counter-clockwise triangle of the output, edges included.
bool TriangleHolds(const Output& out, int element, double px, double py)
{
    for (int i = 0; i < 3; ++i)
    {
        const float* a = &out.vertices[size_t(out.elements[element * 3 + i]) * 2];
        const float* b = &out.vertices[size_t(out.elements[element * 3 + (i + 1) % 3]) * 2];
        // A point on an edge gives 0 and still counts as inside. Triangles sharing that edge would
        // both hold it, which is one reason why the caller leaves out points near the contours.
        if ((double(b[0]) - a[0]) * (py - a[1]) - (double(b[1]) - a[1]) * (px - a[0]) < 0.0)
            return false;
    }
    return true;
}

class TessellatorRuleCoverage : public ::testing::TestWithParam<int>
{
};

TEST_P(TessellatorRuleCoverage, TrianglesCoverExactlyWhatTheRuleCallsInside)
{
    const int rule = GetParam();
    const float up[3] = {0.0f, 0.0f, 1.0f};
    // Adding the rule to the seed gives each rule its own sequence of contours.
    uint32_t state = 0x9E3779B9u + uint32_t(rule);
    for (int round = 0; round < 60; ++round)
    {
        // The grid is 3 to 22 wide, with 1 to 3 contours of 3 to 12 points at whole coordinates.
        // Such a coarse grid makes repeated points and overlapping edges frequent.
        const int grid = 3 + int(Uniform(state) * 20);
        std::vector<Contour> contours(1 + size_t(Uniform(state) * 3));
        for (Contour& c : contours)
            for (int i = 3 + int(Uniform(state) * 10); i > 0; --i)
            {
                c.push_back(float(int(Uniform(state) * grid)));
                c.push_back(float(int(Uniform(state) * grid)));
            }
        // The normal is given because a computed one could turn the plane over. The winding signs
        // would then no longer match those of WindingAt, and the positive and negative rules would
        // swap.
        const Output out = Tessellate(contours, rule, kTessPolygons, 3, 2, up);
        ASSERT_EQ(out.result, 1) << "round " << round;
        // Every sample point off the edges lies in one triangle when the rule calls it inside
        // (zero-area triangles of collinear corners aside), and in none otherwise.
        std::vector<int> solid;
        for (int e = 0; e < out.elementCount; ++e)
        {
            EXPECT_GE(PolygonArea(out, e), -1e-6)
                << "round " << round << " triangle " << e << " runs clockwise";
            if (PolygonArea(out, e) > 1e-9)
                solid.push_back(e);
        }
        int wrong = 0;
        for (int sx = 0; sx < 24; ++sx)
            for (int sy = 0; sy < 24; ++sy)
            {
                // Takes the middle of each of 24 by 24 cells and shifts it by a small uneven
                // amount, so that samples seldom fall on the lines between grid points.
                const double px = (sx + 0.5) * grid / 24.0 + 0.0123, py = (sy + 0.5) * grid / 24.0 + 0.0073;
                if (NearAnEdge(contours, px, py))
                    continue;
                int holders = 0;
                for (int e : solid)
                    holders += TriangleHolds(out, e, px, py) ? 1 : 0;
                // A point inside must have exactly one holder, so overlapping triangles count as
                // wrong just as gaps do.
                wrong += holders != (RuleCallsInside(rule, WindingAt(contours, px, py)) ? 1 : 0) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << "round " << round;

        // Merging into convex polygons of up to 8 keeps the area and never adds a polygon.
        const Output merged = Tessellate(contours, rule, kTessPolygons, 8, 2, up);
        ASSERT_EQ(merged.result, 1);
        EXPECT_LE(merged.elementCount, out.elementCount);
        // The tolerance grows with the area, and the added 1 keeps it above zero when nothing is
        // inside.
        EXPECT_NEAR(TotalArea(merged), TotalArea(out), 1e-3 * (1.0 + TotalArea(out))) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, TessellatorRuleCoverage,
                         ::testing::Values(kTessWindingOdd, kTessWindingNonZero, kTessWindingPositive,
                                           kTessWindingNegative, kTessWindingAbsGeqTwo));

TEST(PolygonTessellator, BoundaryOfABowTieIsTwoLoopsThroughTheCrossing)
{
    const Output out = Tessellate({kBowTie}, kTessWindingOdd, kTessBoundaryContours, 3);
    ASSERT_EQ(out.result, 1);
    ASSERT_EQ(out.elementCount, 2);
    // Two loops of three vertices, starting at 0 and 3. Loops do not share vertices as triangles
    // do, so the crossing at (1, 1) is written once for each loop.
    EXPECT_EQ(out.elements, (std::vector<int32_t>{0, 3, 3, 3}));
    int created = 0;
    for (int32_t index : out.vertexIndices)
        created += index == kTessUndefined ? 1 : 0;
    EXPECT_EQ(created, 2) << "each loop passes the crossing once";
}
} // namespace
