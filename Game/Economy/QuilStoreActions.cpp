// cQuilStoreManager's store actions, the purchase record and the sync state machine.

#include "Game/Economy/QuilStoreManager.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/UpgradeChainWalk.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Debug.h"

#include <initializer_list>
#include <string>

namespace Quillon
{
using namespace KestroKit;

namespace
{
// Raises the managed null reference exception by hand, for places where a script's own call would
// have raised it. Being noreturn, it lets callers use the checked pointer straight after the test.
[[noreturn]] void RaiseNullInAction()
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                         "Object reference not set to an instance of an object"));
}

// Null counts as "not a T", so callers can test a failed lookup directly. A subclass passes too: a
// LifetimeVG is also a VirtualGood here. Code that needs the exact class compares ObjectGetClass
// instead, as GiveItemForFree does.
template <typename T>
bool IsA(Managed::ObjectHeader* object)
{
    return object != nullptr && Managed::ObjectIsInstance(object, Managed::ClassOf<T>()) != nullptr;
}

// Calls a delegate the way a script's call does: null raises, an exception passes through.
void InvokeAction(Managed::DelegateObject* d)
{
    if (d == nullptr)
        RaiseNullInAction();
    // DelegateInvoke hands a script exception back through this pointer instead of throwing it.
    // Raising it again lets the catch blocks in purchaseVirtualGood and finishSync see it.
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(d, nullptr, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

// The same for a record's callback, which skips null.
void InvokeIfSet(Managed::DelegateObject* d)
{
    if (d != nullptr)
        InvokeAction(d);
}

std::string DescText(Managed::StringObject* s)
{
    return Internal::ToUTF8(s);
}
std::string DescText(int32_t value)
{
    return std::to_string(value);
}
// Overload resolution picks the text form, so a bool argument prints as True or False and not as 1
// or 0.
std::string DescText(bool value)
{
    return value ? "True" : "False";
}

// The prefix (ending in a blank) and the values, one blank between two.
Managed::StringObject* DescribeAction(const char* prefix, std::initializer_list<std::string> values)
{
    std::string text = prefix;
    bool first = true;
    // With the prefix "TakeItem (Item ID) " and the values "a", "5" and "b" the text is "TakeItem
    // (Item ID) a 5 b". An empty value still gets its separator, which leaves two blanks in a row.
    for (const std::string& value : values)
    {
        if (!first)
            text += ' ';
        text += value;
        first = false;
    }
    return Managed::StringNew(text.c_str());
}

// Raises the null reference exception both for a null item and for an item whose purchase type is
// not a PurchaseWithVirtualItem, so callers can read the target item and amount without a check.
PurchaseWithVirtualItem* PriceInCurrency(PurchasableVirtualItem* item)
{
    if (item == nullptr)
        RaiseNullInAction();
    auto* price = Internal::CastTo<PurchaseWithVirtualItem>(item->m_PurchaseType);
    if (price == nullptr)
        RaiseNullInAction();
    return price;
}

// The id has to name an UpgradeVG: an item of another type raises just as a null would. Callers
// test for an empty NextItemId first, because an empty id means the end of the chain and not an
// error.
UpgradeVG* UpgradeLevelById(Managed::StringObject* itemId)
{
    auto* upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(DescText(itemId)));
    if (upgrade == nullptr)
        RaiseNullInAction();
    return upgrade;
}

// Its method is static: the callbacks bind it with no target object.
struct DoNothingTarget : Managed::ObjectHeader
{
    static void Run() {}
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<DoNothingTarget>(kGameAssemblyFileName, "Quillon", "<>c__DoNothing", nullptr, Managed::kTypeAttrSealed)
            .Method<&DoNothingTarget::Run>("Run")
            .Done();
    }
};

// One empty method serves each callback type, since InvokeAction passes no arguments. D only
// decides which delegate class is created around it.
template <typename D>
D* DoNothingCallback()
{
    return static_cast<D*>(Managed::DelegateNew(Managed::ClassOf<D>(), nullptr,
                                                Internal::DeclaredMethod(Managed::ClassOf<DoNothingTarget>(), "Run")));
}
} // namespace

// The captures of one store action and the bodies it may run; each action is a delegate on one
// of these.
struct cQuilStoreManager::sStoreActionClosure : Managed::ObjectHeader
{
    // Needed by the bodies that call back into the manager. The bodies that only touch
    // StoreInventory leave it unused.
    cQuilStoreManager* m_Manager = nullptr;
    // Set only by GiveItemForFree and QuickPurchaseItem; the other actions leave it null and work
    // from m_ItemId. GiveItem and PendingPurchase must therefore be bound only on closures that
    // have it.
    VirtualItem* m_Item = nullptr;
    Managed::StringObject* m_ItemId = nullptr;
    Managed::StringObject* m_Why = nullptr;
    // A count to give or take, except for the upgrade actions, where it is the level to reach.
    int32_t m_Amount = 0;
    bool m_Flag = false; // bEquip, bReduce or showWait
    Action* m_Action = nullptr;
    // The three callbacks are copied into the purchase record by StartPurchase. DeferredPurchase
    // ignores them and fills the record with empty ones.
    StartPurchaseCallback* m_Start = nullptr;
    SuccessfulPurchaseCallback* m_Success = nullptr;
    FailedPurchaseCallback* m_Failed = nullptr;

