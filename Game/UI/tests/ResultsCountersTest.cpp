// The results page's counters and steps in a test scene with the run's managers: a number counts
// up and settles with its sound, the score is submitted and a beaten high score celebrated, the
// post-run prompts run in order with the buttons off until then, a resume locks the buttons, and
// the run's gems are credited after their delay unless the count is implausible.
#include "Game/UI/tests/PopupTestSupport.h"
#include "Platform/TextComponents/TextComponents.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Social/ShareAction.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/UI/InGameMultiplierDisplay.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/UiLibrary/UI/Button.h"

namespace UITest
{
// Puts a run's services on top of the popup world: a statistics component, a social manager with a
// player of its own and an analytics manager, reached through their static instance pointers. A
// test writes the run's values first, then activates a display or page and steps frames of 1/30 s,
// reading the result from the texts, the buttons, the audio manager's records and the prompt log.
class ResultsCountersTest : public PopupTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it makes the clock, the popup canvas and the game
        // and audio managers that the tests below read through m_Game and m_Audio.
        PopupTest::SetUp();
        // The texts, bars and buttons are the UI library's and the text kit's.
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(),
                                        {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        // Clears what an earlier test may have left before this test installs its own instances;
        // run any later, it would wipe the pointers set below.
        ResetResultsStatics();
        m_Stats = static_cast<cSaveDataComponent_Stats*>(Managed::ObjectNewConstructed(Managed::ClassOf<cSaveDataComponent_Stats>()));
        // The statistics object is constructed directly and sits on no game object, so a handle
        // holds it until TearDown frees it.
        m_Handles.push_back(Managed::GCHandleNew(m_Stats));
        m_Stats->set_SaveData(cSaveDataStats::New());
        cSaveDataComponent_Stats::s_Instance = m_Stats;
        ::GameObject& services = Made("Services");
        m_Social = Add<cSocialPlayerManager>(services);
        cSocialPlayerManager::s_Instance = m_Social;
        // Me carries the "Main" board of one week slot.
        m_Social->AddLeaderboardMode(Str("Main"), false, 1);
        m_Social->m_Me = cSocialPlayer::New(SOCIAL_SELF, Str("Me"), Str("Me"), Str("Me"), nullptr);
        cAnalyticsManager::s_Instance = Add<cAnalyticsManager>(services);
    }
    void TearDown() override
    {
        // The statics are cleared before the world goes, so that scripts disabled or destroyed
        // with it don't reach these managers, and again afterwards in case that teardown set one.
        // The handles are freed last, when no static cleared here still points at their objects.
        ResetResultsStatics();
        PopupTest::TearDown();
        ResetResultsStatics();
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
    }
    // Besides the instance pointers this empties the analytics events and the prompt log. Both
    // outlive a test, and leftover entries would break the exact comparisons and the emptiness
    // checks.
    static void ResetResultsStatics()
    {
        cSaveDataComponent_Stats::s_Instance = nullptr;
        cSocialPlayerManager::s_Instance = nullptr;
        cAnalyticsManager::s_Instance = nullptr;
        cAnalyticsManager::LoggedEvents().clear();
        Quillon::cQuilStoreManager::m_Instance = nullptr;
        cUnlockedItemManager::m_Instance = nullptr;
        cRateMeManager::s_Instance = nullptr;
        cLocalNotificationManager::s_Instance = nullptr;
        cSuggestedPurchaseManager::m_Instance = nullptr;
        cMysteryBoxManager::s_Instance = nullptr;
        PromptCallLog().clear();
    }

    // Writes the current game's period, the one the displays and the page are expected to read.
    // Call it before activating them, since the page submits its score on activation.
    void RunStat(eIntStats stat, int value) { m_Stats->SetStat(stat, STATPERIOD_CURRENT_GAME, value); }

