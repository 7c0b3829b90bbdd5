#pragma once
// How many particles a step emits: a continuous rate per second of the cycle or per unit of
// distance the emitter travels, and up to four bursts at fixed cycle times. The carried fraction
// and the spacing of the continuous particles live in the system's runtime record.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class EmissionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxBursts = 4;

    enum Type : int32_t
    {
        kTypeTime = 0,
        kTypeDistance = 1, // every nonzero value
    };

    EmissionModule();

    static const char* GetTypeString() { return "EmissionModule"; }
    // "enabled", "m_Type", "rate", "cnt0".."cnt3", "time0".."time3", "m_BurstCount"; then
    // CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The counts of the step from fromTime to toTime (toTime < fromTime when the cycle wrapped);
    // updates emitInterval and emitRemainder. The continuous count excludes bursts.
    void ComputeEmitCount(float& emitInterval, float& emitRemainder, uint32_t& totalCount,
                          uint32_t& continuousCount, const Vector3f& emitterVelocity, float fromTime,
                          float toTime, float dt, float cycleLength);

    // Rate scalar at least 0 (NaN: 0), fast curves rebuilt; active burst times at least 0.
    void CheckConsistency();

    // The bursts in use: a stored count above 4 reads as 4 (the stored byte is kept).
    int ActiveBurstCount() const { return m_BurstCount < kMaxBursts ? int(m_BurstCount) : kMaxBursts; }

    int32_t m_Type = kTypeTime;
    MinMaxCurve rate;
    uint16_t burstCounts[kMaxBursts] = {30, 30, 30, 30};
    float burstTimes[kMaxBursts] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t m_BurstCount = 0;

private:
    // The rate's upper value at normalized time u, negative as 0.
    float RateAt(float u);
};
