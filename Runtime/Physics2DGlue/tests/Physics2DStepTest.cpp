// The world's fixed step and the per-frame pass: write-back order by depth, what the write-back
// keeps of the Transform (z, tilt), non-finite poses, sleeping bodies, the one-step target angle,
// interpolation and extrapolation, and the teleport rule of interpolated bodies.
#include "Runtime/Physics2DGlue/tests/Physics2DTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kPi = 3.14159265f;

// The angle is in radians, the unit b2Body::GetAngle answers in; an angular velocity read from a
// Rigidbody2D is in degrees and has to be multiplied by 0.017453292 first.
Quaternionf AboutZ(float angle)
{
    return AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), angle);
}
Quaternionf AboutX(float angle)
{
    return AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), angle);
}

// The tolerance applies to each of the four components, not to an angle, so a tolerance of 0 asks
// for the exact same quaternion up to its overall sign.
void ExpectRotationNear(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    // q and -q are the same rotation.
    const float sign = Dot(actual, expected) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x, sign * expected.x, tolerance);
    EXPECT_NEAR(actual.y, sign * expected.y, tolerance);
    EXPECT_NEAR(actual.z, sign * expected.z, tolerance);
    EXPECT_NEAR(actual.w, sign * expected.w, tolerance);
}

// Both helpers rely on SettleClock having run: before that a frame does not follow the clock, so
// the number of steps it runs is not what the helpers assume.
class Physics2DStepTest : public Physics2DFixture
{
protected:
    // Frames that each run exactly one fixed step.
    void StepFrames(int count)
    {
        // Moving the clock by exactly one fixed delta makes one more step due in each frame, and
        // RunFrame still does the interpolation pass after it.
        for (int i = 0; i < count; ++i)
            RunFrame(double(m_Time->GetFixedDeltaTime()));
    }
    // A frame shorter than a fixed step: no step, only the per-frame pass.
    void PartialFrame()
    {
        // The gap is the time left until the next step is due, and half of it is used. With a
        // fixed time of 1.00, a delta of 0.02 and a frame time of 1.00, the gap is 0.02 and the
        // frame moves 0.01, ending midway between two steps.
        const double gap = m_Time->GetFixedTime() + double(m_Time->GetFixedDeltaTime()) - m_Time->GetFrameTime();
        // An ASSERT in a void helper leaves only the helper: the test records the failure but runs
        // on after the call.
        ASSERT_EQ(RunFrame(gap * 0.5), 0);
    }
};

// Passed as MakeBody's setup, so the gravity scale is already 0 when the body is activated and it
// has no fall to disturb the angle checks.
auto Weightless = [](Rigidbody2D& body) { body.SetGravityScale(0.0f); };
} // namespace

// The parent has to be written first because moving a parent carries its children along. Were the
// child written first, the parent's later write would shift it off its own body's position.
TEST_F(Physics2DStepTest, AParentBodyIsWrittenBeforeItsChild)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    Attach(child, parent);
    child.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    AddComponent(parent, TransformChangeProbe::kClassID);
    auto& parentBody = static_cast<Rigidbody2D&>(AddComponent(parent, Rigidbody2D::kClassID));
    Component& childProbe = AddComponent(child, TransformChangeProbe::kClassID);
    auto& childBody = static_cast<Rigidbody2D&>(AddComponent(child, Rigidbody2D::kClassID));
    // The child is activated ahead of the parent, so the order of these calls does not favour the
    // parent; its place in the write-back has to come from the depth lists checked below.
    Activate(child);
    Activate(parent);
    ASSERT_NE(parentBody.GetBody(), nullptr);
    ASSERT_NE(childBody.GetBody(), nullptr);
    EXPECT_EQ(Manager().GetDepthList(0).next, &parentBody.GetDepthNode());
    EXPECT_EQ(Manager().GetDepthList(1).next, &childBody.GetDepthNode());

    SettleClock();
    // Attaching, placing and settling may have logged messages too; clearing here leaves just
    // those of the single step that follows.
    SceneTest::Events().clear();
    StepFrames(1);
    const std::vector<SceneTest::Event> messages = EventsOf(SceneTest::Event::kMessage);
    // Three is the least a correct step can give: the parent's write tells the parent's probe and
    // the child's probe, then the child's own write tells the child's probe again.
    ASSERT_GE(messages.size(), 3u);
    // The parent's write-back reaches both probes; the child's own write comes after it.
    EXPECT_NE(messages[0].instanceID, childProbe.GetInstanceID());
    EXPECT_EQ(messages.back().instanceID, childProbe.GetInstanceID());
    EXPECT_FLOAT_EQ(child.GetTransform().GetPosition().y, childBody.GetBody()->GetPosition().y);
    EXPECT_FLOAT_EQ(parent.GetTransform().GetPosition().y, parentBody.GetBody()->GetPosition().y);
    // Shows that gravity really moved the parent; if nothing had moved, the two position checks
    // above would hold without any write-back.
    EXPECT_LT(parentBody.GetBody()->GetPosition().y, 0.0f);
}

