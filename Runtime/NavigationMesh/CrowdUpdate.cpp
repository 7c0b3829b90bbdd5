// CrowdManager::Update: the active lists, the job slices and the stages that run on the calling
// thread between the jobs (move requests, topology, the grid, collisions, off-mesh links).

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/CrowdAvoidance.h"
#include "Runtime/NavigationMesh/CrowdManager.h"
#include "Runtime/NavigationMesh/CrowdUpdateStep.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Share of an overlap that one pass removes. Two agents of equal priority with reach 1.0 and
// distance 0.8 overlap by 0.2 and move 0.2 * 0.5 * 0.7 = 0.07 each, which leaves 0.06 for the next
// pass.
constexpr float kCollisionWeight = 0.7f;
// Factor on the agent's desired velocity, not a distance: an agent that wants to go 3 units per
// second is moved 0.03, and one with no desired velocity is not moved.
constexpr float kCoincidentPush = 0.01f;
constexpr int kCollisionPasses = 4;
// In agent radii. It sets both how near the link corner an agent must come to start the crossing
// and the longest entry phase of a crossing.
constexpr float kOffMeshTriggerFactor = 2.25f;
constexpr float kTopologyThreshold = 0.5f;
constexpr int kPathResultGranule = 32;

enum class CrowdStage
{
    kPathValidity,
    kNeighbours,
    kSteering,
    kVelocity,
    kSurface,
    kMeasuredVelocity
};

// What the jobs of a stage share. It lives on the stack of Update, which is sound because RunStage
// does not return before its jobs are done. The index of a job picks its range, its query and its
// avoidance query, so no two jobs of a stage work with the same one.
struct CrowdJobData
{
    CrowdUpdateContext context;
    CrowdJobRange ranges[kCrowdJobQueries];
    dtNavMeshQuery* const* queries = nullptr;
    ObstacleAvoidanceQuery* avoidance = nullptr;
    float dt = 0.0f;
    CrowdStage stage = CrowdStage::kPathValidity;
};

void RunCrowdJob(void* data, uint32_t index)
{
    CrowdJobData& job = *static_cast<CrowdJobData*>(data);
    const CrowdJobRange& range = job.ranges[index];
    switch (job.stage)
    {
    case CrowdStage::kPathValidity:
        CrowdStagePathValidity(job.context, range, job.queries[index]);
        break;
    case CrowdStage::kNeighbours:
        CrowdStageNeighbours(job.context, range, job.queries[index]);
        break;
    case CrowdStage::kSteering:
        CrowdStageSteering(job.context, range, job.queries[index], job.dt);
        break;
    case CrowdStage::kVelocity:
        CrowdStageVelocity(job.context, range, &job.avoidance[index]);
        break;
    case CrowdStage::kSurface:
        CrowdStageSurface(job.context, range, job.queries[index]);
        break;
    case CrowdStage::kMeasuredVelocity:
        CrowdStageMeasuredVelocity(range, job.dt);
        break;
    }
}

void RunStage(CrowdJobData& job, CrowdStage stage, int jobCount)
{
    // Written before anything is scheduled, because every job reads it to choose its work.
    job.stage = stage;
    // Without a scheduler the same slices run one after the other on this thread, so the stages
    // need no second code path.
    if (!JobSchedulerExists())
    {
        for (int i = 0; i < jobCount; ++i)
            RunCrowdJob(&job, uint32_t(i));
        return;
    }
    JobFence fence;
    GetJobScheduler().ScheduleJobForEach(fence, &RunCrowdJob, &job, jobCount);
    // The steps between the stages read and change what the jobs wrote, and the next stage
    // overwrites job.stage, so nothing may still be running after this.
    fence.Sync();
}

float PlanarLength(const float* v)
{
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

// Hands the axes over as plain float pointers, which relies on Vector3f keeping x, y and z next to
// each other.
void BoxCorners(const CrowdObstacle& obstacle, Vector3f* corners)
{
    const float center[3] = {obstacle.position.x, obstacle.position.y, obstacle.position.z};
    const float extents[3] = {obstacle.extents.x, obstacle.extents.y, obstacle.extents.z};
    float floats[24];
    orientedBoxCorners(floats, center, extents, &obstacle.axes[0].x, &obstacle.axes[1].x, &obstacle.axes[2].x);
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(floats[i * 3], floats[i * 3 + 1], floats[i * 3 + 2]);
}
} // namespace

