// Wind zones and the external-forces module: the zone list as behaviours join and leave it, the
// snapshot and its pushes (directional, spherical, pulsed, reversed, unknown modes), and systems
// stepped through the hooks with the over-lifetime modules wired in (wind, rotation, render
// colours and sizes, bounds padding).
#include "Runtime/ParticleSystems/tests/ParticleSystemTestSupport.h"

#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleGeometry.h"
#include "Runtime/SceneLighting/WindZone.h"

#include <gtest/gtest.h>

#include <vector>

namespace WindTest
{
// Walks the circular list from the head until it comes back to it. The head serves as a sentinel
// whose owner is not read, so an empty list, where the head points to itself, gives an empty
// vector. List order is kept because the tests compare it.
std::vector<WindZone*> ListedZones()
{
    std::vector<WindZone*> zones;
    WindZoneNode& head = GetWindZoneList();
    for (WindZoneNode* n = head.next; n != &head; n = n->next)
        zones.push_back(n->owner);
    return zones;
}

// A store of n particles at rest at the given positions (all at the origin without any).
ParticleBuffer Resting(size_t n, const std::vector<Vector3f>& positions = {})
{
    ParticleBuffer store;
    store.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        store.position[i] = i < positions.size() ? positions[i] : Vector3f::zero;
        store.velocity[i] = Vector3f::zero;
        store.animatedVelocity[i] = Vector3f::zero;
        store.startLifetime[i] = 5.0f;
        store.lifetime[i] = 5.0f;
        store.randomSeed[i] = uint32_t(i);
    }
    return store;
}
} // namespace WindTest

class ExternalForcesTest : public ParticleTest::ParticleWorld
{
protected:
    // The pulse is switched off, so the push is steady: main * multiplier * dt, or 2 * 1 * 0.5 = 1
    // unit/s for a default zone over half a second. The fields are set before activation, which is
    // when the zone joins the list; with active false it stays out.
    WindZone& MakeZone(int32_t mode, const Vector3f& position, float main = 2.0f, bool active = true)
    {
        GameObject& gameObject = MakeGameObject("Wind");
        WindZone& zone = static_cast<WindZone&>(AddComponent(gameObject, WindZone::kClassID));
        zone.m_Mode = mode;
        zone.m_WindMain = main;
        zone.m_WindPulseMagnitude = 0.0f;
        zone.m_Radius = 10.0f;
        gameObject.GetComponent<Transform>().SetPosition(position);
        if (active)
            gameObject.Activate();
        return zone;
    }

    // The module's update on a store, with the snapshot taken from the current zones.
    void Push(ParticleBuffer& store, float multiplier, float dt, const MinMaxAABB& bounds, bool moveWithTransform = false)
    {
        // Settings, runtime and module are new for each call, so two pushes in a row add up in the
        // store alone.
        ParticleSystemSettings settings;
        settings.moveWithTransform = moveWithTransform;
        ParticleSystemRuntime runtime;
        runtime.bounds = bounds;
        runtime.localToWorld = m_LocalToWorld;
        ExternalForcesModule module;
        module.multiplier = multiplier;
        // The order matters: Prepare takes the snapshot, Update pushes from it, and
        // ReleaseWindZones gives it back and clears both pointer and count. The runtime needs its
        // bounds and matrix before this.
        ExternalForcesModule::Prepare(settings, runtime);
        module.Update(settings, runtime, store, 0, store.Count(), dt);
        ExternalForcesModule::ReleaseWindZones(runtime);
        EXPECT_EQ(runtime.windZones, nullptr);
        EXPECT_EQ(runtime.windZoneCount, 0u);
    }

    Matrix4x4f m_LocalToWorld = Matrix4x4f::identity;
};

TEST_F(ExternalForcesTest, ZonesJoinTheListWhileEnabledOnActiveGameObjects)
{
    EXPECT_TRUE(WindTest::ListedZones().empty());
    WindZone& a = MakeZone(kWindZoneDirectional, Vector3f::zero);
    WindZone& b = MakeZone(kWindZoneSpherical, Vector3f::zero);
    WindZone& inactive = MakeZone(kWindZoneDirectional, Vector3f::zero, 1.0f, false);
    EXPECT_EQ(WindTest::ListedZones(), (std::vector<WindZone*>{&a, &b}));
    EXPECT_EQ(inactive.m_Radius, 10.0f);

    // Leaving and coming back costs a zone its place: a was first and returns behind b.
    a.SetEnabled(false);
    EXPECT_EQ(WindTest::ListedZones(), (std::vector<WindZone*>{&b}));
    a.SetEnabled(true);
    inactive.GetGameObject().Activate();
    EXPECT_EQ(WindTest::ListedZones(), (std::vector<WindZone*>{&b, &a, &inactive})) << "joins at the end";
    // Deactivating the GameObject takes the zone out although the component itself is not disabled
    // here.
    b.GetGameObject().Deactivate();
    EXPECT_EQ(WindTest::ListedZones(), (std::vector<WindZone*>{&a, &inactive}));
    DestroyObjectChecked(&a.GetGameObject(), false);
    EXPECT_EQ(WindTest::ListedZones(), (std::vector<WindZone*>{&inactive}));

    // The stored defaults of a fresh zone.
    WindZone& fresh = static_cast<WindZone&>(AddComponent(MakeGameObject("Fresh"), WindZone::kClassID));
    // MakeZone would overwrite several of these values, so the component is added directly.
    EXPECT_EQ(fresh.m_Mode, kWindZoneDirectional);
    EXPECT_EQ(fresh.m_Radius, 20.0f);
    EXPECT_EQ(fresh.m_WindMain, 1.0f);
    EXPECT_EQ(fresh.m_WindTurbulence, 1.0f);
    EXPECT_EQ(fresh.m_WindPulseMagnitude, 0.5f);
    EXPECT_EQ(fresh.m_WindPulseFrequency, 0.01f);
}

