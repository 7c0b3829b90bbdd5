/*
 * Owns the crowd's agent and obstacle records, the navigation queries and the queue of move
 * requests. Init sizes the pools and InitQueries binds a mesh; AddAgent fails until the second has
 * allocated the main query, and Init frees that query again, so the order matters. Records live in
 * slots addressed by index, and free slots form linked lists threaded through the records
 * themselves. Move targets pass from RequestMoveTarget to SetMoveTarget, which either adjusts the
 * existing corridor or queues a path search. Index parameters are mostly used unchecked, so
 * callers must pass indices of live slots.
 */
#include "Runtime/NavigationMesh/CrowdManager.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/CrowdAvoidance.h"
#include "Runtime/NavigationMesh/HeightMeshQuery.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kPathGranularity = 32;
constexpr int kJobQueryNodes = 500;

void ZeroVector(float* v)
{
    v[0] = v[1] = v[2] = 0.0f;
}
} // namespace

CrowdManager::CrowdManager() = default;

CrowdManager::~CrowdManager()
{
    ReleaseAll();
}

// Also the first step of Init, so it has to leave a state that can be grown again: both capacities
// and both free list heads return to 0, which reads as an empty list. Pointers are nulled after
// freeing, which makes a repeated call do nothing more.
void CrowdManager::ReleaseAll()
{
    m_Agents.clear();
    m_Traversals.clear();
    m_Filters.clear();
    m_MoveRequests.clear();
    m_ActiveAgents.clear();
    m_ActiveObstacles.clear();
    m_Obstacles.clear();
    m_LinksInUse.clear();
    m_PathResult.clear();
    m_AgentCapacity = 0;
    m_FreeAgent = 0;
    m_ObstacleCapacity = 0;
    m_FreeObstacle = 0;
    m_PathRequestInFlight = 0;
    m_CaptureRecords.clear();
    if (m_Grid != nullptr)
        ProximityGrid::destroy(m_Grid);
    m_Grid = nullptr;
    if (m_Query != nullptr)
        dtFreeNavMeshQuery(m_Query);
    m_Query = nullptr;
    for (dtNavMeshQuery*& query : m_JobQueries)
    {
        if (query != nullptr)
            dtFreeNavMeshQuery(query);
        query = nullptr;
    }
}

// Discards everything held so far. GrowAgents refuses a capacity that is not above the current
// one, which is 0 here, so maxAgents must be positive. On failure the pools may be partly set up;
// the next Init clears them.
bool CrowdManager::Init(int maxAgents)
{
    ReleaseAll();
    for (ObstacleAvoidanceParams& level : m_Quality)
    {
        level.velocityBias = 0.7f;
        level.desiredVelocityWeight = 0.2f;
        level.currentVelocityWeight = 0.1f;
        level.impactTimeWeight = 2.0f;
        level.adaptiveDivisions = 7;
        level.adaptiveRings = 3;
        level.adaptiveDepth = 3;
    }
    // The default filter accepts every polygon flag. It has to be ready before GrowAgents, which
    // copies it into each agent's filter slot.
    m_DefaultFilter = dtQueryFilter();
    m_DefaultFilter.setIncludeFlags(0xffffffffu);
    m_Grid = ProximityGrid::create();
    if (m_Grid == nullptr)
        return false;
    if (!GrowAgents(maxAgents) || !GrowObstacles(maxAgents))
        return false;
    m_PathResult.assign(kPathGranularity, 0);
    return true;
}

// Can be called again for another mesh: the main query is kept and initialised anew, while the job
// queries are freed and allocated again. A failure returns at once and leaves the height query and
// search extents as they were.
bool CrowdManager::InitQueries(const dtNavMesh* mesh, const HeightMeshQuery* heightQuery, float referenceLength,
                               int maxNodes)
{
    m_Mesh = mesh;
    if (!m_PathQueue.init(kPathGranularity, maxNodes, mesh))
        return false;
    if (m_Query == nullptr)
        m_Query = dtAllocNavMeshQuery();
    if (m_Query == nullptr || NavStatusFailed(m_Query->init(mesh, std::min(maxNodes, 512))))
        return false;
    for (dtNavMeshQuery*& query : m_JobQueries)
    {
        if (query != nullptr)
            dtFreeNavMeshQuery(query);
        query = dtAllocNavMeshQuery();
        if (query == nullptr || NavStatusFailed(query->init(mesh, kJobQueryNodes)))
            return false;
    }
    m_HeightQuery = heightQuery;
    // Half as tall as wide would be too tight or too loose for other agent sizes, so the box
    // scales with the reference length: a length of 2 gives 4, 3 and 4.
    m_SearchExtents[0] = 2.0f * referenceLength;
    m_SearchExtents[1] = 1.5f * referenceLength;
    m_SearchExtents[2] = 2.0f * referenceLength;
    return true;
}

