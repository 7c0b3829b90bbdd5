/*
 * Turns the surroundings of one agent into the circles, capsules and segments of an
 * ObstacleAvoidanceQuery. UpdateBoundary gathers nearby walls and UpdateNeighbours picks the
 * agents and obstacles that could be met soonest; both keep their results in the agent's own
 * record. FillAvoidanceQuery then resets the query and converts those stored lists, cutting boxes
 * and cylinders at the agent's height. It also looks into the neighbour lists of other agents, so
 * UpdateNeighbours must have run for the whole crowd before the first query is filled. Geometry is
 * handled on the xz plane, and y serves to reject or slice things.
 */
#include "Runtime/NavigationMesh/CrowdAvoidance.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/ObstacleAvoidanceQuery.h"
#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"
#include "Runtime/NavigationMesh/Core/ProximityGrid.h"
#include "Runtime/NavigationMesh/Core/QueryFilter.h"
#include "Runtime/NavigationMesh/CrowdUpdateStep.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// Caps on the stack buffers below. Grid items past the 64th are not considered for an agent,
// however close they are.
constexpr int kMaxGridItems = 64;
constexpr int kMaxLocalPolys = 16;
constexpr int kMaxWallSegments = 18;
constexpr float kTouchDistanceSquared = 0.0025f; // 0.05

// A possible neighbour before ranking. The id is a grid item id, not an agent index, and the time
// is negative when the two already overlap.
struct Candidate
{
    int32_t id;
    float time;
};

// The agent's radius and height, kept in the query's spare floats by ResetAvoidanceQuery.
float AgentRadius(const ObstacleAvoidanceQuery& query)
{
    return query.m_Reserved[0];
}
float AgentHeight(const ObstacleAvoidanceQuery& query)
{
    return query.m_Reserved[1];
}

// p and q are already flat here, x then z, while the velocity is 3D and loses its y. Once
// kMaxCapsules is reached further capsules are dropped without a signal, so earlier obstacles win.
void AddCapsule(ObstacleAvoidanceQuery& query, const float* p, const float* q, const Vector3f& velocity, float radius,
                float weight)
{
    if (query.m_CapsuleCount >= ObstacleAvoidanceQuery::kMaxCapsules)
        return;
    ObstacleCapsule& capsule = query.m_Capsules[query.m_CapsuleCount++];
    // Resetting the query only zeroes the counts, so this slot may still hold an older capsule;
    // clearing it keeps old values out of any field not set below.
    std::memset(&capsule, 0, sizeof(capsule));
    capsule.p[0] = p[0];
    capsule.p[1] = p[1];
    capsule.q[0] = q[0];
    capsule.q[1] = q[1];
    capsule.velocity[0] = velocity.x;
    capsule.velocity[1] = velocity.z;
    capsule.radius = radius;
    capsule.weight = weight;
}

// Lifts a flat point back to 3D for AddAvoidanceCircle, which reads only x and z, so the zero
// height has no effect.
void AddCircle2D(ObstacleAvoidanceQuery& query, float x, float z, float radius, float weight, const Vector3f& velocity)
{
    const float position[3] = {x, 0.0f, z};
    const float v[3] = {velocity.x, velocity.y, velocity.z};
    AddAvoidanceCircle(query, position, radius, weight, v);
}
} // namespace

// The centre goes to FLT_MAX so that an empty boundary is not mistaken for one built around the
// origin.
void ClearBoundary(LocalBoundary& boundary)
{
    boundary.center[0] = boundary.center[1] = boundary.center[2] = FLT_MAX;
    boundary.count = 0;
}