// Alternates between jobs over slices of the active list and steps on this thread that touch
// shared state or other agents. The active lists must stay unchanged from here to the last stage:
// positions in them serve as item ids in the grid and in the neighbour lists.
void CrowdManager::Update(float dt)
{
    m_ActiveAgents.clear();
    // Built anew from the traversals at every update, so a link is free again as soon as no active
    // agent holds it.
    m_LinksInUse.clear();
    for (int i = 0; i < m_AgentCapacity; ++i)
    {
        if ((m_Agents[size_t(i)]->flags & kCrowdAgentActive) == 0)
            continue;
        m_ActiveAgents.push_back(i);
        if (m_Traversals[size_t(i)].linkRef != 0)
            m_LinksInUse.insert(m_Traversals[size_t(i)].linkRef);
    }
    // The job count and slices of the previous update stay in place on this way out.
    if (m_ActiveAgents.empty() || m_Query == nullptr)
        return;
    m_ActiveObstacles.clear();
    for (int i = 0; i < m_ObstacleCapacity; ++i)
        if (m_Obstacles[size_t(i)].kind == kCrowdObstacleCylinder || m_Obstacles[size_t(i)].kind == kCrowdObstacleBox)
            m_ActiveObstacles.push_back(i);
    if (!m_AvoidanceQueries)
        m_AvoidanceQueries = std::make_unique<ObstacleAvoidanceQuery[]>(kCrowdJobQueries);

    // The context holds raw pointers into the vectors of this object. Growing the agents, filters,
    // obstacles or active lists before the last stage would leave them dangling.
    CrowdJobData job;
    CrowdUpdateContext& context = job.context;
    context.heightQuery = m_HeightQuery;
    context.quality = m_Quality;
    context.grid = m_Grid;
    context.filters = m_Filters.data();
    context.agents = m_Agents.data();
    context.obstacles = m_Obstacles.data();
    context.activeAgents = m_ActiveAgents.data();
    context.activeObstacles = m_ActiveObstacles.data();
    context.activeAgentCount = int(m_ActiveAgents.size());
    context.activeObstacleCount = int(m_ActiveObstacles.size());
    context.predictionTime = m_PredictionTime;
    context.searchExtents = m_SearchExtents;
    job.queries = m_JobQueries;
    job.avoidance = m_AvoidanceQueries.get();
    job.dt = dt;

    // Consecutive slices, earlier ones never larger than later ones.
    const int workers = JobSchedulerExists() ? GetJobScheduler().WorkerThreadCount() : 0;
    // Must not exceed kCrowdJobQueries, the length of the ranges and of both query arrays.
    const int jobCount = JobCountFor(context.activeAgentCount, workers);
    m_LastJobCount = jobCount;
    m_LastJobSizes.assign(size_t(jobCount), 0);
    int first = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        // Dividing what is left by the jobs that are left spreads the remainder over the later
        // slices. Ten agents in four jobs give 10/4 = 2, 8/3 = 2, 6/2 = 3 and 3/1 = 3; the last
        // division is by one, so no agent is left over.
        const int size = (context.activeAgentCount - first) / (jobCount - k);
        CrowdJobRange& range = job.ranges[k];
        range.agents = m_Agents.data();
        range.traversals = m_Traversals.data();
        range.activeIndices = m_ActiveAgents.data() + first;
        // Position of the slice in the active list, and so also the grid item id of its first
        // agent.
        range.firstActive = first;
        range.count = size;
        m_LastJobSizes[size_t(k)] = size;
        first += size;
    }

    RunStage(job, CrowdStage::kPathValidity, jobCount);
    // New requests are made here and not in the jobs, because all agents share one request queue.
    for (const int i : m_ActiveAgents)
    {
        CrowdAgent& agent = *m_Agents[size_t(i)];
        if ((agent.flags & kCrowdAgentRepath) == 0)
            continue;
        // A copy, so that the argument does not point into the very agent record the request is
        // for.
        float target[3];
        navVcopy(target, agent.requestedTargetPosition);
        RequestMoveTarget(i, target);
        agent.flags &= uint8_t(~kCrowdAgentRepath);
    }
    ProcessMoveRequests();
    OptimizeTopology(dt);
    // Has to come after the active lists are final and before the neighbour stage, which looks
    // agents up in this grid.
    BuildProximityGrid();
    RunStage(job, CrowdStage::kNeighbours, jobCount);
    RunStage(job, CrowdStage::kSteering, jobCount);
    // The velocity stage must already see the new positions, and no steering job may still be
    // reading the old ones, so this sits exactly between the two.
    ApplyStagedPositions();
    RunStage(job, CrowdStage::kVelocity, jobCount);
    IntegrateVelocities(dt);
    ResolveCollisions();
    RunStage(job, CrowdStage::kSurface, jobCount);
    // Triggering comes before traversing, so an agent that crosses automatically makes its first
    // step over the link in the update that starts it.
    TriggerOffMeshLinks(dt);
    TraverseOffMeshLinks(dt);
    // Last, once nothing moves the agents any more. Until now previousPosition has held the
    // position from before the integration.
    RunStage(job, CrowdStage::kMeasuredVelocity, jobCount);
}

