// The 2D joints: the library definitions each kind builds (recorded at the adapter), anchors and
// bodies, the kept reference angle, the stored forms, and springs on real steps.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"
#include "Runtime/Physics2DGlue/tests/StoredForms2D.h"

#include "Runtime/Physics2DGlue/AnchoredJoints2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
// What one CreateJoint call asked of the library.
struct RecordedJoint
{
    // Record fills in only what it copies for the joint's type; the rest keeps these zeros, so a
    // zero in a field of another kind proves nothing.
    b2JointType type = e_unknownJoint;
    b2Vec2 anchorA{0, 0}, anchorB{0, 0}, axis{0, 0};
    float length = 0, minLength = 0, maxLength = 0, stiffness = 0, damping = 0;
    float lower = 0, upper = 0, motorSpeed = 0, maxMotor = 0, referenceAngle = 0;
    bool enableMotor = false, enableLimit = false;
    b2Body* bodyA = nullptr;
    b2Body* bodyB = nullptr;
};

// One list for the whole process, because the recorder is a plain function with no object to write
// to. The fixture clears it before each test, and tests clear it again before the call they want
// to count.
std::vector<RecordedJoint>& Recorded()
{
    static std::vector<RecordedJoint> recorded;
    return recorded;
}

// Copies the values out while the definition exists, so the checks can run after creation has
// finished. The body pointers are copied as they are and not owned.
void Record(const b2JointDef& def)
{
    RecordedJoint r;
    r.type = def.type;
    r.bodyA = def.bodyA;
    r.bodyB = def.bodyB;
    // The type field tells which derived definition stands behind the base reference, and so makes
    // each unchecked cast below valid.
    switch (def.type)
    {
    case e_distanceJoint:
    {
        const auto& d = static_cast<const b2DistanceJointDef&>(def);
        r.anchorA = d.localAnchorA, r.anchorB = d.localAnchorB;
        r.length = d.length, r.minLength = d.minLength, r.maxLength = d.maxLength;
        r.stiffness = d.stiffness, r.damping = d.damping;
        break;
    }
    case e_revoluteJoint:
    {
        const auto& d = static_cast<const b2RevoluteJointDef&>(def);
        r.anchorA = d.localAnchorA, r.anchorB = d.localAnchorB;
        r.lower = d.lowerAngle, r.upper = d.upperAngle, r.enableLimit = d.enableLimit;
        r.motorSpeed = d.motorSpeed, r.maxMotor = d.maxMotorTorque, r.enableMotor = d.enableMotor;
        r.referenceAngle = d.referenceAngle;
        break;
    }
    case e_prismaticJoint:
    {
        const auto& d = static_cast<const b2PrismaticJointDef&>(def);
        r.anchorA = d.localAnchorA, r.anchorB = d.localAnchorB, r.axis = d.localAxisA;
        r.lower = d.lowerTranslation, r.upper = d.upperTranslation, r.enableLimit = d.enableLimit;
        r.motorSpeed = d.motorSpeed, r.maxMotor = d.maxMotorForce, r.enableMotor = d.enableMotor;
        r.referenceAngle = d.referenceAngle;
        break;
    }
    // Suspension stiffness and damping are not copied here; the wheel test reads them from the
    // live joint.
    case e_wheelJoint:
    {
        const auto& d = static_cast<const b2WheelJointDef&>(def);
        r.anchorA = d.localAnchorA, r.anchorB = d.localAnchorB, r.axis = d.localAxisA;
        r.motorSpeed = d.motorSpeed, r.maxMotor = d.maxMotorTorque, r.enableMotor = d.enableMotor;
        break;
    }
    // Another kind is still recorded with its type and bodies, so the number of records stays
    // right.
    default:
        break;
    }
    Recorded().push_back(r);
}

