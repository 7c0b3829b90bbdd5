// The splash: the launch image's name, the launch screen file, its orientation at creation and
// through rotations, and the activity spinner.

#include "Classes/tests/ShellTestSupport.h"

#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/UIKit/InterfaceFile.h"
#include "Platform/UIKit/ObjectClass.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"

#include <cmath>
#include <fstream>

namespace
{
// One row of the name table: the device and application facts, the interface orientation asked
// for, and the name that must come out. Rows are filled by position, so a field added or moved
// here shifts the values in the table. Orientations use UIKit's numbers: 1 portrait, 2 upside
// down, 3 landscape right, 4 landscape left.
struct NameCase
{
    bool tablet;
    bool os7;
    float scale;
    float width, height;
    bool rotating;
    bool portraitOK, landscapeOK;
    int orientation;
    const char* expected;
};

// The height part comes from the longer side whichever way the bounds lie: 736 by 414 and 414 by
// 736 both give 736h. The scale part does not simply repeat the scale: 375 by 667 at 3.0 still
// gives @2x, and 4.0 on a 480-point phone gives @3x. The last row supports neither orientation and
// asks for 0, which ends as landscape.
TEST(LaunchImageNameTest, PartsFollowDeviceScaleSizeAndOrientation)
{
    const NameCase cases[] = {
        // Phones: the 568-point one does not rotate.
        {false, true, 2.0f, 320.0f, 568.0f, false, true, false, 1, "LaunchImage-700-568h@2x"},
        {false, true, 2.0f, 375.0f, 667.0f, false, true, false, 1, "LaunchImage-800-667h@2x"},
        {false, true, 3.0f, 375.0f, 667.0f, false, true, false, 1, "LaunchImage-800-667h@2x"},
        {false, true, 3.0f, 736.0f, 414.0f, true, true, true, 3, "LaunchImage-800-Landscape-736h@3x"},
        {false, true, 3.0f, 414.0f, 736.0f, true, true, true, 1, "LaunchImage-800-Portrait-736h@3x"},
        {false, false, 1.0f, 320.0f, 480.0f, false, true, false, 1, "LaunchImage"},
        {false, true, 4.0f, 320.0f, 480.0f, false, true, false, 1, "LaunchImage-700@3x"},
        // Tablets: the scale part stops at @2x.
        {true, true, 2.0f, 1024.0f, 768.0f, true, true, true, 3, "LaunchImage-700-Landscape@2x~ipad"},
        {true, true, 3.0f, 1024.0f, 768.0f, true, true, true, 4, "LaunchImage-700-Landscape@2x~ipad"},
        {true, false, 1.0f, 768.0f, 1024.0f, true, true, true, 2, "LaunchImage-Portrait~ipad"},
        // An orientation the application does not support takes the one it does.
        {true, true, 2.0f, 768.0f, 1024.0f, true, false, true, 1, "LaunchImage-700-Landscape@2x~ipad"},
        {true, true, 2.0f, 1024.0f, 768.0f, true, true, false, 3, "LaunchImage-700-Portrait@2x~ipad"},
        {true, true, 1.0f, 1024.0f, 768.0f, true, false, false, 0, "LaunchImage-700-Landscape~ipad"},
    };
    for (const NameCase& c : cases)
    {
        // Fresh facts for each row, so nothing carries over from the row before.
        LaunchImageFacts facts;
        facts.tablet = c.tablet;
        facts.os70OrNewer = c.os7;
        facts.scale = c.scale;
        facts.boundsWidth = c.width;
        facts.boundsHeight = c.height;
        facts.rotatingSplash = c.rotating;
        facts.portraitOK = c.portraitOK;
        facts.landscapeOK = c.landscapeOK;
        EXPECT_EQ(LaunchImageResourceName(facts, c.orientation), c.expected);
    }
}

// Gives each test a window and undoes what it changed in process-wide state: the device facts, the
// bundle's Info entries, the service caches and the methods on the two controller classes. Tests
// set the device, orientations and bundle files first and show the splash afterwards, because the
// choice between image and launch screen is made from them.
class SplashTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ResetPlayerPlatformServiceCaches();
        m_Window = new UIKit::Window(UIKit::Screen::Main()->Bounds());
    }

    // Runs even when an ASSERT has ended the test early, so clean-up belongs here and not at the
    // end of a test. The splash goes before the window that holds it is deleted.
    void TearDown() override
    {
        DestroySplashScreen();
        delete m_Window;
        // The class objects are static and outlive the test, so a rotation method put on one of
        // them would still be there for the next test. Both classes lose the same three selectors.
        for (UIKit::ObjectClass* klass : {&OrvexViewControllerBase::StaticClass(), &SplashScreenController::StaticClass()})
            for (UIKit::Selector selector : {UIKit::Selector::kWillRotateToInterfaceOrientationDuration,
                                             UIKit::Selector::kDidRotateFromInterfaceOrientation,
                                             UIKit::Selector::kViewWillTransitionToSizeWithTransitionCoordinator})
                klass->RemoveOwnMethod(selector);
        UIKit::Device::Current().Reset();
        Foundation::Bundle::Main().Info().Clear();
        // Comes after the device and Info are back to their defaults, so that no answer worked out
        // from this test's facts is left behind.
        ResetPlayerPlatformServiceCaches();
        ShellFixture::TearDown();
    }

    // Changes the idiom, size in points and scale, and leaves the other device facts, such as the
    // system version, as they were.
    void UseDevice(bool tablet, float width, float height, float scale)
    {
        UIKit::DeviceFacts facts = UIKit::Device::Current().Facts();
        facts.m_Idiom = tablet ? UIKit::UserInterfaceIdiom::kPad : UIKit::UserInterfaceIdiom::kPhone;
        facts.m_ScreenWidth = width;
        facts.m_ScreenHeight = height;
        facts.m_ScreenScale = scale;
        UIKit::Device::Current().SetFacts(facts);
        // The window got its size in SetUp, from the screen as it was before these facts.
        m_Window->SetFrame(UIKit::Screen::Main()->Bounds());
    }

    void SupportOrientations(const char* list) { Foundation::Bundle::Main().Info().Set("UISupportedInterfaceOrientations", list); }

    // The Info entry and the file's base name have to agree: "LaunchScreen" names
    // LaunchScreen.nib. The temporary stream closes at the end of its statement, so the one-byte
    // file is on disk before the splash looks for it.
    void UseLaunchStoryboard()
    {
        Foundation::Bundle::Main().Info().Set("UILaunchStoryboardName", "LaunchScreen");
        std::ofstream(m_Bundle + "/LaunchScreen.nib").put('\0');
    }

    // The file is a single zero byte and not a real picture, so tests can check an image's path
    // but not its pixels.
    void AddBundleFile(const std::string& name) { std::ofstream(m_Bundle + "/" + name).put('\0'); }

    // A plain rotation has a = cos and b = sin, so atan2(b, a) gives the angle and 57.29578 turns
    // radians into degrees. A quarter turn has a near 0 and b = 1, about 1.5708 radians, which
    // rounds to exactly 90 and can be compared with EXPECT_EQ.
    static float RotationDegrees(const UIKit::View* view)
    {
        return std::round(std::atan2(view->Transform().b, view->Transform().a) * 57.29578f);
    }

    UIKit::Window* m_Window = nullptr;
};

