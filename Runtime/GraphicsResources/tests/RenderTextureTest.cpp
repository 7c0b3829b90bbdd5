// Render textures on a recording device: creation checks and the size halving, the surfaces and
// flags a description gets, the memory counter, the setters' refusals, and activation (mip
// levels, viewports, pending load actions, resolves and flips).
#include "Runtime/GraphicsResources/RenderTargetHooks.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/tests/RenderTextureTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Tests get their textures from Make, which notes them for destruction. TearDown runs before the
// members are destroyed, so the textures give up their surfaces while m_Device still exists.
class RenderTextureTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (RenderTexture* texture : m_Textures)
            DestroySingleObject(texture);
        // A test's hooks are a local of its body, so the pointer is cleared here before the next
        // test can reach it.
        SetRenderTargetHooks(nullptr);
    }
    RenderTexture* Make(int width, int height)
    {
        m_Textures.push_back(MakeRenderTexture(width, height));
        return m_Textures.back();
    }
    // Finds how a surface was asked for, by the identity of its object. The result is the record
    // inside m_Created, not a copy, and null when the device made no such surface.
    const RecordedSurfaceCreation* Creation(RenderSurfaceHandle handle) const
    {
        for (const RecordedSurfaceCreation& created : m_Device.m_Created)
            if (created.surface == handle.object)
                return &created;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse, so the caps are in place before
    // the device exists and outlast it.
    RenderTextureCaps m_Caps;
    RenderTextureRecordingDevice m_Device;
    RenderTextureLog m_Log;
    std::vector<RenderTexture*> m_Textures;
};

struct SizeCase
{
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int width, height;
    int npotSupport;
    int largestAccepted; // the device refuses sides above it; 0 refuses everything
    bool created;
    int finalWidth, finalHeight;
    const char* error; // null: none
};

// RenderTextureTest is already a testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class RenderTextureSizeTest : public RenderTextureTest, public testing::WithParamInterface<SizeCase>
{
};

TEST_P(RenderTextureSizeTest, CreateChecksAndHalvesTheSize)
{
    const SizeCase& c = GetParam();
    GetGraphicsCaps().npotRenderTextureSupport = c.npotSupport;
    // Both sides have to fit. Create asks this for each size it tries, which is what drives the
    // halving; a limit of 0 refuses every size.
    m_Device.m_SupportsSize = [&](int w, int h) { return w <= c.largestAccepted && h <= c.largestAccepted; };
    RenderTexture* texture = Make(c.width, c.height);

    EXPECT_EQ(texture->Create(), c.created);
    EXPECT_EQ(texture->IsCreated(), c.created);
    EXPECT_EQ(texture->GetWidth(), c.finalWidth);
    EXPECT_EQ(texture->GetHeight(), c.finalHeight);
    if (c.error != nullptr)
        EXPECT_EQ(m_Log.Errors(), std::vector<std::string>{c.error});
    else
        EXPECT_TRUE(m_Log.Errors().empty());
    // Without multisampling a texture has one colour and one depth surface. The device's memory
    // counter has to match the texture's own figure after a failure as well as after a success.
    EXPECT_EQ(m_Device.m_LiveSurfaces, c.created ? 2 : 0);
    EXPECT_EQ(m_Device.GetRenderTextureMemory(), texture->GetAccountedMemory());
}