    // A display on an inactive object with its text, enabled by the caller.
    cDisplayRunScore* MakeDisplay(eScoreType type, float timeToCount, float timeBeforeCountup, ::GameObject*& object)
    {
        // The object is deactivated before its components are added, so the type and times set
        // here are in place when the caller's Activate first enables the display.
        object = &Made("Score");
        object->Deactivate();
        m_LastText = Add<TMPro::TextMeshProUGUI>(*object);
        cDisplayRunScore* display = Add<cDisplayRunScore>(*object);
        display->m_ScoreType = type;
        display->m_TimeToCount = timeToCount;
        display->m_TimeBeforeCountup = timeBeforeCountup;
        return display;
    }
    // Reads the text of the display made last; m_LastText is null until MakeDisplay has run, and a
    // second display replaces the first here.
    std::string Shown() const { return Utf8(m_LastText->get_text()); }

    // The results page: three buttons, the score step (inactive until the caller activates it).
    cResultsUpdateScore* MakeResultsPage(::GameObject*& page)
    {
        page = &Made("Results_Results");
        // Inactive while it is wired: activation already switches the buttons off and submits the
        // score, so the button fields must be set by then.
        page->Deactivate();
        cResultsUpdateScore* results = Add<cResultsUpdateScore>(*page);
        results->m_HomeButton = Add<OrvexEngine::UI::Button>(Made("Home", page));
        results->m_RetryButton = Add<OrvexEngine::UI::Button>(Made("Retry", page));
        results->m_ShopButton = Add<OrvexEngine::UI::Button>(Made("Shop", page));
        // No field of the results step is set to the share action; it is just placed under the
        // page. The tests still expect activation to fill in its score and high-score flag.
        m_Share = Add<cShareAction>(Made("Share", page));
        return results;
    }
    // Returns the home button's state and expects the other two to match it. A false result
    // therefore means all three are off, and a mixed state fails the test whichever way the caller
    // checks.
    static bool ButtonsOn(cResultsUpdateScore* results)
    {
        const bool home = results->m_HomeButton->get_interactable();
        EXPECT_EQ(results->m_RetryButton->get_interactable(), home);
        EXPECT_EQ(results->m_ShopButton->get_interactable(), home);
        return home;
    }
    // Call this before activating the page, so the prompts find their managers when the delay
    // ends. The mystery box manager is also kept in m_Boxes, so that a test can read its popup
    // delay.
    void MakePromptManagers()
    {
        ::GameObject& prompts = Made("Prompts");
        Add<cRateMeRules_Brisko>(prompts);
        Add<cRateMeManager>(prompts);
        Add<cLocalNotificationManagerRules_Brisko>(prompts);
        Add<cLocalNotificationManager>(prompts);
        Add<cSuggestedPurchaseManager>(prompts);
        Add<cUnlockedItemManager>(prompts);
        m_Boxes = Add<cMysteryBoxManager>(prompts);
        cMysteryBoxManager::s_Instance = m_Boxes;
    }

    cSaveDataComponent_Stats* m_Stats = nullptr;
    cSocialPlayerManager* m_Social = nullptr;
    cMysteryBoxManager* m_Boxes = nullptr;
    cShareAction* m_Share = nullptr;
    TMPro::TextMeshProUGUI* m_LastText = nullptr;
    // Tests add handles for managed objects they construct themselves, such as the gems test's
    // store manager; TearDown frees them all.
    std::vector<Managed::GCHandle> m_Handles;
};

// A row fills in the source its type reads and leaves the others at zero; the test replaces the
// unused statistics with decoys.
struct sShownAtOnceCase
{
    const char* name;
    eScoreType type;
    int stat;        // the run statistic's value (score, gems)
    float distance;  // the run's metres
    int highscore;   // my high score on "Main"
    const char* shown;
};

class ResultsShownAtOnceTest : public ResultsCountersTest, public testing::WithParamInterface<sShownAtOnceCase>
{
};

