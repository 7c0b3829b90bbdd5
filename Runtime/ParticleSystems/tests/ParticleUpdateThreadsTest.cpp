// The per-frame jobs on real workers: 200 systems of mixed shapes, bursts and cycles, some ending
// (so the list loses systems and reorders), stepped through the two hooks with 0, 1 and 4 workers
// and twice with the same count: every store ends byte-identical. A late update that sets the
// gravity and destroys a listed system while the jobs run races with nothing and changes
// nothing before the next frame. Systems with every over-lifetime module, pushed by two wind
// zones that a late update moves and disables while the jobs run, end byte-identical too.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/SceneLighting/WindZone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Plays the same scenes several times with different worker counts and compares the raw bytes of
// the particle stores and some runtime values. Each run function starts a world, builds its
// systems from settings and seeds that depend only on an index, steps the frames, copies the
// results into an UpdateRun and stops the world again. Two of the scenes make a change at one
// fixed frame, either between the two hooks or after the frame, and take an extra snapshot one
// frame later. The tests use a run with zero workers as the reference and count the systems that
// differ from it.
constexpr int kUpdateSystems = 200;
constexpr int kUpdateFrames = 120;
// Both scenes that use this frame must run past the next one, since the extra snapshot is taken at
// frame 61: 120 and 90 frames leave room for it.
constexpr int kLateUpdateFrame = 60;
// Has to be a looping system so that it is still listed when it is destroyed: 7 % 5 is 2, and
// Configure stops looping only for multiples of 5.
constexpr int kDoomedSystem = 7;
constexpr double kUpdateFrameTime = 1.0 / 60.0;
constexpr int kWindSystems = 40;
constexpr int kWindFrames = 90;

// When the run changes the gravity of frame kLateUpdateFrame.
enum class GravityChange
{
    kInLateUpdate, // while the frame's jobs may run
    kAfterFrame,   // after the frame's post-update, before the next frame
};

// Copies the elements as they lie in memory, so the later comparison is exact to the bit, with no
// tolerance. No length is written, and an empty array adds nothing.
template <class T> void AppendBytes(std::vector<uint8_t>& out, const dynamic_array<T>& array)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(array.data());
    out.insert(out.end(), bytes, bytes + array.size() * sizeof(T));
}

// Flattens one system into a byte string that can be compared after its world is gone. The order
// of the arrays is fixed, so equal systems give equal strings.
std::vector<uint8_t> StoreBytes(const ParticleSystem& system)
{
    const ParticleBuffer& store = system.GetStore();
    std::vector<uint8_t> out;
    AppendBytes(out, store.position);
    AppendBytes(out, store.velocity);
    AppendBytes(out, store.animatedVelocity);
    AppendBytes(out, store.rotation);
    AppendBytes(out, store.size);
    AppendBytes(out, store.color);
    AppendBytes(out, store.randomSeed);
    AppendBytes(out, store.lifetime);
    AppendBytes(out, store.startLifetime);
    const ParticleSystemRuntime& rt = system.GetRuntime();
    // These six floats are added even when the store is empty, so a system without particles gives
    // exactly 24 bytes. The tests count a system as holding particles when its string is longer
    // than 6 * sizeof(float); a value added here changes that limit too.
    const float state[] = {rt.t, rt.accumulatedDt, rt.emitRemainder, rt.bounds.m_Min.x, rt.bounds.m_Max.y,
                           rt.playing ? 1.0f : 0.0f};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(state);
    out.insert(out.end(), bytes, bytes + sizeof(state));
    return out;
}

