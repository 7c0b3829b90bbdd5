// The main display's OpenGL ES surface on the real driver (Mesa, surfaceless EGL), driven through
// the OpenGL ES device as the shell drives it: frames are cleared by the device, presented
// through the display manager and read back from the layer.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Classes/Orvex/CVTextureCache.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/ShellEntryTable.h"
#include "Classes/UI/OrvexView.h"
#include "Classes/tests/WindowRectWatchSupport.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/UIKit/Screen.h"
#include "Runtime/CameraRendering/Blit.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESShaderCache.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/IosPlayerGlue/GLESContextGlue.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdlib>
#include <set>
#include <string>

namespace
{
// Sends cleared frames through surfaces built with different parameters and compares the surface's
// fields with the pixels that reach the layer. A test calls recreateSurface, turns on the layer's
// read-back and then calls Frame; read-back has to be on before the present whose pixels are
// wanted. The display manager, the graphics device, its caps and the shell's flags are shared by
// the process, so the fixture builds them in a fixed order and takes them down again after each
// test. Derived fixtures change the API, add test parameters or move the program cache to a folder
// of their own.
struct Colour
{
    float r, g, b, a;
};

class GlesSurfaceGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlayerStandIns();
        ResetShellStateForTesting();
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
        SetOSVersionFlags("8.1");
        UIKit::Screen::Reset();
        // 640 x 960 pixels.
        UIKit::Screen::Main()->SetSize(320.0f, 480.0f, 2.0f);

        InstallShellEntries();
        // Starts from the installed table and changes two entries, so the others stay as the shell
        // set them.
        ShellEntries entries = GetShellEntries();
        // No controller here: the device's present goes straight to the display manager.
        entries.notifyPresent = [](const void*) { DisplayManagerPresent(); };
        entries.notifyGfxInited = nullptr;
        SetShellEntries(entries);

        // One bit per API, at the position of its number. With a single bit set, the selection can
        // give the wanted API or fail, but not fall back to the other.
        QuartzCore::SetSupportedGLESAPIs(1u << WantedAPI());
        {
            // Only for the API choice (its end would take the display manager with it).
            OrvexAppController selector;
            selector.selectRenderingAPI();
        }
        // A skip returns from SetUp here, and TearDown still runs: m_View is then null and there
        // may be no device, which is why TearDown asks GfxDeviceExists first.
        if (OrvexSelectedRenderingAPI() != WantedAPI())
            GTEST_SKIP() << "no OpenGL ES " << WantedAPI() << " context on this machine";

        OrvexRenderingView::InitializeForAPI(WantedAPI());
        DisplayManager::Initialize();
        m_View = new OrvexRenderingView(UIKit::Screen::Main()->Bounds());
        // 320 x 480 points at scale 2 give the 640 x 960 pixels that the tests expect as the
        // system size.
        m_View->SetContentScaleFactor(2.0f);
        Main()->createWithWindow(nullptr, m_View);

