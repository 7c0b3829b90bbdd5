#pragma once
// The crowd's records: an agent with its corridor, wall boundary, parameters, neighbours and
// corners; its off-mesh traversal; a crowd obstacle. Plain data the CrowdManager owns and the
// update's jobs change, each job only the agents of its own slice.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/NavigationMesh/Core/PathCorridor.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

constexpr int kCrowdMaxNeighbours = 8;
constexpr int kCrowdMaxCorners = 4;
constexpr int kCrowdMaxBoundarySegments = 8;

// Update flags.
constexpr uint8_t kCrowdObstacleAvoidance = 1;
constexpr uint8_t kCrowdAutoTraverseOffMesh = 2;
constexpr uint8_t kCrowdAutoBraking = 4;
constexpr uint8_t kCrowdAutoRepath = 8;

// Agent states.
constexpr uint8_t kCrowdStateIdle = 0;      // no usable path: stands and is only pushed
constexpr uint8_t kCrowdStateWalking = 1;
constexpr uint8_t kCrowdStateOffMesh = 2;   // crossing an off-mesh link
constexpr uint8_t kCrowdStateAtOffMesh = 3; // at a link, waiting to cross

// Target states.
constexpr uint8_t kCrowdTargetNone = 0;
constexpr uint8_t kCrowdTargetRequesting = 1; // waiting for a path request
constexpr uint8_t kCrowdTargetWaitingForPath = 2; // its search is in flight

// Agent flags; 0x40 and 0x80 survive the reuse of a record.
constexpr uint8_t kCrowdAgentActive = 0x01;
constexpr uint8_t kCrowdAgentBraking = 0x02;
constexpr uint8_t kCrowdAgentQueued = 0x04;
constexpr uint8_t kCrowdAgentStopped = 0x08;
constexpr uint8_t kCrowdAgentHasTarget = 0x10;
constexpr uint8_t kCrowdAgentRepath = 0x20;

struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint32_t walkableMask = 0xffffffffu;
    uint8_t priority = 49;      // larger is more important
    uint8_t updateFlags = 0;    // kCrowdObstacleAvoidance ...
    uint8_t avoidanceQuality = 0; // 0 to 4
};

struct CrowdNeighbour
{
    int32_t index; // proximity-grid item id
    float dist;    // time to contact, seconds
};

struct LocalBoundary
{
    struct Segment
    {
        float s[6]; // start, end
        float d;    // squared distance from the centre
    };
    float center[3];
    Segment segments[kCrowdMaxBoundarySegments];
    int32_t count;
};

struct CrowdAgent
{
    PathCorridor corridor;
    LocalBoundary boundary;
    CrowdAgentParams params;

    CrowdNeighbour neighbours[kCrowdMaxNeighbours];
    int32_t neighbourCount = 0; // the next free index while the record is free

    NavPolyRef cornerPolys[kCrowdMaxCorners];
    float cornerVerts[kCrowdMaxCorners * 3];
    uint8_t cornerFlags[kCrowdMaxCorners];
    int32_t cornerCount = 0;

    float position[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float newVelocity[3];
    float previousPosition[3]; // the measured velocity after an update

    float remainingDistance = -1.0f;
    float topologyTimer = 0.0f;
    float desiredSpeed = 0.0f;

    float requestedTargetPosition[3];
    float targetPosition[3];
    NavPolyRef targetRef = 0;
    uint8_t targetState = kCrowdTargetNone;
    uint8_t state = kCrowdStateIdle;
    uint8_t flags = 0;

    // A position the steering stage arrived at, put in place once every job of the stage is done
    // (other jobs read this agent's position meanwhile).
    float stagedPosition[3];
    uint8_t staged = 0;
};

struct OffMeshTraversal
{
    float entryPosition[3];
    float startPosition[3];
    float endPosition[3];
    NavPolyRef linkRef;
    float elapsed;
    float duration;
};

constexpr int kCrowdObstacleFree = 0;
constexpr int kCrowdObstacleCylinder = 1;
constexpr int kCrowdObstacleBox = 2;

struct CrowdObstacle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f extents;       // box half-extents, or cylinder radius, half-height, radius
    Vector3f boundsExtents; // half-extents of the shape's world bounds
    Vector3f axes[3];
    int32_t kind;
    int32_t nextFree;
};