// A floor y = -1 answering batched casts like the physics query; keeps no state, so several
// collision jobs may cast at once.
class FloorCasts : public IRaycast
{
public:
    // Writes one hit for each segment that crosses the floor downwards, packed from the front of
    // `out`, and returns their number. The buffer must have room for as many hits as there are
    // segments.
    uint32_t CastSegments(const dynamic_array<SegmentCast>& segments, SegmentCastHit* out, uint32_t, bool) override
    {
        uint32_t count = 0;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            const Vector3f a = segments[i].m_Start;
            const Vector3f b = segments[i].m_End;
            // The start may lie on the floor but the end must be below it. A path that stops
            // exactly at -1 is therefore no hit, and the next segment, starting there and going
            // down, is one. The negated form also skips a segment with a NaN height.
            if (!(a.y >= -1.0f && b.y < -1.0f))
                continue;
            // From y = 1 to y = -3 this gives 2 / 4 = 0.5, and the hit lies at 1 - 4 * 0.5 = -1.
            // The divisor is above zero because the test before it lets through only segments that
            // end lower than they start.
            const float t = (a.y + 1.0f) / (a.y - b.y);
            // Hits and segments do not line up once a segment misses, so each hit carries the
            // index of its segment.
            out[count++] = SegmentCastHit{int32_t(i), a + (b - a) * t, Vector3f(0, 1, 0), collider, collider};
        }
        return count;
    }
    // The single-ray queries report nothing; the floor exists only for the batched casts.
    bool Raycast(const Ray&, float, uint32_t, RaycastHit&) override { return false; }
    void RaycastAll(const Ray&, float, uint32_t, dynamic_array<RaycastHit>&) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    // Set before the frames start and only read by the casts, which is why concurrent jobs can
    // share it.
    int32_t collider = 0;
};

// Holds plain copies only, so it stays valid after the world and its systems are destroyed. Each
// run function fills just the parts its test compares: only the sub-emitter scene counts messages,
// and only the other two fill afterChange.
struct UpdateRun
{
    // Collision messages heard in each frame.
    std::vector<int> messagesPerFrame;
    std::vector<std::vector<uint8_t>> stores; // by system number; empty for the destroyed one
    // The same right after the frame that follows the late update's changes (the particles of
    // that frame are gone by the end).
    std::vector<std::vector<uint8_t>> afterChange;
    size_t listedAtEnd = 0;
    // Counts the surviving systems that no longer play; the destroyed one is not among them.
    size_t endedSystems = 0;
};
} // namespace

class ParticleUpdateThreadsTest : public ParticleTest::ParticleWorld
{
protected:
    // Empty on purpose: the inherited versions would start and stop a world around the test, while
    // here each run does that itself, several times per test.
    void SetUp() override {}
    void TearDown() override {}

    // Everything here derives from the index, so system i is the same in each run. For i = 5 that
    // means no looping, a length of 0.55 seconds, no start delay, a lifetime of 0.35, a rate of
    // 25, a limit of 55 particles and bursts of 10 and 7.
    void Configure(ParticleSystem& system, int i)
    {
        static const int32_t kShapes[] = {kShapeSphereVolume, kShapeSphereSurface, kShapeHemisphereVolume,
                                          kShapeHemisphereSurface, kShapeConeBase, kShapeBoxVolume,
                                          kShapeConeBaseRim, kShapeConeVolume, kShapeConeSurface,
                                          kShapeArcDisc, kShapeArcRim, kShapeLine};
        ParticleSystemSettings& settings = system.GetSettings();
        // Each fifth system plays once. Their lengths run from 0.5 to 0.95 seconds, so they can
        // finish within the two seconds that Run simulates.
        settings.looping = i % 5 != 0;
        settings.lengthInSec = 0.5f + 0.01f * float(i % 50);
        settings.moveWithTransform = i % 4 != 1;
        settings.startDelay = i % 7 == 0 ? 0.1f : 0.0f;
        ShapeModule& shape = system.GetShapeModule();
        shape.enabled = i % 6 != 0;
        shape.type = kShapes[i % 12];
        InitialModule& initial = system.GetInitialModule();
        initial.gravityModifier = i % 3 == 0 ? 0.5f : 0.0f;
        initial.maxNumParticles = 50 + i % 40;
        SetLifetime(system, 0.3f + 0.01f * float(i % 30));
        SetRate(system, 20.0f + float(i % 60));
        EmissionModule& emission = system.GetEmissionModule();
        if (i % 3 == 2)
        {
            emission.m_BurstCount = 2;
            emission.burstTimes[0] = 0.0f;
            emission.burstCounts[0] = uint16_t(5 + i % 20);
            emission.burstTimes[1] = 0.25f;
            emission.burstCounts[1] = 7;
            // SetRate made its consistency check before the burst fields were written, so the
            // check is repeated for them.
            emission.CheckConsistency();
        }
        // Lays the systems out in rows of ten: i = 37 sits at (7, 3, 0). The integer division
        // gives the row.
        system.GetTransform().SetPosition(Vector3f(float(i % 10), float(i / 10), 0.0f));
    }

