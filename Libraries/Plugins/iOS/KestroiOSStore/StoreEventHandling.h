#pragma once
// The native store notifications, posted synchronously on the default notification centre with
// the class as sender (StoreEventHandling::sender()) and a user info that is a `const
// Json::Value*` object (numbers as 32-bit integers); observers run inside the post.

#include "Platform/Foundation/NotificationCenter.h"

#include <optional>
#include <string>

namespace StoreNotification
{
inline constexpr const char* kChangedCurrencyBalance = "ChangedCurrencyBalance";
inline constexpr const char* kChangedGoodBalance = "ChangedGoodBalance";
inline constexpr const char* kVirtualGoodEquipped = "VirtualGoodEquipped";
inline constexpr const char* kVirtualGoodUnequipped = "VirtualGoodUNEQUIPPED";
inline constexpr const char* kVirtualGoodUpgrade = "VirtualGoodUpgrade";
inline constexpr const char* kItemPurchased = "ItemPurchased";
inline constexpr const char* kItemPurchaseProcessStarted = "ItemPurchaseProcessStarted";
inline constexpr const char* kUnexpectedErrorInStore = "UnexpectedErrorInStore";
inline constexpr const char* kKestroStoreInitialized = "KestroStoreInitialized";

// User-info keys.
inline constexpr const char* kVirtualCurrency = "VirtualCurrency";
inline constexpr const char* kVirtualGood = "VirtualGood";
inline constexpr const char* kBalance = "balance";
inline constexpr const char* kAmountAdded = "amountAdded";
inline constexpr const char* kEquippableVG = "EquippableVG";
inline constexpr const char* kUpgradeVG = "UpgradeVG";
inline constexpr const char* kPurchasableVirtualItemId = "PurchasableVirtualItemId";
inline constexpr const char* kDeveloperPayload = "DeveloperPayload";
inline constexpr const char* kErrorCode = "error_code";
} // namespace StoreNotification

class StoreEventHandling
{
public:
    // The sender of every notification posted here.
    static const void* sender();

    // Registers the callback for all nine names, from any sender, in this order:
    // ChangedCurrencyBalance, ChangedGoodBalance, VirtualGoodEquipped, VirtualGoodUNEQUIPPED,
    // VirtualGoodUpgrade, ItemPurchased, ItemPurchaseProcessStarted, UnexpectedErrorInStore,
    // KestroStoreInitialized.
    static void observeAllEventsWithObserverWithSelector(const void* observer, Foundation::NotificationCallback selector);

    static void postChangedBalanceForCurrencyWithAmount(int balance, const std::string& currencyItemId, int amountAdded);
    static void postChangedBalanceForGoodWithAmount(int balance, const std::string& goodItemId, int amountAdded);
    static void postGoodEquipped(const std::string& goodItemId);
    static void postGoodUnEquipped(const std::string& goodItemId);
    // Without an upgrade the user info holds "VirtualGood" only.
    static void postGoodUpgradeWithGoodUpgrade(const std::string& goodItemId, const std::optional<std::string>& upgradeItemId);
    static void postItemPurchaseStarted(const std::string& itemId);
    // No payload posts "DeveloperPayload" as "".
    static void postItemPurchasedWithPayload(const std::string& itemId, const std::optional<std::string>& payload);
    static void postKestroStoreInitialized();
};
