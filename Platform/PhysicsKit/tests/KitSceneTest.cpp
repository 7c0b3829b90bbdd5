// The kit on its own: start-up objects, a resting box, trigger and contact reports, released
// shapes, refused calls while a step runs.
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include "Platform/PhysicsKit/PxMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class KitSceneTest : public ::testing::Test
{
protected:
    // The material limit and the armed failures are static, so they would carry over into the next
    // test. TearDown also runs when an ASSERT_ has ended the test early.
    void TearDown() override { PxTestDevice::reset(); }
};

// Works without KitTestContext, whose constructor would already hold the one foundation allowed at
// a time.
TEST_F(KitSceneTest, FoundationTakesOnlyItsVersionAndOneAtATime)
{
    KitTestAllocator allocator;
    KitTestErrors errors;
    EXPECT_EQ(PxCreateFoundation(0x03020000, allocator, errors), nullptr);
    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    // Refused because the first foundation is still alive, although the version is right.
    EXPECT_EQ(PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors), nullptr);
    foundation->release();
    // Covers the two refused creations as well: they must not leave memory behind.
    EXPECT_EQ(allocator.live.load(), 0);
}

TEST_F(KitSceneTest, EverythingGoesBackToTheAllocatorAligned)
{
    // Copied out of the block because the allocator being asked dies with kit. It starts at -1,
    // which can't pass for a clean count.
    int live = -1;
    {
        KitTestContext kit;
        ASSERT_NE(kit.physics, nullptr);
        PxScene* scene = kit.CreateScene();
        ASSERT_NE(scene, nullptr);
        kit.AddStaticBox(*scene, PxVec3(0, 0, 0), PxVec3(5, 0.5f, 5));
        kit.AddDynamicBox(*scene, PxVec3(0, 2, 0), PxVec3(0.5f, 0.5f, 0.5f));
        for (int i = 0; i < 10; ++i)
            kit.Step(*scene);
        EXPECT_GT(kit.allocator.live.load(), 0);
        EXPECT_FALSE(kit.allocator.misaligned.load());
        // Released by hand so that the count can be read while the allocator still exists. Physics
        // goes before the foundation it was made on. Scene, actors and shapes are not released one
        // by one: the count of 0 shows that physics takes them along.
        kit.physics->release();
        // Set to null so that the destructor of KitTestContext doesn't release it a second time;
        // the same goes for the foundation below.
        kit.physics = nullptr;
        kit.foundation->release();
        kit.foundation = nullptr;
        live = kit.allocator.live.load();
    }
    EXPECT_EQ(live, 0);
}

TEST_F(KitSceneTest, MaterialsStopAtTheLimitAndKeepCreationOrder)
{
    KitTestContext kit;
    // The kit's own material counts towards the limit, so there is room for two more and the third
    // creation gets null.
    PxTestDevice::setMaterialLimit(3);
    PxMaterial* second = kit.physics->createMaterial(0.1f, 0.2f, 0.3f);
    PxMaterial* third = kit.physics->createMaterial(1, 1, 1);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(kit.physics->createMaterial(1, 1, 1), nullptr);
    PxMaterial* first = nullptr;
    // Room for one entry from index 0, so this fetches the oldest material, the one KitTestContext
    // made.
    ASSERT_EQ(kit.physics->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first, kit.material);
    // Releasing frees a place: the limit is on living materials, not on creations. Kit material,
    // third and the new one make 3 again.
    second->release();
    EXPECT_NE(kit.physics->createMaterial(1, 1, 1), nullptr);
    EXPECT_EQ(kit.physics->getNbMaterials(), 3u);
}

TEST_F(KitSceneTest, TestDeviceFailsTheNextCreationOnce)
{
    KitTestContext kit;
    // Arms one failure for one kind of call. The first call uses it up, so the same call right
    // after it succeeds.
    PxTestDevice::failNext(PxTestDevice::eEXTENSIONS);
    EXPECT_FALSE(PxInitExtensions(*kit.physics));
    EXPECT_TRUE(PxInitExtensions(*kit.physics));
    // Pairs with the one PxInitExtensions that succeeded.
    PxCloseExtensions();
    PxTestDevice::failNext(PxTestDevice::eMATERIAL);
    EXPECT_EQ(kit.physics->createMaterial(1, 1, 1), nullptr);
    EXPECT_NE(kit.physics->createMaterial(1, 1, 1), nullptr);
}

