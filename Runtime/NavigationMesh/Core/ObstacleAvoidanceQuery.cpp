/*
 * Rates a velocity by how far it strays from the desired and current ones and by how soon it leads
 * to a hit, and searches for the cheapest. sampleVelocityAdaptive calls prepare once, then
 * processSample for each candidate it tries, and centres every finer round on the last winner.
 * prepare leaves capsule frames, weights and reciprocals in members that the const processSample
 * reads, so it has to run again after capsules, horizon or top speed change. Obstacle records,
 * their counts and the agent position must be set before the search.
 */
#include "Runtime/NavigationMesh/Core/ObstacleAvoidanceQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float kPi = 3.14159265358979323846f;

float Dot2(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1];
}

float Perp2(const float* p, const float* q)
{
    return p[1] * q[0] - p[0] * q[1];
}

float Dist2(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    return std::sqrt(dx * dx + dy * dy);
}

// v = candidate - ((1 - w) velocity + w other)
void Relative(float* v, const float* candidate, const float* velocity, const float* other, float w)
{
    v[0] = candidate[0] - ((1.0f - w) * velocity[0] + w * other[0]);
    v[1] = candidate[1] - ((1.0f - w) * velocity[1] + w * other[1]);
}

// Times the ray position + v t enters and leaves the circle; false when it misses or v is tiny.
bool SweepCircle(const float* center, float radius, const float* position, const float* v, float& t0, float& t1)
{
    const float a = Dot2(v, v);
    // a is the squared relative speed, so anything slower than 0.01 counts as no approach, and the
    // divisions below never see zero.
    if (a < 0.0001f)
        return false;
    const float dp[2] = {center[0] - position[0], center[1] - position[1]};
    // Solves a t^2 - 2 b t + c = 0 with the factor 2 cancelled. Centre (5, 0), radius 1, position
    // (0, 0) and v (2, 0) give a = 4, b = 10, c = 24, disc = 4, so the times are 2 and 3.
    const float b = Dot2(v, dp);
    const float c = Dot2(dp, dp) - radius * radius;
    const float disc = b * b - a * c;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    t0 = (b - root) / a;
    t1 = (b + root) / a;
    return true;
}
} // namespace

void ObstacleAvoidanceQuery::prepare(float maxSpeed, float horizonTime, const ObstacleAvoidanceParams& params)
{
    for (int i = 0; i < m_CapsuleCount; ++i)
    {
        ObstacleCapsule& cap = m_Capsules[i];
        cap.center[0] = (cap.p[0] + cap.q[0]) * 0.5f;
        cap.center[1] = (cap.p[1] + cap.q[1]) * 0.5f;
        const float d[2] = {cap.q[0] - cap.p[0], cap.q[1] - cap.p[1]};
        const float length = std::sqrt(Dot2(d, d));
        if (length < 0.000001f)
        {
            cap.direction[0] = cap.direction[1] = 0.0f;
            cap.halfLength = 0.0f;
        }
        else
        {
            cap.direction[0] = d[0] / length;
            cap.direction[1] = d[1] / length;
            cap.halfLength = length * 0.5f;
        }
    }
    m_Params = params;
    m_HorizonTime = horizonTime;
    m_InvHorizonTime = 1.0f / horizonTime;
    m_InvMaxSpeed = 1.0f / maxSpeed;
}

