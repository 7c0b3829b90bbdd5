/*
 * Runs a view controller inside a real window and application and checks its appearance messages,
 * rotation and choice of orientation. A test controller and a test delegate answer from values the
 * tests set, and what the controller is told is written to one trace that tests clear and compare.
 * Rotation messages reach the controller through slots of its class object, which tests fill and
 * empty at run time. The application, device, screen and class object are shared, so the fixture
 * restores them around each test.
 */
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace UIKit;

namespace
{
// One line per message in order of arrival, written by both SlotController's overrides and the
// slot functions. Tests clear it right before the step they check.
std::vector<std::string> g_ControllerTrace;
// Global because the application makes its delegate from a class name, which leaves the tests no
// instance of their own to set.
unsigned g_DelegateMask = kOrientationMaskAll;

class MaskDelegate : public ApplicationDelegate
{
public:
    unsigned supportedInterfaceOrientationsForWindow(Application&, Window*) override
    {
        return g_DelegateMask;
    }
};

ApplicationDelegate* MakeMaskDelegate()
{
    return new MaskDelegate;
}
// Runs before main, so the name is known by the time SetUp creates the application with it.
ClassRegistration s_MaskDelegateRegistration("TestMaskDelegate", &MakeMaskDelegate);

// A controller class that takes the rotation messages through its own class slots, as the shell
// installs them at run time.
class SlotController : public ViewController
{
public:
    static ObjectClass& StaticClass()
    {
        // Made on first use and never freed, so its slots outlive any one controller and any one
        // test. The parent link lets it inherit the kit's own methods.
        static ObjectClass* s_Class = new ObjectClass("TestSlotController", &ViewController::StaticClass());
        return *s_Class;
    }
    // Without this override an instance would report the class of its base, and the slots
    // installed on TestSlotController would not be used.
    ObjectClass& GetClass() const override { return StaticClass(); }

    void viewWillAppear(bool) override { g_ControllerTrace.push_back("willAppear"); }
    void viewDidAppear(bool) override { g_ControllerTrace.push_back("didAppear"); }
    void viewWillDisappear(bool) override { g_ControllerTrace.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { g_ControllerTrace.push_back("didDisappear"); }
    unsigned supportedInterfaceOrientations() override { return m_Mask; }
    bool shouldAutorotate() override { return m_Autorotate; }

    // The answers to the two questions the kit asks before turning. They are public so that each
    // case can set them.
    unsigned m_Mask = kOrientationMaskAll;
    bool m_Autorotate = true;
};

std::string Text(const char* what, int value)
{
    return std::string(what) + " " + std::to_string(value);
}

// Installed through a cast to an untyped implementation, so the compiler cannot check the
// signature against the message. The "at" part records the orientation the controller reports
// during the call: turning from 1 to 3 gives "willRotate 3 at 1".
void WillRotate(ViewController& self, int to, double)
{
    g_ControllerTrace.push_back(Text("willRotate", to) + " at " + std::to_string(self.InterfaceOrientation()));
}

// Gets the orientation that was left, while the controller already reports the new one: "didRotate
// 1 at 3".
void DidRotate(ViewController& self, int from)
{
    g_ControllerTrace.push_back(Text("didRotate", from) + " at " + std::to_string(self.InterfaceOrientation()));
}

// The angle of a rotation matrix is atan2(b, a) in radians; the factor is 180 / pi. Rounding hides
// float error, and a half turn can come out as 180 or -180.
int RotationDegrees(const AffineTransform& t)
{
    return int(std::lround(std::atan2(t.b, t.a) * 57.29577951308232));
}

void WillTransition(ViewController& self, Size size, TransitionCoordinator* coordinator)
{
    g_ControllerTrace.push_back(Text("willTransition", RotationDegrees(coordinator->TargetTransform())) + " at " +
                      std::to_string(self.InterfaceOrientation()) + " to " + std::to_string(int(size.width)) +
                      "x" + std::to_string(int(size.height)));
    // The blocks are only handed over here and run after this function returns. The completion
    // reads the orientation when it runs, which is how the trace shows that the turn was over by
    // then.
    coordinator->AnimateAlongsideTransition(
        [](const TransitionCoordinatorContext&) { g_ControllerTrace.push_back("animation"); },
        [&self](const TransitionCoordinatorContext&)
        { g_ControllerTrace.push_back("completion at " + std::to_string(self.InterfaceOrientation())); });
}

// Owns the window and the view through raw pointers and lends the view to the controller. Each
// test starts with a hidden 320 x 480 window that has no root controller.
class ViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_ControllerTrace.clear();
        g_DelegateMask = kOrientationMaskAll;
        Device::Current().Reset();
        Screen::Reset();
        ViewController::ResetAttemptRotationCount();
        // Created after the device and the screen are reset, so the application starts from their
        // defaults.
        ASSERT_NE(nullptr, CreateSharedApplication("TestMaskDelegate"));
        m_Window = new Window(MakeRect(0, 0, 320, 480));
        m_View = new View(MakeRect(0, 0, 1, 1));
        m_Controller.SetView(m_View);
    }
    void TearDown() override
    {
        // The class object outlives the test, so slots left filled would send rotation messages
        // into the trace of a later test.
        ObjectClass& c = SlotController::StaticClass();
        c.RemoveOwnMethod(Selector::kWillRotateToInterfaceOrientationDuration);
        c.RemoveOwnMethod(Selector::kDidRotateFromInterfaceOrientation);
        c.RemoveOwnMethod(Selector::kViewWillTransitionToSizeWithTransitionCoordinator);
        // The window goes before the view and the controller, which it may still hold as its
        // content and root.
        delete m_Window;
        delete m_View;
        DestroySharedApplication();
        Device::Current().Reset();
        Screen::Reset();
    }
    void SetSystemVersion(const char* version)
    {
        // Changes a copy of the current facts, so everything but the version stays as it was.
        DeviceFacts facts = Device::Current().Facts();
        facts.m_SystemVersion = version;
        Device::Current().SetFacts(facts);
    }
    // Fills all three slots. Calling it again is fine, and the rotation test does so for each
    // case, because one case takes a slot away.
    void InstallAll()
    {
        ObjectClass& c = SlotController::StaticClass();
        c.SetOwnMethod(Selector::kWillRotateToInterfaceOrientationDuration,
                       reinterpret_cast<MethodImplementation>(&WillRotate), "v@:id");
        c.SetOwnMethod(Selector::kDidRotateFromInterfaceOrientation,
                       reinterpret_cast<MethodImplementation>(&DidRotate), "v@:i");
        c.SetOwnMethod(Selector::kViewWillTransitionToSizeWithTransitionCoordinator,
                       reinterpret_cast<MethodImplementation>(&WillTransition), "v@:{Size=ff}@");
    }

