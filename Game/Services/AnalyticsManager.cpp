/*
 * Turns game events (first social logins, shares, free gifts, purchases paid in virtual currency)
 * into named analytics events with key/value pairs. Awake makes the first manager the instance and
 * hooks it to the events of the Facebook, Game Center and store classes; a handler then builds the
 * name and pairs and calls one of the log methods. Those first write the event to a shared record,
 * if recording is on, and then pass it to m_Interface if there is one. OnDestroy undoes the hooks
 * and gives up the instance.
 */
#include "Game/Services/AnalyticsManager.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameInit.h"
#include "Game/Services/AnalyticsInterface.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualItems.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"

#include <initializer_list>

// Set by Awake before the hooks are made and cleared by OnDestroy. The handlers compare their
// target with it, so while it is null they log nothing.
cAnalyticsManager* cAnalyticsManager::s_Instance = nullptr;

namespace
{
using AnalyticsArgs = Managed::Array<Managed::StringObject*>;

// Null becomes an empty text, so names can be joined and recorded without a check at each place.
std::string AnalyticsText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}

Managed::StringObject* AnalyticsStr(const std::string& text)
{
    return Managed::StringNew(text.c_str());
}

// Builds an array of exactly the given length in the given order. The log methods read it as key,
// value, key, value, so the caller has to list the texts in pairs.
AnalyticsArgs* AnalyticsArgsOf(std::initializer_list<Managed::StringObject*> texts)
{
    auto* args = static_cast<AnalyticsArgs*>(Managed::ArrayNew(Managed::Corlib().m_String, static_cast<int>(texts.size())));
    int i = 0;
    for (Managed::StringObject* text : texts)
        (*args)[i++] = text;
    return args;
}

// Keeps a plain-string copy of the event while service calls are recorded, and returns at once
// otherwise. A null array gives an event without pairs. With an odd count the last key gets an
// empty value: for {"Type", "Gift", "Time"} the count is 3, i = 0 gives (Type, Gift), and at i = 2
// there is no index 3, so the pair is (Time, "").
void AnalyticsRecord(Managed::StringObject* eventName, bool hasAmount, double amount, AnalyticsArgs* args)
{
    if (!AreServiceCallsRecorded())
        return;
    cAnalyticsManager::sLoggedEvent event;
    event.m_Name = AnalyticsText(eventName);
    event.m_HasAmount = hasAmount;
    event.m_Amount = amount;
    const int count = args != nullptr ? args->m_Length : 0;
    for (int i = 0; i < count; i += 2)
        event.m_Pairs.emplace_back(AnalyticsText((*args)[i]), i + 1 < count ? AnalyticsText((*args)[i + 1]) : std::string());
    cAnalyticsManager::LoggedEvents().push_back(std::move(event));
}

// The front when the scene gave one; the events are then only written down.
AnalyticsInterface* AnalyticsFront(AnalyticsInterface* front)
{
    return OrvexEngine::Ref<AnalyticsInterface>(front) ? front : nullptr;
}