TEST_P(ResultsShownAtOnceTest, WithoutACountTimeTheValueShowsAtOnceAndNoSoundPlays)
{
    const sShownAtOnceCase& c = GetParam();
    // A statistic that isn't under test gets 7 or 9 instead of zero, so a display reading the
    // wrong one shows a wrong number. For the score row the points are 12500 and the gems 9.
    RunStat(INTSTAT_POINTS_SCORED, c.type == SCORE ? c.stat : 7);
    RunStat(INTSTAT_GEMS_COLLECTED, c.type == GEMS ? c.stat : 9);
    m_Game->m_fDistancePerRun = c.distance;
    m_Social->GetMe()->SetHighscore(c.highscore, Str("Main"), 0, 0);
    ::GameObject* object = nullptr;
    // A count time of zero asks for the final value straight away, and the negative wait leaves no
    // pause before it.
    MakeDisplay(c.type, 0.0f, -1.0f, object);
    const int32_t soundsBefore = m_Audio->m_SoundsPlayed;
    object->Activate();
    Frame(); // the start's lookup and first frame
    EXPECT_EQ(Shown(), c.shown);
    // Ten more frames would reveal a late count or sound that the first frame hides.
    Frame(10);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, soundsBefore);
}

// The distance rows pin truncation, not rounding: 1234.9 gives "1,234m" and 0.99 gives "0m". The
// names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ResultsShownAtOnceTest,
                         testing::Values(sShownAtOnceCase{"Score", SCORE, 12500, 0.0f, 0, "12,500"},
                                         sShownAtOnceCase{"Gems", GEMS, 1234567, 0.0f, 0, "1,234,567"},
                                         sShownAtOnceCase{"Distance", DISTANCE, 0, 1234.9f, 0, "1,234m"},
                                         sShownAtOnceCase{"ShortDistance", DISTANCE, 0, 0.99f, 0, "0m"},
                                         sShownAtOnceCase{"HighScore", HIGH_SCORE, 0, 0.0f, 98765, "98,765"}),
                         [](const testing::TestParamInfo<sShownAtOnceCase>& info) { return std::string(info.param.name); });

TEST_F(ResultsCountersTest, ACountUpWaitsThenRisesFastFirstAndSettlesOnTheTargetWithItsSound)
{
    RunStat(INTSTAT_POINTS_SCORED, 12500);
    ::GameObject* object = nullptr;
    cDisplayRunScore* display = MakeDisplay(SCORE, 1.0f, 0.2f, object);
    object->Activate();
    Frame();
    EXPECT_EQ(Shown(), "0");
    const int32_t soundsBefore = m_Audio->m_SoundsPlayed;
    Frame(6); // 0.2 s wait (and one frame past it)
    EXPECT_EQ(Shown(), "0") << "still waiting";
    EXPECT_EQ(m_Audio->m_SoundsPlayed, soundsBefore);

    std::vector<int> values;
    // Forty frames are 1.33 s against a count time of 1 s. The bound makes a counter that never
    // settles fail the checks below instead of looping forever.
    for (int frame = 0; frame < 40 && display->m_Score != display->m_TargetScore; ++frame)
    {
        Frame();
        values.push_back(display->m_Score);
    }
    // Three values are the least that give two separate steps to compare below; with fewer, the
    // first and last step would be the same or the indices would run out of range.
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, soundsBefore + 1) << "the sound starts once, on the first counting frame";
    EXPECT_EQ(m_Audio->m_LastSound, UI_SCORE_COUNT_UP);
    EXPECT_TRUE(m_Audio->m_LastSoundAllowedDuplicates);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);
    // Compares the first recorded step with the last one, so a linear count, whose steps are about
    // equal, isn't enough.
    EXPECT_GT(values[1] - values[0], values[values.size() - 1] - values[values.size() - 2])
        << "the counter slows down towards the target";
    EXPECT_EQ(Shown(), "12,500");
    EXPECT_FALSE(display->m_bPlaySound);
    EXPECT_EQ(m_Audio->m_LastStoppedSound, UI_SCORE_COUNT_UP);
    // Frames past the target must neither move the number nor start the sound again.
    Frame(5);
    EXPECT_EQ(Shown(), "12,500");
    EXPECT_EQ(m_Audio->m_SoundsPlayed, soundsBefore + 1);
}