    Window* m_Window = nullptr;
    View* m_View = nullptr;
    SlotController m_Controller;
};

TEST_F(ViewControllerTest, AppearanceMessagesFollowTheVisibleWindowsRoot)
{
    m_Window->SetRootViewController(&m_Controller); // hidden window: no messages yet
    EXPECT_TRUE(g_ControllerTrace.empty());
    // Showing the window delivers the messages that were held back while it was hidden.
    m_Window->MakeKeyAndVisible();
    EXPECT_EQ((std::vector<std::string>{"willAppear", "didAppear"}), g_ControllerTrace);
    EXPECT_EQ(m_Window, Application::Shared()->KeyWindow());
    EXPECT_EQ(m_Window, m_View->GetWindow());
    g_ControllerTrace.clear();
    m_Window->MakeKeyAndVisible(); // already shown
    // The same one again: no messages, but a view swapped in meanwhile becomes the content.
    View swapped(MakeRect(0, 0, 1, 1));
    m_Controller.SetView(&swapped);
    m_Window->SetRootViewController(&m_Controller);
    EXPECT_TRUE(g_ControllerTrace.empty());
    EXPECT_EQ(m_Window, swapped.Superview());
    EXPECT_EQ(m_Window->Bounds(), swapped.Frame());
    // Puts the fixture's view back, as the other one is a local that dies with this test.
    m_Controller.SetView(m_View);
    m_Window->SetRootViewController(nullptr);
    // The trace was last cleared before the second MakeKeyAndVisible, so these two are the only
    // messages since then.
    EXPECT_EQ((std::vector<std::string>{"willDisappear", "didDisappear"}), g_ControllerTrace);
    EXPECT_EQ(nullptr, m_View->Superview());
}

struct RotationCase
{
    const char* name;
    const char* systemVersion;
    bool installTransition; // else only will/did rotate are installed
    std::vector<std::string> trace;
};