// A joint that gets built can be checked from two sides: the record shows what was asked of the
// library, and GetJoint leads to what the library made of it. A refused joint leaves neither.
class Joints2DTest : public Physics2DFixture
{
protected:
    void SetUp() override
    {
        Physics2DFixture::SetUp();
        Recorded().clear();
        Box2DAdapter::SetJointDefinitionRecorder(&Record);
    }
    void TearDown() override
    {
        // The hook is held by the adapter and not by the fixture, so it would outlast this test if
        // it were not taken out.
        Box2DAdapter::SetJointDefinitionRecorder(nullptr);
        Physics2DFixture::TearDown();
    }

public:
    // A body with a joint of the class, set up before the object is activated.
    template <class J> J& MakeJoint(const char* name, const Vector3f& position, std::function<void(J&)> setup = {},
                                    bool withBody = true)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        // The body goes on before the joint and before setup runs, since several setups look it up
        // on the object.
        if (withBody)
            AddComponent(gameObject, Rigidbody2D::kClassID);
        auto& joint = static_cast<J&>(AddComponent(gameObject, J::kClassID));
        // The object is not active yet, so what setup writes is only stored, and activation builds
        // the joint once from the final values.
        if (setup)
            setup(joint);
        Activate(gameObject);
        return joint;
    }
};

// ---- definitions

struct DefinitionCase
{
    // The name is the trace shown on failure. make receives the fixture because the table's
    // functions capture nothing, and check receives both the record and the component, so it can
    // compare what was built with what is stored.
    const char* name;
    std::function<Joint2D&(Joints2DTest&)> make;
    std::function<void(const RecordedJoint&, Joint2D&)> check;
};

