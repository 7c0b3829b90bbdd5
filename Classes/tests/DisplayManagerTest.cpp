// The display manager, its connections and the OpenGL ES surface on the kit's recording backend:
// no driver, every GL call of the surface is recorded, names count up from 1.

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexMain.h"
#include "Platform/Foundation/SystemLog.h"
#include "Classes/OrvexShellState.h"
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesCallRecorder.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/UI/OrvexView.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerRenderSurfaces.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/PlatformServices/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace
{
// Gathers what the hook below prints. SetUp empties it after its own setup work, so a comparison
// sees only what the test body caused.
std::string g_Console;

// Matches the print hook's signature. The first argument is ignored, and successive prints are
// appended, so an exact comparison also catches an unexpected extra message.
int CaptureConsole(int, const char* format, va_list args)
{
    // vsnprintf cuts a message at 511 characters plus the terminator; a longer expected text would
    // need a bigger buffer.
    char buffer[512];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console += buffer;
    return 0;
}

// Gives each test a complete main display: a 320x480 point screen at scale 2, thus 640x960 pixels,
// with OpenGL ES 3 selected and the view handed to the main connection. Tests set the global
// capability flags in their bodies, after this setup has run.
class DisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlayerStandIns();
        ResetShellStateForTesting();
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        // The bit index is the API number, so 4 | 8 = 12 offers both OpenGL ES 2 and 3. The
        // assertion on the selected API below relies on 3 winning when both are offered.
        QuartzCore::SetSupportedGLESAPIs((1u << 2) | (1u << 3));
        SetShellEntries(ShellEntries());
        SetOSVersionFlags("8.1");
        UIKit::Screen::Reset();
        UIKit::Screen::Main()->SetSize(320.0f, 480.0f, 2.0f);
        {
            // The controller lives only for this block. The choice is read afterwards through a
            // free function, so it must outlast the object that made it.
            OrvexAppController selector;
            selector.selectRenderingAPI();
        }
        // A fatal failure here ends SetUp, and gtest then skips the test body instead of running
        // it on a half-built display.
        ASSERT_EQ(OrvexSelectedRenderingAPI(), apiOpenGLES3);
        OrvexRenderingView::InitializeForAPI(apiOpenGLES3);
        InitRenderingGLES();
        DisplayManager::Initialize();
        // Bounds are in points, so the scale factor set next has to agree with the screen's 2.0
        // for the surface to come out at 640x960.
        m_View = new OrvexRenderingView(UIKit::Screen::Main()->Bounds());
        m_View->SetContentScaleFactor(2.0f);
        Main()->createWithWindow(nullptr, m_View);
        // These resets come last so that calls made while building the display are not counted
        // against a test. The tests on screen connection expect the list counter to start at 0.
        ResetGlesRecorder();
        ResetDisplayManagerCounters();
        g_Console.clear();
    }

    // Takes things down in dependency order: the manager goes before the view its main connection
    // was given, and the count of live contexts is checked only when everything else has been
    // reset.
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        DisplayManager::Destroy();
        delete m_View;
        ResetGlesHelperForTesting();
        ResetPlayerRenderSurfaces();
        QuartzCore::GLESContext::SetCurrent(nullptr);
        ResetShellStateForTesting();
        UIKit::Screen::Reset();
        // Leak check for every test on this fixture: a context that is still referenced after
        // teardown fails the test that left it.
        EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), 0);
    }

    // Looks the connection up on each call instead of caching it. Being static, it can also be
    // called from a lambda without captures, as a death test below does.
    static DisplayConnection* Main() { return DisplayManager::Instance()->mainDisplay(); }

    // Owned by the fixture and deleted in TearDown. It starts as null, so the delete is harmless
    // if SetUp stopped before making the view.
    OrvexRenderingView* m_View = nullptr;
};

// --- Displays ---

