// Rewarded videos on the built sample's "MainScene", on the fake ad networks of the bundle's
// "AdNetworks.settings": the managers' "ads" remote data set takes the server's "ads.json" the
// builder wrote (as a download would hand it over), the advert framework's manager passes it to the
// native framework, and the networks cache their videos once the framework's cache retry is due.
// Once a video can be shown the hub offers it with its video button, and a tap on it plays a
// "MainMenu" video, which credits the 3 microfilms of the data with the money popup (neither the
// pages nor the popups take a tap while it shows, both do again after it); after
// a death on the level's track, the continue by video shows a "Continue" video and the run
// continues.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Run/EasyMenu.h"
#include "Game/Services/AdFrameworkInterface.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/World/SectionsManager.h"
#include "Game/UI/NotificationManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Libraries/Plugins/iOS/AdFramework/AdController.h"
#include "Libraries/Plugins/iOS/AdFramework/AdNetworkGlue.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"

#include <time.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The framework's steady clock in the shared run: the real one until a body moves it on.
int64_t s_AdVideoClockOffset = 0;
int64_t AdVideoSteadyNow()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * AdFramework::Controller::kNanosecondsPerSecond + ts.tv_nsec + s_AdVideoClockOffset;
}

Managed::StringObject* AdVideoText(const char* text)
{
    return Managed::StringNew(text);
}

// The sample's ads set fed with the server's "ads.json" and raised as a processed download, then
// the framework's cache retry made due: false, with the reason, unless a video can be shown at
// `location` within five seconds.
bool AdVideoReady(const char* location, std::string& problems)
{
    AdFrameworkManager* ads = AdFrameworkManager::GetInstance();
    if (ads == nullptr || ads->m_AdNetworkInterface == nullptr)
    {
        problems += "the sample has no advert manager with its front\n";
        return false;
    }
    if (ads->m_RemoteData == nullptr)
    {
        problems += "the advert manager did not find the \"ads\" remote data set at its start\n";
        return false;
    }
    const char* bundle = std::getenv("ORVEX_BUILT_RUN_TEST_BUNDLE");
    const std::filesystem::path file =
        std::filesystem::path(bundle != nullptr ? bundle : "") / "Data/RemoteData/brisko-data/brisko/ios/ads.json";
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty())
    {
        problems += "the builder wrote no " + file.string() + "\n";
        return false;
    }
    AdFramework::Controller::SetSteadyClockForTesting(&AdVideoSteadyNow);
    // The fyber reward's check with its currency server comes at once rather than 3 s later.
    AdFramework::SetDeltaOfCoinsDelayForTesting(0.0);
    ads->m_RemoteData->SetData(Managed::StringNew(text.c_str()));
    ads->m_RemoteData->DataHasChanged();
    if (!BuiltRun::StepFrames(3, problems))
        return false;
    s_AdVideoClockOffset += 61 * AdFramework::Controller::kNanosecondsPerSecond;
    AdFramework::Controller::GetAdController().CRCXmlUpdate();
    for (int frame = 0; frame < 300; ++frame)
    {
        if (ads->CanShowRewardedVideo(AdVideoText(location)))
            return true;
        if (!BuiltRun::StepFrames(1, problems))
            return false;
    }
    AdFramework::Controller::cAdController& controller = AdFramework::Controller::GetAdController();
    problems += std::string("no video could be shown at \"") + location + "\" five seconds after the cache retry (ready " +
                std::to_string(controller.IsReadyForVideo(location)) + ", cached " +
                std::to_string(controller.m_bRewardedVideoCached) + ", waiting for a reward " +
                std::to_string(controller.m_bWaitingForVideoReward) + ", retry in " +
                std::to_string(controller.m_fRetryCacheTimer) + " s)\n";
    return false;
}

