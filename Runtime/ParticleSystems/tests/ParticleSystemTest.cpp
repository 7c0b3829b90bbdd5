// The particle system's time model (steps, speed, start delay, distance emission), its cycle
// (non-looping end, loops), emission limits, play, prewarm and simulate, and the per-frame driver
// (paused frames, inactive and deactivated systems, the renderers' wait, destruction).
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using ParticleTest::ParticleWorld;

// Two tests compare this with the whole logged message, so any change of wording, spacing or
// punctuation in the runtime breaks both.
const char kPrecisionMessage[] =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";
} // namespace

class ParticleSystemTest : public ParticleWorld
{
};

TEST_F(ParticleSystemTest, ANewSystemIsStoppedEmptyAndUnlisted)
{
    ParticleSystem& system = MakeSystem();
    const ParticleSystemRuntime& rt = system.GetRuntime();
    EXPECT_EQ(system.GetParticleCount(), 0u);
    // The flag starts out set, so the first Play counts as a restart from time zero.
    EXPECT_TRUE(rt.restartOnPlay);
    EXPECT_FALSE(rt.playing);
    EXPECT_FALSE(rt.stopEmitting);
    EXPECT_EQ(rt.t, 0.0f);
    EXPECT_EQ(rt.bounds.GetMin(), Vector3f::zero);
    EXPECT_EQ(rt.bounds.GetMax(), Vector3f::zero);
    // An index of -1 means the system is not in the update registry; a listed system holds its own
    // position there, from 0 up.
    EXPECT_EQ(system.GetRegistryIndex(), -1);
}

TEST_F(ParticleSystemTest, FramesAreCutIntoEqualStepsOfAtMostThirtyMilliseconds)
{
    struct StepCase
    {
        float dt;
        int steps;
        float step;
    };
    // The step count is the frame time divided by 0.03, rounded up: 0.1 / 0.03 = 3.33 gives 4
    // steps of 0.025, and 0.07 / 0.03 = 2.33 gives 3. Exactly 0.03 must stay one step, and a
    // shorter frame is one step of its own length.
    const StepCase cases[] = {{0.1f, 4, 0.025f}, {0.03f, 1, 0.03f}, {0.01f, 1, 0.01f}, {0.07f, 3, 0.07f / 3.0f}};
    for (const StepCase& c : cases)
    {
        // A new system for each case keeps the time and the leftover of the previous case out of
        // the sums below.
        ParticleSystem& system = MakeSystem();
        system.Play();
        // The first argument corresponds to the third one of Update: false cuts the frame time
        // itself into equal parts, true selects the fixed step that simulation uses.
        EXPECT_FLOAT_EQ(ParticleSystem::CalculateStep(false, c.dt), c.step) << c.dt;
        system.Update(system.GetStore(), c.dt, false, false, 0);
        const ParticleSystemRuntime& rt = system.GetRuntime();
        EXPECT_NEAR(rt.t, float(c.steps) * c.step, 1e-6f) << c.dt;
        EXPECT_LT(rt.accumulatedDt, c.step) << c.dt << ": every whole step of the frame was taken";
    }
}

TEST_F(ParticleSystemTest, ZeroSpeedChangesNothingNotEvenTheBounds)
{
    ParticleSystem& system = MakeSystem();
    SetRate(system, 100.0f);
    system.GetSettings().speed = 0.0f;
    system.Play();
    ParticleSystemRuntime& rt = system.GetRuntime();
    // An empty system measures its bounds as zero, so a box that is clearly not zero is planted
    // here. Had the update measured anything, the box would be gone.
    rt.bounds = MinMaxAABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    system.Update(system.GetStore(), 0.1f, false, false, 0);
    EXPECT_EQ(rt.bounds.GetMin(), Vector3f(1, 2, 3));
    EXPECT_EQ(rt.bounds.GetMax(), Vector3f(4, 5, 6));
    EXPECT_EQ(rt.t, 0.0f);
    EXPECT_EQ(rt.accumulatedDt, 0.0f);
    // At speed 1 this frame would emit about 10 particles (100 a second for 0.1 s), so a count of
    // zero shows that no time passed at all.
    EXPECT_EQ(system.GetParticleCount(), 0u);

    // Speed 1 on the same system: the bounds are measured again.
    system.GetSettings().speed = 1.0f;
    system.Update(system.GetStore(), 0.1f, false, false, 0);
    EXPECT_GT(system.GetParticleCount(), 0u);
    EXPECT_NE(rt.bounds.GetMin(), Vector3f(1, 2, 3));
}

