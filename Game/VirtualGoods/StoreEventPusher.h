#pragma once
// StoreEventPusher (managed, no namespace): hands the store events that start on the script side
// to the native side. Each push builds its text (a JSON object, or the message for the two plain
// events) and calls its protected hook; the base hooks drop it, StoreEventPusherIOS calls the
// eventDispatcher_ entry point of the event. Main thread.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace KestroKit
{
struct VirtualCurrency;
struct VirtualGood;
struct EquippableVG;
struct UpgradeVG;
struct PurchasableVirtualItem;

struct StoreEventPusher : Managed::ObjectHeader
{
    void PushEventKestroStoreInitialized();
    void PushEventUnexpectedStoreError(Managed::StringObject* message);
    void PushEventOnCurrencyBalanceChanged(VirtualCurrency* currency, int32_t balance, int32_t amountAdded);
    void PushEventOnGoodBalanceChanged(VirtualGood* good, int32_t balance, int32_t amountAdded);
    void PushEventOnGoodEquipped(EquippableVG* good);
    void PushEventOnGoodUnequipped(EquippableVG* good);
    // No upgrade gives "upgradeItemId" as "".
    void PushEventOnGoodUpgrade(VirtualGood* good, UpgradeVG* upgrade);
    // No payload gives "payload" as "".
    void PushEventOnItemPurchased(PurchasableVirtualItem* item, Managed::StringObject* payload);
    void PushEventOnItemPurchaseStarted(PurchasableVirtualItem* item);

    // The hooks, in slot order; the base drops every push.
    void _pushEventKestroStoreInitialized(Managed::StringObject*) {}
    void _pushEventUnexpectedStoreError(Managed::StringObject*) {}
    void _pushEventCurrencyBalanceChanged(Managed::StringObject*) {}
    void _pushEventGoodBalanceChanged(Managed::StringObject*) {}
    void _pushEventGoodEquipped(Managed::StringObject*) {}
    void _pushEventGoodUnequipped(Managed::StringObject*) {}
    void _pushEventGoodUpgrade(Managed::StringObject*) {}
    void _pushEventItemPurchased(Managed::StringObject*) {}
    void _pushEventItemPurchaseStarted(Managed::StringObject*) {}

    static void RegisterManagedClass();
};

// Managed namespace "Kestro.Store".
struct StoreEventPusherIOS : StoreEventPusher
{
    void _pushEventKestroStoreInitialized(Managed::StringObject* text);
    void _pushEventUnexpectedStoreError(Managed::StringObject* text);
    void _pushEventCurrencyBalanceChanged(Managed::StringObject* text);
    void _pushEventGoodBalanceChanged(Managed::StringObject* text);
    void _pushEventGoodEquipped(Managed::StringObject* text);
    void _pushEventGoodUnequipped(Managed::StringObject* text);
    void _pushEventGoodUpgrade(Managed::StringObject* text);
    void _pushEventItemPurchased(Managed::StringObject* text);
    void _pushEventItemPurchaseStarted(Managed::StringObject* text);

    static void RegisterManagedClass();
};
} // namespace KestroKit
