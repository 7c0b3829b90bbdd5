// The tweakables: the swipe threshold's screen factor at start and after a remote update, the
// remote set "tweakables" (only that name, missing elements keep their values, unreadable text
// gives 0), the start speed clamped to the maximum, the per-environment maximum speeds, a later
// copy that destroys itself, and the starting area stored from the equipped store item.

#include "Game/Run/tests/TweakablesTestSupport.h"
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Economy/tests/EconomyTestSupport.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Run/GameManager.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/PlayerFolders.h"

#include <filesystem>

#include <cmath>

namespace UITest
{
using TweakablesTests::ScreenWidth;
using TweakablesTests::TweakablesEnvironment;

// Each test gets the UI page world plus a tweakables environment, which resets the statics, the
// preferences and the screen width. MakeTweakables wakes a component, a Frame() after it runs its
// start, and RaiseRemoteSet plays the part of a processed download.
class TweakablesTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        // The base world comes first and goes last: the environment is built inside it and
        // released before it, so the statics are put back while the world still exists.
        UIPageTest::SetUp();
        m_Environment = std::make_unique<TweakablesEnvironment>();
    }
    void TearDown() override
    {
        // One test points this static at a manager of its own world; left set, it would dangle
        // into the next test.
        cGameManager::s_Instance = nullptr;
        m_Environment.reset();
        UIPageTest::TearDown();
    }

    // A tweakables component, woken; Frame() starts it.
    cTweakables* MakeTweakables(const char* name = "Tweakables") { return Add<cTweakables>(Made(name)); }

    // A remote set holding the text, raised under the CRC name.
    void RaiseRemoteSet(const char* crcName, const char* xml)
    {
        cRemoteData* set = Add<cRemoteData>(Made("Remote"));
        set->m_CRCName = Str(crcName);
        set->m_DownloadedXml = Managed::XmlDocumentNew();
        set->m_DownloadedXml->LoadXml(Str(xml));
        // The document is loaded before the event is raised, because handlers read the set while
        // Raise runs. The same name travels in the set and as the event's argument.
        cRemoteData::OnRemoteDataProcessed.Raise(set, Str(crcName));
    }

    std::unique_ptr<TweakablesEnvironment> m_Environment;
};

// The start squares the tweak length, 40 * 40 = 1600, and scales it by width / 750: 640 gives 1600
// * 640 / 750 = 1365.33, 750 gives 1600 and 1536 gives 3276.8.
TEST_F(TweakablesTest, TheSwipeThresholdIsTheSquaredLengthScaledByTheScreenWidthAlsoAfterARemoteUpdate)
{
    const struct
    {
        int32_t width;
        float threshold;
    } cases[] = {{640, 1365.3334f}, {750, 1600.0f}, {1536, 3276.8f}};
    for (const auto& c : cases)
    {
        // The passes share one fixture, so the created flag and the event's handlers must be
        // cleared here; otherwise the second component would count as a later copy and destroy
        // itself.
        TweakablesEnvironment::ResetStatics();
        ScreenWidth() = c.width;
        cTweakables* tweakables = MakeTweakables();
        EXPECT_EQ(tweakables->tweakMinimalSwipeLength, 40.0f);
        EXPECT_EQ(cTweakables::GetMinimalSwipeLength(), 40.0f) << "the default before the start";
        Frame();
        EXPECT_NEAR(cTweakables::GetMinimalSwipeLength(), c.threshold, 1e-3f) << c.width;
        // A remote update applies the same factor (it once fell back to the plain 1600).
        RaiseRemoteSet("tweakables", "<tweakables><startSpeed>15</startSpeed></tweakables>");
        // The default is 16, so 15 proves the update was applied before the threshold is checked
        // again.
        EXPECT_EQ(cTweakables::m_fRunnerStartSpeed, 15.0f);
        EXPECT_NEAR(cTweakables::GetMinimalSwipeLength(), c.threshold, 1e-3f) << c.width << " after an update";
        DestroyObjectChecked(FindObjectInMemory(tweakables->get_gameObject()->GetInstanceID()), false);
    }
}

