#pragma once
// NavMeshManager: the one navigation object of the process. Builds the run-time mesh from the
// first loaded NavMeshData (its bake parameters), adds the tiles, height data and automatic links
// of further assets under their own surfaceIds, and tears the mesh down when the last goes. Owns
// the mesh, its query, the height query and the crowd (made with the first mesh, kept until the
// manager goes), and keeps the registries of enabled agents, obstacles and off-mesh links, which
// its two per-frame entries drive (NavMeshManagerUpdate.cpp). Created and destroyed by
// NavMeshSettings' class callbacks; main thread only.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CrowdManager;
class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshData;
class NavMeshObstacle;
class OffMeshLink;
class Transform;
struct NavMeshTileData;

// An obstacle's registry entry: its carving and crowd-obstacle handles, -1 for none.
struct NavMeshObstacleRecord
{
    NavMeshObstacle* obstacle;
    int32_t carvingHandle;
    int32_t crowdHandle;
};

// One slice of the agents' transform write-back: agents firstAgent .. firstAgent + agentCount - 1
// of the list the jobs write; each result goes to the agent's registry slot.
struct NavMeshAgentJob
{
    int32_t firstAgent;
    int32_t agentCount;
    float deltaTime;
};
constexpr int kNavMeshMaxAgentJobs = 16;

// What one loaded asset put into the mesh.
struct NavMeshLoadedData
{
    const NavMeshData* asset = nullptr;
    std::vector<std::pair<int32_t, int32_t>> cells; // the added tiles' (x, y), in tile order
    std::vector<NavPolyRef> connections;            // the added automatic links, in order
};

// A baked tile's box and cell, for carving.
struct NavMeshTileBounds
{
    float min[3];
    float max[3];
    int32_t x;
    int32_t y;
    int32_t surfaceId;
};

class NavMeshManager
{
public:
    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // The asset's surfaceId (1 or more), 0 when it could not be loaded (logged).
    int32_t LoadData(const NavMeshData& asset);
    void UnloadData(int32_t surfaceId);
    // Every surface this asset was loaded under, in ascending order.
    void UnloadDataForAsset(const NavMeshData& asset);
    // Adds the instance ID of every loaded asset.
    void CollectLoadedAssets(std::set<int32_t>& instanceIDs) const;
    // Tears the mesh down; the crowd stays.
    void Cleanup();

    void CollectBakedTileBounds(std::vector<NavMeshTileBounds>& out) const;
    const NavMeshTileData* FindBakedTile(int32_t surfaceId, int x, int y) const;
    void RemoveTile(int32_t surfaceId, int x, int y);
    void RestoreBakedTile(int32_t surfaceId, int x, int y);
    // The mesh owns the blob from here (freed at once when it is refused).
    void AddCarvedTile(unsigned char* blob, int size, int32_t surfaceId);

    // Off-mesh connections of link components; nothing (0, false) without a mesh. The radius is
    // the bake's walkable radius; flags bit 0: both ways.
    NavPolyRef AddOffMeshConnection(const float* start, const float* end, uint32_t userId, uint8_t flags, int area);
    void RemoveOffMeshConnection(NavPolyRef ref);
    // Changes the polygon flags (and so the mesh's change stamp) only on a real change.
    void SetOffMeshConnectionActive(NavPolyRef ref, bool active);
    void SetOffMeshConnectionCostModifier(NavPolyRef ref, float cost);
    bool GetOffMeshConnectionInfo(NavPolyRef ref, float* start, float* end, float* radius) const;

    // Registries: a component's slot is its index; a removal moves the last entry into the gap.
    int RegisterAgent(NavMeshAgent& agent);
    void UnregisterAgent(int& slot);
    int RegisterObstacle(NavMeshObstacle& obstacle);
    void UnregisterObstacle(int& slot);
    int RegisterOffMeshLink(OffMeshLink& link);
    void UnregisterOffMeshLink(int& slot);
    // The mesh is going: agents leave the crowd, links drop their connections.
    void NotifyMeshCleared();

    // The per-frame entries. Update (before the behaviours' update; the time manager's delta
    // time, Update(dt) takes it given): links, agents on re-made links, the crowd and the
    // write-back; nothing without a mesh. UpdateObstacles then UpdateCarving after it (the time
    // manager's delta time for the stationary timers).
    void Update();
    void Update(float deltaTime);
    void UpdateObstacles();
    void UpdateObstacles(float deltaTime);
    void UpdateCarving();
    void UpdateOffMeshLinks();
    void UpdateCrowd(float deltaTime);

    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    const std::vector<NavMeshObstacleRecord>& GetObstacles() const { return m_Obstacles; }
    const std::vector<OffMeshLink*>& GetOffMeshLinks() const { return m_Links; }
    // The write-back slices of the last crowd step (agent counts), and how many agents it wrote on
    // the main thread afterwards (those below another agent).
    std::vector<int> GetLastAgentJobSizes() const;
    int GetLastNestedAgentCount() const { return int(m_NestedAgents.size()); }

    dtNavMesh* GetInternalNavMesh() const { return m_Mesh; }
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_Query; }
    HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    CrowdManager* GetCrowdManager() const { return m_Crowd; }
    const NavMeshParams& GetParams() const { return m_Params; }
    const std::map<int32_t, NavMeshLoadedData>& GetLoadedData() const { return m_LoadedData; }
    float GetPredictionTime() const { return m_PredictionTime; }
    int GetPathIterationsPerUpdate() const { return m_PathIterationsPerUpdate; }

    // Creation stages, for tests that make one fail: 1 mesh, 2 its initialisation, 3 the query,
    // 4 the height query, 5 the crowd; 0 none.
    static void SetFailingStageForTests(int stage);

private:
    void InitializeNavMesh(const NavMeshData& asset);
    bool InitializeCrowd(float referenceLength);
    int32_t LoadTiles(const NavMeshData& asset);
    void ReportCreationError(const char* stage);
    static void RunAgentJob(void* data, uint32_t index);
    // At the manager's end: every registered component leaves the crowd and forgets its slot.
    void ForgetRegisteredComponents();

    NavMeshParams m_Params;
    float m_PredictionTime = 2.0f;
    int m_PathIterationsPerUpdate = 100;
    CrowdManager* m_Crowd = nullptr;
    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    int32_t m_NextSurfaceId = 0;
    std::map<int32_t, NavMeshLoadedData> m_LoadedData;

    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacleRecord> m_Obstacles;
    std::vector<OffMeshLink*> m_Links;
    // Per crowd step: the agents the jobs write, those below another agent (written after the
    // jobs, parents first), and what each write-back gave.
    NavMeshAgentJob m_AgentJobs[kNavMeshMaxAgentJobs];
    int m_AgentJobCount = 0;
    std::vector<int> m_JobAgents;
    std::vector<std::pair<int, int>> m_NestedAgents; // (depth below other agents, slot)
    std::vector<Transform*> m_SyncTransforms;
    std::vector<int> m_SyncMasks;
    std::vector<std::pair<int, uint32_t>> m_LinkTraversals;
};

// The global manager; null before InitializeNavMeshManager and after CleanupNavMeshManager.
NavMeshManager* GetNavMeshManagerPtr();
// Creates the manager, installs the navigation memory hooks and the two per-frame entries.
void InitializeNavMeshManager();
// Tears everything down, removes the hooks and entries and clears the global.
void CleanupNavMeshManager();
