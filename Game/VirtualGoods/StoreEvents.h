#pragma once
// StoreEvents: the store's event object. The first component to wake names its game object
// "StoreEvents" (the object the native relay's deferred messages address), survives scene loads
// and starts the relay; a later one destroys its own game object. Each event has two receivers of
// one name: the message form (one text), which the native message delivery calls, and the form
// with alsoPush, which script code calls for events that start on the script side: it raises the
// event at once and pushes it to the native observers. A receiver parses the JSON text, looks the
// item up in the catalogue, updates the inventory cache and raises the static event; a bad text
// or unknown item raises to the caller before anything changes. Balances are read as exact
// integers. The static events are multicast delegates that start with one empty handler.
// Main thread.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"

namespace KestroKit
{
struct StoreEventPusher;

// Delegate types with no arguments and no result (no managed namespace).
struct RunLaterDelegate : Managed::DelegateObject
{
    static void RegisterManagedClass();
};
struct Action : Managed::DelegateObject
{
    static void RegisterManagedClass();
};

struct StoreEvents : OrvexEngine::MonoBehaviour
{
    static constexpr const char* TAG = "KESTRO StoreEvents";

    static inline StoreEvents* Instance = nullptr;
    static inline StoreEventPusher* sep = nullptr;

    // (VirtualCurrency, int balance, int amountAdded)
    static inline Managed::DelegateObject* OnCurrencyBalanceChanged = nullptr;
    // (VirtualGood, int balance, int amountAdded)
    static inline Managed::DelegateObject* OnGoodBalanceChanged = nullptr;
    // (EquippableVG)
    static inline Managed::DelegateObject* OnGoodEquipped = nullptr;
    static inline Managed::DelegateObject* OnGoodUnEquipped = nullptr;
    // (VirtualGood, UpgradeVG or null)
    static inline Managed::DelegateObject* OnGoodUpgrade = nullptr;
    // (PurchasableVirtualItem, string payload)
    static inline Managed::DelegateObject* OnItemPurchased = nullptr;
    // (PurchasableVirtualItem)
    static inline Managed::DelegateObject* OnItemPurchaseStarted = nullptr;
    // Action
    static inline Action* OnKestroStoreInitialized = nullptr;
    // (string message)
    static inline Managed::DelegateObject* OnUnexpectedErrorInStore = nullptr;

    void Awake();
    // "Initializing StoreEvents ...", starts the native relay and makes the pusher.
    static void Initialize();
    // Runs the delegate once, 0.1 s of game time later, as a coroutine of this component.
    void RunLater(RunLaterDelegate* runLaterDelegate);

    void onCurrencyBalanceChanged(Managed::StringObject* message);
    void onCurrencyBalanceChanged(Managed::StringObject* message, bool alsoPush);
    void onGoodBalanceChanged(Managed::StringObject* message);
    void onGoodBalanceChanged(Managed::StringObject* message, bool alsoPush);
    void onGoodEquipped(Managed::StringObject* message);
    void onGoodEquipped(Managed::StringObject* message, bool alsoPush);
    void onGoodUnequipped(Managed::StringObject* message);
    void onGoodUnequipped(Managed::StringObject* message, bool alsoPush);
    // "upgradeItemId" missing or "" is no upgrade.
    void onGoodUpgrade(Managed::StringObject* message);
    void onGoodUpgrade(Managed::StringObject* message, bool alsoPush);
    // "payload" missing is "".
    void onItemPurchased(Managed::StringObject* message);
    void onItemPurchased(Managed::StringObject* message, bool alsoPush);
    void onItemPurchaseStarted(Managed::StringObject* message);
    void onItemPurchaseStarted(Managed::StringObject* message, bool alsoPush);
    // The text is not read; rebuilds the inventory cache before the event is raised.
    void onKestroStoreInitialized(Managed::StringObject* message);
    void onKestroStoreInitialized(Managed::StringObject* message, bool alsoPush);
    // The text is handed on unchanged (it need not be JSON).
    void onUnexpectedErrorInStore(Managed::StringObject* message);
    void onUnexpectedErrorInStore(Managed::StringObject* message, bool alsoPush);

    // Tests: no instance, no pusher, every event back to its one empty handler.
    static void ResetForTesting();

    static void RegisterManagedClass();

private:
    Managed::Enumerator RunLaterRoutine(RunLaterDelegate* runLaterDelegate);
    static void EmptyHandler() {}
};
} // namespace KestroKit
