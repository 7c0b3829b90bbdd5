// The rate-me prompt's rules: the score test after three runs and the forced prompt at six, the
// re-request a day after a refusal (and never over a popup), a new version starting afresh, the
// stored score text, the answers' analytics and the review link by system version.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/Services/QuilApp.h"
#include "Game/Services/RateMeManager.h"
#include "Game/UI/PopupManager.h"
#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/IosPlayerGlue/ShellEntries.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/PlayerPrefs.h"

#include <string>
#include <vector>

namespace UITest
{
namespace
{
// The fake clock, in seconds since the Unix epoch. It moves only when a test or Run changes it,
// and it must stay below 2147483647 because the time last asked is kept as an int32_t.
int64_t s_RateMeTestNowSeconds = 1700000000;
int64_t RateMeTestNowTicks()
{
    // Turns the seconds into the runtime's tick count, so one second added to the fake clock comes
    // back as 1 in GetTimeLastAsked.
    return Managed::DateTime::kUnixEpochTicks + s_RateMeTestNowSeconds * Managed::DateTime::kTicksPerSecond;
}
std::string s_RateMeTestSystemVersion = "8.1";
const char* RateMeTestSystemName()
{
    return "iPhone OS";
}
const char* RateMeTestSystemVersion()
{
    return s_RateMeTestSystemVersion.c_str();
}
// Every preference these tests touch. A further key stored by the manager or its rules has to be
// added here, or its value leaks from one test into the next.
const char* const kRateMeTestKeys[] = {"RateMeStatus", "RateMeLastAsked", "RateMeP4Version", "RateMeRulesGamesPlayed",
                                       "RateMeRulesAverageScore"};
} // namespace

// Fixture with a fake clock and emptied preferences. Since the manager and its rules read stored
// values when they start, a test writes preferences and calls App first, and Manager after that.
class RateMeManagerTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterDeviceServicesInternalCalls();
        RegisterApplicationInternalCalls();
        ClearKeys();
        PromptCallLog().clear();
        cAnalyticsManager::LoggedEvents().clear();
        // Run and the refusal test move the clock, so each test starts it again from the same
        // second.
        s_RateMeTestNowSeconds = 1700000000;
        Managed::SetUtcNowTicksHook(&RateMeTestNowTicks);
    }
    void TearDown() override
    {
        // Takes the fake clock away, so code outside this fixture no longer reads it.
        Managed::SetUtcNowTicksHook(nullptr);
        UIPageTest::TearDown();
        // These instances are static and would outlast the objects of this test, so the next one
        // must not begin with them set.
        cRateMeManager::s_Instance = nullptr;
        cPopupManager::m_Instance = nullptr;
        cAnalyticsManager::s_Instance = nullptr;
        QuilApp::s_Instance = nullptr;
        QuilAppNative::ResetForTesting();
        ClearKeys();
        PromptCallLog().clear();
        cAnalyticsManager::LoggedEvents().clear();
    }
    static void ClearKeys()
    {
        for (const char* key : kRateMeTestKeys)
            OrvexEngine::PlayerPrefs::DeleteKey(Str(key));
    }
    // The default of -99 keeps a missing key apart from a stored 0, which some tests expect to
    // find.
    static int32_t Pref(const char* key) { return OrvexEngine::PlayerPrefs::GetInt(Str(key), -99); }

    // Call this before Manager when the version matters, because the manager compares it with the
    // stored one at start. The app ID 123456 is what later ends the review link.
    QuilApp* App(int32_t p4)
    {
        QuilApp* app = Add<QuilApp>(Made("QuilApp"));
        app->set_enabled(false); // its reachability poll needs no frames here
        app->m_P4Version = p4;
        app->m_iOS_AppID = Str("123456");
        return app;
    }
    // The manager and the game's rules on one object, started.
    cRateMeManager* Manager()
    {
        ::GameObject& object = Made("RateMe");
        // Both components are on the object before the frame that starts them, and the manager
        // then finds the rules by itself, as the check below confirms.
        m_Rules = Add<cRateMeRules_Brisko>(object);
        cRateMeManager* manager = Add<cRateMeManager>(object);
        Frame();
        EXPECT_EQ(manager->GetRateMeRules(), m_Rules);
        return manager;
    }
    // One run as the results page reports it, with its score; true when the prompt was raised
    // (a raise stamps the request's time).
    bool Run(cRateMeManager* manager, int32_t score)
    {
        const int32_t before = manager->GetTimeLastAsked();
        // The clock moves on by a second so that a new stamp always differs from the old one. Two
        // prompts within the same second would otherwise look like none.
        ++s_RateMeTestNowSeconds;
        // The run and its score are recorded before the question is put, so the new score is
        // already part of the average it is measured against.
        m_Rules->IncrementRuns();
        m_Rules->AddNewScore(score);
        manager->ShowRateMePopup();
        return manager->GetTimeLastAsked() != before;
    }

    // Null until Manager has been called; Run needs it set.
    cRateMeRules_Brisko* m_Rules = nullptr;
};