TEST_F(ResultsCountersTest, DisablingACounterMidCountStopsItsSound)
{
    RunStat(INTSTAT_GEMS_COLLECTED, 900);
    ::GameObject* object = nullptr;
    cDisplayRunScore* display = MakeDisplay(GEMS, 2.0f, -1.0f, object);
    object->Activate();
    // Three frames are 0.1 s of a 2 s count with no wait before it, so the counter is surely still
    // running when it is disabled.
    Frame(3);
    ASSERT_TRUE(display->m_bPlaySound);
    // Reset to a value other than the expected sound, so the check below can pass only if
    // deactivating the object stopped it.
    m_Audio->m_LastStoppedSound = -1;
    object->Deactivate();
    EXPECT_FALSE(display->m_bPlaySound);
    EXPECT_EQ(m_Audio->m_LastStoppedSound, UI_SCORE_COUNT_UP);
}

TEST_F(ResultsCountersTest, AFirstRunNeverShowsTheHighScorePopupYetItsScoreBecomesTheHighScore)
{
    MakePromptManagers();
    RunStat(INTSTAT_POINTS_SCORED, 4321);
    ::GameObject* page = nullptr;
    cResultsUpdateScore* results = MakeResultsPage(page);
    page->Activate();
    EXPECT_FALSE(ButtonsOn(results));
    EXPECT_FALSE(results->m_NeedToShowHighscorePopup);
    EXPECT_TRUE(results->m_JustProcessPopupsEtc);
    // Checked before any frame has run: the score is submitted during activation, not after the
    // popup delay.
    EXPECT_EQ(m_Social->GetMe()->GetHighscore(Str("Main")), 4321);
    EXPECT_FALSE(m_Share->m_ShareHighscore);
    EXPECT_EQ(Utf8(m_Share->m_ScoreToShare), "4,321");

    // The page keeps its default delay here. 44 frames end at 1.4667 s and two more at 1.5333 s,
    // so the prompts and the buttons must both come in that gap.
    Frame(44); // 1.4667 s
    EXPECT_FALSE(ButtonsOn(results));
    EXPECT_TRUE(PromptCallLog().empty());
    Frame(2);
    EXPECT_TRUE(ButtonsOn(results));
    const std::vector<std::string> expected = {"RateMe IncrementRuns",
                                               "RateMe AddNewScore",
                                               "ShowRateMePopup",
                                               "LocalNotification IncrementRuns",
                                               "LocalNotification AddNewScore",
                                               "ShowLocalNotificationRequestPopup",
                                               "ShowSuggestedPopup"};
    // Comparing whole lists checks the order as well as the calls, and fails on an extra or
    // missing one.
    EXPECT_EQ(PromptCallLog(), expected);
    EXPECT_EQ(cUnlockedItemManager::GetInstance()->m_UnlockInfos->m_Size, 0) << "no high-score notice";
    EXPECT_FLOAT_EQ(m_Boxes->m_fShowPopupDelay, 0.5f) << "the briefcases were handed over first";
    Frame(60);
    EXPECT_EQ(PromptCallLog().size(), expected.size()) << "the prompts run once";
}

