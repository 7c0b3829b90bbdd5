/*
 * Keeps the script side's store catalogue in one process-wide registry and moves it to and from a
 * JSON document. Loading runs from the game's assets to JSON, through the native side into
 * key-value storage, and back from there into lists, out of which the lookup maps are built.
 * Saving runs the other way: the lists are printed and stored, then the native side is told to
 * reload. Platform calls go through managed virtual slots on a single StoreInfoIOS object, so the
 * classes have to be registered before the slots are used.
 */
#include "Game/VirtualGoods/StoreInfo.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/KeyValueStorage.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Application.h"

#include <algorithm>

namespace KestroKit
{
namespace Doc = CatalogueDocument;

namespace
{
// The lists hold the catalogue itself and the maps are indexes over it. Everything sits behind
// shared pointers so that assigning a fresh Registry replaces the containers without emptying
// those a caller still holds.
struct Registry
{
    // Currencies and goods share this one id space: if a currency and a good have the same id, the
    // good is entered later and takes the entry.
    std::shared_ptr<StoreInfo::ItemMap> m_VirtualItems = std::make_shared<StoreInfo::ItemMap>();
    // Good id to the category that lists it; a good named by no category has no entry.
    std::shared_ptr<StoreInfo::CategoryMap> m_GoodsCategories = std::make_shared<StoreInfo::CategoryMap>();
    // Id of the good being upgraded to its levels, in the order they were added.
    std::shared_ptr<StoreInfo::UpgradeMap> m_GoodsUpgrades = std::make_shared<StoreInfo::UpgradeMap>();
    // This list and the two below are what toJSONObject writes; the maps never reach the document.
    std::shared_ptr<StoreInfo::CurrencyList> m_Currencies = std::make_shared<StoreInfo::CurrencyList>();
    std::shared_ptr<StoreInfo::GoodList> m_Goods = std::make_shared<StoreInfo::GoodList>();
    std::shared_ptr<StoreInfo::CategoryList> m_Categories = std::make_shared<StoreInfo::CategoryList>();
};

// Built on first use and returned by reference, so an assignment through the result changes the
// registry for everyone.
Registry& TheRegistry()
{
    static Registry s_Registry;
    return s_Registry;
}

// Method records used for virtual calls. They stay null until the matching RegisterManagedClass
// has run.
const Managed::MethodRecord* s_SetStoreAssetsSlot = nullptr;
const Managed::MethodRecord* s_LoadNativeFromDBSlot = nullptr;
const Managed::MethodRecord* s_GetVersion = nullptr;
const Managed::MethodRecord* s_GetCurrencies = nullptr;
const Managed::MethodRecord* s_GetGoods = nullptr;
const Managed::MethodRecord* s_GetCategories = nullptr;

// Protected (the family access bits) and virtual.
constexpr uint16_t kStoreInfoSlot = 0x4 | Managed::kMethodVirtual;

// A good's kind: the first of the document's order it is an instance of.
struct KindClass
{
    Managed::ClassRecord* m_Class;
    const char* m_Section;
};
// The order decides the section when one class derives from another: the derived class has to
// stand before its base, or the base's entry would claim its objects. An object that is both an
// EquippableVG and a LifetimeVG stops at the third entry and is written under kEquippable.
// GoodsSections pairs these entries with its arrays by index, so a new kind needs another array
// there.
const std::vector<KindClass>& FirstMatchKinds()
{
    using Managed::ClassOf;
    static const std::vector<KindClass> s_Kinds = {
        {ClassOf<SingleUseVG>(), Doc::kSingleUse},   {ClassOf<UpgradeVG>(), Doc::kGoodUpgrades},
        {ClassOf<EquippableVG>(), Doc::kEquippable}, {ClassOf<SingleUsePackVG>(), Doc::kGoodPacks},
        {ClassOf<LifetimeVG>(), Doc::kLifetime},
    };
    return s_Kinds;
}

// Null is an instance of nothing, which lets callers test a list entry without checking it first.
bool IsA(Managed::ObjectHeader* object, Managed::ClassRecord* klass)
{
    return object != nullptr && Managed::ObjectIsInstance(object, klass) != nullptr;
}

[[noreturn]] void RaiseNull(const char* what)
{
    Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_NullReferenceException, what));
}

