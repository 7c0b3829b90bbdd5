// Velocity sampling: when it does not run, the pattern's size, the desired velocity's advantage,
// and the time of impact against overlapping circles, touching walls and capsules.

#include "Runtime/NavigationMesh/Core/ObstacleAvoidanceQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
ObstacleAvoidanceParams Params(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    ObstacleAvoidanceParams p;
    p.velocityBias = 0.0f;
    p.desiredVelocityWeight = 1.0f;
    p.currentVelocityWeight = 1.0f;
    p.impactTimeWeight = 2.0f;
    p.adaptiveDivisions = divisions;
    p.adaptiveRings = rings;
    p.adaptiveDepth = depth;
    return p;
}

void AddCircle(ObstacleAvoidanceQuery& q, float x, float z, float radius, float vx = 0, float vz = 0, float w = 0.5f)
{
    ObstacleCircle& c = q.m_Circles[q.m_CircleCount++];
    c.center[0] = x;
    c.center[1] = z;
    c.velocity[0] = vx;
    c.velocity[1] = vz;
    c.radius = radius;
    c.weight = w;
}

void AddCapsule(ObstacleAvoidanceQuery& q, float px, float pz, float qx, float qz, float radius)
{
    ObstacleCapsule& c = q.m_Capsules[q.m_CapsuleCount++];
    c = ObstacleCapsule();
    c.p[0] = px;
    c.p[1] = pz;
    c.q[0] = qx;
    c.q[1] = qz;
    c.radius = radius;
    c.weight = 0.0f;
}

class ObstacleAvoidanceTest : public testing::Test
{
protected:
    std::unique_ptr<ObstacleAvoidanceQuery> q = std::make_unique<ObstacleAvoidanceQuery>();
};

TEST_F(ObstacleAvoidanceTest, CapsulesAloneGiveTheDesiredVelocity)
{
    AddCapsule(*q, 1, -1, 1, 1, 0.5f);
    const float vel[3] = {0, 0, 0}, desired[3] = {1, 0, 0};
    float out[3] = {9, 9, 9};
    EXPECT_EQ(q->sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 2.0f, out, 2.0f, Params(7, 2, 3)), 0);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(ObstacleAvoidanceTest, MaximumSpeedZeroGivesVelocityZeroAndNoSamples)
{
    AddCircle(*q, 3, 0, 1);
    const float vel[3] = {1, 0, 0}, desired[3] = {1, 0, 0};
    float out[3] = {9, 9, 9};
    EXPECT_EQ(q->sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 0.0f, out, 2.0f, Params(7, 2, 3)), 0);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(ObstacleAvoidanceTest, NothingInTheWayGivesTheDesiredVelocity)
{
    AddCircle(*q, -20, 20, 1);
    const float vel[3] = {1, 0, 0.5f}, desired[3] = {1, 0, 0.5f};
    float out[3] = {9, 9, 9};
    EXPECT_GT(q->sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 2.0f, out, 2.0f, Params(7, 2, 3)), 0);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.5f);
}

