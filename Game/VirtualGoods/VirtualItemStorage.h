#pragma once
// The script side's item storages: static facades over one lazily made instance per storage,
// always the iOS subclass, whose protected virtual slots forward to the native storages through
// the bridge. Nothing is kept here; a change made with notify set comes back later as a store
// event (delivered with the native messages), which updates the inventory cache. Result codes
// become the store exceptions (IOS_ErrorCodes). Main thread.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>

namespace KestroKit
{
struct VirtualItem;

// The base: four balance slots that do nothing and give 0.
struct VirtualItemStorage : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO VirtualItemStorage";

    int32_t _getBalance(VirtualItem*) { return 0; }
    int32_t _setBalance(VirtualItem*, int32_t, bool) { return 0; }
    int32_t _add(VirtualItem*, int32_t, bool) { return 0; }
    int32_t _remove(VirtualItem*, int32_t, bool) { return 0; }

    static void RegisterManagedClass();

protected:
    // The slots through the runtime class of `self`.
    static int32_t CallGetBalance(VirtualItemStorage* self, VirtualItem* item);
    static int32_t CallSetBalance(VirtualItemStorage* self, VirtualItem* item, int32_t balance, bool notify);
    static int32_t CallAdd(VirtualItemStorage* self, VirtualItem* item, int32_t amount, bool notify);
    static int32_t CallRemove(VirtualItemStorage* self, VirtualItem* item, int32_t amount, bool notify);
};
} // namespace KestroKit
