#pragma once
// StoreInventory: the script side's operations by item id (buy, give, take, equip, upgrade,
// balances and affordability, through the item rules) and the in-memory cache of the inventory (each item's balance, each upgraded good's current upgrade, the equipped goods).
// The cache is rebuilt when the store reports itself initialised and kept up to date by the store
// events; the equipped and upgrade reads always go to the storages. The caches exist (empty)
// from the start, so an early event or balance read works on an empty cache. Main thread.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace KestroKit
{
struct VirtualCurrency;
struct VirtualGood;
struct EquippableVG;
struct UpgradeVG;

// A good's current upgrade in the cache: its level (1 for the first) and the upgrade's item id.
struct LocalUpgrade
{
    int32_t level = 0;
    std::string itemId;
};

struct StoreInventory : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO StoreInventory";

    static inline std::unordered_map<std::string, int32_t> localItemBalances;
    static inline std::unordered_map<std::string, LocalUpgrade> localUpgrades;
    static inline std::unordered_set<std::string> localEquippedGoods;

    // Lookups raise the catalogue's VirtualItemNotFoundException, a wrong kind an invalid cast.
    // The operations go through the item rules; their changes reach the cache by the events.
    static bool CanAfford(const std::string& itemId);
    // The cached balance, else the item's own (not cached).
    static int32_t GetItemBalance(const std::string& itemId);
    static void BuyItem(const std::string& itemId, const std::string& payload = std::string());
    static void GiveItem(const std::string& itemId, int32_t amount);
    static void TakeItem(const std::string& itemId, int32_t amount);
    // NotEnoughGoodsException at balance 0, after the error line.
    static void EquipVirtualGood(const std::string& goodItemId);
    static void UnEquipVirtualGood(const std::string& goodItemId);
    // Buys the next level (the first without a current one); nothing at the last level.
    static void UpgradeGood(const std::string& goodItemId);
    // Takes one of every level, then clears the current upgrade.
    static void RemoveGoodUpgrades(const std::string& goodItemId);

    static bool IsVirtualGoodEquipped(const std::string& goodItemId);
    // 0 without a current upgrade, and for a good the catalogue lists no levels for.
    static int32_t GetGoodUpgradeLevel(const std::string& goodItemId);
    // "" without a current upgrade.
    static std::string GetGoodCurrentUpgrade(const std::string& goodItemId);

    // Rebuilds the three caches from the storages ("Refreshing local inventory"); an exception
    // ends it with what was filled so far.
    static void RefreshLocalInventory();
    static void RefreshOnCurrencyBalanceChanged(VirtualCurrency* virtualCurrency, int32_t balance, int32_t amountAdded);
    static void RefreshOnGoodBalanceChanged(VirtualGood* good, int32_t balance, int32_t amountAdded);
    static void RefreshOnGoodEquipped(EquippableVG* equippable);
    static void RefreshOnGoodUnEquipped(EquippableVG* equippable);
    // A null upgrade drops the good's entry; otherwise its level is read from the storage now.
    static void RefreshOnGoodUpgrade(VirtualGood* vg, UpgradeVG* uvg);
    static void UpdateLocalBalance(const std::string& itemId, int32_t balance);

    // Tests: empty caches, as in a new process.
    static void ResetForTesting();

    static void RegisterManagedClass();

private:
    static bool CanAffordManaged(Managed::StringObject* itemId);
    static int32_t GetItemBalanceManaged(Managed::StringObject* itemId);
    static void BuyItemManaged(Managed::StringObject* itemId, Managed::StringObject* payload);
    static void BuyItemWithoutPayload(Managed::StringObject* itemId);
    static void GiveItemManaged(Managed::StringObject* itemId, int32_t amount);
    static void TakeItemManaged(Managed::StringObject* itemId, int32_t amount);
    static void EquipVirtualGoodManaged(Managed::StringObject* goodItemId);
    static void UnEquipVirtualGoodManaged(Managed::StringObject* goodItemId);
    static void UpgradeGoodManaged(Managed::StringObject* goodItemId);
    static void RemoveGoodUpgradesManaged(Managed::StringObject* goodItemId);
    static bool IsVirtualGoodEquippedManaged(Managed::StringObject* goodItemId);
    static int32_t GetGoodUpgradeLevelManaged(Managed::StringObject* goodItemId);
    static Managed::StringObject* GetGoodCurrentUpgradeManaged(Managed::StringObject* goodItemId);
    static void UpdateLocalBalanceManaged(Managed::StringObject* itemId, int32_t balance);
};
} // namespace KestroKit
