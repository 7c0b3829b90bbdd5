// Orientation: the transforms and conversions, the view controllers' answers and rotation
// handlers, and the controller carrying out the engine's orientation requests.

#include "Classes/tests/ShellTestSupport.h"

#include "Classes/Orvex/ObjCRuntime.h"
#include "Classes/OrvexMain.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/OrvexView.h"
#include "Classes/UI/OrvexViewControllerBase.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/QuartzCore/Transaction.h"
#include "Platform/UIKit/ClassRegistry.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"

#include <cmath>
#include <functional>
#include <string>

namespace
{
// --- Transforms and conversions ---

TEST(OrientationConversionTest, ValuesAboveFourArePortrait)
{
    // Each pair holds an input and its expected result, and both conversions are checked against
    // the same table: 0 to 4 map to themselves, so 0 stays 0 and is not turned into portrait,
    // while 5, 6 and 99 become 1.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {6, 1}, {99, 1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ConvertToIosScreenOrientation(c[0]), c[1]) << c[0];
        EXPECT_EQ(ConvertToOrvexScreenOrientation(c[0]), c[1]) << c[0];
    }
}

// The angle is worked out in double and then narrowed to float, so a quarter turn reaches the code
// under test slightly inexact, and that code has to round it.
UIKit::AffineTransform RotationDegrees(double degrees)
{
    return UIKit::AffineTransformMakeRotation(static_cast<float>(degrees * 3.14159265358979 / 180.0));
}

TEST(OrientationAfterTransformTest, QuarterTurnsMoveTheOrientationAsTheTableSays)
{
    struct Case
    {
        int orientation;
        double degrees;
        int expected;
    };
    // Each row reads as start, turn, result: {1, 90, 3} takes portrait by a quarter turn to 3. A
    // matrix holds only the sine and cosine, so 270 and -90 are the same input and both lead from
    // 1 to 4, as 180 and -180 both lead to 2. The 89.7 row must match the row for 90 from the same
    // start, which fixes that small errors are rounded away.
    const Case cases[] = {
        {1, 90, 3}, {1, -90, 4}, {1, 180, 2}, {1, -180, 2}, {2, 90, 4}, {2, -90, 3}, {2, 180, 1},
        {3, 90, 2}, {3, -90, 1}, {3, 180, 4}, {4, 90, 1}, {4, -90, 2}, {4, -180, 3},
        // No rotation keeps any value; 270 degrees reads as -90.
        {1, 0, 1}, {7, 0, 7}, {1, 270, 4}, {3, 89.7, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.orientation, RotationDegrees(c.degrees)), c.expected)
            << c.orientation << " by " << c.degrees;
    // The coordinator's all-zero transform of a missing coordinator is no rotation.
    EXPECT_EQ(OrientationAfterTransform(3, UIKit::AffineTransform{0, 0, 0, 0, 0, 0}), 3);
}

