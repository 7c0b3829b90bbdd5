// Rigidbody2D on its own: the consistency clamps, the body it creates (type, sleep, bullet), the
// mass rule over the library's own mass data, kinematic switches, angular velocity in degrees,
// forces and impulses, and following Transform moves.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/ObjectModel/RootMotionData.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"

#include <cmath>
#include <functional>

// Hands out references to the stored fields, so a test can put in a value that no setter has
// looked at. What CheckConsistency does to it can then be seen by itself.
struct Rigidbody2DTestAccess
{
    static float& Mass(Rigidbody2D& body) { return body.m_Mass; }
    static float& LinearDrag(Rigidbody2D& body) { return body.m_LinearDrag; }
    static float& GravityScale(Rigidbody2D& body) { return body.m_GravityScale; }
    static uint8_t& Interpolate(Rigidbody2D& body) { return body.m_Interpolate; }
    static uint8_t& SleepingMode(Rigidbody2D& body) { return body.m_SleepingMode; }
    static uint8_t& CollisionDetection(Rigidbody2D& body) { return body.m_CollisionDetection; }
};

namespace
{
using Access = Rigidbody2DTestAccess;

// One row per stored value. The getter answers a float so that masses and the small mode numbers
// share one column; numbers that small are exact in a float.
struct BodyClampCase
{
    const char* name;
    std::function<void(Rigidbody2D&)> set;
    std::function<float(Rigidbody2D&)> get;
    float expected;
};

class Rigidbody2DTest : public Physics2DFixture
{
};
} // namespace

TEST_F(Rigidbody2DTest, CheckConsistencyClampsStoredValues)
{
    // Quantities are clamped to the nearest end of their range: mass 0 becomes 0.0001 and 5000000
    // becomes 1000000. Modes are not: interpolate 7 falls to 0 although 2 is valid, so an unknown
    // mode goes to a fixed fallback instead of the nearest one.
    const BodyClampCase cases[] = {
        {"mass 0", [](Rigidbody2D& b) { Access::Mass(b) = 0.0f; }, [](Rigidbody2D& b) { return b.GetMass(); }, 0.0001f},
        {"mass 5000000", [](Rigidbody2D& b) { Access::Mass(b) = 5000000.0f; }, [](Rigidbody2D& b) { return b.GetMass(); },
         1000000.0f},
        {"linear drag -1", [](Rigidbody2D& b) { Access::LinearDrag(b) = -1.0f; },
         [](Rigidbody2D& b) { return b.GetLinearDrag(); }, 0.0f},
        {"gravity scale -2000000", [](Rigidbody2D& b) { Access::GravityScale(b) = -2000000.0f; },
         [](Rigidbody2D& b) { return b.GetGravityScale(); }, -1000000.0f},
        {"interpolate 7", [](Rigidbody2D& b) { Access::Interpolate(b) = 7; },
         [](Rigidbody2D& b) { return float(b.GetInterpolation()); }, 0.0f},
        {"interpolate 2 stays", [](Rigidbody2D& b) { Access::Interpolate(b) = 2; },
         [](Rigidbody2D& b) { return float(b.GetInterpolation()); }, 2.0f},
        {"sleeping mode 3", [](Rigidbody2D& b) { Access::SleepingMode(b) = 3; },
         [](Rigidbody2D& b) { return float(b.GetSleepingMode()); }, 1.0f},
        {"collision detection 2", [](Rigidbody2D& b) { Access::CollisionDetection(b) = 2; },
         [](Rigidbody2D& b) { return float(b.GetCollisionDetection()); }, 0.0f},
    };
    for (const BodyClampCase& c : cases)
    {
        // Each case gets a new component without a body, so no case sees another's values and the
        // getters read what is stored.
        auto& body = static_cast<Rigidbody2D&>(MakeComponent(Rigidbody2D::kClassID));
        c.set(body);
        body.CheckConsistency();
        EXPECT_EQ(c.get(body), c.expected) << c.name;
    }
}

