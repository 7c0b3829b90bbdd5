// What a player sees on the built sample, checked in the frames the player shows (kept beside the
// test program as "PlayerSeesGLTest-*.png"): screens entered by taps and swipes through the touch
// table on the scene's own buttons, the level loaded on fixed seeds and played at the fixed frame
// time. The countdown's digits, drawn as glyphs, after PLAY, RESUME and RETRY; the hub's top bar
// after PAUSE and HOME; the run's HUD (the slow motion's bar clear of the runner, the pause
// button's icon, darkened under the pause page); the results' labelled best score; SETTINGS' labels
// and title, and the missions' texts inside their boxes; GEMS and MICROFILMS opaque over MISSIONS and the results, and no row leading back to its own page; the
// refusal of an after-run offer's Buy at once over the offer; the laser death drawn.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/GameManager.h"
#include "Game/World/CameraManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/ObjectModel/Transform.h"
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

bool SeesTap(const char* name, std::string& problems)
{
    g_SeesStage = name;
    return BuiltRun::TapNamed(name, problems);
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
    // The clocks aligned first, so that a run meets its contacts on the same frames whatever ran
    // before it.
    g_SeesStage = "loading the level";
    if (!BuiltRun::LoadTheRunLevel(seed, run, problems))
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

// The ink of an image's drawn texture: each texel's coverage (alpha 0..255, rows from the bottom) and
// the colour of its most opaque texel. False when the texture can not be read.
struct SeesGlyphInk
{
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    std::array<int, 3> color{};
};

bool SeesInkOf(OrvexEngine::UI::Image& image, SeesGlyphInk& ink)
{
    OrvexEngine::Ref<OrvexEngine::Texture> texture = image.get_mainTexture();
    auto* native =
        texture ? dynamic_cast<::Texture2D*>(reinterpret_cast<Object*>(texture.Get()->m_CachedPtr)) : nullptr;
    if (native == nullptr)
        return false;
    ink.width = native->GetDataWidth();
    ink.height = native->GetDataHeight();
    std::vector<ColorRGBA32> pixels(size_t(ink.width) * size_t(ink.height));
    if (pixels.empty() || !native->GetPixels32(0, pixels.data(), int(pixels.size())))
        return false;
    ink.alpha.clear();
    int strongest = -1;
    for (const ColorRGBA32& pixel : pixels)
    {
        ink.alpha.push_back(pixel.a);
        if (int(pixel.a) > strongest)
        {
            strongest = pixel.a;
            ink.color = {pixel.r, pixel.g, pixel.b};
        }
    }
    return true;
}

// What the texture holds around a texel: 1 full ink over the texels within two of it, 0 nothing
// there, -1 an edge (neither is checked).
int SeesInkAround(const SeesGlyphInk& ink, int column, int row)
{
    bool full = true, none = true;
    for (int y = row - 2; y <= row + 2; ++y)
        for (int x = column - 2; x <= column + 2; ++x)
        {
            const int a = ink.alpha[size_t(std::clamp(y, 0, ink.height - 1) * ink.width +
                                           std::clamp(x, 0, ink.width - 1))];
            full = full && a == 255;
            none = none && a == 0;
        }
    return full ? 1 : none ? 0 : -1;
}

// The countdown from the moment it starts: each digit, once its fade-in has ended and it holds at
// its own scale, is drawn as its glyph over its box: where its texture's ink is full the frame
// shows the image's colour times the ink's, where the texture is clear it does not (so neither a
// filled box nor nothing), and nowhere near as large as the box six times over (the start of its
// fade). `when` names the countdown in the messages and the kept frames.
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
        SeesGlyphInk ink;
        if (!SeesInkOf(*digit->m_pImage, ink))
        {
            problems += std::string("the countdown's \"") + digits[i] + "\" has no readable texture\n";
            return false;
        }
        const std::array<int, 3> tint = SeesColorOf(*digit->m_pImage);
        std::array<int, 3> want{};
        for (size_t c = 0; c < 3; ++c)
            want[c] = (tint[c] * ink.color[c] + 127) / 255;
        // A grid of points over the box, each read against the texel under it.
        constexpr int kSteps = 40;
        int inkPoints = 0, inkSeen = 0, clearPoints = 0, clearSeen = 0;
        for (int gy = 0; gy < kSteps; ++gy)
            for (int gx = 0; gx < kSteps; ++gx)
            {
                const float u = (float(gx) + 0.5f) / float(kSteps), v = (float(gy) + 0.5f) / float(kSteps);
                const int held = SeesInkAround(ink, int(u * float(ink.width)), int(v * float(ink.height)));
                if (held < 0)
                    continue;
                const std::array<int, 3> seen = SeesColorAt(frame, box.left + u * (box.right - box.left),
                                                            box.bottom + v * (box.top - box.bottom));
                if (held == 1)
                {
                    ++inkPoints;
                    inkSeen += SeesNear(seen, want, 20) ? 1 : 0;
                }
                else
                {
                    ++clearPoints;
                    clearSeen += SeesNear(seen, want, 20) ? 0 : 1;
                }
            }
        const int total = kSteps * kSteps;
        if (inkPoints < total / 20 || clearPoints < total / 5)
            problems += std::string(when) + ": \"" + digits[i] +
                        "\"'s texture is no glyph: " + std::to_string(inkPoints) + " of " +
                        std::to_string(total) + " points under full ink, " + std::to_string(clearPoints) +
                        " under none (" + shot + ")\n";
        else if (inkSeen * 10 < inkPoints * 9 || clearSeen * 10 < clearPoints * 9)
            problems += std::string(when) + ": \"" + digits[i] + "\"'s box " + UiLayout::BoxText(box) +
                        " shows its colour " + PngFrameTest::ColorText(want) + " at " +
                        std::to_string(inkSeen) + " of " + std::to_string(inkPoints) +
                        " points of its ink and keeps it off " + std::to_string(clearSeen) + " of " +
                        std::to_string(clearPoints) + " points of none (" + shot + ")\n";
        // Held at its own scale: a little outside its box the digit is not drawn.
        const float cx = (box.left + box.right) * 0.5f;
        const float cy = (box.bottom + box.top) * 0.5f;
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
        !BuiltRun::StepFrames(10, problems))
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
    GameObject* retry = BuiltRun::FindTappable("Results Retry");
    auto* retryButton = InProcessBootScriptOn<OrvexEngine::UI::Button>(retry);
    if (retryButton == nullptr ||
        !BuiltRun::StepUntil(300, problems, [&] { return retryButton->get_interactable() && !ui->IsWaitingForPages(); }) ||
        !BuiltRun::TapPopupsAway(problems))
        return problems + "the results' RETRY never took a tap\n";
    if (!SeesTap("Results Retry", problems) || !SeesTheCountdown(*counter, "retry", problems))
        return problems;
    return problems;
}


