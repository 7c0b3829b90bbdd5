#pragma once
// CrowdManager: every navigation agent moved together. Owns the agents, their off-mesh
// traversals and filters, the crowd obstacles, the queue of move requests that share one sliced
// path search, the avoidance quality levels, the proximity grid, the main query and sixteen job
// queries. All operations run on the main thread, never during Update; Update runs six of its
// stages as jobs on the workers (see CrowdUpdateStep.h).

#include "Runtime/NavigationMesh/Core/ObstacleAvoidanceQuery.h"
#include "Runtime/NavigationMesh/Core/PathQueue.h"
#include "Runtime/NavigationMesh/Core/QueryFilter.h"
#include "Runtime/NavigationMesh/CrowdTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class HeightMeshQuery;
class ProximityGrid;

constexpr int kCrowdQualityLevels = 5;
constexpr int kCrowdJobQueries = 16;

class CrowdManager
{
public:
    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    // Releases everything, sets the quality levels to their defaults and grows agents and
    // obstacles to maxAgents. False when memory cannot be had.
    bool Init(int maxAgents);
    // The path queue with maxNodes nodes, the main query with min(maxNodes, 512), the job queries
    // with 500 each; search half-extents (2L, 1.5L, 2L). heightQuery may be null.
    bool InitQueries(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float referenceLength, int maxNodes);

    // The agent at the nearest polygon within the search half-extents; false (index -1) when
    // there is none or memory cannot be had.
    bool AddAgent(const float* position, const CrowdAgentParams& params, int* index);
    void RemoveAgent(int* index);
    void MoveAgent(int index, const float* position);
    void RequestMoveTarget(int index, const float* position);
    void SetMoveTarget(int index, NavPolyRef ref, const float* point);
    void UpdateAgentParameters(int index, const CrowdAgentParams& params);
    void SetAgentAreaCosts(int index, const float* costs, int count);

    const CrowdAgent& GetAgent(int index) const { return *m_Agents[size_t(index)]; }
    CrowdAgent& GetAgent(int index) { return *m_Agents[size_t(index)]; }
    const OffMeshTraversal& GetOffMeshTraversal(int index) const { return m_Traversals[size_t(index)]; }
    OffMeshTraversal& GetOffMeshTraversal(int index) { return m_Traversals[size_t(index)]; }
    void SetOffMeshTraversalReference(int index, NavPolyRef ref) { m_Traversals[size_t(index)].linkRef = ref; }
    const dtQueryFilter& GetFilter(int index) const { return m_Filters[size_t(index)]; }

    bool IsOffMeshLinkInUse(NavPolyRef ref) const;
    void MarkOffMeshLinkInUse(NavPolyRef ref);
    // Ends the agent's traversal (state walking); toEnd puts it at the link's end point.
    void CompleteOffMeshLink(int index, bool toEnd);

    bool AddObstacle(int* index);
    void RemoveObstacle(int* index);
    void SetCylinderObstacle(int index, const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY,
                             const Vector3f& axisZ);
    void SetBoxObstacle(int index, const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY,
                        const Vector3f& axisZ);
    CrowdObstacle& GetObstacle(int index) { return m_Obstacles[size_t(index)]; }
    const CrowdObstacle& GetObstacle(int index) const { return m_Obstacles[size_t(index)]; }

    // Path-search capture: while on, every finished search of an agent (and its topology
    // optimisation) leaves a record of the nodes it touched, tagged with the agent's index.
    void SetPathSearchCapture(bool capture) { m_Capture = capture ? 1 : 0; }
    bool GetPathSearchCapture() const { return m_Capture != 0; }
    // The agent's last record, or null.
    const PathSearchRecord* GetPathSearchRecord(int index) const;
    int GetPathSearchRecordCount() const { return int(m_CaptureRecords.size()); }