TEST_F(DisplayTest, TheMainScreenAloneIsOneDisplay)
{
    EXPECT_EQ(DisplayManager::Instance()->displayCount(), 1);
    EXPECT_EQ(GetDisplayCount(), 1);
    EXPECT_TRUE(DisplayManager::Instance()->displayAvailable(UIKit::Screen::Main()));
    // The connection set the screen's preferred mode and the inset-application-frame overscan.
    EXPECT_EQ(UIKit::Screen::Main()->CurrentMode(), UIKit::Screen::Main()->PreferredMode());
    EXPECT_EQ(UIKit::Screen::Main()->OverscanCompensation(), 2);
    EXPECT_EQ(Main()->screenSize().width, 640.0f);
}

TEST_F(DisplayTest, AConnectedScreenIsListedAtOnceAndBuiltAtItsFirstSizeQuery)
{
    UIKit::Screen* external = UIKit::Screen::ConnectScreen(1920.0f, 1080.0f, 1.0f);
    EXPECT_EQ(GetDisplayCount(), 2);
    // The counter was zeroed in SetUp: connecting brings it to 1 and disconnecting, at the end of
    // the test, to 2.
    EXPECT_EQ(GetDisplayManagerCounters().updateDisplayList, 1);
    DisplayConnection* connection = DisplayManager::Instance()->display(external);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->view(), nullptr);
    EXPECT_EQ(connection->surface(), nullptr);

    int width = 0;
    int height = 0;
    // This looks like a plain query but has a side effect: it builds the view, window and surface
    // that were null just above.
    GetDisplaySize(external, &width, &height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    ASSERT_NE(connection->view(), nullptr);
    ASSERT_NE(connection->window(), nullptr);
    EXPECT_FALSE(connection->window()->Hidden());
    EXPECT_EQ(connection->window()->GetScreen(), external);
    ASSERT_NE(connection->surface(), nullptr);
    EXPECT_NE(connection->surfaceGLES()->systemFB, 0u);
    // The main display's context is current after the activation.
    EXPECT_EQ(QuartzCore::GLESContext::GetCurrent(), GetMainDisplayGLContext());

    UIKit::Screen::DisconnectScreen(external);
    EXPECT_EQ(GetDisplayCount(), 1);
    EXPECT_EQ(GetDisplayManagerCounters().updateDisplayList, 2);
}

// Disconnects before any size query, so the connection has no view, window or surface to take
// down. The list must still be updated twice, once for each event.
TEST_F(DisplayTest, AnUnbuiltScreenDisconnectsCleanly)
{
    UIKit::Screen* external = UIKit::Screen::ConnectScreen(800.0f, 600.0f, 1.0f);
    UIKit::Screen::DisconnectScreen(external);
    EXPECT_EQ(GetDisplayCount(), 1);
    EXPECT_EQ(GetDisplayManagerCounters().updateDisplayList, 2);
    EXPECT_EQ(IsDisplayAvailable(external), 0);
}

TEST_F(DisplayTest, AnotherScreensResolutionAppliesAfterItsNextPresent)
{
    UIKit::Screen* external = UIKit::Screen::ConnectScreen(1024.0f, 768.0f, 1.0f);
    SetDisplayRenderingResolution(external, 800, 600);
    DisplayConnection* connection = DisplayManager::Instance()->display(external);
    // Asking for a resolution builds the surface too, but at the screen's own 1024x768; the
    // 800x600 request is only stored until the present.
    ASSERT_NE(connection->surface(), nullptr);
    EXPECT_TRUE(connection->needRecreateSurface());
    EXPECT_EQ(connection->surface()->targetW, 1024u);

    DisplayManagerPresent();
    EXPECT_FALSE(connection->needRecreateSurface());
    EXPECT_EQ(connection->surface()->targetW, 800u);
    EXPECT_EQ(connection->surface()->targetH, 600u);
    EXPECT_EQ(connection->requestedRenderingSize().width, 800.0f);
    // The size reported is still the screen's.
    int width = 0;
    int height = 0;
    GetDisplaySize(external, &width, &height);
    EXPECT_EQ(width, 1024);
    RenderSurfaceBase* color = nullptr;
    GetDisplayRenderBuffers(external, &color, nullptr);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->width, 800);
    UIKit::Screen::DisconnectScreen(external);
}

