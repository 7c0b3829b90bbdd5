/*
 * Checks how the alpha of an RGBA image becomes outlines and then triangles. Helpers draw small
 * images, a SpriteOutlineGenerator traces them, and the tests read the sign, area, points and
 * bounds of its outlines or hand it on to TriangulateOutlines. Simple shapes have exact expected
 * values; discs and seeded noise are held to general properties instead. The steps for
 * simplification, collinear points, the corner grid and direction codes are also called directly.
 * A generator can be used again: each Generate call replaces the outlines of the one before.
 */
#include "Runtime/PlatformServices/SpriteOutline.h"

#include "Runtime/PlatformServices/Internal/SpriteOutlineSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace
{
// An RGBA32 image whose alpha comes from a function of the pixel.
std::vector<uint8_t> MakeImage(int width, int height, const std::function<uint8_t(int, int)>& alpha)
{
    // The colour bytes stay at 0x80 and only the fourth byte of each pixel is replaced. In an
    // image 4 wide, pixel (1, 1) has its alpha at (1 * 4 + 1) * 4 + 3 = 23.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0x80);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = alpha(x, y);
    return pixels;
}

std::vector<uint8_t> Opaque(int width, int height)
{
    return MakeImage(width, height, [](int, int) { return uint8_t(255); });
}

// An opaque square with a transparent square hole of `hole` pixels in its middle.
std::vector<uint8_t> Ring(int size, int hole)
{
    // Ring(16, 8) gives lo = 4 and hi = 12, so pixels 4 to 11 are clear on both axes. The hole is
    // centred exactly only when size - hole is even.
    const int lo = (size - hole) / 2, hi = lo + hole;
    return MakeImage(size, size,
                     [lo, hi](int x, int y)
                     { return uint8_t(x >= lo && x < hi && y >= lo && y < hi ? 0 : 255); });
}

// A set makes the comparison independent of the starting point and the winding. It also hides
// repeated points, so callers check the number of points separately.
std::set<std::pair<float, float>> PointSet(const SpriteOutline& outline)
{
    std::set<std::pair<float, float>> set;
    for (const OutlinePoint& point : outline.points)
        set.insert({point.position.x, point.position.y});
    return set;
}

int CountSign(const SpriteOutlineGenerator& generator, int sign)
{
    int count = 0;
    for (size_t i = 0; i < generator.GetOutlineCount(); ++i)
        count += generator.GetOutline(i).sign == sign ? 1 : 0;
    return count;
}

// Sums absolute areas, so triangles of opposite winding cannot cancel out and an overlap is
// counted twice. A total equal to the shape's area therefore speaks against both gaps and
// overlaps. Indices left over after the last full triple are ignored here.
float TriangleArea(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint32_t>& indices)
{
    float area = 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const Vector2f a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }
    return area;
}

// What the sprite code passes for its tight mesh: automatic detail, alpha 0, holes, extrude 1.
void GenerateLikeSprites(SpriteOutlineGenerator& generator, const std::vector<uint8_t>& pixels, int width,
                         int height, float tolerance = -1.0f, bool holes = true, unsigned alphaTolerance = 0)
{
    // Generate takes the alpha tolerance before the hole flag, the reverse of this helper's own
    // order. The last argument, 1, is the mode that simplifies and clips.
    generator.Generate(pixels.data(), width, height, tolerance, alphaTolerance, holes, 1, 1.0f, 1);
}

struct RectCase
{
    int width;
    int height;
    // Negative picks the automatic detail; 0 and above is an explicit tolerance.
    float tolerance;
};

class SpriteOutlineOpaqueRectTest : public ::testing::TestWithParam<RectCase>
{
};

