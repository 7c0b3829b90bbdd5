#include "Game/Progression/MissionScreen.h"

#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/StoreFront/PopupSuggestedPurchaseMission.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/Ref.h"

namespace
{
// "Mission_Skip_" and the group with at least three digits.
std::string MissionSkipItemId(int group)
{
    return Quillon::QuilStore::MissionSkipItemId(group);
}

bool MissionScreenAlive(const OrvexEngine::MonoBehaviour* component)
{
    return component != nullptr && OrvexEngine::Binding::WrapperIsAlive(component);
}

bool MissionSkipExists(int group)
{
    return KestroKit::Internal::FindItemOrNull(MissionSkipItemId(group)) != nullptr;
}

void ReplaceAllInMissionText(std::string& text, const std::string& placeholder, const std::string& value)
{
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

void ShowMissionObject(const OrvexEngine::Ref<OrvexEngine::GameObject>& object, bool show)
{
    if (object)
        object->SetActive(show);
}

template <typename T>
void ShowMissionComponentObject(const OrvexEngine::Ref<T>& component)
{
    if (component)
        component->get_gameObject()->SetActive(true);
}
} // namespace

void RegisterManagedClass(eMissionItemState*)
{
    Managed::ClassBuilder<eMissionItemState>(kGameAssemblyFileName, "", "eMissionItemState").Done();
}

// ---- cMissionItem

void cMissionItem::SetName(Managed::StringObject* text)
{
    if (NameText)
        NameText->set_text(text);
}

void cMissionItem::SetGroup(int group)
{
    m_iGroup = group;
    Refresh();
}

void cMissionItem::SetDescription(Managed::StringObject* text)
{
    if (!DescriptionText)
        return;
    m_OriginalDescription = text;
    UpdateDescription();
}

void cMissionItem::UpdateDescription()
{
    cMissionManager* manager = cMissionManager::GetInstance();
    if (m_iMissionID == -1 || manager == nullptr || !DescriptionText)
        return;
    cMission* mission = manager->GetMissionFromID(m_iMissionID);
    if (mission == nullptr)
        return;
    std::string text = KestroKit::Internal::ToUTF8(m_OriginalDescription);
    ReplaceAllInMissionText(text, "[RemainingCount]", Managed::FormatInt32(mission->GetRemainingCount()));
    ReplaceAllInMissionText(text, "[CurrentCount]", Managed::FormatInt32(mission->GetCurrentCount()));
    DescriptionText->set_text(Managed::StringNew(text.c_str()));
}

void cMissionItem::SetState(eMissionItemState state)
{
    const bool active = state == MISSIONITEM_STATE_ACTIVE;
    ShowMissionObject(Incomplete, active);
    ShowMissionObject(Complete, !active);
    ShowMissionComponentObject(NameText);
    ShowMissionComponentObject(DescriptionText);
    UpdateDescription();
    m_State = state;
}

void cMissionItem::BuyMissionUnlock()
{
    if (m_State != MISSIONITEM_STATE_ACTIVE)
        return;
    SetState(MISSIONITEM_STATE_COMPLETE);
    if (cMissionManager* manager = cMissionManager::GetInstance())
        manager->ForceCompleteMission(m_iMissionID, GetItemCostAsDouble(m_KestroItemID));
}

void cMissionItem::RefreshSlot()
{
    if (!MissionScreenAlive(m_MissionScreen) || m_iGroup <= 0)
        return;
    m_KestroItemID = Managed::StringNew(MissionSkipItemId(m_iGroup).c_str());
    if (MissionSkipExists(m_iGroup))
        m_MissionScreen->CheckKestroID(m_iGroup);
    else if (m_MissionScreen->m_HighestWorkingKestroID != -1)
        m_KestroItemID = Managed::StringNew(MissionSkipItemId(m_MissionScreen->m_HighestWorkingKestroID).c_str());
    else
    {
        int group = m_iGroup - 1;
        while (group >= 1 && !MissionSkipExists(group))
            --group;
        // No skip item at all: the cell keeps what it showed.
        if (group < 1)
            return;
        m_KestroItemID = Managed::StringNew(MissionSkipItemId(group).c_str());
    }
    cStoreItem::RefreshSlot();
}

void cMissionItem::OnPurchaseSuccessSlot()
{
    cStoreItem::OnPurchaseSuccessSlot();
    BuyMissionUnlock();
}

void cMissionItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMissionItem>(kGameAssemblyFileName, "", "cMissionItem", ClassOf<cStoreItem>())
        .Field("Incomplete", &cMissionItem::Incomplete)
        .Field("Complete", &cMissionItem::Complete)
        .Field("NameText", &cMissionItem::NameText)
        .Field("DescriptionText", &cMissionItem::DescriptionText)
        .Field("m_MissionScreen", &cMissionItem::m_MissionScreen)
        .Field("m_OriginalDescription", &cMissionItem::m_OriginalDescription, kFieldPrivate | kFieldNotSerialized)
        .Field("m_iMissionID", &cMissionItem::m_iMissionID, kFieldPrivate | kFieldNotSerialized)
        .Field("m_iGroup", &cMissionItem::m_iGroup, kFieldPrivate | kFieldNotSerialized)
        .Field("m_State", &cMissionItem::m_State, kFieldPrivate | kFieldNotSerialized)
        .Method<&cMissionItem::SetMissionID>("SetMissionID")
        .Method<&cMissionItem::SetName>("SetName")
        .Method<&cMissionItem::SetGroup>("SetGroup")
        .Method<&cMissionItem::SetDescription>("SetDescription")
        .Method<&cMissionItem::UpdateDescription>("UpdateDescription")
        .Method<&cMissionItem::SetState>("SetState")
        .Method<&cMissionItem::BuyMissionUnlock>("BuyMissionUnlock")
        .Method<&cMissionItem::RefreshSlot>("Refresh", kMethodPublic | kMethodVirtual)
        .Method<&cMissionItem::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kMethodPublic | kMethodVirtual)
        .Done();
}

