// The kit's joints on Bullet: each kind holds, limits or frees what it should, frames are in
// actor frames (not mass frames), breaks are reported once in creation order, and freed actors
// leave their joints inert.

#include "Platform/PhysicsKit/PxJoint.h"
#include "Platform/PhysicsKit/tests/KitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float KitJointTestLength(const PxVec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

struct HoldRow
{
    const char* name;
    // Builds a joint that ties the body to the world at the body's own origin.
    PxJoint* (*make)(PxPhysics& physics, PxRigidDynamic& body);
    bool keepsHeight;
};

PxJoint* MakeFixedHold(PxPhysics& physics, PxRigidDynamic& body)
{
    return PxFixedJointCreate(physics, &body, PxTransform(), nullptr, body.getGlobalPose());
}

PxJoint* MakeLockedD6(PxPhysics& physics, PxRigidDynamic& body)
{
    return PxD6JointCreate(physics, &body, PxTransform(), nullptr, body.getGlobalPose());
}

PxJoint* MakeFreeD6(PxPhysics& physics, PxRigidDynamic& body)
{
    PxD6Joint* joint = PxD6JointCreate(physics, &body, PxTransform(), nullptr, body.getGlobalPose());
    joint->setMotion(PxD6Axis::eY, PxD6Motion::eFREE);
    return joint;
}

PxJoint* MakeRevoluteAtCentre(PxPhysics& physics, PxRigidDynamic& body)
{
    return PxRevoluteJointCreate(physics, &body, PxTransform(), nullptr, body.getGlobalPose());
}

class KitJointHoldTest : public ::testing::TestWithParam<HoldRow>
{
};

TEST_P(KitJointHoldTest, HoldsOrFreesTheBodyUnderGravity)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(0, 5, 0), PxVec3(0.5f, 0.5f, 0.5f));
    PxJoint* joint = GetParam().make(*kit.physics, *body);
    ASSERT_NE(joint, nullptr);
    for (int i = 0; i < 50; ++i)
        kit.Step(*scene);
    if (GetParam().keepsHeight)
        EXPECT_NEAR(body->getGlobalPose().p.y, 5.0f, 0.02f);
    else
        EXPECT_LT(body->getGlobalPose().p.y, 4.0f);
    joint->release();
    scene->release();
}

const HoldRow kHoldRows[] = {
    {"Fixed", &MakeFixedHold, true},
    {"D6AllLocked", &MakeLockedD6, true},
    {"D6LinearYFree", &MakeFreeD6, false},
    {"RevoluteThroughTheCentre", &MakeRevoluteAtCentre, true},
};
INSTANTIATE_TEST_SUITE_P(Kinds, KitJointHoldTest, ::testing::ValuesIn(kHoldRows),
                         [](const auto& info) { return std::string(info.param.name); });

// A hinge about Z with its pivot 1 above the body swings through the vertical and keeps its radius.
TEST(KitJointTest, RevolutePendulumSwingsAboutItsPivot)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    const float angle = 30.0f / 180.0f * 3.14159265f;
    PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(std::sin(angle), 5.0f - std::cos(angle), 0),
                                             PxVec3(0.1f, 0.1f, 0.1f));
    // The hinge axis X of the frames turned onto world Z.
    const PxQuat xToZ(0.0f, -std::sin(3.14159265f / 4.0f), 0.0f, std::cos(3.14159265f / 4.0f));
    const PxVec3 pivotInBody(-std::sin(angle), std::cos(angle), 0);
    PxRevoluteJoint* hinge = PxRevoluteJointCreate(*kit.physics, body, PxTransform(pivotInBody, xToZ),
                                                   nullptr, PxTransform(PxVec3(0, 5, 0), xToZ));
    ASSERT_NE(hinge, nullptr);
    bool crossed = false;
    for (int i = 0; i < 100; ++i)
    {
        kit.Step(*scene);
        const PxVec3 p = body->getGlobalPose().p;
        EXPECT_NEAR(KitJointTestLength(p - PxVec3(0, 5, 0)), 1.0f, 0.02f) << "step " << i;
        EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        crossed = crossed || p.x < 0.0f;
    }
    EXPECT_TRUE(crossed);
    hinge->release();
    scene->release();
}

// Frames are in actor frames: a body whose centre of mass is shifted hangs from its origin.
TEST(KitJointTest, FramesAreInActorFramesNotMassFrames)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(0, 5, 0), PxVec3(0.5f, 0.5f, 0.5f));
    body->setCMassLocalPose(PxTransform(PxVec3(0.0f, -0.4f, 0.0f)));
    PxFixedJoint* joint =
        PxFixedJointCreate(*kit.physics, body, PxTransform(), nullptr, PxTransform(PxVec3(0, 5, 0)));
    for (int i = 0; i < 50; ++i)
        kit.Step(*scene);
    EXPECT_NEAR(body->getGlobalPose().p.y, 5.0f, 0.02f);
    EXPECT_NEAR(body->getGlobalPose().p.x, 0.0f, 0.02f);
    joint->release();
    scene->release();
}

