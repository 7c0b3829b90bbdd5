// The hub's screens and the run's pause on the built sample, each entered and left as a player does
// it, by taps through the touch table on the scene's own buttons:
// - MISSIONS opens its overlay and its CLOSE button brings the hub back; SHOP opens the store, each
//   of its tabs shows its page, and the store's CLOSE brings the hub back; a not-enough popup shows
//   at once over the popup that asked, and its store button opens the gems or microfilms page,
//   whose CLOSE brings the hub back; offline, each tap on the hub's Facebook "Log In" ends in the
//   login's failure, its sync popup goes and a notice says so, and its label reads "Log In" again;
// - in a run the pause button pauses it, RESUME hides the pause page and counts down "3", "2", "1"
//   with the game still paused, and the run goes on once the count ends; HOME on the pause page
//   ends the run in the hub;
// - a popup over the run holds it still and its closing lets it go on (the popups' pause switch);
//   the tutorial's outro page closes itself five seconds after it showed; the wait popup's radial
//   indicator fills and empties while it shows;
// - on the game-over page a tap outside the continue buttons shortens the continue countdown; the
//   results page's RETRY starts the next run at once, and its SHOP opens the store, whose CLOSE
//   leads to the hub; offline, each SHARE on the results page starts the Facebook log-in, which
//   fails with its notice, and both Facebook buttons read "Log In" again; with Game Center's sign-in turned down, the
//   hub's Game Center "Log In" tries the sign-in and shows its refusal, opening no address;
// - each running mission shows its skip with its price; the skip refuses at once without the gems
//   and, with them, buys the mission's completion, the page's share then shown inside its box;
// - the character page's carousel takes a tap on a cell and a slow drag, each showing the
//   character it rests on, and a tap on the equipped cell's tick brings that character back.
// Nothing is logged as an error.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/UiLayoutTestSupport.h"

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/UI/NotificationManager.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/SocialButtons.h"
#include "Game/StoreFront/MessagePopups.h"
#include "Game/StoreFront/StorePopupController.h"
#include "Game/Run/StartCounter.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/UI/RunScreenHelpers.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/UI/UIManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
const char* g_HubScreensStage = "";
constexpr const char* kHubScreensGems = "currency_gems";

bool HubScreensVisible(const char* page)
{
    cUIManager* ui = cUIManager::GetInstance();
    return ui != nullptr && ui->IsPageVisible(Managed::StringNew(page));
}

bool HubScreensHidden(const char* page)
{
    cUIManager* ui = cUIManager::GetInstance();
    return ui != nullptr && ui->IsPageHidden(Managed::StringNew(page));
}

// "MainScene" anew on seed 1 for a returning player, the hub up and ready to take "Play" and its
// popups gathered. The popup manager gathers them a few seconds after the boot, and a body that
// runs first in its process reaches the hub sooner: until then no popup opens.
bool HubScreensReady(BuiltRun::RunObjects& run, std::string& problems)
{
    g_HubScreensStage = "loading the level";
    SeedGlobalRandom(1);
    if (!BuiltRun::LoadLevelAndStart("MainScene", problems))
        return false;
    run = BuiltRun::FindRunObjects(problems);
    if (!problems.empty())
        return false;
    g_HubScreensStage = "waiting for the hub";
    if (!BuiltRun::WaitForTheHubToTakePlay(run, problems))
        return false;
    g_HubScreensStage = "waiting for the popups";
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr || !BuiltRun::StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
    {
        problems += "the popup manager never gathered its popups\n";
        return false;
    }
    return true;
}

bool HubScreensTap(const char* name, std::string& problems)
{
    g_HubScreensStage = name;
    return BuiltRun::TapNamed(name, problems);
}

// Frames until the page is visible (or hidden) and no page is moving, two seconds at most.
bool HubScreensWaitFor(const char* page, bool visible, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    if (BuiltRun::StepUntil(120, problems, [&] {
            return (visible ? HubScreensVisible(page) : HubScreensHidden(page)) && !ui->IsWaitingForPages();
        }))
        return true;
    problems += std::string("two seconds on, \"") + page + "\" is " + (visible ? "not shown" : "still shown") + " (pages " +
                InProcessBootPagesOnScreen() + ")\n";
    return false;
}

// From the hub into the run through "Play", until the runner runs.
bool HubScreensPlay(const BuiltRun::RunObjects& run, std::string& problems)
{
    if (!HubScreensTap("Play", problems))
        return false;
    g_HubScreensStage = "waiting for the runner";
    if (BuiltRun::StepUntil(600, problems, [&] { return run.game->IsRunnerMode() && !run.game->IsGamePaused(); }))
        return true;
    problems += "ten seconds after the tap on \"Play\" the runner is not running: " + BuiltRun::HubPlayStateText();
    return false;
}

std::string HubScreensMissionsAndShop()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems))
        return problems;

    // MISSIONS and its CLOSE.
    if (!HubScreensTap("Missions", problems) || !HubScreensWaitFor("Mission_Objectives", true, problems))
        return problems + "MISSIONS did not open its overlay\n";
    if (!HubScreensTap("Missions Close", problems) || !HubScreensWaitFor("Mission_Objectives", false, problems))
        return problems + "the missions' CLOSE did not close the overlay\n";
    if (!HubScreensVisible("HUB"))
        problems += "after the missions closed the hub is not shown\n";

    // SHOP, its tabs, and its CLOSE.
    if (!HubScreensTap("Shop", problems) || !HubScreensWaitFor("gadget", true, problems))
        return problems + "SHOP did not open the store's gadgets\n";
    if (!HubScreensVisible("store_tabs"))
        problems += "the store opened without its tab strip\n";
    const struct
    {
        const char* tab;
        const char* page;
    } tabs[] = {{"StorePages Tab Goodies", "goodies"},
                {"StorePages Tab Areas", "areas"},
                {"StorePages Tab Characters", "character_select"},
                {"StorePages Tab Gadgets", "gadget"}};
    for (const auto& tab : tabs)
        if (!HubScreensTap(tab.tab, problems) || !HubScreensWaitFor(tab.page, true, problems))
            return problems + "the tab \"" + tab.tab + "\" did not show its page\n";
    if (!HubScreensTap("store_tabs Close", problems) || !HubScreensWaitFor("HUB", true, problems))
        return problems + "the store's CLOSE did not bring the hub back\n";
    for (const char* page : {"gadget", "store_tabs"})
        if (!HubScreensHidden(page))
            problems += std::string("after the store's CLOSE \"") + page + "\" is still shown\n";
    if (cEasyMenu* menu = cEasyMenu::GetInstance(); menu == nullptr || !menu->CanPlayFromHub())
        problems += "after the store's CLOSE the hub does not take \"Play\"\n";
    return problems;
}