TEST_F(KitSceneTest, DroppedBoxRestsOnTheStaticBox)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    kit.AddStaticBox(*scene, PxVec3(0, 0, 0), PxVec3(5, 0.5f, 5));
    // Its bottom face 2 m above the top face.
    PxRigidDynamic* box = kit.AddDynamicBox(*scene, PxVec3(0, 3.0f, 0), PxVec3(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 100; ++i)
        kit.Step(*scene);
    // Centre 1 m above the top face (0.5): the box's half height above it.
    EXPECT_NEAR(box->getGlobalPose().p.y - 0.5f, 0.5f, 0.02f);
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_STATIC), 1u);
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 1u);
    ASSERT_FALSE(kit.events.reports.empty());
    // The first report has to be the touch being found, before any other event of the pair.
    EXPECT_EQ(kit.events.reports.front().status, uint32_t(PxPairFlag::eNOTIFY_TOUCH_FOUND));
    // The landing pushes the box up: its points carry impulses along their normals.
    EXPECT_GT(kit.events.reports.front().points, 0u);
    // The sum that KitTestEvents::onContact builds over the points. Only its being non-zero is
    // checked, not its size or sign.
    EXPECT_GT(std::fabs(kit.events.reports.front().normalImpulse), 0.0f);
}

// A pose set without autowake moves a sleeping body and leaves it asleep; with autowake it wakes.
TEST_F(KitSceneTest, PoseWithoutAutowakeLeavesASleepingBodyAsleep)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidDynamic* box = kit.AddDynamicBox(*scene, PxVec3(0, 3.0f, 0), PxVec3(0.5f, 0.5f, 0.5f));
    box->putToSleep();
    // The second argument is autowake. The pose has to change at once although the body stays
    // asleep.
    box->setGlobalPose(PxTransform(PxVec3(1.0f, 3.0f, 0)), false);
    EXPECT_TRUE(box->isSleeping());
    EXPECT_EQ(box->getGlobalPose().p, PxVec3(1.0f, 3.0f, 0));
    kit.Step(*scene);
    EXPECT_TRUE(box->isSleeping());
    // Exact, because a sleeping body isn't integrated: had the step woken it, gravity would have
    // lowered y below 3.
    EXPECT_EQ(box->getGlobalPose().p, PxVec3(1.0f, 3.0f, 0));
    box->setGlobalPose(PxTransform(PxVec3(2.0f, 3.0f, 0)), true);
    EXPECT_FALSE(box->isSleeping());
}

// One case: the frictions of both surfaces, the mode set on the box and whether the box is still
// sliding at the end.
struct SlideRow
{
    const char* name;
    float floorFriction;
    float boxFriction;
    PxCombineMode::Enum boxMode;
    bool keepsSliding;
};

class KitMaterialCombineTest : public ::testing::TestWithParam<SlideRow>
{
};

// Of two surfaces the higher combine mode decides how their frictions meet.
TEST_P(KitMaterialCombineTest, SlidingBoxFollowsTheWinningMode)
{
    const SlideRow& row = GetParam();
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxMaterial* floorMaterial = kit.physics->createMaterial(row.floorFriction, row.floorFriction, 0.0f);
    PxMaterial* boxMaterial = kit.physics->createMaterial(row.boxFriction, row.boxFriction, 0.0f);
    // Only the box's mode is set; the floor keeps its default. With frictions 1 and 0, minimum and
    // multiply give 0, average gives 0.5 and maximum gives 1.
    boxMaterial->setFrictionCombineMode(row.boxMode);
    // Half a metre down, so the top face is at y = 0 and the box, centred at 0.5, starts in
    // contact without a drop.
    PxRigidStatic* floor = kit.physics->createRigidStatic(PxTransform(PxVec3(0, -0.5f, 0)));
    floor->createShape(PxGeometryHolder::Box(PxVec3(50, 0.5f, 50)), *floorMaterial);
    scene->addActor(*floor);
    PxRigidDynamic* box = kit.physics->createRigidDynamic(PxTransform(PxVec3(0, 0.5f, 0)));
    box->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.5f, 0.5f)), *boxMaterial);
    PxRigidBodyExt::setMassAndUpdateInertia(*box, 1.0f);
    scene->addActor(*box);
    box->setLinearVelocity(PxVec3(3, 0, 0));
    for (int i = 0; i < 50; ++i)
        kit.Step(*scene);
    // Without friction the speed stays near 3. With 0.5 it drops by about 0.5 * 9.81 = 4.9 m/s per
    // second, passing 2.5 after roughly 0.1 s. The bound separates the two outcomes and doesn't
    // measure the friction.
    EXPECT_EQ(box->getLinearVelocity().x > 2.5f, row.keepsSliding) << box->getLinearVelocity().x;
}

