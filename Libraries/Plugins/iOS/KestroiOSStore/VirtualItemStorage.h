#pragma once
// Balances of items kept as decimal texts in the key-value storage, read anew on every call. The
// base holds the arithmetic; a subclass forms the key and posts the change. Abstract.
//
// A balance reads as the text's leading optional sign and digits, clamped to the int32 range;
// additions and removals saturate at the int32 limits. A write the storage did not take, or a
// read that failed (not an absent entry), raises Foundation::Exception: nothing is posted and no
// balance is made up from a value that was never stored.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class VirtualItemStorage
{
public:
    virtual ~VirtualItemStorage();
    VirtualItemStorage(const VirtualItemStorage&) = delete;
    VirtualItemStorage& operator=(const VirtualItemStorage&) = delete;

    const std::string& tag() const { return m_Tag; }

    int32_t balanceForItem(const std::string& itemId) const;
    int32_t addAmountToItemWithEvent(int32_t amount, const std::string& itemId, bool notify);
    // Never below 0; a removal that reaches below posts amount added 0.
    int32_t removeAmountFromItemWithEvent(int32_t amount, const std::string& itemId, bool notify);
    // Setting the current balance again stores and posts nothing. Gives the given balance.
    int32_t setBalanceToItemWithEvent(int32_t balance, const std::string& itemId, bool notify);
    int32_t addAmountToItem(int32_t amount, const std::string& itemId) { return addAmountToItemWithEvent(amount, itemId, true); }
    int32_t removeAmountFromItem(int32_t amount, const std::string& itemId) { return removeAmountFromItemWithEvent(amount, itemId, true); }
    int32_t setBalanceToItem(int32_t balance, const std::string& itemId) { return setBalanceToItemWithEvent(balance, itemId, true); }

    virtual std::string keyBalance(const std::string& itemId) const = 0;
    virtual void postBalanceChangeToItemWithBalanceAndAmountAdded(const std::string& itemId, int32_t balance, int32_t amountAdded) = 0;

protected:
    explicit VirtualItemStorage(std::string tag);

    void logDebug(const std::string& message) const;
    // The entry's text, none when absent or empty; raises when the read failed.
    std::optional<std::string> readEntry(const std::string& key) const;
    // Raise when the storage did not take the change.
    void writeEntry(const std::string& key, const std::string& value) const;
    void deleteEntry(const std::string& key) const;

private:
    std::string m_Tag;
};