    // Fills in only what every action needs. The caller sets the remaining captures before the
    // delegate can run, and those it skips keep their defaults. The action and its delay action
    // are bound to the same closure, so both see the same values.
    static sStoreActionClosure* New(cQuilStoreManager* manager, Managed::StringObject* itemId)
    {
        auto* closure =
            static_cast<sStoreActionClosure*>(Managed::ObjectNewConstructed(Managed::ClassOf<sStoreActionClosure>()));
        closure->m_Manager = manager;
        closure->m_ItemId = itemId;
        return closure;
    }

    // Finds the body by its registered name, so the string must match an entry in
    // RegisterManagedClass below. The delegate has this closure as its target, which is how the
    // captures reach a body that runs after the sync.
    Action* Bind(const char* method)
    {
        return static_cast<Action*>(Managed::DelegateNew(
            Managed::ClassOf<Action>(), this, Internal::DeclaredMethod(Managed::ClassOf<sStoreActionClosure>(), method)));
    }

    const std::string Id() const { return Internal::ToUTF8(m_ItemId); }

    void GiveItem()
    {
        StoreInventory::GiveItem(Internal::ItemIdOf(m_Item), m_Amount);
        // Raised after the inventory has changed, so a listener that reads the balance sees the
        // gift included.
        OnGiveItemForFree.Raise(m_Item->get_ItemId(), m_Why);
    }
    void GiveCurrency()
    {
        StoreInventory::GiveItem(Id(), m_Amount);
        OnGiveCurrencyForFree.Raise(m_ItemId, m_Amount, m_Why);
    }
    // Ownership is read when the body runs, so an item that arrived with the sync is not given
    // twice. An item already owned returns early and is not equipped either, even with m_Flag set.
    void GiveIfNotOwned()
    {
        if (StoreInventory::GetItemBalance(Id()) != 0)
            return;
        StoreInventory::GiveItem(Id(), 1);
        OnGiveItemForFree.Raise(m_ItemId, m_Why);
        if (m_Flag)
            StoreInventory::EquipVirtualGood(Id());
    }
    // Gives the whole amount when the balance is below it, not the difference: with a balance of 3
    // and an amount of 5 it gives 5, and with a balance of 5 it gives nothing. The gift goes
    // through GiveItemForFree, so it passes the sync check again and raises the event that suits
    // the item's type.
    void GiveIfHigher()
    {
        if (StoreInventory::GetItemBalance(Id()) < m_Amount)
            m_Manager->GiveItemForFree(m_ItemId, m_Amount, m_Why);
    }
    // The balance is read when the body runs, so after a sync the answer reflects the synced
    // inventory and not the one at the time of the request. A null action raises only if the item
    // turns out to be owned.
    void InvokeIfOwned()
    {
        if (StoreInventory::GetItemBalance(Id()) != 0)
            InvokeAction(m_Action);
    }
    void InvokeIfNotOwned()
    {
        if (StoreInventory::GetItemBalance(Id()) == 0)
            InvokeAction(m_Action);
    }
    // Equips before taking, so an exception from the equip call leaves the balance as it was.
    void Equip()
    {
        StoreInventory::EquipVirtualGood(Id());
        if (m_Flag)
            StoreInventory::TakeItem(Id(), 1);
    }
    void UnEquip()
    {
        StoreInventory::UnEquipVirtualGood(Id());
        if (m_Flag)
            StoreInventory::TakeItem(Id(), 1);
    }
    void Take() { StoreInventory::TakeItem(Id(), m_Amount); }
    void UpgradeToLevel() { m_Manager->upgradeToLevel(m_ItemId, m_Amount, m_Why); }
    void FullyUpgrade() { m_Manager->fullyUpgrade(m_ItemId); }
    // The record must be filled and marked as waiting before the purchase begins. ProcessPurchase
    // discards a result that finds the record in another state, so a result arriving during the
    // buy call would otherwise be lost.
    void StartPurchase()
    {
        sPurchaseItem* record = PurchaseItem();
        record->Setup(m_ItemId, STATE_START_PURCHASE, m_Flag, m_Start, m_Success, m_Failed);
        record->OnPurchaseStarted();
        m_Manager->purchaseVirtualGood(m_ItemId, false);
    }
    // The purchase held during a sync: its caller was told of success already.
    void DeferredPurchase()
    {
        sPurchaseItem* record = PurchaseItem();
        record->Setup(m_ItemId, STATE_START_PURCHASE, false, DoNothingCallback<StartPurchaseCallback>(),
                      DoNothingCallback<SuccessfulPurchaseCallback>(), DoNothingCallback<FailedPurchaseCallback>());
        record->OnPurchaseStarted();
        // Silent, so a lack of funds found only after the sync raises no can't-afford event for a
        // purchase already reported as done.
        m_Manager->purchaseVirtualGood(m_ItemId, true);
    }

