#pragma once
// Balances of currencies (see VirtualItemStorage.h). Remove always notifies.

#include "Game/VirtualGoods/VirtualItemStorage.h"

namespace KestroKit
{
struct VirtualCurrencyStorage : VirtualItemStorage
{
    static constexpr const char* TAG = "KESTRO VirtualCurrencyStorage";
    static inline VirtualCurrencyStorage* _instance = nullptr;

    static int32_t GetBalance(VirtualItem* item);
    // The balance the native side reports.
    static int32_t SetBalance(VirtualItem* item, int32_t balance, bool notify = true);
    static int32_t Add(VirtualItem* item, int32_t amount, bool notify = true);
    // `notify` has no effect: the native side always posts the change.
    static int32_t Remove(VirtualItem* item, int32_t amount, bool notify = true);

    static void RegisterManagedClass();

private:
    static VirtualCurrencyStorage* instance();
};

// Each slot calls its vcStorage_ entry point.
struct VirtualCurrencyStorageIOS : VirtualCurrencyStorage
{
    int32_t _getBalance(VirtualItem* item);
    int32_t _setBalance(VirtualItem* item, int32_t balance, bool notify);
    int32_t _add(VirtualItem* item, int32_t amount, bool notify);
    int32_t _remove(VirtualItem* item, int32_t amount, bool notify);

    static void RegisterManagedClass();
};
} // namespace KestroKit