TEST(OrientationAfterTransformTest, AnUnknownOrientationIsReportedAndKept)
{
    // The report goes to standard output, so the capture starts before the first call. The text is
    // read once after both calls, which checks their order and that each wrote a single line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(OrientationAfterTransform(0, RotationDegrees(90)), 0);
    EXPECT_EQ(OrientationAfterTransform(5, RotationDegrees(-90)), 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation unhandled: 90\nrotation unhandled: -90\n");
}

TEST(OrientationAfterTransformDeathTest, ARotationOffTheQuarterTurnsIsAnAssertion)
{
    // The thread-safe style runs the test program anew for the child instead of continuing from a
    // bare fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text is a regular expression, so the bars are escaped; bare ones would separate
    // alternatives and match too much. 45 degrees lies midway between two quarter turns, where no
    // rounding tolerance should reach.
    EXPECT_DEATH(OrientationAfterTransform(1, RotationDegrees(45)), "rotDeg == 0 \\|\\| rotDeg == 90");
}

TEST(OrientationTransformTest, TheTransformBetweenTwoOrientationsReachesTheSecond)
{
    // All sixteen pairs are tried, including from == to, where the transform between them must
    // leave the orientation as it is.
    for (int from = 1; from <= 4; ++from)
        for (int to = 1; to <= 4; ++to)
            EXPECT_EQ(OrientationAfterTransform(from, TransformBetweenOrientations(from, to)), to) << from << "->" << to;
    EXPECT_TRUE(UIKit::AffineTransformIsIdentity(TransformForOrientation(1)));
    EXPECT_TRUE(UIKit::AffineTransformIsIdentity(TransformForOrientation(0)));
    // The pairs above test only relative turns, so an offset shared by all orientations could
    // cancel out. These checks fix the absolute directions: b is the sine, 1 at 90 degrees and -1
    // at -90, and a is the cosine, -1 at a half turn.
    EXPECT_NEAR(TransformForOrientation(3).b, 1.0f, 1e-6f);
    EXPECT_NEAR(TransformForOrientation(4).b, -1.0f, 1e-6f);
    EXPECT_NEAR(TransformForOrientation(2).a, -1.0f, 1e-6f);
}

TEST(OrientViewTest, TheViewGetsTheOrientationsTransformAndSwappedBounds)
{
    struct Case
    {
        const char* os;
        int controllerOrientation;
        int orientation;
        // The sine of the turn the view should end with. It is 0 for no turn and for a half turn
        // alike, so the last row, 1 to 2 on 7.1, shows only that the sides were not swapped.
        float expectedB;
        float width, height;
    };
    // The second and fourth rows differ only in the system: controller and target are both 3,
    // which is no turn on 8.1 and leaves 320 by 480, but a quarter turn from portrait on 7.1,
    // giving b = 1 and 480 by 320.
    const Case cases[] = {
        // OS 8: relative to the controller's orientation; before: relative to portrait.
        {"8.1", 1, 3, 1.0f, 480.0f, 320.0f},
        {"8.1", 3, 3, 0.0f, 320.0f, 480.0f},
        {"8.1", 3, 1, -1.0f, 480.0f, 320.0f},
        {"7.1", 3, 3, 1.0f, 480.0f, 320.0f},
        {"7.1", 1, 2, 0.0f, 320.0f, 480.0f},
    };
    for (const Case& c : cases)
    {
        SetOSVersionFlags(c.os);
        UIKit::ViewController controller;
        controller.SetInterfaceOrientation(c.controllerOrientation);
        // A new view for each row starts without a transform and with portrait bounds, so no row
        // builds on the turn of the one before.
        UIKit::View view(UIKit::MakeRect(0.0f, 0.0f, 320.0f, 480.0f));
        OrientView(&controller, &view, c.orientation);
        EXPECT_NEAR(view.Transform().b, c.expectedB, 1e-6f) << c.os << " " << c.orientation;
        EXPECT_NEAR(view.Bounds().size.width, c.width, 1e-3f) << c.os << " " << c.orientation;
        EXPECT_NEAR(view.Bounds().size.height, c.height, 1e-3f) << c.os << " " << c.orientation;
        // Orienting again to the same orientation changes nothing.
        OrientView(&controller, &view, c.orientation);
        // A swap that ignored the transform already in place would turn 480 by 320 back to 320 by
        // 480 here. The sides differ, so the width alone shows it.
        EXPECT_NEAR(view.Bounds().size.width, c.width, 1e-3f);
    }
    // The version flags are global and the last row leaves them at 7.1, so they are set again for
    // the tests that follow in this process.
    SetOSVersionFlags("8.1");
}

// --- Method installation ---

void MarkerWillRotate(UIKit::ViewController&, int, double) {}
// The markers do nothing; the tests compare only their addresses to see which handler sits in
// which slot.
void MarkerDidRotate(UIKit::ViewController&, int) {}
void MarkerWillTransition(UIKit::ViewController&, UIKit::Size, UIKit::TransitionCoordinator*) {}

// Turns a typed handler into the untyped pointer that the class records store. That is enough for
// comparing; a call would first need a cast back to the handler's exact signature.
template <typename F>
UIKit::MethodImplementation AsMethod(F f)
{
    return reinterpret_cast<UIKit::MethodImplementation>(f);
}

TEST(RotationCallbackInstallTest, Os8InstallsOnlyTheTransitionHandlerEarlierOnesTheRotationPair)
{
    struct Case
    {
        const char* os;
        bool withTransition;
        bool expectTransition, expectPair;
    };
    // The middle row is the one that needs withTransition: on 8.0 without a transition handler the
    // rotation pair is installed after all, so the choice depends on both the version and the
    // handler passed.
    const Case cases[] = {{"8.0", true, true, false}, {"8.0", false, false, true}, {"7.1", true, false, true}};
    for (const Case& c : cases)
    {
        SetOSVersionFlags(c.os);
        // The probe is a class record of its own below the view controller's, so the handlers land
        // there and the real controllers keep theirs.
        UIKit::ObjectClass klass("RotationInstallProbe", &UIKit::ViewController::StaticClass());
        InstallRotationCallbacks(klass, &MarkerWillRotate, &MarkerDidRotate, c.withTransition ? &MarkerWillTransition : nullptr);
        using S = UIKit::Selector;
        // OwnMethod is compared with the marker as a yes or no, so a false expectation covers an
        // empty slot as well as one holding some other method.
        EXPECT_EQ(klass.OwnMethod(S::kViewWillTransitionToSizeWithTransitionCoordinator) == AsMethod(&MarkerWillTransition),
                  c.expectTransition)
            << c.os;
        EXPECT_EQ(klass.OwnMethod(S::kWillRotateToInterfaceOrientationDuration) == AsMethod(&MarkerWillRotate), c.expectPair);
        EXPECT_EQ(klass.OwnMethod(S::kDidRotateFromInterfaceOrientation) == AsMethod(&MarkerDidRotate), c.expectPair);
        // The type encoding is the one of the method found on the superclass.
        if (c.expectPair)
        {
            EXPECT_STREQ(klass.FindTypeEncoding(S::kDidRotateFromInterfaceOrientation),
                         UIKit::ViewController::StaticClass().FindTypeEncoding(S::kDidRotateFromInterfaceOrientation));
        }
    }
    SetOSVersionFlags("8.1");
}

TEST(ObjCRuntimeTest, CopyingTakesTheSourcesImplementationAndAnUnknownMethodIsAnAssertion)
{
    UIKit::ObjectClass source("CopySource", &UIKit::ViewController::StaticClass());
    UIKit::ObjectClass target("CopyTarget", &UIKit::ViewController::StaticClass());
    // The source gets a method that differs from the one both classes inherit; otherwise the copy
    // could not be told from plain inheritance.
    source.SetOwnMethod(UIKit::Selector::kDidRotateFromInterfaceOrientation, AsMethod(&MarkerDidRotate), "v@:i");
    ObjCCopyInstanceMethod(target, source, UIKit::Selector::kDidRotateFromInterfaceOrientation);
    EXPECT_EQ(target.OwnMethod(UIKit::Selector::kDidRotateFromInterfaceOrientation), AsMethod(&MarkerDidRotate));
    // The copy has to land in the target alone. The superclass record is shared by all view
    // controllers, so a write there would change every one of them.
    EXPECT_EQ(UIKit::ViewController::StaticClass().OwnMethod(UIKit::Selector::kDidRotateFromInterfaceOrientation) ==
                  AsMethod(&MarkerDidRotate),
              false);

    // View controllers have no layer class: installing one is a programming error.
    try
    {
        ObjCSetKnownInstanceMethod(target, UIKit::Selector::kLayerClass, AsMethod(&MarkerDidRotate));
        FAIL() << "no assertion failure";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_EQ(exception.Reason(), "m");
    }
    // The assertion has to come before anything is stored: a failed installation leaves the target
    // without the method.
    EXPECT_EQ(target.OwnMethod(UIKit::Selector::kLayerClass), nullptr);
}

// --- The shell's controllers ---

class OrientationTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The status bar answers are read once and then kept, so without this the values one test
        // read would be given to the next.
        ResetViewControllerCachesForTesting();
        // The transaction and rotation counters are static and the tests compare exact totals,
        // such as one commit, so each test has to start them from zero.
        QuartzCore::Transaction::ResetCounters();
        UIKit::ViewController::ResetAttemptRotationCount();
        SetKeyboardReorientationObserver(&OrientationTest::OnKeyboard);
        s_Keyboard.clear();
        Foundation::NotificationCenter::Default().AddObserver(this, kOrvexInterfaceWillChangeOrientation, nullptr,
                                                              [this](const Foundation::Notification&) { ++m_Will; });
        Foundation::NotificationCenter::Default().AddObserver(this, kOrvexInterfaceDidChangeOrientation, nullptr,
                                                              [this](const Foundation::Notification&) { ++m_Did; });
    }

    void TearDown() override
    {
        // Both blocks capture this fixture and were added with it as their observer, so they are
        // removed before it is destroyed; a later notification would otherwise write through a
        // dangling pointer.
        Foundation::NotificationCenter::Default().RemoveObserver(this);
        SetKeyboardReorientationObserver(nullptr);
        ShellFixture::TearDown();
        // The handlers live in the class records, which outlive the test.
        for (UIKit::ObjectClass* klass : {&OrvexViewControllerBase::StaticClass()})
            for (UIKit::Selector selector : {UIKit::Selector::kWillRotateToInterfaceOrientationDuration,
                                             UIKit::Selector::kDidRotateFromInterfaceOrientation,
                                             UIKit::Selector::kViewWillTransitionToSizeWithTransitionCoordinator})
                klass->RemoveOwnMethod(selector);
        // Tests turn the shared device and change its system version, so both are put back for the
        // next one.
        UIKit::Device::Current().Reset();
        ResetViewControllerCachesForTesting();
        UIKit::View::SetAnimationsEnabled(true);
    }

    // Before the launch: the engine's default orientation setting (0 portrait ... 4 automatic).
    void UseDefaultOrientation(int setting) { StandInPlayerSettings().defaultScreenOrientation = setting; }

    // Sets the version in the two places that hold it, the device's facts and the flags, so that
    // they agree; the other facts are kept. Call it before Start(), since the rotation handlers
    // are chosen by the flags at the moment they are installed.
    void UseSystemVersion(const char* version)
    {
        UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
        facts.m_SystemVersion = version;
        UIKit::Device::Current().SetFacts(facts);
        SetOSVersionFlags(version);
    }

    // Adds each call to one string with the status bar's orientation and the transaction depth at
    // that moment, so a single comparison checks the calls, their order and their surroundings.
    // Without an application the orientation is written as -1.
    static void OnKeyboard(bool starting)
    {
        const UIKit::Application* application = UIKit::Application::Shared();
        s_Keyboard += std::string(starting ? "start " : "finish ") +
                      std::to_string(application ? application->StatusBarOrientation() : -1) + " depth " +
                      std::to_string(QuartzCore::Transaction::Depth()) + ";";
    }

    int m_Will = 0;
    int m_Did = 0;
    // Static because the observer is a plain function that gets no fixture to write to; SetUp
    // empties it for each test.
    static inline std::string s_Keyboard;
};