// Serves the queue from the front with one search at a time. A request goes from requesting to
// waiting and then leaves the queue, whether it succeeded or not; an unfinished search keeps its
// place and goes on at the next update. After a removal entry is not advanced, because another
// request then stands at that index.
void CrowdManager::ProcessMoveRequests()
{
    int budget = m_PathIterationsPerUpdate;
    size_t entry = 0;
    while (entry < m_MoveRequests.size())
    {
        const int index = m_MoveRequests[entry];
        CrowdAgent& agent = *m_Agents[size_t(index)];
        const dtQueryFilter* filter = &m_Filters[size_t(index)];
        if ((agent.flags & kCrowdAgentActive) == 0 || (agent.flags & kCrowdAgentQueued) == 0)
        {
            agent.targetState = kCrowdTargetNone;
            RemoveMoveRequest(entry);
            continue;
        }
        // Snaps the wanted position to the mesh and starts the search. A request with no polygon
        // within the search extents is dropped.
        if (agent.targetState == kCrowdTargetRequesting)
        {
            NavPolyRef ref = 0;
            float point[3];
            m_Query->findNearestPoly(agent.requestedTargetPosition, m_SearchExtents, filter, &ref, point);
            if (ref == 0)
            {
                agent.targetState = kCrowdTargetNone;
                RemoveMoveRequest(entry);
                continue;
            }
            agent.targetRef = ref;
            navVcopy(agent.targetPosition, point);
            uint32_t handle = m_PathRequestInFlight;
            if (agent.corridor.getFirstPoly() != 0)
                handle = m_PathQueue.request(agent.corridor.getFirstPoly(), ref, agent.corridor.getPos(), point, filter,
                                             m_Capture != 0);
            if (handle == 0)
            {
                agent.targetState = kCrowdTargetNone;
                RemoveMoveRequest(entry);
                continue;
            }
            m_PathRequestInFlight = handle;
            agent.targetState = kCrowdTargetWaitingForPath;
            const NavPolyRef first = agent.corridor.getFirstPoly();
            float position[3];
            navVcopy(position, agent.corridor.getPos());
            // Cuts the corridor to the polygon under the agent, with its own position as target,
            // so it does not follow the old path while the search runs. That polygon is also where
            // the search starts, which is what later lets the result be joined on.
            agent.corridor.setCorridor(position, m_Query, &first, 1, false);
        }
        // An entry that is neither requesting nor waiting is passed over and stays in the queue.
        if (agent.targetState != kCrowdTargetWaitingForPath)
        {
            ++entry;
            continue;
        }
        // A search started after the budget ran out is already in flight by now, and the next
        // update gives it its first iterations.
        if (budget <= 0)
            break;
        int used = 0;
        m_PathQueue.update(budget, &used);
        budget -= used;
        const NavStatus status = m_PathQueue.getRequestStatus(m_PathRequestInFlight);
        if (NavStatusFailed(status))
        {
            agent.corridor.setValid(false);
            agent.targetState = kCrowdTargetNone;
            RemoveMoveRequest(entry);
            continue;
        }
        if (!NavStatusSucceed(status))
            break; // still searching: the budget is spent
        // The buffer grows in steps of 32 and is never shrunk here. A result of 40 polygons and a
        // corridor of 3 need at most 40 + 2 = 42 entries, which rounds up to 64.
        const int length = m_PathQueue.getPathLength(m_PathRequestInFlight);
        // Room for the corridor's polygons too: they may go in front of the result.
        const int most = std::max(length, 1) + std::max(agent.corridor.getPathCount() - 1, 0);
        const size_t wanted = size_t((most + kPathResultGranule - 1) / kPathResultGranule * kPathResultGranule);
        if (m_PathResult.size() < wanted)
            m_PathResult.resize(wanted, 0);
        const int capacity = int(m_PathResult.size());
        NavPolyRef* result = m_PathResult.data();
        int count = 0;
        float end[3];
        int32_t stamp = 0;
        // May be null although capture is on, when memory is short. The path is then used all the
        // same, without a record.
        PathSearchRecordHolder* record = m_Capture != 0 ? CaptureRecordFor(index) : nullptr;
        m_PathQueue.getPathResult(m_PathRequestInFlight, result, &count, end, &stamp, record, capacity);
        if (record != nullptr && record->get() != nullptr)
            record->setTag(index);
        m_PathRequestInFlight = 0;
        // Compares the stamp that came with the result with the mesh as it is now. A path found
        // before a mesh change is still used, but marked stale.
        agent.corridor.setStale(m_Mesh == nullptr || stamp != m_Mesh->getChangeStamp());
        const PathCorridor& corridor = agent.corridor;
        // The result can be joined only where the corridor ends. The corridor may have gained
        // polygons in front while the search ran: with corridor C, B, A and result A, D, E the new
        // path is C, B, A, D, E. If the ends do not match, the result is discarded and the
        // corridor stays.
        if (count > 0 && result[0] == corridor.getLastPoly())
        {
            // The corridor's polygons before its last go in front of the result.
            const int prefix = corridor.getPathCount() - 1;
            if (prefix > 0 && prefix < capacity)
            {
                if (prefix + count > capacity)
                    count = capacity - prefix;
                // Source and target overlap, so the copy runs from the back. A forward copy with a
                // prefix of 1 would overwrite the second polygon before it was read.
                std::copy_backward(result, result + count, result + prefix + count);
                std::copy(corridor.getPath(), corridor.getPath() + prefix, result);
                count += prefix;
            }
            // A path that stops short of the target polygon is still good: its end point is moved
            // onto the last polygon reached. If that fails too, the corridor is left as it was.
            bool usable = result[count - 1] == agent.targetRef;
            if (!usable)
            {
                float closest[3];
                usable = NavStatusSucceed(m_Query->closestPointOnPoly(result[count - 1], end, closest));
                if (usable)
                    navVcopy(end, closest);
            }
            if (usable)
                agent.corridor.setCorridor(end, m_Query, result, count, NavStatusDetail(status, kNavPartialResult));
        }
        agent.targetState = kCrowdTargetNone;
        RemoveMoveRequest(entry);
    }
}

