// No-drive vehicles: sprung-mass shares, the suspension raycasts through the pre-filter, a
// vehicle resting on its rest points, the tire function's forces on the body, and the limits.
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include "Platform/PhysicsKit/PxQuery.h"
#include "Platform/PhysicsKit/PxVehicle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Word 1 names the body a wheel belongs to: its own shapes are not ground.
PxQueryHitType::Enum KitTestWheelFilter(PxFilterData wheel, PxFilterData shape, const void*, uint32_t, PxHitFlags&)
{
    // The chassis box reaches 0.2 below the body's origin and the wheel centres sit only 0.15
    // below it, so without this test a suspension ray could stop on the cart itself. Both sides
    // carry 7 in word 1, which gives eNONE.
    return wheel.word1 == shape.word1 ? PxQueryHitType::eNONE : PxQueryHitType::eBLOCK;
}

// A linear tire: longitudinal and lateral forces against the slips, scaled by the load.
float g_KitTestLastTireFriction = -1.0f;

void KitTestTire(const void* data, float friction, float longSlip, float latSlip, float, float, float radius,
                 float, float, float, float load, float, float, float& torque, float& longForce,
                 float& latForce, float& align)
{
    // Keeps the value of the latest call only, whichever wheel that was. It starts at -1, which no
    // friction in these tests equals, so a tire function that never ran can be told apart.
    g_KitTestLastTireFriction = friction;
    // Without shader data the stiffness falls back to 1, the same as the constant the carts use.
    const float stiffness = data != nullptr ? *static_cast<const float*>(data) : 1.0f;
    // The lateral force opposes its slip, which is what brakes a sideways slide. The torque is the
    // ground's reaction on the wheel: slip 0.1 under a load of 245 with radius 0.3 gives a force
    // of 24.5 and a torque of -7.35.
    longForce = longSlip * load * stiffness;
    latForce = -latSlip * load * stiffness;
    torque = -longForce * radius;
    align = 0.0f;
}

struct KitTestCart
{
    PxRigidDynamic* body = nullptr;
    PxVehicleNoDrive* vehicle = nullptr;
    PxWheelQueryResult results[4];
    PxVehicleWheelQueryResult query{results, 4};
};

// Has static storage because the wheels are given its address, not its value, and read it on every
// tire call.
const float kKitTestTireStiffness = 1.0f;

// Builds a 100 kg box on four identical wheels, adds the body to the scene and sets the vehicle to
// rest. The caller frees the vehicle itself; the tests do so before they release the scene.
KitTestCart MakeCart(KitTestContext& kit, PxScene& scene, const PxVec3& position)
{
    KitTestCart cart;
    cart.body = kit.physics->createRigidDynamic(PxTransform(position));
    PxShape* shape = cart.body->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.2f, 1.0f)), *kit.material);
    // The 7 must equal the one in the wheels' query filter data below, or the pre-filter would
    // take the chassis for ground.
    shape->setQueryFilterData(PxFilterData(0, 7, 0, 0));
    PxRigidBodyExt::setMassAndUpdateInertia(*cart.body, 100.0f);
    scene.addActor(*cart.body);

    PxVehicleWheelsSimData sim(4);
    const PxVec3 corners[4] = {{-0.5f, 0, 1}, {0.5f, 0, 1}, {-0.5f, 0, -1}, {0.5f, 0, -1}};
    float sprung[4];
    // The corners are symmetric about the centre of mass at the origin, so each share is 25. The
    // total must match the mass set on the body above, otherwise the springs would rest at the
    // wrong height.
    PxVehicleComputeSprungMasses(4, corners, PxVec3(), 100.0f, 1, sprung);
    for (uint32_t i = 0; i < 4; ++i)
    {
        PxVehicleSuspensionData suspension;
        suspension.mSpringStrength = 35000.0f;
        suspension.mSpringDamperRate = 4500.0f;
        // The wheel may travel 0.15 up and 0.15 down from its rest position; the droop limit is
        // what the test with wheels in the air reads back as a jounce of -0.15.
        suspension.mMaxCompression = 0.15f;
        suspension.mMaxDroop = 0.15f;
        suspension.mSprungMass = sprung[i];
        sim.setSuspensionData(i, suspension);
        PxVehicleWheelData wheel;
        wheel.mRadius = 0.3f;
        sim.setWheelData(i, wheel);
        // At rest the wheel centre is 0.15 below the body's origin. Both force points are a
        // further 0.3 down, one wheel radius, which puts them at the tire's contact with the
        // ground, 0.45 below the origin.
        const PxVec3 centre = corners[i] + PxVec3(0, -0.15f, 0);
        sim.setWheelCentreOffset(i, centre);
        sim.setSuspForceAppPointOffset(i, centre + PxVec3(0, -0.3f, 0));
        sim.setTireForceAppPointOffset(i, centre + PxVec3(0, -0.3f, 0));
        sim.setSceneQueryFilterData(i, PxFilterData(0, 7, 0, 0));
    }
    cart.vehicle = PxVehicleNoDrive::allocate(4);
    cart.vehicle->setup(kit.physics, cart.body, sim);
    cart.vehicle->setToRestState();
    cart.vehicle->mWheelsDynData.setTireForceShaderFunction(&KitTestTire);
    for (uint32_t i = 0; i < 4; ++i)
        cart.vehicle->mWheelsDynData.setTireForceShaderData(i, &kKitTestTireStiffness);
    return cart;
}