TEST_F(DisplayTest, TheMainScreensResolutionGoesToTheEngineNotTheConnection)
{
    SetPrintConsoleHook(&CaptureConsole);
    SetDisplayRenderingResolution(UIKit::Screen::Main(), 640, 960);
    EXPECT_EQ(g_Console, "Requesting Resolution: 640x960\n");
    EXPECT_FALSE(Main()->needRecreateSurface());
    // A width of -1 means no request is held. The main screen's request is passed on as the
    // printed message instead, and its connection stays unchanged.
    EXPECT_EQ(Main()->requestedRenderingSize().width, -1.0f);
}

TEST_F(DisplayTest, UnknownHandlesAnswerNothing)
{
    // The address of a local integer is a handle that cannot match a connected screen.
    int token = 0;
    // Starting from 7 shows that the query really writes zeros; with 0 as the start value, an
    // untouched output would pass too.
    int width = 7;
    int height = 7;
    GetDisplaySize(&token, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // A non-null junk pointer, for the same reason: the call has to overwrite it with null. It is
    // only compared, never dereferenced here.
    RenderSurfaceBase* color = reinterpret_cast<RenderSurfaceBase*>(&token);
    GetDisplayRenderBuffers(&token, &color, nullptr);
    EXPECT_EQ(color, nullptr);
    // Has no result to compare; the requirement is that an unknown handle is ignored without a
    // crash.
    SetDisplayRenderingResolution(&token, 10, 10);
    EXPECT_EQ(IsDisplayAvailable(nullptr), 0);
}

// --- recreateSurface ---

struct RecreateCase
{
    const char* name;
    // In order: sample count, render width, render height, sRGB, depth disabled, texture cache.
    // The rows below rely on this order.
    RenderingSurfaceParams params;
    bool msaaSupported;
    bool dropSystemPart; // the system framebuffer is gone before the call
    bool system;         // expected: the system part is made again
    bool target;         // the rendering target
    bool depth;          // the depth buffer
    // Expected size after the call, with zero or negative requests already resolved to the
    // screen's 640x960.
    uint32_t targetW;
    uint32_t targetH;
};

class RecreateSurfaceTest : public DisplayTest, public testing::WithParamInterface<RecreateCase>
{
};

// Brings the surface to a known baseline, notes its object names, then calls again with the case's
// parameters and compares. The surface record is updated in place, so the pointer taken before the
// second call stays valid.
TEST_P(RecreateSurfaceTest, RemakesOnlyWhatTheParametersChange)
{
    const RecreateCase& c = GetParam();
    // Set before the baseline call so that both calls run with the same capability and only the
    // parameters differ.
    supportsMSAA = c.msaaSupported;
    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    OrvexDisplaySurfaceGLES* s = Main()->surfaceGLES();
    // Only the framebuffer name is zeroed. The renderbuffer name stays, so the comparison below
    // can still tell whether the system part was made again.
    if (c.dropSystemPart)
        s->systemFB = 0;
    const uint32_t systemRB = s->systemColorRB;
    const uint32_t depthRB = s->depthRB;
    const void* cacheTexture = s->cvTextureCacheTexture;
    // Calls only: the names keep counting up, so a remade object has a new one.
    GlesRecordedCalls().clear();

    Main()->recreateSurface(c.params);
    EXPECT_EQ(s->systemColorRB != systemRB, c.system);
    EXPECT_EQ(s->depthRB != depthRB, c.depth);
    // A target is remade by the texture or multisample generation it needs; without either the
    // destroy-and-make runs without GL calls: count the offscreen texture (or the video cache's
    // texture, which names its own) and multisample buffer.
    const bool targetMade = CountGlesRecordedCalls("glGenTextures") > 0 || s->msaaFB != 0 ||
                            (s->cvTextureCacheTexture != nullptr && s->cvTextureCacheTexture != cacheTexture);
    // Testing msaaFB against zero is enough because the baseline asks for no samples: a nonzero
    // name can only come from the second call.
    if (c.target)
        EXPECT_TRUE(targetMade);
    else
        EXPECT_FALSE(targetMade);
    // Applies to four rows, such as SRGBAlone. An unnecessary remake would cost GL work on every
    // call, so not even a bind may be recorded.
    if (!c.system && !c.target && !c.depth)
    {
        EXPECT_TRUE(GlesRecordedCalls().empty());
    }
    EXPECT_EQ(s->targetW, c.targetW);
    EXPECT_EQ(s->targetH, c.targetH);
    // The system part keeps the screen's width whatever the target's size: in the Size row the
    // target is 320 wide and this is still 640.
    EXPECT_EQ(s->systemW, 640u);
    EXPECT_EQ(s->srgb, c.params.srgb);
    // Without support, a request for 4 samples is stored as 0. That equals the baseline, which is
    // why SamplesWithoutMultisampling remakes nothing.
    EXPECT_EQ(s->msaaSamples, c.msaaSupported ? c.params.msaaSampleCount : 0);
}

// Each row changes one thing against the baseline {0, -1, -1, 0, 0, 0}. Width and height are
// resolved separately: {-5, 480} takes 640 from the screen but keeps 480, giving 640x480 and
// therefore a new target and depth buffer.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecreateSurfaceTest,
    testing::Values(
        RecreateCase{"SameParameters", {0, -1, -1, 0, 0, 0}, true, false, false, false, false, 640, 960},
        // Remaking the screen's framebuffer takes the depth buffer hung on it: it is made again.
        RecreateCase{"MissingSystemPartOnly", {0, -1, -1, 0, 0, 0}, true, true, true, false, true, 640, 960},
        RecreateCase{"Size", {0, 320, 480, 0, 0, 0}, true, false, false, true, true, 320, 480},
        RecreateCase{"Samples", {4, -1, -1, 0, 0, 0}, true, false, false, true, true, 640, 960},
        RecreateCase{"SamplesWithoutMultisampling", {4, -1, -1, 0, 0, 0}, false, false, false, false, false, 640,
                     960},
        RecreateCase{"DepthFlag", {0, -1, -1, 0, 1, 0}, true, false, false, false, true, 640, 960},
        RecreateCase{"TextureCache", {0, -1, -1, 0, 0, 1}, true, false, false, true, false, 640, 960},
        RecreateCase{"SRGBAlone", {0, -1, -1, 1, 0, 0}, true, false, false, false, false, 640, 960},
        RecreateCase{"RenderWidthZeroIsTheScreens", {0, 0, 0, 0, 0, 0}, true, false, false, false, false, 640, 960},
        RecreateCase{"NegativeWidthOtherHeight", {0, -5, 480, 0, 0, 0}, true, false, false, true, true, 640, 480}),
    [](const testing::TestParamInfo<RecreateCase>& info) { return info.param.name; });

