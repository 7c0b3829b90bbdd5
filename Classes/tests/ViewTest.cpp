// The main view: the pixel size it reports, when it marks its surface for a rebuild, how it
// follows rotations, its layer class and the touches it hands on.

#include "Classes/tests/ShellTestSupport.h"

#include "Classes/Orvex/DisplayManager.h"
#include "Classes/UI/OrvexView.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/QuartzCore/Layer.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Touch.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/ScreenManagerIPhone.h"

namespace
{
// Drives the main view by hand and checks its effects on the screen manager, the frame count, its
// layer and the touch table. Some tests build a bare view and call its rotation and layout methods
// directly; others start the whole shell and let repaints do the work. A bounds change marks the
// surface during layoutSubviews, and a later step rebuilds it and clears the mark. Because a
// rebuild draws a hidden frame of its own, many tests detect it by counting PlayerLoop calls
// against a count taken beforehand.
class ViewTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        // The layer-class slot is process-wide.
        OrvexRenderingView::StaticClass().RemoveOwnMethod(UIKit::Selector::kLayerClass);
        // The base teardown runs last, after this class has removed its own change to the
        // rendering view class.
        ShellFixture::TearDown();
    }

    // No test hands this to a view, yet the sizes and orientations a view reports are read back
    // from it.
    ScreenManagerIPhone m_Screen;
};

// Width and height are in points; the expected pixel sizes are those times the scale, with the
// fraction cut off.
struct PixelSizeCase
{
    float scale;
    float width, height;
    int pixelWidth, pixelHeight;
};

TEST_F(ViewTest, ReportsTheTruncatedPixelSizeToTheScreenManager)
{
    // In the second case 375.3 times 2.5 is 938.25, giving 938, and 667 times 2.5 is 1667.5,
    // giving 1667 where rounding would give 1668.
    const PixelSizeCase cases[] = {
        {2.0f, 320.0f, 480.0f, 640, 960},
        {2.5f, 375.3f, 667.0f, 938, 1667},
        {3.0f, 414.0f, 736.0f, 1242, 2208},
        {1.0f, 0.0f, 0.0f, 0, 0},
    };
    for (const PixelSizeCase& c : cases)
    {
        // Clears what the previous case reported, so a size left over from it cannot satisfy this
        // one.
        ResetScreenState();
        OrvexView view(UIKit::MakeRect(0.0f, 0.0f, c.width, c.height), c.scale);
        // The screen manager takes sizes once the content orientation is known.
        view.willRotateToOrientation(1, 0);
        view.layoutSubviews();
        EXPECT_EQ(m_Screen.GetWidth(), c.pixelWidth) << c.scale << " " << c.width;
        EXPECT_EQ(m_Screen.GetHeight(), c.pixelHeight) << c.scale << " " << c.height;
        // The surface size stays in points and keeps its fraction; only the size reported to the
        // screen manager is in whole pixels.
        EXPECT_EQ(view.surfaceSize().width, c.width);
    }
}

TEST_F(ViewTest, TheReportedOrientationBecomesTheContentOrientation)
{
    OrvexView view(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f), 2.0f);
    // Zero means unknown, the state of a new view until its first rotation call.
    EXPECT_EQ(view.contentOrientation(), 0);
    view.willRotateToOrientation(1, 0);
    // A landscape surface under portrait content: the screen manager answers landscape right.
    view.SetBounds(UIKit::MakeRect(0.0f, 0.0f, 480.0f, 320.0f));
    view.layoutSubviews();
    EXPECT_EQ(view.contentOrientation(), 3);
    EXPECT_EQ(m_Screen.GetScreenOrientation(), 3);
}

TEST_F(ViewTest, OnlyABoundsSizeChangeMarksTheSurface)
{
    OrvexView view(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f), 2.0f);
    view.willRotateToOrientation(1, 0);
    // Moving the centre changes the view's position but not its size, so the layout that follows
    // must leave the surface alone.
    view.SetCenter(UIKit::Point{10.0f, 20.0f});
    view.layoutSubviews();
    EXPECT_FALSE(view.needsSurfaceRecreation());
    view.SetBounds(UIKit::MakeRect(0.0f, 0.0f, 480.0f, 320.0f));
    view.layoutSubviews();
    EXPECT_TRUE(view.needsSurfaceRecreation());
    // The new width of 480 points at scale 2 gives 960 pixels.
    EXPECT_EQ(m_Screen.GetWidth(), 960);
}

