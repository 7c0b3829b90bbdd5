// Where the in-run HUD rests on the built sample data: the shared slide clips move each button and
// bar from beyond the screen's edge back to the place its layout gives it (not to the HUD's centre),
// so once a run shows them every button and bar sits at its own anchor and offset; a tap at the
// screen's centre during the run does not press the pause button, a tap where the layout puts the
// pause button does. Touches go in only through the touch table.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Run/EasyMenu.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// A HUD element of the sample and its layout in the 750-wide canvas: anchor (a fraction of the HUD)
// plus the offset of its centre, and its size.
struct HudPlace
{
    const char* name;
    bool button;
    int32_t type; // eButton or eProgressBar
    float anchorX, anchorY, x, y, width, height;
};

const HudPlace kHudPlaces[] = {
    {"pause", true, static_cast<int32_t>(eButton::INGAME_PAUSE), 1, 1, -70, -70, 140, 140},
    {"slow motion", true, static_cast<int32_t>(eButton::INGAME_SLOMO), 1, 0, -90, 260, 140, 140},
    {"5x multiplier", true, static_cast<int32_t>(eButton::INGAME_PLUS_5_MULTIPLIER), 0, 0, 110, 420, 140, 140},
    {"air drop", true, static_cast<int32_t>(eButton::INGAME_AIRDROP), 0, 0, 110, 600, 140, 140},
    {"buy drone", true, static_cast<int32_t>(eButton::INGAME_BUY_DRONE), 0, 0, 110, 240, 140, 140},
    {"use drone", true, static_cast<int32_t>(eButton::INGAME_USE_DRONE), 1, 0, -90, 440, 140, 140},
    {"shooting bar", false, static_cast<int32_t>(eProgressBar::SHOOTING), 0.5f, 0, 0, 300, 420, 36},
    {"magnet bar", false, static_cast<int32_t>(eProgressBar::MAGNET), 0.5f, 0, 0, 420, 420, 36},
    {"drone bar", false, static_cast<int32_t>(eProgressBar::DRONE), 0.5f, 0, 0, 660, 420, 36},
};

// The element's rect in HUD units from the HUD's lower left corner: x, y of its lower left, then its
// width and height. False when a transform is not a rect.
bool HudPlacesRectInHud(OrvexEngine::Component& element, OrvexEngine::RectTransform& hud, float out[4])
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> rect = element.GetComponent<OrvexEngine::RectTransform>();
    if (!rect)
        return false;
    auto* corners = static_cast<Managed::Array<OrvexEngine::Vector3>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Vector3>(), 4));
    auto* hudCorners = static_cast<Managed::Array<OrvexEngine::Vector3>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Vector3>(), 4));
    rect->GetWorldCorners(corners);
    hud.GetWorldCorners(hudCorners);
    const OrvexEngine::Vector3 low = (*hudCorners)[0], high = (*hudCorners)[2];
    const OrvexEngine::Rect size = hud.get_rect();
    if (high.x == low.x || high.y == low.y)
        return false;
    const float sx = size.get_width() / (high.x - low.x), sy = size.get_height() / (high.y - low.y);
    out[0] = ((*corners)[0].x - low.x) * sx;
    out[1] = ((*corners)[0].y - low.y) * sy;
    out[2] = ((*corners)[2].x - (*corners)[0].x) * sx;
    out[3] = ((*corners)[2].y - (*corners)[0].y) * sy;
    return true;
}

// A tap through the touch table at a point given as a fraction of the screen (x to the right, y up):
// down, a frame, up, two frames.
bool HudPlacesTapAt(float fractionX, float fractionY, std::string& problems)
{
    UIKit::View* view = GetTouchMainView();
    if (view == nullptr || view->Bounds().size.width <= 0.0f)
    {
        problems += "no touch view to tap on\n";
        return false;
    }
    const UIKit::Rect bounds = view->Bounds();
    UIKit::Touch touch;
    touch.m_View = view;
    touch.m_Location = UIKit::Point{bounds.size.width * fractionX, bounds.size.height * (1.0f - fractionY)};
    touch.m_PreviousLocation = touch.m_Location;
    for (UIKit::TouchPhase phase : {UIKit::TouchPhase::kBegan, UIKit::TouchPhase::kEnded})
    {
        touch.m_Phase = phase;
        touch.m_Timestamp = InProcessBootClock();
        UIKit::TouchSet touches;
        touches.Add(&touch);
        TouchSlotUpdate(touches, touches);
        if (!BuiltRun::StepFrames(phase == UIKit::TouchPhase::kBegan ? 1 : 2, problems))
            return false;
    }
    return true;
}

std::string HudPlacesNumbers(const float values[4])
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f) size (%.1f, %.1f)", values[0], values[1], values[2], values[3]);
    return text;
}

