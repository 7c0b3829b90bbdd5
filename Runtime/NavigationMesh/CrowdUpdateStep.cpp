/*
 * Runs the crowd update's stages, each a loop over one slice of the active agents. Corridors are
 * checked and repaired, neighbours and walls gathered, corners turned into a desired velocity and
 * that into an avoidance velocity; at the end positions are bound to the mesh again and the real
 * velocity is measured. The stages pass data on through the fields of CrowdAgent, so their order
 * matters: path validity and neighbour gathering read corners found earlier by the surface stage,
 * and velocity planning needs the desired velocity from steering.
 */
#include "Runtime/NavigationMesh/CrowdUpdateStep.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/ObstacleAvoidanceQuery.h"
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/CrowdAvoidance.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/HeightMeshQuery.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Added to the distance covered in one step, so that an agent left a hair short of its goal by
// rounding still counts as arrived.
constexpr float kArrivalTolerance = 0.0001f;
constexpr float kSeparationDistanceFactor = 2.5f;
constexpr float kSeparationWeight = 0.7f;
// Only this many polygons from the start of the corridor are tested per update; a disallowed one
// further along is met once the agent has advanced.
constexpr int kRepairCheckedPolys = 8;
// Counted from the blocked polygon itself, so the search for a place to rejoin the path looks at
// up to 20 polygons after it.
constexpr int kRepairSearchedPolys = 21;
constexpr int kRepairIterations = 128;
constexpr int kRepairMaxPolys = 128;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Length2D(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

// The x-z unit vector from a to b (y 0); zero when they coincide in x-z.
void Direction2D(float* out, const float* a, const float* b)
{
    const float d[3] = {b[0] - a[0], 0.0f, b[2] - a[2]};
    const float length = Length2D(d);
    out[1] = 0.0f;
    if (length > 0.0f)
    {
        out[0] = d[0] / length;
        out[2] = d[2] / length;
    }
    else
        out[0] = out[2] = 0.0f;
}

// A zero reference or a missing mesh counts as not passing, so callers can treat an empty
// reference like a disallowed polygon.
bool PassesFilter(const dtNavMesh* mesh, const dtQueryFilter& filter, NavPolyRef ref)
{
    return ref != 0 && mesh != nullptr && filter.passFilter(mesh->getPolyFlags(ref));
}

// Leaves the agent idle on a fresh corridor at agentRef, which is 0 when RepairPath found no
// polygon near it. Corners, neighbours and walls belong to the lost path and are dropped with it,
// and the repath flag asks for a new one.
void FailRepair(CrowdAgent& agent, NavPolyRef agentRef)
{
    agent.corridor.reset(agentRef, agent.position);
    agent.flags |= kCrowdAgentRepath;
    ClearBoundary(agent.boundary);
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    agent.flags &= uint8_t(~kCrowdAgentQueued);
    agent.targetRef = 0;
    agent.state = kCrowdStateIdle;
    agent.remainingDistance = -1.0f;
    agent.desiredVelocity[0] = agent.desiredVelocity[1] = agent.desiredVelocity[2] = 0.0f;
}

// Repairs the corridor around its first disallowed polygon; false when it cannot.
bool RepairPath(CrowdAgent& agent, const dtQueryFilter& filter, const float* extents, dtNavMeshQuery* query,
                NavPolyRef& agentRef)
{
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    PathCorridor& corridor = agent.corridor;
    agentRef = corridor.getFirstPoly();
    float agentPos[3];
    navVcopy(agentPos, agent.position);
    // When the agent's own polygon is gone or disallowed, the agent itself is moved to the nearest
    // allowed point. That move stays even if a later step of the repair fails.
    if (!PassesFilter(mesh, filter, agentRef))
    {
        NavPolyRef nearest = 0;
        float point[3];
        query->findNearestPoly(agent.position, extents, &filter, &nearest, point);
        if (nearest == 0)
        {
            agentRef = 0;
            return false;
        }
        agentRef = nearest;
        navVcopy(agentPos, point);
        navVcopy(agent.position, point);
    }
    // i becomes the first disallowed polygon and j the first allowed one after it, where the old
    // path is rejoined. With 12 polygons of which 5 and 6 are disallowed, i is 5 and j is 7, and
    // the search runs from path[4] to path[7].
    const int count = corridor.getPathCount();
    const NavPolyRef* path = corridor.getPath();
    int i = -1;
    for (int k = 0; k < std::min(count, kRepairCheckedPolys); ++k)
        if (!PassesFilter(mesh, filter, path[k]))
        {
            i = k;
            break;
        }
    if (i < 0)
        return true;

    const int windowEnd = std::min(i + kRepairSearchedPolys, count);
    int j = -1;
    for (int k = i + 1; k < windowEnd; ++k)
        if (PassesFilter(mesh, filter, path[k]))
        {
            j = k;
            break;
        }
    NavPolyRef goal = 0;
    if (j >= 0)
        goal = path[j];
    else if (windowEnd >= count)
    {
        // The rest of the path holds no allowed polygon, so the one nearest the target stands in
        // as the goal. Setting j to the last entry leaves no old tail to append.
        float point[3];
        query->findNearestPoly(corridor.getTarget(), extents, &filter, &goal, point);
        if (goal != 0)
            j = count - 1;
    }
    if (goal == 0)
        return i - 1 > 0; // nothing to repair towards: fine unless the start itself is gone

    NavPolyRef startRef = agentRef;
    float startPos[3];
    navVcopy(startPos, agentPos);
    // Starting from the last good polygon before the gap keeps the path up to there. With i at 0
    // or 1 the start is the agent's own polygon.
    if (i - 1 > 0)
    {
        startRef = path[i - 1];
        query->closestPointOnPoly(startRef, agent.position, startPos);
    }
    NavStatus status = query->beginPathSearch(startRef, goal, startPos, corridor.getTarget(), &filter);
    if (NavStatusFailed(status))
        return false;
    int done = 0;
    // The search has to finish within this one call. Running out of iterations counts as a failed
    // repair, as does a partial result below, and the corridor is left for the caller to reset.
    status = query->updatePathSearch(kRepairIterations, &done);
    if (!NavStatusSucceed(status) || NavStatusInProgress(status))
        return false;
    int found = 0;
    status = query->finishPathSearch(&found);
    if (NavStatusFailed(status) || NavStatusDetail(status, kNavPartialResult))
        return false;
    // Upper bound for the copies below, which therefore need no checks: the agent's polygon, the
    // kept head, the search result and at most count old entries.
    const int capacity = 1 + std::max(0, i - 1) + kRepairMaxPolys + count;
    NavPolyRef* combined = static_cast<NavPolyRef*>(navTempAlloc(sizeof(NavPolyRef) * size_t(capacity)));
    if (combined == nullptr)
        return false;
    NavPolyRef result[kRepairMaxPolys];
    int resultCount = 0;
    status = query->getPathSearchResult(result, &resultCount, kRepairMaxPolys);
    if (NavStatusFailed(status) || resultCount < 1)
    {
        navTempFree(combined);
        return false;
    }
    // Joins head, detour and old tail in a separate buffer, because path still points into the
    // corridor. For i = 5, j = 7 and a search result of 4 polygons this gives 1 + 4 + 3 + 4 = 12
    // entries.
    int n = 0;
    combined[n++] = agentRef;
    for (int k = 1; k <= i - 1; ++k)
        combined[n++] = path[k];
    // result[0] is the start polygon, which is already the last entry copied.
    for (int k = 1; k < resultCount; ++k)
        combined[n++] = result[k];
    for (int k = j + 1; k < count; ++k)
        combined[n++] = path[k];
    // The last polygon can differ when a substitute goal was used. On a path this short a complete
    // new path is then requested too, if the agent repaths by itself.
    const NavPolyRef oldLast = path[count - 1];
    if (n < kRepairCheckedPolys && (agent.params.updateFlags & kCrowdAutoRepath) != 0 && combined[n - 1] != oldLast)
        agent.flags |= kCrowdAgentRepath;
    float target[3];
    // A local copy keeps the argument independent of the corridor that setCorridor is about to
    // rewrite.
    navVcopy(target, corridor.getTarget());
    corridor.setCorridor(target, query, combined, n, corridor.isPathPartial());
    navTempFree(combined);
    return true;
}

// Adds the average push away from nearby agents to the desired velocity. The own position is a
// parameter because an agent that arrives in this step is judged from its staged position, not
// from agent.position.
void Separate(CrowdAgent& agent, const float* ownPosition, const CrowdUpdateContext& context)
{
    float push[3] = {0, 0, 0};
    float count = 0.0f;
    const float reach = kSeparationDistanceFactor * agent.params.radius;
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const int id = agent.neighbours[n].index;
        // Obstacles share the neighbour list but take no part in separation.
        if (id >= context.activeAgentCount)
            continue;
        const CrowdAgent& other = context.Agent(context.activeAgents[id]);
        const float offset[3] = {ownPosition[0] - other.position[0], 0.0f, ownPosition[2] - other.position[2]};
        const float distanceSquared = offset[0] * offset[0] + offset[2] * offset[2];
        // Nearly coincident agents give no usable direction and a division by almost zero; beyond
        // reach the weight would turn negative and pull instead of push.
        if (distanceSquared < 0.00001f || distanceSquared > reach * reach)
            continue;
        const float distance = std::sqrt(distanceSquared);
        // The agent with the smaller priority value gives way: it is pushed at double strength,
        // the other not at all. A neighbour with factor 0 still counts in the average.
        const float f = agent.params.priority == other.params.priority ? 1.0f
                        : agent.params.priority < other.params.priority ? 2.0f
                                                                          : 0.0f;
        // The weight falls with the square of the distance and is 0 at reach. With radius 0.5
        // reach is 1.25, and at distance 0.625 equal priorities give (1 - 0.25) * 0.7 = 0.525.
        // Dividing by the distance then reduces offset to its direction.
        const float ratio = distance / reach;
        const float weight = (1.0f - ratio * ratio) * kSeparationWeight * f;
        navVmad(push, push, offset, weight / distance);
        count += 1.0f;
    }
    if (count <= 0.0001f)
        return;
    navVmad(agent.desiredVelocity, agent.desiredVelocity, push, 1.0f / count);
    const float speedSquared = navVdot(agent.desiredVelocity, agent.desiredVelocity);
    const float desiredSquared = agent.desiredSpeed * agent.desiredSpeed;
    if (speedSquared > desiredSquared && speedSquared > 0.0f)
    {
        const float scale = desiredSquared / speedSquared;
        for (float& c : agent.desiredVelocity)
            c *= scale;
    }
}
} // namespace