// 4096 halves to 2048 and then 1024, which the device accepts. 3000 is no power of two, so it
// isn't halved and keeps its size on failure. With everything refused, 256 x 64 ends at 4 x 4, not
// at the 4 x 1 plain halving would give: each side stops at 4. The reduced size stays on the
// texture even though creation failed.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RenderTextureSizeTest,
    testing::Values(
        SizeCase{"NpotWithoutSupport", 300, 200, 0, 4096, false, 300, 200,
                 "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        SizeCase{"NpotWithSupport", 300, 200, 2, 4096, true, 300, 200, nullptr},
        SizeCase{"RefusedPowerOfTwoHalves", 4096, 4096, 2, 1024, true, 1024, 1024, nullptr},
        SizeCase{"RefusedNpotFails", 3000, 3000, 2, 1024, false, 3000, 3000,
                 "RenderTexture.Create failed: requested size is too large."},
        SizeCase{"RefusedEverywhereStopsAtFour", 256, 64, 2, 0, false, 4, 4,
                 "RenderTexture.Create failed: requested size is too large."}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTextureTest, RefusedSizesNeedAMaximumOfFour)
{
    // Below 4 there is no room for the halving, so Create gives up with its own message and leaves
    // the 64 x 64 size alone.
    GetGraphicsCaps().maxRenderTextureSize = 2;
    m_Device.m_SupportsSize = [](int, int) { return false; };
    RenderTexture* texture = Make(64, 64);
    EXPECT_FALSE(texture->Create());
    EXPECT_EQ(m_Log.Errors(), std::vector<std::string>{"RenderTexture.Create failed: maxRenderTextureSize is too small"});
    EXPECT_EQ(texture->GetWidth(), 64);
}

TEST_F(RenderTextureTest, DescriptionsTheDeviceCannotMakeFailWithTheirReason)
{
    // Each case starts from a 256 x 256 texture and spoils one thing, either in the description or
    // in the device's caps, so that a single reason can be reported.
    struct Case
    {
        std::function<void(RenderTexture&)> describe;
        std::function<void(GraphicsCaps&)> caps;
        const char* error;
    };
    // The first case is a 256 x 128 cube, refused for its shape although cube maps are supported.
    // The volume case fails even with has3DTextures on, so that cap alone doesn't allow a volume
    // target.
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetDimension(kTexDimCUBE); t.SetHeight(128); }, [](GraphicsCaps&) {},
         "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        {[](RenderTexture& t) { t.SetDimension(kTexDimCUBE); }, [](GraphicsCaps& c) { c.hasRenderToCubemap = false; },
         "RenderTexture.Create failed: cubemap not supported."},
        {[](RenderTexture& t) { t.SetDimension(kTexDim3D); }, [](GraphicsCaps& c) { c.has3DTextures = true; },
         "RenderTexture.Create failed: volume texture not supported."},
        {[](RenderTexture& t) { t.SetColorFormat(kRTFormatBGRA32); },
         [](GraphicsCaps& c) { c.supportsRenderTextureFormat[kRTFormatBGRA32] = false; },
         "RenderTexture.Create failed: format unsupported."},
        {[](RenderTexture& t) { t.SetColorFormat(kRTFormatUnnamed21); },
         [](GraphicsCaps& c) { c.supportsRenderTextureFormat[kRTFormatUnnamed21] = false; },
         "RenderTexture.Create failed: format unsupported."},
    };
    for (const Case& c : cases)
    {
        // Made anew for each case, ahead of the edit to the global caps.
        RenderTextureCaps caps;
        c.caps(GetGraphicsCaps());
        m_Log.Clear();
        RenderTexture* texture = Make(256, 256);
        // The description has to be set before Create, because the setters refuse on a created
        // texture.
        c.describe(*texture);
        EXPECT_FALSE(texture->Create()) << c.error;
        EXPECT_EQ(m_Log.Errors(), std::vector<std::string>{c.error});
        EXPECT_EQ(m_Device.m_LiveSurfaces, 0) << c.error;
    }
}

TEST_F(RenderTextureTest, NativeDepthWithoutDepthBufferGets16BitsAndAStoragelessColourSurface)
{
    RenderTexture* texture = Make(256, 256);
    texture->SetColorFormat(kRTFormatDepth);
    // Depth format 0 asks for no depth buffer, which contradicts a depth-only colour format.
    // Create doesn't fail over it: it warns, raises the format to 1 (16 bits) and goes on.
    texture->SetDepthFormat(0);
    ASSERT_TRUE(texture->Create());

    EXPECT_EQ(m_Log.Warnings(), std::vector<std::string>{"RenderTexture.Create: Depth|ShadowMap RenderTexture requested "
                                                         "without a depth buffer. Changing to a 16 bit depth buffer."});
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    const RecordedSurfaceCreation* color = Creation(texture->GetColorSurfaceHandle());
    const RecordedSurfaceCreation* depth = Creation(texture->GetDepthSurfaceHandle());
    ASSERT_TRUE(color && depth);
    // The colour surface exists but has no texture behind it. The texture's ID goes to the depth
    // surface instead, so sampling this render texture reads depth.
    EXPECT_EQ(color->flags & 0x40u, 0x40u);
    EXPECT_EQ(color->texture, 0);
    EXPECT_EQ(depth->texture, texture->GetTextureID());
    EXPECT_EQ(depth->format, 1);
    EXPECT_FALSE(texture->IsDepthSampleable());
    // Native depth has no colour bytes: the 16-bit depth alone.
    EXPECT_EQ(texture->GetAccountedMemory(), 256 * 256 * 2);
}