// Insertion into a sorted array. The segment is six floats, start point then end point, and is
// copied, so the caller may reuse its buffer.
void AddBoundarySegment(LocalBoundary& boundary, float distanceSquared, const float* segment)
{
    LocalBoundary::Segment* slot = nullptr;
    if (boundary.count == 0)
        slot = &boundary.segments[0];
    else if (distanceSquared >= boundary.segments[boundary.count - 1].d)
    {
        // At least as far as the last entry: append while there is room, otherwise the new segment
        // is the one to lose.
        if (boundary.count >= kCrowdMaxBoundarySegments)
            return;
        slot = &boundary.segments[boundary.count];
    }
    else
    {
        // Find the first entry that is not nearer than the new one; the branch above guarantees
        // that the last entry stops the search.
        int i = 0;
        while (i < boundary.count && distanceSquared > boundary.segments[i].d)
            ++i;
        // The second limit keeps the shift inside the array. With 8 entries in 8 slots and i = 3,
        // min(5, 4) moves four, and the old last entry is overwritten. With 5 entries and i = 2,
        // min(3, 5) moves all three.
        const int moved = std::min(boundary.count - i, kCrowdMaxBoundarySegments - i - 1);
        if (moved > 0)
            std::memmove(&boundary.segments[i + 1], &boundary.segments[i], sizeof(LocalBoundary::Segment) * size_t(moved));
        slot = &boundary.segments[i];
    }
    slot->d = distanceSquared;
    std::memcpy(slot->s, segment, sizeof(float) * 6);
    if (boundary.count < kCrowdMaxBoundarySegments)
        ++boundary.count;
}

void UpdateBoundary(LocalBoundary& boundary, NavPolyRef ref, const float* position, float range,
                    const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (ref == 0)
    {
        ClearBoundary(boundary);
        return;
    }
    // The centre is stored before the segments are measured because the distances below are taken
    // from it.
    navVcopy(boundary.center, position);
    boundary.count = 0;
    NavPolyRef polys[kMaxLocalPolys];
    int polyCount = 0;
    query->findLocalNeighbourhood(ref, position, range, filter, polys, nullptr, &polyCount, kMaxLocalPolys);
    const dtNavMesh* mesh = query->getAttachedNavMesh();
    float segments[kMaxWallSegments * 6];
    NavPolyRef behind[kMaxWallSegments];
    for (int p = 0; p < polyCount; ++p)
    {
        int count = 0;
        query->getPolyWallSegments(polys[p], filter, segments, behind, &count, kMaxWallSegments);
        for (int k = 0; k < count; ++k)
        {
            // An edge with a polygon behind it is still a wall if this filter refuses that
            // polygon. Only edges the agent may cross are skipped, so the same spot can give
            // different walls for different filters.
            if (behind[k] != 0 && mesh != nullptr && filter->passFilter(mesh->getPolyFlags(behind[k])))
                continue;
            const float* s = &segments[k * 6];
            float t = 0.0f;
            // This is a squared distance, hence the comparison with range * range and no square
            // root.
            const float distance = distancePtSegSqr2D(boundary.center, s, s + 3, t);
            if (distance > range * range)
                continue;
            AddBoundarySegment(boundary, distance, s);
        }
    }
}