// Infinity stands for a length that is not known yet, which keeps comparisons such as the one with
// the stopping distance false.
float CrowdCornerPathLength(const CrowdAgent& agent)
{
    if (agent.cornerCount == 0)
        return agent.corridor.getPathCount() == 1 ? navVdist(agent.position, agent.corridor.getTarget()) : kInfinity;
    // The corner list is limited to kCrowdMaxCorners, so a last corner without the end flag means
    // that the path goes on beyond the known part.
    if ((agent.cornerFlags[agent.cornerCount - 1] & kNavStraightPathEnd) == 0)
        return kInfinity;
    float length = navVdist(agent.position, agent.cornerVerts);
    for (int i = 1; i < agent.cornerCount; ++i)
        length += navVdist(&agent.cornerVerts[(i - 1) * 3], &agent.cornerVerts[i * 3]);
    return length;
}

// The x-z distance to the goal, capped at range, so a result equal to range means the goal is not
// known to be nearer. It is measured straight to the last corner, not along the path.
float CrowdDistanceToGoal(const CrowdAgent& agent, float range)
{
    if (agent.cornerCount == 0)
        return std::min(range, navVdist2D(agent.position, agent.corridor.getTarget()));
    if ((agent.cornerFlags[agent.cornerCount - 1] & kNavStraightPathEnd) != 0)
        return std::min(range, navVdist2D(agent.position, &agent.cornerVerts[(agent.cornerCount - 1) * 3]));
    return range;
}

