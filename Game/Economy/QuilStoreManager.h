#pragma once
// cQuilStoreManager (managed "Quillon.cQuilStoreManager"): the one place the game asks for
// balances, prices, names, upgrade levels and equip states. While a cloud sync runs (or its
// post-sync wait is pending) the changes held back for it (m_QueuedOrders) are overlaid on what
// the store kit reports. It feeds the registered store categories their goods, one category per
// frame once the kit is initialised, and hands out the currency icons. The catalogue lookups
// raise the registry's not-found exception for an unknown id; the queries do not catch it.
// Every change to the goods is a store action passed through one gate: it runs at once, or while
// syncing it is held (its expected effect written to m_QueuedOrders) and replayed once the last
// sync has ended and m_DelayAfterSyncFinished has passed. The always-have rules and the
// level-progress record of the runs wait for the same moment. Start-up (QuilStoreStartup.cpp):
// the first manager to wake is the instance and files its icons; its Start starts the store kit
// with the game's catalogue and builds the level-progress world. Main thread.

#include "Game/StaticEvent.h"
#include "Game/VirtualGoods/Internal/TraceableContainers.h"
#include "Game/Economy/CurrencyIcons.h"
#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

struct cStoreCategory;

namespace Managed
{
struct DictionaryObject;
}
namespace KestroKit
{
struct Action;
struct VirtualGood;
struct VirtualItem;
}

namespace Quillon
{
enum KestroSyncFlags : int32_t
{
    NONE = 0,
    META_SYNC = 1,
    STATE_SYNC = 2,
};
void RegisterManagedClass(KestroSyncFlags*);

enum eQueuedEquipState : int32_t
{
    EQUIP = 0,
    UNEQUIP = 1,
};
void RegisterManagedClass(eQueuedEquipState*);

// The changes made during the current sync, by item id.
struct sQueuedOrders : Managed::ObjectHeader
{
    std::unordered_map<std::string, int32_t> m_balanceChanges; // summed deltas
    std::unordered_map<std::string, int32_t> m_upgrades;       // highest level queued
    std::unordered_map<std::string, eQueuedEquipState> m_equipping; // last state queued

    void Clear();
    static void RegisterManagedClass();
};

enum ePurchaseState : int32_t
{
    STATE_NONE = 0,
    STATE_START_PURCHASE = 1,
    STATE_WAITING_FOR_COMPLETION = 2,
    STATE_COMPLETED = 3,
    STATE_ERROR = 4,
};
void RegisterManagedClass(ePurchaseState*);

// The purchase callbacks: no arguments, no result.
struct StartPurchaseCallback : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
struct SuccessfulPurchaseCallback : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
struct FailedPurchaseCallback : Managed::DelegateObject
{
    static void RegisterManagedClass();
};

// The one purchase the store front waits on. A null callback is skipped; success and failure
// reset the record after their callback.
struct sPurchaseItem : Managed::ObjectHeader
{
    ePurchaseState m_PurchaseState = STATE_NONE;
    Managed::StringObject* m_ItemID = nullptr; // "" at rest
    bool m_ShowWaitPanel = false;
    StartPurchaseCallback* m_StartCallback = nullptr;
    SuccessfulPurchaseCallback* m_SuccessfulCallback = nullptr;
    FailedPurchaseCallback* m_FailedCallback = nullptr;

    static sPurchaseItem* New();
    void Setup(Managed::StringObject* itemId, ePurchaseState state, bool showWait, StartPurchaseCallback* start,
               SuccessfulPurchaseCallback* success, FailedPurchaseCallback* failed);
    void ResetToDefault();
    void OnPurchaseStarted();
    void OnPurchaseSuccess();
    void OnPurchaseFailed();
    static void RegisterManagedClass();
};

enum eLevelUpAction : int32_t
{
    LEVEL_START = 0,
    LEVEL_PAUSE = 1,
    LEVEL_END = 2,
    LEVEL_END_AND_COMPLETE = 3,
    LEVEL_COMPLETED = 4,
    LEVEL_INC_SCORE = 5,
};
void RegisterManagedClass(eLevelUpAction*);

// A level action held until a state sync has ended.
struct sQueuedLevelUpActions : Managed::ObjectHeader
{
    eLevelUpAction m_Action = LEVEL_START;
    Managed::StringObject* m_LevelID = nullptr;
    Managed::StringObject* m_ScoreType = nullptr; // "" except for LEVEL_INC_SCORE
    int32_t m_IncScore = 0;                       // 0 except for LEVEL_INC_SCORE