// ---- cMissionScreen

void cMissionScreen::Start()
{
    cMissionManager::OnMissionsChanged.Add(this, [](Managed::ObjectHeader* target) {
        auto* screen = static_cast<cMissionScreen*>(target);
        // The event has no removal: a destroyed screen stays subscribed and ignores it.
        if (MissionScreenAlive(screen))
            screen->Refresh();
    });
    Refresh();
    NoMoreMissions(m_bOutOfMissions);
}

void cMissionScreen::OnEnable()
{
    Refresh();
    if (cMissionManager* manager = cMissionManager::GetInstance())
        manager->m_bMissionScreenActive = true;
}

void cMissionScreen::OnDisable()
{
    Refresh();
    if (cMissionManager* manager = cMissionManager::GetInstance())
    {
        manager->CollectCompletedSetMissions();
        manager->m_bMissionScreenActive = false;
    }
}

void cMissionScreen::Update()
{
    if (!m_ProgressSliderBar)
        return;
    const float value = m_ProgressSliderBar->get_value();
    const float target = static_cast<float>(m_TargetProgressBar);
    if (value < target)
        m_ProgressSliderBar->set_value(value + 1.0f);
    else if (value > target)
        m_ProgressSliderBar->set_value(target);
    // A full bar collects the set while the screen is open.
    if (m_ProgressSliderBar->get_value() >= 100.0f)
    {
        Refresh();
        if (cMissionManager* manager = cMissionManager::GetInstance())
            manager->CollectCompletedSetMissions();
    }
}

void cMissionScreen::Refresh()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    cMissionManager* manager = cMissionManager::GetInstance();
    if (store != nullptr && manager != nullptr && store->HasKestroBeenInitialised() && !store->IsWaitingForKestroSync())
    {
        manager->CheckGadgetMissions();
        manager->CheckCharacterPurchaseMissions();
    }
    RefreshItems();
    UpdateMultiplierInfoBox();
    NoMoreMissions(m_bOutOfMissions);
}

void cMissionScreen::RefreshItems()
{
    bool anyMission = false;
    const int items = m_MissionItems != nullptr ? m_MissionItems->m_Length : 0;
    for (int slot = 0; slot < cMissionManager::MAX_ACTIVE_MISSIONS; ++slot)
    {
        cMissionManager* manager = cMissionManager::GetInstance();
        cMissionItem* item = slot < items ? (*m_MissionItems)[slot] : nullptr;
        if (manager == nullptr || !MissionScreenAlive(item))
            break;
        cMission* mission = manager->GetActiveMission(slot);
        if (mission == nullptr)
        {
            item->SetState(MISSIONITEM_STATE_INACTIVE);
            continue;
        }
        anyMission = true;
        const eMissionItemState state = !mission->IsComplete()          ? MISSIONITEM_STATE_ACTIVE
                                        : !mission->IsRewardCollected() ? MISSIONITEM_STATE_COMPLETE
                                                                        : MISSIONITEM_STATE_INACTIVE;
        item->SetState(state);
        item->m_iMissionID = mission->GetID();
        item->m_iGroup = mission->GetGroup();
        item->Refresh();
        item->SetName(mission->GetName());
        item->SetDescription(mission->GetDescription());
    }
    m_bOutOfMissions = !anyMission;
}