TEST_F(RateMeManagerTest, TheFirstRequestWaitsForThreeRunsAndAClearlyBetterScoreOrSixRuns)
{
    struct Case
    {
        std::vector<int32_t> scores;
        std::vector<bool> prompts;
    };
    // The score must reach 1.4 times an average that includes it. 140 gives 340 / 3 = 113 and a
    // ratio of about 1.24; 200 gives 400 / 3 = 133 and 1.5. In the six-run row the final 1 could
    // never pass this test, so only the run count can raise the prompt.
    const Case cases[] = {
        // 140 against the average 113 is below 1.4
        {{100, 100, 140}, {false, false, false}},
        // 200 against 133 is above; the first two runs never ask
        {{100, 100, 200}, {false, false, true}},
        {{1000, 1000}, {false, false}},
        // the sixth run asks whatever its score
        {{100, 100, 100, 100, 100, 1}, {false, false, false, false, false, true}},
        // an average of 0 never passes the score test
        {{0, 0, 0, 0, 0}, {false, false, false, false, false}},
        // exactly 1.4 times the average passes (100, 100, 175: 375 / 3 = 125, 175 / 125)
        {{100, 100, 175}, {false, false, true}},
    };
    cRateMeManager* manager = Manager();
    for (const Case& c : cases)
    {
        // The same manager serves every case. Clearing the keys does not empty what it and the
        // rules hold in memory, so both are set up again from the cleared preferences.
        ClearKeys();
        manager->SetupRateMeManager();
        m_Rules->SetupRules();
        std::vector<bool> prompts;
        for (int32_t score : c.scores)
            prompts.push_back(Run(manager, score));
        EXPECT_EQ(prompts, c.prompts) << c.scores.size() << " runs ending with " << c.scores.back();
    }
}

