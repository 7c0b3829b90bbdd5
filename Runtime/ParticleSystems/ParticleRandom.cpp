#include "Runtime/ParticleSystems/ParticleRandom.h"

#include <atomic>
#include <bit>

namespace
{
// The float one step above 2^-23 (bit pattern 0x34000001): 0x7FFFFF times it is exactly 1.0.
const float kDrawScale = std::bit_cast<float>(0x34000001u);

std::atomic<uint32_t> gAutoSeed{4919};
} // namespace

float ParticleRandom::ToFloat01(uint32_t draw)
{
    return float(draw & 0x7FFFFFu) * kDrawScale;
}

uint32_t NextAutoSeed()
{
    return gAutoSeed.fetch_add(1, std::memory_order_relaxed) + 1;
}

float ParticleRandom01(uint32_t seed, uint32_t offset)
{
    ParticleRandom random(seed + offset);
    return random.NextFloat();
}

uint32_t ParticleRandomByte(uint32_t seed, uint32_t offset)
{
    ParticleRandom random(seed + offset);
    return ParticleRandom::ToByte(random.Next());
}
