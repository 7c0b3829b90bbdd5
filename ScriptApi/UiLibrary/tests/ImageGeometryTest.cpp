// Image geometry: the quads of the simple (aspect, padding), sliced (borders scaled to fit, no
// centre), tiled (the 100-tile limit, cut tiles) and filled (bars and radial wedges) sprites, read
// from the vertex list the image hands to its canvas renderer.

#include "ScriptApi/UiLibrary/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace ImageTest;
using OrvexEngine::Rect;
// Aliased: the name would clash with the engine's UIVertex in a batch.
using UiVertex = OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector4;
using OrvexEngine::UI::ImageFillMethod;
using OrvexEngine::UI::ImageType;

// An absolute tolerance shared by positions and UVs, wide enough for values such as 1/3 that
// floats cannot hold exactly.
constexpr float kNear = 1e-4f;

// Checks an axis-aligned quad. Quad n occupies vertices 4n to 4n + 3, in the order lower left,
// upper left, upper right, lower right, and the UVs run the same way. A wrong winding or start
// corner therefore fails even when the shape is right.
void ExpectQuad(const std::vector<UiVertex>& v, size_t quad, Vector2 posMin, Vector2 posMax, Vector2 uvMin,
                Vector2 uvMax)
{
    // Guards the indexing below. A fatal assertion leaves just this helper, so the calling test
    // carries on with its next check.
    ASSERT_GE(v.size(), quad * 4 + 4) << "quad " << quad;
    const Vector2 corners[4] = {posMin, {posMin.x, posMax.y}, posMax, {posMax.x, posMin.y}};
    const Vector2 uvs[4] = {uvMin, {uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}};
    for (size_t i = 0; i < 4; ++i)
    {
        const UiVertex& vertex = v[quad * 4 + i];
        EXPECT_NEAR(vertex.position.x, corners[i].x, kNear) << "quad " << quad << " corner " << i;
        EXPECT_NEAR(vertex.position.y, corners[i].y, kNear) << "quad " << quad << " corner " << i;
        EXPECT_EQ(vertex.position.z, 0.0f);
        EXPECT_NEAR(vertex.uv0.x, uvs[i].x, kNear) << "quad " << quad << " corner " << i;
        EXPECT_NEAR(vertex.uv0.y, uvs[i].y, kNear) << "quad " << quad << " corner " << i;
    }
}

// For quads that a radial cut has bent out of their rectangle, so that two opposite corners no
// longer describe them. UVs are not compared, and the caller must pass four corners in vertex
// order.
void ExpectPositions(const std::vector<UiVertex>& v, size_t quad, std::vector<Vector2> corners)
{
    ASSERT_GE(v.size(), quad * 4 + 4) << "quad " << quad;
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(v[quad * 4 + i].position.x, corners[i].x, kNear) << "quad " << quad << " corner " << i;
        EXPECT_NEAR(v[quad * 4 + i].position.y, corners[i].y, kNear) << "quad " << quad << " corner " << i;
    }
}

// The quad's area (shoelace; the cut quads keep their corner order).
float Area(const std::vector<UiVertex>& v, size_t quad)
{
    // Sums the cross product of each edge's ends, which is twice the signed area. For (0,0),
    // (0,50), (50,50), (50,0) the terms are 0, -2500, -2500 and 0, so the result is 5000 / 2 =
    // 2500.
    float twice = 0.0f;
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& a = v[quad * 4 + i].position;
        const auto& b = v[quad * 4 + (i + 1) % 4].position;
        twice += a.x * b.y - b.x * a.y;
    }
    // The usual corner order is clockwise and sums to a negative number, hence the absolute value.
    // Corners that have been merged add nothing, so a triangle stored as four vertices is measured
    // correctly.
    return std::fabs(twice) * 0.5f;
}

// --- The four types --------------------------------------------------------------------------

struct GeometryCase
{
    // Also becomes the suffix of the generated test's name, so it must be unique within the table
    // and made of letters and digits.
    const char* name;
    SpriteShape sprite;
    ImageShape image;
    // Receives the complete vertex list, so a case can check the count and the order as well as
    // single quads.
    std::function<void(const std::vector<UiVertex>&)> expect;
};