TEST_F(ViewTest, RecreationBeforeGraphicsOnlyClearsTheMark)
{
    OrvexView view(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f), 2.0f);
    view.SetBounds(UIKit::MakeRect(0.0f, 0.0f, 480.0f, 320.0f));
    view.layoutSubviews();
    ASSERT_TRUE(view.needsSurfaceRecreation());
    // Set by hand because no controller was started here: the engine counts as ready although no
    // display surface exists to rebuild.
    engineReady = true;
    view.recreateGLESSurface();
    EXPECT_FALSE(view.needsSurfaceRecreation());
    // Nothing was built, so nothing is drawn.
    EXPECT_EQ(CountCalls("PlayerLoop"), 0);
}

TEST_F(ViewTest, DidRotateRebuildsAndDrawsOnlyAfterABoundsChange)
{
    OrvexAppController* controller = Start();
    OrvexView* view = controller->orvexView();
    // Starting the shell may already have drawn frames, so the checks compare with this count
    // rather than with zero.
    const int frames = CountCalls("PlayerLoop");
    view->didRotate();
    EXPECT_EQ(CountCalls("PlayerLoop"), frames);
    const UIKit::Size size = view->Bounds().size;
    // Swapping width and height changes the size as a rotation would; it relies on the start-up
    // screen not being square.
    view->SetBounds(UIKit::MakeRect(0.0f, 0.0f, size.height, size.width));
    view->layoutSubviews();
    view->didRotate();
    EXPECT_FALSE(view->needsSurfaceRecreation());
    // The rebuild's hidden frame, then the frame didRotate draws.
    EXPECT_EQ(CountCalls("PlayerLoop"), frames + 2);
}

TEST_F(ViewTest, AScriptsResolutionRequestRebuildsAtTheNextRepaintWithoutShowingThatFrame)
{
    OrvexAppController* controller = Start();
    auto* layer = dynamic_cast<QuartzCore::GLESLayer*>(controller->orvexView()->GetLayer());
    ASSERT_NE(layer, nullptr);
    // A first repaint lets start-up settle, so the counts taken below belong only to the request.
    Tick();
    const OrvexDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
    // Guards the test: if the surface were already 320 wide, the request might change nothing and
    // prove nothing.
    ASSERT_NE(surface->targetW, 320u);
    const int frames = CountCalls("PlayerLoop");
    const int presented = layer->PresentedFrameCount();

    // The request is only recorded here; the surface changes during the repaint that follows.
    GetScreenManager().RequestResolution(320, 480, 1, -1);
    Tick();
    // Fetched again so the checks do not depend on a pointer taken before the rebuild.
    surface = controller->mainDisplay()->surface();
    EXPECT_EQ(surface->targetW, 320u);
    EXPECT_EQ(surface->targetH, 480u);
    // The frame drawn into the new surface is not shown; the regular one is.
    EXPECT_EQ(CountCalls("PlayerLoop"), frames + 2);
    EXPECT_EQ(layer->PresentedFrameCount(), presented + 1);
    // The next repaint finds nothing to rebuild.
    Tick();
    EXPECT_EQ(CountCalls("PlayerLoop"), frames + 3);
    EXPECT_EQ(layer->PresentedFrameCount(), presented + 2);
}

// Each rebuild gives the engine its rendering size as the window rectangle.
TEST_F(ViewTest, EveryRebuildSetsTheEnginesWindowRectToTheRenderingSize)
{
    OrvexAppController* controller = Start();
    Tick();
    const OrvexDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
    // The rectangle is read as four integers: left, top, width and height. The extra parentheses
    // keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ((std::vector<int>(StandInWindowRect(), StandInWindowRect() + 4)),
              (std::vector<int>{0, 0, static_cast<int>(surface->targetW), static_cast<int>(surface->targetH)}));
    GetScreenManager().RequestResolution(320, 480, 1, -1);
    Tick();
    EXPECT_EQ((std::vector<int>(StandInWindowRect(), StandInWindowRect() + 4)), (std::vector<int>{0, 0, 320, 480}));
}