TEST_F(ParticleSystemTest, TheStartDelayIsConsumedBeforeAnyStep)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().startDelay = 1.0f;
    SetRate(system, 10.0f);
    system.Play();
    ParticleSystemRuntime& rt = system.GetRuntime();
    EXPECT_FLOAT_EQ(rt.delayRemaining, 1.0f);
    system.Update(system.GetStore(), 0.4f, false, false, 0);
    // The delay takes the whole frame as long as it is longer than it: 1.0 - 0.4 = 0.6, then 0.2,
    // and the cycle time does not move.
    EXPECT_FLOAT_EQ(rt.delayRemaining, 0.6f);
    EXPECT_EQ(rt.t, 0.0f);
    system.Update(system.GetStore(), 0.4f, false, false, 0);
    EXPECT_NEAR(rt.delayRemaining, 0.2f, 1e-6f);
    EXPECT_EQ(rt.t, 0.0f);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    // This frame is split. The first 0.2 s use up the delay and the other 0.2 s are simulated,
    // which at 10 a second is about two particles.
    system.Update(system.GetStore(), 0.4f, false, false, 0);
    // Compared exactly, because the delay has to end at zero and not at a small rest or below it.
    EXPECT_EQ(rt.delayRemaining, 0.0f);
    // 0.2 s simulated in steps of 0.4 / 14; a rounding short of a whole step waits for the next frame.
    EXPECT_NEAR(rt.t + rt.accumulatedDt, 0.2f, 1e-5f);
    // The step comes from the whole 0.4 s frame, not from the 0.2 s left of it, so about 7 steps
    // of 0.0286 s fit. The bound of two steps allows for one that rounding pushed into the
    // leftover.
    EXPECT_GT(rt.t, 0.2f - 2.0f * ParticleSystem::CalculateStep(false, 0.4f));
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, DistanceEmissionRunsDuringTheStartDelay)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().startDelay = 1.0f;
    system.GetSettings().moveWithTransform = false;
    system.GetEmissionModule().m_Type = EmissionModule::kTypeDistance;
    SetRate(system, 5.0f); // per unit of distance
    system.Play();
    // The transform never moves in this test, so the velocity that distance emission multiplies by
    // time is written by hand, after Play.
    system.GetRuntime().emitterVelocity = Vector3f(10, 0, 0);
    system.Update(system.GetStore(), 0.4f, false, false, 0);
    // 10 units/s for 0.4 s at 5 per unit, while the delay still runs.
    EXPECT_EQ(system.GetParticleCount(), 20u);
    // Emission by distance does not start the cycle: its time stays at zero while the delay goes
    // on counting down.
    EXPECT_EQ(system.GetRuntime().t, 0.0f);
    EXPECT_NEAR(system.GetRuntime().delayRemaining, 0.6f, 1e-6f);
}

TEST_F(ParticleSystemTest, ANonLoopingCycleStopsEmittingAndLeavesTheListWithItsLastParticle)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetSettings().lengthInSec = 2.0f;
    SetRate(system, 20.0f);
    SetLifetime(system, 0.5f);
    system.Play();
    const ParticleSystemRuntime& rt = system.GetRuntime();
    int frames = 0;
    // At 0.1 s a frame the 2 s cycle takes about 20 frames. The limit of 100 turns a cycle that
    // never ends into a failed assertion instead of an endless loop.
    while (!rt.stopEmitting && frames < 100)
    {
        Frame(0.1);
        ++frames;
    }
    ASSERT_TRUE(rt.stopEmitting);
    // The time stops exactly at the cycle length; what the last step reached beyond it is cut off,
    // so an exact comparison holds.
    EXPECT_EQ(rt.t, 2.0f);
    EXPECT_TRUE(rt.restartOnPlay);
    EXPECT_TRUE(rt.playing);
    // The system has to stay listed after emission ends, because the registry is what still ages
    // its remaining particles.
    EXPECT_GE(system.GetRegistryIndex(), 0);
    size_t alive = system.GetParticleCount();
    ASSERT_GT(alive, 0u) << "the particles live on";
    // With a lifetime of 0.5 s this takes about five more frames. The frame counter goes on from
    // the first loop, so both loops together are limited to 200.
    while (system.GetParticleCount() > 0 && frames < 200)
    {
        EXPECT_TRUE(rt.playing);
        EXPECT_GE(system.GetRegistryIndex(), 0);
        Frame(0.1);
        ++frames;
        EXPECT_LE(system.GetParticleCount(), alive) << "nothing new is emitted";
        // The count is taken anew each frame, so the check above compares neighbouring frames and
        // would catch a single late particle even while others die.
        alive = system.GetParticleCount();
    }
    // The frame in which the last one died ended it.
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_FALSE(rt.playing);
    EXPECT_EQ(system.GetRegistryIndex(), -1);
    EXPECT_EQ(Registry().Count(), 0u);
}

TEST_F(ParticleSystemTest, ALoopingCycleWrapsAndCountsItsLoops)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().lengthInSec = 0.5f;
    system.Play();
    const ParticleSystemRuntime& rt = system.GetRuntime();
    for (int i = 0; i < 3; ++i)
        system.Update(system.GetStore(), 0.2f, false, false, 0);
    // Three frames of 0.2 s make 0.6 s against a cycle of 0.5 s: one wrap, with the 0.1 s beyond
    // the end carried into the new cycle and not dropped.
    EXPECT_EQ(rt.loopCount, 1);
    EXPECT_NEAR(rt.t, 0.1f, 1e-5f);
    for (int i = 0; i < 3; ++i)
        system.Update(system.GetStore(), 0.1f, false, false, 0);
    EXPECT_EQ(rt.loopCount, 1);
    EXPECT_NEAR(rt.t, 0.4f, 1e-5f);
    // From 0.4 s another 0.15 s reaches 0.55 s, which wraps a second time and leaves 0.05 s.
    system.Update(system.GetStore(), 0.15f, false, false, 0);
    EXPECT_EQ(rt.loopCount, 2);
    EXPECT_NEAR(rt.t, 0.05f, 1e-5f);
    EXPECT_FALSE(rt.stopEmitting);
}

