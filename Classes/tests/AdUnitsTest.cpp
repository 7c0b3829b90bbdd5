// The banner and interstitial units over the ad views' stand-in: layout codes, parking below the
// parent, orientation hiding, pause and event reporting, reloads.

#include "Classes/Orvex/OrvexAdUnits.h"
#include "Classes/ShellEntryTable.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/iAd/AdViews.h"
#include "Runtime/IosPlayerGlue/PlatformEventsToScripts.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"
#include "Runtime/IosPlayerGlue/PlayerPlatformServices.h"
#include "Runtime/IosPlayerGlue/PlayerStandIns.h"

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <string>

namespace
{
class AdUnitsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetPlayerStandIns();
        InstallShellEntries();
        ResetInterstitialPresentationState();
        iAd::ResetAdSettings();
        iAd::InterstitialAd::ResetCreatedCount();
        // Drops events still scheduled by earlier code, which would otherwise fire on this test's
        // first turn.
        Foundation::RunLoop::Main().Reset();
        parent = std::make_unique<UIKit::View>(UIKit::Rect{{0, 0}, {320, 480}});
    }
    void TearDown() override
    {
        Foundation::RunLoop::Main().Reset();
        iAd::ResetAdSettings();
        ResetInterstitialPresentationState();
        ResetPlayerStandIns();
        // The units are locals of the test bodies and are gone by now, so a count above zero means
        // a unit did not release its ad view.
        EXPECT_EQ(iAd::BannerView::LiveCount(), 0);
        EXPECT_EQ(iAd::InterstitialAd::LiveCount(), 0);
    }
    static void Post(const char* name)
    {
        Foundation::NotificationCenter::Default().Post(name, nullptr);
    }
    // The banners get this as a raw pointer. The fixture owns it and outlives the test body, so it
    // is still there when a banner removes itself.
    std::unique_ptr<UIKit::View> parent;
};

// Shown at the bottom, the 50-high banner is centred at 480 - 25 = 455. Hidden, it moves to 480 +
// 50 = 530 and covers 505 to 555, wholly below the parent's edge.
TEST_F(AdUnitsTest, StandardBannerBottomIsCentredOnScreenWhenShownAndBelowTheEdgeWhenHidden)
{
    OrvexADBanner banner(parent.get(), kOrvexAdLayoutBottom);
    EXPECT_EQ(banner.view()->Superview(), parent.get());
    EXPECT_FALSE(banner.adVisible());
    banner.showBanner(true);
    EXPECT_FLOAT_EQ(banner.view()->Center().x, 160.0f);
    EXPECT_FLOAT_EQ(banner.view()->Center().y, 455.0f);
    EXPECT_FLOAT_EQ(banner.view()->Bounds().size.width, 320.0f);
    EXPECT_FLOAT_EQ(banner.view()->Bounds().size.height, 50.0f);
    banner.showBanner(false);
    EXPECT_FLOAT_EQ(banner.view()->Center().x, 160.0f);
    EXPECT_FLOAT_EQ(banner.view()->Center().y, 530.0f);
    // Parked, not hidden: it stays visible to hit tests below the edge.
    EXPECT_FALSE(banner.view()->Hidden());
    EXPECT_EQ(banner.view()->AutoresizingMask(), 18u);
}

// One row of the layout table: the ad type and layout code to build the banner with, and the
// centre expected once it is shown.
struct LayoutCase
{
    int adType;
    int32_t layout;
    float x, y;
};

class AdBannerLayoutTest : public AdUnitsTest, public testing::WithParamInterface<LayoutCase>
{
};

TEST_P(AdBannerLayoutTest, CentreFollowsTheLayoutCode)
{
    const LayoutCase& c = GetParam();
    OrvexADBanner banner(parent.get(), c.layout, c.adType);
    // The manual point is given in every case, so the rows without a manual code also show that it
    // is then ignored.
    banner.positionForUserLayout(UIKit::Point{100, 200});
    banner.showBanner(true);
    // For the lower right medium rectangle the centre is 320 - 150 = 170 across and 480 - 125 =
    // 355 down. A standard banner with the manual code takes only y from the point: x stays 160
    // and y becomes 200.
    EXPECT_FLOAT_EQ(banner.view()->Center().x, c.x);
    EXPECT_FLOAT_EQ(banner.view()->Center().y, c.y);
}

