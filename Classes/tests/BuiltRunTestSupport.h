#pragma once
// The game's run on the built sample, as a player plays it: the data builder writes the sample
// bundle once per test program, a child of the test boots it in its own process (the engine starts
// once per process), loads the level "MainScene" by name as a script would, and steps frames of a
// fixed 60th of a second. Touches go in only through the touch table; every error, assertion and
// exception the engine logs from the level load on is kept for the checks.
//
// A test's check is a body that plays the run and returns what it found wrong (empty when all
// holds), registered under the test's name with RegisterRunBodies. The boot takes most of a
// check's time, so one child boots the sample once for all the checks the test process runs, and
// each body gets "MainScene" loaded anew before it plays; the test then reads what its body found.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Classes/tests/PlayerProcessTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/PopupBase.h"
#include "Game/UI/PopupManager.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Canvas.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace BuiltRun
{
// What the engine logged as an error, an assertion or an exception, one entry per message.
inline std::vector<std::string>& LoggedErrors()
{
    static std::vector<std::string> s_Errors;
    return s_Errors;
}

inline void KeepLoggedError(const std::string& message, const std::string&, int logType)
{
    if (logType == kLogTypeError || logType == kLogTypeAssert || logType == kLogTypeException)
        LoggedErrors().push_back(message);
}

// The logged errors, one per line after a heading; empty when there were none.
inline std::string LoggedErrorsText()
{
    if (LoggedErrors().empty())
        return {};
    std::string text = std::to_string(LoggedErrors().size()) + " errors logged:\n";
    for (const std::string& error : LoggedErrors())
        text += "  " + error + "\n";
    return text;
}

// Frames of the run: each a 60th of a second on the boot's clock, each one player frame (the shell
// drives every refresh at the target rate of 60). False, with the reason in `problems`, when the
// shell drove another number of frames.
inline bool StepFrames(int count, std::string& problems)
{
    const long before = GetDrivenFrameCount();
    for (int i = 0; i < count; ++i)
        StepInProcessBootFrame();
    const long driven = GetDrivenFrameCount() - before;
    if (driven == count)
        return true;
    problems += "the shell drove " + std::to_string(driven) + " frames of " + std::to_string(count) + "\n";
    return false;
}

// The whole frame as the player shows it next (the shot is taken at the next present), kept
// beside the test program as `keptName`.
inline bool ShootNextFrame(const char* keptName, PngFrameTest::RgbaFrame& frame, std::string& problems)
{
    QueueScreenshot(keptName, 1);
    const std::filesystem::path shot = GetPendingScreenshotPath();
    for (int i = 0; i < 4 && (!std::filesystem::exists(shot) || std::filesystem::file_size(shot) == 0); ++i)
    {
        if (!StepFrames(1, problems))
            return false;
        WaitForScreenshotWriter();
    }
    if (!PngFrameTest::ReadPng(shot, frame))
    {
        problems += "no screenshot at " + shot.string() + "\n";
        return false;
    }
    PngFrameTest::KeepFrame(shot, keptName);
    return true;
}

// The next frame as the run camera draws it alone (the UI's cameras left out, so that no page
// covers the track), kept as `keptName`; the cameras are put back as they were.
inline bool ShootTheRunCameraAlone(const char* keptName, PngFrameTest::RgbaFrame& frame, std::string& problems)
{
    std::vector<std::pair<Camera*, bool>> cameras;
    for (const auto& [name, on] : {std::pair{"Main Camera", true}, {"UI Camera", false}, {"Popup Camera", false}})
        if (GameObject* object = FindBootGameObject(name))
            if (Camera* camera = object->QueryComponent<Camera>())
            {
                cameras.emplace_back(camera, camera->GetEnabled());
                camera->SetEnabled(on);
            }
    const bool shot = ShootNextFrame(keptName, frame, problems);
    for (const auto& [camera, on] : cameras)
        camera->SetEnabled(on);
    return shot;
}

// Brings the clocks to where every run starts: the physics' fixed steps (0.02 s) meet the frames
// (1/60 s) in a pattern of six frames, so the next frame is the first of the six; and which frame of
// the six runs no fixed step also depends on how far the fixed clock lags behind the frame clock,
// which a run's slow motion and pauses leave anywhere, so one frame at a time scale that brings it
// to half a step. A run started after it meets its contacts on the same frames whatever ran before.
inline bool AlignTheFixedClock(std::string& problems)
{
    while (GetDrivenFrameCount() % 6 != 0)
        if (!StepFrames(1, problems))
            return false;
    TimeManager& time = GetTimeManager();
    const float scale = time.GetTimeScale();
    const double step = time.GetFixedDeltaTime();
    const double lag = time.GetFrameTime() - time.GetFixedTime();
    double advance = std::fmod(0.5 * step - lag + 4.0 * step, step);
    if (advance < 0.1 * step)
        advance += step;
    time.SetTimeScale(float(advance * 60.0));
    const bool stepped = StepFrames(1, problems);
    time.SetTimeScale(scale);
    return stepped;
}

// Loads the level of that name as a script's single load does and steps frames until the load is
// done, it is the loaded level and its Start has run (at most a second). False, with the reason,
// otherwise. The level may be the loaded one already: it is loaded anew.
inline bool LoadLevelAndStart(const char* name, std::string& problems)
{
    LoadLevelOperation* operation = LoadLevelAsync(name, -1, false, true);
    if (operation == nullptr)
    {
        problems += std::string("the level \"") + name + "\" is not in the build\n";
        return false;
    }
    bool loaded = false;
    for (int frame = 0; frame < 60 && !loaded; ++frame)
    {
        if (!StepFrames(1, problems))
            break;
        loaded = operation->IsDone() && GetLoadedLevelName() == name;
    }
    operation->Release();
    if (loaded)
        return StepFrames(1, problems); // the level's Start
    if (problems.empty())
        problems += std::string("the level \"") + name + "\" did not load within 60 frames; the loaded one is \"" +
                    GetLoadedLevelName() + "\"\n";
    return false;
}

// The run's pages a body ended on mid-run (the countdown's group, a base's banners) go with the
// run: over the hub they would take the next body's taps.
inline constexpr const char* kTheRunsPages[] = {"ingame_321GO_Page", "ingame_BaseDestroyedPage", "ingame_TapToShootPage"};

inline void HideTheRunsPages()
{
    if (cUIManager* ui = cUIManager::GetInstance())
        for (const char* page : kTheRunsPages)
            if (ui->IsPageVisibleOrBecomingVisible(Managed::StringNew(page)))
                ui->ForceHidePageGroup(Managed::StringNew(page));
}

// True once a tap on the hub's "Play" starts the run, as the game's own test has it: the UI loaded,
// the hub shown and the full-screen overlay at rest. While the overlay works (a white flash fading
// out over the rebuilt track) it takes the touches, and a tap then is lost, for a player too.
inline bool TheHubTakesPlay()
{
    const cEasyMenu* menu = cEasyMenu::GetInstance();
    return menu != nullptr && menu->CanPlayFromHub();
}

// What stands between a tap on the hub's "Play" and the run, for a check's message.
inline std::string HubPlayStateText()
{
    const cUIManager* ui = cUIManager::GetInstance();
    const cGameManager* game = cGameManager::GetInstance();
    const cLoadingScreen* overlay = game != nullptr ? game->m_FullScreenUI.Get() : nullptr;
    const cPopupManager* popups = cPopupManager::GetInstance();
    AdFrameworkManager* ads = AdFrameworkManager::GetInstance();
    std::string text = "UI loaded " + std::to_string(ui != nullptr && ui->m_bLoaded) + ", hub shown " +
                       std::to_string(ui != nullptr && ui->IsPageVisible(Managed::StringNew("HUB"))) + ", overlay state " +
                       std::to_string(overlay != nullptr ? int(overlay->m_State) : -1) + ", intro run started " +
                       std::to_string(game != nullptr && game->IsIntroRunStarted()) + ", runner mode " +
                       std::to_string(game != nullptr && game->IsRunnerMode()) + ", time scale " +
                       std::to_string(GetTimeManager().GetTimeScale()) + ", popups open " +
                       std::to_string(popups != nullptr ? popups->GetNumberOfActivePopups() : -1) + ", advert active " +
                       std::to_string(ads != nullptr && ads->IsActive()) + ", touches " + std::to_string(GetTouchCount()) +
                       ", play presses " +
                       std::to_string(std::count(RunCallLog().begin(), RunCallLog().end(), "cEasyMenu.ButtonPlayPressed")) +
                       ", waiting for pages " + std::to_string(ui != nullptr && ui->IsWaitingForPages()) +
                       ", pause page visible " +
                       std::to_string(ui != nullptr && ui->IsPageVisibleOrBecomingVisible(Managed::StringNew("pause_ui_page"))) +
                       "; pages " + InProcessBootPagesOnScreen() + "; advert calls:";
    for (const std::string& call : AdFrameworkManager::Calls())
        text += " [" + call + "]";
    return text + "\n";
}

// The player's tutorial setting before a body made it a returning one, put back after; the in-run
// menu (which outlives the level) reset for the bodies after.
struct ReturningPlayer
{
    cSaveDataPlayer* player = nullptr;
    bool played = false;

    bool Begin(std::string& problems)
    {
        player = cSaveDataComponent_Player::GetInstance() ? cSaveDataComponent_Player::GetInstance()->GetSaveData() : nullptr;
        if (player == nullptr)
        {
            problems += "no player save data\n";
            return false;
        }
        played = player->GetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL);
        player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, true);
        return true;
    }
    ~ReturningPlayer()
    {
        if (player != nullptr)
            player->SetPlayerSetting(PLAYER_SETTINGS_PLAYED_TUTORIAL, played);
        if (cEasyMenu* menu = cEasyMenu::GetInstance())
            menu->ResetGame();
        HideTheRunsPages();
    }
};

