// The rules of currencies, purchasable items and the purchase with another item.

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseWithVirtualItem.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreEventHandling.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInfo.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualItems.h"
#include "Platform/Foundation/Exception.h"

#include <memory>

namespace
{
const char kPurchaseWithVirtualItemTag[] = "KESTRO PurchaseWithVirtualItem";

VirtualCurrencyStorage& CurrencyStorage()
{
    return StorageManager::getInstance().virtualCurrencyStorage();
}
} // namespace

void VirtualItem::save(bool saveToDB)
{
    // shared_from_this needs the item to be owned by a shared_ptr already; on a stack object it
    // raises std::bad_weak_ptr.
    StoreInfo::getInstance().save(std::static_pointer_cast<VirtualItem>(shared_from_this()), saveToDB);
}

int32_t VirtualCurrency::giveAmountWithEvent(int32_t amount, bool notify)
{
    return CurrencyStorage().addAmountToItemWithEvent(amount, itemId(), notify);
}

int32_t VirtualCurrency::takeAmountWithEvent(int32_t amount, bool notify)
{
    return CurrencyStorage().removeAmountFromItemWithEvent(amount, itemId(), notify);
}

int32_t VirtualCurrency::resetBalanceWithEvent(int32_t balance, bool notify)
{
    return CurrencyStorage().setBalanceToItemWithEvent(balance, itemId(), notify);
}

void PurchasableVirtualItem::buyWithPayload(const std::string& payload)
{
    // A refused purchase ends silently: no exception, and the purchase type is not called. An item
    // without a purchase type ends the same way.
    if (!canBuy())
        return;
    if (m_PurchaseType)
        m_PurchaseType->buyWithPayload(payload);
}

void PurchaseWithVirtualItem::buyWithPayload(const std::string& payload)
{
    PurchasableVirtualItem* item = associatedItem();
    if (item == nullptr)
        throw Foundation::Exception(Foundation::kInternalInconsistencyException,
                                    "A purchase type without an item cannot buy.");
    KestroUtils::LogDebugWithMessage(kPurchaseWithVirtualItemTag, "Trying to buy a " + item->name() +
                                                                      " with " + std::to_string(m_Amount) +
                                                                      " pieces of " + m_TargetItemId + ".");
    // Posted before the price is looked up, so a start need not be followed by a purchase event:
    // an unknown price item ends the call with a log entry, and too low a balance raises.
    StoreEventHandling::postItemPurchaseStarted(item->itemId());
    std::shared_ptr<VirtualItem> price;
    try
    {
        price = StoreInfo::getInstance().virtualItemWithId(m_TargetItemId);
    }
    catch (const VirtualItemNotFoundException&)
    {
        KestroUtils::LogErrorWithMessage(kPurchaseWithVirtualItemTag, "Target virtual item doesn't exist !");
        return;
    }
    VirtualItemStorage* storage = StorageManager::getInstance().virtualItemStorage(price.get());
    if (storage == nullptr)
        throw Foundation::Exception(Foundation::kInternalInconsistencyException,
                                    "The price item " + m_TargetItemId + " has no storage.");
    // This test has to come before the removal, which stops at 0 instead of failing. With a
    // balance of 30 and a price of 50, the removal alone would store 0 and the item would still be
    // given. A balance equal to the price is enough.
    if (storage->balanceForItem(price->itemId()) < m_Amount)
        throw InsufficientFundsException(m_TargetItemId);
    // The price goes first: if the storage does not take the new balance, the exception leaves
    // before anything is given. The purchase event comes last, once both steps have returned.
    storage->removeAmountFromItem(m_Amount, price->itemId());
    item->giveAmount(1);
    StoreEventHandling::postItemPurchasedWithPayload(item->itemId(), payload);
}
