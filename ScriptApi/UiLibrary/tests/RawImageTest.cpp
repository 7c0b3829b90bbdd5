// RawImage under a canvas (recording device): the quad it hands its canvas renderer for textures
// and uv rectangles (one table, with the empty rectangle that once gave NaN corners), the setters
// that change nothing, SetNativeSize and the plain quad of a raw image without a texture.

#include "ScriptApi/UiLibrary/tests/UiGraphicTestSupport.h"

#include "ScriptApi/UiLibrary/UI/RawImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace
{
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using OrvexEngine::UI::RawImage;
// Aliased: the graphic tests' world of the same name shares the batch.
using UiGraphicWorld = UiGraphicTest::GraphicWorld;

// One row of the quad test: a texture size and a uv rectangle go in, and the four corners must
// share the two x and two y positions that come out. The rect has the same size in every row, so
// an edge reads as its percentage of the rect less 50.
struct QuadCase
{
    const char* name;
    int textureWidth;
    int textureHeight;
    Rect uv;
    // The quad on a centred 100 x 100 rect.
    float x0, x1, y0, y1;
};

// Coverage follows the number of texels the uv rectangle picks. An odd count is measured against
// the next even one: 255 of 256 ends at -50 + 99.609375 = 49.609375, and 3 of 4 ends at -50 + 75 =
// 25. The 200-wide row picks 0.5 * 200 = 100 texels, an even count, and fills the rect. The
// flipped row picks -1 texel, whose even neighbour is 0, so it must collapse onto the left edge
// just as the zero-width row does.
const QuadCase kQuadCases[] = {
    {"AWholeTextureSpansTheRect", 256, 256, Rect(0, 0, 1, 1), -50, 50, -50, 50},
    {"AnOddWidthCoversFromTheLeftEdge", 255, 256, Rect(0, 0, 1, 1), -50, -50 + 100.0f * 255.0f / 256.0f, -50,
     50},
    {"AnOddHeightCoversFromTheBottomEdge", 256, 3, Rect(0, 0, 1, 1), -50, 50, -50,
     -50 + 100.0f * 3.0f / 4.0f},
    {"APartOfAWideTextureSpansTheRect", 200, 256, Rect(0.25f, 0, 0.5f, 1), -50, 50, -50, 50},
    {"AnEmptyUvWidthGivesAnEmptyQuad", 256, 256, Rect(0.5f, 0, 0, 1), -50, -50, -50, 50},
    {"AnEmptyUvHeightGivesAnEmptyQuad", 256, 256, Rect(0, 0.5f, 1, 0), -50, 50, -50, -50},
    {"AFlippedOneTexelWidthGivesAnEmptyQuad", 256, 256, Rect(0.5f, 0, -1.0f / 256.0f, 1), -50, -50, -50, 50},
};

// Failures name the row.
void PrintTo(const QuadCase& row, std::ostream* os)
{
    *os << row.name;
}

class RawImageQuadTest : public ::testing::TestWithParam<QuadCase>
{
};

TEST_P(RawImageQuadTest, TheQuadAndItsTextureCoordinates)
{
    const QuadCase& c = GetParam();
    UiGraphicWorld world;
    ::GameObject& object = world.Rect("Raw", world.Canvas(), 100.0f, 100.0f);
    auto* image = world.Add<RawImage>(object);
    image->set_texture(world.MakeTexture(c.textureWidth, c.textureHeight));
    image->set_uvRect(c.uv);
    // The half green channel pins the conversion to bytes: 0.5 * 255 = 127.5 has to arrive as 127,
    // cut off rather than rounded up.
    image->set_color(OrvexEngine::Color(1.0f, 0.5f, 0.0f, 1.0f));
    UiGraphicWorld::Update();

    UI::CanvasRenderer& renderer = UiGraphicWorld::RendererOf(object);
    // Fatal on a mismatch, because the loops below read v[0] to v[3].
    ASSERT_EQ(renderer.GetVertexCount(), 4u);
    const UIVertex* v = renderer.GetVertices();
    for (int i = 0; i < 4; ++i)
    {
        // Tested ahead of the exact positions, so a NaN or infinite corner is reported as such and
        // not just as a wrong number.
        EXPECT_TRUE(std::isfinite(v[i].position.x) && std::isfinite(v[i].position.y)) << "vertex " << i;
        EXPECT_EQ(v[i].position.z, 0.0f);
        EXPECT_EQ(v[i].color, ColorRGBA32(255, 127, 0, 255)) << "vertex " << i;
    }
    // Bottom-left, top-left, top-right, bottom-right.
    const float xs[4] = {c.x0, c.x0, c.x1, c.x1};
    const float ys[4] = {c.y0, c.y1, c.y1, c.y0};
    // Texture coordinates are the rectangle's own edges and take no part in the coverage: the
    // 255-wide row still expects u = 1 at x = 49.609375, and the flipped row runs from 0.5 down to
    // 0.49609375 although its quad has no width.
    const float us[4] = {c.uv.get_xMin(), c.uv.get_xMin(), c.uv.get_xMax(), c.uv.get_xMax()};
    const float vs[4] = {c.uv.get_yMin(), c.uv.get_yMax(), c.uv.get_yMax(), c.uv.get_yMin()};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].position.x, xs[i]) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].position.y, ys[i]) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].uv0[0], us[i]) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].uv0[1], vs[i]) << "vertex " << i;
    }
}

