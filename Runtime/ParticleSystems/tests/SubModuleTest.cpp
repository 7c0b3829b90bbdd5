// The sub-emitter references: which resolve, packed by kind, stale ones skipped; and the longest
// life along the chains, cycles included.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

// Fixture for the references between systems. The six slots go in pairs: 0 and 1 for birth, 2 and
// 3 for collision, 4 and 5 for death.
class SubModuleTest : public ParticleTest::ParticleWorld
{
protected:
    // Stores the target's instance ID, not its address, and turns the module on as well. A null
    // target stores 0, which leaves the slot unset.
    static void Target(ParticleSystem& parent, int slot, const ParticleSystem* target)
    {
        parent.GetSubModule().enabled = true;
        parent.GetSubModule().subEmitters[slot] = PPtr<ParticleSystem>(target != nullptr ? target->GetInstanceID() : 0);
    }
};

TEST_F(SubModuleTest, ReferencesResolvePackedToTheFrontOfTheirKind)
{
    ParticleSystem& parent = MakeSystem("Parent");
    // Room for all six slots, the most that GetSubEmitterPtrs can have to fill.
    ParticleSystem* systems[6] = {};
    EXPECT_EQ(parent.GetSubModule().GetSubEmitterPtrs(systems), 0);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(parent.GetSubModule().GetSubEmitterTypeCount(kind), 0);

    ParticleSystem& birth1 = MakeSystem("Birth1");
    ParticleSystem& death = MakeSystem("Death");
    // The second birth slot, with the first left empty. The system still comes back at two[0], so
    // an index in the result says nothing about the slot it came from.
    Target(parent, 1, &birth1);
    Target(parent, 4, &death);
    const SubModule& sub = parent.GetSubModule();
    ParticleSystem* two[2] = {};
    ASSERT_EQ(sub.GetSubEmitterPtrsBirth(two), 1);
    EXPECT_EQ(two[0], &birth1);
    EXPECT_EQ(sub.GetSubEmitterPtrsCollision(two), 0);
    ASSERT_EQ(sub.GetSubEmitterPtrsDeath(two), 1);
    EXPECT_EQ(two[0], &death);
    // Birth comes before death in the joint list, with no gap for the four empty slots.
    ASSERT_EQ(sub.GetSubEmitterPtrs(systems), 2);
    EXPECT_EQ(systems[0], &birth1);
    EXPECT_EQ(systems[1], &death);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(0), 1);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(2), 1);
    // Kinds run from 0 to 2; a number on either side of that gives a count of 0.
    EXPECT_EQ(sub.GetSubEmitterTypeCount(3), 0);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(-1), 0);

    // A destroyed target leaves a stale instance ID: it counts as unset.
    DestroyObjectChecked(&death.GetGameObject(), false);
    // The slot still holds its ID, but nothing is found for it. Only the returned count tells
    // which entries of the array may be used, so two[0] isn't read again here.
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
    // With no target the answer is 0, not the life passed in. That life counts only once there is
    // a chain to add it to.
    EXPECT_EQ(a.MaxSubEmitterLifetime(1.0f), 0.0f);
    Target(a, 0, &a); // its own target is skipped
    EXPECT_EQ(a.MaxSubEmitterLifetime(1.0f), 0.0f);
    Target(a, 4, &b);
    Target(b, 2, &a); // A -> B -> A
    // 1 for A plus 2 for B. Coming back to A ends the chain; counting A again would give 4.
    EXPECT_FLOAT_EQ(a.MaxSubEmitterLifetime(1.0f), 3.0f);
    Target(b, 5, &c); // A -> B -> C
    // B now has two branches, and the longer one wins: 1 + 2 + 4 = 7 through C.
    EXPECT_FLOAT_EQ(a.MaxSubEmitterLifetime(1.0f), 7.0f);
    // From B the way through C gives 2 + 4 = 6, and the way through A only 2 + 1 = 3.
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
    // The slot keeps its target, but a disabled module adds nothing, so the start reaches back
    // over the parent's own 1 s. The tolerance is just over one step of 0.02 s.
    parent.GetSubModule().enabled = false;
    float u = 0.0f;
    ASSERT_TRUE(parent.ComputeSimulationStart(5.0f, u));
    EXPECT_NEAR(u, 1.0f, 0.021f);
    parent.GetSubModule().enabled = true;
    ASSERT_TRUE(parent.ComputeSimulationStart(5.0f, u));
    // Both lives together make 11 s, more than the 5 s asked for, so the whole 5 s are simulated.
    EXPECT_FLOAT_EQ(u, 5.0f);
}

