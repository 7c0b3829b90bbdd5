// Joints in a started kit: what the base does with frames, anchors and bodies, what each kind
// hands the kit joint (limits, springs, drives, motions), how breaks reach scripts and destroy the
// joint, and constant forces.

#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/Physics3DGlue/CharacterJoint.h"
#include "Runtime/Physics3DGlue/ConfigurableJoint.h"
#include "Runtime/Physics3DGlue/ConstantForce.h"
#include "Runtime/Physics3DGlue/FixedJoint.h"
#include "Runtime/Physics3DGlue/HingeJoint.h"
#include "Runtime/Physics3DGlue/Internal/PhysicsReports.h"
#include "Runtime/Physics3DGlue/SpringJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Radians in one degree. The components take degrees and the kit holds radians, so 30 degrees is
// compared as about 0.5236.
constexpr float kDeg = 3.1415927f / 180.0f;

// The probe callback is a free function and has no fixture to write to, so the forces it hears go
// into this one static list. It outlives each test, which is why SetUp clears it.
std::vector<float>& HeardBreaks()
{
    static std::vector<float> heard;
    return heard;
}

// Keeps the force of each break message and drops other messages. The float travels as its bit
// pattern in the low 32 bits of the data, so it is copied back bit by bit. A force of 100 arrives
// as 0x42C80000; a numeric conversion would read that as 1120403456.
void RecordJointBreak(Component&, int messageIndex, MessageData& data)
{
    if (MessageIdentifierOfIndex(messageIndex).messageID != kOnJointBreak.messageID)
        return;
    const uint32_t bits = uint32_t(uint64_t(data.data));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    HeardBreaks().push_back(value);
}

class JointTest : public ColliderFixture
{
protected:
    void SetUp() override
    {
        ColliderFixture::SetUp();
        HeardBreaks().clear();
        SceneTest::SetProbeCallback(&RecordJointBreak);
    }

    // A game object with a unit box and a body at the position; active when asked.
    GameObject& MakeBody(const char* name, const Vector3f& position, bool activate = true)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        AddTo<BoxCollider>(gameObject);
        AddTo<Rigidbody>(gameObject);
        // Activation comes after both components are added, so they come up together. Callers that
        // still have a joint to add pass false and activate the object themselves.
        if (activate)
            ActivateObject(gameObject);
        return gameObject;
    }

    // The joint is added while the object is inactive and has its Rigidbody already, so activation
    // finds both and the kit joint can be made there. With no connected body set, the joint starts
    // out tied to the world.
    template <class T>
    T& MakeJoint(const char* name = "Jointed", const Vector3f& position = Vector3f(0, 5, 0))
    {
        GameObject& gameObject = MakeBody(name, position, false);
        T& joint = AddTo<T>(gameObject);
        ActivateObject(gameObject);
        return joint;
    }

    // One step of 0.02 seconds. fetchResults(true) waits for the simulation to finish, and only
    // then are the gathered reports handled, since handling them can destroy joints.
    void Step()
    {
        PxScene* scene = GetPhysicsScene();
        scene->simulate(0.02f);
        scene->fetchResults(true);
        m_ColliderManager->ProcessReports();
    }

    // An unchecked cast: use it only where the kit joint exists and is a D6. A hinge without a
    // spring has a revolute joint instead.
    static PxD6Joint& D6Of(const Joint& joint) { return *static_cast<PxD6Joint*>(joint.GetKitJoint()); }
};

