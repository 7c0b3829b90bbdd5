/*
 * Does the balance arithmetic shared by the item storages on top of a key-value storage of texts.
 * A change reads the current balance, computes the new one, writes it and only then posts, with
 * the key and the event supplied by the subclass. No balance is held in the object, so the stored
 * text is the single source. Read and write failures become exceptions in the three entry helpers,
 * which subclasses use as well.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualItemStorage.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/data/KeyValueStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Platform/Foundation/Exception.h"

VirtualItemStorage::VirtualItemStorage(std::string tag) : m_Tag(std::move(tag))
{
}

VirtualItemStorage::~VirtualItemStorage() = default;

void VirtualItemStorage::logDebug(const std::string& message) const
{
    KestroUtils::LogDebugWithMessage(m_Tag, message);
}

std::optional<std::string> VirtualItemStorage::readEntry(const std::string& key) const
{
    KeyValRead read = KeyValueStorage::getValueForKey(key);
    // Tested before the value, so that a failed read is not taken for an absent entry, which would
    // count as balance 0.
    if (read.m_Failed)
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, "The store could not read " + key + ".");
    if (read.m_Value && read.m_Value->empty())
        read.m_Value.reset();
    // g++ 12 reads the moved optional's string length on the empty path as well; an empty
    // optional moves without touching its string.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    // A member of a local object is not moved implicitly on return; without std::move the text
    // would be copied.
    return std::move(read.m_Value);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

void VirtualItemStorage::writeEntry(const std::string& key, const std::string& value) const
{
    // The storage takes the value first and the key second, the reverse of this method.
    if (!KeyValueStorage::setValueForKey(value, key))
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, "The store did not take " + key + ".");
}

void VirtualItemStorage::deleteEntry(const std::string& key) const
{
    if (!KeyValueStorage::deleteValueForKey(key))
        throw Foundation::Exception(Foundation::kInternalInconsistencyException, "The store could not delete " + key + ".");
}

int32_t VirtualItemStorage::balanceForItem(const std::string& itemId) const
{
    logDebug("trying to fetch balance for virtual item with itemId: " + itemId);
    const std::optional<std::string> text = readEntry(keyBalance(itemId));
    if (!text)
        return 0;
    const int32_t balance = KestroValues::IntValueOfText(*text);
    logDebug("the balance for " + itemId + " is: " + std::to_string(balance));
    return balance;
}

int32_t VirtualItemStorage::addAmountToItemWithEvent(int32_t amount, const std::string& itemId, bool notify)
{
    logDebug("adding " + std::to_string(amount) + " " + itemId);
    // Near the limit the sum stops: 2147483640 plus 10 gives 2147483647. There is no floor at 0
    // here, so adding -5 to 3 stores -2.
    const int32_t balance = KestroValues::SaturatingAdd(balanceForItem(itemId), amount);
    writeEntry(keyBalance(itemId), std::to_string(balance));
    if (notify)
        postBalanceChangeToItemWithBalanceAndAmountAdded(itemId, balance, amount);
    return balance;
}

int32_t VirtualItemStorage::removeAmountFromItemWithEvent(int32_t amount, const std::string& itemId, bool notify)
{
    logDebug("removing " + std::to_string(amount) + " " + itemId);
    int32_t balance = KestroValues::SaturatingSubtract(balanceForItem(itemId), amount);
    // Subtracting from 0 with saturation avoids the overflow that negating the lowest int32 would
    // cause.
    int32_t amountAdded = KestroValues::SaturatingSubtract(0, amount);
    // Removing 3 from 5 stores 2 and posts -3; removing 5 from 3 gives -2, so 0 is stored and 0
    // posted as the amount.
    if (balance < 0)
    {
        balance = 0;
        amountAdded = 0;
    }
    writeEntry(keyBalance(itemId), std::to_string(balance));
    if (notify)
        postBalanceChangeToItemWithBalanceAndAmountAdded(itemId, balance, amountAdded);
    return balance;
}

int32_t VirtualItemStorage::setBalanceToItemWithEvent(int32_t balance, const std::string& itemId, bool notify)
{
    logDebug("setting balance " + std::to_string(balance) + " to " + itemId);
    // An absent entry reads as 0, so setting 0 on an item without one creates no entry.
    if (balanceForItem(itemId) == balance)
        return balance;
    writeEntry(keyBalance(itemId), std::to_string(balance));
    if (notify)
        postBalanceChangeToItemWithBalanceAndAmountAdded(itemId, balance, 0);
    return balance;
}