// Collects items from the grid, rejects those that cannot matter, and ranks the rest by estimated
// time to contact. The activePosition is the agent's place in context.activeAgents, which is also
// its grid item id. Stored neighbours keep such ids, so they are valid only while the active lists
// keep their order.
void UpdateNeighbours(CrowdAgent& agent, int activePosition, const CrowdUpdateContext& context)
{
    agent.neighbourCount = 0;
    const float* p = agent.position;
    const float r = agent.params.radius;
    const float h = agent.params.height;
    const float speed = agent.params.maxSpeed;
    // The farthest the agent's edge can get within the prediction time: radius 0.5, speed 3 and 2
    // seconds give 6.5.
    const float range = r + speed * context.predictionTime;
    uint16_t ids[kMaxGridItems];
    const int found = context.grid->queryItems(p[0] - range, p[2] - range, p[0] + range, p[2] + range, ids, kMaxGridItems);

    const float* dv = agent.desiredVelocity;
    const float dvLength = std::sqrt(dv[0] * dv[0] + dv[2] * dv[2]);
    // Below this length the direction would be mostly noise. The forward vector then stays zero
    // and nothing is rejected for being behind.
    const bool hasForward = dvLength > 0.01f;
    const float forward[2] = {hasForward ? dv[0] / dvLength : 0.0f, hasForward ? dv[2] / dvLength : 0.0f};

    Candidate candidates[kMaxGridItems];
    int candidateCount = 0;
    for (int n = 0; n < found; ++n)
    {
        const int id = ids[n];
        const float* position = nullptr;
        float velocity[3];
        float radius = 0.0f;
        float bottom = 0.0f;
        float top = 0.0f;
        float obstaclePosition[3];
        // Item ids number the active agents first and the active obstacles after them: with 10
        // active agents, id 12 is obstacle entry 2.
        if (id < context.activeAgentCount)
        {
            if (id == activePosition)
                continue;
            const CrowdAgent& other = context.Agent(context.activeAgents[id]);
            // Agents with a smaller priority value are left out, so this agent does not steer
            // around them; equal values stay in.
            if (other.params.priority < agent.params.priority)
                continue;
            position = other.position;
            navVcopy(velocity, other.velocity);
            radius = other.params.radius;
            bottom = other.position[1];
            top = other.position[1] + other.params.height;
        }
        else
        {
            const int obstacleAt = id - context.activeAgentCount;
            if (obstacleAt >= context.activeObstacleCount)
                continue;
            const CrowdObstacle& obstacle = context.obstacles[context.activeObstacles[obstacleAt]];
            obstaclePosition[0] = obstacle.position.x;
            obstaclePosition[1] = obstacle.position.y;
            obstaclePosition[2] = obstacle.position.z;
            position = obstaclePosition;
            velocity[0] = obstacle.velocity.x;
            velocity[1] = obstacle.velocity.y;
            velocity[2] = obstacle.velocity.z;
            const Vector3f& b = obstacle.boundsExtents;
            // A circle around the bounds in xz, so it holds at any rotation: half sizes 3 and 4
            // give a radius of 5. It serves only for choosing neighbours; the real shape is cut
            // later.
            radius = std::sqrt(b.x * b.x + b.z * b.z);
            bottom = obstacle.position.y - b.y;
            top = obstacle.position.y + b.y;
        }
        const float offset[2] = {position[0] - p[0], position[2] - p[2]};
        // Drops items entirely behind the desired direction. With both radii 0.5, the centre must
        // be more than 1 behind, so one that touches the agent from behind stays.
        if (hasForward && forward[0] * offset[0] + forward[1] * offset[1] < -(r + radius))
            continue;
        // No overlap in height, as with someone on the floor above. Ranges that just touch still
        // count as overlapping.
        if (p[1] + h < bottom || top < p[1])
            continue;
        const float distance = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]);
        const float otherSpeed = std::sqrt(navVdot(velocity, velocity));
        // Assumes both head straight at each other, so it is the earliest possible contact.
        // Distance 5, radii 0.5 and 0.5, speeds 3 and 1 give 4 / 4 = 1.
        const float time = (distance - radius - r) / (speed + otherSpeed);
        // Written as a negated test so that NaN is rejected too, which arises as 0 / 0 when two
        // motionless items exactly touch. Motionless and apart gives infinity and is also
        // rejected.
        if (!(time <= context.predictionTime))
            continue;
        candidates[candidateCount++] = Candidate{id, time};
    }
    // Ties by item id, so the list does not depend on the sort.
    const int kept = std::min(candidateCount, kCrowdMaxNeighbours);
    std::partial_sort(candidates, candidates + kept, candidates + candidateCount, [](const Candidate& a, const Candidate& b) {
        return a.time < b.time || (a.time == b.time && a.id < b.id);
    });
    for (int i = 0; i < kept; ++i)
        agent.neighbours[i] = CrowdNeighbour{candidates[i].id, candidates[i].time};
    agent.neighbourCount = kept;
}

// Must come before any of the Add functions: they append to the counts zeroed here, and the
// segment and obstacle versions measure from the stored position and size.
void ResetAvoidanceQuery(ObstacleAvoidanceQuery& query, const float* position, float radius, float height)
{
    navVcopy(query.m_AgentPosition, position);
    query.m_Reserved[0] = radius;
    query.m_Reserved[1] = height;
    query.m_CircleCount = 0;
    query.m_SegmentCount = 0;
    query.m_CapsuleCount = 0;
}