void CrowdStagePathValidity(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query)
{
    for (int s = 0; s < range.count; ++s)
    {
        const int index = range.activeIndices[s];
        CrowdAgent& agent = context.Agent(index);
        if (agent.state == kCrowdStateOffMesh)
            continue;
        NavPolyRef agentRef = 0;
        if (!RepairPath(agent, context.filters[index], context.searchExtents, query, agentRef))
            FailRepair(agent, agentRef);
    }
    for (int s = 0; s < range.count; ++s)
    {
        const int index = range.activeIndices[s];
        CrowdAgent& agent = context.Agent(index);
        if (agent.state == kCrowdStateOffMesh || (agent.flags & kCrowdAgentHasTarget) == 0 ||
            (agent.params.updateFlags & kCrowdAutoRepath) == 0)
            continue;
        // A stale partial path is queried again only once the agent is within its radius of that
        // path's end; before that it still has ground to cover.
        if (!agent.corridor.isValid())
            agent.flags |= kCrowdAgentRepath;
        else if (agent.corridor.isPathPartial() && agent.corridor.isPathStale() && agent.cornerCount > 0 &&
                 (agent.cornerFlags[0] & kNavStraightPathEnd) != 0 &&
                 navVdist2D(agent.cornerVerts, agent.position) < agent.params.radius)
            agent.flags |= kCrowdAgentRepath;
    }
}

