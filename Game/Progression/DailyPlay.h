#pragma once
// Daily play, switched off in this game: the manager reports itself disabled (the hub never
// schedules the popup and nothing advances the record's day), while the day items and the popup
// exist and work as the scenes wire them. A day's reward is the price of its catalogue item.

#include "Game/StoreFront/StoreItem.h"
#include "Game/UI/PopupBase.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

struct cDailyPlayManager : OrvexEngine::MonoBehaviour
{
    static cDailyPlayManager* m_sInstance;
    static cDailyPlayManager* GetInstance() { return m_sInstance; }

    void Awake();
    void Start();

    bool IsDisabled() const { return true; }
    void ShowDailyPlay() {}
    // The record's day; 0 without the player component.
    int GetDaysCompleted() const;
    int CalculateDaysCompleted() const { return 0; }

    static void RegisterManagedClass();
};

struct cDailyPlayItem : cStoreItem
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Locked;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Unlocked;

    void Init();
    void RefreshCurrencyIcon();
    void SetPrizeVisible(bool shown);
    // The price's amount of its currency, free; a missing item is logged.
    void GiveReward();

    static void RegisterManagedClass();
};

struct cPopupDailyPlay : cPopupBase
{
    Managed::Array<cDailyPlayItem*>* m_Days = nullptr;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_ButtonText;
    int32_t m_CurrentDay = 0;

    // Collects the reached day's reward once ("Continue" afterwards), then closes.
    void OnCollectButtonPressed();

    static void RegisterManagedClass();

protected:
    bool SetupPopupOverride();
    void UpdateContentsOverride();
};
