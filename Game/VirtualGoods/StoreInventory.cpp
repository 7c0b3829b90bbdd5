/*
 * Runs the store operations that scripts request by item id and keeps an in-memory copy of
 * balances, upgrades and equipped goods. An operation resolves the id through StoreInfo, casts the
 * item to the kind it needs and hands the work to that item or to VirtualGoodsStorage, without
 * touching the cache itself. The RefreshOn methods carry the resulting changes into the three
 * static containers, and RefreshLocalInventory rebuilds them in full. GetItemBalance reads the
 * cached balances, while equip and upgrade queries ask the storage. The Managed wrappers convert
 * managed strings to UTF-8 and forward to the plain methods.
 */
#include "Game/VirtualGoods/StoreInventory.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualCurrencyStorage.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/UpgradeChainWalk.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

namespace KestroKit
{
// An unknown id or an item that isn't purchasable raises instead of returning false, so a false
// answer comes from the item itself.
bool StoreInventory::CanAfford(const std::string& itemId)
{
    KestroUtils::LogDebug(TAG, "Checking can afford: " + itemId);
    auto* item = Internal::CastTo<PurchasableVirtualItem>(StoreInfo::GetItemByItemId(itemId));
    return item->CanAfford();
}

// A cached 0 counts as a hit, since the test is on the key and not on the value. On a miss the
// item is asked each time; for a SingleUsePackVG that reaches a slot which logs an error and
// returns 0.
int32_t StoreInventory::GetItemBalance(const std::string& itemId)
{
    if (const auto found = localItemBalances.find(itemId); found != localItemBalances.end())
        return found->second;
    return StoreInfo::GetItemByItemId(itemId)->GetBalance();
}

// The payload travels to the item's Buy unchanged. Nothing is returned; new balances reach the
// cache through the RefreshOn methods.
void StoreInventory::BuyItem(const std::string& itemId, const std::string& payload)
{
    KestroUtils::LogDebug(TAG, "Buying: " + itemId);
    auto* item = Internal::CastTo<PurchasableVirtualItem>(StoreInfo::GetItemByItemId(itemId));
    item->Buy(payload);
}

void StoreInventory::GiveItem(const std::string& itemId, int32_t amount)
{
    KestroUtils::LogDebug(TAG, "Giving: " + std::to_string(amount) + " pieces of: " + itemId);
    // The true asks for a notification, which is how the new balance gets back to
    // localItemBalances. With false the cached value would stay as it was.
    StoreInfo::GetItemByItemId(itemId)->Give(amount, true);
}

// The item's own rules decide how much really goes: a LifetimeVG at balance 1 that is asked for 5
// gives up 1.
void StoreInventory::TakeItem(const std::string& itemId, int32_t amount)
{
    KestroUtils::LogDebug(TAG, "Taking: " + std::to_string(amount) + " pieces of: " + itemId);
    StoreInfo::GetItemByItemId(itemId)->Take(amount, true);
}

void StoreInventory::EquipVirtualGood(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Equipping: " + goodItemId);
    auto* good = Internal::CastTo<EquippableVG>(StoreInfo::GetItemByItemId(goodItemId));
    // Equip raises NotEnoughGoodsException when the good isn't owned. The handler adds a log line
    // for that type alone.
    try
    {
        good->Equip(true);
    }
    catch (const Managed::ManagedException& raised)
    {
        if (Managed::ObjectIsInstance(raised.Get(), Managed::ClassOf<NotEnoughGoodsException>()) != nullptr)
            KestroUtils::LogError(TAG, "UNEXPECTED! Couldn't equip something");
        // A bare throw passes on the same exception, so the caller sees the type that Equip
        // raised.
        throw;
    }
}

// Unlike equipping, this has no ownership check, so a good with balance 0 can be unequipped.
void StoreInventory::UnEquipVirtualGood(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "UnEquipping: " + goodItemId);
    auto* good = Internal::CastTo<EquippableVG>(StoreInfo::GetItemByItemId(goodItemId));
    good->Unequip(true);
}