// With the target at screen size and no multisampling, rendering goes straight to the screen's
// framebuffer. There is no separate target, and the system color and depth buffer objects stay
// null.
TEST_F(DisplayTest, StraightRenderingHangsDepthOnTheScreensFramebuffer)
{
    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    const OrvexDisplaySurfaceGLES* s = Main()->surfaceGLES();
    EXPECT_EQ(s->targetFB, 0u);
    EXPECT_EQ(s->systemColorBuffer, nullptr);
    EXPECT_EQ(s->systemDepthBuffer, nullptr);
    EXPECT_EQ(s->depthFormat, 0x88F0u); // packed depth-stencil under OpenGL ES 3
    // The layer gave the screen's renderbuffer its storage.
    auto* layer = dynamic_cast<QuartzCore::GLESLayer*>(m_View->GetLayer());
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->HasStorage());
    EXPECT_EQ(layer->StorageWidth(), 640);
    EXPECT_TRUE(layer->Opaque());
}

TEST_F(DisplayTest, WithoutPackedDepthStencilTheDepthIsNotAStencil)
{
    supportsPackedDepthStencil = false;
    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    EXPECT_EQ(Main()->surfaceGLES()->depthFormat, 0x81A6u);
    for (const GlesRecordedCall& call : GlesRecordedCalls())
    {
        // args[1] is the attachment point of glFramebufferRenderbuffer, the parameter after the
        // framebuffer target.
        if (call.name == "glFramebufferRenderbuffer")
        {
            EXPECT_NE(call.args[1], 0x8D20) << "attached as stencil";
        }
    }
}

