#pragma once
// Small navigation worlds for the query, corridor, queue and crowd tests: the counting allocator,
// a mesh of the test parameters (tile size 10) and a query over it, filled by one of the builders:
// a 10 x 10 grid of unit quads in tile (0, 0) with optional holes, two tiles whose shared border
// is half covered, a ramp over a floor; off-mesh connections on top.

#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/QueryFilter.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <array>
#include <vector>

enum class NavGridShape
{
    Full,
    // Row z 0-2 and column x 8-10: the inner corner is at (8, 2).
    LCorridor,
    // Cells x 7-9, z 7-9 walled off by removing row z 6-7 and column x 6-7 from x, z >= 6.
    Pocket,
};

class NavTestWorld
{
public:
    explicit NavTestWorld(int maxNodes = 2048);
    ~NavTestWorld();
    NavTestWorld(const NavTestWorld&) = delete;
    NavTestWorld& operator=(const NavTestWorld&) = delete;

    // Cells with x >= 5 get area 1 (flags 2) when costlyEastHalf, else area 0 (flags 1).
    void addQuadGrid(NavGridShape shape, bool costlyEastHalf = false);
    // The quad of cell (i, j), 0 for a hole.
    NavPolyRef cell(int i, int j) const;
    // Tile (0, 0): one quad 0-10 x 0-10; tile (1, 0): one quad 10-20 x 0-5. Returns their refs.
    std::array<NavPolyRef, 2> addHalfCoveredBorder();
    // Floor s (0-2 x 0-2) east to floor f (2-6 x 0-2); ramp r1 north of s rising to y 1; r2 east of
    // r1, over part of f without a link to it. Returns s, f, r1, r2.
    std::array<NavPolyRef, 4> addRampOverFloor();
    // A row p0, x, p3 of unit squares (0-3 x 0-1) and a bypass over it: p1 north of p0 and p2
    // along the north of x and p3. Returns p0, x, p3, p1, p2.
    std::array<NavPolyRef, 5> addBypass();
    NavPolyRef addConnection(const std::array<float, 3>& a, const std::array<float, 3>& b, bool bidirectional = true,
                             float radius = 0.5f, float costModifier = -1.0f);

    dtNavMesh& mesh() { return m_Mesh.mesh(); }
    dtNavMeshQuery& query() { return m_Query; }
    dtQueryFilter& filter() { return m_Filter; }
    NavPolyRef addTile(const std::vector<unsigned char>& blob) { return m_Mesh.add(blob); }

private:
    NavCountingAllocator m_Allocator;
    NavMeshTestMesh m_Mesh;
    dtNavMeshQuery m_Query;
    dtQueryFilter m_Filter;
    NavPolyRef m_GridBase = 0;
    int m_PolyOfCell[100];
};
