// The Metal surface on the Metal layer's record: the textures the record makes for each
// configuration, the engine surfaces that describe them, and frames driven through a Metal device
// whose shell is the display manager.

#include "Classes/tests/MetalSurfaceTestSupport.h"
#include "Classes/tests/WindowRectWatchSupport.h"

#include "Runtime/CameraRendering/Blit.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsResources/LowerResBlitTexture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// With no multisampling and no reduced size, the record still holds everything presentation needs.
// The expected 320 x 240 is the fixture's 160 x 120 point screen times its scale of 2, and the
// layer must sit on the same device that the API selection found.
TEST_F(MetalSurfaceTest, RecordHoldsTheLayerDeviceAndQueue)
{
    Recreate(1, 0, 0);
    OrvexDisplaySurfaceMTL* s = Surface();
    ASSERT_NE(s->layer, nullptr);
    EXPECT_EQ(s->device, GetSelectionMetalDevice());
    EXPECT_NE(s->commandQueue, nullptr);
    EXPECT_EQ(s->systemW, 320u);
    EXPECT_EQ(s->systemH, 240u);
    EXPECT_FALSE(s->layer->PresentsWithTransaction());
    EXPECT_TRUE(s->layer->DrawsAsynchronously());
    EXPECT_FALSE(s->layer->FramebufferOnly());
    EXPECT_EQ(s->layer->GetDevice(), s->device);
    EXPECT_FLOAT_EQ(s->layer->BackgroundColor()[3], 1.0f);
    EXPECT_EQ(s->unusedWord, 0u);
}

struct ColorFormatCase
{
    int srgb;
    Metal::PixelFormat format;
};

// Adds nothing to the fixture but the parameter, so each format runs with its own fresh SetUp and
// TearDown.
class MetalSurfaceFormatTest : public MetalSurfaceTest, public testing::WithParamInterface<ColorFormatCase>
{
};

TEST_P(MetalSurfaceFormatTest, LayerOffscreenAndMultisampleTexturesShareTheColourFormat)
{
    // Four samples together with a size below the screen's is the combination that needs both
    // colour textures: the multisample one to draw into and the offscreen one to resolve into. One
    // format has to run through the layer and both textures, because Metal resolves only between
    // textures of equal pixel format.
    Recreate(4, 160, 120, GetParam().srgb);
    OrvexDisplaySurfaceMTL* s = Surface();
    EXPECT_EQ(s->colorFormat, static_cast<uint32_t>(GetParam().format));
    EXPECT_EQ(s->layer->GetPixelFormat(), GetParam().format);
    ASSERT_NE(s->targetColorRT, nullptr);
    ASSERT_NE(s->targetAAColorRT, nullptr);
    EXPECT_EQ(Metal::GetPixelFormat(s->targetColorRT), GetParam().format);
    EXPECT_EQ(Metal::GetPixelFormat(s->targetAAColorRT), GetParam().format);
    EXPECT_STREQ(Metal::GetLabel(s->targetColorRT), "targetColorRT");
    EXPECT_STREQ(Metal::GetLabel(s->targetAAColorRT), "targetAAColorRT");
    EXPECT_EQ(Metal::GetTextureType(s->targetColorRT), Metal::TextureType::Type2D);
    EXPECT_EQ(Metal::GetTextureType(s->targetAAColorRT), Metal::TextureType::Type2DMultisample);
    EXPECT_EQ(Metal::GetSampleCount(s->targetAAColorRT), 4u);
    EXPECT_EQ(Metal::GetWidth(s->targetColorRT), 160u);
    // The multisample texture takes the reduced size, 120 rows, not the screen's 240, since a
    // resolve needs source and target of the same size.
    EXPECT_EQ(Metal::GetHeight(s->targetAAColorRT), 120u);
    // the multisample texture resolves into the offscreen one
    EXPECT_EQ(AsMetal(s->targetColorBuffer)->texture.Get(), s->targetAAColorRT);
    EXPECT_EQ(AsMetal(s->targetColorBuffer)->extraTexture.Get(), s->targetColorRT);
}

INSTANTIATE_TEST_SUITE_P(Formats, MetalSurfaceFormatTest,
                         testing::Values(ColorFormatCase{0, Metal::PixelFormat::BGRA8Unorm},
                                         ColorFormatCase{1, Metal::PixelFormat::BGRA8Unorm_sRGB}));

