/*
 * Hands out the process-wide pair of storages and picks between them by an item's runtime class.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"

#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"

StorageManager& StorageManager::getInstance()
{
    // made once under the language's lock, never destroyed
    static StorageManager* s_Instance = new StorageManager;
    return *s_Instance;
}

VirtualItemStorage* StorageManager::virtualItemStorage(const VirtualItem* item)
{
    // A null item fails both casts and so ends as null too.
    if (dynamic_cast<const VirtualGood*>(item) != nullptr)
        return &m_VirtualGoodStorage;
    if (dynamic_cast<const VirtualCurrency*>(item) != nullptr)
        return &m_VirtualCurrencyStorage;
    return nullptr;
}