// One finger of the touch table, measured in the main view's points (origin top left).
class Finger
{
public:
    // Puts the finger down at the view's centre; false when the boot has no touch view.
    bool Down()
    {
        UIKit::View* view = GetTouchMainView();
        if (view == nullptr || view->Bounds().size.width <= 0.0f)
            return false;
        const UIKit::Rect bounds = view->Bounds();
        m_Touch.m_View = view;
        m_Touch.m_Location = UIKit::Point{bounds.size.width * 0.5f, bounds.size.height * 0.5f};
        m_Touch.m_PreviousLocation = m_Touch.m_Location;
        Send(UIKit::TouchPhase::kBegan);
        return true;
    }
    // Moves the finger by (dx, dy) screen pixels (x to the right, y up).
    void MoveByPixels(float dx, float dy)
    {
        const float scale = m_Touch.m_View->ContentScaleFactor();
        m_Touch.m_PreviousLocation = m_Touch.m_Location;
        m_Touch.m_Location = UIKit::Point{m_Touch.m_Location.x + dx / scale, m_Touch.m_Location.y - dy / scale};
        Send(UIKit::TouchPhase::kMoved);
    }
    void Up()
    {
        m_Touch.m_PreviousLocation = m_Touch.m_Location;
        Send(UIKit::TouchPhase::kEnded);
    }

private:
    void Send(UIKit::TouchPhase phase)
    {
        m_Touch.m_Phase = phase;
        m_Touch.m_Timestamp = InProcessBootClock();
        UIKit::TouchSet touches;
        touches.Add(&m_Touch);
        TouchSlotUpdate(touches, touches);
    }

