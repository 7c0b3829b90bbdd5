#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInventory.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/UpgradeChainWalk.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Platform/Foundation/Exception.h"

#include <json/value.h>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace KestroNative
{
namespace
{
const char kInventoryTag[] = "KESTRO StoreInventory";
const char kInvalidArgumentException[] = "InvalidArgumentException";
const char kBalance[] = "balance";
const char kEquipped[] = "equipped";
const char kCurrentUpgrade[] = "currentUpgrade";
const char kNoUpgrade[] = "none";

void InventoryDebug(const std::string& message)
{
    KestroUtils::LogDebugWithMessage(kInventoryTag, message);
}

void InventoryError(const std::string& message)
{
    KestroUtils::LogErrorWithMessage(kInventoryTag, message);
}

VirtualGoodStorage& InventoryGoodStorage()
{
    return StorageManager::getInstance().virtualGoodStorage();
}

// The registry's item; an absent id is not registered either.
std::shared_ptr<VirtualItem> InventoryLookUp(const std::optional<std::string>& itemId)
{
    if (!itemId)
        throw VirtualItemNotFoundException("itemId", KestroValues::TextOrNull(itemId));
    return StoreInfo::getInstance().virtualItemWithId(*itemId);
}

// The item as the kind an operation needs; another kind is the caller's error.
template <typename Kind> Kind& As(const std::shared_ptr<VirtualItem>& item, const char* kind)
{
    auto* found = dynamic_cast<Kind*>(item.get());
    if (found == nullptr)
        throw Foundation::Exception(kInvalidArgumentException,
                                    "The item " + item->itemId() + " is not a " + kind + ".");
    return *found;
}

// Deletes the item entries; false when the store did not take one of the deletions.
bool DeleteItemEntries()
{
    bool deleted = true;
    for (const std::string& key : KeyValueStorage::getEncryptedKeys())
        if (key.find("currency.") != std::string::npos || key.find("good.") != std::string::npos)
            deleted = KeyValueStorage::deleteValueForKey(key) && deleted;
    return deleted;
}

// A numeric text as the storages read balance texts: blanks, an optional sign and digits only.
bool IsNumericText(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string::npos)
        return false;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > digits && i == text.size();
}

int32_t BalanceOfState(const Json::Value& balance)
{
    return balance.isString() ? KestroValues::IntValueOfText(balance.asString())
                              : KestroValues::IntValueOfJson(balance);
}

// A JSON boolean, a number not 0, or the text "true" or "1".
bool TruthOfState(const Json::Value& value)
{
    if (value.isBool())
        return value.asBool();
    if (value.isNumeric())
        return value.asDouble() != 0.0;
    if (value.isString())
        return value.asString() == "true" || value.asString() == "1";
    return false;
}

// What makes the document unusable, none when every entry can be applied.
std::optional<std::string> StateDocumentFault(const Json::Value& document)
{
    if (!document.isObject())
        return std::string("the state document is not an object");
    for (const std::string& itemId : document.getMemberNames())
    {
        const Json::Value& state = document[itemId];
        if (!state.isObject())
            return "the state of " + itemId + " is not an object";
        if (state.isMember(kBalance))
        {
            const Json::Value& balance = state[kBalance];
            if (!balance.isIntegral() && !(balance.isString() && IsNumericText(balance.asString())))
                return "the balance of " + itemId + " is not an integer";
        }
        if (state.isMember(kCurrentUpgrade) && !state[kCurrentUpgrade].isString())
            return "the current upgrade of " + itemId + " is not a text";
    }
    return std::nullopt;
}

// The snapshot's entries stored again, without notifications or rules.
void WriteBackState(const Json::Value& snapshot)
{
    DeleteItemEntries();
    StorageManager& storages = StorageManager::getInstance();
    for (const std::string& itemId : snapshot.getMemberNames())
    {
        const Json::Value& state = snapshot[itemId];
        const std::shared_ptr<VirtualItem> item = StoreInfo::getInstance().virtualItemWithId(itemId);
        if (VirtualItemStorage* storage = storages.virtualItemStorage(item.get()))
            storage->setBalanceToItemWithEvent(state[kBalance].asInt(), itemId, false);
        if (state[kEquipped].asBool())
            storages.virtualGoodStorage().privEquipGoodWithEquipValueWithEvent(itemId, true, false);
        if (state.isMember(kCurrentUpgrade) && state[kCurrentUpgrade].asString() != kNoUpgrade)
            storages.virtualGoodStorage().assignCurrentUpgradeToGoodWithEvent(
                state[kCurrentUpgrade].asString(), itemId, false);
    }
}

void ApplyItemState(const std::string& itemId, const Json::Value& state)
{
    std::shared_ptr<VirtualItem> item;
    try
    {
        item = StoreInfo::getInstance().virtualItemWithId(itemId);
    }
    catch (const std::exception&)
    {
        InventoryError("The given itemId " + itemId + " was not found. Can't force it.");
        return;
    }
    if (state.isMember(kBalance))
    {
        item->resetBalanceWithEvent(BalanceOfState(state[kBalance]), false);
        InventoryDebug("finished balance sync for itemId: " + itemId);
    }
    if (state.isMember(kEquipped))
    {
        try
        {
            EquippableVG& good = As<EquippableVG>(item, "EquippableVG");
            if (TruthOfState(state[kEquipped]))
                good.equipWithEvent(false);
            else
                good.unequipWithEvent(false);
            InventoryDebug("finished equip balance sync for itemId: " + itemId);
        }
        catch (const std::exception&)
        {
            InventoryError("tried to equip a non-equippable item: " + itemId);
        }
    }
    const Json::Value& upgradeId = state[kCurrentUpgrade];
    if (upgradeId.isString() && !upgradeId.asString().empty())
    {
        // "none" names no item and ends here
        try
        {
            StoreInfo::getInstance().virtualItemWithId(upgradeId.asString())->giveAmountWithEvent(1, false);
            InventoryDebug("finished upgrade balance sync for itemId: " + upgradeId.asString());
        }
        catch (const std::exception&)
        {
            InventoryDebug(
                "The given upgradeId was of a non UpgradeVG VirtualItem. Can't force it. itemId: " +
                upgradeId.asString());
        }
    }
}
} // namespace