    // Makes a curve that picks between two constants. Each side has a single key, so the value
    // does not change over the lifetime and the variation comes from the random choice alone.
    static MinMaxCurve Blend(float low, float high)
    {
        MinMaxCurve curve;
        curve.minMaxState = kMinMaxCurveRandomBetweenScalars;
        curve.scalar = 1.0f;
        // A fresh curve drops whatever keys the default one may hold, so the key added next is the
        // only one.
        curve.minCurve = AnimationCurve();
        curve.minCurve.AddKey(Keyframe(0.0f, low));
        curve.maxCurve = AnimationCurve();
        curve.maxCurve.AddKey(Keyframe(0.0f, high));
        // Built last, because it is derived from the keys, the scalar and the state set above.
        curve.optimized = curve.BuildCurves(curve.scalar, curve.minMaxState);
        return curve;
    }

    // Every over-lifetime module on, the force drawn per frame.
    void EnableModules(ParticleSystem& system, int i)
    {
        system.GetVelocityModule().enabled = true;
        system.GetVelocityModule().x = Blend(-1.0f, 1.0f);
        system.GetVelocityModule().inWorldSpace = i % 2 == 0;
        ForceModule& force = system.GetForceModule();
        force.enabled = true;
        force.x = Blend(-2.0f, 2.0f);
        force.y = Blend(0.0f, 3.0f);
        // New random values are drawn in each frame, so a draw that depended on the order of the
        // jobs would show in the bytes.
        force.randomizePerFrame = true;
        system.GetExternalForcesModule().enabled = true;
        // Each third system gets a negative multiplier, so the same zones act on it with the
        // opposite sign.
        system.GetExternalForcesModule().multiplier = i % 3 == 0 ? -1.0f : 1.0f;
        ClampVelocityModule& limit = system.GetClampVelocityModule();
        limit.enabled = true;
        limit.magnitude.scalar = 4.0f;
        limit.dampen = 0.3f;
        limit.separateAxis = i % 4 == 0;
        system.GetRotationModule().enabled = true;
        system.GetRotationModule().curve = Blend(-1.0f, 2.0f);
        system.GetRotationBySpeedModule().enabled = true;
        system.GetRotationBySpeedModule().range = Vector2f(0.0f, 5.0f);
        system.GetSizeModule().enabled = true;
        system.GetSizeBySpeedModule().enabled = true;
        system.GetColorModule().enabled = true;
        system.GetColorBySpeedModule().enabled = true;
        system.GetUVModule().enabled = true;
    }

