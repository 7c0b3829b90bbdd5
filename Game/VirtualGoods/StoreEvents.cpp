/*
 * Receives store events as text, brings the inventory cache up to date, tells the script handlers
 * and, on request, passes the event on to the native side. The receivers share one path: log,
 * parse, find the item, refresh the inventory, raise the static delegate, push through sep; an
 * event leaves out the steps it has no use for. The order matters, as handlers may read the
 * inventory, and a handler that raises ends the receiver before the push. Registration fills the
 * delegates, while Awake sets Instance and makes sep through Initialize, so a push needs an
 * awakened component.
 */
#include "Game/VirtualGoods/StoreEvents.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/JSONObject.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/StoreEventPusher.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/OrvexStoreEventDispatcher.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/CoroutineClasses.h"

#include <string>

namespace KestroKit
{
namespace
{
// Record of EmptyHandler, set by RegisterManagedClass. It has to be set before StartStoreEvents
// runs, because the starting delegates are built from it.
const Managed::MethodRecord* s_EmptyStoreEventHandler = nullptr;

// The event's JSON object; anything else raises before the event changes anything.
JSONObject ParseStoreEvent(Managed::StringObject* message)
{
    // Text that is valid JSON can still be refused: "[1,2]" parses but is an array, so it fails
    // the second test. IsObject is asked only after a successful parse.
    JSONObject parsed;
    if (!JSONObject::Parse(Internal::ToUTF8(message), parsed) || !parsed.IsObject())
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                             "The store event's text is not a JSON object."));
    return parsed;
}

// T is the type the event's handlers are given. Receivers call this before they refresh the
// inventory, so that a failed lookup leaves the cache as it was.
template <typename T>
T* EventItem(const JSONObject& event)
{
    return Internal::CastTo<T>(StoreInfo::GetItemByItemId(Internal::RequiredString(event, "itemId")));
}