    // The delay actions.
    void PendingGive() { m_Manager->queuedState_changeBalance(Id(), m_Amount); }
    // Negated because takes and gives share one running sum per item in the queued changes.
    void PendingTake() { m_Manager->queuedState_changeBalance(Id(), -m_Amount); }
    void PendingEquip() { m_Manager->queuedState_equipItem(Id()); }
    void PendingUnEquip() { m_Manager->queuedState_unequipItem(Id()); }
    void PendingUpgradeToLevel() { m_Manager->queuedState_upgradeVGToLevel(Id(), m_Amount); }
    // The maximum is looked up while the sync is still on, because the queued state stores a plain
    // level number and has no notion of "fully upgraded".
    void PendingFullUpgrade() { m_Manager->queuedState_upgradeVGToLevel(Id(), m_Manager->getUpgradeVGMaximumLevel(m_ItemId)); }
    void PendingPurchase()
    {
        m_Manager->enqueueStateForPurchaseVirtualGood(Internal::CastTo<VirtualGood>(m_Item));
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        using C = sStoreActionClosure;
        // The method names here are the ones Bind looks up. A new body needs an entry with exactly
        // the text its caller passes to Bind.
        ClassBuilder<C>(kGameAssemblyFileName, "Quillon", "<>c__StoreAction", nullptr, kTypeAttrSealed)
            .Field("m_Manager", &C::m_Manager)
            .Field("m_Item", &C::m_Item)
            .Field("m_ItemId", &C::m_ItemId)
            .Field("m_Why", &C::m_Why)
            .Field("m_Amount", &C::m_Amount)
            .Field("m_Flag", &C::m_Flag)
            .Field("m_Action", &C::m_Action)
            .Field("m_Start", &C::m_Start)
            .Field("m_Success", &C::m_Success)
            .Field("m_Failed", &C::m_Failed)
            .Method<&C::GiveItem>("GiveItem")
            .Method<&C::GiveCurrency>("GiveCurrency")
            .Method<&C::GiveIfNotOwned>("GiveIfNotOwned")
            .Method<&C::GiveIfHigher>("GiveIfHigher")
            .Method<&C::InvokeIfOwned>("InvokeIfOwned")
            .Method<&C::InvokeIfNotOwned>("InvokeIfNotOwned")
            .Method<&C::Equip>("Equip")
            .Method<&C::UnEquip>("UnEquip")
            .Method<&C::Take>("Take")
            .Method<&C::UpgradeToLevel>("UpgradeToLevel")
            .Method<&C::FullyUpgrade>("FullyUpgrade")
            .Method<&C::StartPurchase>("StartPurchase")
            .Method<&C::DeferredPurchase>("DeferredPurchase")
            .Method<&C::PendingGive>("PendingGive")
            .Method<&C::PendingTake>("PendingTake")
            .Method<&C::PendingEquip>("PendingEquip")
            .Method<&C::PendingUnEquip>("PendingUnEquip")
            .Method<&C::PendingUpgradeToLevel>("PendingUpgradeToLevel")
            .Method<&C::PendingFullUpgrade>("PendingFullUpgrade")
            .Method<&C::PendingPurchase>("PendingPurchase")
            .Done();
    }
};

// The pointer parameter is unnamed and never read; its type alone selects this overload. An enum
// has no member function that could do the registration.
void RegisterManagedClass(ePurchaseState*)
{
    Managed::ClassBuilder<ePurchaseState>(kGameAssemblyFileName, "Quillon", "ePurchaseState").Done();
}