TEST_F(Joints2DTest, EachKindBuildsItsDefinition)
{
    const std::vector<DefinitionCase> cases = {
        {"max-only distance 2 is a slack rope",
         [](Joints2DTest& t) -> Joint2D& {
             return t.MakeJoint<DistanceJoint2D>("Rope", Vector3f(0, 0, 0), [](DistanceJoint2D& j) {
                 j.m_Distance = 2.0f;
                 j.m_MaxDistanceOnly = true;
             });
         },
         [](const RecordedJoint& r, Joint2D&) {
             // The length may vary from 0 up to 2, and with no stiffness nothing pulls the bodies
             // inside that range.
             EXPECT_EQ(r.type, e_distanceJoint);
             EXPECT_EQ(r.minLength, 0.0f);
             EXPECT_EQ(r.maxLength, 2.0f);
             EXPECT_EQ(r.stiffness, 0.0f);
         }},
        {"distance 2 is a rod",
         [](Joints2DTest& t) -> Joint2D& {
             return t.MakeJoint<DistanceJoint2D>("Rod", Vector3f(0, 0, 0), [](DistanceJoint2D& j) { j.m_Distance = 2.0f; });
         },
         [](const RecordedJoint& r, Joint2D&) {
             // Equal minimum, maximum and length leave no play at all, and zero stiffness means no
             // spring softens the hold.
             EXPECT_EQ(r.length, 2.0f);
             EXPECT_EQ(r.minLength, 2.0f);
             EXPECT_EQ(r.maxLength, 2.0f);
             EXPECT_EQ(r.stiffness, 0.0f);
             EXPECT_EQ(r.damping, 0.0f);
         }},
        {"spring damping 1.5 frequency -3 becomes a rod",
         [](Joints2DTest& t) -> Joint2D& {
             return t.MakeJoint<SpringJoint2D>("Spring", Vector3f(0, 0, 0), [](SpringJoint2D& j) {
                 j.m_DampingRatio = 1.5f;
                 j.m_Frequency = -3.0f;
                 j.m_Distance = 2.0f;
                 // Called by hand because the fields above are written directly. It brings the
                 // damping ratio from 1.5 down to 1 and the frequency from -3 up to 0.
                 j.CheckConsistency();
             });
         },
         [](const RecordedJoint& r, Joint2D& j) {
             EXPECT_EQ(static_cast<SpringJoint2D&>(j).m_DampingRatio, 1.0f);
             EXPECT_EQ(static_cast<SpringJoint2D&>(j).m_Frequency, 0.0f);
             // A frequency of 0 gives no stiffness, and such a spring is built with a fixed length
             // instead of hanging loose.
             EXPECT_EQ(r.minLength, 2.0f);
             EXPECT_EQ(r.maxLength, 2.0f);
             EXPECT_EQ(r.stiffness, 0.0f);
         }},
        {"hinge motor 90 and limits (30, -30)",
         [](Joints2DTest& t) -> Joint2D& {
             return t.MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0), [](HingeJoint2D& j) {
                 j.m_UseMotor = j.m_UseLimits = true;
                 j.m_Motor.m_MotorSpeed = 90.0f;
                 j.m_AngleLimits = JointAngleLimits2D{30.0f, -30.0f};
             });
         },
         [](const RecordedJoint& r, Joint2D& j) {
             EXPECT_EQ(r.type, e_revoluteJoint);
             // The component holds degrees and the library wants radians: 90 becomes pi / 2, about
             // 1.5708, and 30 becomes about 0.5236.
             EXPECT_FLOAT_EQ(r.motorSpeed, 1.5707964f);
             EXPECT_EQ(r.maxMotor, 10000.0f);
             EXPECT_TRUE(r.enableMotor && r.enableLimit);
             // The limits were stored as lower 30 and upper -30. They are put in order for the
             // definition alone, and the last check of this case shows that the stored pair keeps
             // its order.
             EXPECT_FLOAT_EQ(r.lower, -0.5235988f);
             EXPECT_FLOAT_EQ(r.upper, 0.5235988f);
             EXPECT_EQ(static_cast<HingeJoint2D&>(j).m_AngleLimits.m_LowerAngle, 30.0f);
         }},
        {"reset hinge limits 0 and 359",
         [](Joints2DTest& t) -> Joint2D& { return t.MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0)); },
         [](const RecordedJoint& r, Joint2D&) {
             EXPECT_EQ(r.lower, 0.0f);
             // 359 degrees is about 6.2657 radians. The limits are passed on even while they are
             // switched off.
             EXPECT_NEAR(r.upper, 6.2657f, 1e-4f);
             EXPECT_FALSE(r.enableLimit);
         }},
        {"slider angle 90, speed 180, limits lower 2 upper -1",
         [](Joints2DTest& t) -> Joint2D& {
             return t.MakeJoint<SliderJoint2D>("Slider", Vector3f(0, 0, 0), [](SliderJoint2D& j) {
                 j.m_Angle = 90.0f;
                 j.m_Motor.m_MotorSpeed = 180.0f;
                 j.m_TranslationLimits = JointTranslationLimits2D{2.0f, -1.0f};
             });
         },
         [](const RecordedJoint& r, Joint2D& j) {
             EXPECT_EQ(r.type, e_prismaticJoint);
             // The axis is the cosine and sine of the angle. Since pi / 2 is not exact in a float,
             // the cosine of 90 degrees comes out near -4.4e-8, and the tolerance is tight enough
             // to reject a plain 0.
             EXPECT_NEAR(r.axis.x, -4.4e-8f, 1e-8f);
             EXPECT_FLOAT_EQ(r.axis.y, 1.0f);
             // The slider's motor speed is scaled by pi / 180 like the hinge's, although it drives
             // a translation: 180 becomes pi.
             EXPECT_FLOAT_EQ(r.motorSpeed, 3.1415927f);
             EXPECT_EQ(r.lower, -1.0f);
             EXPECT_EQ(r.upper, 2.0f);
             auto& slider = static_cast<SliderJoint2D&>(j);
             // The definition was already in order without this call. Here the stored upper limit
             // is repaired too, from -1 to 2.
             slider.CheckConsistency();
             EXPECT_EQ(slider.m_TranslationLimits.m_UpperTranslation, 2.0f);
         }},
    };
    for (const DefinitionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that record 0 belongs to the joint just made and a second
        // build during activation would fail the count.
        Recorded().clear();
        Joint2D& joint = c.make(*this);
        ASSERT_EQ(Recorded().size(), 1u);
        EXPECT_NE(joint.GetJoint(), nullptr);
        c.check(Recorded()[0], joint);
    }
}

