/*
 * Drives Rigidbody through its setters, activation and messages, then checks both what the body
 * reports and what its kit actor holds. The first group covers mass, forces, constraints and the
 * kinematic switch, the second the manager's depth buckets and interpolation list, the third root
 * motion sent as a message. Bodies come from the shared fixture already active, with their actor
 * in the scene. Forces show up in the velocity only after StepScene, so tests of motion queue
 * them, step and then compare.
 */
#include "Runtime/Physics3DGlue/tests/RigidbodyTestSupport.h"

#include "Runtime/ObjectModel/RootMotionData.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <cmath>
#include <string>

namespace
{
// Expected once for a body with 63 or more parents and not at all for one with 62.
const char* const kDepthText = "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";
}  // namespace

using RigidbodyValuesTest = RigidbodyFixture;

TEST_F(RigidbodyValuesTest, MassIsClampedAndReachesTheKit)
{
    Rigidbody& body = MakeActiveBody();
    struct Case
    {
        float in;
        float stored;
    };
    // The range is 1e-7 to 1e9: 0 and -3 are both raised to the lower end, 2e9 is cut to the upper
    // one and 2.5 passes unchanged.
    const Case cases[] = {{0.0f, 1e-7f}, {2e9f, 1e9f}, {-3.0f, 1e-7f}, {2.5f, 2.5f}};
    for (const Case& c : cases)
    {
        body.SetMass(c.in);
        EXPECT_FLOAT_EQ(body.GetStoredMass(), c.stored) << c.in;
        // The actor is checked too, so a clamp that touched only the stored value would fail here.
        EXPECT_FLOAT_EQ(body.GetActor()->getMass(), c.stored) << c.in;
    }
}

TEST_F(RigidbodyValuesTest, AccelerationScalesForcesByMassAndTorquesUseTheKitMode)
{
    Rigidbody& body = MakeActiveBody();
    // Gravity and angular drag are switched off so that the added force and torque alone account
    // for the change in velocity.
    body.SetUseGravity(false);
    body.SetAngularDrag(0.0f);
    body.SetMass(2.0f);
    body.SetInertiaTensor(Vector3f(4.0f, 4.0f, 4.0f));
    body.AddForce(Vector3f(1.0f, 0.0f, 0.0f), Rigidbody::kAcceleration);
    body.AddTorque(Vector3f(0.0f, 1.0f, 0.0f), Rigidbody::kAcceleration);
    StepScene(0.02f);
    // An acceleration of 1 whatever the mass or the inertia.
    EXPECT_NEAR(body.GetVelocity().x, 0.02f, 1e-5f);
    EXPECT_NEAR(body.GetAngularVelocity().y, 0.02f, 1e-5f);

    // Back to rest, so the next step shows the plain force by itself.
    body.SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    body.AddForce(Vector3f(1.0f, 0.0f, 0.0f), Rigidbody::kForce);
    StepScene(0.02f);
    // Force 1 on mass 2 accelerates by 0.5, and 0.5 * 0.02 s gives 0.01, half the result of the
    // acceleration mode.
    EXPECT_NEAR(body.GetVelocity().x, 0.01f, 1e-5f);
}

TEST_F(RigidbodyValuesTest, ForcesAreDroppedOnKinematicBodies)
{
    Rigidbody& body = MakeActiveBody();
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    body.AddForce(Vector3f(100.0f, 0.0f, 0.0f), Rigidbody::kVelocityChange);
    // Had the change of 100 been queued rather than dropped, it would appear in the step after the
    // body turns dynamic again.
    body.SetIsKinematic(false);
    StepScene(0.02f);
    EXPECT_EQ(body.GetVelocity().x, 0.0f);
}