namespace
{
// Registers D as a sealed class derived from MulticastDelegate, the shape of a delegate type
// declared in script, so that DelegateNew can create instances of it.
template <typename D>
void RegisterCallbackClass(const char* name)
{
    Managed::ClassBuilder<D>(kGameAssemblyFileName, "Quillon", name, Managed::Corlib().m_MulticastDelegate,
                             Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}
} // namespace

void StartPurchaseCallback::RegisterManagedClass()
{
    RegisterCallbackClass<StartPurchaseCallback>("StartPurchaseCallback");
}
void SuccessfulPurchaseCallback::RegisterManagedClass()
{
    RegisterCallbackClass<SuccessfulPurchaseCallback>("SuccessfulPurchaseCallback");
}
void FailedPurchaseCallback::RegisterManagedClass()
{
    RegisterCallbackClass<FailedPurchaseCallback>("FailedPurchaseCallback");
}

// The id starts as an empty string and not as null, the same value ResetToDefault restores, so
// comparisons with it always have a string to work on.
sPurchaseItem* sPurchaseItem::New()
{
    auto* record = static_cast<sPurchaseItem*>(Managed::ObjectNewConstructed(Managed::ClassOf<sPurchaseItem>()));
    record->m_ItemID = Managed::StringNew("");
    return record;
}

// Overwrites the whole record, including one still in use by an earlier purchase. The callbacks
// may be null, as they are skipped when their turn comes.
void sPurchaseItem::Setup(Managed::StringObject* itemId, ePurchaseState state, bool showWait, StartPurchaseCallback* start,
                          SuccessfulPurchaseCallback* success, FailedPurchaseCallback* failed)
{
    m_ItemID = itemId;
    m_PurchaseState = state;
    m_ShowWaitPanel = showWait;
    m_StartCallback = start;
    m_SuccessfulCallback = success;
    m_FailedCallback = failed;
}

void sPurchaseItem::ResetToDefault()
{
    m_PurchaseState = STATE_NONE;
    m_ItemID = Managed::StringNew("");
    m_ShowWaitPanel = false;
    m_StartCallback = nullptr;
    m_SuccessfulCallback = nullptr;
    m_FailedCallback = nullptr;
}

// Has to run before the buy call: ProcessPurchase accepts a result only in the waiting state set
// here. If the start callback raises, the state stays as Setup left it and the purchase does not
// go on.
void sPurchaseItem::OnPurchaseStarted()
{
    InvokeIfSet(m_StartCallback);
    m_PurchaseState = STATE_WAITING_FOR_COMPLETION;
}

// The callback runs while the record still holds its id and callbacks. The completed state is
// brief, as the reset that follows puts the record back to STATE_NONE, so a second result for the
// same purchase finds nothing waiting.
void sPurchaseItem::OnPurchaseSuccess()
{
    InvokeIfSet(m_SuccessfulCallback);
    m_PurchaseState = STATE_COMPLETED;
    ResetToDefault();
}

// Mirrors the success path: callback first, then the reset. Code that runs afterwards can't read
// the item id from the record and must have its own copy, as purchaseVirtualGood does.
void sPurchaseItem::OnPurchaseFailed()
{
    InvokeIfSet(m_FailedCallback);
    m_PurchaseState = STATE_ERROR;
    ResetToDefault();
}

void sPurchaseItem::RegisterManagedClass()
{
    using namespace Managed;
    using P = sPurchaseItem;
    ClassBuilder<P>(kGameAssemblyFileName, "Quillon", "sPurchaseItem")
        .Field("m_PurchaseState", &P::m_PurchaseState)
        .Field("m_ItemID", &P::m_ItemID)
        .Field("m_ShowWaitPanel", &P::m_ShowWaitPanel)
        .Field("m_StartCallback", &P::m_StartCallback)
        .Field("m_SuccessfulCallback", &P::m_SuccessfulCallback)
        .Field("m_FailedCallback", &P::m_FailedCallback)
        .Method<&P::Setup>("Setup")
        .Method<&P::ResetToDefault>("ResetToDefault")
        .Method<&P::OnPurchaseStarted>("OnPurchaseStarted")
        .Method<&P::OnPurchaseSuccess>("OnPurchaseSuccess")
        .Method<&P::OnPurchaseFailed>("OnPurchaseFailed")
        .Done();
}

// Creates the single purchase record on first use. The closures, purchaseVirtualGood and
// ProcessPurchase all share it, so one purchase is tracked at a time and starting another replaces
// what it held.
sPurchaseItem* cQuilStoreManager::PurchaseItem()
{
    if (m_PurchaseItem == nullptr)
        m_PurchaseItem = sPurchaseItem::New();
    return m_PurchaseItem;
}

// The gate for the store actions. With no sync in progress the action runs at once, and neither
// the event nor the delay action is used. During a sync the action is held for finishSync, which
// runs held actions in the order they were added, while onDelayAction records the expected result
// in the queued state. A null onDelayAction means that nothing is recorded.
void cQuilStoreManager::beginStoreAction(Managed::StringObject* description, Action* action, Action* onDelayAction,
                                         bool bSilent)
{
    if (!IsWaitingForKestroSync())
    {
        InvokeAction(action);
        return;
    }
    OnStoreAccessDuringSync.Raise(description, bSilent);
    // A writer that fails drops the action: it is not held.
    if (onDelayAction != nullptr)
        InvokeAction(onDelayAction);
    Managed::ListAdd(m_AfterSyncActions, &action);
}

// A null item is ignored without a log. Both bodies use the same closure: GiveItem reads m_Item,
// while PendingGive reads the id and the amount.
void cQuilStoreManager::GiveItemForFree(VirtualItem* item, int32_t amount, Managed::StringObject* why)
{
    if (item == nullptr)
        return;
    // Currencies are passed on because they raise a different event, one that also carries the
    // amount. This compares the exact class, so a type derived from VirtualCurrency would take the
    // item path.
    if (Managed::ObjectGetClass(item) == Managed::ClassOf<VirtualCurrency>())
    {
        GiveCurrencyForFree(item->get_ItemId(), amount, why);
        return;
    }
    sStoreActionClosure* closure = sStoreActionClosure::New(this, item->get_ItemId());
    closure->m_Item = item;
    closure->m_Amount = amount;
    closure->m_Why = why;
    beginStoreAction(DescribeAction("GiveItemForFree ", {item->ItemId(), DescText(amount), DescText(why)}), closure->Bind("GiveItem"),
                     closure->Bind("PendingGive"), true);
}

// The lookup happens before the sync check, so an unknown id is logged and dropped at once and is
// never held until the sync ends.
void cQuilStoreManager::GiveItemForFree(Managed::StringObject* itemId, int32_t amount, Managed::StringObject* why)
{
    VirtualItem* item = Internal::FindItemOrNull(DescText(itemId));
    if (item == nullptr)
    {
        OrvexEngine::Debug::Log(
            Managed::StringNew(("GiveItemForFree : virtual item '" + DescText(itemId) + "' not found in store").c_str()));
        return;
    }
    GiveItemForFree(item, amount, why);
}

// The id is not looked up here. PendingGive serves currencies as well as items because the queued
// state keeps one balance change per id, whatever its type.
void cQuilStoreManager::GiveCurrencyForFree(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, currencyId);
    closure->m_Amount = amount;
    closure->m_Why = why;
    beginStoreAction(DescribeAction("GiveCurrencyForFree ", {DescText(currencyId), DescText(amount), DescText(why)}),
                     closure->Bind("GiveCurrency"), closure->Bind("PendingGive"), true);
}