// The frame's pixels in the runner's orange, as a box (pixels from the bottom left); false when the
// frame shows none.
bool SeesRunnerBox(const PngFrameTest::RgbaFrame& frame, UiLayout::Box& box)
{
    bool any = false;
    for (int row = 0; row < frame.height; ++row)
        for (int column = 0; column < frame.width; ++column)
        {
            const std::array<int, 3> pixel = frame.At(column, row);
            if (!(pixel[0] > 180 && pixel[1] > 80 && pixel[1] < 160 && pixel[2] < 100))
                continue;
            const float x = float(column);
            const float y = float(frame.height - 1 - row);
            if (!any)
                box = UiLayout::Box{x, y, x + 1.0f, y + 1.0f};
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x + 1.0f);
            box.bottom = std::min(box.bottom, y);
            box.top = std::max(box.top, y + 1.0f);
            any = true;
        }
    return any;
}

// The top bar, with the gems and microfilms counts, shown and drawn at the top of the hub: its own
// yellow at its corner, beside the counts.
void SeesExpectTheTopBar(const char* when, std::string& problems)
{
    GameObject* bar = BuiltRun::FindTappable("Top Bar");
    auto* image = InProcessBootScriptOn<OrvexEngine::UI::Image>(bar);
    if (bar == nullptr || image == nullptr)
    {
        problems += "the hub has no top bar\n";
        return;
    }
    if (!bar->IsActiveInHierarchy())
        problems += std::string(when) + ": the hub shows without its top bar\n";
    PngFrameTest::RgbaFrame frame;
    const std::string shot = std::string("hub-") + when;
    UiLayout::Box box;
    if (!SeesShoot(shot.c_str(), frame, problems) || !UiLayout::BoxOf(bar, box))
    {
        problems += std::string(when) + ": no frame or no box of the top bar\n";
        return;
    }
    // Near its left end, away from the counts.
    const std::array<int, 3> want = SeesColorOf(*image);
    const std::array<int, 3> got = SeesColorAt(frame, box.left + 3.0f, box.top - 3.0f);
    if (!SeesNear(got, want, 24))
        problems += std::string(when) + ": at the top bar's corner the frame is " + PngFrameTest::ColorText(got) +
                    ", not the bar's " + PngFrameTest::ColorText(want) + " (" + shot + ")\n";
}

// PAUSE then HOME, twice: the hub comes back with its top bar each time, as it first showed.
std::string SeesTheHubsTopBarAfterPauseAndHome()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems))
        return problems;
    SeesExpectTheTopBar("first", problems);
    for (int round = 1; round <= 2; ++round)
    {
        const std::string when = "home" + std::to_string(round);
        if (!SeesTapPlay(run, problems))
            return problems;
        g_SeesStage = "waiting for the runner";
        if (!BuiltRun::StepUntil(600, problems, [&] { return run.game->IsRunnerMode() && !run.game->m_StartCounter->IsShowing(); }) ||
            !BuiltRun::StepFrames(10, problems))
            return problems + "the run did not go on after the countdown\n";
        if (!SeesTap("Button_Pause", problems) || !SeesWaitFor("pause_ui_page", true, problems))
            return problems + "the pause button did not show the pause page\n";
        if (!SeesTap("Pause Home", problems))
            return problems;
        g_SeesStage = "waiting for the hub after HOME";
        if (!BuiltRun::StepUntil(300, problems, [&] { return SeesVisible("HUB") && BuiltRun::TheHubTakesPlay(); }) ||
            !BuiltRun::TapPopupsAway(problems))
            return problems + "five seconds after HOME the hub does not take \"Play\": " + BuiltRun::HubPlayStateText();
        SeesExpectTheTopBar(when.c_str(), problems);
    }
    return problems;
}