// Which messages are sent depends on the system version and on whether the class has its own size
// transition method: 7.1 uses the older pair even with it installed, 8.1 uses the transition if it
// is there and otherwise the older pair.
TEST_F(ViewControllerTest, RotationSendsTheMessagesOfTheSystemVersion)
{
    const RotationCase cases[] = {
        {"OS 7", "7.1", true, {"willRotate 3 at 1", "didRotate 1 at 3"}},
        {"OS 8 with the size transition",
         "8.1",
         true,
         {"willTransition 90 at 1 to 480x320", "animation", "completion at 3"}},
        // A controller that never took the size transition still gets the older messages.
        {"OS 8 without it", "8.1", false, {"willRotate 3 at 1", "didRotate 1 at 3"}},
    };
    m_Window->SetRootViewController(&m_Controller);
    m_Window->MakeKeyAndVisible();
    for (const RotationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetSystemVersion(c.systemVersion);
        InstallAll();
        if (!c.installTransition)
            SlotController::StaticClass().RemoveOwnMethod(
                Selector::kViewWillTransitionToSizeWithTransitionCoordinator);
        // The case before ended in orientation 3 with a turned window, so both are put back. The
        // trace is cleared after that, leaving only what the rotation sends.
        m_Controller.SetInterfaceOrientation(1);
        m_Window->SetFrame(MakeRect(0, 0, 320, 480));
        g_ControllerTrace.clear();
        EXPECT_TRUE(m_Controller.RotateToInterfaceOrientation(3));
        EXPECT_EQ(c.trace, g_ControllerTrace);
        EXPECT_EQ(3, m_Controller.InterfaceOrientation());
        EXPECT_EQ(3, Application::Shared()->StatusBarOrientation());
        // From 1 to 3 the width and height of the window's bounds change places, and the
        // controller's view follows.
        EXPECT_EQ(MakeRect(0, 0, 480, 320), m_Window->Bounds());
        EXPECT_EQ(MakeRect(0, 0, 480, 320), m_View->Frame());
        // The same orientation, or none of the four, does nothing.
        g_ControllerTrace.clear();
        EXPECT_FALSE(m_Controller.RotateToInterfaceOrientation(3));
        EXPECT_FALSE(m_Controller.RotateToInterfaceOrientation(0));
        EXPECT_FALSE(m_Controller.RotateToInterfaceOrientation(5));
        EXPECT_TRUE(g_ControllerTrace.empty());
    }
}

struct TransformCase
{
    int from;
    int to;
    int degrees; // magnitude 180 may come out as either sign
};

TEST(TransitionTransformTest, QuarterTurnsBetweenOrientations)
{
    // Quarter turns add up: 1 to 3 and 3 to 2 are 90 each, and 1 to 2 is 180. Going back flips the
    // sign, as in 3 to 1. Values outside 1 to 4, here 0 and 7, give no rotation.
    const TransformCase cases[] = {
        {1, 3, 90},  {1, 4, -90}, {1, 2, 180}, {3, 2, 90}, {4, 1, 90}, {2, 4, 90},
        {3, 4, 180}, {4, 3, 180}, {3, 1, -90}, {1, 1, 0},  {0, 3, 0},  {1, 7, 0},
    };
    for (const TransformCase& c : cases)
    {
        // The degrees are rounded and would hide a tiny error, such as a cosine of a quarter turn
        // that is not quite 0. The components are therefore also compared with their own rounded
        // values.
        const AffineTransform t = TransformBetweenInterfaceOrientations(c.from, c.to);
        const int degrees = RotationDegrees(t);
        if (c.degrees == 180)
            EXPECT_EQ(180, std::abs(degrees)) << c.from << "->" << c.to;
        else
            EXPECT_EQ(c.degrees, degrees) << c.from << "->" << c.to;
        // Exact quarter turns: components are -1, 0 or 1.
        EXPECT_EQ(t.a, std::round(t.a));
        EXPECT_EQ(t.b, std::round(t.b));
    }
}

TEST(TransitionCoordinatorTest, BlocksRunOnceInOrder)
{
    std::vector<std::string> trace;
    TransitionCoordinator coordinator(AffineTransformMakeRotation(1.0f));
    coordinator.AnimateAlongsideTransition(
        [&](const TransitionCoordinatorContext&) { trace.push_back("a1"); },
        [&](const TransitionCoordinatorContext&) { trace.push_back("c1"); });
    // A null animation block is allowed and skipped, while its completion still takes its place in
    // the order.
    coordinator.AnimateAlongsideTransition(nullptr, [&](const TransitionCoordinatorContext&)
                                           { trace.push_back("c2"); });
    EXPECT_EQ(2u, coordinator.PendingCompletionCount());
    coordinator.Complete();
    // The blocks are used up by the first call, so the second adds nothing to the trace.
    coordinator.Complete();
    EXPECT_EQ((std::vector<std::string>{"a1", "c1", "c2"}), trace);
}

