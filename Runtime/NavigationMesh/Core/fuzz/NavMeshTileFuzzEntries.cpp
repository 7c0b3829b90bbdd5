/*
 * Runs one input through the life of a tile: the bytes are copied into hook memory, converted
 * between byte orders, offered to a fresh mesh, queried and removed. The first byte picks the
 * conversion path and whether a neighbour tile and a connection are present beforehand. Malformed
 * blobs may be refused, but a refusal must leave the tile count as it was. Each broken expectation
 * ends the process through a trap. The allocation hooks are global, so they are swapped at the
 * start and restored only after the mesh is freed.
 */
#include "Runtime/NavigationMesh/Core/fuzz/NavMeshTileFuzzEntries.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Traps in every build, unlike assert, which NDEBUG removes, so a broken promise always shows up
// as a crash.
void FuzzNavCheck(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 17
// becomes 32, and 16 stays 16.
void* FuzzNavAllocate(size_t size)
{
    return std::aligned_alloc(16, (size + 15) & ~size_t(15));
}

void FuzzNavFree(void* memory)
{
    std::free(memory);
}

void* FuzzNavReallocate(void* memory, size_t size)
{
    // realloc keeps malloc's 16-byte alignment on the platforms we build for.
    return std::realloc(memory, size);
}

// Checks each batch the mesh reports: it is never empty, holds at most 32 polygons, and every
// reference in it is valid at the time of the call.
class FuzzNavCount final : public dtQueryCallback
{
public:
    explicit FuzzNavCount(const dtNavMesh& mesh) : m_Mesh(mesh) {}
    void process(const dtMeshTile*, const NavPolyRef* refs, const NavPoly* const*, int count) override
    {
        FuzzNavCheck(count >= 1 && count <= 32);
        for (int i = 0; i < count; ++i)
            FuzzNavCheck(m_Mesh.isValidPolyRef(refs[i]));
        m_Found += count;
    }
    // Held by reference, so the mesh must outlive the callback.
    const dtNavMesh& m_Mesh;
    int m_Found = 0;
};

void FuzzNavQueries(const dtNavMesh& mesh, const NavTileHeader& header)
{
    float center[3], extents[3];
    for (int k = 0; k < 3; ++k)
    {
        center[k] = (header.bmin[k] + header.bmax[k]) * 0.5f;
        // Half the bounds plus one unit, so that even a flat tile is queried with a box that has
        // height.
        extents[k] = (header.bmax[k] - header.bmin[k]) * 0.5f + 1.0f;
    }
    FuzzNavCount count(mesh);
    FuzzNavCheck(mesh.queryPolygons(center, extents, &count) == kNavSuccess);
    float nearest[3];
    const NavPolyRef fromMesh = mesh.findNearestPoly(center, extents, nearest);
    // An accepted tile may yield no nearest polygon, so 0 passes; any other reference must be
    // valid.
    FuzzNavCheck(fromMesh == 0 || mesh.isValidPolyRef(fromMesh));
    dtNavMeshQuery query;
    FuzzNavCheck(query.init(&mesh, 64) == kNavSuccess);
    dtQueryFilter filter;
    NavPolyRef fromQuery = 0;
    FuzzNavCheck(query.findNearestPoly(center, extents, &filter, &fromQuery, nearest) == kNavSuccess);
    FuzzNavCheck(fromQuery == 0 || mesh.isValidPolyRef(fromQuery));
    if (fromQuery != 0)
    {
        float h = 0.0f, left[3], right[3];
        FuzzNavCheck(query.getPolyHeight(fromQuery, center, &h) == kNavSuccess);
        // Follows every link of the polygon. The status and the points are dropped, as only the
        // calls themselves are exercised.
        for (const NavLink* link = mesh.getFirstLink(fromQuery); link != nullptr; link = mesh.getLink(link->next))
            query.getPortalPoints(fromQuery, link->ref, left, right);
    }
}
} // namespace