// The run's HUD as the player reads it: the slow motion's bar, once its button is tapped, lies
// clear of the runner; the pause button shows its icon (two dark bars on its light face) and, once
// tapped, lies darkened under the pause page like the rest of the run.
std::string SeesTheRunsHud()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems))
        return problems;
    cBoostsManager* boosts = run.game->m_BoostsManager;
    if (boosts == nullptr)
        return "the game has no gadget manager\n";
    // The body leaves the run before its end: the slow motion's bar, which the run's end would take
    // away, goes with it (the HUD outlives the level).
    struct SloMoBarGone
    {
        ~SloMoBarGone()
        {
            if (cEasyMenu* menu = cEasyMenu::GetInstance())
                if (cIngameProgressBar* bar = menu->GetBar(eProgressBar::SLOMO))
                {
                    bar->m_bVisible = false;
                    bar->DisableBar();
                }
        }
    } sloMoBarGone;
    if (!SeesTapPlay(run, problems))
        return problems;
    g_SeesStage = "waiting for the runner";
    if (!BuiltRun::StepUntil(600, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + "the run did not start\n";
    // A slow motion picked up as the run starts (this seed's untouched run ends at its first
    // block): its button shows, and is tapped once the countdown has gone.
    boosts->PickupBoost(BOOST_SLOMO);
    // The first block lies across the left and middle lanes: the runner goes right.
    if (!BuiltRun::StepUntil(600, problems, [&] { return !run.game->m_StartCounter->IsShowing(); }) ||
        !BuiltRun::Swipe(40.0f, 0.0f, problems) || !BuiltRun::StepFrames(20, problems))
        return problems + "the countdown did not end\n";

    // The pause button's face and icon, as the run shows them.
    UiLayout::Box pauseBox;
    GameObject* pauseButton = BuiltRun::FindTappable("Button_Pause");
    auto* pauseImage = InProcessBootScriptOn<OrvexEngine::UI::Image>(
        pauseButton != nullptr ? &pauseButton->GetComponent<Transform>().GetChild(0).GetGameObject() : nullptr);
    if (pauseButton == nullptr || pauseImage == nullptr || !UiLayout::BoxOf(pauseButton, pauseBox))
        return problems + "the run has no pause button with a face\n";
    PngFrameTest::RgbaFrame frame;
    if (!SeesShoot("run", frame, problems))
        return problems;
    const std::array<int, 3> face = SeesColorOf(*pauseImage);
    const float px = (pauseBox.left + pauseBox.right) * 0.5f;
    const float py = (pauseBox.bottom + pauseBox.top) * 0.5f;
    const float width = pauseBox.right - pauseBox.left;
    const std::array<int, 3> corner = SeesColorAt(frame, pauseBox.left + width * 0.12f, pauseBox.top - width * 0.12f);
    if (!SeesNear(corner, face, 24))
        problems += "the pause button's face is " + PngFrameTest::ColorText(corner) + ", not " + PngFrameTest::ColorText(face) + " (run)\n";
    int dark = 0;
    for (float dx : {-0.15f, 0.15f})
        if (const std::array<int, 3> at = SeesColorAt(frame, px + dx * width, py); at[0] + at[1] + at[2] < 3 * 90)
            ++dark;
    const std::array<int, 3> between = SeesColorAt(frame, px, py);
    if (dark != 2 || !SeesNear(between, face, 24))
        problems += "the pause button shows no icon of two bars: at its middle " + PngFrameTest::ColorText(between) +
                    ", at its bars " + PngFrameTest::ColorText(SeesColorAt(frame, px - 0.15f * width, py)) + " and " +
                    PngFrameTest::ColorText(SeesColorAt(frame, px + 0.15f * width, py)) + " (run)\n";

    // The slow motion: its button tapped, its bar shown clear of the runner.
    g_SeesStage = "the slow motion's button";
    GameObject* sloMoBar = BuiltRun::FindTappable("Bar_SloMo");
    if (!SeesTap("Button_SloMo", problems) || sloMoBar == nullptr)
        return problems + "no slow motion's button or bar\n";
    if (!BuiltRun::StepFrames(30, problems) || !SeesShoot("slomo", frame, problems))
        return problems;
    UiLayout::Box bar;
    UiLayout::Box runner;
    if (boosts->IsBoostActive(BOOST_SLOMO) == nullptr)
        problems += "the slow motion's button did not start it\n";
    else if (!UiLayout::BoxOf(sloMoBar, bar) || !SeesRunnerBox(frame, runner))
        problems += "no box of the slow motion's bar, or no runner in the frame (slomo)\n";
    else
    {
        // The bar may hide the runner's feet: the runner reaches down to where its feet stand.
        if (run.controller->m_RunnerObject)
            if (GameObject* cameraObject = FindBootGameObject("Main Camera"))
                if (Camera* camera = cameraObject->QueryComponent<Camera>())
                {
                    const OrvexEngine::Vector3 feet = run.controller->m_RunnerObject->get_transform()->get_position();
                    runner.bottom = std::min(runner.bottom, camera->WorldToScreenPoint(Vector3f(feet.x, feet.y, feet.z)).y);
                }
        problems += UiLayout::ExpectApart("the slow motion's bar", bar, "the runner", runner);
    }

    // The pause page over the run darkens the pause button with the rest.
    if (!SeesTap("Button_Pause", problems) || !SeesWaitFor("pause_ui_page", true, problems) || !SeesShoot("paused", frame, problems))
        return problems + "the pause button did not show the pause page\n";
    const std::array<int, 3> paused = SeesColorAt(frame, pauseBox.left + width * 0.12f, pauseBox.top - width * 0.12f);
    if (paused[0] + paused[1] + paused[2] > (face[0] + face[1] + face[2]) * 6 / 10)
        problems += "over the pause page the pause button's face stays bright: " + PngFrameTest::ColorText(paused) + " (paused)\n";
    // HOME from there: the hub shows none of the run's HUD.
    if (!SeesTap("Pause Home", problems) ||
        !BuiltRun::StepUntil(300, problems, [&] { return SeesVisible("HUB") && BuiltRun::TheHubTakesPlay(); }) ||
        !BuiltRun::StepFrames(90, problems))
        return problems + "five seconds after HOME the hub does not take \"Play\"\n";
    if (cEasyMenu* menu = cEasyMenu::GetInstance(); menu != nullptr && menu->GetBar(eProgressBar::SLOMO) != nullptr)
        if (OrvexEngine::Ref<OrvexEngine::Canvas> canvas = menu->GetBar(eProgressBar::SLOMO)->m_Canvas; canvas && canvas->get_enabled())
            problems += "back on the hub after HOME the slow motion's bar is still drawn\n";
    return problems;
}

// The best score on the results sits in its box with a label beside it, as the other results do.
std::string SeesTheResultsBestScoreLabelled()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems) || !SeesTapPlay(run, problems))
        return problems;
    g_SeesStage = "running to the results";
    cUIManager* ui = cUIManager::GetInstance();
    if (!BuiltRun::StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }) ||
        !BuiltRun::StepUntil(60 * 20, problems, [&] { return ui->IsPageVisible(Managed::StringNew("Results_Results")); }) ||
        !BuiltRun::StepUntil(120, problems, [&] { return !ui->IsWaitingForPages(); }) || !BuiltRun::StepFrames(60, problems))
        return problems + "the run did not reach the results\n";
    PngFrameTest::RgbaFrame frame;
    if (!SeesShoot("results", frame, problems))
        return problems;
    GameObject* best = BuiltRun::FindTappable("Results Best Glow");
    UiLayout::Box bestBox;
    if (!UiLayout::BoxOf(best, bestBox))
        return problems + "the results have no best score's box\n";
    // A label: a text of the results page, not the best score's own, shown beside or over its box.
    std::vector<Object*> texts;
    FindObjectsOfType(GameObject::kClassID, &texts, false);
    std::string labels;
    for (Object* object : texts)
    {
        auto* candidate = static_cast<GameObject*>(object);
        auto* text = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(candidate);
        UiLayout::Box box;
        if (text == nullptr || !candidate->IsActiveInHierarchy() || std::string(candidate->GetName()) == "Results Best" ||
            !UiLayout::BoxOf(candidate, box) || text->get_text() == nullptr)
            continue;
        const std::string shown = Managed::StringToUTF8(text->get_text());
        const float middle = (box.bottom + box.top) * 0.5f;
        if (!shown.empty() && middle > bestBox.bottom - 2.0f && middle < bestBox.top + (bestBox.top - bestBox.bottom) + 2.0f &&
            box.right > bestBox.left - 2.0f && box.left < bestBox.right + (bestBox.right - bestBox.left))
            labels += " \"" + shown + "\"";
    }
    if (labels.find("BEST") == std::string::npos)
        problems += "the results' best score box " + UiLayout::BoxText(bestBox) + " has no label beside it (texts near it:" + labels + ") (results)\n";
    return problems;
}