// Three kinds of outcome are checked: a set under another name is ignored, named elements replace
// their statics and table entries, and elements left out keep the value from the start.
TEST_F(TweakablesTest, TheRemoteSetOverridesWhatItNamesAndNothingElse)
{
    cTweakables* tweakables = MakeTweakables();
    Frame();
    // Kept for the last line: ResetStatics refills the speed table but not the prize table, so the
    // changed entry is put back by hand.
    const float airdrops = (*cTweakables::m_MysteryBoxPrizePercentages)[PRIZE_AIRDROPS];
    EXPECT_EQ(airdrops, 5.75f);
    EXPECT_EQ((*cTweakables::m_MysteryBoxPrizePercentages)[PRIZE_STANDARD_DRONE], 15.0f);

    // Another set's name: nothing changes, even with the same elements.
    RaiseRemoteSet("missions", "<tweakables><scoreForRedGems>99</scoreForRedGems><startSpeed>3</startSpeed></tweakables>");
    EXPECT_EQ(cTweakables::m_RedGemsScore, 60);
    EXPECT_EQ(cTweakables::m_fRunnerStartSpeed, 16.0f);

    RaiseRemoteSet("tweakables", "<tweakables>"
                                 "<scoreForWhiteGems>25</scoreForWhiteGems><gemsPerBlueGem>4</gemsPerBlueGem>"
                                 "<levelForRedGems>7</levelForRedGems><maxSpeed>30.5</maxSpeed>"
                                 "<acceleration>0.25</acceleration><freeContinue>True</freeContinue>"
                                 "<pickupSpawnDistance>oops</pickupSpawnDistance>"
                                 "<mysteryBoxMaxSpawnedRunWait>2</mysteryBoxMaxSpawnedRunWait>"
                                 "<PRIZE_AIRDROPS>9.5</PRIZE_AIRDROPS><SNOW_1_MAX_SPEED>33</SNOW_1_MAX_SPEED>"
                                 "</tweakables>");
    EXPECT_EQ(cTweakables::m_WhiteGemsScore, 25);
    EXPECT_EQ(cTweakables::m_GemsPerBlueGem, 4);
    EXPECT_EQ(cTweakables::m_RedGemsScore, 60) << "no scoreForRedGems element: kept";
    EXPECT_EQ(cTweakables::m_BlueGemsScore, 40);
    EXPECT_EQ(cTweakables::m_DifficultyLevelForRedGems, 7);
    EXPECT_EQ(cTweakables::m_DifficultyLevelForBlueGems, 5);
    EXPECT_EQ(cTweakables::m_fRunnerMaximumSpeed, 30.5f);
    EXPECT_EQ(cTweakables::m_fRunnerAcceleration, 0.25f);
    EXPECT_TRUE(cTweakables::m_FreeContinueAvailable);
    EXPECT_EQ(cTweakables::m_PickupSpawnDistance, 0) << "text that is no number gives 0";
    EXPECT_EQ(cTweakables::m_MysteryBoxSpawnedRunWait, 2);
    EXPECT_EQ(cTweakables::m_MysteryBoxCollectedRunWait, 3);
    EXPECT_EQ((*cTweakables::m_MysteryBoxPrizePercentages)[PRIZE_AIRDROPS], 9.5f);
    EXPECT_EQ((*cTweakables::m_MaximumSpeedPerEnvironment)[static_cast<int>(eSpeedPerEnvironment::SNOW_1_MAX_SPEED)], 33.0f);
    EXPECT_EQ((*cTweakables::m_MaximumSpeedPerEnvironment)[0], 0.0f);
    EXPECT_EQ(tweakables->tweakPickupSpwanDistance, 0) << "the instance value takes the update too";
    (*cTweakables::m_MysteryBoxPrizePercentages)[PRIZE_AIRDROPS] = airdrops;
}

