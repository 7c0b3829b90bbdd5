// The sample's after-run suggestion on the built game, as the player meets it: on the hub, with
// the sample's manager due every second run and a run of 600 behind the player, the results
// page's call suggests a gadget (the "gadgets" option, the highest priority, passes), the
// suggestion's event opens "popup_Suggested_Purchase_Upgrade" showing only that gadget's cell, and
// a tap on its decline button through the touch table closes it and reports the answer. The
// popup's frame is kept ("SuggestedPurchasesGLTest-popup.png"): the gadget's cell at the centre,
// the red decline button below it.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"

#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/StoreFront/PopupSuggestedPurchaseUpgrade.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "ScriptApi/GameObject.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Points at string literals only, so the text it names still exists after SuggestionsPlay has
// returned or thrown.
const char* g_SuggestionStage = "";

// Answers an empty string when all holds, else one line for each problem. A step the rest depends
// on returns at once with what was gathered; a check that stands alone appends its line and lets
// the play go on, so one run can report several faults.
std::string SuggestionsPlay()
{
    using namespace BuiltRun;
    std::string problems;
    // Declared at function scope, so it lives through the whole play and ends on whichever return
    // is taken. Begin has to succeed before the scene is loaded.
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    // Seeded before the level loads, so the random draws made while loading start from the same
    // state in each run.
    SeedGlobalRandom(5);
    if (!LoadLevelAndStart("MainScene", problems))
        return problems;
    cUIManager* ui = cUIManager::GetInstance();
    cPopupManager* popups = cPopupManager::GetInstance();
    cSuggestedPurchaseManager* suggestions = cSuggestedPurchaseManager::GetInstance();
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (ui == nullptr || popups == nullptr || suggestions == nullptr || stats == nullptr)
        return "no UI, popup or suggestion manager or statistics\n";
    g_SuggestionStage = "waiting for the hub";
    // 600 frames at 60 a second are the ten seconds of the message. The last condition matters for
    // what follows: a popup already open on the hub would be mixed up with the suggested one.
    if (!StepUntil(600, problems, [&] {
            return ui->m_bLoaded && ui->IsPageVisible(Managed::StringNew("HUB")) && !ui->IsWaitingForPages() &&
                   popups->m_PopupsInitialised && !popups->AreAnyPopupsActive();
        }))
        return problems + "ten seconds on, the hub is not up with its popups ready\n";

    // Two runs' results, the second due; the runs of earlier bodies do not count.
    suggestions->m_RunFrequency = 2;
    suggestions->ResetRunCount();
    stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, 600);
    // The log is searched for the popup's answer at the end, so entries left from before this
    // point must not be there to match.
    cAnalyticsManager::LoggedEvents().clear();
    suggestions->ShowSuggestedPopup();
    // With a frequency of 2 the first call only counts the run, and must leave no suggestion
    // behind. The second call below is the one that is due.
    if (suggestions->m_SuggestedPurchase != kNoSuggestedPurchase)
        problems += "the first run suggested " + std::string(GetSuggestedPurchaseTypeName(suggestions->m_SuggestedPurchase)) + "\n";
    suggestions->ShowSuggestedPopup();
    // Copied out here, so the checks below compare against what this call suggested, whatever the
    // manager's field holds later.
    const eSuggestedPurchaseType kind = suggestions->m_SuggestedPurchase;
    suggestions->m_RunFrequency = kSuggestionsOff;
    // One name serves three checks: the upgrade type the popup was set up with, the name of the
    // cell's game object, and the tail of the reported answer. A gadget renamed in one of those
    // places fails here.
    const struct
    {
        eSuggestedPurchaseType kind;
        const char* good;
    } gadgets[] = {{eSuggestedPurchaseType::MAGNET, "Upgrade_Magnet"},
                   {eSuggestedPurchaseType::CLOAK, "Upgrade_Cloak"},
                   {eSuggestedPurchaseType::SLOWMO, "Upgrade_Slowmo"},
                   {eSuggestedPurchaseType::JETPACK, "Upgrade_Jetpack"},
                   {eSuggestedPurchaseType::MULTIPLIER_GADGET, "Upgrade_Multiplier_Gadget"}};
    const char* good = nullptr;
    for (const auto& gadget : gadgets)
        if (gadget.kind == kind)
            good = gadget.good;
    // The pointer stays null for a suggestion outside the table. Returning here keeps it out of
    // the string comparisons and concatenations below, which need a real string.
    if (good == nullptr)
        return problems + "the second run suggested " + GetSuggestedPurchaseTypeName(kind) + ", not a gadget\n";

    g_SuggestionStage = "waiting for the popup";
    Managed::StringObject* name = Managed::StringNew("popup_Suggested_Purchase_Upgrade");
    // 300 frames are five seconds. The same managed string then fetches the popup, so the one
    // waited for is the one looked at.
    if (!StepUntil(300, problems, [&] { return popups->IsPopupActive(name); }))
        return problems + "five seconds after the suggestion its popup is not open\n";
    // The cast is unchecked and rests on the name: the popup registered under it has to be of this
    // class.
    auto* popup = static_cast<cPopupSuggestedPurchase_Upgrade*>(popups->GetPopup(name));
    if (Managed::StringToUTF8(popup->m_CurrentUpgradeType) != good)
        problems += "the popup was set up for " + Managed::StringToUTF8(popup->m_CurrentUpgradeType) + "\n";
    for (int i = 0; i < popup->m_StoreUpgradeItems->m_Length; ++i)
    {
        OrvexEngine::GameObject* cell = (*popup->m_StoreUpgradeItems)[i];
        const std::string cellName = Managed::StringToUTF8(cell->get_name());
        // Compares two truths, so it catches both faults: another gadget's cell that shows, and
        // the suggested gadget's cell that is hidden.
        if (cell->get_activeSelf() != (cellName == good))
            problems += "the cell " + cellName + (cell->get_activeSelf() ? " shows\n" : " is hidden\n");
    }

    // The popup's slide has ended: the frame shows the cell and the decline button in their colours.
    g_SuggestionStage = "looking at the popup";
    // Half a second of frames; a shot taken mid-slide would have the probes below land beside
    // their targets.
    if (!StepFrames(30, problems))
        return problems;
    // The order matters: the path is asked for while the shot is still pending, a frame is
    // stepped, and the writer is waited for before the file is kept and read.
    QueueScreenshot("SuggestedPurchasesGLTest-shot.png", 1);
    const std::filesystem::path shot = GetPendingScreenshotPath();
    if (!StepFrames(1, problems))
        return problems;
    WaitForScreenshotWriter();
    const std::filesystem::path kept = PngFrameTest::KeepFrame(shot, "SuggestedPurchasesGLTest-popup.png");
    PngFrameTest::RgbaFrame frame;
    // An unreadable frame skips only the colour probes; the decline and its report are still
    // checked.
    if (!PngFrameTest::ReadPng(kept, frame))
        problems += "no popup frame at " + kept.string() + "\n";
    else
    {
        // Canvas units (750 wide, y up from the centre) to the frame's pixels.
        const double scale = frame.width / 750.0;
        const struct
        {
            const char* what;
            double x, y;
            std::array<int, 3> color;
        } probes[] = {{"the gadget cell", -200.0, -30.0, {50, 70, 140}}, {"the decline button", 80.0, -220.0, {140, 50, 50}}};
        for (const auto& probe : probes)
        {
            // Rows count down from the top, hence the minus on y. In a frame 1500 pixels wide the
            // scale is 2, so the cell's probe at (-200, -30) reads column 750 - 400 = 350, and the
            // row 60 below the middle.
            const std::array<int, 3> got = frame.At(int(frame.width / 2.0 + probe.x * scale), int(frame.height / 2.0 - probe.y * scale));
            for (int c = 0; c < 3; ++c)
                if (std::abs(got[size_t(c)] - probe.color[size_t(c)]) > 12)
                {
                    problems += std::string(probe.what) + " is " + PngFrameTest::ColorText(got) + ", not " +
                                PngFrameTest::ColorText(probe.color) + " (frame kept at " + kept.string() + ")\n";
                    // One line names the whole colour, so the other channels of this probe need no
                    // line of their own.
                    break;
                }
        }
    }

    g_SuggestionStage = "declining";
    if (!TapPopupsAway(problems))
        return problems;
    bool reported = false;
    // One matching event is enough, and others of the same name do no harm. The size is tested
    // first, so the indexing stays in range. For the magnet the second pair must be "Ignored" with
    // "Gadget: Upgrade_Magnet"; the third pair only has to exist.
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        if (event.m_Name == "Suggested Purchase")
            reported |= event.m_Pairs.size() == 3 && event.m_Pairs[0] == std::pair<std::string, std::string>("Type", "Gadget") &&
                        event.m_Pairs[1] == std::pair<std::string, std::string>("Ignored", std::string("Gadget: ") + good);
    if (!reported)
        problems += std::string("no \"Suggested Purchase\" report of \"Gadget: ") + good + "\" ignored\n";
    // Unlike the loop above, no cell is excepted: closing must hide the suggested gadget's cell
    // too.
    for (int i = 0; i < popup->m_StoreUpgradeItems->m_Length; ++i)
        if ((*popup->m_StoreUpgradeItems)[i]->get_activeSelf())
            problems += "a gadget cell shows after the popup closed\n";
    return problems;
}

// Takes no arguments and returns the problems, so the same function can be both registered as a
// run body and handed to the test.
std::string ADueGadgetSuggestionOpensItsCellAndItsDeclineButtonClosesIt()
{
    return BuiltRun::PlayCatchingScriptErrors(&SuggestionsPlay, g_SuggestionStage);
}

// The initialiser is there for its effect: it registers the body during static initialisation,
// before main runs. Nothing reads the constant, hence the attribute. The string repeats the suite
// and test names of the TEST_F below, so rename them together.
[[maybe_unused]] const bool kSuggestionBodies = BuiltRun::RegisterRunBodies({
    {"SuggestedPurchasesGLTest.ADueGadgetSuggestionOpensItsCellAndItsDeclineButtonClosesIt",
     &ADueGadgetSuggestionOpensItsCellAndItsDeclineButtonClosesIt},
});

class SuggestedPurchasesGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(SuggestedPurchasesGLTest, ADueGadgetSuggestionOpensItsCellAndItsDeclineButtonClosesIt)
{
    ExpectTheRunHeld(&ADueGadgetSuggestionOpensItsCellAndItsDeclineButtonClosesIt);
}
} // namespace
