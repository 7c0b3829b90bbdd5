#pragma once
// The native registry of the catalogue: ordered lists of currencies, goods and categories and the
// maps built from them, all sharing the item objects. The document is kept in the key-value
// storage under "meta.storeinfo"; once stored it wins over a handed-over one until the catalogue
// version grows ("SA_VER_OLD") or the device's metadata format ("MT_VER") is older than 3.
// Main thread; only getInstance is safe from any thread.
//
// A stored or handed-over text that does not parse as a JSON object answers false, so the game's
// own document replaces a damaged stored copy. A storage read or write that failed raises
// Foundation::Exception, as the storages do.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json
{
class Value;
}

class VirtualItem;
class VirtualCurrency;
class VirtualGood;
class VirtualCategory;
class UpgradeVG;

// The catalogue as lists of items, and its version.
class IStoreAssets
{
public:
    virtual ~IStoreAssets() = default;
    virtual int32_t getVersion() const = 0;
    virtual std::vector<std::shared_ptr<VirtualCurrency>> virtualCurrencies() const = 0;
    virtual std::vector<std::shared_ptr<VirtualGood>> virtualGoods() const = 0;
    virtual std::vector<std::shared_ptr<VirtualCategory>> virtualCategories() const = 0;
};

class StoreInfo
{
public:
    using ItemMap = std::map<std::string, std::shared_ptr<VirtualItem>>;
    using CategoryMap = std::map<std::string, std::shared_ptr<VirtualCategory>>;
    using UpgradeMap = std::map<std::string, std::vector<std::shared_ptr<UpgradeVG>>>;

    static constexpr int32_t kMetadataVersion = 3;

    static StoreInfo& getInstance();
    // "meta.storeinfo".
    static std::string keyMetaStoreInfo();

    // Records the version, then loads the stored document or parses and stores the given one.
    void setStoreAssetsJSONWithVersion(const std::string& json, int32_t version);
    // The same from a store-assets object; null is logged and changes nothing.
    void setStoreAssets(const IStoreAssets* storeAssets);
    // The version gate, then the stored document; true when a catalogue was loaded.
    bool loadFromDB();
    // Rebuilds every field from the text; false for a text that is not a JSON object or a record
    // that cannot be built (what was built before it stays).
    bool fromJSONString(const std::string& json);
    // Stores toDictionary under "meta.storeinfo".
    void save();
    void save(const std::shared_ptr<VirtualItem>& item, bool andSaveToDB = true);
    void saveWithVirtualItems(const std::vector<std::shared_ptr<VirtualItem>>& items, bool andSaveToDB = true);
    // Puts the item in its map and moves it to the end of its list (replacing one of its id).
    void replaceVirtualItem(const std::shared_ptr<VirtualItem>& item);
    void addVirtualGood(const std::shared_ptr<VirtualGood>& good);
    Json::Value toDictionary() const;

    // Raise VirtualItemNotFoundException ("itemId" or "goodItemId" and the id) when absent.
    std::shared_ptr<VirtualItem> virtualItemWithId(const std::string& itemId) const;
    std::shared_ptr<VirtualCategory> categoryForGoodWithItemId(const std::string& goodItemId) const;
    // The first level without a previous (first) or next (last) id, in list order; null when none.
    std::shared_ptr<UpgradeVG> firstUpgradeForGoodWithItemId(const std::string& goodItemId) const;
    std::shared_ptr<UpgradeVG> lastUpgradeForGoodWithItemId(const std::string& goodItemId) const;
    // Null when the good has no upgrade list.
    const std::vector<std::shared_ptr<UpgradeVG>>* upgradesForGoodWithItemId(const std::string& goodItemId) const;
    bool goodHasUpgrades(const std::string& goodItemId) const;

    // The version gate: resets (deletes the stored document, records "MT_VER" 3 and the current
    // version as "SA_VER_OLD", written at once) unless the stored one is current.
    static void checkAndResetMetadata();

    int32_t currentVersion() const { return m_CurrentVersion; }

    const ItemMap& virtualItems() const { return m_VirtualItems; }
    void setVirtualItems(ItemMap items) { m_VirtualItems = std::move(items); }
    const CategoryMap& goodsCategories() const { return m_GoodsCategories; }
    void setGoodsCategories(CategoryMap categories) { m_GoodsCategories = std::move(categories); }
    const UpgradeMap& goodsUpgrades() const { return m_GoodsUpgrades; }
    void setGoodsUpgrades(UpgradeMap upgrades) { m_GoodsUpgrades = std::move(upgrades); }
    const std::vector<std::shared_ptr<VirtualCurrency>>& virtualCurrencies() const { return m_VirtualCurrencies; }
    void setVirtualCurrencies(std::vector<std::shared_ptr<VirtualCurrency>> list) { m_VirtualCurrencies = std::move(list); }
    const std::vector<std::shared_ptr<VirtualGood>>& virtualGoods() const { return m_VirtualGoods; }
    void setVirtualGoods(std::vector<std::shared_ptr<VirtualGood>> list) { m_VirtualGoods = std::move(list); }
    const std::vector<std::shared_ptr<VirtualCategory>>& virtualCategories() const { return m_VirtualCategories; }
    void setVirtualCategories(std::vector<std::shared_ptr<VirtualCategory>> list) { m_VirtualCategories = std::move(list); }

    // Tests: empty, version 0 (a new process).
    static void resetForTesting();

private:
    StoreInfo() = default;
    void privInitializeWithIStoreAssets(const IStoreAssets& storeAssets);

    int32_t m_CurrentVersion = 0;
    ItemMap m_VirtualItems;
    CategoryMap m_GoodsCategories;
    UpgradeMap m_GoodsUpgrades;
    std::vector<std::shared_ptr<VirtualCurrency>> m_VirtualCurrencies;
    std::vector<std::shared_ptr<VirtualGood>> m_VirtualGoods;
    std::vector<std::shared_ptr<VirtualCategory>> m_VirtualCategories;
};
