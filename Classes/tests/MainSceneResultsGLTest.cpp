// The results page on the built sample data, played as a player plays it: "MainScene" loads for
// a returning player on a fixed seed, a tap on the hub's "Play" starts the run, which runs
// untouched until it crashes; the run ends on the game-over page, whose continue countdown runs
// out and opens the results page. Its three counters count the run's score, distance and gems up
// from 0 to the run's figures ("#,##0", "m" after the distance), its home button stays locked
// until the post-run steps have run, and the run's gems reach the gem balance after their delay.
// A tap on the home button through the touch table runs the end-of-run checks (the run's score
// joins the all-time score) and the page goes back to "HUB" with the menu music. Nothing is
// logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/RunEnums.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/UI/UIManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "ScriptApi/UiLibrary/UI/Button.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
Managed::StringObject* MainSceneResultsText(const char* text)
{
    return Managed::StringNew(text);
}

// The results page's three counters by what they show; null when the page lacks one.
struct MainSceneResultsCounters
{
    cDisplayRunScore* score = nullptr;
    cDisplayRunScore* distance = nullptr;
    cDisplayRunScore* gems = nullptr;

    static std::string Shown(const cDisplayRunScore* counter)
    {
        if (counter == nullptr || !counter->m_Text || counter->m_Text->get_text() == nullptr)
            return "<no text>";
        return Managed::StringToUTF8(counter->m_Text->get_text());
    }
};

// How far the play got, for a script error's report.
const char* g_MainSceneResultsStage = "";