// One tire type on one surface type, friction 1: every ground grips alike.
const PxVehicleDrivableSurfaceToTireFrictionPairs& UniformFriction()
{
    // Made on first use and kept for the rest of the run, so from then on it is part of
    // liveCount(). A test that compares counts has to call this function before it takes its
    // baseline.
    static PxVehicleDrivableSurfaceToTireFrictionPairs* s_Table = []
    {
        PxVehicleDrivableSurfaceToTireFrictionPairs* table =
            PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
        // With no materials listed, every lookup falls back to surface type 0, whose pair with
        // tire type 0 has the default friction of 1.
        table->setup(1, 1, nullptr, nullptr);
        return table;
    }();
    return *s_Table;
}

// Each step runs in a fixed order: the raycasts find the ground, the vehicle update turns those
// hits into suspension and tire forces and fills cart.results, and the scene step then moves the
// body. Updating first would work from the previous position's hits.
void StepCart(KitTestContext& kit, PxScene& scene, PxBatchQuery& batch, KitTestCart& cart, int steps,
              const PxVehicleDrivableSurfaceToTireFrictionPairs& friction = UniformFriction())
{
    for (int s = 0; s < steps; ++s)
    {
        PxRaycastQueryResult hits[4];
        PxVehicleSuspensionRaycasts(&batch, 1, &cart.vehicle, 4, hits);
        // The 0.02 must stay equal to the default dt of kit.Step, so that forces and motion cover
        // the same time.
        PxVehicleUpdates(0.02f, scene.getGravity(), friction, 1, &cart.vehicle, &cart.query);
        kit.Step(scene);
    }
}
} // namespace

TEST(KitVehicleTest, SprungMassesBalanceTheBodyAboutItsCentreOfMass)
{
    float masses[4];
    const PxVec3 square[4] = {{-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};
    PxVehicleComputeSprungMasses(4, square, PxVec3(), 100.0f, 1, masses);
    for (float m : masses)
        EXPECT_NEAR(m, 25.0f, 1e-4f);

    // Two wheels on a line: the lever rule.
    const PxVec3 line[2] = {{0, 0, 3}, {0, 0, -1}};
    // The wheels are 3 and 1 away from the centre of mass on opposite sides, so the moments
    // balance at 25 * 3 = 75 * 1: the nearer wheel carries more.
    PxVehicleComputeSprungMasses(2, line, PxVec3(), 100.0f, 1, masses);
    EXPECT_NEAR(masses[0], 25.0f, 1e-4f);
    EXPECT_NEAR(masses[1], 75.0f, 1e-4f);

    // A centre of mass behind the rear axle asks for a negative front share.
    const PxVec3 front[4] = {{-1, 0, 2}, {1, 0, 2}, {-1, 0, 1}, {1, 0, 1}};
    // With axles at z = 2 and z = 1 and the mass at 0, the shares must satisfy F + R = 100 and 2F
    // + R = 0, so the front axle gets -100 and the rear 200. The result is not clamped at zero,
    // and the sum still holds.
    PxVehicleComputeSprungMasses(4, front, PxVec3(0, 0, 0), 100.0f, 1, masses);
    EXPECT_LT(masses[0], 0.0f);
    EXPECT_NEAR(masses[0] + masses[1] + masses[2] + masses[3], 100.0f, 1e-3f);

    // A single wheel takes the whole mass even though this one is not under the centre of mass:
    // there is nothing to balance it against.
    PxVehicleComputeSprungMasses(1, square, PxVec3(), 40.0f, 1, masses);
    EXPECT_FLOAT_EQ(masses[0], 40.0f);
}

TEST(KitVehicleTest, RestingCartSitsOnItsRestPointsWithItsWheelsGrounded)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    kit.AddStaticBox(*scene, PxVec3(0, -0.5f, 0), PxVec3(10, 0.5f, 10));
    // The body starts 0.25 above its resting height of 0.45, so the cart has to drop and settle
    // rather than begin in the expected state.
    KitTestCart cart = MakeCart(kit, *scene, PxVec3(0, 0.7f, 0));
    PxBatchQueryDesc desc;
    desc.maxRaycastsPerExecute = 4;
    desc.preFilterShader = &KitTestWheelFilter;
    PxBatchQuery* batch = PxCreateBatchQuery(*scene, desc);
    ASSERT_NE(batch, nullptr);
    // 150 steps of 0.02 are 3 seconds, time for the dampers to take out the bounce.
    StepCart(kit, *scene, *batch, cart, 150);
    for (const PxWheelQueryResult& wheel : cart.results)
    {
        EXPECT_FALSE(wheel.isInAir);
        EXPECT_NEAR(wheel.suspJounce, 0.0f, 0.01f);
        // Each spring holds its 25 kg share, about 245 N, while the jounce reads 0: jounce is
        // measured from the loaded rest position, not from the spring's free length.
        EXPECT_NEAR(wheel.suspSpringForce, 25.0f * 9.81f, 5.0f);
        EXPECT_NEAR(wheel.localPose.p.y, -0.15f, 0.01f);
        EXPECT_NE(wheel.tireContactShape, nullptr);
    }
    // Ground at 0, wheel centres 0.3 above it, the body 0.15 above those.
    EXPECT_NEAR(cart.body->getGlobalPose().p.y, 0.45f, 0.01f);
    EXPECT_NEAR(cart.body->getGlobalPose().p.x, 0.0f, 1e-3f);

    // Pushed sideways, the tires slow it down and it stays on its wheels.
    cart.body->setLinearVelocity(PxVec3(2.0f, 0, 0));
    // Two more seconds, in which the lateral tire force has to take the speed from 2 to under 0.2.
    StepCart(kit, *scene, *batch, cart, 100);
    EXPECT_LT(std::fabs(cart.body->getLinearVelocity().x), 0.2f);
    for (const PxWheelQueryResult& wheel : cart.results)
        EXPECT_FALSE(wheel.isInAir);
    batch->release();
    cart.vehicle->free();
    scene->release();
}