std::string TheHudRestsWhereItsLayoutPutsIt()
{
    using namespace BuiltRun;
    std::string problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    cEasyMenu* menu = cEasyMenu::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    if (menu == nullptr || ui == nullptr)
        return "no in-run menu or UI manager\n";
    menu->ResetGame();
    if (!StepUntil(120, problems, [&] { return ui->m_bLoaded; }) || !StepFrames(1, problems))
        return problems + "the UI did not load within 120 frames\n";

    // A run: the pause button comes with runner mode.
    run.game->StartIntroRun();
    cIngameButton* pause = menu->GetButton(eButton::INGAME_PAUSE);
    if (pause == nullptr)
        return "the pause button is not registered\n";
    if (!StepUntil(600, problems, [&] { return run.game->IsRunnerMode() && pause->m_bVisible; }))
        return problems + "no runner mode with the pause button shown within 600 frames\n";
    for (const HudPlace& place : kHudPlaces)
        if (place.button && place.type != static_cast<int32_t>(eButton::INGAME_PAUSE))
            menu->ShowButton(static_cast<eButton>(place.type));
        else if (!place.button)
            menu->ShowBar(static_cast<eProgressBar>(place.type));
    // The slides take a quarter second.
    if (!StepFrames(30, problems))
        return problems;

    // The HUD: the full-screen rect above the pause button.
    OrvexEngine::Ref<OrvexEngine::Transform> above = pause->get_transform()->get_parent();
    while (above && Managed::StringToUTF8(above->get_name()) != "HUD")
        above = above->get_parent();
    OrvexEngine::Ref<OrvexEngine::RectTransform> hud =
        above ? above->GetComponent<OrvexEngine::RectTransform>() : OrvexEngine::Ref<OrvexEngine::RectTransform>();
    if (!hud)
        return problems + "no \"HUD\" rect above the pause button\n";
    float pauseRect[4] = {};
    for (const HudPlace& place : kHudPlaces)
    {
        OrvexEngine::Component* element = nullptr;
        if (place.button)
            element = menu->GetButton(static_cast<eButton>(place.type));
        else
            element = menu->GetBar(static_cast<eProgressBar>(place.type));
        float found[4] = {};
        if (element == nullptr || !HudPlacesRectInHud(*element, *hud, found))
        {
            problems += std::string("the ") + place.name + " is not a registered HUD rect\n";
            continue;
        }
        const OrvexEngine::Rect size = hud->get_rect();
        const float expected[4] = {place.anchorX * size.get_width() + place.x - place.width * 0.5f,
                                   place.anchorY * size.get_height() + place.y - place.height * 0.5f, place.width,
                                   place.height};
        bool off = false;
        for (int i = 0; i < 4; ++i)
            off = off || std::fabs(found[i] - expected[i]) > 1.0f;
        if (off)
            problems += std::string("the ") + place.name + " rests at " + HudPlacesNumbers(found) + ", its layout says " +
                        HudPlacesNumbers(expected) + " (HUD " + std::to_string(size.get_width()) + " x " +
                        std::to_string(size.get_height()) + ")\n";
        if (place.button && place.type == static_cast<int32_t>(eButton::INGAME_PAUSE))
        {
            for (int i = 0; i < 4; ++i)
                pauseRect[i] = found[i] / (i % 2 == 0 ? size.get_width() : size.get_height());
        }
    }
    for (const HudPlace& place : kHudPlaces)
        if (place.button && place.type != static_cast<int32_t>(eButton::INGAME_PAUSE))
            menu->HideButton(static_cast<eButton>(place.type));
        else if (!place.button)
            menu->HideBar(static_cast<eProgressBar>(place.type));
    if (!StepFrames(30, problems))
        return problems;
    if (!run.game->IsRunnerAlive())
        return problems + "the runner died before the taps\n";

    // A tap at the screen's centre is a tap on the track.
    if (!HudPlacesTapAt(0.5f, 0.5f, problems))
        return problems;
    if (run.game->m_bGamePausedByPlayer || run.game->m_bGamePaused ||
        ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("pause_ui_page")))
        problems += "a tap at the screen's centre paused the run\n";
    // A tap at the pause button's place presses it.
    else if (!HudPlacesTapAt(pauseRect[0] + pauseRect[2] * 0.5f, pauseRect[1] + pauseRect[3] * 0.5f, problems))
        return problems;
    else if (!run.game->m_bGamePausedByPlayer)
        problems += "a tap on the pause button's place did not pause the run\n";
    // Back to a running game, the kept menu's buttons reset and its bars off, for the bodies after
    // this one.
    if (run.game->m_bGamePaused)
    {
        // A page still sliding in refuses to hide: the pause page is closed once it shows, or it
        // would stay over the hub and take the next body's taps.
        Managed::StringObject* pausePage = Managed::StringNew("pause_ui_page");
        for (int frame = 0; frame < 600 && !ui->IsPageVisible(pausePage); ++frame)
            if (!StepFrames(1, problems))
                return problems;
        ui->HidePage(pausePage, true);
        run.game->m_bGamePausedByPlayer = false;
        run.game->SetPause(false);
    }
    for (int frame = 0; frame < 600 && ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("pause_ui_page")); ++frame)
        if (!StepFrames(1, problems))
            return problems;
    if (ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("pause_ui_page")))
        problems += "the pause page did not close\n";
    menu->ResetGame();
    for (int32_t bar = 0; bar < static_cast<int32_t>(eProgressBar::COUNT); ++bar)
        if (cIngameProgressBar* element = menu->GetBar(static_cast<eProgressBar>(bar)))
            element->DisableBar();
    return problems;
}

[[maybe_unused]] const bool kMainSceneHudPlacesBodies = BuiltRun::RegisterRunBodies({
    {"MainSceneHudPlacesGLTest.TheHudRestsWhereItsLayoutPutsIt", &TheHudRestsWhereItsLayoutPutsIt},
});

class MainSceneHudPlacesGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(MainSceneHudPlacesGLTest, TheHudRestsWhereItsLayoutPutsIt)
{
    ExpectTheRunHeld(&TheHudRestsWhereItsLayoutPutsIt);
}
} // namespace