// Has no delay action: whether the gift is due depends on the balance after the sync, so nothing
// is recorded in the queued state meanwhile.
void cQuilStoreManager::GiveItemForFreeIfNotOwned(Managed::StringObject* itemId, Managed::StringObject* why, bool bEquip)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Why = why;
    closure->m_Flag = bEquip;
    beginStoreAction(DescribeAction("GiveItemForFreeIfNotOwned ", {DescText(itemId), DescText(why)}), closure->Bind("GiveIfNotOwned"),
                     nullptr, true);
}

void cQuilStoreManager::GiveAmountForFreeIfHigherThanCurrent(Managed::StringObject* itemId, int32_t amount,
                                                             Managed::StringObject* why)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Amount = amount;
    closure->m_Why = why;
    beginStoreAction(DescribeAction("GiveAmountForFreeIfHigherThanCurrent ", {DescText(itemId), DescText(amount), DescText(why)}),
                     closure->Bind("GiveIfHigher"), nullptr, true);
}

// During a sync the question itself is held, so the caller's action may run much later than this
// call, or not at all if the item is not owned by then.
void cQuilStoreManager::InvokeIfItemIsOwned(Managed::StringObject* itemId, Action* action)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Action = action;
    beginStoreAction(DescribeAction("InvokeIfItemIsOwned ", {DescText(itemId)}), closure->Bind("InvokeIfOwned"), nullptr, true);
}

void cQuilStoreManager::InvokeIfItemIsNotOwned(Managed::StringObject* itemId, Action* action)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Action = action;
    beginStoreAction(DescribeAction("InvokeIfItemIsNotOwned ", {DescText(itemId)}), closure->Bind("InvokeIfNotOwned"), nullptr,
                     true);
}

void cQuilStoreManager::EquipItem(Managed::StringObject* itemId, bool bReduce)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Flag = bReduce;
    beginStoreAction(DescribeAction("EquipItem ", {DescText(itemId)}), closure->Bind("Equip"), closure->Bind("PendingEquip"), true);
}

void cQuilStoreManager::UnEquipItem(Managed::StringObject* itemId, bool bReduce)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Flag = bReduce;
    beginStoreAction(DescribeAction("UnEquipItem ", {DescText(itemId)}), closure->Bind("UnEquip"), closure->Bind("PendingUnEquip"),
                     true);
}

// Only the id is kept from the item, so this shares the Take and PendingTake bodies with the
// overload that starts from an id. A null item is ignored.
void cQuilStoreManager::TakeItem(VirtualGood* item, int32_t amount, Managed::StringObject* why)
{
    if (item == nullptr)
        return;
    sStoreActionClosure* closure = sStoreActionClosure::New(this, item->get_ItemId());
    closure->m_Amount = amount;
    beginStoreAction(DescribeAction("TakeItem (VirtualGood) ", {item->ItemId(), DescText(amount), DescText(why)}), closure->Bind("Take"),
                     closure->Bind("PendingTake"), true);
}

void cQuilStoreManager::TakeItem(Managed::StringObject* itemId, int32_t amount, Managed::StringObject* why)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Amount = amount;
    beginStoreAction(DescribeAction("TakeItem (Item ID) ", {DescText(itemId), DescText(amount), DescText(why)}), closure->Bind("Take"),
                     closure->Bind("PendingTake"), true);
}

void cQuilStoreManager::UpgradeVirtualGoodToLevel(Managed::StringObject* itemId, int32_t level, bool forFree,
                                                  Managed::StringObject* why)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Amount = level;
    closure->m_Why = why;
    beginStoreAction(DescribeAction("UpgradeVirtualGoodToLevel ", {DescText(itemId), DescText(level), DescText(forFree), DescText(why)}),
                     closure->Bind("UpgradeToLevel"), closure->Bind("PendingUpgradeToLevel"), true);
}

void cQuilStoreManager::FullyUpgradeVirtualGood(Managed::StringObject* itemId, bool forFree)
{
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    beginStoreAction(DescribeAction("FullyUpgradeVirtualGood ", {DescText(forFree)}), closure->Bind("FullyUpgrade"),
                     closure->Bind("PendingFullUpgrade"), true);
}

// Works in steps from the current level, since each UpgradeVG knows only the one after it. At
// level 1 with a target of 3, the loop gives level 2 at i = 1 and level 3 at i = 2. A target at or
// below the current level gives no upgrade, and a target past the end of the chain stops at the
// last level.
void cQuilStoreManager::upgradeToLevel(Managed::StringObject* itemId, int32_t level, Managed::StringObject* why)
{
    const std::string id = DescText(itemId);
    // An upgrade needs the good itself, so a missing one is given first. Going through
    // GiveItemForFree raises the free-gift event with the reason.
    if (StoreInventory::GetItemBalance(id) == 0)
        GiveItemForFree(itemId, 1, why);
    auto* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(id));
    UpgradeVG* next = nullptr;
    // The chain continues after the current upgrade, or begins at the first one if there is none
    // yet. A current upgrade with no successor leaves next null, which ends the method below.
    if (UpgradeVG* current = VirtualGoodsStorage::GetCurrentUpgrade(good))
        next = Internal::IsNullOrEmpty(current->NextItemId) ? nullptr : UpgradeLevelById(current->NextItemId);
    else
        next = StoreInfo::GetFirstUpgradeForVirtualGood(id);
    if (next == nullptr)
        return;
    for (int32_t i = StoreInventory::GetGoodUpgradeLevel(id); i < level; ++i)
    {
        next->Give(1);
        if (Internal::IsNullOrEmpty(next->NextItemId))
            return;
        next = UpgradeLevelById(next->NextItemId);
    }
}