struct AttemptCase
{
    const char* name;
    int deviceOrientation;
    unsigned controllerMask;
    unsigned delegateMask;
    bool autorotate;
    int expectedOrientation;
};

// Turns only if the device reports one of the four interface orientations, both masks contain it
// and the controller autorotates. Each refusing case differs from "allowed" in one value, so a
// failure names the rule that broke.
TEST_F(ViewControllerTest, AttemptRotationFollowsTheDeviceWhenEveryoneAgrees)
{
    const AttemptCase cases[] = {
        {"allowed", 4, kOrientationMaskAll, kOrientationMaskAll, true, 4},
        {"unknown device orientation", 0, kOrientationMaskAll, kOrientationMaskAll, true, 1},
        {"face up", 5, kOrientationMaskAll, kOrientationMaskAll, true, 1},
        {"controller refuses", 4, kOrientationMaskPortrait, kOrientationMaskAll, true, 1},
        {"delegate refuses", 4, kOrientationMaskAll, kOrientationMaskPortrait, true, 1},
        {"no autorotation", 4, kOrientationMaskAll, kOrientationMaskAll, false, 1},
    };
    m_Window->SetRootViewController(&m_Controller);
    // Without a key window there is no controller to turn, but the attempt is still counted.
    ViewController::AttemptRotationToDeviceOrientation(); // no key window yet
    EXPECT_EQ(1, m_Controller.InterfaceOrientation());
    m_Window->MakeKeyAndVisible();
    for (const AttemptCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Back to 1 for each case, so that a refused attempt is seen as staying at 1 and not at
        // the result of the case before.
        m_Controller.SetInterfaceOrientation(1);
        m_Controller.m_Mask = c.controllerMask;
        m_Controller.m_Autorotate = c.autorotate;
        g_DelegateMask = c.delegateMask;
        Device::Current().SetOrientation(c.deviceOrientation);
        ViewController::AttemptRotationToDeviceOrientation();
        EXPECT_EQ(c.expectedOrientation, m_Controller.InterfaceOrientation());
    }
    // Every call counts, turned or refused: six cases plus the one made before the window was
    // shown.
    EXPECT_EQ(int(sizeof(cases) / sizeof(cases[0])) + 1, ViewController::AttemptRotationCount());
}

TEST(ViewControllerDefaultsTest, PlatformAnswers)
{
    // This test has no fixture, so it resets the shared device itself, here and at the end.
    Device::Current().Reset();
    ViewController controller;
    // Each orientation n has the bit 1 << n: 2 for portrait, 8 and 16 for the landscapes, together
    // 26. A pad adds 4 for upside down, which makes the 30 below.
    EXPECT_EQ(26u, controller.supportedInterfaceOrientations()); // a phone: all but upside down
    EXPECT_TRUE(controller.shouldAutorotate());
    EXPECT_FALSE(controller.prefersStatusBarHidden());
    EXPECT_EQ(0, controller.preferredStatusBarStyle());
    EXPECT_EQ(1, controller.InterfaceOrientation());
    // The kit's own rotation messages exist (the shell may only replace known methods) and do nothing.
    ObjectClass& base = ViewController::StaticClass();
    EXPECT_TRUE(base.RespondsTo(Selector::kWillRotateToInterfaceOrientationDuration));
    EXPECT_TRUE(base.RespondsTo(Selector::kDidRotateFromInterfaceOrientation));
    EXPECT_TRUE(base.RespondsTo(Selector::kViewWillTransitionToSizeWithTransitionCoordinator));
    // The kit's own version accepts a null coordinator.
    controller.viewWillTransitionToSize(Size{1, 2}, nullptr);
    DeviceFacts pad;
    pad.m_Idiom = UserInterfaceIdiom::kPad;
    Device::Current().SetFacts(pad);
    EXPECT_EQ(30u, controller.supportedInterfaceOrientations());
    Device::Current().Reset();
}
} // namespace