void CrowdStageNeighbours(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query)
{
    for (int s = 0; s < range.count; ++s)
    {
        const int index = range.activeIndices[s];
        CrowdAgent& agent = context.Agent(index);
        const bool avoids =
            agent.state != kCrowdStateOffMesh && (agent.params.updateFlags & kCrowdObstacleAvoidance) != 0;
        // Without avoidance the neighbour list is emptied, so CrowdStageSteering skips separation
        // for this agent as well.
        if (!avoids)
        {
            agent.neighbourCount = 0;
            continue;
        }
        UpdateNeighbours(agent, range.firstActive + s, context);
        const PathCorridor& corridor = agent.corridor;
        if (corridor.getPathCount() == 0 || corridor.getLastPoly() == corridor.getFirstPoly() ||
            (agent.cornerCount > 0 &&
             (agent.cornerFlags[0] & (kNavStraightPathEnd | kNavStraightPathOffMeshConnection)) != 0))
        {
            ClearBoundary(agent.boundary);
            continue;
        }
        // Walls are gathered as far out as the agent can get in the prediction time, and again
        // only after it has moved a quarter of that. With radius 0.5, speed 3 and 2 seconds, reach
        // is 6.5 and the refresh comes at 1.625. The negated test also refreshes when the distance
        // is not a number.
        const float reach = agent.params.radius + context.predictionTime * std::sqrt(navVdot(agent.velocity, agent.velocity));
        const float dx = agent.position[0] - agent.boundary.center[0];
        const float dz = agent.position[2] - agent.boundary.center[2];
        if (!(std::sqrt(dx * dx + dz * dz) < reach * 0.25f))
            UpdateBoundary(agent.boundary, corridor.getFirstPoly(), agent.position, reach, query,
                           &context.filters[index]);
    }
}