TEST_F(ResultsCountersTest, ABeatenHighScoreIsAnnouncedAfterItsDelayThenThePromptsRun)
{
    MakePromptManagers();
    // An earlier high score must exist for the popup to be due: 12345 beats 9000, whereas the
    // first-run test has nothing to beat and expects no notice.
    m_Social->GetMe()->SetHighscore(9000, Str("Main"), 0, 0);
    RunStat(INTSTAT_POINTS_SCORED, 12345);
    ::GameObject* page = nullptr;
    cResultsUpdateScore* results = MakeResultsPage(page);
    ListenTo(results->m_AfterHighscoreShown, "after highscore");
    page->Activate();
    EXPECT_TRUE(results->m_NeedToShowHighscorePopup);
    EXPECT_TRUE(m_Share->m_ShareHighscore);
    Frame(44);
    EXPECT_TRUE(Heard().empty());
    Frame(2);
    EXPECT_EQ(Heard(), std::vector<std::string>{"after highscore"});
    // Starts as a different reward type, so HIGHSCORE below can only have come from
    // GetRewardtoShow. The size check before that call makes sure there is an entry to fetch.
    eUnlockRewardType type = GADGET;
    Managed::StringObject* reward = nullptr;
    ASSERT_EQ(cUnlockedItemManager::GetInstance()->m_UnlockInfos->m_Size, 1);
    cUnlockedItemManager::GetInstance()->GetRewardtoShow(type, reward);
    EXPECT_EQ(type, HIGHSCORE);
    EXPECT_EQ(Utf8(reward), "12,345");
    EXPECT_EQ(PromptCallLog().size(), 7u);
    EXPECT_TRUE(ButtonsOn(results));
}

TEST_F(ResultsCountersTest, AResumeLocksTheButtonsAtLeastTwoSecondsAndUntilThePromptsHaveRun)
{
    MakePromptManagers();
    RunStat(INTSTAT_POINTS_SCORED, 10);
    ::GameObject* page = nullptr;
    cResultsUpdateScore* results = MakeResultsPage(page);
    page->Activate();
    // 50 frames are 1.6667 s, past the default delay, so the prompts have run and the lock tested
    // next depends on the resume alone.
    Frame(50);
    ASSERT_TRUE(ButtonsOn(results));

    results->OnApplicationPause(true);
    EXPECT_TRUE(ButtonsOn(results)) << "pausing does nothing";
    results->OnApplicationPause(false);
    EXPECT_FALSE(ButtonsOn(results));
    Frame(59); // 1.9667 s
    EXPECT_FALSE(ButtonsOn(results));
    // 61 frames since the resume make 2.0333 s, so the two checks bracket the two-second lock with
    // about one frame to spare on either side.
    Frame(2);
    EXPECT_TRUE(ButtonsOn(results));
    EXPECT_FALSE(results->m_ReturningFromPause);

    // Resumed while the prompts still wait: the lock lasts until they have run.
    page->Deactivate();
    PromptCallLog().clear();
    // Longer than the two-second lock and set before activation, so that the lock's own time runs
    // out while the prompts are still waiting.
    results->m_TimeTillHighscorePopupShown = 3.0f;
    page->Activate();
    results->OnApplicationPause(false);
    Frame(75); // 2.5 s
    EXPECT_FALSE(ButtonsOn(results));
    EXPECT_TRUE(PromptCallLog().empty());
    // 91 frames since activation make 3.0333 s, just past the three-second delay; the buttons come
    // back with the prompts.
    Frame(16);
    EXPECT_FALSE(PromptCallLog().empty());
    EXPECT_TRUE(ButtonsOn(results));
}

// Crediting and raising are separate columns because a run without gems does neither.
struct sGemsCase
{
    const char* name;
    int runGems;
    bool credited;
    bool raises;
};

class ResultsGemsTest : public ResultsCountersTest, public testing::WithParamInterface<sGemsCase>
{
};