// Follows the chain until a level has no successor, so no target number is needed. The missing
// good is given straight through StoreInventory, without a free-gift event. With three levels and
// the first one current, levels 1, 2 and 3 are given in turn.
void cQuilStoreManager::fullyUpgrade(Managed::StringObject* itemId)
{
    const std::string id = DescText(itemId);
    if (StoreInventory::GetItemBalance(id) == 0)
        StoreInventory::GiveItem(id, 1);
    auto* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(id));
    UpgradeVG* level = VirtualGoodsStorage::GetCurrentUpgrade(good);
    if (level == nullptr)
        level = StoreInfo::GetFirstUpgradeForVirtualGood(id);
    // The current level is given again first, which leaves it current. A loop ends the chain
    // before the level it comes back to.
    UpgradeChainWalk walk(id);
    while (level != nullptr && walk.Reach(level->ItemId()))
    {
        level->Give(1);
        if (Internal::IsNullOrEmpty(level->NextItemId))
            return;
        level = UpgradeLevelById(level->NextItemId);
    }
}

// Has no delay action, so during a sync neither the purchase nor its price shows in the queued
// state, and the callbacks wait until the purchase really starts. The event raised for the delay
// is not silent here, unlike for the other actions.
void cQuilStoreManager::StartPurchaseItem(Managed::StringObject* itemId, bool showWait, StartPurchaseCallback* start,
                                          SuccessfulPurchaseCallback* success, FailedPurchaseCallback* failed)
{
    // Set at the time of the request, even if the purchase itself is then held until the sync
    // ends.
    m_LastAttemptedPurchase = itemId;
    sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
    closure->m_Flag = showWait;
    closure->m_Start = start;
    closure->m_Success = success;
    closure->m_Failed = failed;
    beginStoreAction(Managed::StringNew("StartPurchaseItem"), closure->Bind("StartPurchase"), nullptr, false);
}

// Checks what it can before touching the purchase record: the type, the funds and whether a
// lifetime good is already owned. Each check that fails calls the failed callback directly and
// leaves the record alone.
void cQuilStoreManager::QuickPurchaseItem(Managed::StringObject* itemId, StartPurchaseCallback* start,
                                          SuccessfulPurchaseCallback* success, FailedPurchaseCallback* failed)
{
    m_LastAttemptedPurchase = itemId;
    InvokeAction(start);
    VirtualItem* item = StoreInfo::GetItemByItemId(DescText(itemId));
    if (!IsA<VirtualGood>(item))
    {
        InvokeAction(failed);
        return;
    }
    auto* good = static_cast<VirtualGood*>(item);
    if (!CanAffordItem(good))
    {
        // The event needs the currency and the cost, so the good must be priced in a virtual item;
        // another purchase type raises here.
        PurchaseWithVirtualItem* price = PriceInCurrency(good);
        HandleCantAffordItem(good->get_ItemId(), price->TargetItemId, price->Amount);
        InvokeAction(failed);
        return;
    }
    if (IsA<LifetimeVG>(good) && GetItemBalance(itemId) >= 1)
    {
        InvokeAction(failed);
        return;
    }
    if (IsWaitingForKestroSync())
    {
        sStoreActionClosure* closure = sStoreActionClosure::New(this, itemId);
        // PendingPurchase reads the good from m_Item to learn its price and type, while
        // DeferredPurchase needs only the id.
        closure->m_Item = good;
        beginStoreAction(Managed::StringNew("QuickPurchaseItem"), closure->Bind("DeferredPurchase"),
                         closure->Bind("PendingPurchase"), true);
        // Called after beginStoreAction, so the price and the new item are already in the queued
        // state when the caller hears of success. If recording them raises, success is not
        // reported.
        InvokeAction(success);
        return;
    }
    sPurchaseItem* record = PurchaseItem();
    record->Setup(itemId, STATE_START_PURCHASE, false, start, success, failed);
    record->OnPurchaseStarted();
    purchaseVirtualGood(itemId, false);
}