// Sizes the grid's pool at eight entries per record, computed in 64 bits so that the product
// cannot overflow before the cap. 100 agents and 100 obstacles give 1600; from 8192 records on,
// the cap of 65535 applies. With no grid there is nothing to size and the call succeeds.
bool CrowdManager::RebuildGrid()
{
    const int64_t pool = 8 * (int64_t(m_AgentCapacity) + int64_t(m_ObstacleCapacity));
    return m_Grid == nullptr || m_Grid->init(int(std::min<int64_t>(pool, 65535)));
}

// Adds slots and puts them on the free list. Agents are held by pointer, so references to existing
// ones survive the growth of the vector.
bool CrowdManager::GrowAgents(int capacity)
{
    if (capacity <= m_AgentCapacity)
        return false;
    const int old = m_AgentCapacity;
    m_Agents.reserve(size_t(capacity));
    for (int i = old; i < capacity; ++i)
    {
        std::unique_ptr<CrowdAgent> agent = std::make_unique<CrowdAgent>();
        ClearBoundary(agent->boundary);
        agent->flags = 0;
        // While a slot is free, neighbourCount holds the index of the next free slot. It is a real
        // count only for active agents, so check the active flag before reading it.
        agent->neighbourCount = i + 1; // the free list
        m_Agents.push_back(std::move(agent));
    }
    m_Traversals.resize(size_t(capacity), OffMeshTraversal{});
    m_Filters.resize(size_t(capacity), m_DefaultFilter);
    m_MoveRequests.reserve(size_t(capacity));
    m_ActiveAgents.reserve(size_t(capacity));
    // The new records lead to the old free list.
    m_Agents[size_t(capacity - 1)]->neighbourCount = m_FreeAgent == old ? capacity : m_FreeAgent;
    m_FreeAgent = old;
    m_AgentCapacity = capacity;
    return RebuildGrid();
}

// Same scheme as for agents, with nextFree as the link. Obstacles are stored by value, so growth
// can move them: take references only afterwards, as AddObstacle does.
bool CrowdManager::GrowObstacles(int capacity)
{
    if (capacity <= m_ObstacleCapacity)
        return true;
    const int old = m_ObstacleCapacity;
    m_Obstacles.resize(size_t(capacity));
    for (int i = old; i < capacity; ++i)
    {
        CrowdObstacle& obstacle = m_Obstacles[size_t(i)];
        std::memset(&obstacle, 0, sizeof(obstacle));
        obstacle.kind = kCrowdObstacleFree;
        obstacle.nextFree = i + 1;
    }
    m_Obstacles[size_t(capacity - 1)].nextFree = m_FreeObstacle == old ? capacity : m_FreeObstacle;
    m_FreeObstacle = old;
    m_ActiveObstacles.reserve(size_t(capacity));
    m_ObstacleCapacity = capacity;
    return RebuildGrid();
}

