#pragma once
// The daily challenge's screen on the hub: the five day items (cDailyChallengeItem, one day's
// reward: the price of its catalogue item, a price of 0 being a mystery briefcase), the letters
// display, today's reward, the time left and the top section's open or completed state.
// cDailyChallengeScreenInit starts the screen once the store is ready; the screen then pays the
// reward when the word is completed and queues the toast when a letter is collected. Main thread.

#include "Game/StoreFront/StoreItem.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <cstdint>

struct cDailyChallengeLettersDisplay;

struct cDailyChallengeItem : cStoreItem
{
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Locked;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Unlocked;
    Managed::StringObject* m_CurrencyType; // ""
    int32_t m_RewardAmount = 0;

    cDailyChallengeItem();

    void Init();
    // The price or "Mystery\nBriefcase", and the currency icon on every image under it.
    void RefreshCurrencyIcon();
    // The reward from the catalogue item's price; a missing item is logged and pays a briefcase.
    void SetupReward();
    void SetPrizeVisible(bool shown);
    // A briefcase for an amount below 1, else the amount of the currency, free.
    void GiveReward();

    static void RegisterManagedClass();
};

struct cDailyChallengeScreen : OrvexEngine::MonoBehaviour
{
    // Set in the scene.
    Managed::Array<cDailyChallengeItem*>* m_Days = nullptr;
    OrvexEngine::Ref<cDailyChallengeLettersDisplay> m_LetterDisplay;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TimeRemaining;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_CurrentRewardText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_CompletedChallengeText;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_CurrentRewardIcon;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_LargeGemsSprite;
    OrvexEngine::Ref<OrvexEngine::Sprite> m_LargeMicrofilmsSprite;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Briefcase_Image;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Currency_Image;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_TopSectionActive;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_TopSectionComplete;
    float m_fRefreshTimeText = 1.0f;
    bool m_bHasInit = false;

    // True when the store manager exists, the store kit is initialised and no sync is pending.
    static bool IsStoreReady();

    void InitItems();
    void OnEnable();
    void Update();
    void RefreshItems();
    void SetTopSectionActive(bool active);
    // The handlers of the manager's three events.
    void CollectReward();
    void ShowNotification();

    static void RegisterManagedClass();

private:
    void RefreshTimeTexts();
    cDailyChallengeItem* DayItem(int day) const;
    int DayCount() const { return m_Days != nullptr ? m_Days->m_Length : 0; }
};

struct cDailyChallengeScreenInit : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<cDailyChallengeScreen> m_Screen;
    bool m_bInit = false;

    void Update();

    static void RegisterManagedClass();
};
