// The collision module's planes: the response table (bounce, dampen, energy loss, kill speed),
// the first plane within the radius winning, particles killed in the pass, and systems stepped
// through the hooks bouncing off a plane transform.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Modules/CollisionModule.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/ParticleCollisionCache.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace CollisionTest
{
// One row of test input. The default lifetimes let most tests give only position and velocity.
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float lifetime = 5.0f;
    float startLifetime = 5.0f;
};

ParticleBuffer Store(const std::vector<Particle>& particles)
{
    ParticleBuffer store;
    store.Resize(particles.size());
    for (size_t i = 0; i < particles.size(); ++i)
    {
        store.position[i] = particles[i].position;
        store.velocity[i] = particles[i].velocity;
        // Zeroed so that the total velocity equals the listed one; a test that needs an animated
        // part sets it after this call.
        store.animatedVelocity[i] = Vector3f::zero;
        store.lifetime[i] = particles[i].lifetime;
        store.startLifetime[i] = particles[i].startLifetime;
        store.randomSeed[i] = uint32_t(i);
    }
    return store;
}

// Removes by moving the last particle into slot i and shrinking the caller's count. Order is not
// kept, and slot i then holds a particle that the pass may not have examined yet.
void Kill(void*, ParticleBuffer& store, size_t i, size_t& count)
{
    store.MoveParticle(i, count - 1);
    --count;
}

// One collision pass against the given planes (the floor y = 0 without any).
void Collide(const CollisionModule& module, ParticleBuffer& store, std::vector<Plane> planes = {})
{
    if (planes.empty())
        planes.push_back(Plane(0.0f, 1.0f, 0.0f, 0.0f));
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
    for (const Plane& plane : planes)
        runtime.collisionPlanes.push_back(plane);
    module.Update(settings, runtime, store, 0, 0.02f, ParticleKiller{&Kill, nullptr});
}

