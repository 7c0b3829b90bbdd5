// The sub-emitter references: which resolve, packed by kind, stale ones skipped; and the longest
// life along the chains, cycles included.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/ObjectModel/ObjectDestruction.h"

#include <gtest/gtest.h>

class SubModuleTest : public ParticleTest::ParticleWorld
{
protected:
    static void Target(ParticleSystem& parent, int slot, const ParticleSystem* target)
    {
        parent.GetSubModule().enabled = true;
        parent.GetSubModule().subEmitters[slot] = PPtr<ParticleSystem>(target != nullptr ? target->GetInstanceID() : 0);
    }
};

TEST_F(SubModuleTest, ReferencesResolvePackedToTheFrontOfTheirKind)
{
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem* systems[6] = {};
    EXPECT_EQ(parent.GetSubModule().GetSubEmitterPtrs(systems), 0);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(parent.GetSubModule().GetSubEmitterTypeCount(kind), 0);

    ParticleSystem& birth1 = MakeSystem("Birth1");
    ParticleSystem& death = MakeSystem("Death");
    Target(parent, 1, &birth1);
    Target(parent, 4, &death);
    const SubModule& sub = parent.GetSubModule();
    ParticleSystem* two[2] = {};
    ASSERT_EQ(sub.GetSubEmitterPtrsBirth(two), 1);
    EXPECT_EQ(two[0], &birth1);
    EXPECT_EQ(sub.GetSubEmitterPtrsCollision(two), 0);
    ASSERT_EQ(sub.GetSubEmitterPtrsDeath(two), 1);
    EXPECT_EQ(two[0], &death);
    ASSERT_EQ(sub.GetSubEmitterPtrs(systems), 2);
    EXPECT_EQ(systems[0], &birth1);
    EXPECT_EQ(systems[1], &death);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(0), 1);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(2), 1);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(3), 0);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(-1), 0);

    // A destroyed target leaves a stale instance ID: it counts as unset.
    DestroyObjectChecked(&death.GetGameObject(), false);
    EXPECT_EQ(sub.GetSubEmitterPtrsDeath(two), 0);
    EXPECT_EQ(sub.GetSubEmitterPtrs(systems), 1);
}

TEST_F(SubModuleTest, TheLongestLifeAlongTheChainsEndsAtCycles)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C");
    SetLifetime(a, 1.0f);
    SetLifetime(b, 2.0f);
    SetLifetime(c, 4.0f);
    EXPECT_EQ(a.MaxSubEmitterLifetime(1.0f), 0.0f);
    Target(a, 0, &a); // its own target is skipped
    EXPECT_EQ(a.MaxSubEmitterLifetime(1.0f), 0.0f);
    Target(a, 4, &b);
    Target(b, 2, &a); // A -> B -> A
    EXPECT_FLOAT_EQ(a.MaxSubEmitterLifetime(1.0f), 3.0f);
    Target(b, 5, &c); // A -> B -> C
    EXPECT_FLOAT_EQ(a.MaxSubEmitterLifetime(1.0f), 7.0f);
    EXPECT_FLOAT_EQ(b.MaxSubEmitterLifetime(2.0f), 6.0f);
}

TEST_F(SubModuleTest, ARestartingSimulateCoversTheSubEmittersLives)
{
    // The history simulated before t reaches back over the targets' lives too.
    ParticleSystem& parent = MakeSystem("Parent");
    ParticleSystem& target = MakeSystem("Target");
    SetLifetime(parent, 1.0f);
    SetLifetime(target, 10.0f);
    Target(parent, 4, &target);
    parent.GetSubModule().enabled = false;
    float u = 0.0f;
    ASSERT_TRUE(parent.ComputeSimulationStart(5.0f, u));
    EXPECT_NEAR(u, 1.0f, 0.021f);
    parent.GetSubModule().enabled = true;
    ASSERT_TRUE(parent.ComputeSimulationStart(5.0f, u));
    EXPECT_FLOAT_EQ(u, 5.0f);
}
