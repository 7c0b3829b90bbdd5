#pragma once
// The particle code's own generators: the engine's xorshift128 step with a float draw, one private
// state per module (never the engine's global state), the process-wide automatic seed, and the
// one-draw per-particle factors derived from a particle's stored seed.

#include "Runtime/PlatformServices/Math/Random.h"

#include <cstdint>

struct ParticleRandom : RandomState
{
    // Seeded with 0: (0, 1, 1812433254, 1900727103).
    ParticleRandom() { SetSeed(0); }
    explicit ParticleRandom(uint32_t seed) { SetSeed(seed); }

    uint32_t Next() { return Get(); }
    // The low 23 bits of one draw, scaled into [0, 1]; the largest gives exactly 1.0.
    float NextFloat() { return ToFloat01(Get()); }

    // The float of a given draw (so that one draw can feed a float and a byte).
    static float ToFloat01(uint32_t draw);
    // Bits 15..22 of a draw, the 8-bit colour blend factor.
    static uint32_t ToByte(uint32_t draw) { return (draw >> 15) & 0xFFu; }
};

// 4920, 4921, ... for the process; called on the main thread (after load, restarting simulate).
uint32_t NextAutoSeed();

// The first float draw of a fresh generator seeded with seed + offset (wrapping).
float ParticleRandom01(uint32_t seed, uint32_t offset);
// The first draw's colour byte, 0..255.
uint32_t ParticleRandomByte(uint32_t seed, uint32_t offset);
