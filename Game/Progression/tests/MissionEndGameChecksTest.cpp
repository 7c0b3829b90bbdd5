// The end-of-run checks over the game's catalogue: the statistics folded in, the steps in order
// (the missions see the raised all-time values, the achievements the completed missions), the
// run's analytics event, and the mission screens' store cells (the skip items, their purchase
// and the suggested skip).

#include "Game/Economy/tests/EconomyTestSupport.h"
#include "Game/Progression/tests/MissionScreensTestSupport.h"

#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/MissionEndGameChecks.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/tests/GameCenterTestSupport.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/PopupSuggestedPurchaseMission.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <optional>
#include <utility>

namespace
{
using MissionScreensTests::MakeMissionManager;
using MissionScreensTests::MissionXml;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Builds its own world on the economy fixture instead of the daily one: a started store,
// statistics, player record, achievements, game manager and analytics log. Mission, character,
// mystery box and social managers are left to the tests that need them, but TearDown clears their
// statics for all tests. Objects are rooted through m_Made, which MakeMissionManager also
// receives.
class MissionEndGameChecksTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        StartQuilStore();
        m_Store = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        m_Stats = UseStats();
        m_Player = New<cSaveDataComponent_Player>();
        // Cleared before Awake is called by hand, so that an instance left from an earlier test is
        // not met there.
        cSaveDataComponent_Player::s_Instance = nullptr;
        m_Player->Awake();
        m_Achievements = New<cAchievementManager>();
        cAchievementManager::m_sInstance = nullptr;
        m_Achievements->Awake();
        m_Game = New<cGameManager>();
        cGameManager::s_Instance = m_Game;
        cAnalyticsManager::s_Instance = New<cAnalyticsManager>();
        // The log is static and outlives a test, so it is emptied here as well as in TearDown.
        cAnalyticsManager::LoggedEvents().clear();
        m_Checks = New<cMissionEndGameChecks>();
    }
    void TearDown() override
    {
        cMissionManager::m_sInstance = nullptr;
        cMissionManager::OnMissionsChanged.Clear();
        cSaveDataComponent_Player::s_Instance = nullptr;
        cAchievementManager::m_sInstance = nullptr;
        cGameManager::s_Instance = nullptr;
        cAnalyticsManager::s_Instance = nullptr;
        cAnalyticsManager::LoggedEvents().clear();
        cGameCenterManager::s_Instance = nullptr;
        cSocialPlayerManager::s_Instance = nullptr;
        cCharacterManager::s_Instance = nullptr;
        cMysteryBoxManager::s_Instance = nullptr;
        // Freed after the statics are null and before the base TearDown, while the runtime that
        // issued the handles is still up.
        for (Managed::GCHandle handle : m_Made)
            Managed::GCHandleFree(handle);
        EconomyTest::TearDown();
    }

    template <typename T>
    T* New()
    {
        // Constructs without a game object, so callers run Awake themselves where they need it.
        // The handle keeps the object alive until TearDown.
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        m_Made.push_back(Managed::GCHandleNew(object));
        return object;
    }

    float Progress(eAchievements achievement)
    {
        // Progress is a percentage, 100 meaning achieved, and the enum value is the index.
        return (*m_Achievements->GetSaveData()->m_AchievementProgressData)[achievement];
    }
    int Balance(const char* itemId) { return m_Store->GetItemBalance(S(itemId)); }
    int Stat(eIntStats stat, eStatPeriod period) { return m_Stats->GetIntStat(stat, period); }

    const cAnalyticsManager::sLoggedEvent* Logged(const char* name)
    {
        // Returns the first event of that name, or null. The pointer leads into the log itself, so
        // it must not be used after LoggedEvents is cleared.
        for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
            if (event.m_Name == name)
                return &event;
        return nullptr;
    }
    static std::string Value(const cAnalyticsManager::sLoggedEvent* event, const char* key)
    {
        // The event must not be null, which is why callers assert first. An absent key gives a
        // visible marker, so a comparison fails with a readable message.
        for (const auto& [k, v] : event->m_Pairs)
            if (k == key)
                return v;
        return "<missing>";
    }

    // Connected to the device's game service and to Facebook as asked.
    void Connect(bool native, bool facebook)
    {
        // emplace destroys the earlier recorder before building the next, so the results test can
        // connect anew for each case.
        m_GameCenterPlugin.emplace(native);
        auto* gameCenter = New<cGameCenterManager>();
        cGameCenterManager::s_Instance = gameCenter;
        auto* social = New<cSocialPlayerManager>();
        // A new player starts without the Facebook account, so nothing from the previous case
        // carries over.
        social->m_Me = New<cSocialPlayer>();
        if (facebook)
            social->m_Me->AddSocialAccount(SOCIAL_FACEBOOK, S("fb-1"), S("Ada"), S("L"));
        cSocialPlayerManager::s_Instance = social;
    }

    Quillon::cQuilStoreManager* m_Store = nullptr;
    // Empty until Connect is called; tests without a game service never create the recorder.
    std::optional<GameCenterTests::ScopedRecordingGameCenter> m_GameCenterPlugin;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cSaveDataComponent_Player* m_Player = nullptr;
    cAchievementManager* m_Achievements = nullptr;
    cGameManager* m_Game = nullptr;
    cMissionEndGameChecks* m_Checks = nullptr;
    std::vector<Managed::GCHandle> m_Made;
};
} // namespace

