#pragma once
// cStoreCategory: a store page's category component, in its least form so far: its name (the
// key the store manager files it under) and the two operations the manager's population calls.
// MakeStoreItem is a virtual slot (resolved per runtime class); the cell template and the layout
// come with the store front.

#include "ScriptApi/EngineObjects.h"

#include <string>

namespace KestroKit
{
struct VirtualGood;
}

struct cStoreCategory : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_CategoryName = nullptr;

    Managed::StringObject* GetName() { return m_CategoryName; }
    std::string Name() const;
    // The runtime class's MakeStoreItem: one cell for the good.
    void MakeStoreItem(KestroKit::VirtualGood* good);
    void PositionStoreItems() {}

    static void RegisterManagedClass();

protected:
    // The base slot: no cell template yet.
    void MakeStoreItemSlot(KestroKit::VirtualGood*) {}
};