TEST_F(ExternalForcesTest, DirectionalZonesPushEverywhereAlongTheirForwardAxis)
{
    // A box of no size at the origin: a directional zone must push whatever the bounds are. Its
    // own position, (100, 0, 0) below, must not count either.
    MinMaxAABB bounds(Vector3f::zero, Vector3f::zero);
    ParticleBuffer none = WindTest::Resting(2);
    Push(none, 1.0f, 0.5f, bounds);
    EXPECT_EQ(none.velocity[0], Vector3f::zero) << "no zone, no push";

    WindZone& zone = MakeZone(kWindZoneDirectional, Vector3f(100, 0, 0));
    ParticleBuffer store = WindTest::Resting(3, {Vector3f(0, 0, 0), Vector3f(-50, 3, 9)});
    // Two pushes of 2 * 0.5 = 1 add up to the 2 expected along z, also for the third particle,
    // which has no given position and rests at the origin.
    Push(store, 1.0f, 0.5f, bounds);
    Push(store, 1.0f, 0.5f, bounds);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(store.velocity[i], Vector3f(0, 0, 2));

    ParticleBuffer reversed = WindTest::Resting(1);
    Push(reversed, -1.0f, 0.5f, bounds);
    EXPECT_EQ(reversed.velocity[0], Vector3f(0, 0, -1));

    // Rotated so it blows along world +X: a local system rotated any way is still pushed along
    // world +X.
    zone.GetGameObject().GetComponent<Transform>().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    // The system now has a 0.7 rad turn about z and an offset. With moveWithTransform on, the
    // stored velocity is local, so it is turned back by the matrix before comparing; the offset
    // must not affect a direction.
    m_LocalToWorld.SetTRS(Vector3f(3, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.7f), Vector3f::one);
    ParticleBuffer local = WindTest::Resting(1);
    Push(local, 1.0f, 0.5f, bounds, true);
    const Vector3f world = m_LocalToWorld.MultiplyVector3(local.velocity[0]);
    EXPECT_NEAR(world.x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.y, 0.0f, 1e-5f);
    EXPECT_NEAR(world.z, 0.0f, 1e-5f);

    zone.m_Mode = 2;
    ParticleBuffer unknown = WindTest::Resting(1);
    Push(unknown, 1.0f, 0.5f, bounds);
    EXPECT_EQ(unknown.velocity[0], Vector3f::zero) << "modes other than 0 and 1 do nothing";
}

TEST_F(ExternalForcesTest, PulsesAndSphericalFalloff)
{
    // Time 0 and frequency 0 both leave the pulse at its start, where magnitude 1 gives 1.999
    // times main. The third call shows that the strength moves away from there once both are
    // nonzero.
    EXPECT_FLOAT_EQ(ExternalForcesModule::PulsedStrength(2.0f, 1.0f, 0.3f, 0.0f), 2.0f * 1.999f);
    EXPECT_FLOAT_EQ(ExternalForcesModule::PulsedStrength(2.0f, 1.0f, 0.0f, 123.0f), 2.0f * 1.999f);
    EXPECT_NE(ExternalForcesModule::PulsedStrength(2.0f, 1.0f, 0.3f, 4.0f), 2.0f * 1.999f);

    MakeZone(kWindZoneSpherical, Vector3f(0, 0, 0), 1.0f);
    const MinMaxAABB bounds(Vector3f(-20, -20, -20), Vector3f(20, 20, 20));
    // One particle for each region of the radius 10 sphere: halfway out, on the edge, outside and
    // at the centre. Strength 1 over 1 s lets the speed read as the falloff itself, 1 - 0.25 =
    // 0.75 at distance 5 and 0 at distance 10.
    ParticleBuffer store =
        WindTest::Resting(4, {Vector3f(5, 0, 0), Vector3f(0, 10, 0), Vector3f(0, 0, -15), Vector3f(0, 0, 0)});
    Push(store, 1.0f, 1.0f, bounds);
    EXPECT_NEAR(store.velocity[0].x, -0.75f, 1e-6f) << "towards the centre, 1 - (5/10)^2";
    EXPECT_EQ(store.velocity[1], Vector3f::zero);
    EXPECT_EQ(store.velocity[2], Vector3f::zero);
    EXPECT_EQ(store.velocity[3], Vector3f::zero) << "no direction at the centre";

    // A sphere that misses the particles' box is skipped, even for particles inside it.
    ParticleBuffer missed = WindTest::Resting(1, {Vector3f(5, 0, 0)});
    // This particle would get -0.75 as above if the box touched the sphere, but the nearest
    // corner, (30, 30, 30), lies about 52 units from the centre.
    Push(missed, 1.0f, 1.0f, MinMaxAABB(Vector3f(30, 30, 30), Vector3f(40, 40, 40)));
    EXPECT_EQ(missed.velocity[0], Vector3f::zero);
}

