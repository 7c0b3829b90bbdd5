#pragma once
// Currency balances under "currency.<id>.balance"; changes post "ChangedCurrencyBalance".

#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualItemStorage.h"

class VirtualCurrencyStorage : public VirtualItemStorage
{
public:
    VirtualCurrencyStorage();

    static std::string keyCurrencyBalance(const std::string& itemId);

    std::string keyBalance(const std::string& itemId) const override;
    void postBalanceChangeToItemWithBalanceAndAmountAdded(const std::string& itemId, int32_t balance, int32_t amountAdded) override;
};