// A record's id as a map key; an item without id cannot be registered.
std::string KeyOf(KestroEntity* item)
{
    // Both checks come before ID() is called. A null id raises ArgumentNullException for "key", as
    // a managed Dictionary does for a null key; an empty id passes and is a usable key.
    if (item == nullptr)
        RaiseNull("A catalogue item is null.");
    if (item->_id == nullptr)
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentNullException, "key"));
    return item->ID();
}

JSONObject RecordOf(KestroEntity* item)
{
    // A null entry is written as JSON null, as the kit's arrays take it.
    return item != nullptr ? item->ToJSON() : JSONObject();
}

// The five arrays of "goods", filled by first match.
JSONObject GoodsSections(Managed::ObjectHeader* const* goods, size_t count)
{
    // Each section is written even when it holds nothing, so the result has all five keys for an
    // empty catalogue too.
    JSONObject sections = JSONObject::NewObject();
    JSONObject arrays[5] = {JSONObject::NewArray(), JSONObject::NewArray(), JSONObject::NewArray(),
                            JSONObject::NewArray(), JSONObject::NewArray()};
    const std::vector<KindClass>& kinds = FirstMatchKinds();
    for (size_t i = 0; i < count; ++i)
    {
        Managed::ObjectHeader* good = goods[i];
        // The break keeps a good from being written twice when it matches several kinds. A null
        // good, or one of no listed kind, matches nothing and is left out, unlike a null currency
        // or category, which becomes a JSON null.
        for (size_t k = 0; k < kinds.size(); ++k)
            if (IsA(good, kinds[k].m_Class))
            {
                arrays[k].Add(RecordOf(static_cast<KestroEntity*>(good)));
                break;
            }
    }
    for (size_t k = 0; k < kinds.size(); ++k)
        sections.SetField(kinds[k].m_Section, std::move(arrays[k]));
    return sections;
}

// A section of the document: absent or null gives nothing; anything but an array raises.
const JSONObject* Section(const JSONObject& parent, const char* key)
{
    // GetField is asked first because RequiredArray would raise for a section that is merely
    // absent. The pointer returned is not owned, and the callers use it only while the parent
    // document is alive.
    if (parent.GetField(key).IsNull())
        return nullptr;
    return &Internal::RequiredArray(parent, key);
}

// Appends to the list in document order, so calls for several sections put their goods one section
// after another.
template <typename T, typename List>
void ReadGoods(const JSONObject& goods, const char* key, List& into)
{
    if (const JSONObject* records = Section(goods, key))
        for (size_t i = 0; i < records->Count(); ++i)
            into.push_back(T::FromJSON(records->At(i)));
}

template <typename T>
Managed::ObjectHeader* CallAssets(Managed::ObjectHeader* assets, const Managed::MethodRecord* method)
{
    Managed::ClassOf<IStoreAssets>();
    // Null stands for the argument list, as the four interface methods take no parameters.
    return Internal::CallVirtual(assets, method, nullptr);
}

// Ends at the first match, which also means the iterator invalidated by erase is never used again.
// Null entries are skipped, and a list without the id is left unchanged.
template <typename T>
void RemoveFirstWithId(T& list, const std::string& id)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it != nullptr && (*it)->ID() == id)
        {
            list.erase(it);
            return;
        }
}
} // namespace

// --- IStoreAssets --------------------------------------------------------------------------------