SpriteShape Plain(float w, float h)
{
    SpriteShape s;
    s.width = w;
    s.height = h;
    return s;
}
// The border runs left, bottom, right, top: {0, 8, 0, 8} has no side borders and 8 at the bottom
// and top.
SpriteShape Bordered(float w, float h, Vector4 border)
{
    SpriteShape s = Plain(w, h);
    s.border = border;
    return s;
}
// The pivot follows from the rect's place about the rect transform's origin.
ImageShape Shape(ImageType type, Rect rect)
{
    ImageShape shape;
    shape.type = type;
    shape.rect = rect;
    // A rect of {-100, -50, 100, 100} gives 100 / 100 = 1 and 50 / 100 = 0.5, a pivot on the right
    // edge at mid height. A side of zero length takes pivot 0, which avoids a division by zero in
    // the zero-width sliced case.
    shape.pivot = Vector2(rect.get_width() != 0 ? -rect.get_x() / rect.get_width() : 0.0f,
                          rect.get_height() != 0 ? -rect.get_y() / rect.get_height() : 0.0f);
    return shape;
}
// Takes and returns the shape by value, so the modifiers can be wrapped around Shape inside the
// tables.
ImageShape WithAspect(ImageShape shape)
{
    shape.preserveAspect = true;
    return shape;
}
ImageShape WithoutCentre(ImageShape shape)
{
    shape.fillCenter = false;
    return shape;
}

// A sprite 32 x 32 with borders of 8: UV lines at 0, 0.25, 0.75 and 1.
const float kLines[4] = {0.0f, 0.25f, 0.75f, 1.0f};