// Finds corners and shortcuts for the walking agents first, then sets speed and direction for the
// whole slice. It must not write agent.position, since Separate reads the positions of agents that
// may belong to another slice.
void CrowdStageSteering(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query,
                        float dt)
{
    for (int s = 0; s < range.count; ++s)
    {
        const int index = range.activeIndices[s];
        CrowdAgent& agent = context.Agent(index);
        if (agent.state != kCrowdStateWalking)
            continue;
        const dtQueryFilter* filter = &context.filters[index];
        PathCorridor& corridor = agent.corridor;
        const NavStatus status = corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys,
                                                      &agent.cornerCount, kCrowdMaxCorners, query);
        agent.remainingDistance = CrowdCornerPathLength(agent);
        if (agent.cornerCount == 1)
        {
            // A lone corner from an incomplete result does not lead to the corridor's end, so the
            // corridor is marked invalid, which CrowdStagePathValidity checks for when it requests
            // new paths.
            if (NavStatusDetail(status, kNavPartialResult))
                corridor.setValid(false);
            else if (navVdist2DSqr(agent.cornerVerts, corridor.getPos()) >= 0.0001f)
                corridor.optimizePathVisibility(agent.cornerVerts, query, filter);
        }
        else if (agent.cornerCount >= 2 && navVdist2DSqr(&agent.cornerVerts[3], corridor.getPos()) >= 0.0001f)
        {
            float second[3];
            navVcopy(second, &agent.cornerVerts[3]);
            NavRaycastHit direct;
            query->raycast(corridor.getFirstPoly(), corridor.getPos(), second, filter, &direct, nullptr, nullptr, 0);
            if (direct.pathCost >= 1.0f)
            {
                NavRaycastHit toFirst;
                NavRaycastHit onwards;
                query->raycast(corridor.getFirstPoly(), corridor.getPos(), agent.cornerVerts, filter, &toFirst,
                               nullptr, nullptr, 0);
                query->raycast(agent.cornerPolys[0], agent.cornerVerts, second, filter, &onwards, nullptr, nullptr, 0);
                // The path is pulled straight to the second corner only where the direct ray costs
                // less than the two legs through the first, as with 5 against 3 + 4.
                if (direct.pathCost < toFirst.pathCost + onwards.pathCost)
                    corridor.optimizePathVisibility(second, query, filter);
            }
        }
    }
    for (int s = 0; s < range.count; ++s)
    {
        const int index = range.activeIndices[s];
        CrowdAgent& agent = context.Agent(index);
        // Both marks hold for one step and are cleared before the early exit below, so that an old
        // staged position is not taken for a new one.
        agent.flags &= uint8_t(~kCrowdAgentBraking);
        agent.staged = 0;
        if (agent.state == kCrowdStateIdle || agent.state == kCrowdStateOffMesh)
        {
            agent.desiredSpeed = 0.0f;
            agent.desiredVelocity[0] = agent.desiredVelocity[1] = agent.desiredVelocity[2] = 0.0f;
            continue;
        }
        float direction[3] = {0, 0, 0};
        if (agent.state == kCrowdStateWalking)
        {
            if (agent.cornerCount > 0)
                Direction2D(direction, agent.position, agent.cornerVerts);
            else if (agent.corridor.getPathCount() > 0)
                Direction2D(direction, agent.position, agent.corridor.getTarget());
        }
        float speed = (agent.flags & kCrowdAgentStopped) != 0 || agent.state == kCrowdStateAtOffMesh
                          ? 0.0f
                          : agent.params.maxSpeed;
        // An unknown path length is infinite and so never stops the agent here. A corridor of one
        // polygon without corners is exempt from this test.
        if (agent.remainingDistance < agent.params.stoppingDistance &&
            (agent.cornerCount > 0 || agent.corridor.getPathCount() >= 2))
            speed = 0.0f;
        agent.desiredSpeed = speed;
        const float* ownPosition = agent.position;
        if ((agent.params.updateFlags & kCrowdAutoBraking) != 0)
        {
            const float slowDown = 2.0f * agent.params.radius;
            const float d = CrowdDistanceToGoal(agent, slowDown);
            const float v = std::sqrt(navVdot(agent.velocity, agent.velocity));
            const float step = dt * v;
            // Arrived means that this step would reach the goal. As d is capped at slowDown, a
            // longer step needs a second measurement: with radius 0.5, speed 20 and dt 0.1,
            // slowDown is 1 and the step 2, and a goal 1.5 away passes only the second test.
            const bool arrived = (d < step + kArrivalTolerance && d < slowDown) ||
                                 (slowDown < step && CrowdDistanceToGoal(agent, step) < step);
            if (arrived)
            {
                agent.desiredSpeed = 0.0f;
                agent.corridor.snapToTarget();
                // The arrival point is staged instead of written to agent.position, which the
                // separation of other agents still reads during this stage.
                navVcopy(agent.stagedPosition, agent.corridor.getPos());
                agent.staged = 1;
                ownPosition = agent.stagedPosition;
                agent.velocity[0] = agent.velocity[1] = agent.velocity[2] = 0.0f;
                ClearBoundary(agent.boundary);
                agent.flags |= kCrowdAgentBraking;
            }
            else if (d < slowDown && d * agent.params.maxSpeed < slowDown * v)
            {
                // A steady deceleration of v * v / (2 * d) ends at rest after the distance d. For
                // v = 2, d = 1 and dt = 0.1 the speed becomes 2 - 0.1 * 4 / 2 = 1.8. Here d is
                // above the step length, or the agent would have arrived, so d is not 0 and the
                // result stays above v / 2.
                agent.desiredSpeed = v - dt * v * v / (2.0f * d);
                ClearBoundary(agent.boundary);
                agent.flags |= kCrowdAgentBraking;
            }
        }
        for (int k = 0; k < 3; ++k)
            agent.desiredVelocity[k] = direction[k] * agent.desiredSpeed;
        // An agent with desired speed 0 is not set moving by its neighbours, because the limit at
        // the end of Separate scales the push back to zero.
        if (agent.neighbourCount > 0)
            Separate(agent, ownPosition, context);
    }
}