int32_t IStoreAssets::GetVersion(Managed::ObjectHeader* assets)
{
    // The call returns an object reference, so the integer arrives boxed and has to be unboxed; a
    // null result counts as version 0.
    Managed::ObjectHeader* boxed = CallAssets<int32_t>(assets, s_GetVersion);
    return boxed != nullptr ? Managed::UnboxAs<int32_t>(boxed) : 0;
}

Managed::Array<VirtualCurrency*>* IStoreAssets::GetCurrencies(Managed::ObjectHeader* assets)
{
    // An array is already a reference and needs no unboxing. The result may be null, which
    // IStoreAssetsToJSON checks for all three arrays.
    return static_cast<Managed::Array<VirtualCurrency*>*>(CallAssets<void>(assets, s_GetCurrencies));
}

Managed::Array<VirtualGood*>* IStoreAssets::GetGoods(Managed::ObjectHeader* assets)
{
    return static_cast<Managed::Array<VirtualGood*>*>(CallAssets<void>(assets, s_GetGoods));
}

Managed::Array<VirtualCategory*>* IStoreAssets::GetCategories(Managed::ObjectHeader* assets)
{
    return static_cast<Managed::Array<VirtualCategory*>*>(CallAssets<void>(assets, s_GetCategories));
}

// Declares the interface without bodies, since the game's own class supplies them. The records can
// be looked up only after Done has produced the class.
void IStoreAssets::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t abstractMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    ClassBuilder<IStoreAssets> builder(kGameAssemblyFileName, Internal::kStoreNamespace, "IStoreAssets", nullptr,
                                       kTypeAttrPublic | kTypeAttrInterface | kTypeAttrAbstract);
    builder.MethodDeclaration("GetVersion", abstractMethod, false, {}, &Corlib().m_Int32->m_Type)
        .MethodDeclaration("GetCurrencies", abstractMethod, false, {}, &ClassOf<Array<VirtualCurrency*>>()->m_Type)
        .MethodDeclaration("GetGoods", abstractMethod, false, {}, &ClassOf<Array<VirtualGood*>>()->m_Type)
        .MethodDeclaration("GetCategories", abstractMethod, false, {}, &ClassOf<Array<VirtualCategory*>>()->m_Type);
    ClassRecord* record = builder.Done();
    s_GetVersion = Internal::DeclaredMethod(record, "GetVersion");
    s_GetCurrencies = Internal::DeclaredMethod(record, "GetCurrencies");
    s_GetGoods = Internal::DeclaredMethod(record, "GetGoods");
    s_GetCategories = Internal::DeclaredMethod(record, "GetCategories");
}

// --- StoreInfo -----------------------------------------------------------------------------------

std::shared_ptr<StoreInfo::ItemMap> StoreInfo::VirtualItems() { return TheRegistry().m_VirtualItems; }
std::shared_ptr<StoreInfo::CategoryMap> StoreInfo::GoodsCategories() { return TheRegistry().m_GoodsCategories; }
std::shared_ptr<StoreInfo::UpgradeMap> StoreInfo::GoodsUpgrades() { return TheRegistry().m_GoodsUpgrades; }
std::shared_ptr<StoreInfo::CurrencyList> StoreInfo::Currencies() { return TheRegistry().m_Currencies; }
std::shared_ptr<StoreInfo::GoodList> StoreInfo::Goods() { return TheRegistry().m_Goods; }
std::shared_ptr<StoreInfo::CategoryList> StoreInfo::Categories() { return TheRegistry().m_Categories; }

// The object is created as StoreInfoIOS but held as StoreInfo. Its C++ methods are not virtual, so
// calling them directly through this pointer would run the empty base bodies; callers go through
// Internal::CallVirtual to reach the iOS ones.
StoreInfo* StoreInfo::instance()
{
    if (_instance == nullptr)
        _instance = static_cast<StoreInfo*>(Managed::ObjectNewConstructed(Managed::ClassOf<StoreInfoIOS>()));
    return _instance;
}