// The result must be the same for automatic and explicit tolerances, and the extrude of 1 must not
// push the outline past the image.
TEST_P(SpriteOutlineOpaqueRectTest, GivesItsFourCornersAndTwoTriangles)
{
    const RectCase c = GetParam();
    SpriteOutlineGenerator generator(kMemSprites);
    GenerateLikeSprites(generator, Opaque(c.width, c.height), c.width, c.height, c.tolerance);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    const SpriteOutline& outline = generator.GetOutline(0);
    EXPECT_EQ(outline.sign, '+');
    // Exact comparison works because these areas are small whole numbers, which a float holds
    // without rounding.
    EXPECT_EQ(outline.area, float(c.width * c.height));
    const float w = float(c.width), h = float(c.height);
    const std::set<std::pair<float, float>> corners{{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    // Four points together with four distinct corners in the set rule out both repeats and extras.
    EXPECT_EQ(outline.points.size(), 4u);
    EXPECT_EQ(PointSet(outline), corners);

    // Starts with values that cannot be right, so the check below fails if the call returns true
    // without writing.
    Rectf bounds(-1, -1, -1, -1);
    ASSERT_TRUE(GetOutlinesBounds(generator, bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, w, h));

    dynamic_array<Vector2f> vertices(kMemSprites);
    dynamic_array<uint32_t> indices(kMemSprites);
    TriangulateOutlines(generator, vertices, indices);
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(indices.size(), 6u);
    EXPECT_FLOAT_EQ(TriangleArea(vertices, indices), w * h);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpriteOutlineOpaqueRectTest,
                         ::testing::Values(RectCase{2, 2, -1.0f}, RectCase{5, 3, -1.0f},
                                           RectCase{16, 9, 0.0f}, RectCase{3, 40, 1.0f},
                                           RectCase{64, 64, 0.5f}));

// The areas here are 1, 2 and 3, below the 4 that the noise test expects as the least area of an
// outline. An image without outlines must also be handled by the two functions that consume the
// generator.
TEST(SpriteOutlineTest, ThinRectanglesGiveNoOutline)
{
    for (const int height : {1, 2, 3})
    {
        SpriteOutlineGenerator generator(kMemSprites);
        GenerateLikeSprites(generator, Opaque(1, height), 1, height);
        EXPECT_EQ(generator.GetOutlineCount(), 0u) << "1 x " << height;
        // When there is no outline the call returns false and leaves the caller's rectangle as it
        // was, which the sevens show.
        Rectf bounds(7, 7, 7, 7);
        EXPECT_FALSE(GetOutlinesBounds(generator, bounds));
        EXPECT_EQ(bounds, Rectf(7, 7, 7, 7));
        dynamic_array<Vector2f> vertices(kMemSprites);
        dynamic_array<uint32_t> indices(kMemSprites);
        // A leftover vertex proves that the output arrays are cleared even when there is nothing
        // to triangulate.
        vertices.push_back(Vector2f(1, 1));
        TriangulateOutlines(generator, vertices, indices);
        EXPECT_TRUE(vertices.empty());
        EXPECT_TRUE(indices.empty());
    }
}

TEST(SpriteOutlineTest, LonePixelNeedsDilationToMakeAnOutline)
{
    const std::vector<uint8_t> pixels =
        MakeImage(9, 9, [](int x, int y) { return uint8_t(x == 4 && y == 4 ? 255 : 0); });
    SpriteOutlineGenerator generator(kMemSprites);
    generator.Generate(pixels.data(), 9, 9, -1.0f, 0, true, 0, 1.0f, 1);
    EXPECT_EQ(generator.GetOutlineCount(), 0u); // area 1
    generator.Generate(pixels.data(), 9, 9, -1.0f, 0, true, 2, 1.0f, 1);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    Rectf bounds;
    ASSERT_TRUE(GetOutlinesBounds(generator, bounds));
    // The diamond of radius 2 covers pixels 2..6 (corners 2..7); the outward offset goes beyond.
    EXPECT_GT(bounds.x, 1.0f);
    EXPECT_LT(bounds.x, 2.0f);
    // Pixel 4 spans 4 to 5, so its centre is 4.5. Growth that is equal on both sides keeps minimum
    // + maximum at 2 * 4.5 = 9, whatever the size of the offset.
    EXPECT_FLOAT_EQ(bounds.x + bounds.GetXMax(), 9.0f);
    EXPECT_FLOAT_EQ(bounds.y + bounds.GetYMax(), 9.0f);
}

struct HoleCase
{
    const char* name;
    // Side of the clear square in pixels, inside an image of 16 x 16.
    int hole;
    float tolerance;
    bool holeDetection;
    bool expectHole;
};

class SpriteOutlineHoleTest : public ::testing::TestWithParam<HoleCase>
{
};

// The outer outline must appear in every case; only the hole depends on the detection flag and the
// tolerance. The triangles are then compared with the outlines actually found, so a dropped hole
// has to be filled over.
TEST_P(SpriteOutlineHoleTest, RingGivesAnOuterAndMaybeAHole)
{
    const HoleCase c = GetParam();
    SpriteOutlineGenerator generator(kMemSprites);
    GenerateLikeSprites(generator, Ring(16, c.hole), 16, 16, c.tolerance, c.holeDetection);
    EXPECT_EQ(CountSign(generator, '+'), 1);
    EXPECT_EQ(CountSign(generator, '-'), c.expectHole ? 1 : 0);
    ASSERT_GE(generator.GetOutlineCount(), 1u);
    EXPECT_EQ(generator.GetOutline(0).sign, '+'); // traced first: its corner has the lowest number

    // Triangles cover the ring only: the hole stays open under the non-zero rule.
    dynamic_array<Vector2f> vertices(kMemSprites);
    dynamic_array<uint32_t> indices(kMemSprites);
    TriangulateOutlines(generator, vertices, indices);
    float expected = 0.0f;
    for (size_t i = 0; i < generator.GetOutlineCount(); ++i)
    {
        const SpriteOutline& outline = generator.GetOutline(i);
        // Shoelace sum over the closed polygon; the modulo joins the last point to the first. The
        // result is signed, so adding up all outlines subtracts the holes from the outer area and
        // gives what the triangles should cover.
        float twiceArea = 0.0f;
        for (size_t p = 0; p < outline.points.size(); ++p)
        {
            const Vector2f a = outline.points[p].position;
            const Vector2f b = outline.points[(p + 1) % outline.points.size()].position;
            twiceArea += a.x * b.y - a.y * b.x;
        }
        // '+' and '-' wind oppositely.
        EXPECT_EQ(twiceArea > 0.0f, outline.sign == '+') << i;
        if (outline.sign == '-')
        {
            // The hole's outline lies inside the transparent square.
            const float lo = float((16 - c.hole) / 2), hi = lo + float(c.hole);
            EXPECT_GT(outline.minX, lo);
            EXPECT_GT(outline.minY, lo);
            EXPECT_LT(outline.maxX, hi);
            EXPECT_LT(outline.maxY, hi);
        }
        expected += 0.5f * twiceArea;
    }
    EXPECT_NEAR(TriangleArea(vertices, indices), expected, 1e-3f);
    // Compares every pair once. Two vertices may agree on one axis, but not on both within
    // 0.00001, so points that coincide must have been merged into one.
    for (size_t i = 0; i < vertices.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(std::fabs(vertices[i].x - vertices[j].x) <= 0.00001f &&
                         std::fabs(vertices[i].y - vertices[j].y) <= 0.00001f);
}

// The rectangle is 16 x 16 = 256, so the automatic limit is 64. With an explicit tolerance the
// same 8-pixel hole is kept, and it goes only when detection is off.
INSTANTIATE_TEST_SUITE_P(
    Holes, SpriteOutlineHoleTest,
    ::testing::Values(HoleCase{"ZeroTolerance", 8, 0.0f, true, true},
                      HoleCase{"HalfTolerance", 8, 0.5f, true, true},
                      HoleCase{"DetectionOff", 8, 0.0f, false, false},
                      // Automatic mode drops holes under a quarter of the rectangle (inner area 36 < 64)...
                      HoleCase{"AutomaticSmallHole", 8, -1.0f, true, false},
                      // ...and keeps larger ones (inner area 100).
                      HoleCase{"AutomaticLargeHole", 12, -1.0f, true, true}),
    [](const ::testing::TestParamInfo<HoleCase>& info) { return std::string(info.param.name); });

// A pixel counts as solid only when its alpha is greater than the tolerance. So 253 takes both
// halves, 254 only the right half, and 255 nothing, not even fully opaque pixels.
TEST(SpriteOutlineTest, AlphaToleranceIsExclusive)
{
    // Left half alpha 254, right half 255.
    const std::vector<uint8_t> pixels =
        MakeImage(8, 4, [](int x, int) { return uint8_t(x < 4 ? 254 : 255); });
    SpriteOutlineGenerator generator(kMemSprites);
    GenerateLikeSprites(generator, pixels, 8, 4, 0.0f, true, 253);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    Rectf bounds;
    ASSERT_TRUE(GetOutlinesBounds(generator, bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 8, 4));

    GenerateLikeSprites(generator, pixels, 8, 4, 0.0f, true, 254);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    ASSERT_TRUE(GetOutlinesBounds(generator, bounds));
    // The 255 half dilated by one pixel starts at corner 3; its corner moves out along the diagonal.
    EXPECT_NEAR(bounds.x, 3.0f - std::sqrt(0.5f), 1e-4f);
    // The outward move shows on the left only; on the right the outline ends at the image border.
    EXPECT_EQ(bounds.GetXMax(), 8.0f);

    GenerateLikeSprites(generator, pixels, 8, 4, 0.0f, true, 255);
    EXPECT_EQ(generator.GetOutlineCount(), 0u);
}

// Pixels (3, 3) and (4, 4) share only the corner at (4, 4). The trace has to pass through that
// corner into the other block instead of closing two separate contours.
TEST(SpriteOutlineTest, DiagonalNeighboursJoinIntoOneContour)
{
    // Two 4x4 blocks meeting at one corner, far enough apart that dilation is off.
    const std::vector<uint8_t> pixels = MakeImage(
        8, 8, [](int x, int y) { return uint8_t((x < 4 && y < 4) || (x >= 4 && y >= 4) ? 255 : 0); });
    SpriteOutlineGenerator generator(kMemSprites);
    generator.Generate(pixels.data(), 8, 8, 0.0f, 0, true, 0, 1.0f, 1);
    EXPECT_EQ(generator.GetOutlineCount(), 1u);
}

// A filled disc: a round outline with many vertices to drop.
std::vector<uint8_t> Disc(int size)
{
    // For size 40 the radius is 19 about centre 20. The half added below measures from pixel
    // centres: column 1 lies 18.5 away and is filled near the middle rows, column 0 lies 19.5 away
    // and stays clear, so one free pixel remains at each side.
    const float r = float(size) * 0.5f - 1.0f, c = float(size) * 0.5f;
    return MakeImage(size, size,
                     [r, c](int x, int y)
                     {
                         const float dx = float(x) + 0.5f - c, dy = float(y) + 0.5f - c;
                         return uint8_t(dx * dx + dy * dy <= r * r ? 255 : 0);
                     });
}

// Removing a bump slides its neighbours outward so the new edge passes through it: the simplified
// polygon of a convex shape still holds every point of the polygon as built.
void ExpectCovers(const SpriteOutline& outline)
{
    // Tests each built point against each edge, which means "inside" only for a convex polygon.
    // For the edge (0, 0) to (2, 0) and the point (1, 1), side is 2 * 1 - 0 * 1 = 2, so the point
    // is inside.
    const size_t n = outline.points.size();
    for (const OutlinePoint& reference : outline.referencePoints)
    {
        const Vector2f v = reference.position;
        for (size_t i = 0; i < n; ++i)
        {
            const Vector2f a = outline.points[i].position, b = outline.points[(i + 1) % n].position;
            // Positive winding (y down): inside lies to the right of each edge.
            const float side = (b.x - a.x) * (v.y - a.y) - (b.y - a.y) * (v.x - a.x);
            // The cross product is edge length times distance from the edge. Scaling the limit by
            // the length therefore allows every edge the same slip of 0.001 units.
            EXPECT_GE(side, -1e-3f * Magnitude(b - a)) << "(" << v.x << ", " << v.y << ") edge " << i;
        }
    }
}

TEST(SpriteOutlineTest, ToleranceSetsHowManyVerticesSimplificationDrops)
{
    const std::vector<uint8_t> pixels = Disc(40);
    SpriteOutlineGenerator generator(kMemSprites);
    generator.Generate(pixels.data(), 40, 40, 0.0f, 0, true, 1, 1.0f, 1);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    // A copy, because the generator's outline is read-only here and the steps below change the
    // points several times. The expected counts are worked out from the points as built, not from
    // what the previous call left.
    SpriteOutline outline = generator.GetOutline(0);
    const size_t built = outline.referencePoints.size();
    // With at least 12 points the half target is 6 or more, above the floor of 5. That leaves at
    // least 5 points after the half step, so the last step can still drop below it and keep 4.
    ASSERT_GE(built, 12u);

    // Tolerance 0 still removes one vertex.
    SimplifySpriteOutline(outline, 0.0f);
    EXPECT_EQ(outline.points.size(), built - 1);
    // Half: the target is n / 2, the loop ends one below it.
    SimplifySpriteOutline(outline, 0.5f);
    const size_t half = outline.points.size();
    EXPECT_EQ(half, std::max<size_t>(5, built / 2) - 1);
    ExpectCovers(outline);
    // Tolerance 1 goes on until no bump can be cut without its neighbours sliding apart; above 1
    // acts as 1.
    SimplifySpriteOutline(outline, 1.0f);
    const size_t fewest = outline.points.size();
    EXPECT_LT(fewest, half);
    EXPECT_GE(fewest, 4u);
    ExpectCovers(outline);
    SimplifySpriteOutline(outline, 3.0f);
    EXPECT_EQ(outline.points.size(), fewest);
}

// Mode 0 is given tolerance 1, which in mode 1 would cut the disc down to very few points. Here
// each built point must survive, moved only to the nearest whole coordinate.
TEST(SpriteOutlineTest, OnlyModeOneSimplifiesAndClips)
{
    const std::vector<uint8_t> pixels = Disc(24);
    SpriteOutlineGenerator generator(kMemSprites);
    generator.Generate(pixels.data(), 24, 24, 1.0f, 0, true, 1, 1.0f, 0);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    const SpriteOutline& outline = generator.GetOutline(0);
    // Stops the test on a mismatch, since the loop uses one index for both arrays.
    ASSERT_EQ(outline.points.size(), outline.referencePoints.size());
    for (size_t i = 0; i < outline.points.size(); ++i)
    {
        const Vector2f built = outline.referencePoints[i].position;
        // Halves round up: 2.3 becomes 2 and 2.5 becomes 3.
        EXPECT_EQ(outline.points[i].position, Vector2f(std::floor(built.x + 0.5f), std::floor(built.y + 0.5f)));
    }
}

// The copy keeps the sign and area of the source but may have fewer points. With collinear points
// gone, each remaining point must be a real turn.
TEST(SpriteOutlineTest, CopyOutlineDropsCollinearPoints)
{
    const std::vector<uint8_t> pixels = Disc(24);
    SpriteOutlineGenerator generator(kMemSprites);
    generator.Generate(pixels.data(), 24, 24, 0.0f, 0, true, 1, 1.0f, 1);
    ASSERT_EQ(generator.GetOutlineCount(), 1u);
    const SpriteOutline copy = CopyOutline(generator, 0);
    EXPECT_EQ(copy.sign, generator.GetOutline(0).sign);
    EXPECT_EQ(copy.area, generator.GetOutline(0).area);
    EXPECT_LE(copy.points.size(), generator.GetOutline(0).points.size());
    for (size_t i = 0; i < copy.points.size(); ++i)
    {
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero
        // when i is 0.
        const Vector2f p = copy.points[(i + copy.points.size() - 1) % copy.points.size()].position;
        const Vector2f c = copy.points[i].position;
        const Vector2f q = copy.points[(i + 1) % copy.points.size()].position;
        // The cross product of the incoming edge and the line to the next point is zero exactly
        // when the three lie on one line.
        EXPECT_NE((c.x - p.x) * (q.y - p.y) - (c.y - p.y) * (q.x - p.x), 0.0f) << i;
    }
}

struct CollinearCase
{
    const char* name;
    std::vector<Vector2f> points;
    std::vector<Vector2f> expected;
};

class RemoveCollinearPointsTest : public ::testing::TestWithParam<CollinearCase>
{
};

// The points are treated as a closed polygon, and those that remain keep their order.
TEST_P(RemoveCollinearPointsTest, RemovesPointsOnTheirNeighboursSegment)
{
    const CollinearCase& c = GetParam();
    dynamic_array<OutlinePoint> points(kMemSprites);
    for (const Vector2f& position : c.points)
    {
        // Value initialisation clears the fields that the test does not set.
        OutlinePoint point{};
        point.position = position;
        points.push_back(point);
    }
    RemoveCollinearPoints(points);
    std::vector<Vector2f> result;
    for (const OutlinePoint& point : points)
        result.push_back(point.position);
    EXPECT_EQ(result, c.expected);
}

// FirstPoint and LastPoint need the wrap-around: (1, 0) lies between the last point (0, 0) and (2,
// 0), and (0, 1) between (0, 2) and the first point. NearlyCollinearStays has a cross product of
// about -0.002, which is small but not zero, so the point stays. Two points are returned
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveCollinearPointsTest,
                         ::testing::Values(CollinearCase{"Midpoints",
                                                         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}},
                                                         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
                                           CollinearCase{"FirstPoint",
                                                         {{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}},
                                                         {{2, 0}, {2, 2}, {0, 2}, {0, 0}}},
                                           CollinearCase{"LastPoint",
                                                         {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 1}},
                                                         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
                                           CollinearCase{"NearlyCollinearStays",
                                                         {{0, 0}, {1, 0.001f}, {2, 0}, {1, 2}},
                                                         {{0, 0}, {1, 0.001f}, {2, 0}, {1, 2}}},
                                           CollinearCase{"TwoPoints", {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}}),
                         [](const ::testing::TestParamInfo<CollinearCase>& info)
                         { return std::string(info.param.name); });

// Bits are numbered row by row as y * 33 + x, so a row of 33 does not end on a word boundary and
// neighbouring rows share words.
TEST(SpriteOutlineTest, CornerGridIgnoresBitsOutsideIt)
{
    CornerGrid grid(kMemSprites);
    ASSERT_TRUE(grid.Resize(33, 3));
    EXPECT_EQ(grid.FindFirstSet(), -1);
    // Without a range check (33, 0) would land on number 33, which is corner (0, 1), and (0, 3) on
    // 99, one past the last corner.
    grid.Set(-1, 0);
    grid.Set(33, 0);
    grid.Set(0, 3);
    EXPECT_EQ(grid.FindFirstSet(), -1);
    EXPECT_FALSE(grid.Get(-1, 0));
    grid.Set(1, 1); // bit 34: the second word
    EXPECT_TRUE(grid.Get(1, 1));
    EXPECT_EQ(grid.FindFirstSet(), 34);
    // The start position is itself included in the search, and a start at the end of the grid, 99,
    // finds nothing.
    EXPECT_EQ(grid.FindFirstSet(34), 34);
    EXPECT_EQ(grid.FindFirstSet(35), -1);
    EXPECT_EQ(grid.FindFirstSet(99), -1);
    grid.Toggle(1, 1);
    EXPECT_EQ(grid.FindFirstSet(), -1);
}

TEST(SpriteOutlineTest, DirectionCodesFollowTheTable)
{
    // The code is the entry one step after the direction from b to a.
    for (int d = 0; d < 8; ++d)
    {
        const GridPoint dir = kOutlineDirections[d];
        // The remainder wraps the last entry round: direction 7 has code 0.
        EXPECT_EQ(OutlineDirectionCode(float(dir.x), float(dir.y), 0.0f, 0.0f), (d + 1) % 8) << d;
    }
    // Two equal points have no direction, which is reported as -1.
    EXPECT_EQ(OutlineDirectionCode(2.0f, 3.0f, 2.0f, 3.0f), -1);
}
} // namespace