TEST_F(RateMeManagerTest, ARefusalIsAskedAgainADayLaterWhenNoPopupIsOpen)
{
    App(3);
    auto* analytics = Add<cAnalyticsManager>(Made("Analytics"));
    ASSERT_EQ(cAnalyticsManager::GetInstance(), analytics);
    cRateMeManager* manager = Manager();
    // Equal scores give a ratio of 1 and never pass the score test, so the prompt comes from the
    // sixth run alone.
    for (int run = 0; run < 6; ++run)
        Run(manager, 10);
    const int32_t asked = manager->GetTimeLastAsked();
    // Six runs moved the clock six seconds, and the last one stamped the request. The day's wait
    // below is counted from this value.
    ASSERT_EQ(asked, static_cast<int32_t>(s_RateMeTestNowSeconds));
    EXPECT_EQ(Pref("RateMeLastAsked"), asked);
    EXPECT_EQ(Pref("RateMeP4Version"), 3);

    auto* responder = Add<cRateMeButtonResponder>(Made("No button"));
    responder->DontRateMe();
    EXPECT_TRUE(manager->HasRatingBeenDenied());
    EXPECT_EQ(Pref("RateMeStatus"), DENIED);
    // Exactly one event: raising the prompt logs nothing, only the answer does.
    ASSERT_EQ(cAnalyticsManager::LoggedEvents().size(), 1u);
    EXPECT_EQ(cAnalyticsManager::LoggedEvents()[0].m_Name, "Rate Me");
    EXPECT_EQ(cAnalyticsManager::LoggedEvents()[0].m_Pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Action", "CANCELLED"}}));

    // no longer counted once asked
    const int32_t runs = Pref("RateMeRulesGamesPlayed");
    m_Rules->IncrementRuns();
    EXPECT_EQ(Pref("RateMeRulesGamesPlayed"), runs);

    // 86399 is one second short of a day (24 x 3600 = 86400). The next step, at exactly 86400, is
    // already late enough.
    s_RateMeTestNowSeconds = asked + 86399;
    EXPECT_FALSE(manager->CheckRules());
    s_RateMeTestNowSeconds = asked + 86400;
    // Added once the wait is over, so from here on only the popup lists can hold the request back.
    cPopupManager* popups = Add<cPopupManager>(Made("Popups"));
    ASSERT_EQ(cPopupManager::GetInstance(), popups);
    cPopupBase* open = nullptr;
    // A null entry is enough, as the check goes by whether the list has entries and not by what
    // they are.
    Managed::ListAdd(popups->m_ActivePopups, &open);
    EXPECT_FALSE(manager->CheckRules()) << "a popup is open";
    Managed::ListClear(popups->m_ActivePopups);
    Managed::ListAdd(popups->m_PopupQueue, &open);
    EXPECT_FALSE(manager->CheckRules()) << "a popup is queued";
    Managed::ListClear(popups->m_PopupQueue);
    // Same time, both lists empty again: the two refusals above were due to the lists alone.
    EXPECT_TRUE(manager->CheckRules());
}

TEST_F(RateMeManagerTest, ANewVersionStartsAfreshAndKeepsTheOldVersionUntilAsked)
{
    // All of this is stored before the manager exists, since it reads the preferences at start. It
    // describes a player who had already rated version 5.
    OrvexEngine::PlayerPrefs::SetInt(Str("RateMeStatus"), RATED);
    OrvexEngine::PlayerPrefs::SetInt(Str("RateMeP4Version"), 5);
    OrvexEngine::PlayerPrefs::SetInt(Str("RateMeLastAsked"), 1000);
    OrvexEngine::PlayerPrefs::SetInt(Str("RateMeRulesGamesPlayed"), 9);
    OrvexEngine::PlayerPrefs::SetString(Str("RateMeRulesAverageScore"), Str("1,2"));
    App(6);
    cRateMeManager* manager = Manager();
    // The stored version is 5 and the running one 6, which is what makes the manager reset the
    // status, the time, the run count and the scores.
    EXPECT_TRUE(manager->IsAppUpdate());
    EXPECT_TRUE(manager->IsWaitingToBeAsked());
    EXPECT_EQ(Pref("RateMeStatus"), NOT_ASKED);
    EXPECT_EQ(Pref("RateMeLastAsked"), 0);
    EXPECT_EQ(Pref("RateMeRulesGamesPlayed"), 0);
    EXPECT_EQ(Managed::StringToUTF8(OrvexEngine::PlayerPrefs::GetString(Str("RateMeRulesAverageScore"))), "");
    // The list in memory has to be empty too, not just the stored text, or the old 1 and 2 would
    // count in the next average.
    EXPECT_EQ(m_Rules->m_AverageScores->m_Size, 0);
    EXPECT_EQ(Pref("RateMeP4Version"), 5) << "kept until the player is asked";
    std::vector<bool> prompts;
    for (int32_t score : {100, 100, 200})
        prompts.push_back(Run(manager, score));
    EXPECT_EQ(prompts, (std::vector<bool>{false, false, true}));
    // Written together with the request, so only now does the running version replace the 5.
    EXPECT_EQ(Pref("RateMeP4Version"), 6);
}

TEST_F(RateMeManagerTest, TheStoredScoreTextKeepsOnlyWholeNumbers)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> scores;
    };
    // A piece counts only if all of it is a whole number that fits an int32_t. 1.5 is dropped and
    // not cut to 1, 99999999999 is beyond 2147483647, and empty pieces are skipped without adding
    // a 0.
    const Case cases[] = {
        {"5,x,7", {5, 7}},     {"", {}},          {"5,,7", {5, 7}},         {"12", {12}},
        {"-3,4", {-3, 4}},     {"1.5,2", {2}},    {"99999999999,1", {1}},   {"3x,x3,3", {3}},
    };
    cRateMeManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    for (const Case& c : cases)
    {
        OrvexEngine::PlayerPrefs::SetString(Str("RateMeRulesAverageScore"), Str(c.text));
        m_Rules->DeserialiseAverageScores();
        std::vector<int32_t> scores;
        for (int32_t i = 0; i < m_Rules->m_AverageScores->m_Size; ++i)
            scores.push_back(*static_cast<int32_t*>(Managed::ListElementAddress(m_Rules->m_AverageScores, i)));
        EXPECT_EQ(scores, c.scores) << c.text;
    }
    OrvexEngine::PlayerPrefs::SetString(Str("RateMeRulesAverageScore"), Str("5,x,7"));
    m_Rules->DeserialiseAverageScores();
    m_Rules->AddNewScore(-2);
    // Adding a score writes the whole list back, so the unreadable x disappears from the stored
    // text as well.
    EXPECT_EQ(Managed::StringToUTF8(OrvexEngine::PlayerPrefs::GetString(Str("RateMeRulesAverageScore"))), "5,7,-2");
    // (5 + 7 - 2) / 3 = 10 / 3, which is 3 as a whole number.
    EXPECT_EQ(m_Rules->GetAverageScore(), 3);
}