// The push to the native side has to come before initializeFromDB, which reads what that push
// stored. In the opposite order the registry would be built from the previous catalogue, or from
// none on a first start.
void StoreInfo::SetStoreAssets(Managed::ObjectHeader* storeAssets)
{
    KestroUtils::LogDebug(TAG, "Setting store assets in KestroInfo");
    if (storeAssets == nullptr)
    {
        KestroUtils::LogError(TAG, "The given store assets can't be null!");
        return;
    }
    // The slot read below is null until StoreInfo has been registered, so the class is asked for
    // first.
    Managed::ClassOf<StoreInfo>();
    void* args[] = {storeAssets};
    Internal::CallVirtual(instance(), s_SetStoreAssetsSlot, args);
    initializeFromDB();
}

// Fills the registry from the stored text alone; the assets object given to SetStoreAssets is not
// consulted here.
void StoreInfo::initializeFromDB()
{
    const std::string text = KeyValueStorage::GetValue(keyMetaStoreInfo());
    if (text.empty())
    {
        KestroUtils::LogError(TAG, "store json is not in DB. Make sure you initialized KestroStore with your Store "
                                   "assets. The App will shut down now.");
        OrvexEngine::Application::Quit();
    }
    KestroUtils::LogDebug(TAG, "the metadata-economy json (from DB) is " + text);
    JSONObject json;
    std::string error;
    if (!JSONObject::Parse(text, json, &error))
    {
        // Never the case for what the native registry stored; an empty registry rather than a crash.
        KestroUtils::LogError(TAG, "The stored catalogue is no JSON document: " + error);
        // An empty object has no sections, so fromJSONObject then leaves every list and map empty.
        json = JSONObject::NewObject();
    }
    fromJSONObject(json);
}

// Fetches the three arrays before writing anything, so a missing one raises before any document
// exists. An empty array is accepted and gives an empty section.
std::string StoreInfo::IStoreAssetsToJSON(Managed::ObjectHeader* storeAssets)
{
    Managed::Array<VirtualCurrency*>* currencies = IStoreAssets::GetCurrencies(storeAssets);
    Managed::Array<VirtualGood*>* goods = IStoreAssets::GetGoods(storeAssets);
    Managed::Array<VirtualCategory*>* categories = IStoreAssets::GetCategories(storeAssets);
    if (currencies == nullptr || goods == nullptr || categories == nullptr)
        RaiseNull("The store assets gave no array.");

    JSONObject document = JSONObject::NewObject();
    JSONObject currencyRecords = JSONObject::NewArray();
    for (int i = 0; i < currencies->m_Length; ++i)
        currencyRecords.Add(RecordOf(static_cast<KestroEntity*>(*currencies->ReferenceAt(i))));
    document.SetField(Doc::kCurrencies, std::move(currencyRecords));
    document.SetField(Doc::kGoods, GoodsSections(goods->ReferenceAt(0), size_t(goods->m_Length)));
    JSONObject categoryRecords = JSONObject::NewArray();
    for (int i = 0; i < categories->m_Length; ++i)
    {
        auto* category = static_cast<VirtualCategory*>(*categories->ReferenceAt(i));
        categoryRecords.Add(category != nullptr ? category->ToJSON() : JSONObject());
    }
    document.SetField(Doc::kCategories, std::move(categoryRecords));
    return document.Print();
}

