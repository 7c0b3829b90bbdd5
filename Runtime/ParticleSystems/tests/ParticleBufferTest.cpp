/*
 * Checks how the particle store sizes, moves, appends and wraps its parallel arrays, and how
 * system settings are clamped. Most tests that move particles first stamp every array in use with
 * the particle's index, then read the index back from a slot, so an array left behind by a move
 * shows up as a mismatch. The optional arrays take part only once they are switched on, so those
 * tests enable them before filling. Each test builds its own objects, so none depends on the order
 * in which they run.
 */
#include "Runtime/ParticleSystems/ParticleBuffer.h"

#include "Runtime/ParticleSystems/ParticleSystemRuntime.h"
#include "Runtime/ParticleSystems/ParticleSystemSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Particle i carries i in every array, so moves show where each came from.
void Fill(ParticleBuffer& store, size_t n)
{
    // Sizes the arrays first, because the loop writes by index. Optional arrays enabled after this
    // call would not carry the particle's index.
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float f = float(i);
        store.position[i] = Vector3f(f, 0, 0);
        store.velocity[i] = Vector3f(0, f, 0);
        store.animatedVelocity[i] = Vector3f(0, 0, f);
        store.rotation[i] = f;
        store.size[i] = f;
        // The red channel holds only 8 bits, so an index of 256 would wrap to 0. Origin narrows
        // its id the same way before comparing.
        store.color[i] = ColorRGBA32(uint8_t(i), 0, 0, 255);
        store.randomSeed[i] = uint32_t(i);
        store.lifetime[i] = f;
        store.startLifetime[i] = f;
        if (store.UsesRotationalSpeed())
            store.rotationalSpeed[i] = f;
        if (store.UsesAxisOfRotation())
            store.axisOfRotation[i] = Vector3f(f, f, f);
        for (int k = 0; k < store.BirthAccumulatorCount(); ++k)
            store.birthAccumulators[k][i] = f;
    }
}

// Which original particle sits in slot i, checked through every array in use.
int Origin(const ParticleBuffer& store, size_t i)
{
    // The seed serves as the reference id because it is a full-width integer, and the other arrays
    // are compared with it. Exact float comparison is sound here, as small whole numbers convert
    // to float without rounding.
    const int id = int(store.randomSeed[i]);
    const float f = float(id);
    bool same = store.position[i].x == f && store.velocity[i].y == f && store.animatedVelocity[i].z == f &&
                store.rotation[i] == f && store.size[i] == f && store.color[i].r == uint8_t(id) &&
                store.lifetime[i] == f && store.startLifetime[i] == f;
    if (store.UsesRotationalSpeed())
        same = same && store.rotationalSpeed[i] == f;
    if (store.UsesAxisOfRotation())
        same = same && store.axisOfRotation[i].z == f;
    for (int k = 0; k < store.BirthAccumulatorCount(); ++k)
        same = same && store.birthAccumulators[k][i] == f;
    // A mix of particles in one slot gives -1, which matches no index a test expects.
    return same ? id : -1;
}

TEST(ParticleBuffer, NewSystemStateIsEmptyAndStopped)
{
    ParticleBuffer store;
    ParticleSystemRuntime runtime;
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(runtime.restartOnPlay);
    EXPECT_FALSE(runtime.playing);
    EXPECT_EQ(runtime.t, 0.0f);
    EXPECT_EQ(runtime.bounds.GetMin(), Vector3f::zero);
    EXPECT_EQ(runtime.bounds.GetMax(), Vector3f::zero);
    EXPECT_EQ(runtime.emitterScale, Vector3f::one);
    EXPECT_TRUE(runtime.localToWorld.IsIdentity());
}

TEST(ParticleBuffer, GrowsToExactSizesAndKeepsCapacity)
{
    ParticleBuffer store;
    store.Resize(5);
    EXPECT_EQ(store.Count(), 5u);
    // Capacity must equal the requested count, with no spare room. Going from 5 to 7 therefore
    // gives 7 rather than a doubled 10, while shrinking to 2 keeps room for 7.
    EXPECT_EQ(store.position.capacity(), 5u);
    EXPECT_EQ(store.startLifetime.capacity(), 5u);
    store.Resize(7);
    EXPECT_EQ(store.position.capacity(), 7u);
    store.Resize(2);
    EXPECT_EQ(store.Count(), 2u);
    EXPECT_EQ(store.color.capacity(), 7u);
    // Optional arrays stay out until enabled.
    EXPECT_EQ(store.rotationalSpeed.size(), 0u);
    EXPECT_EQ(store.axisOfRotation.size(), 0u);
}

