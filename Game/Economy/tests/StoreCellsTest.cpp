// The single-use cells' manager (banners and redraws), the store cells' refresh and the link
// buttons.

#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Economy/OpenLinks.h"
#include "Game/Economy/SingleUseStoreItemManager.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ClassRegistry.h"

namespace KestroKit
{
using EconomyTests::Made;
using EconomyTests::RecordingDroneItem;
using EconomyTests::RecordingMysteryBoxItem;
using EconomyTests::RecordingStoreItem;

namespace
{
// Overrides nothing, so the application created for the link test runs with the base class's
// behaviour alone.
class EconomyQuietDelegate : public UIKit::ApplicationDelegate
{
};
UIKit::ApplicationDelegate* MakeEconomyQuietDelegate()
{
    return new EconomyQuietDelegate;
}
// Registered during static initialisation, before a test runs. The name must match the one given
// to CreateSharedApplication in the link test.
UIKit::ClassRegistration s_EconomyQuietDelegate("EconomyTestsDelegate", &MakeEconomyQuietDelegate);
} // namespace

class StoreCellsTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        // The returned classes are dropped; the calls are here so that the three recording classes
        // are resolved before a test makes cells of them.
        Managed::ClassOf<RecordingStoreItem>();
        Managed::ClassOf<RecordingDroneItem>();
        Managed::ClassOf<RecordingMysteryBoxItem>();
    }

    template <class T>
    T* Cell(const char* itemId)
    {
        // The id also names the game object. It is assigned after Make, so the cell does not have
        // it yet while it is being made.
        T* cell = Make<T>(itemId);
        cell->m_KestroItemID = S(itemId);
        return cell;
    }
    // A cell with a banner object of its own.
    template <class T>
    T* BannerCell(const char* itemId, GameObject*& banner)
    {
        // The cell holds the banner's script wrapper, while the caller gets the native object
        // through the reference and can ask it directly whether it is active.
        T* cell = Cell<T>(itemId);
        banner = CreateGameObject("New banner", 1, 0, "Transform", nullptr);
        m_Objects.push_back(banner->GetInstanceID());
        cell->m_NewBanner = static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(banner));
        return cell;
    }

    // The cell fields are left unset for the test to fill. Start has not run yet, so the manager
    // hears no dismissed reward until a Step.
    cSingleUseStoreItemManager* Manager()
    {
        auto* manager = Make<cSingleUseStoreItemManager>("Single-use cells");
        return manager;
    }
};

TEST_F(StoreCellsTest, BannersHideOnceTheFirstDroneIsBoughtOrBoxOpened)
{
    GameObject* droneBanner = nullptr;
    GameObject* boxBanner = nullptr;
    auto* drone = BannerCell<cDroneStoreItem>("Standard_Drone", droneBanner);
    auto* box = BannerCell<cMysteryBoxStoreItem>("Mystery_Box", boxBanner);
    cSingleUseStoreItemManager* manager = Manager();
    manager->m_DroneItem = drone;
    manager->m_MysteryBoxItem = box;

    // No statistics component: the banners stay.
    manager->CheckNewBanners();
    EXPECT_TRUE(droneBanner->IsActive());
    // From here on statistics exist but nothing has been bought or opened, which must leave both
    // banners showing too.
    cSaveDataComponent_Stats* stats = UseStats();
    manager->CheckNewBanners();
    EXPECT_TRUE(droneBanner->IsActive());
    EXPECT_TRUE(boxBanner->IsActive());
    // Only the drone count changes, which shows that each banner depends on its own statistic.
    stats->SetStat(INTSTAT_DRONES_PURCHASED, STATPERIOD_ALL_TIME, 1);
    manager->CheckNewBanners();
    EXPECT_FALSE(droneBanner->IsActive());
    EXPECT_TRUE(boxBanner->IsActive());

    // No drone cell: the box cell is still checked.
    manager->m_DroneItem = nullptr;
    // Two opened boxes hide the banner just as one drone did, so the count need not be exactly
    // one.
    stats->SetStat(INSTAT_MYSTERYBOXES_OPENED, STATPERIOD_ALL_TIME, 2);
    manager->CheckNewBanners();
    EXPECT_FALSE(boxBanner->IsActive());
    manager->m_MysteryBoxItem = nullptr;
    manager->CheckNewBanners();

    // Hiding now needs no statistic; a cell without a banner does nothing.
    cSaveDataComponent_Stats::s_Instance = nullptr;
    GameObject* other = nullptr;
    auto* another = BannerCell<cDroneStoreItem>("Standard_Drone", other);
    another->UpdateNewBanner(true);
    EXPECT_FALSE(other->IsActive());
    Cell<cDroneStoreItem>("Standard_Drone")->UpdateNewBanner(true);
}