TEST_F(ViewTest, AStraightSurfaceStillGivesTheEngineItsBackBufferAndScreenSize)
{
    OrvexAppController* controller = Start();
    const OrvexDisplaySurfaceBase* surface = controller->mainDisplay()->surface();
    // Having no system colour buffer is what makes rendering straight: the engine draws directly
    // into the target surface.
    ASSERT_EQ(surface->systemColorBuffer, nullptr);
    ASSERT_NE(surface->targetColorBuffer, nullptr);
    EXPECT_EQ(GetScreenManager().GetWidth(), static_cast<int>(surface->targetW));
    EXPECT_EQ(GetScreenManager().GetHeight(), static_cast<int>(surface->targetH));
}

// Each case names a setting change and whether the surface check must answer it with a rebuild.
// The change is a plain function pointer, so only lambdas without captures fit.
struct SurfaceCheckCase
{
    const char* what;
    void (*change)();
    bool rebuilds;
    bool es2Only = false;
};

// Shared by both anti-aliasing cases, so that they differ only in the API in use.
void UseFourSamples()
{
    SetQualitySettingsPresent(true);
    SetStandInAntiAliasing(4);
}

TEST_F(ViewTest, TheSurfaceCheckRebuildsOnlyForAWantedDifference)
{
    const SurfaceCheckCase cases[] = {
        {"nothing", [] {}, false},
        {"depth and stencil", [] { StandInPlayerSettings().disableDepthAndStencilBuffers = true; }, true},
        {"linear colour", [] { StandInPlayerSettings().m_ActiveColorSpace = 1; }, true},
        // Multisampling is compared only where the surface supports it: ES 3, not ES 2 here.
        {"anti-aliasing", &UseFourSamples, true},
        {"anti-aliasing under ES 2", &UseFourSamples, false, true},
    };
    for (const SurfaceCheckCase& c : cases)
    {
        // Must come before Start, which selects the rendering API. The mask has only bit 2 set,
        // leaving ES 2 as the one supported version.
        if (c.es2Only)
            QuartzCore::SetSupportedGLESAPIs(1u << 2);
        OrvexAppController* controller = Start();
        ASSERT_EQ(OrvexSelectedRenderingAPI(), c.es2Only ? apiOpenGLES2 : apiOpenGLES3);
        const int frames = CountCalls("PlayerLoop");
        c.change();
        controller->orvexView()->recreateGLESSurfaceIfNeeded();
        // The check is called directly, without a repaint, so a rebuild adds just its hidden
        // frame: one call, or none when nothing had to change.
        EXPECT_EQ(CountCalls("PlayerLoop") - frames, c.rebuilds ? 1 : 0) << c.what;
        // Restarts the fixture by hand so that no case sees the settings of the one before. The
        // closing SetUp leaves a live fixture for the test framework's own teardown.
        TearDown();
        SetUp();
    }
}

// The start value is the content orientation before the rotation, and the other values describe
// the rotation and its result.
struct RotationCase
{
    int start;
    int to, from;
    int expected;
};

TEST_F(ViewTest, RotationsMoveTheContentOrientationByTheirTransform)
{
    // Orientations 1 and 2 are opposite, as are 3 and 4. In the case {4, 2, 1, 3}, going from 1 to
    // 2 is a half turn, and a half turn applied to 4 gives 3, not the target 2.
    const RotationCase cases[] = {
        // From unknown (the start-up case): the target itself.
        {0, 3, 0, 3},
        {2, 4, 0, 4},
        // Known: the rotation between the two is applied to the content orientation.
        {1, 3, 1, 3},
        {1, 4, 1, 4},
        {1, 2, 1, 2},
        {3, 1, 3, 1},
        {4, 2, 1, 3},
        // Content orientation 0 cannot rotate: it stays.
        {0, 3, 1, 0},
    };
    for (const RotationCase& c : cases)
    {
        OrvexView view(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 320.0f), 1.0f);
        // A start of 0 skips this call, leaving the new view with its unknown orientation.
        if (c.start != 0)
            view.willRotateToOrientation(c.start, 0);
        view.willRotateToOrientation(c.to, c.from);
        EXPECT_EQ(view.contentOrientation(), c.expected) << c.start << ": " << c.from << " -> " << c.to;
    }
}

