/*
 * Update derives each sheet position afresh from a particle's age and seed, so the module keeps no
 * state per particle. The curve value times cycles is cut to its fraction, which then spans the
 * whole sheet or is laid onto one row. Update divides by the tile counts, so CheckConsistency has
 * to follow a change of the fields; Transfer ends with that call itself.
 */
#include "Runtime/ParticleSystems/Modules/UVModule.h"

#include "Runtime/ParticleSystems/ParticleBuffer.h"
#include "Runtime/ParticleSystems/ParticleRandom.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kFrameSalt = 0x13740583u;
constexpr uint32_t kRowSalt = 0xAF502044u;

// The largest draw is exactly 1.0, which would pick the row past the sheet: the last row it is.
float RandomRow(int32_t tilesY, float r)
{
    // With 4 rows a draw of 0.6 gives floor(2.4) = 2; a draw of 1.0 gives 4 and is held at 3.
    return std::fmin(std::floor(float(tilesY) * r), float(tilesY - 1));
}
} // namespace

UVModule::UVModule() : ParticleSystemModule(false)
{
    frameOverTime.scalar = 1.0f;
    frameOverTime.BuildCurves(frameOverTime.scalar, frameOverTime.minMaxState);
}

template <class TransferFunction> void UVModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(randomRow, "randomRow");
    transfer.Align();
    CheckConsistency();
}
INSTANTIATE_TEMPLATE_TRANSFER(UVModule)

void UVModule::CheckConsistency()
{
    animationType = std::clamp<int32_t>(animationType, kWholeSheet, kSingleRow);
    tilesX = std::max<int32_t>(tilesX, 1);
    tilesY = std::max<int32_t>(tilesY, 1);
    // Whole cycles only; a NaN or anything below 1 is one cycle.
    const float whole = std::trunc(cycles);
    cycles = whole >= 1.0f ? whole : 1.0f;
    // Relies on tilesY being corrected first: std::clamp is undefined when the upper bound lies
    // below the lower one, as tilesY 0 would cause.
    rowIndex = std::clamp<int32_t>(rowIndex, 0, tilesY - 1);
    // A NaN scalar fails the comparison and becomes 0.
    frameOverTime.scalar = frameOverTime.scalar > 0.0f ? std::min(frameOverTime.scalar, 1.0f) : 0.0f;
    frameOverTime.BuildCurves(frameOverTime.scalar, frameOverTime.minMaxState);
}

void UVModule::Update(const ParticleBuffer& store, float* frames, size_t from, size_t to)
{
    // stored counts may be huge: their product is taken wide, never as a 32-bit int
    const float rowHeight = (1.0f / float(double(tilesX) * double(tilesY))) * float(tilesX);
    float fixedStart = 0.0f;
    // rowHeight is one row's share of the sheet: 4 x 2 tiles give 1/8 * 4 = 0.5, so row 1 covers
    // 0.5 to 1.
    if (animationType == kSingleRow && !randomRow)
        fixedStart = rowHeight * std::floor(float(tilesY) * (rowHeight * float(rowIndex)));
    for (size_t i = from; i < to; ++i)
    {
        const float t = (store.startLifetime[i] - store.lifetime[i]) / store.startLifetime[i];
        const float r = ParticleRandom01(store.randomSeed[i], kFrameSalt);
        const float frame = frameOverTime.Evaluate(t, r) * cycles;
        // Keeps the position within the current cycle: a curve value of 0.5 over 3 cycles gives
        // 1.5, hence 0.5.
        const float frac = frame - std::floor(frame);
        if (animationType == kWholeSheet)
            frames[i] = frac;
        else
        {
            // The row comes from the seed with its own salt, so it stays the same from step to
            // step without being stored.
            const float start = randomRow ? rowHeight * RandomRow(tilesY, ParticleRandom01(store.randomSeed[i], kRowSalt))
                                          : fixedStart;
            frames[i] = (1.0f - frac) * start + frac * (start + rowHeight);
        }
    }
}