// Expects the record to be set up and waiting, since each outcome is reported through it. Upgrades
// and plain goods use different StoreInventory calls. Success is not reported here:
// ProcessPurchase does that when a result comes in.
void cQuilStoreManager::purchaseVirtualGood(Managed::StringObject* itemId, bool bSilent)
{
    VirtualItem* item = StoreInfo::GetItemByItemId(DescText(itemId));
    try
    {
        if (IsA<UpgradeVG>(item))
        {
            // The kit reports an upgrade under the good's id.
            auto* upgrade = static_cast<UpgradeVG*>(item);
            // ProcessPurchase compares the reported id with the record's. With the upgrade's own
            // id still in place, a success would not match and the record would stay waiting.
            PurchaseItem()->m_ItemID = upgrade->GoodItemId;
            StoreInventory::UpgradeGood(DescText(upgrade->GoodItemId));
        }
        else
        {
            // A lifetime good can be owned once, so a further purchase fails before anything is
            // paid. The check is repeated here because StartPurchaseItem makes none, and a held
            // purchase may find the good owned after the sync.
            if (IsA<LifetimeVG>(item) && GetItemBalance(itemId) > 0)
            {
                PurchaseItem()->OnPurchaseFailed();
                return;
            }
            StoreInventory::BuyItem(DescText(itemId));
        }
    }
    catch (const Managed::ManagedException& raised)
    {
        // Only a lack of funds counts as an ordinary failed purchase. Other exceptions pass on to
        // the caller.
        if (!IsA<InsufficientFundsException>(raised.Get()))
            throw;
        // This resets the record, so the event below takes its id from the local item instead.
        PurchaseItem()->OnPurchaseFailed();
        if (!bSilent)
        {
            PurchaseWithVirtualItem* price = PriceInCurrency(Internal::CastTo<PurchasableVirtualItem>(item));
            HandleCantAffordItem(item->get_ItemId(), price->TargetItemId, price->Amount);
        }
    }
}

// The last argument is the shortfall: a cost of 100 with a balance of 30 reports 70 missing.
void cQuilStoreManager::HandleCantAffordItem(Managed::StringObject* itemID, Managed::StringObject* currency, int32_t cost)
{
    OnCantAffordVirtualItem.Raise(itemID, currency, cost, cost - GetItemBalance(currency));
}

// A result that arrives while nothing is waiting only clears the record and calls no callback. A
// failure ends the waiting purchase whatever id it carries, while a success must carry the
// record's id. A success for another id is ignored and the record keeps waiting.
void cQuilStoreManager::ProcessPurchase(bool success, Managed::StringObject* itemId)
{
    sPurchaseItem* record = PurchaseItem();
    if (record->m_PurchaseState != STATE_WAITING_FOR_COMPLETION)
    {
        record->ResetToDefault();
        return;
    }
    if (!success)
        record->OnPurchaseFailed();
    else if (Managed::StringEquals(itemId, record->m_ItemID))
        record->OnPurchaseSuccess();
}

void cQuilStoreManager::queuedState_changeBalance(const std::string& itemId, int32_t amount)
{
    // A missing entry starts at 0, so changes add up: giving 5 and then taking 2 during one sync
    // leaves +3.
    QueuedOrders()->m_balanceChanges[itemId] += amount;
}

// Keeps the highest level asked for. After a request for level 3, one for level 2 changes nothing
// and one for level 4 raises the entry.
void cQuilStoreManager::queuedState_upgradeVGToLevel(const std::string& itemId, int32_t level)
{
    auto [at, added] = QueuedOrders()->m_upgrades.try_emplace(itemId, level);
    if (!added && at->second < level)
        at->second = level;
}

// Records the equip together with what it displaces, so that goods which exclude each other don't
// both appear equipped. Category goods unequip their whole category, global ones every equippable
// good in the store, and other kinds displace nothing. Items that can't be equipped are ignored.
void cQuilStoreManager::queuedState_equipItem(const std::string& itemId)
{
    VirtualItem* item = StoreInfo::GetItemByItemId(itemId);
    if (!IsA<EquippableVG>(item))
        return;
    auto* good = static_cast<EquippableVG*>(item);
    auto& equipping = QueuedOrders()->m_equipping;
    if (good->Equipping == EquippingModel::Category())
    {
        VirtualCategory* category = nullptr;
        try
        {
            category = StoreInfo::GetCategoryForVirtualGood(itemId);
        }
        catch (const Managed::ManagedException& raised)
        {
            if (!IsA<VirtualItemNotFoundException>(raised.Get()))
                throw;
            return; // no category: nothing is written
        }
        for (int32_t i = 0; category->GoodItemIds != nullptr && i < category->GoodItemIds->m_Size; ++i)
            equipping[DescText(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(category->GoodItemIds, i)))] =
                UNEQUIP;
    }
    else if (good->Equipping == EquippingModel::Global())
    {
        for (VirtualGood* other : *StoreInfo::Goods())
            if (IsA<EquippableVG>(other))
                equipping[other->ItemId()] = UNEQUIP;
    }
    // Must come last: the loops above also mark this item as unequipped, and this write overrides
    // that.
    equipping[itemId] = EQUIP;
}

void cQuilStoreManager::queuedState_unequipItem(const std::string& itemId)
{
    QueuedOrders()->m_equipping[itemId] = UNEQUIP;
}

// Records the expected result of a held purchase: the price leaves the currency, and either one
// item is added or the good goes up one level. Raises if the good has no price in a virtual item,
// before anything is written.
void cQuilStoreManager::enqueueStateForPurchaseVirtualGood(VirtualGood* vg)
{
    PurchaseWithVirtualItem* price = PriceInCurrency(vg);
    const std::string currency = DescText(price->TargetItemId);
    if (!IsA<UpgradeVG>(vg))
    {
        queuedState_changeBalance(currency, -price->Amount);
        queuedState_changeBalance(vg->ItemId(), 1);
        return;
    }
    Managed::StringObject* goodId = static_cast<UpgradeVG*>(vg)->GoodItemId;
    // An upgrade's balance belongs to the good it upgrades, so a good not yet owned is counted as
    // gained along with the level.
    if (GetItemBalance(goodId) == 0)
        queuedState_changeBalance(DescText(goodId), 1);
    const int32_t maximum = getUpgradeVGMaximumLevel(goodId);
    const int32_t level = GetVirtualGoodUpgradeLevel(goodId);
    // At the highest level there is nothing left to buy, so no price is deducted. Otherwise the
    // next level is queued: level 2 of 5 becomes 3.
    if (level >= maximum)
        return;
    queuedState_changeBalance(currency, -price->Amount);
    queuedState_upgradeVGToLevel(DescText(goodId), level + 1);
}

