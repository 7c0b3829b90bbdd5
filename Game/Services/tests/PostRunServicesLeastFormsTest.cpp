// The least services the hub and the results page call: the advert front's recorded calls and
// its test-set answers, the prompts' rules and their shared call order, the free currency's event,
// my score's record, the UI-wide input switch and the continue offer's pending purchase.
#include "Game/UI/tests/UITestSupport.h"

#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/PromptCallLog.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/StoreFront/EnableAllUIInput.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/UI/PopupManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

namespace UITest
{
// Fixture for services that record their calls in static logs. The tests compare those logs entry
// by entry, so they must start empty.
class PostRunServicesLeastFormsTest : public UIPageTest
{
protected:
    void SetUp() override
    {
        UIPageTest::SetUp();
        RegisterDeviceServicesInternalCalls();
        // The logs are static and shared by the whole process; an entry left by another fixture
        // would shift every expected list.
        AdFrameworkManager::Calls().clear();
        PromptCallLog().clear();
        cAnalyticsManager::LoggedEvents().clear();
        cFacebookManager::Calls().clear();
    }
    void TearDown() override
    {
        UIPageTest::TearDown();
        // The instances are cleared after the base has torn down, so the next test's managers
        // register themselves as the first ones.
        AdFrameworkManager::s_Instance = nullptr;
        cRateMeManager::s_Instance = nullptr;
        cLocalNotificationManager::s_Instance = nullptr;
        cSuggestedPurchaseManager::m_Instance = nullptr;
        cPopupManager::m_Instance = nullptr;
        AdFrameworkManager::Calls().clear();
        PromptCallLog().clear();
        cAnalyticsManager::LoggedEvents().clear();
    }
};

TEST_F(PostRunServicesLeastFormsTest, TheAdvertFrontAnswersNoUntilATestOffersAdvertsAndRecordsEachCall)
{
    AdFrameworkManager* ads = Add<AdFrameworkManager>(Made("Ads"));
    // No frame is run in between: adding the component to an active object is enough for it to
    // become the instance.
    ASSERT_EQ(AdFrameworkManager::GetInstance(), ads);
    // Neither kind of advert is available until a test sets its flag, so all four questions are
    // answered no.
    EXPECT_FALSE(ads->CanShowInterstitial(Str("MainMenu")));
    EXPECT_FALSE(ads->ShowInterstitial(Str("MainMenu")));
    EXPECT_FALSE(ads->CanShowRewardedVideo(Str("MainMenu")));
    EXPECT_FALSE(ads->ShowRewardedVideo(Str("MainMenu"), Str("exact_microfilms")));
    EXPECT_FALSE(ads->IsActive()) << "a refused show puts nothing on screen";

    ads->m_bInterstitialAvailable = true;
    EXPECT_TRUE(ads->ShowInterstitial(Str("PauseQuit")));
    EXPECT_TRUE(ads->IsActive());
    // Stands in for the player closing the advert. Without it, the last IsActive check would pass
    // on the interstitial alone.
    ads->m_bAdOnScreen = false;
    ads->m_bRewardedVideoAvailable = true;
    EXPECT_TRUE(ads->ShowRewardedVideo(Str("MainMenu"), Str("exact_microfilms")));
    EXPECT_TRUE(ads->IsActive());

    // Refused calls are recorded like accepted ones, with their arguments. A show adds a single
    // entry, so its own check for availability does not appear, and IsActive leaves no trace.
    const std::vector<std::string> expected = {
        "CanShowInterstitial MainMenu",
        "ShowInterstitial MainMenu",
        "CanShowRewardedVideo MainMenu",
        "ShowRewardedVideo MainMenu exact_microfilms",
        "ShowInterstitial PauseQuit",
        "ShowRewardedVideo MainMenu exact_microfilms",
    };
    EXPECT_EQ(AdFrameworkManager::Calls(), expected);
}

TEST_F(PostRunServicesLeastFormsTest, ThePromptsCountRunsAndScoresAndShareOneCallOrder)
{
    // This fixture does not clear the stored keys itself. Run counts are kept there, so old ones
    // would break the expected totals of 2.
    for (const char* key : {"RateMeStatus", "RateMeRulesGamesPlayed", "RateMeRulesAverageScore",
                            "LocalNotificationRulesGamesPlayed", "LocalNotificationRulesAverageScore"})
        OrvexEngine::PlayerPrefs::DeleteKey(Str(key));
    ::GameObject& rateMeObject = Made("RateMe");
    // Both prompts have their rules on the manager's own object, added before the manager, which
    // looks them up there.
    cRateMeRules_Brisko* rateMeRules = Add<cRateMeRules_Brisko>(rateMeObject);
    cRateMeManager* rateMe = Add<cRateMeManager>(rateMeObject);
    ::GameObject& notificationsObject = Made("Notifications");
    cLocalNotificationManagerRules_Brisko* notificationRules = Add<cLocalNotificationManagerRules_Brisko>(notificationsObject);
    cLocalNotificationManager* notifications = Add<cLocalNotificationManager>(notificationsObject);
    cSuggestedPurchaseManager* suggested = Add<cSuggestedPurchaseManager>(Made("Suggested"));
    ASSERT_EQ(cRateMeManager::GetInstance(), rateMe);
    ASSERT_EQ(cLocalNotificationManager::GetInstance(), notifications);
    ASSERT_EQ(cSuggestedPurchaseManager::GetInstance(), suggested);

    for (int run = 0; run < 2; ++run)
    {
        // From turns the general rules into the game's own type. Comparing with the added
        // component shows that the manager found that very one.
        ASSERT_EQ(cRateMeRules_Brisko::From(rateMe->GetRateMeRules()), rateMeRules);
        rateMeRules->IncrementRuns();
        // Takes no score argument, so the score has to come from a run manager. There is none
        // here: the call is logged but the list of scores stays empty.
        rateMeRules->AddNewScore();
        rateMe->ShowRateMePopup();
        ASSERT_EQ(cLocalNotificationManagerRules_Brisko::From(notifications->GetLocalNotificationRules()), notificationRules);
        notificationRules->IncrementRuns();
        notifications->ShowLocalNotificationRequestPopup();
        suggested->ShowSuggestedPopup();
    }
    EXPECT_EQ(rateMeRules->GetRuns(), 2);
    EXPECT_EQ(rateMeRules->m_AverageScores->m_Size, 0) << "no run manager: no score to add";
    EXPECT_EQ(notificationRules->GetRuns(), 2);
    EXPECT_EQ(notificationRules->m_AverageScores->m_Size, 0);
    // No separate counting call is made on this manager in the loop; showing the popup is what
    // counts a run.
    EXPECT_EQ(suggested->GetCumulativeRunTotal(), 2);
    // Two rounds of six calls. This must hold before the first six are copied out, since the range
    // would otherwise run past the end of the log.
    ASSERT_EQ(PromptCallLog().size(), 12u);
    const std::vector<std::string> firstRun(PromptCallLog().begin(), PromptCallLog().begin() + 6);
    // One log for the three prompts is what makes their order against each other visible; separate
    // ones could show just the order within each.
    EXPECT_EQ(firstRun, (std::vector<std::string>{"RateMe IncrementRuns", "RateMe AddNewScore", "ShowRateMePopup",
                                                  "LocalNotification IncrementRuns",
                                                  "ShowLocalNotificationRequestPopup", "ShowSuggestedPopup"}));
}

TEST_F(PostRunServicesLeastFormsTest, ALaterSuggestedPurchaseManagerRemovesItsObject)
{
    cSuggestedPurchaseManager* first = Add<cSuggestedPurchaseManager>(Made("Suggested"));
    ::GameObject& second = Made("Suggested2");
    // Inactive, so adding the component does not wake it yet. It wakes at Activate, once its
    // object's id has been noted.
    second.Deactivate();
    Add<cSuggestedPurchaseManager>(second);
    // Read while the object still exists. Waking removes it, so the reference must not be used
    // afterwards and the check goes by id.
    const int32_t secondId = second.GetInstanceID();
    second.Activate();
    EXPECT_EQ(cSuggestedPurchaseManager::GetInstance(), first);
    EXPECT_EQ(FindObjectInMemory(secondId), nullptr);
}

TEST_F(PostRunServicesLeastFormsTest, FreeCurrencyIsLoggedWithItsAmountAndReasonWithoutAStoreManager)
{
    cAnalyticsManager* analytics = Add<cAnalyticsManager>(Made("Analytics"));
    analytics->GiveCurrencyForFree(Str("currency_gems"), 250, Str("Results"));
    // The free grant's event, then the received currency's.
    ASSERT_EQ(cAnalyticsManager::LoggedEvents().size(), 2u);
    // A reference into the static log, valid as long as nothing more is logged.
    const cAnalyticsManager::sLoggedEvent& event = cAnalyticsManager::LoggedEvents()[0];
    EXPECT_EQ(event.m_Name, "Free IGC - currency_gems");
    EXPECT_TRUE(event.m_HasAmount);
    // The amount is kept as a double; 250 has an exact value there, so plain equality will do.
    EXPECT_EQ(event.m_Amount, 250.0);
    ASSERT_EQ(event.m_Pairs.size(), 1u);
    EXPECT_EQ(event.m_Pairs[0].second, "Results");
    EXPECT_EQ(cAnalyticsManager::LoggedEvents()[1].m_Name, "Recieved IGC - currency_gems");
    EXPECT_EQ(cAnalyticsManager::LoggedEvents()[1].m_Amount, 250.0);
}

TEST_F(PostRunServicesLeastFormsTest, MyScoreKeepsTheBestAndTheHubsLoginRewardsCallIsHeard)
{
    cSocialPlayerManager* social = Add<cSocialPlayerManager>(Made("Social"));
    social->m_Me = nullptr;
    social->UpdateMyScore(500, Str("Main"), 0, 0); // without me: nothing, no crash
    cSocialPlayerManager::s_Instance = social;
    // Comes before the player is made, so that "me" carries a score for "Main" from the start.
    social->AddLeaderboardMode(Str("Main"), false, 1);
    social->m_Me = cSocialPlayer::New(SOCIAL_SELF, Str("Me"), Str("Me"), Str("Me"), nullptr);
    social->UpdateMyScore(500, Str("Main"), 0, 0);
    // Lower than the 500 before it, so both the high score and the mode's current score must stay
    // at 500; the 800 below then replaces it.
    social->UpdateMyScore(300, Str("Main"), 0, 0);
    EXPECT_EQ(social->GetMe()->GetHighscore(Str("Main")), 500);
    EXPECT_EQ(social->GetMe()->GetScore(Str("Main"), 0), 500);
    social->UpdateMyScore(800, Str("Main"), 0, 0);
    EXPECT_EQ(social->GetMe()->GetHighscore(Str("Main")), 800);

    cFacebookManager* facebook = Add<cFacebookManager>(Made("Facebook"));
    facebook->ProcessLoginRewards();
    // SetUp emptied the list, so this also shows that the call was recorded once and nothing else
    // was.
    EXPECT_EQ(cFacebookManager::Calls(), std::vector<std::string>{"ProcessLoginRewards"});
}

TEST_F(PostRunServicesLeastFormsTest, UIInputSwitchesThePagesAndThePopupsTogether)
{
    cUIManager* ui = MakeManager();
    cUIManager::m_Instance = ui;
    // Pages and popups have a raycaster each, on separate canvases. Switching off just one would
    // leave the other still taking touches.
    ui->m_GraphicsRaycasting = Add<OrvexEngine::UI::GraphicRaycaster>(Made("PagesCanvas"));
    cPopupManager* popups = Add<cPopupManager>(Made("Popups"));
    cPopupManager::m_Instance = popups;
    popups->m_GraphicRaycaster = Add<OrvexEngine::UI::GraphicRaycaster>(Made("PopupCanvas"));

    cEnableAllUIInput::EnableAllUIInput(false);
    EXPECT_FALSE(ui->m_GraphicsRaycasting->get_enabled());
    EXPECT_FALSE(popups->m_GraphicRaycaster->get_enabled());
    // Switched back on after the off state was checked, so a switch that works in one direction
    // alone would fail.
    cEnableAllUIInput::EnableAllUIInput(true);
    EXPECT_TRUE(ui->m_GraphicsRaycasting->get_enabled());
    EXPECT_TRUE(popups->m_GraphicRaycaster->get_enabled());

    ::GameObject& continueObject = Made("Continue");
    cContinueButtonChoice* choice = Add<cContinueButtonChoice>(continueObject);
    ::GameObject& holder = Made("One button", &continueObject);
    // The cell hangs under the holder and not directly under the choice, which reaches it through
    // m_OneButtonHolder.
    cStoreItemContinue* cell = Add<cStoreItemContinue>(Made("Continue cell", &holder));
    choice->m_OneButtonHolder = UiEventTest::UiWorld::Wrap(holder);
    // The flag is set on the cell but read through the choice, which keeps no separate answer in
    // this test.
    cell->SetAttemptedToBuy(true);
    EXPECT_TRUE(choice->HasAttemptedToBuy());
    choice->RequestPurchase();
    EXPECT_FALSE(choice->HasAttemptedToBuy()) << "a continue it cannot afford is forgotten";
}
} // namespace UITest