int32_t StoreInventory::getItemBalance(const std::string& itemId)
{
    const std::shared_ptr<VirtualItem> item = StoreInfo::getInstance().virtualItemWithId(itemId);
    VirtualItemStorage* storage = StorageManager::getInstance().virtualItemStorage(item.get());
    if (storage == nullptr)
        throw Foundation::Exception(kInvalidArgumentException, "The item " + itemId + " has no balance.");
    return storage->balanceForItem(item->itemId());
}

void StoreInventory::giveAmountOfItem(int32_t amount, const std::string& itemId)
{
    StoreInfo::getInstance().virtualItemWithId(itemId)->giveAmount(amount);
}

void StoreInventory::takeAmountOfItem(int32_t amount, const std::string& itemId)
{
    StoreInfo::getInstance().virtualItemWithId(itemId)->takeAmount(amount);
}

void StoreInventory::buyItemWithItemIdAndPayload(const std::string& itemId, const std::string& payload)
{
    As<PurchasableVirtualItem>(StoreInfo::getInstance().virtualItemWithId(itemId), "PurchasableVirtualItem")
        .buyWithPayload(payload);
}

void StoreInventory::equipVirtualGoodWithItemId(const std::string& itemId)
{
    As<EquippableVG>(StoreInfo::getInstance().virtualItemWithId(itemId), "EquippableVG").equip();
}

void StoreInventory::unEquipVirtualGoodWithItemId(const std::string& itemId)
{
    As<EquippableVG>(StoreInfo::getInstance().virtualItemWithId(itemId), "EquippableVG").unequip();
}

bool StoreInventory::isVirtualGoodWithItemIdEquipped(const std::string& itemId)
{
    return InventoryGoodStorage().isGoodEquipped(itemId);
}

int32_t StoreInventory::goodUpgradeLevel(const std::string& goodItemId)
{
    const std::optional<std::string> currentId = InventoryGoodStorage().currentUpgradeOf(goodItemId);
    if (KestroUtils::isEmpty(currentId))
        return 0;
    std::shared_ptr<UpgradeVG> upgrade = StoreInfo::getInstance().firstUpgradeForGoodWithItemId(goodItemId);
    int32_t level = 1;
    UpgradeChainWalk walk(goodItemId);
    if (upgrade)
        walk.Reach(upgrade->itemId());
    // a chain that ends before the current upgrade (or loops before it) raises at the missing next id
    while (!upgrade || upgrade->itemId() != *currentId)
    {
        std::optional<std::string> nextId = upgrade ? upgrade->nextGoodItemId() : std::nullopt;
        if (nextId && !walk.Reach(*nextId))
            nextId.reset();
        const std::shared_ptr<VirtualItem> next = InventoryLookUp(nextId);
        As<UpgradeVG>(next, "UpgradeVG");
        upgrade = std::static_pointer_cast<UpgradeVG>(next);
        ++level;
    }
    return level;
}

std::string StoreInventory::goodCurrentUpgrade(const std::string& goodItemId)
{
    return InventoryGoodStorage().currentUpgradeOf(goodItemId).value_or(std::string());
}