TEST_F(JointTest, FreshJointHasTheDefaultFrameAndLimits)
{
    GameObject& gameObject = MakeBody("Fresh", Vector3f(0, 0, 0), false);
    HingeJoint& joint = AddTo<HingeJoint>(gameObject);
    EXPECT_EQ(joint.GetAxis(), Vector3f(1, 0, 0));
    EXPECT_EQ(joint.GetAnchor(), Vector3f(0, 0, 0));
    EXPECT_TRUE(joint.GetAutoConfigureConnectedAnchor());
    EXPECT_EQ(joint.GetBreakForce(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(joint.GetBreakTorque(), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(joint.GetEnableCollision());
    EXPECT_TRUE(joint.GetEnablePreprocessing());
    EXPECT_EQ(joint.GetConnectedBody().GetInstanceID(), 0);
    // Nothing is made in the kit before activation; the values above live in the component alone.
    EXPECT_EQ(joint.GetKitJoint(), nullptr);

    // A zero axis acts as X; the kit never sees an infinite break limit.
    joint.SetAxis(Vector3f(0, 0, 0));
    ActivateObject(gameObject);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    Vector3f anchor, axis, normal;
    joint.CalculateGlobalHingeSpace(anchor, axis, normal);
    EXPECT_EQ(axis, Vector3f(1, 0, 0));
    // The normal is not fixed by the axis, so only its being at a right angle to the axis is
    // checked.
    EXPECT_NEAR(Dot(axis, normal), 0.0f, 1e-6f);
    float force = 0.0f, torque = 0.0f;
    joint.GetKitJoint()->getBreakForce(force, torque);
    // 3.40282347e38 is the largest finite float. The component goes on reporting infinity while
    // the kit holds this number.
    EXPECT_EQ(force, 3.40282347e38f);
    EXPECT_EQ(torque, 3.40282347e38f);
    // The way back from a kit joint to its component.
    EXPECT_EQ(joint.GetKitJoint()->userData, &joint);
}

// The connected anchor is the own world anchor in the connected body's space, scale included.
TEST_F(JointTest, AutoConfigurationPutsTheAnchorInTheConnectedBodysSpace)
{
    GameObject& other = MakeBody("Other", Vector3f(3, 0, 0));
    other.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    GameObject& own = MakeBody("Own", Vector3f(0, 2, 0), false);
    own.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    FixedJoint& joint = AddTo<FixedJoint>(own);
    joint.SetConnectedBody(PPtr<Rigidbody>(other.QueryComponent<Rigidbody>()->GetInstanceID()));
    // The anchor is in the scaled local space of the own object: (0, 2, 0) + 2 * (0, 1, 0) gives
    // the world anchor (0, 4, 0). A kit actor has no scale, so its local frame has to hold y = 2
    // and not 1.
    joint.SetAnchor(Vector3f(0, 1, 0));
    ActivateObject(own);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    // World anchor (0, 4, 0); in the other body's space ((0 - 3) / 2, 4 / 2, 0).
    EXPECT_NEAR(joint.GetConnectedAnchor().x, -1.5f, 1e-5f);
    EXPECT_NEAR(joint.GetConnectedAnchor().y, 2.0f, 1e-5f);
    EXPECT_NEAR(joint.GetConnectedAnchor().z, 0.0f, 1e-5f);
    PxRigidActor* a0 = nullptr;
    PxRigidActor* a1 = nullptr;
    joint.GetKitJoint()->getActors(a0, a1);
    // Without a body swap the own body is actor 0 and the connected one is actor 1.
    EXPECT_EQ(a0, own.QueryComponent<Rigidbody>()->GetActor());
    EXPECT_EQ(a1, other.QueryComponent<Rigidbody>()->GetActor());
    // Frame 0 is the scaled anchor in the own body's rotation frame.
    EXPECT_NEAR(joint.GetKitJoint()->getLocalPose(PxJointActorIndex::eACTOR0).p.y, 2.0f, 1e-5f);
}

// Mended: a joint whose game object has no Rigidbody makes no kit joint (it used to read a missing
// body's actor) and stays not created.
TEST_F(JointTest, JointWithoutARigidbodyMakesNoKitJoint)
{
    GameObject& gameObject = MakeGameObject("Bodiless");
    HingeJoint& hinge = AddTo<HingeJoint>(gameObject);
    SpringJoint& spring = AddTo<SpringJoint>(gameObject);
    ConfigurableJoint& configurable = AddTo<ConfigurableJoint>(gameObject);
    ActivateObject(gameObject);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(spring.GetKitJoint(), nullptr);
    EXPECT_EQ(configurable.GetKitJoint(), nullptr);
    // The scene must still step and handle its reports with these three components active and no
    // kit joint behind them.
    Step();
}

// The limits and contact distance a script sets, in degrees, and what the kit should then hold.
// The expected limits are in degrees too and are converted in the test, but kitContact is already
// in radians.
struct HingeLimitRow
{
    const char* name;
    float min, max, contactDistance;
    float lowerDegrees, upperDegrees, kitContact;
};

class HingeLimitTest : public JointTest, public ::testing::WithParamInterface<HingeLimitRow>
{
};

// The kit turns the other way round the axis, so lower is -max and upper is -min: a range of -30
// to 60 arrives as -60 to 30. The hinge is already active when the limits are set, so the setters
// alone must bring them to the kit.
TEST_P(HingeLimitTest, LimitsReachTheKitNegatedAndExchanged)
{
    const HingeLimitRow& row = GetParam();
    HingeJoint& hinge = MakeJoint<HingeJoint>();
    hinge.SetUseLimits(true);
    JointLimits limits;
    limits.min = row.min;
    limits.max = row.max;
    limits.contactDistance = row.contactDistance;
    hinge.SetLimits(limits);
    // Limits alone leave the hinge a revolute joint, which makes the cast below valid.
    ASSERT_EQ(hinge.GetKitJoint()->getConcreteType(), PxJointConcreteType::eREVOLUTE);
    const auto* revolute = static_cast<PxRevoluteJoint*>(hinge.GetKitJoint());
    EXPECT_NEAR(revolute->getLimit().lower, row.lowerDegrees * kDeg, 1e-4f);
    EXPECT_NEAR(revolute->getLimit().upper, row.upperDegrees * kDeg, 1e-4f);
    EXPECT_NEAR(revolute->getLimit().contactDistance, row.kitContact, 1e-3f);
    EXPECT_TRUE(revolute->getRevoluteJointFlags() & PxRevoluteJointFlag::eLIMIT_ENABLED);
}

// Limits stop at 177 degrees either way. The contact distance has a floor of 0.2 radians: 5
// degrees is only 0.087 and is raised. It also has a ceiling at the width of the range: 30 degrees
// is 0.524, but -10 to 10 is 20 degrees wide, so 0.349 is left.
const HingeLimitRow kHingeLimitRows[] = {
    {"MinusThirtySixty", -30, 60, 0, -60, 30, 0.2f},
    {"BeyondTheKitsRange", -200, 200, 0, -177, 177, 0.2f},
    {"FiveDegreesRaisedToTheFloor", -30, 60, 5, -60, 30, 0.2f},
    {"ContactWithinTheRangesWidth", -10, 10, 30, -10, 10, 0.349f},
};
// The row's name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HingeLimitTest, ::testing::ValuesIn(kHingeLimitRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointTest, HingeSpringDrivesTwistOnTheD6AndLocksEqualLimits)
{
    HingeJoint& hinge = MakeJoint<HingeJoint>();
    // The hinge was made active without a spring; turning the spring on has to replace its kit
    // joint with a D6, which has the drive that a spring needs.
    hinge.SetUseSpring(true);
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    ASSERT_EQ(hinge.GetKitJoint()->getConcreteType(), PxJointConcreteType::eD6);
    JointSpring spring;
    spring.spring = 5.0f;
    spring.damper = 1.0f;
    spring.targetPosition = 90.0f;
    hinge.SetSpring(spring);
    // This reference is used across the limit setters below, so they must change the kit joint in
    // place. Fetch it again after anything that makes the joint anew.
    PxD6Joint& d6 = D6Of(hinge);
    // A quaternion holds half the angle: a target of 90 degrees about X gives x = sin 45 and w =
    // cos 45, both about 0.7071.
    const PxQuat target = d6.getDrivePosition().q;
    EXPECT_NEAR(target.x, std::sin(45.0f * kDeg), 1e-5f);
    EXPECT_NEAR(target.w, std::cos(45.0f * kDeg), 1e-5f);
    EXPECT_EQ(d6.getDrive(PxD6Drive::eTWIST).stiffness, 5.0f);
    EXPECT_EQ(d6.getDrive(PxD6Drive::eTWIST).forceLimit, 3.40282347e38f);

    hinge.SetUseLimits(true);
    JointLimits limits;
    // Equal limits leave no room to turn, so the twist axis is locked at that angle rather than
    // limited to an empty range.
    limits.min = limits.max = 30.0f;
    hinge.SetLimits(limits);
    EXPECT_EQ(d6.getMotion(PxD6Axis::eTWIST), PxD6Motion::eLOCKED);
    EXPECT_EQ(d6.getMotion(PxD6Axis::eSWING1), PxD6Motion::eLOCKED);

    spring.targetPosition = 270.0f;
    hinge.SetSpring(spring);
    // The target is clamped, not wrapped: 270 becomes 180 and not -90.
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetSpring().targetPosition, 180.0f);

    // Motor and spring together: no kit joint at all.
    hinge.SetUseMotor(true);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    // An explicit Create must not bring the joint back while both are on.
    hinge.Create();
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
}

TEST_F(JointTest, SpringJointResetsAndHandsItsDistancesToTheKit)
{
    SpringJoint& spring = MakeJoint<SpringJoint>();
    // Reset puts in the component's defaults, and the distances are then set over them.
    spring.Reset();
    EXPECT_EQ(spring.GetSpring(), 10.0f);
    EXPECT_EQ(spring.GetDamper(), 0.2f);
    EXPECT_EQ(spring.GetMinDistance(), 0.0f);
    EXPECT_EQ(spring.GetMaxDistance(), 0.0f);
    spring.SetMinDistance(0.5f);
    spring.SetMaxDistance(1.0f);
    // The kit joint is fetched after this call, because a pointer taken earlier might belong to a
    // joint that Create has replaced.
    spring.Create();
    const auto* distance = static_cast<PxDistanceJoint*>(spring.GetKitJoint());
    ASSERT_NE(distance, nullptr);
    EXPECT_EQ(distance->getMinDistance(), 0.5f);
    EXPECT_EQ(distance->getMaxDistance(), 1.0f);
    EXPECT_EQ(distance->getStiffness(), 10.0f);
    // Bits 1 to 3 must all be set; the other flags are left out of the comparison.
    EXPECT_EQ(distance->getDistanceJointFlags() & 0xE, 0xE);
}

TEST_F(JointTest, CharacterJointClampsSwapsAndMapsItsLimits)
{
    CharacterJoint& joint = MakeJoint<CharacterJoint>();
    // The low limit is set above the high one on purpose. Once both are set they must read back in
    // order, -30 and 50, whichever setter brought which value.
    joint.SetLowTwistLimit(SoftJointLimit{50.0f, 0.0f, 0.0f});
    joint.SetHighTwistLimit(SoftJointLimit{-30.0f, 0.0f, 0.0f});
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -30.0f);
    EXPECT_EQ(joint.GetHighTwistLimit().limit, 50.0f);

    joint.SetSwing1Limit(SoftJointLimit{-10.0f, 0.0f, 0.0f});
    // A negative swing is raised to 0, and a swing of 0 locks the axis instead of limiting it.
    EXPECT_EQ(joint.GetSwing1Limit().limit, 0.0f);
    EXPECT_EQ(D6Of(joint).getMotion(PxD6Axis::eSWING1), PxD6Motion::eLOCKED);
    joint.SetSwing1Limit(SoftJointLimit{2.0f, 0.0f, 0.0f});
    joint.SetSwing2Limit(SoftJointLimit{179.0f, 0.0f, 0.0f});
    // The kit's swing range runs from 3 to 177 degrees: 2 is raised and 179 is lowered. D6Of is
    // called anew for each check, so it does not matter whether a setter rebuilt the joint.
    EXPECT_NEAR(D6Of(joint).getSwingLimit().yAngle, 3.0f * kDeg, 1e-5f);
    EXPECT_NEAR(D6Of(joint).getSwingLimit().zAngle, 177.0f * kDeg, 1e-5f);
    EXPECT_EQ(D6Of(joint).getMotion(PxD6Axis::eSWING1), PxD6Motion::eLIMITED);

    joint.SetLowTwistLimit(SoftJointLimit{-200.0f, 0.0f, 0.0f});
    // Two clamps follow each other: the component keeps -180 of the -200 asked for, and the kit
    // gets -177.
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -180.0f);
    EXPECT_NEAR(D6Of(joint).getTwistLimit().lower, -177.0f * kDeg, 1e-5f);
    EXPECT_NEAR(D6Of(joint).getTwistLimit().contactDistance, 0.2f, 1e-6f);

    joint.SetTwistLimitSpring(SoftJointLimitSpring{-4.0f, 2.0f});
    // Only the negative spring is raised to 0; the damper of 2 passes through unchanged.
    EXPECT_EQ(joint.GetTwistLimitSpring().spring, 0.0f);
    EXPECT_EQ(D6Of(joint).getTwistLimit().stiffness, 0.0f);
    EXPECT_EQ(D6Of(joint).getTwistLimit().damping, 2.0f);
}

