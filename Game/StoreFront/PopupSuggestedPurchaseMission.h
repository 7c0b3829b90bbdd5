#pragma once
// cPopupSuggestedPurchase_Mission: the suggested mission skip. It shows a random active mission
// (its name, and its description with the counts filled in) through its skip cell, buys the skip,
// and reports the answer ("Mission Skip", "Mission - " + the mission's id). Without an active
// mission it keeps what it showed last.

#include "Game/UI/PopupBase.h"

#include "ScriptApi/Ref.h"

#include <cstdint>

namespace TMPro
{
struct TextMeshProUGUI;
}
struct cMissionSuggestedItem;

struct cPopupSuggestedPurchase_Mission : cPopupBase
{
    OrvexEngine::Ref<cMissionSuggestedItem> m_StoreItem;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_MissionTitle;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_MissionDescription;
    int32_t m_MissionID = -1;

    // Buys the skip through the cell; without a cell it declines.
    void BuyMission();
    // The cell's report once the bought skip has completed the mission.
    void SuccessfulPurchase();
    void IgnorePurchase();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
};
