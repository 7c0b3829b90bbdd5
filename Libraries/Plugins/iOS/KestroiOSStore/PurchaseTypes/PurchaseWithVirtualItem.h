#pragma once
// Bought with another item of the catalogue: amount units of targetItemId (the price item) for one
// unit of the item. Buying posts "ItemPurchaseProcessStarted" before the price item is looked up;
// too little of it raises InsufficientFundsException with nothing changed.

#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseType.h"

#include <cstdint>
#include <string>
#include <utility>

class PurchaseWithVirtualItem : public PurchaseType
{
public:
    PurchaseWithVirtualItem(std::string targetItemId, int32_t amount);

    const std::string& targetItemId() const { return m_TargetItemId; }
    void setTargetItemId(std::string itemId) { m_TargetItemId = std::move(itemId); }
    int32_t amount() const { return m_Amount; }
    void setAmount(int32_t amount) { m_Amount = amount; }

    void buyWithPayload(const std::string& payload) override;

private:
    std::string m_TargetItemId;
    int32_t m_Amount;
};
