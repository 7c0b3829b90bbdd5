/*
 * Tests how the Metal device is created, how it opens and ends render passes, and how it reads
 * pixels back. Setting targets only prepares a pass; the next clear or draw opens its encoder, and
 * a change of targets, a read-back or the end of the frame closes it. The checks therefore look at
 * the attachments and commands of the last encoder while the frame is recorded, and read pixels
 * only after the command buffer has completed. The creation test works without the fixture and
 * sets and resets the global hooks itself.
 */
#include "Runtime/GraphicsDevice/GfxDeviceEngineHooks.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/Metal/tests/MetalDeviceFixture.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>


// ---------------------------------------------------------------------------------------------
// Creation and caps

TEST(MetalDeviceCreationTest, NoSystemDeviceGivesNoDevice)
{
    MetalConsoleCapture console;
    GfxDeviceShellHooks hooks;
    hooks.PlayerSelectedRenderingAPI = [] { return 4; };
    // The size reappears in the log line checked below, which proves that start-up got as far as
    // this hook before it failed.
    hooks.GetScreenSizeAndInitRendering = [](int* w, int* h) {
        *w = 320;
        *h = 240;
    };
    SetGfxDeviceShellHooks(&hooks);
    RegisterMetalDeviceFactory();
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_NE(MetalConsoleCapture::text.find("Init: screen size 320x240\n"), std::string::npos);
    // The caps message must be absent, so creation gave up before any caps were filled in.
    EXPECT_EQ(MetalConsoleCapture::text.find("Initializing Metal device caps"), std::string::npos);
    ResetGfxDeviceGlobals();
    // The hooks object lives on this stack frame, so the global registration has to be undone
    // before the test returns.
    SetGfxDeviceShellHooks(nullptr);
}