// Replaces the whole registry, then fills the lists, then derives the maps. Absent or null
// sections leave their lists empty.
void StoreInfo::fromJSONObject(const JSONObject& json)
{
    Registry& registry = TheRegistry();
    // The reference stays bound to the one static registry; this assignment swaps in new
    // containers, and the pushes below go into those.
    registry = Registry();
    if (const JSONObject* records = Section(json, Doc::kCurrencies))
        for (size_t i = 0; i < records->Count(); ++i)
            registry.m_Currencies->push_back(VirtualCurrency::FromJSON(records->At(i)));
    if (!json.GetField(Doc::kGoods).IsNull())
    {
        const JSONObject& goods = Internal::RequiredObject(json, Doc::kGoods);
        // These calls set the order of m_Goods: single-use, lifetime, equippable, packs, upgrades.
        // The game's own order survives only within a kind: assets giving an upgrade U and then a
        // single-use good S load as S, U.
        ReadGoods<SingleUseVG>(goods, Doc::kSingleUse, *registry.m_Goods);
        ReadGoods<LifetimeVG>(goods, Doc::kLifetime, *registry.m_Goods);
        ReadGoods<EquippableVG>(goods, Doc::kEquippable, *registry.m_Goods);
        ReadGoods<SingleUsePackVG>(goods, Doc::kGoodPacks, *registry.m_Goods);
        ReadGoods<UpgradeVG>(goods, Doc::kGoodUpgrades, *registry.m_Goods);
    }
    if (const JSONObject* records = Section(json, Doc::kCategories))
        for (size_t i = 0; i < records->Count(); ++i)
            registry.m_Categories->push_back(VirtualCategory::FromJSON(records->At(i)));
    updateAggregatedLists();
}

// Only adds entries and never clears, so it relies on fromJSONObject having just put in empty
// maps.
void StoreInfo::updateAggregatedLists()
{
    Registry& registry = TheRegistry();
    for (VirtualCurrency* currency : *registry.m_Currencies)
        (*registry.m_VirtualItems)[KeyOf(currency)] = currency;
    for (VirtualGood* good : *registry.m_Goods)
    {
        (*registry.m_VirtualItems)[KeyOf(good)] = good;
        if (IsA(good, Managed::ClassOf<UpgradeVG>()))
        {
            auto* level = static_cast<UpgradeVG*>(good);
            // The operator[] lookup inserts an empty pointer for a good seen for the first time,
            // and the list is created right after. Two levels of the same good thus end up in one
            // list.
            std::shared_ptr<UpgradeList>& levels = (*registry.m_GoodsUpgrades)[Internal::ToUTF8(level->GoodItemId)];
            if (!levels)
                levels = std::make_shared<UpgradeList>();
            levels->push_back(level);
        }
    }
    // A later category overwrites an earlier one for the same good: if the first lists sword and
    // bow and the second lists sword, then sword maps to the second and bow to the first.
    for (VirtualCategory* category : *registry.m_Categories)
        for (const std::string& id : category->GoodIds())
            (*registry.m_GoodsCategories)[id] = category;
}

// Works on memory only; writing to storage is left to the Save forms. Categories are not touched,
// since they refer to goods by id and the id stays the same.
void StoreInfo::replaceVirtualItem(VirtualItem* virtualItem)
{
    Registry& registry = TheRegistry();
    // Taken before any change, so a null item or one without an id raises while the registry is
    // still as it was.
    const std::string id = KeyOf(virtualItem);
    (*registry.m_VirtualItems)[id] = virtualItem;
    if (IsA(virtualItem, Managed::ClassOf<VirtualCurrency>()))
    {
        // The new object goes to the end instead of into the old place: saving a new b into a, b,
        // c gives a, c, b, and the next document is written in that order. An id not yet present
        // is simply added.
        RemoveFirstWithId(*registry.m_Currencies, id);
        registry.m_Currencies->push_back(static_cast<VirtualCurrency*>(virtualItem));
    }
    if (IsA(virtualItem, Managed::ClassOf<VirtualGood>()))
    {
        if (IsA(virtualItem, Managed::ClassOf<UpgradeVG>()))
        {
            auto* level = static_cast<UpgradeVG*>(virtualItem);
            std::shared_ptr<UpgradeList>& levels = (*registry.m_GoodsUpgrades)[Internal::ToUTF8(level->GoodItemId)];
            if (!levels)
                levels = std::make_shared<UpgradeList>();
            levels->push_back(level);
        }
        RemoveFirstWithId(*registry.m_Goods, id);
        registry.m_Goods->push_back(static_cast<VirtualGood*>(virtualItem));
    }
}

