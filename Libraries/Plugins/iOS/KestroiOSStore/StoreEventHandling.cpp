/*
 * Turns store events into notifications: each post method fills a fresh JSON object with the ids
 * and numbers of its event, and one helper posts it under the event's name with a fixed sender.
 * That sender lets an observer tell these posts from those made by others under the same names.
 * Registration goes the other way, tying one callback to all the names.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"

#include <json/value.h>

namespace
{
// Only the address of this byte matters: it is unique in the process, and the value is never read.
const char s_StoreEventHandlingClass = 0;

// The user info is passed as a pointer to the caller's local object, so it is gone once the post
// method returns; an observer that needs it later must copy it while it runs.
void PostStoreNotification(const char* name, const Json::Value* userInfo)
{
    Foundation::NotificationCenter::Default().Post(name, StoreEventHandling::sender(), userInfo);
}
} // namespace

const void* StoreEventHandling::sender()
{
    return &s_StoreEventHandlingClass;
}

void StoreEventHandling::observeAllEventsWithObserverWithSelector(const void* observer, Foundation::NotificationCallback selector)
{
    using namespace StoreNotification;
    // UnexpectedErrorInStore is observed here although no method of this class posts it; such a
    // post comes from another sender.
    static const char* const kAllNames[] = {
        kChangedCurrencyBalance, kChangedGoodBalance,         kVirtualGoodEquipped,    kVirtualGoodUnequipped, kVirtualGoodUpgrade,
        kItemPurchased,          kItemPurchaseProcessStarted, kUnexpectedErrorInStore, kKestroStoreInitialized,
    };
    // The null sender leaves the sender open, so posts from the script side reach the callback as
    // well. The filter on sender() is up to the observer.
    for (const char* name : kAllNames)
        Foundation::NotificationCenter::Default().AddObserver(observer, name, nullptr, selector);
}

void StoreEventHandling::postChangedBalanceForCurrencyWithAmount(int balance, const std::string& currencyItemId, int amountAdded)
{
    // With balance 150 after adding 50 to "coins" the object is {"VirtualCurrency": "coins",
    // "balance": 150, "amountAdded": 50}.
    Json::Value userInfo(Json::objectValue);
    userInfo[StoreNotification::kVirtualCurrency] = currencyItemId;
    userInfo[StoreNotification::kBalance] = Json::Int(balance);
    userInfo[StoreNotification::kAmountAdded] = Json::Int(amountAdded);
    PostStoreNotification(StoreNotification::kChangedCurrencyBalance, &userInfo);
}

void StoreEventHandling::postChangedBalanceForGoodWithAmount(int balance, const std::string& goodItemId, int amountAdded)
{
    // Same shape as for a currency, but the id goes under "VirtualGood".
    Json::Value userInfo(Json::objectValue);
    userInfo[StoreNotification::kVirtualGood] = goodItemId;
    userInfo[StoreNotification::kBalance] = Json::Int(balance);
    userInfo[StoreNotification::kAmountAdded] = Json::Int(amountAdded);
    PostStoreNotification(StoreNotification::kChangedGoodBalance, &userInfo);
}

void StoreEventHandling::postGoodEquipped(const std::string& goodItemId)
{
    Json::Value userInfo(Json::objectValue);
    userInfo[StoreNotification::kEquippableVG] = goodItemId;
    PostStoreNotification(StoreNotification::kVirtualGoodEquipped, &userInfo);
}

void StoreEventHandling::postGoodUnEquipped(const std::string& goodItemId)
{
    Json::Value userInfo(Json::objectValue);
    userInfo[StoreNotification::kEquippableVG] = goodItemId;
    PostStoreNotification(StoreNotification::kVirtualGoodUnequipped, &userInfo);
}

void StoreEventHandling::postGoodUpgradeWithGoodUpgrade(const std::string& goodItemId, const std::optional<std::string>& upgradeItemId)
{
    Json::Value userInfo(Json::objectValue);
    userInfo[StoreNotification::kVirtualGood] = goodItemId;
    // The key is left out rather than set to null, so an observer tests for its presence.
    if (upgradeItemId)
        userInfo[StoreNotification::kUpgradeVG] = *upgradeItemId;
    PostStoreNotification(StoreNotification::kVirtualGoodUpgrade, &userInfo);
}

void StoreEventHandling::postItemPurchaseStarted(const std::string& itemId)
{
    Json::Value userInfo(Json::objectValue);
    userInfo[StoreNotification::kPurchasableVirtualItemId] = itemId;
    PostStoreNotification(StoreNotification::kItemPurchaseProcessStarted, &userInfo);
}

void StoreEventHandling::postItemPurchasedWithPayload(const std::string& itemId, const std::optional<std::string>& payload)
{
    Json::Value userInfo(Json::objectValue);
    userInfo[StoreNotification::kPurchasableVirtualItemId] = itemId;
    // Here the key is present in every post, unlike the optional upgrade id above.
    userInfo[StoreNotification::kDeveloperPayload] = payload.value_or(std::string());
    PostStoreNotification(StoreNotification::kItemPurchased, &userInfo);
}

void StoreEventHandling::postKestroStoreInitialized()
{
    // The one event here without user info: observers get null and must not read through it.
    PostStoreNotification(StoreNotification::kKestroStoreInitialized, nullptr);
}