TEST_F(OrientationTest, TheStatusBarAnswersComeFromTheInfoSettingsOnce)
{
    struct Case
    {
        const char* hidden;
        const char* style;
        bool expectedHidden;
        int expectedStyle;
    };
    // A null leaves the key out, and the first row gives the answers for that: hidden, style 0.
    // Both black styles give 1, while the light one gives 0, the same as no key.
    const Case cases[] = {
        {nullptr, nullptr, true, 0},
        {"NO", "UIStatusBarStyleBlackOpaque", false, 1},
        {"YES", "UIStatusBarStyleBlackTranslucent", true, 1},
        {"NO", "UIStatusBarStyleLightContent", false, 0},
    };
    for (const Case& c : cases)
    {
        // This has to come before the controller is asked, or the row would get the answers kept
        // from the row before.
        ResetViewControllerCachesForTesting();
        Foundation::SettingsFile& info = Foundation::Bundle::Main().Info();
        info.Clear();
        if (c.hidden)
            info.Set("UIStatusBarHidden", c.hidden);
        if (c.style)
            info.Set("UIStatusBarStyle", c.style);
        OrvexPortraitOnlyViewController controller;
        EXPECT_EQ(controller.prefersStatusBarHidden(), c.expectedHidden) << (c.hidden ? c.hidden : "absent");
        EXPECT_EQ(controller.preferredStatusBarStyle(), c.expectedStyle) << (c.style ? c.style : "absent");
        // Read once: a later change is not seen.
        info.Set("UIStatusBarStyle", "UIStatusBarStyleBlackOpaque");
        // The setting now names a style that would give 1, so the rows expecting 0 are the ones
        // that prove the first answer was kept; for the two expecting 1 a second reading would
        // look the same.
        EXPECT_EQ(controller.preferredStatusBarStyle(), c.expectedStyle);
    }
    Foundation::Bundle::Main().Info().Clear();
}