TEST_F(ParticleSystemTest, EmissionStopsAtTheMaximumAndCountsInSixtyFourBits)
{
    ParticleSystem& system = MakeSystem();
    ParticleBuffer& store = system.GetStore();
    system.GetInitialModule().maxNumParticles = 5;
    // The fifth argument is the number of particles to start. The system is never played here, so
    // neither its rate nor its cycle affects the counts.
    system.Emit(store, 0.0f, 0.02f, 0, 3, 0);
    ASSERT_EQ(store.Count(), 3u);
    const float firstLife = store.lifetime[0];
    system.Emit(store, 0.0f, 0.02f, 0, 10, 0);
    EXPECT_EQ(store.Count(), 5u) << "10 into a maximum of 5 with 3 live start 2";
    EXPECT_EQ(store.lifetime[0], firstLife) << "live particles are left alone";
    // Index 4 is the last of the two newly started particles; a positive lifetime shows that it
    // was initialised and not merely made room for.
    EXPECT_GT(store.lifetime[4], 0.0f);

    // A lowered maximum drops the particles beyond it at the next emission.
    system.GetInitialModule().maxNumParticles = 2;
    // Five are live against a maximum of 2, so the buffer is cut to 2 and the one requested here
    // finds no room.
    system.Emit(store, 0.0f, 0.02f, 0, 1, 0);
    EXPECT_EQ(store.Count(), 2u);

    // A saturated count (what an enormous rate gives) does not wrap the sum to almost nothing.
    system.GetInitialModule().maxNumParticles = 1000;
    // With 2 live particles the sum is 2 + 4294967295, which in 32 bits would wrap to 1. In 64
    // bits it stays huge and is limited to 1000.
    system.Emit(store, 0.0f, 0.02f, 0, std::numeric_limits<uint32_t>::max(), 0);
    EXPECT_EQ(store.Count(), 1000u);
}

TEST_F(ParticleSystemTest, ASecondPlayRestartsTimeAndDelayAndKeepsTheParticles)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().startDelay = 0.5f;
    SetRate(system, 10.0f);
    system.Play();
    system.Update(system.GetStore(), 0.3f, false, false, 0);
    // The first update used 0.3 s of the 0.5 s delay. This one uses the last 0.2 s and simulates
    // 0.2 s, enough for about two particles at 10 a second.
    system.Update(system.GetStore(), 0.4f, false, false, 0);
    const ParticleSystemRuntime& rt = system.GetRuntime();
    ASSERT_GT(rt.t, 0.0f);
    const size_t count = system.GetParticleCount();
    ASSERT_GT(count, 0u);
    system.Play();
    EXPECT_EQ(rt.t, 0.0f);
    EXPECT_FLOAT_EQ(rt.delayRemaining, 0.5f);
    // Both leftovers, the unsimulated time and the fraction of a particle, are cleared as well;
    // otherwise the restarted cycle would emit its first particle earlier than the first one did.
    EXPECT_EQ(rt.accumulatedDt, 0.0f);
    EXPECT_EQ(rt.emitRemainder, 0.0f);
    EXPECT_EQ(system.GetParticleCount(), count);
    EXPECT_TRUE(rt.playing);
    // Play leaves the flag set, so the next Play restarts too; a restarting Simulate is what
    // clears it.
    EXPECT_TRUE(rt.restartOnPlay);
}

TEST_F(ParticleSystemTest, APrewarmedLoopingPlayStartsFullAtCycleTimeZero)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().prewarm = true;
    system.GetSettings().lengthInSec = 1.0f;
    // Long enough that the play would start empty if the delay were honoured.
    system.GetSettings().startDelay = 3.0f;
    SetRate(system, 20.0f);
    SetLifetime(system, 1.0f);
    system.Play();
    const ParticleSystemRuntime& rt = system.GetRuntime();
    // One lifetime's worth: 20 a second for 1 s.
    EXPECT_GE(system.GetParticleCount(), 19u);
    EXPECT_LE(system.GetParticleCount(), 21u);
    EXPECT_EQ(rt.t, 0.0f);
    EXPECT_EQ(rt.delayRemaining, 0.0f) << "a prewarmed play does not wait";
    EXPECT_TRUE(rt.playing);
    EXPECT_GE(system.GetRegistryIndex(), 0);

    // Without permission to prewarm, Play leaves it empty.
    ParticleSystem& other = MakeSystem("Other");
    other.GetSettings().prewarm = true;
    SetRate(other, 20.0f);
    // The argument is the permission to prewarm. The setting alone is not enough, and refusing it
    // still starts the system.
    other.Play(false);
    EXPECT_EQ(other.GetParticleCount(), 0u);
    EXPECT_TRUE(other.IsPlaying());
}