TEST_F(RenderTextureTest, MultisamplingWithoutImplicitResolveMakesThreeSurfacesAndCountsTheirMemory)
{
    RenderTexture* texture = Make(128, 64);
    texture->SetAntiAliasing(4);
    ASSERT_TRUE(texture->Create());

    // Multisampled colour, its single-sample resolve target and multisampled depth.
    ASSERT_EQ(m_Device.m_Created.size(), 3u);
    const RecordedSurfaceCreation* color = Creation(texture->GetColorSurfaceHandle());
    const RecordedSurfaceCreation* resolved = Creation(texture->GetResolvedColorSurfaceHandle());
    const RecordedSurfaceCreation* depth = Creation(texture->GetDepthSurfaceHandle());
    ASSERT_TRUE(color && resolved && depth);
    EXPECT_EQ(color->samples, 4);
    // The multisampled surface has no texture of its own; the ID belongs to the resolved surface,
    // since that is the one shaders sample. Drawing therefore shows up in the texture after a
    // resolve.
    EXPECT_EQ(color->texture, 0);
    EXPECT_EQ(resolved->samples, 1);
    EXPECT_EQ(resolved->texture, texture->GetTextureID());
    EXPECT_EQ(resolved->flags & 0x200u, 0x200u);
    EXPECT_EQ(depth->samples, 4);
    EXPECT_EQ(color->flags, 0x80u); // automatic mip generation is on by default

    // Colour and depth take 128 * 64 * 4 = 32768 bytes each, so 65536 per sample and 262144 for
    // four. The resolved surface is not part of the sum.
    const int64_t expected = int64_t(128 * 64 * 4 + 128 * 64 * 4) * 4;
    EXPECT_EQ(texture->GetAccountedMemory(), expected);
    EXPECT_EQ(m_Device.GetRenderTextureMemory(), expected);

    // Release has to take back exactly what Create added, or the device's counter would drift with
    // every cycle.
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(m_Device.GetRenderTextureMemory(), 0);
    EXPECT_EQ(m_Device.m_LiveSurfaces, 0);
    // Released, it is made again on next use.
    EXPECT_TRUE(texture->Create());
    EXPECT_EQ(m_Device.m_LiveSurfaces, 3);
}

TEST_F(RenderTextureTest, AFailedSurfaceLeavesNothingBehind)
{
    // Depth fails on a multisampled texture, so the colour side has two surfaces to give back. One
    // general error is reported, and neither surfaces nor counted memory may remain.
    m_Device.m_FailDepth = true;
    RenderTexture* texture = Make(64, 64);
    texture->SetAntiAliasing(2);
    EXPECT_FALSE(texture->Create());
    EXPECT_EQ(m_Log.Errors(), std::vector<std::string>{"RenderTexture.Create failed"});
    EXPECT_EQ(m_Device.m_LiveSurfaces, 0);
    EXPECT_EQ(m_Device.GetRenderTextureMemory(), 0);
}

TEST_F(RenderTextureTest, HugeTargetsCountTheirMemoryIn64Bits)
{
    GetGraphicsCaps().maxRenderTextureSize = 16384;
    RenderTexture* texture = Make(16384, 16384);
    texture->SetAntiAliasing(8);
    texture->SetColorFormat(kRTFormatARGBFloat);
    // The texture is not created; the figure comes from its description. 16384 * 16384 * 20 bytes
    // * 8 samples is 42949672960, about ten times what 32 bits can hold. The cast on the first
    // factor keeps the expected value from overflowing too.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), (int64_t(16384) * 16384 * (16 + 4)) * 8);
}

