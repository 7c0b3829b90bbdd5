// Wheel colliders: the vehicle they make under one Rigidbody, slot reuse and the registry, the
// suspension geometry and sprung masses, and the suspension raycasts' pre-filter.
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Platform/PhysicsKit/PxVehicle.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/WheelCollider.h"

#include <cmath>
#include <vector>

namespace
{
// Expected log texts, counted by CountLogged. The two spaces after "collider." belong to the text.
const char* const kNoBody = "WheelCollider requires an attached Rigidbody to function.";
const char* const kTooMany = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";

// Builds carts from one Rigidbody with wheel children, and can add a wheel to a cart that is
// already active, which is how the slot reuse and wheel limit cases are reached.
class WheelColliderTest : public ColliderFixture
{
protected:
    // An active body with `count` wheel children at the corners of a 1 x 2 rectangle.
    Rigidbody& MakeCart(int count, float mass = 100.0f, std::vector<WheelCollider*>* wheels = nullptr)
    {
        GameObject& cart = MakeGameObject("Cart");
        Rigidbody& body = AddTo<Rigidbody>(cart);
        body.SetMass(mass);
        for (int i = 0; i < count; ++i)
        {
            // Bit 0 of i picks the x side and bit 1 the z end, so i = 0 gives (-0.5, 0, -1) and i
            // = 3 gives (0.5, 0, 1). Higher bits are ignored: with 20 wheels the corners repeat
            // every four, five wheels to a corner.
            WheelCollider& wheel = AddWheel(cart, Vector3f((i & 1) ? 0.5f : -0.5f, 0.0f, (i & 2) ? 1.0f : -1.0f));
            if (wheels != nullptr)
                wheels->push_back(&wheel);
        }
        // The cart is activated only after its wheels hang under it. A wheel added after this
        // point joins a body that is already live.
        ActivateObject(cart);
        return body;
    }

    WheelCollider& AddWheel(GameObject& parent, const Vector3f& position)
    {
        GameObject& child = MakeGameObject("Wheel");
        WheelCollider& wheel = AddTo<WheelCollider>(child);
        child.GetTransform().SetLocalPosition(position);
        // Attached before activation, so that the wheel finds a Rigidbody above it when it becomes
        // active. A wheel activated on its own logs kNoBody and gets no slot.
        Attach(child, parent);
        ActivateObject(child);
        return wheel;
    }

    PhysicsManager& Manager() { return *m_ColliderManager; }
};
} // namespace

TEST_F(WheelColliderTest, FourWheelsMakeOneVehicleWithRestGeometryAndEqualSprungMasses)
{
    std::vector<WheelCollider*> wheels;
    Rigidbody& body = MakeCart(4, 100.0f, &wheels);
    PxVehicleNoDrive* vehicle = body.GetVehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->getNbWheels(), 4u);
    EXPECT_EQ(Manager().GetVehicleCount(), 1u);
    EXPECT_EQ(body.GetVehicleIndex(), 0);
    // Each rebuild registered the larger vehicle and dropped the smaller: the step renumbers.
    Manager().UpdateVehicles(0.02f);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const WheelCollider& wheel = *wheels[i];
        // Slots follow the order in which the wheels were added, so wheels[i] and vehicle slot i
        // can be compared directly below.
        EXPECT_EQ(wheel.GetStoredWheelIndex(), int(i));
        EXPECT_EQ(vehicle->mWheelsDynData.getUserData(i), &wheel);
        const PxVehicleSuspensionData& suspension = vehicle->mWheelsSimData.getSuspensionData(i);
        // The default suspension distance of 0.3 is split evenly here: 0.15 of compression plus
        // 0.15 of droop.
        EXPECT_NEAR(suspension.mMaxCompression, 0.15f, 1e-6f);
        EXPECT_NEAR(suspension.mMaxDroop, 0.15f, 1e-6f);
        // The wheels lie symmetrically about the body, so each carries a quarter of the mass: 100
        // / 4 = 25.
        EXPECT_NEAR(suspension.mSprungMass, 25.0f, 1e-3f);
        // The rest centre 0.15 below the wheel's centre along -Y.
        const PxVec3 centre = vehicle->mWheelsSimData.getWheelCentreOffset(i);
        // The vehicle stores its offsets relative to the centre of mass, while the wheel's local
        // position is relative to the cart's origin, hence the subtraction.
        const Vector3f expected = wheel.GetTransform().GetLocalPosition() - body.GetCenterOfMass();
        EXPECT_NEAR(centre.x, expected.x, 1e-5f);
        EXPECT_NEAR(centre.y, expected.y - 0.15f, 1e-5f);
        EXPECT_NEAR(centre.z, expected.z, 1e-5f);
        // Force point = centre + dir x (r - f) with r 0.5, f 1e-5.
        EXPECT_NEAR(vehicle->mWheelsSimData.getSuspForceAppPointOffset(i).y, centre.y - (0.5f - 1e-5f), 1e-5f);
        // Compares addresses, not values: the tire shader must read the wheel's own stored curve
        // and not a copy.
        EXPECT_EQ(vehicle->mWheelsDynData.getTireForceShaderData(i), &wheel.GetForwardFriction());
        // The upper 16 bits of word2 hold the vehicle index plus one, so index 0 is written as 1
        // and 0 stays free to mean "no vehicle".
        EXPECT_EQ(vehicle->mWheelsSimData.getSceneQueryFilterData(i).word2 >> 16, 1u);
    }
    EXPECT_EQ(vehicle->mWheelsDynData.getTireForceShaderFunction(), &ComputeWheelTireForce);

    // The body's mass change reaches the sprung masses.
    body.SetMass(200.0f);
    // Read through the pointer taken before SetMass, so the new mass has to reach the existing
    // vehicle in place. 200 / 4 = 50.
    EXPECT_NEAR(vehicle->mWheelsSimData.getSuspensionData(2).mSprungMass, 50.0f, 1e-3f);
}