// The game objects under `root` (itself too) that are shown, in the hierarchy's order.
void SeesShownUnder(GameObject& root, std::vector<GameObject*>& shown)
{
    if (!root.IsActiveInHierarchy())
        return;
    shown.push_back(&root);
    Transform& transform = root.GetComponent<Transform>();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        SeesShownUnder(transform.GetChild(i).GetGameObject(), shown);
}

std::string SeesTextOf(GameObject* object)
{
    auto* text = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(object);
    return text != nullptr && text->get_text() != nullptr ? Managed::StringToUTF8(text->get_text()) : std::string();
}

// Every button a page shows carries a label: a shown text of its own, inside the button's box.
void SeesExpectLabelledButtons(const char* pageName, std::string& problems)
{
    GameObject* page = BuiltRun::FindTappable(pageName);
    if (page == nullptr)
    {
        problems += std::string("no page \"") + pageName + "\"\n";
        return;
    }
    std::vector<GameObject*> shown;
    SeesShownUnder(*page, shown);
    for (GameObject* button : shown)
    {
        if (InProcessBootScriptOn<OrvexEngine::UI::Button>(button) == nullptr)
            continue;
        std::vector<GameObject*> inside;
        SeesShownUnder(*button, inside);
        bool labelled = false;
        for (GameObject* part : inside)
            labelled = labelled || !SeesTextOf(part).empty();
        if (!labelled)
            problems += std::string("the button \"") + button->GetName() + "\" of \"" + pageName + "\" has no label\n";
    }
}

// Every shown text of a page fits its own box, so that none runs out over the page's bare colour.
void SeesExpectTextsFit(const char* pageName, std::string& problems)
{
    GameObject* page = BuiltRun::FindTappable(pageName);
    if (page == nullptr)
        return;
    std::vector<GameObject*> shown;
    SeesShownUnder(*page, shown);
    for (GameObject* part : shown)
        if (auto* text = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(part); text != nullptr && !SeesTextOf(part).empty())
            problems += UiLayout::ExpectTextFitsItsBox(std::string("\"") + SeesTextOf(part) + "\" of \"" + pageName + "\"", *text);
}

