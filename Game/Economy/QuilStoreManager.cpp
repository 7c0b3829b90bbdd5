/*
 * Answers the game's questions about virtual goods (names, prices, balances, upgrade levels,
 * equipped state, currency icons) and fills store categories with cells. Answers come from the
 * StoreInfo catalogue and the StoreInventory records; while a sync is being waited for, the
 * changes held in the shared sQueuedOrders object are laid over the stored values. Registered
 * categories go into a lookup map and a queue, which Update drains one category per call once the
 * store is initialised. The class registration at the end must run before prices are asked for,
 * since it finds the method records through which the price getters dispatch.
 */
#include "Game/Economy/QuilStoreManager.h"

#include "Game/Economy/StoreEventHandler.h"
#include "Game/GameClasses.h"
#include "Game/StoreFront/StoreCategory.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/UpgradeChainWalk.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quillon
{
using namespace KestroKit;

// The events are static, so a subscriber stays attached when the manager instance changes, until
// it is removed or ResetForTesting clears the lists.
cStaticEvent<Managed::StringObject*, Managed::StringObject*, int32_t, int32_t> cQuilStoreManager::OnCantAffordVirtualItem;
cStaticEvent<Managed::StringObject*, int32_t, Managed::StringObject*> cQuilStoreManager::OnGiveCurrencyForFree;
cStaticEvent<Managed::StringObject*, Managed::StringObject*> cQuilStoreManager::OnGiveItemForFree;
cStaticEvent<Managed::StringObject*, bool> cQuilStoreManager::OnStoreAccessDuringSync;
cStaticEvent<> cQuilStoreManager::OnKestroSyncStarted;
cStaticEvent<> cQuilStoreManager::OnKestroSyncFinished;
cStaticEvent<> cQuilStoreManager::OnStartStoreWait;
cStaticEvent<> cQuilStoreManager::OnEndStoreWait;

namespace
{
// Both stay null until the end of RegisterManagedClass. GetItemCost and GetItemCostAsDouble call
// through them.
const Managed::MethodRecord* s_GetItemCostSlot = nullptr;
const Managed::MethodRecord* s_GetItemCostAsDoubleSlot = nullptr;

// Raises the managed exception in place of a native null dereference. Being noreturn, it lets
// callers use the pointer straight after their check.
[[noreturn]] void RaiseNullReference()
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException,
                                         "Object reference not set to an instance of an object"));
}

// The item's price in a virtual currency; a currency's id fails the cast to a purchasable item.
PurchaseWithVirtualItem* VirtualItemPrice(PurchasableVirtualItem* item)
{
    if (item == nullptr)
        RaiseNullReference();
    // An item whose purchase type is of another kind gives null here and raises, so a price can be
    // asked for only when the item is bought with another virtual item.
    auto* price = Internal::CastTo<PurchaseWithVirtualItem>(item->m_PurchaseType);
    if (price == nullptr)
        RaiseNullReference();
    return price;
}

PurchaseWithVirtualItem* VirtualItemPrice(Managed::StringObject* itemId)
{
    // A failed cast is passed on as null, and the overload above turns it into the managed
    // exception.
    return VirtualItemPrice(Internal::CastTo<PurchasableVirtualItem>(StoreInfo::GetItemByItemId(Internal::ToUTF8(itemId))));
}

// Returns a pointer to the mapped value, or null when the key is absent. Unlike operator[], it
// adds no entry for a missing key. The pointer refers into the map, so use it before the map
// changes.
template <typename Map>
auto* Find(Map& map, const std::string& key)
{
    auto found = map.find(key);
    return found != map.end() ? &found->second : nullptr;
}

// Gives null when the id belongs to something other than an upgrade; the chain walks below test
// for that before they go on.
UpgradeVG* UpgradeItem(Managed::StringObject* itemId)
{
    return Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(Internal::ToUTF8(itemId)));
}
} // namespace

// The pointer parameter only selects the overload and is never read.
void RegisterManagedClass(KestroSyncFlags*)
{
    Managed::ClassBuilder<KestroSyncFlags>(kGameAssemblyFileName, "Quillon", "KestroSyncFlags").Done();
}

void RegisterManagedClass(eQueuedEquipState*)
{
    Managed::ClassBuilder<eQueuedEquipState>(kGameAssemblyFileName, "Quillon", "eQueuedEquipState").Done();
}

