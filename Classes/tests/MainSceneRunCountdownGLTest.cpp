// The countdown on the built sample: the player boots the sample in a child of the test, loads
// "MainScene", the game manager starts the intro run from the hub, and the scene's countdown shows
// "ingame_321GO_Page" with its digits "3", "2", "1" and "GO" at 1.2, 1.6, 2.0 and 2.4 s and hides
// the page at 3.2 s, each digit faded in to full colour, with nothing logged as an error. (Its run
// leaves the in-run menu, which outlives the level, reset as a new game leaves it.)

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Run/EasyMenu.h"
#include "Game/Run/StartCounter.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
std::string TheCountdownShowsItsDigitsOnTime()
{
    using namespace BuiltRun;
    std::string problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    // The in-run menu outlives the level: its HUD buttons go back as a reset of the game leaves
    // them, for the bodies after this one (whatever order they run in).
    struct CountdownMenuReset
    {
        ~CountdownMenuReset()
        {
            if (cEasyMenu* menu = cEasyMenu::GetInstance())
                menu->ResetGame();
        }
    } menuReset;
    cStartCounter* counter = run.game->m_StartCounter.Get();
    cUIManager* ui = cUIManager::GetInstance();
    if (counter == nullptr || ui == nullptr || counter->m_pImage == nullptr || counter->m_pImage->m_Length != 4)
        return "the scene has no countdown with four digits, or no UI manager\n";
    Managed::StringObject* page = Managed::StringNew("ingame_321GO_Page");
    if (!ui->IsPageHidden(page))
        return "the countdown's page is not a hidden page of the UI before the run\n";

    // The frame each digit is switched on and the frames the page shows and hides.
    int digitFrame[4] = {-1, -1, -1, -1};
    float fullAlpha[4] = {0, 0, 0, 0};
    int shownFrame = -1;
    int hiddenFrame = -1;
    run.game->StartIntroRun();
    for (int frame = 1; frame <= 240; ++frame)
    {
        if (!StepFrames(1, problems))
            return problems;
        for (int i = 0; i < 4; ++i)
        {
            cStartCounterImageScale* digit = (*counter->m_pImage)[i];
            if (digit == nullptr)
                return "digit " + std::to_string(i) + " is missing\n";
            if (digitFrame[i] < 0 && digit->get_gameObject()->get_activeSelf())
                digitFrame[i] = frame;
            if (digitFrame[i] > 0)
                fullAlpha[i] = std::max(fullAlpha[i], digit->m_pImage->get_color().a);
        }
        if (shownFrame < 0 && ui->IsPageVisible(page))
            shownFrame = frame;
        if (shownFrame > 0 && hiddenFrame < 0 && ui->IsPageHidden(page))
            hiddenFrame = frame;
    }
    // The invocations run on the fixed clock, up to a fixed step (0.02 s) behind the frame's.
    const auto near = [](int frame, float seconds) { return frame > 0 && std::abs(frame / 60.0f - seconds) <= 0.04f; };
    const char* const names[4] = {"3", "2", "1", "GO"};
    for (int i = 0; i < 4; ++i)
    {
        const float expected = 1.2f + 0.4f * static_cast<float>(i);
        if (!near(digitFrame[i], expected))
            problems += std::string("\"") + names[i] + "\" came at frame " + std::to_string(digitFrame[i]) + ", not at " +
                        std::to_string(expected) + " s\n";
        if (fullAlpha[i] < 0.99f)
            problems += std::string("\"") + names[i] + "\" reached an alpha of only " + std::to_string(fullAlpha[i]) + "\n";
    }
    if (!near(shownFrame, 1.2f))
        problems += "the page showed at frame " + std::to_string(shownFrame) + "\n";
    if (!near(hiddenFrame, 3.2f))
        problems += "the page hid at frame " + std::to_string(hiddenFrame) + "\n";
    if (counter->IsShowing())
        problems += "the countdown still runs after 4 s\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneRunCountdownBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneRunCountdownGLTest.TheCountdownShowsItsDigitsOnTime", &TheCountdownShowsItsDigitsOnTime},
});

class MainSceneRunCountdownGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneRunCountdownGLTest, TheCountdownShowsItsDigitsOnTime)
{
    ExpectTheRunHeld(&TheCountdownShowsItsDigitsOnTime);
}
} // namespace
