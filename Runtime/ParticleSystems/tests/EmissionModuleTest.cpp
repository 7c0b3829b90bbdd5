/*
 * Drives EmissionModule::ComputeEmitCount through a table of cases and checks CheckConsistency on
 * out-of-range values. Each case configures a fresh module, then runs its steps in order while one
 * interval and one remainder are carried from call to call, so a fraction left by one step shows
 * up in the next. Both counts are compared after each step, the interval and remainder once, after
 * the last.
 */
#include "Runtime/ParticleSystems/Modules/EmissionModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace
{
// One call's input and the counts wanted from it. A from greater than to means the step passed the
// cycle's end, as 0.875 to 0.125 does with dt 0.25 in a 1 s cycle. Burst particles appear as total
// minus continuous.
struct Step
{
    float from;
    float to;
    float dt;
    uint32_t total;
    uint32_t continuous;
};

struct EmissionCase
{
    const char* name;
    std::function<void(EmissionModule&)> setUp;
    Vector3f velocity;
    float startRemainder;
    std::vector<Step> steps;
    float interval;  // after the last step; negative: not checked
    float remainder; // after the last step; negative: not checked
};

// BuildCurves is given the curve state, so a case that changes minMaxState or the keys has to do
// so before calling this.
void SetRate(EmissionModule& module, float rate)
{
    module.rate.scalar = rate;
    module.rate.optimized = module.rate.BuildCurves(rate, module.rate.minMaxState);
}

// The count is passed apart from the list so that a case can store fewer or more than the bursts
// written. The list has to fit the module's arrays; the longest used here has four entries.
void SetBursts(EmissionModule& module, std::initializer_list<std::pair<float, uint16_t>> bursts, uint8_t count)
{
    int i = 0;
    for (const auto& [time, n] : bursts)
    {
        module.burstTimes[i] = time;
        module.burstCounts[i] = n;
        ++i;
    }
    module.m_BurstCount = count;
}

constexpr float kCycle = 1.0f;

TEST(EmissionModule, CountsByRateBurstsAndDistance)
{
    const uint32_t kMax = std::numeric_limits<uint32_t>::max();
    // The wanted interval is the inverse of the last step's amount: rate 4 over 0.125 s is 0.5
    // particles, so 2.0; the wrap emits 8 * 0.25 = 2, so 0.5. Where the amount is 0, 1.0 is
    // wanted.
    const EmissionCase cases[] = {
        {"rate 8 in 0.125 s steps", [](EmissionModule& m) { SetRate(m, 8.0f); }, Vector3f::zero, 0.0f,
         {{0.0f, 0.125f, 0.125f, 1, 1}, {0.125f, 0.25f, 0.125f, 1, 1}, {0.25f, 0.375f, 0.125f, 1, 1}}, 1.0f, 0.0f},
        {"rate 4 carries the half", [](EmissionModule& m) { SetRate(m, 4.0f); }, Vector3f::zero, 0.0f,
         {{0.0f, 0.125f, 0.125f, 0, 0}, {0.125f, 0.25f, 0.125f, 1, 1}, {0.25f, 0.375f, 0.125f, 0, 0},
          {0.375f, 0.5f, 0.125f, 1, 1}},
         2.0f, 0.0f},
        {"an amount below 0.0001 keeps the remainder", [](EmissionModule& m) { SetRate(m, 0.0f); }, Vector3f::zero,
         0.25f, {{0.0f, 0.125f, 0.125f, 0, 0}, {0.2f, 0.2f, 0.0f, 0, 0}}, 1.0f, 0.25f},
        {"two constants emit at the upper one",
         [](EmissionModule& m) {
             m.rate.minMaxState = kMinMaxCurveRandomBetweenScalars;
             m.rate.minCurve.GetKeys()[0].value = 2.0f;
             m.rate.maxCurve.GetKeys()[0].value = 8.0f;
             // The scalar of 1 alone would give 0.125 particles per step; the wanted 1 comes from
             // the upper key, 8 * 0.125.
             SetRate(m, 1.0f);
         },
         Vector3f::zero, 0.0f, {{0.0f, 0.125f, 0.125f, 1, 1}, {0.125f, 0.25f, 0.125f, 1, 1}}, 1.0f, 0.0f},
        {"negative rates count as 0", [](EmissionModule& m) { m.rate.scalar = -5.0f; }, Vector3f::zero, 0.0f,
         {{0.0f, 0.5f, 0.5f, 0, 0}}, 1.0f, 0.0f},
        {"a wrap takes the rate at the cycle's end and after it", [](EmissionModule& m) { SetRate(m, 8.0f); },
         Vector3f::zero, 0.0f, {{0.875f, 0.125f, 0.25f, 2, 2}}, 0.5f, 0.0f},
        {"distance: 4 u/s at 2 per unit",
         [](EmissionModule& m) {
             // 4 units/s * 0.125 s * 2 per unit = 1 particle. The burst at 0 adds nothing in this
             // mode, neither on the first step nor on the wrap.
             m.m_Type = EmissionModule::kTypeDistance;
             SetRate(m, 2.0f);
             SetBursts(m, {{0.0f, 30}}, 1);
         },
         Vector3f(0.0f, 0.0f, 4.0f), 0.0f, {{0.0f, 0.125f, 0.125f, 1, 1}, {0.875f, 0.0f, 0.125f, 1, 1}}, 1.0f, 0.0f},
        {"distance: a still emitter emits nothing",
         [](EmissionModule& m) {
             m.m_Type = 7; // any nonzero type
             SetRate(m, 2.0f);
             SetBursts(m, {{0.0f, 30}}, 1);
         },
         Vector3f::zero, 0.0f, {{0.0f, 0.125f, 0.125f, 0, 0}}, 1.0f, 0.0f},
        {"a burst at 0 fires first and at every wrap only",
         [](EmissionModule& m) {
             SetRate(m, 0.0f);
             SetBursts(m, {{0.0f, 30}}, 1);
         },
         Vector3f::zero, 0.0f,
         {{0.0f, 0.25f, 0.25f, 30, 0}, {0.25f, 0.5f, 0.25f, 0, 0}, {0.5f, 0.99f, 0.49f, 0, 0},
          {0.99f, 0.24f, 0.25f, 30, 0}, {0.24f, 0.5f, 0.26f, 0, 0}},
         -1.0f, -1.0f},
        {"a burst at L fires only on a wrap",
         [](EmissionModule& m) {
             SetRate(m, 0.0f);
             // The step from 0.75 to 1.0 ends exactly on the burst without firing it, so a step's
             // end time is exclusive.
             SetBursts(m, {{kCycle, 5}}, 1);
         },
         Vector3f::zero, 0.0f, {{0.75f, kCycle, 0.25f, 0, 0}, {0.9f, 0.1f, 0.2f, 5, 0}}, -1.0f, -1.0f},
        {"bursts past the count in use never fire",
         [](EmissionModule& m) {
             SetRate(m, 0.0f);
             // Counts that are powers of two let the total name the bursts that fired: 3 is the
             // first two, 15 is all four.
             SetBursts(m, {{0.0f, 1}, {0.1f, 2}, {0.2f, 4}, {0.3f, 8}}, 2);
         },
         Vector3f::zero, 0.0f, {{0.0f, 0.5f, 0.5f, 3, 0}}, -1.0f, -1.0f},
        {"a stored count of 7 fires four bursts",
         [](EmissionModule& m) {
             SetRate(m, 0.0f);
             SetBursts(m, {{0.0f, 1}, {0.1f, 2}, {0.2f, 4}, {0.3f, 8}}, 7);
         },
         Vector3f::zero, 0.0f, {{0.0f, 0.5f, 0.5f, 15, 0}}, -1.0f, -1.0f},
        {"a rate of 1e30 saturates",
         [](EmissionModule& m) {
             SetRate(m, 1e30f);
             // The burst must not wrap the saturated count round: total stays at the uint32_t
             // maximum.
             SetBursts(m, {{0.0f, 30}}, 1);
         },
         Vector3f::zero, 0.0f, {{0.0f, 0.5f, 0.5f, kMax, kMax}}, -1.0f, 0.0f},
    };
    for (const EmissionCase& c : cases)
    {
        EmissionModule module;
        c.setUp(module);
        float interval = 0.0f;
        float remainder = c.startRemainder;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& s = c.steps[i];
            // Junk start values, so that a call which leaves an output unwritten is caught.
            uint32_t total = 123;
            uint32_t continuous = 456;
            module.ComputeEmitCount(interval, remainder, total, continuous, c.velocity, s.from, s.to, s.dt, kCycle);
            EXPECT_EQ(total, s.total) << c.name << " step " << i;
            EXPECT_EQ(continuous, s.continuous) << c.name << " step " << i;
        }
        if (c.interval >= 0.0f)
        {
            EXPECT_FLOAT_EQ(interval, c.interval) << c.name;
        }
        if (c.remainder >= 0.0f)
        {
            EXPECT_FLOAT_EQ(remainder, c.remainder) << c.name;
        }
    }
}