    UIKit::Touch m_Touch;
};

// A swipe through the touch table: down at the screen's centre, a frame, moved by (dx, dy)
// pixels, a frame, lifted, a frame. False, with the reason, when there is no touch view.
inline bool Swipe(float dx, float dy, std::string& problems)
{
    Finger finger;
    if (!finger.Down())
    {
        problems += "no touch view to swipe on\n";
        return false;
    }
    if (!StepFrames(1, problems))
        return false;
    finger.MoveByPixels(dx, dy);
    if (!StepFrames(1, problems))
        return false;
    finger.Up();
    return StepFrames(1, problems);
}

// Frames until `done` holds, at most `limit`; false when it never did (or the shell stalled).
template <typename Done> bool StepUntil(int limit, std::string& problems, Done done)
{
    for (int frame = 0; frame < limit; ++frame)
    {
        if (done())
            return true;
        if (!StepFrames(1, problems))
            return false;
    }
    return done();
}

// Frames until no page of the kept UI slides (two seconds at most), as a player's next tap waits:
// the game's own buttons refuse while pages move, and a group hidden while its page still slides
// in (a body that ended just after a continue, as the run's page came back) leaves that page on
// screen over the hub, where it takes the tap on "Play". False, with the reason, when they never
// settle.
inline bool WaitForThePagesToSettle(std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (ui == nullptr || StepUntil(120, problems, [&] { return !ui->IsWaitingForPages(); }))
        return problems.empty();
    problems += "two seconds on, the pages are still moving (" + InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// A finger down through the touch table on the centre of `object`'s rectangle as the UI camera
// shows it, lifted two frames later, and two frames more. False, with the reason, when there is no
// touch view, screen or UI camera.
inline bool TapObject(GameObject& object, std::string& problems)
{
    GameObject* cameraObject = FindBootGameObject("UI Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    UIKit::View* view = GetTouchMainView();
    const ScreenManager* screen = GetScreenManagerPtr();
    RectTransform* rect = CastToRectTransform(object.QueryTransform());
    if (camera == nullptr || view == nullptr || screen == nullptr || rect == nullptr || view->Bounds().size.width <= 0.0f)
    {
        problems += "no UI camera, touch view, screen or rectangle to tap on\n";
        return false;
    }
    const Rectf local = rect->GetRect();
    const Vector3f centre = rect->TransformPoint(Vector3f(local.x + local.width * 0.5f, local.y + local.height * 0.5f, 0.0f));
    const Vector3f onScreen = camera->WorldToScreenPoint(centre);
    const UIKit::Rect bounds = view->Bounds();
    UIKit::Touch finger;
    finger.m_View = view;
    finger.m_Location = UIKit::Point{onScreen.x / float(screen->GetWidth()) * bounds.size.width,
                                     (1.0f - onScreen.y / float(screen->GetHeight())) * bounds.size.height};
    finger.m_PreviousLocation = finger.m_Location;
    UIKit::TouchSet touches;
    touches.Add(&finger);
    for (UIKit::TouchPhase phase : {UIKit::TouchPhase::kBegan, UIKit::TouchPhase::kEnded})
    {
        finger.m_Phase = phase;
        finger.m_Timestamp = InProcessBootClock();
        TouchSlotUpdate(touches, touches);
        if (!StepFrames(2, problems))
            return false;
    }
    return true;
}

// The scene object of that name; of several sharing it (the hub's "Missions" button and the
// missions' page group, the two not-enough popups' "Store"), the one with a button, shown first.
inline GameObject* FindTappable(const char* name)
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

// A tap through the touch table on the scene object of that name (`FindTappable`); false, with
// the reason, when the scene has none.
inline bool TapNamed(const char* name, std::string& problems)
{
    GameObject* object = FindTappable(name);
    if (object == nullptr)
    {
        problems += std::string("the scene has no \"") + name + "\" to tap\n";
        return false;
    }
    return TapObject(*object, problems);
}

// The run's objects once "MainScene" has started: null members when the level lacks them.
struct RunObjects
{
    cGameManager* game = nullptr;
    cCharacterController* controller = nullptr;
    GameObject* player = nullptr;
    cSaveDataComponent_Stats* stats = nullptr;
};

inline RunObjects FindRunObjects(std::string& problems)
{
    RunObjects run;
    run.game = cGameManager::GetInstance();
    run.player = FindBootGameObject("Player");
    run.controller = run.game != nullptr ? run.game->GetCharacterController() : nullptr;
    run.stats = cSaveDataComponent_Stats::s_Instance;
    if (run.game == nullptr)
        problems += "no game manager instance after the level's Start\n";
    if (run.player == nullptr)
        problems += "no \"Player\" in the level\n";
    if (run.controller == nullptr)
        problems += "the game manager has no character controller\n";
    if (run.stats == nullptr)
        problems += "no statistics component\n";
    return run;
}

// The level's fixed crash fixtures: the crate, the water strip (with its surface) and the laser gate
// across the left and middle lanes at z 60, 100 and 140, and the gate's posts. The level keeps them
// off, so that a run meets only what its sections deal; a check of a crash into one turns them on
// (a level loaded anew has them off again).
inline constexpr const char* kCrashFixtures[] = {"Crate", "Water Strip", "Laser Gate", "Laser Gate Post Left",
                                                 "Laser Gate Post Right"};

// Turns the loaded level's crash fixtures on or off; false, with the reason, when one is missing.
inline bool SetCrashFixtures(bool on, std::string& problems)
{
    for (const char* name : kCrashFixtures)
    {
        GameObject* fixture = FindBootGameObject(name);
        if (fixture == nullptr)
        {
            problems += std::string("no \"") + name + "\" in the level\n";
            return false;
        }
        if (on)
            fixture->Activate();
        else
            fixture->Deactivate();
    }
    return true;
}

// "MainScene" loaded anew for a run on its own generated track, whatever ran before in the process:
// the clocks aligned, the engine's random state seeded, the level started and its run objects
// found. False, with the reason, otherwise.
inline bool LoadTheRunLevel(uint32_t seed, RunObjects& run, std::string& problems)
{
    if (!AlignTheFixedClock(problems))
        return false;
    SeedGlobalRandom(seed);
    if (!LoadLevelAndStart("MainScene", problems))
        return false;
    run = FindRunObjects(problems);
    return problems.empty();
}

// Steps until the level's sections manager has placed its first sections (ten seconds at most);
// false, with the reason, otherwise.
inline bool WaitForTheTrack(cSectionsManager& sections, std::string& problems)
{
    if (StepUntil(600, problems, [&] { return !sections.m_bInitialLoading && sections.m_MainSection; }))
        return problems.empty();
    problems += "ten seconds after the level's start the sections are not placed\n";
    return false;
}

// The hub up with its pages at rest, the runner idle at the start, the first sections placed and
// the hub's Play taking a tap: what a player's tap on "Play" needs to start the run.
inline bool TheHubIsReadyToPlay(const RunObjects& run)
{
    cUIManager* ui = cUIManager::GetInstance();
    cSectionsManager* sections = run.game != nullptr ? run.game->m_SectionsManager.Get() : nullptr;
    return ui != nullptr && sections != nullptr && ui->IsPageVisible(Managed::StringNew("HUB")) &&
           !ui->IsWaitingForPages() && run.controller->IsCharacterIdleOnStart() && !sections->m_bInitialLoading &&
           sections->m_MainSection && TheHubTakesPlay();
}

// The suggestion frequency the shared run keeps: never due.
inline constexpr int32_t kSuggestionsOff = 0x7fffffff;

// Taps away, as a player does, the popups that show (the unlocked-item notice of a new best score
// or of a purchase, which would take the next tap on the hub, and the offers after a run, on their
// close or decline button), each after its opening slide; false, with the reason, when one cannot
// be tapped or stays.
inline bool TapPopupsAway(std::string& problems)
{
    cPopupManager* popups = cPopupManager::GetInstance();
    for (int tapped = 0; popups != nullptr && tapped < 4; ++tapped)
    {
        if (!StepUntil(120, problems, [&] { return popups->AreAnyPopupsActive() && !popups->AreAnyPopupsInQueue(); }) &&
            !popups->AreAnyPopupsActive())
            return true;
        Managed::StringObject* top = *static_cast<Managed::StringObject**>(Managed::ListElementAddress(popups->m_ActivePopups, 0));
        GameObject* popup = FindBootGameObject(Managed::StringToUTF8(top).c_str());
        // A popup with a close button is closed by it; any other by a tap on it.
        if (cPopupBase* script = popups->GetPopup(top); script != nullptr && script->m_CloseButton)
            if (auto* button = dynamic_cast<GameObject*>(
                    FindObjectInMemory(script->m_CloseButton->get_gameObject()->GetInstanceID())))
                popup = button;
        if (popup == nullptr || !StepFrames(30, problems) || !TapObject(*popup, problems))
        {
            problems += "the popup " + Managed::StringToUTF8(top) + " could not be tapped away\n";
            return false;
        }
        if (!StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive(); }))
        {
            problems += "the popup " + Managed::StringToUTF8(top) + " stays after a tap\n";
            return false;
        }
    }
    return popups == nullptr || !popups->AreAnyPopupsActive();
}