int FuzzNavMeshTileOneInput(const uint8_t* data, size_t size)
{
    // Returns before the hooks are swapped, so there is nothing to restore.
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const size_t blobSize = size - 1;
    const NavMeshAllocHooks previous = GetNavMeshAllocHooks();
    NavMeshAllocHooks hooks;
    hooks.allocate = &FuzzNavAllocate;
    hooks.free = &FuzzNavFree;
    hooks.tempAllocate = &FuzzNavAllocate;
    hooks.tempFree = &FuzzNavFree;
    hooks.reallocate = &FuzzNavReallocate;
    SetNavMeshAllocHooks(hooks);

    // The extra byte keeps the request above zero when the input is only the selector. The memory
    // comes from the hooks because the mesh takes it over if it accepts the tile.
    unsigned char* blob = static_cast<unsigned char*>(navAlloc(blobSize + 1));
    FuzzNavCheck(blob != nullptr);
    std::memcpy(blob, data + 1, blobSize);
    if (selector & 1)
    {
        const std::vector<unsigned char> before(blob, blob + blobSize);
        if (dtNavMeshHeaderSwapEndian(blob, blobSize) && !dtNavMeshDataSwapEndian(blob, blobSize))
            // A refused section conversion changes nothing.
            FuzzNavCheck(std::memcmp(before.data(), blob, 72) != 0 &&
                         std::memcmp(before.data() + 72, blob + 72, blobSize - 72) == 0);
    }
    else
    {
        // Both ways in place and back again: the bytes are the blob's own.
        const std::vector<unsigned char> before(blob, blob + blobSize);
        // The sections are converted while the header is in native order, in both directions. That
        // is why the header goes last on the way out and first on the way back.
        if (dtNavMeshDataSwapEndian(blob, blobSize))
        {
            FuzzNavCheck(dtNavMeshHeaderSwapEndian(blob, blobSize));
            FuzzNavCheck(dtNavMeshHeaderSwapEndian(blob, blobSize));
            FuzzNavCheck(dtNavMeshDataSwapEndian(blob, blobSize));
        }
        FuzzNavCheck(std::equal(before.begin(), before.end(), blob)); // memcmp takes no null of an empty blob
    }

    dtNavMesh* mesh = dtAllocNavMesh();
    FuzzNavCheck(mesh != nullptr);
    NavMeshParams params;
    params.tileSize = 10.0f;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.17f;
    FuzzNavCheck(mesh->init(params) == kNavSuccess);

    // Declared outside the block because the mesh is given this buffer without kNavTileFreeData;
    // it has to live until the mesh is freed.
    std::vector<unsigned char> neighbour;
    if ((selector & 2) && blobSize >= sizeof(NavTileHeader))
    {
        NavTileHeader header;
        std::memcpy(&header, blob, sizeof(header));
        // The addition is done unsigned because x comes straight from the input: 0x7fffffff + 1
        // would overflow a signed int.
        const int x = int(uint32_t(header.x) + 1u);
        NavMeshTileWriter writer(x, header.y, params.tileSize);
        const float x0 = float(x) * params.tileSize, z0 = float(header.y) * params.tileSize;
        writer.addPolygon({{x0, 0, z0}, {x0, 0, z0 + 10}, {x0 + 10, 0, z0 + 10}, {x0 + 10, 0, z0}});
        neighbour = writer.write();
        FuzzNavCheck(mesh->addTile(neighbour.data(), int(neighbour.size()), 0, 3, nullptr) == kNavSuccess);
        // The connection starts 3 units inside the blob's cell and ends in the middle of the
        // neighbour. For a blob at x = 0 that is from x = 7 to x = 15, so its start has no tile of
        // this cell under it until the blob is added.
        OffMeshConnectionParams con;
        con.startPos[0] = x0 - 3.0f;
        con.startPos[2] = z0 + 5.0f;
        con.endPos[0] = x0 + 5.0f;
        con.endPos[2] = z0 + 5.0f;
        con.flags = kNavOffMeshBidirectional;
        FuzzNavCheck(mesh->addOffMeshConnection(con) != 0);
    }
    const int tilesBefore = mesh->getTileCount();
    NavPolyRef ref = 0;
    // addTile takes an int, so a larger blob counts as refused instead of having its size cut off.
    const NavStatus status = blobSize <= 0x7fffffff
                                 ? mesh->addTile(blob, int(blobSize), kNavTileFreeData, (selector & 2) ? 3 : 0, &ref)
                                 : kNavFailure;
    if (NavStatusSucceed(status))
    {
        FuzzNavCheck(ref != 0 && mesh->getTileByRef(ref) != nullptr && mesh->getTileCount() == tilesBefore + 1);
        NavTileHeader header;
        // The blob now belongs to the mesh but can be read until removeTile, which releases it.
        std::memcpy(&header, blob, sizeof(header));
        FuzzNavQueries(*mesh, header);
        FuzzNavCheck(mesh->removeTile(ref, nullptr, nullptr) == kNavSuccess);
        FuzzNavCheck(mesh->getTileByRef(ref) == nullptr && mesh->getTileCount() == tilesBefore);
    }
    else
    {
        FuzzNavCheck(ref == 0 && mesh->getTileCount() == tilesBefore);
        // A refused blob still belongs to the caller, so it is freed here and only here.
        navFree(blob);
    }
    dtFreeNavMesh(mesh);
    SetNavMeshAllocHooks(previous);
    return 0;
}