    const ObstacleAvoidanceParams& GetAvoidanceParams(int level) const { return m_Quality[level]; }
    void SetAvoidanceParams(int level, const ObstacleAvoidanceParams& params) { m_Quality[level] = params; }

    // Advances every active agent by dt.
    void Update(float dt);

    int GetAgentCapacity() const { return m_AgentCapacity; }
    int GetObstacleCapacity() const { return m_ObstacleCapacity; }
    float GetPredictionTime() const { return m_PredictionTime; }
    void SetPredictionTime(float seconds) { m_PredictionTime = seconds; }
    int GetPathIterationsPerUpdate() const { return m_PathIterationsPerUpdate; }
    void SetPathIterationsPerUpdate(int iterations) { m_PathIterationsPerUpdate = iterations; }
    const float* GetSearchExtents() const { return m_SearchExtents; }
    const std::vector<int>& GetMoveRequestQueue() const { return m_MoveRequests; }
    uint32_t GetPathRequestInFlight() const { return m_PathRequestInFlight; }
    // The job count and slices of the last update.
    int GetLastJobCount() const { return m_LastJobCount; }
    const std::vector<int>& GetLastJobSizes() const { return m_LastJobSizes; }
    // The number of jobs for this many active agents and worker threads.
    static int JobCountFor(int activeAgents, int workerThreads);

private:
    friend struct CrowdUpdateAccess;

    bool GrowAgents(int capacity);
    bool GrowObstacles(int capacity);
    bool RebuildGrid();
    void RemoveMoveRequest(size_t entry);
    // The agent's record holder, made on first use; null when out of memory.
    PathSearchRecordHolder* CaptureRecordFor(int index);
    void ReleaseAll();

    // Step parts on the calling thread.
    void ProcessMoveRequests();
    void OptimizeTopology(float dt);
    void BuildProximityGrid();
    void ApplyStagedPositions();
    void IntegrateVelocities(float dt);
    void ResolveCollisions();
    void TriggerOffMeshLinks(float dt);
    void TraverseOffMeshLinks(float dt);

    int m_AgentCapacity = 0;
    int m_FreeAgent = 0;
    dtQueryFilter m_DefaultFilter;
    std::vector<std::unique_ptr<CrowdAgent>> m_Agents;
    std::vector<OffMeshTraversal> m_Traversals;
    std::vector<dtQueryFilter> m_Filters;
    PathQueue m_PathQueue;
    ObstacleAvoidanceParams m_Quality[kCrowdQualityLevels];
    ProximityGrid* m_Grid = nullptr;
    std::vector<NavPolyRef> m_PathResult;
    // Ordered by value (the high 32 bits, then the low 32 bits).
    std::set<NavPolyRef> m_LinksInUse;
    std::vector<int> m_ActiveAgents;
    std::vector<int> m_ActiveObstacles;
    int m_ObstacleCapacity = 0;
    int m_FreeObstacle = 0;
    std::vector<CrowdObstacle> m_Obstacles;
    float m_SearchExtents[3] = {0, 0, 0};
    float m_PredictionTime = 2.0f;
    int m_PathIterationsPerUpdate = 100;
    uint32_t m_PathRequestInFlight = 0;
    std::vector<int> m_MoveRequests;
    const dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    dtNavMeshQuery* m_JobQueries[kCrowdJobQueries] = {};
    const HeightMeshQuery* m_HeightQuery = nullptr;
    // One per job slot, for the velocity planning stage.
    std::unique_ptr<ObstacleAvoidanceQuery[]> m_AvoidanceQueries;
    struct RecordHolderDelete
    {
        void operator()(PathSearchRecordHolder* holder) const { PathSearchRecordHolder::destroy(holder); }
    };
    uint8_t m_Capture = 0;
    std::map<int, std::unique_ptr<PathSearchRecordHolder, RecordHolderDelete>> m_CaptureRecords;
    int m_LastJobCount = 0;
    std::vector<int> m_LastJobSizes;
};
