// The post-run prompts on the built sample, played as a player plays it: six runs of a returning
// player, each started by a tap on the hub's "Play" through the touch table, run untouched until
// the runner crashes, then through the game-over page to the results page, whose post-run steps
// count the run for the rate-me and notification rules, and back to the hub by a tap on its home
// button. After the sixth run's results the rate-me request (m_RequestRateMeAction) is raised, as
// a listener the test adds hears, and the prompt it opens is declined by a tap on its "No thanks".
// The notification prompt, opened by its manager's request, grants notifications on a tap on its
// accept button; the app leaving then hands one scheduled notification to the shell's scheduler,
// and coming back cancels it. Nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/PopupManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/UI/UIManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/LocalNotification.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
Managed::StringObject* RunPromptsText(const char* text)
{
    return Managed::StringNew(text);
}

// The test's listener on the rate-me request: counts what it hears.
struct RunPromptsRateMeListener : Managed::ObjectHeader
{
    static int& Heard()
    {
        static int s_Heard = 0;
        return s_Heard;
    }
    void Hear() { ++Heard(); }

    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<RunPromptsRateMeListener>(kGameAssemblyFileName, "", "RunPromptsRateMeListener")
            .Method<&RunPromptsRateMeListener::Hear>("Hear")
            .Done();
    }
};

const char* g_RunPromptsStage = "";

// One run from the hub to the results page's post-run steps and back to the hub.
std::string RunPromptsOneRun(const BuiltRun::RunObjects& run, int number)
{
    std::string problems;
    const std::string which = "run " + std::to_string(number) + ": ";
    cUIManager* ui = cUIManager::GetInstance();
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (ui == nullptr || sections == nullptr)
        return which + "no UI manager or sections manager\n";
    g_RunPromptsStage = "waiting for the hub";
    if (!BuiltRun::StepUntil(600, problems, [&] {
            return ui->m_bLoaded && BuiltRun::TheHubIsReadyToPlay(run);
        }))
        return problems + which + "ten seconds on, the hub is not up or the track not laid (UI loaded " +
               std::to_string(ui->m_bLoaded) + ", hub " + std::to_string(ui->IsPageVisible(RunPromptsText("HUB"))) +
               ", waiting for pages " + std::to_string(ui->IsWaitingForPages()) + ", idle " +
               std::to_string(run.controller->IsCharacterIdleOnStart()) + ", laying " +
               std::to_string(sections->m_bInitialLoading) + ")\n";
    GameObject* play = FindBootGameObject("Play");
    if (play == nullptr)
        return which + "no \"Play\" on the hub\n";
    // A popup over the hub (the unlocked-item notice of a new best score) takes the first tap: the
    // player taps it away, then taps Play.
    g_RunPromptsStage = "tapping a popup away";
    if (!BuiltRun::TapPopupsAway(problems))
        return problems + which;
    g_RunPromptsStage = "tapping Play";
    if (!BuiltRun::TapObject(*play, problems))
        return problems;
    if (!BuiltRun::StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return problems + which + "five seconds after the tap on \"Play\" the runner is not running (" +
               BuiltRun::HubPlayStateText() + ")\n";
    g_RunPromptsStage = "running";
    if (!BuiltRun::StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }))
        return problems + which + "ninety seconds into the run the runner is still alive\n";
    if (!BuiltRun::StepUntil(600, problems, [&] { return !run.game->IsRunnerMode(); }))
        return problems + which + "ten seconds after the death the run has not ended\n";
    g_RunPromptsStage = "waiting for the results";
    Managed::StringObject* resultsPage = RunPromptsText("Results_Results");
    if (!BuiltRun::StepUntil(600, problems, [&] { return ui->IsPageVisibleOrBecomingVisible(resultsPage); }))
        return problems + which + "ten seconds after the run's end the results page has not opened\n";
    cResultsUpdateScore* results = OrvexEngine::Object::FindObjectOfType<cResultsUpdateScore>().Get();
    OrvexEngine::UI::Button* home = results != nullptr ? results->m_HomeButton.Get() : nullptr;
    GameObject* homeObject = FindBootGameObject("Results Home");
    if (home == nullptr || homeObject == nullptr)
        return problems + which + "the results page has no home button\n";
    // The home button comes on once the post-run steps (the prompts among them) have run.
    if (!BuiltRun::StepUntil(300, problems, [&] { return home->get_interactable(); }))
        return problems + which + "five seconds after the results opened the home button is still off\n";
    g_RunPromptsStage = "tapping the results' home button";
    if (!BuiltRun::TapObject(*homeObject, problems))
        return problems;
    if (!BuiltRun::StepUntil(120, problems, [&] { return ui->IsPageVisible(RunPromptsText("HUB")); }))
        problems += which + "two seconds after the tap on the home button the hub is not showing\n";
    return problems;
}

