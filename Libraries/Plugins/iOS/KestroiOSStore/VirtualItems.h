#pragma once
// Items of the catalogue that balances are kept for: VirtualItem (abstract; its id is the entity
// id), VirtualCurrency, and PurchasableVirtualItem (abstract), the base of every good, which owns
// the purchase type it is bought with. Items hold definitions only; balances live in the storages.

#include "Libraries/Plugins/iOS/KestroiOSStore/KestroEntity.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseType.h"

#include <memory>
#include <string>

class VirtualItem : public KestroEntity
{
public:
    const std::string& itemId() const { return ID(); }

protected:
    VirtualItem(std::string name, std::string description, std::string itemId);
    explicit VirtualItem(const Json::Value& record);
};

class VirtualCurrency : public VirtualItem
{
public:
    VirtualCurrency(std::string name, std::string description, std::string itemId);
    explicit VirtualCurrency(const Json::Value& record);

private:
    std::shared_ptr<KestroEntity> makeFromDictionary(const Json::Value& record) const override;
};

class PurchasableVirtualItem : public VirtualItem
{
public:
    ~PurchasableVirtualItem() override;

    // Null when the item has none.
    PurchaseType* purchaseType() const { return m_PurchaseType.get(); }
    // Takes the purchase type and points it back to this item.
    void setPurchaseType(std::unique_ptr<PurchaseType> purchaseType);

    // Adds "purchasableItem": "purchaseType" "virtualItem", "pvi_itemId" and "pvi_amount" for a
    // purchase with a virtual item, an empty object otherwise.
    Json::Value toDictionary() const override;

protected:
    PurchasableVirtualItem(std::string name, std::string description, std::string itemId, std::unique_ptr<PurchaseType> purchaseType);
    // "purchasableItem" of purchase type "virtualItem" gives a PurchaseWithVirtualItem; any other,
    // or none, logs "Purchase type not recognized !" and leaves the item without one.
    explicit PurchasableVirtualItem(const Json::Value& record);

private:
    std::unique_ptr<PurchaseType> m_PurchaseType;
};
