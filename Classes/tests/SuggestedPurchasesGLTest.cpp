// The sample's after-run suggestion on the built game, as the player meets it: on the hub, with
// the sample's manager due every second run and a run of 600 behind the player, the results
// page's call suggests a gadget (the "gadgets" option, the highest priority, passes), the
// suggestion's event opens "popup_Suggested_Purchase_Upgrade" showing only that gadget's cell, and
// a tap on its decline button through the touch table closes it and reports the answer.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/StoreFront/PopupSuggestedPurchaseUpgrade.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/UIManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "ScriptApi/GameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const char* g_SuggestionStage = "";

std::string SuggestionsPlay()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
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
    if (!StepUntil(600, problems, [&] {
            return ui->m_bLoaded && ui->IsPageVisible(Managed::StringNew("HUB")) && !ui->IsWaitingForPages() &&
                   popups->m_PopupsInitialised && !popups->AreAnyPopupsActive();
        }))
        return problems + "ten seconds on, the hub is not up with its popups ready\n";

    // Two runs' results, the second due; the runs of earlier bodies do not count.
    suggestions->m_RunFrequency = 2;
    suggestions->ResetRunCount();
    stats->SetStat(INTSTAT_DISTANCE_RUN, STATPERIOD_CURRENT_GAME, 600);
    cAnalyticsManager::LoggedEvents().clear();
    suggestions->ShowSuggestedPopup();
    if (suggestions->m_SuggestedPurchase != kNoSuggestedPurchase)
        problems += "the first run suggested " + std::string(GetSuggestedPurchaseTypeName(suggestions->m_SuggestedPurchase)) + "\n";
    suggestions->ShowSuggestedPopup();
    const eSuggestedPurchaseType kind = suggestions->m_SuggestedPurchase;
    suggestions->m_RunFrequency = kSuggestionsOff;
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
    if (good == nullptr)
        return problems + "the second run suggested " + GetSuggestedPurchaseTypeName(kind) + ", not a gadget\n";

    g_SuggestionStage = "waiting for the popup";
    Managed::StringObject* name = Managed::StringNew("popup_Suggested_Purchase_Upgrade");
    if (!StepUntil(300, problems, [&] { return popups->IsPopupActive(name); }))
        return problems + "five seconds after the suggestion its popup is not open\n";
    auto* popup = static_cast<cPopupSuggestedPurchase_Upgrade*>(popups->GetPopup(name));
    if (Managed::StringToUTF8(popup->m_CurrentUpgradeType) != good)
        problems += "the popup was set up for " + Managed::StringToUTF8(popup->m_CurrentUpgradeType) + "\n";
    for (int i = 0; i < popup->m_StoreUpgradeItems->m_Length; ++i)
    {
        OrvexEngine::GameObject* cell = (*popup->m_StoreUpgradeItems)[i];
        const std::string cellName = Managed::StringToUTF8(cell->get_name());
        if (cell->get_activeSelf() != (cellName == good))
            problems += "the cell " + cellName + (cell->get_activeSelf() ? " shows\n" : " is hidden\n");
    }

    g_SuggestionStage = "declining";
    if (!TapPopupsAway(problems))
        return problems;
    bool reported = false;
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        if (event.m_Name == "Suggested Purchase")
            reported |= event.m_Pairs.size() == 3 && event.m_Pairs[0] == std::pair<std::string, std::string>("Type", "Gadget") &&
                        event.m_Pairs[1] == std::pair<std::string, std::string>("Ignored", std::string("Gadget: ") + good);
    if (!reported)
        problems += std::string("no \"Suggested Purchase\" report of \"Gadget: ") + good + "\" ignored\n";
    for (int i = 0; i < popup->m_StoreUpgradeItems->m_Length; ++i)
        if ((*popup->m_StoreUpgradeItems)[i]->get_activeSelf())
            problems += "a gadget cell shows after the popup closed\n";
    return problems;
}

std::string ADueGadgetSuggestionOpensItsCellAndItsDeclineButtonClosesIt()
{
    return BuiltRun::PlayCatchingScriptErrors(&SuggestionsPlay, g_SuggestionStage);
}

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