TEST_F(SplashTest, APhoneShowsItsLaunchImageFromTheBundle)
{
    UseDevice(false, 375.0f, 667.0f, 2.0f);
    SupportOrientations("UIInterfaceOrientationPortrait");
    AddBundleFile("LaunchImage-800-667h@2x.png");
    ShowSplashScreen(m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(m_Window->RootViewController(), SplashScreenController::Instance());
    EXPECT_EQ(splash->Superview(), m_Window);
    // The last subview is drawn on top, so the splash covers whatever else the window holds.
    EXPECT_EQ(m_Window->Subviews().back(), splash);
    ASSERT_NE(splash->imageView(), nullptr);
    ASSERT_NE(splash->imageView()->GetImage(), nullptr);
    EXPECT_EQ(splash->imageView()->GetImage()->Path(), m_Bundle + "/LaunchImage-800-667h@2x.png");
    EXPECT_EQ(splash->xibView(), nullptr);
    EXPECT_FLOAT_EQ(splash->ContentScaleFactor(), 2.0f);
    EXPECT_FALSE(GetSplashScreenState().rotatingSplash);
    // The value is a bit mask, one bit per orientation number: 1 << 1 = 2 is portrait alone.
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 2u);

    splash->layoutSubviews();
    EXPECT_EQ(splash->imageView()->Frame(), splash->Bounds());
    // Hiding has to clear both instances and empty the window; the splash pointer taken above is
    // not used past this call.
    HideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_TRUE(m_Window->Subviews().empty());
}

