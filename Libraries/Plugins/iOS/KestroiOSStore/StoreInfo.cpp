/*
 * Keeps the catalogue in memory as lists and lookup maps over shared item objects, and moves it to
 * and from JSON text in the key-value storage. A setter records the version, lets the version gate
 * drop an outdated stored copy, tries that copy, and only when none loads builds from the given
 * catalogue and saves it. The maps are derived from the lists, so code that changes one must keep
 * the other in step. Lookups then read the maps alone, and later item changes are written back as
 * a whole document.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCategory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Platform/Foundation/UserDefaults.h"

#include <json/value.h>

#include <algorithm>
#include <optional>

namespace
{
const char kStoreInfoTag[] = "KESTRO StoreInfo";
const char kMetadataVersionKey[] = "MT_VER";
const char kOldCatalogueVersionKey[] = "SA_VER_OLD";

void StoreInfoDebug(const std::string& message)
{
    KestroUtils::LogDebugWithMessage(kStoreInfoTag, message);
}

void StoreInfoError(const std::string& message)
{
    KestroUtils::LogErrorWithMessage(kStoreInfoTag, message);
}

// Marked as not returning, so the callers can go on below the check as if the condition held.
[[noreturn]] void RaiseStoreInfoFailure(const std::string& reason)
{
    throw Foundation::Exception(Foundation::kInternalInconsistencyException, reason);
}

// The integer of a user-defaults entry (a number, or a text read as intValue); none when absent.
std::optional<int32_t> DefaultsInteger(const char* key)
{
    const std::optional<Foundation::DefaultsValue> value = Foundation::UserDefaults::Standard().ObjectForKey(key);
    if (!value)
        return std::nullopt;
    // Both kinds of entry are accepted, so a version recorded as the text "3" counts like the
    // number 3.
    if (value->IsString())
        return KestroValues::IntValueOfText(value->Bytes());
    return value->IntValue();
}

// An array of the document; absent or null counts as empty, another kind cannot be read.
const Json::Value& DocumentArray(const Json::Value& parent, const char* key)
{
    // The function returns a reference, so the empty list has to outlive the call; one shared
    // array serves all absent keys.
    static const Json::Value* s_Empty = new Json::Value(Json::arrayValue);
    // The parent is const, so looking up an absent key gives null and adds nothing. A null parent
    // works too, which is how a document without "goods" yields five empty lists.
    const Json::Value& value = parent[key];
    if (value.isNull())
        return *s_Empty;
    if (!value.isArray())
        RaiseStoreInfoFailure(std::string("The catalogue's \"") + key + "\" is not a list.");
    return value;
}

// The upgrade map is keyed by the good being upgraded, not by the upgrade's own id. An upgrade
// without that good has no place in the map, so it raises; during parsing this makes the whole
// load answer false.
const std::string& UpgradeGoodKey(const UpgradeVG& upgrade)
{
    if (!upgrade.goodItemId())
        RaiseStoreInfoFailure("The upgrade " + upgrade.itemId() + " names no good.");
    return *upgrade.goodItemId();
}

// Matches by id, not by object, so a new object takes over from an old one with the same id. Given
// [a, b, c] and a new b, the list becomes [a, c, b]; an unknown id is just appended.
template <typename List, typename Item>
void MoveToEndOfList(List& list, const std::shared_ptr<Item>& item)
{
    const auto same = std::find_if(list.begin(), list.end(), [&](const auto& element) { return element->itemId() == item->itemId(); });
    if (same != list.end())
        list.erase(same);
    list.push_back(item);
}

// Absent and empty ids both mean that there is no neighbouring level, so the chain searches below
// treat them alike.
bool IsEmptyId(const std::optional<std::string>& id)
{
    return !id || id->empty();
}
} // namespace

StoreInfo& StoreInfo::getInstance()
{
    // made once, never destroyed: items may still be reached while the process ends
    static StoreInfo* s_Instance = new StoreInfo;
    return *s_Instance;
}

std::string StoreInfo::keyMetaStoreInfo()
{
    return KeyValDatabase::keyMetaStoreInfo();
}

void StoreInfo::checkAndResetMetadata()
{
    // The fallbacks make a device with no entries fail the gate: 0 is below 3, and -1 is below
    // even a catalogue of version 0.
    const int32_t metadataVersion = DefaultsInteger(kMetadataVersionKey).value_or(0);
    const int32_t storedVersion = DefaultsInteger(kOldCatalogueVersionKey).value_or(-1);
    // Read from the shared instance, so the setters must assign m_CurrentVersion before they load.
    const int32_t currentVersion = getInstance().m_CurrentVersion;
    // Both versions must be recent enough to keep the copy. With metadata 3 and stored version 4,
    // a current version of 4 keeps it, while 5 deletes it and records 5. A lower current version,
    // such as 2, also keeps it.
    if (metadataVersion >= kMetadataVersion && storedVersion >= currentVersion)
        return;
    // the stored copy goes first: versions recorded over a copy that stayed would keep it for good
    if (!KeyValueStorage::deleteValueForKey(keyMetaStoreInfo()))
        RaiseStoreInfoFailure("The stored catalogue could not be deleted.");
    // Reached only after a successful delete. When the delete raises, the old versions stay
    // recorded, so the next call fails the gate again and retries.
    Foundation::UserDefaults& defaults = Foundation::UserDefaults::Standard();
    defaults.SetInteger(kMetadataVersion, kMetadataVersionKey);
    defaults.SetInteger(currentVersion, kOldCatalogueVersionKey);
    defaults.Synchronize();
}

void StoreInfo::setStoreAssetsJSONWithVersion(const std::string& json, int32_t version)
{
    StoreInfoDebug("trying to set json: " + json);
    // Must come before loadFromDB, whose version gate compares against this value.
    m_CurrentVersion = version;
    if (loadFromDB())
        return;
    // The given text is parsed only when no stored copy loaded, and saved only when it parsed, so
    // a bad text never reaches the storage.
    if (fromJSONString(json))
        save();
    else
        StoreInfoError("Couldn't load from store meta json.");
}

void StoreInfo::setStoreAssets(const IStoreAssets* storeAssets)
{
    if (storeAssets == nullptr)
    {
        StoreInfoError("The given store assets can't be null !");
        return;
    }
    // Assigned before the load for the same reason as in the JSON setter: the gate reads it.
    m_CurrentVersion = storeAssets->getVersion();
    if (loadFromDB())
        return;
    privInitializeWithIStoreAssets(*storeAssets);
    save();
}

// Takes the three lists as handed over, sharing their item objects, and derives the three maps
// from them. Unlike the parser it catches nothing, so an upgrade that names no good raises out of
// setStoreAssets before anything is saved.
void StoreInfo::privInitializeWithIStoreAssets(const IStoreAssets& storeAssets)
{
    StoreInfoDebug("Initializing StoreInfo with a given store assets.");
    m_VirtualGoods = storeAssets.virtualGoods();
    m_VirtualCurrencies = storeAssets.virtualCurrencies();
    m_VirtualCategories = storeAssets.virtualCategories();
    // The maps start empty so that no id of an earlier catalogue survives in them.
    m_VirtualItems = ItemMap();
    m_GoodsCategories = CategoryMap();
    m_GoodsUpgrades = UpgradeMap();
    for (const std::shared_ptr<VirtualCurrency>& currency : m_VirtualCurrencies)
        m_VirtualItems[currency->itemId()] = currency;
    // Goods are entered after currencies, so a good with the same id as a currency takes its place
    // in the map.
    for (const std::shared_ptr<VirtualGood>& good : m_VirtualGoods)
    {
        m_VirtualItems[good->itemId()] = good;
        if (const auto upgrade = std::dynamic_pointer_cast<UpgradeVG>(good))
            m_GoodsUpgrades[UpgradeGoodKey(*upgrade)].push_back(upgrade);
    }
    // A good has one category in the map: when two categories list it, the later one in the list
    // wins.
    for (const std::shared_ptr<VirtualCategory>& category : m_VirtualCategories)
        for (const std::string& goodItemId : category->goodsItemIds())
            m_GoodsCategories[goodItemId] = category;
}

bool StoreInfo::loadFromDB()
{
    // The gate runs before the read, so an outdated copy is already gone and the read finds
    // nothing.
    checkAndResetMetadata();
    const KeyValRead stored = KeyValueStorage::getValueForKey(keyMetaStoreInfo());
    // an unreadable copy is no absent one: the given document must not replace it unasked
    if (stored.m_Failed)
        RaiseStoreInfoFailure("The stored catalogue could not be read.");
    if (!stored.m_Value || stored.m_Value->empty())
    {
        StoreInfoDebug("store json is not in DB yet.");
        return false;
    }
    // The check is made on the raw text, before any parsing, so a copy in the older layout never
    // reaches fromJSONString.
    if (stored.m_Value->find("jsonType") != std::string::npos)
    {
        StoreInfoDebug("the StoreInfo JSON is from an older version. we need to delete and let it be recreated.");
        if (!KeyValueStorage::deleteValueForKey(keyMetaStoreInfo()))
            RaiseStoreInfoFailure("The stored catalogue could not be deleted.");
        return false;
    }
    StoreInfoDebug("the metadata-economy json (from DB) is " + *stored.m_Value);
    // A copy that does not parse gives false, which sends the setters on to the given catalogue
    // and its save.
    return fromJSONString(*stored.m_Value);
}

// Empties and refills the members in place, kind by kind, in a single pass. Records are turned
// into items by their own constructors; this method only files them in the lists and maps. The
// current version is not part of the document and stays untouched.
bool StoreInfo::fromJSONString(const std::string& json)
{
    using namespace CatalogueDocument;
    // text that is not JSON (logged by the reader) or not an object is no catalogue: answering
    // true with an empty one would keep a damaged stored copy for good
    const std::optional<Json::Value> document = KestroUtils::jsonStringToDict(json);
    if (!document)
        return false;
    try
    {
        if (!document->isObject())
            RaiseStoreInfoFailure("The catalogue is not an object.");
        m_VirtualItems = ItemMap();
        m_GoodsCategories = CategoryMap();
        m_GoodsUpgrades = UpgradeMap();
        m_VirtualCurrencies.clear();
        for (const Json::Value& record : DocumentArray(*document, kCurrencies))
        {
            auto currency = std::make_shared<VirtualCurrency>(record);
            m_VirtualCurrencies.push_back(currency);
            m_VirtualItems[currency->itemId()] = currency;
        }

        const Json::Value& goods = (*document)[kGoods];
        // The key lookups that follow need an object or null, so any other kind is refused here.
        // Null passes and means no goods.
        if (!goods.isNull() && !goods.isObject())
            RaiseStoreInfoFailure("The catalogue's \"goods\" is not an object.");
        // The goods list ends up grouped by kind in the order of these loops, whatever order the
        // goods had before they were saved.
        m_VirtualGoods.clear();
        for (const Json::Value& record : DocumentArray(goods, kSingleUse))
            addVirtualGood(std::make_shared<SingleUseVG>(record));
        for (const Json::Value& record : DocumentArray(goods, kLifetime))
            addVirtualGood(std::make_shared<LifetimeVG>(record));
        for (const Json::Value& record : DocumentArray(goods, kEquippable))
            addVirtualGood(std::make_shared<EquippableVG>(record));
        for (const Json::Value& record : DocumentArray(goods, kGoodUpgrades))
        {
            auto upgrade = std::make_shared<UpgradeVG>(record);
            // Levels are filed in document order, which is the order the first and last searches
            // walk. The key is checked first, so an upgrade without a good ends the parse before
            // it enters either collection.
            m_GoodsUpgrades[UpgradeGoodKey(*upgrade)].push_back(upgrade);
            addVirtualGood(upgrade);
        }
        for (const Json::Value& record : DocumentArray(goods, kGoodPacks))
            addVirtualGood(std::make_shared<SingleUsePackVG>(record));

        m_VirtualCategories.clear();
        for (const Json::Value& record : DocumentArray(*document, kCategories))
        {
            auto category = std::make_shared<VirtualCategory>(record);
            m_VirtualCategories.push_back(category);
            // As when building from store assets, the last category naming a good wins.
            for (const std::string& goodItemId : category->goodsItemIds())
                m_GoodsCategories[goodItemId] = category;
        }
    }
    catch (const std::exception&)
    {
        // Failures of the list checks and of the item constructors all end here as false, so the
        // caller can fall back instead of handling an exception.
        StoreInfoError("An error occured while trying to parse store info JSON.");
        return false;
    }
    return true;
}

void StoreInfo::save()
{
    const std::optional<std::string> text = KestroUtils::dictToJsonString(toDictionary());
    if (!text)
        return;
    if (!KeyValueStorage::setValueForKey(*text, keyMetaStoreInfo()))
        RaiseStoreInfoFailure("The catalogue could not be stored.");
}

// The change in memory is made in any case; the flag decides only about the write. That write
// stores the whole catalogue, not just this item.
void StoreInfo::save(const std::shared_ptr<VirtualItem>& item, bool andSaveToDB)
{
    replaceVirtualItem(item);
    if (andSaveToDB)
        save();
}

void StoreInfo::saveWithVirtualItems(const std::vector<std::shared_ptr<VirtualItem>>& items, bool andSaveToDB)
{
    // An empty list writes nothing, even with andSaveToDB set.
    if (items.empty())
        return;
    for (const std::shared_ptr<VirtualItem>& item : items)
        replaceVirtualItem(item);
    // One write after the last replacement covers them all, where saving item by item would store
    // the whole document each time.
    if (andSaveToDB)
        save();
}

void StoreInfo::replaceVirtualItem(const std::shared_ptr<VirtualItem>& item)
{
    // The map entry is simply overwritten, while code that already holds the old object keeps it
    // through its own shared pointer. The item must not be null, since its id is read here.
    m_VirtualItems[item->itemId()] = item;
    if (const auto currency = std::dynamic_pointer_cast<VirtualCurrency>(item))
    {
        MoveToEndOfList(m_VirtualCurrencies, currency);
    }
    else if (const auto good = std::dynamic_pointer_cast<VirtualGood>(item))
    {
        if (const auto upgrade = std::dynamic_pointer_cast<UpgradeVG>(good))
            m_GoodsUpgrades[UpgradeGoodKey(*upgrade)].push_back(upgrade);
        MoveToEndOfList(m_VirtualGoods, good);
    }
}

// Appends without looking for an equal id, unlike replaceVirtualItem: a repeated id stays twice in
// the list, while the map keeps the later object.
void StoreInfo::addVirtualGood(const std::shared_ptr<VirtualGood>& good)
{
    m_VirtualGoods.push_back(good);
    m_VirtualItems[good->itemId()] = good;
}

// The mirror of fromJSONString: it uses the same keys and nesting, so what is written here can be
// read back there. It works from the lists alone; an item that is only in a map is not written.
// Empty kinds are written as empty arrays.
Json::Value StoreInfo::toDictionary() const
{
    using namespace CatalogueDocument;
    Json::Value currencies(Json::arrayValue);
    for (const std::shared_ptr<VirtualCurrency>& currency : m_VirtualCurrencies)
        currencies.append(currency->toDictionary());

    Json::Value singleUse(Json::arrayValue);
    Json::Value lifetime(Json::arrayValue);
    Json::Value equippable(Json::arrayValue);
    Json::Value upgrades(Json::arrayValue);
    Json::Value packs(Json::arrayValue);
    for (const std::shared_ptr<VirtualGood>& good : m_VirtualGoods)
    {
        // the first kind a good passes: equippable goods and upgrades are lifetime goods too
        const VirtualGood* raw = good.get();
        // The order of these tests matters: with LifetimeVG first, equippable goods and upgrades
        // would land in "lifetime" and lose their kind on the next load.
        if (dynamic_cast<const SingleUseVG*>(raw) != nullptr)
            singleUse.append(good->toDictionary());
        else if (dynamic_cast<const UpgradeVG*>(raw) != nullptr)
            upgrades.append(good->toDictionary());
        else if (dynamic_cast<const EquippableVG*>(raw) != nullptr)
            equippable.append(good->toDictionary());
        else if (dynamic_cast<const SingleUsePackVG*>(raw) != nullptr)
            packs.append(good->toDictionary());
        else if (dynamic_cast<const LifetimeVG*>(raw) != nullptr)
            lifetime.append(good->toDictionary());
    }
    Json::Value goods(Json::objectValue);
    goods[kSingleUse] = singleUse;
    goods[kLifetime] = lifetime;
    goods[kEquippable] = equippable;
    goods[kGoodUpgrades] = upgrades;
    goods[kGoodPacks] = packs;

    Json::Value categories(Json::arrayValue);
    for (const std::shared_ptr<VirtualCategory>& category : m_VirtualCategories)
        categories.append(category->toDictionary());

    Json::Value document(Json::objectValue);
    document[kCurrencies] = currencies;
    document[kGoods] = goods;
    document[kCategories] = categories;
    return document;
}

// Returns the shared object itself, so a change made through it is seen by all other holders.
std::shared_ptr<VirtualItem> StoreInfo::virtualItemWithId(const std::string& itemId) const
{
    const auto found = m_VirtualItems.find(itemId);
    if (found == m_VirtualItems.end())
        throw VirtualItemNotFoundException("itemId", itemId);
    return found->second;
}

// Raises also for a good that exists but that no category lists.
std::shared_ptr<VirtualCategory> StoreInfo::categoryForGoodWithItemId(const std::string& goodItemId) const
{
    const auto found = m_GoodsCategories.find(goodItemId);
    if (found == m_GoodsCategories.end())
        throw VirtualItemNotFoundException("goodItemId", goodItemId);
    return found->second;
}

// For levels u1 (no previous, next u2), u2 (previous u1, next u3) and u3 (previous u2, next
// empty), this returns u1 and lastUpgradeForGoodWithItemId returns u3. A good without a list and a
// list without such a level both give null.
std::shared_ptr<UpgradeVG> StoreInfo::firstUpgradeForGoodWithItemId(const std::string& goodItemId) const
{
    if (const std::vector<std::shared_ptr<UpgradeVG>>* upgrades = upgradesForGoodWithItemId(goodItemId))
        for (const std::shared_ptr<UpgradeVG>& upgrade : *upgrades)
            if (IsEmptyId(upgrade->prevGoodItemId()))
                return upgrade;
    return nullptr;
}

std::shared_ptr<UpgradeVG> StoreInfo::lastUpgradeForGoodWithItemId(const std::string& goodItemId) const
{
    if (const std::vector<std::shared_ptr<UpgradeVG>>* upgrades = upgradesForGoodWithItemId(goodItemId))
        for (const std::shared_ptr<UpgradeVG>& upgrade : *upgrades)
            if (IsEmptyId(upgrade->nextGoodItemId()))
                return upgrade;
    return nullptr;
}

// The pointer leads into the map itself, so it must not be kept across a reload or
// setGoodsUpgrades, which replace the map's contents.
const std::vector<std::shared_ptr<UpgradeVG>>* StoreInfo::upgradesForGoodWithItemId(const std::string& goodItemId) const
{
    const auto found = m_GoodsUpgrades.find(goodItemId);
    return found == m_GoodsUpgrades.end() ? nullptr : &found->second;
}

// Tests for the key only. Lists made in this class get an upgrade at once, but an empty list
// handed in through setGoodsUpgrades would count as well.
bool StoreInfo::goodHasUpgrades(const std::string& goodItemId) const
{
    return m_GoodsUpgrades.count(goodItemId) != 0;
}

void StoreInfo::resetForTesting()
{
    StoreInfo& info = getInstance();
    // Assigns into the existing instance, so references taken from getInstance stay valid. The
    // stored document and the recorded versions are not touched.
    info = StoreInfo();
}
