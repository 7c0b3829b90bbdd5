/*
 * Builds catalogue items from texts or from JSON records and writes them back. A purchasable item
 * reads its purchase type from a nested object of its record, takes sole ownership of it and gives
 * it a pointer back to itself; toDictionary writes the same nested object, so a purchase with a
 * virtual item survives a save and a load.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualItems.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/CatalogueDocument.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseWithVirtualItem.h"

#include <json/value.h>

#include <typeinfo>

namespace
{
const char kPurchasableTag[] = "KESTRO PurchasableVirtualItem";

// Reading through const references makes a missing key give a JSON null instead of adding the key,
// so an absent object or type falls through to the log and the null result.
std::unique_ptr<PurchaseType> PurchaseTypeOfRecord(const Json::Value& record)
{
    const Json::Value& purchasable = record[CatalogueDocument::kPurchasableItem];
    if (purchasable.isObject())
    {
        const Json::Value& type = purchasable[CatalogueDocument::kPurchaseType];
        if (type.isString() && type.asString() == CatalogueDocument::kPurchaseTypeVirtualItem)
            return std::make_unique<PurchaseWithVirtualItem>(
                KestroValues::TextOfJson(purchasable[CatalogueDocument::kPviItemId]).value_or(std::string()),
                KestroValues::IntValueOfJson(purchasable[CatalogueDocument::kPviAmount]));
    }
    KestroUtils::LogErrorWithMessage(kPurchasableTag, "Purchase type not recognized !");
    return nullptr;
}
} // namespace

VirtualItem::VirtualItem(std::string name, std::string description, std::string itemId)
    : KestroEntity(std::move(name), std::move(description), std::move(itemId))
{
}

VirtualItem::VirtualItem(const Json::Value& record) : KestroEntity(record)
{
}

VirtualCurrency::VirtualCurrency(std::string name, std::string description, std::string itemId)
    : VirtualItem(std::move(name), std::move(description), std::move(itemId))
{
}

VirtualCurrency::VirtualCurrency(const Json::Value& record) : VirtualItem(record)
{
}

std::shared_ptr<KestroEntity> VirtualCurrency::makeFromDictionary(const Json::Value& record) const
{
    // The object this is called on serves only to choose the class; none of its own state goes
    // into the new item.
    return std::make_shared<VirtualCurrency>(record);
}

PurchasableVirtualItem::PurchasableVirtualItem(std::string name, std::string description, std::string itemId,
                                               std::unique_ptr<PurchaseType> purchaseType)
    : VirtualItem(std::move(name), std::move(description), std::move(itemId))
{
    setPurchaseType(std::move(purchaseType));
}

PurchasableVirtualItem::PurchasableVirtualItem(const Json::Value& record) : VirtualItem(record)
{
    setPurchaseType(PurchaseTypeOfRecord(record));
}

PurchasableVirtualItem::~PurchasableVirtualItem() = default;

void PurchasableVirtualItem::setPurchaseType(std::unique_ptr<PurchaseType> purchaseType)
{
    // Any earlier purchase type is destroyed here, and null is accepted and leaves the item
    // without one. Both constructors come through here while the derived part does not exist yet,
    // so setAssociatedItem must not call the item's abstract methods.
    m_PurchaseType = std::move(purchaseType);
    if (m_PurchaseType)
        m_PurchaseType->setAssociatedItem(this);
}

Json::Value PurchasableVirtualItem::toDictionary() const
{
    Json::Value record = VirtualItem::toDictionary();
    Json::Value purchasable(Json::objectValue);
    const PurchaseType* purchase = m_PurchaseType.get();
    // The null test comes first because typeid of a dereferenced null pointer throws. The match is
    // exact: a class derived from PurchaseWithVirtualItem would be written as an empty object.
    if (purchase != nullptr && typeid(*purchase) == typeid(PurchaseWithVirtualItem))
    {
        const auto& withItem = static_cast<const PurchaseWithVirtualItem&>(*purchase);
        purchasable[CatalogueDocument::kPurchaseType] = CatalogueDocument::kPurchaseTypeVirtualItem;
        purchasable[CatalogueDocument::kPviItemId] = withItem.targetItemId();
        purchasable[CatalogueDocument::kPviAmount] = Json::Int(withItem.amount());
    }
    // Written even when empty; reading that back finds no type, logs the error and again gives an
    // item without one.
    record[CatalogueDocument::kPurchasableItem] = purchasable;
    return record;
}
