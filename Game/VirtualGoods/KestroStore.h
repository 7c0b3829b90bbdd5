#pragma once
// KestroStore: the store's start on the script side. It refuses a missing or placeholder secret
// (ExitGUIException, nothing registered), registers the game's catalogue once and reports the
// store initialised through the StoreEvents object, which fills the inventory cache and raises
// the initialised event before Initialize returns. Main thread.

#include "Platform/ManagedRuntime/ManagedObject.h"

namespace KestroKit
{
struct KestroStore : Managed::ObjectHeader
{
    static constexpr const char* TAG = "KESTRO KestroStore";

    static inline bool Initialized = false;

    // True when the store started, false when it had started before.
    static bool Initialize(Managed::ObjectHeader* storeAssets);
    static bool get_Initialized() { return Initialized; }

    static void RegisterManagedClass();
};
} // namespace KestroKit