TEST_F(ParticleSystemTest, RestartingSimulateRunsTheHistoryAndPauses)
{
    ParticleSystem& system = MakeSystem();
    SetRate(system, 10.0f);
    system.Play();
    // Simulate takes over from the running play: it starts again from zero, runs the 0.5 s and
    // leaves the system paused and unlisted, so that no frame moves it on. At 10 a second that is
    // 5 particles, give or take one.
    system.Simulate(0.5f, true);
    const ParticleSystemRuntime& rt = system.GetRuntime();
    EXPECT_GE(system.GetParticleCount(), 4u);
    EXPECT_LE(system.GetParticleCount(), 6u);
    // Fixed steps of 0.02 s; a rounding short of the last one is kept for later.
    EXPECT_NEAR(rt.t + rt.accumulatedDt, 0.5f, 1e-4f);
    EXPECT_FALSE(rt.playing);
    // Cleared so that a later Play goes on from the simulated state instead of throwing it away.
    EXPECT_FALSE(rt.restartOnPlay);
    EXPECT_EQ(system.GetRegistryIndex(), -1);

    // Without restart it goes on from there.
    system.Simulate(0.5f, false);
    EXPECT_NEAR(rt.t + rt.accumulatedDt, 1.0f, 1e-4f);
    // About 10 particles by now: those of the first 0.5 s must still be there, which a hidden
    // restart would have removed.
    EXPECT_GE(system.GetParticleCount(), 9u);
    EXPECT_FALSE(rt.playing);
    EXPECT_EQ(system.GetRegistryIndex(), -1);
}

TEST_F(ParticleSystemTest, SimulatingPastTheEndOfANonLoopingSystemLeavesItEmpty)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = false;
    system.GetSettings().lengthInSec = 1.0f;
    SetLifetime(system, 1.0f);
    SetRate(system, 10.0f);
    system.Play();
    // Gives the system live particles first, so that the empty count below shows they were
    // removed.
    system.Update(system.GetStore(), 0.2f, false, false, 0);
    ASSERT_GT(system.GetParticleCount(), 0u);
    system.Simulate(2.5f, true); // lifetime 1 + cycle 1 < 2.5
    const ParticleSystemRuntime& rt = system.GetRuntime();
    EXPECT_EQ(system.GetParticleCount(), 0u);
    // The system is left as one whose cycle ran out: emission has stopped, and the next Play
    // starts afresh.
    EXPECT_TRUE(rt.stopEmitting);
    EXPECT_TRUE(rt.restartOnPlay);
    EXPECT_FALSE(rt.playing);
    EXPECT_EQ(system.GetRegistryIndex(), -1);
    // Reaching the natural end is not an error, unlike the enormous time in the next test, which
    // also ends empty.
    EXPECT_TRUE(SceneTest::Logged().empty());
}

TEST_F(ParticleSystemTest, AnEnormousSimulateLogsThePrecisionErrorAndEmptiesTheSystem)
{
    ParticleSystem& system = MakeSystem();
    SetRate(system, 10.0f);
    system.Play();
    system.Update(system.GetStore(), 0.2f, false, false, 0);
    ASSERT_GT(system.GetParticleCount(), 0u);
    // Around 1e9 neighbouring float values are 64 apart, so a time of that size cannot advance by
    // steps of 0.02 s. The expected result is one error and an emptied system, not a very long
    // run.
    system.Simulate(1e9f, true);
    ASSERT_EQ(SceneTest::Logged().size(), 1u);
    EXPECT_EQ(SceneTest::Logged()[0].message, kPrecisionMessage);
    // The error carries the instance ID of the system, which ties the message to the object that
    // caused it.
    EXPECT_EQ(SceneTest::Logged()[0].instanceID, system.GetInstanceID());
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_TRUE(system.GetRuntime().stopEmitting);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.GetRegistryIndex(), -1);
}

TEST_F(ParticleSystemTest, ALoadedPrewarmWithAHugeLifetimeCurveLogsThePrecisionErrorAndEnds)
{
    // The read clamps only the scalar; the curve's keys reach the range as they were stored, so
    // the history to prewarm is 1e10 s against a 0.1 s cycle.
    ParticleSystem& system = MakeSystem();
    system.GetSettings().looping = true;
    system.GetSettings().prewarm = true;
    system.GetSettings().playOnAwake = true;
    system.GetSettings().lengthInSec = 0.1f;
    SetRate(system, 10.0f);
    MinMaxCurve& lifetime = system.GetInitialModule().startLifetime;
    lifetime.minMaxState = kMinMaxCurveCurve;
    // The curve's value is multiplied by the scalar, so keys of 100000 and a scalar of 100000 give
    // the lifetime of 1e10 s.
    for (Keyframe& key : lifetime.maxCurve.GetKeys())
        key.value = 100000.0f;
    lifetime.scalar = 100000.0f;
    system.GetInitialModule().CheckConsistency();
    // Guards the setup: if the consistency check cut the scalar or the keys far enough, the test
    // would go on with an ordinary lifetime and prove nothing.
    ASSERT_GE(lifetime.GetValueRange().max, 1e9f);

    // With play on awake set, this call starts the system and runs the prewarm inside it, so the
    // error is already logged when it returns.
    system.AfterLoad(1);
    ASSERT_EQ(SceneTest::Logged().size(), 1u);
    EXPECT_EQ(SceneTest::Logged()[0].message, kPrecisionMessage);
    EXPECT_EQ(SceneTest::Logged()[0].instanceID, system.GetInstanceID());
    EXPECT_EQ(system.GetParticleCount(), 0u);
    Frame(0.05);
    // A later frame must not try the prewarm again and log a second time.
    EXPECT_EQ(SceneTest::Logged().size(), 1u);
}

