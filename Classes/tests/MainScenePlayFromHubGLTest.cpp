// A run started from the hub as a player starts it, on the built sample: "MainScene" loads for a
// returning player on a fixed seed, the hub shows, and the recorded tap on its "PLAY" button
// (data/HubTapPlay.touches, through the touch table) starts the intro run. From the tap the
// countdown shows "3" at 1.2 s, "2" at 1.6 s, "1" at 2.0 s, "GO" at 2.4 s and hides its page at
// 3.2 s; the runner runs with nothing more touched until it crashes; "GameOver" shows, then
// "Results_Results", and behind the results the track is rebuilt: the run's distance back at 0,
// the sections reset once and laid anew, the runner back at the start. A tap on the start's +5
// button uses an owned multiplier. Nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TouchReplayTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/StartCounter.h"
#include "Game/UI/UIManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

namespace
{
std::string PlayFromHubRecording(const char* name)
{
    return (std::filesystem::path(__FILE__).parent_path() / "data" / name).string();
}

bool PlayFromHubPageVisible(cUIManager& ui, const char* page)
{
    return ui.IsPageVisible(Managed::StringNew(page));
}

// A body before may have left the menu, which outlives the level, off the hub: back to it, as
// its quit button goes, before the level loads anew.
bool PlayFromHubBackToTheHub(std::string& problems)
{
    cUIManager* kept = cUIManager::GetInstance();
    cEasyMenu* menu = cEasyMenu::GetInstance();
    if (kept == nullptr || menu == nullptr || PlayFromHubPageVisible(*kept, "HUB"))
        return true;
    kept->HideAllActiveGroups();
    menu->ButtonQuitPressed();
    return BuiltRun::StepFrames(1, problems);
}

// "MainScene" loaded anew on seed 1, its run objects found.
bool PlayFromHubLoadTheLevel(BuiltRun::RunObjects& run, std::string& problems)
{
    SeedGlobalRandom(1);
    if (!BuiltRun::LoadLevelAndStart("MainScene", problems))
        return false;
    run = BuiltRun::FindRunObjects(problems);
    return problems.empty();
}

std::string ATapOnPlayCountsDownRunsCrashesAndRebuildsTheTrackBehindTheResults()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    if (!PlayFromHubBackToTheHub(problems))
        return problems;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !PlayFromHubLoadTheLevel(run, problems))
        return problems;
    cUIManager* ui = cUIManager::GetInstance();
    cStartCounter* counter = run.game->m_StartCounter.Get();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (ui == nullptr || counter == nullptr || counter->m_pImage == nullptr || counter->m_pImage->m_Length != 4 ||
        sections == nullptr)
        return "the scene lacks the UI manager, the countdown's four digits or the sections manager\n";

    // The hub up, its pages settled, the runner idle at the start and the first sections laid.
    int waited = 0;
    const auto ready = [&] {
        return BuiltRun::TheHubIsReadyToPlay(run);
    };
    for (; waited < 600 && !ready(); ++waited)
        if (!StepFrames(1, problems))
            return problems;
    if (!ready())
        return problems + "ten seconds after the level's start the hub is not ready to play (hub shown " +
               std::to_string(PlayFromHubPageVisible(*ui, "HUB")) + ", runner idle " +
               std::to_string(run.controller->IsCharacterIdleOnStart()) + ")\n";
    if (run.game->IsIntroRunStarted())
        return problems + "the run started before the tap\n";

    // The recorded tap lies on the play button.
    std::vector<TouchRecording::RecordedTouch> tap;
    std::string error;
    if (!TouchRecording::Load(PlayFromHubRecording("HubTapPlay.touches"), tap, error))
        return problems + error + "\n";
    if (FindBootGameObject("Play") == nullptr)
        return problems + "no \"Play\" button in the hub\n";
    RunCallLog().clear();

    const int resetsBefore = sections->m_ResetGameCalls;
    int startFrame = -1;
    int digitFrame[4] = {-1, -1, -1, -1};
    int shownFrame = -1;
    int hiddenFrame = -1;
    int deadFrame = -1;
    int gameOverFrame = -1;
    int resultsFrame = -1;
    float distanceAtDeath = 0.0f;
    constexpr int kFrames = 60 * 90;
    const bool played = TouchReplay::Play(tap, kFrames, problems, [&](int frame) {
        if (startFrame < 0 && run.game->IsIntroRunStarted())
            startFrame = frame;
        for (int i = 0; i < 4; ++i)
            if (cStartCounterImageScale* digit = (*counter->m_pImage)[i];
                digit != nullptr && digitFrame[i] < 0 && digit->get_gameObject()->get_activeSelf())
                digitFrame[i] = frame;
        if (shownFrame < 0 && PlayFromHubPageVisible(*ui, "ingame_321GO_Page"))
            shownFrame = frame;
        if (shownFrame >= 0 && hiddenFrame < 0 && ui->IsPageHidden(Managed::StringNew("ingame_321GO_Page")))
            hiddenFrame = frame;
        if (deadFrame < 0 && run.game->m_bRunnerDead)
        {
            deadFrame = frame;
            distanceAtDeath = run.game->m_fDistancePerRun;
        }
        if (deadFrame >= 0 && gameOverFrame < 0 && PlayFromHubPageVisible(*ui, "GameOver"))
            gameOverFrame = frame;
        if (resultsFrame < 0 && PlayFromHubPageVisible(*ui, "Results_Results"))
            resultsFrame = frame;
        return resultsFrame < 0 || frame < resultsFrame + 120;
    });
    if (!played)
        return problems;
    if (startFrame < 0)
        return problems + "the recorded tap did not start the run\n";
    if (std::count(RunCallLog().begin(), RunCallLog().end(), "cEasyMenu.ButtonPlayPressed") != 1)
        problems += "the tap did not press the play button once\n";
    const auto near = [&](int frame, float seconds) {
        return frame >= 0 && std::abs(float(frame - startFrame) / 60.0f - seconds) <= 0.04f;
    };
    const char* const names[4] = {"3", "2", "1", "GO"};
    for (int i = 0; i < 4; ++i)
    {
        const float expected = 1.2f + 0.4f * float(i);
        if (!near(digitFrame[i], expected))
            problems += std::string("\"") + names[i] + "\" came " + std::to_string(float(digitFrame[i] - startFrame) / 60.0f) +
                        " s after the tap, not " + std::to_string(expected) + " s\n";
    }
    if (!near(shownFrame, 1.2f))
        problems += "the countdown's page showed " + std::to_string(float(shownFrame - startFrame) / 60.0f) + " s after the tap\n";
    if (!near(hiddenFrame, 3.2f))
        problems += "the countdown's page hid " + std::to_string(float(hiddenFrame - startFrame) / 60.0f) + " s after the tap\n";
    if (deadFrame < 0)
        return problems + "the runner never crashed in " + std::to_string(kFrames / 60) + " s (at " +
               std::to_string(run.game->m_fDistancePerRun) + " m)\n";
    if (!(distanceAtDeath > 10.0f))
        problems += "the runner crashed after only " + std::to_string(distanceAtDeath) + " m\n";
    if (gameOverFrame < 0)
        problems += "\"GameOver\" never showed after the crash\n";
    if (resultsFrame < 0)
        return problems + "\"Results_Results\" never showed (the crash at frame " + std::to_string(deadFrame) +
               ", \"GameOver\" at " + std::to_string(gameOverFrame) + ")\n";
    if (gameOverFrame > resultsFrame)
        problems += "the results showed before \"GameOver\"\n";
    // Behind the results: the track rebuilt once and the run back at its start.
    if (sections->m_ResetGameCalls != resetsBefore + 1)
        problems += "the sections were reset " + std::to_string(sections->m_ResetGameCalls - resetsBefore) +
                    " times behind the results, not once\n";
    if (run.game->m_fDistancePerRun != 0.0f)
        problems += "behind the results the run's distance is " + std::to_string(run.game->m_fDistancePerRun) + "\n";
    if (run.game->m_bRunnerDead || run.game->IsRunnerMode())
        problems += "behind the results the runner is still dead or running\n";
    if (!sections->m_MainSection || sections->m_SectionsPlaced <= 0)
        problems += "behind the results no section is laid\n";
    return problems;
}