TEST_F(RenderTextureTest, SettersRefuseOnceCreated)
{
    struct Case
    {
        std::function<void(RenderTexture&)> set;
        const char* error;
    };
    // Each value differs from the texture's current one, because setting an equal value is
    // accepted silently. The last three are out of range and get the range message although the
    // texture is created, so the range is checked first.
    const Case cases[] = {
        {[](RenderTexture& t) { t.SetWidth(512); }, "Can't resize already created RenderTexture"},
        {[](RenderTexture& t) { t.SetHeight(512); }, "Can't resize already created RenderTexture"},
        {[](RenderTexture& t) { t.SetDimension(kTexDimCUBE); },
         "Setting dimension of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetAntiAliasing(2); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[](RenderTexture& t) { t.SetMipMap(true); }, "Setting mipmap mode of already render texture is not supported!"},
        {[](RenderTexture& t) { t.SetGenerateMips(false); },
         "Can't change mipmap generation of already created RenderTexture"},
        {[](RenderTexture& t) { t.SetDepthFormat(0); }, "Can't change depth format of already created RenderTexture"},
        {[](RenderTexture& t) { t.SetColorFormat(kRTFormatRGB565); },
         "Can't change color format of already created RenderTexture"},
        {[](RenderTexture& t) { t.SetAntiAliasing(3); }, "Invalid antiAliasing value (must be 1, 2, 4 or 8)"},
        {[](RenderTexture& t) { t.SetDepthFormat(3); }, "Invalid DepthBufferFormat!"},
        {[](RenderTexture& t) { t.SetColorFormat(22); }, "Invalid RenderTextureFormat!"},
    };
    RenderTexture* texture = Make(256, 256);
    ASSERT_TRUE(texture->Create());
    for (const Case& c : cases)
    {
        // Cleared per case so that the comparison also catches a setter that reports twice.
        m_Log.Clear();
        c.set(*texture);
        EXPECT_EQ(m_Log.Errors(), std::vector<std::string>{c.error});
    }
    // A refused setter must leave the old value: width 256, one sample and ARGB32 are what the
    // texture started with.
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);
    // Unchanged values are not changes.
    m_Log.Clear();
    texture->SetWidth(256);
    texture->SetAntiAliasing(1);
    EXPECT_TRUE(m_Log.Errors().empty());
}

TEST_F(RenderTextureTest, SettersOnADescribedTexture)
{
    RenderTexture* texture = Make(256, 256);
    texture->SetAntiAliasing(3);
    EXPECT_EQ(m_Log.Errors(), std::vector<std::string>{"Invalid antiAliasing value (must be 1, 2, 4 or 8)"});
    EXPECT_EQ(texture->GetAntiAliasing(), 1);

    // Moves away from ARGB32 first, so the next call shows that the default format is stored as
    // the real format it stands for.
    texture->SetColorFormat(kRTFormatRGB565);
    texture->SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), kRTFormatARGB32);
    // Choosing the shadow map format also changes the sampling settings: anisotropy goes to 0.
    texture->SetColorFormat(kRTFormatShadowmap);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0);

    m_Log.Clear();
    // Mipmaps have to be on for the next call to be refused. The texture still has its depth
    // buffer, so automatic generation stays on, with a warning and not an error.
    texture->SetMipMap(true);
    texture->SetGenerateMips(false);
    EXPECT_EQ(m_Log.Warnings(),
              std::vector<std::string>{"Mipmapped RenderTextures with manual mip generation can't have depth buffer"});
    EXPECT_TRUE(texture->GetGenerateMips());

    // sRGB is stored only in linear rendering; without player settings the project is gamma.
    texture->SetSRGBReadWrite(true);
    EXPECT_FALSE(texture->GetSRGBReadWrite());
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureClearsIt)
{
    RenderTexture* texture = Make(64, 64);
    // No Create call is needed first; activating a texture makes its surfaces.
    RenderTexture::SetActive(texture);
    ASSERT_EQ(GetActiveRenderTexture(), texture);
    texture->Release();
    EXPECT_EQ(m_Log.Count("Releasing render texture that is set to be RenderTexture.active!"), 1);
    EXPECT_EQ(GetActiveRenderTexture(), nullptr);
    // The texture is no longer active, so a second release adds no second error.
    texture->Release();
    EXPECT_EQ(m_Log.Errors().size(), 1u);
}