TEST_F(ExternalForcesTest, SystemsWithTheModuleArePushedByEnabledZones)
{
    WindZone& zone = MakeZone(kWindZoneDirectional, Vector3f::zero);
    // Both systems share seed, lifetime and emission, so the module's switch is the one difference
    // between them. They simulate in world space, where the zone's push along z can be read from
    // the velocity directly.
    auto make = [&](bool withWind) -> ParticleSystem& {
        ParticleSystem& system = MakeSystem("Pushed", 77);
        system.GetSettings().moveWithTransform = false;
        system.GetExternalForcesModule().enabled = withWind;
        SetLifetime(system, 10.0f);
        system.Play();
        system.Emit(system.GetStore(), 0.0f, 0.0f, 0, 4, 0);
        return system;
    };
    ParticleSystem& pushed = make(true);
    ParticleSystem& still = make(false);
    // Birth velocities are cleared so that what the frame leaves is the wind's part. The index
    // runs over pushed but is used on both stores, which relies on the two holding the same number
    // of particles.
    for (size_t i = 0; i < pushed.GetParticleCount(); ++i)
        pushed.GetStore().velocity[i] = still.GetStore().velocity[i] = Vector3f::zero;
    Frame(0.03);
    // Strength 2 for 0.03 s gives 0.06 along z.
    EXPECT_NEAR(pushed.GetStore().velocity[0].z, 2.0f * 0.03f, 1e-5f);
    EXPECT_EQ(still.GetStore().velocity[0], Vector3f::zero);
    EXPECT_EQ(pushed.GetRuntime().windZones, nullptr) << "released after the frame";

    // The next frame's snapshot finds the zone gone from the list; the velocity gained earlier is
    // kept.
    zone.SetEnabled(false);
    const Vector3f before = pushed.GetStore().velocity[0];
    Frame(0.03);
    EXPECT_EQ(pushed.GetStore().velocity[0], before) << "a disabled zone does not push";
}

TEST_F(ExternalForcesTest, TheSystemCallsTheOverLifetimeModules)
{
    ParticleSystem& system = MakeSystem("Modules", 5);
    SetLifetime(system, 2.0f);
    system.GetRotationModule().enabled = true;
    system.GetRotationModule().curve.scalar = 2.0f;
    system.GetVelocityModule().enabled = true;
    system.GetVelocityModule().x.scalar = 0.0f;
    system.GetVelocityModule().y.scalar = 1.0f;
    system.GetVelocityModule().z.scalar = 0.0f;
    system.Play();
    system.Emit(system.GetStore(), 0.0f, 0.0f, 0, 2, 0);
    Frame(0.03);
    const ParticleBuffer& store = system.GetStore();
    // Rotational speeds are an optional array of the store, so its presence is asserted before the
    // first element is read.
    ASSERT_TRUE(store.UsesRotationalSpeed());
    EXPECT_EQ(store.rotationalSpeed[0], 2.0f);
    EXPECT_EQ(store.animatedVelocity[0], Vector3f(0, 1, 0));

    // The render data: colours tinted and sizes scaled, the stored values kept.
    system.GetColorModule().enabled = true;
    system.GetColorModule().gradient.maxColor = ColorRGBA32(128, 255, 0, 255);
    system.GetSizeModule().enabled = true;
    system.GetSizeModule().curve.scalar = 0.5f;
    std::vector<ColorRGBA32> colors(2);
    std::vector<float> sizes(2);
    ParticleRenderData data;
    // The render data points into the test's vectors, which must hold count elements and stay
    // alive through FillRenderData.
    data.colors = colors.data();
    data.sizes = sizes.data();
    data.count = 2;
    system.FillRenderData(store, data, 0, 2);
    EXPECT_EQ(colors[0], MultiplyColor(store.color[0], ColorRGBA32(128, 255, 0, 255)));
    EXPECT_EQ(sizes[0], store.size[0] * 0.5f);

    // The size module's largest factor pads the bounds.
    system.GetInitialModule().startSize.scalar = 2.0f;
    system.GetSizeModule().curve.scalar = 3.0f;
    system.UpdateBounds(store);
    const MinMaxAABB& bounds = system.GetRuntime().bounds;
    float lowest = store.position[0].x;
    for (size_t i = 0; i < store.Count(); ++i)
        lowest = std::min(lowest, store.position[i].x);
    EXPECT_NEAR(bounds.m_Min.x, lowest - 0.71f * 2.0f * 3.0f, 1e-5f);
}