// A full-screen page hides what lies under it: it is drawn opaque, and at the points of a grid over
// it away from its own texts and buttons the frame shows the page's own colour, whatever lies under
// it.
void SeesExpectOpaque(const char* pageName, const char* shot, std::string& problems)
{
    GameObject* page = BuiltRun::FindTappable(pageName);
    auto* image = InProcessBootScriptOn<OrvexEngine::UI::Image>(page);
    PngFrameTest::RgbaFrame frame;
    UiLayout::Box box;
    if (image == nullptr || !UiLayout::BoxOf(page, box) || !SeesShoot(shot, frame, problems))
    {
        problems += std::string("no page \"") + pageName + "\" with a picture and a box\n";
        return;
    }
    const OrvexEngine::Color color = image->get_color();
    if (color.a < 1.0f)
        problems += std::string("\"") + pageName + "\" is drawn at alpha " + std::to_string(color.a) + "\n";
    std::vector<GameObject*> shown;
    SeesShownUnder(*page, shown);
    std::vector<UiLayout::Box> own;
    for (GameObject* part : shown)
        if (UiLayout::Box partBox; part != page && UiLayout::BoxOf(part, partBox))
            own.push_back(partBox);
    const std::array<int, 3> want = SeesColorOf(*image);
    int wrong = 0;
    std::string first;
    for (int row = 1; row < 40; ++row)
        for (int column = 1; column < 40; ++column)
        {
            const float x = box.left + (box.right - box.left) * float(column) / 40.0f;
            const float y = box.bottom + (box.top - box.bottom) * float(row) / 40.0f;
            bool covered = false;
            for (const UiLayout::Box& partBox : own)
                covered = covered || (x > partBox.left - 2.0f && x < partBox.right + 2.0f && y > partBox.bottom - 2.0f && y < partBox.top + 2.0f);
            if (covered)
                continue;
            const std::array<int, 3> got = SeesColorAt(frame, x, y);
            if (SeesNear(got, want, 2))
                continue;
            if (wrong++ == 0)
                first = PngFrameTest::ColorText(got) + " at (" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + ")";
        }
    if (wrong > 0)
        problems += std::string("\"") + pageName + "\" lets what lies under it show through: " + std::to_string(wrong) +
                    " of its bare points are not its " + PngFrameTest::ColorText(want) + ", the first " + first + " (" + shot + ")\n";
}

// SETTINGS as a player meets it: every button labelled; its second button, MISSIONS, opens the
// missions (opaque over the settings), whose CLOSE comes back to the settings still titled
// "SETTINGS"; opened again, still its own title.
std::string SeesTheSettingsPage()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems))
        return problems;
    GameObject* title = BuiltRun::FindTappable("Settings Tabs Title");
    if (!SeesTap("HUB Settings", problems) || !SeesWaitFor("Settings", true, problems) || title == nullptr)
        return problems + "SETTINGS did not open its page, or the page has no title\n";
    PngFrameTest::RgbaFrame frame;
    if (!SeesShoot("settings", frame, problems))
        return problems;
    SeesExpectLabelledButtons("Settings", problems);
    if (SeesTextOf(title) != "SETTINGS")
        problems += "the settings page opened titled \"" + SeesTextOf(title) + "\"\n";

    if (!SeesTap("Settings Tab Missions", problems) || !SeesWaitFor("Mission_Objectives", true, problems))
        return problems + "the settings' second button did not open the missions\n";
    // The missions over the settings show their own title alone.
    SeesExpectOpaque("Mission_Objectives", "settings-missions", problems);
    SeesExpectLabelledButtons("Mission_Objectives", problems);
    SeesExpectTextsFit("Mission_Objectives", problems);
    if (!SeesTap("Missions Close", problems) || !SeesWaitFor("Mission_Objectives", false, problems))
        return problems + "the missions' CLOSE did not close them\n";
    if (!SeesVisible("Settings"))
        problems += "after the missions' CLOSE the settings page is gone (pages " + InProcessBootPagesOnScreen() + ")\n";
    if (!SeesShoot("settings-after-missions", frame, problems))
        return problems;
    if (SeesTextOf(title) != "SETTINGS")
        problems += "after the missions' CLOSE the settings page is titled \"" + SeesTextOf(title) + "\" (settings-after-missions)\n";
    SeesExpectLabelledButtons("Settings", problems);
    if (!SeesTap("Settings Close", problems) || !SeesWaitFor("Settings", false, problems))
        return problems + "the settings' CLOSE did not close them\n";
    // Open again: still its own title.
    if (!SeesTap("HUB Settings", problems) || !SeesWaitFor("Settings", true, problems))
        return problems + "SETTINGS did not open its page again\n";
    if (SeesTextOf(title) != "SETTINGS")
        problems += "the settings page opened again titled \"" + SeesTextOf(title) + "\"\n";
    if (!SeesTap("Settings Close", problems) || !SeesWaitFor("Settings", false, problems))
        return problems + "the settings' CLOSE did not close them\n";
    return problems;
}