    static sQueuedLevelUpActions* New(eLevelUpAction action, Managed::StringObject* levelID);
    static sQueuedLevelUpActions* New(eLevelUpAction action, Managed::StringObject* levelID,
                                      Managed::StringObject* scoreType, int32_t incScore);
    static void RegisterManagedClass();
};

// An always-have rule (a value record, held boxed).
struct sAlwayHaveItemRuleInfo
{
    Managed::StringObject* why = nullptr; // may be null
    bool bEquipWhenGiving = false;
};
void RegisterManagedClass(sAlwayHaveItemRuleInfo*);

// The always-have rules by item id, in the order their ids were first added (a later rule for an
// id takes the earlier one's place), so every run applies them in the same order.
struct sStandingOrders : Managed::ObjectHeader
{
    using Rule = std::pair<std::string, Managed::ObjectHeader*>; // item id, boxed sAlwayHaveItemRuleInfo
    KestroKit::TracedVector<Rule> m_alwaysHaveItem;

    static sStandingOrders* New();
    // Replaces the rule of that id in place, else appends.
    const Rule& Set(const std::string& itemId, Managed::ObjectHeader* rule);
    static void RegisterManagedClass();
};

struct StoreEventHandler;

struct cQuilStoreManager : OrvexEngine::MonoBehaviour
{
    static constexpr float m_DelayAfterSyncFinished = 0.75f;
    static constexpr int32_t m_InitialQueuedLevelUpActions = 2000; // a capacity, not a limit

    Managed::List<cCurrencyIcons*>* m_CurrencyIcons = nullptr;
    Managed::DictionaryObject* m_CurrencyIconLookup = nullptr; // currency id -> boxed index
    Managed::StringObject* m_WaitPopupName = nullptr;
    Managed::StringObject* m_LastAttemptedPurchase = nullptr;
    bool m_KestroInitialised = false;
    KestroSyncFlags m_KestroSyncState = NONE;
    bool m_HaveCompletedAStateSync = false;
    bool m_WaitingAfterSyncFinished = false;
    Managed::List<Managed::DelegateObject*>* m_AfterSyncActions = nullptr;
    bool m_UseKestroProfile = false;

    static inline cQuilStoreManager* m_Instance = nullptr;
    // The kit's event listener, made by the start-up; kept for the life of the process.
    static inline StoreEventHandler* handler = nullptr;
    // Keyed by the category's name; the queues hold categories waiting for their first and
    // their second population.
    static inline KestroKit::TracedMap<cStoreCategory*> m_StoreCategories;
    static inline KestroKit::TracedVector<cStoreCategory*> m_PopuplateQueue;
    static inline KestroKit::TracedVector<cStoreCategory*> m_PopulateSecondPassQueue;
    static inline sQueuedOrders* m_QueuedOrders = nullptr;
    static inline sPurchaseItem* m_PurchaseItem = nullptr;
    static inline sStandingOrders* m_StandingOrders = nullptr;
    static inline Managed::List<sQueuedLevelUpActions*>* m_QueuedLevelUpActions = nullptr;

    // (item id, currency id, cost, shortfall)
    static cStaticEvent<Managed::StringObject*, Managed::StringObject*, int32_t, int32_t> OnCantAffordVirtualItem;
    // (currency id, amount, why)
    static cStaticEvent<Managed::StringObject*, int32_t, Managed::StringObject*> OnGiveCurrencyForFree;
    // (item id, why)
    static cStaticEvent<Managed::StringObject*, Managed::StringObject*> OnGiveItemForFree;
    // (description, silent)
    static cStaticEvent<Managed::StringObject*, bool> OnStoreAccessDuringSync;
    static cStaticEvent<> OnKestroSyncStarted;
    static cStaticEvent<> OnKestroSyncFinished;
    static cStaticEvent<> OnStartStoreWait;
    static cStaticEvent<> OnEndStoreWait;

    cQuilStoreManager();

    static cQuilStoreManager* GetInstance() { return m_Instance; }
    // The pending changes (made on first use, as the static initialiser would).
    static sQueuedOrders* QueuedOrders();
    static sPurchaseItem* PurchaseItem();
    static sStandingOrders* StandingOrders();
    static Managed::List<sQueuedLevelUpActions*>* QueuedLevelUpActions();

    // The first manager to wake (or the first after the instance was destroyed) becomes the
    // instance: it hands its wait popup's name to the store front, reports 2 to the loading
    // progress and files its currency icons. A later one only survives scene loads.
    void Awake();
    // The instance's: SetupStore, then 4 to the loading progress. A later manager's does nothing,
    // so the store is never started twice.
    void Start();

    // Populates at most one waiting category, first-pass ones first, once the kit is initialised.
    void Update();

    bool HasKestroBeenInitialised() { return m_KestroInitialised; }
    bool IsWaitingForKestroSync() { return m_KestroSyncState != NONE || m_WaitingAfterSyncFinished; }
    bool IsWaitingForKestroSyncOrFirstStateSync() { return IsWaitingForKestroSync() || !m_HaveCompletedAStateSync; }
    bool UsingProfileComponent() { return m_UseKestroProfile; }