TEST_F(Rigidbody2DTest, AnActiveObjectGetsADynamicBodyAtItsTransform)
{
    GameObject& gameObject = MakeGameObject("Body");
    gameObject.GetTransform().SetPosition(Vector3f(3.0f, 4.0f, 5.0f));
    gameObject.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.5f));
    auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
    // Adding the component to an object that is not yet active makes no body; Activate does that,
    // taking the pose the Transform has by then.
    EXPECT_EQ(body.GetBody(), nullptr);
    Activate(gameObject);
    ASSERT_NE(body.GetBody(), nullptr);
    b2Body& b = *body.GetBody();
    EXPECT_EQ(b.GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(b.GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(b.GetPosition().y, 4.0f);
    EXPECT_NEAR(b.GetAngle(), 0.5f, 1e-6f);
    // The user pointer is the way back from a library body to its Rigidbody2D, so it has to name
    // this very component.
    EXPECT_EQ(Box2DAdapter::GetUserPointer<Rigidbody2D>(b), &body);
    EXPECT_TRUE(body.GetDepthNode().IsLinked());
    // Deactivating destroys the b2Body, so the reference b is dangling from here on; the checks
    // below go through the component and the world instead.
    gameObject.Deactivate(0);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_FALSE(body.GetDepthNode().IsLinked());
    // The world still counts one body although this component has given up its own, so an empty
    // scene is at 1 here and not at 0.
    EXPECT_EQ(GetWorld()->GetBodyCount(), 1);
}

TEST_F(Rigidbody2DTest, SleepingModeDecidesHowTheBodyStartsAndWhetherItSleeps)
{
    // Created as a loaded body is, without re-applying its settings on activation.
    auto& asleep = static_cast<Rigidbody2D&>(AddComponent(MakeGameObject("Asleep"), Rigidbody2D::kClassID));
    asleep.SetSleepingMode(Rigidbody2D::kStartAsleep);
    // The body is made directly, because MakeBody would activate the object and activation wakes a
    // body that started asleep.
    ASSERT_NE(asleep.CreateBody(), nullptr);
    Rigidbody2D& never =
        MakeBody("Never", Vector3f(2.0f, 0.0f, 0.0f), [](Rigidbody2D& b) { b.SetSleepingMode(Rigidbody2D::kNeverSleep); });
    Rigidbody2D& awake = MakeBody("Awake", Vector3f(4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(asleep.IsSleeping());
    EXPECT_FALSE(never.IsSleeping());
    // Never sleeping is more than being awake now: the library is told not to let this body sleep
    // at all. The default body below is awake too but may sleep later.
    EXPECT_FALSE(never.GetBody()->IsSleepingAllowed());
    EXPECT_FALSE(awake.IsSleeping());
    EXPECT_TRUE(awake.GetBody()->IsSleepingAllowed());
    Rigidbody2D& bullet =
        MakeBody("Bullet", Vector3f(6.0f, 0.0f, 0.0f), [](Rigidbody2D& b) { b.SetCollisionDetection(1); });
    EXPECT_TRUE(bullet.GetBody()->IsBullet());
}

TEST_F(Rigidbody2DTest, WithoutFixturesTheMassRuleGivesTheSetMassAndUnitInertia)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f), [](Rigidbody2D& b) { b.SetMass(2.5f); });
    b2Body& b = *body.GetBody();
    EXPECT_FLOAT_EQ(b.GetMass(), 2.5f);
    EXPECT_EQ(b.GetLocalCenter(), b2Vec2(0.0f, 0.0f));
    // With no fixtures there is no area to derive an inertia from, so the rule uses 1; an inertia
    // of 0 would keep torques from turning the body.
    EXPECT_FLOAT_EQ(b.GetInertia(), 1.0f);
    // Fixing the angle takes away the inertia and leaves the mass, so the body still answers to
    // forces but cannot spin. Releasing it has to bring the inertia of 1 back.
    body.SetFixedAngle(true);
    EXPECT_FLOAT_EQ(b.GetMass(), 2.5f);
    EXPECT_FLOAT_EQ(b.GetInertia(), 0.0f);
    body.SetFixedAngle(false);
    EXPECT_FLOAT_EQ(b.GetInertia(), 1.0f);
    // The library gives a kinematic body no mass, so the way back to dynamic has to apply the mass
    // rule again; otherwise the set 2.5 would be lost.
    body.SetIsKinematic(true);
    body.SetIsKinematic(false);
    EXPECT_FLOAT_EQ(b.GetMass(), 2.5f);
    EXPECT_FLOAT_EQ(b.GetInertia(), 1.0f);
}