        // The hooks and device factories have to be in place before InitializeGfxDevice, which
        // creates the device through them.
        InstallGfxDeviceShellHooks();
        RegisterPlayerGfxDeviceFactories();
        RegisterGLESDeviceFactory();
        // This hook prints nothing and is installed only while the device is created. The result
        // is kept in a variable so that the hook is gone before the ASSERT, which would leave
        // SetUp at once on failure.
        SetPrintConsoleHook([](int, const char*, va_list) { return 0; });
        const bool created = InitializeGfxDevice();
        SetPrintConsoleHook(nullptr);
        ASSERT_TRUE(created);
        InitRenderingGLES();
    }

    // Called from SetUp, not from a constructor, so an override in a derived fixture takes effect.
    virtual int WantedAPI() const { return apiOpenGLES3; }

    void TearDown() override
    {
        // Offers both APIs again, since SetUp narrowed the choice to one for the whole process.
        QuartzCore::SetSupportedGLESAPIs((1u << 2) | (1u << 3));
        // The main connection was created with m_View, so the display manager goes before the
        // view, and both go while the device still exists.
        DisplayManager::Destroy();
        delete m_View;
        if (GfxDeviceExists())
        {
            // The pointer is fetched before the globals are reset, because ActiveGfxDevice has
            // nothing to return afterwards. The device is deleted last, when the globals no longer
            // lead to it.
            GfxDevice* device = &ActiveGfxDevice();
            ResetGfxDeviceGlobals();
            delete device;
        }
        ResetGfxExtensionQuery();
        ResetGraphicsCaps();
        ResetPlayerRenderSurfaces();
        ResetGLESContextGlue();
        ResetGlesHelperForTesting();
        SetGfxDeviceShellHooks(nullptr);
        QuartzCore::GLESContext::SetCurrent(nullptr);
        ResetShellStateForTesting();
        ResetPlayerStandIns();
        SetShellEntries(ShellEntries());
        UIKit::Screen::Reset();
    }

    static DisplayConnection* Main() { return DisplayManager::Instance()->mainDisplay(); }
    // Null if the view's layer is of another class.
    QuartzCore::GLESLayer* Layer() const { return dynamic_cast<QuartzCore::GLESLayer*>(m_View->GetLayer()); }

    // One frame as the shell drives it: back buffer, the engine's cleared frame, its present.
    void Frame(const Colour& colour)
    {
        // The colour has to be set before playerLoop, which clears with it. The device's present
        // happens inside playerLoop and arrives at DisplayManagerPresent through the entry that
        // SetUp replaced.
        SetPlayerLoopClearColor(colour.r, colour.g, colour.b, colour.a);
        DisplayManagerPrepareFrameRendering();
        GetPlayerEngineEntries().playerLoop();
        DisplayManagerTeardownRendering();
    }

    std::array<uint8_t, 4> PresentedPixel(int x, int y) const
    {
        const QuartzCore::GLESLayer* layer = Layer();
        // Rows follow one another at four bytes a pixel: with a width of 640, pixel (320, 480)
        // starts at (480 * 640 + 320) * 4 = 1230080.
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(layer->ReadBackWidth()) + x) * 4u;
        const std::vector<uint8_t>& pixels = layer->LastReadBack();
        // With read-back off or too short the answer is all zeros. A test that expects only zeros
        // would pass on that, so each test here also expects a channel of 255.
        if (pixels.size() < at + 4)
            return {0, 0, 0, 0};
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    OrvexRenderingView* m_View = nullptr;
};

TEST_F(GlesSurfaceGLTest, ALowerResolutionTargetClearedRedIsPresentedRed)
{
    // The values in order, as the tests use them: sample count, render width and height (-1 for
    // the screen's size), a fourth that stays 0 here, 1 to disable depth, and 1 to ask for the
    // texture cache.
    Main()->recreateSurface({0, 320, 480, 0, 0, 0});
    const OrvexDisplaySurfaceGLES* surface = Main()->surfaceGLES();
    EXPECT_EQ(surface->systemW, 640u);
    EXPECT_EQ(surface->systemH, 960u);
    EXPECT_NE(surface->targetFB, 0u);
    EXPECT_NE(surface->targetColorRT, 0u);
    ASSERT_NE(surface->systemColorBuffer, nullptr);
    ASSERT_NE(surface->systemDepthBuffer, nullptr);

    QuartzCore::GLESLayer* layer = Layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->StorageWidth(), 640);
    EXPECT_EQ(layer->StorageHeight(), 960);
    layer->SetReadBackOnPresent(true);
    const int before = layer->PresentedFrameCount();
    // The engine's window is the reduced target's; the blit to the screen gives it back.
    const Rectf window(0.0f, 0.0f, 320.0f, 480.0f);
    const int32_t windowViewport[4] = {0, 0, 320, 480};
    GetRenderManager().SetWindowRect(window);
    GetRenderManager().SetCurrentViewport(windowViewport);
    // Made after the window is set, so what it gathers comes from the frame.
    WindowRectWatcher watcher;
    Frame({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(layer->PresentedFrameCount(), before + 1);
    EXPECT_EQ(GetRenderManager().GetWindowRect(), window);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetRenderManager().GetCurrentViewport()[i], windowViewport[i]) << i;
    // While the blit drew, the window was the whole 640 x 960 screen.
    ASSERT_GE(watcher.Seen().size(), 2u);
    // Counted from the end, as the frame may set other windows earlier: the last entry is the
    // restored window and the one before it the blit's. The ASSERT above keeps the unsigned
    // subtraction from wrapping.
    EXPECT_EQ(watcher.Seen()[watcher.Seen().size() - 2], Rectf(0.0f, 0.0f, 640.0f, 960.0f));
    EXPECT_EQ(watcher.Seen().back(), window);
    // PresentedPixel uses this width to find a row, so a wrong one would make the probes below
    // meaningless.
    ASSERT_EQ(layer->ReadBackWidth(), 640);
    // The copy covers the whole screen.
    for (const auto& [x, y] : std::array<std::pair<int, int>, 3>{{{0, 0}, {320, 480}, {639, 959}}})
    {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const std::array<uint8_t, 4> pixel = PresentedPixel(x, y);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[2], 0);
    }
}

