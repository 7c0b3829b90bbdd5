#pragma once
// How the game hears the store kit. StoreEventHandler (a plain managed class, one instance kept
// in cQuilStoreManager::handler) subscribes in its constructor to the kit's store, sync, profile
// and level events and passes each on: purchases to the store manager's purchase record, upload
// requests to the social player manager, sync waits to the store manager, profile results to the
// Facebook manager, a store error to the player as a native alert. Every singleton it needs is
// looked up per event and skipped when missing, so a missing one stops no other step or listener.
// StoreEventHandler_ConflictResolver installs the sync's conflict resolver its strategy names;
// StoreEventHandler_Reporter counts gems and microfilms spent on purchases in the statistics and
// the missions. Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace Managed
{
template <typename T>
struct List;
}
namespace KestroKit
{
struct EquippableVG;
struct PurchasableVirtualItem;
struct UpgradeVG;
struct VirtualCurrency;
struct VirtualGood;
namespace Highway
{
enum MetaDataSyncErrorCode : int32_t;
enum StateSyncErrorCode : int32_t;
struct StateConflictResolver;
struct StateDocument;
}
namespace Profile
{
struct Provider;
struct UserProfile;
}
namespace LevelUp
{
struct Level;
}
}

namespace Quillon
{
struct StoreEventHandler : Managed::ObjectHeader
{
    // Subscribes every handler below, in this order.
    static StoreEventHandler* New();

    void onItemPurchased(KestroKit::PurchasableVirtualItem* pvi, Managed::StringObject* payload);
    void onGoodEquipped(KestroKit::EquippableVG* good);
    void onGoodUnequipped(KestroKit::EquippableVG* good);
    void onGoodUpgrade(KestroKit::VirtualGood* good, KestroKit::UpgradeVG* currentUpgrade);
    void onItemPurchaseStarted(KestroKit::PurchasableVirtualItem* pvi);
    // "Unexpected Error in Store"; a waiting purchase fails; one alert unless one is showing.
    void onUnexpectedErrorInStore(Managed::StringObject* message);
    void onCurrencyBalanceChanged(KestroKit::VirtualCurrency* virtualCurrency, int32_t balance, int32_t amountAdded);
    void onGoodBalanceChanged(KestroKit::VirtualGood* good, int32_t balance, int32_t amountAdded);
    void onKestroStoreInitialized();
    void onMetaDataSyncStarted();
    void onMetaDataSyncFailed(KestroKit::Highway::MetaDataSyncErrorCode errorCode, Managed::StringObject* message);
    void onMetaDataSyncFinished(Managed::List<Managed::StringObject*>* changedComponents);
    void onStateSyncStarted();
    void onStateSyncFailed(KestroKit::Highway::StateSyncErrorCode errorCode, Managed::StringObject* message);
    void onStateSyncFinished(Managed::List<Managed::StringObject*>* changedComponents,
                             Managed::List<Managed::StringObject*>* failedComponents);
    void onProfileInitComplete();
    void onLoginSuccess(KestroKit::Profile::UserProfile* userProfileJson, Managed::StringObject* payload);
    void onLoginCancelled(KestroKit::Profile::Provider* provider, Managed::StringObject* payload);
    void onLoginFailed(KestroKit::Profile::Provider* provider, Managed::StringObject* message,
                       Managed::StringObject* payload);
    void onLogoutSuccess(KestroKit::Profile::Provider* provider);
    void onLogoutFailed(KestroKit::Profile::Provider* provider, Managed::StringObject* payload);
    void onLevelEnded(KestroKit::LevelUp::Level* level);

    static void RegisterManagedClass();
};

enum eConflictStrategy : int32_t
{
    KESTRO_DEFAULT = 0,
    NO_SYNCING = 1,
    SYNC_ONLY_WHEN_CONNECTED_TO_FB = 2,
    CUSTOM = 3,
};
void RegisterManagedClass(eConflictStrategy*);

struct StoreEventHandler_ConflictResolver : OrvexEngine::MonoBehaviour
{
    eConflictStrategy m_ConflictStrategy = KESTRO_DEFAULT;

    // The keep-current resolver, made on first use.
    static inline KestroKit::Highway::StateConflictResolver* s_NoSyncingResolver = nullptr;

    // Installs the resolver of m_ConflictStrategy; KESTRO_DEFAULT and CUSTOM leave the kit's.
    void RegisterConflictStrategy();
    void NoSyncing();
    void SyncOnlyWhenConnectedToFB();
    void CustomStrategy() {}

    // The plays and balances the rule compares, read as exact integers (clamped to 32 bits); 0
    // where a step of the path is missing or the value is no number.
    static int32_t getTimesPlayed(KestroKit::Highway::StateDocument* state, Managed::StringObject* levelID);
    static int32_t getBalance(KestroKit::Highway::StateDocument* state, Managed::StringObject* currency_name);

    // The resolvers: each answers one of the two documents it was given, never reads stateDiff.
    KestroKit::Highway::StateDocument* ResolveSyncOnlyWhenConnectedToFB(KestroKit::Highway::StateDocument* remoteState,
                                                                         KestroKit::Highway::StateDocument* currentState,
                                                                         KestroKit::Highway::StateDocument* stateDiff);
    static KestroKit::Highway::StateDocument* ResolveKeepCurrent(KestroKit::Highway::StateDocument* remoteState,
                                                                 KestroKit::Highway::StateDocument* currentState,
                                                                 KestroKit::Highway::StateDocument* stateDiff);

    static void ResetForTesting() { s_NoSyncingResolver = nullptr; }
    static void RegisterManagedClass();
};

struct StoreEventHandler_Reporter : OrvexEngine::MonoBehaviour
{
    // Subscribes onItemPurchased to the kit's purchase event (never unsubscribed).
    void Start();
    // Counts the price of a purchase paid in "currency_gems" or "currency_microfilms".
    void onItemPurchased(KestroKit::PurchasableVirtualItem* pvi, Managed::StringObject* payload);

    static void RegisterManagedClass();
};
} // namespace Quillon