TEST_F(MissionEndGameChecksTest, RunStatisticsFoldIntoAllTimeValuesAndHighScores)
{
    // Three different values per statistic make the outcome readable: 103 means summed, 100
    // untouched, and a mission value other than 0 means it was not cleared.
    for (int stat = 0; stat < INTSTAT_COUNT; ++stat)
    {
        m_Stats->SetStat(static_cast<eIntStats>(stat), STATPERIOD_ALL_TIME, 100);
        m_Stats->SetStat(static_cast<eIntStats>(stat), STATPERIOD_CURRENT_GAME, 3);
        m_Stats->SetStat(static_cast<eIntStats>(stat), STATPERIOD_MISSION_STATS, 7);
    }
    // These override the uniform values. The run's 12 jumps are also the candidate for the jump
    // high score, which starts at 5 for all time and 20 for the current game.
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 12);
    m_Stats->SetStat(INTSTAT_HIGH_JUMP, STATPERIOD_ALL_TIME, 5);
    m_Stats->SetStat(INTSTAT_HIGH_JUMP, STATPERIOD_CURRENT_GAME, 20);
    m_Stats->SetStat(INTSTAT_HIGH_TIME_SLIDING, STATPERIOD_CURRENT_GAME, 250);
    // Sums first show in the jumps, 100 + 12 = 112. The all-time high jump rises from 5 to 12, the
    // run's jump count, and not to the 20 stored as the current high. Sliding time takes the
    // larger of 100 and 250.
    m_Checks->EndGameStatsUpdate();

    EXPECT_EQ(Stat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 112);
    EXPECT_EQ(Stat(INTSTAT_HIGH_JUMP, STATPERIOD_ALL_TIME), 12) << "raised where lower";
    EXPECT_EQ(Stat(INTSTAT_HIGH_JUMP, STATPERIOD_CURRENT_GAME), 20) << "kept where higher";
    EXPECT_EQ(Stat(INTSTAT_HIGH_TIME_SLIDING, STATPERIOD_ALL_TIME), 250);
    // Exactly the 106 summed statistics grew by their run value; the left-out ones did not.
    int grown = 0;
    // Counting the statistics that read 103 catches one added to or dropped from the sum without
    // listing them all. Jumps are summed too but read 112, hence the one subtracted below.
    for (int stat = 0; stat < INTSTAT_COUNT; ++stat)
        grown += Stat(static_cast<eIntStats>(stat), STATPERIOD_ALL_TIME) == 103 ? 1 : 0;
    EXPECT_EQ(grown, 106 - 1) << "all but the jumps (12) grew by 3";
    for (eIntStats leftOut : {INTSTAT_DEATHS_BY_SMOOSH, INTSTAT_AIRDROPS_USED, INTSTAT_GEMS_SPENT, INTSTAT_VISIT_STORE_PAGE_GADGETS,
                              INTSTAT_RUNS_STARTED, INTSTAT_CHARACTER_USED_BRISKO_GOLD, INTSTAT_TOTAL_TIME_PLAYED})
        EXPECT_EQ(Stat(leftOut, STATPERIOD_ALL_TIME), 100) << leftOut;
    // The mission period is cleared for every statistic, including those left out of the sum.
    for (int stat = 0; stat < INTSTAT_COUNT; ++stat)
        EXPECT_EQ(Stat(static_cast<eIntStats>(stat), STATPERIOD_MISSION_STATS), 0) << stat;
}