// A 2D body knows x, y and one angle. The rest of the 3D pose has to survive the write-back, which
// is why the object starts with a z of 5 and a tilt the body cannot represent.
TEST_F(Physics2DStepTest, TheWriteBackKeepsZAndTiltAndTakesTheTwistFromTheBody)
{
    GameObject& gameObject = MakeGameObject("Tilted");
    gameObject.GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 5.0f));
    const Quaternionf tilt = AboutX(30.0f * 0.017453292f);
    gameObject.GetTransform().SetRotation(tilt);
    auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
    Activate(gameObject);
    // The velocity is held by the b2Body, which exists only once Activate has run, so this call
    // cannot move up into the setup.
    body.SetAngularVelocity(90.0f);
    SettleClock();
    StepFrames(3);
    const float angle = body.GetBody()->GetAngle();
    // Without a turn the expected rotation below would be the bare tilt, and the check would not
    // show that the twist arrives.
    ASSERT_GT(angle, 0.0f);
    Vector3f position;
    Quaternionf rotation;
    gameObject.GetTransform().GetPositionAndRotation(position, rotation);
    EXPECT_EQ(position.z, 5.0f);
    EXPECT_FLOAT_EQ(position.x, body.GetBody()->GetPosition().x);
    // The twist stands on the left, so it is applied after the tilt and about the world's z axis;
    // the other order would spin the object about its tilted axis.
    ExpectRotationNear(rotation, AboutZ(angle) * tilt, 1e-5f);
}

TEST_F(Physics2DStepTest, ANonFinitePoseIsResetToTheOriginWithoutVelocity)
{
    Rigidbody2D& body = MakeBody("Lost", Vector3f(4.0f, 4.0f, 2.0f));
    SettleClock();
    // Set on the library's body directly, past the Rigidbody2D. Only x is not a number, yet the
    // good y of 1 is given up as well: the whole position goes back to the origin.
    body.GetBody()->SetTransform(b2Vec2(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.0f);
    body.SetVelocity(Vector2f(1.0f, 1.0f));
    StepFrames(1);
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(body.GetVelocity(), Vector2f(0.0f, 0.0f));
    const Vector3f position = body.GetTransform().GetPosition();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    // The reset covers what the body owns, x and y; the z of 2 is the Transform's and stays.
    EXPECT_EQ(position.z, 2.0f);
}

TEST_F(Physics2DStepTest, ASleepingBodyIsNotWrittenBack)
{
    // The clock is settled before the body exists, so the frames that do it cannot act on the
    // sleeping body.
    SettleClock();
    Rigidbody2D& body = MakeSleepingBody("Asleep", Vector3f(0.0f, 0.0f, 0.0f));
    // An ordinary SetPosition would move the body too. Without the notification the Transform is
    // at 10 and the body at 0, so a write-back would show up as a jump back to 0.
    body.GetTransform().SetPositionWithoutNotification(Vector3f(10.0f, 10.0f, 0.0f));
    StepFrames(2);
    ASSERT_TRUE(body.IsSleeping());
    EXPECT_EQ(body.GetTransform().GetPosition().x, 10.0f);
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(0.0f, 0.0f));
}