// Writes the lists in their current order, so changes made to a list handed out by Currencies,
// Goods or Categories are included, while changes made only to a map are not.
JSONObject StoreInfo::toJSONObject()
{
    Registry& registry = TheRegistry();
    JSONObject document = JSONObject::NewObject();
    JSONObject currencies = JSONObject::NewArray();
    for (VirtualCurrency* currency : *registry.m_Currencies)
        currencies.Add(RecordOf(currency));
    document.SetField(Doc::kCurrencies, std::move(currencies));
    // Copied, so a record's writer cannot pull the list from under the walk.
    const std::vector<Managed::ObjectHeader*, traceable_allocator<Managed::ObjectHeader*>> goods(
        registry.m_Goods->begin(), registry.m_Goods->end());
    document.SetField(Doc::kGoods, GoodsSections(goods.data(), goods.size()));
    JSONObject categories = JSONObject::NewArray();
    for (VirtualCategory* category : *registry.m_Categories)
        categories.Add(category != nullptr ? category->ToJSON() : JSONObject());
    document.SetField(Doc::kCategories, std::move(categories));
    return document;
}

// Finds currencies as well as goods, since both are in the same map. A miss raises instead of
// returning null; for "sword" the message ends in "itemId=sword".
VirtualItem* StoreInfo::GetItemByItemId(const std::string& itemId)
{
    KestroUtils::LogDebug(TAG, "Trying to fetch an item with itemId: " + itemId);
    const ItemMap& items = *TheRegistry().m_VirtualItems;
    const auto found = items.find(itemId);
    if (found == items.end())
        Managed::Raise(VirtualItemNotFoundException::New("itemId", itemId));
    return found->second;
}

// Raises both for an unknown good and for a known one that no category lists, as the map cannot
// tell them apart.
VirtualCategory* StoreInfo::GetCategoryForVirtualGood(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Trying to fetch a category for a good with itemId: " + goodItemId);
    const CategoryMap& categories = *TheRegistry().m_GoodsCategories;
    const auto found = categories.find(goodItemId);
    if (found == categories.end())
        Managed::Raise(VirtualItemNotFoundException::New("goodItemId of category", goodItemId));
    return found->second;
}

// The first level is the one without a predecessor. Given A with next B, and B with previous A,
// this returns A wherever it stands in the list.
UpgradeVG* StoreInfo::GetFirstUpgradeForVirtualGood(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Trying to fetch first upgrade of a good with itemId: " + goodItemId);
    const UpgradeMap& upgrades = *TheRegistry().m_GoodsUpgrades;
    const auto found = upgrades.find(goodItemId);
    if (found == upgrades.end() || !found->second)
        return nullptr;
    for (UpgradeVG* level : *found->second)
        if (Internal::IsNullOrEmpty(level->PrevItemId))
            return level;
    return nullptr;
}

// The mirror of the search above: the level without a successor is the last, so B in the same
// chain. A good with a single unlinked level gets that level from both methods.
UpgradeVG* StoreInfo::GetLastUpgradeForVirtualGood(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Trying to fetch last upgrade of a good with itemId: " + goodItemId);
    const UpgradeMap& upgrades = *TheRegistry().m_GoodsUpgrades;
    const auto found = upgrades.find(goodItemId);
    if (found == upgrades.end() || !found->second)
        return nullptr;
    for (UpgradeVG* level : *found->second)
        if (Internal::IsNullOrEmpty(level->NextItemId))
            return level;
    return nullptr;
}

// Returns the registry's own list, not a copy, or null for a good without levels.
std::shared_ptr<StoreInfo::UpgradeList> StoreInfo::GetUpgradesForVirtualGood(const std::string& goodItemId)
{
    KestroUtils::LogDebug(TAG, "Trying to fetch upgrades of a good with itemId: " + goodItemId);
    const UpgradeMap& upgrades = *TheRegistry().m_GoodsUpgrades;
    const auto found = upgrades.find(goodItemId);
    return found != upgrades.end() ? found->second : nullptr;
}