TEST_F(ParticleSystemTest, BoundsBoxThePositionsPaddedByTheStartSize)
{
    ParticleSystem& system = MakeSystem();
    // Measured bounds: the closed form would estimate them.
    system.GetRuntime().supportsProcedural = false;
    system.GetInitialModule().startSize.scalar = 2.0f;
    system.GetInitialModule().CheckConsistency();
    ParticleBuffer& store = system.GetStore();
    system.Emit(store, 0.0f, 0.02f, 0, 2, 0);
    // The positions are overwritten so that neither particle holds all the extremes: the minimum
    // is (-1, 0, -4) and the maximum (2, 5, 3), each mixed from both.
    store.position[0] = Vector3f(-1, 0, 3);
    store.position[1] = Vector3f(2, 5, -4);
    system.UpdateBounds(store);
    // The padding is 0.71 times the start size, 1.42 here, on each side of each axis: x runs from
    // -2.42 to 3.42. The comparison is exact, so the same float product has to be formed here as
    // in the runtime.
    const float p = 0.71f * 2.0f;
    EXPECT_EQ(system.GetRuntime().bounds.GetMin(), Vector3f(-1 - p, 0 - p, -4 - p));
    EXPECT_EQ(system.GetRuntime().bounds.GetMax(), Vector3f(2 + p, 5 + p, 3 + p));
    // With no particles the box collapses to the origin without any padding.
    store.Resize(0);
    system.UpdateBounds(store);
    EXPECT_EQ(system.GetRuntime().bounds.GetMin(), Vector3f::zero);
    EXPECT_EQ(system.GetRuntime().bounds.GetMax(), Vector3f::zero);
}

TEST_F(ParticleSystemTest, ActivationPlaysOnAwakeButAnAnimationWriteDoesNot)
{
    GameObject& gameObject = MakeGameObject("Awake");
    ParticleSystem& system = static_cast<ParticleSystem&>(AddComponent(gameObject, ParticleSystem::kClassID));
    EXPECT_FALSE(system.IsPlaying()) << "an inactive game object does not play";
    gameObject.Activate();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_GE(system.GetRegistryIndex(), 0);

    ParticleSystem& animated = MakeSystem("Animated");
    // Set so that only the animation mode passed below can explain why the system does not play.
    animated.GetSettings().playOnAwake = true;
    animated.AfterLoad(ParticleSystem::kAfterLoadAnimationMode);
    EXPECT_FALSE(animated.IsPlaying());
    EXPECT_EQ(animated.GetRegistryIndex(), -1);
}

TEST_F(ParticleSystemTest, APausedFramePreparesUpdatesAndFinishesNothing)
{
    ParticleSystem& system = MakeSystem();
    SetRate(system, 10.0f);
    system.Play();
    Frame(0.05);
    const float t = system.GetRuntime().t;
    const size_t count = system.GetParticleCount();
    // Preparing a system for a frame sets this flag, so clearing it by hand shows whether the
    // paused frame prepared the system.
    system.GetRuntime().frameUpdate = false;
    // The second trace of a preparation: it would copy this position into the runtime's matrix,
    // which must stay at the origin.
    system.GetTransform().SetPosition(Vector3f(5, 0, 0));
    m_Time->SetTimeScale(0.0f);
    Frame(0.05);
    // Put back before the checks, so the scale of zero covers just the one frame.
    m_Time->SetTimeScale(1.0f);
    EXPECT_FALSE(system.GetRuntime().frameUpdate);
    EXPECT_EQ(system.GetRuntime().localToWorld.GetPosition(), Vector3f::zero) << "not prepared";
    EXPECT_EQ(system.GetRuntime().t, t);
    EXPECT_EQ(system.GetParticleCount(), count);
    EXPECT_FALSE(Registry().IsUpdating());
}

TEST_F(ParticleSystemTest, InactiveListedSystemsLeaveTheListAtTheStartOfAFrame)
{
    // Listed by its after-load while its game object is inactive, because it has particles.
    ParticleSystem& idle = MakeSystem("Idle", 1, false);
    idle.Emit(idle.GetStore(), 0.0f, 0.02f, 0, 3, 0);
    idle.AfterLoad(1);
    // It sits at index 0, ahead of the two active systems, so removing it disturbs the positions
    // of entries that still have to be updated in the same frame.
    ASSERT_EQ(idle.GetRegistryIndex(), 0);
    ParticleSystem& second = MakeSystem("Second", 2);
    ParticleSystem& third = MakeSystem("Third", 3);
    second.Play();
    third.Play();
    ASSERT_EQ(Registry().Count(), 3u);
    Frame(0.05);
    EXPECT_EQ(Registry().Count(), 2u);
    EXPECT_EQ(idle.GetRegistryIndex(), -1);
    EXPECT_TRUE(second.GetRuntime().frameUpdate);
    EXPECT_TRUE(third.GetRuntime().frameUpdate);
    EXPECT_GT(second.GetRuntime().t, 0.0f);
    EXPECT_GT(third.GetRuntime().t, 0.0f);
    EXPECT_EQ(idle.GetParticleCount(), 3u) << "not updated";
    // Each system stores its own position in the list. Whatever entry moved when the idle one left
    // must have had its stored index changed too, or a later removal would take out the wrong
    // system.
    EXPECT_EQ(Registry().At(size_t(second.GetRegistryIndex())), &second);
    EXPECT_EQ(Registry().At(size_t(third.GetRegistryIndex())), &third);
}