// Only a released axis wakes a sleeping body; locking more axes leaves it asleep, with and without
// a simulation shape (the two ways the mass distribution is recomputed).
TEST_F(RigidbodyValuesTest, ReleasingAConstraintWakesTheBodyAndAddingOneDoesNot)
{
    struct Case
    {
        int from;
        int to;
        bool withBox;
        bool wakes;
    };
    // A row wakes the body when a bit of "from" is missing in "to": 112 to 96 releases 16 and 126
    // to 14 releases 112, while 96 to 112 only adds 16.
    const Case cases[] = {{112, 96, false, true},  {96, 112, false, false}, {112, 96, true, true},
                          {96, 112, true, false},  {0, 2, true, false},     {2, 0, true, true},
                          {14, 126, true, false},  {126, 14, false, true}};
    for (const Case& c : cases)
    {
        Rigidbody& body = MakeActiveBody();
        if (c.withBox)
            AddComponent(body.GetGameObject(), BoxCollider::kClassID);
        // The shape count proves which of the two recomputations the row goes through.
        ASSERT_EQ(body.GetActor()->getNbShapes(), c.withBox ? 1u : 0u);
        body.SetConstraints(c.from);
        // Put to sleep after the starting mask is set, so only the second SetConstraints can wake
        // it.
        body.GetActor()->putToSleep();
        ASSERT_TRUE(body.IsSleeping());
        body.SetConstraints(c.to);
        EXPECT_EQ(body.GetConstraints(), c.to);
        EXPECT_EQ(body.IsSleeping(), !c.wakes) << c.from << " to " << c.to << (c.withBox ? " with a box" : "");
    }
}

TEST_F(RigidbodyValuesTest, KinematicChangesBroadcastOnlyWhenTheKitChanges)
{
    Rigidbody& body = MakeActiveBody();
    AddComponent(body.GetGameObject(), MessageProbe::kClassID);
    // Drops the events recorded during setup, so the counts below start from zero.
    SceneTest::Events().clear();
    // Sleep serves as a witness: setting the value the kit already has must neither broadcast nor
    // wake the body.
    body.GetActor()->putToSleep();
    body.SetIsKinematic(false);  // already dynamic in the kit
    EXPECT_EQ(CountRecreateMessages(), 0);
    EXPECT_TRUE(body.IsSleeping());

    body.SetIsKinematic(true);
    EXPECT_EQ(CountRecreateMessages(), 1);
    EXPECT_TRUE(body.GetIsKinematic());
    // Repeating the same value leaves the count at 1; only the real switch back to dynamic makes
    // it 2.
    body.SetIsKinematic(true);
    EXPECT_EQ(CountRecreateMessages(), 1);
    body.SetIsKinematic(false);
    EXPECT_EQ(CountRecreateMessages(), 2);
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(RigidbodyValuesTest, BodyWithoutSimulationShapesGetsUnitInertiaAtItsOrigin)
{
    Rigidbody& body = MakeActiveBody();
    // Odd values are planted straight in the actor, so the zero centre and unit inertia read below
    // can only come from the recomputation that SetMass triggers. The inertia stays 1 although the
    // mass is 3.
    body.GetActor()->setCMassLocalPose(PxTransform(PxVec3(1.0f, 2.0f, 3.0f)));
    body.GetActor()->setMassSpaceInertiaTensor(PxVec3(5.0f, 5.0f, 5.0f));
    body.SetMass(3.0f);
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1.0f, 1.0f, 1.0f));
}

