#pragma once
// The navigation manager's tests: the classes registered, the manager made for a scope, and
// NavMeshData assets of writer tiles with the bake parameters of the crowd's world.

#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/NavMeshData.h"

namespace NavigationSceneTest
{
// Registers the navigation classes once per process.
void EnsureClasses();

// The manager (and its hooks) for its lifetime.
class ManagerScope
{
public:
    ManagerScope();
    ~ManagerScope();
    ManagerScope(const ManagerScope&) = delete;
    ManagerScope& operator=(const ManagerScope&) = delete;
};

// An asset of tile size 10, walkable height 2, radius 0.5, climb 0.4 and cell size 0.17;
// destroyed as the engine does (its PrepareForDestroy runs).
class AssetHolder
{
public:
    AssetHolder();
    ~AssetHolder();
    AssetHolder(const AssetHolder&) = delete;
    AssetHolder& operator=(const AssetHolder&) = delete;

    // n x n squares over cell (x, y).
    void AddGridTile(int x, int y, int n, float height = 0.0f);
    // The stored header of tile i, in place.
    NavTileHeader& Header(size_t i);

    NavMeshData* operator->() const { return m_Data; }
    NavMeshData& operator*() const { return *m_Data; }

private:
    NavMeshData* m_Data;
};
} // namespace NavigationSceneTest
