/*
 * Builds the text of a store event and sends it through a managed virtual call, so the object's
 * class decides where it ends up. A PushEvent method wraps the item's id in a JSON object or takes
 * a plain message, and CallHook turns that into a managed string and calls the base hook's record
 * from s_PushHooks. On a StoreEventPusherIOS the call lands in the override, which copies the text
 * back to UTF-8 for one native function. PushHook indexes both the names and the records;
 * registering the base class fills the records, so that has to happen before the first push.
 */
#include "Game/VirtualGoods/StoreEventPusher.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/JSONObject.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/OrvexStoreEventDispatcher.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

#include <string>

namespace KestroKit
{
namespace
{
// The values index kHookNames and s_PushHooks, so a new hook needs its value before kHookCount and
// its name at the same position in kHookNames.
enum PushHook
{
    kHookInitialized,
    kHookUnexpectedError,
    kHookCurrencyBalance,
    kHookGoodBalance,
    kHookGoodEquipped,
    kHookGoodUnequipped,
    kHookGoodUpgrade,
    kHookItemPurchased,
    kHookItemPurchaseStarted,
    kHookCount,
};

// Both classes register their hooks under these strings and the record lookup uses them again, so
// a spelling is changed here alone. The array has a fixed size: a name left out would not fail to
// compile but leave a null at the end.
const char* const kHookNames[kHookCount] = {
    "_pushEventKestroStoreInitialized", "_pushEventUnexpectedStoreError", "_pushEventCurrencyBalanceChanged",
    "_pushEventGoodBalanceChanged",     "_pushEventGoodEquipped",         "_pushEventGoodUnequipped",
    "_pushEventGoodUpgrade",            "_pushEventItemPurchased",        "_pushEventItemPurchaseStarted",
};

// Records of the base class's hooks, null until StoreEventPusher::RegisterManagedClass has run.
// They name the slot to call; the override comes from the class of the object.
const Managed::MethodRecord* s_PushHooks[kHookCount] = {};

// The C++ hooks are not virtual, so self->_pushEventGoodEquipped(text) would run the empty base
// body even on a StoreEventPusherIOS. Going through the managed record is what reaches the
// override.
void CallHook(StoreEventPusher* self, PushHook hook, const std::string& text)
{
    // The result is dropped: the call is here to have the class registered, and with it
    // s_PushHooks filled, before the table is read below.
    Managed::ClassOf<StoreEventPusher>();
    void* args[] = {Internal::NewString(text)};
    Internal::CallVirtual(self, s_PushHooks[hook], args);
}

// Takes the common object header so that currencies, goods and other purchasable items can share
// it. The key "itemId" is the one the receivers in StoreEvents look up, so both sides must keep
// the same spelling.
JSONObject ItemObject(Managed::ObjectHeader* item)
{
    JSONObject object = JSONObject::NewObject();
    object.SetField("itemId", JSONObject(Internal::ItemIdOf(item)));
    return object;
}

// The script side's text as the entry point's NUL-terminated UTF-8 copy for the call.
template <void (*EntryPoint)(const char*)>
void CallEntryPoint(Managed::StringObject* text)
{
    // The local owns the bytes while the entry point runs. The pointer dies on return, so native
    // code that needs the text later has to copy it.
    const std::string utf8 = Internal::ToUTF8(text);
    EntryPoint(utf8.c_str());
}
} // namespace

// The event carries no data, but the hook still takes one argument, so it gets an empty text.
void StoreEventPusher::PushEventKestroStoreInitialized()
{
    CallHook(this, kHookInitialized, std::string());
}

// The message goes out as it is, without a JSON object around it; native code must not expect to
// parse it.
void StoreEventPusher::PushEventUnexpectedStoreError(Managed::StringObject* message)
{
    CallHook(this, kHookUnexpectedError, Internal::ToUTF8(message));
}

// For an item "coins" that went up by 50 to 150, the text holds itemId "coins", balance 150 and
// amountAdded 50. These are the same fields that StoreEvents::onCurrencyBalanceChanged requires.
void StoreEventPusher::PushEventOnCurrencyBalanceChanged(VirtualCurrency* currency, int32_t balance, int32_t amountAdded)
{
    JSONObject object = ItemObject(currency);
    object.SetField("balance", JSONObject(balance));
    object.SetField("amountAdded", JSONObject(amountAdded));
    CallHook(this, kHookCurrencyBalance, object.Print());
}

// Has the same fields as the currency event; the hook alone tells the native side that the item is
// a good.
void StoreEventPusher::PushEventOnGoodBalanceChanged(VirtualGood* good, int32_t balance, int32_t amountAdded)
{
    JSONObject object = ItemObject(good);
    object.SetField("balance", JSONObject(balance));
    object.SetField("amountAdded", JSONObject(amountAdded));
    CallHook(this, kHookGoodBalance, object.Print());
}

// The item id is the whole content: the equipped state is implied by the hook, here and in the
// unequipped event.
void StoreEventPusher::PushEventOnGoodEquipped(EquippableVG* good)
{
    CallHook(this, kHookGoodEquipped, ItemObject(good).Print());
}

void StoreEventPusher::PushEventOnGoodUnequipped(EquippableVG* good)
{
    CallHook(this, kHookGoodUnequipped, ItemObject(good).Print());
}

// A null upgrade is legal and means that the good has none now. StoreEvents::onGoodUpgrade reads
// the resulting empty id back as null, so the meaning survives in both directions.
void StoreEventPusher::PushEventOnGoodUpgrade(VirtualGood* good, UpgradeVG* upgrade)
{
    JSONObject object = ItemObject(good);
    object.SetField("upgradeItemId", JSONObject(upgrade != nullptr ? upgrade->ItemId() : std::string()));
    CallHook(this, kHookGoodUpgrade, object.Print());
}

// The payload is stored as one string value, so a payload that is JSON itself stays text inside
// the field and does not become part of the event object.
void StoreEventPusher::PushEventOnItemPurchased(PurchasableVirtualItem* item, Managed::StringObject* payload)
{
    JSONObject object = ItemObject(item);
    object.SetField("payload", JSONObject(Internal::ToUTF8(payload)));
    CallHook(this, kHookItemPurchased, object.Print());
}

void StoreEventPusher::PushEventOnItemPurchaseStarted(PurchasableVirtualItem* item)
{
    CallHook(this, kHookItemPurchaseStarted, ItemObject(item).Print());
}

void StoreEventPusher::RegisterManagedClass()
{
    using namespace Managed;
    // Marks the nine hooks as overridable slots. The PushEvent methods further down are registered
    // without it, because subclasses replace the hooks and not the text building.
    const uint16_t slot = Internal::kProtectedSlot;
    ClassRecord* record =
        ClassBuilder<StoreEventPusher>(kGameAssemblyFileName, "", "StoreEventPusher")
            .Method<&StoreEventPusher::_pushEventKestroStoreInitialized>(kHookNames[kHookInitialized], slot)
            .Method<&StoreEventPusher::_pushEventUnexpectedStoreError>(kHookNames[kHookUnexpectedError], slot)
            .Method<&StoreEventPusher::_pushEventCurrencyBalanceChanged>(kHookNames[kHookCurrencyBalance], slot)
            .Method<&StoreEventPusher::_pushEventGoodBalanceChanged>(kHookNames[kHookGoodBalance], slot)
            .Method<&StoreEventPusher::_pushEventGoodEquipped>(kHookNames[kHookGoodEquipped], slot)
            .Method<&StoreEventPusher::_pushEventGoodUnequipped>(kHookNames[kHookGoodUnequipped], slot)
            .Method<&StoreEventPusher::_pushEventGoodUpgrade>(kHookNames[kHookGoodUpgrade], slot)
            .Method<&StoreEventPusher::_pushEventItemPurchased>(kHookNames[kHookItemPurchased], slot)
            .Method<&StoreEventPusher::_pushEventItemPurchaseStarted>(kHookNames[kHookItemPurchaseStarted], slot)
            .Method<&StoreEventPusher::PushEventKestroStoreInitialized>("PushEventKestroStoreInitialized")
            .Method<&StoreEventPusher::PushEventUnexpectedStoreError>("PushEventUnexpectedStoreError")
            .Method<&StoreEventPusher::PushEventOnCurrencyBalanceChanged>("PushEventOnCurrencyBalanceChanged")
            .Method<&StoreEventPusher::PushEventOnGoodBalanceChanged>("PushEventOnGoodBalanceChanged")
            .Method<&StoreEventPusher::PushEventOnGoodEquipped>("PushEventOnGoodEquipped")
            .Method<&StoreEventPusher::PushEventOnGoodUnequipped>("PushEventOnGoodUnequipped")
            .Method<&StoreEventPusher::PushEventOnGoodUpgrade>("PushEventOnGoodUpgrade")
            .Method<&StoreEventPusher::PushEventOnItemPurchased>("PushEventOnItemPurchased")
            .Method<&StoreEventPusher::PushEventOnItemPurchaseStarted>("PushEventOnItemPurchaseStarted")
            .Done();
    // Runs after Done(), when the record is complete, and finds each hook by the name it was
    // registered with. CallHook depends on this loop having run.
    for (int hook = 0; hook < kHookCount; ++hook)
        s_PushHooks[hook] = Internal::DeclaredMethod(record, kHookNames[hook]);
}

// --- StoreEventPusherIOS --------------------------------------------------------------------------

void StoreEventPusherIOS::_pushEventKestroStoreInitialized(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventKestroStoreInitialized>(text);
}

// The one override whose text is a free message; the others get a JSON object, or an empty text
// for the initialized event.
void StoreEventPusherIOS::_pushEventUnexpectedStoreError(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventUnexpectedStoreError>(text);
}

void StoreEventPusherIOS::_pushEventCurrencyBalanceChanged(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventCurrencyBalanceChanged>(text);
}

void StoreEventPusherIOS::_pushEventGoodBalanceChanged(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventGoodBalanceChanged>(text);
}

void StoreEventPusherIOS::_pushEventGoodEquipped(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventGoodEquipped>(text);
}

// The native function spells UnEquipped with a capital E, unlike the hook; the two names are
// joined here and nowhere else.
void StoreEventPusherIOS::_pushEventGoodUnequipped(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventGoodUnEquipped>(text);
}

void StoreEventPusherIOS::_pushEventGoodUpgrade(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventGoodUpgrade>(text);
}

void StoreEventPusherIOS::_pushEventItemPurchased(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventItemPurchased>(text);
}

void StoreEventPusherIOS::_pushEventItemPurchaseStarted(Managed::StringObject* text)
{
    CallEntryPoint<&eventDispatcher_PushEventItemPurchaseStarted>(text);
}

// Asking for the base class as parent gets it registered first. The overrides reuse the base's
// names and slot flags, which is how a call through a base record finds them; a hook left out here
// would fall back to the empty base body.
void StoreEventPusherIOS::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t slot = Internal::kProtectedSlot;
    ClassBuilder<StoreEventPusherIOS>(kGameAssemblyFileName, Internal::kStoreNamespace, "StoreEventPusherIOS",
                                      ClassOf<StoreEventPusher>())
        .Method<&StoreEventPusherIOS::_pushEventKestroStoreInitialized>(kHookNames[kHookInitialized], slot)
        .Method<&StoreEventPusherIOS::_pushEventUnexpectedStoreError>(kHookNames[kHookUnexpectedError], slot)
        .Method<&StoreEventPusherIOS::_pushEventCurrencyBalanceChanged>(kHookNames[kHookCurrencyBalance], slot)
        .Method<&StoreEventPusherIOS::_pushEventGoodBalanceChanged>(kHookNames[kHookGoodBalance], slot)
        .Method<&StoreEventPusherIOS::_pushEventGoodEquipped>(kHookNames[kHookGoodEquipped], slot)
        .Method<&StoreEventPusherIOS::_pushEventGoodUnequipped>(kHookNames[kHookGoodUnequipped], slot)
        .Method<&StoreEventPusherIOS::_pushEventGoodUpgrade>(kHookNames[kHookGoodUpgrade], slot)
        .Method<&StoreEventPusherIOS::_pushEventItemPurchased>(kHookNames[kHookItemPurchased], slot)
        .Method<&StoreEventPusherIOS::_pushEventItemPurchaseStarted>(kHookNames[kHookItemPurchaseStarted], slot)
        .Done();
}
} // namespace KestroKit
