/*
 * Keeps three facts about a good as text entries in the key-value storage, under keys built from
 * its item id. Balances use the arithmetic of the base class, which calls back into keyBalance for
 * the key and into the post method for the event. Equipping and upgrades use the base's entry
 * helpers directly. Those raise when the storage fails, so a change that was not stored is not
 * announced.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoodStorage.h"

#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"

VirtualGoodStorage::VirtualGoodStorage() : VirtualItemStorage("KESTRO VirtualGoodStorage")
{
}

std::string VirtualGoodStorage::keyGoodBalance(const std::string& itemId)
{
    // The key is what finds the entry again: for "sword" it is "good.sword.balance". With another
    // format, balances already stored would read as absent, that is 0.
    return "good." + itemId + ".balance";
}

std::string VirtualGoodStorage::keyGoodEquipped(const std::string& itemId)
{
    return "good." + itemId + ".equipped";
}

std::string VirtualGoodStorage::keyGoodUpgrade(const std::string& itemId)
{
    return "good." + itemId + ".currentUpgrade";
}

std::string VirtualGoodStorage::keyBalance(const std::string& itemId) const
{
    return keyGoodBalance(itemId);
}

void VirtualGoodStorage::postBalanceChangeToItemWithBalanceAndAmountAdded(const std::string& itemId, int32_t balance, int32_t amountAdded)
{
    // The event takes the balance before the item id, unlike this method's own parameters.
    StoreEventHandling::postChangedBalanceForGoodWithAmount(balance, itemId, amountAdded);
}

bool VirtualGoodStorage::isGoodEquipped(const std::string& goodItemId) const
{
    logDebug("checking if virtual good with itemId: " + goodItemId + " is equipped");
    // The presence of the entry decides, not its text. readEntry treats an empty text as absent,
    // so the text written on equipping must not be empty.
    return readEntry(keyGoodEquipped(goodItemId)).has_value();
}

void VirtualGoodStorage::equipGoodWithEvent(const std::string& goodItemId, bool notify)
{
    if (!isGoodEquipped(goodItemId))
        privEquipGoodWithEquipValueWithEvent(goodItemId, true, notify);
}

void VirtualGoodStorage::unequipGoodWithEvent(const std::string& goodItemId, bool notify)
{
    if (isGoodEquipped(goodItemId))
        privEquipGoodWithEquipValueWithEvent(goodItemId, false, notify);
}

// Does not test the current state; the two callers above do. Called directly for a good already
// equipped, it writes and posts again.
void VirtualGoodStorage::privEquipGoodWithEquipValueWithEvent(const std::string& goodItemId, bool equip, bool notify)
{
    logDebug(std::string(equip ? "equipping" : "unequipping") + " " + goodItemId + ".");
    if (equip)
        writeEntry(keyGoodEquipped(goodItemId), "equipped");
    else
        deleteEntry(keyGoodEquipped(goodItemId));
    if (!notify)
        return;
    if (equip)
        StoreEventHandling::postGoodEquipped(goodItemId);
    else
        StoreEventHandling::postGoodUnEquipped(goodItemId);
}

std::optional<std::string> VirtualGoodStorage::currentUpgradeOf(const std::string& goodItemId) const
{
    logDebug("Fetching upgrade to virtual good: " + goodItemId);
    std::optional<std::string> upgrade = readEntry(keyGoodUpgrade(goodItemId));
    if (!upgrade)
        logDebug("You tried to fetch the current upgrade of " + goodItemId + " but there's no upgrade in the DB for it.");
    return upgrade;
}

void VirtualGoodStorage::assignCurrentUpgradeToGoodWithEvent(const std::string& upgradeItemId, const std::string& goodItemId, bool notify)
{
    // An absent upgrade compares unequal to any id, so the first assignment goes through.
    if (currentUpgradeOf(goodItemId) == upgradeItemId)
        return;
    logDebug("Assigning upgrade " + upgradeItemId + " to virtual good: " + goodItemId);
    writeEntry(keyGoodUpgrade(goodItemId), upgradeItemId);
    if (notify)
        StoreEventHandling::postGoodUpgradeWithGoodUpgrade(goodItemId, upgradeItemId);
}

void VirtualGoodStorage::removeUpgradesFromWithEvent(const std::string& goodItemId, bool /*notify*/)
{
    logDebug("Removing upgrade information from virtual good: " + goodItemId);
    deleteEntry(keyGoodUpgrade(goodItemId));
    StoreEventHandling::postGoodUpgradeWithGoodUpgrade(goodItemId, std::nullopt);
}