// The radius is used as given, so callers pass the sum of both radii. Circles past kMaxCircles are
// silently ignored.
void AddAvoidanceCircle(ObstacleAvoidanceQuery& query, const float* position, float radius, float weight,
                        const float* velocity)
{
    if (query.m_CircleCount >= ObstacleAvoidanceQuery::kMaxCircles)
        return;
    ObstacleCircle& circle = query.m_Circles[query.m_CircleCount++];
    circle.center[0] = position[0];
    circle.center[1] = position[2];
    circle.velocity[0] = velocity[0];
    circle.velocity[1] = velocity[2];
    circle.radius = radius;
    circle.weight = weight;
}

void AddAvoidanceSegment(ObstacleAvoidanceQuery& query, const float* start, const float* end)
{
    if (query.m_SegmentCount >= ObstacleAvoidanceQuery::kMaxSegments)
        return;
    const float* p = query.m_AgentPosition;
    const float e[2] = {end[0] - start[0], end[2] - start[2]};
    const float lengthSquared = e[0] * e[0] + e[1] * e[1];
    float t = 0.0f;
    // Closest point on the wall, as a fraction from 0 to 1. A wall of zero length keeps t at 0 and
    // avoids a division by zero.
    if (lengthSquared > 0.0f)
        t = std::clamp(((p[0] - start[0]) * e[0] + (p[2] - start[2]) * e[1]) / lengthSquared, 0.0f, 1.0f);
    const float dx = p[0] - (start[0] + e[0] * t);
    const float dz = p[2] - (start[2] + e[1] * t);
    const bool touching = dx * dx + dz * dz < kTouchDistanceSquared;
    // Walls are one-sided. For a wall from (0, 0) to (1, 0) in xz, an agent at z = 1 gets -1 and
    // the wall is skipped, while z = -1 gets +1 and keeps it. A touching wall is kept from either
    // side, since the sign is unreliable that close.
    if (!touching && (p[0] - start[0]) * e[1] - e[0] * (p[2] - start[2]) < 0.0f)
        return;
    ObstacleSegment& segment = query.m_Segments[query.m_SegmentCount++];
    segment.p[0] = start[0];
    segment.p[1] = start[2];
    segment.q[0] = end[0];
    segment.q[1] = end[2];
    segment.timeDivisor = 0.5f;
    segment.touching = touching ? 1 : 0;
}

void AddCylinderObstacle(ObstacleAvoidanceQuery& query, const CrowdObstacle& obstacle)
{
    const float* p = query.m_AgentPosition;
    const float radius = AgentRadius(query);
    Vector2f p0;
    Vector2f p1;
    float sectionRadius = 0.0f;
    // Cuts the obstacle with the slab between the agent's feet and head; axes[1] is its long axis.
    // No points means it passes above or below and nothing is added.
    const int points = CapsuleSlabSection(obstacle.position, obstacle.extents, obstacle.axes[1], p[1],
                                          p[1] + AgentHeight(query), p0, p1, sectionRadius);
    if (points >= 1)
        AddCircle2D(query, p0.x, p0.y, sectionRadius + radius, 1.0f, obstacle.velocity);
    // A tilted or lying cylinder leaves a stretched section: a circle at each end and a capsule
    // joining them. All are grown by the agent's radius, so 0.5 and 0.3 become 0.8.
    if (points == 2)
    {
        AddCircle2D(query, p1.x, p1.y, sectionRadius + radius, 1.0f, obstacle.velocity);
        const float a[2] = {p0.x, p0.y};
        const float b[2] = {p1.x, p1.y};
        AddCapsule(query, a, b, obstacle.velocity, sectionRadius + radius, 1.0f);
    }
}