float ObstacleAvoidanceQuery::processSample(const float* candidate, const float* position, const float* velocity,
                                            const float* desiredVelocity) const
{
    const float largest = std::numeric_limits<float>::max();
    // Starting at the horizon means later hits change nothing, and t stays between 0 and the
    // horizon.
    float t = m_HorizonTime;

    for (int i = 0; i < m_CircleCount; ++i)
    {
        const ObstacleCircle& cir = m_Circles[i];
        float v[2];
        Relative(v, candidate, velocity, cir.velocity, cir.weight);
        float t0 = 0.0f, t1 = 0.0f;
        if (!SweepCircle(cir.center, cir.radius, position, v, t0, t1))
            continue;
        // Already overlapping: penalised, but not as an immediate hit.
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -2.0f * t0 / t1;
        // For an overlap t0 is now twice the time since entry over the time to exit: -1 and 3 give
        // 0.67, -3 and 1 give 6, so velocities that get out soon cost less. A circle already left
        // behind keeps its negative t0 and is passed over.
        if (t0 >= 0.0f && t0 < t)
            t = t0;
    }

    for (int i = 0; i < m_CapsuleCount; ++i)
    {
        const ObstacleCapsule& cap = m_Capsules[i];
        float v[2];
        Relative(v, candidate, velocity, cap.velocity, cap.weight);
        float t0 = 0.0f, t1 = 0.0f;
        if (cap.halfLength < 0.000001f)
        {
            if (!SweepCircle(cap.center, cap.radius, position, v, t0, t1))
                continue;
        }
        else
        {
            const float across[2] = {-cap.direction[1], cap.direction[0]};
            const float* axes[2] = {cap.direction, across};
            const float limits[2] = {cap.halfLength, cap.radius};
            const float rel[2] = {position[0] - cap.center[0], position[1] - cap.center[1]};
            // The body is tested as a rectangle in the capsule's own frame: each axis narrows one
            // shared interval, and t1 falling below t0 means a miss.
            t0 = -largest;
            t1 = largest;
            int moving = 0;
            for (int k = 0; k < 2; ++k)
            {
                const float o = Dot2(rel, axes[k]);
                const float s = Dot2(v, axes[k]);
                if (std::fabs(s) <= 0.000001f)
                    continue;
                ++moving;
                float enter = (-limits[k] - o) / s;
                float leave = (limits[k] - o) / s;
                if (enter > leave)
                    std::swap(enter, leave);
                t0 = std::max(t0, enter);
                t1 = std::min(t1, leave);
            }
            if (moving == 0 || t1 < t0)
                continue;
        }
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -2.0f * t0 / t1;
        // Hits near the middle count up to twice as close in time as hits at the ends.
        const float e[2] = {cap.q[0] - cap.p[0], cap.q[1] - cap.p[1]};
        const float ee = Dot2(e, e);
        const float h[2] = {position[0] + v[0] * t0 - cap.p[0], position[1] + v[1] * t0 - cap.p[1]};
        const float u = ee > 0.0f ? Dot2(h, e) / ee : 0.0f;
        const float g = std::clamp(2.0f * u, 0.0f, 2.0f);
        // u is the place of the hit from p (0) to q (1): 0 and 1 give a factor of 1, 0.25 gives
        // 0.625 and 0.5 gives 0.5.
        t0 *= 0.5f + 0.5f * (1.0f - g) * (1.0f - g);
        if (t0 >= 0.0f && t0 < t)
            t = t0;
    }

    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const ObstacleSegment& seg = m_Segments[i];
        const float sd[2] = {seg.q[0] - seg.p[0], seg.q[1] - seg.p[1]};
        if (seg.touching != 0)
        {
            // Moving into a wall already touched: an immediate hit.
            if (sd[1] * candidate[0] - sd[0] * candidate[1] <= 0.0f)
            {
                // Time 0 cannot be undercut, so the remaining walls need no test. A zero
                // candidate, or one parallel to the wall, makes the product 0 and lands here too.
                t = 0.0f;
                break;
            }
            continue;
        }
        float hit = largest;
        const float dd = Perp2(candidate, sd);
        if (std::fabs(dd) >= 0.000001f)
        {
            const float rel[2] = {position[0] - seg.p[0], position[1] - seg.p[1]};
            // s is the time to the wall's line, along the place between p and q. Wall (2, -1) to
            // (2, 1), position (0, 0) and candidate (1, 0) give dd = -2, s = 2, along = 0.5; a
            // timeDivisor of 2 would turn the time into 1.
            const float s = Perp2(sd, rel) / dd;
            const float along = Perp2(candidate, rel) / dd;
            if (s >= 0.0f && along >= 0.0f && along <= 1.0f)
                hit = s / seg.timeDivisor;
        }
        t = std::min(t, hit);
    }

    // Dividing by top speed makes the distances relative to what the agent can do. The last term
    // runs from 10 times impactTimeWeight for a hit at once to about 0.91 times for none within
    // the horizon; the 0.1 keeps it finite.
    return m_Params.desiredVelocityWeight * Dist2(desiredVelocity, candidate) * m_InvMaxSpeed +
           m_Params.currentVelocityWeight * Dist2(velocity, candidate) * m_InvMaxSpeed +
           m_Params.impactTimeWeight / (0.1f + t * m_InvHorizonTime);
}

int ObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* velocity, const float* desiredVelocity,
                                                   float agentRadius, float agentHeight, float maxSpeed,
                                                   float* newVelocity, float horizonTime,
                                                   const ObstacleAvoidanceParams& params)
{
    (void)agentRadius;
    (void)agentHeight;
    if (horizonTime < 0.00001f || (m_CircleCount == 0 && m_SegmentCount == 0))
    {
        newVelocity[0] = desiredVelocity[0];
        newVelocity[1] = desiredVelocity[1];
        newVelocity[2] = desiredVelocity[2];
        return 0;
    }
    newVelocity[0] = newVelocity[1] = newVelocity[2] = 0.0f;
    if (maxSpeed < 0.00001f)
        return 0;
    prepare(maxSpeed, horizonTime, params);

    // The clamps hold the pattern to at most 1 + 3 * 7 = 22 points, the size of its array, and
    // keep a setting of 0 from becoming a divisor.
    const int divisions = std::clamp<int>(params.adaptiveDivisions, 1, 7);
    const int rings = std::clamp<int>(params.adaptiveRings, 1, 3);
    const int depth = params.adaptiveDepth;

    float pattern[kMaxPatternPoints * 2];
    int npattern = 0;
    pattern[npattern * 2] = 0.0f;
    pattern[npattern * 2 + 1] = 0.0f;
    ++npattern;
    const float a0 = std::atan2(desiredVelocity[2], desiredVelocity[0]);
    const float da = (2.0f * kPi) / float(divisions);
    for (int j = 0; j < rings; ++j)
    {
        // Rings go from the outside in: two rings have radii 1 and 0.5. Odd rings are turned by
        // half a step, 45 degrees with 4 divisions, to fill the gaps between spokes.
        const float r = float(rings - j) / float(rings);
        const float offset = (j & 1) != 0 ? da * 0.5f : 0.0f;
        for (int i = 0; i < divisions; ++i)
        {
            const float a = a0 + offset + float(i) * da;
            pattern[npattern * 2] = std::cos(a) * r;
            pattern[npattern * 2 + 1] = std::sin(a) * r;
            ++npattern;
        }
    }

    const float desired[2] = {desiredVelocity[0], desiredVelocity[2]};
    const float current[2] = {velocity[0], velocity[2]};
    const float position[2] = {m_AgentPosition[0], m_AgentPosition[2]};
    // A small sideways bias breaks head-on symmetry.
    float res[2] = {desired[0] * params.velocityBias + 0.04f * desired[1],
                    desired[1] * params.velocityBias - 0.04f * desired[0]};
    // With a bias of 0.4 and top speed 5, a desired (5, 0) starts the search at (2, -0.2) with
    // reach 3.
    float reach = maxSpeed * (1.0f - params.velocityBias);
    if (depth == 0)
    {
        newVelocity[0] = res[0];
        newVelocity[2] = res[1];
        return 0;
    }

    const float speedLimitSqr = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int scored = 0;
    for (int k = 0; k < depth; ++k)
    {
        float bestPenalty = std::numeric_limits<float>::max();
        float best[2] = {0.0f, 0.0f};
        for (int i = 0; i < npattern; ++i)
        {
            float candidate[2];
            // The first round scores the desired velocity in place of the centre point, without
            // the speed check. In later rounds the centre is the last winner, which competes again
            // with its finer neighbours.
            if (k == 0 && i == 0)
            {
                candidate[0] = desired[0];
                candidate[1] = desired[1];
            }
            else
            {
                candidate[0] = res[0] + pattern[i * 2] * reach;
                candidate[1] = res[1] + pattern[i * 2 + 1] * reach;
                if (Dot2(candidate, candidate) > speedLimitSqr)
                    continue;
            }
            const float penalty = processSample(candidate, position, current, desired);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                best[0] = candidate[0];
                best[1] = candidate[1];
            }
        }
        res[0] = best[0];
        res[1] = best[1];
        reach *= 0.5f;
    }
    newVelocity[0] = res[0];
    newVelocity[1] = 0.0f;
    newVelocity[2] = res[1];
    return scored;
}