// The row's name becomes the end of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, KitMaterialCombineTest,
                         ::testing::Values(SlideRow{"MinOfNoneAndFull", 1.0f, 0.0f, PxCombineMode::eMIN, true},
                                           SlideRow{"MaxOfNoneAndFull", 0.0f, 1.0f, PxCombineMode::eMAX, false},
                                           SlideRow{"MultiplyByNone", 1.0f, 0.0f, PxCombineMode::eMULTIPLY, true},
                                           SlideRow{"AverageOfNoneAndFull", 0.0f, 1.0f, PxCombineMode::eAVERAGE, false}),
                         [](const ::testing::TestParamInfo<SlideRow>& info) { return std::string(info.param.name); });

TEST_F(KitSceneTest, KinematicTriggerThroughStaticBoxFindsThenLoses)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidStatic* wall = kit.AddStaticBox(*scene, PxVec3(0, 0, 0), PxVec3(0.5f, 0.5f, 0.5f));
    PxRigidDynamic* sweeper = kit.physics->createRigidDynamic(PxTransform(PxVec3(-3, 0, 0)));
    sweeper->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    PxShape* trigger = sweeper->createShape(PxGeometryHolder::Sphere(0.25f), *kit.material);
    // setFlags replaces the whole set, so the sphere is a trigger and nothing else: it passes
    // through the wall and only reports.
    trigger->setFlags(PxShapeFlag::eTRIGGER_SHAPE);
    scene->addActor(*sweeper);
    for (int i = 1; i <= 60; ++i)
    {
        // A target holds for one step, so it is set anew before each. Steps of 0.1 go from -2.9 to
        // 3. Sphere and wall overlap while |x| is below 0.5 + 0.25 = 0.75, a stretch of 1.5 that
        // such steps can't jump over.
        sweeper->setKinematicTarget(PxTransform(PxVec3(-3.0f + 0.1f * float(i), 0, 0)));
        kit.Step(*scene);
    }
    PxShape* wallShape = nullptr;
    wall->getShapes(&wallShape, 1);
    // One found and one lost: the steps in between, with the overlap lasting, add no report.
    ASSERT_EQ(kit.events.reports.size(), 2u);
    EXPECT_TRUE(kit.events.reports[0].trigger);
    // For a trigger report serial0 is the trigger and serial1 the other shape, as
    // KitTestEvents::onTrigger stores them.
    EXPECT_EQ(kit.events.reports[0].serial0, trigger->getSerial());
    EXPECT_EQ(kit.events.reports[0].serial1, wallShape->getSerial());
    EXPECT_EQ(kit.events.reports[0].status, uint32_t(PxPairFlag::eNOTIFY_TOUCH_FOUND));
    EXPECT_EQ(kit.events.reports[1].status, uint32_t(PxPairFlag::eNOTIFY_TOUCH_LOST));
    EXPECT_NEAR(sweeper->getGlobalPose().p.x, 3.0f, 1e-4f);
}