TEST_F(ObstacleAvoidanceTest, APatternHasOnePointPerDivisionAndRingPlusTheCenter)
{
    AddCircle(*q, -20, 20, 1);
    const float still[3] = {0, 0, 0};
    float out[3];
    struct
    {
        uint8_t divisions, rings;
        int scored;
    } const cases[] = {{7, 3, 22}, {9, 3, 22}, {0, 0, 2}, {4, 2, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(q->sampleVelocityAdaptive(still, still, 0.5f, 2.0f, 2.0f, out, 2.0f, Params(c.divisions, c.rings, 1)),
                  c.scored)
            << int(c.divisions) << " x " << int(c.rings);
}

TEST_F(ObstacleAvoidanceTest, DepthZeroGivesTheBiasedCenter)
{
    AddCircle(*q, -20, 20, 1);
    const float vel[3] = {0, 0, 0}, desired[3] = {1, 0, 0};
    float out[3];
    ObstacleAvoidanceParams p = Params(7, 2, 0);
    p.velocityBias = 0.5f;
    EXPECT_EQ(q->sampleVelocityAdaptive(vel, desired, 0.5f, 2.0f, 2.0f, out, 2.0f, p), 0);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[2], -0.04f);
}

TEST_F(ObstacleAvoidanceTest, AnOverlappingCircleGivesAPositiveTimeOfImpact)
{
    // Agent at the origin inside a circle of radius 2 around (1, 0), moving at (1, 0): t0 = -1,
    // t1 = 3, so the time is -2 * t0 / t1 = 2/3.
    AddCircle(*q, 1, 0, 2, 0, 0, 0.0f);
    ObstacleAvoidanceParams p = Params(7, 2, 1);
    p.desiredVelocityWeight = 0.0f;
    p.currentVelocityWeight = 0.0f;
    p.impactTimeWeight = 1.0f;
    q->prepare(2.0f, 2.0f, p);
    const float candidate[2] = {1, 0}, position[2] = {0, 0}, zero[2] = {0, 0};
    const float t = 2.0f / 3.0f;
    EXPECT_NEAR(q->processSample(candidate, position, zero, zero), 1.0f / (0.1f + t / 2.0f), 1e-5f);
}

TEST_F(ObstacleAvoidanceTest, MovingIntoATouchingWallCostsTheWholeTimeWeight)
{
    ObstacleSegment& s = q->m_Segments[q->m_SegmentCount++];
    s.p[0] = 1;
    s.p[1] = -1;
    s.q[0] = 1;
    s.q[1] = 1;
    s.timeDivisor = 1.0f;
    s.touching = 1;
    q->prepare(2.0f, 2.0f, Params(7, 2, 1));
    const float into[2] = {-1, 0}, away[2] = {1, 0}, position[2] = {0, 0};
    // Candidate, velocity and desired velocity equal: only the time term is left.
    EXPECT_FLOAT_EQ(q->processSample(into, position, into, into), 20.0f);
    EXPECT_FLOAT_EQ(q->processSample(away, position, away, away), 2.0f / 1.1f);
}

TEST_F(ObstacleAvoidanceTest, AWallAheadIsHitAtItsDistanceOverTheDivisor)
{
    ObstacleSegment& s = q->m_Segments[q->m_SegmentCount++];
    s.p[0] = 1;
    s.p[1] = -1;
    s.q[0] = 1;
    s.q[1] = 1;
    s.timeDivisor = 2.0f;
    s.touching = 0;
    ObstacleAvoidanceParams p = Params(7, 2, 1);
    p.impactTimeWeight = 1.0f;
    q->prepare(2.0f, 4.0f, p);
    const float ahead[2] = {1, 0}, position[2] = {0, 0};
    // s = 1 at speed 1, divided by 2.
    EXPECT_NEAR(q->processSample(ahead, position, ahead, ahead), 1.0f / (0.1f + 0.5f / 4.0f), 1e-5f);
    const float parallel[2] = {0, 1};
    EXPECT_NEAR(q->processSample(parallel, position, parallel, parallel), 1.0f / 1.1f, 1e-5f);
}

TEST_F(ObstacleAvoidanceTest, CapsulesArePreparedAndHitNearTheMiddleSooner)
{
    AddCapsule(*q, 2, -1, 2, 1, 0.5f);
    AddCapsule(*q, 5, 5, 5, 5, 0.5f);
    ObstacleAvoidanceParams p = Params(7, 2, 1);
    p.desiredVelocityWeight = 0.0f;
    p.currentVelocityWeight = 0.0f;
    p.impactTimeWeight = 1.0f;
    q->prepare(2.0f, 10.0f, p);
    EXPECT_EQ(q->m_Capsules[0].center[0], 2.0f);
    EXPECT_EQ(q->m_Capsules[0].center[1], 0.0f);
    EXPECT_EQ(q->m_Capsules[0].halfLength, 1.0f);
    EXPECT_EQ(q->m_Capsules[0].direction[1], 1.0f);
    EXPECT_EQ(q->m_Capsules[1].halfLength, 0.0f);
    const float position[2] = {0, 0}, zero[2] = {0, 0};
    // Straight at the middle: enters at x = 1.5 (t 1.5), the middle weighs it by 0.5.
    const float middle[2] = {1, 0};
    EXPECT_NEAR(q->processSample(middle, position, zero, zero), 1.0f / (0.1f + 0.75f / 10.0f), 1e-4f);
    // Towards the point-like capsule at (5, 5): a circle of radius 0.5.
    const float diagonal[2] = {1, 1};
    const float t = (std::sqrt(50.0f) - 0.5f) / std::sqrt(2.0f);
    // Its end weighting uses a zero-length axis: u = 0, g = 0, factor 1.
    EXPECT_NEAR(q->processSample(diagonal, position, zero, zero), 1.0f / (0.1f + t / 10.0f), 1e-4f);
}
} // namespace