// Drops the three kinds of pending change together, after which balance, upgrade and equip queries
// rest on the stored inventory alone.
void sQueuedOrders::Clear()
{
    m_balanceChanges.clear();
    m_upgrades.clear();
    m_equipping.clear();
}

// Only Clear is registered; the three maps are not declared as fields, so they are reached from
// native code.
void sQueuedOrders::RegisterManagedClass()
{
    Managed::ClassBuilder<sQueuedOrders>(kGameAssemblyFileName, "Quillon", "sQueuedOrders")
        .Method<&sQueuedOrders::Clear>("Clear")
        .Done();
}

// Lists and strings start as empty objects instead of null. The icon lookup also starts empty, so
// GetCurrencyIcon finds nothing until BuildCurrencyIconLookup has run.
cQuilStoreManager::cQuilStoreManager()
    : m_CurrencyIcons(static_cast<Managed::List<cCurrencyIcons*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cCurrencyIcons*>>(), 0))),
      m_CurrencyIconLookup(Managed::DictionaryNew()), m_WaitPopupName(Managed::StringNew("popup_wait")),
      m_LastAttemptedPurchase(Managed::StringNew("")),
      m_AfterSyncActions(static_cast<Managed::List<Managed::DelegateObject*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<Managed::DelegateObject*>>(), 0)))
{
}

// Creates the shared object on first use. Fetch it through here instead of keeping the pointer,
// because ResetForTesting drops the object and the next call makes a new one.
sQueuedOrders* cQuilStoreManager::QueuedOrders()
{
    if (m_QueuedOrders == nullptr)
        m_QueuedOrders = static_cast<sQueuedOrders*>(Managed::ObjectNewConstructed(Managed::ClassOf<sQueuedOrders>()));
    return m_QueuedOrders;
}

void cQuilStoreManager::Update()
{
    // The second-pass queue is served only when the first is empty, so categories registered under
    // a name already taken wait for all the others. The reference keeps to the chosen queue even
    // if population adds to either one.
    auto& queue = m_PopuplateQueue.empty() ? m_PopulateSecondPassQueue : m_PopuplateQueue;
    // Categories registered before initialisation stay queued and are picked up by later calls.
    if (queue.empty() || !m_KestroInitialised)
        return;
    cStoreCategory* category = queue.front();
    // The entry leaves the queue only after this returns, so a category whose population raises
    // stays in front and is tried again on the next call.
    PopupulateStore(category);
    // The population may have queued more; take this one out by place.
    auto at = std::find(queue.begin(), queue.end(), category);
    // The entry may already be gone if population changed the queue. Only the first match is
    // erased, so a category queued twice is populated twice.
    if (at != queue.end())
        queue.erase(at);
}

// Makes one cell in the given category for each good listed under its name. Every catalogue
// category with that name contributes, in catalogue order.
void cQuilStoreManager::PopupulateStore(cStoreCategory* category)
{
    Managed::StringObject* name = category->GetName();
    // Snapshots: a reload of the registry replaces the lists, never changes them in place.
    const std::shared_ptr<StoreInfo::CategoryList> categories = StoreInfo::Categories();
    const std::shared_ptr<StoreInfo::GoodList> goods = StoreInfo::Goods();
    // Each id is matched against every good, in the goods list's order, a repeated id giving
    // repeated cells; an index of the goods by id gives the same cells without the walk.
    struct Matches
    {
        // Positions in the goods list of the first and last good sharing an id; next links each
        // good to the following one with the same id, and -1 ends the chain. For goods with ids A,
        // B, A the entry for A is {0, 2} and next is {2, -1, -1}, so looking up A makes cells for
        // goods 0 and 2.
        int32_t first, last;
    };
    // The keys are views into the goods' own id strings, not copies, so the index must not outlive
    // the goods snapshot.
    std::unordered_map<std::u16string_view, Matches> index;
    std::vector<int32_t> next;
    bool indexed = false;
    for (VirtualCategory* catalogueCategory : *categories)
    {
        if (!Managed::StringEquals(catalogueCategory->Name, name))
            continue;
        // The index is built at the first catalogue category that matches, so a name with no match
        // costs no pass over the goods. A flag records this because an empty index may simply mean
        // there are no goods.
        if (!indexed)
        {
            indexed = true;
            index.reserve(goods->size());
            next.assign(goods->size(), -1);
            for (int32_t g = 0; g < static_cast<int32_t>(goods->size()); ++g)
            {
                Managed::StringObject* id = (*goods)[g]->get_ItemId();
                if (id == nullptr)
                    continue;
                auto [at, added] = index.try_emplace(std::u16string_view(id->Chars(), id->m_Length), Matches{g, g});
                // When the id is already filed, try_emplace leaves its entry alone and the new
                // good is linked behind the old last one. The link must be written before last
                // moves on; the other way round, g would point to itself and the walk below would
                // never end.
                if (!added)
                    next[at->second.last] = g, at->second.last = g;
            }
        }
        Managed::List<Managed::StringObject*>* ids = catalogueCategory->GoodItemIds;
        // A null id list is treated as empty.
        for (int32_t i = 0; ids != nullptr && i < ids->m_Size; ++i)
        {
            auto* id = *static_cast<Managed::StringObject**>(Managed::ListElementAddress(ids, i));
            if (id == nullptr)
                continue;
            const auto found = index.find(std::u16string_view(id->Chars(), id->m_Length));
            // The value -1 stands both for an id without a good and for the end of a chain, so an
            // unknown id makes no cells and raises nothing.
            for (int32_t g = found != index.end() ? found->second.first : -1; g >= 0; g = next[g])
                category->MakeStoreItem((*goods)[g]);
        }
    }
    // Runs once after all cells exist, and also when nothing matched.
    category->PositionStoreItems();
}