// Raises the null-reference error here because the callers use the result straight away, without a
// check of their own.
cSaveDataComponent_Stats* AnalyticsNeedStats()
{
    cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance();
    if (stats == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    return stats;
}

// The name of the catalogue category holding the item's good (an upgrade's good for an upgrade);
// an unknown item or a good without category raises the catalogue's not-found error.
Managed::StringObject* AnalyticsItemGroup(Managed::StringObject* itemId)
{
    using namespace KestroKit;
    VirtualItem* item = StoreInfo::GetItemByItemId(Internal::ToUTF8(itemId));
    std::string goodId = Internal::ToUTF8(itemId);
    // ObjectIsInstance gives null for anything that is not an upgrade, and the item's own id then
    // stays in goodId. For an upgrade with GoodItemId "boost", the category is looked up for
    // "boost", not for the upgrade's id.
    if (auto* upgrade = static_cast<UpgradeVG*>(Managed::ObjectIsInstance(item, Managed::ClassOf<UpgradeVG>())))
        goodId = Internal::ToUTF8(upgrade->GoodItemId);
    return StoreInfo::GetCategoryForVirtualGood(goodId)->Name;
}

// Only the instance hooks up, and it unhooks when destroyed; a handler left by a manager that is
// no longer the instance (a test that dropped it) hears nothing.
cAnalyticsManager* AnalyticsTarget(Managed::ObjectHeader* target)
{
    // Only the address is compared; the target is not read before it is known to be the instance.
    auto* manager = static_cast<cAnalyticsManager*>(target);
    return manager != nullptr && manager == cAnalyticsManager::s_Instance ? manager : nullptr;
}

// The events take a target and a plain function, so this and the four functions below turn such a
// call back into a method call on the manager.
void AnalyticsOnShareStorySuccess(Managed::ObjectHeader* target)
{
    if (cAnalyticsManager* manager = AnalyticsTarget(target))
        manager->OnShareSuccess();
}

void AnalyticsOnFBFirstEverLoginSuccess(Managed::ObjectHeader* target)
{
    if (cAnalyticsManager* manager = AnalyticsTarget(target))
        manager->LogInFirstTimeFacebook();
}

void AnalyticsOnFirstEverAuthenticatedSuccess(Managed::ObjectHeader* target)
{
    if (cAnalyticsManager* manager = AnalyticsTarget(target))
        manager->LogInfirstTimeGameCenter();
}

void AnalyticsOnGiveCurrencyForFree(Managed::ObjectHeader* target, Managed::StringObject* currencyId, int32_t amount,
                                    Managed::StringObject* why)
{
    if (cAnalyticsManager* manager = AnalyticsTarget(target))
        manager->GiveCurrencyForFree(currencyId, amount, why);
}

void AnalyticsOnGiveItemForFree(Managed::ObjectHeader* target, Managed::StringObject* itemId, Managed::StringObject* why)
{
    if (cAnalyticsManager* manager = AnalyticsTarget(target))
        manager->GiveItemForFree(itemId, why);
}
} // namespace

// One list for all managers, created on first use and handed out by reference, so a caller can
// read or clear it. It outlives the instance and is not emptied here.
std::vector<cAnalyticsManager::sLoggedEvent>& cAnalyticsManager::LoggedEvents()
{
    static std::vector<sLoggedEvent> s_Logged;
    return s_Logged;
}

// The first manager to wake becomes the instance and survives scene loads; a later one destroys
// its own game object. That later one never hooked up, so its OnDestroy removes no handlers and
// leaves s_Instance alone. A second Awake on the instance itself does nothing.
void cAnalyticsManager::Awake()
{
    if (!OrvexEngine::Ref<cAnalyticsManager>(s_Instance))
    {
        // The loading progress is reported only when a cGameInit exists; the manager also works
        // without one.
        if (cGameInit::GetInstance() != nullptr)
            cGameInit::UpdateLoadingProgress(2.0f);
        // Comes before HookUpActions, since the handlers ignore a manager that is not the
        // instance.
        s_Instance = this;
        DontDestroyOnLoad(get_gameObject());
        HookUpActions();
    }
    else if (s_Instance != this)
        DestroyImmediate(get_gameObject());
}

void cAnalyticsManager::Start()
{
    if (cGameInit::GetInstance() != nullptr)
        cGameInit::UpdateLoadingProgress(4.0f);
}

void cAnalyticsManager::OnDestroy()
{
    // Unhooks first, so no event source keeps this object as a target once it is gone.
    UnhookActions();
    if (s_Instance == this)
        s_Instance = nullptr;
}

