// The vertex effects on a raw image's quad under a canvas (recording device): what reaches the
// canvas renderer for each arrangement of effects (one table: counts, offsets, colours, order),
// and which setters dirty the graphic.

#include "ScriptApi/UiLibrary/tests/UiGraphicTestSupport.h"

#include "ScriptApi/UiLibrary/UI/PositionAsUV1.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/Shadow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::UI::Outline;
using OrvexEngine::UI::PositionAsUV1;
using OrvexEngine::UI::RawImage;
using OrvexEngine::UI::Shadow;
// Aliased: the graphic tests' world of the same name shares the batch.
using UiGraphicWorld = UiGraphicTest::GraphicWorld;

// A block of 4 vertices: the quad moved by (dx, dy) in the colour given.
struct EffectBlock
{
    // Added to each of the quad's four corners, so a block is a rigid copy: its size never differs
    // from the quad's.
    float dx, dy;
    ColorRGBA32 color;
};

// One row of the table. The test body knows nothing about particular effects; it runs `add`,
// updates once and compares the renderer's vertices with `blocks`.
struct EffectCase
{
    // Also becomes the generated test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    // Adds the effects to the raw image's object.
    std::function<void(UiGraphicWorld&, ::GameObject&)> add;
    // Listed in buffer order: block b is compared with vertices 4b to 4b + 3, and the expected
    // vertex count is four times the list's length.
    std::vector<EffectBlock> blocks;
};

// The raw image's quad: a 100 x 60 rect, its colour alpha 0.5 (127).
const ColorRGBA32 kQuadColor(255, 255, 255, 127);
// The default effect colour (0, 0, 0, 0.5) is 127 of alpha, scaled by the vertex's alpha 127.
const ColorRGBA32 kScaledShadow(0, 0, 0, 127 * 127 / 255);
// The effect's own alpha, unscaled: 127 here against 16129 / 255 = 63 in kScaledShadow, so a row
// shows whether the vertex alpha was multiplied in.
const ColorRGBA32 kPlainShadow(0, 0, 0, 127);

// Rows that set no distance expect the default offset, (1, -1) for a shadow and one unit along
// both axes for an outline.
const EffectCase kEffectCases[] = {
    {"ADefaultShadowComesFirstTheQuadLast",
     [](UiGraphicWorld& w, ::GameObject& o) { w.Add<Shadow>(o); },
     {{1, -1, kScaledShadow}, {0, 0, kQuadColor}}},
    {"WithoutTheGraphicsAlphaTheEffectAlphaAlone",
     [](UiGraphicWorld& w, ::GameObject& o) { w.Add<Shadow>(o)->set_useGraphicAlpha(false); },
     {{1, -1, kPlainShadow}, {0, 0, kQuadColor}}},
    {"AShadowsColourReplacesTheVertexColour",
     [](UiGraphicWorld& w, ::GameObject& o)
     {
         // Colour floats become bytes by truncation: 0.5 * 255 = 127.5 gives 127 and 0.25 * 255 =
         // 63.75 gives 63. The opaque effect alpha scaled by the vertex's is 255 * 127 / 255 =
         // 127.
         auto* shadow = w.Add<Shadow>(o);
         shadow->set_effectColor(Color(1.0f, 0.5f, 0.25f, 1.0f));
         shadow->set_effectDistance(Vector2(4.0f, -4.0f));
     },
     {{4, -4, ColorRGBA32(255, 127, 63, 127)}, {0, 0, kQuadColor}}},
    {"AnOutlineDrawsTowardsEachDiagonal",
     [](UiGraphicWorld& w, ::GameObject& o) { w.Add<Outline>(o); },
     {{1, -1, kScaledShadow},
      {1, 1, kScaledShadow},
      {-1, -1, kScaledShadow},
      {-1, 1, kScaledShadow},
      {0, 0, kQuadColor}}},
    {"AnOutlineAfterAShadowOutlinesTheShadowToo",
     [](UiGraphicWorld& w, ::GameObject& o)
     {
         // Effects run in the order they were added. The shadow turns 4 vertices into 8, then the
         // outline makes four moved copies of those 8 and keeps the originals last: 40 vertices,
         // ten blocks. Inside each copy the shadow's block still precedes the quad's.
         w.Add<Shadow>(o)->set_effectDistance(Vector2(3.0f, -3.0f));
         // With the graphic's alpha in use, copies of the shadow (63) and of the quad (127) would
         // come out with different alphas. Switching it off gives the eight copies the same 127,
         // while the shadow's own block keeps its 63.
         w.Add<Outline>(o)->set_useGraphicAlpha(false);
     },
     {{3 + 1, -3 - 1, kPlainShadow},
      {1, -1, kPlainShadow},
      {3 + 1, -3 + 1, kPlainShadow},
      {1, 1, kPlainShadow},
      {3 - 1, -3 - 1, kPlainShadow},
      {-1, -1, kPlainShadow},
      {3 - 1, -3 + 1, kPlainShadow},
      {-1, 1, kPlainShadow},
      {3, -3, ColorRGBA32(0, 0, 0, 63)},
      {0, 0, kQuadColor}}},
    {"ADisabledEffectLeavesTheQuad",
     [](UiGraphicWorld& w, ::GameObject& o)
     {
         // Neither effect may add a block. The outline is switched off after it was added but
         // before the first update, so the state at rebuild time is what counts.
         w.Add<Shadow>(o, false);
         w.Add<Outline>(o)->set_enabled(false);
     },
     {{0, 0, kQuadColor}}},
};