TEST_F(ViewTest, TheLayerClassFollowsTheAPIOnlyOnTheRenderingViewClass)
{
    struct Case
    {
        int api;
        const char* layerClass;
    };
    const Case cases[] = {{apiOpenGLES3, "GLESLayer"}, {apiOpenGLES2, "GLESLayer"}, {apiMetal, "Layer"}};
    for (const Case& c : cases)
    {
        OrvexRenderingView::StaticClass().RemoveOwnMethod(UIKit::Selector::kLayerClass);
        // Installs the layer class before the view is built, since the view already has its layer
        // once constructed. The removal above keeps an earlier pass from deciding the result.
        OrvexRenderingView::InitializeForAPI(c.api);
        OrvexView view(UIKit::MakeRect(0.0f, 0.0f, 10.0f, 10.0f), 2.0f);
        EXPECT_STREQ(view.GetLayer()->GetClass().m_Name, c.layerClass) << c.api;
        EXPECT_FLOAT_EQ(view.GetLayer()->ContentsScale(), 2.0f);
        // A plain view must keep the ordinary layer, which shows that the method went onto the
        // rendering view class and not its base.
        UIKit::View plain(UIKit::MakeRect(0.0f, 0.0f, 10.0f, 10.0f));
        EXPECT_STREQ(plain.GetLayer()->GetClass().m_Name, "Layer");
    }
    // In Objective-C's type encoding this is a method returning a class, with 8 bytes of
    // arguments: the receiver at offset 0 and the selector at 4, as with 32-bit pointers.
    EXPECT_STREQ(OrvexRenderingView::StaticClass().FindTypeEncoding(UIKit::Selector::kLayerClass), "#8@0:4");
    // Another API installs nothing.
    OrvexRenderingView::StaticClass().RemoveOwnMethod(UIKit::Selector::kLayerClass);
    OrvexRenderingView::InitializeForAPI(apiNone);
    EXPECT_EQ(OrvexRenderingView::StaticClass().OwnMethod(UIKit::Selector::kLayerClass), nullptr);
}

TEST_F(ViewTest, TheViewIsSetUpForDirectTouchInput)
{
    // The scale is left out here, and the last check shows that it defaults to 1.
    OrvexView view(UIKit::MakeRect(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_TRUE(view.MultipleTouchEnabled());
    EXPECT_TRUE(view.ExclusiveTouch());
    EXPECT_TRUE(view.IsAccessibilityElement());
    EXPECT_EQ(view.AccessibilityTraits(), UIKit::kAccessibilityTraitAllowsDirectInteraction);
    EXPECT_FLOAT_EQ(view.ContentScaleFactor(), 1.0f);
}

TEST_F(ViewTest, EveryTouchPhaseGoesToTheTouchTable)
{
    OrvexView view(UIKit::MakeRect(0.0f, 0.0f, 10.0f, 10.0f));
    UIKit::Touch began;
    UIKit::Touch ended;
    // The two touches differ in phase, so one delivery carries a touch that starts and one that
    // ends.
    ended.m_Phase = UIKit::TouchPhase::kEnded;
    UIKit::TouchSet touches;
    touches.Add(&began);
    touches.Add(&ended);
    UIKit::Event event;
    event.AllTouches().Add(&began);
    event.AllTouches().Add(&ended);
    view.touchesBegan(&touches, &event);
    // Began and ended in one event: one call with both.
    EXPECT_EQ(CountCalls("TouchSlotUpdate"), 1);
    view.touchesMoved(&touches, &event);
    view.touchesEnded(&touches, &event);
    view.touchesCancelled(&touches, &event);
    // Each of the four handlers adds exactly one call, however many touches are in the set.
    EXPECT_EQ(CountCalls("TouchSlotUpdate"), 4);
}

TEST_F(ViewTest, TheControllerMakesTheViewFromTheMainScreen)
{
    // Set before Start, because the controller takes the view's bounds and scale from the main
    // screen when it creates the view.
    UIKit::Screen::Main()->SetSize(320.0f, 480.0f, 2.0f);
    OrvexAppController* controller = Start();
    OrvexView* view = controller->orvexView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Bounds().size.width, 320.0f);
    EXPECT_FLOAT_EQ(view->ContentScaleFactor(), 2.0f);
    EXPECT_STREQ(view->GetLayer()->GetClass().m_Name, "GLESLayer");
    EXPECT_EQ(controller->rootView(), view);
    // The main screen is shared by the whole process, so its changed size must not reach later
    // tests.
    UIKit::Screen::Reset();
}
} // namespace
