/*
 * Static calls about goods go to one lazily made storage object and from there to the native
 * vgStorage_ functions. A public operation logs, packs its arguments and makes a virtual managed
 * call through a method record; the object is a VirtualGoodsStorageIOS, so its underscore method
 * runs, turns the item into its id and calls the native function. The native result code passes
 * through IOS_ErrorCodes::CheckAndThrowException before a result is returned. Balance operations
 * use the Call helpers and records of VirtualItemStorage, while upgrades and equipping use the six
 * records kept here, which RegisterManagedClass fills.
 */
#include "Game/VirtualGoods/VirtualGoodsStorage.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

#include <cstdlib>
#include <string>

namespace KestroKit
{
namespace
{
// Method records of the six goods slots, null until RegisterManagedClass has run. They name the
// methods as declared on VirtualGoodsStorage, not the iOS ones; the object's class decides which
// body runs.
const Managed::MethodRecord* s_RemoveUpgradesSlot = nullptr;
const Managed::MethodRecord* s_AssignCurrentUpgradeSlot = nullptr;
const Managed::MethodRecord* s_GetCurrentUpgradeSlot = nullptr;
const Managed::MethodRecord* s_IsEquippedSlot = nullptr;
const Managed::MethodRecord* s_EquipSlot = nullptr;
const Managed::MethodRecord* s_UnequipSlot = nullptr;

// The C++ methods are not virtual: calling self->_equip through a VirtualGoodsStorage pointer
// would run the empty base body. Going through the method record selects the version of the
// object's own class instead. The result is a managed object, which callers ignore for void slots,
// cast for an object and unbox for a bool.
Managed::ObjectHeader* CallGoodsSlot(VirtualGoodsStorage* self, const Managed::MethodRecord* slot, void** args)
{
    Managed::ClassOf<VirtualGoodsStorage>();
    return Internal::CallVirtual(self, slot, args);
}

// Shared by the four balance methods: call receives the address of a local balance, fills it and
// returns the native code. The code is checked before the balance is returned, so when the check
// throws, the placeholder 0 does not reach the caller as a real balance. call is used up before
// this returns, so the lambdas may capture by reference.
template <typename Call>
int32_t ForwardGoodBalance(Call&& call)
{
    int32_t balance = 0;
    const int32_t code = call(&balance);
    IOS_ErrorCodes::CheckAndThrowException(code);
    return balance;
}
} // namespace

// Creates the storage on first use and keeps it in _instance, which is also registered as a
// managed static field. This is where the concrete class is chosen; the static operations see just
// the base type.
VirtualGoodsStorage* VirtualGoodsStorage::instance()
{
    if (_instance == nullptr)
        _instance = static_cast<VirtualGoodsStorage*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<VirtualGoodsStorageIOS>()));
    return _instance;
}

int32_t VirtualGoodsStorage::GetBalance(VirtualItem* item)
{
    KestroUtils::LogDebug(TAG, "fetching balance for virtual item with itemId: " + Internal::ItemIdOf(item));
    // The balance slots are declared on VirtualItemStorage, so its Call helper holds the record
    // and unboxes the result; the object passed in still makes the iOS _getBalance run.
    return CallGetBalance(instance(), item);
}

int32_t VirtualGoodsStorage::SetBalance(VirtualItem* item, int32_t balance, bool notify)
{
    KestroUtils::LogDebug(TAG, "setting balance " + std::to_string(balance) + " to " + Internal::ItemIdOf(item) + ".");
    return CallSetBalance(instance(), item, balance, notify);
}

int32_t VirtualGoodsStorage::Add(VirtualItem* item, int32_t amount, bool notify)
{
    KestroUtils::LogDebug(TAG, "adding " + std::to_string(amount) + " " + Internal::ItemIdOf(item));
    return CallAdd(instance(), item, amount, notify);
}

int32_t VirtualGoodsStorage::Remove(VirtualItem* item, int32_t amount, bool)
{
    KestroUtils::LogDebug(TAG, "removing " + std::to_string(amount) + " " + Internal::ItemIdOf(item));
    // The slot gets a literal true in place of the unnamed parameter: Remove(item, 3, false)
    // reaches vgStorage_Remove with amount 3 and notify 1.
    return CallRemove(instance(), item, amount, true);
}

void VirtualGoodsStorage::RemoveUpgrades(VirtualGood* good, bool notify)
{
    // The native side posts the change whatever notify says.
    KestroUtils::LogDebug(TAG, "Removing upgrade information from virtual good: " + Internal::ItemIdOf(good));
    // Reference arguments go in as the object pointer itself, value arguments as the address of
    // the value. notify is this function's own parameter, so its address stays valid until the
    // call returns.
    void* args[] = {good, &notify};
    CallGoodsSlot(instance(), s_RemoveUpgradesSlot, args);
}