// Places the agent on the nearest polygon its walkable mask allows, so its position can differ
// from the one asked for. On failure the index stays -1 and no slot is taken.
bool CrowdManager::AddAgent(const float* position, const CrowdAgentParams& params, int* index)
{
    *index = -1;
    if (m_Query == nullptr)
        return false;
    dtQueryFilter filter = m_DefaultFilter;
    filter.setIncludeFlags(params.walkableMask);
    NavPolyRef ref = 0;
    float point[3];
    m_Query->findNearestPoly(position, m_SearchExtents, &filter, &ref, point);
    if (ref == 0)
        return false;
    if (m_HeightQuery != nullptr)
    {
        Vector3f corrected(point[0], point[1], point[2]);
        // The polygon surface is only an approximation of the ground, so the height query may
        // replace y. If it reports failure, the polygon's own height stays.
        if (m_HeightQuery->correctHeight(corrected))
            point[1] = corrected.y;
    }
    // Doubles the pool when the free list is empty; the maximum with 1 lets a capacity of 0 grow
    // as well.
    if (m_FreeAgent >= m_AgentCapacity && !GrowAgents(std::max(1, 2 * m_AgentCapacity)))
        return false;
    const int i = m_FreeAgent;
    CrowdAgent& agent = *m_Agents[size_t(i)];
    // Done before the slot leaves the free list, so a failure here loses no slot.
    if (!agent.corridor.init(m_Mesh, kPathGranularity))
        return false;
    m_Filters[size_t(i)] = filter;
    // Must be read before neighbourCount is set to 0 below, or the rest of the free list would be
    // lost.
    m_FreeAgent = agent.neighbourCount;

    agent.corridor.reset(ref, point);
    ClearBoundary(agent.boundary);
    agent.params = params;
    agent.neighbourCount = 0;
    agent.cornerCount = 0;
    navVcopy(agent.position, point);
    agent.topologyTimer = 0.0f;
    agent.desiredSpeed = 0.0f;
    ZeroVector(agent.displacement);
    ZeroVector(agent.desiredVelocity);
    ZeroVector(agent.velocity);
    ZeroVector(agent.newVelocity);
    ZeroVector(agent.previousPosition);
    agent.remainingDistance = -1.0f;
    agent.state = kCrowdStateIdle;
    // The two top bits survive from the slot's previous use; the others are cleared, so no old
    // target or queue flag carries over.
    agent.flags = uint8_t((agent.flags & 0xC0) | kCrowdAgentActive);
    agent.targetRef = 0;
    agent.targetState = kCrowdTargetNone;
    navVcopy(agent.requestedTargetPosition, point);
    m_Traversals[size_t(i)] = OffMeshTraversal{};
    *index = i;
    return true;
}

// Cancels the search in flight whichever entry is passed, and leaves the agent's target state to
// the caller.
void CrowdManager::RemoveMoveRequest(size_t entry)
{
    const int agentIndex = m_MoveRequests[entry];
    m_MoveRequests.erase(m_MoveRequests.begin() + std::ptrdiff_t(entry));
    m_Agents[size_t(agentIndex)]->flags &= uint8_t(~kCrowdAgentQueued);
    m_PathQueue.cancelRequest(m_PathRequestInFlight);
    m_PathRequestInFlight = 0;
}

// Does nothing for an index out of range or an inactive slot. The caller's index becomes -1, so a
// second call with the same variable has no effect.
void CrowdManager::RemoveAgent(int* index)
{
    const int i = *index;
    if (i < 0 || i >= m_AgentCapacity)
        return;
    CrowdAgent& agent = *m_Agents[size_t(i)];
    if ((agent.flags & kCrowdAgentActive) == 0)
        return;
    // Frees a link the agent is still crossing; otherwise it would stay marked as in use after the
    // agent is gone.
    CompleteOffMeshLink(i, false);
    agent.flags &= uint8_t(~kCrowdAgentActive);
    agent.corridor.release();
    if (agent.targetState != kCrowdTargetNone)
    {
        const auto found = std::find(m_MoveRequests.begin(), m_MoveRequests.end(), i);
        if (found != m_MoveRequests.end())
            m_MoveRequests.erase(found);
        // Only an agent in this state has its search running. In the requesting state the search
        // in flight may belong to another agent and must go on.
        if (agent.targetState == kCrowdTargetWaitingForPath)
        {
            m_PathQueue.cancelRequest(m_PathRequestInFlight);
            m_PathRequestInFlight = 0;
        }
        agent.targetState = kCrowdTargetNone;
    }
    agent.flags &= uint8_t(~kCrowdAgentQueued);
    m_CaptureRecords.erase(i);
    agent.neighbourCount = m_FreeAgent;
    m_FreeAgent = i;
    *index = -1;
}

const PathSearchRecord* CrowdManager::GetPathSearchRecord(int index) const
{
    const auto found = m_CaptureRecords.find(index);
    return found == m_CaptureRecords.end() ? nullptr : found->second->get();
}

// Returns the agent's record holder, creating it on first use. The map keeps ownership, and the
// pointer is valid until RemoveAgent or ReleaseAll drops the entry.
PathSearchRecordHolder* CrowdManager::CaptureRecordFor(int index)
{
    auto& holder = m_CaptureRecords[index];
    if (holder == nullptr)
        holder.reset(PathSearchRecordHolder::create());
    // The lookup above has already inserted an empty entry. It is erased when creation fails,
    // because GetPathSearchRecord dereferences every entry it finds.
    if (holder == nullptr)
        m_CaptureRecords.erase(index);
    const auto found = m_CaptureRecords.find(index);
    return found == m_CaptureRecords.end() ? nullptr : found->second.get();
}