TEST(ParticleBuffer, OptionalArraysFollowTheirFlags)
{
    ParticleBuffer store;
    Fill(store, 3);
    // The store already holds three particles here, so enabling an array must also size it to the
    // current count and give existing particles defaults: zero speed, an axis of (0, 1, 0) and
    // zero accumulators.
    store.EnableRotationalSpeed();
    store.EnableAxisOfRotation();
    store.SetBirthAccumulatorCount(2);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(store.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(store.axisOfRotation[i], Vector3f(0, 1, 0));
        EXPECT_EQ(store.birthAccumulators[0][i], 0.0f);
        EXPECT_EQ(store.birthAccumulators[1][i], 0.0f);
    }
    store.Resize(6);
    EXPECT_EQ(store.rotationalSpeed.size(), 6u);
    EXPECT_EQ(store.axisOfRotation.size(), 6u);
    EXPECT_EQ(store.birthAccumulators[1].size(), 6u);

    // Lowering the accumulator count leaves the arrays alone but out of every operation.
    store.SetBirthAccumulatorCount(1);
    store.Resize(8);
    EXPECT_EQ(store.birthAccumulators[0].size(), 8u);
    EXPECT_EQ(store.birthAccumulators[1].size(), 6u);
}

TEST(ParticleBuffer, RemovalMovesTheLastParticle)
{
    ParticleBuffer store;
    store.EnableRotationalSpeed();
    store.EnableAxisOfRotation();
    store.SetBirthAccumulatorCount(2);
    Fill(store, 3);

    // Removing particle 0 of three moves particle 2 into slot 0.
    store.MoveParticle(0, 2);
    store.Resize(2);
    EXPECT_EQ(Origin(store, 0), 2);
    EXPECT_EQ(Origin(store, 1), 1);

    // Removing the last one leaves the rest in place.
    store.Resize(1);
    EXPECT_EQ(Origin(store, 0), 2);
}

TEST(ParticleBuffer, SwapExchangesEveryArrayInUse)
{
    ParticleBuffer store;
    store.EnableRotationalSpeed();
    store.SetBirthAccumulatorCount(1);
    Fill(store, 4);
    // The axis array is off in this test, so Origin skips it. Slot 0 is checked as well, to show
    // that a swap leaves other particles alone.
    store.SwapParticles(1, 3);
    EXPECT_EQ(Origin(store, 1), 3);
    EXPECT_EQ(Origin(store, 3), 1);
    EXPECT_EQ(Origin(store, 0), 0);
}

TEST(ParticleBuffer, AppendCopiesOptionalArraysOnlyWhenAsked)
{
    ParticleBuffer source;
    source.EnableRotationalSpeed();
    source.EnableAxisOfRotation();
    source.SetBirthAccumulatorCount(1);
    Fill(source, 2);

    for (bool withAxis : {false, true})
        for (bool withAccumulators : {false, true})
        {
            ParticleBuffer target;
            target.EnableRotationalSpeed();
            target.EnableAxisOfRotation();
            target.SetBirthAccumulatorCount(1);
            // Three slots leave room for the two source particles written from index 1, filling
            // slots 1 and 2.
            target.Resize(3);
            for (size_t i = 0; i < 3; ++i)
            {
                // The source holds only 0 and 1 in these arrays, so a surviving -1 proves that the
                // array was not copied.
                target.axisOfRotation[i] = Vector3f(-1, -1, -1);
                target.birthAccumulators[0][i] = -1.0f;
            }
            target.Append(source, 1, withAxis, withAccumulators);
            EXPECT_EQ(target.randomSeed[1], 0u);
            EXPECT_EQ(target.randomSeed[2], 1u);
            // Rotational speed has no switch in the call, so it must arrive in all four
            // combinations.
            EXPECT_EQ(target.rotationalSpeed[2], 1.0f);
            EXPECT_EQ(target.axisOfRotation[2].z, withAxis ? 1.0f : -1.0f) << withAxis;
            EXPECT_EQ(target.birthAccumulators[0][2], withAccumulators ? 1.0f : -1.0f) << withAccumulators;
        }
}

TEST(ParticleBuffer, TurningCollisionEventsOffEmptiesBothBuffers)
{
    ParticleBuffer store;
    store.SetCollisionEventsEnabled(true);
    ParticleCollisionEvent event{};
    event.colliderInstanceID = 5;
    // One event goes into each of the two buffers, so clearing just one of them would fail the
    // test.
    store.collisionEvents[0].push_back(event);
    store.collisionEvents[1].push_back(event);
    store.SetCollisionEventsEnabled(false);
    EXPECT_FALSE(store.CollisionEventsEnabled());
    EXPECT_TRUE(store.collisionEvents[0].empty());
    EXPECT_TRUE(store.collisionEvents[1].empty());
}

