#pragma once
// The navigation manager's tests: the classes registered, the manager made for a scope,
// NavMeshData assets of writer tiles with the bake parameters of the crowd's world, and a scene of
// game objects with navigation components over a loaded mesh.

#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <vector>

class GameObject;
class NavMeshManager;

namespace NavigationSceneTest
{
// Registers the navigation classes once per process.
void EnsureClasses();
// Every engine class and the message table, once per process (nothing when the message table is
// there already): what game objects with navigation components need.
void EnsureSceneClasses();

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

// The manager with an asset of tilesX x tilesZ tiles of n x n squares (loaded unless asked not
// to), and game objects that go before the asset and the manager do.
class NavigationScene
{
public:
    explicit NavigationScene(int tilesX = 3, int tilesZ = 3, int n = 4, bool load = true);
    ~NavigationScene();
    NavigationScene(const NavigationScene&) = delete;
    NavigationScene& operator=(const NavigationScene&) = delete;

    NavMeshManager& Manager() const;
    AssetHolder& Asset() { return m_Asset; }
    // LoadData of the asset; its surfaceId.
    int Load();
    // An active game object at the position with a Transform and the named components.
    GameObject& Add(const char* name, const Vector3f& position, const char* component, const char* second = nullptr);
    // Destroys one of the scene's objects now.
    void Destroy(GameObject& gameObject);
    // Both entries with the given delta time.
    void Frame(float deltaTime);

private:
    ManagerScope m_Scope;
    AssetHolder m_Asset;
    std::vector<GameObject*> m_Objects;
};
} // namespace NavigationSceneTest