// Files the category under its name and queues it for Update. When the name is taken,
// checkIfExists decides: if true, the new object is still populated in the second pass but is not
// filed, so GetStoreCategoryObject keeps returning the first one; if false, the call raises.
void cQuilStoreManager::RegisterStoreCategory(cStoreCategory* category, bool checkIfExists)
{
    if (category == nullptr)
        RaiseNullReference();
    Managed::StringObject* name = category->GetName();
    if (name == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentNullException, "Value cannot be null.\nParameter name: key"));
    // The map is keyed by UTF-8 text, so lookups must convert the name the same way.
    const std::string key = Internal::ToUTF8(name);
    if (m_StoreCategories.count(key) != 0)
    {
        if (checkIfExists)
        {
            m_PopulateSecondPassQueue.push_back(category);
            return;
        }
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                             "An element with the same key already exists in the dictionary."));
    }
    m_StoreCategories.emplace(key, category);
    m_PopuplateQueue.push_back(category);
}

// A null or unregistered name gives null, whereas registering a category with a null name raises.
cStoreCategory* cQuilStoreManager::GetStoreCategoryObject(Managed::StringObject* category)
{
    if (category == nullptr)
        return nullptr;
    cStoreCategory** found = Find(m_StoreCategories, Internal::ToUTF8(category));
    return found != nullptr ? *found : nullptr;
}

// A null or empty id gives an empty string without a catalogue lookup.
Managed::StringObject* cQuilStoreManager::GetItemName(Managed::StringObject* kestroItemID)
{
    if (Internal::IsNullOrEmpty(kestroItemID))
        return Managed::StringNew("");
    return StoreInfo::GetItemByItemId(Internal::ToUTF8(kestroItemID))->Name;
}

Managed::StringObject* cQuilStoreManager::GetItemDescription(Managed::StringObject* kestroItemID)
{
    if (Internal::IsNullOrEmpty(kestroItemID))
        return Managed::StringNew("");
    return StoreInfo::GetItemByItemId(Internal::ToUTF8(kestroItemID))->Description;
}

// Dispatches virtually, so an override in a derived managed class is honoured. The base behaviour
// is in GetItemCostSlot, which is registered under the name GetItemCost.
Managed::StringObject* cQuilStoreManager::GetItemCost(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    return static_cast<Managed::StringObject*>(Internal::CallVirtual(this, s_GetItemCostSlot, args));
}

double cQuilStoreManager::GetItemCostAsDouble(Managed::StringObject* itemId)
{
    void* args[] = {itemId};
    // The virtual call hands back a boxed double, which has to be unboxed before it is returned.
    return Managed::UnboxAs<double>(Internal::CallVirtual(this, s_GetItemCostAsDoubleSlot, args));
}

Managed::StringObject* cQuilStoreManager::GetItemCostSlot(Managed::StringObject* itemId)
{
    // The format groups digits by thousands and keeps one digit for zero, so 12500 becomes 12,500
    // and a free item shows 0.
    return Managed::StringNew(Managed::FormatInt32(VirtualItemPrice(itemId)->Amount, "#,##0").c_str());
}