// A not-enough popup shows at once over another popup; the not-enough popups' store buttons
// ("Get Gems", "Get Microfilms") close the popup and open the currency's page, whose CLOSE brings
// the hub back.
std::string HubScreensCurrencyPages()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    if (popups == nullptr)
        return "no popup manager\n";
    // A refusal shows at once, over the offer that asked for the currency (not queued behind it).
    g_HubScreensStage = "a not-enough popup over an offer";
    Managed::StringObject* offer = Managed::StringNew("popup_simple");
    Managed::StringObject* refusal = Managed::StringNew("popup_not_enough_gems");
    popups->OpenPopup(offer);
    if (!BuiltRun::StepUntil(60, problems, [&] { return popups->IsPopupActive(offer); }))
        return problems + "the simple popup did not open\n";
    popups->OpenPopup(refusal);
    if (!BuiltRun::StepUntil(30, problems, [&] { return popups->IsPopupActive(refusal); }))
        problems += "the not-enough popup waited behind the open popup\n";
    if (!popups->IsPopupActive(offer))
        problems += "the not-enough popup closed the popup it came over\n";
    popups->CloseAllPopups();
    if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive() && !popups->AreAnyPopupsInQueue(); }))
        return problems + "the popups did not all close\n";

    const struct
    {
        const char* popup;
        const char* page;
    } currencies[] = {{"popup_not_enough_gems", "Gradient_BG_Gems"}, {"popup_not_enough_microfilms", "Gradient_BG_Microfilms"}};
    for (const auto& currency : currencies)
    {
        g_HubScreensStage = currency.popup;
        Managed::StringObject* popup = Managed::StringNew(currency.popup);
        popups->OpenPopup(popup);
        if (!BuiltRun::StepUntil(60, problems, [&] { return popups->IsPopupActive(popup); }) || !BuiltRun::StepFrames(30, problems))
            return problems + currency.popup + " did not open\n";
        if (!HubScreensTap("Store", problems) || !HubScreensWaitFor(currency.page, true, problems))
            return problems + currency.popup + "'s store button did not open " + currency.page + "\n";
        if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive(); }))
            problems += std::string(currency.popup) + " stayed over " + currency.page + "\n";
        const std::string close = std::string(currency.page) + " Close";
        if (!HubScreensTap(close.c_str(), problems) || !HubScreensWaitFor(currency.page, false, problems))
            return problems + currency.page + "'s CLOSE did not close it\n";
        if (!HubScreensVisible("HUB"))
            problems += std::string("after ") + currency.page + " closed the hub is not shown\n";
    }
    return problems;
}

// Offline, a log-in started by a tap (the hub's Facebook "Log In", the results' SHARE) fails: the
// sync popup it showed goes, the notice says the log-in failed, and its OK brings the page back.
// Each tap does so, the later ones too (a later tap once showed nothing and said nothing).
bool HubScreensLogInFailureSaid(const char* tap, const char* page, std::string& problems)
{
    cPopupManager* popups = cPopupManager::GetInstance();
    Managed::StringObject* notice = Managed::StringNew(cStorePopupController::kLoginFailedPopup);
    Managed::StringObject* sync = Managed::StringNew(cStorePopupController::kSyncPopupName);
    const auto failures = [] {
        const std::vector<std::string>& calls = cFacebookManager::Calls();
        return std::count(calls.begin(), calls.end(), "FBLoginCallback_Failed");
    };
    const auto before = failures();
    if (!HubScreensTap(tap, problems))
        return false;
    g_HubScreensStage = "waiting for the log-in failure's notice";
    if (!BuiltRun::StepUntil(300, problems, [&] { return failures() > before; }))
    {
        problems += std::string("five seconds after ") + tap + " the log-in has not failed\n";
        return false;
    }
    if (!BuiltRun::StepUntil(120, problems, [&] { return popups->IsPopupActive(notice) && !popups->IsPopupActive(sync); }))
    {
        problems += std::string("two seconds after the log-in of ") + tap + " failed, " +
                    (popups->IsPopupActive(sync) ? "the sync popup still shows" : "no notice of the failure shows") + "\n";
        return false;
    }
    auto* simple = static_cast<cPopupSimple*>(popups->GetPopup(notice));
    const auto text = [](const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& component) {
        return component ? Managed::StringToUTF8(component->get_text()) : std::string("(no text)");
    };
    if (simple == nullptr || text(simple->m_TitleComponent) != cStorePopupController::kLoginFailedTitle ||
        text(simple->m_BodyComponent) != cStorePopupController::kLoginFailedBody)
        problems += simple == nullptr ? std::string("no notice popup\n")
                                      : "the notice reads \"" + text(simple->m_TitleComponent) + "\" / \"" +
                                            text(simple->m_BodyComponent) + "\"\n";
    if (!HubScreensTap("popup_simple OK", problems))
        return false;
    if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive() && !popups->AreAnyPopupsInQueue(); }))
    {
        problems += std::string("the notice's OK after ") + tap + " did not close it\n";
        return false;
    }
    if (!HubScreensVisible(page))
        problems += std::string("after the notice of ") + tap + " \"" + page + "\" is not shown\n";
    if (cFacebookManager* facebook = cFacebookManager::GetInstance(); facebook == nullptr || facebook->IsLoggingIn())
        problems += std::string("after the failure of ") + tap + " the Facebook manager still logs in\n";
    return problems.empty();
}