TEST_F(RateMeManagerTest, AgreeingOpensTheReviewLinkOfTheRunningSystem)
{
    RegisterSystemInfoInternalCalls();
    // The fixture does not look after the shell entries, so this test keeps its own copy and
    // restores it at the end.
    const ShellEntries saved = GetShellEntries();
    ShellEntries entries = saved;
    entries.systemName = &RateMeTestSystemName;
    entries.systemVersion = &RateMeTestSystemVersion;
    SetShellEntries(entries);
    UIKit::Application* application = UIKit::CreateSharedApplication("EconomyTestsDelegate");
    ASSERT_NE(application, nullptr);
    App(1);
    Add<cAnalyticsManager>(Made("Analytics"));
    cRateMeManager* manager = Manager();
    manager->m_iOS_RateMe_Url_PreiOS7 = Str("old://review?id=");
    manager->m_iOS_RateMe_Url = Str("new://app/id");
    // 7.0 is the first version with the newer link. The order matters as well: 8.1 comes last and
    // is still the system version when DoRateMe opens its link.
    for (const char* version : {"6.1", "7.0", "8.1"})
    {
        s_RateMeTestSystemVersion = version;
        // The system version is kept once read, so without this each pass would see the version of
        // the first.
        ResetShellServiceCaches();
        // The link is the prefix for the system followed directly by the app ID, with nothing put
        // between them.
        EXPECT_EQ(Managed::StringToUTF8(manager->BuildRateMeURL()), std::string(version) == "6.1" ? "old://review?id=123456" : "new://app/id123456")
            << version;
    }
    Add<cRateMeButtonResponder>(Made("Yes button"))->DoRateMe();
    EXPECT_TRUE(manager->HasRatingBeenGiven());
    EXPECT_EQ(Pref("RateMeStatus"), RATED);
    EXPECT_EQ(application->OpenedURLs(), (std::vector<std::string>{"new://app/id123456"}));
    ASSERT_EQ(cAnalyticsManager::LoggedEvents().size(), 1u);
    EXPECT_EQ(cAnalyticsManager::LoggedEvents()[0].m_Pairs,
              (std::vector<std::pair<std::string, std::string>>{{"Action", "CONFIRMED"}}));
    // rated: never asked again, whatever the runs
    for (int run = 0; run < 7; ++run)
        EXPECT_FALSE(Run(manager, 1000 * run));
    // The runs above, scored 0 to 6000, would have met both rules for an unasked player: the third
    // scores 2000 against an average of 1000, and the sixth asks regardless. Only the rated status
    // stops them.
    UIKit::DestroySharedApplication();
    SetShellEntries(saved);
    ResetShellServiceCaches();
}
} // namespace UITest