void VirtualGoodsStorage::AssignCurrentUpgrade(VirtualGood* good, UpgradeVG* upgrade, bool notify)
{
    KestroUtils::LogDebug(TAG, "Assigning upgrade " + Internal::ItemIdOf(upgrade) + " to virtual good: " +
                                   Internal::ItemIdOf(good));
    // The order must match the parameters of _assignCurrentUpgrade: good, upgrade, flag. The array
    // is untyped, so the compiler would not notice a swap.
    void* args[] = {good, upgrade, &notify};
    CallGoodsSlot(instance(), s_AssignCurrentUpgradeSlot, args);
}

UpgradeVG* VirtualGoodsStorage::GetCurrentUpgrade(VirtualGood* good)
{
    KestroUtils::LogDebug(TAG, "Fetching upgrade to virtual good: " + Internal::ItemIdOf(good));
    void* args[] = {good};
    return static_cast<UpgradeVG*>(CallGoodsSlot(instance(), s_GetCurrentUpgradeSlot, args));
}

bool VirtualGoodsStorage::IsEquipped(EquippableVG* good)
{
    KestroUtils::LogDebug(TAG, "checking if virtual good with itemId: " + Internal::ItemIdOf(good) + " is equipped.");
    void* args[] = {good};
    // A bool comes back boxed and has to be unboxed, whereas GetCurrentUpgrade can cast its object
    // result directly.
    return Managed::UnboxAs<bool>(CallGoodsSlot(instance(), s_IsEquippedSlot, args));
}

void VirtualGoodsStorage::Equip(EquippableVG* good, bool notify)
{
    KestroUtils::LogDebug(TAG, "equipping: " + Internal::ItemIdOf(good));
    void* args[] = {good, &notify};
    CallGoodsSlot(instance(), s_EquipSlot, args);
}

void VirtualGoodsStorage::UnEquip(EquippableVG* good, bool notify)
{
    KestroUtils::LogDebug(TAG, "unequipping: " + Internal::ItemIdOf(good));
    void* args[] = {good, &notify};
    CallGoodsSlot(instance(), s_UnequipSlot, args);
}

void VirtualGoodsStorage::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t slot = Internal::kProtectedSlot;
    const uint16_t operation = kMethodPublic | kMethodStatic;
    // The four balance slots come from the base class given to the builder, so just the six goods
    // slots are declared here, next to the public static operations.
    ClassRecord* record =
        ClassBuilder<VirtualGoodsStorage>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualGoodsStorage",
                                          ClassOf<VirtualItemStorage>())
            .StaticField("_instance", &VirtualGoodsStorage::_instance, kFieldPrivate)
            .Method<&VirtualGoodsStorage::_removeUpgrades>("_removeUpgrades", slot)
            .Method<&VirtualGoodsStorage::_assignCurrentUpgrade>("_assignCurrentUpgrade", slot)
            .Method<&VirtualGoodsStorage::_getCurrentUpgrade>("_getCurrentUpgrade", slot)
            .Method<&VirtualGoodsStorage::_isEquipped>("_isEquipped", slot)
            .Method<&VirtualGoodsStorage::_equip>("_equip", slot)
            .Method<&VirtualGoodsStorage::_unequip>("_unequip", slot)
            .Method<&VirtualGoodsStorage::GetBalance>("GetBalance", operation)
            .Method<&VirtualGoodsStorage::SetBalance>("SetBalance", operation)
            .Method<&VirtualGoodsStorage::Add>("Add", operation)
            .Method<&VirtualGoodsStorage::Remove>("Remove", operation)
            .Method<&VirtualGoodsStorage::RemoveUpgrades>("RemoveUpgrades", operation)
            .Method<&VirtualGoodsStorage::AssignCurrentUpgrade>("AssignCurrentUpgrade", operation)
            .Method<&VirtualGoodsStorage::GetCurrentUpgrade>("GetCurrentUpgrade", operation)
            .Method<&VirtualGoodsStorage::IsEquipped>("IsEquipped", operation)
            .Method<&VirtualGoodsStorage::Equip>("Equip", operation)
            .Method<&VirtualGoodsStorage::UnEquip>("UnEquip", operation)
            .Done();
    // Looked up by name on the record just built, so each string must equal the one given to
    // Method above.
    s_RemoveUpgradesSlot = Internal::DeclaredMethod(record, "_removeUpgrades");
    s_AssignCurrentUpgradeSlot = Internal::DeclaredMethod(record, "_assignCurrentUpgrade");
    s_GetCurrentUpgradeSlot = Internal::DeclaredMethod(record, "_getCurrentUpgrade");
    s_IsEquippedSlot = Internal::DeclaredMethod(record, "_isEquipped");
    s_EquipSlot = Internal::DeclaredMethod(record, "_equip");
    s_UnequipSlot = Internal::DeclaredMethod(record, "_unequip");
}

// --- VirtualGoodsStorageIOS ----------------------------------------------------------------------

int32_t VirtualGoodsStorageIOS::_getBalance(VirtualItem* item)
{
    // A named local keeps the text behind c_str() alive for the whole native call; the other iOS
    // methods do the same.
    const std::string id = Internal::ItemIdOf(item);
    return ForwardGoodBalance([&](int32_t* out) { return vgStorage_GetBalance(id.c_str(), out); });
}