    // A second registration of a name queues the category again when checkIfExists; without it
    // the map refuses the name (System.ArgumentException) and nothing is queued.
    static void RegisterStoreCategory(cStoreCategory* category, bool checkIfExists);
    static cStoreCategory* GetStoreCategoryObject(Managed::StringObject* category);

    // "" for a null or empty id.
    Managed::StringObject* GetItemName(Managed::StringObject* kestroItemID);
    Managed::StringObject* GetItemDescription(Managed::StringObject* kestroItemID);
    // The runtime class's GetItemCost ("#,##0") and GetItemCostAsDouble; a currency's id fails
    // the cast to a purchasable item.
    Managed::StringObject* GetItemCost(Managed::StringObject* itemId);
    double GetItemCostAsDouble(Managed::StringObject* itemId);
    // A pack's GoodAmount; 0 for an empty id and any other kind of good.
    int32_t GetNumItemsInPack(Managed::StringObject* itemId);
    Managed::StringObject* GetLastPurchaseItemName() { return GetItemName(m_LastAttemptedPurchase); }

    int32_t GetItemBalance(Managed::StringObject* itemId);
    int32_t GetItemBalance(KestroKit::VirtualGood* vg);
    bool CanAffordItem(KestroKit::VirtualGood* vg);
    bool CanAffordItem(Managed::StringObject* currencyId, int32_t amountNeeded);
    int32_t GetVirtualGoodUpgradeLevel(Managed::StringObject* goodItemId);
    // "" when the good has no current upgrade.
    Managed::StringObject* GetVirtualGoodCurrentUpgrade(Managed::StringObject* goodItemId);
    bool IsVirtualGoodFullyUpgraded(Managed::StringObject* goodItemId);
    bool IsEquipped(Managed::StringObject* itemId);

    // Null for an unknown currency and for a size outside the three.
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetCurrencyIcon(Managed::StringObject* currencyName,
                                                              eCurrencyIconSizes iconSize);
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetCurrencyIconSmall(Managed::StringObject* currencyName);
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetCurrencyIconMedium(Managed::StringObject* currencyName);
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetCurrencyIconLarge(Managed::StringObject* currencyName);
    // Files m_CurrencyIcons by currency id, the first entry of an id winning (Awake calls it).
    void BuildCurrencyIconLookup();

    void ShowWaitPopup() { OnStartStoreWait.Raise(); }
    void CloseWaitPopup() { OnEndStoreWait.Raise(); }
    // The store front's sync-in-progress popup: "ForceSyncMessage", not silent.
    void ForceSyncMessage();

    // Store actions. While syncing each raises OnStoreAccessDuringSync (description, silent; only
    // StartPurchaseItem's is not silent), writes its pending effect and is held for the replay;
    // otherwise it runs at once. A catalogue failure reaches the caller (or, for a held action,
    // is logged in the replay).
    void GiveItemForFree(KestroKit::VirtualItem* item, int32_t amount, Managed::StringObject* why);
    // Logs "GiveItemForFree : virtual item '<id>' not found in store" for an unknown id.
    void GiveItemForFree(Managed::StringObject* itemId, int32_t amount, Managed::StringObject* why);
    void GiveItemForFreeIfNotOwned(Managed::StringObject* itemId, Managed::StringObject* why, bool bEquip = false);
    // Gives amount (not the difference) when the kit holds less.
    void GiveAmountForFreeIfHigherThanCurrent(Managed::StringObject* itemId, int32_t amount, Managed::StringObject* why);
    void InvokeIfItemIsOwned(Managed::StringObject* itemId, KestroKit::Action* action);
    void InvokeIfItemIsNotOwned(Managed::StringObject* itemId, KestroKit::Action* action);
    void EquipItem(Managed::StringObject* itemId, bool bReduce = false);
    void UnEquipItem(Managed::StringObject* itemId, bool bReduce = false);
    void TakeItem(KestroKit::VirtualGood* item, int32_t amount = 1, Managed::StringObject* why = nullptr);
    void TakeItem(Managed::StringObject* itemId, int32_t amount = 1, Managed::StringObject* why = nullptr);
    // Levels are always given without payment; forFree only goes into the description.
    void UpgradeVirtualGoodToLevel(Managed::StringObject* itemId, int32_t level, bool forFree,
                                   Managed::StringObject* why);
    void FullyUpgradeVirtualGood(Managed::StringObject* itemId, bool forFree);
    // Completes through the purchase record (ProcessPurchase).
    void StartPurchaseItem(Managed::StringObject* itemId, bool showWait, StartPurchaseCallback* start,
                           SuccessfulPurchaseCallback* success, FailedPurchaseCallback* failed);
    // While syncing: success at once and the real purchase after the sync with callbacks that do
    // nothing. The callbacks must not be null.
    void QuickPurchaseItem(Managed::StringObject* itemId, StartPurchaseCallback* start,
                           SuccessfulPurchaseCallback* success, FailedPurchaseCallback* failed);
    // OnCantAffordVirtualItem with the shortfall against the pending currency balance.
    void HandleCantAffordItem(Managed::StringObject* itemID, Managed::StringObject* currency, int32_t cost);
    // The kit's report of a purchase or upgrade (or of a store error, success false).
    void ProcessPurchase(bool success, Managed::StringObject* itemId);

