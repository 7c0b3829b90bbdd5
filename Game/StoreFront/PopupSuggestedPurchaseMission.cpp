/*
 * Shows a random active mission whose skip can be bought, and also defines the analytics and
 * decline-sound helpers that the other suggestion popups call. UpdateContentsOverride picks the
 * mission, hands its id to the store cell and fills in the texts. The id stays in m_MissionID for
 * the label of the answer. BuyMission starts the purchase through the cell, and SuccessfulPurchase
 * logs and closes afterwards.
 */
#include "Game/StoreFront/PopupSuggestedPurchaseMission.h"

#include "Game/StoreFront/SuggestedPurchaseAnalytics.h"

#include "Game/GameClasses.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/Run/GameManager.h"
#include "Game/World/AudioManager.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/AnalyticsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

namespace
{
// Continues behind each inserted text: in "Collect [RemainingCount] more" the token at 8 becomes
// "12" and the search resumes at 10. The token must not be empty, or the loop would not end.
void ReplaceMissionToken(std::string& text, const std::string& token, const std::string& with)
{
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
        text.replace(at, token.size(), with);
}
} // namespace

// Sends one event whose arguments alternate between key and value, with the outcome itself as the
// key of the label. A bought skip of mission 7 gives "Type", "Mission Skip", "Purchased", "Mission
// - 7", "Time" and the play-time category. Without an analytics manager nothing is sent and the
// caller carries on.
void LogSuggestedPurchase(const char* type, const std::string& label, bool bought)
{
    cAnalyticsManager* analytics = cAnalyticsManager::GetInstance();
    if (analytics == nullptr)
        return;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    // The order matters, since each key must come directly before its value. Missing stats give an
    // empty time rather than a dropped entry, which keeps the pairs complete.
    Managed::StringObject* pairs[] = {
        Managed::StringNew("Type"),
        Managed::StringNew(type),
        Managed::StringNew(bought ? "Purchased" : "Ignored"),
        Managed::StringNew(label.c_str()),
        Managed::StringNew("Time"),
        stats != nullptr ? stats->GetTimePlayedCategory() : Managed::StringNew(""),
    };
    auto* args = static_cast<Managed::Array<Managed::StringObject*>*>(
        Managed::ArrayNew(Managed::Corlib().m_String, static_cast<int>(std::size(pairs))));
    for (size_t i = 0; i < std::size(pairs); ++i)
        (*args)[static_cast<int>(i)] = pairs[i];
    analytics->LogEvent(Managed::StringNew("Suggested Purchase"), args);
}

// A missing game or audio manager just means no sound; the decline itself goes on.
void PlaySuggestedPurchaseDeclineSound()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(UI_BACK, cAudioManager::kNoDelay, true);
}

bool cPopupSuggestedPurchase_Mission::SetupPopupOverride()
{
    UpdateContents();
    return true;
}

void cPopupSuggestedPurchase_Mission::UpdateContentsOverride()
{
    cMissionManager* missions = cMissionManager::GetInstance();
    cMission* mission = missions != nullptr ? missions->GetRandomActiveMission() : nullptr;
    // Returning before anything is changed keeps the texts, the cell and m_MissionID in step with
    // each other. Past this point missions is not null either, as the mission came from it.
    if (mission == nullptr)
        return;
    // The cell gets its way back to this popup before it gets a mission, and a controller that is
    // already set is kept.
    if (m_StoreItem && !m_StoreItem->m_SuggestedMissionController)
        m_StoreItem->m_SuggestedMissionController = this;
    m_MissionID = mission->GetID();
    if (m_StoreItem)
        m_StoreItem->ChangeMissionID(m_MissionID);
    if (m_MissionTitle)
        m_MissionTitle->set_text(mission->GetName());
    if (m_MissionDescription)
    {
        cMission* byId = missions->GetMissionFromID(m_MissionID);
        // The text starts from the mission's own description on every update, so the tokens are
        // there each time and nothing has to be restored when the popup goes.
        std::string text = Managed::StringToUTF8(mission->GetDescription());
        // The counts come from the mission looked up by id. If that lookup finds nothing, the
        // description is shown with its tokens still in it.
        if (byId != nullptr)
        {
            ReplaceMissionToken(text, "[RemainingCount]", Managed::FormatInt32(byId->GetRemainingCount()));
            ReplaceMissionToken(text, "[CurrentCount]", Managed::FormatInt32(byId->GetCurrentCount()));
        }
        m_MissionDescription->set_text(Managed::StringNew(text.c_str()));
    }
}

// Without a cell the press counts as a decline, so the popup still closes and the answer is
// logged.
void cPopupSuggestedPurchase_Mission::BuyMission()
{
    if (!m_StoreItem)
    {
        IgnorePurchase();
        return;
    }
    m_StoreItem->PurchaseItem();
}

void cPopupSuggestedPurchase_Mission::IgnorePurchase()
{
    LogSuggestedPurchase("Mission Skip", "Mission - " + Managed::FormatInt32(m_MissionID), false);
    PlaySuggestedPurchaseDeclineSound();
    ClosePopup(false);
}

void cPopupSuggestedPurchase_Mission::SuccessfulPurchase()
{
    LogSuggestedPurchase("Mission Skip", "Mission - " + Managed::FormatInt32(m_MissionID), true);
    ClosePopup(false);
}

void cPopupSuggestedPurchase_Mission::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cPopupSuggestedPurchase_Mission>(kGameAssemblyFileName, "", "cPopupSuggestedPurchase_Mission", ClassOf<cPopupBase>())
        .Field("m_StoreItem", &cPopupSuggestedPurchase_Mission::m_StoreItem)
        .Field("m_MissionTitle", &cPopupSuggestedPurchase_Mission::m_MissionTitle)
        .Field("m_MissionDescription", &cPopupSuggestedPurchase_Mission::m_MissionDescription)
        .Field("m_MissionID", &cPopupSuggestedPurchase_Mission::m_MissionID, kFieldPrivate | kFieldNotSerialized)
        .Method<&cPopupSuggestedPurchase_Mission::SetupPopupOverride>("SetupPopup", cPopupBase::kPopupVirtual)
        .Method<&cPopupSuggestedPurchase_Mission::UpdateContentsOverride>("UpdateContents", cPopupBase::kPopupVirtual)
        .Method<&cPopupSuggestedPurchase_Mission::BuyMission>("BuyMission")
        .Method<&cPopupSuggestedPurchase_Mission::SuccessfulPurchase>("SuccessfulPurchase")
        .Method<&cPopupSuggestedPurchase_Mission::IgnorePurchase>("IgnorePurchase")
        .Done();
}
