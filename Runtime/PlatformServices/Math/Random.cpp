#include "Runtime/PlatformServices/Math/Random.h"

#include <ctime>

namespace
{
RandomState gGlobalRandom;

// Seeded before main, as every build always has been; lives beside the state so that any user of
// the state links it in.
struct GlobalRandomSeeder
{
    GlobalRandomSeeder() { SeedGlobalRandom(uint32_t(time(nullptr))); }
};
GlobalRandomSeeder gGlobalRandomSeeder;
} // namespace

void RandomState::SetSeed(uint32_t seed)
{
    x = seed;
    y = x * 1812433253u + 1u;
    z = y * 1812433253u + 1u;
    w = z * 1812433253u + 1u;
}

uint32_t RandomState::Get()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

RandomState& GetGlobalRandomState()
{
    return gGlobalRandom;
}

void SeedGlobalRandom(uint32_t seed)
{
    gGlobalRandom.SetSeed(seed);
}

void EmptyInitStep() {}