// Disabling depth leaves no renderbuffer but still supplies surface objects, flagged as dummies,
// so code that needs a non-null depth surface keeps working. The 320x480 size forces offscreen
// rendering, which is why the system pair exists as well.
TEST_F(DisplayTest, DisabledDepthGivesAPlaceholderDepthSurface)
{
    Main()->recreateSurface({0, 320, 480, 0, 1, 0});
    const OrvexDisplaySurfaceGLES* s = Main()->surfaceGLES();
    EXPECT_EQ(s->depthRB, 0u);
    ASSERT_NE(s->targetDepthBuffer, nullptr);
    EXPECT_NE(s->targetDepthBuffer->flags & kSurfaceCreateDummy, 0u);
    ASSERT_NE(s->systemDepthBuffer, nullptr);
    EXPECT_NE(s->systemDepthBuffer->flags & kSurfaceCreateDummy, 0u);
}

// --- Present-time discards ---

struct DiscardCase
{
    const char* name;
    int contextAPI;
    bool supportsDiscard;
    const char* expectedCall; // null: no discard at all
};

// Needs no screen or display manager: the test fills in a surface record by hand, so only the
// backend and the recorder are prepared.
class DiscardRuleTest : public testing::TestWithParam<DiscardCase>
{
protected:
    void SetUp() override
    {
        QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kRecording);
        ResetGlesRecorder();
    }
    void TearDown() override
    {
        ResetGlesHelperForTesting();
        QuartzCore::GLESContext::SetCurrent(nullptr);
    }
};

TEST_P(DiscardRuleTest, FollowsTheContextsAPIAndTheExtension)
{
    const DiscardCase& c = GetParam();
    supportsDiscard = c.supportsDiscard;
    // Zeroed, so there is neither a multisample nor an offscreen framebuffer, and the screen's own
    // discard is the only one that can be expected.
    OrvexDisplaySurfaceGLES surface = {};
    surface.context = QuartzCore::GLESContext::Create(c.contextAPI);
    ASSERT_NE(surface.context, nullptr);
    // Any nonzero names would do; the recording backend has no driver behind it.
    surface.systemFB = 5;
    surface.systemColorRB = 6;
    PreparePresentGLES(&surface);
    const int invalidates = CountGlesRecordedCalls("glInvalidateFramebuffer");
    const int discards = CountGlesRecordedCalls("glDiscardFramebufferEXT");
    if (!c.expectedCall)
    {
        EXPECT_EQ(invalidates + discards, 0);
    }
    else
    {
        // A total of 1 together with 1 for the expected call proves that the other function was
        // not used.
        EXPECT_EQ(invalidates + discards, 1);
        ASSERT_EQ(CountGlesRecordedCalls(c.expectedCall), 1);
        for (const GlesRecordedCall& call : GlesRecordedCalls())
        {
            if (call.name == c.expectedCall) // the screen's depth and stencil only
            {
                // Framebuffer target, attachment count 2, then depth and stencil. Color must not
                // be in the list, since it is what the present is about to show.
                EXPECT_EQ(call.args, (std::vector<int64_t>{0x8D40, 2, 0x8D00, 0x8D20}));
            }
        }
    }
    // The test holds the reference from Create and has to give it back itself.
    surface.context->Release();
}

// The flag governs both functions: an OpenGL ES 3 context has glInvalidateFramebuffer in its core,
// yet with the flag off nothing is called.
INSTANTIATE_TEST_SUITE_P(Cases, DiscardRuleTest,
                         testing::Values(DiscardCase{"ES3Invalidates", 3, true, "glInvalidateFramebuffer"},
                                         DiscardCase{"ES2WithExtensionDiscards", 2, true, "glDiscardFramebufferEXT"},
                                         DiscardCase{"ES2WithoutExtensionNothing", 2, false, nullptr},
                                         DiscardCase{"ES3WithoutDiscardFlagNothing", 3, false, nullptr}),
                         [](const testing::TestParamInfo<DiscardCase>& info) { return info.param.name; });