TEST_F(ParticleSystemTest, ADeactivatedSystemStopsAndIsNotUpdatedAgain)
{
    ParticleSystem& system = MakeSystem();
    SetRate(system, 10.0f);
    system.Play();
    Frame(0.1);
    ASSERT_GT(system.GetParticleCount(), 0u);
    const float t = system.GetRuntime().t;
    system.GetGameObject().Deactivate();
    Frame(0.1);
    EXPECT_EQ(system.GetRegistryIndex(), -1);
    // The time is left where it was, but the restart flag below means that the next Play does not
    // go on from it; the particles are dropped at once.
    EXPECT_EQ(system.GetRuntime().t, t);
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_TRUE(system.GetRuntime().stopEmitting);
    EXPECT_TRUE(system.GetRuntime().restartOnPlay);
}

TEST_F(ParticleSystemTest, UpdatingTheRenderersFinishesAFrameWhoseJobsStillRun)
{
    // No workers: the frame's jobs run only when somebody waits for them.
    ParticleSystem& system = MakeSystem();
    SetRate(system, 10.0f);
    system.Play();
    // The clock is advanced and the update begun by hand, because a full Frame would also finish
    // the jobs and leave nothing open to test.
    ParticleTest::WorldClockNow() += 0.1;
    m_Time->Update();
    Registry().BeginUpdateAll();
    ASSERT_TRUE(Registry().IsUpdating());
    // The renderers read the particle buffers that the jobs write, so this call has to finish the
    // update before it goes on.
    UpdateAllRenderers();
    EXPECT_FALSE(Registry().IsUpdating());
    EXPECT_GT(system.GetRuntime().t, 0.0f);
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, ADestroyedListedSystemLeavesTheList)
{
    ParticleSystem& first = MakeSystem("First", 1);
    ParticleSystem& second = MakeSystem("Second", 2);
    first.Play();
    second.Play();
    ParticleTest::WorldClockNow() += 0.05;
    m_Time->Update();
    Registry().BeginUpdateAll();
    // Destroyed while its job may run: the destruction waits and unlists it.
    DestroyObjectChecked(&first.GetGameObject(), false);
    EXPECT_FALSE(Registry().IsUpdating());
    ASSERT_EQ(Registry().Count(), 1u);
    // The survivor must move from position 1 to 0, with its stored index following, so that no
    // hole or dangling entry stays at the front.
    EXPECT_EQ(Registry().At(0), &second);
    EXPECT_EQ(second.GetRegistryIndex(), 0);
    // The destruction has already finished the update, so this closing call meets none in progress
    // and must leave the list as it is.
    Registry().EndUpdateAll();
    Frame(0.05);
    // More than 0.05 s means that both updates reached the second system: the one interrupted by
    // the destruction and the full frame after it.
    EXPECT_GT(second.GetRuntime().t, 0.05f);
}

TEST_F(ParticleSystemTest, TheGravityOfAFrameIsTheOneItWasPreparedWith)
{
    // No workers: the jobs run in the wait after the late update, so a job that read the physics
    // gravity itself would see the late update's value.
    ParticleSystem& system = MakeSystem("Falling");
    system.GetInitialModule().gravityModifier = 1.0f;
    // With no start speed, gravity is the one thing that can give a particle a velocity along y,
    // so an exact zero can be expected below.
    system.GetInitialModule().startSpeed.scalar = 0.0f;
    SetRate(system, 50.0f);
    SetLifetime(system, 5.0f);
    system.Play();
    m_Physics.gravity = Vector3f::zero;
    Frame(0.02);
    ASSERT_GT(system.GetParticleCount(), 0u);
    // The callback runs as the late update, after the systems were prepared and before their jobs
    // are waited for.
    Frame(0.02, [&] { m_Physics.gravity = Vector3f(0.0f, -10.0f, 0.0f); });
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
        EXPECT_EQ(system.GetStore().velocity[i].y, 0.0f) << "the change waits for the next frame";
    Frame(0.02);
    // This frame was prepared with the new gravity: a particle alive for all of it gains about -10
    // x 0.02 = -0.2 units a second.
    EXPECT_LT(system.GetStore().velocity[0].y, 0.0f);
}

TEST_F(ParticleSystemTest, MoreSystemsThanTheStackListsHoldRunFromAllocatedLists)
{
    std::vector<ParticleSystem*> systems;
    // Twelve more systems than the fixed lists on the stack hold, so the driver has to use its
    // allocated ones; the loop below then finds any system that was left out.
    for (int i = 0; i < ParticleUpdateRegistry::kStackJobEntries + 12; ++i)
    {
        ParticleSystem& system = MakeSystem("Many", uint32_t(i + 1));
        SetRate(system, 10.0f);
        system.Play();
        systems.push_back(&system);
    }
    Frame(0.1);
    for (ParticleSystem* system : systems)
    {
        EXPECT_GT(system->GetRuntime().t, 0.0f);
        EXPECT_GT(system->GetParticleCount(), 0u);
    }
}