// m_HookedUp keeps a second call from adding the handlers again, which would log each event twice.
void cAnalyticsManager::HookUpActions()
{
    if (m_HookedUp)
        return;
    m_HookedUp = true;
    cFacebookManager::OnShareStorySuccess.Add(this, &AnalyticsOnShareStorySuccess);
    cFacebookManager::OnFBFirstEverLoginSuccess.Add(this, &AnalyticsOnFBFirstEverLoginSuccess);
    cGameCenterManager::OnFirstEverAuthenticatedSuccess.Add(this, &AnalyticsOnFirstEverAuthenticatedSuccess);
    // The method is looked up by its registered name, so "onItemPurchased" here has to match the
    // name in RegisterManagedClass. The delegate is kept in a field because UnhookActions needs it
    // for the removal.
    m_ItemPurchasedHandler = Managed::DelegateNew(
        nullptr, this, KestroKit::Internal::DeclaredMethod(Managed::ClassOf<cAnalyticsManager>(), "onItemPurchased"));
    // Combining returns a new delegate that also holds the handlers already there, so the result
    // has to be stored back.
    KestroKit::StoreEvents::OnItemPurchased = Managed::DelegateCombine(KestroKit::StoreEvents::OnItemPurchased, m_ItemPurchasedHandler);
    Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Add(this, &AnalyticsOnGiveCurrencyForFree);
    Quillon::cQuilStoreManager::OnGiveItemForFree.Add(this, &AnalyticsOnGiveItemForFree);
}

// Does nothing unless HookUpActions ran, so it may be called repeatedly. Each Remove names this
// object as the target; the purchase event needs the stored delegate instead, which is why the
// field is cleared only after the removal.
void cAnalyticsManager::UnhookActions()
{
    if (!m_HookedUp)
        return;
    m_HookedUp = false;
    cFacebookManager::OnShareStorySuccess.Remove(this);
    cFacebookManager::OnFBFirstEverLoginSuccess.Remove(this);
    cGameCenterManager::OnFirstEverAuthenticatedSuccess.Remove(this);
    KestroKit::StoreEvents::OnItemPurchased = Managed::DelegateRemove(KestroKit::StoreEvents::OnItemPurchased, m_ItemPurchasedHandler);
    m_ItemPurchasedHandler = nullptr;
    Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Remove(this);
    Quillon::cQuilStoreManager::OnGiveItemForFree.Remove(this);
}