// The table maps the ground's material to its surface type; that type's pair with the tire's type
// is the friction the tire model gets and the wheel reports. Unlisted grounds are surface type 0.
TEST(KitVehicleTest, TireFrictionComesFromTheSurfaceAndTireTypePair)
{
    // A table needs at least one tire type; a count of zero yields no table instead of an empty
    // one.
    EXPECT_EQ(PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(0, 1), nullptr);
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidStatic* ground = kit.AddStaticBox(*scene, PxVec3(0, -0.5f, 0), PxVec3(10, 0.5f, 10));
    ASSERT_FALSE(ground->shapes().empty());
    // The table is keyed by material pointer, so the test takes the one the ground shape really
    // uses.
    const PxMaterial* groundMaterial = ground->shapes()[0]->getMaterial();
    ASSERT_NE(groundMaterial, nullptr);
    KitTestCart cart = MakeCart(kit, *scene, PxVec3(0, 0.7f, 0));
    PxBatchQueryDesc desc;
    desc.maxRaycastsPerExecute = 4;
    desc.preFilterShader = &KitTestWheelFilter;
    PxBatchQuery* batch = PxCreateBatchQuery(*scene, desc);
    ASSERT_NE(batch, nullptr);

    UniformFriction(); // the shared table exists before the count is taken
    const int live = PxVehicleDrivableSurfaceToTireFrictionPairs::liveCount();
    PxVehicleDrivableSurfaceToTireFrictionPairs* table =
        PxVehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 2);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(PxVehicleDrivableSurfaceToTireFrictionPairs::liveCount(), live + 1);
    // The two arrays are matched by index: null maps to type 0 and the ground's material to type
    // 1.
    const PxMaterial* materials[2] = {nullptr, groundMaterial};
    const PxVehicleDrivableSurfaceType types[2] = {{0}, {1}};
    table->setup(1, 2, materials, types);
    // The surface type comes first here and the tire type second, the reverse of the order of the
    // counts in allocate and setup.
    table->setTypePairFriction(1, 0, 0.5f);
    table->setTypePairFriction(5, 0, 9.0f); // outside: ignored
    // A pair that was not set keeps the default of 1, while reading a pair outside the table gives
    // 0.
    EXPECT_EQ(table->getTypePairFriction(0, 0), 1.0f);
    EXPECT_EQ(table->getTypePairFriction(5, 0), 0.0f);
    EXPECT_EQ(table->getSurfaceType(groundMaterial), 1u);
    EXPECT_EQ(table->getSurfaceType(nullptr), 0u);

    // The tires at full droop start 0.1 above the ground, a fall of about 0.14 s or 8 steps, so 20
    // steps are enough to ground the wheels.
    StepCart(kit, *scene, *batch, cart, 20, *table);
    for (const PxWheelQueryResult& wheel : cart.results)
    {
        ASSERT_FALSE(wheel.isInAir);
        EXPECT_EQ(wheel.tireSurfaceType, 1);
        EXPECT_EQ(wheel.tireSurfaceMaterial, groundMaterial);
        // Exact comparison works because the friction is handed through unchanged and 0.5 has an
        // exact float value.
        EXPECT_EQ(wheel.tireFriction, 0.5f);
    }
    EXPECT_EQ(g_KitTestLastTireFriction, 0.5f);

    // A table that does not list the ground's material gives surface type 0.
    StepCart(kit, *scene, *batch, cart, 1);
    // The same cart gives a different answer after one step, so the surface type is looked up on
    // each update and not remembered by the vehicle.
    EXPECT_EQ(cart.results[0].tireSurfaceType, 0);
    EXPECT_EQ(cart.results[0].tireFriction, 1.0f);

    table->release();
    EXPECT_EQ(PxVehicleDrivableSurfaceToTireFrictionPairs::liveCount(), live);
    batch->release();
    cart.vehicle->free();
    scene->release();
}

