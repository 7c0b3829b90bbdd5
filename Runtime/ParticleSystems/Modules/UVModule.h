#pragma once
// The texture sheet animation: which tile of a tilesX x tilesY sheet each particle shows, as one
// number per particle, the sheet position (0 at the start of the first tile, 1 at the end of the
// last, in row order), over the whole sheet or along one row. The renderer turns it into tiles.

#include "Runtime/ParticleSystems/MinMaxCurve.h"
#include "Runtime/ParticleSystems/ParticleSystemModule.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;

class UVModule : public ParticleSystemModule
{
public:
    enum AnimationType : int32_t
    {
        kWholeSheet = 0,
        kSingleRow = 1,
    };

    UVModule();

    static const char* GetTypeString() { return "UVModule"; }
    // "enabled", "frameOverTime", "tilesX", "tilesY", "animationType", "rowIndex", "cycles",
    // "randomRow", aligned; then CheckConsistency.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The sheet positions of particles [from, to) into frames.
    void Update(const ParticleBuffer& store, float* frames, size_t from, size_t to);
    void GetNumTiles(int32_t& x, int32_t& y) const
    {
        x = tilesX;
        y = tilesY;
    }
    // Type 0 or 1, tiles at least 1, whole cycles of at least 1, the row inside the sheet, the
    // curve's scalar in [0, 1].
    void CheckConsistency();

    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = kWholeSheet;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};
