#pragma once
// How a good is bought. Owned by its item, which it points back to (associatedItem). Abstract.

#include <string>

class PurchasableVirtualItem;

class PurchaseType
{
public:
    virtual ~PurchaseType();
    PurchaseType(const PurchaseType&) = delete;
    PurchaseType& operator=(const PurchaseType&) = delete;

    // The item bought this way; null until an item takes this purchase type.
    PurchasableVirtualItem* associatedItem() const { return m_AssociatedItem; }
    void setAssociatedItem(PurchasableVirtualItem* item) { m_AssociatedItem = item; }

    // Takes the price and gives the associated item.
    virtual void buyWithPayload(const std::string& payload) = 0;

protected:
    PurchaseType();

private:
    PurchasableVirtualItem* m_AssociatedItem = nullptr;
};