TEST_F(Physics2DStepTest, TargetAngleHoldsForOneStepThenTheSavedMotionReturns)
{
    SettleClock();
    Rigidbody2D& body = MakeBody("Turning", Vector3f(0.0f, 0.0f, 0.0f), Weightless);
    // 57.29578 degrees per second is 1 rad/s, the motion that has to come back after the hold.
    body.SetAngularVelocity(57.29578f);
    const float saved = body.GetBody()->GetAngularVelocity();
    const float dt = m_Time->GetFixedDeltaTime();
    body.SetTargetAngle(kPi + 0.1f);
    EXPECT_TRUE(body.IsHoldingTargetAngle());
    // The turn takes the short way round: from 0 to pi + 0.1 it is pi + 0.1 - 2 pi, about -3.04
    // rad, and dividing by the step length gives the speed that covers it in one step.
    EXPECT_NEAR(body.GetBody()->GetAngularVelocity(), (-kPi + 0.1f) / dt, 1e-3f);
    // Damping would slow the body during the step and leave it short of the target, so it is off
    // for the hold and returns to 0.05 afterwards.
    EXPECT_EQ(body.GetBody()->GetAngularDamping(), 0.0f);
    // While held the saved velocity is what reads.
    EXPECT_FLOAT_EQ(body.GetAngularVelocity(), saved * 57.29578f);
    StepFrames(1);
    // The library caps one step's turn at its compiled maximum rotation (a quarter turn).
    EXPECT_NEAR(body.GetBody()->GetAngle(), -0.5f * kPi, 1e-4f);
    EXPECT_FALSE(body.IsHoldingTargetAngle());
    EXPECT_EQ(body.GetBody()->GetAngularVelocity(), saved);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.05f);

    // A turn within that cap is reached exactly in one step.
    body.GetBody()->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    // From angle 0, a turn of 1 rad is below the quarter turn of about 1.57, so the held speed of
    // 1 / dt lands on the target.
    body.SetTargetAngle(1.0f);
    StepFrames(1);
    EXPECT_NEAR(body.GetBody()->GetAngle(), 1.0f, 1e-5f);
}