void CrowdManager::MoveAgent(int index, const float* position)
{
    CrowdAgent& agent = *m_Agents[size_t(index)];
    navVcopy(agent.position, position);
    agent.remainingDistance = -1.0f;
    // For an agent that is walking or on a link, only the position changes here and the corridor
    // is left alone.
    if (agent.state != kCrowdStateIdle)
        return;
    // An idle agent has no path to keep: the corridor slides to the new place, shrinks to the
    // polygon reached, and its position on the mesh replaces the one passed in.
    agent.corridor.movePosition(position, m_Query, &m_Filters[size_t(index)]);
    agent.corridor.reset(agent.corridor.getFirstPoly(), agent.corridor.getPos());
    navVcopy(agent.position, agent.corridor.getPos());
    agent.cornerCount = 0;
}

void CrowdManager::RequestMoveTarget(int index, const float* position)
{
    CrowdAgent& agent = *m_Agents[size_t(index)];
    // The raw request is remembered even if no polygon is found near it; the point on the mesh is
    // handled separately.
    navVcopy(agent.requestedTargetPosition, position);
    agent.flags |= kCrowdAgentHasTarget;
    NavPolyRef ref = 0;
    float point[3] = {0, 0, 0};
    if (m_Query != nullptr)
        m_Query->findNearestPoly(position, m_SearchExtents, &m_Filters[size_t(index)], &ref, point);
    if (ref == 0)
    {
        agent.targetRef = 0;
        return;
    }
    SetMoveTarget(index, ref, point);
    // An agent on a link keeps its state, since CompleteOffMeshLink is what ends the crossing and
    // sets it to walking.
    if (agent.state != kCrowdStateOffMesh)
        agent.state = kCrowdStateWalking;
}

// Chooses between starting a search and reusing what is there. An agent that is already requesting
// gets no second entry in m_MoveRequests.
void CrowdManager::SetMoveTarget(int index, NavPolyRef ref, const float* point)
{
    CrowdAgent& agent = *m_Agents[size_t(index)];
    if (agent.targetState == kCrowdTargetRequesting)
    {
        agent.targetRef = ref;
        return;
    }
    if (agent.targetState == kCrowdTargetWaitingForPath)
    {
        if (agent.targetRef == ref)
            return;
        // Another polygon: the search in flight (the queue's first entry) starts over.
        m_PathQueue.cancelRequest(m_PathRequestInFlight);
        m_PathRequestInFlight = 0;
        if (!m_MoveRequests.empty())
            m_MoveRequests.erase(m_MoveRequests.begin());
    }
    else if (agent.targetState == kCrowdTargetNone && agent.targetRef == ref && m_Mesh != nullptr &&
             agent.corridor.getMeshStamp() == m_Mesh->getChangeStamp())
    {
        agent.corridor.setTargetOnLastPoly(ref, point);
        return;
    }
    m_MoveRequests.push_back(index);
    agent.targetRef = ref;
    agent.targetState = kCrowdTargetRequesting;
    agent.flags |= kCrowdAgentQueued;
    navVcopy(agent.targetPosition, point);
}

void CrowdManager::UpdateAgentParameters(int index, const CrowdAgentParams& params)
{
    CrowdAgent& agent = *m_Agents[size_t(index)];
    agent.params = params;
    dtQueryFilter& filter = m_Filters[size_t(index)];
    // The other parameters need no further work; only a new mask can make a path invalid.
    if (params.walkableMask == filter.getIncludeFlags())
        return;
    filter.setIncludeFlags(params.walkableMask);
    // The path was found under the old mask and may cross polygons now forbidden. A corridor of
    // one polygon without corners has no path to redo.
    if (agent.cornerCount > 0 || agent.corridor.getPathCount() > 1 || agent.corridor.isPathPartial())
        agent.corridor.setStale(true);
    // The running search also began with the old mask, so its result must not be taken as current.
    if (agent.targetState == kCrowdTargetWaitingForPath)
        m_PathQueue.markStale(m_PathRequestInFlight);
}