// No image file is added, so the name finds nothing. The image view is still made and just has no
// image, which the spinner test relies on when it counts subviews.
TEST_F(SplashTest, AMissingLaunchImageLeavesTheSplashEmpty)
{
    ShowSplashScreen(m_Window);
    ASSERT_NE(SplashScreen::Instance()->imageView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->imageView()->GetImage(), nullptr);
}

// Uses the fixture's default device, a phone. The splash holds either the launch screen's view or
// an image view, not both.
TEST_F(SplashTest, TheLaunchScreenFileReplacesTheImageOnPhonesFromOs8)
{
    UseLaunchStoryboard();
    ShowSplashScreen(m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash->xibView(), nullptr);
    EXPECT_EQ(splash->imageView(), nullptr);
    EXPECT_EQ(splash->xibView()->Superview(), splash);
    EXPECT_TRUE(GetSplashScreenState().useLaunchScreen);
}

// The launch storyboard is set up just as for the phone, but the tablet idiom makes the splash
// pass it over and look for an image by name.
TEST_F(SplashTest, TabletsKeepTheLaunchImageRules)
{
    UseDevice(true, 768.0f, 1024.0f, 2.0f);
    UseLaunchStoryboard();
    SupportOrientations("UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft");
    AddBundleFile("LaunchImage-700-Portrait@2x~ipad.png");
    ShowSplashScreen(m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    EXPECT_FALSE(GetSplashScreenState().useLaunchScreen);
    EXPECT_TRUE(GetSplashScreenState().rotatingSplash);
    // 0x12 is 2 + 16, flexible width and flexible height, so a rotating splash follows its
    // window's size.
    EXPECT_EQ(splash->AutoresizingMask(), 0x12u);
    ASSERT_NE(splash->imageView()->GetImage(), nullptr);
    EXPECT_EQ(splash->imageView()->GetImage()->Path(), m_Bundle + "/LaunchImage-700-Portrait@2x~ipad.png");
    // Rotating to landscape asks for the landscape image (not in the bundle).
    SplashScreenController::Instance()->RotateToInterfaceOrientation(4);
    // Null shows that the rotation looked the image up again; had the portrait image been kept,
    // this would still be set.
    EXPECT_EQ(splash->imageView()->GetImage(), nullptr);
}

TEST_F(SplashTest, ALandscapeOnlyLaunchScreenIsOrientedToThreeThenToOneAfterATransition)
{
    UseLaunchStoryboard();
    SupportOrientations("UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft");
    ShowSplashScreen(m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    const SplashScreenState& state = GetSplashScreenState();
    EXPECT_TRUE(state.landscapeOnlyLaunchScreen);
    // Landscape left is dropped beside landscape right.
    EXPECT_TRUE(state.landscapeRight);
    EXPECT_FALSE(state.landscapeLeft);
    // The window took the controller's landscape orientation: oriented to 3, the splash needs no
    // turn and is landscape.
    SplashScreenController* controller = SplashScreenController::Instance();
    EXPECT_EQ(controller->InterfaceOrientation(), 3);
    EXPECT_EQ(RotationDegrees(splash), 0.0f);
    // 667 is the long side of the default 375 by 667 phone, now lying across.
    EXPECT_NEAR(splash->Bounds().size.width, 667.0f, 1e-3f);

    // After a size transition to landscape left the splash is oriented to 1: a quarter turn.
    ASSERT_TRUE(controller->RotateToInterfaceOrientation(4));
    EXPECT_EQ(RotationDegrees(splash), 90.0f);
    EXPECT_NEAR(splash->Bounds().size.width, 375.0f, 1e-3f);
}

// Listing both directions does not make this phone's splash rotate: portrait wins, and the
// controller's mask is 2 although the Info entry also names landscape right.
TEST_F(SplashTest, APortraitPhoneDropsTheLandscapeFlags)
{
    SupportOrientations("UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeRight");
    ShowSplashScreen(m_Window);
    EXPECT_FALSE(GetSplashScreenState().landscapeRight);
    EXPECT_EQ(RotationDegrees(SplashScreen::Instance()), 0.0f);
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 2u);
}

TEST_F(SplashTest, TheSpinnerShowsOnceAndOnlyForAStyle)
{
    ShowSplashScreen(m_Window);
    SplashScreen* splash = SplashScreen::Instance();
    // A negative style means no spinner.
    ShowActivityIndicator(splash, -1);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    ShowActivityIndicator(splash, 2);
    ActivityIndicator* spinner = GetActivityIndicator();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->IsAnimating());
    EXPECT_EQ(spinner->Superview(), splash);
    // A second request while a spinner is up keeps the same object, even though it names another
    // style.
    ShowActivityIndicator(splash, 0);
    EXPECT_EQ(GetActivityIndicator(), spinner);
    spinner->layoutSubviews();
    // Halves of 375 and 667 (187.5 and 333.5) are exact in a float, so plain equality holds.
    EXPECT_EQ(spinner->Center().x, splash->Bounds().size.width / 2.0f);
    EXPECT_EQ(spinner->Center().y, splash->Bounds().size.height / 2.0f);
    HideActivityIndicator();
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    // The one subview left is the image view; the spinner has been taken out.
    EXPECT_TRUE(splash->Subviews().size() == 1);
}