void StoreInventory::upgradeVirtualGood(const std::string& goodItemId)
{
    const std::optional<std::string> currentId = InventoryGoodStorage().currentUpgradeOf(goodItemId);
    std::shared_ptr<VirtualItem> current;
    try
    {
        current = InventoryLookUp(currentId);
    }
    catch (const VirtualItemNotFoundException&)
    {
        InventoryDebug("This is BAD! Can't find the current upgrade (" + KestroValues::TextOrNull(currentId) +
                       ") of: " + goodItemId);
    }
    if (current)
    {
        const std::optional<std::string>& nextId = As<UpgradeVG>(current, "UpgradeVG").nextGoodItemId();
        // at the last level nothing happens
        if (!KestroUtils::isEmpty(nextId))
            As<PurchasableVirtualItem>(InventoryLookUp(nextId), "PurchasableVirtualItem").buyWithPayload("");
        return;
    }
    if (const std::shared_ptr<UpgradeVG> first =
            StoreInfo::getInstance().firstUpgradeForGoodWithItemId(goodItemId))
        first->buyWithPayload("");
}

void StoreInventory::forceUpgrade(const std::string& upgradeItemId)
{
    const std::shared_ptr<VirtualItem> item = StoreInfo::getInstance().virtualItemWithId(upgradeItemId);
    try
    {
        item->giveAmount(1);
    }
    catch (const std::exception&)
    {
        InventoryError("The given itemId was of a non UpgradeVG VirtualItem. Can't force it.");
    }
}

void StoreInventory::removeUpgrades(const std::string& goodItemId)
{
    VirtualGoodStorage& storage = InventoryGoodStorage();
    if (const std::vector<std::shared_ptr<UpgradeVG>>* upgrades =
            StoreInfo::getInstance().upgradesForGoodWithItemId(goodItemId))
    {
        // a copy: removing posts, and an observer may change the registry
        const std::vector<std::shared_ptr<UpgradeVG>> levels = *upgrades;
        for (const std::shared_ptr<UpgradeVG>& upgrade : levels)
            storage.removeAmountFromItemWithEvent(1, upgrade->itemId(), true);
    }
    storage.removeUpgradesFrom(goodItemId);
}

Json::Value StoreInventory::allItemsBalances()
{
    const StoreInfo& info = StoreInfo::getInstance();
    StorageManager& storages = StorageManager::getInstance();
    Json::Value document(Json::objectValue);
    for (const std::shared_ptr<VirtualCurrency>& currency : info.virtualCurrencies())
    {
        Json::Value state(Json::objectValue);
        state[kBalance] = Json::Int(storages.virtualCurrencyStorage().balanceForItem(currency->itemId()));
        document[currency->itemId()] = state;
    }
    VirtualGoodStorage& goods = storages.virtualGoodStorage();
    for (const std::shared_ptr<VirtualGood>& good : info.virtualGoods())
    {
        Json::Value state(Json::objectValue);
        state[kBalance] = Json::Int(goods.balanceForItem(good->itemId()));
        if (dynamic_cast<const EquippableVG*>(good.get()) != nullptr)
            state[kEquipped] = goods.isGoodEquipped(good->itemId());
        if (info.goodHasUpgrades(good->itemId()))
            state[kCurrentUpgrade] = goods.currentUpgradeOf(good->itemId()).value_or(kNoUpgrade);
        document[good->itemId()] = state;
    }
    return document;
}

bool StoreInventory::resetAllItemsBalances(const Json::Value& document)
{
    if (document.isNull())
        return false;
    // a cloud document that cannot be applied whole must not wipe the inventory first
    if (const std::optional<std::string> fault = StateDocumentFault(document))
    {
        InventoryDebug("Unknown error has occurred while resetting item balances " + *fault);
        return false;
    }
    Json::Value snapshot;
    try
    {
        snapshot = allItemsBalances();
    }
    catch (const std::exception& exception)
    {
        InventoryDebug(std::string("Unknown error has occurred while resetting item balances ") +
                       exception.what());
        return false;
    }
    InventoryDebug("Resetting balances");
    try
    {
        if (!DeleteItemEntries())
            throw Foundation::Exception(Foundation::kInternalInconsistencyException,
                                        "The current state could not be cleared.");
        InventoryDebug("Current state was cleared");
        for (const std::string& itemId : document.getMemberNames())
            ApplyItemState(itemId, document[itemId]);
    }
    catch (const std::exception& exception)
    {
        InventoryDebug(std::string("Unknown error has occurred while resetting item balances ") +
                       exception.what());
        try
        {
            WriteBackState(snapshot);
        }
        catch (const std::exception&)
        {
            // the store refuses writes: what it kept is all there is
        }
        return false;
    }
    return true;
}

void StoreInventory::clearCurrentState()
{
    DeleteItemEntries();
}
} // namespace KestroNative