// Picks the level to buy, then buys it with an empty payload. With levels up1, up2 and up3 linked
// by NextItemId, no current upgrade leads to up1 and a current up1 leads to up2. A current up3 has
// an empty next id, so the call returns without buying.
void StoreInventory::UpgradeGood(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX Calling UpgradeGood with: " + goodItemId);
    auto* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(goodItemId));
    UpgradeVG* upgrade = VirtualGoodsStorage::GetCurrentUpgrade(good);
    if (upgrade != nullptr)
    {
        if (Internal::IsNullOrEmpty(upgrade->NextItemId))
            return;
        // A next id that names no item raises in the lookup, and one that names another kind of
        // item fails the cast, so neither gets as far as Buy.
        upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(Internal::ToUTF8(upgrade->NextItemId)));
    }
    else
        upgrade = StoreInfo::GetFirstUpgradeForVirtualGood(goodItemId);
    // Reached with null when the catalogue lists no levels for the good, which is treated as
    // nothing to do.
    if (upgrade == nullptr)
        return;
    upgrade->Buy(std::string());
}

// Works on the storage directly instead of calling Take on each level, because UpgradeVG::TakeSlot
// refuses a level that isn't the current one.
void StoreInventory::RemoveGoodUpgrades(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX Calling RemoveGoodUpgrades with: " + goodItemId);
    // The shared pointer lives as long as the loop, so the list stays alive even if a reload
    // replaces it meanwhile. A null list skips the loop, and the current upgrade is still cleared
    // below.
    if (const std::shared_ptr<StoreInfo::UpgradeList> upgrades = StoreInfo::GetUpgradesForVirtualGood(goodItemId))
        for (UpgradeVG* upgrade : *upgrades)
            VirtualGoodsStorage::Remove(upgrade, 1);
    auto* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(goodItemId));
    VirtualGoodsStorage::RemoveUpgrades(good, true);
}

// Answers from the storage and not from localEquippedGoods, so the result doesn't depend on events
// having arrived. A good that can't be equipped fails the cast instead of giving false.
bool StoreInventory::IsVirtualGoodEquipped(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Checking if virtual good with itemId: " + goodItemId + " is equipped.");
    auto* good = Internal::CastTo<EquippableVG>(StoreInfo::GetItemByItemId(goodItemId));
    return VirtualGoodsStorage::IsEquipped(good);
}

// Counts the steps from the first level to the current one along NextItemId. With up1, up2, up3
// and current up3, the walk visits the three ids in turn while level goes 1, 2, 3.
int32_t StoreInventory::GetGoodUpgradeLevel(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Checking virtual good with itemId: " + goodItemId + " upgrade level.");
    auto* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(goodItemId));
    UpgradeVG* current = VirtualGoodsStorage::GetCurrentUpgrade(good);
    if (current == nullptr)
        return 0;
    UpgradeVG* upgrade = StoreInfo::GetFirstUpgradeForVirtualGood(goodItemId);
    // A stale current upgrade after a catalogue change: no chain to count along.
    if (upgrade == nullptr)
        return 0;
    int32_t level = 1;
    const std::string currentId = current->ItemId();
    UpgradeChainWalk walk(goodItemId);
    // The first id is entered before the loop, so a chain that leads back to its start is
    // recognised as well.
    walk.Reach(upgrade->ItemId());
    // Ends normally on meeting the current id. A next id the catalogue doesn't know raises from
    // the lookup, so no level is returned for a current upgrade that the chain doesn't reach.
    while (upgrade->ItemId() != currentId)
    {
        std::string nextId = Internal::ToUTF8(upgrade->NextItemId);
        // A loop ends the chain there, as a missing next id does.
        if (!walk.Reach(nextId))
            nextId.clear();
        upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(nextId));
        ++level;
    }
    return level;
}

std::string StoreInventory::GetGoodCurrentUpgrade(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Checking virtual good with itemId: " + goodItemId + " current upgrade.");
    auto* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(goodItemId));
    UpgradeVG* current = VirtualGoodsStorage::GetCurrentUpgrade(good);
    return current != nullptr ? current->ItemId() : std::string();
}