TEST_F(WheelColliderTest, DisabledSlotIsReusedAndTheLastWheelClearsTheVehicle)
{
    std::vector<WheelCollider*> wheels;
    Rigidbody& body = MakeCart(4, 100.0f, &wheels);
    PxVehicleNoDrive* vehicle = body.GetVehicle();
    // Disabling one wheel of several keeps the vehicle at four slots. Slot 1 is only marked
    // disabled and loses its user data, and the wheel forgets its index.
    wheels[1]->SetEnabled(false);
    EXPECT_TRUE(vehicle->mWheelsSimData.getIsWheelDisabled(1));
    EXPECT_EQ(vehicle->mWheelsDynData.getUserData(1), nullptr);
    EXPECT_EQ(wheels[1]->GetStoredWheelIndex(), -1);

    // The cart is active and slot 1 is free, so the new wheel takes that slot instead of forcing a
    // fifth one and a new vehicle.
    WheelCollider& extra = AddWheel(*body.GetGameObjectPtr(), Vector3f(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(body.GetVehicle(), vehicle); // no rebuild
    EXPECT_EQ(extra.GetStoredWheelIndex(), 1);
    EXPECT_FALSE(vehicle->mWheelsSimData.getIsWheelDisabled(1));

    // wheels[1] is already disabled and its former slot now belongs to extra, so the repeated call
    // must leave that slot alone. Once the last enabled wheel goes, the body drops the vehicle,
    // its query results and its index, and `vehicle` must no longer be used.
    for (WheelCollider* wheel : {wheels[0], wheels[1], wheels[2], wheels[3], &extra})
        wheel->SetEnabled(false);
    EXPECT_EQ(body.GetVehicle(), nullptr);
    EXPECT_EQ(body.GetWheelQueryResults(), nullptr);
    EXPECT_EQ(body.GetVehicleIndex(), -1);
    EXPECT_EQ(Manager().GetVehicleCount(), 0u);
}

TEST_F(WheelColliderTest, RemovingTheFirstVehicleMovesTheOtherAndTheStepRenumbersIt)
{
    Rigidbody& first = MakeCart(2);
    std::vector<WheelCollider*> wheels;
    Rigidbody& second = MakeCart(2, 100.0f, &wheels);
    // A shape on the second cart's body shows that the vehicle number is written to the body's
    // ordinary colliders as well as to its wheels.
    BoxCollider& box = AddTo<BoxCollider>(*second.GetGameObjectPtr());
    box.CreateShapeIfNeeded();
    ASSERT_EQ(second.GetVehicleIndex(), 1);
    // The step writes index + 1 into the filter data, so the box of the vehicle at index 1 carries
    // 2.
    Manager().UpdateVehicles(0.02f);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetShape()->getQueryFilterData().word2 >> 16, 2u);

    // Removing index 0 moves the remaining vehicle into the gap at once, so its index changes from
    // 1 to 0 here. The number in the filter data is checked only after the next UpdateVehicles,
    // which rewrites it.
    first.GetGameObjectPtr()->Deactivate(0);
    EXPECT_EQ(first.GetVehicle(), nullptr);
    EXPECT_EQ(second.GetVehicleIndex(), 0);
    EXPECT_EQ(Manager().GetVehicleAt(0), second.GetVehicle());
    Manager().UpdateVehicles(0.02f);
    EXPECT_EQ(box.GetShape()->getQueryFilterData().word2 >> 16, 1u);
    // The wheels' query number must change together with the box's. If the two differed, the
    // suspension rays would take the cart's own box for ground.
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(second.GetVehicle()->mWheelsSimData.getSceneQueryFilterData(i).word2 >> 16, 1u);
}

TEST_F(WheelColliderTest, TwentyFirstWheelLogsAndMissingBodyLogs)
{
    std::vector<WheelCollider*> wheels;
    // Fills slots 0 to 19, the most one actor may have.
    Rigidbody& body = MakeCart(20, 100.0f, &wheels);
    PxVehicleNoDrive* vehicle = body.GetVehicle();
    // The wheel over the limit is refused as a whole: one log, no index, no actor data, and the
    // existing vehicle keeps its address and its last wheel.
    WheelCollider& extra = AddWheel(*body.GetGameObjectPtr(), Vector3f(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(CountLogged(kTooMany), 1);
    EXPECT_EQ(extra.GetStoredWheelIndex(), -1);
    EXPECT_EQ(extra.GetActorData(), nullptr);
    EXPECT_EQ(body.GetVehicle(), vehicle);
    EXPECT_EQ(wheels[19]->GetStoredWheelIndex(), 19);

    // No parent and no Rigidbody, so activation logs the other message and the wheel stays without
    // a slot.
    GameObject& loose = MakeGameObject("Loose");
    WheelCollider& lone = AddTo<WheelCollider>(loose);
    ActivateObject(loose);
    EXPECT_EQ(CountLogged(kNoBody), 1);
    EXPECT_EQ(lone.GetStoredWheelIndex(), -1);
}

TEST_F(WheelColliderTest, ManyWheelsGrowTheSuspensionBatch)
{
    // Seven carts of 20 wheels need 140 suspension rays, more than the batch's 128.
    for (int i = 0; i < 7; ++i)
        MakeCart(20);
    // Adding wheels does not resize the batch. It grows in the next UpdateVehicles, to the wheel
    // count plus 32 spare: 140 + 32 = 172.
    EXPECT_EQ(Manager().GetSuspensionBatchCapacity(), 128u);
    Manager().UpdateVehicles(0.02f);
    EXPECT_EQ(Manager().GetSuspensionBatchCapacity(), 140u + 32u);
}

// The scene comes with a tire-friction table of one tire type on one surface type, which the
// vehicle update reads; releasing the scene releases it, a new scene makes a new one.
TEST_F(WheelColliderTest, TheSceneMakesAndReleasesItsTireFrictionTable)
{
    const PxVehicleDrivableSurfaceToTireFrictionPairs* table = Manager().GetTireFrictionPairs();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getNbTireTypes(), 1u);
    EXPECT_EQ(table->getNbSurfaceTypes(), 1u);
    EXPECT_EQ(table->getTypePairFriction(0, 0), 1.0f);

    // Counted while this scene's table exists, so a release must give live - 1 and a new scene
    // must bring it back to live. Comparing with a starting count keeps other tables from
    // mattering.
    const int live = PxVehicleDrivableSurfaceToTireFrictionPairs::liveCount();
    ReleasePhysicsScenes();
    EXPECT_EQ(Manager().GetTireFrictionPairs(), nullptr);
    EXPECT_EQ(PxVehicleDrivableSurfaceToTireFrictionPairs::liveCount(), live - 1);
    Manager().UpdateVehicles(0.02f); // no vehicles, no table: nothing happens
    CreatePhysicsScene(false);
    EXPECT_NE(Manager().GetTireFrictionPairs(), nullptr);
    EXPECT_EQ(PxVehicleDrivableSurfaceToTireFrictionPairs::liveCount(), live);
}

TEST_F(WheelColliderTest, ScaleYScalesSizesAndTargetPositionIsClamped)
{
    struct Case
    {
        Vector3f scale;
        float factor;
    };
    // Only y counts. A scale of (1, 2, 1) doubles the radius from 0.5 to 1.0 and the suspension
    // distance from 0.3 to 0.6, while (3, 1, 5) changes nothing.
    const Case cases[] = {{{1.0f, 2.0f, 1.0f}, 2.0f}, {{3.0f, 1.0f, 5.0f}, 1.0f}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeGameObject("Scaled");
        WheelCollider& wheel = AddTo<WheelCollider>(gameObject);
        wheel.SetForceAppPointDistance(0.1f);
        gameObject.GetTransform().SetLocalScale(c.scale);
        EXPECT_NEAR(wheel.GetScaledRadius(), 0.5f * c.factor, 1e-6f);
        EXPECT_NEAR(wheel.GetScaledSuspensionDistance(), 0.3f * c.factor, 1e-6f);
        EXPECT_NEAR(wheel.GetScaledForceAppPointDistance(), 0.1f * c.factor, 1e-6f);
    }

    GameObject& gameObject = MakeGameObject("Loaded");
    WheelCollider& wheel = AddTo<WheelCollider>(gameObject);
    // Each row is a loaded value and the value expected after the check: above 1 becomes 1, below
    // 0 becomes 0, NaN becomes 0 and a value in range is kept exactly.
    const float loaded[][2] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {NAN, 0.0f}, {0.25f, 0.25f}};
    for (const auto& row : loaded)
    {
        JointSpring spring = wheel.GetSuspensionSpring();
        spring.targetPosition = row[0];
        wheel.SetSuspensionSpring(spring);
        wheel.CheckConsistency();
        // Exact equality also catches a NaN that slips through, since NaN compares unequal to
        // everything.
        EXPECT_EQ(wheel.GetSuspensionSpring().targetPosition, row[1]) << row[0];
    }
}

// Calls the filter directly with hand-made filter words, so it needs no scene, body or collider.
TEST(SuspensionQueryFilterTest, SkipsOwnShapesIgnoredLayersAndDisabledCollisions)
{
    PxHitFlags flags = 0;
    struct Case
    {
        const char* name;
        uint32_t queryWord2;
        uint32_t objectWord2;
        PxQueryHitType::Enum expected;
    };
    // The upper 16 bits of word2 are compared as vehicle numbers: 3 against 3 is the cart's own
    // shape and is skipped, 3 against 4 blocks. Two zeros are not a match, because 0 means no
    // vehicle. Bit 0x10 on the object turns the hit off whatever the numbers are.
    const Case cases[] = {
        {"own vehicle", 3u << 16, (3u << 16) | 2u, PxQueryHitType::eNONE},
        {"other vehicle", 3u << 16, (4u << 16) | 2u, PxQueryHitType::eBLOCK},
        {"static ground", 3u << 16, 1u, PxQueryHitType::eBLOCK},
        {"collisions disabled", 3u << 16, 0x10u | 1u, PxQueryHitType::eNONE},
        {"no vehicle numbers", 0u, 0u, PxQueryHitType::eBLOCK},
    };
    for (const Case& c : cases)
    {
        const PxFilterData query(0, 0, c.queryWord2, 0);
        const PxFilterData object(0, 0, c.objectWord2, 0);
        EXPECT_EQ(SuspensionQueryFilter(query, object, nullptr, 0, flags), c.expected) << c.name;
    }
}

TEST_F(WheelColliderTest, SuspensionFilterSkipsTriggersAndIgnoredLayers)
{
    GameObject& gameObject = MakeGameObject("Trigger");
    BoxCollider& box = AddTo<BoxCollider>(gameObject);
    ActivateObject(gameObject);
    PxHitFlags flags = 0;
    const PxFilterData query(0, 0, 1u << 16, 0);
    // word1 carries the collider's address. The filter asks the collider itself for its trigger
    // state, so the same filter data gives a different answer once SetIsTrigger has run.
    const PxFilterData object(0, reinterpret_cast<uintptr_t>(&box), 1u, 0);
    EXPECT_EQ(SuspensionQueryFilter(query, object, nullptr, 0, flags), PxQueryHitType::eBLOCK);
    box.SetIsTrigger(true);
    EXPECT_EQ(SuspensionQueryFilter(query, object, nullptr, 0, flags), PxQueryHitType::eNONE);

    auto& matrix = const_cast<dynamic_array<UInt32>&>(Manager().GetLayerCollisionMatrix());
    // Clears bit 5 in row 3 only, so the lookup has to use the query's layer as the row and the
    // object's layer as the bit. word0 holds the layer in both.
    matrix[3] &= ~(1u << 5);
    const PxFilterData layerQuery(3, 0, 1u << 16, 0);
    // word1 is 0 here, so there is no collider to ask and the layers alone decide.
    const PxFilterData layerObject(5, 0, 1u, 0);
    EXPECT_EQ(SuspensionQueryFilter(layerQuery, layerObject, nullptr, 0, flags), PxQueryHitType::eNONE);
}

#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include <cstring>

namespace
{
// Runs whole physics steps with a cart on its own floor and keeps that floor, so that a test can
// take it out of the scene between runs.
class WheelSettleTest : public PhysicsStepFixture
{
protected:
    // A 100 kg cart (a 1 x 0.4 x 2 box) on four wheels of radius 0.3 at its corners, 1.5 above a
    // static floor whose top is at 0.5.
    Rigidbody& MakeCartOnFloor(const Vector3f& at)
    {
        GameObject& floor = MakeGameObject("Cart Floor");
        BoxCollider& floorBox = AddTo<BoxCollider>(floor);
        floorBox.SetSize(Vector3f(4.0f, 1.0f, 4.0f));
        // The floor follows the cart in x and z but stays at y 0; with a height of 1 its top is at
        // 0.5.
        floor.GetTransform().SetLocalPosition(Vector3f(at.x, 0.0f, at.z));
        ActivateObject(floor);

        GameObject& cart = MakeGameObject("Cart");
        Rigidbody& body = AddTo<Rigidbody>(cart);
        body.SetMass(100.0f);
        BoxCollider& box = AddTo<BoxCollider>(cart);
        // At rest the body's origin is at 0.95 and the box reaches 0.2 below it, to 0.75. That
        // leaves 0.25 above the floor, so the wheels alone carry the cart.
        box.SetSize(Vector3f(1.0f, 0.4f, 2.0f));
        cart.GetTransform().SetLocalPosition(at);
        for (int i = 0; i < 4; ++i)
        {
            GameObject& child = MakeGameObject("Wheel");
            WheelCollider& wheel = AddTo<WheelCollider>(child);
            wheel.SetRadius(0.3f);
            child.GetTransform().SetLocalPosition(Vector3f((i & 1) ? 0.5f : -0.5f, 0.0f, (i & 2) ? 1.0f : -1.0f));
            Attach(child, cart);
            ActivateObject(child);
        }
        ActivateObject(cart);
        m_Floor = &floor;
        return body;
    }

    GameObject* m_Floor = nullptr;
};
} // namespace

TEST_F(WheelSettleTest, CartSettlesOnItsFourWheelsAtTheirRestPoints)
{
    Rigidbody& body = MakeCartOnFloor(Vector3f(40.0f, 1.5f, 0.0f));
    ASSERT_NE(body.GetVehicle(), nullptr);
    // 100 steps of 0.02 s give the drop and the spring oscillation time to die out before the pose
    // is read.
    for (int step = 0; step < 100; ++step) // 2 s of fixed steps
        Manager().Simulate();
    const PxWheelQueryResult* results = body.GetWheelQueryResults();
    ASSERT_NE(results, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(results[i].isInAir) << i;
        // The wheel's centre in the body's frame, 0.15 below its m_Center (local y 0).
        EXPECT_NEAR(results[i].localPose.p.y, -0.15f, 0.01f) << i;
    }
    // Floor top 0.5, wheel radius 0.3 and the wheel centre's 0.15 below the body add up to 0.95.
    EXPECT_NEAR(body.GetPosition().y, 0.5f + 0.3f + 0.15f, 0.02f);
}

TEST_F(WheelSettleTest, TwoRunsEndInTheSamePoseBitForBit)
{
    PxTransform poses[2];
    for (PxTransform& pose : poses)
    {
        Rigidbody& body = MakeCartOnFloor(Vector3f(40.0f, 1.5f, 0.0f));
        body.SetVelocity(Vector3f(1.0f, 0.0f, 0.5f));
        for (int step = 0; step < 150; ++step)
            Manager().Simulate();
        // Copied out before the cart is deactivated below, while the actor is still in the scene.
        pose = body.GetActor()->getGlobalPose();
        // The next run starts in an empty scene.
        body.GetGameObjectPtr()->Deactivate(0);
        m_Floor->Deactivate(0);
        Manager().UpdateVehicles(0.02f);
    }
    // memcmp is stricter than comparing floats: even 0.0 and -0.0 count as different.
    EXPECT_EQ(std::memcmp(&poses[0], &poses[1], sizeof(PxTransform)), 0);
}