// Improves at most one corridor per update to spread the cost, choosing the agent with the longest
// wait above the threshold. The others keep their timers, so three agents that become due together
// are served in three successive updates, in list order because a tie does not replace the earlier
// one.
void CrowdManager::OptimizeTopology(float dt)
{
    int best = -1;
    for (const int i : m_ActiveAgents)
    {
        CrowdAgent& agent = *m_Agents[size_t(i)];
        // The timer stands still for agents that are not walking or whose corridor has fewer than
        // three polygons.
        if (agent.state != kCrowdStateWalking || agent.corridor.getPathCount() < 3)
            continue;
        agent.topologyTimer += dt;
        if (agent.topologyTimer > kTopologyThreshold &&
            (best < 0 || agent.topologyTimer > m_Agents[size_t(best)]->topologyTimer))
            best = i;
    }
    if (best < 0)
        return;
    CrowdAgent& agent = *m_Agents[size_t(best)];
    agent.corridor.optimizePathTopology(m_Query, &m_Filters[size_t(best)]);
    agent.topologyTimer = 0.0f;
    if (m_Capture == 0)
        return;
    PathSearchRecordHolder* record = CaptureRecordFor(best);
    if (record == nullptr)
        return;
    // A record that was there before has its tag already; a tag is needed only when the capture
    // below creates the first one.
    const bool tagged = record->get() != nullptr;
    // Reads the nodes the optimisation left in the main query, so no other search may use that
    // query in between.
    record->capture(*m_Query->getNodePool(), agent.corridor.getFirstPoly(), agent.corridor.getLastPoly(),
                    agent.corridor.getPos(), agent.corridor.getTarget());
    if (!tagged && record->get() != nullptr)
        record->setTag(best);
}

