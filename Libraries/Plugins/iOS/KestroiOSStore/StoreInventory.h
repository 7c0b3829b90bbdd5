#pragma once
// The native store inventory: class operations by item id over the native registry, the item
// rules and the storages, for the store kit's own components (cloud sync, gifting, rewards). It
// keeps no state. The script side's inventory is a separate class and shares nothing with it.
//
// An id that is not registered raises VirtualItemNotFoundException to the caller, except inside
// resetAllItemsBalances and upgradeVirtualGood. Storage failures raise Foundation::Exception.

#include <cstdint>
#include <string>

namespace Json
{
class Value;
}

namespace KestroNative
{
class StoreInventory
{
public:
    static int32_t getItemBalance(const std::string& itemId);
    // The item's own rules, with notification.
    static void giveAmountOfItem(int32_t amount, const std::string& itemId);
    static void takeAmountOfItem(int32_t amount, const std::string& itemId);
    static void buyItemWithItemIdAndPayload(const std::string& itemId, const std::string& payload);
    // An item that is not equippable raises Foundation::Exception ("InvalidArgumentException").
    static void equipVirtualGoodWithItemId(const std::string& itemId);
    static void unEquipVirtualGoodWithItemId(const std::string& itemId);
    // The storage's flag, without a catalogue lookup.
    static bool isVirtualGoodWithItemIdEquipped(const std::string& itemId);
    // 0 without current upgrade, else its place along the chain from the first level (1).
    static int32_t goodUpgradeLevel(const std::string& goodItemId);
    // "" without current upgrade.
    static std::string goodCurrentUpgrade(const std::string& goodItemId);
    // Buys the level above the current one, or the first level when there is none; nothing at
    // the last level.
    static void upgradeVirtualGood(const std::string& goodItemId);
    // Gives 1 of the item without payment; failures other than an unknown id are logged.
    static void forceUpgrade(const std::string& upgradeItemId);
    static void removeUpgrades(const std::string& goodItemId);

    // The state document: { itemId: { "balance", "equipped" (equippable goods), "currentUpgrade"
    // (goods with upgrades; "none" without one) } }.
    static Json::Value allItemsBalances();
    // Applies a state document (ids in the document's member order) after clearing the current
    // state, without balance and upgrade notifications. A null document answers false. A document
    // that is not an object of objects, or with a "balance" that is no integer or numeric text or
    // a "currentUpgrade" that is no text, is refused before anything changes; a storage failure
    // half-way writes the former state back. Both answer false. Unknown ids are logged and skipped.
    static bool resetAllItemsBalances(const Json::Value& document);
    // Deletes every stored entry whose key contains "currency." or "good."; the rest stays.
    static void clearCurrentState();
};
} // namespace KestroNative