// Steps until the hub is ready to take Play (ten seconds at most), then taps away any popup over
// it; false, with the reason, otherwise.
inline bool WaitForTheHubToTakePlay(const RunObjects& run, std::string& problems)
{
    if (!StepUntil(600, problems, [&] { return TheHubIsReadyToPlay(run); }))
    {
        problems += "ten seconds after the level's start the hub is not ready: " + HubPlayStateText();
        return false;
    }
    return TapPopupsAway(problems);
}

// The in-run menu and the UI live in the boot scene and outlive the level: a body before may have
// left them mid-run, on the game-over or results page, or with a page still sliding. They go back
// as the player's way back from the results leaves them, once the pages have settled: the menu's
// buttons reset, the hub shown. The level is the freshly loaded one, as the first body gets it: the
// Restart's clearing of a pending tutorial is for the run it ends, so a first-time player's level
// keeps its tutorial due (without it the level's loading lays the start track under a run a body
// has started, and a runner that nobody steers dies on it). A popup the body left (the notice of a
// new best score, which comes over the results and the hub) is tapped away as the player would.
// False, with the reason, when the pages never settle or a popup stays.
inline bool ReturnTheKeptMenuToTheHub(std::string& problems)
{
    cEasyMenu* menu = cEasyMenu::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    cGameManager* game = cGameManager::GetInstance();
    if (menu == nullptr || ui == nullptr || game == nullptr)
        return true;
    menu->ResetGame();
    if (!WaitForThePagesToSettle(problems))
        return false;
    // A body that started its run without the hub's "Play" (the intro run alone) ran it with the
    // hub still shown, and the run's page groups went onto the UI's stack above it; hidden, they
    // stay there, and the hub under them takes no tap. The stack goes and the hub is shown anew.
    bool runGroupsOverTheHub = false;
    for (int32_t i = 0; i < ui->m_ActivePageGroup->m_Size; ++i)
    {
        cUIPageGroup* group = *static_cast<cUIPageGroup**>(Managed::ListElementAddress(ui->m_ActivePageGroup, i));
        Managed::StringObject* current = group != nullptr ? group->GetCurrentPage() : nullptr;
        for (const char* page : kTheRunsPages)
            if (current != nullptr && Managed::StringToUTF8(current) == page)
                runGroupsOverTheHub = true;
    }
    Managed::StringObject* hub = Managed::StringNew("HUB");
    if (runGroupsOverTheHub)
    {
        ui->HideAllActiveGroups();
        if (!StepUntil(120, problems, [&] { return ui->IsPageHidden(hub); }))
        {
            problems += "two seconds on, the hub has not slid out (" + InProcessBootPagesOnScreen() + ")\n";
            return false;
        }
    }
    if (!ui->IsPageVisibleOrBecomingVisible(hub))
    {
        const bool tutorialDue = game->m_bShowTutorialOnGameStart;
        menu->ButtonRestartPressed();
        game->m_bShowTutorialOnGameStart = tutorialDue;
    }
    if (runGroupsOverTheHub && !StepUntil(120, problems, [&] { return ui->IsPageVisible(hub); }))
    {
        problems += "two seconds on, the hub has not slid in (" + InProcessBootPagesOnScreen() + ")\n";
        return false;
    }
    HideTheRunsPages();
    if (!WaitForThePagesToSettle(problems))
        return false;
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups != nullptr && (popups->AreAnyPopupsActive() || popups->AreAnyPopupsInQueue()))
        return TapPopupsAway(problems);
    return true;
}