TEST_F(Rigidbody2DTest, TheMassRuleScalesTheFixturesAreaToTheSetMass)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f), [](Rigidbody2D& b) { b.SetMass(2.0f); });
    b2Body& b = *body.GetBody();
    // Areas 1 and 3, centred at x 0 and x 4: the centre is at x 3.
    b2PolygonShape small;
    // SetAsBox takes half extents: 0.5 by 0.5 is a 1 by 1 box, and 1.5 by 0.5 below is 3 by 1.
    small.SetAsBox(0.5f, 0.5f);
    b2PolygonShape large;
    large.SetAsBox(1.5f, 0.5f, b2Vec2(4.0f, 0.0f), 0.0f);
    b2Fixture* first = b.CreateFixture(&small, 1.0f);
    b2Fixture* second = b.CreateFixture(&large, 1.0f);
    // The fixtures were put on the library's body directly, so the rule is called by hand. At
    // density 1 they weigh 1 + 3 = 4, and the rule scales that to the set mass of 2.
    Box2DAdapter::ApplyMassRule(b, body.GetMass());
    EXPECT_FLOAT_EQ(b.GetMass(), 2.0f);
    // The centre is weighted by area, (1 * 0 + 3 * 4) / 4 = 3, and scaling the mass does not move
    // it.
    EXPECT_NEAR(b.GetLocalCenter().x, 3.0f, 1e-5f);
    EXPECT_NEAR(b.GetLocalCenter().y, 0.0f, 1e-6f);
    // Area inertia about the centre, scaled by mass / area: (1/6 + 9 + 2.5 + 3) * 2 / 4.
    const float areaInertia = (1.0f / 6.0f + 1.0f * 9.0f) + (3.0f * (9.0f + 1.0f) / 12.0f + 3.0f * 1.0f);
    // The library reads the inertia back about the body origin.
    EXPECT_NEAR(b.GetInertia() - 2.0f * 9.0f, areaInertia * 0.5f, 1e-3f);
    // A sensor (a trigger's fixture) does not count.
    first->SetSensor(true);
    // Turning a fixture into a sensor does not recompute the mass by itself, so the rule runs
    // again; only the large box counts now and the centre moves to its own x of 4.
    Box2DAdapter::ApplyMassRule(b, body.GetMass());
    EXPECT_NEAR(b.GetLocalCenter().x, 4.0f, 1e-5f);
    // No Collider2D stands behind these two fixtures, so the test removes what it put on the body.
    b.DestroyFixture(first);
    b.DestroyFixture(second);
}

TEST_F(Rigidbody2DTest, KinematicStopsAMovingBody)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
    body.SetVelocity(Vector2f(3.0f, -1.0f));
    body.SetAngularVelocity(90.0f);
    // A kinematic body in the library keeps moving with whatever velocity it has, so the switch
    // itself has to clear both the linear and the angular one.
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    // This is the library's view of a kinematic body.
    EXPECT_EQ(body.GetBody()->GetMass(), 0.0f);
}