// Clears first and fills afterwards, so entries of items that have left the catalogue don't
// survive a refresh.
void StoreInventory::RefreshLocalInventory()
{
    KestroUtils::LogDebug(TAG, "Refreshing local inventory");
    localItemBalances = {};
    localUpgrades = {};
    localEquippedGoods = {};
    // Held: a reload replaces the lists, and these stay whole.
    const std::shared_ptr<StoreInfo::CurrencyList> currencies = StoreInfo::Currencies();
    for (VirtualCurrency* currency : *currencies)
        localItemBalances[currency->ItemId()] = VirtualCurrencyStorage::GetBalance(currency);
    const std::shared_ptr<StoreInfo::GoodList> goods = StoreInfo::Goods();
    for (VirtualGood* good : *goods)
    {
        const std::string id = good->ItemId();
        // Asks the storage and not the good's own GetBalance, whose SingleUsePackVG version logs
        // an error.
        localItemBalances[id] = VirtualGoodsStorage::GetBalance(good);
        // Just upgraded goods get an entry, so a missing key in localUpgrades stands for level 0.
        if (UpgradeVG* upgrade = VirtualGoodsStorage::GetCurrentUpgrade(good))
        {
            LocalUpgrade entry;
            entry.level = GetGoodUpgradeLevel(id);
            entry.itemId = upgrade->ItemId();
            localUpgrades[id] = entry;
        }
        // The type test has to come first, since the static_cast behind it is valid for an
        // EquippableVG only.
        if (Managed::ObjectIsInstance(good, Managed::ClassOf<EquippableVG>()) != nullptr &&
            VirtualGoodsStorage::IsEquipped(static_cast<EquippableVG*>(good)))
            localEquippedGoods.insert(id);
    }
}

// Stores the new total and ignores the unnamed last argument, the amount added. Going from 100 up
// by 50 arrives as 150 and 50, and 150 is stored, so a repeated event changes nothing.
void StoreInventory::RefreshOnCurrencyBalanceChanged(VirtualCurrency* virtualCurrency, int32_t balance, int32_t)
{
    UpdateLocalBalance(Internal::ItemIdOf(virtualCurrency), balance);
}

// Goods and currencies share localItemBalances, so an item id has to be unique across both.
void StoreInventory::RefreshOnGoodBalanceChanged(VirtualGood* good, int32_t balance, int32_t)
{
    UpdateLocalBalance(Internal::ItemIdOf(good), balance);
}

void StoreInventory::RefreshOnGoodEquipped(EquippableVG* equippable)
{
    localEquippedGoods.insert(Internal::ItemIdOf(equippable));
}

// Erasing an absent id does nothing. That matters because EquippableVG::Equip calls Unequip on the
// other goods without asking whether they were equipped.
void StoreInventory::RefreshOnGoodUnEquipped(EquippableVG* equippable)
{
    localEquippedGoods.erase(Internal::ItemIdOf(equippable));
}

void StoreInventory::RefreshOnGoodUpgrade(VirtualGood* vg, UpgradeVG* uvg)
{
    const std::string id = Internal::ItemIdOf(vg);
    if (uvg == nullptr)
    {
        localUpgrades.erase(id);
        return;
    }
    // The level is worked out before operator[] creates the entry, because the lookups can raise.
    // In the other order an exception would leave an empty entry at level 0.
    const int32_t level = GetGoodUpgradeLevel(id);
    LocalUpgrade& entry = localUpgrades[id];
    entry.itemId = uvg->ItemId();
    entry.level = level;
}

// An id not seen before is added, so events that come in ahead of the first refresh are kept until
// RefreshLocalInventory starts over.
void StoreInventory::UpdateLocalBalance(const std::string& itemId, int32_t balance)
{
    localItemBalances[itemId] = balance;
}

void StoreInventory::ResetForTesting()
{
    localItemBalances = {};
    localUpgrades = {};
    localEquippedGoods = {};
}

bool StoreInventory::CanAffordManaged(Managed::StringObject* itemId)
{
    return CanAfford(Internal::ToUTF8(itemId));
}

int32_t StoreInventory::GetItemBalanceManaged(Managed::StringObject* itemId)
{
    return GetItemBalance(Internal::ToUTF8(itemId));
}

void StoreInventory::BuyItemManaged(Managed::StringObject* itemId, Managed::StringObject* payload)
{
    BuyItem(Internal::ToUTF8(itemId), Internal::ToUTF8(payload));
}

// Takes the place of the C++ default argument, which isn't part of a registered method's
// signature; BuyItem fills in the empty payload.
void StoreInventory::BuyItemWithoutPayload(Managed::StringObject* itemId)
{
    BuyItem(Internal::ToUTF8(itemId));
}

void StoreInventory::GiveItemManaged(Managed::StringObject* itemId, int32_t amount)
{
    GiveItem(Internal::ToUTF8(itemId), amount);
}