// A body's play with a script error raised into the test's own calls taken as a finding, not the
// end of the shared run: the play's problems, or the error's class, message and stack trace with
// what the body was doing then (`stage`, which the play keeps up to date).
template <typename Play>
std::string PlayCatchingScriptErrors(Play play, const char* const& stage)
{
    try
    {
        return play();
    }
    catch (const Managed::ManagedException& exception)
    {
        const Managed::ExceptionObject* raised = exception.Get();
        return std::string("a script error (") + (raised != nullptr ? Managed::ObjectGetClass(raised)->m_Name : "?") +
               ") reached the test while " + stage + ": " +
               (raised != nullptr && raised->m_Message != nullptr ? Managed::StringToUTF8(raised->m_Message) : std::string()) +
               "\n" +
               (raised != nullptr && raised->m_StackTrace != nullptr ? Managed::StringToUTF8(raised->m_StackTrace) + "\n"
                                                                      : std::string());
    }
}

inline Vector3f PositionOf(GameObject& object)
{
    return object.GetComponent<Transform>().GetPosition();
}

inline Vector3f EulerAnglesOf(GameObject& object)
{
    return object.GetComponent<Transform>().GetLocalEulerAngles();
}

// A check of the run: plays it from a freshly loaded "MainScene" and returns what it found wrong.
using RunBody = std::string (*)();