int32_t VirtualGoodsStorageIOS::_setBalance(VirtualItem* item, int32_t balance, bool notify)
{
    const std::string id = Internal::ItemIdOf(item);
    return ForwardGoodBalance([&](int32_t* out) { return vgStorage_SetBalance(id.c_str(), balance, notify ? 1 : 0, out); });
}

int32_t VirtualGoodsStorageIOS::_add(VirtualItem* item, int32_t amount, bool notify)
{
    const std::string id = Internal::ItemIdOf(item);
    return ForwardGoodBalance([&](int32_t* out) { return vgStorage_Add(id.c_str(), amount, notify ? 1 : 0, out); });
}

int32_t VirtualGoodsStorageIOS::_remove(VirtualItem* item, int32_t amount, bool notify)
{
    const std::string id = Internal::ItemIdOf(item);
    return ForwardGoodBalance([&](int32_t* out) { return vgStorage_Remove(id.c_str(), amount, notify ? 1 : 0, out); });
}

void VirtualGoodsStorageIOS::_removeUpgrades(VirtualGood* good, bool notify)
{
    const std::string id = Internal::ItemIdOf(good);
    IOS_ErrorCodes::CheckAndThrowException(vgStorage_RemoveUpgrades(id.c_str(), notify ? 1 : 0));
}

void VirtualGoodsStorageIOS::_assignCurrentUpgrade(VirtualGood* good, UpgradeVG* upgrade, bool notify)
{
    const std::string id = Internal::ItemIdOf(good);
    const std::string upgradeId = Internal::ItemIdOf(upgrade);
    IOS_ErrorCodes::CheckAndThrowException(vgStorage_AssignCurrentUpgrade(id.c_str(), upgradeId.c_str(), notify ? 1 : 0));
}

// The native side knows the upgrade by id alone, so the object is found again in the StoreInfo
// catalogue.
UpgradeVG* VirtualGoodsStorageIOS::_getCurrentUpgrade(VirtualGood* good)
{
    const std::string id = Internal::ItemIdOf(good);
    char* out = nullptr;
    const int32_t code = vgStorage_GetCurrentUpgrade(id.c_str(), &out);
    // The text is copied first because the native buffer is released on the next line; a null out
    // becomes an empty string.
    const std::string upgradeId = out != nullptr ? std::string(out) : std::string();
    // Freed before the code is checked, since a throw from the check would skip the free and leak
    // the buffer. free accepts null, so no test is needed.
    free(out);
    IOS_ErrorCodes::CheckAndThrowException(code);
    // Covers both a null out and an empty text: the good has no current upgrade, and the catalogue
    // is not asked.
    if (upgradeId.empty())
        return nullptr;
    return Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(upgradeId));
}

bool VirtualGoodsStorageIOS::_isEquipped(EquippableVG* good)
{
    const std::string id = Internal::ItemIdOf(good);
    // The native function answers through a byte; any nonzero value counts as equipped.
    uint8_t flag = 0;
    IOS_ErrorCodes::CheckAndThrowException(vgStorage_IsEquipped(id.c_str(), &flag));
    return flag != 0;
}

void VirtualGoodsStorageIOS::_equip(EquippableVG* good, bool notify)
{
    const std::string id = Internal::ItemIdOf(good);
    IOS_ErrorCodes::CheckAndThrowException(vgStorage_Equip(id.c_str(), notify ? 1 : 0));
}

void VirtualGoodsStorageIOS::_unequip(EquippableVG* good, bool notify)
{
    const std::string id = Internal::ItemIdOf(good);
    IOS_ErrorCodes::CheckAndThrowException(vgStorage_UnEquip(id.c_str(), notify ? 1 : 0));
}

void VirtualGoodsStorageIOS::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t slot = Internal::kProtectedSlot;
    // The slots carry the same names as those of the base classes, four from VirtualItemStorage
    // and six from VirtualGoodsStorage. No records are looked up here, as calls go through the
    // base classes' records.
    ClassBuilder<VirtualGoodsStorageIOS>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualGoodsStorageIOS",
                                         ClassOf<VirtualGoodsStorage>())
        .Method<&VirtualGoodsStorageIOS::_getBalance>("_getBalance", slot)
        .Method<&VirtualGoodsStorageIOS::_setBalance>("_setBalance", slot)
        .Method<&VirtualGoodsStorageIOS::_add>("_add", slot)
        .Method<&VirtualGoodsStorageIOS::_remove>("_remove", slot)
        .Method<&VirtualGoodsStorageIOS::_removeUpgrades>("_removeUpgrades", slot)
        .Method<&VirtualGoodsStorageIOS::_assignCurrentUpgrade>("_assignCurrentUpgrade", slot)
        .Method<&VirtualGoodsStorageIOS::_getCurrentUpgrade>("_getCurrentUpgrade", slot)
        .Method<&VirtualGoodsStorageIOS::_isEquipped>("_isEquipped", slot)
        .Method<&VirtualGoodsStorageIOS::_equip>("_equip", slot)
        .Method<&VirtualGoodsStorageIOS::_unequip>("_unequip", slot)
        .Done();
}
} // namespace KestroKit