TEST_F(Joints2DTest, DistanceClampsAndTheWheel)
{
    DistanceJoint2D& distance = MakeJoint<DistanceJoint2D>("Rod", Vector3f(0, 0, 0));
    SpringJoint2D& spring = MakeJoint<SpringJoint2D>("Spring", Vector3f(0, 3, 0));
    // Both kinds share one range: 0 is raised to 0.005, and 2,000,000 is lowered to 1,000,000.
    for (const auto& [stored, expected] : {std::pair{0.0f, 0.005f}, std::pair{2000000.0f, 1000000.0f}})
    {
        distance.m_Distance = spring.m_Distance = stored;
        distance.CheckConsistency();
        spring.CheckConsistency();
        EXPECT_EQ(distance.m_Distance, expected);
        EXPECT_EQ(spring.m_Distance, expected);
    }

    // No wheel on the ground body, and nothing said about it.
    ThreadLogCapture log;
    // The rod and the spring above have left their records in the list.
    Recorded().clear();
    WheelJoint2D& lone = MakeJoint<WheelJoint2D>("Lone wheel", Vector3f(5, 0, 0));
    EXPECT_EQ(lone.GetJoint(), nullptr);
    EXPECT_TRUE(Recorded().empty());
    EXPECT_TRUE(log.Taken().empty());

    Rigidbody2D& car = MakeBody("Car", Vector3f(10, 1, 0));
    WheelJoint2D& wheel = MakeJoint<WheelJoint2D>(
        "Wheel", Vector3f(10, 0, 0), [&car](WheelJoint2D& j) { j.SetConnectedRigidbody(PPtr<Rigidbody2D>(car.GetInstanceID())); });
    ASSERT_EQ(Recorded().size(), 1u);
    // A reference into the shared list, good only until another joint is recorded or the list is
    // cleared.
    const RecordedJoint& r = Recorded()[0];
    EXPECT_EQ(r.type, e_wheelJoint);
    // The default suspension points straight up, with the same rounding of the cosine of 90
    // degrees as in the slider case.
    EXPECT_NEAR(r.axis.x, -4.4e-8f, 1e-8f);
    EXPECT_FLOAT_EQ(r.axis.y, 1.0f);
    EXPECT_FALSE(r.enableMotor);
    // The motor's limit is handed over even though the motor is off.
    EXPECT_EQ(r.maxMotor, 10000.0f);
    EXPECT_EQ(wheel.m_Suspension.m_Frequency, 2.0f);
    EXPECT_FLOAT_EQ(wheel.m_Suspension.m_DampingRatio, 0.7f);
    // 2 Hz on unit masses along the axis: m = 1/2, k = m (4 pi)^2, c = 2 m 0.7 (4 pi).
    ASSERT_NE(wheel.GetJoint(), nullptr);
    auto* library = static_cast<b2WheelJoint*>(wheel.GetJoint());
    const float omega = 4.0f * b2_pi;
    // With omega at about 12.566, the stiffness is about 78.96 and the damping about 8.80.
    EXPECT_NEAR(library->GetStiffness(), 0.5f * omega * omega, 1e-2f);
    EXPECT_NEAR(library->GetDamping(), 2.0f * 0.5f * 0.7f * omega, 1e-3f);
}

// ---- anchors and bodies

TEST_F(Joints2DTest, AnchorsScaleAndPinTheWorldPoint)
{
    // Library bodies have no scale, so the anchor has to be scaled before it is handed over: (1,
    // 1) under a scale of (2, 3) becomes (2, 3).
    HingeJoint2D& scaled = MakeJoint<HingeJoint2D>("Scaled", Vector3f(0, 0, 0), [](HingeJoint2D& j) {
        j.GetGameObject().GetTransform().SetLocalScale(Vector3f(2, 3, 1));
        j.SetAnchor(Vector2f(1, 1));
    });
    ASSERT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].anchorA.x, 2.0f);
    EXPECT_EQ(Recorded()[0].anchorA.y, 3.0f);
    EXPECT_NE(scaled.GetJoint(), nullptr);

    Recorded().clear();
    HingeJoint2D& pinned = MakeJoint<HingeJoint2D>("Pinned", Vector3f(10, 0, 0),
                                                   [](HingeJoint2D& j) { j.SetConnectedAnchor(Vector2f(0, 5)); });
    ASSERT_EQ(Recorded().size(), 1u);
    // With no connected body the ground body takes the other end, and the connected anchor is then
    // a world point: (0, 5) stays there although the hinge stands at x = 10.
    EXPECT_EQ(Recorded()[0].bodyB, GetGroundBody());
    const b2Vec2 world = pinned.GetJoint()->GetAnchorB();
    EXPECT_EQ(world.x, 0.0f);
    EXPECT_EQ(world.y, 5.0f);

    // With no joint a setter only stores; with one it rebuilds.
    HingeJoint2D& disabled = MakeJoint<HingeJoint2D>("Disabled", Vector3f(0, 8, 0), [](HingeJoint2D& j) { j.SetEnabled(false); });
    Recorded().clear();
    disabled.SetAnchor(Vector2f(4, 0));
    EXPECT_TRUE(Recorded().empty());
    EXPECT_EQ(disabled.GetAnchor().x, 4.0f);
    // The rebuild passes through the recorder like a first build, so it shows as one new record
    // with the new anchor.
    pinned.SetAnchor(Vector2f(1, 0));
    EXPECT_EQ(Recorded().size(), 1u);
    EXPECT_EQ(Recorded()[0].anchorA.x, 1.0f);
}