void cMissionScreen::UpdateMultiplierInfoBox()
{
    cMissionManager* manager = cMissionManager::GetInstance();
    if (manager == nullptr)
        return;
    const float percentage = manager->GetPercentageOfActiveMissionsComplete();
    if (m_PercentageComplete)
        m_PercentageComplete->set_text(Managed::StringNew((Managed::FormatSingle(percentage) + "% Complete").c_str()));
    m_TargetProgressBar = static_cast<int32_t>(percentage);
    cSaveDataComponent_Player* player = cSaveDataComponent_Player::GetInstance();
    cSaveDataPlayer* record = player != nullptr ? player->GetSaveData() : nullptr;
    if (m_NextMultiplierText && record != nullptr)
    {
        const float next = record->GetScoreMultiplier(false) + manager->m_ScoreMultiplierIncrease;
        m_NextMultiplierText->set_text(Managed::StringNew(("x" + Managed::FormatSingle(next)).c_str()));
    }
}

void cMissionScreen::NoMoreMissions(bool out)
{
    ShowMissionObject(m_ItemsObj, !out);
    ShowMissionObject(m_NoMoreMissionsObj, out);
}

void cMissionScreen::CheckKestroID(int group)
{
    if (group > m_HighestWorkingKestroID)
        m_HighestWorkingKestroID = group;
}

void cMissionScreen::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMissionScreen>(kGameAssemblyFileName, "", "cMissionScreen", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_MissionItems", &cMissionScreen::m_MissionItems)
        .Field("m_PercentageComplete", &cMissionScreen::m_PercentageComplete)
        .Field("m_NextMultiplierText", &cMissionScreen::m_NextMultiplierText)
        .Field("m_ProgressSliderBar", &cMissionScreen::m_ProgressSliderBar)
        .Field("m_ItemsObj", &cMissionScreen::m_ItemsObj)
        .Field("m_NoMoreMissionsObj", &cMissionScreen::m_NoMoreMissionsObj)
        .Field("m_HighestWorkingKestroID", &cMissionScreen::m_HighestWorkingKestroID, kFieldPrivate | kFieldNotSerialized)
        .Field("m_TargetProgressBar", &cMissionScreen::m_TargetProgressBar, kFieldPrivate | kFieldNotSerialized)
        .Field("m_bOutOfMissions", &cMissionScreen::m_bOutOfMissions, kFieldPrivate | kFieldNotSerialized)
        .Method<&cMissionScreen::Start>("Start", kMethodPrivate)
        .Method<&cMissionScreen::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&cMissionScreen::OnDisable>("OnDisable", kMethodPrivate)
        .Method<&cMissionScreen::Update>("Update", kMethodPrivate)
        .Method<&cMissionScreen::Refresh>("Refresh")
        .Method<&cMissionScreen::RefreshItems>("RefreshItems")
        .Method<&cMissionScreen::UpdateMultiplierInfoBox>("UpdateMultiplierInfoBox")
        .Method<&cMissionScreen::NoMoreMissions>("NoMoreMissions")
        .Method<&cMissionScreen::CheckKestroID>("CheckKestroID")
        .Done();
}

// ---- cMissionTopBar

void cMissionTopBar::Update()
{
    cMissionManager* manager = cMissionManager::GetInstance();
    if (!m_Slider || manager == nullptr)
        return;
    const float percentage = manager->GetPercentageOfActiveMissionsComplete();
    const float value = m_Slider->get_value();
    if (percentage > value)
        m_Slider->set_value(value + 1.0f);
    else if (percentage < value)
        m_Slider->set_value(percentage);
}

void cMissionTopBar::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMissionTopBar>(kGameAssemblyFileName, "", "cMissionTopBar", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Slider", &cMissionTopBar::m_Slider)
        .Method<&cMissionTopBar::Update>("Update", kMethodPrivate)
        .Done();
}

// ---- cMissionSuggestedItem

void cMissionSuggestedItem::ChangeMissionID(int id)
{
    m_iMissionID = id;
    cMissionManager* manager = cMissionManager::GetInstance();
    cMission* mission = manager != nullptr ? manager->GetMissionFromID(id) : nullptr;
    if (mission == nullptr)
        return;
    m_KestroItemID = Managed::StringNew(MissionSkipItemId(mission->GetGroup()).c_str());
    Refresh();
}

void cMissionSuggestedItem::OnPurchaseSuccessSlot()
{
    cStoreItem::OnPurchaseSuccessSlot();
    if (cMissionManager* manager = cMissionManager::GetInstance())
        manager->ForceCompleteMission(m_iMissionID, 0.0);
    if (MissionScreenAlive(m_SuggestedMissionController))
        m_SuggestedMissionController->SuccessfulPurchase();
}

void cMissionSuggestedItem::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cMissionSuggestedItem>(kGameAssemblyFileName, "", "cMissionSuggestedItem", ClassOf<cStoreItem>())
        .Field("m_iMissionID", &cMissionSuggestedItem::m_iMissionID, kFieldPrivate | kFieldNotSerialized)
        .Field("m_SuggestedMissionController", &cMissionSuggestedItem::m_SuggestedMissionController)
        .Method<&cMissionSuggestedItem::ChangeMissionID>("ChangeMissionID")
        .Method<&cMissionSuggestedItem::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kMethodPublic | kMethodVirtual)
        .Done();
}