// With no gems and no microfilms, none of the page's buttons but its CLOSE answers with the refusal
// whose store button leads to this same page.
void SeesExpectNoWayBackToItself(cPopupManager& popups, const char* pageName, Managed::StringObject* refusal, std::string& problems)
{
    std::vector<GameObject*> shown;
    SeesShownUnder(*BuiltRun::FindTappable(pageName), shown);
    const std::string close = std::string(pageName) + " Close";
    for (GameObject* button : shown)
    {
        const std::string name = button->GetName();
        if (InProcessBootScriptOn<OrvexEngine::UI::Button>(button) == nullptr || name == close)
            continue;
        if (!BuiltRun::TapObject(*button, problems))
            return;
        if (BuiltRun::StepUntil(60, problems, [&] { return popups.IsPopupActive(refusal); }))
            problems += std::string("\"") + pageName + "\"'s \"" + name + "\" answers with the refusal whose store button leads back to \"" +
                        pageName + "\"\n";
        // Whatever it answered (another currency's refusal) is tapped away, as the player would.
        if (!BuiltRun::TapPopupsAway(problems))
            return;
    }
}

// The player's gems and microfilms taken to none for a body, given back after.
struct SeesNoCurrency
{
    int gems = 0;
    int microfilms = 0;

    static void SetTo(const char* currency, int balance)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        Managed::StringObject* id = Managed::StringNew(currency);
        const int now = store->GetItemBalance(id);
        if (now > balance)
            store->TakeItem(id, now - balance, Managed::StringNew("test"));
        else if (now < balance)
            store->GiveItemForFree(id, balance - now, Managed::StringNew("test"));
    }
    bool Begin(std::string& problems)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        if (store == nullptr)
        {
            problems += "no store manager\n";
            return false;
        }
        gems = store->GetItemBalance(Managed::StringNew("currency_gems"));
        microfilms = store->GetItemBalance(Managed::StringNew("currency_microfilms"));
        SetTo("currency_gems", 0);
        SetTo("currency_microfilms", 0);
        return true;
    }
    ~SeesNoCurrency()
    {
        if (Quillon::cQuilStoreManager::GetInstance() != nullptr)
        {
            SetTo("currency_gems", gems);
            SetTo("currency_microfilms", microfilms);
        }
    }
};

// GEMS and MICROFILMS over MISSIONS and over the results hide what lies under them; the microfilm
// page offers no row whose refusal would send the player back to the microfilm page.
std::string SeesTheCurrencyPages()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    SeesNoCurrency none;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems) || !none.Begin(problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr || !BuiltRun::StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
        return problems + "the popup manager never gathered its popups\n";
    // Each page as a failed purchase opens it, through its refusal's store button, over MISSIONS
    // and over the results.
    const struct
    {
        const char* refusal;
        const char* page;
    } pages[] = {{"popup_not_enough_gems", "Gradient_BG_Gems"}, {"popup_not_enough_microfilms", "Gradient_BG_Microfilms"}};
    const auto overThePage = [&](const char* under, const std::string& prefix) {
        for (const auto& page : pages)
        {
            g_SeesStage = page.refusal;
            Managed::StringObject* refusal = Managed::StringNew(page.refusal);
            popups->OpenPopup(refusal);
            if (!BuiltRun::StepUntil(60, problems, [&] { return popups->IsPopupActive(refusal); }) || !BuiltRun::StepFrames(30, problems) ||
                !SeesTap("Store", problems) || !SeesWaitFor(page.page, true, problems))
            {
                problems += std::string(page.refusal) + "'s store button did not open " + page.page + " over " + under + "\n";
                return false;
            }
            SeesExpectOpaque(page.page, (prefix + page.page).c_str(), problems);
            if (prefix == "missions-")
                SeesExpectNoWayBackToItself(*popups, page.page, refusal, problems);
            const std::string close = std::string(page.page) + " Close";
            if (!SeesTap(close.c_str(), problems) || !SeesWaitFor(page.page, false, problems))
            {
                problems += std::string(page.page) + "'s CLOSE did not close it\n";
                return false;
            }
        }
        return true;
    };
    if (!SeesTap("Missions", problems) || !SeesWaitFor("Mission_Objectives", true, problems))
        return problems + "MISSIONS did not open its overlay\n";
    if (!overThePage("the missions", "missions-"))
        return problems;
    if (!SeesTap("Missions Close", problems) || !SeesWaitFor("Mission_Objectives", false, problems))
        return problems + "the missions' CLOSE did not close them\n";

    // Over the results, with the results' character on show.
    cUIManager* ui = cUIManager::GetInstance();
    g_SeesStage = "running to the results";
    if (!SeesTapPlay(run, problems) || !BuiltRun::StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }) ||
        !BuiltRun::StepUntil(60 * 20, problems, [&] { return ui->IsPageVisible(Managed::StringNew("Results_Results")); }) ||
        !BuiltRun::StepUntil(120, problems, [&] { return !ui->IsWaitingForPages(); }) || !BuiltRun::StepFrames(60, problems) ||
        !BuiltRun::TapPopupsAway(problems))
        return problems + "the run did not reach the results\n";
    overThePage("the results", "results-");
    return problems;
}