    // Parents bouncing off a shared floor plane with birth, collision and death targets.
    UpdateRun RunWithSubEmitters(int workers, bool world = false)
    {
        StartWorld(workers);
        GameObject& floor = MakeGameObject("Floor");
        FloorCasts casts;
        if (world)
        {
            // The probe's instance ID serves as the collider that the casts report, which ties the
            // collision messages to a real component in the scene.
            casts.collider = AddComponent(floor, MessageProbe::kClassID).GetInstanceID();
            SetPhysicsRaycastInterface(&casts);
        }
        floor.Activate();
        // The same height as the floor in FloorCasts, so the plane and the world variants meet the
        // ground at the same place.
        floor.GetComponent<Transform>().SetPosition(Vector3f(0.0f, -1.0f, 0.0f));
        std::vector<ParticleSystem*> systems;
        // Makes one target and appends it to the list. It is activated but never played here; its
        // particles have to come from the parent that refers to it.
        auto makeTarget = [&](int i, uint16_t burst, float rate) -> ParticleSystem& {
            ParticleSystem& target = MakeSystem("Target", uint32_t(900 + i));
            target.GetEmissionModule().m_BurstCount = 1;
            target.GetEmissionModule().burstCounts[0] = burst;
            SetRate(target, rate);
            SetLifetime(target, 0.4f);
            target.GetInitialModule().maxNumParticles = 5000;
            systems.push_back(&target);
            return target;
        };
        for (int i = 0; i < 8; ++i)
        {
            // Made inactive, so that the modules and sub-emitter links are complete before
            // Activate.
            ParticleSystem& parent = MakeSystem("Parent", uint32_t(700 + i), false);
            Configure(parent, i);
            // Replaces the value from Configure, which is zero for two parents out of three; with
            // gravity on all of them they fall towards the floor.
            parent.GetInitialModule().gravityModifier = 1.0f;
            CollisionModule& collision = parent.GetCollisionModule();
            collision.enabled = true;
            collision.bounce = 0.5f;
            collision.energyLossOnCollision = 0.3f;
            collision.planes[0] = PPtr<Transform>(floor.GetComponent<Transform>().GetInstanceID());
            if (world)
            {
                // Half of them exact, half on the budget and the cache.
                collision.type = CollisionModule::kTypeWorld;
                collision.quality = i % 2;
                collision.collisionMessages = true;
            }
            SubModule& sub = parent.GetSubModule();
            sub.enabled = true;
            // Each parent owns three targets, numbered from 3 * i: parent 2 gets 6, 7 and 8, with
            // seeds 906 to 908. The first emits at a steady rate and has no burst, the others emit
            // only bursts, of 2 and 3. Separate statements keep the order of creation, and so the
            // order in the list, the same in each run.
            sub.subEmitters[0] = PPtr<ParticleSystem>(makeTarget(3 * i, 0, 30.0f).GetInstanceID());
            sub.subEmitters[2] = PPtr<ParticleSystem>(makeTarget(3 * i + 1, 2, 0.0f).GetInstanceID());
            sub.subEmitters[4] = PPtr<ParticleSystem>(makeTarget(3 * i + 2, 3, 0.0f).GetInstanceID());
            parent.GetGameObject().Activate();
            parent.Play();
            // The parent follows its three targets, so the list holds 8 groups of four, 32 systems
            // in all.
            systems.push_back(&parent);
        }
        UpdateRun run;
        for (int frame = 0; frame < 40; ++frame)
        {
            // The event log is shared and keeps growing, so it is emptied before each frame to
            // make the count belong to that frame alone.
            SceneTest::Events().clear();
            Frame(kUpdateFrameTime);
            int messages = 0;
            for (const SceneTest::Event& e : SceneTest::Events())
                messages += e.kind == SceneTest::Event::kMessage && e.value == kOnParticleCollision.messageID ? 1 : 0;
            run.messagesPerFrame.push_back(messages);
        }
        // The stores must be copied before StopWorld destroys the systems.
        for (ParticleSystem* system : systems)
            run.stores.push_back(StoreBytes(*system));
        run.listedAtEnd = Registry().Count();
        StopWorld();
        // `casts` is a local object, so the interface is withdrawn before the function returns,
        // and only after the world that used it has stopped.
        SetPhysicsRaycastInterface(nullptr);
        return run;
    }

