// The tree imposters: strip layout, when they re-render and switch textures, the billboard fade,
// and the camera and textures they make.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/TerrainSystem/ImposterRenderTexture.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cmath>
#include <numeric>

using namespace TerrainTest;

namespace
{
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Runs with render-texture support switched off unless a test turns it back on, so an imposter has
// no camera or textures and Advance can be called purely for its decisions about rendering and
// switching.
class TreeImposterTest : public ::testing::Test
{
protected:
    // The graphics caps are global and shared with other tests, so both values are saved before
    // being overwritten. Mip support is forced on because the tests expect the switch between the
    // texture with mips and the one without.
    void SetUp() override
    {
        EnsureClasses();
        m_HadRenderTextures = GetGraphicsCaps().hasRenderToTexture;
        m_HadMips = GetGraphicsCaps().hasRenderTextureMipMaps;
        GetGraphicsCaps().hasRenderToTexture = false;
        GetGraphicsCaps().hasRenderTextureMipMaps = true;
    }
    void TearDown() override
    {
        GetGraphicsCaps().hasRenderToTexture = m_HadRenderTextures;
        GetGraphicsCaps().hasRenderTextureMipMaps = m_HadMips;
    }

    // Sets only the kind and the aspect ratio. Strip layout needs no more than the ratio, so the
    // prototypes have no mesh or prefab.
    void AddPrototype(float aspect)
    {
        TreeDatabase::Prototype prototype;
        prototype.kind = kTreeKindLegacyMesh;
        prototype.treeAspectRatio = aspect;
        m_Data->GetTreeDatabase().GetPrototypesForEdit().push_back(std::move(prototype));
    }

    TerrainHolder m_Data;
    bool m_HadRenderTextures = false;
    bool m_HadMips = false;
};
} // namespace

