#pragma once
// QVSocial's leaderboard displays. cLeaderboardDisplay shows the players of one leaderboard that
// hold an account of its services as a ranked column (or row) of avatar rows: a pool of rows made
// from a template, a refresh asked of the services when it is shown and polled until none of them
// is busy (the refreshing object up meanwhile), then the sort, fill and own layout, and the two
// log-in prompts placed among the rows. cLeaderboardDisplay_GlobalNative shows the Game Center
// global leaderboard in delivery order, me appended when I am not among the loaded rows.
// RequestRefresh, RefreshLeaderboard and PopulateLeaderboard are virtual slots resolved per
// runtime class. Main thread.

#include "Game/Social/LeaderboardDisplayTypes.h"
#include "Game/Social/eSocialType.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace OrvexEngine
{
struct RectTransform;
}
namespace OrvexEngine::Events
{
struct OrvexEvent;
}
namespace OrvexEngine::UI
{
struct ScrollRect;
}
namespace Managed
{
template <typename T>
struct List;
}
struct cAvatarDisplay;

struct cLeaderboardDisplay : OrvexEngine::MonoBehaviour
{
    eLeaderboardScrollType m_ScrollType = eLeaderboardScrollType::SCROLL_VERTICAL;
    bool m_RefreshOnEnable = true;
    bool m_UpdateFromDatabaseOnRefresh = true;
    // The pool in creation order (each row's game object is its display's).
    Managed::List<cAvatarDisplay*>* m_LeaderboardItems = nullptr;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_AddItemsToObject;          // none: this object
    OrvexEngine::Ref<OrvexEngine::Transform> m_AddItemsToObjectTransform;  // state
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_RectTransform;
    OrvexEngine::Ref<OrvexEngine::UI::ScrollRect> m_ScrollRect;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_ItemTemplate;
    bool m_UseAutoLayout = false;
    float m_ItemHeight = 100.0f;
    float m_ItemWidth = 100.0f;
    float m_FirstItemPos = 0.0f;
    int32_t m_InitialPoolSize = 20;
    eLeaderboardDisplayType m_DisplayType = ALL_TIME_HIGHSCORES;
    Managed::StringObject* m_LeaderboardName = nullptr; // "Main"
    int32_t m_HistoryIndex = 0;
    // Services whose players are listed, in order of preference.
    Managed::Array<eSocialType>* m_SocialTypes = nullptr;
    int32_t m_NumActiveItems = 0;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_RefreshingDisplay;
    bool m_RefreshQueued = false;
    float m_TimeBetweenInitialRefreshRequests = 1.5f;
    float m_InitalRefreshRequestTimer = 0.0f;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_FacebookLoginIncentiveDisplay;
    int32_t m_FacebookLoginIncentivePosition = 1;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_GameCenterLoginIncentiveDisplay;
    int32_t m_GameCenterLoginIncentivePosition = 1;
    int32_t m_RefreshCount = 0;
    bool m_FBLoggedIn = false;
    OrvexEngine::Events::OrvexEvent* m_BeforeEnable = nullptr;
    OrvexEngine::Events::OrvexEvent* m_AfterRefresh = nullptr;
    bool m_bBeforeEnableInvoke = false;

    cLeaderboardDisplay();

    void Awake();
    void OnEnable();
    void Update();
    void OnDisable();

    // The runtime class's operations (slot order).
    void RequestRefresh(bool force);
    void RefreshLeaderboard();
    void PopulateLeaderboard(int numDisplayItemsNeeded);

    Managed::Array<eSocialType>* GetSocialTypes() { return m_SocialTypes; }
    // Taken at the next refresh.
    void SetHistoryIndex(int historyIndex) { m_HistoryIndex = historyIndex; }
    bool IsScrollBox() const { return true; }
    OrvexEngine::Ref<OrvexEngine::GameObject> GetItemParent();
    void SetRectTransform();
    void SetScrollRect();
    void AddNewAvatarItem();
    void ResetLeaderboardItems();
    void PositionLeaderboardItems();
    void ShowRefreshDisplay(bool show);
    void ShowFacebookLoginIncentive(bool show);
    void ShowGameCenterLoginIncentive(bool show);
    void AfterRefresh();
    int GetNumberOfActiveChildren();
    int PoolSize() const;
    cAvatarDisplay* PoolItem(int index) const;

    static void RegisterManagedClass();

protected:
    void RequestRefreshSlot(bool force);
    void RefreshLeaderboardSlot();
    void PopulateLeaderboardSlot(int numDisplayItemsNeeded);
    // Resets the rows, shows the refreshing object, presets the timer when forced and queues.
    void QueueRefresh(bool force);
    void GrowPool(int count);
    // Every row reset; the rows from `shown` on hidden.
    void ResetRowsForFill(int shown);
    // The prompt placed among the parent's children unless I hold an account of the service.
    void ShowLoginIncentive(const OrvexEngine::Ref<OrvexEngine::GameObject>& prompt, int position, eSocialType socialType,
                            bool show);
};

struct cLeaderboardDisplay_GlobalNative : cLeaderboardDisplay
{
    bool m_bNeedToAddMeAtEnd = false; // written by the manager's count
    // My best-ever score on it goes into my global slot before my row shows; "" turns that off.
    Managed::StringObject* m_GetMyHighscoreFromLeaderboardName = nullptr; // "Main"

    cLeaderboardDisplay_GlobalNative();

    static void RegisterManagedClass();

private:
    void RequestRefreshOverride(bool force);
    void RefreshLeaderboardOverride();
    void PopulateLeaderboardOverride(int numDisplayItemsNeeded);
};