// The after-run offers, as the suggestion's event opens them, bought without the currency: the
// refusal ("Not enough ...") shows at once, over the offer, which stays under it.
std::string SeesTheOffersRefuseAtOnce()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    SeesNoCurrency none;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems) || !none.Begin(problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    cSuggestedPurchaseManager* suggestions = cSuggestedPurchaseManager::GetInstance();
    if (popups == nullptr || suggestions == nullptr ||
        !BuiltRun::StepUntil(600, problems, [&] { return popups->m_PopupsInitialised && !popups->AreAnyPopupsActive(); }))
        return problems + "no popup or suggestion manager, or the popups are never ready\n";
    const struct
    {
        OrvexEngine::Events::OrvexEvent* suggest;
        const char* offer;
        const char* shot;
    } offers[] = {{suggestions->m_Action_SuggestArea, "popup_Suggested_Purchase_Area", "offer-area"},
                  {suggestions->m_Action_SuggestSlowmo, "popup_Suggested_Purchase_Upgrade", "offer-gadget"}};
    for (const auto& offer : offers)
    {
        g_SeesStage = offer.offer;
        Managed::StringObject* name = Managed::StringNew(offer.offer);
        offer.suggest->Invoke();
        if (!BuiltRun::StepUntil(300, problems, [&] { return popups->IsPopupActive(name); }) || !BuiltRun::StepFrames(30, problems))
            return problems + offer.offer + " did not open\n";
        PngFrameTest::RgbaFrame frame;
        if (!SeesShoot(offer.shot, frame, problems) || !SeesTap("Buy", problems))
            return problems;
        Managed::StringObject* refusals[2] = {Managed::StringNew("popup_not_enough_gems"), Managed::StringNew("popup_not_enough_microfilms")};
        Managed::StringObject* shown = nullptr;
        BuiltRun::StepUntil(30, problems, [&] {
            for (Managed::StringObject* refusal : refusals)
                if (popups->IsPopupActive(refusal))
                    shown = refusal;
            return shown != nullptr;
        });
        if (shown == nullptr)
            problems += std::string("half a second after Buy on \"") + offer.offer + "\" without the currency no refusal shows (" +
                        std::to_string(popups->GetNumberOfActivePopups()) + " popups open, " +
                        (popups->AreAnyPopupsInQueue() ? "some" : "none") + " queued)\n";
        else
        {
            if (!popups->IsPopupActive(name))
                problems += std::string("the refusal closed \"") + offer.offer + "\" under it\n";
            const std::string refusalShot = std::string(offer.shot) + "-refusal";
            GameObject* refusal = BuiltRun::FindTappable(Managed::StringToUTF8(shown).c_str());
            auto* image = InProcessBootScriptOn<OrvexEngine::UI::Image>(refusal);
            UiLayout::Box box;
            if (!BuiltRun::StepFrames(30, problems) || !SeesShoot(refusalShot.c_str(), frame, problems) || image == nullptr ||
                !UiLayout::BoxOf(refusal, box))
                return problems + "no frame or no box of the refusal\n";
            // Drawn over the offer: its own colour near its corner.
            const std::array<int, 3> want = SeesColorOf(*image);
            const std::array<int, 3> got = SeesColorAt(frame, box.left + 4.0f, box.top - 4.0f);
            if (!SeesNear(got, want, 24))
                problems += "at the refusal's corner the frame is " + PngFrameTest::ColorText(got) + ", not its " +
                            PngFrameTest::ColorText(want) + " (" + refusalShot + ")\n";
        }
        g_SeesStage = "closing the offer";
        if (shown != nullptr && (!SeesTap("Cancel", problems) ||
                                 !BuiltRun::StepUntil(120, problems, [&] { return !popups->IsPopupActive(shown); })))
            return problems + "the refusal's Cancel did not close it\n";
        if (!BuiltRun::TapPopupsAway(problems))
            return problems;
        if (!BuiltRun::StepUntil(300, problems, [&] { return !popups->AreAnyPopupsActive() && !popups->AreAnyPopupsInQueue(); }))
            return problems + "the popups did not all go\n";
    }
    return problems;
}


