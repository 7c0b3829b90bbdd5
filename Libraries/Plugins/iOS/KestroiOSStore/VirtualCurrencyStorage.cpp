#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCurrencyStorage.h"

#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"

VirtualCurrencyStorage::VirtualCurrencyStorage() : VirtualItemStorage("KESTRO VirtualCurrencyStorage")
{
}

std::string VirtualCurrencyStorage::keyCurrencyBalance(const std::string& itemId)
{
    return "currency." + itemId + ".balance";
}

std::string VirtualCurrencyStorage::keyBalance(const std::string& itemId) const
{
    return keyCurrencyBalance(itemId);
}

void VirtualCurrencyStorage::postBalanceChangeToItemWithBalanceAndAmountAdded(const std::string& itemId, int32_t balance, int32_t amountAdded)
{
    StoreEventHandling::postChangedBalanceForCurrencyWithAmount(balance, itemId, amountAdded);
}