TEST_F(JointTest, ConfigurableJointLocksRoomlessAxesSwapsBodiesAndKeepsDrivesApart)
{
    GameObject& other = MakeBody("Other", Vector3f(0, 8, 0));
    GameObject& own = MakeBody("Own", Vector3f(0, 5, 0), false);
    ConfigurableJoint& joint = AddTo<ConfigurableJoint>(own);
    joint.Reset();
    joint.SetConnectedBody(PPtr<Rigidbody>(other.QueryComponent<Rigidbody>()->GetInstanceID()));
    // The fields are written directly, not through setters, so they must be in place before
    // activation makes the kit joint from them.
    joint.m_XMotion = 1;
    // With no linear room the X axis ends up locked, while Y, left as Reset set it, stays free.
    joint.m_LinearLimit.limit = 0.0f;
    joint.m_RotationDriveMode = 1;
    // A drive that must not get through: the slerp drive is the one in use here, so the 7 may
    // appear neither on twist nor on swing.
    joint.m_AngularXDrive.mode = JointDrive::kPosition;
    joint.m_AngularXDrive.positionSpring = 7.0f;
    joint.m_SlerpDrive.mode = JointDrive::kPosition | JointDrive::kVelocity;
    joint.m_SlerpDrive.positionSpring = 3.0f;
    joint.m_SlerpDrive.positionDamper = 1.0f;
    // Swapping makes the connected body actor 0 and the own body actor 1. The local frames have to
    // move with their bodies: the own anchor is at y = 5 and the other body at 8, so actor 0 gets
    // 5 - 8 = -3 and actor 1 gets 0.
    joint.m_SwapBodies = 1;
    ActivateObject(own);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    PxD6Joint& d6 = D6Of(joint);
    EXPECT_EQ(d6.getMotion(PxD6Axis::eX), PxD6Motion::eLOCKED);
    EXPECT_EQ(d6.getMotion(PxD6Axis::eY), PxD6Motion::eFREE);
    EXPECT_EQ(d6.getDrive(PxD6Drive::eSLERP).stiffness, 3.0f);
    EXPECT_EQ(d6.getDrive(PxD6Drive::eSLERP).damping, 1.0f);
    EXPECT_EQ(d6.getDrive(PxD6Drive::eTWIST).stiffness, 0.0f);
    EXPECT_EQ(d6.getDrive(PxD6Drive::eSWING).stiffness, 0.0f);

    PxRigidActor* a0 = nullptr;
    PxRigidActor* a1 = nullptr;
    d6.getActors(a0, a1);
    EXPECT_EQ(a0, other.QueryComponent<Rigidbody>()->GetActor());
    EXPECT_EQ(a1, own.QueryComponent<Rigidbody>()->GetActor());
    // Each actor has its own frame: the connected anchor (3 below the other body) on actor 0.
    EXPECT_NEAR(d6.getLocalPose(PxJointActorIndex::eACTOR0).p.y, -3.0f, 1e-5f);
    EXPECT_NEAR(d6.getLocalPose(PxJointActorIndex::eACTOR1).p.y, 0.0f, 1e-5f);
}

