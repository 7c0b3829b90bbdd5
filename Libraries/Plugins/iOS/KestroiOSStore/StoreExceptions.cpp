/*
 * Builds the name and reason text of each store error and passes them to the Foundation::Exception
 * base. The texts carry the ids joined in as they are, for people to read.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"

InsufficientFundsException::InsufficientFundsException(const std::string& itemId)
    : Foundation::Exception("InsufficientFundsException",
                            "You tried to buy with itemId: " + itemId + " but you don't have enough money to buy it."),
      m_ItemId(itemId)
{
}

// Unlike InsufficientFundsException, this keeps no separate id; it is found in the reason only.
NotEnoughGoodsException::NotEnoughGoodsException(const std::string& itemId)
    : Foundation::Exception("NotEnoughGoodsException",
                            "You tried to equip virtual good with itemId: " + itemId + " but you don't have any of it.")
{
}

// For the field "itemId" and the value "sword" the reason ends in "itemId = sword".
VirtualItemNotFoundException::VirtualItemNotFoundException(const std::string& lookupField, const std::string& lookupValue)
    : Foundation::Exception("VirtualItemNotFoundException",
                            "Virtual item was not found when searching with " + lookupField + " = " + lookupValue)
{
}