    // Here `change` says when the wind zones change; gravity keeps its value throughout. The rest
    // of the run is the same for both choices.
    UpdateRun RunWithWind(int workers, GravityChange change)
    {
        StartWorld(workers);
        auto makeZone = [&](int32_t mode, const Vector3f& position) -> WindZone& {
            GameObject& gameObject = MakeGameObject("Wind");
            WindZone& zone = static_cast<WindZone&>(AddComponent(gameObject, WindZone::kClassID));
            zone.m_Mode = mode;
            zone.m_Radius = 6.0f;
            zone.m_WindMain = 3.0f;
            zone.m_WindPulseFrequency = 0.5f;
            gameObject.GetComponent<Transform>().SetPosition(position);
            gameObject.Activate();
            return zone;
        };
        // Moving this zone changes which systems it reaches. The system at (5, 0, 0) is about 3.2
        // away from the first position, inside the radius of 6, and about 8.1 away from the new
        // one.
        WindZone& moved = makeZone(kWindZoneSpherical, Vector3f(2.0f, 1.0f, 0.0f));
        WindZone& disabled = makeZone(kWindZoneDirectional, Vector3f::zero);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < kWindSystems; ++i)
        {
            ParticleSystem& system = MakeSystem("Windy", uint32_t(500 + i), false);
            Configure(system, i);
            EnableModules(system, i);
            system.GetGameObject().Activate();
            system.Play();
            systems.push_back(&system);
        }
        auto changeZones = [&] {
            moved.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(-3.0f, 0.0f, 1.0f));
            disabled.SetEnabled(false);
        };
        UpdateRun run;
        for (int frame = 0; frame < kWindFrames; ++frame)
        {
            const bool changeNow = frame == kLateUpdateFrame;
            // The callback is passed in each frame and does nothing except in the chosen one, so
            // all frames take the same path through the hooks.
            Frame(kUpdateFrameTime, [&] {
                if (changeNow && change == GravityChange::kInLateUpdate)
                    changeZones();
            });
            if (changeNow && change == GravityChange::kAfterFrame)
                changeZones();
            // The first frame that may use the new zones. A change that leaked into the frame
            // before it would show here as a difference between the two timings.
            if (frame == kLateUpdateFrame + 1)
                for (ParticleSystem* system : systems)
                    run.afterChange.push_back(StoreBytes(*system));
        }
        for (ParticleSystem* system : systems)
            run.stores.push_back(StoreBytes(*system));
        StopWorld();
        return run;
    }

    UpdateRun Run(int workers, GravityChange change)
    {
        StartWorld(workers);
        // The physics object belongs to the fixture and survives StopWorld, so the -20 left by an
        // earlier run of the same test has to be undone.
        m_Physics.gravity = Vector3f(0.0f, -9.81f, 0.0f);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < kUpdateSystems; ++i)
        {
            ParticleSystem& system = MakeSystem("Effect", uint32_t(1000 + i), false);
            Configure(system, i);
            system.GetGameObject().Activate();
            system.Play();
            systems.push_back(&system);
        }
        // Each system that was played must be listed before the frames begin.
        EXPECT_EQ(Registry().Count(), size_t(kUpdateSystems));

        UpdateRun run;
        for (int frame = 0; frame < kUpdateFrames; ++frame)
        {
            const bool changeNow = frame == kLateUpdateFrame;
            Frame(kUpdateFrameTime, [&] {
                if (!changeNow)
                    return;
                // A script's late update: the gravity changes and a listed system is destroyed
                // while the other systems' jobs may run.
                if (change == GravityChange::kInLateUpdate)
                    m_Physics.gravity = Vector3f(0.0f, -20.0f, 0.0f);
                // The system is destroyed inside the late update for both values of `change`; only
                // the moment of the gravity change differs between them.
                DestroyObjectChecked(&systems[kDoomedSystem]->GetGameObject(), false);
                // The entry stays as null instead of being erased, so an index keeps meaning the
                // same system in all runs and the loops below can skip it.
                systems[kDoomedSystem] = nullptr;
            });
            if (changeNow && change == GravityChange::kAfterFrame)
                m_Physics.gravity = Vector3f(0.0f, -20.0f, 0.0f);
            if (frame == kLateUpdateFrame + 1)
                for (ParticleSystem* system : systems)
                    run.afterChange.push_back(system != nullptr ? StoreBytes(*system) : std::vector<uint8_t>());
        }
        for (ParticleSystem* system : systems)
        {
            // An empty string stands for the destroyed system and keeps the later ones at their
            // own index.
            run.stores.push_back(system != nullptr ? StoreBytes(*system) : std::vector<uint8_t>());
            if (system != nullptr && !system->IsPlaying())
                ++run.endedSystems;
        }
        run.listedAtEnd = Registry().Count();
        // Systems that ended or were destroyed must leave no null entry behind in the list.
        for (size_t i = 0; i < Registry().Count(); ++i)
            EXPECT_NE(Registry().At(i), nullptr);
        StopWorld();
        return run;
    }
};

