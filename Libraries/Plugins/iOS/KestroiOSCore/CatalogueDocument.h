#pragma once
// The catalogue document, one JSON object stored under "meta.storeinfo": its section keys, the
// keys of item and category records, and the order in which a good is filed under the first kind
// it matches. The native and the script registries both read and write it through these names.

#include <cstddef>

namespace CatalogueDocument
{
// Sections of the document.
inline constexpr const char* kCurrencies = "currencies";
inline constexpr const char* kGoods = "goods";
inline constexpr const char* kCategories = "categories";

// Arrays of the "goods" object, one per kind of good.
inline constexpr const char* kSingleUse = "singleUse";
inline constexpr const char* kLifetime = "lifetime";
inline constexpr const char* kEquippable = "equippable";
inline constexpr const char* kGoodPacks = "goodPacks";
inline constexpr const char* kGoodUpgrades = "goodUpgrades";

// Class names of the records.
inline constexpr const char* kVirtualCurrency = "VirtualCurrency";
inline constexpr const char* kSingleUseVG = "SingleUseVG";
inline constexpr const char* kSingleUsePackVG = "SingleUsePackVG";
inline constexpr const char* kLifetimeVG = "LifetimeVG";
inline constexpr const char* kEquippableVG = "EquippableVG";
inline constexpr const char* kUpgradeVG = "UpgradeVG";
inline constexpr const char* kVirtualCategory = "VirtualCategory";

struct GoodKind
{
    const char* m_ClassName;
    const char* m_Section; // the array of "goods" it is filed under
};

// First match wins: equippable goods and upgrade levels are lifetime goods too and must never
// land in "lifetime". A good of none of these kinds is not written.
inline constexpr GoodKind kGoodKindOrder[] = {
    {kSingleUseVG, kSingleUse},
    {kUpgradeVG, kGoodUpgrades},
    {kEquippableVG, kEquippable},
    {kSingleUsePackVG, kGoodPacks},
    {kLifetimeVG, kLifetime},
};
inline constexpr size_t kGoodKindCount = sizeof(kGoodKindOrder) / sizeof(kGoodKindOrder[0]);

// Item records.
inline constexpr const char* kName = "name";
inline constexpr const char* kDescription = "description";
inline constexpr const char* kItemId = "itemId";
inline constexpr const char* kClassName = "className";
inline constexpr const char* kPurchasableItem = "purchasableItem";
inline constexpr const char* kEquipping = "equipping"; // "local", "category" or "global"
inline constexpr const char* kGoodItemId = "good_itemId";
inline constexpr const char* kGoodAmount = "good_amount";
inline constexpr const char* kPrevItemId = "prev_itemId"; // "" for the first level
inline constexpr const char* kNextItemId = "next_itemId"; // "" for the last level

// The purchase type object ("purchasableItem"); empty for a good without one.
inline constexpr const char* kPurchaseType = "purchaseType";
inline constexpr const char* kPurchaseTypeVirtualItem = "virtualItem";
inline constexpr const char* kPviItemId = "pvi_itemId";
inline constexpr const char* kPviAmount = "pvi_amount";

// Category records (no item id, no description).
inline constexpr const char* kGoodsItemIds = "goods_itemIds";
} // namespace CatalogueDocument
