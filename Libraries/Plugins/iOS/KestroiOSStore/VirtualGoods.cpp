/*
 * Builds the goods of the catalogue from single values or from a JSON record, and writes them back
 * to such a record. Constructors and toDictionary both work down the class chain: the base handles
 * the shared fields first, then the subclass its own. A field added to a kind therefore needs the
 * same key in its record constructor and its toDictionary, or it is lost on a round trip. Links to
 * other goods are plain item ids and are not looked up here.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseType.h"

#include <json/value.h>

namespace
{
// Indexed by the model number, so the order must follow kLocal 0, kCategory 1 and kGlobal 2.
// Reordering would change the meaning of records already written.
const char* const kEquippingModelTexts[] = {"local", "category", "global"};
} // namespace

// Takes over the purchase type: the unique_ptr is moved up the chain, which leaves the caller's
// pointer empty.
VirtualGood::VirtualGood(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType)
    : PurchasableVirtualItem(std::move(name), std::move(description), std::move(itemId), std::move(purchaseType))
{
}

VirtualGood::VirtualGood(const Json::Value& record) : PurchasableVirtualItem(record)
{
}

SingleUseVG::SingleUseVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType)
    : VirtualGood(std::move(name), std::move(description), std::move(itemId), std::move(purchaseType))
{
}

SingleUseVG::SingleUseVG(const Json::Value& record) : VirtualGood(record)
{
}

// Takes the fields from the record, not from this object, which only decides the class of the
// result.
std::shared_ptr<KestroEntity> SingleUseVG::makeFromDictionary(const Json::Value& record) const
{
    return std::make_shared<SingleUseVG>(record);
}

SingleUsePackVG::SingleUsePackVG(std::string name, std::string description, std::string itemId,
                                 std::unique_ptr<PurchaseType> purchaseType, std::optional<std::string> singleUseGood, int32_t amount)
    : VirtualGood(std::move(name), std::move(description), std::move(itemId), std::move(purchaseType)),
      m_GoodItemId(std::move(singleUseGood)), m_Amount(amount)
{
}

// The record is const, so looking up a missing member yields a JSON null and adds nothing to it.
SingleUsePackVG::SingleUsePackVG(const Json::Value& record)
    : VirtualGood(record), m_GoodItemId(KestroValues::TextOfJson(record[CatalogueDocument::kGoodItemId])),
      m_Amount(KestroValues::IntValueOfJson(record[CatalogueDocument::kGoodAmount]))
{
}

Json::Value SingleUsePackVG::toDictionary() const
{
    Json::Value record = VirtualGood::toDictionary();
    record[CatalogueDocument::kGoodAmount] = Json::Int(m_Amount);
    // An empty optional must not be dereferenced, so without a good the member is left out. A pack
    // of 10 "arrow" writes both the amount 10 and the id "arrow".
    if (m_GoodItemId)
        record[CatalogueDocument::kGoodItemId] = *m_GoodItemId;
    return record;
}

std::shared_ptr<KestroEntity> SingleUsePackVG::makeFromDictionary(const Json::Value& record) const
{
    return std::make_shared<SingleUsePackVG>(record);
}

LifetimeVG::LifetimeVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType)
    : VirtualGood(std::move(name), std::move(description), std::move(itemId), std::move(purchaseType))
{
}

LifetimeVG::LifetimeVG(const Json::Value& record) : VirtualGood(record)
{
}

std::shared_ptr<KestroEntity> LifetimeVG::makeFromDictionary(const Json::Value& record) const
{
    return std::make_shared<LifetimeVG>(record);
}

EquippableVG::EquippableVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType,
                           int32_t equippingModel)
    : LifetimeVG(std::move(name), std::move(description), std::move(itemId), std::move(purchaseType)), m_EquippingModel(equippingModel)
{
}

EquippableVG::EquippableVG(const Json::Value& record) : LifetimeVG(record)
{
    const Json::Value& equipping = record[CatalogueDocument::kEquipping];
    // A missing or non-text member leaves the model at its initial kLocal. The test also keeps
    // asString away from arrays and objects, which it cannot convert.
    if (equipping.isString())
    {
        const int32_t model = equippingModelStringToEnum(equipping.asString());
        // An unknown text comes back as -1 and is dropped here: "Category" with a capital stays
        // kLocal, while "category" gives 1.
        if (model >= kLocal && model <= kGlobal)
            m_EquippingModel = model;
    }
}

std::string EquippableVG::equippingModelEnumToString(int32_t model)
{
    // The range test guards the array index, since setEquippingModel and the constructor accept
    // any integer.
    return model >= kLocal && model <= kGlobal ? kEquippingModelTexts[model] : "";
}

int32_t EquippableVG::equippingModelStringToEnum(const std::string& text)
{
    for (int32_t model = kLocal; model <= kGlobal; ++model)
        if (text == kEquippingModelTexts[model])
            return model;
    return -1;
}

Json::Value EquippableVG::toDictionary() const
{
    Json::Value record = LifetimeVG::toDictionary();
    // A model such as 7 is written as "local" and reads back as 0, so an out-of-range number does
    // not survive a round trip.
    record[CatalogueDocument::kEquipping] = m_EquippingModel == kCategory || m_EquippingModel == kGlobal
                                                ? kEquippingModelTexts[m_EquippingModel]
                                                : kEquippingModelTexts[kLocal];
    return record;
}

// Without this override the one inherited from LifetimeVG would answer, and the new object would
// have no equipping model.
std::shared_ptr<KestroEntity> EquippableVG::makeFromDictionary(const Json::Value& record) const
{
    return std::make_shared<EquippableVG>(record);
}

// The three ids share one type, so swapped arguments still compile; the order is linked good,
// previous level, next level.
UpgradeVG::UpgradeVG(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType,
                     std::optional<std::string> linkedGood, std::optional<std::string> previousUpgrade,
                     std::optional<std::string> nextUpgrade)
    : LifetimeVG(std::move(name), std::move(description), std::move(itemId), std::move(purchaseType)),
      m_GoodItemId(std::move(linkedGood)), m_PrevGoodItemId(std::move(previousUpgrade)), m_NextGoodItemId(std::move(nextUpgrade))
{
}

UpgradeVG::UpgradeVG(const Json::Value& record)
    : LifetimeVG(record), m_GoodItemId(KestroValues::TextOfJson(record[CatalogueDocument::kGoodItemId])),
      m_PrevGoodItemId(KestroValues::TextOfJson(record[CatalogueDocument::kPrevItemId])),
      m_NextGoodItemId(KestroValues::TextOfJson(record[CatalogueDocument::kNextItemId]))
{
}

Json::Value UpgradeVG::toDictionary() const
{
    Json::Value record = LifetimeVG::toDictionary();
    if (m_GoodItemId)
        record[CatalogueDocument::kGoodItemId] = *m_GoodItemId;
    // Unlike the linked good, a missing neighbour is written as an empty text. A first level
    // followed by "sword_2" gets an empty previous id and "sword_2" as next, so readers of these
    // links must treat none and empty alike.
    record[CatalogueDocument::kPrevItemId] = m_PrevGoodItemId.value_or(std::string());
    record[CatalogueDocument::kNextItemId] = m_NextGoodItemId.value_or(std::string());
    return record;
}

std::shared_ptr<KestroEntity> UpgradeVG::makeFromDictionary(const Json::Value& record) const
{
    return std::make_shared<UpgradeVG>(record);
}
