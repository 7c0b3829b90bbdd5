// The sample scenes' small components on the built sample data, reached as a player reaches them.
// On the hub the missions button's bar follows the share of the set completed; its settings button
// opens the settings page by name, where the splash picture is loaded from the resources while the
// page shows (and let go when it closes), the links take taps once the page's set-up has run, the
// store badge takes this platform's sprite, the other platform's store button is switched off, the
// version line's box fits its text and the backdrop fades from top to foot; the links open their
// addresses, and as the player has it on a desk with a display the website goes to the desktop's
// opener with an "Opening <address>" line and no list kept. In a run, a crate the runner slides
// through bursts and shows "+200" over it, "+400" with the doubled crate score perk, fading in and rising over the crate. On the results page the 3D UI camera comes on over the
// model's area, the UI camera draws the model's layer, the best score is shown over a glow whose
// material counts the time, the challenge opens Game Center for a player without an account, and
// leaving through "HOME" logs the run's "Results" once. The gems page's special offer (priced in
// microfilms), once bought, shows its character on the unlocked screen, while which the popup
// camera draws the results model's layer.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/Economy/OpenLinks.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/CratePoints.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Social/InRunHighscoreExtras.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/LoginRewardCharacterUnlocked.h"
#include "Game/StoreFront/SingleUseStoreItems.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/PopupUnlockedMessage.h"
#include "Game/UI/UICameraManager.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/UI/UIManager.h"
#include "Game/World/PoolManager.h"
#include "Game/World/SectionAnimation.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextMeshPro.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{
// The layer the results model is drawn on (the sample's layer 17).
constexpr uint32_t kSampleComponentsResultsLayerBit = 1u << 17;

const char* g_SampleComponentsStage = "";

Managed::StringObject* SampleText(const char* text)
{
    return Managed::StringNew(text);
}

// The engine object behind a script's reference; null for none.
template <typename Native, typename T> Native* SampleNative(const OrvexEngine::Ref<T>& reference)
{
    return reference ? reinterpret_cast<Native*>(reference.Get()->m_CachedPtr) : nullptr;
}

