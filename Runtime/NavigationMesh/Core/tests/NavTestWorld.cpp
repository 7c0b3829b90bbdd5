#include "Runtime/NavigationMesh/Core/tests/NavTestWorld.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"

#include <cassert>

namespace
{
bool KeepCell(NavGridShape shape, int i, int j)
{
    switch (shape)
    {
    case NavGridShape::Full:
        return true;
    case NavGridShape::LCorridor:
        return j < 2 || i >= 8;
    case NavGridShape::Pocket:
        return !((j == 6 && i >= 6) || (i == 6 && j >= 6));
    }
    return true;
}
} // namespace

NavTestWorld::NavTestWorld(int maxNodes)
{
    for (int& index : m_PolyOfCell)
        index = -1;
    const NavStatus status = m_Query.init(&m_Mesh.mesh(), maxNodes);
    assert(NavStatusSucceed(status));
    (void)status;
}

NavTestWorld::~NavTestWorld() = default;

void NavTestWorld::addQuadGrid(NavGridShape shape, bool costlyEastHalf)
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
        {
            if (!KeepCell(shape, i, j))
                continue;
            const float xa = float(i), xb = float(i + 1), za = float(j), zb = float(j + 1);
            m_PolyOfCell[j * 10 + i] =
                writer.addPolygon({{xa, 0, za}, {xa, 0, zb}, {xb, 0, zb}, {xb, 0, za}}, costlyEastHalf && i >= 5 ? 1 : 0);
        }
    writer.setBVTree(true, 64.0f);
    m_GridBase = m_Mesh.add(writer.write());
    assert(m_GridBase != 0);
}

NavPolyRef NavTestWorld::cell(int i, int j) const
{
    if (i < 0 || i >= 10 || j < 0 || j >= 10 || m_PolyOfCell[j * 10 + i] < 0)
        return 0;
    return m_GridBase | NavPolyRef(m_PolyOfCell[j * 10 + i]);
}

std::array<NavPolyRef, 2> NavTestWorld::addHalfCoveredBorder()
{
    NavMeshTileWriter a(0, 0, 10.0f);
    a.addPolygon({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}});
    NavMeshTileWriter b(1, 0, 10.0f);
    b.addPolygon({{10, 0, 0}, {10, 0, 5}, {20, 0, 5}, {20, 0, 0}});
    const NavPolyRef ra = m_Mesh.add(a.write());
    const NavPolyRef rb = m_Mesh.add(b.write());
    assert(ra != 0 && rb != 0);
    return {ra, rb};
}

std::array<NavPolyRef, 4> NavTestWorld::addRampOverFloor()
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    writer.addPolygon({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}});
    writer.addPolygon({{2, 0, 0}, {2, 0, 2}, {6, 0, 2}, {6, 0, 0}});
    writer.addPolygon({{0, 0, 2}, {0, 1, 4}, {2, 1, 4}, {2, 0, 2}});
    writer.addPolygon({{2, 0, 2}, {2, 1, 4}, {6, 1, 4}, {6, 1, 1}});
    const NavPolyRef base = m_Mesh.add(writer.write());
    assert(base != 0);
    return {base, base | 1u, base | 2u, base | 3u};
}

std::array<NavPolyRef, 5> NavTestWorld::addBypass()
{
    NavMeshTileWriter writer(0, 0, 10.0f);
    writer.addPolygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
    writer.addPolygon({{1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}});
    writer.addPolygon({{2, 0, 0}, {2, 0, 1}, {3, 0, 1}, {3, 0, 0}});
    writer.addPolygon({{0, 0, 1}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}});
    writer.addPolygon({{1, 0, 1}, {1, 0, 2}, {3, 0, 2}, {3, 0, 1}, {2, 0, 1}});
    const NavPolyRef base = m_Mesh.add(writer.write());
    assert(base != 0);
    return {base, base | 1u, base | 2u, base | 3u, base | 4u};
}

NavPolyRef NavTestWorld::addConnection(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                       bool bidirectional, float radius, float costModifier)
{
    OffMeshConnectionParams params;
    for (int k = 0; k < 3; ++k)
    {
        params.startPos[k] = a[size_t(k)];
        params.endPos[k] = b[size_t(k)];
    }
    params.radius = radius;
    params.costModifier = costModifier;
    params.flags = bidirectional ? kNavOffMeshBidirectional : 0;
    params.polyFlags = 1;
    return m_Mesh.mesh().addOffMeshConnection(params);
}