// A requested video texture cache makes the offscreen target at screen size out of the cache: a
// readable cache texture over a pixel buffer of its own, whose GL name is the target; the frame
// still reaches the screen, and a surface without the cache releases each cache object once.
TEST_F(GlesSurfaceGLTest, ARequestedTextureCacheGivesTheTargetAReadableCacheTexture)
{
    // Live counts cover the whole process, so the checks compare against these starting values
    // instead of zero.
    const int caches = CoreVideo::GetLiveTextureCacheCount();
    const int textures = CoreVideo::GetLiveCacheTextureCount();
    const int buffers = CoreVideo::GetLivePixelBufferCount();
    // At screen size a plain surface has no offscreen target; here the cache request alone brings
    // one.
    Main()->recreateSurface({0, -1, -1, 0, 0, 1});
    const OrvexDisplaySurfaceGLES* surface = Main()->surfaceGLES();
    ASSERT_NE(surface->cvTextureCache, nullptr);
    ASSERT_NE(surface->cvTextureCacheTexture, nullptr);
    ASSERT_NE(surface->cvPixelBuffer, nullptr);
    EXPECT_EQ(surface->targetColorRT, GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture));
    EXPECT_NE(surface->targetFB, 0u);
    EXPECT_EQ(CoreVideo::GetLiveTextureCacheCount(), caches + 1);
    EXPECT_EQ(CoreVideo::GetLiveCacheTextureCount(), textures + 1);
    EXPECT_EQ(CoreVideo::GetLivePixelBufferCount(), buffers + 1);

    Layer()->SetReadBackOnPresent(true);
    Frame({1.0f, 0.0f, 0.0f, 1.0f});
    const std::array<uint8_t, 4> pixel = PresentedPixel(320, 480);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);

    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    // recreateSurface refills the same surface object, so the pointer taken before it still
    // serves.
    EXPECT_EQ(surface->cvTextureCache, nullptr);
    EXPECT_EQ(surface->cvTextureCacheTexture, nullptr);
    EXPECT_EQ(surface->cvPixelBuffer, nullptr);
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_EQ(CoreVideo::GetLiveTextureCacheCount(), caches);
    EXPECT_EQ(CoreVideo::GetLiveCacheTextureCount(), textures);
    EXPECT_EQ(CoreVideo::GetLivePixelBufferCount(), buffers);
}

TEST_F(GlesSurfaceGLTest, StraightRenderingHasNoSystemSurfacesAndPresentsTheClear)
{
    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    const OrvexDisplaySurfaceGLES* surface = Main()->surfaceGLES();
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_EQ(surface->targetColorRT, 0u);
    EXPECT_EQ(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(surface->systemDepthBuffer, nullptr);
    Layer()->SetReadBackOnPresent(true);
    Frame({0.0f, 1.0f, 0.0f, 1.0f});
    // The second frame has another colour, so a stale first frame on the screen would be noticed.
    Frame({0.0f, 0.0f, 1.0f, 1.0f});
    const std::array<uint8_t, 4> pixel = PresentedPixel(100, 100);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 255);
}

struct MultisampleCase
{
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int renderW;
    int renderH;
    // Whether a separate target framebuffer is expected: false at screen size, true for 320 x 480.
    bool offscreen;
};

class GlesSurfaceMultisampleGLTest : public GlesSurfaceGLTest, public testing::WithParamInterface<MultisampleCase>
{
};

TEST_P(GlesSurfaceMultisampleGLTest, FourSamplesResolveToTheClearedColour)
{
    const MultisampleCase& c = GetParam();
    // Without multisampling support the sample count falls to 0, as the OpenGL ES 2 test shows,
    // and the checks below would mean nothing.
    ASSERT_TRUE(supportsMSAA);
    Main()->recreateSurface({4, c.renderW, c.renderH, 0, 0, 0});
    const OrvexDisplaySurfaceGLES* surface = Main()->surfaceGLES();
    EXPECT_EQ(surface->msaaSamples, 4);
    EXPECT_NE(surface->msaaFB, 0u);
    EXPECT_EQ(surface->targetFB != 0, c.offscreen);
    ASSERT_NE(surface->targetColorBuffer, nullptr);
    EXPECT_EQ(surface->targetColorBuffer->samples, 4);
    // With multisampling the engine renders into the multisample renderbuffer, so the system
    // surfaces exist even without an offscreen target.
    EXPECT_NE(surface->systemColorBuffer, nullptr);

    Layer()->SetReadBackOnPresent(true);
    Frame({1.0f, 1.0f, 0.0f, 1.0f});
    // A clear gives all four samples of a pixel the same colour, so the resolve yields exact
    // values and needs no tolerance.
    const std::array<uint8_t, 4> pixel = PresentedPixel(320, 480);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, GlesSurfaceMultisampleGLTest,
                         testing::Values(MultisampleCase{"Straight", -1, -1, false},
                                         MultisampleCase{"Offscreen", 320, 480, true}),
                         [](const testing::TestParamInfo<MultisampleCase>& info) { return info.param.name; });