// Fixture for what the events cause: a parent's particles are born or die, and the targets'
// particle counts show which events were carried out.
class SubEmissionTest : public SubModuleTest
{
protected:
    // A target that gives `burst` particles at the start of its cycle and `rate` a second.
    ParticleSystem& MakeTarget(const char* name, uint16_t burst, float rate = 0.0f)
    {
        ParticleSystem& target = MakeSystem(name);
        EmissionModule& emission = target.GetEmissionModule();
        // A burst of 0 means no burst at all, not one burst without particles.
        emission.m_BurstCount = burst > 0 ? 1 : 0;
        emission.burstCounts[0] = burst;
        emission.burstTimes[0] = 0.0f;
        SetRate(target, rate);
        // Raised well above the largest count used here, so that the particle limit doesn't decide
        // a result.
        target.GetInitialModule().maxNumParticles = 100000;
        return target;
    }
    // A playing parent with n particles of the given life.
    ParticleSystem& MakeParent(size_t n, float lifetime)
    {
        ParticleSystem& parent = MakeSystem("Parent");
        SetLifetime(parent, lifetime);
        parent.GetInitialModule().maxNumParticles = 100000;
        parent.Play();
        // All n particles go straight into the store in one call, with the same life, so a short
        // life makes them die in the same frame.
        parent.Emit(parent.GetStore(), 0.0f, 0.02f, 0, uint32_t(n), 0);
        return parent;
    }
    static PendingSubEmission Record(const Vector3f& velocity, float age)
    {
        // Filled by position, so the values must follow the order of the record's fields. The
        // point (1, 2, 3) is the one a test below expects its particle at.
        return PendingSubEmission{0.0f, 0.0f, Vector3f(1.0f, 2.0f, 3.0f), velocity, SubModule::kDeath, 0, 1, 0,
                                  0.0001f, 0.0001f, age};
    }
};

TEST_F(SubEmissionTest, EachDyingParticleFiresItsDeathEmittersOnce)
{
    ParticleSystem& target = MakeTarget("Splash", 3);
    ParticleSystem& parent = MakeParent(2, 0.05f);
    Target(parent, 4, &target);
    // A frame of 0.1 s outlasts the life of 0.05 s, so both particles die in it: 2 deaths with a
    // burst of 3 give 6.
    Frame(0.1);
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    EXPECT_EQ(target.GetParticleCount(), 6u);
    // The target plays without emitting by itself.
    EXPECT_TRUE(target.IsPlaying());
    EXPECT_TRUE(target.GetRuntime().stopEmitting && target.GetRuntime().isSubEmitter);
    EXPECT_GE(target.GetRegistryIndex(), 0);
    Frame(0.1);
    // Still 6: the deaths aren't fired a second time, and the target's own burst at time 0 doesn't
    // go off either.
    EXPECT_EQ(target.GetParticleCount(), 6u);
}

TEST_F(SubEmissionTest, AnExplicitSimulateEmitsAtOnceIntoTheStagingStore)
{
    ParticleSystem& target = MakeTarget("Splash", 3);
    ParticleSystem& parent = MakeParent(2, 0.05f);
    Target(parent, 5, &target);
    parent.Simulate(0.1f, false);
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    // No frame is run after Simulate, so the particles must already be there, in the staging store
    // and not yet in the main one. Slot 5 shows that the second death slot fires too.
    EXPECT_EQ(target.GetStagingStore().Count(), 6u);
}

TEST_F(SubEmissionTest, AFrameRecordsAtMostItsBufferOfEvents)
{
    ParticleSystem& target = MakeTarget("Splash", 1);
    // More deaths than the buffer has room for. With one particle per event, the target's count is
    // the number of events kept; the rest are dropped, though their particles still die.
    ParticleSystem& parent = MakeParent(1100, 0.05f);
    Target(parent, 4, &target);
    Frame(0.1);
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    EXPECT_EQ(target.GetParticleCount(), size_t(ParticleSystem::kMaxPendingSubEmissions));
}