// With three "5X_Multiplier" owned, the run's start offers the +5 button; a tap on it through the
// touch table uses one at once: two left, the run's temporary multiplier 5, the button going.
std::string ATapOnTheStartsMultiplierButtonUsesOneForTheRun()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    if (!PlayFromHubBackToTheHub(problems))
        return problems;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !PlayFromHubLoadTheLevel(run, problems))
        return problems;
    cUIManager* ui = cUIManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cEasyMenu* menu = cEasyMenu::GetInstance();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    cIngameButton* button = menu != nullptr ? menu->GetButton(eButton::INGAME_PLUS_5_MULTIPLIER) : nullptr;
    GameObject* buttonObject = FindBootGameObject("Button_Plus5Multiplier");
    if (ui == nullptr || store == nullptr || sections == nullptr || button == nullptr || buttonObject == nullptr)
        return "the scene lacks the UI, the store, the sections manager or the +5 start button\n";
    Managed::StringObject* good = Managed::StringNew("5X_Multiplier");
    const int32_t ownedBefore = store->GetItemBalance(good);
    store->GiveItemForFree(good, 3, Managed::StringNew("test"));
    cSaveDataPlayer* record = cSaveDataComponent_Player::GetInstance()->GetSaveData();
    const float multiplierBefore = record->m_TemporaryMultiplier;
    // What the body gave and changed goes again, whatever it found.
    struct Restore
    {
        Quillon::cQuilStoreManager* store;
        Managed::StringObject* good;
        int32_t owned;
        cSaveDataPlayer* record;
        float multiplier;
        ~Restore()
        {
            const int32_t now = store->GetItemBalance(good);
            if (now > owned)
                store->TakeItem(good, now - owned, Managed::StringNew("test"));
            record->SetTemporaryScoreMultiplier(multiplier);
        }
    } restore{store, good, ownedBefore, record, multiplierBefore};

    if (!StepUntil(600, problems, [&] {
            return BuiltRun::TheHubIsReadyToPlay(run) &&
                   store->GetItemBalance(good) == ownedBefore + 3;
        }))
        return problems + "ten seconds after the level's start the hub is not ready to play\n";
    GameObject* play = FindBootGameObject("Play");
    if (play == nullptr)
        return problems + "no \"Play\" button in the hub\n";
    if (!TapPopupsAway(problems) || !TapObject(*play, problems))
        return problems;
    if (!StepUntil(600, problems, [&] { return button->m_bVisible; }))
        return problems + "ten seconds after the tap on \"Play\" the +5 button has not shown\n";
    // Its slide in has ended well within the time it stays.
    if (!StepFrames(20, problems) || !TapObject(*buttonObject, problems))
        return problems;
    if (!StepFrames(2, problems))
        return problems;
    if (store->GetItemBalance(good) != ownedBefore + 2)
        problems += "after the tap " + std::to_string(store->GetItemBalance(good) - ownedBefore) + " of the three are left, not 2\n";
    if (record->m_TemporaryMultiplier != 5.0f)
        problems += "after the tap the temporary multiplier is " + std::to_string(record->m_TemporaryMultiplier) + ", not 5\n";
    if (button->m_bVisible)
        problems += "after the tap the +5 button is still shown\n";
    return problems;
}

[[maybe_unused]] const bool kMainScenePlayFromHubBodies = BuiltRun::RegisterRunBodies({
    {"MainScenePlayFromHubGLTest.ATapOnPlayCountsDownRunsCrashesAndRebuildsTheTrackBehindTheResults",
     &ATapOnPlayCountsDownRunsCrashesAndRebuildsTheTrackBehindTheResults},
    {"MainScenePlayFromHubGLTest.ATapOnTheStartsMultiplierButtonUsesOneForTheRun", &ATapOnTheStartsMultiplierButtonUsesOneForTheRun},
});

class MainScenePlayFromHubGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainScenePlayFromHubGLTest, ATapOnPlayCountsDownRunsCrashesAndRebuildsTheTrackBehindTheResults)
{
    ExpectTheRunHeld(&ATapOnPlayCountsDownRunsCrashesAndRebuildsTheTrackBehindTheResults);
}

TEST_F(MainScenePlayFromHubGLTest, ATapOnTheStartsMultiplierButtonUsesOneForTheRun)
{
    ExpectTheRunHeld(&ATapOnTheStartsMultiplierButtonUsesOneForTheRun);
}
} // namespace