// A pull past the break force: "OnJointBreak" with the force's length, then the joint is gone.
// On an inactive object the joint goes without a message.
TEST_F(JointTest, BreakSendsTheForceAndDestroysTheJoint)
{
    for (const bool deactivate : {false, true})
    {
        HeardBreaks().clear();
        // Without gravity the applied force is the only load on the joint, so the reported force
        // can be compared with it.
        GetPhysicsScene()->setGravity(PxVec3(0, 0, 0));
        GameObject& gameObject = MakeBody(deactivate ? "Quiet" : "Loud", Vector3f(0, 5, 0), false);
        // The probe is what receives the messages and passes them to RecordJointBreak.
        AddComponent(gameObject, MessageProbe::kClassID);
        FixedJoint& joint = AddTo<FixedJoint>(gameObject);
        joint.SetBreakForce(10.0f);
        ActivateObject(gameObject);
        // Taken now because the joint does not survive the reports; afterwards only the ID can be
        // used to ask for it.
        const int32_t jointID = joint.GetInstanceID();
        Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
        body.AddForce(Vector3f(100, 0, 0));
        PxScene* scene = GetPhysicsScene();
        // The step is written out instead of calling Step, because the broken joint has to be
        // seen, and the object deactivated, between the end of the simulation and the handling of
        // reports.
        scene->simulate(0.02f);
        scene->fetchResults(true);
        ASSERT_EQ(m_ColliderManager->GetReports().brokenJoints.size(), 1u);
        if (deactivate)
            gameObject.Deactivate(0);
        m_ColliderManager->ProcessReports();
        if (deactivate)
            EXPECT_TRUE(HeardBreaks().empty());
        else
        {
            ASSERT_EQ(HeardBreaks().size(), 1u);
            // The length comes from the solver and only lies near the 100 applied, hence the wide
            // tolerance.
            EXPECT_NEAR(HeardBreaks()[0], 100.0f, 5.0f);
        }
        EXPECT_EQ(LiveObject(jointID), nullptr);
        // The queue must be empty again, or the next step would handle a joint that has been
        // destroyed.
        EXPECT_TRUE(m_ColliderManager->GetReports().brokenJoints.empty());
    }
}