TEST(EmissionModule, ConsistencyClampsRateAndActiveBurstTimes)
{
    EmissionModule module;
    EXPECT_TRUE(module.enabled);
    module.rate.scalar = -3.0f;
    module.rate.optimized = true;
    // Three times are written but two are in use; the third shows that clamping stops at the
    // count.
    SetBursts(module, {{-1.0f, 1}, {-2.0f, 2}, {-3.0f, 3}}, 2);
    module.CheckConsistency();
    EXPECT_EQ(module.rate.scalar, 0.0f);
    EXPECT_TRUE(module.rate.optimized); // the flag keeps the read's value
    EXPECT_EQ(module.rate.fastMaxCurve.Evaluate(0.5f), 0.0f);
    EXPECT_EQ(module.burstTimes[0], 0.0f);
    EXPECT_EQ(module.burstTimes[1], 0.0f);
    EXPECT_EQ(module.burstTimes[2], -3.0f); // inactive: left alone
    EXPECT_EQ(module.m_BurstCount, 2);

    // NaN fails each ordered comparison, so a clamp written as a bare less-than-zero test would
    // let it through.
    module.rate.scalar = std::numeric_limits<float>::quiet_NaN();
    module.CheckConsistency();
    EXPECT_EQ(module.rate.scalar, 0.0f);
}
} // namespace