TEST_F(StoreCellsTest, RefreshRedrawsActiveCellsThatNameAnItem)
{
    auto* cell = Cell<RecordingStoreItem>("5X_Multiplier");
    cell->Refresh();
    EXPECT_EQ(Made(), (Strings{"setup 5X_Multiplier"}));
    // The log gathers across calls, so it is emptied before the cases that must add nothing; they
    // share the one check at the end.
    Made().clear();
    cell->m_KestroItemID = S("");
    cell->Refresh();
    cell->m_KestroItemID = nullptr;
    cell->Refresh();
    // The id is restored so that being inactive is the only reason left for the cell not to
    // redraw.
    cell->m_KestroItemID = S("5X_Multiplier");
    // The last object is still this cell's own, because the drone cell and its banner are made
    // later.
    m_GameObjects.back()->Deactivate();
    cell->Refresh();
    EXPECT_TRUE(Made().empty());

    // The drone cell redraws, then checks its banner.
    GameObject* banner = nullptr;
    auto* drone = BannerCell<RecordingDroneItem>("Standard_Drone", banner);
    // The purchase is recorded before the refresh, so a single call has to both redraw the cell
    // and hide its banner.
    UseStats()->SetStat(INTSTAT_DRONES_PURCHASED, STATPERIOD_ALL_TIME, 1);
    drone->Refresh();
    EXPECT_EQ(Made(), (Strings{"setup Standard_Drone"}));
    EXPECT_FALSE(banner->IsActive());
}

TEST_F(StoreCellsTest, RefreshItemsSkipsDestroyedCellsAndRunsOncePerStartedManager)
{
    GameObject* droneBanner = nullptr;
    auto* drone = BannerCell<RecordingDroneItem>("Standard_Drone", droneBanner);
    auto* box = Cell<RecordingMysteryBoxItem>("Mystery_Box");
    auto* multiplier = Cell<RecordingStoreItem>("5X_Multiplier");
    auto* airdrop = Cell<RecordingStoreItem>("Boost_AirDrop");
    cSingleUseStoreItemManager* manager = Manager();
    manager->m_DroneItem = drone;
    manager->m_MysteryBoxItem = box;
    manager->m_MultiplierItem = multiplier;
    manager->m_AirdropItem = airdrop;

    // The manager's field still refers to the box's script object after the native one is gone.
    // RefreshItems has to notice that and carry on with the cells after it.
    DestroySingleObject(NativeOf(box));
    manager->RefreshItems();
    EXPECT_EQ(Made(), (Strings{"setup Standard_Drone", "setup 5X_Multiplier", "setup Boost_AirDrop"}));
    // No statistics component was set up in this test, so the redraw leaves the banner showing.
    EXPECT_TRUE(droneBanner->IsActive());
    Made().clear();

    // Start subscribes each manager once: two started managers, two redraws of the cell.
    cSingleUseStoreItemManager* second = Manager();
    // The second manager shares only the airdrop cell, so its redraw can be told apart in the log.
    second->m_AirdropItem = airdrop;
    // Neither manager has started, so nobody is subscribed and the event redraws nothing.
    cMysteryBoxManager::OnMysteryRewardDismissed.Raise();
    EXPECT_TRUE(Made().empty());
    Step();
    EXPECT_EQ(cMysteryBoxManager::OnMysteryRewardDismissed.HandlerCount(), 2u);
    cMysteryBoxManager::OnMysteryRewardDismissed.Raise();
    // The first manager redraws its three living cells and the second its single one, four lines
    // in the order of subscription.
    EXPECT_EQ(Made(), (Strings{"setup Standard_Drone", "setup 5X_Multiplier", "setup Boost_AirDrop", "setup Boost_AirDrop"}));
}

TEST_F(StoreCellsTest, LinkButtonsAskThePlatformToOpenTheirLinks)
{
    UIKit::Application* application = UIKit::CreateSharedApplication("EconomyTestsDelegate");
    ASSERT_NE(application, nullptr);
    auto* twitter = Make<cOpenTwitterLink>("Twitter button");
    auto* page = Make<cOpenURL>("Page button");
    EXPECT_EQ(T(twitter->TWITTER_APP_LINK), "");
    EXPECT_EQ(T(page->m_IOS_URL), "");
    // Empty texts go to the platform as they are, which opens nothing.
    twitter->OpenTwitterPage();
    page->OpenUrl();
    EXPECT_TRUE(application->OpenedURLs().empty());

    twitter->TWITTER_APP_LINK = S("twitter://user?screen_name=quillon");
    twitter->TWITTER_BROWSER_LINK = S("https://twitter.com/quillon");
    page->m_IOS_URL = S("https://quillon.example/ios");
    page->m_ANDROID_URL = S("https://quillon.example/android");
    twitter->OpenTwitterPage();
    page->OpenUrl();
    // The Twitter button asks for both of its links, the app's first and then the browser's. The
    // page button asks for the iOS link alone, so three requests are recorded and the Android link
    // is not among them.
    EXPECT_EQ(application->OpenedURLs(), (Strings{"twitter://user?screen_name=quillon", "https://twitter.com/quillon",
                                                  "https://quillon.example/ios"}));
    // The application is shared beyond this fixture, so the test removes it itself, after the last
    // use of the pointer.
    UIKit::DestroySharedApplication();
}
} // namespace KestroKit