// The actor leaves the scene and comes back with what it held.
TEST_F(RigidbodyValuesTest, DeactivateThenActivateKeepsVelocityAndMassSettings)
{
    Rigidbody& body = MakeActiveBody();
    body.SetUseGravity(false);
    body.SetMass(4.0f);
    body.SetCenterOfMass(Vector3f(0.0f, 0.5f, 0.0f));
    body.SetVelocity(Vector3f(3.0f, 0.0f, 0.0f));
    GameObject& gameObject = body.GetGameObject();
    gameObject.Deactivate(0);
    // Deactivating keeps the actor alive but takes it out of the scene and unlinks the body from
    // its depth bucket.
    EXPECT_NE(body.GetActor(), nullptr);
    EXPECT_FALSE(body.IsInScene());
    EXPECT_FALSE(body.GetDepthNode().IsLinked());
    gameObject.Activate();
    ASSERT_TRUE(body.IsInScene());
    EXPECT_EQ(body.GetActor()->getScene(), GetPhysicsScene());
    EXPECT_EQ(body.GetVelocity(), Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(body.GetMass(), 4.0f);
    // The centre set by hand must survive the return; a recomputation for this shapeless body
    // would put it back at the origin.
    EXPECT_EQ(body.GetCenterOfMass(), Vector3f(0.0f, 0.5f, 0.0f));
}

TEST_F(RigidbodyValuesTest, BadRotationAndInertiaLogAndLeaveTheKitAlone)
{
    Rigidbody& body = MakeActiveBody();
    const PxTransform pose = body.GetActor()->getGlobalPose();
    body.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 2.0f));
    // A NaN component makes the length NaN, which has to be refused just like the length of 2
    // above. Both calls log the same text, hence the count of 2.
    body.MoveRotation(Quaternionf(0.0f, NAN, 0.0f, 1.0f));
    EXPECT_EQ(CountLogged("Rotation quaternions must be unit length."), 2);
    EXPECT_EQ(body.GetActor()->getGlobalPose(), pose);

    // One zero component is enough to refuse the whole tensor, and the unit inertia from before
    // stays.
    body.SetInertiaTensor(Vector3f(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(CountLogged("Inertia tensor must be larger then zero in all coordinates."), 1);
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(body.GetImplicitMassProperties());
}

TEST_F(RigidbodyValuesTest, ResetRestoresTheDefaultsOnTheActor)
{
    Rigidbody& body = MakeActiveBody();
    body.SetMass(7.0f);
    body.SetDrag(2.0f);
    body.SetConstraints(Rigidbody::kFreezePosition);
    body.SetUseGravity(false);
    // The body has a live actor, so the defaults must reach the kit as well; damping and the
    // gravity flag are therefore read from the actor.
    body.Reset();
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    EXPECT_EQ(body.GetActor()->getLinearDamping(), 0.0f);
    EXPECT_FLOAT_EQ(body.GetActor()->getAngularDamping(), 0.05f);
    EXPECT_EQ(body.GetConstraints(), 0);
    EXPECT_EQ(body.GetActor()->getActorFlags() & PxActorFlag::eDISABLE_GRAVITY, 0);
}

// --- Depth buckets -------------------------------------------------------------------------------

using RigidbodyDepthTest = RigidbodyFixture;

TEST_F(RigidbodyDepthTest, BodiesGoIntoTheBucketOfTheirParentCount)
{
    struct Case
    {
        int parents;
        int bucket;
        int texts;
    };
    // Bucket 63 is the last and takes every deeper body: 62 parents still get their own bucket
    // without a text, 63 already log, and 70 land in 63 too.
    const Case cases[] = {{0, 0, 0}, {62, 62, 0}, {63, 63, 1}, {70, 63, 1}};
    for (const Case& c : cases)
    {
        SceneTest::Logged().clear();
        GameObject* root = &MakeGameObject("Root");
        GameObject* parent = root;
        // Starts at 1 because the root is itself a parent: for 62 parents it adds 61 links, and
        // the holder goes below the last one. With 0 parents the root holds the body.
        for (int i = 1; i < c.parents; ++i)
        {
            GameObject& next = MakeGameObject("Link");
            Attach(next, *parent);
            next.SetActiveInternal(true);
            parent = &next;
        }
        GameObject& holder = c.parents == 0 ? *root : MakeGameObject("Holder");
        if (c.parents != 0)
        {
            Attach(holder, *parent);
            holder.SetActiveInternal(true);
        }
        Rigidbody& body = static_cast<Rigidbody&>(AddComponent(holder, Rigidbody::kClassID));
        Activate(*root);
        ASSERT_TRUE(body.IsInScene()) << c.parents;
        // The bucket's prev leads to its last node, which must be the body just added.
        EXPECT_EQ(m_Manager->GetDepthBucket(c.bucket).prev, &body.GetDepthNode()) << c.parents;
        EXPECT_EQ(CountLogged(kDepthText), c.texts) << c.parents;
        // Empties the bucket before the next row, as the rows for 63 and 70 share one.
        root->Deactivate(0);
        EXPECT_FALSE(body.GetDepthNode().IsLinked());
    }
}

TEST_F(RigidbodyDepthTest, InterpolatingBodiesAreListedWhileInTheScene)
{
    Rigidbody& body = MakeActiveBody();
    EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
    body.SetInterpolation(1);
    ASSERT_NE(body.GetInterpolationRecord(), nullptr);
    EXPECT_EQ(m_Manager->GetInterpolationList().next, &body.GetInterpolationRecord()->node);
    EXPECT_EQ(body.GetInterpolationRecord()->reset, 1);
    // Leaving the scene drops the record and its list node, but the setting stays, so activating
    // again makes a new record without another SetInterpolation.
    body.GetGameObject().Deactivate(0);
    EXPECT_EQ(body.GetInterpolationRecord(), nullptr);
    EXPECT_FALSE(m_Manager->GetInterpolationList().IsLinked());
    body.GetGameObject().Activate();
    EXPECT_NE(body.GetInterpolationRecord(), nullptr);
}

// --- Root motion ---------------------------------------------------------------------------------

class RigidbodyRootMotionTest : public RigidbodyFixture
{
protected:
    void SetUp() override
    {
        RigidbodyFixture::SetUp();
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        m_Time->StepFixedTime();  // the fixed clock is the running one, 0.02 s
    }
    void TearDown() override
    {
        // Cleared before the object is destroyed, so the index never holds a dead pointer.
        SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
        DestroySingleObject(m_Time);
        RigidbodyFixture::TearDown();
    }
    TimeManager* m_Time = nullptr;
};

TEST_F(RigidbodyRootMotionTest, MotionIsAppliedOnceByKind)
{
    // 1 / 0.02 s; the velocities expected of the dynamic body rest on this factor.
    ASSERT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0f);
    struct Case
    {
        const char* name;
        bool kinematic;
        bool alreadyApplied;
    };
    const Case cases[] = {{"applied", false, true}, {"kinematic", true, false}, {"dynamic", false, false}};
    for (const Case& c : cases)
    {
        Rigidbody& body = MakeActiveBody(c.name);
        body.SetUseGravity(true);
        body.SetIsKinematic(c.kinematic);
        body.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        body.SetVelocity(Vector3f(0.0f, -4.0f, 0.0f));
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.1f, 0.2f, 0.0f);
        motion.targetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        motion.gravityWeight = 0.25f;
        motion.didApply = c.alreadyApplied ? 1 : 0;
        MessageData data;
        data.type = kMessageParameterAnimatorMoveBuiltin;
        // The message carries only the address, so the motion must outlive SendMessage; the
        // handler marks it through the same pointer.
        data.data = reinterpret_cast<intptr_t>(&motion);
        body.GetGameObject().SendMessage(kAnimatorMoveBuiltin, data);
        EXPECT_EQ(motion.didApply, 1) << c.name;
        // With the motion marked as applied beforehand, the body must keep both its velocity and
        // its position.
        if (c.alreadyApplied)
        {
            EXPECT_EQ(body.GetVelocity(), Vector3f(0.0f, -4.0f, 0.0f)) << c.name;
            EXPECT_EQ(body.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f)) << c.name;
        }
        else if (c.kinematic)
        {
            // A kinematic body is moved by the delta, 1 + 0.1 and 2 + 0.2, and its kit target has
            // to agree even before a step.
            const Vector3f p = body.GetPosition();
            EXPECT_NEAR(p.x, 1.1f, 1e-6f) << c.name;
            EXPECT_NEAR(p.y, 2.2f, 1e-6f) << c.name;
            PxTransform target;
            ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
            EXPECT_NEAR(target.p.x, 1.1f, 1e-6f);
        }
        else
        {
            const Vector3f v = body.GetVelocity();
            // The delta becomes a velocity: 0.1 * 50 = 5.
            EXPECT_NEAR(v.x, 5.0f, 1e-4f);
            // Vertically the gravity weight blends the motion with the old velocity: 0.75 * (0.2 *
            // 50) + 0.25 * -4 = 7.5 - 1 = 6.5.
            EXPECT_NEAR(v.y, 6.5f, 1e-4f);
            EXPECT_NEAR(v.z, 0.0f, 1e-4f);
            // The force (0, 7.3575, 0) offsets three quarters of gravity: over one step without
            // other effects the velocity changes by a quarter of gravity's pull.
            body.GetActor()->setLinearDamping(0.0f);
            StepScene(0.02f);
            // The drop is about 0.049, giving 6.451. Full gravity would take 0.196, far outside
            // the tolerance.
            EXPECT_NEAR(body.GetVelocity().y, 6.5f - 0.25f * 9.81f * 0.02f, 1e-3f);
        }
    }
}