// Offline, each tap on the hub's Facebook "Log In" ends in the manager's login failure, said by
// the notice, and the label reads "Log In" again.
std::string HubScreensFacebookLogInOffline()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    auto* label = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(FindBootGameObject("HUB Facebook Label"));
    if (popups == nullptr || label == nullptr)
        return "no popup manager or no Facebook label on the hub\n";
    const auto shown = [&] { return Managed::StringToUTF8(label->get_text()); };
    if (shown() != "Log In")
        return "before the tap the Facebook button reads \"" + shown() + "\"\n";
    cFacebookManager::Calls().clear();
    for (int tap = 1; tap <= 2; ++tap)
    {
        if (!HubScreensLogInFailureSaid("HUB Facebook", "HUB", problems))
            return problems + "(tap " + std::to_string(tap) + ")\n";
        if (shown() != "Log In")
            return problems + "after tap " + std::to_string(tap) + " the Facebook button reads \"" + shown() + "\"\n";
    }
    return problems;
}

std::string HubScreensPauseResumesAndQuits()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems) || !HubScreensPlay(run, problems))
        return problems;
    cStartCounter* counter = run.game->m_StartCounter.Get();
    if (counter == nullptr)
        return "the game has no countdown\n";
    // Past the run's start offers, a few seconds into the run.
    if (!BuiltRun::StepFrames(120, problems))
        return problems;

    for (int round = 0; round < 2; ++round)
    {
        const std::string which = round == 0 ? "resume: " : "quit: ";
        if (!HubScreensTap("Button_Pause", problems))
            return problems;
        if (!run.game->IsGamePaused() || !run.game->m_bGamePausedByPlayer)
            return problems + which + "the pause button did not pause the run\n";
        if (!HubScreensWaitFor("pause_ui_page", true, problems))
            return problems + which + "the pause page did not show\n";
        const float distance = run.game->m_fDistancePerRun;
        if (!BuiltRun::StepFrames(60, problems))
            return problems;
        if (run.game->m_fDistancePerRun != distance)
            problems += which + "the run moved while paused\n";
        if (round == 1)
            break;

        // RESUME: the page goes, the count runs with the game still paused, then the run goes on.
        if (!HubScreensTap("Pause Resume", problems))
            return problems;
        if (run.game->m_bGamePausedByPlayer)
            problems += "after RESUME the player still holds the pause\n";
        if (!HubScreensWaitFor("pause_ui_page", false, problems))
            problems += "RESUME left the pause page up\n";
        if (!counter->IsShowing())
            return problems + "RESUME did not start the countdown\n";
        int counted = 0;
        bool movedDuringCount = false;
        const float before = run.game->m_fDistancePerRun;
        while (counter->IsShowing() && counted < 600)
        {
            if (!BuiltRun::StepFrames(1, problems))
                return problems;
            ++counted;
            movedDuringCount = movedDuringCount || (counter->IsShowing() && run.game->m_fDistancePerRun != before);
        }
        if (counter->IsShowing())
            return problems + "ten seconds after RESUME the countdown still shows\n";
        if (counted < 60)
            problems += "the countdown after RESUME ended after " + std::to_string(counted) + " frames\n";
        if (movedDuringCount)
            problems += "the run moved during the countdown\n";
        const float resumed = run.game->m_fDistancePerRun;
        if (!BuiltRun::StepFrames(30, problems))
            return problems;
        if (run.game->IsGamePaused() || !(run.game->m_fDistancePerRun > resumed))
            return problems + "after the countdown the run does not go on (paused " +
                   std::to_string(run.game->IsGamePaused()) + ")\n";
        if (run.game->m_bRunnerDead)
            return problems + "the runner crashed before the second pause\n";
    }

    // HOME: the white flash, then the hub, the run over and unpaused.
    if (!HubScreensTap("Pause Home", problems))
        return problems;
    g_HubScreensStage = "waiting for the hub after HOME";
    if (!BuiltRun::StepUntil(300, problems, [&] { return HubScreensVisible("HUB") && BuiltRun::TheHubTakesPlay(); }))
        return problems + "five seconds after HOME the hub does not take \"Play\": " + BuiltRun::HubPlayStateText();
    if (run.game->IsGamePaused() || run.game->IsRunnerMode() || run.game->m_bGamePausedByPlayer)
        problems += "back in the hub the run is still paused or running\n";
    if (!HubScreensHidden("pause_ui_page"))
        problems += "back in the hub the pause page still shows\n";
    return problems;
}

