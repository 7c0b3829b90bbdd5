#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstring>

namespace
{
int s_Calls = 0;
int s_FailAt = 0;
int s_Live = 0;

bool ShouldFail()
{
    ++s_Calls;
    if (s_FailAt > 0 && --s_FailAt == 0)
        return true;
    return false;
}

void* CountingAllocate(size_t size)
{
    if (ShouldFail())
        return nullptr;
    void* block = MallocWithLabel(size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block != nullptr)
        ++s_Live;
    return block;
}

void CountingFree(void* block)
{
    if (block == nullptr)
        return;
    --s_Live;
    FreeWithLabel(block, kMemAI);
}

void* CountingReallocate(void* block, size_t size)
{
    if (ShouldFail())
        return nullptr;
    void* grown = ReallocWithLabel(block, size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (grown != nullptr && block == nullptr)
        ++s_Live;
    return grown;
}
} // namespace

NavCountingAllocator::NavCountingAllocator()
{
    s_Calls = 0;
    s_FailAt = 0;
    s_Live = 0;
    NavMeshAllocHooks hooks;
    hooks.allocate = &CountingAllocate;
    hooks.free = &CountingFree;
    hooks.tempAllocate = &CountingAllocate;
    hooks.tempFree = &CountingFree;
    hooks.reallocate = &CountingReallocate;
    SetNavMeshAllocHooks(hooks);
}

NavCountingAllocator::~NavCountingAllocator()
{
    ClearNavMeshAllocHooks();
}

void NavCountingAllocator::FailAt(int n)
{
    s_FailAt = n;
}

int NavCountingAllocator::Calls()
{
    return s_Calls;
}

int NavCountingAllocator::LiveBlocks()
{
    return s_Live;
}

void NavAddGrid(NavMeshTileWriter& writer, int x, int y, float tileSize, int n, float y0)
{
    const float step = tileSize / float(n);
    const float ox = float(x) * tileSize;
    const float oz = float(y) * tileSize;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const float xa = ox + step * float(i), xb = (i + 1 == n) ? ox + tileSize : ox + step * float(i + 1);
            const float za = oz + step * float(j), zb = (j + 1 == n) ? oz + tileSize : oz + step * float(j + 1);
            // Clockwise seen from above with x right and z up.
            writer.addPolygon({{xa, y0, za}, {xa, y0, zb}, {xb, y0, zb}, {xb, y0, za}});
        }
}

std::vector<unsigned char> NavGridTile(int x, int y, float tileSize, int n, bool bvTree, float y0)
{
    NavMeshTileWriter writer(x, y, tileSize);
    NavAddGrid(writer, x, y, tileSize, n, y0);
    writer.setBVTree(bvTree, 64.0f);
    return writer.write();
}

unsigned char* NavCopyToHookMemory(const std::vector<unsigned char>& blob)
{
    unsigned char* data = static_cast<unsigned char*>(navAlloc(blob.size() == 0 ? 1 : blob.size()));
    if (data != nullptr && !blob.empty())
        std::memcpy(data, blob.data(), blob.size());
    return data;
}

NavMeshParams NavTestParams()
{
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.17f;
    return params;
}

NavMeshTestMesh::NavMeshTestMesh() : m_Mesh(dtAllocNavMesh())
{
    assert(m_Mesh != nullptr);
    m_Mesh->init(NavTestParams());
}

NavMeshTestMesh::~NavMeshTestMesh()
{
    dtFreeNavMesh(m_Mesh);
}

NavPolyRef NavMeshTestMesh::add(const std::vector<unsigned char>& blob, int32_t surfaceId, NavStatus* status)
{
    unsigned char* data = NavCopyToHookMemory(blob);
    NavPolyRef ref = 0;
    const NavStatus s = m_Mesh->addTile(data, int(blob.size()), kNavTileFreeData, surfaceId, &ref);
    if (status != nullptr)
        *status = s;
    if (NavStatusFailed(s))
        navFree(data);
    return NavStatusFailed(s) ? 0 : ref;
}

std::vector<const NavLink*> NavLinksOf(const dtNavMesh& mesh, NavPolyRef ref)
{
    std::vector<const NavLink*> links;
    for (const NavLink* link = mesh.getFirstLink(ref); link != nullptr; link = mesh.getLink(link->next))
        links.push_back(link);
    return links;
}
