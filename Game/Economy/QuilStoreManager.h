#pragma once
// cQuilStoreManager (managed "Quillon.cQuilStoreManager"): the one place the game asks for
// balances, prices, names, upgrade levels and equip states. While a cloud sync runs (or its
// post-sync wait is pending) the changes held back for it (m_QueuedOrders) are overlaid on what
// the store kit reports. It feeds the registered store categories their goods, one category per
// frame once the kit is initialised, and hands out the currency icons. The catalogue lookups
// raise the registry's not-found exception for an unknown id; the queries do not catch it.
// Start-up, the store actions and the writers of the sync state and the pending changes come
// with the manager's later parts. Main thread.

#include "Game/StaticEvent.h"
#include "Game/VirtualGoods/Internal/TraceableContainers.h"
#include "Game/Economy/CurrencyIcons.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>
#include <string>
#include <unordered_map>

struct cStoreCategory;

namespace Managed
{
struct DictionaryObject;
}
namespace KestroKit
{
struct VirtualGood;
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

struct cQuilStoreManager : OrvexEngine::MonoBehaviour
{
    static constexpr float m_DelayAfterSyncFinished = 0.75f;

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
    // Keyed by the category's name; the queues hold categories waiting for their first and
    // their second population.
    static inline KestroKit::TracedMap<cStoreCategory*> m_StoreCategories;
    static inline KestroKit::TracedVector<cStoreCategory*> m_PopuplateQueue;
    static inline KestroKit::TracedVector<cStoreCategory*> m_PopulateSecondPassQueue;
    static inline sQueuedOrders* m_QueuedOrders = nullptr;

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
    // Files m_CurrencyIcons by currency id (the start-up's Awake calls it).
    void BuildCurrencyIconLookup();

    void ShowWaitPopup() { OnStartStoreWait.Raise(); }
    void CloseWaitPopup() { OnEndStoreWait.Raise(); }
    // The store front's sync-in-progress popup: "ForceSyncMessage", not silent.
    void ForceSyncMessage();

    // Tests: the statics and events as in a new process.
    static void ResetForTesting();

    static void RegisterManagedClass();

protected:
    Managed::StringObject* GetItemCostSlot(Managed::StringObject* itemId);
    double GetItemCostAsDoubleSlot(Managed::StringObject* itemId);

private:
    // The number of levels of the good's chain; 0 without one.
    int32_t getUpgradeVGMaximumLevel(Managed::StringObject* itemId);
    void PopupulateStore(cStoreCategory* category);
    // The pending level of the good while syncing, else 0.
    int32_t PendingUpgradeLevel(const std::string& goodItemId);
};
} // namespace Quillon
