#pragma once
// cPopupSuggestedPurchase_Mission in its least form so far: the suggested mission-skip popup's
// store cell and mission id, and the bought skip's report (the "Suggested Purchase" event, then
// the popup closes). Filling the popup and the buy button come with the suggested purchases.

#include "Game/UI/PopupBase.h"

#include <cstdint>

struct cMissionSuggestedItem;

struct cPopupSuggestedPurchase_Mission : cPopupBase
{
    cMissionSuggestedItem* m_StoreItem = nullptr;
    int32_t m_MissionID = -1;

    void SuccessfulPurchase();

    static void RegisterManagedClass();
};
