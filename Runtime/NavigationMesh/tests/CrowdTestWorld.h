#pragma once
// The crowd tests' and benchmark's world: navigation hooks over kMemAI, a mesh of tile size 10
// (walkable radius 0.5, climb 0.4, cell size 0.17) made of writer tiles, the height query and a
// crowd over them with the manager's start-up values (4 agents, reference length 5, 4096 nodes).

#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"
#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/HeightMeshQuery.h"

#include <array>
#include <memory>
#include <vector>

class dtNavMesh;

// Installs the hooks for its lifetime; nested scopes share them. Main thread only.
class CrowdHooksScope
{
public:
    CrowdHooksScope();
    ~CrowdHooksScope();
    CrowdHooksScope(const CrowdHooksScope&) = delete;
    CrowdHooksScope& operator=(const CrowdHooksScope&) = delete;
};

// n x n squares over tile (x, y) at height y0; skip(i, j) leaves a cell out.
void CrowdAddGrid(NavMeshTileWriter& writer, int x, int y, int n, float y0 = 0.0f, bool (*skip)(int, int) = nullptr);

class CrowdTestWorld
{
public:
    CrowdTestWorld();
    ~CrowdTestWorld();
    CrowdTestWorld(const CrowdTestWorld&) = delete;
    CrowdTestWorld& operator=(const CrowdTestWorld&) = delete;

    // Tiles 0..tilesX-1 by 0..tilesZ-1 of n x n squares each.
    void addGrid(int tilesX, int tilesZ, int n, float y0 = 0.0f);
    // The tile's reference, 0 on failure.
    NavPolyRef addTile(const std::vector<unsigned char>& blob);
    bool removeTile(int x, int y);
    NavPolyRef addConnection(const std::array<float, 3>& a, const std::array<float, 3>& b, float radius = 0.5f);
    // Creates the crowd's queries; call after the tiles are in.
    void start();

    dtNavMesh& mesh() { return *m_Mesh; }
    CrowdManager& crowd() { return *m_Crowd; }
    HeightMeshQuery& heights() { return m_Heights; }

    // An agent with the given update flags; asserts that it could be added.
    int addAgent(const std::array<float, 3>& position, uint8_t updateFlags = kCrowdObstacleAvoidance | kCrowdAutoTraverseOffMesh,
                 float radius = 0.5f, uint8_t priority = 49);

private:
    CrowdHooksScope m_Hooks;
    dtNavMesh* m_Mesh = nullptr;
    HeightMeshQuery m_Heights;
    std::unique_ptr<CrowdManager> m_Crowd;
};