// The crash at the level's laser gate (its crash fixtures turned on) as a player meets it (this seed:
// right past the first block, back to the middle lane at 100 m, into the gate near 139 m): while the death runs, before GAME OVER, the
// picture is not a still: the runner's disintegration shows where the runner was, in view of the
// camera, and moves from frame to frame.
std::string SeesLaserDeath()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !SeesReady(1, run, problems) || !BuiltRun::SetCrashFixtures(true, problems) ||
        !SeesTapPlay(run, problems))
        return problems;
    g_SeesStage = "running to the laser gate";
    if (!BuiltRun::StepUntil(600, problems, [&] { return run.game->IsRunnerMode() && !run.game->m_StartCounter->IsShowing(); }) ||
        !BuiltRun::Swipe(40.0f, 0.0f, problems) ||
        !BuiltRun::StepUntil(60 * 30, problems, [&] { return run.game->m_bRunnerDead || run.game->m_fDistancePerRun > 100.0f; }) ||
        !BuiltRun::Swipe(-40.0f, 0.0f, problems))
        return problems + "the run did not reach 100 m\n";
    RunCallLog().clear();
    if (!BuiltRun::StepUntil(60 * 30, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "the runner never crashed\n";
    if (std::find(RunCallLog().begin(), RunCallLog().end(), "cAnimationController.TriggerAnimation 5") == RunCallLog().end())
        return problems + "the runner crashed at " + std::to_string(run.game->m_fDistancePerRun) + " m, not into the laser gate\n";

    GameObject* cameraObject = FindBootGameObject("Main Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr || !run.controller->m_RunnerHolder)
        return problems + "no run camera or runner holder\n";
    const OrvexEngine::Vector3 holder = run.controller->m_RunnerHolder->get_transform()->get_position();
    g_SeesStage = "the laser death";
    std::vector<PngFrameTest::RgbaFrame> frames;
    int shownFrames = 0;
    int inView = 0;
    for (int shot = 0; shot < 12 && !SeesVisible("GameOver"); ++shot)
    {
        PngFrameTest::RgbaFrame frame;
        const std::string name = "laser-" + std::to_string(shot);
        if (!SeesShoot(name.c_str(), frame, problems))
            return problems;
        // Where the runner was, on screen: the effect's pixels lie around it.
        const Vector3f at = camera->WorldToScreenPoint(Vector3f(holder.x, holder.y + 1.0f, holder.z));
        if (at.z > 0.0f && at.x > frame.width * 0.2f && at.x < frame.width * 0.8f && at.y > 0.0f && at.y < frame.height * 0.7f)
            ++inView;
        int shown = 0;
        for (int dy = -30; dy <= 30; ++dy)
            for (int dx = -30; dx <= 30; ++dx)
            {
                const std::array<int, 3> pixel = SeesColorAt(frame, at.x + float(dx), at.y + float(dy));
                shown += pixel[0] > 180 && pixel[1] > 80 && pixel[1] < 170 && pixel[2] < 110;
            }
        shownFrames += shown >= 4;
        frames.push_back(frame);
        if (!BuiltRun::StepFrames(9, problems))
            return problems;
    }
    int changes = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        changes += PngFrameTest::CountPixelsBeyond(frames[i], frames[i - 1], 8).count > 20;
    if (frames.size() < 4)
        problems += "GAME OVER came after " + std::to_string(frames.size()) + " frames of the laser death\n";
    if (shownFrames < int(frames.size()) / 2)
        problems += "the runner's disintegration shows in " + std::to_string(shownFrames) + " of the " + std::to_string(frames.size()) +
                    " frames before GAME OVER (laser-*)\n";
    if (changes < int(frames.size()) / 2)
        problems += "the picture stands still: " + std::to_string(changes) + " of " + std::to_string(frames.size() - 1) +
                    " frames of the laser death differ from the one before (laser-*)\n";
    if (inView < int(frames.size()))
        problems += "the place of the death leaves the camera's view in " + std::to_string(int(frames.size()) - inView) + " frames\n";
    return problems;
}

template <std::string (*Play)()> std::string SeesCatching()
{
    return BuiltRun::PlayCatchingScriptErrors(Play, g_SeesStage);
}

[[maybe_unused]] const bool kPlayerSeesBodies = BuiltRun::RegisterRunBodies({
    {"PlayerSeesGLTest.TheCountdownIsDrawnAfterPlayResumeAndRetry", &SeesCatching<&SeesCountdownAfterPlayResumeAndRetry>},
    {"PlayerSeesGLTest.TheHubShowsItsTopBarAfterPauseAndHome", &SeesCatching<&SeesTheHubsTopBarAfterPauseAndHome>},
    {"PlayerSeesGLTest.TheRunsHudIsReadable", &SeesCatching<&SeesTheRunsHud>},
    {"PlayerSeesGLTest.TheResultsBestScoreHasALabel", &SeesCatching<&SeesTheResultsBestScoreLabelled>},
    {"PlayerSeesGLTest.TheSettingsButtonsAreLabelledAndItsTitleStaysItsOwn", &SeesCatching<&SeesTheSettingsPage>},
    {"PlayerSeesGLTest.TheCurrencyPagesHideWhatLiesUnderThem", &SeesCatching<&SeesTheCurrencyPages>},
    {"PlayerSeesGLTest.TheAfterRunOffersRefuseAtOnceOverTheOffer", &SeesCatching<&SeesTheOffersRefuseAtOnce>},
    {"PlayerSeesGLTest.TheLaserDeathIsDrawn", &SeesCatching<&SeesLaserDeath>},
});

class PlayerSeesGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(PlayerSeesGLTest, TheCountdownIsDrawnAfterPlayResumeAndRetry)
{
    ExpectTheRunHeld(&SeesCatching<&SeesCountdownAfterPlayResumeAndRetry>);
}
} // namespace

namespace
{
TEST_F(PlayerSeesGLTest, TheHubShowsItsTopBarAfterPauseAndHome)
{
    ExpectTheRunHeld(&SeesCatching<&SeesTheHubsTopBarAfterPauseAndHome>);
}

TEST_F(PlayerSeesGLTest, TheRunsHudIsReadable)
{
    ExpectTheRunHeld(&SeesCatching<&SeesTheRunsHud>);
}

TEST_F(PlayerSeesGLTest, TheResultsBestScoreHasALabel)
{
    ExpectTheRunHeld(&SeesCatching<&SeesTheResultsBestScoreLabelled>);
}

TEST_F(PlayerSeesGLTest, TheSettingsButtonsAreLabelledAndItsTitleStaysItsOwn)
{
    ExpectTheRunHeld(&SeesCatching<&SeesTheSettingsPage>);
}

TEST_F(PlayerSeesGLTest, TheCurrencyPagesHideWhatLiesUnderThem)
{
    ExpectTheRunHeld(&SeesCatching<&SeesTheCurrencyPages>);
}

TEST_F(PlayerSeesGLTest, TheAfterRunOffersRefuseAtOnceOverTheOffer)
{
    ExpectTheRunHeld(&SeesCatching<&SeesTheOffersRefuseAtOnce>);
}

TEST_F(PlayerSeesGLTest, TheLaserDeathIsDrawn)
{
    ExpectTheRunHeld(&SeesCatching<&SeesLaserDeath>);
}
} // namespace