std::string HubScreensRunPagesHelpers()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    cUIManager* ui = cUIManager::GetInstance();
    if (popups == nullptr)
        return "no popup manager\n";

    // The tutorial's outro, shown as the tutorial shows it (over the hub here: an untouched run ends
    // sooner), goes by itself five seconds later.
    g_HubScreensStage = "the tutorial's outro";
    ui->ShowPage(Managed::StringNew("Tutorial_Outro"));
    if (!HubScreensWaitFor("Tutorial_Outro", true, problems))
        return problems + "the outro did not show\n";
    int shown = 0;
    while (!ui->IsPageHiddenOrBecomingHidden(Managed::StringNew("Tutorial_Outro")) && shown < 600)
    {
        if (!BuiltRun::StepFrames(1, problems))
            return problems;
        ++shown;
    }
    if (shown < 4 * 60 || shown > 6 * 60)
        problems += "the outro went " + std::to_string(float(shown) / 60.0f) + " s after it showed, not about 5 s (pages " +
                    InProcessBootPagesOnScreen() + ")\n";

    // The wait popup's indicator fills and empties.
    g_HubScreensStage = "the wait popup's indicator";
    GameObject* spinner = FindBootGameObject("popup_wait Spinner");
    OrvexEngine::UI::Image* image = InProcessBootScriptOn<OrvexEngine::UI::Image>(spinner);
    if (image == nullptr)
        return problems + "the wait popup has no indicator\n";
    popups->OpenPopup(Managed::StringNew("popup_wait"));
    if (!BuiltRun::StepUntil(60, problems, [&] { return popups->IsPopupActive(Managed::StringNew("popup_wait")); }))
        return problems + "the wait popup did not open\n";
    float least = 1.0f;
    float most = 0.0f;
    for (int frame = 0; frame < 60; ++frame)
    {
        if (!BuiltRun::StepFrames(1, problems))
            return problems;
        least = std::min(least, image->get_fillAmount());
        most = std::max(most, image->get_fillAmount());
    }
    if (!(least < 0.1f && most > 0.9f))
        problems += "in a second the wait indicator's fill ran from " + std::to_string(least) + " to " + std::to_string(most) +
                    ", not over the whole circle\n";
    popups->CloseAllPopups();
    if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive(); }))
        problems += "the wait popup did not close\n";

    // Into the run: a popup over it holds it, its OK lets it go on.
    if (!HubScreensPlay(run, problems) || !BuiltRun::StepFrames(60, problems))
        return problems;
    g_HubScreensStage = "a popup over the run";
    popups->OpenPopup(Managed::StringNew("popup_simple"));
    if (!BuiltRun::StepUntil(60, problems, [&] { return popups->IsPopupActive(Managed::StringNew("popup_simple")); }))
        return problems + "the simple popup did not open over the run\n";
    if (!run.game->IsGamePaused())
        problems += "the popup over the run did not pause it\n";
    const float held = run.game->m_fDistancePerRun;
    if (!BuiltRun::StepFrames(30, problems) || !HubScreensTap("popup_simple OK", problems))
        return problems;
    if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive(); }))
        return problems + "the popup's OK did not close it\n";
    if (run.game->m_fDistancePerRun != held)
        problems += "the run moved under the popup\n";
    if (!BuiltRun::StepFrames(10, problems))
        return problems;
    if (run.game->IsGamePaused() || !(run.game->m_fDistancePerRun > held))
        problems += "after the popup closed the run does not go on\n";
    return problems;
}

// From a running run to the results: untouched until the crash, a tap on the game-over page away
// from its buttons, then the results with their buttons on.
bool HubScreensToTheResults(const BuiltRun::RunObjects& run, bool checkTheSkip, std::string& problems)
{
    cUIManager* ui = cUIManager::GetInstance();
    g_HubScreensStage = "running to the crash";
    if (!BuiltRun::StepUntil(60 * 90, problems, [&] { return run.game->m_bRunnerDead; }))
    {
        problems += "ninety seconds into the run the runner is still alive\n";
        return false;
    }
    g_HubScreensStage = "waiting for the game-over page";
    if (!HubScreensWaitFor("GameOver", true, problems))
        return false;
    if (checkTheSkip)
    {
        cCountdownTimer* countdown = OrvexEngine::Object::FindObjectOfType<cCountdownTimer>().Get();
        if (countdown == nullptr)
        {
            problems += "the game-over page has no countdown\n";
            return false;
        }
        // Below 70 % of the bar a tap on the page away from its buttons takes a second off.
        if (!BuiltRun::StepUntil(120, problems, [&] { return countdown->m_Timer < 1.8f; }))
        {
            problems += "the continue countdown does not run\n";
            return false;
        }
        const float before = countdown->m_Timer;
        if (!HubScreensTap("GameOver", problems))
            return false;
        if (!(countdown->m_Timer < before - 0.9f))
            problems += "a tap on the game-over page took the countdown from " + std::to_string(before) + " s to " +
                        std::to_string(countdown->m_Timer) + " s, not a second off\n";
    }
    g_HubScreensStage = "waiting for the results";
    if (!BuiltRun::StepUntil(600, problems, [&] { return ui->IsPageVisible(Managed::StringNew("Results_Results")); }))
    {
        problems += "ten seconds on, the results page is not shown\n";
        return false;
    }
    cResultsUpdateScore* results = OrvexEngine::Object::FindObjectOfType<cResultsUpdateScore>().Get();
    if (results == nullptr || !results->m_RetryButton || !results->m_ShopButton)
    {
        problems += "the results page has no RETRY or SHOP button\n";
        return false;
    }
    if (!BuiltRun::StepUntil(300, problems, [&] {
            return results->m_RetryButton->get_interactable() && results->m_ShopButton->get_interactable() &&
                   !ui->IsWaitingForPages();
        }))
    {
        problems += "five seconds after the results opened their buttons are still off\n";
        return false;
    }
    return BuiltRun::TapPopupsAway(problems);
}

std::string HubScreensGameOverAndResults()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems) || !HubScreensPlay(run, problems))
        return problems;
    if (!HubScreensToTheResults(run, true, problems))
        return problems;

    // RETRY: the next run at once, the hub skipped.
    if (!HubScreensTap("Results Retry", problems))
        return problems;
    g_HubScreensStage = "waiting for the retried run";
    bool hubShown = false;
    if (!BuiltRun::StepUntil(600, problems, [&] {
            hubShown = hubShown || HubScreensVisible("HUB");
            return run.game->IsRunnerMode() && !run.game->m_bRunnerDead;
        }))
        return problems + "ten seconds after RETRY no run goes: " + BuiltRun::HubPlayStateText();
    if (hubShown)
        problems += "RETRY went through the hub\n";
    if (!BuiltRun::StepUntil(120, problems, [] { return HubScreensHidden("Results_Results"); }))
        problems += "the results page stayed after RETRY (pages " + InProcessBootPagesOnScreen() + ")\n";

    // SHOP on the next results, then the store's CLOSE to the hub.
    if (!HubScreensToTheResults(run, false, problems))
        return problems;
    if (!HubScreensTap("Results Shop", problems) || !HubScreensWaitFor("gadget", true, problems))
        return problems + "the results' SHOP did not open the store\n";
    if (!HubScreensHidden("Results_Results"))
        problems += "the results page stayed under the store\n";
    if (!HubScreensTap("store_tabs Close", problems) || !HubScreensWaitFor("HUB", true, problems))
        return problems + "the store's CLOSE after the results did not lead to the hub\n";
    if (!BuiltRun::StepUntil(300, problems, [] { return BuiltRun::TheHubTakesPlay(); }))
        problems += "the hub reached from the results' store does not take \"Play\"\n";
    return problems;
}