// Enters each item as the box it sweeps within the prediction time, with cells as large as the
// average box. This lets the neighbour stage find agents and obstacles that will come close, not
// just those that are close now.
void CrowdManager::BuildProximityGrid()
{
    // Item ids are 16 bits wide. Agents take the ids first and obstacles get what remains; items
    // beyond the limit are left out of the grid.
    const int agents = std::min(int(m_ActiveAgents.size()), 65535);
    const int obstacles = std::min(int(m_ActiveObstacles.size()), 65535 - agents);
    const int activeAgentCount = int(m_ActiveAgents.size());
    float sumX = 0.0f;
    float sumZ = 0.0f;
    for (int k = 0; k < agents; ++k)
    {
        const CrowdAgent& agent = *m_Agents[size_t(m_ActiveAgents[size_t(k)])];
        // Width of the swept box along the axis. Radius 0.5 and 3 units per second along x, with a
        // prediction time of 2, give 1 + 6 = 7 in x and 1 in z.
        sumX += 2.0f * agent.params.radius + m_PredictionTime * std::fabs(agent.velocity[0]);
        sumZ += 2.0f * agent.params.radius + m_PredictionTime * std::fabs(agent.velocity[2]);
    }
    for (int k = 0; k < obstacles; ++k)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(k)])];
        sumX += 2.0f * obstacle.boundsExtents.x + m_PredictionTime * std::fabs(obstacle.velocity.x);
        sumZ += 2.0f * obstacle.boundsExtents.z + m_PredictionTime * std::fabs(obstacle.velocity.z);
    }
    const int items = agents + obstacles;
    const float cellX = items > 0 ? sumX / float(items) : 1.0f;
    const float cellZ = items > 0 ? sumZ / float(items) : 1.0f;
    m_Grid->clear(cellX, cellZ);
    auto add = [&](int id, const float* p, const float* v, float rx, float rz) {
        // The box must cover both ends of the motion, whichever way it goes. From x = 10 with
        // velocity -3, radius 0.5 and a prediction time of 2, it runs from 3.5 to 10.5.
        const float ex = p[0] + v[0] * m_PredictionTime;
        const float ez = p[2] + v[2] * m_PredictionTime;
        m_Grid->addItem(uint16_t(id), std::min(p[0], ex) - rx, std::min(p[2], ez) - rz, std::max(p[0], ex) + rx,
                        std::max(p[2], ez) + rz);
    };
    for (int k = 0; k < agents; ++k)
    {
        const CrowdAgent& agent = *m_Agents[size_t(m_ActiveAgents[size_t(k)])];
        add(k, agent.position, agent.velocity, agent.params.radius, agent.params.radius);
    }
    for (int k = 0; k < obstacles; ++k)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(k)])];
        const float p[3] = {obstacle.position.x, obstacle.position.y, obstacle.position.z};
        const float v[3] = {obstacle.velocity.x, obstacle.velocity.y, obstacle.velocity.z};
        // Obstacle ids follow those of the agents: with 10 active agents the third obstacle gets
        // id 12. ResolveCollisions tells the two kinds apart by the same active agent count.
        add(activeAgentCount + k, p, v, obstacle.boundsExtents.x, obstacle.boundsExtents.z);
    }
}

void CrowdManager::ApplyStagedPositions()
{
    for (const int i : m_ActiveAgents)
    {
        CrowdAgent& agent = *m_Agents[size_t(i)];
        if (agent.staged != 0)
            navVcopy(agent.position, agent.stagedPosition);
        // Cleared for every active agent, so that a position is not applied again at the next
        // update.
        agent.staged = 0;
    }
}