TEST(KitVehicleTest, WheelsInTheAirHangAtFullDroopAndPushNothing)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    KitTestCart cart = MakeCart(kit, *scene, PxVec3(0, 5, 0));
    PxBatchQueryDesc desc;
    desc.preFilterShader = &KitTestWheelFilter;
    PxBatchQuery* batch = PxCreateBatchQuery(*scene, desc);
    PxRaycastQueryResult hits[4];
    PxVehicleSuspensionRaycasts(batch, 1, &cart.vehicle, 4, hits);
    PxVehicleUpdates(0.02f, scene->getGravity(), UniformFriction(), 1, &cart.vehicle, &cart.query);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(hits[i].hasBlock);
        EXPECT_TRUE(cart.results[i].isInAir);
        EXPECT_FLOAT_EQ(cart.results[i].suspJounce, -0.15f);
        // The wheel hangs at its rest offset of -0.15 lowered by the full droop of 0.15.
        EXPECT_NEAR(cart.results[i].localPose.p.y, -0.3f, 1e-5f);
    }
    // A disabled slot casts nothing and keeps its result.
    cart.vehicle->mWheelsSimData.disableWheel(2);
    // 7 lies far outside the 0.15 of travel, so finding it again after the update proves the slot
    // was not written.
    cart.results[2].suspJounce = 7.0f;
    PxVehicleSuspensionRaycasts(batch, 1, &cart.vehicle, 4, hits);
    PxVehicleUpdates(0.02f, scene->getGravity(), UniformFriction(), 1, &cart.vehicle, &cart.query);
    EXPECT_FLOAT_EQ(cart.results[2].suspJounce, 7.0f);
    batch->release();
    cart.vehicle->free();
    scene->release();
}

TEST(KitVehicleTest, LimitsAndTheLibraryUserCount)
{
    KitTestContext kit;
    EXPECT_EQ(PxVehicleNoDrive::allocate(0), nullptr);
    // 20 wheels is the upper limit, so 21 is the first count refused.
    EXPECT_EQ(PxVehicleNoDrive::allocate(21), nullptr);
    PxVehicleNoDrive* twenty = PxVehicleNoDrive::allocate(20);
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(twenty->getNbWheels(), 20u);
    twenty->free();
    PxBatchQueryDesc desc;
    PxScene* scene = kit.CreateScene();
    // The descriptor is left at its defaults, with no pre-filter shader set, and no batch query is
    // made from it.
    EXPECT_EQ(PxCreateBatchQuery(*scene, desc), nullptr);
    scene->release();

    // The count belongs to the whole process and may not be zero here, so the checks are relative
    // to this value.
    const uint32_t before = PxVehicleSDKUsers();
    EXPECT_TRUE(PxInitVehicleSDK(*kit.physics));
    EXPECT_TRUE(PxInitVehicleSDK(*kit.physics));
    EXPECT_EQ(PxVehicleSDKUsers(), before + 2);
    PxCloseVehicleSDK();
    PxCloseVehicleSDK();
    EXPECT_EQ(PxVehicleSDKUsers(), before);
    // One close more than the opens: at zero the unsigned count stays at zero instead of wrapping.
    // If a user was there before, this removes it, and the last lines put it back.
    PxCloseVehicleSDK();
    EXPECT_EQ(PxVehicleSDKUsers(), before > 0 ? before - 1 : 0u);
    if (before > 0)
        PxInitVehicleSDK(*kit.physics);
}