// 320 x 480 parent; banner 320 x 50, medium rectangle 300 x 250; manual centre (100, 200).
INSTANTIATE_TEST_SUITE_P(
    Layouts, AdBannerLayoutTest,
    testing::Values(LayoutCase{iAd::kAdTypeBanner, kOrvexAdLayoutTop, 160, 25},
                    // a standard banner reads only bit 0 and is centred whatever the horizontal field
                    LayoutCase{iAd::kAdTypeBanner, kOrvexAdLayoutCenterV | kOrvexAdLayoutRight, 160, 25},
                    LayoutCase{iAd::kAdTypeBanner, kOrvexAdLayoutManual, 160, 200},
                    // lower right corner on the parent's lower right corner
                    LayoutCase{iAd::kAdTypeMediumRectangle, kOrvexAdLayoutBottom | kOrvexAdLayoutRight, 170, 355},
                    LayoutCase{iAd::kAdTypeMediumRectangle, kOrvexAdLayoutTop | kOrvexAdLayoutLeft, 150, 125},
                    LayoutCase{iAd::kAdTypeMediumRectangle, kOrvexAdLayoutCenterV | kOrvexAdLayoutCenterH, 160, 240},
                    LayoutCase{iAd::kAdTypeMediumRectangle, kOrvexAdLayoutManualV | kOrvexAdLayoutManualH, 100, 200},
                    LayoutCase{iAd::kAdTypeMediumRectangle, kOrvexAdLayoutManual, 100, 200}));

TEST_F(AdUnitsTest, OrientationChangeHidesTheBannerForTheRotation)
{
    OrvexADBanner banner(parent.get(), kOrvexAdLayoutBottom);
    banner.showBanner(true);
    Post(kOrvexInterfaceWillChangeOrientation);
    EXPECT_TRUE(banner.view()->Hidden());
    // Automatic resizing is turned off so that the bounds change alone does not move the banner;
    // the new centre has to come from the unit's handling of the second notification.
    parent->SetAutoresizesSubviews(false);
    parent->SetBounds(UIKit::Rect{{0, 0}, {480, 320}});
    Post(kOrvexInterfaceDidChangeOrientation);
    EXPECT_FALSE(banner.view()->Hidden());
    // In the 480 x 320 parent the centre is 480 / 2 = 240 and 320 - 25 = 295.
    EXPECT_FLOAT_EQ(banner.view()->Center().x, 240.0f);
    EXPECT_FLOAT_EQ(banner.view()->Center().y, 295.0f);

    banner.showBanner(false);
    Post(kOrvexInterfaceWillChangeOrientation);
    Post(kOrvexInterfaceDidChangeOrientation);
    EXPECT_TRUE(banner.view()->Hidden()); // not meant to be on screen: stays hidden
}

TEST_F(AdUnitsTest, BannerActionPausesUnlessItLeavesTheApplication)
{
    OrvexADBanner banner(parent.get(), kOrvexAdLayoutBottom);
    // The returned pointer is kept for the whole test. The byte is cleared before each action, so
    // reading 1 afterwards proves that this action reported its end.
    unsigned char* finished = MarkAdBannerActionFinished();
    *finished = 0;
    // True means the action leaves the application, so the player is not paused by the unit; the
    // finish is still reported.
    EXPECT_TRUE(banner.view()->BeginAction(true));
    EXPECT_FALSE(PlayerIsPaused());
    banner.view()->FinishAction();
    EXPECT_EQ(*finished, 1);
    *finished = 0;

    // An action that stays inside the application covers the player, so it pauses at the start and
    // resumes at the finish.
    EXPECT_TRUE(banner.view()->BeginAction(false));
    EXPECT_TRUE(PlayerIsPaused());
    banner.view()->FinishAction();
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ(*finished, 1);
    *finished = 0;
}

TEST_F(AdUnitsTest, LoadedBannerIsReportedButNotShownAndAFailureParksIt)
{
    Foundation::SettingsFile settings;
    settings.Set("bannerResult", "load");
    // The settings must be in place before the banner is made, because its creation schedules the
    // load that the run-loop turn below delivers.
    iAd::SetAdSettings(settings);
    unsigned char* loaded = MarkAdBannerLoaded();
    *loaded = 0;
    OrvexADBanner banner(parent.get(), kOrvexAdLayoutTop);
    EXPECT_EQ(*loaded, 0); // the load comes on the next run-loop turn
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(*loaded, 1);
    *loaded = 0;
    EXPECT_FALSE(banner.adVisible());

    banner.showBanner(true);
    EXPECT_FLOAT_EQ(banner.view()->Center().y, 25.0f);
    testing::internal::CaptureStdout();
    // A failure takes a shown banner off screen and logs the reason. Parking does not depend on
    // the layout: this top banner goes from 25 to 480 + 50 = 530, below the bottom edge.
    banner.view()->DeliverFailure("no inventory");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADBannerView error: no inventory\n");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_FLOAT_EQ(banner.view()->Center().y, 530.0f);
}