void CrowdManager::IntegrateVelocities(float dt)
{
    for (const int i : m_ActiveAgents)
    {
        CrowdAgent& agent = *m_Agents[size_t(i)];
        navVcopy(agent.previousPosition, agent.position);
        // The position advances with the velocity from before this step; the change made below
        // first shows in the next update. Agents crossing a link are placed by their traversal
        // instead.
        if (agent.state != kCrowdStateOffMesh)
            navVmad(agent.position, agent.position, agent.velocity, dt);
        const float limit = agent.params.maxAcceleration * dt;
        // Turns the velocity toward the goal by at most the acceleration allows in this step. With
        // acceleration 8 and dt 0.02 the limit is 0.16, so going from 3 toward 0 gives 2.84. A
        // goal within the limit is taken exactly, without overshoot.
        auto approach = [&](const float* toward) {
            float change[3];
            navVsub(change, toward, agent.velocity);
            const float length = std::sqrt(navVdot(change, change));
            if (length > limit && length > 0.0f)
                navVmad(agent.velocity, agent.velocity, change, limit / length);
            else
                navVcopy(agent.velocity, toward);
        };
        if ((agent.flags & kCrowdAgentBraking) == 0)
            approach(agent.newVelocity);
        else if (navVdot(agent.desiredVelocity, agent.desiredVelocity) <= navVdot(agent.velocity, agent.velocity))
        {
            navVcopy(agent.velocity, agent.desiredVelocity);
            navVcopy(agent.newVelocity, agent.desiredVelocity);
        }
        else
        {
            float desired[3];
            navVcopy(desired, agent.desiredVelocity);
            approach(desired);
            // While a braking agent still has to speed up, all three velocities are set to the one
            // actually reached, so they agree after either braking branch.
            navVcopy(agent.desiredVelocity, agent.velocity);
            navVcopy(agent.newVelocity, agent.velocity);
        }
    }
}

// Pushes overlapping agents apart in a few passes, using the neighbours found earlier in this
// update. Each pass first works out all displacements and then applies them, so the result does
// not depend on the order of the agents.
void CrowdManager::ResolveCollisions()
{
    const int activeAgentCount = int(m_ActiveAgents.size());
    for (int pass = 0; pass < kCollisionPasses; ++pass)
    {
        for (const int i : m_ActiveAgents)
        {
            CrowdAgent& agent = *m_Agents[size_t(i)];
            if (agent.state == kCrowdStateOffMesh)
                continue;
            agent.displacement[0] = agent.displacement[1] = agent.displacement[2] = 0.0f;
            float weights = 0.0f;
            for (int n = 0; n < agent.neighbourCount; ++n)
            {
                const int id = agent.neighbours[n].index;
                if (id < activeAgentCount)
                {
                    const int otherIndex = m_ActiveAgents[size_t(id)];
                    const CrowdAgent& other = *m_Agents[size_t(otherIndex)];
                    float offset[3] = {agent.position[0] - other.position[0], 0.0f, agent.position[2] - other.position[2]};
                    const float reach = agent.params.radius + other.params.radius;
                    const float distanceSquared = offset[0] * offset[0] + offset[2] * offset[2];
                    if (distanceSquared > reach * reach)
                        continue;
                    const float distance = std::sqrt(distanceSquared);
                    float penalty = 0.0f;
                    // With both agents at the same spot there is no direction to part in. The
                    // agent is pushed at right angles to its desired velocity, and comparing the
                    // indices gives the two opposite sides: if both head the same way, one goes
                    // left and the other right.
                    if (distance < 0.0001f)
                    {
                        const float* dv = agent.desiredVelocity;
                        if (i > otherIndex)
                        {
                            offset[0] = -dv[2];
                            offset[2] = dv[0];
                        }
                        else
                        {
                            offset[0] = dv[2];
                            offset[2] = -dv[0];
                        }
                        penalty = kCoincidentPush;
                    }
                    else
                    {
                        // The less important agent gives way fully, the more important one not at
                        // all, and equals share the push. A push of zero still counts in the
                        // average below.
                        const float w = agent.params.priority == other.params.priority ? 0.5f
                                        : agent.params.priority < other.params.priority ? 1.0f
                                                                                          : 0.0f;
                        // The offset is not normalised, so the division by the distance turns the
                        // product into the wanted length.
                        penalty = (reach - distance) * w * kCollisionWeight / distance;
                    }
                    navVmad(agent.displacement, agent.displacement, offset, penalty);
                    weights += 1.0f;
                }
                else
                {
                    const CrowdObstacle& obstacle = m_Obstacles[size_t(m_ActiveObstacles[size_t(id - activeAgentCount)])];
                    const Vector2f point(agent.position[0], agent.position[2]);
                    // The agent's position is at its feet, so this is the height range its body
                    // takes up; the penetration tests get it along with the planar circle.
                    const float y0 = agent.position[1];
                    const float y1 = agent.position[1] + agent.params.height;
                    float depth = 0.0f;
                    int hit = 0;
                    if (obstacle.kind == kCrowdObstacleBox)
                    {
                        Vector3f corners[8];
                        BoxCorners(obstacle, corners);
                        hit = BoxPenetration(corners, 8, point, agent.params.radius, y0, y1, depth);
                    }
                    else if (obstacle.kind == kCrowdObstacleCylinder)
                        hit = CapsulePenetration(obstacle.position, obstacle.extents, obstacle.axes[1], point,
                                                 agent.params.radius, y0, y1, depth);
                    if (hit == 0)
                        continue;
                    // The push leads away from the obstacle's centre in the plane, whichever side
                    // was hit. An agent right at the centre is sent along positive x, because
                    // there is no direction to normalise.
                    float direction[3] = {agent.position[0] - obstacle.position.x, 0.0f,
                                          agent.position[2] - obstacle.position.z};
                    const float length = PlanarLength(direction);
                    if (length <= 0.0001f)
                    {
                        direction[0] = 1.0f;
                        direction[2] = 0.0f;
                    }
                    else
                    {
                        direction[0] /= length;
                        direction[2] /= length;
                    }
                    navVmad(agent.displacement, agent.displacement, direction, depth * kCollisionWeight);
                    weights += 1.0f;
                }
            }
            // Average and not sum, so an agent squeezed by many neighbours is not thrown far in
            // one pass.
            if (weights > 0.0001f)
                for (float& c : agent.displacement)
                    c /= weights;
        }
        for (const int i : m_ActiveAgents)
        {
            CrowdAgent& agent = *m_Agents[size_t(i)];
            if (agent.state != kCrowdStateOffMesh)
                navVadd(agent.position, agent.position, agent.displacement);
        }
    }
}