// Frames until the advert is off the screen and the framework has its reward check behind it (at
// most five seconds); false, with the reason.
bool AdVideoWatched(std::string& problems)
{
    AdFrameworkManager* ads = AdFrameworkManager::GetInstance();
    const AdFramework::Controller::cAdController& controller = AdFramework::Controller::GetAdController();
    if (BuiltRun::StepUntil(300, problems, [&] { return !ads->IsActive() && !controller.m_bWaitingForVideoReward; }))
        return true;
    problems += "the video was still on screen, or its reward check on, five seconds after it started\n";
    return false;
}

std::string AMainMenuVideoFromTheHubCreditsThreeMicrofilmsWithThePopup()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !LoadTheRunLevel(1, run, problems) || !WaitForTheHubToTakePlay(run, problems))
        return problems;
    // No video to show yet: the hub offers none.
    GameObject* button = FindBootGameObject("HUB Video");
    if (button == nullptr)
        return problems + "the hub has no video button\n";
    if (button->IsActiveInHierarchy() && !AdFrameworkManager::GetInstance()->CanShowRewardedVideo(AdVideoText("MainMenu")))
        problems += "the hub offers a video while none can be shown\n";
    if (!AdVideoReady("MainMenu", problems))
        return problems;
    cNotificationManager* notifications = cNotificationManager::GetInstance();
    if (notifications == nullptr)
        return problems + "the sample has no notification manager\n";
    // The hub looks for a video every three seconds and then offers it.
    if (!StepUntil(300, problems, [&] { return button->IsActiveInHierarchy(); }))
        return problems + "five seconds after a video could be shown the hub does not offer it\n";
    PngFrameTest::RgbaFrame frame;
    UiLayout::Box box;
    if (!ShootNextFrame("AdVideoGLTest-hub.png", frame, problems))
        return problems;
    if (!UiLayout::BoxOf(button, box))
        return problems + "the hub's video button has no box on the screen\n";
    // Just inside its left edge, clear of its label: the button's orange.
    const std::array<int, 3> drawn = frame.At(int(box.left) + 2, frame.height - 1 - int((box.bottom + box.top) / 2.0f));
    if (std::abs(drawn[0] - 217) > 12 || std::abs(drawn[1] - 115) > 12 || std::abs(drawn[2] - 26) > 12)
        problems += "the hub's video button is drawn " + PngFrameTest::ColorText(drawn) + " (the frame is AdVideoGLTest-hub.png)\n";
    const int32_t before = KestroKit::StoreInventory::GetItemBalance("currency_microfilms");
    AdFrameworkManager::Calls().clear();
    // The player taps it.
    if (!TapObject(*button, problems))
        return problems;
    if (AdFrameworkManager::Calls() != std::vector<std::string>{"ShowRewardedVideo MainMenu exact_microfilms"})
        return problems + "the hub's video button did not ask for the \"MainMenu\" video\n";
    if (button->IsActiveInHierarchy())
        problems += "the hub still offers the video it is showing\n";
    // While the video shows, neither the pages nor the popups take a tap; once it has gone, both do.
    cUIManager* ui = cUIManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    if (ui == nullptr || !ui->m_GraphicsRaycasting || popups == nullptr || !popups->m_GraphicRaycaster)
        return problems + "the sample has no pages' or popups' raycaster\n";
    const auto inputOn = [&] { return ui->m_GraphicsRaycasting->get_enabled() && popups->m_GraphicRaycaster->get_enabled(); };
    if (ui->m_GraphicsRaycasting->get_enabled() || popups->m_GraphicRaycaster->get_enabled())
        problems += "while the video shows, the pages (" + std::to_string(ui->m_GraphicsRaycasting->get_enabled()) +
                    ") or the popups (" + std::to_string(popups->m_GraphicRaycaster->get_enabled()) + ") still take taps\n";
    if (!AdVideoWatched(problems))
        return problems;
    if (!StepUntil(10, problems, inputOn))
        problems += "ten frames after the video the pages or the popups take no taps\n";
    int frames = 0;
    for (; frames < 600 && KestroKit::StoreInventory::GetItemBalance("currency_microfilms") == before; ++frames)
        if (!BuiltRun::StepFrames(1, problems))
            return problems;
    const int32_t after = KestroKit::StoreInventory::GetItemBalance("currency_microfilms");
    if (after != before + 3)
        problems += "the microfilms went from " + std::to_string(before) + " to " + std::to_string(after) + ", not up by 3\n";
    if (frames < 170)
        problems += "the reward was credited " + std::to_string(frames) + " frames after the video, before its 3 s\n";
    bool popup = false;
    for (int i = 0; i < notifications->GetQueuedCount(); ++i)
    {
        const sPopup queued = notifications->GetQueued(i);
        popup = popup || (queued.m_Type == NOTIFICATION_TYPE_MONEY_REWARD && queued.name != nullptr &&
                          Managed::StringToUTF8(queued.name) == "currency_microfilms");
    }
    if (!popup)
        problems += "no microfilm money popup was queued with the reward\n";
    return problems;
}