TEST_F(AdUnitsTest, DestroyedBannerLeavesItsParentAndDropsItsScheduledEvent)
{
    Foundation::SettingsFile settings;
    settings.Set("bannerResult", "fail");
    iAd::SetAdSettings(settings);
    {
        OrvexADBanner banner(parent.get(), kOrvexAdLayoutBottom);
        // The banner adds its view to the parent when constructed and takes it out when destroyed,
        // so the list is empty after the block.
        EXPECT_EQ(parent->Subviews().size(), 1u);
    }
    EXPECT_TRUE(parent->Subviews().empty());
    testing::internal::CaptureStdout();
    // The failure scheduled at creation would be printed on this turn. Empty output shows that
    // destroying the banner cancelled it, so no event reaches a dead unit.
    Foundation::RunLoop::Main().RunOnce();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Walks the presentation state through 0, 1 after show, 2 once the root view has disappeared, and
// back to 0 when it returns. The player is paused only in state 2.
TEST_F(AdUnitsTest, InterstitialPausesWhileItCoversTheRootViewAndResumesWhenItComesBack)
{
    UIKit::ViewController controller;
    OrvexInterstitialAd ad(&controller, true);
    unsigned char* loaded = MarkInterstitialLoaded();
    *loaded = 0;
    ad.view()->DeliverLoad();
    EXPECT_EQ(*loaded, 1);
    *loaded = 0;

    // Disappearing before a show does nothing.
    Post(kOrvexViewDidDisappear);
    EXPECT_FALSE(PlayerIsPaused());
    ad.show();
    EXPECT_EQ(GetInterstitialPresentationState(), 1);
    EXPECT_EQ(ad.view()->PresentingController(), &controller);
    // An appearance in state 1 must not end the presentation. If it did, the disappearance that
    // follows would be ignored, as the one before the show was, and the player would not pause.
    Post(kOrvexViewWillAppear);
    EXPECT_FALSE(PlayerIsPaused()); // still presenting, not covered yet
    Post(kOrvexViewDidDisappear);
    EXPECT_TRUE(PlayerIsPaused());
    EXPECT_EQ(GetInterstitialPresentationState(), 2);
    Post(kOrvexViewWillAppear);
    EXPECT_FALSE(PlayerIsPaused());
    EXPECT_EQ(GetInterstitialPresentationState(), 0);
}

// The constructor makes the first ad and the failure makes a second, while only one stays alive:
// the failed ad is released rather than kept beside its replacement.
TEST_F(AdUnitsTest, FailedInterstitialIsReplacedEvenWithoutAutoReload)
{
    UIKit::ViewController controller;
    OrvexInterstitialAd ad(&controller, false);
    EXPECT_EQ(iAd::InterstitialAd::CreatedCount(), 1);
    testing::internal::CaptureStdout();
    ad.view()->DeliverFailure("timed out");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADInterstitialAd error: timed out\n");
    EXPECT_EQ(iAd::InterstitialAd::CreatedCount(), 2);
    // A fatal check, because the next line reads through the pointer.
    ASSERT_NE(ad.view(), nullptr);
    // The replacement must have its delegate set again, or its events would not reach the unit.
    EXPECT_EQ(ad.view()->Delegate(), &ad);
    EXPECT_EQ(iAd::InterstitialAd::LiveCount(), 1);
}

TEST_F(AdUnitsTest, UsedUpInterstitialIsReloadedOnlyWithAutoReload)
{
    UIKit::ViewController controller;
    {
        OrvexInterstitialAd ad(&controller, false);
        ad.view()->DeliverLoad();
        EXPECT_TRUE(ad.view()->BeginAction(true));
        ad.view()->FinishAction();
        // Without auto-reload a finished action leaves the unit with no ad, so view() can be null
        // and callers have to allow for it.
        EXPECT_EQ(ad.view(), nullptr);
        EXPECT_EQ(iAd::InterstitialAd::LiveCount(), 0);
        ad.show(); // nothing to present: no crash
    }
    {
        OrvexInterstitialAd ad(&controller, true);
        // An unload uses up the ad as a finished action does, but auto-reload makes a new one at
        // once.
        ad.view()->DeliverUnload();
        ASSERT_NE(ad.view(), nullptr);
        // The count covers the whole test: one from the first block, one from this constructor and
        // one from the reload.
        EXPECT_EQ(iAd::InterstitialAd::CreatedCount(), 3);
    }
}

TEST_F(AdUnitsTest, AdSettingsFileDrivesTheInterstitial)
{
    // A writable array, since mkstemp replaces the X characters in place with the name it picked.
    char path[] = "/tmp/orvex_ads_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "interstitialResult = fail\ninterstitialError = no fill\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    ASSERT_TRUE(iAd::LoadAdSettings(path));
    // The file can go as soon as it is loaded, since the settings are held in memory from then on.
    unlink(path);
    // A missing file is reported as false and leaves the loaded settings in force, as the failure
    // below still uses them.
    EXPECT_FALSE(iAd::LoadAdSettings("/nonexistent/ads.settings"));

    UIKit::ViewController controller;
    OrvexInterstitialAd ad(&controller, false);
    testing::internal::CaptureStdout();
    Foundation::RunLoop::Main().RunOnce();
    const std::string out = testing::internal::GetCapturedStdout();
    // the replacement fails again on its own turn: each failure is reported once per interstitial
    EXPECT_EQ(out.rfind("ADInterstitialAd error: no fill\n", 0), 0u);
    // A lower bound, because replacements can fail and be replaced in their turn; 2 is the first
    // ad and its first replacement.
    EXPECT_GE(iAd::InterstitialAd::CreatedCount(), 2);
    iAd::ResetAdSettings();
}
} // namespace