// The player's gem balance put back as it was when the body began (the skip spends gems, the body
// gives some).
struct HubScreensKeptGems
{
    int gems = -1;

    bool Begin(std::string& problems)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        if (store == nullptr)
        {
            problems += "no store manager\n";
            return false;
        }
        gems = store->GetItemBalance(Managed::StringNew(kHubScreensGems));
        return true;
    }
    static void SetTo(int balance)
    {
        Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
        const int now = store->GetItemBalance(Managed::StringNew(kHubScreensGems));
        if (now > balance)
            store->TakeItem(Managed::StringNew(kHubScreensGems), now - balance, Managed::StringNew("test"));
        else if (now < balance)
            store->GiveItemForFree(Managed::StringNew(kHubScreensGems), balance - now, Managed::StringNew("test"));
    }
    ~HubScreensKeptGems()
    {
        if (gems >= 0 && Quillon::cQuilStoreManager::GetInstance() != nullptr)
            SetTo(gems);
    }
};

template <typename T> T* HubScreensNative(OrvexEngine::Object* wrapper)
{
    return wrapper != nullptr ? reinterpret_cast<T*>(wrapper->m_CachedPtr) : nullptr;
}

// Each running mission's row shows its skip with the price of its group's skip item; a tap on the
// skip without the gems shows the not-enough popup over the missions at once and leaves the
// mission running; with the gems it buys the skip, completes the mission (as bought) and takes the
// price.
std::string HubScreensMissionSkip()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    HubScreensKeptGems kept;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems) || !kept.Begin(problems))
        return problems;
    cPopupManager* popups = cPopupManager::GetInstance();
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    // The popup manager gathers its popups a while after the boot (the first body of a shared run
    // comes sooner): until then the skip's refusal finds no popup to show.
    if (popups == nullptr || !BuiltRun::StepUntil(600, problems, [&] { return popups->m_PopupsInitialised; }))
        return problems + "the popup manager never gathered its popups\n";
    if (!HubScreensTap("Missions", problems) || !HubScreensWaitFor("Mission_Objectives", true, problems))
        return problems + "MISSIONS did not open its overlay\n";
    cMissionScreen* screen = OrvexEngine::Object::FindObjectOfType<cMissionScreen>().Get();
    cMissionManager* missions = cMissionManager::GetInstance();
    if (screen == nullptr || missions == nullptr || screen->m_MissionItems == nullptr)
        return problems + "no mission screen or mission manager\n";

    cMissionItem* running = nullptr;
    int row = 0;
    for (int i = 0; i < screen->m_MissionItems->m_Length; ++i)
    {
        cMissionItem* item = (*screen->m_MissionItems)[i];
        const std::string name = "Mission Item " + std::to_string(i + 1) + " Skip";
        GameObject* skip = BuiltRun::FindTappable(name.c_str());
        if (skip == nullptr)
        {
            problems += "the row has no \"" + name + "\"\n";
            continue;
        }
        const bool active = item->m_State == MISSIONITEM_STATE_ACTIVE;
        if (skip->IsActiveInHierarchy() != active)
            problems += name + (active ? " is hidden on a running mission\n" : " shows on a finished mission\n");
        if (!active)
            continue;
        const std::string id = Managed::StringToUTF8(item->m_KestroItemID);
        const std::string price = item->m_PriceText != nullptr && item->m_PriceText->get_text() != nullptr
                                      ? Managed::StringToUTF8(item->m_PriceText->get_text())
                                      : std::string("(none)");
        const std::string cost = Managed::StringToUTF8(item->GetItemCost(item->m_KestroItemID));
        if (id != Quillon::QuilStore::MissionSkipItemId(item->m_iGroup))
            problems += name + " stands for \"" + id + "\", not the skip of group " + std::to_string(item->m_iGroup) + "\n";
        if (cost.empty() || price != cost)
            problems += name + " shows the price \"" + price + "\", not its item's \"" + cost + "\"\n";
        auto* icon = HubScreensNative<OrvexEngine::UI::Image>(item->m_CurrencyIcon.Get());
        if (icon == nullptr || !icon->get_sprite())
            problems += name + " shows no currency icon\n";
        if (running == nullptr)
        {
            running = item;
            row = i + 1;
        }
    }
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootNextFrame("HubScreensMissions.png", frame, problems))
        return problems;
    if (running == nullptr)
        return problems + "no mission runs on the missions' page\n";
    const std::string skipName = "Mission Item " + std::to_string(row) + " Skip";
    const int missionID = running->m_iMissionID;
    const int price = int(running->GetItemCostAsDouble(running->m_KestroItemID));

    // Without the gems: the refusal at once, over the page, the mission still running.
    HubScreensKeptGems::SetTo(price - 1);
    if (!HubScreensTap(skipName.c_str(), problems))
        return problems;
    Managed::StringObject* refusal = Managed::StringNew("popup_not_enough_gems");
    if (!BuiltRun::StepUntil(10, problems, [&] { return popups->IsPopupActive(refusal); }))
        problems += "a skip without the gems did not show the not-enough popup at once\n";
    if (missions->GetMissionFromID(missionID) == nullptr || missions->GetMissionFromID(missionID)->IsComplete() ||
        running->m_State != MISSIONITEM_STATE_ACTIVE)
        problems += "a skip without the gems completed the mission\n";
    popups->CloseAllPopups();
    if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive() && !popups->AreAnyPopupsInQueue(); }))
        return problems + "the not-enough popup did not close\n";

    // With the gems: bought, the mission complete, the price taken.
    HubScreensKeptGems::SetTo(price + 25);
    if (!HubScreensTap(skipName.c_str(), problems))
        return problems;
    g_HubScreensStage = "waiting for the bought skip";
    if (!BuiltRun::StepUntil(120, problems, [&] {
            cMission* mission = missions->GetMissionFromID(missionID);
            return mission != nullptr && mission->IsComplete();
        }))
        problems += "the bought skip did not complete the mission\n";
    if (running->m_State == MISSIONITEM_STATE_ACTIVE)
        problems += "the row of the skipped mission still shows it running\n";
    if (GameObject* skip = BuiltRun::FindTappable(skipName.c_str()); skip != nullptr && skip->IsActiveInHierarchy())
        problems += "the skipped mission's row still shows its skip\n";
    if (const int left = store->GetItemBalance(Managed::StringNew(kHubScreensGems)); left != 25)
        problems += "the skip took " + std::to_string(price + 25 - left) + " gems, not its price " + std::to_string(price) + "\n";
    if (popups->AreAnyPopupsActive())
        problems += "the bought skip opened a popup\n";
    // With a mission done the page shows its share in full ("33.33334% Complete"), inside its box.
    const std::string share = screen->m_PercentageComplete ? Managed::StringToUTF8(screen->m_PercentageComplete->get_text()) : "";
    if (share.rfind("0%", 0) == 0 || share.find("% Complete") == std::string::npos)
        problems += "with a mission done the page shows \"" + share + "\"\n";
    else
        problems += UiLayout::ExpectTextFitsItsBox("the missions' \"" + share + "\"", *screen->m_PercentageComplete);
    if (!HubScreensTap("Missions Close", problems) || !HubScreensWaitFor("Mission_Objectives", false, problems))
        return problems + "the missions' CLOSE did not close the overlay\n";
    // The completed mission's banner shows and goes, as for a player who waits on the hub, so that it
    // does not fall into the next body's run.
    if (cNotificationManager* notifications = cNotificationManager::GetInstance();
        notifications != nullptr &&
        !BuiltRun::StepUntil(1200, problems, [&] {
            return notifications->GetQueuedCount() == 0 && !notifications->m_NotificationShowing;
        }))
        problems += "the completed mission's banner never went\n";
    return problems;
}