std::string MainSceneResultsPlay()
{
    using namespace BuiltRun;
    std::string problems;
    // A returning player (the run is not the tutorial's) on a fixed seed, in "MainScene" loaded
    // anew for them. The setting goes back at the end.
    struct ReturningPlayer
    {
        cSaveDataPlayer* player = nullptr;
        bool played = false;
        ~ReturningPlayer()
        {
            if (player != nullptr)
                player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, played);
        }
    } returning;
    returning.player = cSaveDataComponent_Player::GetInstance() ? cSaveDataComponent_Player::GetInstance()->GetSaveData() : nullptr;
    if (returning.player == nullptr)
        return "no player save data\n";
    returning.played = returning.player->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL);
    returning.player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
    SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    cUIManager* ui = cUIManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (ui == nullptr || store == nullptr || sections == nullptr)
        return "no UI manager, store manager or sections manager\n";
    if (cAnalyticsManager::GetInstance() == nullptr)
        return "no analytics manager on the sample's \"Managers\" (the gems are credited through it)\n";

    // The UI outlives the level: a body before this one may have left it on another page (the
    // results); it goes back to the hub the run menu's way.
    if (!ui->IsPageVisibleOrBecomingVisible(MainSceneResultsText("HUB")))
        if (cEasyMenu* menu = cEasyMenu::GetInstance())
            menu->ButtonRestartPressed();
    // The run starts as the player starts it, once the hub is up and the first sections are laid:
    // a tap on the hub's "Play".
    if (!BuiltRun::StepUntil(600, problems, [&] {
            return ui->m_bLoaded && BuiltRun::TheHubIsReadyToPlay(run);
        }))
        return problems + "ten seconds after the level's start the hub is not up or the track not laid\n";
    GameObject* play = FindBootGameObject("Play");
    if (play == nullptr)
        return "no \"Play\" on the hub\n";
    if (!BuiltRun::TapObject(*play, problems))
        return problems;
    if (!BuiltRun::StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + "five seconds after the tap on \"Play\" the runner is not running\n";
    // Seven gems through the game's own count, beside what the track gives.
    run.game->UpdateGemsCollected(7, eGemType::WHITE);
    // Nothing more is touched: the runner runs until it crashes.
    if (!BuiltRun::StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "ninety seconds into the run the runner is still alive\n";
    if (!BuiltRun::StepUntil(600, problems, [&] { return !run.game->IsRunnerMode(); }))
        return problems + "ten seconds after the death the run has not ended\n";
    if (!BuiltRun::StepUntil(120, problems, [&] { return ui->IsPageVisible(MainSceneResultsText("GameOver")); }))
        return problems + "two seconds after the run's end the game-over page is not showing\n";

    const int score = run.stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_CURRENT_GAME);
    const int distance = static_cast<int>(run.game->m_fDistancePerRun);
    const int gems = run.stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME);
    const int allTimeScore = run.stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_ALL_TIME);
    Managed::StringObject* gemsId = MainSceneResultsText("currency_gems");
    const int balance = store->GetItemBalance(gemsId);
    if (score <= 0 || distance <= 0 || gems < 7)
        problems += "the run's figures are score " + std::to_string(score) + ", distance " + std::to_string(distance) +
                    ", gems " + std::to_string(gems) + " (a run scores, runs and has at least its 7 gems)\n";

    g_MainSceneResultsStage = "opening the results page";
    // The continue offer's countdown runs out and opens the results.
    Managed::StringObject* resultsPage = MainSceneResultsText("Results_Results");
    if (!BuiltRun::StepUntil(300, problems, [&] { return ui->IsPageVisibleOrBecomingVisible(resultsPage); }))
        return problems + "five seconds after the game-over page showed the results page has not opened\n";
    cResultsUpdateScore* results = OrvexEngine::Object::FindObjectOfType<cResultsUpdateScore>().Get();
    if (results == nullptr)
        return problems + "the results page has no cResultsUpdateScore\n";
    MainSceneResultsCounters counters;
    Managed::Array<cDisplayRunScore*>* found = results->GetComponentsInChildren<cDisplayRunScore>();
    for (int32_t i = 0; i < found->m_Length; ++i)
    {
        cDisplayRunScore* counter = (*found)[i];
        if (counter->m_ScoreType == SCORE)
            counters.score = counter;
        else if (counter->m_ScoreType == DISTANCE)
            counters.distance = counter;
        else if (counter->m_ScoreType == GEMS)
            counters.gems = counter;
    }
    if (counters.score == nullptr || counters.distance == nullptr || counters.gems == nullptr)
        return problems + "the results page lacks its score, distance or gems counter\n";
    OrvexEngine::UI::Button* home = results->m_HomeButton.Get();
    GameObject* homeObject = FindBootGameObject("Results Home");
    if (home == nullptr || homeObject == nullptr)
        return problems + "the results page has no home button\n";

    g_MainSceneResultsStage = "reading the opened page";
    // Opened: each counter from 0, the buttons locked.
    for (const cDisplayRunScore* counter : {counters.score, counters.distance, counters.gems})
    {
        const std::string shown = MainSceneResultsCounters::Shown(counter);
        if (shown != (counter == counters.distance ? "0m" : "0"))
            problems += "as the page opens a counter shows \"" + shown + "\", not 0\n";
    }
    if (home->get_interactable())
        problems += "the home button is on as the page opens\n";

    g_MainSceneResultsStage = "counting up";
    const std::string scoreText = Managed::FormatInt32(score, "#,##0");
    const std::string distanceText = Managed::FormatInt32(distance, "#,##0") + "m";
    const std::string gemsText = std::to_string(gems);
    bool scoreBetween = false;
    int frames = 0;
    const bool settled = BuiltRun::StepUntil(240, problems, [&] {
        ++frames;
        const std::string shown = MainSceneResultsCounters::Shown(counters.score);
        scoreBetween = scoreBetween || (shown != "0" && shown != scoreText);
        return shown == scoreText && MainSceneResultsCounters::Shown(counters.distance) == distanceText &&
               MainSceneResultsCounters::Shown(counters.gems) == gemsText && home->get_interactable();
    });
    if (!settled)
        problems += "four seconds after the page opened the counters show \"" + MainSceneResultsCounters::Shown(counters.score) +
                    "\", \"" + MainSceneResultsCounters::Shown(counters.distance) + "\", \"" +
                    MainSceneResultsCounters::Shown(counters.gems) + "\" (the run: \"" + scoreText + "\", \"" + distanceText +
                    "\", \"" + gemsText + "\") and the home button is " + (home->get_interactable() ? "on" : "off") + "\n";
    if (!scoreBetween)
        problems += "the score never showed a figure between 0 and the run's: it did not count up\n";
    // The buttons wait the page's 1.5 s before the post-run steps.
    if (settled && frames < 90)
        problems += "the home button came on " + std::to_string(frames) + " frames after the page opened\n";
    // The gems wait their second; the kit's copy of the balance follows the grant's event.
    BuiltRun::StepUntil(30, problems, [&] { return store->GetItemBalance(gemsId) == balance + gems; });
    if (store->GetItemBalance(gemsId) != balance + gems)
        problems += "the gem balance is " + std::to_string(store->GetItemBalance(gemsId)) + ", not " + std::to_string(balance) +
                    " and the run's " + std::to_string(gems) + "\n";
    if (!problems.empty())
        return problems;

    g_MainSceneResultsStage = "tapping the home button";
    if (!BuiltRun::TapObject(*homeObject, problems))
        return problems;
    if (!BuiltRun::StepUntil(120, problems, [&] { return ui->IsPageVisible(MainSceneResultsText("HUB")); }))
        problems += "two seconds after the tap on the home button the hub is not showing\n";
    if (ui->IsPageVisibleOrBecomingVisible(resultsPage))
        problems += "the results page still shows over the hub\n";
    g_MainSceneResultsStage = "back on the hub";
    const int allTimeAfter = run.stats->GetIntStat(INTSTAT_POINTS_SCORED, STATPERIOD_ALL_TIME);
    if (allTimeAfter != allTimeScore + score)
        problems += "the all-time score went from " + std::to_string(allTimeScore) + " to " + std::to_string(allTimeAfter) +
                    ", not by the run's " + std::to_string(score) + ": the end-of-run checks did not run\n";
    cAudioManager* audio = run.game->m_AudioManager;
    if (audio == nullptr || audio->m_LastMusic != static_cast<int32_t>(eMusic::MENU))
        problems += "the menu music is not playing on the hub\n";
    return problems;
}

// A script error raised into the test's own calls is a finding, not the end of the shared run.
std::string TheResultsCountTheRunUpCreditItsGemsAndTheHomeButtonGoesBackToTheHub()
{
    return BuiltRun::PlayCatchingScriptErrors(&MainSceneResultsPlay, g_MainSceneResultsStage);
}

[[maybe_unused]] const bool kMainSceneResultsBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneResultsGLTest.TheResultsCountTheRunUpCreditItsGemsAndTheHomeButtonGoesBackToTheHub",
     &TheResultsCountTheRunUpCreditItsGemsAndTheHomeButtonGoesBackToTheHub},
});

class MainSceneResultsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneResultsGLTest, TheResultsCountTheRunUpCreditItsGemsAndTheHomeButtonGoesBackToTheHub)
{
    ExpectTheRunHeld(&TheResultsCountTheRunUpCreditItsGemsAndTheHomeButtonGoesBackToTheHub);
}
} // namespace