// The row's name becomes part of the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Quads, RawImageQuadTest, ::testing::ValuesIn(kQuadCases),
                         [](const ::testing::TestParamInfo<QuadCase>& info) { return info.param.name; });

TEST(RawImageTest, TheSameTextureOrRectangleAgainRebuildsNothing)
{
    UiGraphicWorld world;
    ::GameObject& object = world.Rect("Raw", world.Canvas());
    auto* image = world.Add<RawImage>(object);
    OrvexEngine::Texture2D* texture = world.MakeTexture(8, 8);
    image->set_texture(texture);
    image->set_uvRect(Rect(0.0f, 0.0f, 0.5f, 0.5f));
    UiGraphicWorld::Update();
    // Update has to leave both flags down first; otherwise the checks after the repeated setters
    // would prove nothing.
    ASSERT_FALSE(image->m_VertsDirty);
    ASSERT_FALSE(image->m_MaterialDirty);

    image->set_texture(texture);
    image->set_uvRect(Rect(0.0f, 0.0f, 0.5f, 0.5f));
    EXPECT_FALSE(image->m_VertsDirty);
    EXPECT_FALSE(image->m_MaterialDirty);

    // A new rectangle moves the quad and its coordinates but keeps the texture, so the material
    // stays as it is.
    image->set_uvRect(Rect(0.0f, 0.0f, 1.0f, 0.5f));
    EXPECT_TRUE(image->m_VertsDirty);
    EXPECT_FALSE(image->m_MaterialDirty);
    UiGraphicWorld::Update();
    // Same size, different object: textures are compared by identity, and a change marks the
    // vertices as well as the material.
    image->set_texture(world.MakeTexture(8, 8));
    EXPECT_TRUE(image->m_VertsDirty);
    EXPECT_TRUE(image->m_MaterialDirty);
}

TEST(RawImageTest, SetNativeSizeCollapsesStretchedAnchorsToTheMinimum)
{
    UiGraphicWorld world;
    ::GameObject& object = world.Rect("Raw", world.Canvas());
    OrvexEngine::RectTransform* rect = UiGraphicWorld::RectOf(object);
    rect->set_anchorMin(Vector2(0.2f, 0.1f));
    rect->set_anchorMax(Vector2(0.8f, 0.9f));
    auto* image = world.Add<RawImage>(object);
    image->set_texture(world.MakeTexture(64, 32));
    image->set_uvRect(Rect(0.0f, 0.0f, 0.5f, 1.0f));
    // The size is the texels under the uv rectangle: 64 * 0.5 = 32 wide and 32 * 1 = 32 high. With
    // both anchors on one point the size delta is the whole size, which is why the rect itself
    // measures the same.
    image->SetNativeSize();
    EXPECT_EQ(rect->get_anchorMin(), Vector2(0.2f, 0.1f));
    EXPECT_EQ(rect->get_anchorMax(), Vector2(0.2f, 0.1f));
    EXPECT_EQ(rect->get_sizeDelta(), Vector2(32.0f, 32.0f));
    EXPECT_EQ(rect->get_rect().get_size(), Vector2(32.0f, 32.0f));
}

TEST(RawImageTest, WithoutATextureAWhiteQuadOfItsColour)
{
    UiGraphicWorld world;
    ::GameObject& object = world.Rect("Raw", world.Canvas(), 40.0f, 20.0f);
    auto* image = world.Add<RawImage>(object);
    image->set_color(OrvexEngine::Color(1.0f, 0.0f, 0.0f, 0.5f));
    UiGraphicWorld::Update();
    UI::CanvasRenderer& renderer = UiGraphicWorld::RendererOf(object);
    ASSERT_NE(GetWhiteTexture(), nullptr);
    EXPECT_EQ(renderer.GetTextureInstanceID(), GetWhiteTexture()->GetInstanceID());
    ASSERT_EQ(renderer.GetVertexCount(), 4u);
    // The alpha of 0.5 is cut to 127 like any other channel.
    EXPECT_EQ(renderer.GetVertices()[0].color, ColorRGBA32(255, 0, 0, 127));
    // Vertex 2 is the top-right corner, half of 40 x 20 away from the centre.
    EXPECT_FLOAT_EQ(renderer.GetVertices()[2].position.x, 20.0f);
    EXPECT_FLOAT_EQ(renderer.GetVertices()[2].position.y, 10.0f);
    // Sized to the white texture's texels.
    image->SetNativeSize();
    EXPECT_EQ(UiGraphicWorld::RectOf(object)->get_sizeDelta(),
              Vector2(float(GetWhiteTexture()->GetDataWidth()), float(GetWhiteTexture()->GetDataHeight())));
}
} // namespace