TEST_F(KitSceneTest, ScaledConvexMeshRestsOnATriangleMeshFloor)
{
    KitTestContext kit;
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *kit.foundation, PxCookingParams(PxTolerancesScale()));
    ASSERT_NE(cooking, nullptr);
    const PxVec3 corners[] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                              {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f}};
    PxConvexMeshDesc convexDesc;
    convexDesc.points = corners;
    convexDesc.pointCount = 8;
    PxConvexMesh* hull = cooking->createConvexMesh(convexDesc);
    const PxVec3 floorPoints[] = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};
    // Wound to face +y, towards the falling body; the mesh is one-sided.
    const uint32_t floorTriangles[] = {0, 2, 1, 1, 2, 3};
    PxTriangleMeshDesc floorDesc;
    floorDesc.points = floorPoints;
    floorDesc.pointCount = 4;
    floorDesc.triangles = floorTriangles;
    floorDesc.triangleCount = 2;
    PxTriangleMesh* floorMesh = cooking->createTriangleMesh(floorDesc);
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(floorMesh, nullptr);
    // With four points the valid indices are 0 to 3, so 9 has to be refused. The descriptor still
    // points at the good points, which leaves the index as the one thing wrong.
    const uint32_t badTriangles[] = {0, 1, 9};
    floorDesc.triangles = badTriangles;
    floorDesc.triangleCount = 1;
    EXPECT_EQ(cooking->createTriangleMesh(floorDesc), nullptr);

    PxScene* scene = kit.CreateScene();
    PxRigidStatic* floor = kit.physics->createRigidStatic(PxTransform());
    floor->createShape(PxGeometryHolder::TriangleMesh(*floorMesh), *kit.material);
    scene->addActor(*floor);
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(PxVec3(0, 2, 0)));
    PxMeshScale scale;
    // Scales the hull's half height from 0.5 to 1; the cooked mesh itself is unchanged and the
    // scale belongs to the shape's geometry.
    scale.scale = PxVec3(1, 2, 1);
    PxShape* shape = body->createShape(PxGeometryHolder::Convex(*hull, scale), *kit.material);
    ASSERT_NE(shape, nullptr);
    // A triangle mesh can't be the simulated shape of a non-kinematic dynamic body, so the call
    // returns null and the body keeps just its hull.
    EXPECT_EQ(body->createShape(PxGeometryHolder::TriangleMesh(*floorMesh), *kit.material), nullptr);
    PxRigidBodyExt::setMassAndUpdateInertia(*body, 1.0f);
    scene->addActor(*body);
    // The shapes hold the meshes after the caller lets go.
    hull->release();
    floorMesh->release();
    // The reference left is the shape's. The pointer may still be used here only because that
    // shape is alive.
    EXPECT_EQ(hull->getReferenceCount(), 1u);
    for (int i = 0; i < 100; ++i)
        kit.Step(*scene);
    // Twice as tall: the centre rests 1 m above the floor.
    EXPECT_NEAR(body->getGlobalPose().p.y, 1.0f, 0.03f);
    PxConvexMeshGeometry geometry;
    // The getter answers true only for the matching geometry type, so geometry is read after the
    // check.
    ASSERT_TRUE(shape->getConvexMeshGeometry(geometry));
    EXPECT_EQ(geometry.scale.scale, PxVec3(1, 2, 1));
    cooking->release();
}

TEST_F(KitSceneTest, StaticBoxesNeverMeet)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    kit.AddStaticBox(*scene, PxVec3(0, 0, 0), PxVec3(1, 1, 1));
    // The boxes overlap from x = -0.5 to 1, and the second is a trigger. Even so a pair of statics
    // gives no report.
    kit.AddStaticBox(*scene, PxVec3(0.5f, 0, 0), PxVec3(1, 1, 1), true);
    for (int i = 0; i < 5; ++i)
        kit.Step(*scene);
    EXPECT_TRUE(kit.events.reports.empty());
}

TEST_F(KitSceneTest, ReleasedTouchingShapeReportsLostWithDeletedFlag)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidStatic* trigger = kit.AddStaticBox(*scene, PxVec3(0, 0, 0), PxVec3(2, 2, 2), true);
    PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(0, 0, 0), PxVec3(0.5f, 0.5f, 0.5f));
    // Keeps the body at the centre of the trigger, so that the loss below comes from the release
    // and not from movement.
    body->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    kit.Step(*scene);
    ASSERT_EQ(kit.events.reports.size(), 1u);
    PxShape* triggerShape = nullptr;
    trigger->getShapes(&triggerShape, 1);
    PxShape* bodyShape = nullptr;
    body->getShapes(&bodyShape, 1);
    bodyShape->release();
    kit.Step(*scene);
    ASSERT_EQ(kit.events.reports.size(), 2u);
    EXPECT_EQ(kit.events.reports[1].status, uint32_t(PxPairFlag::eNOTIFY_TOUCH_LOST));
    // The body's shape is the other one of the pair, hence this flag. KitTestEvents::onTrigger
    // then leaves serial1 at 0, so just serial0 is compared.
    EXPECT_EQ(kit.events.reports[1].flags, uint32_t(PxTriggerPairFlag::eDELETED_SHAPE_OTHER));
    EXPECT_EQ(kit.events.reports[1].serial0, triggerShape->getSerial());
}