TEST_F(MetalSurfaceTest, DepthAndStencilAreMadeEvenWhenDisabled)
{
    // Both rounds run on the same display, so the second also replaces a surface that already
    // exists. The flag is streamed into the assertions to tell which round failed.
    for (int disable : {0, 1})
    {
        Recreate(1, 0, 0, 0, disable);
        OrvexDisplaySurfaceMTL* s = Surface();
        ASSERT_NE(s->depthRB, nullptr) << disable;
        ASSERT_NE(s->stencilRB, nullptr) << disable;
        EXPECT_EQ(Metal::GetPixelFormat(s->depthRB), Metal::PixelFormat::Depth32Float);
        EXPECT_EQ(Metal::GetPixelFormat(s->stencilRB), Metal::PixelFormat::Stencil8);
        EXPECT_EQ(Metal::GetTextureType(s->depthRB), Metal::TextureType::Type2D);
        // Depth and stencil are two textures described by one engine surface: depth is its main
        // texture, stencil its extra one. For colour, the extra slot holds the resolve target
        // instead.
        EXPECT_EQ(AsMetal(s->targetDepthBuffer)->texture.Get(), s->depthRB);
        EXPECT_EQ(AsMetal(s->targetDepthBuffer)->extraTexture.Get(), s->stencilRB);
    }
    // With two samples the depth and stencil textures turn multisample as well, because all
    // attachments of a Metal render pass must have the same sample count.
    Recreate(2, 0, 0);
    EXPECT_EQ(Metal::GetTextureType(Surface()->depthRB), Metal::TextureType::Type2DMultisample);
    EXPECT_EQ(Metal::GetSampleCount(Surface()->stencilRB), 2u);
}

TEST_F(MetalSurfaceTest, ScreenSizedWithoutMultisamplingBindsEachDrawableToAPlaceholder)
{
    // The drawable itself is the render target in this configuration, so neither an own colour
    // texture nor the separate system surfaces for a final blit are made.
    Recreate(1, 0, 0);
    OrvexDisplaySurfaceMTL* s = Surface();
    EXPECT_EQ(s->targetColorRT, nullptr);
    EXPECT_EQ(s->targetAAColorRT, nullptr);
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->systemDepthBuffer, nullptr);
    ASSERT_NE(s->targetColorBuffer, nullptr);
    EXPECT_EQ(AsMetal(s->targetColorBuffer)->texture.Get(), nullptr); // a placeholder until a frame
    MakeDevice();
    // Kept from before the first frame, to show that later frames change the texture inside this
    // object and not the object, so a pointer to it stays good from frame to frame.
    RenderSurfaceBase* placeholder = s->targetColorBuffer;
    Metal::Texture* previous = nullptr;
    // Two frames are needed to see the drawable change: in the first, previous is null and the
    // comparison only shows that a texture is there; in the second, it is compared with the first
    // frame's texture.
    for (int frame = 0; frame < 2; ++frame)
    {
        DisplayManager::Instance()->prepareFrameRendering();
        m_Device->BeginFrame();
        ASSERT_NE(s->drawable, nullptr);
        EXPECT_EQ(s->targetColorBuffer, placeholder); // updated in place
        EXPECT_EQ(AsMetal(s->targetColorBuffer)->texture.Get(), s->systemColorRB);
        EXPECT_EQ(Metal::GetTexture(s->drawable), s->systemColorRB);
        EXPECT_NE(s->systemColorRB, previous);
        previous = s->systemColorRB;
        m_Device->EndFrame();
        DisplayManager::Instance()->present();
        DisplayManager::Instance()->teardownRendering();
        EXPECT_EQ(s->drawable, nullptr); // none held between frames
        EXPECT_EQ(s->systemColorRB, nullptr);
    }
}

TEST_F(MetalSurfaceTest, MultisamplingWithoutOffscreenTargetResolvesIntoTheDrawable)
{
    // Four samples at screen size: drawing goes to the multisample texture, and the drawable takes
    // the place of the offscreen texture as resolve target. That target differs from frame to
    // frame, so it can be checked only after BeginFrame.
    Recreate(4, 0, 0);
    OrvexDisplaySurfaceMTL* s = Surface();
    EXPECT_EQ(s->targetColorRT, nullptr);
    ASSERT_NE(s->targetAAColorRT, nullptr);
    MakeDevice();
    DisplayManager::Instance()->prepareFrameRendering();
    m_Device->BeginFrame();
    EXPECT_EQ(AsMetal(s->targetColorBuffer)->texture.Get(), s->targetAAColorRT);
    EXPECT_EQ(AsMetal(s->targetColorBuffer)->extraTexture.Get(), s->systemColorRB);
    // The device's own back buffer has to lead to the multisample texture too; drawing straight
    // into the drawable would bypass the resolve.
    EXPECT_EQ(MetalBackBufferColor()->texture.Get(), s->targetAAColorRT);
    m_Device->EndFrame();
    DisplayManager::Instance()->present();
    DisplayManager::Instance()->teardownRendering();
}