void AddBoxObstacle(ObstacleAvoidanceQuery& query, const CrowdObstacle& obstacle)
{
    const float* p = query.m_AgentPosition;
    const float radius = AgentRadius(query);
    Vector3f corners[8];
    const float center[3] = {obstacle.position.x, obstacle.position.y, obstacle.position.z};
    const float extents[3] = {obstacle.extents.x, obstacle.extents.y, obstacle.extents.z};
    float cornerFloats[24];
    orientedBoxCorners(cornerFloats, center, extents, &obstacle.axes[0].x, &obstacle.axes[1].x, &obstacle.axes[2].x);
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f(cornerFloats[i * 3], cornerFloats[i * 3 + 1], cornerFloats[i * 3 + 2]);
    constexpr int kMaxOutline = 16;
    float segments[kMaxOutline * 4];
    Vector2f points[kMaxOutline];
    const int count =
        BoxOutlineSegments(segments, points, kMaxOutline, corners, 8, p[1], p[1] + AgentHeight(query), 0.0f);
    // Fewer than three points enclose no area, and a count above the buffer size must not be used
    // to index points.
    if (count < 3 || count > kMaxOutline)
        return;
    // Edge i runs from point i - 1 to point i (cyclic); flagged when the agent is outside it or
    // within 0.05 of it.
    bool flagged[kMaxOutline];
    for (int i = 0; i < count; ++i)
    {
        const Vector2f& a = points[(i + count - 1) % count];
        const Vector2f& b = points[i];
        const float e[2] = {b.x - a.x, b.y - a.y};
        // Positive on the outer side: for an edge from (0, 0) to (1, 0), an agent at z = 1 gets 1.
        // Edges facing away from the agent stay unflagged and use up no capsule slots.
        const float cross = e[0] * (p[2] - a.y) - e[1] * (p[0] - a.x);
        const float s0[3] = {a.x, 0.0f, a.y};
        const float s1[3] = {b.x, 0.0f, b.y};
        float t = 0.0f;
        const float distance = distancePtSegSqr2D(p, s0, s1, t);
        flagged[i] = cross >= 0.0f || distance < kTouchDistanceSquared;
    }
    for (int i = 0; i < count; ++i)
    {
        if (!flagged[i])
            continue;
        const Vector2f& a = points[(i + count - 1) % count];
        const Vector2f& b = points[i];
        const float pa[2] = {a.x, a.y};
        const float pb[2] = {b.x, b.y};
        AddCapsule(query, pa, pb, obstacle.velocity, radius, 1.0f);
    }
    // Points next to a flagged edge: point i ends edge i and starts edge i + 1.
    for (int i = 0; i < count; ++i)
        if (flagged[i] || flagged[(i + 1) % count])
            AddCircle2D(query, points[i].x, points[i].y, radius, 1.0f, obstacle.velocity);
}

// The query is rebuilt from scratch for each agent. It reads the agent's stored neighbours and
// boundary as they are and does not refresh them.
void FillAvoidanceQuery(ObstacleAvoidanceQuery& query, const CrowdAgent& agent, int activePosition,
                        const CrowdUpdateContext& context)
{
    ResetAvoidanceQuery(query, agent.position, agent.params.radius, agent.params.height);
    for (int n = 0; n < agent.neighbourCount; ++n)
    {
        const int id = agent.neighbours[n].index;
        if (id < context.activeAgentCount)
        {
            const CrowdAgent& other = context.Agent(context.activeAgents[id]);
            // The weight is this agent's share of the avoiding: half between equals, all of it
            // towards a higher priority value.
            float weight = other.params.priority == agent.params.priority ? 0.5f
                           : agent.params.priority < other.params.priority ? 1.0f
                                                                             : 0.0f;
            // Sharing works only if the other side also reacts. When this agent is missing from
            // the other's list, for instance pushed out by nearer ones, it takes the full weight.
            bool listed = false;
            for (int k = 0; k < other.neighbourCount; ++k)
                listed = listed || other.neighbours[k].index == activePosition;
            if (!listed)
                weight = 1.0f;
            AddAvoidanceCircle(query, other.position, other.params.radius + agent.params.radius, weight,
                               other.velocity);
        }
        else
        {
            const CrowdObstacle& obstacle = context.obstacles[context.activeObstacles[id - context.activeAgentCount]];
            if (obstacle.kind == kCrowdObstacleBox)
                AddBoxObstacle(query, obstacle);
            else if (obstacle.kind == kCrowdObstacleCylinder)
                AddCylinderObstacle(query, obstacle);
        }
    }
    for (int s = 0; s < agent.boundary.count; ++s)
        AddAvoidanceSegment(query, agent.boundary.segments[s].s, agent.boundary.segments[s].s + 3);
}