TEST_F(RenderTextureTest, GrabsClampToTheTextureAndCount)
{
    RenderTexture* texture = Make(64, 32);
    // The rectangle runs from (-10, -4) to (190, 96) and is cut to the texture's 64 x 32. The grab
    // also creates the texture, as the last check shows.
    texture->GrabPixels(-10, -4, 200, 100);
    ASSERT_EQ(m_Device.m_Grabs.size(), 1u);
    EXPECT_EQ(m_Device.m_Grabs[0], (std::array<int32_t, 4>{0, 0, 64, 32}));
    EXPECT_EQ(m_Device.GetGrabPixelsCount(), 1);
    EXPECT_TRUE(texture->IsCreated());
}

TEST_F(RenderTextureTest, ReleaseAllSelectsTheBackBufferAndReleasesEveryTexture)
{
    RenderTexture* a = Make(64, 64);
    RenderTexture* b = Make(32, 32);
    ASSERT_TRUE(a->Create() && b->Create());
    RenderTexture::SetActive(a);
    // The back buffer is selected before the textures go. Releasing the active one directly would
    // log the error that the test above expects, and here the log must stay empty.
    ReloadDeviceResources(1);
    EXPECT_FALSE(a->IsCreated());
    EXPECT_FALSE(b->IsCreated());
    EXPECT_EQ(GetActiveRenderTexture(), nullptr);
    EXPECT_TRUE(m_Log.Errors().empty());
    EXPECT_EQ(m_Device.m_LiveSurfaces, 0);
}

// ---- activation ----

struct MipCase
{
    bool mipMap;
    int requested;
    int level;
    int viewportSide;
};

class RenderTextureMipTest : public RenderTextureTest, public testing::WithParamInterface<MipCase>
{
};

TEST_P(RenderTextureMipTest, MipLevelAndViewport)
{
    const MipCase& c = GetParam();
    RenderTexture* texture = Make(256, 256);
    texture->SetMipMap(c.mipMap);
    RenderTexture::SetActive(texture, c.requested, -1, 0);
    ASSERT_FALSE(m_Device.m_Targets.empty());
    EXPECT_EQ(m_Device.m_Targets.back().mipLevel, c.level);
    EXPECT_EQ(m_Device.m_Viewports.back(), (std::array<int32_t, 4>{0, 0, c.viewportSide, c.viewportSide}));
}

// The viewport side is 256 >> level. Level 3 gives 32; 20 is limited to 8, the last level of a 256
// texture, and gives 1; -2 becomes 0. Without mipmaps any request ends at level 0.
INSTANTIATE_TEST_SUITE_P(Levels, RenderTextureMipTest,
                         testing::Values(MipCase{false, 3, 0, 256}, MipCase{true, 3, 3, 32}, MipCase{true, 20, 8, 1},
                                         MipCase{true, -2, 0, 256}));

TEST_F(RenderTextureTest, PendingLoadActionsApplyOnce)
{
    RenderTexture* texture = Make(64, 64);
    ASSERT_TRUE(texture->Create());
    // The requests are left on the surface objects themselves and wait there for the next
    // activation.
    texture->GetColorSurfaceHandle().object->loadAction = 2;
    texture->GetDepthSurfaceHandle().object->shouldDiscard = 1;
    RenderTexture::SetActive(texture);
    EXPECT_EQ(m_Device.m_Targets.back().colorLoadAction[0], 2);
    EXPECT_EQ(m_Device.m_Targets.back().depthDiscard, 1);
    // Activating the same texture again still reaches the device, now with zeros: the first
    // activation used the requests up. If they stayed, later passes would lose their contents too.
    RenderTexture::SetActive(texture);
    EXPECT_EQ(m_Device.m_Targets.back().colorLoadAction[0], 0);
    EXPECT_EQ(m_Device.m_Targets.back().depthDiscard, 0);
    // This time the request comes from the activation flags and not from the surfaces, and both
    // colour and depth get load action 2.
    RenderTexture::SetActive(texture, 0, -1, kRTActivateDontLoadColor | kRTActivateDontLoadDepth | 2);
    EXPECT_EQ(m_Device.m_Targets.back().colorLoadAction[0], 2);
    EXPECT_EQ(m_Device.m_Targets.back().depthLoadAction, 2);
    EXPECT_EQ(m_Device.m_Targets.back().flags, 1u | 2u | 8u);
}

