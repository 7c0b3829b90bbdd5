/*
 * Checks how InitialModule gives new particles their start values, applies gravity and clears the
 * per-frame accumulators. Births come by two routes: an ordinary emission through the test system,
 * and StartProcedural, which appends the particles of an EmissionBatch already aged. Both use the
 * module's own generator, so several tests run a second one from the same seed beside it and
 * compare values or state. Reseed has to follow a change of randomSeed for the new seed to count.
 */
#include "Runtime/ParticleSystems/Modules/InitialModule.h"

#include "Runtime/ParticleSystems/tests/ParticleTestSupport.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace
{
using ParticleTest::TestSystem;

constexpr ColorRGBA32 kWhite(255, 255, 255, 255);

TEST(InitialModule, DefaultParticles)
{
    TestSystem system;
    system.shape.enabled = false;
    system.settings.randomSeed = 3;
    system.Reseed();
    // The optional arrays have to exist before the emission for the births to fill them; their
    // start values are checked below.
    system.store.EnableRotationalSpeed();
    system.store.EnableAxisOfRotation();
    system.store.SetBirthAccumulatorCount(1);
    const size_t first = system.Emit(2, 0.0f);
    ParticleRandom expected(3);
    for (size_t i = first; i < first + 2; ++i)
    {
        EXPECT_EQ(system.store.lifetime[i], 1.0f);
        EXPECT_EQ(system.store.startLifetime[i], 1.0f);
        EXPECT_EQ(system.store.size[i], 1.0f);
        EXPECT_EQ(system.store.rotation[i], 1.0f);
        EXPECT_EQ(system.store.color[i], kWhite);
        EXPECT_EQ(system.store.position[i], Vector3f::zero);
        EXPECT_EQ(system.store.velocity[i], Vector3f(0, 0, 1));
        EXPECT_EQ(system.store.animatedVelocity[i], Vector3f::zero);
        EXPECT_EQ(system.store.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(system.store.axisOfRotation[i], Vector3f(0, 0, 1));
        EXPECT_EQ(system.store.birthAccumulators[0][i], 0.0f);
        // Two draws per particle, the second its seed.
        expected.Next();
        EXPECT_EQ(system.store.randomSeed[i], expected.Next());
    }
    // Equal state after four draws shows that nothing else consumed the stream; an extra draw
    // would shift the values of later particles.
    EXPECT_EQ(system.initial.GetRandom().w, expected.w);
}

TEST(InitialModule, StartValuesShareOneDraw)
{
    TestSystem system;
    system.shape.enabled = false;
    system.settings.randomSeed = 11;
    system.Reseed();
    // Random between 0..10 for size, lifetime and rotation alike: one factor moves all three.
    for (MinMaxCurve* value : {&system.initial.startSize, &system.initial.startLifetime, &system.initial.startRotation})
    {
        value->minMaxState = kMinMaxCurveRandomBetweenScalars;
        value->minCurve.GetKeys()[0].value = 0.0f;
        value->maxCurve.GetKeys()[0].value = 10.0f;
    }
    system.initial.startColor.minMaxState = kMinMaxGradientRandomBetweenColors;
    system.initial.startColor.minColor = ColorRGBA32(0, 0, 0, 0);
    // Under a moved and turned start matrix the particle starts at its origin along its z axis.
    Matrix4x4f matrix;
    matrix.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    system.Emit(1, 0.0f, matrix);
    // A reference generator replays the first draw of seed 11. The same 32 bits serve as a float
    // for the curves and as a byte for the colour, so a separate draw for one of them would break
    // these matches.
    ParticleRandom reference(11);
    const uint32_t draw = reference.Next();
    const float f = ParticleRandom::ToFloat01(draw);
    EXPECT_FLOAT_EQ(system.store.size[0], 10.0f * f);
    EXPECT_FLOAT_EQ(system.store.lifetime[0], 10.0f * f);
    EXPECT_FLOAT_EQ(system.store.rotation[0], 10.0f * f);
    EXPECT_EQ(system.store.color[0], Lerp8(ColorRGBA32(0, 0, 0, 0), kWhite, ParticleRandom::ToByte(draw)));
    EXPECT_EQ(system.store.position[0], Vector3f(1, 2, 3));
    EXPECT_EQ(system.store.velocity[0], matrix.GetAxisZ());
}

TEST(InitialModule, ZeroStartLifetimeInStartAndInBatches)
{
    TestSystem system;
    system.shape.enabled = false;
    system.initial.startLifetime.scalar = 0.0f;
    system.Emit(1, 0.0f);
    // Compared bit for bit: on this route a start lifetime of 0 is replaced by a fixed nonzero
    // value, unlike in the batch below.
    EXPECT_EQ(system.store.lifetime[0], std::bit_cast<float>(0x3727C5ACu));

    // In a batch the life stays 0, and a particle of age 0 without offset is still appended.
    ParticleBuffer store;
    EmissionBatch batch;
    batch.count = 1;
    system.initial.StartProcedural(system.settings, system.runtime, store, batch);
    ASSERT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.lifetime[0], 0.0f);
    EXPECT_EQ(store.startLifetime[0], 0.0f);
}

TEST(InitialModule, BatchesAppendOnlyTheLivingParticlesAged)
{
    TestSystem system;
    system.settings.randomSeed = 5;
    system.Reseed();
    system.initial.startLifetime.scalar = 2.0f;
    ParticleBuffer store;
    EmissionBatch batch;
    // Three of the four are rate particles, born 0.25 s apart; the fourth comes from a burst and
    // has just the batch's age. Life left is start life - age - offset, so the first keeps 2 - 1 -
    // 0.125 = 0.875, while startLifetime stays at the full 2.
    batch.count = 4;
    batch.rateCount = 3;
    batch.age = 1.0f;
    batch.spacing = 0.25f;
    batch.remainder = 0.5f;
    system.initial.StartProcedural(system.settings, system.runtime, store, batch);
    // Offsets 0.125, 0.375, 0.625 for the rate particles, 0 for the burst one.
    ASSERT_EQ(store.Count(), 4u);
    EXPECT_EQ(store.lifetime[0], 0.875f);
    EXPECT_EQ(store.lifetime[1], 0.625f);
    EXPECT_EQ(store.lifetime[2], 0.375f);
    EXPECT_EQ(store.lifetime[3], 1.0f);
    EXPECT_EQ(store.startLifetime[3], 2.0f);
    // Although 1.125 s old, the particle has not been moved along its velocity: ageing shortens
    // the life and leaves the position alone.
    EXPECT_EQ(store.position[0], Vector3f::zero); // local space: the identity

    // In world space a batch starts at the emitter's world position along its z axis.
    system.settings.moveWithTransform = false;
    // A quarter turn about y takes the emitter's z axis to world x, so a start that ignored the
    // rotation would fail on the velocity.
    system.runtime.localToWorld.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    batch.age = 0.0f;
    batch.count = 1;
    system.initial.StartProcedural(system.settings, system.runtime, store, batch);
    ASSERT_EQ(store.Count(), 5u);
    EXPECT_EQ(store.position[4], Vector3f(1, 2, 3));
    EXPECT_EQ(store.velocity[4], system.runtime.localToWorld.GetAxisZ());
    batch.count = 4;

    // Too old: nothing appended, one draw per skipped particle.
    ParticleRandom before = system.initial.GetRandom();
    // Age 5 exceeds the life of 2, so nothing is born. The generator moves on all the same, which
    // the copy taken above follows with four draws of its own.
    batch.age = 5.0f;
    system.initial.StartProcedural(system.settings, system.runtime, store, batch);
    EXPECT_EQ(store.Count(), 5u);
    for (int i = 0; i < 4; ++i)
        before.Next();
    EXPECT_EQ(system.initial.GetRandom().w, before.w);
}

TEST(InitialModule, ConsistencyClampsStartValues)
{
    struct Case
    {
        float lifetime;
        float size;
        int32_t maxParticles;
        float wantLifetime;
        float wantSize;
        int32_t wantMax;
    };
    // In turn: values below the limits, a lifetime above the upper limit, and values that must
    // pass unchanged. A lifetime of 0 becomes 0.05 and 1e9 becomes 100000, while 0 is a legal size
    // and a legal maximum.
    const Case cases[] = {
        {0.0f, -2.0f, -5, 0.05f, 0.0f, 0},
        {1e9f, 3.0f, 50, 100000.0f, 3.0f, 50},
        {2.0f, 0.0f, 0, 2.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        InitialModule module;
        module.startLifetime.scalar = c.lifetime;
        module.startSize.scalar = c.size;
        module.maxNumParticles = c.maxParticles;
        module.CheckConsistency();
        EXPECT_EQ(module.startLifetime.scalar, c.wantLifetime);
        EXPECT_EQ(module.startSize.scalar, c.wantSize);
        EXPECT_EQ(module.maxNumParticles, c.wantMax);
        // The fast curves follow the clamped scalar.
        EXPECT_FLOAT_EQ(module.startLifetime.fastMaxCurve.Evaluate(0.5f), c.wantLifetime);
    }
}

TEST(InitialModule, UpdateAppliesGravityAndResetsAccumulators)
{
    TestSystem system;
    system.store.EnableRotationalSpeed();
    system.store.Resize(3);
    for (size_t i = 0; i < 3; ++i)
    {
        system.store.velocity[i] = Vector3f(1, 1, 1);
        system.store.animatedVelocity[i] = Vector3f(5, 5, 5);
        system.store.rotationalSpeed[i] = 9.0f;
    }
    system.runtime.gravity = Vector3f(0, -9.81f, 0);

    // No modifier (or no physics): velocity untouched, accumulators still cleared, only in range.
    system.initial.Update(system.settings, system.runtime, system.store, 0, 2, 0.1f);
    EXPECT_EQ(system.store.velocity[0], Vector3f(1, 1, 1));
    EXPECT_EQ(system.store.animatedVelocity[1], Vector3f::zero);
    EXPECT_EQ(system.store.rotationalSpeed[1], 0.0f);
    // The end index is exclusive: the call handled particles 0 and 1, and particle 2 keeps the 5s
    // and the 9 it was given.
    EXPECT_EQ(system.store.animatedVelocity[2], Vector3f(5, 5, 5));
    EXPECT_EQ(system.store.rotationalSpeed[2], 9.0f);

    // The change per step is gravity * modifier * dt: -9.81 * 2 * 0.5 = -9.81, which takes y from
    // 1 to -8.81.
    system.initial.gravityModifier = 2.0f;
    system.Update(0.5f);
    EXPECT_FLOAT_EQ(system.store.velocity[2].y, 1.0f - 9.81f);

    // A change below 1e-4 per step is not applied at all.
    system.runtime.gravity = Vector3f(0, -0.00001f, 0);
    // Here the change is 0.00001 * 2 * 1 = 0.00002, under the threshold, so y stays where the last
    // step left it.
    system.Update(1.0f);
    EXPECT_FLOAT_EQ(system.store.velocity[2].y, 1.0f - 9.81f);
}

TEST(InitialModule, RotatedEmitterGetsWorldGravityOnTheLocalAxis)
{
    TestSystem system;
    system.initial.gravityModifier = 1.0f;
    system.runtime.gravity = Vector3f(0, -10, 0);
    // Turned 90 degrees about its forward axis: local x is world y.
    system.runtime.localToWorld.SetTR(Vector3f(4, 5, 6), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    // The simulation is local here, so gravity is brought into the emitter's space, where world -y
    // is local -x. The emitter's position must not enter into it, since gravity is a direction.
    const Vector3f local = system.initial.GetGravity(system.settings, system.runtime);
    EXPECT_NEAR(local.x, -10.0f, 1e-5f);
    EXPECT_NEAR(local.y, 0.0f, 1e-5f);
    EXPECT_NEAR(local.z, 0.0f, 1e-5f);

    system.settings.moveWithTransform = false;
    // In world space the vector comes back as it is, although the emitter is still turned.
    EXPECT_EQ(system.initial.GetGravity(system.settings, system.runtime), Vector3f(0, -10, 0));
}

TEST(InitialModule, SameSeedSameStores)
{
    // Builds one whole history from a seed: 10 frames of 7 births, each followed by an update,
    // make 70 particles. Random sizes and the sphere volume give the seed something to change. The
    // store is copied out because the system ends with the lambda.
    auto run = [](uint32_t seed, ParticleBuffer& out) {
        TestSystem system;
        system.settings.randomSeed = seed;
        system.Reseed();
        system.initial.startSize.minMaxState = kMinMaxCurveRandomBetweenScalars;
        system.initial.startSize.maxCurve.GetKeys()[0].value = 3.0f;
        system.shape.type = kShapeSphereVolume;
        system.runtime.gravity = Vector3f(0, -9.81f, 0);
        system.initial.gravityModifier = 1.0f;
        for (int frame = 0; frame < 10; ++frame)
        {
            system.Emit(7, float(frame) * 0.1f);
            system.Update(0.1f);
        }
        out = system.store;
    };
    ParticleBuffer a, b, c;
    run(7, a);
    run(7, b);
    run(8, c);
    EXPECT_EQ(a.Count(), 70u);
    EXPECT_TRUE(ParticleTest::SameStores(a, b));
    EXPECT_FALSE(ParticleTest::SameStores(a, c));

    // Restarting a fixed seed repeats the same start values.
    TestSystem system;
    system.settings.randomSeed = 7;
    system.Reseed();
    system.Emit(1, 0.0f);
    const uint32_t firstSeed = system.store.randomSeed[0];
    // Reseeding rewinds the generator but leaves the store alone, so the repeated birth lands at
    // index 1 beside the first.
    system.Reseed();
    system.Emit(1, 0.0f);
    EXPECT_EQ(system.store.randomSeed[1], firstSeed);
}
} // namespace
