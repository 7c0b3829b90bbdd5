#pragma once
// The shared holder of the two native storages, made on first use and kept for the process.

#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCurrencyStorage.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoodStorage.h"

class VirtualItem;

class StorageManager
{
public:
    static StorageManager& getInstance();

    VirtualCurrencyStorage& virtualCurrencyStorage() { return m_VirtualCurrencyStorage; }
    VirtualGoodStorage& virtualGoodStorage() { return m_VirtualGoodStorage; }
    // The good storage for a good, the currency storage for a currency, null otherwise.
    VirtualItemStorage* virtualItemStorage(const VirtualItem* item);

private:
    StorageManager() = default;

    VirtualGoodStorage m_VirtualGoodStorage;
    VirtualCurrencyStorage m_VirtualCurrencyStorage;
};