// The distance joint keeps the anchors within the maximum; without the max flag the body falls.
TEST(KitJointTest, DistanceJointStopsAtItsMaximum)
{
    for (const bool useMax : {true, false})
    {
        KitTestContext kit;
        PxScene* scene = kit.CreateScene();
        PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(0, 5, 0), PxVec3(0.1f, 0.1f, 0.1f));
        PxDistanceJoint* joint =
            PxDistanceJointCreate(*kit.physics, body, PxTransform(), nullptr, PxTransform(PxVec3(0, 5, 0)));
        joint->setMaxDistance(1.0f);
        joint->setMinDistance(0.5f);
        joint->setDistanceJointFlags(useMax ? PxDistanceJointFlag::eMAX_DISTANCE_ENABLED : 0);
        for (int i = 0; i < 100; ++i)
            kit.Step(*scene);
        if (useMax)
            EXPECT_NEAR(body->getGlobalPose().p.y, 4.0f, 0.03f);
        else
            EXPECT_LT(body->getGlobalPose().p.y, 0.0f);
        EXPECT_EQ(joint->getMaxDistance(), 1.0f);
        joint->release();
        scene->release();
    }
}

// A pull past the break force breaks the joint: reported once, in creation order, with the force
// of its last step; the body then moves freely.
TEST(KitJointTest, PullPastTheBreakForceBreaksOnceInCreationOrder)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    scene->setGravity(PxVec3(0, 0, 0));
    PxRigidDynamic* first = kit.AddDynamicBox(*scene, PxVec3(0, 5, 0), PxVec3(0.5f, 0.5f, 0.5f));
    PxRigidDynamic* second = kit.AddDynamicBox(*scene, PxVec3(5, 5, 0), PxVec3(0.5f, 0.5f, 0.5f));
    PxFixedJoint* a =
        PxFixedJointCreate(*kit.physics, first, PxTransform(), nullptr, PxTransform(PxVec3(0, 5, 0)));
    PxFixedJoint* b =
        PxFixedJointCreate(*kit.physics, second, PxTransform(), nullptr, PxTransform(PxVec3(5, 5, 0)));
    a->setBreakForce(10.0f, 3.40282347e38f);
    b->setBreakForce(10.0f, 3.40282347e38f);
    float force = 0.0f, torque = 0.0f;
    a->getBreakForce(force, torque);
    EXPECT_EQ(force, 10.0f);
    for (int i = 0; i < 10 && kit.events.brokenJoints.empty(); ++i)
    {
        second->addForce(PxVec3(100, 0, 0));
        first->addForce(PxVec3(100, 0, 0));
        kit.Step(*scene);
    }
    ASSERT_EQ(kit.events.brokenJoints.size(), 2u);
    EXPECT_EQ(kit.events.brokenJoints[0], a);
    EXPECT_EQ(kit.events.brokenJoints[1], b);
    PxVec3 linear, angular;
    a->getConstraint()->getForce(linear, angular);
    EXPECT_NEAR(KitJointTestLength(linear), 100.0f, 5.0f);
    EXPECT_TRUE(a->getConstraint()->getFlags() & PxConstraintFlag::eBROKEN);
    for (int i = 0; i < 10; ++i)
    {
        first->addForce(PxVec3(100, 0, 0));
        kit.Step(*scene);
    }
    EXPECT_EQ(kit.events.brokenJoints.size(), 2u);
    EXPECT_GT(first->getGlobalPose().p.x, 0.5f);
    a->release();
    b->release();
    scene->release();
}

// Freeing an actor under a joint leaves the joint inert; the scene steps on and the joint goes later.
TEST(KitJointTest, FreedActorLeavesItsJointInert)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(0, 5, 0), PxVec3(0.5f, 0.5f, 0.5f));
    PxRigidDynamic* other = kit.AddDynamicBox(*scene, PxVec3(0, 7, 0), PxVec3(0.5f, 0.5f, 0.5f));
    PxFixedJoint* joint =
        PxFixedJointCreate(*kit.physics, body, PxTransform(), other, PxTransform(PxVec3(0, -2, 0)));
    kit.Step(*scene);
    other->release();
    PxRigidActor* a0 = nullptr;
    PxRigidActor* a1 = nullptr;
    joint->getActors(a0, a1);
    EXPECT_EQ(a0, body);
    EXPECT_EQ(a1, nullptr);
    for (int i = 0; i < 20; ++i)
        kit.Step(*scene);
    EXPECT_LT(body->getGlobalPose().p.y, 4.8f);
    joint->release();
    scene->release();
}

TEST(KitJointTest, CreationRefusesTwoWorldsAndOneActorTwice)
{
    KitTestContext kit;
    PxScene* scene = kit.CreateScene();
    PxRigidDynamic* body = kit.AddDynamicBox(*scene, PxVec3(0, 5, 0), PxVec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(PxFixedJointCreate(*kit.physics, nullptr, PxTransform(), nullptr, PxTransform()), nullptr);
    EXPECT_EQ(PxD6JointCreate(*kit.physics, body, PxTransform(), body, PxTransform()), nullptr);
    EXPECT_EQ(kit.errors.entries.size(), 2u);
    scene->release();
}
} // namespace