// Start speed 16 against maximum 12: the start lowers the speed to 12 in the static and in the
// component's own field, and leaves the maximum alone.
TEST_F(TweakablesTest, AMaximumBelowTheStartSpeedStartsAtTheMaximum)
{
    cTweakables* tweakables = MakeTweakables();
    tweakables->tweakRunnerMaximumSpeed = 12.0f;
    tweakables->tweakStartSpeed = 16.0f;
    Frame();
    EXPECT_EQ(cTweakables::GetRunnerStartSpeed(), 12.0f);
    EXPECT_EQ(tweakables->tweakStartSpeed, 12.0f);
    EXPECT_EQ(cTweakables::m_fRunnerMaximumSpeed, 12.0f);
}

// The counter indexes the table: entries hold 20 to 25, so counter 2 gives 22 and 5 gives 25. At 6
// the table has ended, and the general maximum of 35 applies, as it does for 9.
TEST_F(TweakablesTest, TheMaximumSpeedFollowsTheEnvironmentCounterUntilTheTableEnds)
{
    // On an inactive object: only the instance is needed, not the game manager's Awake (which
    // needs the time manager this world lacks).
    ::GameObject& holder = Made("Game");
    holder.Deactivate();
    cGameManager* game = Add<cGameManager>(holder);
    cGameManager::s_Instance = game;
    cTweakables* tweakables = MakeTweakables();
    for (int32_t i = 0; i < kSpeedPerEnvironmentCount; ++i)
        (*tweakables->tweakMaximumSpeedPerEnvironment)[i] = 20.0f + static_cast<float>(i);
    tweakables->tweakRunnerMaximumSpeed = 35.0f;
    Frame();
    for (const auto& [counter, speed] : std::vector<std::pair<int32_t, float>>{{0, 20.0f}, {2, 22.0f}, {5, 25.0f}, {6, 35.0f}, {9, 35.0f}})
    {
        game->m_EnvironmentPerRun = counter;
        EXPECT_EQ(cTweakables::GetMaximumSpeed(), speed) << counter;
    }
    // A negative counter does not fall back to 35; it raises a managed exception.
    game->m_EnvironmentPerRun = -1;
    EXPECT_THROW(cTweakables::GetMaximumSpeed(), Managed::ManagedException);
}

TEST_F(TweakablesTest, ALaterCopyDestroysItselfAndChangesNothing)
{
    EXPECT_FALSE(OrvexEngine::PlayerPrefs::HasKey(Str("backup_starting_area")));
    MakeTweakables();
    // StartingArea() answers -1 for a missing key, so 0 here means the wake really wrote it,
    // before any Frame().
    EXPECT_EQ(TweakablesEnvironment::StartingArea(), 0) << "the first wake stores the jungle";
    // Snow is stored as 2, which differs from the jungle's 0, so a second wake that wrote the area
    // again would be seen.
    cTweakables::SetStartingArea(eEnvironment::SNOW);
    Frame();
    ::GameObject& later = Made("Tweakables 2");
    // Inactive first, so the fields below can be set before Activate() lets the component wake.
    later.Deactivate();
    cTweakables* second = Add<cTweakables>(later);
    second->tweakStartSpeed = 3.0f;
    second->tweakMinimalSwipeLength = 10.0f;
    const int32_t laterId = later.GetInstanceID();
    later.Activate();
    Frame();
    EXPECT_EQ(FindObjectInMemory(laterId), nullptr);
    EXPECT_EQ(cTweakables::m_fRunnerStartSpeed, 16.0f);
    // The copy's 10 would have given 10 * 10 = 100 at this width.
    EXPECT_EQ(cTweakables::GetMinimalSwipeLength(), 1600.0f);
    EXPECT_EQ(TweakablesEnvironment::StartingArea(), 2) << "the stored area stays";
    EXPECT_EQ(cRemoteData::OnRemoteDataProcessed.HandlerCount(), 1u);
}
} // namespace UITest