// The two cases sit on either side of the boundary: a run of 99 earns one achievement and 100 the
// other, never both.
TEST_F(MissionEndGameChecksTest, RunDistanceMarksItsAchievement)
{
    struct Case
    {
        int distance;
        eAchievements marked;
        eAchievements unmarked;
    };
    for (const Case& c : {Case{99, ACHIEVEMENT_OOOOH_BETTY, ACHIEVEMENT_WARM_UP}, Case{100, ACHIEVEMENT_WARM_UP, ACHIEVEMENT_OOOOH_BETTY}})
    {
        // Dropping the save data and waking the manager again gives each case fresh progress.
        // Otherwise the mark from the 99 case would still stand in the 100 case.
        m_Achievements->m_SaveData = nullptr;
        cAchievementManager::m_sInstance = nullptr;
        m_Achievements->Awake();
        m_Stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, c.distance);
        // Ten miles are about 16093.4 metres, so 8046 gives roughly 49.996 percent, inside the
        // 0.01 tolerance around 50.
        m_Stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_ALL_TIME, 8046);
        m_Checks->EndGameAchievementsUpdate();
        EXPECT_EQ(Progress(c.marked), 100.0f) << c.distance;
        EXPECT_EQ(Progress(c.unmarked), 0.0f) << c.distance;
        EXPECT_NEAR(Progress(ACHIEVEMENT_WORK_OUT), 50.0f, 0.01f) << "half of 10 miles";
        EXPECT_EQ(Progress(ACHIEVEMENT_MISSION_BRIEFING), 100.0f);
        // No missions: the share of completed missions is left alone rather than 0 / 0.
        EXPECT_EQ(Progress(ACHIEVEMENT_TOP_AGENT), 0.0f);
    }
}

TEST_F(MissionEndGameChecksTest, PauseExitRunsItsStepsInOrder)
{
    // Counted from the all-time jumps: complete only once this run's 12 are folded in.
    cMissionManager* missions = MakeMissionManager(
        MissionXml(1, 1, "MISSION_EVENT_JUMP", 40, "<ResetCountBetweenGames>false</ResetCountBetweenGames><CountWhenInactive>true</CountWhenInactive>") +
            MissionXml(2, 1, "MISSION_EVENT_SLIDE", 5),
        m_Made);
    auto* boxes = New<cMysteryBoxManager>();
    cMysteryBoxManager::s_Instance = boxes;
    // Queued before the exit, so the test can see PauseExit hand the box over: one in the store
    // balance and one in the all-time count.
    boxes->AddDelayedMysteryBox();
    // 30 is short of the mission's 40, and 30 + 12 = 42 passes it. The mission can complete only
    // if the statistics are folded in before the missions are updated.
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_ALL_TIME, 30);
    m_Stats->SetStat(INTSTAT_JUMP, STATPERIOD_CURRENT_GAME, 12);
    m_Stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, 250);
    cMission* jumps = missions->GetMissionFromID(1);
    ASSERT_NE(jumps, nullptr);
    // Checks the starting point: with the 12 jumps still in the current run, an update does not
    // complete the mission.
    missions->UpdateMissions();
    ASSERT_FALSE(jumps->IsComplete());

    m_Checks->PauseExit();
    // Results are read after one more frame, so the test does not depend on which of them appear
    // within the call itself.
    Step();
    EXPECT_EQ(Stat(INTSTAT_JUMP, STATPERIOD_ALL_TIME), 42);
    EXPECT_TRUE(jumps->IsComplete()) << "the missions read the raised all-time value";
    EXPECT_FALSE(missions->GetMissionFromID(2)->IsComplete());
    // One of two missions is complete, 1 / 2 = 50 percent. Had the achievements been updated
    // before the missions, the share would be 0.
    EXPECT_EQ(Progress(ACHIEVEMENT_TOP_AGENT), 50.0f) << "the achievements see the completed mission";
    EXPECT_EQ(Progress(ACHIEVEMENT_WARM_UP), 100.0f);
    EXPECT_EQ(Balance("Mystery_Box"), 1);
    EXPECT_EQ(Stat(INTSTAT_MYSTERYBOXES_PICKED_UP, STATPERIOD_ALL_TIME), 1);
    EXPECT_EQ(boxes->m_fShowPopupDelay, 0.5f);
    const cAnalyticsManager::sLoggedEvent* completed = Logged("Missions");
    ASSERT_NE(completed, nullptr);
    EXPECT_EQ(Value(completed, "Type"), "Completed");
}