TEST_F(SubEmissionTest, TheEventsAgeIsSteppedInFixedSteps)
{
    ParticleSystem& target = MakeTarget("Splash", 0);
    SetLifetime(target, 5.0f);
    // Without speed the particle stays where the event put it, so its position can be compared
    // with the record's.
    target.GetInitialModule().startSpeed.scalar = 0.0f;
    target.GetInitialModule().CheckConsistency();
    PendingSubEmission record = Record(Vector3f::zero, 0.05f);
    ParticleSystem::EmitSubEmission(target, record, false);
    ASSERT_EQ(target.GetParticleCount(), 1u);
    // Two steps of the fixed 0.02 s; 0.01 s is left.
    EXPECT_NEAR(record.age, 0.01f, 1e-5f);
    // Only whole steps are taken off the life: 5 - 2 x 0.02 = 4.96. The 0.01 s left over stays in
    // the record, which is passed by reference for that.
    EXPECT_NEAR(target.GetStore().lifetime[0], 4.96f, 1e-4f);
    EXPECT_NEAR(target.GetStore().position[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(target.GetStore().position[0].z, 3.0f, 1e-5f);
    EXPECT_TRUE(target.IsPlaying());
}

TEST_F(SubEmissionTest, TheParentsDirectionTurnsTheEmission)
{
    struct Case
    {
        const char* name;
        Vector3f parentVelocity;
        Vector3f direction;
    };
    // The target's +z is turned to the parent's direction of travel. Speeds of 2 and 3 show that
    // the parent's velocity needn't have unit length.
    const Case cases[] = {
        {"a still parent gives the identity", Vector3f::zero, Vector3f(0.0f, 0.0f, 1.0f)},
        {"along +x", Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {"along -y", Vector3f(0.0f, -3.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& target = MakeTarget("Splash", 0);
        target.GetSettings().moveWithTransform = false;
        PendingSubEmission record = Record(c.parentVelocity, 0.0f);
        ParticleSystem::EmitSubEmission(target, record, false);
        ASSERT_EQ(target.GetParticleCount(), 1u);
        const Vector3f v = NormalizeRobust(target.GetStore().velocity[0]);
        EXPECT_NEAR(v.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(v.y, c.direction.y, 1e-4f);
        EXPECT_NEAR(v.z, c.direction.z, 1e-4f);
    }
}

TEST_F(SubEmissionTest, BirthTargetsFollowTheirDelayAndLength)
{
    ParticleSystem& looping = MakeTarget("Trail", 0, 100.0f);
    looping.GetSettings().startDelay = 0.5f;
    ParticleSystem& once = MakeTarget("Puff", 0, 100.0f);
    once.GetSettings().startDelay = 0.5f;
    once.GetSettings().looping = false;
    once.GetSettings().lengthInSec = 2.0f;
    // These lives outlast the 3 s of the test, so no particle dies and a count that stops growing
    // means that emission has stopped. The parent's one particle lives for 20 s for the same
    // reason.
    SetLifetime(looping, 50.0f);
    SetLifetime(once, 50.0f);
    ParticleSystem& parent = MakeParent(1, 20.0f);
    Target(parent, 0, &looping);
    Target(parent, 1, &once);
    // 0.4 s in all, still inside the delay of 0.5 s. The three frames after the check bring it to
    // 0.7 s, past the delay.
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.1);
    EXPECT_EQ(looping.GetParticleCount(), 0u);
    EXPECT_EQ(once.GetParticleCount(), 0u);
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.1);
    EXPECT_GT(looping.GetParticleCount(), 0u);
    EXPECT_GT(once.GetParticleCount(), 0u);
    for (int frame = 0; frame < 20; ++frame)
        Frame(0.1);
    // At 2.7 s the system that doesn't loop is past its end, 0.5 s of delay plus 2 s of length,
    // while the looping one goes on.
    const size_t onceAt27 = once.GetParticleCount();
    const size_t loopingAt27 = looping.GetParticleCount();
    for (int frame = 0; frame < 3; ++frame)
        Frame(0.1);
    EXPECT_EQ(once.GetParticleCount(), onceAt27);
    EXPECT_GT(looping.GetParticleCount(), loopingAt27);
}

TEST_F(SubEmissionTest, ATargetDestroyedBeforeTheFlushIsSkipped)
{
    ParticleSystem& target = MakeTarget("Splash", 3);
    ParticleSystem& parent = MakeParent(2, 0.05f);
    Target(parent, 4, &target);
    // The callback destroys the target after the deaths are recorded and before they are carried
    // out. From then on the target reference must not be used, so only the parent is checked.
    Frame(0.1, [&] { DestroyObjectChecked(&target.GetGameObject(), false); });
    EXPECT_EQ(parent.GetParticleCount(), 0u);
    // The events are used up even though their target is gone; none wait for the next frame.
    EXPECT_EQ(parent.GetPendingSubEmissionCount(), 0u);
}
