// The in-run HUD on the built sample data: once "MainScene" has started, the boot scene's in-run
// menu knows every HUD button and bar of the sample (each once, its canvas off until shown), the
// UI manager holds the run's pages and groups, and a run from the hub shows the pause button, an
// offered bar fills and slides away, its canvas off a second later; nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Game/World/SectionsManager.h"

#include "Game/Run/EasyMenu.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string TheSampleHudRegistersAndFollowsTheRun()
{
    using namespace BuiltRun;
    std::string problems;
    // The level anew on a fixed seed: the track, and so how long an untouched runner lasts, does not
    // hang on the random numbers the bodies before this one drew.
    // A returning player's, so that the run is a plain one, not the tutorial's.
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !LoadTheRunLevel(1, run, problems))
        return problems;
    cEasyMenu* menu = cEasyMenu::GetInstance();
    if (menu == nullptr)
        return "no in-run menu\n";
    // The menu and its HUD live in the boot scene and outlive the level: a body before this one may
    // have left its run's buttons on. The game's reset hides them, as a restart does.
    menu->ResetGame();
    const eButton buttons[] = {eButton::INGAME_PAUSE, eButton::INGAME_SLOMO, eButton::INGAME_PLUS_5_MULTIPLIER,
                               eButton::INGAME_AIRDROP, eButton::INGAME_BUY_DRONE, eButton::INGAME_USE_DRONE};
    for (eButton button : buttons)
    {
        cIngameButton* element = menu->GetButton(button);
        if (element == nullptr)
            problems += "button " + std::to_string(static_cast<int>(button)) + " is not registered\n";
        else if (element->m_Canvas->get_enabled() || element->m_bVisible)
            problems += "button " + std::to_string(static_cast<int>(button)) + " shows before the run\n";
    }
    for (int32_t bar = 0; bar < static_cast<int32_t>(eProgressBar::COUNT); ++bar)
    {
        cIngameProgressBar* element = menu->GetBar(static_cast<eProgressBar>(bar));
        if (element == nullptr)
            problems += "bar " + std::to_string(bar) + " is not registered\n";
        else if (element->m_Canvas->get_enabled())
            problems += "bar " + std::to_string(bar) + " shows before the run\n";
    }
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr)
        return problems + "no UI manager\n";
    // The UI manager switches its groups on one a frame; their pages register as they start.
    if (!StepUntil(120, problems, [&] { return ui->m_bLoaded; }) || !StepFrames(1, problems))
        return problems + "the UI did not load within 120 frames\n";
    for (const char* group : {"StorePages", "settings_ui", "pause_ui", "TopBarHolder", "InGame"})
        if (ui->GetPageGroupByName(Managed::StringNew(group)) == nullptr)
            problems += std::string("no page group \"") + group + "\"\n";
    for (const char* page : {"HUB", "InGame", "GameOver", "pause_ui_page", "Results_Results", "ingame_TapToShootPage",
                             "ingame_BaseDestroyedPage"})
        if (ui->FindGroup(Managed::StringNew(page)) == nullptr)
            problems += std::string("no page \"") + page + "\"\n";
    if (!problems.empty())
        return problems;

    // A run: the pause button comes with runner mode. It starts from a hub at rest, its track laid,
    // as the hub's play button starts it.
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr || !WaitForTheTrack(*sections, problems) || !StepUntil(600, problems, [] { return TheHubTakesPlay(); }))
        return problems + "ten seconds after the level's start the hub does not take a run: " + HubPlayStateText();
    run.game->StartIntroRun();
    // Untouched, the runner lasts only a few seconds after the intro: the check is made as runner
    // mode comes.
    StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); });
    if (!StepFrames(2, problems))
        return problems;
    cIngameButton* pause = menu->GetButton(eButton::INGAME_PAUSE);
    if (!run.game->IsRunnerMode())
        problems += "no runner mode within 300 frames: " + BuiltRun::HubPlayStateText();
    else if (!pause->m_bVisible || !pause->m_Canvas->get_enabled())
        problems += "the pause button is not shown in the run\n";

    // The magnet's bar: shown full, filled, slid down and its canvas off a second later.
    cIngameProgressBar* magnet = menu->GetBar(eProgressBar::MAGNET);
    menu->ShowBar(eProgressBar::MAGNET);
    if (!magnet->m_Canvas->get_enabled() || magnet->m_Slider->get_fillAmount() != 1.0f)
        problems += "the shown bar is not on and full\n";
    menu->UpdateBar(eProgressBar::MAGNET, 0.25f);
    if (magnet->m_Slider->get_fillAmount() != 0.25f)
        problems += "the bar's fill is " + std::to_string(magnet->m_Slider->get_fillAmount()) + ", not 0.25\n";
    menu->HideBar(eProgressBar::MAGNET);
    if (!magnet->m_Animation->IsPlaying(Managed::StringNew("FadeOut_Slide_Down")))
        problems += "the hidden bar does not slide down\n";
    if (!StepFrames(50, problems))
        return problems;
    if (!magnet->m_Canvas->get_enabled())
        problems += "the bar's canvas went off before its slide ended\n";
    if (!StepFrames(20, problems))
        return problems;
    if (magnet->m_Canvas->get_enabled())
        problems += "the bar's canvas is still on 70 frames after the hide\n";
    return problems;
}

[[maybe_unused]] const bool kMainSceneHudBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneHudGLTest.TheSampleHudRegistersAndFollowsTheRun", &TheSampleHudRegistersAndFollowsTheRun},
});

class MainSceneHudGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneHudGLTest, TheSampleHudRegistersAndFollowsTheRun)
{
    ExpectTheRunHeld(&TheSampleHudRegistersAndFollowsTheRun);
}
} // namespace
