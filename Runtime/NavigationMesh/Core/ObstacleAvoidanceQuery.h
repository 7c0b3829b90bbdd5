#pragma once
// ObstacleAvoidanceQuery: picks an agent's new velocity by scoring candidate velocities around
// the desired one against nearby agents (circles), obstacles (capsules) and walls (segments),
// refining the best over several levels. A fixed-size block, reused for every agent of a job;
// nothing allocates. All vectors here are in the xz plane except where 3 floats are named.

#include <cstdint>

// The crowd holds its quality levels of these.
struct ObstacleAvoidanceParams
{
    float velocityBias = 0.0f;
    float desiredVelocityWeight = 0.0f;
    float currentVelocityWeight = 0.0f;
    float impactTimeWeight = 0.0f;
    uint8_t adaptiveDivisions = 0;
    uint8_t adaptiveRings = 0;
    uint8_t adaptiveDepth = 0;
};

struct ObstacleCircle
{
    float center[2];
    float velocity[2];
    float radius; // both agents' radii together
    float weight; // share of the other's velocity in the relative velocity
};

struct ObstacleSegment
{
    float p[2];
    float q[2];
    float timeDivisor;
    uint8_t touching; // the agent already touches the wall
};

struct ObstacleCapsule
{
    float p[2];
    float q[2];
    float velocity[2];
    // Filled by prepare.
    float center[2];
    float direction[2];
    float halfLength;
    float radius;
    float weight;
};

class ObstacleAvoidanceQuery
{
public:
    static constexpr int kMaxCircles = 104;
    static constexpr int kMaxSegments = 104;
    static constexpr int kMaxCapsules = 104;
    static constexpr int kMaxPatternPoints = 1 + 3 * 7;

    // velocity, desiredVelocity and newVelocity are 3 floats (y ignored, written 0). The agent's
    // radius and height are not used: the records carry the radii. The number of candidates scored.
    int sampleVelocityAdaptive(const float* velocity, const float* desiredVelocity, float agentRadius,
                               float agentHeight, float maxSpeed, float* newVelocity, float horizonTime,
                               const ObstacleAvoidanceParams& params);
    // Capsule frames, parameters and the inverses of horizon and speed.
    void prepare(float maxSpeed, float horizonTime, const ObstacleAvoidanceParams& params);
    // The penalty of one candidate (all xz pairs); lower is better.
    float processSample(const float* candidate, const float* position, const float* velocity,
                        const float* desiredVelocity) const;

    ObstacleCircle m_Circles[kMaxCircles];
    ObstacleSegment m_Segments[kMaxSegments];
    ObstacleCapsule m_Capsules[kMaxCapsules];
    ObstacleAvoidanceParams m_Params;
    float m_AgentPosition[3] = {0, 0, 0}; // x and z used
    float m_Reserved[2] = {0, 0};
    float m_HorizonTime = 0.0f;
    float m_InvHorizonTime = 0.0f;
    float m_InvMaxSpeed = 0.0f;
    int32_t m_CircleCount = 0;
    int32_t m_SegmentCount = 0;
    int32_t m_CapsuleCount = 0;
};
