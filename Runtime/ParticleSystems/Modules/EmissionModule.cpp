/*
 * Turns a time step into whole particle counts. ComputeEmitCount integrates the rate into a
 * fractional amount, truncates it with SaturatingCount and leaves the fraction in emitRemainder,
 * which the caller must pass back on the next step so that low rates still add up. Bursts are
 * added afterwards, in time mode only. Steps should join end to end, because the burst windows are
 * half open.
 */
#include "Runtime/ParticleSystems/Modules/EmissionModule.h"

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <cmath>
#include <limits>

namespace
{
const char* const kCountNames[EmissionModule::kMaxBursts] = {"cnt0", "cnt1", "cnt2", "cnt3"};
const char* const kTimeNames[EmissionModule::kMaxBursts] = {"time0", "time1", "time2", "time3"};

constexpr float kMinAmount = 0.0001f;
constexpr float kBurstEndTolerance = 0.0001f;

// Truncation of a non-negative amount; beyond the 32-bit range it saturates (the particle limit
// applies afterwards), where a plain conversion would be undefined.
uint32_t SaturatingCount(float s)
{
    // Written as a negated test so that NaN also yields 0.
    if (!(s > 0.0f))
        return 0;
    // The bound is 2 to the power 32, the first value that no longer fits.
    if (s >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(s);
}
} // namespace

EmissionModule::EmissionModule() : ParticleSystemModule(true) {}

template <class TransferFunction> void EmissionModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    for (int i = 0; i < kMaxBursts; ++i)
        transfer.Transfer(burstCounts[i], kCountNames[i]);
    for (int i = 0; i < kMaxBursts; ++i)
        transfer.Transfer(burstTimes[i], kTimeNames[i]);
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    transfer.Align();
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(EmissionModule)

float EmissionModule::RateAt(float u)
{
    const float value = rate.Evaluate(u, 1.0f);
    return value > 0.0f ? value : 0.0f;
}

void EmissionModule::ComputeEmitCount(float& emitInterval, float& emitRemainder, uint32_t& totalCount,
                                      uint32_t& continuousCount, const Vector3f& emitterVelocity, float fromTime,
                                      float toTime, float dt, float cycleLength)
{
    float amount;
    const bool distance = m_Type != kTypeTime;
    // Time before zero emits nothing: a step from -0.1 to 0.05 counts only its last 0.05 seconds.
    const float t0 = fromTime > 0.0f ? fromTime : 0.0f;
    const float t1 = toTime > 0.0f ? toTime : 0.0f;
    // A wrapped step is summed in two parts. With a cycle of 5, a step from 4.9 to 0.1 at a
    // constant rate of 10 gives 0.1 * 10 + 0.1 * 10 = 2.
    const bool wrapped = t1 < t0;
    if (distance)
    {
        const float speed = std::sqrt(emitterVelocity.x * emitterVelocity.x + emitterVelocity.y * emitterVelocity.y +
                                      emitterVelocity.z * emitterVelocity.z);
        amount = speed * dt * RateAt(toTime / cycleLength);
    }
    else if (wrapped)
        amount = t1 * RateAt(t1 / cycleLength) + (cycleLength - t0) * RateAt(cycleLength / cycleLength);
    else
        amount = (t1 - t0) * RateAt(t1 / cycleLength);

    // The spacing of continuous particles as a fraction of the step: an amount of 4 gives 0.25.
    // Tiny amounts use 1, which avoids a division by zero.
    emitInterval = amount >= kMinAmount ? 1.0f / amount : 1.0f;
    const float s = amount + emitRemainder;
    const uint32_t n = SaturatingCount(s);
    // With 0.7 carried over and an amount of 0.4, one particle is emitted and 0.1 is carried on.
    emitRemainder = s - float(n);
    // A saturated count leaves a remainder far above 1: carrying it would only saturate again.
    if (!(emitRemainder < 1.0f) || emitRemainder < 0.0f)
        emitRemainder = 0.0f;
    continuousCount = n;
    totalCount = n;
    if (distance)
        return;

    const int bursts = ActiveBurstCount();
    // The lower bound is included and the upper is not, so a burst at 0.1 fires in the step
    // starting at 0.1 and not also in the one ending there.
    auto fireBetween = [&](float lo, float hi) {
        for (int i = 0; i < bursts; ++i)
            if (lo <= burstTimes[i] && burstTimes[i] < hi)
                totalCount = totalCount > std::numeric_limits<uint32_t>::max() - burstCounts[i]
                                 ? std::numeric_limits<uint32_t>::max()
                                 : totalCount + burstCounts[i];
    };
    if (wrapped)
    {
        fireBetween(0.0f, t1);
        // The tolerance lets a burst placed exactly at the cycle's end fire, which the open upper
        // bound would otherwise exclude.
        fireBetween(t0, cycleLength + kBurstEndTolerance);
    }
    else
        fireBetween(t0, t1);
}

void EmissionModule::CheckConsistency()
{
    rate.scalar = rate.scalar > 0.0f ? rate.scalar : 0.0f;
    // Must follow the clamp, as the curves are built from the scalar.
    rate.BuildCurves(rate.scalar, rate.minMaxState);
    for (int i = 0; i < ActiveBurstCount(); ++i)
        burstTimes[i] = burstTimes[i] > 0.0f ? burstTimes[i] : 0.0f;
}