TEST_F(DisplayTest, GLErrorsArePrintedAndTheOperationGoesOn)
{
    Main()->recreateSurface({0, -1, -1, 0, 0, 0});
    // Capturing starts after the surface is built, so the match covers only what the present
    // prints.
    testing::internal::CaptureStdout();
    ScriptGlesRecorderError(0x0502);
    PresentGLES(Main()->surfaceGLES());
    const std::string out = testing::internal::GetCapturedStdout();
    // The line number is matched as any digits, so edits to the helper do not break this test.
    EXPECT_TRUE(testing::internal::RE::FullMatch(out, "OpenGLES error 0x0502 in Classes/Orvex/GlesHelper:[0-9]+\n"))
        << out;
    EXPECT_EQ(dynamic_cast<QuartzCore::GLESLayer*>(m_View->GetLayer())->PresentedFrameCount(), 1);
}

TEST_F(DisplayTest, TheConnectionsEndReleasesItsContextAndStorage)
{
    UIKit::Screen* external = UIKit::Screen::ConnectScreen(400.0f, 300.0f, 2.0f);
    // Includes the main display's context, so the checks are on the difference: one more after
    // activation, and back to this value after the disconnect.
    const int before = QuartzCore::GetLiveGLESContextCount();
    ActivateDisplay(DisplayManager::Instance()->display(external));
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), before + 1);
    EXPECT_EQ(DisplayManager::Instance()->display(external)->surface()->systemW, 800u);
    UIKit::Screen::DisconnectScreen(external);
    EXPECT_EQ(QuartzCore::GetLiveGLESContextCount(), before);
}

// --- Broken contracts ---

using DisplayDeathTest = DisplayTest;

// The shell's assertion failure as the program meets it: uncaught, through the shell's handler.
template <typename Function>
void Uncaught(Function function)
{
    // Death tests match against the child's standard error, so the log has to be sent there before
    // the failure occurs.
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kStandardError);
    InstallUncaughtExceptionHandler();
    // An exception leaving a noexcept function ends in std::terminate. Without this, gtest would
    // see the exception itself and the installed handler would never print its message.
    [&]() noexcept { function(); }();
}

TEST_F(DisplayDeathTest, ASecondInitializeIsAnAssertionFailure)
{
    // The threadsafe style starts the test binary again for the child, which runs SetUp anew. The
    // Initialize there is the first one, and the one inside the death statement is the second.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Uncaught([] { DisplayManager::Initialize(); }),
                 "Uncaught exception: InternalInconsistencyException: \\[DisplayManager Initialize\\] called after "
                 "creating handler");
}

TEST_F(DisplayDeathTest, TheRecordTypedForTheOtherAPIIsAnAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The surface record has to exist, typed for OpenGL ES, before asking for it as Metal can fail
    // on the API check.
    Main()->initRendering();
    EXPECT_DEATH(Main()->surfaceMTL(), "_surface->api == apiMetal");
}

TEST_F(DisplayDeathTest, TheMainScreenGetsNoViewOfTheConnection)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Uncaught([] { Main()->createView(true); }),
                 "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
}

TEST_F(DisplayDeathTest, AnOffscreenPresentWithoutSystemSurfacesIsAnAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 320x480 differs from the screen's 640x960, so rendering is offscreen and the present needs
    // both system surfaces.
    Main()->recreateSurface({0, 320, 480, 0, 0, 0});
    OrvexDisplaySurfaceGLES* s = Main()->surfaceGLES();
    RenderSurfaceBase* depth = s->systemDepthBuffer;
    s->systemDepthBuffer = nullptr;
    EXPECT_DEATH(PreparePresentGLES(s), "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
    // The death happened in the child process only. This process still owns the surface, so the
    // pointer is put back before TearDown releases it.
    s->systemDepthBuffer = depth;
}
} // namespace