    // The store event handler's reports: true when a sync starts, false when it ends or fails.
    void SetWaitingForKestroToSyncMeta(bool state);
    void SetWaitingForKestroToSyncState(bool state);

    // Always-have rules: applied when added while ready, when the kit first reports itself
    // initialised and after every sync.
    void AddRule_alwaysHaveItem(Managed::StringObject* itemId, Managed::StringObject* why, bool bEquipWhenGiving);
    void KestroHasBeenInitialised();

    // Level progress against a level of the level-progress kit: applied at once once a state
    // sync has ended and nothing syncs, else queued for the post-sync replay. An unknown level is
    // ignored; a failure is logged ("Unable to find and log <what> of level <id>").
    void LevelUpStartLevel(Managed::StringObject* levelID);
    void LevelUpPauseLevel(Managed::StringObject* levelID);
    void LevelUpEndLevel(Managed::StringObject* levelID, bool completed);
    void LevelUpCompleteLevel(Managed::StringObject* levelID);
    void LevelUpIncScore(Managed::StringObject* levelID, Managed::StringObject* scoreType, int32_t incValue);

    // Tests: the statics and events as in a new process.
    static void ResetForTesting();

    static void RegisterManagedClass();

protected:
    Managed::StringObject* GetItemCostSlot(Managed::StringObject* itemId);
    double GetItemCostAsDoubleSlot(Managed::StringObject* itemId);

private:
    struct sStoreActionClosure;

    // In order: the kit's server layer, cloud sync, the store with the game's catalogue (whose
    // initialised report arrives before the call returns), the profile kit when the scene has
    // its component, and the level-progress world "mainWorld" with "mainLevel".
    void SetupStore();

    void beginStoreAction(Managed::StringObject* description, KestroKit::Action* action,
                          KestroKit::Action* onDelayAction, bool bSilent);
    void GiveCurrencyForFree(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why);
    void queuedState_changeBalance(const std::string& itemId, int32_t amount);
    void queuedState_upgradeVGToLevel(const std::string& itemId, int32_t level);
    void queuedState_equipItem(const std::string& itemId);
    void queuedState_unequipItem(const std::string& itemId);
    void enqueueStateForPurchaseVirtualGood(KestroKit::VirtualGood* vg);
    void purchaseVirtualGood(Managed::StringObject* itemId, bool bSilent);
    void upgradeToLevel(Managed::StringObject* itemId, int32_t level, Managed::StringObject* why);
    void fullyUpgrade(Managed::StringObject* itemId);

    void onKestroSyncStart(KestroSyncFlags syncType);
    void onKestroSyncStop(KestroSyncFlags syncType);
    Managed::Enumerator WaitAfterSyncFinished();
    // The coroutine's face for StartCoroutine by name.
    Managed::ObjectHeader* WaitAfterSyncFinishedByName() { return WaitAfterSyncFinished(); }
    // The step after the wait: pending changes cleared, rules, held actions, level replay, event.
    void finishSync();

    void applyAllRules();
    void applyRule_alwaysHaveItem(const sStandingOrders::Rule& rule);

    void recordLevelAction(eLevelUpAction action, Managed::StringObject* levelID, Managed::StringObject* scoreType,
                           int32_t incScore);
    // One queued entry under the recording's protection: a failure is logged, the replay goes on.
    void replayLevelAction(sQueuedLevelUpActions* entry);
    void LevelUpDoAction(eLevelUpAction action, Managed::StringObject* levelID);
    void LevelUpDoAction(eLevelUpAction action, Managed::StringObject* levelID, Managed::StringObject* scoreType,
                         int32_t incScore);

    // The number of levels of the good's chain; 0 without one.
    int32_t getUpgradeVGMaximumLevel(Managed::StringObject* itemId);
    void PopupulateStore(cStoreCategory* category);
    // The pending level of the good while syncing, else 0.
    int32_t PendingUpgradeLevel(const std::string& goodItemId);
};
} // namespace Quillon