struct RunBodyRegistration
{
    const char* test; // "Suite.Test"
    RunBody body;
};

inline std::vector<RunBodyRegistration>& RegisteredRunBodies()
{
    static std::vector<RunBodyRegistration> s_Bodies;
    return s_Bodies;
}

// Registers the bodies of a file's tests (at namespace scope); true.
inline bool RegisterRunBodies(std::initializer_list<RunBodyRegistration> bodies)
{
    RegisteredRunBodies().insert(RegisteredRunBodies().end(), bodies.begin(), bodies.end());
    return true;
}

class BuiltRunTest : public ::testing::Test
{
public:
    // This program's own folder, beside its bundle; it goes when the program ends.
    static std::filesystem::path RunFolder() { return s_Bundle.parent_path(); }

protected:
    static void SetUpTestSuite()
    {
        // A child executes this program again: it takes the bundle its parent built.
        if (const char* inherited = std::getenv(kInheritedBundleVariable))
        {
            s_Bundle = inherited;
            return;
        }
        if (!s_Bundle.empty() || !s_BuildProblem.empty())
            return;
        s_Root = std::filesystem::temp_directory_path() / ("orvex_built_run_" + std::to_string(getpid()));
        std::filesystem::remove_all(s_Root);
        std::filesystem::create_directories(s_Root);
        const std::filesystem::path bundle = s_Root / "sample";
        const PlayerRunResult built = RunDataBuilder(ORVEX_SAMPLE_SOURCES, bundle);
        if (built.status != 0)
        {
            s_BuildProblem = "the data builder failed:\n" + built.output;
            return;
        }
        s_Bundle = bundle;
        setenv(kInheritedBundleVariable, s_Bundle.c_str(), 1);
        // The bundle serves every suite of the program; its folder goes when the program ends.
        std::atexit(+[] { std::filesystem::remove_all(s_Root); });
    }