double cQuilStoreManager::GetItemCostAsDoubleSlot(Managed::StringObject* itemId)
{
    return static_cast<double>(VirtualItemPrice(itemId)->Amount);
}

int32_t cQuilStoreManager::GetNumItemsInPack(Managed::StringObject* itemId)
{
    if (Internal::IsNullOrEmpty(itemId))
        return 0;
    auto* good = Internal::CastTo<VirtualGood>(StoreInfo::GetItemByItemId(Internal::ToUTF8(itemId)));
    // Compares the exact class, so a good derived from SingleUsePackVG counts as no pack and gives
    // 0. The null test covers ids that name something other than a good, such as a currency.
    if (good != nullptr && Managed::ObjectGetClass(good) == Managed::ClassOf<SingleUsePackVG>())
        return static_cast<SingleUsePackVG*>(good)->GoodAmount;
    return 0;
}

// Counts the upgrades by following NextItemId from the first one. A good without upgrades gives 0;
// a chain of three whose last link is empty gives 3.
int32_t cQuilStoreManager::getUpgradeVGMaximumLevel(Managed::StringObject* itemId)
{
    UpgradeVG* upgrade = StoreInfo::GetFirstUpgradeForVirtualGood(Internal::ToUTF8(itemId));
    if (upgrade == nullptr)
        return 0;
    int32_t count = 1;
    // The good's id and the first upgrade's id are given to the walk before the loop, so that a
    // link back to the first upgrade is recognised. That upgrade is already in the starting count
    // of 1, which is why this result of Reach is not used. A chain u1, u2, u1 therefore gives 2.
    UpgradeChainWalk walk(Internal::ToUTF8(itemId));
    walk.Reach(upgrade->ItemId());
    // A loop ends the chain before the level it comes back to.
    while (!Internal::IsNullOrEmpty(upgrade->NextItemId) && walk.Reach(Internal::ToUTF8(upgrade->NextItemId)))
    {
        upgrade = UpgradeItem(upgrade->NextItemId);
        if (upgrade == nullptr)
            RaiseNullReference();
        ++count;
    }
    return count;
}

// The stored balance plus the queued change: with 100 stored and -30 queued the answer is 70. The
// queue is consulted only while a sync is awaited, so an entry left in it at other times has no
// effect.
int32_t cQuilStoreManager::GetItemBalance(Managed::StringObject* itemId)
{
    const std::string id = Internal::ToUTF8(itemId);
    int32_t balance = StoreInventory::GetItemBalance(id);
    if (IsWaitingForKestroSync())
        if (const int32_t* pending = Find(QueuedOrders()->m_balanceChanges, id))
            balance += *pending;
    return balance;
}

// A null good counts as none owned.
int32_t cQuilStoreManager::GetItemBalance(VirtualGood* vg)
{
    return vg != nullptr ? GetItemBalance(vg->get_ItemId()) : 0;
}

bool cQuilStoreManager::CanAffordItem(VirtualGood* vg)
{
    PurchaseWithVirtualItem* price = VirtualItemPrice(vg);
    // A free good is affordable without looking at the balance.
    if (price->Amount == 0)
        return true;
    // TargetItemId names what the price is paid in. Its balance includes queued changes, so
    // amounts already spent while waiting cannot be counted again.
    return GetItemBalance(price->TargetItemId) >= price->Amount;
}

// There is no shortcut for zero here: an amount of 0 is still compared, and a negative balance
// fails it.
bool cQuilStoreManager::CanAffordItem(Managed::StringObject* currencyId, int32_t amountNeeded)
{
    return GetItemBalance(currencyId) >= amountNeeded;
}

// Queued upgrades hold the level to reach, not a difference as queued balances do. Zero means
// nothing is queued or no sync is awaited.
int32_t cQuilStoreManager::PendingUpgradeLevel(const std::string& goodItemId)
{
    if (!IsWaitingForKestroSync())
        return 0;
    const int32_t* pending = Find(QueuedOrders()->m_upgrades, goodItemId);
    return pending != nullptr ? *pending : 0;
}

int32_t cQuilStoreManager::GetVirtualGoodUpgradeLevel(Managed::StringObject* goodItemId)
{
    const std::string id = Internal::ToUTF8(goodItemId);
    // The higher level wins: stored 2 with queued 4 gives 4, and stored 3 with queued 1 stays 3.
    return std::max(StoreInventory::GetGoodUpgradeLevel(id), PendingUpgradeLevel(id));
}