// Starts the crossing for agents that have reached a link. An agent that finds the link taken
// stays in the waiting state and is tested again at the next update.
void CrowdManager::TriggerOffMeshLinks(float dt)
{
    for (const int i : m_ActiveAgents)
    {
        CrowdAgent& agent = *m_Agents[size_t(i)];
        if (agent.state == kCrowdStateOffMesh)
            continue;
        bool atLink = false;
        // A link can be entered only when it is the last of the known corners; further ones may
        // lie beyond it.
        if (agent.cornerCount > 0 && (agent.cornerFlags[agent.cornerCount - 1] & kNavStraightPathOffMeshConnection) != 0)
        {
            const float* corner = &agent.cornerVerts[(agent.cornerCount - 1) * 3];
            const float distanceSquared = navVdist2DSqr(corner, agent.position);
            const float trigger = kOffMeshTriggerFactor * agent.params.radius;
            // The distance covered in one update also counts, so a fast agent does not run past
            // the corner. With radius 0.5 the trigger is 1.125, but at speed 10 and dt 0.2 a step
            // is 2.
            const float step = dt * std::sqrt(navVdot(agent.velocity, agent.velocity));
            atLink = distanceSquared < trigger * trigger || distanceSquared < step * step;
        }
        if (!atLink)
        {
            // An agent that was waiting but has been pushed away from the link walks again.
            if (agent.state == kCrowdStateAtOffMesh)
                agent.state = kCrowdStateWalking;
            continue;
        }
        agent.state = kCrowdStateAtOffMesh;
        const NavPolyRef link = agent.cornerPolys[agent.cornerCount - 1];
        if (IsOffMeshLinkInUse(link))
            continue;
        OffMeshTraversal& traversal = m_Traversals[size_t(i)];
        float start[3];
        float end[3];
        if (!agent.corridor.moveOverOffMeshConnection(link, start, end, m_Query))
        {
            agent.corridor.setValid(false);
            continue;
        }
        // Marked at once, so that agents later in this same loop find the link taken. From the
        // next update on, linkRef keeps it in the set.
        MarkOffMeshLinkInUse(link);
        navVcopy(traversal.entryPosition, agent.position);
        navVcopy(traversal.startPosition, start);
        navVcopy(traversal.endPosition, end);
        traversal.linkRef = link;
        traversal.elapsed = 0.0f;
        // A planar length and not a time; elapsed is likewise the distance covered so far.
        traversal.duration = navVdist2D(start, end);
        agent.state = kCrowdStateOffMesh;
        // The corners end at the link just taken and the neighbours were found before the
        // crossing, so neither holds any longer.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// Moves the agent in two phases, from where it stood to the link's start and then on to its end.
// Stopped agents freeze in the middle of the crossing, and without the automatic flag the
// traversal is left for a caller to end through CompleteOffMeshLink.
void CrowdManager::TraverseOffMeshLinks(float dt)
{
    for (const int i : m_ActiveAgents)
    {
        CrowdAgent& agent = *m_Agents[size_t(i)];
        OffMeshTraversal& traversal = m_Traversals[size_t(i)];
        if ((agent.flags & kCrowdAgentStopped) != 0 || traversal.linkRef == 0 ||
            (agent.params.updateFlags & kCrowdAutoTraverseOffMesh) == 0)
            continue;
        // Crossing goes at twice the maximum speed: a link of length 7 takes an agent with maximum
        // speed 3.5 one second.
        traversal.elapsed += 2.0f * agent.params.maxSpeed * dt;
        // The entry takes at most 15 percent of the length. For radius 0.5 and a link of length 4
        // it is min(1.125, 0.6) = 0.6, which leaves 3.4 for the crossing.
        const float entryPhase =
            std::min(kOffMeshTriggerFactor * agent.params.radius, 0.15f * traversal.duration);
        float direction[3] = {0, 0, 0};
        auto unit = [&](const float* a, const float* b) {
            const float d[3] = {b[0] - a[0], 0.0f, b[2] - a[2]};
            const float length = PlanarLength(d);
            direction[0] = length > 0.0f ? d[0] / length : 0.0f;
            direction[2] = length > 0.0f ? d[2] / length : 0.0f;
        };
        const float crossing = traversal.duration - entryPhase;
        // A link whose ends lie above each other has length zero; u = 1 then puts the agent at the
        // end without a division by zero. Past the end u exceeds 1: in the example above, elapsed
        // 4.34 gives 3.74 / 3.4 = 1.1.
        const float u = crossing == 0.0f ? 1.0f : (traversal.elapsed - entryPhase) / crossing;
        if (traversal.elapsed < entryPhase)
        {
            const float e = entryPhase == 0.0f ? 1.0f : traversal.elapsed / entryPhase;
            navVlerp(agent.position, traversal.entryPosition, traversal.startPosition, e);
            unit(traversal.entryPosition, traversal.startPosition);
        }
        else if (traversal.elapsed < traversal.duration)
        {
            navVlerp(agent.position, traversal.startPosition, traversal.endPosition, u);
            unit(traversal.startPosition, traversal.endPosition);
        }
        else
        {
            // Both ends are copied before CompleteOffMeshLink ends the traversal they are stored
            // in.
            float end[3];
            navVcopy(end, traversal.endPosition);
            float start[3];
            navVcopy(start, traversal.startPosition);
            CompleteOffMeshLink(i, false);
            // With u above 1 this carries the surplus distance past the end point. The corridor
            // then moves there over the mesh, and its position is taken, so the agent does not end
            // up off the surface.
            navVlerp(agent.position, start, end, u);
            agent.corridor.movePosition(agent.position, m_Query, &m_Filters[size_t(i)]);
            navVcopy(agent.position, agent.corridor.getPos());
            unit(end, agent.position);
        }
        // Replaces the velocity from the integration, so the agent leaves the link at its maximum
        // speed in the direction of travel. If it landed exactly on the end point, the direction
        // and the velocity are zero.
        for (int k = 0; k < 3; ++k)
            agent.velocity[k] = agent.newVelocity[k] = direction[k] * agent.params.maxSpeed;
    }
}