TEST_F(ParticleUpdateThreadsTest, StoresAreByteIdenticalWhateverTheWorkerCount)
{
    const UpdateRun reference = Run(0, GravityChange::kInLateUpdate);
    ASSERT_EQ(reference.stores.size(), size_t(kUpdateSystems));
    EXPECT_TRUE(reference.stores[kDoomedSystem].empty());
    EXPECT_GT(reference.endedSystems, 0u) << "some systems finished and left the list";
    // Of the 200 systems one was destroyed, and the ended ones have left the list, so with 30
    // ended systems 169 would remain.
    EXPECT_EQ(reference.listedAtEnd, size_t(kUpdateSystems - 1) - reference.endedSystems);
    size_t withParticles = 0;
    for (const std::vector<uint8_t>& store : reference.stores)
        withParticles += store.size() > 6 * sizeof(float) ? 1 : 0;
    // Guards against a comparison of empty stores: more than 100 systems must still hold particles
    // in the last frame.
    EXPECT_GT(withParticles, size_t(kUpdateSystems / 2));

    struct WorkerRun
    {
        int workers;
        GravityChange change;
    };
    // Four workers appear twice with the same change, because a result that depends on scheduling
    // may differ between two equal runs.
    const WorkerRun runs[] = {
        {1, GravityChange::kInLateUpdate},
        {4, GravityChange::kInLateUpdate},
        {4, GravityChange::kInLateUpdate},
        // A gravity set during the late update is the same as one set after the frame.
        {4, GravityChange::kAfterFrame},
        {0, GravityChange::kAfterFrame},
    };
    for (const WorkerRun& r : runs)
    {
        const UpdateRun run = Run(r.workers, r.change);
        // Stops before the loop indexes both lists side by side.
        ASSERT_EQ(run.stores.size(), reference.stores.size());
        // Counting the systems that differ gives one message per run, in place of up to 200.
        int differing = 0;
        for (size_t i = 0; i < run.stores.size(); ++i)
            differing += run.stores[i] == reference.stores[i] && run.afterChange[i] == reference.afterChange[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << r.workers << " workers, change " << int(r.change);
        EXPECT_EQ(run.listedAtEnd, reference.listedAtEnd) << r.workers << " workers";
    }
}

TEST_F(ParticleUpdateThreadsTest, WindAndOverLifetimeModulesAreByteIdenticalWhateverTheWorkerCount)
{
    // The zero-worker run is the reference for the three runs with four workers below.
    const UpdateRun reference = RunWithWind(0, GravityChange::kInLateUpdate);
    ASSERT_EQ(reference.stores.size(), size_t(kWindSystems));
    // Zone changes made while the jobs run count from the next frame, as if made after it.
    const GravityChange changes[] = {GravityChange::kInLateUpdate, GravityChange::kInLateUpdate,
                                     GravityChange::kAfterFrame};
    for (GravityChange change : changes)
    {
        const UpdateRun run = RunWithWind(4, change);
        int differing = 0;
        for (size_t i = 0; i < run.stores.size(); ++i)
            differing += run.stores[i] == reference.stores[i] && run.afterChange[i] == reference.afterChange[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << "change " << int(change);
    }
    // Most systems hold particles, so the comparison compares something.
    size_t withParticles = 0;
    for (const std::vector<uint8_t>& store : reference.stores)
        withParticles += store.size() > 6 * sizeof(float) ? 1 : 0;
    // At least 21 of the 40 systems must have more than the fixed runtime values in their string.
    EXPECT_GT(withParticles, size_t(kWindSystems / 2));
}

TEST_F(ParticleUpdateThreadsTest, SubEmittersAndPlaneCollisionAreByteIdenticalWhateverTheWorkerCount)
{
    const UpdateRun reference = RunWithSubEmitters(0);
    // Zero workers come up again between the threaded runs to show that the reference itself can
    // be repeated.
    for (int workers : {4, 0, 4})
    {
        const UpdateRun run = RunWithSubEmitters(workers);
        ASSERT_EQ(run.stores.size(), reference.stores.size());
        int differing = 0;
        for (size_t i = 0; i < run.stores.size(); ++i)
            differing += run.stores[i] == reference.stores[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << workers << " workers";
        EXPECT_EQ(run.listedAtEnd, reference.listedAtEnd);
    }
    // The targets received particles, so the comparison compares something.
    size_t withParticles = 0;
    for (const std::vector<uint8_t>& store : reference.stores)
        withParticles += store.size() > 6 * sizeof(float) ? 1 : 0;
    // Only 8 of the 32 systems are parents, so reaching more than 16 requires at least 9 targets
    // with particles.
    EXPECT_GT(withParticles, reference.stores.size() / 2);
}

TEST_F(ParticleUpdateThreadsTest, WorldCollisionSystemsCastingAtOnceAreByteIdenticalWhateverTheWorkerCount)
{
    const UpdateRun reference = RunWithSubEmitters(0, true);
    for (int workers : {4, 0, 4})
    {
        const UpdateRun run = RunWithSubEmitters(workers, true);
        ASSERT_EQ(run.stores.size(), reference.stores.size());
        int differing = 0;
        for (size_t i = 0; i < run.stores.size(); ++i)
            differing += run.stores[i] == reference.stores[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << workers << " workers";
        // The counts are compared frame by frame, so a message that arrives one frame late fails
        // even when the total is the same.
        EXPECT_EQ(run.messagesPerFrame, reference.messagesPerFrame) << workers << " workers";
        EXPECT_EQ(run.listedAtEnd, reference.listedAtEnd);
    }
    int messages = 0;
    for (int m : reference.messagesPerFrame)
        messages += m;
    // Without this, runs that heard no message at all would also compare as equal.
    EXPECT_GT(messages, 0);
}