TEST_F(MetalDeviceFixture, DeviceCreationFillsTheCapsAndTheBaseFields)
{
    const GraphicsCaps& caps = gGraphicsCaps;
    // Compared with the name of the system device because that name depends on the machine, unlike
    // the fixed strings below.
    EXPECT_EQ(caps.rendererString, Metal::GetName(systemDevice));
    EXPECT_EQ(caps.vendorString, "Apple");
    EXPECT_EQ(caps.versionString, "Metal");
    EXPECT_EQ(caps.driverVersionString, "Metal");
    EXPECT_EQ(caps.shaderLevel, 30);
    EXPECT_EQ(caps.maxTexUnits, 16);
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_EQ(caps.maxMRTs, 4);
    EXPECT_TRUE(caps.immediateModeUsesDynamicVBO);
    EXPECT_FALSE(caps.clearsViewportWithDeviceClear);
    EXPECT_TRUE(caps.hasShadowCompareSampling);
    EXPECT_FALSE(caps.supportsTextureFormat[9]);
    EXPECT_TRUE(caps.supportsTextureFormat[47]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[19]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(device->IsThreadable());
    EXPECT_EQ(device->GetIntSetting(), -1);
    EXPECT_EQ(device->GetNativeDevice(), systemDevice);
    for (int i = 0; i < 14; ++i)
        EXPECT_NE(device->GetMetalClass(i), nullptr) << i;
    // the ring's first buffer exists before the first frame
    EXPECT_NE(device->GetConstantRing().GetCurrentBuffer(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Passes

TEST_F(MetalDeviceFixture, TheSameTargetsTwiceEndNoPassAndCountNoChange)
{
    PrepareFrame();
    SetDefaultStates();
    SetScenePrograms();
    // The draw opens the pass, and a pass state of 1 means that it is open.
    DrawScene();
    ASSERT_EQ(device->GetPassState(), 1);
    const int32_t changes = device->GetFrameStats().m_RenderTargetChanges;
    RenderTargetSetup setup;
    // Built from the surfaces that are already active, so the request equals the current targets
    // in every field the test sets.
    setup.color[0] = device->GetActiveRenderColorSurface(0).object;
    setup.depth = device->GetActiveRenderDepthSurface().object;
    setup.cubemapFace = 0;
    device->SetRenderTargets(setup);
    EXPECT_EQ(device->GetPassState(), 1);
    EXPECT_EQ(device->GetFrameStats().m_RenderTargetChanges, changes);
    ASSERT_NE(LastEncoder(), nullptr);
    // Ending the encoder here would split the pass and cost an extra store and load of the
    // attachments, so a repeated request has to leave it open.
    EXPECT_FALSE(LastEncoder()->ended);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

// The frame's preparation sets the back buffer through the engine's target helper, which moves
// the surfaces' pending actions into the request.
namespace
{
// Holds the arguments of the last hook call. The numbers start at -1, so a hook that never ran
// cannot pass for one that received level 0 or face 0.
struct KeepingLoadActionsCall
{
    int calls = 0;
    int32_t colorCount = -1;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    int32_t mipLevel = -1;
    int32_t cubemapFace = -1;
    uint8_t colorLoadAction = 0;
};
// A global because the hook is a plain function without a context argument. Tests that use it have
// to reset it first.
KeepingLoadActionsCall s_KeepingCall;

// Takes the place of the engine's helper: it notes the arguments and then still sets the targets,
// since without that the frame would have nothing to draw into. It reads the first colour surface
// directly, so the caller must pass at least one.
void RecordKeepingLoadActions(GfxDevice& device, int32_t colorCount, RenderSurfaceHandle* colors,
                              RenderSurfaceHandle depth, int32_t mipLevel, int32_t cubemapFace, uint32_t)
{
    ++s_KeepingCall.calls;
    s_KeepingCall.colorCount = colorCount;
    s_KeepingCall.color = colors[0].object;
    s_KeepingCall.depth = depth.object;
    s_KeepingCall.mipLevel = mipLevel;
    s_KeepingCall.cubemapFace = cubemapFace;
    s_KeepingCall.colorLoadAction = colors[0].object->loadAction;
    // Cleared before the targets are set, so the pending action does not stay on the surface for a
    // later pass.
    colors[0].object->loadAction = 0;
    RenderTargetSetup setup;
    setup.color[0] = colors[0].object;
    setup.depth = depth.object;
    setup.colorCount = colorCount;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubemapFace;
    device.SetRenderTargets(setup);
}
} // namespace

TEST_F(MetalDeviceFixture, TheFramesTargetsAreSetThroughTheEngineHelperKeepingLoadActions)
{
    const GfxDeviceEngineHooks saved = GetGfxDeviceEngineHooks();
    // Starts as a copy of the current hooks, so only the one entry is replaced and the rest of the
    // engine behaves as before.
    GfxDeviceEngineHooks hooks = saved;
    hooks.SetRenderTargetsKeepingLoadActions = &RecordKeepingLoadActions;
    SetGfxDeviceEngineHooks(&hooks);
    s_KeepingCall = {};
    PrepareFrame();
    EXPECT_EQ(s_KeepingCall.calls, 1);
    EXPECT_EQ(s_KeepingCall.colorCount, 1);
    EXPECT_EQ(s_KeepingCall.mipLevel, 0);
    EXPECT_EQ(s_KeepingCall.cubemapFace, 0);
    EXPECT_EQ(s_KeepingCall.color, device->GetActiveRenderColorSurface(0).object);
    EXPECT_EQ(s_KeepingCall.depth, device->GetActiveRenderDepthSurface().object);
    // Two null pointers would also satisfy the comparisons above, so the colour surface is checked
    // for null as well.
    EXPECT_NE(s_KeepingCall.color, nullptr);
    SetDefaultStates();
    SetScenePrograms();
    DrawScene();
    FinishFrame();
    SetGfxDeviceEngineHooks(&saved);
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalDeviceFixture, AClearAfterATargetChangeBecomesLoadActionsAndAfterADrawQuads)
{
    PrepareFrame();
    SetDefaultStates();
    const float red[4] = {1, 0, 0, 1};
    // No pass is open yet, so the clear can be folded into the load actions of the encoder it
    // opens and needs no quad.
    device->Clear(kGfxClearAll, red, 1.0f, 0);
    ASSERT_EQ(CurrentRecord()->encoders.size(), 1u);
    const Metal::RecordedEncoder& encoder = CurrentRecord()->encoders[0];
    EXPECT_EQ(encoder.colorAttachments[0].loadAction, Metal::LoadAction::Clear);
    EXPECT_EQ(encoder.colorAttachments[0].clearColor.red, 1.0);
    EXPECT_EQ(encoder.depthAttachment.loadAction, Metal::LoadAction::Clear);
    EXPECT_EQ(clearViewportCalls, 0);
    SetScenePrograms();
    DrawScene();
    // The pass now has content and an open encoder, and load actions apply only when an encoder
    // begins. The clear has to be drawn instead, which leaves the encoder count at one.
    device->Clear(kGfxClearColor, red, 1.0f, 0);
    EXPECT_EQ(clearViewportCalls, 1);
    EXPECT_EQ(CurrentRecord()->encoders.size(), 1u);
    FinishFrame();
    // The pixel can be read only once the GPU has run the committed frame.
    Metal::WaitUntilCompleted(committed.back().Get());
    uint8_t pixel[4] = {};
    Metal::GetBytes(Metal::GetTexture(drawables.back().Get()), pixel, 4, Metal::MakeRegion(0, 0, 1, 1), 0);
    EXPECT_EQ(pixel[2], 255); // BGRA: the clear reached the drawable
    EXPECT_TRUE(Metal::IsPresented(drawables.back().Get()));
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalDeviceFixture, CubeFacesAreClampedIntoZeroToFive)
{
    struct Case
    {
        int32_t face;
        int32_t expected;
    };
    // Face 9 is held at 5, -1 at 0, and 3 passes unchanged. The clamped face is then the slice of
    // the cube texture that the pass renders to.
    const Case cases[] = {{9, 5}, {-1, 0}, {3, 3}};
    RenderSurfaceHandle cube =
        device->CreateRenderColorSurface(0, 8, 8, 1, 1, kTexDimCUBE, RenderTextureFormat(0), 0);
    for (const Case& c : cases)
    {
        RenderTargetSetup setup;
        setup.color[0] = cube.object;
        setup.cubemapFace = c.face;
        device->SetRenderTargets(setup);
        const float black[4] = {0, 0, 0, 1};
        // Setting targets opens no encoder, so the clear is needed before the attachment slice can
        // be inspected.
        device->Clear(kGfxClearColor, black, 1.0f, 0);
        EXPECT_EQ(device->GetActiveTargets().cubeFace, c.expected) << c.face;
        EXPECT_EQ(LastEncoder()->colorAttachments[0].slice, uint32_t(c.expected)) << c.face;
        device->EndRenderPass();
    }
    device->DestroyRenderSurface(cube);
    EXPECT_FALSE(cube.IsValid());
}

TEST_F(MetalDeviceFixture, AMultisampledSurfaceStoringNothingStillResolves)
{
    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(0, 4, 4, 4, 1, kTexDim2D, RenderTextureFormat(7), 0);
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(msaa.object);
    ASSERT_NE(surface->extraTexture.Get(), nullptr);
    // Whatever this action says about the samples, the pass must resolve, or the single-sample
    // extraTexture would never receive the result.
    surface->storeAction = 1;
    // There is no PrepareFrame here, so the test creates the command buffer itself and later
    // takes, commits and releases it.
    device->EnsureCommandBuffer();
    RenderTargetSetup setup;
    setup.color[0] = msaa.object;
    device->SetRenderTargets(setup);
    const float green[4] = {0, 1, 0, 1};
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    EXPECT_EQ(LastEncoder()->colorAttachments[0].storeAction, Metal::StoreAction::MultisampleResolve);
    device->EndRenderPass();
    // Taking the buffer hands its reference to the test, which balances it with the release below.
    Metal::CommandBuffer* buffer = device->TakeCommandBuffer();
    Metal::Commit(buffer);
    Metal::WaitUntilCompleted(buffer);
    uint8_t pixel[4] = {};
    Metal::GetBytes(surface->extraTexture.Get(), pixel, 4, Metal::MakeRegion(1, 1, 1, 1), 0);
    // Green is byte 1 in both RGBA and BGRA order, so the check does not depend on the channel
    // order of the surface.
    EXPECT_EQ(pixel[1], 255);
    Metal::Release(buffer);
    device->DestroyRenderSurface(msaa);
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalDeviceFixture, AutomaticMipsAreMadeWhenThePassEndsOnly)
{
    RenderSurfaceHandle mipped = device->CreateRenderColorSurface(
        0, 8, 8, 1, 1, kTexDim2D, RenderTextureFormat(7), kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips);
    PrepareFrame();
    SetDefaultStates();
    RenderTargetSetup setup;
    setup.color[0] = mipped.object;
    device->SetRenderTargets(setup);
    SetScenePrograms();
    DrawScene();
    DrawScene();
    // Two draws have gone into the open pass. Metal makes mipmaps in a blit encoder, which cannot
    // run while a render encoder is open, so nothing may be generated yet.
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::GenerateMipmaps), 0);
    RenderTargetSetup back;
    back.color[0] = MetalBackBufferColor();
    back.depth = MetalBackBufferDepth();
    device->SetRenderTargets(back);
    // Switching the targets ends the pass and builds the chain once, not once per draw.
    EXPECT_EQ(Metal::CountCommands(CurrentRecord(), Metal::CommandKind::GenerateMipmaps), 1);
    FinishFrame();
    device->DestroyRenderSurface(mipped);
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalDeviceFixture, BackBufferSurfacesAreNotDestroyed)
{
    RenderSurfaceHandle back = device->GetBackBufferColorSurface();
    device->DestroyRenderSurface(back);
    // The handle is left as it was, whereas destroying an ordinary surface makes its handle
    // invalid.
    EXPECT_EQ(back.object, MetalBackBufferColor());
}

TEST_F(MetalDeviceFixture, ViewportAndScissorFollowTheTargetAndReachTheOpenEncoder)
{
    PrepareFrame();
    const float black[4] = {0, 0, 0, 1};
    // Opens the encoder, so the viewport is recorded there and can be inspected.
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    const Metal::RecordedCommand* first = LastCommandOf(LastEncoder(), Metal::CommandKind::SetViewport);
    ASSERT_NE(first, nullptr);
    // Entries 2 and 3 are the width and height, which start out as the full 64 by 32 target.
    EXPECT_EQ(first->numbers[2], 64.0);
    EXPECT_EQ(first->numbers[3], 32.0);
    const int32_t rect[4] = {1, 2, 10, 20};
    device->SetViewport(rect);
    // The new viewport is recorded at once, without waiting for another draw.
    const Metal::RecordedCommand* second = LastCommandOf(LastEncoder(), Metal::CommandKind::SetViewport);
    EXPECT_EQ(second->numbers[0], 1.0);
    EXPECT_EQ(second->numbers[3], 20.0);
    int32_t out[4];
    device->GetViewport(out);
    EXPECT_EQ(std::memcmp(out, rect, sizeof(rect)), 0);
    EXPECT_FALSE(device->IsScissorEnabled());
    FinishFrame();
}

// ---------------------------------------------------------------------------------------------
// Read-backs

TEST_F(MetalDeviceFixture, CaptureScreenshotCommitsWaitsAndTheNextDrawBeginsALoadPass)
{
    PrepareFrame();
    SetDefaultStates();
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearAll, blue, 1.0f, 0);
    Metal::CommandBuffer* before = MetalCurrentCommandBuffer();
    // The capture replaces the current command buffer. Holding the old one keeps its status
    // readable and its address from being reused, which the inequality check below relies on.
    Metal::Retain(before);
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 4, 4, rgba.data()));
    // Completed already on return, so the capture waits for the GPU and the caller can use the
    // pixels immediately.
    EXPECT_EQ(Metal::GetStatus(before), Metal::CommandBufferStatus::Completed);
    EXPECT_NE(MetalCurrentCommandBuffer(), before);
    EXPECT_NE(MetalCurrentCommandBuffer(), nullptr);
    EXPECT_EQ(rgba[0], 0);
    // Blue arrives as byte 2, so the result is in RGBA order although the drawable stores BGRA.
    EXPECT_EQ(rgba[2], 255);
    EXPECT_EQ(rgba[3], 255);
    SetScenePrograms();
    DrawScene();
    ASSERT_NE(LastEncoder(), nullptr);
    // The capture ended the first pass, which had already used up the clear. The new pass must
    // load the stored picture, since clearing again would erase it.
    EXPECT_EQ(LastEncoder()->colorAttachments[0].loadAction, Metal::LoadAction::Load);
    EXPECT_EQ(int(LastEncoder() ? std::count_if(LastEncoder()->commands.begin(), LastEncoder()->commands.end(), [](const Metal::RecordedCommand& c) { return c.kind == Metal::CommandKind::DrawPrimitives; }) : 0), 1);
    Metal::Release(before);
    FinishFrame();
    EXPECT_EQ(ValidationText(), "");
}