TEST_F(OrientationTest, FixedControllersSupportTheirOrientationOnly)
{
    OrvexPortraitOnlyViewController portrait;
    OrvexPortraitUpsideDownOnlyViewController upsideDown;
    OrvexLandscapeRightOnlyViewController right;
    OrvexLandscapeLeftOnlyViewController left;
    // The mask has one bit per orientation, 1 << orientation: 1 gives 2, 2 gives 4, 3 gives 8 and
    // 4 gives 16.
    EXPECT_EQ(portrait.supportedInterfaceOrientations(), 2u);
    EXPECT_EQ(upsideDown.supportedInterfaceOrientations(), 4u);
    EXPECT_EQ(right.supportedInterfaceOrientations(), 8u);
    EXPECT_EQ(left.supportedInterfaceOrientations(), 16u);
    EXPECT_TRUE(left.shouldAutorotate());
    EXPECT_EQ(left.InterfaceOrientation(), 4);
}

TEST_F(OrientationTest, TheAutoRotatingControllerAnswersTheEnginesOrientations)
{
    // Portrait and both landscapes, no upside down; automatic by default.
    StandInPlayerSettings().allowedAutorotate[1] = 0;
    OrvexAppController* controller = Start();
    // Outside auto-rotation this controller's answer is an assertion, so the test stops here if
    // the launch did not choose it.
    ASSERT_TRUE(PlayerIsAutorotationRequested());
    auto* root = dynamic_cast<OrvexDefaultViewController*>(controller->rootViewController());
    ASSERT_NE(root, nullptr);
    // 26 is 2 + 8 + 16, portrait and both landscapes. The missing 4 is 1 << 2, upside down, which
    // allowedAutorotate holds at index 1.
    EXPECT_EQ(root->supportedInterfaceOrientations(), 26u);
}