// Records first and forwards second, as the other log methods do, so an event is written down even
// without a front or with one that is not started yet. A null array is recorded as no pairs, but a
// started front raises the null-reference error for it.
void cAnalyticsManager::LogEvent(Managed::StringObject* eventName, AnalyticsArgs* args)
{
    AnalyticsRecord(eventName, false, 0.0, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
        front->LogEvent(eventName, args);
}

void cAnalyticsManager::LogEventBegin(Managed::StringObject* eventName, AnalyticsArgs* args)
{
    AnalyticsRecord(eventName, false, 0.0, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
        front->LogEventBegin(eventName, args);
}

void cAnalyticsManager::LogEventEnd(Managed::StringObject* eventName, AnalyticsArgs* args)
{
    AnalyticsRecord(eventName, false, 0.0, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
        front->LogEventEnd(eventName, args);
}

void cAnalyticsManager::LogEventFlurry(Managed::StringObject* eventName, AnalyticsArgs* args)
{
    AnalyticsRecord(eventName, false, 0.0, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
        front->LogEventFlurry(eventName, args);
}

void cAnalyticsManager::LogEventFlurryBegin(Managed::StringObject* eventName, AnalyticsArgs* args)
{
    AnalyticsRecord(eventName, false, 0.0, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
        front->LogEventFlurryBegin(eventName, args);
}

void cAnalyticsManager::LogEventFlurryEnd(Managed::StringObject* eventName, AnalyticsArgs* args)
{
    AnalyticsRecord(eventName, false, 0.0, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
        front->LogEventFlurryEnd(eventName, args);
}

void cAnalyticsManager::LogEventCountly(Managed::StringObject* eventName, int32_t nCount, double dSum, AnalyticsArgs* args)
{
    // The record keeps dSum as the amount; nCount goes only to the front.
    AnalyticsRecord(eventName, true, dSum, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
        front->LogEventCountly(eventName, nCount, dSum, args);
}

// Sends one event to both services: Flurry gets the name and pairs without the sum, Countly gets a
// count of 1 and the sum. It calls the front directly because this class's own Flurry and Countly
// methods would each add a record.
void cAnalyticsManager::LogEvent(Managed::StringObject* eventName, double sum, AnalyticsArgs* args)
{
    // One record for the pair of calls.
    AnalyticsRecord(eventName, true, sum, args);
    if (AnalyticsInterface* front = AnalyticsFront(m_Interface))
    {
        front->LogEventFlurry(eventName, args);
        front->LogEventCountly(eventName, 1, sum, args);
    }
}

void cAnalyticsManager::GiveItemForFree(Managed::StringObject* itemId, Managed::StringObject* why)
{
    // Looked up before anything is logged, so an unknown item raises its error and leaves no event
    // behind. For item "boost_1" in category "Boosts" given for "Gift", the pairs are Type = Gift
    // and Gift = "Boosts - boost_1".
    Managed::StringObject* group = AnalyticsItemGroup(itemId);
    // The second key is the reason itself, so "Type" names the reason and the pair the group.
    LogEvent(Managed::StringNew("Free IG Item"),
             AnalyticsArgsOf({Managed::StringNew("Type"), why, why,
                              AnalyticsStr(AnalyticsText(group) + " - " + AnalyticsText(itemId))}));
}

// The currency is part of the event name, so each currency is its own event. An amount of 50
// "coins" is logged as "Recieved IGC - coins" with the sum 50.0 and the reason under "Type".
void cAnalyticsManager::RecievedCurrency(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why)
{
    LogEvent(AnalyticsStr("Recieved IGC - " + AnalyticsText(currencyId)), static_cast<double>(amount),
             AnalyticsArgsOf({Managed::StringNew("Type"), why}));
}

void cAnalyticsManager::GiveCurrencyForFree(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* why)
{
    LogEvent(AnalyticsStr("Free IGC - " + AnalyticsText(currencyId)), static_cast<double>(amount),
             AnalyticsArgsOf({Managed::StringNew("Type"), why}));
    // Free currency is also received currency, so a gift of 50 logs two events with the sum 50
    // each. Adding the two event families together would count the gift twice.
    RecievedCurrency(currencyId, amount, why);
}

void cAnalyticsManager::onItemPurchased(KestroKit::PurchasableVirtualItem* item, Managed::StringObject*)
{
    // The delegate is bound to this method directly and does not pass through AnalyticsTarget, so
    // the instance check is made here.
    if (this != s_Instance)
        return; // a handler left behind, as above
    if (item == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    // Only purchases paid with a virtual item (a currency) are this manager's.
    auto* price = static_cast<KestroKit::PurchaseWithVirtualItem*>(
        Managed::ObjectIsInstance(item->m_PurchaseType, Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>()));
    // Any other kind of purchase, or none at all, leaves without logging.
    if (price == nullptr)
        return;
    // The category and the time are fetched before the first event, so an error in either leaves
    // neither of the two events logged.
    Managed::StringObject* group = AnalyticsItemGroup(item->get_ItemId());
    Managed::StringObject* time = AnalyticsNeedStats()->GetTimePlayedCategory();
    // For "boost_1" from "Boosts" at 300 "coins" this logs "Virtual Purchase - coins" with the sum
    // 300 and the pairs Type = Boosts, Boosts = boost_1 and the time category. The group serves as
    // a value and then as a key, which splits the items by category. The call after it logs "Spent
    // IGC - coins" with the same 300 and only the group.
    LogEvent(AnalyticsStr("Virtual Purchase - " + AnalyticsText(price->TargetItemId)), static_cast<double>(price->Amount),
             AnalyticsArgsOf({Managed::StringNew("Type"), group, group, item->get_ItemId(), Managed::StringNew("Time"), time}));
    LogSpentMoneyEvent(price->TargetItemId, price->Amount, group);
}

// Takes the group already looked up, so it does not touch the catalogue and can be used for
// spending that has no item.
void cAnalyticsManager::LogSpentMoneyEvent(Managed::StringObject* currencyId, int32_t amount, Managed::StringObject* type)
{
    LogEvent(AnalyticsStr("Spent IGC - " + AnalyticsText(currencyId)), static_cast<double>(amount),
             AnalyticsArgsOf({Managed::StringNew("Type"), type}));
}

void cAnalyticsManager::LogInFirstTimeFacebook()
{
    OnLogInSocialFirstTime(Managed::StringNew("Facebook"));
}

void cAnalyticsManager::LogInfirstTimeGameCenter()
{
    OnLogInSocialFirstTime(Managed::StringNew("GameCenter"));
}

// The network name is the value of "Type" and also part of the second key, so each network has its
// own run figures. For "Facebook" the pairs are Type = Facebook, "Runs completed - Facebook" = the
// all-time INTSTAT_RUNS_STARTED value as text, and the time category.
void cAnalyticsManager::OnLogInSocialFirstTime(Managed::StringObject* socialName)
{
    cSaveDataComponent_Stats* stats = AnalyticsNeedStats();
    Managed::StringObject* runs = AnalyticsStr(Managed::FormatInt32(stats->GetIntStat(INTSTAT_RUNS_STARTED, STATPERIOD_ALL_TIME)));
    LogEvent(Managed::StringNew("Social"),
             AnalyticsArgsOf({Managed::StringNew("Type"), socialName, AnalyticsStr("Runs completed - " + AnalyticsText(socialName)),
                              runs, Managed::StringNew("Time"), stats->GetTimePlayedCategory()}));
}

// Shares the event name "Social" with the first logins; the key "Facebook Interaction" in place of
// "Type" tells them apart.
void cAnalyticsManager::OnShareSuccess()
{
    Managed::StringObject* time = AnalyticsNeedStats()->GetTimePlayedCategory();
    LogEvent(Managed::StringNew("Social"), AnalyticsArgsOf({Managed::StringNew("Facebook Interaction"),
                                                            Managed::StringNew("Share"), Managed::StringNew("Time"), time}));
}

void cAnalyticsManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cAnalyticsManager;
    using WithSum = void (M::*)(StringObject*, double, Array<StringObject*>*);
    using PairsOnly = void (M::*)(StringObject*, Array<StringObject*>*);
    // LogEvent is overloaded, so the casts to PairsOnly and WithSum choose which one is
    // registered; both carry the same name and differ by their parameters. The static field is
    // registered as "m_Instance", although the C++ member is s_Instance.
    ClassBuilder<M>(kGameAssemblyFileName, "", "cAnalyticsManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Interface", &M::m_Interface)
        .Field("m_ItemPurchasedHandler", &M::m_ItemPurchasedHandler, kFieldPrivate | kFieldNotSerialized)
        .Field("m_HookedUp", &M::m_HookedUp, kFieldPrivate | kFieldNotSerialized)
        .StaticField("m_Instance", &M::s_Instance, kFieldPrivate)
        .Method<&M::Awake>("Awake", kMethodPrivate)
        .Method<&M::Start>("Start", kMethodPrivate)
        .Method<&M::OnDestroy>("OnDestroy", kMethodPrivate)
        .Method<&M::GetInstance>("GetInstance", kMethodPublic | kMethodStatic)
        .Method<static_cast<PairsOnly>(&M::LogEvent)>("LogEvent")
        .Method<static_cast<WithSum>(&M::LogEvent)>("LogEvent")
        .Method<&M::LogEventBegin>("LogEventBegin")
        .Method<&M::LogEventEnd>("LogEventEnd")
        .Method<&M::LogEventFlurry>("LogEventFlurry")
        .Method<&M::LogEventFlurryBegin>("LogEventFlurryBegin")
        .Method<&M::LogEventFlurryEnd>("LogEventFlurryEnd")
        .Method<&M::LogEventCountly>("LogEventCountly")
        .Method<&M::GiveItemForFree>("GiveItemForFree")
        .Method<&M::RecievedCurrency>("RecievedCurrency")
        .Method<&M::GiveCurrencyForFree>("GiveCurrencyForFree")
        .Method<&M::onItemPurchased>("onItemPurchased")
        .Method<&M::LogSpentMoneyEvent>("LogSpentMoneyEvent")
        .Method<&M::LogInFirstTimeFacebook>("LogInFirstTimeFacebook")
        .Method<&M::LogInfirstTimeGameCenter>("LogInfirstTimeGameCenter")
        .Method<&M::OnLogInSocialFirstTime>("OnLogInSocialFirstTime")
        .Method<&M::OnShareSuccess>("OnShareSuccess")
        .Done();
}