TEST_F(JointTest, ConstantForcePushesItsBodyEveryFixedStep)
{
    GetPhysicsScene()->setGravity(PxVec3(0, 0, 0));
    GameObject& gameObject = MakeBody("Pushed", Vector3f(0, 5, 0), false);
    ConstantForce& force = AddTo<ConstantForce>(gameObject);
    force.m_Force = Vector3f(0, 10, 0);
    ActivateObject(gameObject);
    // Registration with the fixed-step manager is what makes Update below reach the component.
    ASSERT_TRUE(force.IsAddedToManager());
    Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
    for (int i = 1; i <= 3; ++i)
    {
        // The force is added first and the step then turns it into velocity. Each round adds 10 *
        // 0.02 = 0.2 for a body of mass 1, so the speeds are 0.2, 0.4 and 0.6.
        GetFixedBehaviourManager().Update();
        Step();
        EXPECT_NEAR(body.GetVelocity().y, 0.2f * float(i), 1e-4f);
    }

    // Disabled: nothing, and no text.
    force.SetEnabled(false);
    GetFixedBehaviourManager().Update();
    Step();
    // With no gravity and no push the body keeps the speed it had after the third step.
    EXPECT_NEAR(body.GetVelocity().y, 0.6f, 1e-4f);
    EXPECT_EQ(CountLogged("ConstantForce requires a Rigidbody component, but non is present."), 0);
}

TEST_F(JointTest, ConstantForceWithoutABodySaysSoEveryStep)
{
    GameObject& gameObject = MakeGameObject("Unpushed");
    AddTo<ConstantForce>(gameObject);
    ActivateObject(gameObject);
    // The count grows with each update: the message is repeated at every step and not given once.
    // It comes from Update itself, so the scene need not be stepped.
    for (int i = 1; i <= 2; ++i)
    {
        GetFixedBehaviourManager().Update();
        EXPECT_EQ(CountLogged("ConstantForce requires a Rigidbody component, but non is present."), i);
    }
}
} // namespace