TEST_F(OrientationTest, TheAutoRotatingControllerOutsideAutoRotationIsAnAssertion)
{
    // With a fixed orientation the launch does not pick the auto-rotating controller, so the test
    // makes one by hand to ask it at the wrong time.
    UseDefaultOrientation(0);
    Start();
    OrvexDefaultViewController controller;
    try
    {
        controller.supportedInterfaceOrientations();
        FAIL() << "no assertion failure";
    }
    catch (const Foundation::Exception& exception)
    {
        EXPECT_EQ(exception.Reason(), "OrvexDefaultViewController should be used only if orvex is set to autorotate");
    }
}

TEST_F(OrientationTest, ALandscapeLeftRequestInPortraitSwitchesControllerAndStatusBar)
{
    UseDefaultOrientation(0);
    OrvexAppController* controller = Start();
    ASSERT_NE(dynamic_cast<OrvexPortraitOnlyViewController*>(controller->rootViewController()), nullptr);
    EXPECT_EQ(controller->interfaceOrientation(), 1);
    // The starting state is checked first, so the 4 found below can only come from the request.
    ASSERT_EQ(m_Application->StatusBarOrientation(), 1);

    GetScreenManager().RequestOrientation(4);
    Tick();
    UIKit::ViewController* root = controller->rootViewController();
    EXPECT_NE(dynamic_cast<OrvexLandscapeLeftOnlyViewController*>(root), nullptr);
    EXPECT_EQ(controller->window()->RootViewController(), root);
    // The new controller takes over the existing root view; only the controller is exchanged, not
    // the view with the game's picture.
    EXPECT_EQ(root->GetView(), controller->rootView());
    EXPECT_EQ(controller->interfaceOrientation(), 4);
    EXPECT_EQ(controller->orvexView()->contentOrientation(), 4);
    EXPECT_EQ(m_Application->StatusBarOrientation(), 4);
    // The keyboard hears of it before the transaction and after it, around the status bar change.
    EXPECT_EQ(s_Keyboard, "start 1 depth 0;finish 4 depth 0;");
    // One commit means that the whole switch is carried out in a single transaction.
    EXPECT_EQ(QuartzCore::Transaction::CommitCount(), 1);
    EXPECT_EQ(CountCalls("GfxOrientationChanging"), 1);

    // The same request again does nothing.
    Tick();
    // Still the one transaction of the first switch: the second Tick found the orientation already
    // in place before opening another.
    EXPECT_EQ(QuartzCore::Transaction::BeginCount(), 1);
    EXPECT_EQ(GetShellStandInCounters().keyboardStartReorientation, 1);
    EXPECT_EQ(CountCalls("GfxOrientationChanging"), 1);
    // Changing from one fixed controller to another posts neither rotation notification. Neither
    // count can be negative, so a sum of 0 means both are 0.
    EXPECT_EQ(m_Will + m_Did, 0);
}

