#pragma once
// Items of the catalogue that balances are kept for: VirtualItem (abstract; its id is the entity
// id), VirtualCurrency, and PurchasableVirtualItem (abstract), the base of every good, which owns
// the purchase type it is bought with. Items hold definitions only; balances live in the storages.
// The rules of each kind (give, take, reset, canBuy, buy) read and change the native storages and
// answer the new balance as the storage gives it. Abstract operations are pure virtual, so the
// platform's "You must override" error can never be raised here.

#include "Libraries/Plugins/iOS/KestroiOSStore/KestroEntity.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseType.h"

#include <cstdint>
#include <memory>
#include <string>

class VirtualItem : public KestroEntity
{
public:
    const std::string& itemId() const { return ID(); }

    virtual int32_t giveAmountWithEvent(int32_t amount, bool notify) = 0;
    virtual int32_t takeAmountWithEvent(int32_t amount, bool notify) = 0;
    virtual int32_t resetBalanceWithEvent(int32_t balance, bool notify) = 0;
    int32_t giveAmount(int32_t amount) { return giveAmountWithEvent(amount, true); }
    int32_t takeAmount(int32_t amount) { return takeAmountWithEvent(amount, true); }
    int32_t resetBalance(int32_t balance) { return resetBalanceWithEvent(balance, true); }

    // Puts this object in the registry in place of the item of its id, and stores the catalogue
    // when saveToDB is true. The item must be held by a std::shared_ptr.
    void save(bool saveToDB = true);

protected:
    VirtualItem(std::string name, std::string description, std::string itemId);
    explicit VirtualItem(const Json::Value& record);
};

class VirtualCurrency : public VirtualItem
{
public:
    VirtualCurrency(std::string name, std::string description, std::string itemId);
    explicit VirtualCurrency(const Json::Value& record);

    // The currency storage's add, remove and set.
    int32_t giveAmountWithEvent(int32_t amount, bool notify) override;
    int32_t takeAmountWithEvent(int32_t amount, bool notify) override;
    int32_t resetBalanceWithEvent(int32_t balance, bool notify) override;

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

    virtual bool canBuy() = 0;
    // Buys through the purchase type when canBuy says so; otherwise nothing happens.
    void buyWithPayload(const std::string& payload);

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