TEST_F(Joints2DTest, RefusedJointsBuildNothing)
{
    {
        ThreadLogCapture log;
        HingeJoint2D& self = MakeJoint<HingeJoint2D>("Selfish", Vector3f(0, 0, 0), [](HingeJoint2D& j) {
            // The body on the joint's own object, which MakeJoint has added before this setup
            // runs.
            auto* own = j.GetGameObject().QueryComponentExactClass(Rigidbody2D::kClassID);
            j.SetConnectedRigidbody(PPtr<Rigidbody2D>(own->GetInstanceID()));
        });
        EXPECT_EQ(self.GetJoint(), nullptr);
        const auto taken = log.Taken();
        // One warning and no more, so a refused joint must not be tried again during the same
        // activation.
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].message, "Cannot create 2D joint on 'Selfish' as it connects to itself.\n");
        EXPECT_EQ(taken[0].logType, kLogTypeWarning);
    }
    {
        // Without its own Rigidbody2D a joint holds nothing: no joint, no message, no crash.
        ThreadLogCapture log;
        HingeJoint2D& bodiless = MakeJoint<HingeJoint2D>("Bodiless", Vector3f(0, 0, 0), {}, false);
        EXPECT_EQ(bodiless.GetJoint(), nullptr);
        // Enabling again is a second attempt to build, and it has to stay as quiet as the first.
        bodiless.SetEnabled(false);
        bodiless.SetEnabled(true);
        EXPECT_EQ(bodiless.GetJoint(), nullptr);
        EXPECT_TRUE(log.Taken().empty());
    }
}

TEST_F(Joints2DTest, AnchorConsistencyAndWaking)
{
    HingeJoint2D& joint = MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0));
    // Disabled first, so that the bad anchors below are only stored and never reach the library.
    joint.SetEnabled(false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    joint.SetAnchor(Vector2f(nan, 1));
    joint.SetConnectedAnchor(Vector2f(1e30f, 1));
    joint.CheckConsistency();
    // One NaN resets the whole anchor: y was a valid 1 and still becomes 0. The huge connected
    // anchor is finite and is kept.
    EXPECT_EQ(joint.GetAnchor().x, 0.0f);
    EXPECT_EQ(joint.GetAnchor().y, 0.0f);
    EXPECT_EQ(joint.GetConnectedAnchor().x, 1e30f);

    Rigidbody2D& other = MakeSleepingBody("Other", Vector3f(3, 0, 0));
    b2Body* own = static_cast<Rigidbody2D*>(joint.GetGameObject().QueryComponentExactClass(Rigidbody2D::kClassID))->GetBody();
    own->SetAwake(false);
    joint.SetConnectedRigidbody(PPtr<Rigidbody2D>(other.GetInstanceID()));
    // Replaces the 1e30 from above before the joint is really built.
    joint.SetConnectedAnchor(Vector2f(0, 0));
    joint.SetEnabled(true);
    ASSERT_NE(joint.GetJoint(), nullptr);
    // The library does not wake bodies when a joint is created between them, so the component has
    // to wake both, or a sleeping pair would not respond to the new joint.
    EXPECT_TRUE(own->IsAwake());
    EXPECT_TRUE(other.GetBody()->IsAwake());
}

// ---- the kept reference angle