std::string AContinueByVideoAfterADeathContinuesTheRun()
{
    using namespace BuiltRun;
    std::string problems;
    // A returning player's run on the level's own track: the runner runs on in the middle lane into
    // what stands there (the level's crate, an obstacle or a turn's wall).
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !LoadTheRunLevel(1, run, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
        return problems + "no sections manager in the level\n";
    if (!WaitForTheTrack(*sections, problems) || !AdVideoReady("Continue", problems))
        return problems;
    run.game->StartIntroRun();
    if (!StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + "five seconds after StartIntroRun the run is not running\n";
    if (!StepUntil(3600, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + "a minute into the run in the middle lane the runner is still alive\n";
    // The death plays out and the game-over page offers the continue.
    if (!StepUntil(600, problems, [&] { return !run.game->IsRunnerMode(); }))
        return problems + "the run did not end ten seconds after the death\n";
    cEasyMenu* menu = cEasyMenu::GetInstance();
    if (menu == nullptr)
        return problems + "no in-run menu\n";
    // What the continue offer's video button does.
    run.game->ShowContinueVideoAd();
    if (!run.game->m_bAdShowing)
        return problems + "the continue video did not start\n";
    menu->ButtonContinuePressed();
    run.game->m_bVideoContinueUsed = true;
    if (!AdVideoWatched(problems))
        return problems;
    // The continued run: the runner comes back and runs on (10 metres within ten seconds).
    const float distance = run.game->m_fDistancePerRun;
    for (int frame = 0; frame < 600 && run.game->m_fDistancePerRun < distance + 10.0f; ++frame)
        if (!StepFrames(1, problems))
            return problems;
    if (run.game->m_bAdShowing || run.game->m_bGamePaused)
        problems += "the game is still paused for the advert\n";
    if (run.game->GetContinuesUsed() != 1)
        problems += "the run counts " + std::to_string(run.game->GetContinuesUsed()) + " continues, not 1\n";
    if (!run.game->IsRunnerMode() || run.game->m_fDistancePerRun < distance + 10.0f)
        problems += "ten seconds after the video the run has not gone on (runner mode " +
                    std::to_string(run.game->IsRunnerMode()) + ", " + std::to_string(run.game->m_fDistancePerRun - distance) +
                    " metres run)\n";
    return problems;
}

[[maybe_unused]] const bool kAdVideoBodies = BuiltRun::RegisterRunBodies({
    {"AdVideoGLTest.AMainMenuVideoFromTheHubCreditsThreeMicrofilmsWithThePopup",
     &AMainMenuVideoFromTheHubCreditsThreeMicrofilmsWithThePopup},
    {"AdVideoGLTest.AContinueByVideoAfterADeathContinuesTheRun", &AContinueByVideoAfterADeathContinuesTheRun},
});

class AdVideoGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(AdVideoGLTest, AMainMenuVideoFromTheHubCreditsThreeMicrofilmsWithThePopup)
{
    ExpectTheRunHeld(&AMainMenuVideoFromTheHubCreditsThreeMicrofilmsWithThePopup);
}

TEST_F(AdVideoGLTest, AContinueByVideoAfterADeathContinuesTheRun)
{
    ExpectTheRunHeld(&AContinueByVideoAfterADeathContinuesTheRun);
}
} // namespace