TEST_F(OrientationTest, SwitchingToAutoRotationInstallsTheControllerOnceAndAttemptsARotation)
{
    UseDefaultOrientation(0);
    OrvexAppController* controller = Start();
    // The device is turned before the request, so the rotation attempt has an orientation other
    // than portrait to go to.
    UIKit::Device::Current().SetOrientation(3);
    GetScreenManager().RequestOrientation(kAutoRotation);
    Tick();
    EXPECT_NE(dynamic_cast<OrvexDefaultViewController*>(controller->rootViewController()), nullptr);
    EXPECT_EQ(UIKit::ViewController::AttemptRotationCount(), 1);
    // The platform rotated the auto-rotating controller to the device.
    EXPECT_EQ(controller->interfaceOrientation(), 3);
    Tick();
    // Another Tick in the same mode must not attempt again, or the platform would be asked to
    // rotate in every frame.
    EXPECT_EQ(UIKit::ViewController::AttemptRotationCount(), 1);
}

TEST_F(OrientationTest, AScriptsChangeOfTheAllowedOrientationsRotatesToTheDevice)
{
    OrvexAppController* controller = Start();
    UIKit::Device::Current().SetOrientation(3);
    // Turning the device does not itself count as an attempt, so the one counted below belongs to
    // the script's change.
    EXPECT_EQ(UIKit::ViewController::AttemptRotationCount(), 0);
    // Here bit 3 stands for orientation 4, one less than the orientation itself, whereas the
    // controller's mask uses 1 << 4 for it. Clearing it leaves 2 + 4 + 8, which still allows the
    // device's 3. No Tick follows, so the change has to take effect at once.
    GetScreenManager().SetOrientationEnabled(1 << 3, false);
    EXPECT_EQ(UIKit::ViewController::AttemptRotationCount(), 1);
    EXPECT_EQ(controller->interfaceOrientation(), 3);
    EXPECT_EQ(controller->rootViewController()->supportedInterfaceOrientations(), 2u + 4u + 8u);
}

struct SystemCase
{
    const char* version;
    // How many of each notification, will and did, one rotation posts on that system.
    int notifications;
};

class OrientationSystemTest : public OrientationTest, public testing::WithParamInterface<SystemCase>
{
};

TEST_P(OrientationSystemTest, ADeviceRotationUnderAutoRotationFollowsThePlatformsPath)
{
    // The version has to be in place before the launch, so that the start and the rotation both
    // follow that system's path.
    UseSystemVersion(GetParam().version);
    OrvexAppController* controller = Start();
    UIKit::ViewController* root = controller->rootViewController();
    ASSERT_NE(dynamic_cast<OrvexDefaultViewController*>(root), nullptr);
    const int before = controller->orvexView()->contentOrientation();
    ASSERT_EQ(before, 1);

    ASSERT_TRUE(root->RotateToInterfaceOrientation(3));
    EXPECT_EQ(controller->interfaceOrientation(), 3);
    EXPECT_EQ(controller->orvexView()->contentOrientation(), 3);
    // The expected count is the visible difference between the two paths: on 7.1 each notification
    // comes once, on 8.1 neither comes, although the orientation and the content end up the same.
    EXPECT_EQ(m_Will, GetParam().notifications);
    EXPECT_EQ(m_Did, GetParam().notifications);
    // The animation switch is shared by all views, so a rotation that left it off would stop
    // animations everywhere.
    EXPECT_TRUE(UIKit::View::AreAnimationsEnabled());
    // The bounds changed: the view rebuilt its surface and drew.
    EXPECT_FALSE(controller->orvexView()->needsSurfaceRecreation());
}

// Test names may hold only letters, digits and underscores, so "7.1" cannot serve as one. The name
// is chosen by the notification count alone, so a further system with either outcome would need a
// name of its own to avoid a duplicate.
INSTANTIATE_TEST_SUITE_P(Systems, OrientationSystemTest,
                         testing::Values(SystemCase{"7.1", 1}, SystemCase{"8.1", 0}),
                         [](const testing::TestParamInfo<SystemCase>& info)
                         { return info.param.notifications ? "Os7PostsNotifications" : "Os8PostsNone"; });