TEST_F(GlesSurfaceGLTest, DisabledDepthGivesNoDepthRenderbufferButAPlaceholder)
{
    Main()->recreateSurface({0, -1, -1, 0, 1, 0});
    const OrvexDisplaySurfaceGLES* surface = Main()->surfaceGLES();
    EXPECT_EQ(surface->depthRB, 0u);
    // The depth surface is still an object, marked as a dummy, so code that takes a depth surface
    // gets a non-null pointer though no renderbuffer exists.
    ASSERT_NE(surface->targetDepthBuffer, nullptr);
    EXPECT_NE(surface->targetDepthBuffer->flags & kSurfaceCreateDummy, 0u);
    Layer()->SetReadBackOnPresent(true);
    Frame({1.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(PresentedPixel(5, 5)[2], 255);
}

class GlesSurfaceES2GLTest : public GlesSurfaceGLTest
{
protected:
    int WantedAPI() const override { return apiOpenGLES2; }
};

TEST_F(GlesSurfaceES2GLTest, TheDriversAnswersSetTheFlagsAndSurfacesStaySingleSampled)
{
    // Mesa offers discard and packed depth-stencil, but no multisampling of that extension.
    EXPECT_TRUE(supportsDiscard);
    EXPECT_FALSE(supportsMSAA);
    EXPECT_TRUE(supportsPackedDepthStencil);
    // Four samples are asked for and none are given: the surface falls back to single sampling
    // instead of failing, and its 320 x 480 target still reaches the screen.
    Main()->recreateSurface({4, 320, 480, 0, 0, 0});
    const OrvexDisplaySurfaceGLES* surface = Main()->surfaceGLES();
    EXPECT_EQ(surface->msaaSamples, 0);
    EXPECT_EQ(surface->msaaFB, 0u);
    Layer()->SetReadBackOnPresent(true);
    Frame({0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(PresentedPixel(320, 480)[2], 255);
}

TEST_F(GlesSurfaceGLTest, APendingScreenshotIsTakenAtPresent)
{
    Main()->recreateSurface({0, 320, 480, 0, 0, 0});
    Main()->surface()->allowScreenshot = 1;
    // Only queues the request; the capture happens during the present inside Frame, which also
    // clears the request.
    RequestScreenshotForTesting(4, 4);
    Frame({0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_FALSE(IsScreenshotRequested());
    const std::vector<unsigned char>& shot = GetCapturedScreenshot();
    // 4 x 4 pixels at four bytes each make 64.
    ASSERT_EQ(shot.size(), 64u);
    // Taken from the rendering target before the copy to the screen.
    EXPECT_EQ(shot[0], 0);
    EXPECT_EQ(shot[1], 255);
}

TEST_F(GlesSurfaceGLTest, AResolutionChangeOfTheConnectionRebuildsAfterThePresent)
{
    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    Main()->requestRenderingResolution(UIKit::Size{160.0f, 240.0f});
    Layer()->SetReadBackOnPresent(true);
    // The new resolution is only requested so far: this frame starts on the old surface, and the
    // rebuild follows its present.
    Frame({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_FALSE(Main()->needRecreateSurface());
    EXPECT_EQ(Main()->surface()->targetW, 160u);
    EXPECT_EQ(Main()->requestedRenderingSize().height, 240.0f);
    Frame({0.0f, 0.0f, 1.0f, 1.0f});
    // The screen's last pixel, which shows that the 160 x 240 target is stretched over all 640 x
    // 960.
    EXPECT_EQ(PresentedPixel(639, 959)[2], 255);
}

// The device's screen figures are the surface's: its size, bytes and samples after the start and
// after a resolution change (not the 64 x 64 defaults).
TEST_F(GlesSurfaceGLTest, TheDevicesScreenFiguresFollowTheSurfaceThroughAResize)
{
    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    // A reference, so the later checks read the device's current figures without fetching them
    // again.
    const GfxDeviceStats& stats = ActiveGfxDevice().GetFrameStats();
    EXPECT_EQ(stats.m_ScreenWidth, 640);
    EXPECT_EQ(stats.m_ScreenHeight, 960);
    // Twelve bytes a pixel, 7372800 in all. At 160 x 240 that becomes 460800, and 307200 once
    // depth and stencil are off and eight bytes remain.
    EXPECT_EQ(stats.m_ScreenBytes, 640 * 960 * (4 + 4 + 4));
    Main()->requestRenderingResolution(UIKit::Size{160.0f, 240.0f});
    Frame({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(stats.m_ScreenWidth, 160);
    EXPECT_EQ(stats.m_ScreenHeight, 240);
    EXPECT_EQ(stats.m_ScreenBytes, 160 * 240 * 12);
    // Without depth and stencil the figures lose their bytes.
    Main()->recreateSurface({0, 160, 240, 0, 1, 0});
    EXPECT_EQ(stats.m_ScreenBytes, 160 * 240 * 8);
}

// The player over a caches folder of its own: the blit's program goes into the program cache.
class GlesSurfaceCachesGLTest : public GlesSurfaceGLTest
{
protected:
    void SetUp() override
    {
        // A registry that already exists is used and left alone; only one created here is
        // destroyed in TearDown.
        m_OwnsFileSystem = GetFileSystem() == nullptr;
        if (m_OwnsFileSystem)
            CreateFileSystemRegistry();
        m_PreviousRoot = GetPlatformFolderRoot();
        char pattern[] = "/tmp/orvex-shell-caches-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_Root = made;
        SetPlatformFolderRoot(m_Root);
        // Runs after the folder root is changed, so that the device created there already works
        // with the new caches folder.
        GlesSurfaceGLTest::SetUp();
    }
    void TearDown() override
    {
        // The device goes first, while its cache folder still exists. The root is put back before
        // the folder is deleted, and the registry goes last because the deletion needs the file
        // system.
        GlesSurfaceGLTest::TearDown();
        ResetShaderCacheFolder();
        SetPlatformFolderRoot(m_PreviousRoot);
        FileSystemDeleteRecursive(m_Root);
        if (m_OwnsFileSystem)
            DestroyFileSystemRegistry();
    }

    bool m_OwnsFileSystem = false;
    std::string m_PreviousRoot;
    std::string m_Root;
};

TEST_F(GlesSurfaceCachesGLTest, TheBlitsProgramIsLinkedFromItsFileOnTheNextStart)
{
    if (!gGraphicsCaps.gles.hasProgramBinary)
        GTEST_SKIP() << "the driver keeps no program binaries";
    Main()->recreateSurface({0, 320, 480, 0, 0, 0});
    Layer()->SetReadBackOnPresent(true);
    // The 320 x 480 target forces a blit to the screen, and that blit builds the program which the
    // cache then stores.
    Frame({0.0f, 0.0f, 1.0f, 1.0f});
    const std::array<uint8_t, 4> pixel = PresentedPixel(320, 480);
    EXPECT_EQ(pixel[2], 255);
    std::set<std::string> files;
    ASSERT_TRUE(FileSystemEnumerateDirectory(GetShaderCacheFolder(), files));
    // One file, because the blit's is the only program this frame puts in the cache.
    EXPECT_EQ(files.size(), 1u);

    // A later start makes the same program from the same text: it links from the file.
    static int compiles = 0;
    // The entry is a plain function pointer, and only a lambda without captures converts to one,
    // so the counter and the real function have to be static.
    static decltype(GLESEntryPointTable::glCompileShader) realCompile = nullptr;
    realCompile = GLESEntryPoints.glCompileShader;
    GLESEntryPoints.glCompileShader = [](GLuint shader) {
        ++compiles;
        realCompile(shader);
    };
    GpuProgramParameters params;
    // The text has to match what the blit used, prefix included, or the stored file would not be
    // found and the shaders would be compiled.
    GpuProgram* program = GetGfxDevice().CreateGpuProgram(std::string("!!GLES3") + GetBlitProgramText(), params);
    // Put back before the first ASSERT, so a failure cannot leave the counting function in the
    // shared table.
    GLESEntryPoints.glCompileShader = realCompile;
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    // Any compile would mean that the program was built from source and not linked from its stored
    // binary.
    EXPECT_EQ(compiles, 0);
    // The parameters have to be filled in on this path too: the blit's single texture is found
    // although no shader was compiled.
    EXPECT_EQ(params.GetTextureParams().size(), 1u);
    // The program belongs to the device, so it is released before TearDown deletes that device.
    GetGfxDevice().DestroyGpuProgram(program);
}
} // namespace