// Returns the id of the upgrade reached once queued levels are counted. The inventory names only
// the stored upgrade, so the queued one is found by walking the chain from there. With level 1
// stored and 3 queued, it starts at the current upgrade and takes two steps.
Managed::StringObject* cQuilStoreManager::GetVirtualGoodCurrentUpgrade(Managed::StringObject* goodItemId)
{
    const std::string id = Internal::ToUTF8(goodItemId);
    int32_t level = StoreInventory::GetGoodUpgradeLevel(id);
    const std::string current = StoreInventory::GetGoodCurrentUpgrade(id);
    const int32_t pending = PendingUpgradeLevel(id);
    // Also the normal way out when no sync is awaited, as pending is 0 then.
    if (level >= pending)
        return Managed::StringNew(current.c_str());
    UpgradeVG* upgrade = nullptr;
    if (level > 0)
    {
        upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(current));
    }
    else
    {
        upgrade = StoreInfo::GetFirstUpgradeForVirtualGood(id);
        // The first upgrade is itself level 1, so the count begins there: with nothing stored and
        // 2 queued, the loop takes one step.
        level = 1;
    }
    if (upgrade == nullptr)
        return Managed::StringNew("");
    // A queued level beyond the end of the chain stops at the last upgrade. The level bound also
    // ends the loop if the chain links back on itself.
    while (level < pending && !Internal::IsNullOrEmpty(upgrade->NextItemId))
    {
        upgrade = UpgradeItem(upgrade->NextItemId);
        if (upgrade == nullptr)
            RaiseNullReference();
        ++level;
    }
    return upgrade->get_ItemId();
}

// A queued level can settle the answer as true. Otherwise the stored upgrade decides, and it is
// the top one when it has no next item.
bool cQuilStoreManager::IsVirtualGoodFullyUpgraded(Managed::StringObject* goodItemId)
{
    const std::string id = Internal::ToUTF8(goodItemId);
    if (IsWaitingForKestroSync())
        if (const int32_t* pending = Find(QueuedOrders()->m_upgrades, id))
            if (*pending >= getUpgradeVGMaximumLevel(goodItemId))
                return true;
    const std::string current = StoreInventory::GetGoodCurrentUpgrade(id);
    // No current upgrade means the good is still at its base level, or has no upgrades at all;
    // both answer false.
    if (current.empty())
        return false;
    UpgradeVG* upgrade = Internal::CastTo<UpgradeVG>(StoreInfo::GetItemByItemId(current));
    if (upgrade == nullptr)
        RaiseNullReference();
    return Internal::IsNullOrEmpty(upgrade->NextItemId);
}

bool cQuilStoreManager::IsEquipped(Managed::StringObject* itemId)
{
    const std::string id = Internal::ToUTF8(itemId);
    if (IsWaitingForKestroSync())
        if (const eQueuedEquipState* pending = Find(QueuedOrders()->m_equipping, id))
            return *pending == EQUIP;
    return StoreInventory::IsVirtualGoodEquipped(id);
}

// Goes in two steps: the lookup turns the name into a position, and the position picks the entry
// in m_CurrencyIcons. The lookup must be rebuilt whenever that list is reordered or shortened, or
// names lead to the wrong icons. An unknown name returns null, while a position outside the list
// raises.
OrvexEngine::Ref<OrvexEngine::Texture2D> cQuilStoreManager::GetCurrencyIcon(Managed::StringObject* currencyName,
                                                                             eCurrencyIconSizes iconSize)
{
    Managed::ObjectHeader* index = nullptr;
    if (currencyName == nullptr || m_CurrencyIconLookup == nullptr ||
        !Managed::DictionaryTryGetValue(m_CurrencyIconLookup, currencyName, &index) || index == nullptr)
        return nullptr;
    const int32_t i = Managed::UnboxAs<int32_t>(index);
    if (m_CurrencyIcons == nullptr || i < 0 || i >= m_CurrencyIcons->m_Size)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentOutOfRangeException,
                                             "Index was out of range. Must be non-negative and less than the size of the collection."));
    auto* icons = *static_cast<cCurrencyIcons**>(Managed::ListElementAddress(m_CurrencyIcons, i));
    if (icons == nullptr)
        RaiseNullReference();
    return icons->GetCurrencyIcon(iconSize);
}