// Raises a delegate and lets a handler's exception through to the caller. In args a managed object
// is passed as its own pointer and an integer as the address of a variable; null stands for no
// arguments.
void RaiseStoreEvent(Managed::DelegateObject* handlers, void** args)
{
    // A delegate field becomes null once its last handler is removed, the empty one included, and
    // RunLater may be given null as well. Both count as nothing to call.
    if (handlers == nullptr)
        return;
    // The invoke reports a managed exception through this variable, and raising it again stops the
    // receiver. The inventory refresh has been done by then and stays, but the push to the native
    // side is skipped.
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(handlers, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

// The target is null because EmptyHandler is static and has no instance to run on.
Managed::DelegateObject* EmptyHandlerOf(Managed::ClassRecord* delegateClass)
{
    return Managed::DelegateNew(delegateClass, nullptr, s_EmptyStoreEventHandler);
}

// Assigns the fields instead of adding to them, so handlers subscribed earlier are lost. It runs
// at registration and in ResetForTesting, not when a new component wakes, so subscriptions outlive
// a change of Instance.
void StartStoreEvents()
{
    StoreEvents::OnCurrencyBalanceChanged = EmptyHandlerOf(nullptr);
    StoreEvents::OnGoodBalanceChanged = EmptyHandlerOf(nullptr);
    StoreEvents::OnGoodEquipped = EmptyHandlerOf(nullptr);
    StoreEvents::OnGoodUnEquipped = EmptyHandlerOf(nullptr);
    StoreEvents::OnGoodUpgrade = EmptyHandlerOf(nullptr);
    StoreEvents::OnItemPurchased = EmptyHandlerOf(nullptr);
    StoreEvents::OnItemPurchaseStarted = EmptyHandlerOf(nullptr);
    // The one event with a class of its own. The cast to Action holds because the delegate is made
    // with exactly that class.
    StoreEvents::OnKestroStoreInitialized = static_cast<Action*>(EmptyHandlerOf(Managed::ClassOf<Action>()));
    StoreEvents::OnUnexpectedErrorInStore = EmptyHandlerOf(nullptr);
}

// Gives onUnexpectedErrorInStore a real string object to hand out in place of null.
Managed::StringObject* EmptyText()
{
    return Managed::StringNew("");
}
} // namespace

// Adds no methods: invoking comes from the multicast delegate parent, and the class exists to give
// RunLater's argument a type of its own.
void RunLaterDelegate::RegisterManagedClass()
{
    Managed::ClassBuilder<RunLaterDelegate>(kGameAssemblyFileName, "", "RunLaterDelegate",
                                            Managed::Corlib().m_MulticastDelegate, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// StartStoreEvents asks for this class while StoreEvents is being registered, so it must not
// depend on StoreEvents in turn.
void Action::RegisterManagedClass()
{
    Managed::ClassBuilder<Action>(kGameAssemblyFileName, "", "Action", Managed::Corlib().m_MulticastDelegate,
                                  Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// Lets one live component win. If that one is destroyed later, the next to wake passes the test
// below, takes over Instance and runs Initialize again.
void StoreEvents::Awake()
{
    // A destroyed instance compares equal to null, as the engine's objects do.
    if (OrvexEngine::Ref<StoreEvents>(Instance))
    {
        // Destroys the whole game object, with whatever other components it carries, and returns
        // before Initialize, so the relay is not started a second time and sep keeps its pusher.
        OrvexEngine::Object::Destroy(OrvexEngine::Ref<OrvexEngine::Object>(get_gameObject().Get()));
        return;
    }
    Instance = this;
    OrvexEngine::GameObject* gameObject = get_gameObject().Get();
    // The name is an address and not a label: native messages are sent to it, so renaming the
    // object cuts them off.
    gameObject->set_name(Managed::StringNew("StoreEvents"));
    OrvexEngine::Object::DontDestroyOnLoad(OrvexEngine::Ref<OrvexEngine::Object>(gameObject));
    Initialize();
}

// Static, so it can run without a component. A further call starts the relay again and replaces
// the pusher in sep.
void StoreEvents::Initialize()
{
    KestroUtils::LogDebug(TAG, "Initializing StoreEvents ...");
    eventDispatcher_Init();
    // The object is created as the iOS class, although the field has the base type; a plain
    // StoreEventPusher would drop the pushes. Until this line has run, sep is null and the
    // receivers must not be called with alsoPush true.
    sep = static_cast<StoreEventPusher*>(Managed::ObjectNewConstructed(Managed::ClassOf<StoreEventPusherIOS>()));
}

// The routine belongs to this component, so the delayed call depends on the component still being
// there when the wait ends.
void StoreEvents::RunLater(RunLaterDelegate* runLaterDelegate)
{
    StartCoroutine(RunLaterRoutine(runLaterDelegate));
}

// The first step yields the wait and the second makes the call. A null delegate waits just the
// same and then does nothing.
Managed::Enumerator StoreEvents::RunLaterRoutine(RunLaterDelegate* runLaterDelegate)
{
    co_yield OrvexEngine::WaitForSeconds::New(0.1f);
    RaiseStoreEvent(runLaterDelegate, nullptr);
}

// Passes false because the event came from the native side, and pushing it would send it straight
// back. The other message forms do the same.
void StoreEvents::onCurrencyBalanceChanged(Managed::StringObject* message)
{
    onCurrencyBalanceChanged(message, false);
}

// With itemId "coins", balance 150 and amountAdded 50, the currency is looked up, the cache is
// refreshed with 150 and 50, and the handlers get the currency and both numbers. With alsoPush
// true the pusher builds a new text from these values and does not forward message.
void StoreEvents::onCurrencyBalanceChanged(Managed::StringObject* message, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onCurrencyBalanceChanged:" + Internal::ToUTF8(message));
    const JSONObject event = ParseStoreEvent(message);
    auto* currency = EventItem<VirtualCurrency>(event);
    // Both numbers are read before the refresh, so a missing one cannot leave the cache half
    // updated. They are plain locals because args below holds their addresses.
    int32_t balance = Internal::RequiredExactNumber(event, "balance");
    int32_t amountAdded = Internal::RequiredExactNumber(event, "amountAdded");
    // Comes before the raise so that a handler asking the inventory sees the new balance and not
    // the old one.
    StoreInventory::RefreshOnCurrencyBalanceChanged(currency, balance, amountAdded);
    void* args[] = {currency, &balance, &amountAdded};
    RaiseStoreEvent(OnCurrencyBalanceChanged, args);
    if (alsoPush)
        sep->PushEventOnCurrencyBalanceChanged(currency, balance, amountAdded);
}

void StoreEvents::onGoodBalanceChanged(Managed::StringObject* message)
{
    onGoodBalanceChanged(message, false);
}

// Works as the currency receiver does, but the item has to be a VirtualGood and the good's part of
// the cache is refreshed.
void StoreEvents::onGoodBalanceChanged(Managed::StringObject* message, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onGoodBalanceChanged:" + Internal::ToUTF8(message));
    const JSONObject event = ParseStoreEvent(message);
    auto* good = EventItem<VirtualGood>(event);
    int32_t balance = Internal::RequiredExactNumber(event, "balance");
    int32_t amountAdded = Internal::RequiredExactNumber(event, "amountAdded");
    StoreInventory::RefreshOnGoodBalanceChanged(good, balance, amountAdded);
    void* args[] = {good, &balance, &amountAdded};
    RaiseStoreEvent(OnGoodBalanceChanged, args);
    if (alsoPush)
        sep->PushEventOnGoodBalanceChanged(good, balance, amountAdded);
}

void StoreEvents::onGoodEquipped(Managed::StringObject* message)
{
    onGoodEquipped(message, false);
}

void StoreEvents::onGoodEquipped(Managed::StringObject* message, bool alsoPush)
{
    // The log says onVirtualGoodEquipped, not the method's name, which matters when searching a
    // log. The unequipped receiver differs in the same way.
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onVirtualGoodEquipped:" + Internal::ToUTF8(message));
    const JSONObject event = ParseStoreEvent(message);
    auto* good = EventItem<EquippableVG>(event);
    StoreInventory::RefreshOnGoodEquipped(good);
    void* args[] = {good};
    RaiseStoreEvent(OnGoodEquipped, args);
    if (alsoPush)
        sep->PushEventOnGoodEquipped(good);
}

// Registered as onGoodUnequipped, with a small e, while the static event is OnGoodUnEquipped.
// Messages are delivered by name, so the two spellings cannot be swapped.
void StoreEvents::onGoodUnequipped(Managed::StringObject* message)
{
    onGoodUnequipped(message, false);
}

void StoreEvents::onGoodUnequipped(Managed::StringObject* message, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onVirtualGoodUnEquipped:" + Internal::ToUTF8(message));
    const JSONObject event = ParseStoreEvent(message);
    auto* good = EventItem<EquippableVG>(event);
    StoreInventory::RefreshOnGoodUnEquipped(good);
    void* args[] = {good};
    RaiseStoreEvent(OnGoodUnEquipped, args);
    if (alsoPush)
        sep->PushEventOnGoodUnequipped(good);
}

void StoreEvents::onGoodUpgrade(Managed::StringObject* message)
{
    onGoodUpgrade(message, false);
}

// Covers two cases: with an upgrade id the good moved to that upgrade, without one it has none and
// null is passed on to the inventory, the handlers and the pusher.
void StoreEvents::onGoodUpgrade(Managed::StringObject* message, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onGoodUpgrade:" + Internal::ToUTF8(message));
    const JSONObject event = ParseStoreEvent(message);
    auto* good = EventItem<VirtualGood>(event);
    UpgradeVG* upgrade = nullptr;
    const std::string upgradeId = Internal::OptionalString(event, "upgradeItemId");
    // The lookup is skipped for an empty id, which would otherwise be treated as an unknown item
    // and raise.
    if (!upgradeId.empty())
        upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(upgradeId));
    StoreInventory::RefreshOnGoodUpgrade(good, upgrade);
    // The second entry may be null, so handlers of this event have to check the upgrade before
    // using it.
    void* args[] = {good, upgrade};
    RaiseStoreEvent(OnGoodUpgrade, args);
    if (alsoPush)
        sep->PushEventOnGoodUpgrade(good, upgrade);
}

void StoreEvents::onItemPurchased(Managed::StringObject* message)
{
    onItemPurchased(message, false);
}

// Does not touch the inventory cache: a handler that reads a balance here sees what earlier
// balance events left.
void StoreEvents::onItemPurchased(Managed::StringObject* message, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onItemPurchased:" + Internal::ToUTF8(message));
    const JSONObject event = ParseStoreEvent(message);
    auto* item = EventItem<PurchasableVirtualItem>(event);
    // Made once, so the handlers and the pusher receive the same string object.
    Managed::StringObject* payload = Internal::NewString(Internal::OptionalString(event, "payload"));
    void* args[] = {item, payload};
    RaiseStoreEvent(OnItemPurchased, args);
    if (alsoPush)
        sep->PushEventOnItemPurchased(item, payload);
}

void StoreEvents::onItemPurchaseStarted(Managed::StringObject* message)
{
    onItemPurchaseStarted(message, false);
}

// Announces the start of a purchase and nothing more, so there is no refresh, and the item is the
// one argument.
void StoreEvents::onItemPurchaseStarted(Managed::StringObject* message, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onItemPurchaseStarted:" + Internal::ToUTF8(message));
    const JSONObject event = ParseStoreEvent(message);
    auto* item = EventItem<PurchasableVirtualItem>(event);
    void* args[] = {item};
    RaiseStoreEvent(OnItemPurchaseStarted, args);
    if (alsoPush)
        sep->PushEventOnItemPurchaseStarted(item);
}

void StoreEvents::onKestroStoreInitialized(Managed::StringObject* message)
{
    onKestroStoreInitialized(message, false);
}

// The parameter has no name because it is not used; a null or arbitrary text is therefore
// accepted.
void StoreEvents::onKestroStoreInitialized(Managed::StringObject*, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onKestroStoreInitialized");
    // Handlers of this event are likely to read balances at once, so the inventory is rebuilt
    // before they run.
    StoreInventory::RefreshLocalInventory();
    RaiseStoreEvent(OnKestroStoreInitialized, nullptr);
    if (alsoPush)
        sep->PushEventKestroStoreInitialized();
}

void StoreEvents::onUnexpectedErrorInStore(Managed::StringObject* message)
{
    onUnexpectedErrorInStore(message, false);
}

// Skips ParseStoreEvent, since an error message is free text and would be refused there.
void StoreEvents::onUnexpectedErrorInStore(Managed::StringObject* message, bool alsoPush)
{
    KestroUtils::LogDebug(TAG, "KESTRO/ORVEX onUnexpectedErrorInStore");
    // Handlers and the pusher both get the replaced value, so neither sees null.
    if (message == nullptr)
        message = EmptyText();
    void* args[] = {message};
    RaiseStoreEvent(OnUnexpectedErrorInStore, args);
    if (alsoPush)
        sep->PushEventUnexpectedStoreError(message);
}

void StoreEvents::ResetForTesting()
{
    Instance = nullptr;
    sep = nullptr;
    // Makes sure the class is registered, as the empty handler's record comes from there. If it
    // was registered before, this line changes nothing and the next one does the reset.
    Managed::ClassOf<StoreEvents>();
    StartStoreEvents();
}

// Message and Pushed pick one overload of each receiver; without the casts the name alone would be
// ambiguous as a template argument.
void StoreEvents::RegisterManagedClass()
{
    using namespace Managed;
    using Message = void (StoreEvents::*)(StringObject*);
    using Pushed = void (StoreEvents::*)(StringObject*, bool);
    // The message form of each receiver comes first: delivery takes the first of the name.
    ClassRecord* record =
        ClassBuilder<StoreEvents>(kGameAssemblyFileName, Internal::kStoreNamespace, "StoreEvents",
                                  ClassOf<OrvexEngine::MonoBehaviour>())
            .StaticField("Instance", &StoreEvents::Instance)
            .StaticField("sep", &StoreEvents::sep)
            .StaticField("OnCurrencyBalanceChanged", &StoreEvents::OnCurrencyBalanceChanged)
            .StaticField("OnGoodBalanceChanged", &StoreEvents::OnGoodBalanceChanged)
            .StaticField("OnGoodEquipped", &StoreEvents::OnGoodEquipped)
            .StaticField("OnGoodUnEquipped", &StoreEvents::OnGoodUnEquipped)
            .StaticField("OnGoodUpgrade", &StoreEvents::OnGoodUpgrade)
            .StaticField("OnItemPurchased", &StoreEvents::OnItemPurchased)
            .StaticField("OnItemPurchaseStarted", &StoreEvents::OnItemPurchaseStarted)
            .StaticField("OnKestroStoreInitialized", &StoreEvents::OnKestroStoreInitialized)
            .StaticField("OnUnexpectedErrorInStore", &StoreEvents::OnUnexpectedErrorInStore)
            .Method<&StoreEvents::Awake>("Awake", kMethodPrivate)
            .Method<&StoreEvents::Initialize>("Initialize", kMethodPublic | kMethodStatic)
            .Method<&StoreEvents::RunLater>("RunLater")
            .Method<&StoreEvents::EmptyHandler>("EmptyHandler", kMethodPrivate | kMethodStatic)
            .Method<static_cast<Message>(&StoreEvents::onCurrencyBalanceChanged)>("onCurrencyBalanceChanged")
            .Method<static_cast<Pushed>(&StoreEvents::onCurrencyBalanceChanged)>("onCurrencyBalanceChanged")
            .Method<static_cast<Message>(&StoreEvents::onGoodBalanceChanged)>("onGoodBalanceChanged")
            .Method<static_cast<Pushed>(&StoreEvents::onGoodBalanceChanged)>("onGoodBalanceChanged")
            .Method<static_cast<Message>(&StoreEvents::onGoodEquipped)>("onGoodEquipped")
            .Method<static_cast<Pushed>(&StoreEvents::onGoodEquipped)>("onGoodEquipped")
            .Method<static_cast<Message>(&StoreEvents::onGoodUnequipped)>("onGoodUnequipped")
            .Method<static_cast<Pushed>(&StoreEvents::onGoodUnequipped)>("onGoodUnequipped")
            .Method<static_cast<Message>(&StoreEvents::onGoodUpgrade)>("onGoodUpgrade")
            .Method<static_cast<Pushed>(&StoreEvents::onGoodUpgrade)>("onGoodUpgrade")
            .Method<static_cast<Message>(&StoreEvents::onItemPurchased)>("onItemPurchased")
            .Method<static_cast<Pushed>(&StoreEvents::onItemPurchased)>("onItemPurchased")
            .Method<static_cast<Message>(&StoreEvents::onItemPurchaseStarted)>("onItemPurchaseStarted")
            .Method<static_cast<Pushed>(&StoreEvents::onItemPurchaseStarted)>("onItemPurchaseStarted")
            .Method<static_cast<Message>(&StoreEvents::onKestroStoreInitialized)>("onKestroStoreInitialized")
            .Method<static_cast<Pushed>(&StoreEvents::onKestroStoreInitialized)>("onKestroStoreInitialized")
            .Method<static_cast<Message>(&StoreEvents::onUnexpectedErrorInStore)>("onUnexpectedErrorInStore")
            .Method<static_cast<Pushed>(&StoreEvents::onUnexpectedErrorInStore)>("onUnexpectedErrorInStore")
            .Done();
    // Finds the method by the name given to the builder above, so the two strings must agree.
    s_EmptyStoreEventHandler = Internal::DeclaredMethod(record, "EmptyHandler");
    // Has to follow the line above: run earlier, it would build the delegates from a null record.
    StartStoreEvents();
}
} // namespace KestroKit