// Costs beyond kNavMaxAreas are ignored, and areas past count keep their cost. Unlike a new mask,
// new costs mark neither the corridor nor a running search as stale.
void CrowdManager::SetAgentAreaCosts(int index, const float* costs, int count)
{
    if (count < 1)
        return;
    dtQueryFilter& filter = m_Filters[size_t(index)];
    const int n = std::min(count, kNavMaxAreas);
    for (int i = 0; i < n; ++i)
        filter.setAreaCost(i, costs[i]);
}

bool CrowdManager::IsOffMeshLinkInUse(NavPolyRef ref) const
{
    return m_LinksInUse.count(ref) != 0;
}

void CrowdManager::MarkOffMeshLinkInUse(NavPolyRef ref)
{
    m_LinksInUse.insert(ref);
}

// Ends a crossing and releases the link for others. A linkRef of 0 means no crossing, so calling
// it for any live agent is allowed. With toEnd false the agent stays where it is, as RemoveAgent
// wants.
void CrowdManager::CompleteOffMeshLink(int index, bool toEnd)
{
    OffMeshTraversal& traversal = m_Traversals[size_t(index)];
    if (traversal.linkRef == 0)
        return;
    CrowdAgent& agent = *m_Agents[size_t(index)];
    m_LinksInUse.erase(traversal.linkRef);
    traversal.linkRef = 0;
    agent.state = kCrowdStateWalking;
    agent.remainingDistance = -1.0f;
    if (toEnd)
        navVcopy(agent.position, traversal.endPosition);
}

// The new obstacle is a cylinder of zero size until SetCylinderObstacle or SetBoxObstacle gives it
// a shape.
bool CrowdManager::AddObstacle(int* index)
{
    *index = -1;
    if (m_FreeObstacle >= m_ObstacleCapacity && !GrowObstacles(std::max(1, 2 * m_ObstacleCapacity)))
        return false;
    const int i = m_FreeObstacle;
    CrowdObstacle& obstacle = m_Obstacles[size_t(i)];
    // Read the link first: the memset below wipes nextFree along with the rest.
    m_FreeObstacle = obstacle.nextFree;
    std::memset(&obstacle, 0, sizeof(obstacle));
    obstacle.kind = kCrowdObstacleCylinder;
    *index = i;
    return true;
}

void CrowdManager::RemoveObstacle(int* index)
{
    const int i = *index;
    if (i < 0 || i >= m_ObstacleCapacity)
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(i)];
    obstacle.kind = kCrowdObstacleFree;
    obstacle.nextFree = m_FreeObstacle;
    m_FreeObstacle = i;
    *index = -1;
}

// Call again when the rotation or size changes, because the world bounds are computed here and
// UpdateNeighbours relies on them for its radius and height test. Position and velocity are not
// touched.
void CrowdManager::SetCylinderObstacle(int index, const Vector3f& extents, const Vector3f& axisX,
                                       const Vector3f& axisY, const Vector3f& axisZ)
{
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    obstacle.kind = kCrowdObstacleCylinder;
    obstacle.extents = extents;
    obstacle.axes[0] = axisX;
    obstacle.axes[1] = axisY;
    obstacle.axes[2] = axisZ;
    obstacle.boundsExtents = GetCapsuleWorldExtents(extents, axisY);
}

void CrowdManager::SetBoxObstacle(int index, const Vector3f& extents, const Vector3f& axisX, const Vector3f& axisY,
                                  const Vector3f& axisZ)
{
    CrowdObstacle& obstacle = m_Obstacles[size_t(index)];
    obstacle.kind = kCrowdObstacleBox;
    obstacle.extents = extents;
    obstacle.axes[0] = axisX;
    obstacle.axes[1] = axisY;
    obstacle.axes[2] = axisZ;
    obstacle.boundsExtents = GetBoxWorldExtents(extents, obstacle.axes);
}

// Splits the crowd so that each job gets at least 50 agents, with no more than four jobs per
// thread, counting the calling one. With 3 workers and 400 agents, 4 * 4 = 16 and 400 / 50 = 8, so
// 8 jobs unless kCrowdJobQueries is lower. Without workers or below 50 agents it is one job.
int CrowdManager::JobCountFor(int activeAgents, int workerThreads)
{
    if (workerThreads <= 0 || activeAgents < 50)
        return 1;
    return std::max(1, std::min(std::min(4 * (workerThreads + 1), kCrowdJobQueries), activeAgents / 50));
}