OrvexEngine::Ref<OrvexEngine::Texture2D> cQuilStoreManager::GetCurrencyIconSmall(Managed::StringObject* currencyName)
{
    return GetCurrencyIcon(currencyName, CURRENCY_ICON_SMALL);
}

OrvexEngine::Ref<OrvexEngine::Texture2D> cQuilStoreManager::GetCurrencyIconMedium(Managed::StringObject* currencyName)
{
    return GetCurrencyIcon(currencyName, CURRENCY_ICON_MEDIUM);
}

OrvexEngine::Ref<OrvexEngine::Texture2D> cQuilStoreManager::GetCurrencyIconLarge(Managed::StringObject* currencyName)
{
    return GetCurrencyIcon(currencyName, CURRENCY_ICON_LARGE);
}

void cQuilStoreManager::BuildCurrencyIconLookup()
{
    // Starts from a new dictionary, so names that have left the list do not linger.
    m_CurrencyIconLookup = Managed::DictionaryNew();
    for (int32_t i = 0; m_CurrencyIcons != nullptr && i < m_CurrencyIcons->m_Size; ++i)
    {
        auto* icons = *static_cast<cCurrencyIcons**>(Managed::ListElementAddress(m_CurrencyIcons, i));
        if (icons == nullptr)
            RaiseNullReference();
        Managed::StringObject* name = icons->GetCurrencyName();
        // A null name cannot be a key, so it raises here and leaves the lookup filled only up to
        // this entry.
        if (name == nullptr)
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentNullException, "Value cannot be null.\nParameter name: key"));
        // A later entry of the same currency is never handed out.
        Managed::ObjectHeader* filed = nullptr;
        // The test comes first because setting would replace the earlier position. For gold, gems,
        // gold the lookup holds gold at 0 and gems at 1. Boxing copies i, so the stored position
        // does not follow the loop counter.
        if (!Managed::DictionaryTryGetValue(m_CurrencyIconLookup, name, &filed))
            Managed::DictionarySet(m_CurrencyIconLookup, name, Managed::Box(Managed::Corlib().m_Int32, &i));
    }
}

// Only tells the subscribers; it starts no sync and changes no store state.
void cQuilStoreManager::ForceSyncMessage()
{
    OnStoreAccessDuringSync.Raise(Managed::StringNew("ForceSyncMessage"), false);
}

// Clears the registered categories, both queues, the shared objects and the event subscribers, so
// one test cannot affect the next. The initialised flag and sync state are not touched, nor are
// the method records, so the class need not be registered again.
void cQuilStoreManager::ResetForTesting()
{
    m_Instance = nullptr;
    handler = nullptr;
    m_StoreCategories.clear();
    m_PopuplateQueue.clear();
    m_PopulateSecondPassQueue.clear();
    m_QueuedOrders = nullptr;
    m_PurchaseItem = nullptr;
    m_StandingOrders = nullptr;
    m_QueuedLevelUpActions = nullptr;
    OnCantAffordVirtualItem.Clear();
    OnGiveCurrencyForFree.Clear();
    OnGiveItemForFree.Clear();
    OnStoreAccessDuringSync.Clear();
    OnKestroSyncStarted.Clear();
    OnKestroSyncFinished.Clear();
    OnStartStoreWait.Clear();
    OnEndStoreWait.Clear();
}