TEST_F(Rigidbody2DTest, AngularVelocityReadsInDegreesPerSecond)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
    // Set on the library's body, which works in radians per second: pi there reads as 180 through
    // the component.
    body.GetBody()->SetAngularVelocity(3.14159265f);
    EXPECT_NEAR(body.GetAngularVelocity(), 180.0f, 1e-4f);
    // This component has no body, and its velocities read as zero.
    auto& loose = static_cast<Rigidbody2D&>(MakeComponent(Rigidbody2D::kClassID));
    EXPECT_EQ(loose.GetAngularVelocity(), 0.0f);
    EXPECT_EQ(loose.GetVelocity(), Vector2f(0.0f, 0.0f));
}

TEST_F(Rigidbody2DTest, ImpulsesChangeVelocityByTheInverseMassAndKinematicBodiesIgnoreForces)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f), [](Rigidbody2D& b) { b.SetMass(2.0f); });
    // Mode 1 is an impulse: the velocity changes at once, without a step, by 4 / 2 = 2.
    body.AddForce(Vector2f(4.0f, 0.0f), 1);
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 2.0f);
    // AddForce pushes at the centre of mass, so it must not start a spin.
    EXPECT_EQ(body.GetAngularVelocity(), 0.0f);
    body.GetBody()->SetTransform(b2Vec2(0.0f, 0.0f), 1.5707964f);
    // After the quarter turn the body's own x axis points along the world's y. The impulse of 2
    // adds 2 / 2 = 1 to y, and the x velocity of 2 from before stays.
    body.AddRelativeForce(Vector2f(2.0f, 0.0f), 1);
    EXPECT_NEAR(body.GetVelocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(body.GetVelocity().y, 1.0f, 1e-5f);
    body.AddTorque(0.5f, 1);
    // Unit inertia: the angular impulse is the change in rad/s.
    EXPECT_NEAR(body.GetAngularVelocity(), 0.5f * 57.29578f, 1e-3f);

    Rigidbody2D& kinematic =
        MakeBody("Kinematic", Vector3f(3.0f, 0.0f, 0.0f), [](Rigidbody2D& b) { b.SetIsKinematic(true); });
    // Both calls have to be ignored without an error; a kinematic body moves only as it is told
    // to.
    kinematic.AddForce(Vector2f(4.0f, 0.0f), 1);
    kinematic.AddTorque(1.0f, 1);
    EXPECT_EQ(kinematic.GetVelocity(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(kinematic.GetAngularVelocity(), 0.0f);
}

TEST_F(Rigidbody2DTest, ScriptMovesOfTheTransformMoveTheBody)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Transform& transform = body.GetTransform();
    // No frame runs in this test, so the body has to follow within the SetPosition call itself.
    // The z of 1 has no counterpart in the body.
    transform.SetPosition(Vector3f(7.0f, -2.0f, 1.0f));
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().x, 7.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().y, -2.0f);
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), -0.25f));
    EXPECT_NEAR(body.GetBody()->GetAngle(), -0.25f, 1e-6f);
    // A move that only turns the Transform must not disturb the position set before it.
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().x, 7.0f);
}

TEST_F(Rigidbody2DTest, RootMotionDrivesAKinematicBodyAndIsMarkedHandled)
{
    Rigidbody2D& body = MakeBody("Body", Vector3f(1.0f, 1.0f, 0.0f), [](Rigidbody2D& b) { b.SetIsKinematic(true); });
    RootMotionData motion;
    motion.deltaPosition = Vector3f(0.5f, -0.25f, 0.0f);
    motion.targetRotation = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.3f);
    // The delta is added to where the body is, (1 + 0.5, 1 - 0.25) = (1.5, 0.75), and it takes
    // effect in the call, without a step.
    body.AnimatorMove(motion);
    EXPECT_EQ(motion.didApply, 1);
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().y, 0.75f);
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.3f, 1e-6f);
    // A record already handled changes nothing.
    body.AnimatorMove(motion);
    // The mark left by the first call stops the second; applied twice, the delta would have
    // brought x to 2.
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().x, 1.5f);
}
