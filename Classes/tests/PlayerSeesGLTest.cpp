// What a player sees on the built sample, checked in the frames the player shows: screens entered
// by taps through the touch table on the scene's own buttons, the level loaded on fixed seeds and
// played at the fixed frame time.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/World/CameraManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
const char* g_SeesStage = "";

bool SeesVisible(const char* page)
{
    cUIManager* ui = cUIManager::GetInstance();
    return ui != nullptr && ui->IsPageVisible(Managed::StringNew(page));
}

bool SeesHidden(const char* page)
{
    cUIManager* ui = cUIManager::GetInstance();
    return ui != nullptr && ui->IsPageHidden(Managed::StringNew(page));
}

// The scene object of that name; of several sharing it, the one with a button, shown first.
GameObject* SeesFind(const char* name)
{
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    GameObject* found = nullptr;
    int foundRank = -1;
    for (Object* object : gameObjects)
    {
        auto* candidate = static_cast<GameObject*>(object);
        if (std::string(candidate->GetName()) != name)
            continue;
        const int rank = (InProcessBootScriptOn<OrvexEngine::UI::Button>(candidate) != nullptr ? 2 : 0) +
                         (candidate->IsActiveInHierarchy() ? 1 : 0);
        if (rank > foundRank)
        {
            found = candidate;
            foundRank = rank;
        }
    }
    return found;
}