// The query object is refilled for each avoiding agent, so jobs running at the same time each need
// their own.
void CrowdStageVelocity(const CrowdUpdateContext& context, const CrowdJobRange& range, ObstacleAvoidanceQuery* query)
{
    for (int s = 0; s < range.count; ++s)
    {
        const int index = range.activeIndices[s];
        CrowdAgent& agent = context.Agent(index);
        if (agent.state == kCrowdStateOffMesh)
            continue;
        if ((agent.params.updateFlags & kCrowdObstacleAvoidance) == 0)
        {
            navVcopy(agent.newVelocity, agent.desiredVelocity);
            continue;
        }
        FillAvoidanceQuery(*query, agent, range.firstActive + s, context);
        // Qualities above 4 are treated as 4, so context.quality must hold at least five entries.
        const int level = std::min<int>(agent.params.avoidanceQuality, 4);
        query->sampleVelocityAdaptive(agent.velocity, agent.desiredVelocity, agent.params.radius, agent.params.height,
                                      agent.desiredSpeed, agent.newVelocity, context.predictionTime,
                                      context.quality[level]);
    }
}

void CrowdStageSurface(const CrowdUpdateContext& context, const CrowdJobRange& range, dtNavMeshQuery* query)
{
    const bool heights = context.heightQuery != nullptr && context.heightQuery->hasSurfaces();
    for (int s = 0; s < range.count; ++s)
    {
        const int index = range.activeIndices[s];
        CrowdAgent& agent = context.Agent(index);
        if (agent.state == kCrowdStateOffMesh)
        {
            agent.remainingDistance = kInfinity;
            continue;
        }
        // The corridor decides where the agent ends up: it follows the move along the mesh, and
        // its position is copied back over the agent's.
        agent.corridor.movePosition(agent.position, query, &context.filters[index]);
        navVcopy(agent.position, agent.corridor.getPos());
        // An idle agent's corridor is cut to its current polygon, so no old path remains to be
        // followed.
        if (agent.state == kCrowdStateIdle)
            agent.corridor.reset(agent.corridor.getFirstPoly(), agent.position);
        // Corners are found again from the moved position because the next update reads them
        // before its steering stage renews them.
        agent.corridor.findCorners(agent.cornerVerts, agent.cornerFlags, agent.cornerPolys, &agent.cornerCount,
                                   kCrowdMaxCorners, query);
        agent.remainingDistance = CrowdCornerPathLength(agent);
        // Only agent.position is raised or lowered, after the distance is taken, so the corridor
        // and remainingDistance keep to the navigation mesh.
        if (heights)
        {
            Vector3f p(agent.position[0], agent.position[1], agent.position[2]);
            if (context.heightQuery->correctHeight(p))
                agent.position[1] = p.y;
        }
    }
}

// Works in place: previousPosition holds the old position on entry and the velocity on return, so
// a second call without a new position stored in between would take a velocity for a position.
// Moving from 1.0 to 1.2 with dt 0.1 leaves 2.0. dt must not be 0.
void CrowdStageMeasuredVelocity(const CrowdJobRange& range, float dt)
{
    for (int s = 0; s < range.count; ++s)
    {
        CrowdAgent& agent = *range.agents[range.activeIndices[s]];
        for (int k = 0; k < 3; ++k)
            agent.previousPosition[k] = (agent.position[k] - agent.previousPosition[k]) / dt;
    }
}