std::string SampleTextOf(Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

bool SampleVisible(const char* page)
{
    cUIManager* ui = cUIManager::GetInstance();
    return ui != nullptr && ui->IsPageVisible(SampleText(page));
}

bool SampleTap(const char* name, std::string& problems)
{
    g_SampleComponentsStage = name;
    GameObject* object = FindBootGameObject(name);
    if (object == nullptr || !object->IsActiveInHierarchy())
    {
        problems += std::string("there is no \"") + name + "\" on the screen to tap\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

bool SampleWaitFor(const char* page, bool visible, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (BuiltRun::StepUntil(120, problems, [&] {
            return (visible ? ui->IsPageVisible(SampleText(page)) : ui->IsPageHidden(SampleText(page))) &&
                   !ui->IsWaitingForPages();
        }))
        return true;
    problems += std::string("two seconds on, \"") + page + "\" is " + (visible ? "not shown" : "still shown") + " (pages " +
                InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// "MainScene" anew for a returning player, the hub up and ready to take "Play".
bool SampleHubReady(BuiltRun::RunObjects& run, std::string& problems, uint32_t seed = 1)
{
    g_SampleComponentsStage = "waiting for the hub";
    if (!BuiltRun::LoadTheRunLevel(seed, run, problems))
        return false;
    return BuiltRun::WaitForTheHubToTakePlay(run, problems);
}

// A tap on the hub's "Play", until the runner runs.
bool SamplePlayFromTheHub(const BuiltRun::RunObjects& run, std::string& problems)
{
    g_SampleComponentsStage = "playing from the hub";
    if (!SampleTap("Play", problems))
        return false;
    if (BuiltRun::StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return true;
    problems += "five seconds after the tap on \"Play\" the run has not started: " + BuiltRun::HubPlayStateText();
    return false;
}

std::vector<std::string> SampleOpenedURLs()
{
    UIKit::Application* application = UIKit::Application::Shared();
    return application != nullptr ? application->OpenedURLs() : std::vector<std::string>{};
}

std::string SampleURLsText(const std::vector<std::string>& urls, size_t from)
{
    std::string text;
    for (size_t i = from; i < urls.size(); ++i)
        text += " \"" + urls[i] + "\"";
    return text.empty() ? " none" : text;
}

// As the player has it (no call records) on a desk with a display: a tap on "WEBSITE" logs
// "Opening <site>" and hands the site to the desktop's opener, here a script of this check's own
// folder (named through the application's test seam: the environment, which engine threads read,
// stays as it is) that writes its argument to a file there; the application keeps no list.
std::string SampleWebsiteOpensOnTheDesk(const std::string& site)
{
    namespace fs = std::filesystem;
    g_SampleComponentsStage = "opening the website on the desk";
    char pattern[] = "/tmp/orvex-sample-opener-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return "no folder for the desktop's opener\n";
    const fs::path folder = pattern;
    const fs::path opened = folder / "opened";
    std::ofstream(folder / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    UIKit::Application::SetDeskOpenerForTesting((folder / "xdg-open").c_str(), true);
    const Foundation::SystemLogSink sink = Foundation::GetSystemLogSink();
    Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
    Foundation::ClearRecordedSystemLog();
    const size_t listed = SampleOpenedURLs().size();
    SetServiceCallsRecorded(false);
    std::string problems;
    const auto readOpened = [&] {
        std::ifstream in(opened);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    if (SampleTap("Settings Website", problems))
        BuiltRun::StepUntil(600, problems, [&] { return !readOpened().empty(); });
    SetServiceCallsRecorded(true);
    UIKit::Application::ResetDeskOpenerForTesting();
    const std::vector<std::string> log = Foundation::GetRecordedSystemLog();
    Foundation::SetSystemLogSink(sink);
    if (readOpened() != site + "\n")
        problems += "a tap on \"WEBSITE\" on a desk with a display handed \"" + readOpened() + "\" to the desktop's opener, not " +
                    site + "\n";
    if (std::find(log.begin(), log.end(), "Opening " + site + "\n") == log.end())
        problems += "a tap on \"WEBSITE\" did not log \"Opening " + site + "\"\n";
    if (SampleOpenedURLs().size() != listed)
        problems += "the player kept the opened address in a list\n";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return problems;
}

// The hub's missions bar and its settings page.
std::string SampleHubPlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !SampleHubReady(run, problems))
        return problems;

    g_SampleComponentsStage = "reading the missions bar";
    auto* bar = InProcessBootScriptOn<cMissionTopBar>(FindBootGameObject("Missions Top Bar"));
    cMissionManager* missions = cMissionManager::GetInstance();
    if (bar == nullptr || !bar->m_Slider || missions == nullptr)
        return problems + "the hub's missions button has no cMissionTopBar over a slider, or there is no mission manager\n";
    const float share = missions->GetPercentageOfActiveMissionsComplete();
    // Climbing one unit a frame, the bar meets the share within the hundred frames the hub has shown.
    if (std::fabs(bar->m_Slider->get_value() - share) > 1.0f)
        problems += "the missions bar reads " + std::to_string(bar->m_Slider->get_value()) + ", the set is " +
                    std::to_string(share) + "% complete\n";
    // A bar ahead of the share drops to it on the next frame.
    bar->m_Slider->set_value(std::min(share + 40.0f, 100.0f));
    StepFrames(2, problems);
    if (std::fabs(bar->m_Slider->get_value() - share) > 1e-3f)
        problems += "a missions bar set ahead of the share reads " + std::to_string(bar->m_Slider->get_value()) +
                    " two frames later, not the share " + std::to_string(share) + "\n";

    g_SampleComponentsStage = "opening the settings";
    // A page asked for while another still moves is not shown: the player taps again.
    cUIManager* ui = cUIManager::GetInstance();
    bool opening = false;
    for (int tap = 0; tap < 3 && !opening; ++tap)
        opening = SampleTap("HUB Settings", problems) &&
                  StepUntil(60, problems, [&] { return ui->IsPageVisibleOrBecomingVisible(SampleText("Settings")); });
    if (!opening || !SampleWaitFor("Settings", true, problems))
        return problems + "three taps on the hub's \"SETTINGS\" did not open the settings page (pages " +
               InProcessBootPagesOnScreen() + ", the page " + (ui->IsPageHidden(SampleText("Settings")) ? "hidden" : "not hidden") +
               ", waiting for pages " + std::to_string(ui->IsWaitingForPages()) + ")\n";
    // The splash picture, loaded from the resources as the page came, in white.
    auto* loader = InProcessBootScriptOn<cUIImageFromResources>(FindBootGameObject("Settings Picture"));
    if (loader == nullptr || !loader->m_RawImage)
        return problems + "the settings page has no picture loaded from the resources\n";
    OrvexEngine::Ref<OrvexEngine::Texture> picture = loader->m_RawImage->get_texture();
    if (!picture || SampleTextOf(picture->get_name()) != "loading_screen")
        problems += "the settings picture shows \"" + (picture ? SampleTextOf(picture->get_name()) : std::string("nothing")) +
                    "\", not the resource \"2D/Loading Screen/loading_screen\"\n";
    const OrvexEngine::Color tint = loader->m_RawImage->get_color();
    if (tint.r != 1.0f || tint.g != 1.0f || tint.b != 1.0f)
        problems += "the settings picture is not reset to white as it loads\n";
    // The links take taps once the page's set-up has run.
    auto* setup = InProcessBootScriptOn<cCanvasGroupSetup>(FindBootGameObject("Settings Links"));
    OrvexEngine::CanvasGroup* group = setup != nullptr ? setup->GetCanvasGroup() : nullptr;
    if (group == nullptr || !group->get_interactable() || !group->get_blocksRaycasts())
        problems += "the settings links' canvas group does not take taps once the page is up\n";
    // This platform's badge and no store button of the other platform.
    auto* badge = InProcessBootScriptOn<cPlatformDependentSprite>(FindBootGameObject("Settings Website"));
    if (badge == nullptr || badge->m_SetupFor != cPlatformDependentSprite::IOS || !badge->m_ImageComponent ||
        badge->m_ImageComponent->get_sprite() != badge->m_ImageFor_iOS || !badge->m_ImageFor_iOS)
        problems += "the website button's badge did not take this platform's sprite\n";
    GameObject* otherStore = FindBootGameObject("Settings Google Play");
    if (otherStore == nullptr || otherStore->IsActive())
        problems += "the other platform's store button is shown on the settings page\n";
    // The version line's box is as wide as its text and the padding.
    auto* centre = InProcessBootScriptOn<cUITextMeshProCenter>(FindBootGameObject("Settings Version"));
    RectTransform* versionRect = CastToRectTransform(FindBootGameObject("Settings Version")->QueryTransform());
    if (centre == nullptr || versionRect == nullptr)
        problems += "the settings page's version line has no centring\n";
    else if (!(centre->m_MinWidth > 60.0f) || std::fabs(versionRect->GetRect().width - centre->m_MinWidth) > 0.5f)
        problems += "the version line's box is " + std::to_string(versionRect->GetRect().width) + " wide for a laid-out width of " +
                    std::to_string(centre->m_MinWidth) + "\n";

    // The backdrop fades from a lighter top to its foot (seen at the left edge, clear of the rest).
    g_SampleComponentsStage = "looking at the settings page";
    PngFrameTest::RgbaFrame frame;
    if (!ShootNextFrame("SampleComponentsGLTest-settings.png", frame, problems))
        return problems;
    const std::array<int, 3> top = frame.At(2, frame.height * 12 / 100);
    const std::array<int, 3> foot = frame.At(2, frame.height * 92 / 100);
    if (!(top[2] - foot[2] > 40))
        problems += "the settings backdrop reads " + PngFrameTest::ColorText(top) + " at the top and " +
                    PngFrameTest::ColorText(foot) + " at the foot: no fade (the frame is SampleComponentsGLTest-settings.png)\n";

    g_SampleComponentsStage = "tapping the links";
    const size_t before = SampleOpenedURLs().size();
    auto* twitter = InProcessBootScriptOn<cOpenTwitterLink>(FindBootGameObject("Settings Twitter"));
    auto* website = InProcessBootScriptOn<cOpenURL>(FindBootGameObject("Settings Website"));
    if (twitter == nullptr || website == nullptr)
        return problems + "the settings page's links have no cOpenTwitterLink or cOpenURL\n";
    if (!SampleTap("Settings Twitter", problems) || !SampleTap("Settings Website", problems))
        return problems;
    const std::vector<std::string> expected = {SampleTextOf(twitter->TWITTER_APP_LINK), SampleTextOf(twitter->TWITTER_BROWSER_LINK),
                                               SampleTextOf(website->m_IOS_URL)};
    const std::vector<std::string> opened = SampleOpenedURLs();
    if (expected[0].rfind("twitter://", 0) != 0 || expected[1].rfind("https://", 0) != 0 || expected[2].rfind("https://", 0) != 0 ||
        opened.size() != before + 3 || !std::equal(expected.begin(), expected.end(), opened.begin() + long(before)))
        problems += "the taps on \"FOLLOW US\" and \"WEBSITE\" opened" + SampleURLsText(opened, before) + ", not the app link, " +
                    "the browser link and the site (" + expected[0] + ", " + expected[1] + ", " + expected[2] + ")\n";
    problems += SampleWebsiteOpensOnTheDesk(expected[2]);

    g_SampleComponentsStage = "closing the settings";
    if (!SampleTap("Settings Close", problems) || !SampleWaitFor("Settings", false, problems))
        return problems + "the settings page's \"CLOSE\" did not close it\n";
    if (loader->m_RawImage->get_texture())
        problems += "the settings picture still holds its texture once the page has closed\n";
    if (!SampleVisible("HUB"))
        problems += "the hub is not shown once the settings page has closed\n";
    return problems;
}

std::string TheHubsMissionsBarAndSettingsPageWorkAsTapped()
{
    return BuiltRun::PlayCatchingScriptErrors(&SampleHubPlay, g_SampleComponentsStage);
}

// The points texts of the pooled crates.
std::vector<cCratePoints*> SampleAllCratePoints()
{
    std::vector<cCratePoints*> all;
    std::vector<Object*> gameObjects;
    FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
        if (auto* points = InProcessBootScriptOn<cCratePoints>(static_cast<GameObject*>(object)))
            all.push_back(points);
    return all;
}

// The seed whose track lays a crate the pilot reaches in the first minute (the deal follows the
// level's loading path: a change there may need another).
constexpr uint32_t kSampleCrateSeed = 12;

// The runner's pilot goes over and under what it may and into the lane of the next crate, so it
// slides through the crates the track lays: the points the next crate shows once it burst, or the
// reason none did.
bool SampleSmashACrate(const BuiltRun::RunObjects& run, cSectionsManager& sections, const TrackPilot::Pilot& pilot,
                       std::string& shown, std::string& problems)
{
    using namespace BuiltRun;
    const std::vector<cCratePoints*> crates = SampleAllCratePoints();
    const auto objectOf = [](cCratePoints* points) { return reinterpret_cast<GameObject*>(points->get_gameObject()->m_CachedPtr); };
    std::vector<bool> wasShown;
    for (cCratePoints* points : crates)
        wasShown.push_back(objectOf(points)->IsActive());
    const int smashedBefore = run.stats->GetIntStat(INTSTAT_CRATES_SMASHED, STATPERIOD_CURRENT_GAME);
    cAnimationController* animation = run.controller->m_AnimationController.Get();
    int slides = 0;
    bool sliding = false;
    cCratePoints* burst = nullptr;
    for (int frames = 0; frames < 60 * 60 && burst == nullptr && run.game->IsRunnerAlive();)
    {
        // Into the lane of the nearest crate ahead, whenever the way there is clear.
        const int crateLane = TrackPilot::PilotNearestLaneOn(*run.controller, 60.0f, 1 << 27);
        const int stepped = TrackPilot::PlayFrame(pilot, run, sections, problems, crateLane);
        if (stepped == 0)
            return false;
        frames += stepped;
        const bool now = animation != nullptr && animation->IsSliding();
        slides += now && !sliding;
        sliding = now;
        for (size_t i = 0; i < crates.size(); ++i)
        {
            const bool active = objectOf(crates[i])->IsActive();
            if (active && !wasShown[i])
                burst = crates[i];
            wasShown[i] = active;
        }
    }
    if (burst == nullptr)
    {
        problems += "in a minute of " + std::to_string(crates.size()) + " pooled crates with " + std::to_string(slides) +
                    " slides none burst (runner " + (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
        return false;
    }
    shown = burst->m_Text ? SampleTextOf(burst->m_Text->get_text()) : std::string();
    if (burst->m_Text && burst->m_Text->get_color().a > 0.25f)
        problems += "the crate's points text does not start (nearly) transparent\n";
    if (run.stats->GetIntStat(INTSTAT_CRATES_SMASHED, STATPERIOD_CURRENT_GAME) != smashedBefore + 1)
        problems += "the burst crate was not counted as smashed\n";
    // Its animation fades the text in and lifts it over the crate: an eighth of a second on its white (the
    // reset's colour) shows over the runner, half a second on it is opaque and higher than it started.
    GameObject* points = objectOf(burst);
    const float startY = points->GetComponent<Transform>().GetLocalPosition().y;
    if (!BuiltRun::StepFrames(7, problems) || !burst->m_Text)
        return false;
    GameObject* cameraObject = FindBootGameObject("Main Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    // The run camera alone: no page covers the track.
    PngFrameTest::RgbaFrame frame;
    const Vector3f onScreen = camera != nullptr ? camera->WorldToScreenPoint(points->GetComponent<Transform>().GetPosition())
                                                : Vector3f(0.0f, 0.0f, -1.0f);
    const bool shot = camera != nullptr && BuiltRun::ShootTheRunCameraAlone("SampleComponentsCratePoints.png", frame, problems);
    if (!shot)
    {
        problems += "no frame of the crate's points\n";
        return false;
    }
    // The text's white within a few pixels of where its centre shows (nothing else of the run is
    // that bright).
    const int cx = int(onScreen.x), cy = frame.height - 1 - int(onScreen.y);
    int white = 0;
    for (int y = std::max(0, cy - 16); onScreen.z > 0.0f && y <= std::min(frame.height - 1, cy + 16); ++y)
        for (int x = std::max(0, cx - 28); x <= std::min(frame.width - 1, cx + 28); ++x)
        {
            const std::array<int, 3> pixel = frame.At(x, y);
            white += pixel[0] > 190 && pixel[1] > 190 && pixel[2] > 190;
        }
    if (white == 0)
        problems += "no white of the points text shows around (" + std::to_string(cx) + ", " + std::to_string(cy) +
                    ") an eighth of a second after the burst\n";
    if (!BuiltRun::StepFrames(23, problems))
        return false;
    const float alpha = burst->m_Text->get_color().a;
    const float risenY = points->GetComponent<Transform>().GetLocalPosition().y;
    if (alpha < 0.99f)
        problems += "half a second after the burst the points text's alpha is " + std::to_string(alpha) + ", not 1\n";
    if (!(risenY > startY + 0.2f))
        problems += "half a second after the burst the points text stands at " + std::to_string(risenY) + ", not above " +
                    std::to_string(startY) + "\n";
    return true;
}

// A run with two crates slid through, then the results and the way home.
std::string SampleRunPlay()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    RunObjects run;
    if (!SampleHubReady(run, problems, kSampleCrateSeed) || !SamplePlayFromTheHub(run, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    cCharacterPerkManager* perks = cCharacterPerkManager::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    if (perks == nullptr || ui == nullptr)
        return problems + "no perk manager or UI manager\n";
    TrackPilot::Pilot pilot;
    pilot.overAndUnder = true;

    g_SampleComponentsStage = "sliding through a crate";
    std::string shown;
    if (!SampleSmashACrate(run, *sections, pilot, shown, problems))
        return problems;
    if (shown != "+200")
        problems += "a burst crate shows \"" + shown + "\", not \"+200\"\n";
    // Untouched, the runner crashes; the continue offer runs out and the results open.
    g_SampleComponentsStage = "running to the crash";
    if (!StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "ninety seconds on the runner is still alive\n";
    Managed::StringObject* resultsPage = SampleText("Results_Results");
    if (!StepUntil(60 * 12, problems, [&] { return ui->IsPageVisible(resultsPage) && !ui->IsWaitingForPages(); }))
        return problems + "twelve seconds after the crash the results page is not up: " + HubPlayStateText();
    GameObject* homeObject = FindBootGameObject("Results Home");
    if (homeObject == nullptr || !StepUntil(300, problems, [&] { return homeObject->IsActiveInHierarchy(); }))
        return problems + "five seconds after the results opened there is no home button\n";

    // What a run may leave over the results (a briefcase's prize, a new best score) is tapped away.
    if (!TapPopupsAway(problems))
        return problems;
    g_SampleComponentsStage = "reading the results";
    GameObject* threeD = FindBootGameObject("3D UI Camera");
    Camera* threeDCamera = threeD != nullptr ? threeD->QueryComponent<Camera>() : nullptr;
    GameObject* uiCameraObject = FindBootGameObject("UI Camera");
    Camera* uiCamera = uiCameraObject != nullptr ? uiCameraObject->QueryComponent<Camera>() : nullptr;
    if (threeDCamera == nullptr || uiCamera == nullptr)
        return problems + "no 3D UI camera or UI camera\n";
    if (!threeDCamera->GetEnabled())
        problems += "the 3D UI camera is off while the results show their model\n";
    else
    {
        const Rectf area = threeDCamera->GetScreenViewportRect();
        if (!(area.width > 0.0f) || std::fabs(area.height - float(GetScreenManagerPtr()->GetHeight())) > 1.0f)
            problems += "the 3D UI camera's area is " + std::to_string(area.width) + " by " + std::to_string(area.height) +
                        ", not the model's strip over the screen's height\n";
    }
    if ((uiCamera->GetCullingMask() & kSampleComponentsResultsLayerBit) == 0)
        problems += "the UI camera does not draw \"Results3DObject\" while the results show\n";
    // The best score, refreshed every two seconds, over its glow.
    auto* projector = InProcessBootScriptOn<cProjectorHighscore>(FindBootGameObject("Results Best"));
    auto* timer = InProcessBootScriptOn<cMaterialTimeProperty>(FindBootGameObject("Results Best Glow"));
    cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
    if (projector == nullptr || !projector->m_HighscoreText || timer == nullptr || social == nullptr || social->GetMe() == nullptr)
        return problems + "the results page has no best score over a timed glow, or there is no social player\n";
    StepFrames(130, problems);
    const int32_t best = social->GetMe()->GetHighscore(SampleText("Main"));
    const std::string bestText = best == 0 ? std::string() : Managed::FormatInt32(best, "#,##0");
    if (SampleTextOf(projector->m_HighscoreText->get_text()) != bestText)
        problems += "the results' best score reads \"" + SampleTextOf(projector->m_HighscoreText->get_text()) + "\", not \"" +
                    bestText + "\"\n";
    if (!timer->m_MaterialInstance || !timer->m_Image || timer->m_Image->get_material() != timer->m_MaterialInstance)
        problems += "the best score's glow does not draw with a material of its own\n";
    else
    {
        const int32_t property = OrvexEngine::Shader::PropertyToID(SampleText("_MaterialTime"));
        const float first = timer->m_MaterialInstance->GetFloat(property);
        StepFrames(6, problems);
        const float later = timer->m_MaterialInstance->GetFloat(property);
        if (!(std::fabs(later - first) > 0.05f) || std::fabs(later - timer->m_CurrentTime) > 1e-5f)
            problems += "the glow's \"_MaterialTime\" went from " + std::to_string(first) + " to " + std::to_string(later) +
                        " over six frames\n";
    }
    // Without a Game Center account the challenge opens Game Center for a sign-in.
    const size_t before = SampleOpenedURLs().size();
    const bool signedIn = social->IsConnectedToSocialService(SOCIAL_NATIVE);
    if (!SampleTap("Results Challenge", problems))
        return problems;
    const std::vector<std::string> opened = SampleOpenedURLs();
    if (!signedIn && (opened.size() != before + 1 || opened.back().rfind("gamecenter:id:", 0) != 0))
        problems += "the challenge opened" + SampleURLsText(opened, before) + ", not Game Center's page of the game\n";
    if (!TapPopupsAway(problems))
        return problems;

    g_SampleComponentsStage = "leaving the results";
    cAnalyticsManager::LoggedEvents().clear();
    const int gems = run.stats->GetIntStat(INTSTAT_GEMS_COLLECTED, STATPERIOD_CURRENT_GAME);
    if (!TapObject(*homeObject, problems))
        return problems;
    if (!StepUntil(120, problems, [&] { return SampleVisible("HUB"); }))
        problems += "two seconds after the tap on the home button the hub is not showing\n";
    int results = 0;
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        if (event.m_Name == "Results")
        {
            ++results;
            if (!event.m_HasAmount || event.m_Amount != double(gems) || event.m_Pairs.size() != 8 ||
                event.m_Pairs[0].first != "Agent Used")
                problems += "the \"Results\" event does not carry the run's " + std::to_string(gems) + " gems and its eight pairs\n";
        }
    if (results != 1)
        problems += "leaving the results logged \"Results\" " + std::to_string(results) + " times, not once\n";
    if (threeDCamera->GetEnabled())
        problems += "the 3D UI camera stays on once the results have closed\n";
    if ((uiCamera->GetCullingMask() & kSampleComponentsResultsLayerBit) != 0)
        problems += "the UI camera still draws \"Results3DObject\" once the results have closed\n";
    if (!TapPopupsAway(problems))
        return problems;

    // The same run again with the doubled crate score perk, as equipping the kung-fu outfit sets it
    // up: the same first crate shows twice the points.
    g_SampleComponentsStage = "sliding through a crate with the doubled crate score";
    if (!SampleHubReady(run, problems, kSampleCrateSeed))
        return problems;
    const int32_t perk = perks->m_CurrentPerk;
    perks->SetPerk(BriskoJr_kungfu);
    if (!SamplePlayFromTheHub(run, problems))
    {
        perks->m_CurrentPerk = perk;
        return problems;
    }
    sections = run.game->m_SectionsManager.Get();
    TrackPilot::Pilot second;
    second.overAndUnder = true;
    const bool smashed = SampleSmashACrate(run, *sections, second, shown, problems);
    perks->m_CurrentPerk = perk;
    if (smashed && shown != "+400")
        problems += "with the doubled crate score perk a burst crate shows \"" + shown + "\", not \"+400\"\n";
    return problems;
}

std::string CratesShowTheirPointsAndTheResultsLogTheRun()
{
    return BuiltRun::PlayCatchingScriptErrors(&SampleRunPlay, g_SampleComponentsStage);
}

// The gems page's special offer, bought with microfilms given for it.
std::string SampleSpecialOfferPlay()
{
    using namespace BuiltRun;
    std::string problems;
    RunObjects run;
    ReturningPlayer returning;
    if (!returning.Begin(problems) || !SampleHubReady(run, problems))
        return problems;
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    cUICameraManager* cameras = cUICameraManager::GetInstance();
    Camera* popupCamera = cameras != nullptr ? SampleNative<Camera>(cameras->GetPopupCamera()) : nullptr;
    if (store == nullptr || popups == nullptr || popupCamera == nullptr)
        return problems + "no store manager, popup manager or popup camera\n";
    Managed::StringObject* item = SampleText("Character_Rezur_Retro");
    if (store->GetItemBalance(item) != 0)
        return problems + "the player owns the special offer's character already\n";
    Managed::StringObject* microfilms = SampleText("currency_microfilms");
    const int32_t held = store->GetItemBalance(microfilms);
    store->GiveItemForFree(microfilms, 25, SampleText("test"));

    // As after a purchase the player could not afford: the not-enough popup's "Store".
    g_SampleComponentsStage = "opening the gems page";
    Managed::StringObject* refusal = SampleText("popup_not_enough_gems");
    // The popups exist once the manager has gathered them, a while after the boot (the first body of
    // a shared run comes sooner); what the hub shows first (a notice the boot or an earlier body
    // queued) is tapped away as the player would, or the refusal waits behind it.
    if (!StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
        return problems + "the popup manager never gathered its popups\n";
    if ((popups->AreAnyPopupsActive() || popups->AreAnyPopupsInQueue()) && !TapPopupsAway(problems))
        return problems;
    popups->OpenPopup(refusal);
    if (!StepUntil(60, problems, [&] { return popups->IsPopupActive(refusal); }) || !StepFrames(30, problems))
        return problems + "the not-enough-gems popup did not open (" +
               std::to_string(popups->GetNumberOfActivePopups()) + " popups open, " +
               (popups->AreAnyPopupsInQueue() ? "some" : "none") + " queued)\n";
    GameObject* storeButton = nullptr;
    {
        std::vector<Object*> gameObjects;
        FindObjectsOfType(GameObject::kClassID, &gameObjects, false);
        for (Object* object : gameObjects)
            if (std::string(static_cast<GameObject*>(object)->GetName()) == "Store" &&
                static_cast<GameObject*>(object)->IsActiveInHierarchy())
                storeButton = static_cast<GameObject*>(object);
    }
    if (storeButton == nullptr || !TapObject(*storeButton, problems) || !SampleWaitFor("Gradient_BG_Gems", true, problems))
        return problems + "the not-enough popup's store button did not open the gems page\n";
    if (!StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive(); }))
        return problems + "the not-enough popup stays over the gems page\n";
    auto* cell = InProcessBootScriptOn<cStoreSpecialItem>(FindBootGameObject("Microfilms Special"));
    if (cell == nullptr)
        return problems + "the gems page has no special offer\n";

    g_SampleComponentsStage = "buying the special offer";
    if (!SampleTap("Microfilms Special Buy", problems))
        return problems;
    Managed::StringObject* unlocked = SampleText("popup_unlocked_message");
    if (!StepUntil(300, problems, [&] { return popups->IsPopupActive(unlocked); }))
        problems += "five seconds after the purchase the unlocked screen has not opened (balance " +
                    std::to_string(store->GetItemBalance(item)) + ")\n";
    else
    {
        if (store->GetItemBalance(item) != 1)
            problems += "the special offer's character is not owned after its purchase\n";
        auto* reward = InProcessBootScriptOn<cLoginReward_CharacterUnlocked>(FindBootGameObject("UI"));
        if (reward == nullptr || reward->m_WaitingToShow)
            problems += "the held-back reward is still waiting once the unlocked screen shows\n";
        auto* popup = InProcessBootScriptOn<cPopupUnlockedMessage>(FindBootGameObject("popup_unlocked_message"));
        if (popup == nullptr || popup->m_ItemType != CHARACTER || SampleTextOf(popup->m_UnlockedItem) != "Character_Rezur_Retro")
            problems += "the unlocked screen does not show the special offer's character\n";
        if ((popupCamera->GetCullingMask() & kSampleComponentsResultsLayerBit) == 0)
            problems += "the popup camera does not draw \"Results3DObject\" while the unlocked screen shows\n";
        StepFrames(30, problems);
        if (!TapPopupsAway(problems))
            return problems;
        if ((popupCamera->GetCullingMask() & kSampleComponentsResultsLayerBit) != 0)
            problems += "the popup camera still draws \"Results3DObject\" once the unlocked screen has closed\n";
    }
    // The cell is drawn anew a moment after the purchase.
    if (!StepUntil(30, problems, [&] { return cell->m_RefreshDelay == 0.0f; }))
        problems += "the special offer's refresh is still pending half a second after the purchase\n";

    // The player's store goes back as it was for the bodies after.
    store->TakeItem(item, store->GetItemBalance(item), SampleText("test"));
    const int32_t left = store->GetItemBalance(microfilms);
    if (left > held)
        store->TakeItem(microfilms, left - held, SampleText("test"));
    if (SampleTap("Gradient_BG_Gems Close", problems))
        SampleWaitFor("Gradient_BG_Gems", false, problems);
    return problems;
}

std::string TheSpecialOfferShowsItsCharacterOnTheUnlockedScreen()
{
    return BuiltRun::PlayCatchingScriptErrors(&SampleSpecialOfferPlay, g_SampleComponentsStage);
}

[[maybe_unused]] const bool kSampleComponentsBodies = BuiltRun::RegisterRunBodies({
    {"SampleComponentsGLTest.TheHubsMissionsBarAndSettingsPageWorkAsTapped", &TheHubsMissionsBarAndSettingsPageWorkAsTapped},
    {"SampleComponentsGLTest.CratesShowTheirPointsAndTheResultsLogTheRun", &CratesShowTheirPointsAndTheResultsLogTheRun},
    {"SampleComponentsGLTest.TheSpecialOfferShowsItsCharacterOnTheUnlockedScreen",
     &TheSpecialOfferShowsItsCharacterOnTheUnlockedScreen},
});

class SampleComponentsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(SampleComponentsGLTest, TheHubsMissionsBarAndSettingsPageWorkAsTapped)
{
    ExpectTheRunHeld(&TheHubsMissionsBarAndSettingsPageWorkAsTapped);
}

TEST_F(SampleComponentsGLTest, CratesShowTheirPointsAndTheResultsLogTheRun)
{
    ExpectTheRunHeld(&CratesShowTheirPointsAndTheResultsLogTheRun);
}

TEST_F(SampleComponentsGLTest, TheSpecialOfferShowsItsCharacterOnTheUnlockedScreen)
{
    ExpectTheRunHeld(&TheSpecialOfferShowsItsCharacterOnTheUnlockedScreen);
}
} // namespace
