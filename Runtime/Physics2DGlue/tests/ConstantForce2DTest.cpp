// ConstantForce2D on real steps: what reaches the body each fixed step, what is left alone, and
// the consistency check of stored values.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include "Runtime/Physics2DGlue/ConstantForce2D.h"

#include <cmath>
#include <limits>

namespace
{
class ConstantForce2DTest : public Physics2DFixture
{
protected:
    ConstantForce2D& Push(GameObject& gameObject)
    {
        return static_cast<ConstantForce2D&>(AddComponent(gameObject, ConstantForce2D::kClassID));
    }
    // One fixed step as the player loop runs it: the fixed behaviours, then the world.
    void FixedStep()
    {
        GetFixedBehaviourManager().Update();
        Manager().FixedStep();
    }
};

TEST_F(ConstantForce2DTest, TorqueAndRelativeForceReachTheBodyEveryStep)
{
    GameObject& gameObject = MakeGameObject("Pushed");
    gameObject.GetTransform().SetRotation(Quaternionf(0, 0, std::sin(0.25f * b2_pi), std::cos(0.25f * b2_pi)));
    auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
    body.SetGravityScale(0);
    ConstantForce2D& push = Push(gameObject);
    push.m_Torque = 180.0f;
    push.m_RelativeForce = Vector2f(1, 0);
    Activate(gameObject);

    // The accumulators as the step sees them: the manager's pass alone.
    GetFixedBehaviourManager().Update();
    b2Body* b = body.GetBody();
    // The library keeps its accumulators private; the velocities after one step show them.
    const float dt = m_Time->GetFixedDeltaTime();
    const float inertia = b->GetInertia();
    Manager().FixedStep();
    EXPECT_NEAR(b->GetAngularVelocity(), 3.1415927f / inertia * dt, 1e-4f);
    EXPECT_NEAR(b->GetLinearVelocity().x, 0.0f, 1e-6f);
    EXPECT_GT(b->GetLinearVelocity().y, 0.0f);
    const float firstY = b->GetLinearVelocity().y;
    FixedStep();
    EXPECT_GT(b->GetLinearVelocity().y, firstY * 1.5f);

    // Disabled: nothing more from the next step on.
    push.SetEnabled(false);
    const float w = b->GetAngularVelocity();
    Manager().FixedStep();
    GetFixedBehaviourManager().Update();
    Manager().FixedStep();
    EXPECT_NEAR(b->GetAngularVelocity(), w, std::fabs(w) * 0.01f);
}

TEST_F(ConstantForce2DTest, KinematicOrMissingBodiesReceiveNothing)
{
    GameObject& lone = MakeGameObject("Lone");
    Push(lone).m_Force = Vector2f(5, 0);
    Activate(lone);
    GetFixedBehaviourManager().Update(); // nothing to push, nothing to report

    GameObject& gameObject = MakeGameObject("Kinematic");
    auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
    body.SetIsKinematic(true);
    ConstantForce2D& push = Push(gameObject);
    push.m_Force = Vector2f(5, 0);
    push.m_Torque = 90.0f;
    Activate(gameObject);
    body.GetBody()->SetAwake(false);
    FixedStep();
    EXPECT_FALSE(body.GetBody()->IsAwake());
    EXPECT_EQ(body.GetBody()->GetLinearVelocity().x, 0.0f);
}

TEST_F(ConstantForce2DTest, NonFiniteStoredValuesBecomeZero)
{
    ConstantForce2D& push = static_cast<ConstantForce2D&>(MakeComponent(ConstantForce2D::kClassID));
    push.m_Force = Vector2f(std::numeric_limits<float>::quiet_NaN(), 1);
    push.m_RelativeForce = Vector2f(2, std::numeric_limits<float>::infinity());
    push.m_Torque = std::numeric_limits<float>::infinity();
    push.CheckConsistency();
    EXPECT_EQ(push.m_Force.x, 0.0f);
    EXPECT_EQ(push.m_Force.y, 0.0f);
    EXPECT_EQ(push.m_RelativeForce.x, 0.0f);
    EXPECT_EQ(push.m_Torque, 0.0f);
    push.m_Force = Vector2f(1e30f, 1);
    push.CheckConsistency();
    EXPECT_EQ(push.m_Force.x, 1e30f);
}
} // namespace