TEST_F(ParticleSystemTest, TheModuleFillsItsHooksAndRunsAFrameWhileALevelIntegrates)
{
    ASSERT_NE(GetParticlesModule(), nullptr);
    EXPECT_NE(PlayerLoopHooks.ParticlesPreLateUpdate, nullptr);
    EXPECT_NE(PlayerLoopHooks.ParticlesPreRenderers, nullptr);
    ParticleSystem& system = MakeSystem();
    SetRate(system, 100.0f);
    system.Play();
    ParticleTest::WorldClockNow() += 0.05;
    m_Time->Update();
    // While a level integrates, this callback stands in for the player loop: it has to begin an
    // update and also finish it before it returns.
    GlobalCallbacks::Get().willFinishSceneLoad.Invoke();
    EXPECT_FALSE(Registry().IsUpdating()) << "begun and finished";
    EXPECT_GT(system.GetRuntime().t, 0.0f);
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, ItsClassLineRegistersThisComponentNotAPlaceholder)
{
    EXPECT_FALSE(IsPlaceholderClass(ParticleSystem::kClassID));
    const ClassInfo* info = ClassInfoById(ParticleSystem::kClassID);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "ParticleSystem");
    // Comparing the size with the real type shows that the table entry was made from this class.
    EXPECT_EQ(info->size, int32_t(sizeof(ParticleSystem)));
    ASSERT_NE(info->base, nullptr);
    EXPECT_EQ(info->base->classID, Component::kClassID);
}

// --- Closed form and culling ---------------------------------------------------------------

class ClosedFormTest : public ParticleWorld
{
protected:
    // A system the closed form can rebuild: local space, rate and a burst, constant speed,
    // gravity, constant velocity and force over lifetime.
    ParticleSystem& Compatible(const char* name)
    {
        ParticleSystem& system = MakeSystem(name, 77);
        system.GetSettings().moveWithTransform = true;
        system.GetSettings().lengthInSec = 5.0f;
        SetRate(system, 20.0f);
        // Longer than the times compared, and the cycle of 5 s is too. In a 2 s run no particle
        // dies and nothing loops, so an index means the same particle in two systems set up alike.
        SetLifetime(system, 10.0f);
        system.GetInitialModule().startSpeed.scalar = 3.0f;
        system.GetInitialModule().gravityModifier = 0.5f;
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.enabled = true;
        velocity.x.scalar = 1.0f;
        velocity.y.scalar = 0.0f;
        velocity.z.scalar = -0.5f;
        ForceModule& force = system.GetForceModule();
        force.enabled = true;
        force.x.scalar = 0.0f;
        force.y.scalar = 2.0f;
        force.z.scalar = 0.0f;
        // The answer is stored, and the lines above write the fields directly without refreshing
        // it, so it must be computed after the last of them.
        system.GetRuntime().supportsProcedural = system.ComputeSupportsProcedural();
        return system;
    }
};

TEST_F(ClosedFormTest, ACompatibleSystemRebuiltFromBatchesMatchesStepping)
{
    ParticleSystem& stepped = Compatible("Stepped");
    ParticleSystem& closed = Compatible("Closed");
    ASSERT_TRUE(closed.ShouldRunProcedural());
    for (ParticleSystem* system : {&stepped, &closed})
    {
        system->Play();
        system->Prepare(2.0f, true);
    }
    // Both calls cover the same 2 s with the same fixed step; only the fourth argument differs,
    // which chooses the closed form for the second system.
    stepped.Update(stepped.GetStore(), 2.0f, true, false, 0);
    closed.Update(closed.GetStore(), 2.0f, true, true, 0);
    // At 20 a second for 2 s about 40 particles are expected, so the loop below compares a real
    // population and not an empty buffer.
    ASSERT_GT(stepped.GetParticleCount(), 30u);
    ASSERT_EQ(closed.GetParticleCount(), stepped.GetParticleCount());
    EXPECT_FALSE(closed.GetRuntime().emissionBatches.empty());
    // Along y (gravity and force) stepping integrates the acceleration a step at a time, behind
    // the exact path by half of a x step x age.
    const float a = 0.5f * 9.81f + 2.0f;
    const float step = ParticleSystem::CalculateStep(true, 2.0f);
    for (size_t i = 0; i < stepped.GetParticleCount(); ++i)
    {
        // The lifetime counts down from its start value, so the difference is the age. At a step
        // of 0.02 s and an age of 2 s the tolerance along y is about 0.139.
        const float age = stepped.GetStore().startLifetime[i] - stepped.GetStore().lifetime[i];
        for (int k = 0; k < 3; ++k)
        {
            const float tolerance = k == 1 ? 1e-3f + 0.5f * a * step * age : 1e-3f;
            EXPECT_NEAR(closed.GetStore().position[i][k], stepped.GetStore().position[i][k], tolerance) << i;
            // Velocity needs no wider tolerance: adding a constant acceleration step by step gives
            // the exact sum apart from rounding, and only the position lags.
            EXPECT_NEAR(closed.GetStore().velocity[i][k], stepped.GetStore().velocity[i][k], 1e-3f) << i;
        }
        EXPECT_NEAR(closed.GetStore().lifetime[i], stepped.GetStore().lifetime[i], 1e-3f) << i;
    }
}

TEST_F(ClosedFormTest, StretchedOrWorldSpaceSystemsNeverUseIt)
{
    ParticleSystem& world = Compatible("World");
    world.GetSettings().moveWithTransform = false;
    EXPECT_FALSE(world.ShouldRunProcedural());
    ParticleSystem& stretched = Compatible("Stretched");
    ASSERT_TRUE(stretched.ShouldRunProcedural());
    auto& renderer = static_cast<ParticleSystemRenderer&>(
        AddComponent(*stretched.GetGameObjectPtr(), ParticleSystemRenderer::kClassID));
    // Changed after the stored answer was computed, yet it must count at once, so the render mode
    // has to be looked up at each call.
    renderer.m_RenderMode = kParticleRenderStretched;
    EXPECT_FALSE(stretched.ShouldRunProcedural());
    // Collision, sub-emitters or wind also rule it out.
    ParticleSystem& colliding = Compatible("Colliding");
    colliding.GetCollisionModule().enabled = true;
    // Asks for a fresh computation, because the stored answer still dates from before the
    // collision module was enabled.
    EXPECT_FALSE(colliding.ComputeSupportsProcedural());
}