// The document has to be stored before loadNativeFromDB is called, because the native side reads
// it from storage; called earlier, it would load the previous catalogue.
void StoreInfo::Save()
{
    const std::string text = toJSONObject().Print();
    KestroUtils::LogDebug(TAG, "saving StoreInfo to DB. json is: " + text);
    KeyValueStorage::SetValue(keyMetaStoreInfo(), text);
    Managed::ClassOf<StoreInfo>();
    Internal::CallVirtual(instance(), s_LoadNativeFromDBSlot, nullptr);
}

// With saveToDB false the change lives in memory only, until a later Save writes the full document
// or a reload drops it.
void StoreInfo::Save(VirtualItem* virtualItem, bool saveToDB)
{
    replaceVirtualItem(virtualItem);
    if (saveToDB)
        Save();
}

// All items are replaced before the single Save, so the document is written and reloaded once
// however many there are. An empty vector with saveToDB true still writes.
void StoreInfo::Save(const std::vector<VirtualItem*>& virtualItems, bool saveToDB)
{
    for (VirtualItem* item : virtualItems)
        replaceVirtualItem(item);
    if (saveToDB)
        Save();
}

// The method records stay set, as class registration outlasts the registry; the next use of
// instance() creates a new object.
void StoreInfo::ResetForTesting()
{
    TheRegistry() = Registry();
    _instance = nullptr;
}

// StoreInfoIOS registers the same two names with the same flags, so a call through the records
// kept here reaches its versions.
void StoreInfo::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<StoreInfo>(kGameAssemblyFileName, Internal::kStoreNamespace, "StoreInfo")
            .StaticField("_instance", &StoreInfo::_instance, kFieldPrivate)
            .Method<&StoreInfo::_setStoreAssets>("_setStoreAssets", kStoreInfoSlot)
            .Method<&StoreInfo::loadNativeFromDB>("loadNativeFromDB", kStoreInfoSlot)
            .Done();
    s_SetStoreAssetsSlot = Internal::DeclaredMethod(record, "_setStoreAssets");
    s_LoadNativeFromDBSlot = Internal::DeclaredMethod(record, "loadNativeFromDB");
}

// --- StoreInfoIOS --------------------------------------------------------------------------------

void StoreInfoIOS::_setStoreAssets(Managed::ObjectHeader* storeAssets)
{
    KestroUtils::LogDebug(TAG, "pushing IStoreAssets to StoreInfo on iOS side");
    const std::string text = IStoreAssetsToJSON(storeAssets);
    const int32_t version = IStoreAssets::GetVersion(storeAssets);
    // A failure code raises here, so the closing log line appears only when the call was accepted.
    IOS_ErrorCodes::CheckAndThrowException(storeInfo_SetStoreAssets(text.c_str(), version));
    KestroUtils::LogDebug(TAG, "done! (pushing data to StoreAssets on iOS side)");
}

void StoreInfoIOS::loadNativeFromDB()
{
    // Takes no data: the native side reads the stored document itself, which is why Save writes it
    // first.
    IOS_ErrorCodes::CheckAndThrowException(storeInfo_LoadFromDB());
}

void StoreInfoIOS::RegisterManagedClass()
{
    using namespace Managed;
    // Passing ClassOf<StoreInfo>() as the parent is what ties these two methods to the base
    // class's slots.
    ClassBuilder<StoreInfoIOS>(kGameAssemblyFileName, Internal::kStoreNamespace, "StoreInfoIOS", ClassOf<StoreInfo>())
        .Method<&StoreInfoIOS::_setStoreAssets>("_setStoreAssets", kStoreInfoSlot)
        .Method<&StoreInfoIOS::loadNativeFromDB>("loadNativeFromDB", kStoreInfoSlot)
        .Done();
}
} // namespace KestroKit
