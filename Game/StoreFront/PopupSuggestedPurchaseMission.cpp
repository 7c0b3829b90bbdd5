#include "Game/StoreFront/PopupSuggestedPurchaseMission.h"

#include "Game/StoreFront/SuggestedPurchaseAnalytics.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Services/AnalyticsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

void LogSuggestedPurchase(const char* type, const std::string& label, bool bought)
{
    cAnalyticsManager* analytics = cAnalyticsManager::GetInstance();
    if (analytics == nullptr)
        return;
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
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
        .Field("m_MissionID", &cPopupSuggestedPurchase_Mission::m_MissionID, kFieldPrivate | kFieldNotSerialized)
        .Method<&cPopupSuggestedPurchase_Mission::SuccessfulPurchase>("SuccessfulPurchase")
        .Done();
}
