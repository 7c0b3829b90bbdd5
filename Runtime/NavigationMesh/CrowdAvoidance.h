#pragma once
// Local avoidance for the crowd: each agent's neighbour list and wall boundary, and the filling of
// the obstacle avoidance query with circles (agents), capsules (obstacles) and segments (walls)
// before sampling picks the new velocity.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/NavigationMesh/CrowdTypes.h"

class dtNavMeshQuery;
class dtQueryFilter;
class ObstacleAvoidanceQuery;
struct CrowdUpdateContext;

void ClearBoundary(LocalBoundary& boundary);
// Sorted by distance, at most 8; a farther one is dropped when full, the farthest falls off.
void AddBoundarySegment(LocalBoundary& boundary, float distanceSquared, const float* segment);
// Walls of the neighbourhood within range of the position; ref 0 clears.
void UpdateBoundary(LocalBoundary& boundary, NavPolyRef ref, const float* position, float range,
                    const dtNavMeshQuery* query, const dtQueryFilter* filter);

// Rebuilds the agent's neighbour list: the 8 nearest in time to contact, ties by item id.
void UpdateNeighbours(CrowdAgent& agent, int activePosition, const CrowdUpdateContext& context);

// Query filling; the agent's radius and height are kept for the obstacle sections.
void ResetAvoidanceQuery(ObstacleAvoidanceQuery& query, const float* position, float radius, float height);
void AddAvoidanceCircle(ObstacleAvoidanceQuery& query, const float* position, float radius, float weight,
                        const float* velocity);
void AddAvoidanceSegment(ObstacleAvoidanceQuery& query, const float* start, const float* end);
void AddCylinderObstacle(ObstacleAvoidanceQuery& query, const CrowdObstacle& obstacle);
void AddBoxObstacle(ObstacleAvoidanceQuery& query, const CrowdObstacle& obstacle);
// Everything the agent must avoid: neighbours, obstacles among them, and its walls.
void FillAvoidanceQuery(ObstacleAvoidanceQuery& query, const CrowdAgent& agent, int activePosition,
                        const CrowdUpdateContext& context);