// Describes the class to the managed runtime. The strings are the names by which members are
// found, so renaming a C++ member must leave them alone. The aliases above the builder pick one
// overload each, since the address of an overloaded method is ambiguous without a cast.
void cQuilStoreManager::RegisterManagedClass()
{
    using namespace Managed;
    using M = cQuilStoreManager;
    using ByText = int32_t (M::*)(StringObject*);
    using ByGood = int32_t (M::*)(VirtualGood*);
    using AffordGood = bool (M::*)(VirtualGood*);
    using AffordAmount = bool (M::*)(StringObject*, int32_t);
    using GiveItem = void (M::*)(VirtualItem*, int32_t, StringObject*);
    using GiveById = void (M::*)(StringObject*, int32_t, StringObject*);
    using TakeGood = void (M::*)(VirtualGood*, int32_t, StringObject*);
    using TakeById = void (M::*)(StringObject*, int32_t, StringObject*);
    using DoLevelAction = void (M::*)(eLevelUpAction, StringObject*);
    using DoScoreAction = void (M::*)(eLevelUpAction, StringObject*, StringObject*, int32_t);
    // Used for run-time state that must not be serialized. m_CurrencyIcons and m_WaitPopupName are
    // declared without it and keep the default flags.
    const uint16_t hidden = kFieldPrivate | kFieldNotSerialized;
    // The two cost methods are registered with their Slot versions under the plain names.
    // Registering the dispatching GetItemCost itself would make its virtual call come back to it
    // without end. WaitAfterSyncFinishedByName is likewise exposed under the shorter name that a
    // coroutine start by name would use.
    ClassRecord* record =
        ClassBuilder<M>(kGameAssemblyFileName, "Quillon", "cQuilStoreManager", ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_CurrencyIcons", &M::m_CurrencyIcons)
            .Field("m_CurrencyIconLookup", &M::m_CurrencyIconLookup, hidden)
            .Field("m_WaitPopupName", &M::m_WaitPopupName)
            .Field("m_LastAttemptedPurchase", &M::m_LastAttemptedPurchase, hidden)
            .Field("m_KestroInitialised", &M::m_KestroInitialised, hidden)
            .Field("m_KestroSyncState", &M::m_KestroSyncState, hidden)
            .Field("m_HaveCompletedAStateSync", &M::m_HaveCompletedAStateSync, hidden)
            .Field("m_WaitingAfterSyncFinished", &M::m_WaitingAfterSyncFinished, hidden)
            .Field("m_AfterSyncActions", &M::m_AfterSyncActions, hidden)
            .Field("m_UseKestroProfile", &M::m_UseKestroProfile, hidden)
            .StaticField("m_Instance", &M::m_Instance, kFieldPrivate)
            .StaticField("handler", &M::handler)
            .StaticField("m_QueuedOrders", &M::m_QueuedOrders, kFieldPrivate)
            .StaticField("m_PurchaseItem", &M::m_PurchaseItem, kFieldPrivate)
            .StaticField("m_StandingOrders", &M::m_StandingOrders, kFieldPrivate)
            .StaticField("m_QueuedLevelUpActions", &M::m_QueuedLevelUpActions, kFieldPrivate)
            .Method<&M::Awake>("Awake", kMethodPrivate)
            .Method<&M::Start>("Start", kMethodPrivate)
            .Method<&M::SetupStore>("SetupStore", kMethodPrivate)
            .Method<&M::Update>("Update", kMethodPrivate)
            .Method<&M::GetInstance>("GetInstance")
            .Method<&M::HasKestroBeenInitialised>("HasKestroBeenInitialised")
            .Method<&M::IsWaitingForKestroSync>("IsWaitingForKestroSync")
            .Method<&M::IsWaitingForKestroSyncOrFirstStateSync>("IsWaitingForKestroSyncOrFirstStateSync")
            .Method<&M::UsingProfileComponent>("UsingProfileComponent")
            .Method<&M::RegisterStoreCategory>("RegisterStoreCategory")
            .Method<&M::GetStoreCategoryObject>("GetStoreCategoryObject")
            .Method<&M::GetItemName>("GetItemName")
            .Method<&M::GetItemDescription>("GetItemDescription")
            .Method<&M::GetItemCostSlot>("GetItemCost", kMethodPublic | kMethodVirtual)
            .Method<&M::GetItemCostAsDoubleSlot>("GetItemCostAsDouble", kMethodPublic | kMethodVirtual)
            .Method<&M::GetNumItemsInPack>("GetNumItemsInPack")
            .Method<&M::getUpgradeVGMaximumLevel>("getUpgradeVGMaximumLevel", kMethodPrivate)
            .Method<&M::GetLastPurchaseItemName>("GetLastPurchaseItemName")
            .Method<static_cast<ByText>(&M::GetItemBalance)>("GetItemBalance")
            .Method<static_cast<ByGood>(&M::GetItemBalance)>("GetItemBalance")
            .Method<static_cast<AffordGood>(&M::CanAffordItem)>("CanAffordItem")
            .Method<static_cast<AffordAmount>(&M::CanAffordItem)>("CanAffordItem")
            .Method<&M::GetVirtualGoodUpgradeLevel>("GetVirtualGoodUpgradeLevel")
            .Method<&M::GetVirtualGoodCurrentUpgrade>("GetVirtualGoodCurrentUpgrade")
            .Method<&M::IsVirtualGoodFullyUpgraded>("IsVirtualGoodFullyUpgraded")
            .Method<&M::IsEquipped>("IsEquipped")
            .Method<&M::GetCurrencyIcon>("GetCurrencyIcon")
            .Method<&M::GetCurrencyIconSmall>("GetCurrencyIconSmall")
            .Method<&M::GetCurrencyIconMedium>("GetCurrencyIconMedium")
            .Method<&M::GetCurrencyIconLarge>("GetCurrencyIconLarge")
            .Method<&M::ShowWaitPopup>("ShowWaitPopup")
            .Method<&M::CloseWaitPopup>("CloseWaitPopup")
            .Method<&M::ForceSyncMessage>("ForceSyncMessage")
            .Method<static_cast<GiveItem>(&M::GiveItemForFree)>("GiveItemForFree")
            .Method<static_cast<GiveById>(&M::GiveItemForFree)>("GiveItemForFree")
            .Method<&M::GiveCurrencyForFree>("GiveCurrencyForFree", kMethodPrivate)
            .Method<&M::GiveItemForFreeIfNotOwned>("GiveItemForFreeIfNotOwned")
            .Method<&M::GiveAmountForFreeIfHigherThanCurrent>("GiveAmountForFreeIfHigherThanCurrent")
            .Method<&M::InvokeIfItemIsOwned>("InvokeIfItemIsOwned")
            .Method<&M::InvokeIfItemIsNotOwned>("InvokeIfItemIsNotOwned")
            .Method<&M::EquipItem>("EquipItem")
            .Method<&M::UnEquipItem>("UnEquipItem")
            .Method<static_cast<TakeGood>(&M::TakeItem)>("TakeItem")
            .Method<static_cast<TakeById>(&M::TakeItem)>("TakeItem")
            .Method<&M::UpgradeVirtualGoodToLevel>("UpgradeVirtualGoodToLevel")
            .Method<&M::FullyUpgradeVirtualGood>("FullyUpgradeVirtualGood")
            .Method<&M::StartPurchaseItem>("StartPurchaseItem")
            .Method<&M::QuickPurchaseItem>("QuickPurchaseItem")
            .Method<&M::HandleCantAffordItem>("HandleCantAffordItem")
            .Method<&M::ProcessPurchase>("ProcessPurchase")
            .Method<&M::beginStoreAction>("beginStoreAction", kMethodPrivate)
            .Method<&M::SetWaitingForKestroToSyncMeta>("SetWaitingForKestroToSyncMeta")
            .Method<&M::SetWaitingForKestroToSyncState>("SetWaitingForKestroToSyncState")
            .Method<&M::onKestroSyncStart>("onKestroSyncStart", kMethodPrivate)
            .Method<&M::onKestroSyncStop>("onKestroSyncStop", kMethodPrivate)
            .Method<&M::WaitAfterSyncFinishedByName>("WaitAfterSyncFinished", kMethodPrivate)
            .Method<&M::AddRule_alwaysHaveItem>("AddRule_alwaysHaveItem")
            .Method<&M::KestroHasBeenInitialised>("KestroHasBeenInitialised")
            .Method<&M::applyAllRules>("applyAllRules", kMethodPrivate)
            .Method<&M::LevelUpStartLevel>("LevelUpStartLevel")
            .Method<&M::LevelUpPauseLevel>("LevelUpPauseLevel")
            .Method<&M::LevelUpEndLevel>("LevelUpEndLevel")
            .Method<&M::LevelUpCompleteLevel>("LevelUpCompleteLevel")
            .Method<&M::LevelUpIncScore>("LevelUpIncScore")
            .Method<static_cast<DoLevelAction>(&M::LevelUpDoAction)>("LevelUpDoAction", kMethodPrivate)
            .Method<static_cast<DoScoreAction>(&M::LevelUpDoAction)>("LevelUpDoAction", kMethodPrivate)
            .Done();
    // StartCoroutine by name starts only a method declared to return IEnumerator.
    for (MethodRecord* method : record->m_Methods)
        if (std::string_view(method->m_Name) == "WaitAfterSyncFinished")
            method->m_ReturnType = &Corlib().m_IEnumerator->m_Type;
    // Looked up last, because the record must already hold the methods. The strings must match the
    // registered names above, not the names of the C++ Slot methods.
    s_GetItemCostSlot = Internal::DeclaredMethod(record, "GetItemCost");
    s_GetItemCostAsDoubleSlot = Internal::DeclaredMethod(record, "GetItemCostAsDouble");
}
} // namespace Quillon
