/*
 * Builds small flat navigation meshes and runs a crowd on them. The allocation hooks are installed
 * before the mesh is made, and grids are written as tile blobs that are copied into memory the
 * mesh takes over. Once tiles and connections are in, start() binds the crowd to the mesh and the
 * height query, and agents can then be added. On destruction the crowd goes first, then the mesh
 * it refers to, and the hooks last, because freeing the mesh still needs them.
 */
#include "Runtime/NavigationMesh/tests/CrowdTestWorld.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace
{
// Returns null when memory runs out, which callers such as addTile test for. Allocate, Reallocate
// and Free have to agree on the label kMemAI.
void* Allocate(size_t size)
{
    return MallocWithLabel(size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
void Free(void* block)
{
    if (block != nullptr)
        FreeWithLabel(block, kMemAI);
}
void* Reallocate(void* block, size_t size)
{
    return ReallocWithLabel(block, size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

NavMeshParams WorldParams()
{
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.17f;
    return params;
}
} // namespace

namespace
{
int s_HookScopes = 0; // nested worlds share the hooks
}

CrowdHooksScope::CrowdHooksScope()
{
    // The count is read before it is raised: the first scope sees 0 and installs the hooks, a
    // second sees 1 and leaves them alone.
    if (s_HookScopes++ > 0)
        return;
    NavMeshAllocHooks hooks;
    hooks.allocate = &Allocate;
    hooks.free = &Free;
    hooks.tempAllocate = &Allocate;
    hooks.tempFree = &Free;
    hooks.reallocate = &Reallocate;
    SetNavMeshAllocHooks(hooks);
}

CrowdHooksScope::~CrowdHooksScope()
{
    // Only the last scope clears the hooks. Clearing them earlier would take them from a world
    // that is still alive.
    if (--s_HookScopes == 0)
        ClearNavMeshAllocHooks();
}

void CrowdAddGrid(NavMeshTileWriter& writer, int x, int y, int n, float y0, bool (*skip)(int, int))
{
    const float tileSize = 10.0f;
    const float step = tileSize / float(n);
    const float ox = float(x) * tileSize;
    const float oz = float(y) * tileSize;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            if (skip != nullptr && skip(i, j))
                continue;
            // The last edge is taken from the tile size, not from step * n, which may round
            // differently, as with n = 3. It then equals the first edge of the next tile exactly.
            const float xa = ox + step * float(i), xb = (i + 1 == n) ? ox + tileSize : ox + step * float(i + 1);
            const float za = oz + step * float(j), zb = (j + 1 == n) ? oz + tileSize : oz + step * float(j + 1);
            writer.addPolygon({{xa, y0, za}, {xa, y0, zb}, {xb, y0, zb}, {xb, y0, za}});
        }
}

// m_Hooks is declared ahead of m_Mesh and so is constructed first; the mesh allocation here
// depends on that order.
CrowdTestWorld::CrowdTestWorld() : m_Mesh(dtAllocNavMesh()), m_Crowd(std::make_unique<CrowdManager>())
{
    assert(m_Mesh != nullptr);
    m_Mesh->init(WorldParams());
    // What the manager sets from the parameters: 1.05 x climb, the cell size.
    m_Heights.setParameters(0.4f * 1.05f, 0.17f);
    m_Crowd->Init(4);
}

CrowdTestWorld::~CrowdTestWorld()
{
    m_Crowd.reset();
    dtFreeNavMesh(m_Mesh);
}

void CrowdTestWorld::addGrid(int tilesX, int tilesZ, int n, float y0)
{
    for (int z = 0; z < tilesZ; ++z)
        for (int x = 0; x < tilesX; ++x)
        {
            NavMeshTileWriter writer(x, z, 10.0f);
            CrowdAddGrid(writer, x, z, n, y0);
            writer.setBVTree(true, 64.0f);
            addTile(writer.write());
        }
}

NavPolyRef CrowdTestWorld::addTile(const std::vector<unsigned char>& blob)
{
    unsigned char* data = static_cast<unsigned char*>(navAlloc(blob.size()));
    if (data == nullptr)
        return 0;
    std::memcpy(data, blob.data(), blob.size());
    NavPolyRef ref = 0;
    // With kNavTileFreeData the mesh owns the block once the call succeeds and frees it with the
    // tile. After a failure it still belongs to this function.
    const NavStatus status = m_Mesh->addTile(data, int(blob.size()), kNavTileFreeData, 0, &ref);
    if (NavStatusFailed(status))
    {
        navFree(data);
        return 0;
    }
    return ref;
}

bool CrowdTestWorld::removeTile(int x, int y)
{
    const NavPolyRef ref = m_Mesh->getTileRefAt(0, x, y);
    // A reference of 0 means there is no tile at that place, which counts as a failed removal.
    return ref != 0 && !NavStatusFailed(m_Mesh->removeTile(ref, nullptr, nullptr));
}

NavPolyRef CrowdTestWorld::addConnection(const std::array<float, 3>& a, const std::array<float, 3>& b, float radius)
{
    OffMeshConnectionParams params;
    for (int k = 0; k < 3; ++k)
    {
        params.startPos[k] = a[size_t(k)];
        params.endPos[k] = b[size_t(k)];
    }
    params.radius = radius;
    params.flags = kNavOffMeshBidirectional;
    params.polyFlags = 1;
    return m_Mesh->addOffMeshConnection(params);
}

void CrowdTestWorld::start()
{
    m_Crowd->InitQueries(m_Mesh, &m_Heights, 10.0f * 0.5f, 4096);
}

int CrowdTestWorld::addAgent(const std::array<float, 3>& position, uint8_t updateFlags, float radius, uint8_t priority)
{
    CrowdAgentParams params;
    params.radius = radius;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.updateFlags = updateFlags;
    params.priority = priority;
    int index = -1;
    const bool added = m_Crowd->AddAgent(position.data(), params, &index);
    // Where asserts are compiled out, a failed add is not caught here and the caller gets the
    // index as AddAgent left it.
    assert(added);
    (void)added;
    return index;
}