// Drives the splash through the application's own lifecycle events, in the controller's window and
// not the fixture's.
TEST_F(SplashTest, TheControllerShowsTheSplashAtLaunchAndRemovesItAtTheStart)
{
    // Has to be set before launch is delivered, since the spinner is already up when that event
    // returns.
    Foundation::Bundle::Main().Info().Set("Orvex_LoadingActivityIndicatorStyle", "1");
    OrvexAppController* controller = MakeApplication();
    Deliver(UIKit::LifecycleEvent::kDidFinishLaunching);
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    ASSERT_NE(GetActivityIndicator(), nullptr);
    EXPECT_EQ(GetActivityIndicator()->Superview(), SplashScreen::Instance());
    EXPECT_EQ(controller->window()->RootViewController(), SplashScreenController::Instance());
    EXPECT_FALSE(UIKit::View::AreAnimationsEnabled());

    Deliver(UIKit::LifecycleEvent::kDidBecomeActive);
    // One pass of the main run loop lets the start run before the checks; by then the splash has
    // given way to the application's own view and animations are back on.
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(GetActivityIndicator(), nullptr);
    EXPECT_EQ(controller->window()->RootViewController(), controller->rootViewController());
    EXPECT_EQ(controller->window()->Subviews().back(), controller->rootView());
    EXPECT_TRUE(UIKit::View::AreAnimationsEnabled());
}
} // namespace