const GeometryCase kGeometryCases[] = {
    {"PreserveAspectCentresAHalfHeightQuad", Plain(200, 100),
     WithAspect(Shape(ImageType::Simple, {-50, -50, 100, 100})),
     [](const std::vector<UiVertex>& v)
     {
         // The sprite is twice as wide as high, so a width of 100 allows a height of 50. The spare
         // 50 is shared out by pivot y 0.5: the bottom moves up 25, from -50 to -25.
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {-50, -25}, {50, 25}, {0, 0}, {1, 1});
     }},
    {"PreserveAspectWithPivotYZeroSitsAtTheBottom", Plain(200, 100),
     WithAspect(Shape(ImageType::Simple, {-50, 0, 100, 100})),
     [](const std::vector<UiVertex>& v)
     {
         // The same 50 of spare height, but pivot y is 0, so none of it goes below the quad.
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {-50, 0}, {50, 50}, {0, 0}, {1, 1});
     }},
    {"PreserveAspectOfATallSpriteUsesPivotX", Plain(50, 100),
     WithAspect(Shape(ImageType::Simple, {-100, -50, 100, 100})),
     [](const std::vector<UiVertex>& v)
     {
         // Here the height is the limit and the width shrinks to 50. Pivot x is 1, so all the
         // spare width lies on the left and the quad starts at -100 + 50 = -50.
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {-50, -50}, {0, 50}, {0, 0}, {1, 1});
     }},
    {"PackingPaddingInsetsTheQuadByItsFractions",
     [] {
         SpriteShape s = Plain(100, 100);
         // Left, bottom, right, top, as shares of the 100 x 100 sprite. On the 200 x 200 rect the
         // left edge is 0.1 * 200 = 20, the bottom 40, the right 0.7 * 200 = 140 and the top 0.6 *
         // 200 = 120, while the UVs stay whole.
         s.padding = {10, 20, 30, 40};
         return s;
     }(),
     Shape(ImageType::Simple, {0, 0, 200, 200}),
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {20, 40}, {140, 120}, {0, 0}, {1, 1});
     }},
    {"SlicedDrawsNineQuadsColumnByColumn", Bordered(32, 32, {8, 8, 8, 8}),
     Shape(ImageType::Sliced, {-50, -20, 100, 40}),
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 36u);
         // Border lines lie 8 in from each side. The inner loop runs over the rows, so quad 1 is
         // the middle of the left column and not the middle of the bottom row.
         const float xs[4] = {-50, -42, 42, 50}, ys[4] = {-20, -12, 12, 20};
         size_t quad = 0;
         for (int x = 0; x < 3; ++x)
             for (int y = 0; y < 3; ++y)
                 ExpectQuad(v, quad++, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {kLines[x], kLines[y]},
                            {kLines[x + 1], kLines[y + 1]});
     }},
    {"SlicedNarrowerThanItsBordersScalesThemToMeet", Bordered(32, 32, {8, 8, 8, 8}),
     Shape(ImageType::Sliced, {0, 0, 10, 40}),
     [](const std::vector<UiVertex>& v)
     {
         // The side borders ask for 16 of a width of 10, so they shrink by 10 / 16 to 5. The
         // vertical ones fit into 40 and stay 8: the axes are scaled separately, and the UV lines
         // do not move.
         ASSERT_EQ(v.size(), 36u);
         // Left and right borders 5 each: the middle column has no width, nothing overlaps.
         const float xs[4] = {0, 5, 5, 10}, ys[4] = {0, 8, 32, 40};
         size_t quad = 0;
         for (int x = 0; x < 3; ++x)
             for (int y = 0; y < 3; ++y)
                 ExpectQuad(v, quad++, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {kLines[x], kLines[y]},
                            {kLines[x + 1], kLines[y + 1]});
     }},
    {"SlicedOfZeroWidthWithZeroSideBordersStaysUnscaled", Bordered(32, 32, {0, 8, 0, 8}),
     Shape(ImageType::Sliced, {0, 0, 0, 40}),
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 36u);
         // Scaling by width over border sum would be 0 / 0 here. A NaN would fail both checks,
         // since it equals nothing and is not finite.
         for (const UiVertex& vertex : v)
         {
             EXPECT_EQ(vertex.position.x, 0.0f);
             EXPECT_TRUE(std::isfinite(vertex.position.y));
         }
         EXPECT_NEAR(v[4].position.y, 8.0f, kNear); // the middle row starts above the bottom border
     }},
    {"SlicedWithoutCentreKeepsEdgesAndCorners", Bordered(32, 32, {8, 8, 8, 8}),
     WithoutCentre(Shape(ImageType::Sliced, {0, 0, 100, 40})),
     [](const std::vector<UiVertex>& v)
     {
         // Eight quads of four vertices. The index advances just for cells that are drawn, so the
         // quads after the skipped centre move down by one.
         ASSERT_EQ(v.size(), 32u);
         const float xs[4] = {0, 8, 92, 100}, ys[4] = {0, 8, 32, 40};
         size_t quad = 0;
         for (int x = 0; x < 3; ++x)
             for (int y = 0; y < 3; ++y)
                 if (x != 1 || y != 1)
                     ExpectQuad(v, quad++, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {kLines[x], kLines[y]},
                                {kLines[x + 1], kLines[y + 1]});
     }},
    {"TiledRegionOf1000WithAUnitTileDraws100TilesOf10", Plain(1, 1),
     Shape(ImageType::Tiled, {0, 0, 1000, 50}),
     [](const std::vector<UiVertex>& v)
     {
         // The limit sets both tile sizes together: 100 columns of 10 and 100 rows of 0.5.
         ASSERT_EQ(v.size(), 100u * 100u * 4u);
         // Walks the first row: vertex 0 of a tile is its lower left corner and vertex 2 its upper
         // right. The tolerance is wider than kNear because positions run up to 1000, where floats
         // are coarser.
         for (size_t tile = 0; tile < 100; ++tile)
         {
             EXPECT_NEAR(v[tile * 4].position.x, 10.0f * float(tile), 1e-3f) << tile;
             EXPECT_NEAR(v[tile * 4 + 2].position.x - v[tile * 4].position.x, 10.0f, 1e-3f) << tile;
         }
         // Tiles are laid row by row, so vertex 400 = 100 tiles * 4 opens the second row, at 50 /
         // 100 = 0.5.
         EXPECT_NEAR(v[400].position.y, 0.5f, 1e-4f); // the second row
     }},
    {"TiledLastTileIsCutWithItsUVs", Plain(30, 30),
     Shape(ImageType::Tiled, {-5, 0, 100, 30}),
     [](const std::vector<UiVertex>& v)
     {
         // Tiles of 30 units: three whole, the fourth 10 wide.
         ASSERT_EQ(v.size(), 16u);
         for (size_t tile = 0; tile < 3; ++tile)
             ExpectQuad(v, tile, {-5 + 30.0f * float(tile), 0}, {25 + 30.0f * float(tile), 30}, {0, 0}, {1, 1});
         // The rect ends at 95, so 10 of the tile's 30 units remain and its right UV is 10 / 30.
         // Tiling starts at the rect's own left edge, -5, not at the origin.
         ExpectQuad(v, 3, {85, 0}, {95, 30}, {0, 0}, {1.0f / 3.0f, 1});
     }},
    {"TiledWithBordersAddsEdgesThenCorners", Bordered(32, 32, {8, 8, 8, 8}),
     Shape(ImageType::Tiled, {0, 0, 48, 24}),
     [](const std::vector<UiVertex>& v)
     {
         // Tile 16 x 16 inside borders 8: the centre 32 x 8 is two tiles of a cut row; one row of
         // side edges, two columns of bottom and top edges, four corners.
         ASSERT_EQ(v.size(), (2u + 2u + 4u + 4u) * 4u);
         // The row has 8 of its 16 units, so the upper UV stops halfway between 0.25 and 0.75, at
         // 0.5. The side edges below are cut in the same way.
         ExpectQuad(v, 0, {8, 8}, {24, 16}, {0.25f, 0.25f}, {0.75f, 0.5f});
         ExpectQuad(v, 1, {24, 8}, {40, 16}, {0.25f, 0.25f}, {0.75f, 0.5f});
         ExpectQuad(v, 2, {0, 8}, {8, 16}, {0, 0.25f}, {0.25f, 0.5f});
         ExpectQuad(v, 3, {40, 8}, {48, 16}, {0.75f, 0.25f}, {1, 0.5f});
         // Edge columns come in pairs, bottom then top: quads 4 and 5 belong to the first column,
         // 6 and 7 to the second.
         ExpectQuad(v, 4, {8, 0}, {24, 8}, {0.25f, 0}, {0.75f, 0.25f});
         ExpectQuad(v, 5, {8, 16}, {24, 24}, {0.25f, 0.75f}, {0.75f, 1});
         // The corners fill quads 8 to 11, from lower left to upper right; the first and the last
         // are checked.
         ExpectQuad(v, 8, {0, 0}, {8, 8}, {0, 0}, {0.25f, 0.25f});
         ExpectQuad(v, 11, {40, 16}, {48, 24}, {0.75f, 0.75f}, {1, 1});
     }},
    {"TiledWithoutCentreDrawsOnlyEdgesAndCorners", Bordered(32, 32, {8, 8, 8, 8}),
     WithoutCentre(Shape(ImageType::Tiled, {0, 0, 48, 24})),
     [](const std::vector<UiVertex>& v) { ASSERT_EQ(v.size(), (2u + 4u + 4u) * 4u); }},
};

