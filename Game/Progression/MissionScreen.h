#pragma once
// The mission screens: cMissionScreen lists the active missions in its three cMissionItems with
// the set's completed share, an animated progress bar and the next multiplier, and collects the
// set itself while it is open (when the bar fills and when it closes); cMissionItem is one
// mission's store cell, whose skip item ("Mission_Skip_007" for group 7) completes the mission
// when bought; cMissionTopBar shows the completed share on a slider; cMissionSuggestedItem is the
// store cell of the suggested mission-skip purchase. Main thread.

#include "Game/StoreFront/StoreItem.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include <cstdint>
#include <string>

struct cMissionScreen;
struct cPopupSuggestedPurchase_Mission;

enum eMissionItemState : int32_t
{
    MISSIONITEM_STATE_ACTIVE = 0,
    MISSIONITEM_STATE_COMPLETE = 1,
    MISSIONITEM_STATE_INACTIVE = 2,
};
void RegisterManagedClass(eMissionItemState*);

struct cMissionItem : cStoreItem
{
    OrvexEngine::Ref<OrvexEngine::GameObject> Incomplete;
    OrvexEngine::Ref<OrvexEngine::GameObject> Complete;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> NameText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> DescriptionText;
    cMissionScreen* m_MissionScreen = nullptr;
    Managed::StringObject* m_OriginalDescription = nullptr;
    int32_t m_iMissionID = -1;
    int32_t m_iGroup = -1;
    int32_t m_State = MISSIONITEM_STATE_INACTIVE; // eMissionItemState

    void SetMissionID(int id) { m_iMissionID = id; }
    void SetName(Managed::StringObject* text);
    void SetGroup(int group);
    void SetDescription(Managed::StringObject* text);
    // The original description with "[RemainingCount]" and "[CurrentCount]" filled in; nothing
    // when the mission is not in a slot.
    void UpdateDescription();
    void SetState(eMissionItemState state);
    // Only while active: complete, then the manager completes the mission as bought.
    void BuyMissionUnlock();

    static void RegisterManagedClass();

protected:
    // The skip item of the group (or the highest group seen to work, or the nearest lower group
    // in the catalogue), then the base redraw; nothing without a screen or a group.
    void RefreshSlot();
    void OnPurchaseSuccessSlot();
};

struct cMissionScreen : OrvexEngine::MonoBehaviour
{
    Managed::Array<cMissionItem*>* m_MissionItems = nullptr;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_PercentageComplete;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_NextMultiplierText;
    OrvexEngine::Ref<OrvexEngine::UI::Slider> m_ProgressSliderBar;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_ItemsObj;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_NoMoreMissionsObj;
    int32_t m_HighestWorkingKestroID = -1;
    int32_t m_TargetProgressBar = 0;
    bool m_bOutOfMissions = false;

    void Start();
    void OnEnable();
    void OnDisable();
    void Update();

    void Refresh();
    void RefreshItems();
    void UpdateMultiplierInfoBox();
    void NoMoreMissions(bool out);
    void CheckKestroID(int group);

    static void RegisterManagedClass();
};

struct cMissionTopBar : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::Slider> m_Slider;

    void Update();

    static void RegisterManagedClass();
};

struct cMissionSuggestedItem : cStoreItem
{
    int32_t m_iMissionID = 0;
    cPopupSuggestedPurchase_Mission* m_SuggestedMissionController = nullptr;

    // Shows the skip item of the mission's group; nothing more when the mission is not in a slot.
    void ChangeMissionID(int id);

    static void RegisterManagedClass();

protected:
    void OnPurchaseSuccessSlot();
};