// Waits for the prompt on screen, taps its button through the touch table once its clip has
// played, and waits for it to close.
bool RunPromptsTapPromptButton(cPopupManager* popups, const char* popup, const char* buttonName, std::string& problems)
{
    Managed::StringObject* name = RunPromptsText(popup);
    if (!BuiltRun::StepUntil(300, problems, [&] { return popups->IsPopupActive(name); }))
    {
        problems += std::string("five seconds on, the prompt ") + popup + " is not on screen\n";
        return false;
    }
    GameObject* button = FindBootGameObject(buttonName);
    if (button == nullptr)
    {
        problems += std::string("the prompt has no button ") + buttonName + "\n";
        return false;
    }
    if (!BuiltRun::StepFrames(30, problems) || !BuiltRun::TapObject(*button, problems))
        return false;
    if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->IsPopupActive(name); }))
    {
        problems += std::string("two seconds after the tap on ") + buttonName + " the prompt is still open\n";
        return false;
    }
    return true;
}

std::string RunPromptsPlay()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    SeedGlobalRandom(1);
    if (!LoadLevelAndStart("MainScene", problems))
        return problems;
    const RunObjects run = FindRunObjects(problems);
    if (!problems.empty())
        return problems;
    // The UI outlives the level: it goes back to the hub the run menu's way.
    if (cUIManager* ui = cUIManager::GetInstance(); ui != nullptr && !ui->IsPageVisibleOrBecomingVisible(RunPromptsText("HUB")))
        if (cEasyMenu* menu = cEasyMenu::GetInstance())
            menu->ButtonRestartPressed();
    cRateMeManager* rateMe = cRateMeManager::GetInstance();
    cLocalNotificationManager* notifications = cLocalNotificationManager::GetInstance();
    if (rateMe == nullptr || notifications == nullptr)
        return "the managers have no rate-me or notification manager\n";
    cRateMeRules_Brisko* rateMeRules = cRateMeRules_Brisko::From(rateMe->GetRateMeRules());
    if (rateMeRules == nullptr)
        return "the rate-me manager has not the game's rules\n";
    // Runs played before this body (by other checks of the shared boot) do not count: the
    // player has played none yet and has not been asked.
    using OrvexEngine::PlayerPrefs;
    PlayerPrefs::SetInt(RunPromptsText(cRateMeRules_Brisko::m_RunsMadeSinceInstallOrUpateKey), 0);
    PlayerPrefs::SetString(RunPromptsText(cRateMeRules_Brisko::m_AverageScoresKey), RunPromptsText(""));
    rateMeRules->DeserialiseAverageScores();
    rateMe->UpdateStatus(NOT_ASKED);

    // Nor does their best score: the six untouched runs must not beat it, or the notice of the
    // new best score would be over the sixth run's results, where the rate-me rules (rightly) ask
    // nothing. It goes back afterwards.
    struct BestScoreOutOfReach
    {
        cSocialPlayerScores* best = nullptr;
        int32_t kept = 0;
        BestScoreOutOfReach()
        {
            cSocialPlayerManager* social = cSocialPlayerManager::GetInstance();
            cSocialPlayer* me = social != nullptr ? social->GetMe() : nullptr;
            best = me != nullptr ? me->GetHighscoreSlot(RunPromptsText("Main")) : nullptr;
            if (best != nullptr)
            {
                kept = best->m_Score;
                best->m_Score = 1 << 30;
            }
        }
        ~BestScoreOutOfReach()
        {
            if (best != nullptr)
                best->m_Score = kept;
        }
    } bestOutOfReach;

    auto* listener = static_cast<RunPromptsRateMeListener*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<RunPromptsRateMeListener>()));
    rateMe->m_RequestRateMeAction->AddCall(OrvexEngine::Events::InvokableCall::New(
        listener, OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<RunPromptsRateMeListener>(), "Hear")));
    RunPromptsRateMeListener::Heard() = 0;

    for (int number = 1; number <= 6; ++number)
    {
        const int heardBefore = RunPromptsRateMeListener::Heard();
        problems += RunPromptsOneRun(run, number);
        if (!problems.empty())
            return problems;
        if (rateMeRules->GetRuns() != number)
            problems += "after run " + std::to_string(number) + " the rate-me rules count " +
                        std::to_string(rateMeRules->GetRuns()) + " runs\n";
        if (number == 6 && RunPromptsRateMeListener::Heard() != heardBefore + 1)
            problems += "the sixth run's results raised the rate-me request " +
                        std::to_string(RunPromptsRateMeListener::Heard() - heardBefore) + " times, not once\n";
    }
    if (!problems.empty())
        return problems;

    // The sixth run's request opened the rate-me prompt: a tap on its "No thanks" answers the
    // manager and closes it.
    g_RunPromptsStage = "declining the rate-me prompt";
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr)
        return "the UI has no popup manager\n";
    if (!RunPromptsTapPromptButton(popups, "popup_rate_me", "popup_rate_me Later", problems))
        return problems;
    if (!rateMe->HasRatingBeenDenied())
        return "the rate-me prompt's \"No thanks\" did not record the refusal\n";

    // The notification prompt, as its manager's request opens it; a tap on its accept button.
    g_RunPromptsStage = "accepting notifications and leaving the app";
    cLocalNotificationButtonResponder* accept =
        OrvexEngine::Object::FindObjectOfType<cLocalNotificationButtonResponder>().Get();
    if (accept == nullptr)
        return "the managers have no notification button responder\n";
    notifications->m_RequestPermissionAction->Invoke();
    if (!RunPromptsTapPromptButton(popups, "popup_notification_permissions", "popup_notification_permissions Allow", problems))
        return problems;
    if (!notifications->ArePermissionsGranted())
        return "accepting did not grant notifications\n";
    UIKit::Application* application = UIKit::Application::Shared();
    if (application == nullptr)
        return "no shared application to leave\n";
    // Coming back would start the remote data's cycle again, against a server the sample's root
    // does not have (an error logged that is not this check's).
    struct KeptRemoteDataResume
    {
        cRemoteDataManager* remote = cRemoteDataManager::GetInstance();
        bool resume = remote != nullptr && remote->m_ReRunOnAppResume;
        KeptRemoteDataResume()
        {
            if (remote != nullptr)
                remote->m_ReRunOnAppResume = false;
        }
        ~KeptRemoteDataResume()
        {
            if (remote != nullptr)
                remote->m_ReRunOnAppResume = resume;
        }
    } keptRemoteDataResume;
    UIKit::LocalNotificationScheduler& scheduler = UIKit::LocalNotificationScheduler::Shared();
    scheduler.Reset();
    // The day's schedule draws between its notification and "[Nothing]", the week's needs a
    // Facebook friend: some seeds schedule nothing, none more than one.
    bool scheduledOne = false;
    for (uint32_t seed = 1; seed <= 8 && !scheduledOne; ++seed)
    {
        SeedGlobalRandom(seed);
        application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kWillResignActive);
        const std::vector<UIKit::LocalNotification> scheduled = scheduler.ScheduledLocalNotifications();
        if (scheduled.size() > 1)
            problems += "leaving scheduled " + std::to_string(scheduled.size()) + " notifications\n";
        if (scheduled.size() == 1)
        {
            scheduledOne = true;
            const char* action = scheduled[0].AlertAction().UTF8String();
            if (action == nullptr || std::string(action) != "Come back!")
                problems += std::string("the scheduled notification reads \"") + (action ? action : "<nil>") +
                            "\", not the day's \"Come back!\"\n";
            if (!scheduled[0].FireDate())
                problems += "the scheduled notification has no fire date\n";
        }
        application->DeliverLifecycleEvent(UIKit::LifecycleEvent::kDidBecomeActive);
        if (!StepFrames(2, problems))
            return problems;
        if (!scheduler.ScheduledLocalNotifications().empty())
            problems += "coming back left notifications scheduled\n";
    }
    if (!scheduledOne)
        problems += "no departure of eight scheduled a notification\n";
    return problems;
}

std::string SixRunsRaiseTheRateMeRequestAndLeavingSchedulesANotification()
{
    return BuiltRun::PlayCatchingScriptErrors(&RunPromptsPlay, g_RunPromptsStage);
}

[[maybe_unused]] const bool kRunPromptsBodies = BuiltRun::RegisterRunBodies({
    {"RunPromptsGLTest.SixRunsRaiseTheRateMeRequestAndLeavingSchedulesANotification",
     &SixRunsRaiseTheRateMeRequestAndLeavingSchedulesANotification},
});

class RunPromptsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(RunPromptsGLTest, SixRunsRaiseTheRateMeRequestAndLeavingSchedulesANotification)
{
    ExpectTheRunHeld(&SixRunsRaiseTheRateMeRequestAndLeavingSchedulesANotification);
}
} // namespace
