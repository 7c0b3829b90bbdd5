/*
 * Carries the four balance operations from C++ into virtual managed methods. Each Call helper
 * packs its arguments, picks the record of its slot and lets CallBalanceSlot make the call on self
 * and unbox the int32_t result. The records are set by RegisterManagedClass, so the class has to
 * be registered before one is read.
 */
#include "Game/VirtualGoods/VirtualItemStorage.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

namespace KestroKit
{
namespace
{
// Declared on the base class and shared by its subclasses; null until registration.
const Managed::MethodRecord* s_GetBalanceSlot = nullptr;
const Managed::MethodRecord* s_SetBalanceSlot = nullptr;
const Managed::MethodRecord* s_AddSlot = nullptr;
const Managed::MethodRecord* s_RemoveSlot = nullptr;


int32_t CallBalanceSlot(VirtualItemStorage* self, const Managed::MethodRecord* slot, void** args)
{
    Managed::ClassOf<VirtualItemStorage>();
    return Managed::UnboxAs<int32_t>(Internal::CallVirtual(self, slot, args));
}
} // namespace

int32_t VirtualItemStorage::CallGetBalance(VirtualItemStorage* self, VirtualItem* item)
{
    void* args[] = {item};
    // Must come before the next line: s_GetBalanceSlot is copied as an argument there, so the
    // ClassOf inside CallBalanceSlot runs too late to affect the value passed. The other three
    // helpers keep the same order.
    Managed::ClassOf<VirtualItemStorage>();
    return CallBalanceSlot(self, s_GetBalanceSlot, args);
}

int32_t VirtualItemStorage::CallSetBalance(VirtualItemStorage* self, VirtualItem* item, int32_t balance, bool notify)
{
    // The item goes in as its pointer, balance and notify by address, in the parameter order of
    // _setBalance.
    void* args[] = {item, &balance, &notify};
    Managed::ClassOf<VirtualItemStorage>();
    return CallBalanceSlot(self, s_SetBalanceSlot, args);
}

int32_t VirtualItemStorage::CallAdd(VirtualItemStorage* self, VirtualItem* item, int32_t amount, bool notify)
{
    void* args[] = {item, &amount, &notify};
    Managed::ClassOf<VirtualItemStorage>();
    return CallBalanceSlot(self, s_AddSlot, args);
}

int32_t VirtualItemStorage::CallRemove(VirtualItemStorage* self, VirtualItem* item, int32_t amount, bool notify)
{
    void* args[] = {item, &amount, &notify};
    Managed::ClassOf<VirtualItemStorage>();
    return CallBalanceSlot(self, s_RemoveSlot, args);
}

void VirtualItemStorage::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record = ClassBuilder<VirtualItemStorage>(kGameAssemblyFileName, Internal::kStoreNamespace, "VirtualItemStorage")
                              .Method<&VirtualItemStorage::_getBalance>("_getBalance", Internal::kProtectedSlot)
                              .Method<&VirtualItemStorage::_setBalance>("_setBalance", Internal::kProtectedSlot)
                              .Method<&VirtualItemStorage::_add>("_add", Internal::kProtectedSlot)
                              .Method<&VirtualItemStorage::_remove>("_remove", Internal::kProtectedSlot)
                              .Done();
    // The names must match those registered above, or the lookup would not find the slot.
    s_GetBalanceSlot = Internal::DeclaredMethod(record, "_getBalance");
    s_SetBalanceSlot = Internal::DeclaredMethod(record, "_setBalance");
    s_AddSlot = Internal::DeclaredMethod(record, "_add");
    s_RemoveSlot = Internal::DeclaredMethod(record, "_remove");
}
} // namespace KestroKit
