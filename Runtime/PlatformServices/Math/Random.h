#pragma once
// The process-wide xorshift128 state behind every engine random draw. It is seeded from the clock
// before the program entry; the deterministic run and the tests reseed it with a fixed value.

#include <cstdint>

struct RandomState
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t w = 0;

    // x = seed, then y, z and w each the previous word * 1812433253 + 1 (modulo 2^32).
    void SetSeed(uint32_t seed);
    // One xorshift128 step; the new w is the output.
    uint32_t Get();
};

// The engine's one generator state (main thread only, like its callers).
RandomState& GetGlobalRandomState();

// Reseeds the global state; the start-up seeding uses time(NULL).
void SeedGlobalRandom(uint32_t seed);

// The engine's no-graphics start-up calls this once after the module initialisation callbacks;
// it has nothing to do.
void EmptyInitStep();