// Failures name the row.
void PrintTo(const EffectCase& row, std::ostream* os)
{
    *os << row.name;
}

// Holds no state: each row builds its own world in the test body, so no effect carries over to the
// next row.
class VertexEffectTest : public ::testing::TestWithParam<EffectCase>
{
};

// Checks count, position, colour and first texture coordinate for one row after a single update.
TEST_P(VertexEffectTest, TheVerticesTheRendererGets)
{
    const EffectCase& c = GetParam();
    UiGraphicWorld world;
    ::GameObject& object = world.Rect("Quad", world.Canvas(), 100.0f, 60.0f);
    auto* image = world.Add<RawImage>(object);
    // 0.5 * 255 = 127.5 is truncated to 127, the alpha in kQuadColor and the factor behind the
    // scaled shadows.
    image->set_color(Color(1.0f, 1.0f, 1.0f, 0.5f));
    c.add(world, object);
    UiGraphicWorld::Update();

    // The corners of the 100 x 60 rect around its centre: bottom left, top left, top right, bottom
    // right. The index order matters, since the checks below pair corner i with vertex i of each
    // block.
    const float xs[4] = {-50, -50, 50, 50};
    const float ys[4] = {-30, 30, 30, -30};
    UI::CanvasRenderer& renderer = UiGraphicWorld::RendererOf(object);
    // Must stop the test on a mismatch, because the loop below reads 4 * blocks.size() vertices
    // without another bound.
    ASSERT_EQ(renderer.GetVertexCount(), 4 * c.blocks.size());
    const UIVertex* v = renderer.GetVertices();
    for (size_t b = 0; b < c.blocks.size(); ++b)
        for (size_t i = 0; i < 4; ++i)
        {
            const UIVertex& vertex = v[b * 4 + i];
            EXPECT_FLOAT_EQ(vertex.position.x, xs[i] + c.blocks[b].dx) << "block " << b << " vertex " << i;
            EXPECT_FLOAT_EQ(vertex.position.y, ys[i] + c.blocks[b].dy) << "block " << b << " vertex " << i;
            EXPECT_EQ(vertex.color, c.blocks[b].color) << "block " << b << " vertex " << i;
            // 0 for the two left corners and 1 for the two right ones in every block: an effect's
            // copies keep the quad's texture coordinates.
            EXPECT_FLOAT_EQ(vertex.uv0[0], float(i >= 2)) << "block " << b << " vertex " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Effects, VertexEffectTest, ::testing::ValuesIn(kEffectCases),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return info.param.name; });