// The screen position (pixels, origin bottom left) of the centre of `object`'s rectangle.
bool HubScreensScreenPoint(GameObject& object, Vector3f& point)
{
    GameObject* cameraObject = FindBootGameObject("UI Camera");
    Camera* camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
    RectTransform* rect = CastToRectTransform(object.QueryTransform());
    if (camera == nullptr || rect == nullptr)
        return false;
    const Rectf local = rect->GetRect();
    point = camera->WorldToScreenPoint(rect->TransformPoint(Vector3f(local.x + local.width * 0.5f, local.y + local.height * 0.5f, 0.0f)));
    return true;
}

// The character page's carousel: a tap on a cell shows that cell's character and centres it; a
// slow drag of most of a cell moves the strip on by one and shows the character
// it rests on; a tap on the equipped character's cell (its green tick) brings that one back.
std::string HubScreensCharacterCarousel()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems))
        return problems;
    if (!HubScreensTap("Shop", problems) || !HubScreensWaitFor("gadget", true, problems))
        return problems + "SHOP did not open the store\n";
    if (!HubScreensTap("StorePages Tab Characters", problems) || !HubScreensWaitFor("character_select", true, problems))
        return problems + "the characters tab did not show its page\n";
    GameObject* page = FindBootGameObject("character_select");
    auto* pageObject = page != nullptr ? static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(page)) : nullptr;
    cCharacterChangeController* controller = pageObject != nullptr ? pageObject->GetComponent<cCharacterChangeController>().Get() : nullptr;
    cCharacterStoreItemManager* items = pageObject != nullptr ? pageObject->GetComponent<cCharacterStoreItemManager>().Get() : nullptr;
    if (controller == nullptr || items == nullptr || !controller->m_ScrollSnap || !controller->m_ScrollcontentsCreator)
        return problems + "the character page has no controller, store items or carousel\n";
    cScrollBoxSnap* snap = controller->m_ScrollSnap.Get();
    cScrollContentsCreator* strip = controller->m_ScrollcontentsCreator.Get();
    const int equipped = cSaveDataComponent_Player::GetInstance()->GetSaveData()->GetEquippedCharacter();
    cCharacterManager* characters = cCharacterManager::GetInstance();
    const int home = characters->GetScrollIndex(static_cast<eRunner>(equipped));
    const auto resting = [&] { return !snap->m_Lerp && !snap->isDragging && !snap->m_ScrollRect->get_inertia(); };
    g_HubScreensStage = "waiting for the carousel";
    if (!BuiltRun::StepUntil(120, problems, [&] { return resting() && snap->GetCurrentScreen() == home; }))
        return problems + "two seconds after the page opened the carousel does not rest on the equipped character\n";
    const auto cellObject = [&](int index) {
        return HubScreensNative<GameObject>(strip->GetScrollCharacter(index)->get_gameObject().Get());
    };
    const auto shownRunner = [&](int index) { return strip->GetScrollCharacter(index)->m_OutfitRunner; };
    const int count = characters->GetScrollCharactersCount();
    if (count < 3 || home + 2 >= count)
        return problems + "the carousel has too few cells after the equipped one\n";

    // A tap on the next cell.
    g_HubScreensStage = "a tap on the next cell";
    if (!BuiltRun::TapObject(*cellObject(home + 1), problems))
        return problems;
    if (!BuiltRun::StepUntil(120, problems, [&] { return resting() && snap->GetCurrentScreen() == home + 1; }))
        problems += "a tap on the next cell left the carousel on " + std::to_string(snap->GetCurrentScreen()) + "\n";
    if (items->GetCurrentItemIndex() != shownRunner(home + 1))
        problems += "a tap on the next cell did not show its character\n";

    // A slow drag to the left by 0.9 of the cells' spacing (the event system's drag threshold, a
    // few pixels, does not move the strip), over half a second, held still before it lifts.
    Vector3f from;
    Vector3f to;
    if (!HubScreensScreenPoint(*cellObject(home + 1), from) || !HubScreensScreenPoint(*cellObject(home + 2), to))
        return problems + "no screen position for the cells\n";
    const float spacing = to.x - from.x;
    g_HubScreensStage = "a slow drag";
    BuiltRun::Finger finger;
    if (!finger.Down() || !BuiltRun::StepFrames(1, problems))
        return problems + "no touch view to drag on\n";
    for (int step = 0; step < 30; ++step)
    {
        finger.MoveByPixels(-0.03f * spacing, 0.0f);
        if (!BuiltRun::StepFrames(1, problems))
            return problems;
    }
    if (!snap->isDragging)
        problems += "the drag did not take the carousel\n";
    if (!BuiltRun::StepFrames(10, problems))
        return problems;
    finger.Up();
    if (!BuiltRun::StepUntil(180, problems, [&] { return resting() && snap->GetCurrentScreen() == home + 2; }))
        problems += "three seconds after a slow drag over 0.9 of a cell the carousel rests on " +
                    std::to_string(snap->GetCurrentScreen()) + ", not the next cell " + std::to_string(home + 2) + "\n";
    if (items->GetCurrentItemIndex() != shownRunner(home + 2))
        problems += "after the slow drag the page does not show the character the carousel rests on\n";

    // The equipped cell's green tick.
    g_HubScreensStage = "a tap on the equipped cell's tick";
    GameObject* tick = HubScreensNative<GameObject>(strip->GetScrollCharacter(home)->m_Tick->get_gameObject().Get());
    if (tick == nullptr || !tick->IsActiveInHierarchy())
        return problems + "the equipped character's cell shows no tick\n";
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootNextFrame("HubScreensCharacters.png", frame, problems))
        return problems;
    if (!BuiltRun::TapObject(*tick, problems))
        return problems;
    if (!BuiltRun::StepUntil(180, problems, [&] { return resting() && snap->GetCurrentScreen() == home; }))
        problems += "a tap on the equipped cell's tick left the carousel on " + std::to_string(snap->GetCurrentScreen()) + "\n";
    if (items->GetCurrentItemIndex() != equipped)
        problems += "a tap on the equipped cell's tick did not show the equipped character\n";
    if (cSaveDataComponent_Player::GetInstance()->GetSaveData()->GetEquippedCharacter() != equipped)
        problems += "moving through the carousel changed the equipped character\n";
    controller->ChangeCharacter(equipped);
    if (!HubScreensTap("store_tabs Close", problems) || !HubScreensWaitFor("HUB", true, problems))
        return problems + "the store's CLOSE did not bring the hub back\n";
    return problems;
}