namespace
{
struct ChoiceCase
{
    const char* name;
    unsigned mask;
    int statusBar;
    int device;
    int expected;
};

TEST_F(ViewControllerTest, ANewControllerShowsAnOrientationItSupports)
{
    // The status bar's orientation wins if the mask has it. Otherwise portrait comes before
    // landscape, and right (3) before left (4). The device value is there to show that it has no
    // say: in the second case it is 4, which the mask allows, and the answer is still 1.
    const ChoiceCase cases[] = {
        {"the status bar's", kOrientationMaskAll, 3, 1, 3},
        {"portrait first, whatever the device", kOrientationMaskLandscapeLeft | kOrientationMaskPortrait, 3,
         4, 1},
        {"landscape left only", kOrientationMaskLandscapeLeft, 1, 0, 4},
        {"both landscapes, right first", kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight, 1, 0,
         3},
        {"upside down only", kOrientationMaskPortraitUpsideDown, 1, 5, 2},
        {"nothing supported: the status bar's", 0, 3, 0, 3},
    };
    for (const ChoiceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Application::Shared()->SetStatusBarOrientation(c.statusBar);
        Device::Current().SetOrientation(c.device);
        SlotController fresh;
        // Set after construction and still obeyed, so the choice is made when the orientation is
        // first asked for. A controller must have its mask ready before that first question.
        fresh.m_Mask = c.mask;
        EXPECT_EQ(c.expected, fresh.InterfaceOrientation());
        // Chosen once: later changes of the status bar do not move it.
        Application::Shared()->SetStatusBarOrientation(c.statusBar == 1 ? 2 : 1);
        // The status bar was just moved to a value other than the case's own, so a choice made
        // afresh could differ here.
        EXPECT_EQ(c.expected, fresh.InterfaceOrientation());
    }
}

struct RootCase
{
    const char* name;
    unsigned controllerMask;
    unsigned delegateMask;
    int statusBar;
    int expected; // the controller's, and then the status bar's
    Rect window;
};

// The orientations allowed are those in both the controller's and the delegate's mask. The current
// one is kept if it is among them, otherwise the controller, the status bar and the window turn
// together. With all orientations from the controller and only landscape right from the delegate,
// 1 becomes 3 and the window 480 x 320.
TEST_F(ViewControllerTest, BecomingRootTurnsTheInterfaceToWhatTheControllerSupports)
{
    const RootCase cases[] = {
        {"supported: kept", kOrientationMaskAll, kOrientationMaskAll, 1, 1, MakeRect(0, 0, 320, 480)},
        {"landscape left only from portrait", kOrientationMaskLandscapeLeft, kOrientationMaskAll, 1, 4,
         MakeRect(0, 0, 480, 320)},
        {"both landscapes: right first", kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight,
         kOrientationMaskAll, 1, 3, MakeRect(0, 0, 480, 320)},
        {"upside down from portrait: same size", kOrientationMaskPortraitUpsideDown, kOrientationMaskAll, 1,
         2, MakeRect(0, 0, 320, 480)},
        {"the delegate narrows it", kOrientationMaskAll, kOrientationMaskLandscapeRight, 1, 3,
         MakeRect(0, 0, 480, 320)},
        {"nothing in common: unchanged", kOrientationMaskPortrait, kOrientationMaskLandscapeLeft, 1, 1,
         MakeRect(0, 0, 320, 480)},
    };
    for (const RootCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The same controller is used in every case, so it is detached first to become root anew
        // each time.
        m_Window->SetRootViewController(nullptr);
        m_Window->SetFrame(MakeRect(0, 0, 320, 480));
        Application::Shared()->SetStatusBarOrientation(c.statusBar);
        g_DelegateMask = c.delegateMask;
        // Deliberately different from the status bar. In the first case the controller showed 2
        // and must end at 1, which proves that its earlier orientation does not count.
        m_Controller.SetInterfaceOrientation(c.statusBar == 1 ? 2 : 1); // whatever it showed before
        m_Controller.m_Mask = c.controllerMask;
        g_ControllerTrace.clear();
        m_Window->SetRootViewController(&m_Controller);
        EXPECT_EQ(c.expected, m_Controller.InterfaceOrientation());
        EXPECT_EQ(c.expected, Application::Shared()->StatusBarOrientation());
        EXPECT_EQ(c.window, m_Window->Frame());
        EXPECT_EQ(m_Window->Bounds(), m_View->Frame());
        EXPECT_TRUE(g_ControllerTrace.empty()); // no rotation messages (and the window is hidden)
    }
    // Detaches the controller while the window, the view and the controller all still exist.
    m_Window->SetRootViewController(nullptr);
}
} // namespace