void cQuilStoreManager::SetWaitingForKestroToSyncMeta(bool state)
{
    if (state)
        onKestroSyncStart(META_SYNC);
    else
        onKestroSyncStop(META_SYNC);
}

void cQuilStoreManager::SetWaitingForKestroToSyncState(bool state)
{
    if (state)
        onKestroSyncStart(STATE_SYNC);
    else
        onKestroSyncStop(STATE_SYNC);
}

// Meta and state syncs may overlap, each with its own flag. Only the first start from NONE can
// raise OnKestroSyncStarted; a second kind starting meanwhile just adds its flag.
void cQuilStoreManager::onKestroSyncStart(KestroSyncFlags syncType)
{
    if (m_KestroSyncState == NONE)
    {
        // A start during the wait carries everything held over to the next end.
        if (m_WaitingAfterSyncFinished)
            StopCoroutine(Managed::StringNew("WaitAfterSyncFinished"));
        else
            OnKestroSyncStarted.Raise();
        m_WaitingAfterSyncFinished = false;
    }
    m_KestroSyncState = static_cast<KestroSyncFlags>(m_KestroSyncState | syncType);
}

void cQuilStoreManager::onKestroSyncStop(KestroSyncFlags syncType)
{
    if (syncType == STATE_SYNC)
        m_HaveCompletedAStateSync = true;
    // Equality means this is the only sync still running, so the closing wait begins. With both
    // flags set, stopping META_SYNC leaves STATE_SYNC and starts no wait. The test has to come
    // before the flag is cleared, and a stop for a kind that wasn't running doesn't match.
    if (m_KestroSyncState == syncType)
    {
        m_WaitingAfterSyncFinished = true;
        StartCoroutine(Managed::StringNew("WaitAfterSyncFinished"));
    }
    m_KestroSyncState = static_cast<KestroSyncFlags>(m_KestroSyncState & ~syncType);
}

// The delay gives a following sync time to start before held actions run. The coroutine is started
// and stopped by its name as a string, so a rename has to reach those calls too.
Managed::Enumerator cQuilStoreManager::WaitAfterSyncFinished()
{
    co_yield OrvexEngine::WaitForSeconds::New(m_DelayAfterSyncFinished);
    finishSync();
}

namespace
{
void LogHeldActionFailure(Managed::ExceptionObject* exception)
{
    Managed::StringObject* message = exception->m_Message;
    // An exception may carry no message; its class name is logged instead so that the entry still
    // says what failed.
    if (message == nullptr)
        message = Managed::StringNew(Managed::ObjectGetClass(exception)->m_Name);
    OrvexEngine::Debug::LogError(message);
}
} // namespace

// Closes the sync in a fixed order: queued changes cleared, rules applied, held actions run,
// level-up actions replayed, and the finished event raised last so that listeners see the result
// of all of it.
void cQuilStoreManager::finishSync()
{
    m_WaitingAfterSyncFinished = false;
    // Cleared before the held actions run, because those now make the same changes in the
    // inventory itself.
    QueuedOrders()->Clear();
    applyAllRules();
    // Taken out before any runs: each held action runs once, and one that fails is logged
    // without dropping the rest.
    Managed::List<Managed::DelegateObject*>* held = m_AfterSyncActions;
    // A fresh list takes over here, so an action that gets held while the loop runs goes to the
    // next sync's end and doesn't lengthen the list being walked.
    m_AfterSyncActions = static_cast<Managed::List<Managed::DelegateObject*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<Managed::DelegateObject*>>(), 0));
    for (int32_t i = 0; held != nullptr && i < held->m_Size; ++i)
    {
        auto* action = *static_cast<Managed::DelegateObject**>(Managed::ListElementAddress(held, i));
        try
        {
            InvokeAction(action);
        }
        catch (const Managed::ManagedException& raised)
        {
            LogHeldActionFailure(raised.Get());
        }
    }
    // Level-up actions wait for a completed state sync. If only a meta sync has ended so far, they
    // stay queued for a later finish.
    if (m_HaveCompletedAStateSync)
    {
        Managed::List<sQueuedLevelUpActions*>* queued = QueuedLevelUpActions();
        // Detached before the replay, so that an entry queued by a replayed action does not land
        // in the list being walked.
        m_QueuedLevelUpActions = nullptr;
        for (int32_t i = 0; i < queued->m_Size; ++i)
        {
            auto* entry = *static_cast<sQueuedLevelUpActions**>(Managed::ListElementAddress(queued, i));
            replayLevelAction(entry);
        }
    }
    OnKestroSyncFinished.Raise();
}
} // namespace Quillon