// Offline, SHARE on the results page starts the Facebook log-in, which ends in its failure, said
// by the notice; a second SHARE does the same; then both Facebook buttons (the hub's and the
// friends panel's) read "Log In".
std::string HubScreensShareLogInOffline()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems) || !HubScreensPlay(run, problems))
        return problems;
    if (!HubScreensToTheResults(run, false, problems))
        return problems;
    cFacebookManager::Calls().clear();
    for (int tap = 1; tap <= 2; ++tap)
        if (!HubScreensLogInFailureSaid("Results Share", "Results_Results", problems))
            return problems + "(SHARE " + std::to_string(tap) + ")\n";
    const struct
    {
        const char* object;
    } labels[] = {{"HUB Facebook Label"}, {"Facebook Prompt Button Label"}};
    const auto text = [](const char* object) {
        auto* label = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(FindBootGameObject(object));
        return label != nullptr ? Managed::StringToUTF8(label->get_text()) : std::string("(no label)");
    };
    if (!BuiltRun::StepUntil(60 * 2, problems,
                             [&] { return text(labels[0].object) == "Log In" && text(labels[1].object) == "Log In"; }))
        for (const auto& label : labels)
            problems += std::string("after the failures \"") + label.object + "\" reads \"" + text(label.object) + "\"\n";
    return problems;
}

