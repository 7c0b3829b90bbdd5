#pragma once
// What the crowd update's jobs see: the read-only context, the slices of the active agents, and
// the stages. Proximity-grid item ids below the active agent count are positions in the active
// agent list; the ones above are positions in the active obstacle list offset by that count.

#include "Runtime/NavigationMesh/CrowdTypes.h"

#include <memory>

class CrowdManager;
class dtNavMeshQuery;
class dtQueryFilter;
class HeightMeshQuery;
class ProximityGrid;
struct ObstacleAvoidanceParams;
class ObstacleAvoidanceQuery;

struct CrowdUpdateContext
{
    const HeightMeshQuery* heightQuery = nullptr;
    const ObstacleAvoidanceParams* quality = nullptr;
    const ProximityGrid* grid = nullptr;
    const dtQueryFilter* filters = nullptr;
    const std::unique_ptr<CrowdAgent>* agents = nullptr;
    const CrowdObstacle* obstacles = nullptr;
    const int* activeAgents = nullptr;
    const int* activeObstacles = nullptr;
    int activeAgentCount = 0;
    int activeObstacleCount = 0;
    float predictionTime = 2.0f;
    const float* searchExtents = nullptr;

    CrowdAgent& Agent(int agentIndex) const { return *agents[agentIndex]; }
};

struct CrowdJobRange
{
    const std::unique_ptr<CrowdAgent>* agents = nullptr;
    OffMeshTraversal* traversals = nullptr;
    const int* activeIndices = nullptr; // into the active agent list
    int firstActive = 0;                // position of the slice's first agent in that list
    int count = 0;
};

// Job stages, one slice each: A path validity, B neighbours and walls, C corners and steering,
// D velocity planning and integration, E surface, F measured velocity.
void CrowdStagePathValidity(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query);
void CrowdStageNeighbours(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query);
void CrowdStageSteering(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query,
                        float dt);
// Velocity planning only: the integration runs once every planning job is done, since the
// planning reads other agents' positions and velocities.
void CrowdStageVelocity(const CrowdUpdateContext& context, const CrowdJobRange& range, ObstacleAvoidanceQuery* query);
void CrowdStageSurface(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query);
void CrowdStageMeasuredVelocity(const CrowdJobRange& range, float dt);

// The corner path's length: see the update's rules.
float CrowdCornerPathLength(const CrowdAgent& agent);
float CrowdDistanceToGoal(const CrowdAgent& agent, float range);