// Energy loss, type and the remaining settings keep the module's defaults, so tests that need
// others change the returned module.
CollisionModule Planes(float bounce, float dampen, float minKillSpeed = 0.0f)
{
    CollisionModule module;
    module.enabled = true;
    module.bounce = bounce;
    module.dampen = dampen;
    module.minKillSpeed = minKillSpeed;
    return module;
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(CollisionPlanes, ResponseTable)
{
    // Below the floor after a step with velocity (1, -2, 0): moved back along the velocity to
    // the radius 0.01 at (-0.055, 0.01, 0), 0.055 along x and 0.11 down still to go.
    struct Case
    {
        const char* name;
        float bounce, dampen, minKillSpeed;
        // With 0 survivors the position and velocity of the row are never compared and stay empty.
        size_t survivors;
        Vector3f position, velocity;
    };
    // The contact leaves 0.055 s of travel at the new velocity. Bounce scales only the normal
    // part: with 2, the 2 down becomes 4 up and y ends at 0.01 + 4 * 0.055 = 0.23. Dampen scales
    // the whole velocity: 0.5 gives (0.5, 1, 0) and y = 0.01 + 0.055 = 0.065. The kill speed is
    // compared with the speed after the response: (1, 2, 0) is about 2.24 and dies below 2.5,
    // while a speed of exactly 1 survives a limit of 1.
    const Case cases[] = {
        {"mirrors at equal speed", 1.0f, 0.0f, 0.0f, 1, {0.0f, 0.12f, 0.0f}, {1.0f, 2.0f, 0.0f}},
        {"slides without bounce", 0.0f, 0.0f, 0.0f, 1, {0.0f, 0.01f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"doubles the normal part", 2.0f, 0.0f, 0.0f, 1, {0.0f, 0.23f, 0.0f}, {1.0f, 4.0f, 0.0f}},
        {"halves the speed", 1.0f, 0.5f, 0.0f, 1, {-0.0275f, 0.065f, 0.0f}, {0.5f, 1.0f, 0.0f}},
        {"stops at the contact", 1.0f, 1.0f, 0.0f, 1, {-0.055f, 0.01f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"stops and dies", 1.0f, 1.0f, 0.001f, 0, {}, {}},
        {"dies below the kill speed", 1.0f, 0.0f, 2.5f, 0, {}, {}},
        {"survives at the kill speed", 0.0f, 0.0f, 1.0f, 1, {0.0f, 0.01f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleBuffer store = Store({{{0.0f, -0.1f, 0.0f}, {1.0f, -2.0f, 0.0f}}});
        Collide(Planes(c.bounce, c.dampen, c.minKillSpeed), store);
        ASSERT_EQ(store.Count(), c.survivors);
        if (c.survivors == 0)
            continue;
        ExpectNear(store.position[0], c.position);
        ExpectNear(store.velocity[0], c.velocity);
        EXPECT_EQ(store.lifetime[0], 5.0f);
    }
}

TEST(CollisionPlanes, TheAnimatedVelocityIsKeptAndOnlyTheOwnVelocityChanges)
{
    ParticleBuffer store = Store({{{0.0f, -0.1f, 0.0f}, {1.0f, -1.0f, 0.0f}}});
    store.animatedVelocity[0] = Vector3f(0.0f, -1.0f, 0.0f);
    Collide(Planes(1.0f, 0.0f), store);
    ExpectNear(store.animatedVelocity[0], Vector3f(0.0f, -1.0f, 0.0f));
    // The response mirrors the total (1, -2, 0) to (1, 2, 0). As the animated part stays at -1,
    // the own velocity has to become (1, 3, 0) to make up the difference.
    ExpectNear(store.velocity[0] + store.animatedVelocity[0], Vector3f(1.0f, 2.0f, 0.0f));
}

TEST(CollisionPlanes, EnergyLossKillsAtTheThirdHit)
{
    CollisionModule module = Planes(1.0f, 0.0f);
    module.energyLossOnCollision = 0.5f;
    // The loss is a share of the start lifetime, not of what is left: 0.5 * 4 = 2 per hit, so 5
    // goes to 3, then 1, and the third hit takes it below zero. Unequal lifetimes tell the two
    // readings apart, since half of the remaining 5 would leave 2.5.
    ParticleBuffer store = Store({{{0.0f, -0.1f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5.0f, 4.0f}});
    const float left[] = {3.0f, 1.0f};
    for (float expected : left)
    {
        Collide(module, store);
        ASSERT_EQ(store.Count(), 1u);
        EXPECT_FLOAT_EQ(store.lifetime[0], expected);
        // The bounce left the particle above the floor and moving up, so it is put back below and
        // falling; otherwise the next pass would find no hit.
        store.position[0] = Vector3f(0.0f, -0.1f, 0.0f);
        store.velocity[0] = Vector3f(0.0f, -1.0f, 0.0f);
    }
    Collide(module, store);
    EXPECT_EQ(store.Count(), 0u);
}

TEST(CollisionPlanes, OnlyTheFirstPlaneWithinTheRadiusCounts)
{
    const std::vector<Plane> floorThenWall = {Plane(0.0f, 1.0f, 0.0f, 0.0f), Plane(1.0f, 0.0f, 0.0f, 0.0f)};
    // The particle is equally deep behind both planes and moves equally fast towards each, so only
    // the order of the list can decide which one answers.
    ParticleBuffer store = Store({{{-0.1f, -0.1f, 0.0f}, {-1.0f, -1.0f, 0.0f}}});
    Collide(Planes(1.0f, 0.0f), store, floorThenWall);
    ExpectNear(store.velocity[0], Vector3f(-1.0f, 1.0f, 0.0f));

    const std::vector<Plane> wallThenFloor = {floorThenWall[1], floorThenWall[0]};
    // The first pass changed the particle, so the reversed order starts from a fresh store.
    store = Store({{{-0.1f, -0.1f, 0.0f}, {-1.0f, -1.0f, 0.0f}}});
    Collide(Planes(1.0f, 0.0f), store, wallThenFloor);
    ExpectNear(store.velocity[0], Vector3f(1.0f, -1.0f, 0.0f));
}

TEST(CollisionPlanes, FarAboveParallelAndStillParticlesAreLeftAlone)
{
    ParticleBuffer store = Store({
        {{0.0f, 2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},  // above the radius
        {{0.0f, -0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}},  // parallel
        {{0.0f, -0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}},  // still
        {{0.0f, 0.005f, 0.0f}, {0.0f, 1.0f, 0.0f}}, // within the radius: no test of the direction
    });
    // A kill speed that every response would go below: only the responding particle dies.
    Collide(Planes(0.0f, 1.0f, 0.5f), store);
    ASSERT_EQ(store.Count(), 3u);
    ExpectNear(store.position[0], Vector3f(0.0f, 2.0f, 0.0f));
    ExpectNear(store.position[1], Vector3f(0.0f, -0.5f, 0.0f));
    ExpectNear(store.position[2], Vector3f(0.0f, -0.5f, 0.0f));
}

TEST(CollisionPlanes, TheParticleMovedIntoAKilledSlotIsExaminedInTheSamePass)
{
    // Only the second particle is clear of the floor. Killing slot 0 brings in the last particle,
    // which also has to die there, then the third, and finally the one at y = 3. A pass that
    // stepped on after a kill would leave a colliding particle in slot 0.
    ParticleBuffer store = Store({
        {{0.0f, -0.1f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{1.0f, -0.1f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {{2.0f, -0.1f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    });
    Collide(Planes(1.0f, 1.0f, 0.1f), store);
    ASSERT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.position[0].y, 3.0f);
}

TEST(CollisionPlanes, NoPlanesOrWorldModeWithoutPhysicsLetParticlesThrough)
{
    ParticleBuffer store = Store({{{0.0f, -0.1f, 0.0f}, {0.0f, -1.0f, 0.0f}}});
    CollisionModule module = Planes(1.0f, 0.0f);
    ParticleSystemSettings settings;
    ParticleSystemRuntime runtime;
    // Called directly because Collide would add the floor to an empty plane list.
    module.Update(settings, runtime, store, 0, 0.02f, ParticleKiller{&Kill, nullptr});
    ExpectNear(store.velocity[0], Vector3f(0.0f, -1.0f, 0.0f));
    // With this type the floor that Collide supplies is not used, and no raycast interface is
    // installed in this test, so the velocity must stay unchanged.
    module.type = 1;
    Collide(module, store);
    ExpectNear(store.velocity[0], Vector3f(0.0f, -1.0f, 0.0f));
}

class CollisionSystemTest : public ParticleTest::ParticleWorld
{
protected:
    // The transform's position is a point on the plane and its up axis is the normal, so moving or
    // turning the object moves the collision plane.
    Transform& MakePlane(const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject& gameObject = MakeGameObject("Plane");
        gameObject.Activate();
        Transform& transform = gameObject.GetComponent<Transform>();
        transform.SetPosition(position);
        transform.SetRotation(rotation);
        return transform;
    }
};

TEST_F(CollisionSystemTest, PlanesFollowTheirTransformsIntoTheSimulationSpace)
{
    ParticleSystem& system = MakeSystem();
    CollisionModule& collision = system.GetCollisionModule();
    collision.enabled = true;
    // Tilted 90 degrees about z, the up axis points along -x; the plane passes through x = 3.
    Transform& wall = MakePlane(Vector3f(3.0f, 0.0f, 0.0f), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f));
    // The third slot is filled and the others are left empty; the single runtime plane expected
    // below shows that empty slots are skipped and that a gap does not end the list.
    collision.planes[2] = PPtr<Transform>(wall.GetInstanceID());
    system.Prepare(0.02f, false);
    ASSERT_EQ(system.GetRuntime().collisionPlanes.size(), 1u);
    Plane plane = system.GetRuntime().collisionPlanes[0];
    ExpectNear(plane.normal, Vector3f(-1.0f, 0.0f, 0.0f));
    // A point p on the plane satisfies dot(normal, p) + d = 0; with normal (-1, 0, 0) and p.x = 3
    // this gives d = 3.
    EXPECT_NEAR(plane.d, 3.0f, 1e-5f);
    system.PostUpdate();
    // The planes last only from Prepare to PostUpdate, so they are read in between, and the local
    // copy is filled again after the next Prepare.
    EXPECT_TRUE(system.GetRuntime().collisionPlanes.empty());

    // In local space the plane is seen from the system's transform.
    system.GetSettings().moveWithTransform = true;
    system.GetGameObjectPtr()->GetComponent<Transform>().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    system.Prepare(0.02f, false);
    plane = system.GetRuntime().collisionPlanes[0];
    // With the system at x = 1 the wall lies at local x = 2, so d drops from 3 to 2.
    EXPECT_NEAR(plane.d, 2.0f, 1e-5f);
    system.PostUpdate();
}

TEST_F(CollisionSystemTest, AFallingBurstRestsOnAPlaneWithoutBounce)
{
    ParticleSystem& system = MakeSystem();
    system.GetInitialModule().gravityModifier = 1.0f;
    SetLifetime(system, 10.0f);
    CollisionModule& collision = system.GetCollisionModule();
    collision.enabled = true;
    collision.bounce = 0.0f;
    Transform& floor = MakePlane(Vector3f(0.0f, -1.0f, 0.0f), Quaternionf::identity());
    collision.planes[0] = PPtr<Transform>(floor.GetInstanceID());
    system.Play();
    system.Emit(system.GetStore(), 0.0f, 0.02f, 0, 3, 0);
    // Sixty frames of 1/30 s are two seconds, well within the lifetime of 10, so the three
    // particles can only go missing if the collision loses them.
    for (int frame = 0; frame < 60; ++frame)
        Frame(1.0 / 30.0);
    ASSERT_EQ(system.GetParticleCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // Gravity pulls it below within one step; the next response lifts it back.
        EXPECT_GT(system.GetStore().position[i].y, -1.2f);
        EXPECT_LT(system.GetStore().position[i].y, -0.9f);
    }
}
} // namespace CollisionTest

// --- World collision -------------------------------------------------------------------------

namespace CollisionTest
{
// A static floor y = 0 and a wall x = 5 carried by a body, answering like the batched physics
// query (the nearest hit per segment; the wall left out when only static colliders are asked
// for). Records the particle index of every traced segment.
class WorldRaycast : public IRaycast
{
public:
    uint32_t CastSegments(const dynamic_array<SegmentCast>& segments, SegmentCastHit* out, uint32_t,
                          bool staticOnly) override
    {
        uint32_t count = 0;
        for (size_t i = 0; i < segments.size(); ++i)
        {
            traced.push_back(int(segments[i].m_Unused));
            const Vector3f a = segments[i].m_Start;
            const Vector3f b = segments[i].m_End;
            // Hits are fractions from 0 to 1 along the segment, so 2 means no hit yet and loses
            // against any real one.
            float best = 2.0f;
            SegmentCastHit hit{};
            // Only a downward crossing counts. A start exactly on the floor is a hit at 0, a start
            // below it is none, and the strict test on the end keeps the divisor above zero. From
            // y = 0.05 to -0.05 the fraction is 0.5.
            if (a.y >= 0.0f && b.y < 0.0f)
            {
                best = a.y / (a.y - b.y);
                hit = SegmentCastHit{int32_t(i), a + (b - a) * best, Vector3f(0, 1, 0), floorCollider, floorCollider};
            }
            if (!staticOnly && a.x <= 5.0f && b.x > 5.0f)
            {
                const float t = (5.0f - a.x) / (b.x - a.x);
                // The wall replaces the floor only when it is nearer along the segment, which
                // keeps one hit per segment.
                if (t < best)
                {
                    best = t;
                    hit = SegmentCastHit{int32_t(i), a + (b - a) * t, Vector3f(-1, 0, 0), wallCollider, wallBody};
                }
            }
            if (best <= 1.0f)
                out[count++] = hit;
        }
        ++calls;
        return count;
    }
    bool Raycast(const Ray&, float, uint32_t, RaycastHit&) override { return false; }
    void RaycastAll(const Ray&, float, uint32_t, dynamic_array<RaycastHit>&) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    std::vector<int> traced;
    int calls = 0;
    // The floor reports its collider as its body too, while the wall names a separate body. The
    // message test replaces the floor's id with that of a real component so that the hit has a
    // receiver.
    int32_t floorCollider = 11;
    int32_t wallCollider = 21;
    int32_t wallBody = 20;
};

class WorldCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override { SetPhysicsRaycastInterface(&m_World); }
    // The interface is global and points at a member of this fixture, so it has to be cleared
    // before the fixture goes away. Tests that expect no physics also depend on this.
    void TearDown() override { SetPhysicsRaycastInterface(nullptr); }

    // Bounce, dampen and voxel size keep the module's defaults; the tests below rely on these
    // mirroring a velocity at full speed.
    static CollisionModule World(int quality)
    {
        CollisionModule module;
        module.enabled = true;
        module.type = CollisionModule::kTypeWorld;
        module.quality = quality;
        return module;
    }
    // One step of dt after the particles were moved; the runtime's budget as given.
    void Step(const CollisionModule& module, ParticleBuffer& store, ParticleSystemRuntime& runtime, float dt = 0.02f)
    {
        ParticleSystemSettings settings;
        module.Update(settings, runtime, store, 0, dt, ParticleKiller{&Kill, nullptr});
    }

    WorldRaycast m_World;
};

TEST_F(WorldCollisionTest, QualityZeroBouncesOffTheFloorAndTheBodyHigherQualityPassesThroughTheBody)
{
    struct Case
    {
        int quality;
        bool wallBounces;
    };
    for (const Case c : {Case{0, true}, Case{1, false}})
    {
        // One particle that crossed the floor in this step, one that crossed the wall.
        ParticleBuffer store = Store({{{0.0f, -0.05f, 0.0f}, {0.0f, -5.0f, 0.0f}}, {{5.05f, 1.0f, 0.0f}, {5.0f, 0.0f, 0.0f}}});
        CollisionModule module = World(c.quality);
        ParticleSystemRuntime runtime;
        runtime.raycastBudget = 100;
        Step(module, store, runtime);
        ExpectNear(store.velocity[0], Vector3f(0.0f, 5.0f, 0.0f));
        EXPECT_GT(store.position[0].y, 0.0f);
        if (c.wallBounces)
            ExpectNear(store.velocity[1], Vector3f(-5.0f, 0.0f, 0.0f));
        else
            ExpectNear(store.velocity[1], Vector3f(5.0f, 0.0f, 0.0f));
        // Quality 0 stores no plane. Quality 1 asks only for static colliders, so the floor is
        // cached and the wall is neither hit nor cached.
        EXPECT_EQ(module.GetPlaneCache().GetEntryCount(), c.quality == 0 ? 0u : 1u) << c.quality;
    }
}

TEST_F(WorldCollisionTest, ABudgetOf100Over250ParticlesTracesThemInTurn)
{
    // At y = 3 and moving 0.02 per step, none of the particles comes near the floor, so the count
    // stays at 250 and only the choice of traced particles is tested.
    std::vector<Particle> particles(250, Particle{{0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}});
    ParticleBuffer store = Store(particles);
    CollisionModule module = World(1);
    ParticleSystemRuntime runtime;
    // Each step goes on where the last one stopped. The third has 100 rays but only 50 particles
    // left before the end; it does not wrap round to use the rest, and the fourth starts again at
    // 0.
    const std::pair<int, int> expected[] = {{0, 100}, {100, 200}, {200, 250}, {0, 100}};
    for (const auto& [first, last] : expected)
    {
        m_World.traced.clear();
        // Stepping uses up the budget, so it has to be granted again before each step, as for a
        // new frame.
        runtime.raycastBudget = 100;
        Step(module, store, runtime);
        ASSERT_EQ(int(m_World.traced.size()), last - first);
        EXPECT_EQ(m_World.traced.front(), first);
        EXPECT_EQ(m_World.traced.back(), last - 1);
    }
    // A second step of a frame traces only what the first left of the budget.
    runtime.raycastBudget = 100;
    m_World.traced.clear();
    Step(module, store, runtime);
    EXPECT_EQ(runtime.raycastBudget, 0);
    Step(module, store, runtime);
    // The second step found a budget of 0 and added no segments, so the total is still that of the
    // first.
    EXPECT_EQ(m_World.traced.size(), 100u);
}

TEST_F(WorldCollisionTest, TheCacheServesUntracedParticlesByCellAndDirection)
{
    CollisionModule module = World(1);
    ParticleSystemRuntime runtime;
    // Frame 1: one traced particle falling towards the floor fills the cache.
    ParticleBuffer first = Store({{{0.1f, 0.5f, 0.1f}, {0.0f, -10.0f, 0.0f}}});
    runtime.raycastBudget = 1;
    Step(module, first, runtime);
    // The step only took the particle from y = 0.7 to 0.5, so an entry for the floor means the
    // traced segment reached beyond this step's own movement.
    EXPECT_EQ(module.GetPlaneCache().GetEntryCount(), 1u);
    // Frame 2 without budget: a particle of the same cell and direction that crossed the floor
    // bounces off the cached plane; one moving up in the same cell finds nothing.
    ParticleBuffer second = Store({{{0.2f, -0.05f, 0.2f}, {0.0f, -5.0f, 0.0f}}, {{0.2f, 0.2f, 0.2f}, {0.0f, 5.0f, 0.0f}}});
    runtime.raycastBudget = 0;
    m_World.traced.clear();
    Step(module, second, runtime);
    EXPECT_TRUE(m_World.traced.empty());
    ExpectNear(second.velocity[0], Vector3f(0.0f, 5.0f, 0.0f));
    ExpectNear(second.velocity[1], Vector3f(0.0f, 5.0f, 0.0f));
    // A fresh module's cache is empty: without rays particles pass through.
    CollisionModule fresh = World(2);
    ParticleBuffer third = Store({{{0.2f, -0.05f, 0.2f}, {0.0f, -5.0f, 0.0f}}});
    // The runtime is the same one, still without budget, so the planes found earlier belong to the
    // first module and are not shared through the runtime.
    Step(fresh, third, runtime);
    ExpectNear(third.velocity[0], Vector3f(0.0f, -5.0f, 0.0f));
}

TEST_F(WorldCollisionTest, OppositeMotionsInOneCellGetTheirOwnEntries)
{
    CollisionModule module = World(1);
    // Both particles end at the same point and have the same height throughout; the large cell
    // also covers their differing starts at x = 0.9 and 1.1, so only the direction can separate
    // the entries.
    module.voxelSize = 10.0f;
    ParticleSystemRuntime runtime;
    runtime.raycastBudget = 2;
    // Both cross the floor; one drifts +x, the other -x (x dominant).
    ParticleBuffer store = Store({{{1.0f, -0.01f, 0.0f}, {5.0f, -1.0f, 0.0f}}, {{1.0f, -0.01f, 0.0f}, {-5.0f, -1.0f, 0.0f}}});
    Step(module, store, runtime);
    EXPECT_EQ(module.GetPlaneCache().GetEntryCount(), 2u);
}

TEST_F(WorldCollisionTest, AVoxelSizeNotAboveZeroReadsAsHalf)
{
    // NaN fails every comparison, so a check for values at or below zero would let it through; the
    // consistency check has to accept only what compares above zero.
    for (float v : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        CollisionModule module = World(1);
        module.voxelSize = v;
        module.CheckConsistency();
        EXPECT_EQ(module.voxelSize, CollisionModule::kDefaultVoxelSize) << v;
    }
}

class WorldCollisionSystemTest : public ParticleTest::ParticleWorld
{
protected:
    void TearDown() override
    {
        // Cleared first, since the interface may point at m_World, which is a member of this
        // fixture.
        SetPhysicsRaycastInterface(nullptr);
        ParticleWorld::TearDown();
    }

    // A playing world-collision system with n particles falling from y = 0.01 at 5 m/s.
    ParticleSystem& Falling(const char* name, int quality, size_t n, bool messages)
    {
        ParticleSystem& system = MakeSystem(name);
        SetLifetime(system, 10.0f);
        CollisionModule& collision = system.GetCollisionModule();
        collision.enabled = true;
        collision.type = CollisionModule::kTypeWorld;
        collision.quality = quality;
        collision.collisionMessages = messages;
        system.Play();
        ParticleBuffer& store = system.GetStore();
        // The particles are written straight into the store after Play, so their number and motion
        // are exact and no emission is involved.
        store.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            // A frame of 0.02 s at 5 m/s moves a particle 0.1 down, so from 0.01 it crosses the
            // floor in its first frame.
            store.position[i] = Vector3f(float(i) * 0.001f, 0.01f, 0.0f);
            store.velocity[i] = Vector3f(0.0f, -5.0f, 0.0f);
            store.animatedVelocity[i] = Vector3f::zero;
            store.lifetime[i] = store.startLifetime[i] = 10.0f;
            store.size[i] = 1.0f;
            store.randomSeed[i] = uint32_t(i);
        }
        return system;
    }

    void SetBudget(int32_t budget)
    {
        auto* quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        // Every level gets the budget, so the result does not depend on which level is current.
        for (QualitySetting& level : quality->GetLevels())
            level.particleRaycastBudget = budget;
        SetManagerPtrByIndex(kManagerIndexQualitySettings, quality);
        m_Quality = quality;
    }
    void ReleaseBudget()
    {
        // Taken out of the manager table before it is destroyed, so the table never refers to a
        // dead object. The null test lets this run without a preceding SetBudget.
        SetManagerPtrByIndex(kManagerIndexQualitySettings, nullptr);
        if (m_Quality != nullptr)
            DestroySingleObject(m_Quality);
        m_Quality = nullptr;
    }

    WorldRaycast m_World;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(WorldCollisionSystemTest, TheBudgetIsSharedEvenlyThenGreedilyAndALowQualitySystemQueriesEveryFifthFrame)
{
    SetBudget(100);
    ParticleSystem& big = Falling("Big", 1, 80, false);
    ParticleSystem& small = Falling("Small", 1, 10, false);
    ParticleSystem& exact = Falling("Exact", 0, 300, false);
    Registry().DistributeRaycastBudget();
    // Half of the 100 rays is 50 each. Small needs only 10 and leaves 40, from which Big takes the
    // 30 it lacks to reach 80. Exact has quality 0 and gets all 300 outside the budget.
    EXPECT_EQ(big.GetRaycastAllowance(), 80);
    EXPECT_EQ(small.GetRaycastAllowance(), 10);
    EXPECT_EQ(exact.GetRaycastAllowance(), 300);
    // Disabled so that these systems claim no rays while the low-quality system is observed alone.
    big.GetCollisionModule().enabled = false;
    small.GetCollisionModule().enabled = false;
    exact.GetCollisionModule().enabled = false;

    ParticleSystem& low = Falling("Low", 2, 5, false);
    std::vector<int> querying;
    for (int frame = 1; frame <= 15; ++frame)
    {
        Registry().DistributeRaycastBudget();
        if (low.GetRaycastAllowance() > 0)
            querying.push_back(frame);
    }
    // The cycle is counted from Low's own first distribution; the one made before it existed does
    // not shift it.
    EXPECT_EQ(querying, (std::vector<int>{5, 10, 15}));
    ReleaseBudget();
}

TEST_F(WorldCollisionSystemTest, AReceiverGetsOneMessagePairAFrameTheSystemFirst)
{
    SetPhysicsRaycastInterface(&m_World);
    GameObject& ground = MakeGameObject("Ground");
    Component& groundProbe = AddComponent(ground, MessageProbe::kClassID);
    ground.Activate();
    // The fake physics now names Ground's probe as the collider hit, which is how the collision
    // message finds that object.
    m_World.floorCollider = groundProbe.GetInstanceID();
    for (bool messages : {true, false})
    {
        ParticleSystem& system = Falling(messages ? "Messages" : "Silent", 0, 20, messages);
        Component& ownProbe = AddComponent(*system.GetGameObjectPtr(), MessageProbe::kClassID);
        // Emptied after the setup, so only events from the two frames below are counted.
        SceneTest::Events().clear();
        Frame(0.02);
        Frame(0.02); // the events of the first frame are delivered at its end
        std::vector<int32_t> receivers;
        for (const SceneTest::Event& e : SceneTest::Events())
            if (e.kind == SceneTest::Event::kMessage && e.value == kOnParticleCollision.messageID)
                receivers.push_back(e.instanceID);
        // All 20 particles hit the floor in one frame, yet each side is told once: the system's
        // own object first, then the ground.
        if (messages)
            EXPECT_EQ(receivers, (std::vector<int32_t>{ownProbe.GetInstanceID(), groundProbe.GetInstanceID()}));
        else
            EXPECT_TRUE(receivers.empty());
        // Checked with messages on and off, since turning them off must not change the bounce
        // itself.
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
            EXPECT_GT(system.GetStore().velocity[i].y, 0.0f);
        system.Stop();
    }
}
} // namespace CollisionTest
