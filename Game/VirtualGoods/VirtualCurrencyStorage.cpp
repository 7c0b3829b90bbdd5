/*
 * Reads and changes currency balances by passing each request to the native store library. A
 * public static method logs, then dispatches through the single instance to a slot of
 * VirtualCurrencyStorageIOS, which calls the matching vcStorage_ function with the item's id. The
 * result code is checked on the way back, so a caller gets either the balance that was reported or
 * a store exception.
 */
#include "Game/VirtualGoods/VirtualCurrencyStorage.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"

#include <string>

namespace KestroKit
{
namespace
{

// One balance entry point: the out balance, or the store exception of its result code.
template <typename Call>
int32_t ForwardCurrencyBalance(Call&& call)
{
    // The code is checked before the return, so a failed call raises and the starting 0 isn't
    // handed out as if it were a balance.
    int32_t balance = 0;
    const int32_t code = call(&balance);
    IOS_ErrorCodes::CheckAndThrowException(code);
    return balance;
}
} // namespace

// Creates the one storage object at first use and keeps it in _instance. It is made as the iOS
// class, so the dispatch helpers land in the slots defined below.
VirtualCurrencyStorage* VirtualCurrencyStorage::instance()
{
    if (_instance == nullptr)
        _instance = static_cast<VirtualCurrencyStorage*>(
            Managed::ObjectNewConstructed(Managed::ClassOf<VirtualCurrencyStorageIOS>()));
    return _instance;
}

int32_t VirtualCurrencyStorage::GetBalance(VirtualItem* item)
{
    KestroUtils::LogDebug(TAG, "fetching balance for virtual item with itemId: " + Internal::ItemIdOf(item));
    return CallGetBalance(instance(), item);
}

int32_t VirtualCurrencyStorage::SetBalance(VirtualItem* item, int32_t balance, bool notify)
{
    KestroUtils::LogDebug(TAG, "setting balance " + std::to_string(balance) + " to " + Internal::ItemIdOf(item) + ".");
    return CallSetBalance(instance(), item, balance, notify);
}

int32_t VirtualCurrencyStorage::Add(VirtualItem* item, int32_t amount, bool notify)
{
    KestroUtils::LogDebug(TAG, "adding " + std::to_string(amount) + " " + Internal::ItemIdOf(item));
    return CallAdd(instance(), item, amount, notify);
}

int32_t VirtualCurrencyStorage::Remove(VirtualItem* item, int32_t amount, bool)
{
    KestroUtils::LogDebug(TAG, "removing " + std::to_string(amount) + " " + Internal::ItemIdOf(item));
    // The fixed true replaces the caller's flag: Remove(item, 5, false) still reaches _remove with
    // notify set.
    return CallRemove(instance(), item, amount, true);
}

void VirtualCurrencyStorage::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<VirtualCurrencyStorage>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualCurrencyStorage",
                                         ClassOf<VirtualItemStorage>())
        .StaticField("_instance", &VirtualCurrencyStorage::_instance, kFieldPrivate)
        .Method<&VirtualCurrencyStorage::GetBalance>("GetBalance", kMethodPublic | kMethodStatic)
        .Method<&VirtualCurrencyStorage::SetBalance>("SetBalance", kMethodPublic | kMethodStatic)
        .Method<&VirtualCurrencyStorage::Add>("Add", kMethodPublic | kMethodStatic)
        .Method<&VirtualCurrencyStorage::Remove>("Remove", kMethodPublic | kMethodStatic)
        .Done();
}

int32_t VirtualCurrencyStorageIOS::_getBalance(VirtualItem* item)
{
    // Held in a local so that the pointer from c_str stays valid through the native call, which
    // finishes before this method returns.
    const std::string id = Internal::ItemIdOf(item);
    return ForwardCurrencyBalance([&](int32_t* out) { return vcStorage_GetBalance(id.c_str(), out); });
}

int32_t VirtualCurrencyStorageIOS::_setBalance(VirtualItem* item, int32_t balance, bool notify)
{
    const std::string id = Internal::ItemIdOf(item);
    // The flag crosses the native boundary as an integer, hence 1 or 0. The out pointer refers to
    // the balance variable inside ForwardCurrencyBalance.
    return ForwardCurrencyBalance([&](int32_t* out) { return vcStorage_SetBalance(id.c_str(), balance, notify ? 1 : 0, out); });
}

// Here amount is a difference, while the value returned is a balance; _setBalance takes the new
// total instead.
int32_t VirtualCurrencyStorageIOS::_add(VirtualItem* item, int32_t amount, bool notify)
{
    const std::string id = Internal::ItemIdOf(item);
    return ForwardCurrencyBalance([&](int32_t* out) { return vcStorage_Add(id.c_str(), amount, notify ? 1 : 0, out); });
}

int32_t VirtualCurrencyStorageIOS::_remove(VirtualItem* item, int32_t amount, bool notify)
{
    const std::string id = Internal::ItemIdOf(item);
    return ForwardCurrencyBalance([&](int32_t* out) { return vcStorage_Remove(id.c_str(), amount, notify ? 1 : 0, out); });
}

void VirtualCurrencyStorageIOS::RegisterManagedClass()
{
    using namespace Managed;
    // Lists VirtualCurrencyStorage as the parent, matching the C++ inheritance that instance()
    // relies on in its cast.
    ClassBuilder<VirtualCurrencyStorageIOS>(kGameAssemblyFileName, Internal::kStoreNamespace,
                                            "VirtualCurrencyStorageIOS", ClassOf<VirtualCurrencyStorage>())
        .Method<&VirtualCurrencyStorageIOS::_getBalance>("_getBalance", Internal::kProtectedSlot)
        .Method<&VirtualCurrencyStorageIOS::_setBalance>("_setBalance", Internal::kProtectedSlot)
        .Method<&VirtualCurrencyStorageIOS::_add>("_add", Internal::kProtectedSlot)
        .Method<&VirtualCurrencyStorageIOS::_remove>("_remove", Internal::kProtectedSlot)
        .Done();
}
} // namespace KestroKit
