#pragma once
// Navigation core test support: a counting allocator over kMemAI installed as the navigation
// hooks (it can fail the n-th allocation, and counts the blocks still live), tiles of the writer
// copied into hook memory, and a mesh fixture with tile size 10 and cell size 0.17.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"

#include <cstdint>
#include <vector>

// Installs the hooks for its lifetime.
class NavCountingAllocator
{
public:
    NavCountingAllocator();
    ~NavCountingAllocator();
    NavCountingAllocator(const NavCountingAllocator&) = delete;
    NavCountingAllocator& operator=(const NavCountingAllocator&) = delete;

    // The n-th allocation or reallocation from now (1 = the next one) fails; 0 never.
    static void FailAt(int n);
    static int Calls();
    static int LiveBlocks();
};

// n x n unit-free squares covering cell (x, y) exactly, at height y0.
std::vector<unsigned char> NavGridTile(int x, int y, float tileSize, int n, bool bvTree, float y0 = 0.0f);
// The same squares, as writer input.
void NavAddGrid(NavMeshTileWriter& writer, int x, int y, float tileSize, int n, float y0 = 0.0f);
// A copy in hook memory (16-aligned), for addTile; null when the allocation fails.
unsigned char* NavCopyToHookMemory(const std::vector<unsigned char>& blob);

NavMeshParams NavTestParams();

// The links of a polygon or connection, in list order.
std::vector<const NavLink*> NavLinksOf(const dtNavMesh& mesh, NavPolyRef ref);

// A mesh of the test parameters; tiles added through it are owned by the mesh.
class NavMeshTestMesh
{
public:
    NavMeshTestMesh();
    ~NavMeshTestMesh();
    dtNavMesh& mesh() { return *m_Mesh; }
    // addTile of a copy; the reference, 0 on failure (status out).
    NavPolyRef add(const std::vector<unsigned char>& blob, int32_t surfaceId = 0, NavStatus* status = nullptr);

private:
    dtNavMesh* m_Mesh;
};