// Compares the same quad before and after the effect is added, so the expected values come from
// the first build and not from constants.
TEST(VertexEffectsTest, PositionAsUV1ChangesOnlyTheSecondCoordinates)
{
    UiGraphicWorld world;
    ::GameObject& object = world.Rect("Quad", world.Canvas(), 100.0f, 60.0f);
    world.Add<RawImage>(object);
    UiGraphicWorld::Update();
    UI::CanvasRenderer& renderer = UiGraphicWorld::RendererOf(object);
    ASSERT_EQ(renderer.GetVertexCount(), 4u);
    // Copied out, because the next update fills the renderer again.
    const std::vector<UIVertex> before(renderer.GetVertices(), renderer.GetVertices() + 4);

    // No setter is called: adding the effect to a graphic that is already built has to bring about
    // the rebuild by itself.
    world.Add<PositionAsUV1>(object);
    UiGraphicWorld::Update();
    ASSERT_EQ(renderer.GetVertexCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const UIVertex& after = renderer.GetVertices()[i];
        // Exact comparison is right here, as the position is carried over without arithmetic.
        EXPECT_EQ(after.uv1[0], before[i].position.x);
        EXPECT_EQ(after.uv1[1], before[i].position.y);
        // With the old uv1 put back, the whole vertex must match byte for byte, so a change to any
        // other field fails without being listed here.
        UIVertex restored = after;
        restored.uv1[0] = before[i].uv1[0];
        restored.uv1[1] = before[i].uv1[1];
        EXPECT_EQ(std::memcmp(&restored, &before[i], sizeof(UIVertex)), 0) << "vertex " << i;
    }
}

// Each update clears the dirty flag, so the expectation after it reports only the change made
// since. Dropping one of the updates would let an earlier change satisfy a later check.
TEST(VertexEffectsTest, WhichChangesDirtyTheGraphic)
{
    UiGraphicWorld world;
    ::GameObject& object = world.Rect("Quad", world.Canvas());
    auto* image = world.Add<RawImage>(object);
    auto* shadow = world.Add<Shadow>(object);
    UiGraphicWorld::Update();
    ASSERT_FALSE(image->m_VertsDirty);

    // Each component is clamped to 600 either way: 1000 is stored as 600 and -1000 as -600.
    shadow->set_effectDistance(Vector2(1000.0f, -1000.0f));
    EXPECT_EQ(shadow->get_effectDistance(), Vector2(600.0f, -600.0f));
    EXPECT_TRUE(image->m_VertsDirty);
    UiGraphicWorld::Update();
    // Equal to the clamped distance already stored, so the setter returns without marking the
    // graphic.
    shadow->set_effectDistance(Vector2(600.0f, -600.0f));
    EXPECT_FALSE(image->m_VertsDirty) << "its own distance dirties nothing";
    // The value is unchanged, yet the flag is set: unlike the distance setter, this one does not
    // compare first.
    shadow->set_effectColor(shadow->get_effectColor());
    EXPECT_TRUE(image->m_VertsDirty) << "any colour dirties";
    UiGraphicWorld::Update();
    // Already true by default, as the default shadow's scaled alpha in the table shows.
    shadow->set_useGraphicAlpha(true);
    EXPECT_TRUE(image->m_VertsDirty) << "any alpha switch dirties";
    UiGraphicWorld::Update();

    shadow->set_enabled(false);
    EXPECT_TRUE(image->m_VertsDirty) << "disabling";
    UiGraphicWorld::Update();
    // Only the quad is left; enabling the shadow below brings its copy back, 4 + 4 = 8.
    EXPECT_EQ(UiGraphicWorld::RendererOf(object).GetVertexCount(), 4u);
    shadow->set_enabled(true);
    EXPECT_TRUE(image->m_VertsDirty) << "enabling";
    UiGraphicWorld::Update();
    EXPECT_EQ(UiGraphicWorld::RendererOf(object).GetVertexCount(), 8u);
}
} // namespace