TEST_F(Joints2DTest, HingeKeepsItsReferenceAngleUntilToldToForget)
{
    // Returns a setup function that turns a body about z. The quaternion takes half the angle, so
    // the body ends up turned by the full one.
    auto turned = [](float angle) {
        return [angle](Rigidbody2D& body) {
            body.GetGameObject().GetTransform().SetRotation(Quaternionf(0, 0, std::sin(angle / 2), std::cos(angle / 2)));
        };
    };
    Rigidbody2D& other = MakeBody("Other", Vector3f(3, 0, 0), turned(1.25f));
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>("Hinge", Vector3f(0, 0, 0), [&](HingeJoint2D& j) {
        turned(0.5f)(*static_cast<Rigidbody2D*>(j.GetGameObject().QueryComponentExactClass(Rigidbody2D::kClassID)));
        j.SetConnectedRigidbody(PPtr<Rigidbody2D>(other.GetInstanceID()));
    });
    // Looks the library joint up on every call, because each rebuild replaces it. The joint must
    // exist, as the pointer is not checked here.
    auto reference = [&hinge] { return static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(); };
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // The reference is the other body's angle minus the hinge's own: 1.25 - 0.5 = 0.75.
    EXPECT_NEAR(reference(), 0.75f, 1e-5f);

    hinge.SetEnabled(false);
    // Turned while no joint exists. Measuring again on enabling would give 2.0 - 0.5 = 1.5, so a
    // result of 0.75 shows that the first value was kept.
    other.GetBody()->SetTransform(other.GetBody()->GetPosition(), 2.0f);
    hinge.SetEnabled(true);
    EXPECT_NEAR(reference(), 0.75f, 1e-5f);

    // A body change while playing rebuilds with the kept angle.
    other.GetGameObject().GetTransform().SetPosition(Vector3f(4, 0, 0));
    // The rebuild takes place within the position change itself; no step runs in this test.
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_NEAR(reference(), 0.75f, 1e-5f);

    // Deactivation with code 1 forgets it: the next joint measures the bodies anew.
    hinge.Deactivate(1);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_FALSE(hinge.HoldsReferenceAngle());
    // Nothing else rebuilds the joint after that deactivation, so it is asked for directly.
    hinge.ReCreate(false);
    // The hinge's own body is still at 0.5, as no step has run to pull the two together, and the
    // other is at 2.0.
    EXPECT_NEAR(reference(), 2.0f - 0.5f, 1e-5f);
}

TEST_F(Joints2DTest, DestroyingABodyReleasesItsJoints)
{
    Rigidbody2D& other = MakeBody("Other", Vector3f(3, 0, 0));
    HingeJoint2D& hinge = MakeJoint<HingeJoint2D>(
        "Hinge", Vector3f(0, 0, 0), [&](HingeJoint2D& j) { j.SetConnectedRigidbody(PPtr<Rigidbody2D>(other.GetInstanceID())); });
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Taking the body out of the world makes the library destroy the joints attached to it, so the
    // hinge must let go of its pointer or be left with a dangling one.
    other.GetGameObject().Deactivate(0);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(GetWorld()->GetJointCount(), 0);
}

// ---- stored forms


struct OldSlider
{
    float angle = 0.0f;
    static const char* GetTypeString() { return "SliderJoint2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Without this mark the stored angle would be taken for a current one.
        transfer.SetVersion(1);
        transfer.Transfer(angle, "m_Angle");
    }
};

// The version 1 suspension, which stores a direction vector where the current one has an angle.
// With hasAxis off the field is left out altogether, which is not the same as writing a zero
// vector.
struct OldSuspension
{
    Vector2f axis{0, 0};
    bool hasAxis = true;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The frequency of 3 differs from the default of 2 seen in the wheel test, so finding it
        // after the load proves that it was read.
        float ratio = 0.5f, frequency = 3.0f;
        transfer.Transfer(ratio, "m_DampingRatio");
        transfer.Transfer(frequency, "m_Frequency");
        if (hasAxis)
            transfer.Transfer(axis, "m_LocalAxis");
    }
};
// The version belongs to the nested suspension, so the wheel itself writes none.
struct OldWheel
{
    OldSuspension suspension;
    static const char* GetTypeString() { return "WheelJoint2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(suspension, "m_Suspension");
    }
};

// Stores the collision flag under its older name, which has to end up in the field behind
// GetEnableCollision.
struct OldCollide
{
    bool collide = true;
    static const char* GetTypeString() { return "HingeJoint2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(collide, "m_CollideConnected");
        transfer.Align();
    }
};