TEST_F(OrientationTest, BadOrientationsAreAssertions)
{
    // The launch has already settled the orientation, which is why the last case fails even though
    // 1 is a valid value.
    OrvexAppController* controller = Start();
    const struct
    {
        std::function<void()> call;
        const char* reason;
    } cases[] = {
        {[&] { controller->createOrvexViewControllerForOrientation(5); }, "bad UIInterfaceOrientation provided"},
        {[&] { controller->createOrvexViewControllerForOrientation(0); }, "bad UIInterfaceOrientation provided"},
        {[&] { controller->createRootViewControllerForOrientation(0); }, "Bad UIInterfaceOrientation provided"},
        {[&] { controller->handleStartupOrientation(1); },
         "handleStartupOrientation should be called only before orientation is known"},
    };
    for (const auto& c : cases)
    {
        // Each case has its own try, and ADD_FAILURE does not leave the test, so one missing
        // assertion does not hide the cases after it.
        try
        {
            c.call();
            ADD_FAILURE() << "no assertion failure for " << c.reason;
        }
        catch (const Foundation::Exception& exception)
        {
            // The whole reason is compared, and the capital matters: "bad" comes from asking for a
            // view controller, "Bad" from asking for the root one.
            EXPECT_EQ(exception.Reason(), c.reason);
        }
    }
    // The cache hands out one controller per slot.
    EXPECT_EQ(controller->createRootViewControllerForOrientation(2), controller->createRootViewControllerForOrientation(2));
}

TEST_F(OrientationTest, AppearanceNotificationsComeWithTheRootController)
{
    std::vector<std::string> seen;
    // The observers are added before Start(), since the launch itself posts the notifications. The
    // list's address serves as the observer, so they can be removed apart from the fixture's own.
    for (const char* name : {kOrvexViewWillAppear, kOrvexViewDidAppear, kOrvexViewWillDisappear, kOrvexViewDidDisappear})
        Foundation::NotificationCenter::Default().AddObserver(
            &seen, name, nullptr, [&seen](const Foundation::Notification& n) { seen.emplace_back(n.m_Name); });
    OrvexAppController* controller = Start();
    // The block holds a reference to the local list, so it has to be gone before the list is.
    Foundation::NotificationCenter::Default().RemoveObserver(&seen);
    // The splash appears, disappears for the game's controller, which appears.
    const std::vector<std::string> expected = {kOrvexViewWillAppear,    kOrvexViewDidAppear,   kOrvexViewWillDisappear,
                                               kOrvexViewDidDisappear,  kOrvexViewWillAppear,  kOrvexViewDidAppear};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(controller->window()->RootViewController(), controller->rootViewController());
}

// --- Death tests of the launch's assertions ---

class NoRootViewController : public OrvexAppController
{
public:
    // Doing nothing here leaves the root view unset, which is the state the launch's assertion is
    // there to catch.
    void willStartWithViewController(UIKit::ViewController*) override {}
};

UIKit::ApplicationDelegate* MakeNoRootViewController()
{
    return new NoRootViewController();
}

// Nothing may catch the assertion on its way out: it ends in the uncaught-exception handler.
void LaunchUncaught(ShellFixture* fixture) noexcept
{
    // A death test matches its pattern against the child's standard error, so the log has to go
    // there for the text to be found.
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kStandardError);
    InstallUncaughtExceptionHandler();
    // The application is created with the delegate's class name, so the factory has to be
    // registered under that name first.
    UIKit::RegisterDelegateClass("NoRootViewController", &MakeNoRootViewController);
    UIKit::Application* application = UIKit::CreateSharedApplication("NoRootViewController");
    (void)fixture;
    application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidFinishLaunching);
}

TEST_F(OrientationTest, ALaunchWithoutARootViewIsAnAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(LaunchUncaught(this), "_rootView  should be inited at this point");
}

// An exception that reaches the edge of a noexcept function ends the process through
// std::terminate. Without that it would travel on into the test framework, which counts a thrown
// exception as a failed death test.
void RaiseUncaught(const std::function<void()>& call) noexcept
{
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kStandardError);
    InstallUncaughtExceptionHandler();
    call();
}

TEST_F(OrientationTest, BadOrientationAssertionsEndTheProcessWithTheirText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the thread-safe style the child runs the test from its beginning, so Start() runs there
    // too and the captured controller is the child's own.
    OrvexAppController* controller = Start();
    EXPECT_DEATH(RaiseUncaught([&] { controller->createOrvexViewControllerForOrientation(6); }),
                 "bad UIInterfaceOrientation provided");
    EXPECT_DEATH(RaiseUncaught([&] { controller->createRootViewControllerForOrientation(0); }),
                 "Bad UIInterfaceOrientation provided");
}
} // namespace