// Offline with Game Center's sign-in turned down (as the sample device has it), the hub's Game
// Center "Log In" tries the sign-in instead of opening the Game Center page's address, and its
// refusal shows a notice whose OK brings the hub back; the button still reads "Log In".
std::string HubScreensGameCenterSignInRefused()
{
    std::string problems;
    BuiltRun::RunObjects run;
    BuiltRun::ReturningPlayer returning;
    if (!returning.Begin(problems) || !HubScreensReady(run, problems))
        return problems;
    cGameCenterManager* gameCenter = cGameCenterManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    UIKit::Application* application = UIKit::Application::Shared();
    auto* label = InProcessBootScriptOn<TMPro::TextMeshProUGUI>(FindBootGameObject("HUB Game Center Label"));
    if (gameCenter == nullptr || popups == nullptr || application == nullptr || label == nullptr)
        return problems + "no Game Center manager, popup manager, application or Game Center label\n";
    const auto shown = [&] { return Managed::StringToUTF8(label->get_text()); };
    // The device's Game Center turns the sign-in down from here on; put back as it was after.
    GameKit::GameKitService& kit = GameKit::GetGameKitService();
    const bool wasSignedIn = gameCenter->IsLoggedIn();
    struct KitSettingsBack
    {
        GameKit::GameKitService& kit;
        bool signIn;
        ~KitSettingsBack()
        {
            kit.Configure(Foundation::SettingsFile());
            if (cGameCenterManager* manager = cGameCenterManager::GetInstance(); signIn && manager != nullptr)
            {
                manager->Authenticate();
                std::string ignored;
                BuiltRun::StepUntil(300, ignored, [&] { return manager->IsLoggedIn(); });
            }
        }
    } back{kit, wasSignedIn};
    Foundation::SettingsFile refusing;
    refusing.Set("authenticate", "NO");
    refusing.Set("authenticate.error", "The user cancelled");
    kit.Configure(refusing);
    g_HubScreensStage = "waiting for the signed-out label";
    if (!BuiltRun::StepUntil(60 * 8, problems, [&] { return !gameCenter->IsLoggedIn() && shown() == "Log In"; }))
        return problems + "signed out, the Game Center button reads \"" + shown() + "\"\n";

    const size_t opened = application->OpenedURLs().size();
    if (!HubScreensTap("HUB Game Center", problems))
        return problems;
    g_HubScreensStage = "waiting for the sign-in's refusal";
    Managed::StringObject* notice = Managed::StringNew("popup_simple");
    if (!BuiltRun::StepUntil(300, problems, [&] { return popups->IsPopupActive(notice); }))
        problems += "five seconds after the tap no notice of the refused sign-in shows\n";
    for (size_t i = opened; i < application->OpenedURLs().size(); ++i)
        problems += "the tap opened \"" + application->OpenedURLs()[i] + "\"\n";
    auto* simple = static_cast<cPopupSimple*>(popups->GetPopup(notice));
    const auto text = [](const OrvexEngine::Ref<TMPro::TextMeshProUGUI>& component) {
        return component ? Managed::StringToUTF8(component->get_text()) : std::string("(no text)");
    };
    if (simple == nullptr || text(simple->m_TitleComponent) != cOpenGameCenter::kNoticeTitle ||
        text(simple->m_BodyComponent) != cOpenGameCenter::kNoticeBody)
        problems += simple == nullptr ? std::string("no notice popup\n")
                                      : "the notice reads \"" + text(simple->m_TitleComponent) + "\" / \"" +
                                            text(simple->m_BodyComponent) + "\"\n";
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::StepFrames(30, problems) || !BuiltRun::ShootNextFrame("HubScreensGameCenterNotice.png", frame, problems))
        return problems;
    if (!HubScreensTap("popup_simple OK", problems))
        return problems;
    if (!BuiltRun::StepUntil(120, problems, [&] { return !popups->AreAnyPopupsActive(); }))
        problems += "the notice's OK did not close it\n";
    if (!HubScreensVisible("HUB") || shown() != "Log In")
        problems += "after the notice the hub is not shown or the Game Center button reads \"" + shown() + "\"\n";
    return problems;
}

template <std::string (*Play)()> std::string HubScreensCatching()
{
    return BuiltRun::PlayCatchingScriptErrors(Play, g_HubScreensStage);
}

[[maybe_unused]] const bool kHubScreensBodies = BuiltRun::RegisterRunBodies({
    {"HubScreensGLTest.MissionsAndTheShopWithItsTabsOpenAndCloseByTheirButtons", &HubScreensCatching<&HubScreensMissionsAndShop>},
    {"HubScreensGLTest.TheNotEnoughPopupsStoreButtonsOpenTheCurrencyPagesWhichClose", &HubScreensCatching<&HubScreensCurrencyPages>},
    {"HubScreensGLTest.OfflineTheFacebookLogInFailsAndItsButtonReadsLogInAgain", &HubScreensCatching<&HubScreensFacebookLogInOffline>},
    {"HubScreensGLTest.PauseResumesAfterTheCountdownAndHomeQuitsToTheHub", &HubScreensCatching<&HubScreensPauseResumesAndQuits>},
    {"HubScreensGLTest.APopupHoldsTheRunTheOutroClosesItselfAndTheWaitIndicatorPulses",
     &HubScreensCatching<&HubScreensRunPagesHelpers>},
    {"HubScreensGLTest.GameOverTapShortensTheCountdownRetryRunsAgainAndShopLeadsToTheHub",
     &HubScreensCatching<&HubScreensGameOverAndResults>},
    {"HubScreensGLTest.AMissionsSkipShowsItsPriceAndBuysTheMission", &HubScreensCatching<&HubScreensMissionSkip>},
    {"HubScreensGLTest.TheCharacterCarouselTakesTapsAndSlowDrags", &HubScreensCatching<&HubScreensCharacterCarousel>},
    {"HubScreensGLTest.OfflineTheResultsShareLogInFailsAndTheFacebookButtonsReadLogIn",
     &HubScreensCatching<&HubScreensShareLogInOffline>},
    {"HubScreensGLTest.ARefusedGameCenterSignInShowsANoticeAndOpensNoAddress",
     &HubScreensCatching<&HubScreensGameCenterSignInRefused>},
});

class HubScreensGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(HubScreensGLTest, MissionsAndTheShopWithItsTabsOpenAndCloseByTheirButtons)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensMissionsAndShop>);
}

TEST_F(HubScreensGLTest, TheNotEnoughPopupsStoreButtonsOpenTheCurrencyPagesWhichClose)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensCurrencyPages>);
}

TEST_F(HubScreensGLTest, OfflineTheFacebookLogInFailsAndItsButtonReadsLogInAgain)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensFacebookLogInOffline>);
}

TEST_F(HubScreensGLTest, PauseResumesAfterTheCountdownAndHomeQuitsToTheHub)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensPauseResumesAndQuits>);
}

TEST_F(HubScreensGLTest, APopupHoldsTheRunTheOutroClosesItselfAndTheWaitIndicatorPulses)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensRunPagesHelpers>);
}

TEST_F(HubScreensGLTest, GameOverTapShortensTheCountdownRetryRunsAgainAndShopLeadsToTheHub)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensGameOverAndResults>);
}
TEST_F(HubScreensGLTest, AMissionsSkipShowsItsPriceAndBuysTheMission)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensMissionSkip>);
}

TEST_F(HubScreensGLTest, TheCharacterCarouselTakesTapsAndSlowDrags)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensCharacterCarousel>);
}

TEST_F(HubScreensGLTest, OfflineTheResultsShareLogInFailsAndTheFacebookButtonsReadLogIn)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensShareLogInOffline>);
}
TEST_F(HubScreensGLTest, ARefusedGameCenterSignInShowsANoticeAndOpensNoAddress)
{
    ExpectTheRunHeld(&HubScreensCatching<&HubScreensGameCenterSignInRefused>);
}
} // namespace