namespace
{
// Noisy alpha of every kind (specks, diagonal joins, nested holes) must trace to an end and give
// outlines inside the image (plus the one-unit offset) whose triangles stay inside too.
TEST(SpriteOutlineTest, NoisyImagesTraceToAnEnd)
{
    // A fixed seed makes every run use the same images, so a failure can be repeated.
    uint32_t state = 12345u;
    auto next = [&state]()
    {
        // Unsigned arithmetic wraps without error. The top byte is returned because the low bits
        // of such a generator repeat after short periods.
        state = state * 1664525u + 1013904223u;
        return state >> 24;
    };
    size_t outlines = 0;
    for (int round = 0; round < 12; ++round)
    {
        // Sides run from 8 to 31 and the density from 60 to 199, so a pixel is opaque for roughly
        // 23 to 78 percent of the 256 possible bytes.
        const int width = 8 + int(next() % 24), height = 8 + int(next() % 24);
        const unsigned density = 60 + next() % 140;
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            pixels[i * 4 + 3] = next() < density ? 255 : 0;
        SpriteOutlineGenerator generator(kMemSprites);
        // Every third round uses the automatic mode. The others take round % 4 in thirds: round 1
        // gives 1/3, round 2 gives 2/3, round 4 gives 0 and round 7 gives 1. Dilation alternates
        // between 0 and 1 as well.
        const float tolerance = round % 3 == 0 ? -1.0f : float(round % 4) / 3.0f;
        generator.Generate(pixels.data(), width, height, tolerance, 0, true, round % 2, 1.0f, 1);
        for (size_t o = 0; o < generator.GetOutlineCount(); ++o)
        {
            const SpriteOutline& outline = generator.GetOutline(o);
            EXPECT_GE(outline.area, 4.0f);
            for (const OutlinePoint& point : outline.points)
            {
                // Points may leave the image by up to 2 units on any side.
                EXPECT_GE(point.position.x, -2.0f);
                EXPECT_LE(point.position.x, float(width) + 2.0f);
                EXPECT_GE(point.position.y, -2.0f);
                EXPECT_LE(point.position.y, float(height) + 2.0f);
            }
        }
        dynamic_array<Vector2f> vertices(kMemSprites);
        dynamic_array<uint32_t> indices(kMemSprites);
        TriangulateOutlines(generator, vertices, indices);
        EXPECT_EQ(indices.size() % 3, 0u);
        for (const uint32_t index : indices)
            EXPECT_LT(index, vertices.size());
        // Corners of touching outlines are shared: no two output vertices agree within 0.00001.
        size_t duplicates = 0;
        // Each comparison yields 0 or 1 and is added to the count, so a round reports one failure
        // at most instead of one per pair.
        for (size_t i = 0; i < vertices.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                duplicates += std::fabs(vertices[i].x - vertices[j].x) <= 0.00001f &&
                              std::fabs(vertices[i].y - vertices[j].y) <= 0.00001f;
        EXPECT_EQ(duplicates, 0u);
        outlines += generator.GetOutlineCount();
    }
    // Guards against passing on empty results: the 12 rounds must give more than one outline each
    // on average.
    EXPECT_GT(outlines, 12u);
}
} // namespace

namespace
{
// The XOR step must clear exactly the inside of each traced contour: a concave shape leaves no
// phantom holes behind, real holes (even several, or in a concave shape) are all found.
struct ShapeCase
{
    const char* name;
    // One string per image row, top row first as y = 0. Each row must be as long as the first,
    // because the width is measured there alone.
    std::vector<const char*> art; // '#' opaque
    int outer;
    int holes;
};

class SpriteOutlineShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(SpriteOutlineShapeTest, FindsEveryOuterAndHole)
{
    const ShapeCase& c = GetParam();
    const int height = int(c.art.size()), width = int(std::strlen(c.art[0]));
    const std::vector<uint8_t> pixels = MakeImage(
        width, height, [&c](int x, int y) { return uint8_t(c.art[size_t(y)][x] == '#' ? 255 : 0); });
    SpriteOutlineGenerator generator(kMemSprites);
    // Tolerance 0 avoids the automatic limit on hole size, and no dilation means that the gaps in
    // the drawings are traced as drawn.
    generator.Generate(pixels.data(), width, height, 0.0f, 0, true, 0, 1.0f, 1);
    EXPECT_EQ(CountSign(generator, '+'), c.outer);
    EXPECT_EQ(CountSign(generator, '-'), c.holes);
}

// Shapes with open gaps must give no hole at all. By the same count of free corners, a hole of 4 x
// 4 pixels has 3 x 3 of them and area 2 * 2 = 4, just enough to be kept, as in TwoHoles. The block
// inside the hole of IslandInHole counts as a second outer outline.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SpriteOutlineShapeTest,
    ::testing::Values(
        ShapeCase{"U", {"##....##", "##....##", "##....##", "##....##", "########", "########"}, 1, 0},
        ShapeCase{
            "UpsideDownU", {"########", "########", "##....##", "##....##", "##....##", "##....##"}, 1, 0},
        ShapeCase{"Comb", {"##########", "##########", "##..##..##", "##..##..##", "##..##..##"}, 1, 0},
        ShapeCase{"Plus", {"...##...", "...##...", "########", "########", "...##...", "...##..."}, 1, 0},
        ShapeCase{"Staircase", {"##......", "####....", "######..", "########"}, 1, 0},
        ShapeCase{"TwoBlocks", {"###...###", "###...###", "###...###"}, 2, 0},
        // The 3-pixel-wide hole encloses only 2 x 3 free corners: area 2, dropped.
        ShapeCase{"TinyHoleDropped",
                  {"###########", "###########", "##....#...#", "##....#...#", "##....#...#", "##....#...#",
                   "###########", "###########"},
                  1,
                  1},
        ShapeCase{"TwoHoles",
                  {"##############", "##############", "##....##....##", "##....##....##", "##....##....##",
                   "##....##....##", "##############", "##############"},
                  1,
                  2},
        ShapeCase{"IslandInHole",
                  {"##############", "##############", "##..........##", "##..........##", "##...####...##",
                   "##...####...##", "##...####...##", "##...####...##", "##..........##", "##..........##",
                   "##############", "##############"},
                  2,
                  1}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });
} // namespace