TEST_P(ResultsGemsTest, TheRunsGemsAreCreditedAfterTheirDelayUnlessImplausible)
{
    const sGemsCase& c = GetParam();
    RunStat(INTSTAT_GEMS_COLLECTED, c.runGems);
    ::GameObject& page = Made("Results_Results");
    cResultsUpdateCurrency* currency = Add<cResultsUpdateCurrency>(page);
    // Wired in the scene: the engine calls it and logs what it raises (the set-up's own logs aside).
    RecordingScripts::LogCapture::Clear();
    UiEventTest::UiWorld::Wrap(page)->SendMessage(Str("ProcessUpdates"));

    std::vector<std::string> exceptions;
    // Keeps only the exception entries, as ordinary messages may be logged during the same call.
    for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
        if (e.type == kLogTypeException)
            exceptions.push_back(e.message);
    if (!c.raises)
    {
        EXPECT_TRUE(exceptions.empty()) << (exceptions.empty() ? "" : exceptions[0]);
        EXPECT_EQ(currency->m_Gems, c.runGems);
    }
    else
    {
        ASSERT_EQ(exceptions.size(), 1u);
        EXPECT_NE(exceptions[0].find("[Custom Exception] Gems given during last run [stats]: " +
                                     std::to_string(c.runGems) + " [Overall gems - from Kestro]: 0"),
                  std::string::npos)
            << exceptions[0];
        // The refused count isn't kept, so nothing is left for the delayed grant.
        EXPECT_EQ(currency->m_Gems, 0);
    }
    // The grant goes to the store manager (its whole path, with the analytics events, is the
    // services' analytics test); over no catalogue the manager logs the currency it was given.
    auto* store = static_cast<Quillon::cQuilStoreManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<Quillon::cQuilStoreManager>()));
    m_Handles.push_back(Managed::GCHandleNew(store));
    // Installed after ProcessUpdates but before the frames, so the store is there when the delay
    // ends.
    Quillon::cQuilStoreManager::m_Instance = store;
    // Counts over the whole log since it was cleared, so the totals are cumulative: a second grant
    // would make the last check see 2.
    const auto grants = [] {
        int count = 0;
        for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
            count += e.message.find("GiveItemForFree : virtual item 'currency_gems' not found in store") != std::string::npos;
        return count;
    };
    // 29 frames stop just short of a second and three more reach 1.0667 s, so the grant must fall
    // between the two checks.
    Frame(29); // 0.9667 s
    EXPECT_EQ(grants(), 0);
    Frame(3);
    EXPECT_EQ(grants(), c.credited ? 1 : 0);
    Frame(30);
    EXPECT_EQ(grants(), c.credited ? 1 : 0) << "credited once";
    EXPECT_TRUE(cAnalyticsManager::LoggedEvents().empty()) << "the analytics manager credits and logs nothing itself";
}

// The cap is inclusive: 1000000 gems are credited, while 1000001 raise the exception and grant
// nothing.
INSTANTIATE_TEST_SUITE_P(Caps, ResultsGemsTest,
                         testing::Values(sGemsCase{"Some", 37, true, false}, sGemsCase{"AtTheCap", 1000000, true, false},
                                         sGemsCase{"OverTheCap", 1000001, false, true},
                                         sGemsCase{"None", 0, false, false}),
                         [](const testing::TestParamInfo<sGemsCase>& info) { return std::string(info.param.name); });

TEST_F(ResultsCountersTest, TheMultiplierIconSwitchesToItsBoostedFormWhileTheGadgetRuns)
{
    ::GameObject& hud = Made("Multiplier");
    // This static isn't among those the fixture resets, so the test clears it itself, here before
    // the display is added and again at the end for the next test.
    cInGameMultiplierDisplay::m_Instance = nullptr;
    cInGameMultiplierDisplay* display = Add<cInGameMultiplierDisplay>(hud);
    ::GameObject& normal = Made("Normal", &hud);
    ::GameObject& boosted = Made("Boosted", &hud);
    display->m_Multiplier = UiEventTest::UiWorld::Wrap(normal);
    display->m_MultiplierBoost = UiEventTest::UiWorld::Wrap(boosted);
    // Both icons are checked after each call, since switching one on without switching the other
    // off would show the two together.
    display->MultiplierActivated();
    EXPECT_FALSE(normal.IsActive());
    EXPECT_TRUE(boosted.IsActive());
    display->MultiplierDeactivated();
    EXPECT_TRUE(normal.IsActive());
    EXPECT_FALSE(boosted.IsActive());
    cInGameMultiplierDisplay::m_Instance = nullptr;
}
} // namespace UITest