TEST_F(MetalDeviceFixture, ReadbackImageFlipsRowsIntoTheImage)
{
    RenderSurfaceHandle target = device->CreateRenderColorSurface(0, 2, 2, 1, 1, kTexDim2D, RenderTextureFormat(7), 0);
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(target.object);
    // The upper row is red and the lower one green, so exchanged rows can be told apart by a
    // single byte.
    const uint8_t pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    Metal::ReplaceRegion(surface->texture.Get(), Metal::MakeRegion(0, 0, 2, 2), 0, pixels, 8);
    device->EnsureCommandBuffer();
    RenderTargetSetup setup;
    setup.color[0] = target.object;
    device->SetRenderTargets(setup);
    std::vector<uint8_t> out(16, 0);
    // The image writes straight into the vector, which is where the result is read afterwards, so
    // the vector has to outlive it.
    ImageReference image(2, 2, 8, kTexFormatRGBA32, out.data());
    EXPECT_TRUE(device->ReadbackImage(image, 0, 0, 2, 2, 0, 0));
    // texture row 0 is the top; the image's row 0 is the bottom
    EXPECT_EQ(out[1], 255);
    // Byte 8 begins the second image row, whose red value comes from the top row of the texture.
    EXPECT_EQ(out[8], 255);
    // The read-back leaves no pass open, so the surface can be destroyed right after it.
    EXPECT_EQ(device->GetPassState(), 0);
    device->DestroyRenderSurface(target);
}