TEST_F(Joints2DTest, OlderStoredFormsLoadIntoTheNewFields)
{
    SliderJoint2D& slider = static_cast<SliderJoint2D&>(MakeComponent(SliderJoint2D::kClassID));
    OldSlider oldSlider;
    SafeReadStoredForm(oldSlider, slider);
    // Version 1 angles are converted on loading: the stored 0 must come out as 90.
    EXPECT_EQ(slider.m_Angle, 90.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct AxisCase
    {
        Vector2f axis;
        bool present;
        float angle;
    };
    // The angle is the direction of the axis in degrees: (0, 1) is 90 and (-1, 0) is 180. A NaN in
    // the axis falls back to 90. In the last case the axis is not written, so its (0, 1) plays no
    // part and the angle is 0.
    for (const AxisCase& c : {AxisCase{{0, 1}, true, 90.0f}, AxisCase{{-1, 0}, true, 180.0f},
                              AxisCase{{1, 0}, true, 0.0f}, AxisCase{{nan, 1}, true, 90.0f},
                              AxisCase{{0, 1}, false, 0.0f}})
    {
        SCOPED_TRACE(std::to_string(c.axis.x) + ", " + std::to_string(c.axis.y) + (c.present ? "" : " absent"));
        WheelJoint2D& wheel = static_cast<WheelJoint2D&>(MakeComponent(WheelJoint2D::kClassID));
        OldWheel old;
        old.suspension.axis = c.axis;
        old.suspension.hasAxis = c.present;
        SafeReadStoredForm(old, wheel);
        EXPECT_NEAR(wheel.m_Suspension.m_Angle, c.angle, 1e-4f);
        EXPECT_EQ(wheel.m_Suspension.m_Frequency, 3.0f);
    }

    Joint2D::InitializeClass();
    HingeJoint2D& hinge = static_cast<HingeJoint2D&>(MakeComponent(HingeJoint2D::kClassID));
    OldCollide collide;
    SafeReadStoredForm(collide, hinge);
    EXPECT_TRUE(hinge.GetEnableCollision());
}

// ---- springs on real steps

TEST_F(Joints2DTest, SpringPeriodFollowsTheMass)
{
    const float dt = m_Time->GetFixedDeltaTime();
    // The time between the first two upward crossings of the rest length along x.
    auto measure = [this, dt](Rigidbody2D& body, float rest, int doubleMassAtStep) {
        // Distance from the rest length: negative while the spring is compressed, positive while
        // it is stretched.
        float previous = body.GetBody()->GetPosition().x - rest;
        int crossings = 0;
        float first = 0.0f;
        for (int step = 1; step <= 200; ++step)
        {
            // Steps count from 1, so a value of 0 never matches and the mass stays fixed.
            if (step == doubleMassAtStep)
                body.SetMass(body.GetMass() * 2.0f);
            Manager().FixedStep();
            const float now = body.GetBody()->GetPosition().x - rest;
            // Counting upward crossings alone puts two of them a whole period apart; counting both
            // directions would measure half of one.
            if (previous < 0.0f && now >= 0.0f)
            {
                // Interpolates inside the step: from -0.1 to 0.3 the crossing lies at -0.1 / -0.4
                // = 0.25 of the step, counted from the end of the step before.
                const float t = (float(step - 1) + previous / (previous - now)) * dt;
                if (++crossings == 1)
                    first = t;
                else
                    return t - first;
            }
            previous = now;
        }
        // Fewer than two crossings in 200 steps: the 0 fails the caller's comparison with 0.5.
        return 0.0f;
    };
    for (int doubleAt : {0, 12})
    {
        SCOPED_TRACE(doubleAt == 0 ? "fixed mass" : "mass doubled between steps");
        const float y = doubleAt == 0 ? 0.0f : 10.0f;
        // The body starts 1.5 from its anchor with a rest length of 1, so it is released stretched
        // by 0.5. The anchor has the same y and gravity is off, which keeps the motion along x.
        SpringJoint2D& spring = MakeJoint<SpringJoint2D>("Spring", Vector3f(1.5f, y, 0), [y](SpringJoint2D& j) {
            j.m_Frequency = 2.0f;
            j.m_DampingRatio = 0.0f;
            j.m_Distance = 1.0f;
            j.SetConnectedAnchor(Vector2f(0, y));
            auto* body = static_cast<Rigidbody2D*>(j.GetGameObject().QueryComponentExactClass(Rigidbody2D::kClassID));
            body->SetAngularDrag(0);
            body->SetGravityScale(0);
        });
        auto& body = *static_cast<Rigidbody2D*>(spring.GetGameObject().QueryComponentExactClass(Rigidbody2D::kClassID));
        // 2 Hz without damping gives a period of 0.5. The mass is doubled before the first
        // crossing that counts, and with an unchanged stiffness the period would grow by sqrt(2)
        // to about 0.707, far outside the tolerance, so the stiffness has to follow the mass.
        EXPECT_NEAR(measure(body, 1.0f, doubleAt), 0.5f, 0.025f);
        spring.GetGameObject().Deactivate(0);
    }
}
} // namespace
