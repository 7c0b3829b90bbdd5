// The collision module's planes: the response table (bounce, dampen, energy loss, kill speed),
// the first plane within the radius winning, particles killed in the pass, and systems stepped
// through the hooks bouncing off a plane transform.
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Modules/CollisionModule.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <vector>

namespace CollisionTest
{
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
        store.animatedVelocity[i] = Vector3f::zero;
        store.lifetime[i] = particles[i].lifetime;
        store.startLifetime[i] = particles[i].startLifetime;
        store.randomSeed[i] = uint32_t(i);
    }
    return store;
}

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
        size_t survivors;
        Vector3f position, velocity;
    };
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
    ExpectNear(store.velocity[0] + store.animatedVelocity[0], Vector3f(1.0f, 2.0f, 0.0f));
}

TEST(CollisionPlanes, EnergyLossKillsAtTheThirdHit)
{
    CollisionModule module = Planes(1.0f, 0.0f);
    module.energyLossOnCollision = 0.5f;
    ParticleBuffer store = Store({{{0.0f, -0.1f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5.0f, 4.0f}});
    const float left[] = {3.0f, 1.0f};
    for (float expected : left)
    {
        Collide(module, store);
        ASSERT_EQ(store.Count(), 1u);
        EXPECT_FLOAT_EQ(store.lifetime[0], expected);
        store.position[0] = Vector3f(0.0f, -0.1f, 0.0f);
        store.velocity[0] = Vector3f(0.0f, -1.0f, 0.0f);
    }
    Collide(module, store);
    EXPECT_EQ(store.Count(), 0u);
}

TEST(CollisionPlanes, OnlyTheFirstPlaneWithinTheRadiusCounts)
{
    const std::vector<Plane> floorThenWall = {Plane(0.0f, 1.0f, 0.0f, 0.0f), Plane(1.0f, 0.0f, 0.0f, 0.0f)};
    ParticleBuffer store = Store({{{-0.1f, -0.1f, 0.0f}, {-1.0f, -1.0f, 0.0f}}});
    Collide(Planes(1.0f, 0.0f), store, floorThenWall);
    ExpectNear(store.velocity[0], Vector3f(-1.0f, 1.0f, 0.0f));

    const std::vector<Plane> wallThenFloor = {floorThenWall[1], floorThenWall[0]};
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
    module.Update(settings, runtime, store, 0, 0.02f, ParticleKiller{&Kill, nullptr});
    ExpectNear(store.velocity[0], Vector3f(0.0f, -1.0f, 0.0f));
    module.type = 1;
    Collide(module, store);
    ExpectNear(store.velocity[0], Vector3f(0.0f, -1.0f, 0.0f));
}

class CollisionSystemTest : public ParticleTest::ParticleWorld
{
protected:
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
    collision.planes[2] = PPtr<Transform>(wall.GetInstanceID());
    system.Prepare(0.02f, false);
    ASSERT_EQ(system.GetRuntime().collisionPlanes.size(), 1u);
    Plane plane = system.GetRuntime().collisionPlanes[0];
    ExpectNear(plane.normal, Vector3f(-1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(plane.d, 3.0f, 1e-5f);
    system.PostUpdate();
    EXPECT_TRUE(system.GetRuntime().collisionPlanes.empty());

    // In local space the plane is seen from the system's transform.
    system.GetSettings().moveWithTransform = true;
    system.GetGameObjectPtr()->GetComponent<Transform>().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    system.Prepare(0.02f, false);
    plane = system.GetRuntime().collisionPlanes[0];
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
