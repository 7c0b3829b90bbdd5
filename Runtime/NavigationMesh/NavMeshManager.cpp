/*
 * Builds, fills and tears down the run-time navigation mesh. The first asset loaded creates the
 * mesh, its query, the height query and the crowd in that order; each asset then adds its tiles,
 * height data and links under a surface id, and what it added is recorded per surface so that
 * unloading can take it out again. Tiles and height data stay in the asset's memory, so an asset
 * must be unloaded before its arrays change or die. Removing the last surface clears everything
 * but the crowd, which is bound to the next mesh. Carving works through the tile methods, which
 * swap a cell between baked and carved data while the surface's record stays as it was.
 */
#include "Runtime/NavigationMesh/NavMeshManager.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/HeightMeshQuery.h"
#include "Runtime/NavigationMesh/NavMeshAgent.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// The node limit given both to the manager's own query and to the crowd's queries.
constexpr int kSearchNodes = 4096;
// An absolute tolerance in the parameters' own units, not a relative one.
constexpr float kParamTolerance = 0.00001f;

NavMeshManager* s_Manager = nullptr;
// Shared by the whole process and not reset after a failure: every later creation fails at this
// stage until it is set back to 0.
int s_FailingStage = 0;

void* Allocate(size_t size)
{
    // Running out of memory gives null instead of stopping the process, so the creation stages and
    // tile loading can report it.
    return MallocWithLabel(size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
void Free(void* block)
{
    if (block != nullptr)
        FreeWithLabel(block, kMemAI);
}
void* AllocateTemp(size_t size)
{
    // Temporary blocks carry their own label and must go back through FreeTemp, which names the
    // same one.
    return MallocWithLabel(size, 16, kMemTempJobAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
void FreeTemp(void* block)
{
    if (block != nullptr)
        FreeWithLabel(block, kMemTempJobAlloc);
}
void* Reallocate(void* block, size_t size)
{
    return ReallocWithLabel(block, size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void PreUpdateEntry()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void PostUpdateEntry()
{
    if (s_Manager != nullptr)
    {
        s_Manager->UpdateObstacles();
        s_Manager->UpdateCarving();
    }
}

bool Differs(float a, float b)
{
    return std::fabs(a - b) > kParamTolerance;
}

bool ReadHeader(const NavMeshTileData& tile, NavTileHeader& header)
{
    // Only the length is tested, not the magic or version. A blob that is too short leaves the
    // header untouched.
    if (tile.m_MeshData.size() < sizeof(NavTileHeader))
        return false;
    // Copied rather than cast, since a byte vector makes no promise about the header's alignment.
    std::memcpy(&header, tile.m_MeshData.data(), sizeof(header));
    return true;
}
} // namespace

NavMeshManager* GetNavMeshManagerPtr()
{
    return s_Manager;
}

void InitializeNavMeshManager()
{
    if (s_Manager != nullptr)
        return;
    NavMeshAllocHooks hooks;
    hooks.allocate = &Allocate;
    hooks.free = &Free;
    hooks.tempAllocate = &AllocateTemp;
    hooks.tempFree = &FreeTemp;
    hooks.reallocate = &Reallocate;
    // The hooks go in before any mesh or query exists, so that a block is allocated and freed
    // through the same functions.
    SetNavMeshAllocHooks(hooks);
    s_Manager = ORVEX_NEW(NavMeshManager, kMemAI);
    PlayerLoopHooks.NavigationPreUpdate = &PreUpdateEntry;
    PlayerLoopHooks.NavigationPostUpdate = &PostUpdateEntry;
}

void CleanupNavMeshManager()
{
    if (s_Manager == nullptr)
        return;
    // Cleared only while it still holds this module's function, so an entry installed by someone
    // else survives.
    if (PlayerLoopHooks.NavigationPreUpdate == &PreUpdateEntry)
        PlayerLoopHooks.NavigationPreUpdate = nullptr;
    if (PlayerLoopHooks.NavigationPostUpdate == &PostUpdateEntry)
        PlayerLoopHooks.NavigationPostUpdate = nullptr;
    // The destructor still frees the mesh and its query, so the hooks may be cleared only
    // afterwards.
    ORVEX_DELETE(s_Manager, kMemAI);
    s_Manager = nullptr;
    ClearNavMeshAllocHooks();
}

void NavMeshManager::SetFailingStageForTests(int stage)
{
    s_FailingStage = stage;
}

NavMeshManager::NavMeshManager() = default;

NavMeshManager::~NavMeshManager()
{
    // The mesh goes while the crowd still exists, because agents leave the crowd when they are
    // told of it. The components then forget their slots, and only after that is the crowd
    // deleted.
    Cleanup();
    ForgetRegisteredComponents();
    if (m_Crowd != nullptr)
        ORVEX_DELETE(m_Crowd, kMemAI);
    m_Crowd = nullptr;
}

int32_t NavMeshManager::LoadData(const NavMeshData& asset)
{
    if (m_Mesh == nullptr)
    {
        InitializeNavMesh(asset);
        // Either a creation stage failed and was logged, or the asset has no tile entries, which
        // gives 0 without a message.
        if (m_Mesh == nullptr)
            return 0;
    }
    else
    {
        const NavMeshParams& other = asset.GetNavMeshParams();
        // The cell size is left out of the comparison: the height query keeps the one from the
        // first asset. A radius of 0.5 against 0.6 is refused, while a difference of 0.000005
        // passes.
        if (Differs(m_Params.tileSize, other.tileSize) || Differs(m_Params.walkableHeight, other.walkableHeight) ||
            Differs(m_Params.walkableRadius, other.walkableRadius) ||
            Differs(m_Params.walkableClimb, other.walkableClimb))
        {
            ErrorString("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.");
            return 0;
        }
    }
    const int32_t surfaceId = LoadTiles(asset);
    if (surfaceId == 0)
    {
        // With no other surface loaded the mesh is dropped again, so the next asset can bring its
        // own bake parameters. If others are loaded, the mesh and their tiles stay.
        if (m_LoadedData.empty())
            Cleanup();
        return 0;
    }
    // Registered agents outside the crowd (no mesh when they were enabled) join it now.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->EnsureInCrowd();
    return surfaceId;
}

void NavMeshManager::ReportCreationError(const char* stage)
{
    char text[128];
    std::snprintf(text, sizeof(text), "Creating NavMesh failed: '%s'", stage);
    ErrorString(text);
    // Releases whatever the earlier stages had built, so a failed creation leaves the mesh pointer
    // null, which is how LoadData recognises it.
    Cleanup();
}

void NavMeshManager::InitializeNavMesh(const NavMeshData& asset)
{
    Cleanup();
    if (asset.GetNavMeshTiles().empty())
        return;
    m_Params = asset.GetNavMeshParams();
    m_Mesh = s_FailingStage == 1 ? nullptr : dtAllocNavMesh();
    if (m_Mesh == nullptr)
        return ReportCreationError("Out of memory");
    if (s_FailingStage == 2 || NavStatusFailed(m_Mesh->init(m_Params)))
        return ReportCreationError("Initialization");
    m_Query = s_FailingStage == 3 ? nullptr : dtAllocNavMeshQuery();
    if (m_Query == nullptr || NavStatusFailed(m_Query->init(m_Mesh, kSearchNodes)))
        return ReportCreationError("Query allocation");
    m_HeightQuery = s_FailingStage == 4 ? nullptr : ORVEX_NEW(HeightMeshQuery, kMemAI);
    if (m_HeightQuery == nullptr)
        return ReportCreationError("Height query allocation");
    // A climb of 0.4 is passed on as 0.42, and a cell size of 0 is raised to 0.001.
    m_HeightQuery->setParameters(m_Params.walkableClimb * 1.05f, m_Params.cellSize > 0.001f ? m_Params.cellSize : 0.001f);
    // The crowd comes last because it is bound to both the mesh and the height query. A radius of
    // 0.5 gives a reference length of 5.
    if (s_FailingStage == 5 || !InitializeCrowd(m_Params.walkableRadius * 10.0f))
        return ReportCreationError("Crowd initialization");
}

bool NavMeshManager::InitializeCrowd(float referenceLength)
{
    // The crowd and its avoidance levels are made once; for later meshes only the settings and
    // queries below are renewed.
    if (m_Crowd == nullptr)
    {
        m_Crowd = ORVEX_NEW(CrowdManager, kMemAI);
        if (m_Crowd == nullptr)
            return false;
        if (!m_Crowd->Init(4))
        {
            // A half-made crowd is not kept, so the next attempt starts from null again.
            ORVEX_DELETE(m_Crowd, kMemAI);
            m_Crowd = nullptr;
            return false;
        }
        const ObstacleAvoidanceParams base = m_Crowd->GetAvoidanceParams(0);
        const uint8_t levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        // Level 0 keeps the crowd's own parameters and serves as the base for the rest. Level n
        // takes row n - 1, so level 3 gets 7, 2 and 3; the table's four rows limit
        // kCrowdQualityLevels to 5.
        for (int level = 1; level < kCrowdQualityLevels; ++level)
        {
            ObstacleAvoidanceParams params = base;
            params.adaptiveDivisions = levels[level - 1][0];
            params.adaptiveRings = levels[level - 1][1];
            params.adaptiveDepth = levels[level - 1][2];
            m_Crowd->SetAvoidanceParams(level, params);
        }
    }
    // Applied again for each mesh, because Cleanup puts both values back to their defaults while
    // the crowd lives on.
    m_Crowd->SetPredictionTime(m_PredictionTime);
    m_Crowd->SetPathIterationsPerUpdate(m_PathIterationsPerUpdate);
    return m_Crowd->InitQueries(m_Mesh, m_HeightQuery, referenceLength, kSearchNodes);
}

int32_t NavMeshManager::LoadTiles(const NavMeshData& asset)
{
    // 0 means failure to callers, so numbering starts at 1. The number is used up even if the load
    // fails: with surface 1 loaded and the next load refused, the one after it becomes surface 3.
    const int32_t surfaceId = m_NextSurfaceId == 0 ? 1 : m_NextSurfaceId;
    m_NextSurfaceId = surfaceId + 1;
    NavMeshLoadedData loaded;
    loaded.asset = &asset;
    const std::vector<NavMeshTileData>& tiles = asset.GetNavMeshTiles();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const NavMeshTileData& tile = tiles[i];
        if (tile.m_MeshData.empty())
            continue;
        // Flags 0: the asset keeps the bytes; the mesh never writes them.
        NavPolyRef ref = 0;
        const NavStatus status = m_Mesh->addTile(const_cast<unsigned char*>(tile.m_MeshData.data()),
                                                 int(tile.m_MeshData.size()), 0, surfaceId, &ref);
        if (NavStatusFailed(status))
        {
            if ((status & (kNavWrongMagic | kNavWrongVersion)) != 0)
                ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
            else if ((status & kNavOutOfMemory) != 0)
                ErrorString("Loading NavMesh failed - out of memory.");
            else
            {
                char text[96];
                std::snprintf(text, sizeof(text), "Loading NavMesh tile #%i failed. Error code: %x", int(i),
                              unsigned(status));
                ErrorString(text);
            }
            // The tiles already added point into the asset's bytes and are recorded nowhere:
            // they go now, not with the asset.
            for (const auto& [x, y] : loaded.cells)
            {
                // The reference is looked up by cell, as only cells are recorded. Height data and
                // links are added after this loop, so a failed tile leaves none of them to undo.
                const NavPolyRef added = m_Mesh->getTileRefAt(surfaceId, x, y);
                if (added != 0)
                    m_Mesh->removeTile(added, nullptr, nullptr);
            }
            return 0;
        }
        NavTileHeader header;
        ReadHeader(tile, header);
        // The cell, not the tile reference, is kept: carving can replace the tile, which would
        // leave a stored reference stale.
        loaded.cells.emplace_back(header.x, header.y);
    }
    if (!asset.GetHeightMeshes().empty() || !asset.GetHeightmaps().empty())
        m_HeightQuery->addSurface(surfaceId, &asset.GetHeightMeshes(), &asset.GetHeightmaps());
    for (const AutoOffMeshLinkData& link : asset.GetOffMeshLinks())
    {
        OffMeshConnectionParams params;
        std::memcpy(params.startPos, &link.m_Start.x, sizeof(params.startPos));
        std::memcpy(params.endPos, &link.m_End.x, sizeof(params.endPos));
        params.radius = link.m_Radius;
        params.costModifier = -1.0f;
        // The names cross here: m_LinkDirection becomes the flags, and m_LinkType goes into
        // linkDirection.
        params.flags = uint8_t(link.m_LinkDirection);
        // One bit per area, so area 5 gives 0x20. An area of 32 or more gives no bit, as a shift
        // that wide is undefined.
        params.polyFlags = link.m_Area < 32 ? 1u << link.m_Area : 0u;
        params.area = uint8_t(link.m_Area);
        params.linkDirection = uint16_t(link.m_LinkType);
        params.userId = 0;
        const NavPolyRef ref = m_Mesh->addOffMeshConnection(params);
        // A link the mesh refuses is left out, and the surface still loads.
        if (ref != 0)
            loaded.connections.push_back(ref);
    }
    // Recorded only once all is added, so the map holds complete surfaces, and a surface in it
    // implies that the mesh and height query exist.
    m_LoadedData[surfaceId] = std::move(loaded);
    return surfaceId;
}

void NavMeshManager::UnloadData(int32_t surfaceId)
{
    const auto found = m_LoadedData.find(surfaceId);
    if (found == m_LoadedData.end())
        return;
    // The height query lets go of the asset's vectors here, before the caller is free to destroy
    // the asset.
    m_HeightQuery->removeSurface(surfaceId);
    for (const auto& [x, y] : found->second.cells)
    {
        const NavPolyRef ref = m_Mesh->getTileRefAt(surfaceId, x, y);
        // The cell may hold a carved tile instead of the baked one, or nothing at all; whatever is
        // there goes.
        if (ref != 0)
            m_Mesh->removeTile(ref, nullptr, nullptr);
    }
    for (const NavPolyRef ref : found->second.connections)
        m_Mesh->removeOffMeshConnection(ref);
    m_LoadedData.erase(found);
    // This also restarts the surface numbering, so an id kept from before may later name another
    // surface.
    if (m_LoadedData.empty())
        Cleanup();
}

void NavMeshManager::UnloadDataForAsset(const NavMeshData& asset)
{
    // The ids are gathered first because UnloadData erases from the map, and may clear it, which
    // would break a loop running over it.
    std::vector<int32_t> surfaces;
    for (const auto& [surfaceId, loaded] : m_LoadedData)
        if (loaded.asset == &asset)
            surfaces.push_back(surfaceId);
    for (const int32_t surfaceId : surfaces)
        UnloadData(surfaceId);
}

void NavMeshManager::CollectLoadedAssets(std::set<int32_t>& instanceIDs) const
{
    // An asset loaded under several surfaces appears once, since the set drops duplicates.
    for (const auto& [surfaceId, loaded] : m_LoadedData)
        instanceIDs.insert(loaded.asset->GetInstanceID());
}

void NavMeshManager::Cleanup()
{
    // Agents and links are told first, while the mesh and the crowd they must let go of still
    // exist. Each step tests its pointer, so calling this with nothing built, or twice, does no
    // harm.
    if (m_Mesh != nullptr)
        NotifyMeshCleared();
    // The crowd stays; its queries are bound to the next mesh before it runs again.
    if (m_HeightQuery != nullptr)
        ORVEX_DELETE(m_HeightQuery, kMemAI);
    m_HeightQuery = nullptr;
    // The query was initialised with the mesh and is therefore freed before it.
    if (m_Query != nullptr)
        dtFreeNavMeshQuery(m_Query);
    m_Query = nullptr;
    if (m_Mesh != nullptr)
        dtFreeNavMesh(m_Mesh);
    m_Mesh = nullptr;
    m_NextSurfaceId = 0;
    m_LoadedData.clear();
    m_PredictionTime = 2.0f;
    m_PathIterationsPerUpdate = 100;
}

void NavMeshManager::CollectBakedTileBounds(std::vector<NavMeshTileBounds>& out) const
{
    // Entries already in the list are kept and new ones are appended. The total is an upper bound,
    // as empty or short blobs are skipped below.
    size_t total = out.size();
    for (const auto& [surfaceId, loaded] : m_LoadedData)
        total += loaded.asset->GetNavMeshTiles().size();
    out.reserve(total);
    for (const auto& [surfaceId, loaded] : m_LoadedData)
        for (const NavMeshTileData& tile : loaded.asset->GetNavMeshTiles())
        {
            // The box comes from the asset's blob and not from the mesh, so it stays the same
            // while a carved tile sits in the cell.
            NavTileHeader header;
            if (!ReadHeader(tile, header))
                continue;
            NavMeshTileBounds bounds;
            std::memcpy(bounds.min, header.bmin, sizeof(bounds.min));
            std::memcpy(bounds.max, header.bmax, sizeof(bounds.max));
            bounds.x = header.x;
            bounds.y = header.y;
            bounds.surfaceId = surfaceId;
            out.push_back(bounds);
        }
}

const NavMeshTileData* NavMeshManager::FindBakedTile(int32_t surfaceId, int x, int y) const
{
    const auto found = m_LoadedData.find(surfaceId);
    if (found == m_LoadedData.end())
        return nullptr;
    // A linear search that reads each tile's header. The result points into the asset and is good
    // only as long as its tile array is unchanged.
    for (const NavMeshTileData& tile : found->second.asset->GetNavMeshTiles())
    {
        NavTileHeader header;
        if (ReadHeader(tile, header) && header.x == x && header.y == y)
            return &tile;
    }
    return nullptr;
}

void NavMeshManager::RemoveTile(int32_t surfaceId, int x, int y)
{
    if (m_Mesh == nullptr)
        return;
    // The surface's recorded cells are not touched, so the baked tile can still be restored and a
    // later unload still visits this cell.
    const NavPolyRef ref = m_Mesh->getTileRefAt(surfaceId, x, y);
    if (ref != 0)
        m_Mesh->removeTile(ref, nullptr, nullptr);
}

void NavMeshManager::RestoreBakedTile(int32_t surfaceId, int x, int y)
{
    const NavMeshTileData* baked = FindBakedTile(surfaceId, x, y);
    if (m_Mesh == nullptr || baked == nullptr || baked->m_MeshData.empty())
        return;
    const dtMeshTile* current = m_Mesh->getTileAt(surfaceId, x, y);
    if (current != nullptr)
    {
        // The mesh uses baked bytes in place, so an equal address means the baked tile is already
        // there. Adding it again would only change its reference for no gain.
        if (current->data == baked->m_MeshData.data())
            return;
        // A cell holds one tile per surface, so the carved one must leave before the baked one is
        // added.
        m_Mesh->removeTile(m_Mesh->getTileRef(current), nullptr, nullptr);
    }
    // Flags 0 again leave the bytes with the asset.
    m_Mesh->addTile(const_cast<unsigned char*>(baked->m_MeshData.data()), int(baked->m_MeshData.size()), 0, surfaceId,
                    nullptr);
}

void NavMeshManager::AddCarvedTile(unsigned char* blob, int size, int32_t surfaceId)
{
    // The flag hands the blob to the mesh, which frees it along with the tile. A refused blob is
    // freed here, so it must come from the navigation allocator and the caller must not use it
    // after this call.
    if (m_Mesh == nullptr || NavStatusFailed(m_Mesh->addTile(blob, size, kNavTileFreeData, surfaceId, nullptr)))
        navFree(blob);
}

NavPolyRef NavMeshManager::AddOffMeshConnection(const float* start, const float* end, uint32_t userId, uint8_t flags,
                                                 int area)
{
    if (m_Mesh == nullptr)
        return 0;
    OffMeshConnectionParams params;
    std::memcpy(params.startPos, start, sizeof(params.startPos));
    std::memcpy(params.endPos, end, sizeof(params.endPos));
    params.radius = m_Params.walkableRadius;
    params.costModifier = -1.0f;
    params.flags = flags;
    // Area 3 gives flag 8. An area outside 0 to 31 gives no flags, which
    // SetOffMeshConnectionActive treats as inactive.
    params.polyFlags = area >= 0 && area < 32 ? 1u << area : 0u;
    params.area = uint8_t(area);
    params.linkDirection = 0;
    params.userId = userId;
    return m_Mesh->addOffMeshConnection(params);
}

void NavMeshManager::RemoveOffMeshConnection(NavPolyRef ref)
{
    if (m_Mesh != nullptr)
        m_Mesh->removeOffMeshConnection(ref);
}

void NavMeshManager::SetOffMeshConnectionActive(NavPolyRef ref, bool active)
{
    if (m_Mesh == nullptr)
        return;
    // The flags alone say whether a connection is active: 0 is off, anything else is on.
    uint32_t flags = 0;
    uint8_t area = 0;
    m_Mesh->getPolyFlagsAndArea(ref, &flags, &area);
    // Switching off wiped the flags, so they are rebuilt from the area, which is kept: area 2
    // gives 4 again. A connection that is already on keeps the flags it has.
    if (active && flags == 0)
        m_Mesh->setOffMeshConnectionFlags(ref, area < 32 ? 1u << area : 0u);
    else if (!active && flags != 0)
        m_Mesh->setOffMeshConnectionFlags(ref, 0);
}

void NavMeshManager::SetOffMeshConnectionCostModifier(NavPolyRef ref, float cost)
{
    if (m_Mesh != nullptr)
        m_Mesh->setOffMeshConnectionCostModifier(ref, cost);
}

bool NavMeshManager::GetOffMeshConnectionInfo(NavPolyRef ref, float* start, float* end, float* radius) const
{
    // A missing mesh and an unknown reference are handled alike: the result is false and the
    // outputs are not written.
    const OffMeshConnection* connection = m_Mesh != nullptr ? m_Mesh->getOffMeshConnectionByRef(ref) : nullptr;
    if (connection == nullptr)
        return false;
    // Both outputs need room for three floats.
    std::memcpy(start, connection->endPoints[0].pos, sizeof(float) * 3);
    std::memcpy(end, connection->endPoints[1].pos, sizeof(float) * 3);
    *radius = connection->radius;
    return true;
}