TEST_F(MissionEndGameChecksTest, ResultsEventReportsTheRun)
{
    cCharacterManager* characters = New<cCharacterManager>();
    cCharacterManager::s_Instance = characters;
    // One slot per character, with just the equipped one filled. The item id is "Character_Rezur",
    // while the event is expected to carry "Rezur".
    auto* ids = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, CHARACTER_COUNT));
    (*ids)[AgentRezur] = S("Character_Rezur");
    characters->m_CharacterItemIDs = ids;
    m_Player->GetSaveData()->SetEquippedCharacter(AgentRezur);
    m_Player->GetSaveData()->SetScoreMultiplier(2.0f);
    m_Stats->SetStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME, 321);
    m_Stats->SetStat(INTSTAT_CONTINUES_USED, STATPERIOD_CURRENT_GAME, 3);
    m_Stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, 1200);
    // Free continues are those used less those paid for: 3 - 1 = 2. The statistic and the game
    // manager both hold 3, so the two sources agree.
    m_Game->m_ContinueUsed = 3;
    m_Game->m_PaidContinuesUsed = 1;

    struct Case
    {
        bool native, facebook, music, sound;
        const char* social;
        const char* audio;
    };
    // The four rows cover each pairing of device service and Facebook, and each pairing of music
    // and sound. Audio is "OFF" only when both are off; either one alone still reports "ON".
    const Case cases[] = {
        {false, false, true, true, "None", "ON"},
        {true, false, false, true, "Native", "ON"},
        {false, true, true, false, "FB", "ON"},
        {true, true, false, false, "Native+FB", "OFF"},
    };
    for (const Case& c : cases)
    {
        Connect(c.native, c.facebook);
        m_Game->m_bMusicEnabled = c.music;
        m_Game->m_bSoundEnabled = c.sound;
        // Logged returns the first match, so without this the second case would read the first
        // case's event.
        cAnalyticsManager::LoggedEvents().clear();
        m_Checks->EndGameAnalytics();
        const cAnalyticsManager::sLoggedEvent* results = Logged("Results");
        ASSERT_NE(results, nullptr) << c.social;
        EXPECT_TRUE(results->m_HasAmount);
        // The amount is the number of gems collected in the run.
        EXPECT_EQ(results->m_Amount, 321.0);
        // Whole lists are compared, so the order of the pairs counts as well as their values.
        // Distance and multiplier are taken from the same getters instead of fixed text, which
        // leaves their formatting to other tests.
        const Pairs expected = {
            {"Agent Used", "Rezur"},
            {"Continues Used", "3"},
            {"Free Continues Used", "2"},
            {"Gem Doubler", "NO"},
            {"Social Used", c.social},
            {"Distance", T(m_Stats->GetDistanceRunCategory())},
            {"Audio", c.audio},
            {"Multiplier", Managed::FormatSingle(m_Player->GetSaveData()->GetScoreMultiplier(true))},
        };
        EXPECT_EQ(results->m_Pairs, expected) << c.social;
    }
}

// ---- the mission screens' store cells

TEST_F(MissionEndGameChecksTest, SkipItemFallsBackToAGroupTheCatalogueHas)
{
    MakeMissionManager(MissionXml(1, 1, "MISSION_EVENT_JUMP", 10), m_Made);
    auto* screen = Make<cMissionScreen>("Screen");
    auto* item = Make<cMissionItem>("Item");
    // Without a screen, or without a group, the cell is left as it is.
    item->SetGroup(4);
    EXPECT_EQ(item->m_KestroItemID, nullptr);
    item->m_MissionScreen = screen;
    // Now the screen is there, and group 0 stands for no group.
    item->SetGroup(0);
    EXPECT_EQ(item->m_KestroItemID, nullptr);

    // The catalogue has skips for groups 1 to 65 only: the nearest lower group first.
    item->SetGroup(70);
    EXPECT_EQ(T(item->m_KestroItemID), "Mission_Skip_065");
    EXPECT_EQ(screen->m_HighestWorkingKestroID, -1);
    // A group with its own skip is used directly and remembered on the screen, where a later
    // fallback can find it.
    item->SetGroup(7);
    EXPECT_EQ(T(item->m_KestroItemID), "Mission_Skip_007");
    EXPECT_EQ(screen->m_HighestWorkingKestroID, 7);
    // Then the highest group seen to work.
    item->SetGroup(70);
    EXPECT_EQ(T(item->m_KestroItemID), "Mission_Skip_007");
    // Group 3 works too but is lower than 7, so the remembered value does not drop.
    item->SetGroup(3);
    EXPECT_EQ(screen->m_HighestWorkingKestroID, 7);
}