namespace KestroKit
{
using TweakablesTests::TweakablesEnvironment;

// The same environment on top of a running store, for the tests in which the equipped goods decide
// the stored starting area. The stored values are 0 for the jungle, 1 for the town and 2 for snow.
class TweakablesStartingAreaTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        StartQuilStore();
        m_Environment = std::make_unique<TweakablesEnvironment>();
        m_Manager = MakeStoreManager("Store manager");
        m_Manager->m_KestroInitialised = true; // the started store the test made
    }
    void TearDown() override
    {
        m_Environment.reset();
        EconomyTest::TearDown();
    }

    std::unique_ptr<TweakablesEnvironment> m_Environment;
    Quillon::cQuilStoreManager* m_Manager = nullptr;
};

// Snow (2) is the marker that must survive while nothing can be answered or nothing is equipped;
// the town (1) replaces it once its good is equipped and the store is ready.
TEST_F(TweakablesStartingAreaTest, TheFirstEquippedStartingAreaIsStoredAndNoneLeavesTheValue)
{
    StoreInventory::GiveItem("Starting_Area_Town", 1);
    StoreInventory::EquipVirtualGood("Starting_Area_Town");
    Step();
    cTweakables::SetStartingArea(eEnvironment::SNOW);
    // Before the store has started it cannot answer for its goods: nothing changes, nothing raises.
    m_Manager->m_KestroInitialised = false;
    // The town is equipped at this point, so an update that ignored the flag would store 1 instead
    // of leaving 2.
    EXPECT_NO_THROW(cTweakables::UpdateStartingAreas());
    EXPECT_EQ(TweakablesEnvironment::StartingArea(), 2);
    m_Manager->m_KestroInitialised = true;
    StoreInventory::UnEquipVirtualGood("Starting_Area_Town");
    Step();

    cTweakables::UpdateStartingAreas();
    EXPECT_EQ(TweakablesEnvironment::StartingArea(), 2) << "nothing equipped: unchanged";

    StoreInventory::GiveItem("Starting_Area_Town", 1);
    StoreInventory::EquipVirtualGood("Starting_Area_Town");
    Step();
    ASSERT_TRUE(m_Manager->IsEquipped(S("Starting_Area_Town")));
    cTweakables::UpdateStartingAreas();
    EXPECT_EQ(TweakablesEnvironment::StartingArea(), 1);
}

// Saving the player's record is what refreshes the stored area.
TEST_F(TweakablesStartingAreaTest, SavingThePlayersRecordStoresTheEquippedArea)
{
    char pattern[] = "/tmp/orvex-tweakables-saves-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    SetPlatformFolderRoot(root);
    CreateFileSystemRegistry();
    cSaveDataComponent_Player::s_Instance = nullptr;
    auto* player = static_cast<cSaveDataComponent_Player*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Player>()));
    // The handle keeps the hand-made object from being collected until it is freed at the end,
    // whatever else refers to it.
    const Managed::GCHandle handle = Managed::GCHandleNew(player);
    player->m_SaveKey = S("player");
    player->Awake();
    cTweakables::SetStartingArea(eEnvironment::SNOW);

    StoreInventory::GiveItem("Starting_Area_Town", 1);
    StoreInventory::EquipVirtualGood("Starting_Area_Town");
    Step();
    EXPECT_TRUE(player->SaveFile(S("tweakables_player.qvg")));
    EXPECT_EQ(TweakablesEnvironment::StartingArea(), 1);

    // Cleared before the handle is freed, so the static does not keep pointing at an object that
    // may be collected.
    cSaveDataComponent_Player::s_Instance = nullptr;
    Managed::GCHandleFree(handle);
    DestroyFileSystemRegistry();
    std::filesystem::remove_all(root);
}
} // namespace KestroKit
