/*
 * Stores the price item's id and amount, taken as given, unchecked.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseWithVirtualItem.h"

PurchaseWithVirtualItem::PurchaseWithVirtualItem(std::string targetItemId, int32_t amount)
    : m_TargetItemId(std::move(targetItemId)), m_Amount(amount)
{
}