TEST(ParticleBuffer, WrapExternalLaysOutEightyFourBytesPerParticle)
{
    ParticleBuffer store;
    store.EnableRotationalSpeed();
    store.EnableAxisOfRotation();
    store.SetBirthAccumulatorCount(2);
    constexpr size_t n = 3;
    // With every optional array on and two accumulators, a particle takes 21 four-byte values, or
    // 84 bytes, so three particles need 252.
    EXPECT_EQ(store.ExternalBlockSize(n), n * ParticleBuffer::kMaxBytesPerParticle);

    std::vector<float> block(n * ParticleBuffer::kMaxBytesPerParticle / sizeof(float), -7.0f);
    store.WrapExternal(block.data(), n);
    EXPECT_EQ(store.Count(), n);
    EXPECT_FALSE(store.position.owns_data());
    const float* base = block.data();
    EXPECT_EQ(reinterpret_cast<const float*>(store.position.data()), base);
    // Arrays lie one after another, each n entries long, so offsets count the floats per particle
    // that come before. With n = 3, velocity starts at float 9, after three positions of three
    // floats each.
    EXPECT_EQ(reinterpret_cast<const float*>(store.velocity.data()), base + 3 * n);
    EXPECT_EQ(reinterpret_cast<const float*>(store.animatedVelocity.data()), base + 6 * n);
    EXPECT_EQ(store.rotation.data(), base + 9 * n);
    EXPECT_EQ(store.rotationalSpeed.data(), base + 10 * n);
    EXPECT_EQ(store.size.data(), base + 11 * n);
    EXPECT_EQ(reinterpret_cast<const float*>(store.color.data()), base + 12 * n);
    EXPECT_EQ(reinterpret_cast<const float*>(store.randomSeed.data()), base + 13 * n);
    EXPECT_EQ(store.lifetime.data(), base + 14 * n);
    EXPECT_EQ(store.startLifetime.data(), base + 15 * n);
    EXPECT_EQ(reinterpret_cast<const float*>(store.axisOfRotation.data()), base + 16 * n);
    EXPECT_EQ(store.birthAccumulators[0].data(), base + 19 * n);
    EXPECT_EQ(store.birthAccumulators[1].data(), base + 20 * n);

    // Writes land in the caller's block; growing past it copies into the store's own memory.
    store.size[1] = 42.0f;
    // Size begins at float 11 * 3 = 33, so particle 1 is at float 34.
    EXPECT_EQ(block[11 * n + 1], 42.0f);
    store.Resize(n + 1);
    EXPECT_TRUE(store.size.owns_data());
    EXPECT_EQ(store.size[1], 42.0f);

    // Without the optional arrays the block is the 60 bytes of the fixed ones.
    ParticleBuffer plain;
    EXPECT_EQ(plain.ExternalBlockSize(1), 60u);
    std::vector<float> small(2 * 15);
    plain.WrapExternal(small.data(), 2);
    // With rotational speed off, its slot closes up and size follows rotation directly, at 10
    // floats per particle instead of 11. For two particles that is float 20.
    EXPECT_EQ(plain.size.data(), small.data() + 9 * 2 + 2);
    EXPECT_EQ(plain.startLifetime.data(), small.data() + 14 * 2);
}

TEST(ParticleSystemSettings, ConsistencyClampsCycleDelayAndSpeed)
{
    struct Case
    {
        float length, delay, speed;
        float wantLength, wantDelay, wantSpeed;
    };
    // The first row falls below all three lower limits, the second exceeds only the upper limit on
    // length, and the third is within range and must come back unchanged.
    const Case cases[] = {
        {0.0f, -1.0f, -2.0f, 0.1f, 0.0f, 0.0f},
        {200000.0f, 3.0f, 2.0f, 100000.0f, 3.0f, 2.0f},
        {5.0f, 0.0f, 1.0f, 5.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemSettings settings;
        settings.lengthInSec = c.length;
        settings.startDelay = c.delay;
        settings.speed = c.speed;
        settings.CheckConsistency();
        EXPECT_EQ(settings.lengthInSec, c.wantLength);
        EXPECT_EQ(settings.startDelay, c.wantDelay);
        EXPECT_EQ(settings.speed, c.wantSpeed);
    }
}
} // namespace
