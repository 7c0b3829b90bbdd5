#pragma once
// StoreInfo: the script side's catalogue registry. At store start it writes the game's catalogue
// (an IStoreAssets) as the catalogue document, hands it with the version to the native registry,
// reads back the copy stored under "meta.storeinfo" and builds its maps and lists from that copy,
// so both sides work from the same stored catalogue. Lookups answer or raise
// VirtualItemNotFoundException; the Save forms rewrite the stored document. The maps and lists
// are handed out as they are (mutable, shared); a reload replaces them with new ones, and what
// was handed out before keeps the old. Main thread.

#include "Game/VirtualGoods/Internal/TraceableContainers.h"
#include "Game/VirtualGoods/JSONObject.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KestroKit
{
struct VirtualItem;
struct VirtualCurrency;
struct VirtualGood;
struct VirtualCategory;
struct UpgradeVG;

// The game's catalogue, a managed interface ("Kestro.Store.IStoreAssets"): GetVersion (a higher
// number replaces the catalogue stored on the device), GetCurrencies, GetGoods, GetCategories
// (arrays, present, maybe empty). The helpers call the implementing class's methods.
struct IStoreAssets : Managed::ObjectHeader
{
    static int32_t GetVersion(Managed::ObjectHeader* assets);
    static Managed::Array<VirtualCurrency*>* GetCurrencies(Managed::ObjectHeader* assets);
    static Managed::Array<VirtualGood*>* GetGoods(Managed::ObjectHeader* assets);
    static Managed::Array<VirtualCategory*>* GetCategories(Managed::ObjectHeader* assets);
    static void RegisterManagedClass();
};

struct StoreInfo : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO/ORVEX StoreInfo";

    using ItemMap = TracedMap<VirtualItem*>;
    using CategoryMap = TracedMap<VirtualCategory*>;
    using UpgradeList = TracedVector<UpgradeVG*>;
    using UpgradeMap = TracedMap<std::shared_ptr<UpgradeList>>;
    using CurrencyList = TracedVector<VirtualCurrency*>;
    using GoodList = TracedVector<VirtualGood*>;
    using CategoryList = TracedVector<VirtualCategory*>;

    static inline StoreInfo* _instance = nullptr;

    // The registry's own maps and lists.
    static std::shared_ptr<ItemMap> VirtualItems();
    static std::shared_ptr<CategoryMap> GoodsCategories();
    static std::shared_ptr<UpgradeMap> GoodsUpgrades();
    static std::shared_ptr<CurrencyList> Currencies();
    static std::shared_ptr<GoodList> Goods();
    static std::shared_ptr<CategoryList> Categories();

    // Loads the catalogue at store start; a null storeAssets logs an error and changes nothing.
    static void SetStoreAssets(Managed::ObjectHeader* storeAssets);
    static VirtualItem* GetItemByItemId(const std::string& itemId);
    static VirtualCategory* GetCategoryForVirtualGood(const std::string& goodItemId);
    // Null when the good has no levels (or none fits).
    static UpgradeVG* GetFirstUpgradeForVirtualGood(const std::string& goodItemId);
    static UpgradeVG* GetLastUpgradeForVirtualGood(const std::string& goodItemId);
    static std::shared_ptr<UpgradeList> GetUpgradesForVirtualGood(const std::string& goodItemId);
    static void Save();
    static void Save(VirtualItem* virtualItem, bool saveToDB);
    static void Save(const std::vector<VirtualItem*>& virtualItems, bool saveToDB);

    static std::string keyMetaStoreInfo() { return "meta.storeinfo"; }

    // Tests: an empty registry and no instance (a new process).
    static void ResetForTesting();

    static void RegisterManagedClass();

protected:
    static std::string IStoreAssetsToJSON(Managed::ObjectHeader* storeAssets);
    static void initializeFromDB();
    static void fromJSONObject(const JSONObject& json);
    static void updateAggregatedLists();
    static void replaceVirtualItem(VirtualItem* virtualItem);
    static JSONObject toJSONObject();

    // Instance slots: nothing on a platform without native side.
    void _setStoreAssets(Managed::ObjectHeader*) {}
    void loadNativeFromDB() {}

private:
    static StoreInfo* instance();
    friend struct StoreInfoIOS;
};

// This platform's instance: the bridge's storeInfo_ entry points.
struct StoreInfoIOS : StoreInfo
{
    void _setStoreAssets(Managed::ObjectHeader* storeAssets);
    void loadNativeFromDB();
    static void RegisterManagedClass();
};
} // namespace KestroKit