TEST_F(KitSceneTest, CallsWhileSimulatingAnswerInvalidOperation)
{
    // One worker, so the step's tasks run beside the test thread. Without workers they would run
    // inside simulate itself.
    KitTestContext kit(1);
    PxScene* scene = kit.CreateScene();
    PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(0, 2, 0), PxVec3(0.5f, 0.5f, 0.5f));
    scene->simulate(0.02f);
    scene->setGravity(PxVec3(0, 0, 0));
    body->setLinearVelocity(PxVec3(5, 0, 0));
    // A refused getter answers a neutral value: 0, although the scene holds one body.
    EXPECT_EQ(scene->getNbActors(PxActorTypeSelectionFlag::eRIGID_DYNAMIC), 0u);
    // Still the pose from before the step; results show after fetchResults.
    EXPECT_EQ(body->getGlobalPose().p.y, 2.0f);
    ASSERT_TRUE(scene->fetchResults(true));
    // Refused setters are dropped, not put off until the step ends: gravity and velocity are
    // unchanged.
    EXPECT_EQ(scene->getGravity(), PxVec3(0, -9.81f, 0));
    EXPECT_EQ(body->getLinearVelocity().x, 0.0f);
    size_t invalid = 0;
    for (const KitTestErrors::Entry& e : kit.errors.entries)
        invalid += e.code == PxErrorCode::eINVALID_OPERATION ? 1 : 0;
    // One entry for each of the four calls made between simulate and fetchResults.
    EXPECT_EQ(invalid, 4u);
}

TEST_F(KitSceneTest, GettersAnswerWhatWasSet)
{
    KitTestContext kit;
    // Never added to a scene, so the values must hold on the body alone, and the test releases it
    // itself.
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform());
    PxShape* shape = body->createShape(PxGeometryHolder::Capsule(0.5f, 1.0f), *kit.material, PxTransform(PxVec3(1, 0, 0)));
    body->setMass(3.0f);
    // The 0 has to come back as 0, not replaced by some default.
    body->setMassSpaceInertiaTensor(PxVec3(0, 1, 2));
    body->setLinearDamping(0.25f);
    body->setSolverIterationCounts(9, 2);
    body->setSleepThreshold(0.02f);
    shape->setSimulationFilterData(PxFilterData(1, uintptr_t(&kit), 3, 4));
    shape->setContactOffset(0.05f);
    EXPECT_EQ(body->getMass(), 3.0f);
    EXPECT_EQ(body->getMassSpaceInertiaTensor(), PxVec3(0, 1, 2));
    EXPECT_EQ(body->getLinearDamping(), 0.25f);
    uint32_t position = 0, velocity = 0;
    body->getSolverIterationCounts(position, velocity);
    EXPECT_EQ(position, 9u);
    EXPECT_EQ(velocity, 2u);
    EXPECT_EQ(body->getSleepThreshold(), 0.02f);
    EXPECT_EQ(shape->getSimulationFilterData(), PxFilterData(1, uintptr_t(&kit), 3, 4));
    EXPECT_EQ(shape->getContactOffset(), 0.05f);
    PxCapsuleGeometry capsule;
    ASSERT_TRUE(shape->getCapsuleGeometry(capsule));
    EXPECT_EQ(capsule.halfHeight, 1.0f);
    // X axis: the capsule reaches 1 + 0.5 along x from its offset.
    const PxBounds3 bounds = shape->getWorldBounds();
    // The shape's offset of 1 plus 1.5 of reach gives 2.5, with the body at the origin.
    EXPECT_NEAR(bounds.maximum.x, 2.5f, 0.05f);
    body->release();
}
} // namespace