TEST_F(MissionEndGameChecksTest, BoughtSkipCompletesTheMissionAsPurchasedAtItsCost)
{
    cMissionManager* missions = MakeMissionManager(MissionXml(5, 1, "MISSION_EVENT_JUMP", 10), m_Made);
    auto* screen = Make<cMissionScreen>("Screen");
    auto* item = Make<cMissionItem>("Item");
    item->m_MissionScreen = screen;
    item->SetMissionID(5);
    item->SetState(MISSIONITEM_STATE_ACTIVE);
    // The cell's group picks the skip item and so the price. It is set apart from the mission's
    // own definition, which passes 1.
    item->SetGroup(12);
    cAnalyticsManager::LoggedEvents().clear();

    // The success callback is called directly, with no purchase made through the store, so the
    // test covers just what follows a purchase.
    item->OnPurchaseSuccess();
    EXPECT_TRUE(missions->GetMissionFromID(5)->IsComplete());
    EXPECT_EQ(item->m_State, MISSIONITEM_STATE_COMPLETE);
    const cAnalyticsManager::sLoggedEvent* bought = Logged("Missions");
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->m_Amount, 2800.0) << "the price of Mission_Skip_012";
    EXPECT_EQ(Value(bought, "Type"), "Purchased");
    // Complete already: a second purchase report buys nothing more.
    cAnalyticsManager::LoggedEvents().clear();
    // The log was emptied just above, so a null result means that the completed mission was not
    // reported a second time.
    item->BuyMissionUnlock();
    EXPECT_EQ(Logged("Missions"), nullptr);
}

TEST_F(MissionEndGameChecksTest, SuggestedSkipCompletesTheMissionAndReportsThePurchase)
{
    cMissionManager* missions =
        MakeMissionManager(MissionXml(1, 1, "MISSION_EVENT_JUMP", 10) + MissionXml(2, 1, "MISSION_EVENT_SLIDE", 10) +
                               MissionXml(9, 3, "MISSION_EVENT_GEMS", 10),
                           m_Made);
    auto* popup = Make<cPopupSuggestedPurchase_Mission>("Suggested popup");
    // Popup and item both name mission 2, and the item is linked to the popup so that it can close
    // it after the purchase.
    popup->m_MissionID = 2;
    auto* item = Make<cMissionSuggestedItem>("Suggested item");
    item->m_SuggestedMissionController = popup;
    // Mission 2 leads to skip 001, so the number in the item id is not the mission's id.
    item->ChangeMissionID(2);
    EXPECT_EQ(T(item->m_KestroItemID), "Mission_Skip_001");
    // A mission outside the slots changes nothing but the id.
    item->ChangeMissionID(9);
    EXPECT_EQ(T(item->m_KestroItemID), "Mission_Skip_001");
    // Set back to 2 because the purchase below acts on the cell's current mission.
    item->ChangeMissionID(2);
    cAnalyticsManager::LoggedEvents().clear();

    item->OnPurchaseSuccess();
    EXPECT_TRUE(missions->GetMissionFromID(2)->IsComplete());
    // Mission 1 shares the second argument, 1, with mission 2, so this shows that the skip
    // completes a single mission and not its neighbours.
    EXPECT_FALSE(missions->GetMissionFromID(1)->IsComplete());
    const cAnalyticsManager::sLoggedEvent* suggested = Logged("Suggested Purchase");
    ASSERT_NE(suggested, nullptr);
    // Unlike the mission screen's purchase, this event carries no amount; the mission's id is
    // reported in the "Purchased" text instead.
    EXPECT_FALSE(suggested->m_HasAmount);
    const Pairs expected = {{"Type", "Mission Skip"}, {"Purchased", "Mission - 2"}, {"Time", T(m_Stats->GetTimePlayedCategory())}};
    EXPECT_EQ(suggested->m_Pairs, expected);
    EXPECT_EQ(popup->m_PopupState, POPUP_CLOSING);
}