TEST_F(Physics2DStepTest, InterpolationFractionIsClampedToOneStep)
{
    struct Case
    {
        float elapsed;
        float expected;
    };
    // 0.005 / 0.02 is 0.25. The outer cases leave the range before clamping: -0.01 gives -0.5 and
    // becomes 0, 0.05 gives 2.5 and becomes 1.
    const Case cases[] = {{-0.01f, 0.0f}, {0.0f, 0.0f}, {0.005f, 0.25f}, {0.02f, 1.0f}, {0.05f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(InterpolationFraction(c.elapsed, 0.02f), c.expected) << c.elapsed;
}

TEST_F(Physics2DStepTest, AnInterpolatedBodyMovesOnlyOnceAStepSavedItsPose)
{
    SettleClock();
    Rigidbody2D& body =
        MakeBody("Smooth", Vector3f(0.0f, 0.0f, 0.0f), [](Rigidbody2D& b) { b.SetInterpolation(Rigidbody2D::kInterpolate); });
    // No step has run yet, so the body is not in the interpolation list and this pass must leave
    // it alone.
    Manager().InterpolateBodies();
    EXPECT_EQ(body.GetTransform().GetPosition().y, 0.0f);
    EXPECT_FALSE(body.GetInterpolationNode().IsLinked());
    StepFrames(1);
    // Joined the list in this step's write-back, without a saved pose: left where the step put it.
    EXPECT_TRUE(body.GetInterpolationNode().IsLinked());
    EXPECT_FALSE(body.IsPreviousPoseValid());
    EXPECT_FLOAT_EQ(body.GetTransform().GetPosition().y, body.GetBody()->GetPosition().y);

    // The second step finds the body already listed and saves the pose it starts from, which gives
    // the pass two poses to blend.
    StepFrames(1);
    ASSERT_TRUE(body.IsPreviousPoseValid());
    PartialFrame();
    const float elapsed = float(m_Time->GetCurTime()) - float(m_Time->GetFixedTime());
    const float t = InterpolationFraction(elapsed, m_Time->GetFixedDeltaTime());
    ASSERT_GT(t, 0.0f);
    // Strictly between 0 and 1 both poses count in the blend; at either end one of them would drop
    // out of the check below.
    ASSERT_LT(t, 1.0f);
    const float previous = body.GetPreviousPose().position.y;
    const float simulated = body.GetLastSimulatedPose().position.y;
    ASSERT_LT(simulated, previous);
    // A plain linear blend: with a previous y of -0.01, a simulated y of -0.03 and t at 0.5, the
    // Transform shows -0.02.
    EXPECT_FLOAT_EQ(body.GetTransform().GetPosition().y, previous * (1.0f - t) + simulated * t);
    // The body itself stays at the simulated pose.
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().y, simulated);
}

TEST_F(Physics2DStepTest, ExtrapolationRunsOnWithTheVelocityAndTurnsOnlyWhenSpinning)
{
    Rigidbody2D& body = MakeBody("Ahead", Vector3f(0.0f, 0.0f, 0.0f), [](Rigidbody2D& b) {
        // Without gravity the velocity stays at 2, so the distance run ahead is simply 2 times the
        // time since the last step: 0.01 s gives 0.02.
        b.SetGravityScale(0.0f);
        b.SetInterpolation(Rigidbody2D::kExtrapolate);
    });
    body.SetVelocity(Vector2f(2.0f, 0.0f));
    SettleClock();
    StepFrames(2);
    PartialFrame();
    const float elapsed = float(m_Time->GetCurTime()) - float(m_Time->GetFixedTime());
    ASSERT_GT(elapsed, 0.0f);
    const Pose2D simulated = body.GetLastSimulatedPose();
    EXPECT_FLOAT_EQ(body.GetTransform().GetPosition().x, simulated.position.x + 2.0f * elapsed);
    // No spin: the simulated rotation as it is.
    ExpectRotationNear(body.GetTransform().GetRotation(), simulated.rotation, 0.0f);

    body.SetAngularVelocity(90.0f);
    StepFrames(1);
    PartialFrame();
    const float spinElapsed = float(m_Time->GetCurTime()) - float(m_Time->GetFixedTime());
    const Pose2D spun = body.GetLastSimulatedPose();
    // Read back instead of reusing 90, because angular damping has slowed the spin a little during
    // the step.
    const float w = body.GetAngularVelocity();
    ASSERT_GT(w, 80.0f);
    ExpectRotationNear(body.GetTransform().GetRotation(), AboutZ(w * 0.017453292f * spinElapsed) * spun.rotation, 1e-5f);
}

TEST_F(Physics2DStepTest, AMoveWithinATenThousandthIsNoTeleport)
{
    Rigidbody2D& body = MakeBody("Smooth", Vector3f(0.0f, 0.0f, 0.0f), [](Rigidbody2D& b) {
        b.SetGravityScale(0.0f);
        b.SetInterpolation(Rigidbody2D::kInterpolate);
    });
    SettleClock();
    StepFrames(2);
    ASSERT_TRUE(body.IsPreviousPoseValid());
    const Vector3f last = body.GetLastTransformPose().position;
    // Both moves are measured from the pose last written to the Transform. This one, 0.00005,
    // counts as no move of its own and keeps the saved pose, so interpolation goes on.
    body.GetTransform().SetPosition(last + Vector3f(0.00005f, 0.0f, 0.0f));
    EXPECT_TRUE(body.IsPreviousPoseValid());
    // A move of 0.01 is a teleport: the saved pose is dropped, since blending from it would smear
    // the jump over a frame, and the body goes to the new place.
    body.GetTransform().SetPosition(last + Vector3f(0.01f, 0.0f, 0.0f));
    EXPECT_FALSE(body.IsPreviousPoseValid());
    EXPECT_FLOAT_EQ(body.GetBody()->GetPosition().x, last.x + 0.01f);
}

TEST_F(Physics2DStepTest, AKinematicChildFollowsItsParentsWriteBack)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    Attach(child, parent);
    child.GetTransform().SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    auto& parentBody = static_cast<Rigidbody2D&>(AddComponent(parent, Rigidbody2D::kClassID));
    auto& childBody = static_cast<Rigidbody2D&>(AddComponent(child, Rigidbody2D::kClassID));
    // Gravity does not act on a kinematic body, so the child can only come down by following its
    // Transform when the parent's write-back moves it.
    childBody.SetIsKinematic(true);
    Activate(child);
    Activate(parent);
    SettleClock();
    StepFrames(3);
    ASSERT_LT(parentBody.GetBody()->GetPosition().y, 0.0f);
    // The child's local offset is (2, 0) and the parent does not turn, so both share y while the
    // child stays at x 2.
    EXPECT_FLOAT_EQ(childBody.GetBody()->GetPosition().y, parentBody.GetBody()->GetPosition().y);
    EXPECT_FLOAT_EQ(childBody.GetBody()->GetPosition().x, 2.0f);
}