bool SeesTap(const char* name, std::string& problems)
{
    g_SeesStage = name;
    GameObject* object = SeesFind(name);
    if (object == nullptr)
    {
        problems += std::string("the scene has no \"") + name + "\" to tap\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

// Frames until the page is visible (or hidden) and no page is moving, two seconds at most.
bool SeesWaitFor(const char* page, bool visible, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (BuiltRun::StepUntil(120, problems,
                            [&] { return (visible ? SeesVisible(page) : SeesHidden(page)) && !ui->IsWaitingForPages(); }))
        return true;
    problems += std::string("two seconds on, \"") + page + "\" is " + (visible ? "not shown" : "still shown") + " (pages " +
                InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// "MainScene" anew on the seed for a returning player, the hub up and ready to take "Play".
bool SeesReady(uint32_t seed, BuiltRun::RunObjects& run, std::string& problems)
{
    g_SeesStage = "loading the level";
    SeedGlobalRandom(seed);
    if (!BuiltRun::LoadLevelAndStart("MainScene", problems))
        return false;
    run = BuiltRun::FindRunObjects(problems);
    if (!problems.empty())
        return false;
    // The run's camera on, as the boot's overlay turns it on once a player's loading has ended (the
    // shared run keeps that overlay idle).
    run.game->m_CameraManager->GameStarted();
    g_SeesStage = "waiting for the hub";
    return BuiltRun::WaitForTheHubToTakePlay(run, problems);
}

// The frame the player shows next, kept beside the test program as "PlayerSeesGLTest-<name>.png".
bool SeesShoot(const char* name, PngFrameTest::RgbaFrame& frame, std::string& problems)
{
    const std::string kept = std::string("PlayerSeesGLTest-") + name + ".png";
    return BuiltRun::ShootNextFrame(kept.c_str(), frame, problems);
}

// The screen box of the named object (pixels from the bottom left); false, with the reason, when
// there is none.
[[maybe_unused]] bool SeesBox(const char* name, UiLayout::Box& box, std::string& problems)
{
    if (UiLayout::BoxOf(SeesFind(name), box))
        return true;
    problems += std::string("no screen box for \"") + name + "\"\n";
    return false;
}

// The frame's colour at a point of the screen (pixels from the bottom left), clamped to the frame.
std::array<int, 3> SeesColorAt(const PngFrameTest::RgbaFrame& frame, float x, float y)
{
    const int column = std::clamp(int(x), 0, frame.width - 1);
    const int row = std::clamp(frame.height - 1 - int(y), 0, frame.height - 1);
    return frame.At(column, row);
}

bool SeesNear(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance)
{
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

std::array<int, 3> SeesColorOf(OrvexEngine::UI::Image& image)
{
    const OrvexEngine::Color color = image.get_color();
    return {int(std::lround(color.r * 255.0f)), int(std::lround(color.g * 255.0f)), int(std::lround(color.b * 255.0f))};
}

// From the hub into the run through "Play": true once the tap has started the intro run.
bool SeesTapPlay(const BuiltRun::RunObjects& run, std::string& problems)
{
    if (!SeesTap("Play", problems))
        return false;
    if (run.game->IsIntroRunStarted())
        return true;
    problems += "the tap on \"Play\" did not start the run: " + BuiltRun::HubPlayStateText();
    return false;
}

// The countdown from the moment it starts: each digit, once its fade-in has ended and it holds at
// its own scale, is drawn in its colour over the centre of its box, and nowhere near as large as
// the box six times over (the start of its fade). `when` names the countdown in the messages and
// the kept frames.
bool SeesTheCountdown(cStartCounter& counter, const char* when, std::string& problems)
{
    const char* const digits[4] = {"3", "2", "1", "GO"};
    for (int i = 0; i < 4; ++i)
    {
        cStartCounterImageScale* digit = (*counter.m_pImage)[i];
        g_SeesStage = digits[i];
        // The digit's hold: faded in, at its own scale, before its fade out.
        if (!BuiltRun::StepUntil(300, problems, [&] { return digit->get_gameObject()->get_activeSelf() && !digit->m_bFadeIn && digit->m_fDelay > 0.1f; }))
        {
            problems += std::string(when) + ": \"" + digits[i] + "\" never held on screen\n";
            return false;
        }
        PngFrameTest::RgbaFrame frame;
        const std::string shot = std::string(when) + "-" + digits[i];
        if (!SeesShoot(shot.c_str(), frame, problems))
            return false;
        UiLayout::Box box;
        if (!UiLayout::BoxOf(*digit, box))
        {
            problems += std::string("no screen box for the countdown's \"") + digits[i] + "\"\n";
            return false;
        }
        const std::array<int, 3> want = SeesColorOf(*digit->m_pImage);
        const float cx = (box.left + box.right) * 0.5f;
        const float cy = (box.bottom + box.top) * 0.5f;
        const std::array<int, 3> centre = SeesColorAt(frame, cx, cy);
        if (!SeesNear(centre, want, 40))
            problems += std::string(when) + ": at the centre of \"" + digits[i] + "\"'s box " + UiLayout::BoxText(box) +
                        " the frame is " + PngFrameTest::ColorText(centre) + ", not the digit's " + PngFrameTest::ColorText(want) +
                        " (" + shot + ")\n";
        // Held at its own scale: a little outside its box the digit is not drawn.
        const float outside = (box.right - box.left) * 0.75f;
        const std::array<int, 3> beside = SeesColorAt(frame, cx + outside, cy);
        if (SeesNear(beside, want, 20))
            problems += std::string(when) + ": \"" + digits[i] + "\" is drawn beyond its box while it holds (" + shot + ")\n";
    }
    return true;
}

std::string SeesCountdownAfterPlayResumeAndRetry()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems))
        return problems;
    cStartCounter* counter = run.game->m_StartCounter.Get();
    if (counter == nullptr || counter->m_pImage == nullptr || counter->m_pImage->m_Length != 4)
        return "the scene has no countdown with four digits\n";

    // PLAY.
    if (!SeesTapPlay(run, problems) || !SeesTheCountdown(*counter, "play", problems))
        return problems;
    g_SeesStage = "waiting for the runner";
    if (!BuiltRun::StepUntil(600, problems, [&] { return run.game->IsRunnerMode() && !counter->IsShowing(); }) ||
        !BuiltRun::StepFrames(60, problems))
        return problems + "the run did not go on after the countdown\n";

    // PAUSE, then RESUME.
    if (!SeesTap("Button_Pause", problems) || !SeesWaitFor("pause_ui_page", true, problems))
        return problems + "the pause button did not show the pause page\n";
    if (!SeesTap("Pause Resume", problems) || !SeesTheCountdown(*counter, "resume", problems))
        return problems;
    if (!BuiltRun::StepUntil(600, problems, [&] { return !counter->IsShowing() && !run.game->IsGamePaused(); }))
        return problems + "the run did not go on after the countdown of RESUME\n";

    // The crash, the results, RETRY.
    g_SeesStage = "running to the crash";
    cUIManager* ui = cUIManager::GetInstance();
    if (!BuiltRun::StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }) ||
        !BuiltRun::StepUntil(60 * 20, problems, [&] { return ui->IsPageVisible(Managed::StringNew("Results_Results")); }))
        return problems + "the run did not reach the results\n";
    GameObject* retry = SeesFind("Results Retry");
    auto* retryButton = InProcessBootScriptOn<OrvexEngine::UI::Button>(retry);
    if (retryButton == nullptr ||
        !BuiltRun::StepUntil(300, problems, [&] { return retryButton->get_interactable() && !ui->IsWaitingForPages(); }) ||
        !BuiltRun::TapPopupsAway(problems))
        return problems + "the results' RETRY never took a tap\n";
    if (!SeesTap("Results Retry", problems) || !SeesTheCountdown(*counter, "retry", problems))
        return problems;
    return problems;
}

template <std::string (*Play)()> std::string SeesCatching()
{
    return BuiltRun::PlayCatchingScriptErrors(Play, g_SeesStage);
}

[[maybe_unused]] const bool kPlayerSeesBodies = BuiltRun::RegisterRunBodies({
    {"PlayerSeesGLTest.TheCountdownIsDrawnAfterPlayResumeAndRetry", &SeesCatching<&SeesCountdownAfterPlayResumeAndRetry>},
});

class PlayerSeesGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(PlayerSeesGLTest, TheCountdownIsDrawnAfterPlayResumeAndRetry)
{
    ExpectTheRunHeld(&SeesCatching<&SeesCountdownAfterPlayResumeAndRetry>);
}
} // namespace