    void SetUp() override { ASSERT_TRUE(s_BuildProblem.empty()) << s_BuildProblem; }

    // Fails the test with what its body found wrong in the shared run. The first test of the
    // process that asks boots the child, which plays the bodies of every test this process runs.
    static void ExpectTheRunHeld(RunBody body)
    {
        const std::vector<RunBody> bodies = SelectedBodies();
        size_t index = 0;
        while (index < bodies.size() && bodies[index] != body)
            ++index;
        ASSERT_LT(index, bodies.size()) << "the test's body is not registered under its name";
        const std::filesystem::path results = s_Bundle.parent_path() / "runs";
        static bool s_Ran = false;
        if (!s_Ran)
        {
            s_Ran = true;
            std::filesystem::create_directories(results);
            GTEST_FLAG_SET(death_test_style, "threadsafe");
            EXPECT_EXIT(BootAndRunTheBodies(bodies, results), testing::ExitedWithCode(0), "the built runs ended");
        }
        const std::filesystem::path found = results / std::to_string(index);
        ASSERT_TRUE(std::filesystem::exists(found)) << "the shared run ended before this test's body had run";
        std::ifstream in(found, std::ios::binary);
        const std::string problems((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(problems.empty()) << problems;
    }

    // The bodies of the registered tests that this process runs (its filter and shard). The child
    // takes its parent's choice: it runs only the one test.
    static std::vector<RunBody> SelectedBodies()
    {
        std::string names;
        if (const char* inherited = std::getenv(kSelectedTestsVariable))
            names = inherited;
        else
        {
            const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
            std::vector<std::string> selected;
            for (int i = 0; i < unit.total_test_suite_count(); ++i)
                for (int j = 0; j < unit.GetTestSuite(i)->total_test_count(); ++j)
                {
                    const ::testing::TestInfo& test = *unit.GetTestSuite(i)->GetTestInfo(j);
                    if (test.should_run())
                        selected.push_back(std::string(test.test_suite_name()) + "." + test.name());
                }
            // --gtest_shuffle shuffles the bodies across suites too, on the run's seed: a body
            // must hold after any other.
            if (GTEST_FLAG_GET(shuffle))
                std::shuffle(selected.begin(), selected.end(), std::mt19937(uint32_t(unit.random_seed())));
            for (const std::string& name : selected)
                names += "," + name + ",";
            setenv(kSelectedTestsVariable, names.c_str(), 1);
        }
        // In the order the tests run (shuffled with --gtest_shuffle): a body must hold after any
        // other.
        std::vector<std::pair<size_t, RunBody>> placed;
        for (const RunBodyRegistration& registered : RegisteredRunBodies())
            if (const size_t at = names.find(std::string(",") + registered.test + ","); at != std::string::npos)
                placed.emplace_back(at, registered.body);
        std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<RunBody> bodies;
        for (const auto& [at, body] : placed)
            bodies.push_back(body);
        return bodies;
    }

    // Boots the bundle on the fixed clock and steps three frames of the first scene; then for each
    // body loads "MainScene" anew and plays the body on it, writing what it found wrong (the body's
    // problems, then the errors logged from its load on, then the console) to its file in the
    // results folder as soon as it has played.
    [[noreturn]] static void BootAndRunTheBodies(const std::vector<RunBody>& bodies, const std::filesystem::path& results)
    {
        TimeManager::SetRealTimeFunction(&InProcessBootNow);
        StartInProcessBoot(s_Bundle);
        std::string bootProblems;
        const bool booted = StepFrames(3, bootProblems);
        // The bodies load "MainScene" themselves, as a script does: the boot scene's overlay, kept
        // across loads, stays idle and clear instead of loading the game on its own.
        if (cLoadingScreen* overlay = OrvexEngine::Object::FindObjectOfType<cLoadingScreen>().Get())
        {
            overlay->m_State = eFullsceenState::IDLE;
            overlay->m_CanvasGroup->set_alpha(0.0f);
            overlay->EnableComponents(false);
        }
        // The sample's data server ("127.0.0.1/brisko-data") answers nothing here: the boot's list
        // download and its retry fail, as they do for a player offline, and log so. Their answers
        // come on the request's own thread; they are waited for before the bodies' logs are kept,
        // and the manager's later cycles (its timer, a resume) stay off for the shared run, so that
        // no body's log holds a failed request that is not its own.
        if (booted)
        {
            const auto settled = [] {
                const cRemoteDataManager* remote = cRemoteDataManager::GetInstance();
                return remote == nullptr || remote->m_State == cRemoteDataManager::STATE_NONE ||
                       remote->m_State == cRemoteDataManager::STATE_DOWNLOADED_CRC;
            };
            for (int frame = 0; frame < 600 && !settled(); ++frame)
                StepFrames(1, bootProblems);
            if (!settled())
                bootProblems += "ten seconds into the boot the remote data's first cycle has not ended\n";
            if (cRemoteDataManager* remote = cRemoteDataManager::GetInstance())
            {
                remote->m_NextRunTimeInSeconds = 0;
                remote->m_ReRunOnAppResume = false;
            }
        }
        // The sample suggests a purchase every second run: the suggestions stay off for the shared
        // run, so that no body's results carry an offer it did not ask for (their own body turns
        // them on and off again).
        if (cSuggestedPurchaseManager* suggestions = cSuggestedPurchaseManager::GetInstance())
            suggestions->m_RunFrequency = kSuggestionsOff;
        // The rate-me and notification prompts come over the results of a player's sixth run (any
        // six of the shared run count): here the player declined both a moment ago, so that no
        // prompt lies over a later body's results and holds back what queues behind it (their own
        // body asks them anew).
        if (cRateMeManager* rateMe = cRateMeManager::GetInstance())
        {
            rateMe->UpdateStatus(DENIED);
            rateMe->UpdateTimeAsked();
        }
        if (cLocalNotificationManager* notifications = cLocalNotificationManager::GetInstance())
        {
            notifications->SetPermissionDenied();
            notifications->UpdateTimeAsked();
        }
        // Once the first scene's probe has put in its own log handler (the level load destroys
        // the probe with the first scene).
        if (booted)
            SetLogCallback(&KeepLoggedError, false);
        for (size_t index = 0; index < bodies.size(); ++index)
        {
            std::string problems = bootProblems;
            LoggedErrors().clear();
            if (booted && LoadLevelAndStart("MainScene", problems))
            {
                if (index == 0 || ReturnTheKeptMenuToTheHub(problems))
                    problems += bodies[index]();
            }
            problems += LoggedErrorsText();
            if (!problems.empty())
            {
                // What ran before it in this process, for a fault that only another body's leftovers show.
                problems += "the bodies played before it in the shared run:";
                for (size_t before = 0; before < index; ++before)
                    for (const RunBodyRegistration& registered : RegisteredRunBodies())
                        if (registered.body == bodies[before])
                            problems += std::string(" ") + registered.test;
                problems += "\nthe console of the shared run:\n" + InProcessBootConsole();
            }
            std::ofstream(results / std::to_string(index), std::ios::binary) << problems;
        }
        std::fprintf(stderr, "the built runs ended\n");
        std::fflush(stderr);
        std::_Exit(0);
    }

    static constexpr const char* kInheritedBundleVariable = "ORVEX_BUILT_RUN_TEST_BUNDLE";
    static constexpr const char* kSelectedTestsVariable = "ORVEX_BUILT_RUN_TEST_SELECTION";
    static inline std::filesystem::path s_Root;
    static inline std::filesystem::path s_Bundle;
    static inline std::string s_BuildProblem;
};
} // namespace BuiltRun