TEST(TreeImposterLayoutTest, StripWidthsAndTextureWidth)
{
    int width = 0;
    std::vector<Rectf> rectangles;
    // The strips are 128, 256 and 256 pixels wide, each with one pixel added. Aspect 2.0 gets no
    // more than aspect 1.0, so the width stops growing at 256.
    TreeImposterRenderer::LayoutStrips({0.5f, 1.0f, 2.0f}, width, rectangles);
    // 129 + 257 + 257 = 643 pixels: 643 lies nearer 512 than 1024.
    EXPECT_EQ(width, 512);
    ASSERT_EQ(rectangles.size(), 3u);
    // Strip widths are fractions of the 643 pixels asked for, while the inset is in pixels of the
    // real 512-wide texture. Each rectangle starts one texel in and loses two texels of width,
    // which keeps neighbouring strips apart when sampled. The first is 128/643 - 2/512, about
    // 0.195.
    const float total = 643.0f;
    EXPECT_FLOAT_EQ(rectangles[0].x, 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(rectangles[0].width, 128.0f / total - 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(rectangles[1].x, 1.0f / 512.0f + 128.0f / total);
    EXPECT_FLOAT_EQ(rectangles[1].width, 256.0f / total - 2.0f / 512.0f);
    EXPECT_FLOAT_EQ(rectangles[2].width, rectangles[1].width);
    for (const Rectf& r : rectangles)
    {
        EXPECT_FLOAT_EQ(r.y, 0.0f);
        EXPECT_FLOAT_EQ(r.height, 1.0f);
    }

    // Twenty square prototypes want 5140 pixels: squeezed into 2048, equal strips within 0..1.
    TreeImposterRenderer::LayoutStrips(std::vector<float>(20, 1.0f), width, rectangles);
    EXPECT_EQ(width, TreeImposterRenderer::kMaximumWidth);
    ASSERT_EQ(rectangles.size(), 20u);
    for (const Rectf& r : rectangles)
        EXPECT_FLOAT_EQ(r.width, rectangles[0].width);
    // The last strip ends at 5120/5140 - 1/2048, about 0.996, so the squeeze does not push it past
    // the right edge.
    EXPECT_LE(rectangles.back().x + rectangles.back().width, 1.0f);
}

TEST_F(TreeImposterTest, WithoutRenderTexturesTheImposterIsInvalidAndMakesNothing)
{
    AddPrototype(1.0f);
    TreeImposterRenderer imposter(m_Data->GetTreeDatabase());
    EXPECT_FALSE(imposter.IsValid());
    EXPECT_EQ(imposter.GetCamera(), nullptr);
    EXPECT_EQ(imposter.GetCurrentTexture(), nullptr);
    // The strips are laid out even when no texture can be made, so there is still one rectangle
    // per prototype.
    EXPECT_EQ(imposter.GetRectangles().size(), 1u);
    EXPECT_EQ(GetInternalRenderTextureUse(), 0);
}

TEST_F(TreeImposterTest, RendersWhileTurningAndOnceWithMipsAfterSixteenStillFrames)
{
    AddPrototype(1.0f);
    TreeImposterRenderer imposter(m_Data->GetTreeDatabase());
    // The first call renders (nothing rendered yet) and leaves the texture with mips.
    TreeImposterRenderer::Step step = imposter.Advance(0.2f, 1.0f, true);
    // A new imposter starts on the texture with mips, so this first render also reports a changed
    // target.
    EXPECT_TRUE(step.render);
    EXPECT_TRUE(step.targetChanged);
    EXPECT_FALSE(imposter.IsUsingMips());
    // Sixteen calls with the same angles do nothing. The seventeenth renders once more, this time
    // into the texture with mips, and later still frames cost nothing. An off-by-one in the
    // still-frame counter shows up either in this loop or in the call after it.
    for (int i = 0; i < 16; ++i)
    {
        step = imposter.Advance(0.2f, 1.0f, true);
        EXPECT_FALSE(step.render) << i;
        EXPECT_FALSE(step.targetChanged) << i;
    }
    step = imposter.Advance(0.2f, 1.0f, true);
    EXPECT_TRUE(step.render);
    EXPECT_TRUE(step.targetChanged);
    EXPECT_TRUE(imposter.IsUsingMips());
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(imposter.Advance(0.2f, 1.0f, true).render);
    // Turning again: back to the texture without mips.
    step = imposter.Advance(0.3f, 1.0f, true);
    EXPECT_TRUE(step.render);
    EXPECT_TRUE(step.targetChanged);
    EXPECT_FALSE(imposter.IsUsingMips());
    // A target not on the device yet always renders, changing nothing.
    step = imposter.Advance(0.3f, 1.0f, false);
    EXPECT_TRUE(step.render);
    EXPECT_FALSE(step.targetChanged);
}

TEST_F(TreeImposterTest, SlowTurnsCountFromTheLastRender)
{
    AddPrototype(1.0f);
    TreeImposterRenderer imposter(m_Data->GetTreeDatabase());
    // Frames 1 and 2 are 0.04 and 0.08 degrees from the render at frame 0 and are skipped. Frame 3
    // is 0.12 away and renders, and the count starts over from there. Compared with the previous
    // frame instead, a slow turn would always measure 0.04 and the imposter would go stale.
    std::vector<bool> rendered;
    for (int frame = 0; frame < 7; ++frame)
        rendered.push_back(imposter.Advance(0.0f, 0.04f * kDegToRad * float(frame), true).render);
    EXPECT_EQ(rendered, (std::vector<bool>{true, false, false, true, false, false, true}));
    // Yaw 359.99 degrees against 0.01 wraps to a 0.02-degree turn.
    TreeImposterRenderer wrapped(m_Data->GetTreeDatabase());
    // This first call renders and so fixes 0.01 degrees as the yaw that the next one is compared
    // with.
    wrapped.Advance(0.0f, 0.01f * kDegToRad, true);
    EXPECT_FALSE(wrapped.Advance(0.0f, 359.99f * kDegToRad, true).render);
}

TEST_F(TreeImposterTest, BillboardFadeFollowsTheRenderedPitch)
{
    AddPrototype(1.0f);
    struct Case
    {
        float pitch;
        float fade;
    };
    for (const Case& c : {Case{30.0f, 0.1f}, Case{65.0f, 0.5f}, Case{100.0f, 1.0f}, Case{0.0f, 0.1f}})
    {
        // A fresh imposter for each case renders on its first Advance, so the fade is read for
        // exactly this pitch and not for one left by an earlier case.
        TreeImposterRenderer imposter(m_Data->GetTreeDatabase());
        imposter.Advance(c.pitch * kDegToRad, 0.0f, true);
        float tilt = 0.0f, fade = 0.0f;
        imposter.GetBillboardFade(tilt, fade);
        EXPECT_NEAR(fade, c.fade, 1e-5f) << c.pitch;
        // Cosine repeats every 360 degrees, so the wrap leaves the tilt as it was: 100 and -260
        // degrees both give about 1.174.
        const float p = c.pitch > 90.0f ? c.pitch - 360.0f : c.pitch;
        EXPECT_NEAR(tilt, 1.0f - std::cos(p * kDegToRad), 1e-5f) << c.pitch;
    }
}

TEST_F(TreeImposterTest, WithRenderTexturesTheCameraAndBothTexturesAreMadeAndDestroyed)
{
    // Has to be set before the imposter is constructed, since the camera and textures are expected
    // right after construction. TearDown puts the saved value back.
    GetGraphicsCaps().hasRenderToTexture = true;
    AddPrototype(0.5f);
    AddPrototype(1.0f);
    AddPrototype(2.0f);
    int32_t cameraObject = 0;
    {
        TreeImposterRenderer imposter(m_Data->GetTreeDatabase());
        ASSERT_TRUE(imposter.IsValid());
        Camera* camera = imposter.GetCamera();
        ASSERT_NE(camera, nullptr);
        // The ID is kept rather than the pointer, because the lookup after the scope must not
        // touch a destroyed object.
        cameraObject = camera->GetGameObject().GetInstanceID();
        EXPECT_EQ(camera->GetGameObject().GetName(), std::string("Imposter Camera"));
        EXPECT_EQ(camera->GetGameObject().GetHideFlags(), 61);
        EXPECT_TRUE(camera->GetOrthographic());
        EXPECT_EQ(camera->GetCullingMask(), 0u);
        EXPECT_EQ(camera->GetClearFlags(), uint32_t(kCameraClearSolidColor));
        EXPECT_FALSE(camera->GetEnabled());
        RenderTexture* texture = imposter.GetCurrentTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(imposter.IsUsingMips());
        EXPECT_TRUE(texture->HasMipMap());
        EXPECT_EQ(std::string(texture->GetName()), "Tree Imposter Texture");
        EXPECT_EQ(texture->GetHideFlags(), 61);
        // The aspects are those of the layout test: 643 pixels wanted, 512 chosen.
        EXPECT_EQ(texture->GetWidth(), 512);
        EXPECT_EQ(texture->GetHeight(), 256);
        EXPECT_EQ(texture->GetDepthFormat(), kDepthFormat16);
        EXPECT_FALSE(texture->GetSRGBReadWrite());
        // The first render moves to the texture without mips, so this one call shows that the
        // second texture exists too.
        imposter.Advance(0.1f, 0.0f, true);
        ASSERT_NE(imposter.GetCurrentTexture(), nullptr);
        EXPECT_FALSE(imposter.GetCurrentTexture()->HasMipMap());
    }
    // Leaving the scope destroyed the imposter, and its camera object has to go with it.
    EXPECT_EQ(DereferenceAs<GameObject>(cameraObject), nullptr);
}