TEST_F(RenderTextureTest, LeavingAnAntiAliasedTextureResolvesIt)
{
    RenderTexture* msaa = Make(64, 64);
    msaa->SetAntiAliasing(4);
    RenderTexture* other = Make(64, 64);
    RenderTexture::SetActive(msaa);
    // Activating the same texture with no flags doesn't count as leaving it, so nothing is
    // resolved.
    RenderTexture::SetActive(msaa);
    EXPECT_TRUE(m_Device.m_Resolves.empty());
    // With a don't-load flag the same texture is resolved, although it stays the target.
    RenderTexture::SetActive(msaa, 0, -1, kRTActivateDontLoadDepth);
    EXPECT_EQ(m_Device.m_Resolves.size(), 1u);
    // Leaving for another texture resolves from the multisampled surface into the sampled one.
    // Without this step, shaders would read stale pixels from msaa.
    RenderTexture::SetActive(other);
    ASSERT_EQ(m_Device.m_Resolves.size(), 2u);
    EXPECT_EQ(m_Device.m_Resolves[1][0], msaa->GetColorSurfaceHandle().object);
    EXPECT_EQ(m_Device.m_Resolves[1][1], msaa->GetResolvedColorSurfaceHandle().object);
    // The texture being left now has one sample, so the count stays at 2.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(m_Device.m_Resolves.size(), 2u);
}

TEST_F(RenderTextureTest, FlipsAndViewportsByTarget)
{
    RenderTexture* texture = Make(64, 64);
    RenderTexture* unflipped = Make(64, 64);
    // Opts this texture out of the flip that the other one gets by default.
    unflipped->m_FlipWhenActive = false;

    RenderTexture::SetActive(texture);
    EXPECT_TRUE(m_Device.m_Flips.back());
    RenderTexture::SetActive(unflipped);
    EXPECT_FALSE(m_Device.m_Flips.back());
    RenderTexture::SetActive(nullptr);
    EXPECT_FALSE(m_Device.m_Flips.back());
    // No hooks are set in this test, so the back buffer's viewport falls back to the device's own
    // 640 x 480.
    EXPECT_EQ(m_Device.m_Viewports.back(), (std::array<int32_t, 4>{0, 0, 640, 480}));
    // The device setting overrides the texture: the one that flipped above no longer does.
    m_Device.SetRenderTargetsNeverFlip(true);
    RenderTexture::SetActive(texture);
    EXPECT_FALSE(m_Device.m_Flips.back());

    // The count is taken just before the call, so an unchanged size shows that the flag kept the
    // viewport from being set again.
    const size_t viewports = m_Device.m_Viewports.size();
    RenderTexture::SetActive(texture, 0, -1, kRTActivateKeepViewport);
    EXPECT_EQ(m_Device.m_Viewports.size(), viewports);
}

// At namespace scope so that a hook without captures can read it and the test can switch it
// between activations.
bool s_CameraRendering = false;