class ImageGeometryTest : public ImageFixture, public ::testing::WithParamInterface<GeometryCase>
{
};

TEST_P(ImageGeometryTest, DrawsItsQuads)
{
    const GeometryCase& c = GetParam();
    const std::vector<UiVertex> vertices = Draw(c.sprite, c.image);
    // An assertion that fails inside the lambda returns from the lambda alone, so the loop below
    // still runs over whatever was drawn.
    c.expect(vertices);
    for (const UiVertex& vertex : vertices)
    {
        // These hold for every image type, so they are checked here once instead of in each case.
        EXPECT_EQ(vertex.color.r, 255);
        EXPECT_EQ(vertex.normal.z, -1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageGeometryTest, ::testing::ValuesIn(kGeometryCases),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

TEST_F(ImageFixture, SlicedWithoutBordersDrawsAsSimpleWithoutAspect)
{
    // The sprite's ratio is 2 and the rect's is 3, so honouring the aspect would narrow the quad
    // from 60 to 40. The comparison would then fail, which shows that the flag has no effect on a
    // sliced image.
    ImageShape sliced = WithAspect(Shape(ImageType::Sliced, {-30, -10, 60, 20}));
    ImageShape simple = Shape(ImageType::Simple, {-30, -10, 60, 20});
    SpriteShape sprite = Plain(64, 32);
    sprite.padding = {4, 0, 0, 2};
    const std::vector<UiVertex> a = Draw(sprite, sliced), b = Draw(sprite, simple);
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // Compared exactly, without a tolerance: both draws are expected to do the same
        // arithmetic.
        EXPECT_EQ(a[i].position.x, b[i].position.x);
        EXPECT_EQ(a[i].position.y, b[i].position.y);
        EXPECT_EQ(a[i].uv0.x, b[i].uv0.x);
        EXPECT_EQ(a[i].uv0.y, b[i].uv0.y);
    }
}

// --- Fills -----------------------------------------------------------------------------------

struct FillCase
{
    const char* name;
    ImageFillMethod method;
    // Its meaning depends on the method: 0 is the left for a horizontal fill and the bottom for
    // Radial360. It is a plain integer so that cases can pass values outside the valid range.
    int32_t origin;
    float amount;
    bool clockwise;
    std::function<void(const std::vector<UiVertex>&)> expect;
};

// Fills of a 100 x 100 rect at (0, 0) with a whole-texture sprite.
const FillCase kFillCases[] = {
    {"HorizontalFromTheLeft", ImageFillMethod::Horizontal, 0, 0.25f, true,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {0, 0}, {25, 100}, {0, 0}, {0.25f, 1});
     }},
    {"HorizontalFromTheRight", ImageFillMethod::Horizontal, 1, 0.25f, true,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {75, 0}, {100, 100}, {0.75f, 0}, {1, 1});
     }},
    {"VerticalFromTheTop", ImageFillMethod::Vertical, 1, 0.6f, true,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         // The filled 60 hangs from the top, so the bar starts at 100 - 60 = 40 and its lower UV
         // is 0.4.
         ExpectQuad(v, 0, {0, 40}, {100, 100}, {0, 0.4f}, {1, 1});
     }},
    {"AnAmountBelowAThousandthDrawsNothing", ImageFillMethod::Horizontal, 0, 0.0005f, true,
     [](const std::vector<UiVertex>& v) { EXPECT_TRUE(v.empty()); }},
    {"Radial90FullIsTheWholeQuad", ImageFillMethod::Radial90, 2, 1.0f, true,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {0, 0}, {100, 100}, {0, 0}, {1, 1});
     }},
    {"Radial180FullIsTheWholeQuad", ImageFillMethod::Radial180, 1, 1.0f, false,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {0, 0}, {100, 100}, {0, 0}, {1, 1});
     }},
    {"Radial360FullIsTheWholeQuad", ImageFillMethod::Radial360, 3, 1.0f, true,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         // A full circle comes out as one quad, not as one per quadrant; the other two radial
         // methods are held to the same.
         ExpectQuad(v, 0, {0, 0}, {100, 100}, {0, 0}, {1, 1});
     }},
    {"Radial90HalfClockwiseIsTheTriangleLeftOfTheDiagonal", ImageFillMethod::Radial90, 0, 0.5f, true,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         // The lower right corner moves onto the upper right one.
         ExpectPositions(v, 0, {{0, 0}, {0, 100}, {100, 100}, {100, 100}});
         // The UV has to travel with the moved corner, or the texture would be sheared across the
         // triangle.
         EXPECT_NEAR(v[3].uv0.x, 1.0f, kNear);
         EXPECT_NEAR(v[3].uv0.y, 1.0f, kNear);
     }},
    {"Radial90HalfCounterClockwiseMirrorsIt", ImageFillMethod::Radial90, 0, 0.5f, false,
     [](const std::vector<UiVertex>& v)
     {
         // This time the upper left corner is the one that moves onto the upper right, and the
         // lower right stays put.
         ASSERT_EQ(v.size(), 4u);
         // Mirrored about the diagonal through the origin: the triangle below it.
         ExpectPositions(v, 0, {{0, 0}, {100, 100}, {100, 100}, {100, 0}});
     }},
    {"Radial360QuarterIsOneWholeQuadrant", ImageFillMethod::Radial360, 0, 0.25f, true,
     [](const std::vector<UiVertex>& v)
     {
         // The bottom origin sweeps clockwise into the lower left quadrant first.
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {0, 0}, {50, 50}, {0, 0}, {0.5f, 0.5f});
     }},
    {"Radial360ThreeTenthsAddsAPartialWedge", ImageFillMethod::Radial360, 0, 0.3f, true,
     [](const std::vector<UiVertex>& v)
     {
         // 0.3 of a turn is 1.2 quadrants: one whole quad and a second one cut to 0.2.
         ASSERT_EQ(v.size(), 8u);
         ExpectQuad(v, 0, {0, 0}, {50, 50}, {0, 0}, {0.5f, 0.5f});
         // The upper left quadrant, cut to a fifth of its quarter turn about the centre.
         const float area = Area(v, 1);
         EXPECT_GT(area, 0.0f);
         // Half a quadrant is 1250. A fifth of the quarter turn is 18 degrees, about 1250 *
         // tan(18) = 406, so the bound leaves ample room yet still catches an uncut quadrant.
         EXPECT_LT(area, 2500.0f * 0.5f);
         for (size_t i = 4; i < 8; ++i)
         {
             // The wedge must stay in the upper left quadrant, left of and above the centre at
             // (50, 50).
             EXPECT_LE(v[i].position.x, 50.0f + kNear);
             EXPECT_GE(v[i].position.y, 50.0f - kNear);
         }
     }},
    {"Radial360QuarterCounterClockwiseTakesTheOtherQuadrant", ImageFillMethod::Radial360, 0, 0.25f, false,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {50, 0}, {100, 50}, {0.5f, 0}, {1, 0.5f});
     }},
    {"Radial180HalfIsOneWholeHalf", ImageFillMethod::Radial180, 0, 0.5f, true,
     [](const std::vector<UiVertex>& v)
     {
         // A half circle from the bottom is made of two sections, 50 wide and 100 high. Half the
         // amount fills the first completely, so no corner is cut.
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {0, 0}, {50, 100}, {0, 0}, {0.5f, 1});
     }},
    {"Radial180HalfCounterClockwiseIsTheOtherHalf", ImageFillMethod::Radial180, 0, 0.5f, false,
     [](const std::vector<UiVertex>& v)
     {
         ASSERT_EQ(v.size(), 4u);
         ExpectQuad(v, 0, {50, 0}, {100, 100}, {0.5f, 0}, {1, 1});
     }},
    {"Radial90WithOriginSevenDrawsNothing", ImageFillMethod::Radial90, 7, 0.5f, true,
     [](const std::vector<UiVertex>& v) { EXPECT_TRUE(v.empty()); }},
    {"Radial180WithANegativeOriginDrawsNothing", ImageFillMethod::Radial180, -2, 0.5f, true,
     [](const std::vector<UiVertex>& v) { EXPECT_TRUE(v.empty()); }},
};