// A reduced resolution (160 x 120 on a 320 x 240 screen) is drawn scaled up over the whole
// drawable, after the screenshot took the full-resolution target.
TEST_F(MetalSurfaceTest, OffscreenTargetIsDrawnScaledOverTheDrawableAfterTheScreenshot)
{
    Recreate(1, 160, 120);
    OrvexDisplaySurfaceMTL* s = Surface();
    ASSERT_NE(s->targetColorRT, nullptr);
    ASSERT_NE(s->systemColorBuffer, nullptr);
    ASSERT_NE(s->systemDepthBuffer, nullptr);
    // The surface has to allow screenshots and the request has to be pending before the frame
    // starts; present() then serves it, which the cleared request shows further down.
    s->allowScreenshot = 1;
    MakeDevice();
    RequestScreenshotForTesting(160, 120);
    DisplayManager::Instance()->prepareFrameRendering();
    m_Device->BeginFrame();
    EXPECT_EQ(AsMetal(s->systemColorBuffer)->texture.Get(), s->systemColorRB);
    m_Device->EndFrame();
    // Fetched between EndFrame and present, while the frame's command buffer is still the current
    // one. The encoder and blit counts taken here are the baseline that shows the scaled draw was
    // added by present().
    const Metal::CommandBufferRecord* record = Metal::GetRecord(MetalCurrentCommandBuffer());
    ASSERT_NE(record, nullptr);
    const size_t before = record->encoders.size();
    const int blitsBefore = GetBlitCount();
    // The engine's window is the reduced target's; the blit draws over the whole screen and gives
    // the window back.
    const Rectf window(0.0f, 0.0f, 160.0f, 120.0f);
    const int32_t windowViewport[4] = {0, 0, 160, 120};
    GetRenderManager().SetWindowRect(window);
    GetRenderManager().SetCurrentViewport(windowViewport);
    // Made after the window is set, so it sees only the changes present() makes: first to the
    // whole screen, then back to the reduced window.
    WindowRectWatcher watcher;
    DisplayManager::Instance()->present();
    EXPECT_FALSE(IsScreenshotRequested()); // taken before the blit
    EXPECT_EQ(GetBlitCount(), blitsBefore + 1);
    EXPECT_EQ(GetRenderManager().GetWindowRect(), window);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetRenderManager().GetCurrentViewport()[i], windowViewport[i]) << i;
    ASSERT_EQ(watcher.Seen().size(), 2u);
    EXPECT_EQ(watcher.Seen()[0], Rectf(0.0f, 0.0f, 320.0f, 240.0f)); // during the blit
    EXPECT_EQ(watcher.Seen()[1], window);
    ASSERT_GT(record->encoders.size(), before);
    // A texture copy cannot scale, so the image has to reach the drawable through a draw and no
    // copy may be recorded.
    EXPECT_EQ(Metal::CountCommands(record, Metal::CommandKind::CopyFromTexture), 0);

    // One pass on the drawable, cleared to transparent black, viewport the whole screen.
    const Metal::RecordedEncoder& pass = record->encoders.back();
    ASSERT_EQ(pass.kind, Metal::EncoderKind::Render);
    EXPECT_EQ(pass.colorAttachments[0].texture.Get(), s->systemColorRB);
    EXPECT_EQ(pass.colorAttachments[0].loadAction, Metal::LoadAction::Clear);
    EXPECT_EQ(pass.colorAttachments[0].clearColor.alpha, 0.0);
    const Metal::RecordedCommand* viewport = nullptr;
    const Metal::RecordedCommand* texture = nullptr;
    const Metal::RecordedCommand* sampler = nullptr;
    const Metal::RecordedCommand* draw = nullptr;
    for (const Metal::RecordedCommand& command : pass.commands)
    {
        // Only viewports set before the draw count, and the last of them wins, as that is the one
        // in force when the draw is recorded. Texture and sampler are looked up at index 0, the
        // slot the blit reads its source from.
        if (command.kind == Metal::CommandKind::SetViewport && !draw)
            viewport = &command;
        if (command.kind == Metal::CommandKind::SetFragmentTexture && command.index == 0)
            texture = &command;
        if (command.kind == Metal::CommandKind::SetFragmentSamplerState && command.index == 0)
            sampler = &command;
        if (command.kind == Metal::CommandKind::DrawPrimitives)
            draw = &command;
    }
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->numbers[2], 320.0);
    EXPECT_EQ(viewport->numbers[3], 240.0);
    // The draw reads the 160 x 120 target through a bilinear sampler: scaled, not cut.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->object.Get(), s->targetColorRT);
    EXPECT_EQ(Metal::GetWidth(s->targetColorRT), 160u);
    ASSERT_NE(sampler, nullptr);
    EXPECT_STREQ(Metal::GetLabel(sampler->object.Get()), "Sampler_flt1_wrap0");
    ASSERT_NE(draw, nullptr);
    // Four vertices as a triangle strip make two triangles, which is one rectangle over the
    // viewport.
    EXPECT_EQ(draw->value, static_cast<uint32_t>(Metal::PrimitiveType::TriangleStrip));
    EXPECT_EQ(draw->count, 4u);
    EXPECT_TRUE(draw->valid);

    LowerResBlitTexture* blitTexture = &GetLowerResBlitTexture();
    EXPECT_EQ(blitTexture->GetWidth(), 160);
    EXPECT_EQ(blitTexture->GetHeight(), 120);
    EXPECT_FLOAT_EQ(blitTexture->GetTexelSizeX(), 1.0f / 160.0f);
    EXPECT_FLOAT_EQ(blitTexture->GetTexelSizeY(), -1.0f / 120.0f); // the image runs from the top row
    // The engine-side blit texture wraps the offscreen target itself: looking up its ID on the
    // device gives back the same Metal texture, not a copy.
    EXPECT_EQ(m_Device->GetNativeTexturePointer(blitTexture->GetTextureID()), s->targetColorRT);

    DisplayManager::Instance()->teardownRendering();
    // Completion runs behind the main thread, so the error list is read only once every command
    // buffer has finished. Each error is then reported with its rule, which says more than a
    // failed check for an empty list.
    Metal::WaitUntilAllCompleted();
    for (const Metal::ValidationError& error : Metal::GetValidationErrors())
        ADD_FAILURE() << Metal::GetValidationRuleName(error.rule) << ": " << error.message;
}