void StoreInventory::TakeItemManaged(Managed::StringObject* itemId, int32_t amount)
{
    TakeItem(Internal::ToUTF8(itemId), amount);
}

void StoreInventory::EquipVirtualGoodManaged(Managed::StringObject* goodItemId)
{
    EquipVirtualGood(Internal::ToUTF8(goodItemId));
}

void StoreInventory::UnEquipVirtualGoodManaged(Managed::StringObject* goodItemId)
{
    UnEquipVirtualGood(Internal::ToUTF8(goodItemId));
}

void StoreInventory::UpgradeGoodManaged(Managed::StringObject* goodItemId)
{
    UpgradeGood(Internal::ToUTF8(goodItemId));
}

void StoreInventory::RemoveGoodUpgradesManaged(Managed::StringObject* goodItemId)
{
    RemoveGoodUpgrades(Internal::ToUTF8(goodItemId));
}

bool StoreInventory::IsVirtualGoodEquippedManaged(Managed::StringObject* goodItemId)
{
    return IsVirtualGoodEquipped(Internal::ToUTF8(goodItemId));
}

int32_t StoreInventory::GetGoodUpgradeLevelManaged(Managed::StringObject* goodItemId)
{
    return GetGoodUpgradeLevel(Internal::ToUTF8(goodItemId));
}

Managed::StringObject* StoreInventory::GetGoodCurrentUpgradeManaged(Managed::StringObject* goodItemId)
{
    return Internal::NewString(GetGoodCurrentUpgrade(Internal::ToUTF8(goodItemId)));
}

void StoreInventory::UpdateLocalBalanceManaged(Managed::StringObject* itemId, int32_t balance)
{
    UpdateLocalBalance(Internal::ToUTF8(itemId), balance);
}

void StoreInventory::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t operation = kMethodPublic | kMethodStatic;
    // The two BuyItem entries share one script name and differ in their parameters. The RefreshOn
    // methods are registered without a wrapper, as their arguments are managed objects and
    // integers that need no conversion.
    ClassBuilder<StoreInventory>(kGameAssemblyFileName, Internal::kStoreNamespace, "StoreInventory")
        .Method<&StoreInventory::CanAffordManaged>("CanAfford", operation)
        .Method<&StoreInventory::GetItemBalanceManaged>("GetItemBalance", operation)
        .Method<&StoreInventory::BuyItemManaged>("BuyItem", operation)
        .Method<&StoreInventory::BuyItemWithoutPayload>("BuyItem", operation)
        .Method<&StoreInventory::GiveItemManaged>("GiveItem", operation)
        .Method<&StoreInventory::TakeItemManaged>("TakeItem", operation)
        .Method<&StoreInventory::EquipVirtualGoodManaged>("EquipVirtualGood", operation)
        .Method<&StoreInventory::UnEquipVirtualGoodManaged>("UnEquipVirtualGood", operation)
        .Method<&StoreInventory::UpgradeGoodManaged>("UpgradeGood", operation)
        .Method<&StoreInventory::RemoveGoodUpgradesManaged>("RemoveGoodUpgrades", operation)
        .Method<&StoreInventory::IsVirtualGoodEquippedManaged>("IsVirtualGoodEquipped", operation)
        .Method<&StoreInventory::GetGoodUpgradeLevelManaged>("GetGoodUpgradeLevel", operation)
        .Method<&StoreInventory::GetGoodCurrentUpgradeManaged>("GetGoodCurrentUpgrade", operation)
        .Method<&StoreInventory::RefreshLocalInventory>("RefreshLocalInventory", operation)
        .Method<&StoreInventory::RefreshOnCurrencyBalanceChanged>("RefreshOnCurrencyBalanceChanged", operation)
        .Method<&StoreInventory::RefreshOnGoodBalanceChanged>("RefreshOnGoodBalanceChanged", operation)
        .Method<&StoreInventory::RefreshOnGoodEquipped>("RefreshOnGoodEquipped", operation)
        .Method<&StoreInventory::RefreshOnGoodUnEquipped>("RefreshOnGoodUnEquipped", operation)
        .Method<&StoreInventory::RefreshOnGoodUpgrade>("RefreshOnGoodUpgrade", operation)
        .Method<&StoreInventory::UpdateLocalBalanceManaged>("UpdateLocalBalance", operation)
        .Done();
}
} // namespace KestroKit