TEST_F(ClosedFormTest, EstimatedBoundsDoNotDependOnTheParticles)
{
    ParticleSystem& system = Compatible("Bounds");
    system.GetVelocityModule().enabled = false;
    system.GetForceModule().enabled = false;
    system.GetInitialModule().gravityModifier = 0.0f;
    system.GetInitialModule().startSpeed.scalar = 0.0f;
    system.GetInitialModule().startSize.scalar = 2.0f;
    system.GetInitialModule().CheckConsistency();
    system.Prepare(0.02f, false);
    ParticleBuffer& store = system.GetStore();
    system.Emit(store, 0.0f, 0.02f, 0, 1, 0);
    system.UpdateBounds(store);
    const MinMaxAABB one = system.GetRuntime().bounds;
    system.Emit(store, 0.0f, 0.02f, 0, 999, 0);
    // Spreads the 1000 particles as far as 999 units along x. Measured bounds would grow with
    // them, while the estimate reads only the settings and must stay the same to the last bit.
    for (size_t i = 0; i < store.Count(); ++i)
        store.position[i] = Vector3f(float(i), -float(i), 0.5f * float(i));
    system.UpdateBounds(store);
    EXPECT_EQ(system.GetRuntime().bounds.GetMin(), one.GetMin());
    EXPECT_EQ(system.GetRuntime().bounds.GetMax(), one.GetMax());
    // Speed 0 and no gravity: the point at the origin padded by 0.71 x 2.
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(one.m_Min[k], -1.42f, 1e-5f);
        EXPECT_NEAR(one.m_Max[k], 1.42f, 1e-5f);
    }
}

TEST_F(ClosedFormTest, ACulledLoopingSystemSeenAgainSimulatesTheTimeItMissedWithRestart)
{
    ParticleSystem& culled = Compatible("Culled");
    ParticleSystem& twin = Compatible("Twin");
    for (ParticleSystem* system : {&culled, &twin})
    {
        system->GetSettings().lengthInSec = 2.0f;
        system->GetSettings().looping = true;
    }
    culled.Play();
    Frame(0.02);
    // The time and loop count are written by hand, so that the history to catch up on has a known
    // length whatever the single frame did.
    culled.GetRuntime().t = 0.5f;
    culled.GetRuntime().loopCount = 1;
    culled.Cull();
    EXPECT_TRUE(culled.GetRuntime().culled);
    EXPECT_EQ(culled.GetParticleCount(), 0u);
    EXPECT_EQ(culled.GetRegistryIndex(), -1);
    // A culled system is not updated.
    for (int i = 0; i < 35; ++i)
        Frame(0.1);
    EXPECT_EQ(culled.GetParticleCount(), 0u);
    // The time away is the present time less the one stored when the system was culled: 35 frames
    // of 0.1 s.
    const double away = m_Time->GetCurTime() - culled.GetRuntime().cullTime;
    EXPECT_NEAR(away, 3.5, 1e-6);
    culled.BecameVisible();
    EXPECT_FALSE(culled.GetRuntime().culled);
    // 1 loop of 2 s, t 0.5 and 3.5 s away: 6 s from a restart.
    twin.Simulate(float(2.0 + 0.5 + away), true);
    // Simulate leaves the system paused with its restart flag cleared, so this Play keeps the
    // simulated particles and time. It brings the twin to the state that becoming visible should
    // produce.
    twin.Play(true);
    ASSERT_GT(twin.GetParticleCount(), 0u);
    ASSERT_EQ(culled.GetParticleCount(), twin.GetParticleCount());
    for (size_t i = 0; i < twin.GetParticleCount(); ++i)
        EXPECT_EQ(culled.GetStore().position[i], twin.GetStore().position[i]) << i;
    EXPECT_EQ(culled.GetRuntime().t, twin.GetRuntime().t);
    EXPECT_TRUE(culled.IsPlaying());
    EXPECT_GE(culled.GetRegistryIndex(), 0);
}

TEST_F(ClosedFormTest, ACulledNonLoopingSystemPastItsEndIsEmptiedWhenSeen)
{
    ParticleSystem& system = Compatible("Ended");
    system.GetSettings().looping = false;
    system.GetSettings().lengthInSec = 1.0f;
    SetLifetime(system, 2.0f);
    system.Play();
    Frame(0.1);
    system.Cull();
    for (int i = 0; i < 30; ++i)
        Frame(0.1);
    // The last particle can be born at 1 s and lives for 2 s, so all is over at 3 s. The system
    // has been away for 3 s after its first 0.1 s, which puts it past that point.
    system.BecameVisible();
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_TRUE(system.GetRuntime().stopEmitting);
    EXPECT_TRUE(system.GetRuntime().restartOnPlay);
    EXPECT_FALSE(system.IsPlaying());
}