TEST_F(MetalSurfaceTest, OffscreenTargetWithoutSystemSurfacesIsAnAssertion)
{
    Recreate(1, 160, 120);
    OrvexDisplaySurfaceMTL* s = Surface();
    RenderSurfaceBase* keep = s->systemDepthBuffer;
    // A reduced target needs both system surfaces for the final blit. Taking away only the depth
    // one shows that a single missing surface is enough to trip the check.
    s->systemDepthBuffer = nullptr;
    try
    {
        PreparePresentMTL(s);
        // Reached only if PreparePresentMTL returns normally; the expected way out is the
        // Foundation exception that carries the text of the failed condition.
        ADD_FAILURE() << "no assertion";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_NE(exception.Reason().find("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0"),
                  std::string::npos);
    }
    // Put back so that the surface is complete again when the fixture tears it down.
    s->systemDepthBuffer = keep;
}

TEST_F(MetalSurfaceTest, MissingDrawableBindsAndPresentsNothing)
{
    Recreate(1, 0, 0);
    OrvexDisplaySurfaceMTL* s = Surface();
    MakeDevice();
    // The layer now hands out no drawable, yet the frame goes through its full sequence. The
    // target keeps its empty placeholder, and neither present nor teardown may depend on a
    // drawable being there.
    s->layer->SetWithholdDrawables(true);
    DisplayManager::Instance()->prepareFrameRendering();
    m_Device->BeginFrame();
    EXPECT_EQ(s->drawable, nullptr);
    EXPECT_EQ(AsMetal(s->targetColorBuffer)->texture.Get(), nullptr);
    m_Device->EndFrame();
    DisplayManager::Instance()->present();
    DisplayManager::Instance()->teardownRendering();
    s->layer->SetWithholdDrawables(false);
    Frame();
    // SetUp resets the counter, so 2 means that the frame without a drawable was counted like the
    // normal one after it, and that drawing recovers once drawables return.
    EXPECT_EQ(GetMetalFrameCounter(), 2u);
}

TEST_F(MetalSurfaceTest, TeardownWithoutCommandBufferCommitsNothing)
{
    // MakeDevice is left out on purpose: there is a surface but no device, and so no command
    // buffer that teardown could commit.
    Recreate(1, 0, 0);
    TeardownFrameRenderingMTL(); // no device: nothing to take
    EXPECT_EQ(Metal::GetPendingCompletionCount(), 0);
}
} // namespace

namespace
{
// The engine's first size query makes the main display's surface mid-frame: the surface comes with
// a drawable to draw into, as a started frame's does.
TEST_F(MetalSurfaceTest, ActivatingTheMainDisplayStartsItsFrameAgain)
{
    // Recreate is not called here, so the surface can only come from the size query below.
    ASSERT_EQ(Main()->surface(), nullptr);
    int width = 0, height = 0;
    GetDisplaySize(UIKit::Screen::Main(), &width, &height);
    ASSERT_NE(Main()->surface(), nullptr);
    EXPECT_EQ(width, 320);
    OrvexDisplaySurfaceMTL* s = Surface();
    ASSERT_NE(s->drawable, nullptr);
    EXPECT_EQ(Metal::GetTexture(s->drawable), s->systemColorRB);
    // The query left a started frame behind, so the test ends it; teardown gives the drawable up
    // even though nothing was presented.
    DisplayManager::Instance()->teardownRendering();
    EXPECT_EQ(s->drawable, nullptr);
}
} // namespace