class ImageFillTest : public ImageFixture, public ::testing::WithParamInterface<FillCase>
{
};

TEST_P(ImageFillTest, DrawsTheFilledPart)
{
    const FillCase& c = GetParam();
    // The rect and sprite are the same for every case, so the expected corners can be read as
    // percentages and the UVs as hundredths of them.
    ImageShape shape = Shape(ImageType::Filled, {0, 0, 100, 100});
    shape.fillMethod = c.method;
    shape.fillOrigin = c.origin;
    shape.fillAmount = c.amount;
    shape.fillClockwise = c.clockwise;
    c.expect(Draw(Plain(64, 64), shape));
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageFillTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

// Every radial fill covers the share of the rect that its amount asks for, either way round and
// from every origin, where its sections are whole or cut on a square's diagonal.
TEST_F(ImageFixture, RadialFillsCoverTheirAmountOfTheRect)
{
    // Three methods, four origins, two directions and three amounts make 72 draws.
    const ImageFillMethod methods[] = {ImageFillMethod::Radial90, ImageFillMethod::Radial180,
                                       ImageFillMethod::Radial360};
    for (ImageFillMethod method : methods)
        for (int32_t origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false})
                for (float amount : {0.25f, 0.5f, 0.75f})
                {
                    ImageShape shape = Shape(ImageType::Filled, {0, 0, 100, 100});
                    shape.fillMethod = method;
                    shape.fillOrigin = origin;
                    shape.fillAmount = amount;
                    shape.fillClockwise = clockwise;
                    const std::vector<UiVertex> v = Draw(Plain(64, 64), shape);
                    // Adds up the quads whatever their number, so the check does not depend on how
                    // a fill is divided into sections. Drawing nothing leaves 0 and fails either
                    // branch.
                    float area = 0.0f;
                    for (size_t quad = 0; quad < v.size() / 4; ++quad)
                        area += Area(v, quad);
                    // Elsewhere the swept share follows the tangent of the angle, not the amount.
                    if (method == ImageFillMethod::Radial360 || amount == 0.5f)
                        EXPECT_NEAR(area, 10000.0f * amount, 1.0f)
                            << int(method) << " origin " << origin << " cw " << clockwise << " amount " << amount;
                    else
                    {
                        // Radial90 at 0.25 turns its edge by 22.5 degrees and covers about 5000 *
                        // tan(22.5) = 2071, not 2500, so these cases are held just to being
                        // neither empty nor full.
                        EXPECT_GT(area, 0.0f);
                        EXPECT_LT(area, 10000.0f);
                    }
                }
}
} // namespace