TEST_F(RenderTextureTest, TheBackBufferViewportComesFromTheRenderManager)
{
    RenderTargetHooks hooks;
    hooks.currentCameraIsRendering = [] { return s_CameraRendering; };
    hooks.currentViewport = [](int32_t out[4]) { out[0] = 10; out[1] = 20; out[2] = 30; out[3] = 40; };
    hooks.windowRect = [](int32_t out[4]) { out[0] = 0; out[1] = 0; out[2] = 1024; out[3] = 768; };
    hooks.flipRectForBackBuffer = [](int32_t rect[4]) { rect[1] = 768 - rect[1] - rect[3]; };
    SetRenderTargetHooks(&hooks);

    // With no camera rendering the whole window is used. Flipping that rectangle would change
    // nothing, since 768 - 0 - 768 is 0.
    s_CameraRendering = false;
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(m_Device.m_Viewports.back(), (std::array<int32_t, 4>{0, 0, 1024, 768}));
    // Now the camera's viewport is used and flipped for the back buffer: y becomes 768 - 20 - 40 =
    // 708, while x, width and height stay.
    s_CameraRendering = true;
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(m_Device.m_Viewports.back(), (std::array<int32_t, 4>{10, 708, 30, 40}));
}

TEST_F(RenderTextureTest, AFailedCreationSelectsTheBackBuffer)
{
    RenderTexture* texture = Make(64, 64);
    // A zero width makes the creation inside SetActive fail. Rendering then has to go to the back
    // buffer, with null as the active texture, so that later code doesn't believe the broken
    // texture is bound.
    texture->SetWidth(0);
    RenderTexture::SetActive(texture);
    EXPECT_EQ(m_Log.Errors(), std::vector<std::string>{"RenderTexture.Create failed: width & height must be larger than 0"});
    ASSERT_FALSE(m_Device.m_Targets.empty());
    EXPECT_EQ(m_Device.m_Targets.back().color[0], &m_Device.m_BackColor);
    EXPECT_EQ(m_Device.m_Targets.back().depth, &m_Device.m_BackDepth);
    EXPECT_EQ(GetActiveRenderTexture(), nullptr);
    EXPECT_FALSE(m_Device.m_Flips.back());
}

TEST_F(RenderTextureTest, WithoutRenderTexturesEverythingGoesToTheBackBuffer)
{
    GetGraphicsCaps().hasRenderToTexture = false;
    RenderTexture* texture = Make(64, 64);
    EXPECT_FALSE(texture->Create());
    // Missing support is an expected state, not a mistake in the description, so Create returns
    // false without logging.
    EXPECT_TRUE(m_Log.Errors().empty());
    RenderTexture::SetActive(texture);
    EXPECT_EQ(m_Device.m_Targets.back().color[0], &m_Device.m_BackColor);
    EXPECT_EQ(GetActiveRenderTexture(), nullptr);
}

// A build made without render textures has none, whatever the device can do.
TEST_F(RenderTextureTest, ABuildWithoutRenderTexturesAnswersFalse)
{
    auto* build = static_cast<BuildSettings*>(ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(build, nullptr);
    build->Reset();
    // The current manager is remembered because the table is global to the test program.
    Object* previous = ManagerPtrByIndex(kManagerIndexBuildSettings);
    SetManagerPtrByIndex(kManagerIndexBuildSettings, build);
    EXPECT_TRUE(RenderTexturesAvailable());
    build->hasRenderTexture = false;
    EXPECT_FALSE(RenderTexturesAvailable());
    // The build's setting is enough to stop creation; the device's caps were not touched.
    EXPECT_FALSE(Make(64, 64)->Create());
    // The old entry goes back before the object is destroyed, so the table never points at a dead
    // one.
    SetManagerPtrByIndex(kManagerIndexBuildSettings, previous);
    DestroySingleObject(build);
    EXPECT_TRUE(RenderTexturesAvailable());
}

TEST_F(RenderTextureTest, TexelSizeSignFollowsTheFlip)
{
    RenderTexture* texture = Make(64, 32);
    // The texture is 32 high, so the size of a texel is 1/32 either way; only the sign follows the
    // second argument.
    RenderTexture::FixTexelSizeSign(texture, false);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), -1.0f / 32.0f);
    RenderTexture::FixTexelSizeSign(texture, true);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32.0f);
    m_Device.SetRenderTargetsNeverFlip(true);
    // Same argument as the first call, yet the result is positive: on a device that never flips,
    // the sign stays plus.
    RenderTexture::FixTexelSizeSign(texture, false);
    EXPECT_FLOAT_EQ(texture->GetTexelSizeY(), 1.0f / 32.0f);
}
} // namespace
