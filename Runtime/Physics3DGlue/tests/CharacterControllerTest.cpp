// Character controllers in a started kit: their scaled capsule and kit description, moves (with
// their filters, flags, vertical speed and Transform placement) and the hit messages they send.

#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"
#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include "Platform/PhysicsKit/PxController.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/RootMotionData.h"
#include "Runtime/Physics3DGlue/CharacterController.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int& HeardControllerHits()
{
    static int count = 0;
    return count;
}

// When set, the first hit message disables the controller that sent it.
CharacterController*& DisableOnHit()
{
    static CharacterController* controller = nullptr;
    return controller;
}

void RecordControllerHit(Component&, int messageIndex, MessageData&)
{
    if (MessageIdentifierOfIndex(messageIndex).messageID != kControllerColliderHit.messageID)
        return;
    ++HeardControllerHits();
    if (CharacterController* controller = DisableOnHit())
    {
        DisableOnHit() = nullptr;
        controller->SetEnabled(false);
    }
}

class CharacterControllerTest : public ColliderFixture
{
protected:
    void SetUp() override
    {
        ColliderFixture::SetUp();
        HeardControllerHits() = 0;
        DisableOnHit() = nullptr;
        SceneTest::SetProbeCallback(&RecordControllerHit);
        MakeStaticBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    }

    BoxCollider& MakeStaticBox(const char* name, const Vector3f& position, const Vector3f& size)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        BoxCollider& box = AddTo<BoxCollider>(gameObject);
        box.SetSize(size);
        ActivateObject(gameObject);
        return box;
    }

    // A controller 2 high, radius 0.3, standing on the ground at x; probed when asked.
    CharacterController& MakeController(float x, bool probed = true, int layer = 0)
    {
        GameObject& gameObject = MakeGameObject("Walker");
        gameObject.SetLayer(layer);
        gameObject.GetTransform().SetPosition(Vector3f(x, 1.09f, 0));
        if (probed)
            AddComponent(gameObject, MessageProbe::kClassID);
        CharacterController& controller = AddTo<CharacterController>(gameObject);
        ActivateObject(gameObject);
        return controller;
    }
};

TEST_F(CharacterControllerTest, ZeroScaleStillGivesAPositiveCapsule)
{
    GameObject& gameObject = MakeGameObject("Flat");
    gameObject.GetTransform().SetLocalScale(Vector3f(0, 0, 0));
    CharacterController& controller = AddTo<CharacterController>(gameObject);
    float radius = 0.0f, height = 0.0f;
    controller.GetScaledRadiusAndHeight(radius, height);
    EXPECT_GE(radius, 1e-5f);
    EXPECT_GE(height, 1e-5f);
}

TEST_F(CharacterControllerTest, StepAboveTheCapsuleIsInvalidAndMovesNothing)
{
    GameObject& gameObject = MakeGameObject("Bad");
    CharacterController& controller = AddTo<CharacterController>(gameObject);
    // Height 1 and radius 0.3: the kit's cylinder is 0.4, so at most 1.0 of step.
    controller.SetHeight(1.0f);
    controller.SetStepOffset(1.2f);
    ActivateObject(gameObject);
    // Loading creates it, and the collider's own after-load step tries once more.
    EXPECT_GE(CountLogged("CharacterController settings are invalid."), 1);
    EXPECT_EQ(controller.GetKitController(), nullptr);
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0);
}

TEST_F(CharacterControllerTest, TriggerRequestsAreRefused)
{
    CharacterController& controller = MakeController(0.0f);
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
    EXPECT_EQ(CountLogged("A Character Controller cannot be a trigger."), 1);
}

TEST_F(CharacterControllerTest, UprightSlopeLimitGivesTheKitZeroAndTheFirstMoveNoElapsedTime)
{
    GameObject& gameObject = MakeGameObject("Steep");
    gameObject.GetTransform().SetPosition(Vector3f(0, 1.09f, 0));
    CharacterController& controller = AddTo<CharacterController>(gameObject);
    controller.SetSlopeLimit(90.0f);
    ActivateObject(gameObject);
    ASSERT_NE(controller.GetKitController(), nullptr);
    EXPECT_EQ(controller.GetKitController()->getSlopeLimit(), 0.0f);
    controller.Move(Vector3f(0.1f, 0, 0));
    EXPECT_EQ(controller.GetKitController()->getLastElapsedTime(), 0.0f);
}

// Landing zeroes a falling speed; the move places the Transform without reading as a teleport;
// moving the Transform does teleport (and zeroes the speed too).
TEST_F(CharacterControllerTest, LandingAndTeleportsZeroTheVerticalSpeedButTheMoveDoesNotTeleport)
{
    CharacterController& controller = MakeController(0.0f);
    controller.SetVerticalSpeed(-3.0f);
    const int flags = controller.Move(Vector3f(0.2f, -0.1f, 0));
    EXPECT_TRUE(flags & PxControllerCollisionFlag::eCOLLISION_DOWN);
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(controller.GetTransform().GetPosition().x, 0.2f, 1e-4f);

    // A rising speed survives the move, whose own placing of the Transform is no teleport.
    controller.SetVerticalSpeed(2.0f);
    controller.Move(Vector3f(0.2f, 0.0f, 0));
    EXPECT_EQ(controller.GetVerticalSpeed(), 2.0f);
    EXPECT_NEAR(controller.GetKitController()->getPosition().x, 0.4, 1e-4);

    controller.GetTransform().SetPosition(Vector3f(5, 3, 0));
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(controller.GetKitController()->getPosition().x, 5.0, 1e-5);
    EXPECT_NEAR(controller.GetKitController()->getPosition().y, 3.0, 1e-5);
}

// Colliders of the controller's own hierarchy and controllers on separated layers do not stop it.
TEST_F(CharacterControllerTest, ChildCollidersAndSeparatedLayersArePassedThrough)
{
    CharacterController& controller = MakeController(0.0f);
    GameObject& child = MakeGameObject("Carried");
    Attach(child, controller.GetGameObject());
    child.GetTransform().SetPosition(Vector3f(0.8f, 1.0f, 0));
    BoxCollider& carried = AddTo<BoxCollider>(child);
    carried.SetSize(Vector3f(0.5f, 0.5f, 0.5f));
    ActivateObject(child);
    controller.Move(Vector3f(0.5f, 0, 0));
    EXPECT_NEAR(controller.GetTransform().GetPosition().x, 0.5f, 1e-4f);

    auto& matrix = const_cast<dynamic_array<UInt32>&>(m_ColliderManager->GetLayerCollisionMatrix());
    matrix[8] &= ~(1u << 9);
    matrix[9] &= ~(1u << 8);
    CharacterController& first = MakeController(-6.0f, false, 8);
    CharacterController& second = MakeController(-5.0f, false, 9);
    first.Move(Vector3f(2.0f, 0, 0));
    EXPECT_NEAR(first.GetTransform().GetPosition().x, -4.0f, 1e-4f);
    EXPECT_NE(second.GetKitController(), nullptr);
}

// Every touched shape is one message; a script that disables the controller ends the rest.
TEST_F(CharacterControllerTest, HitMessagesStopWhenAScriptDisablesTheController)
{
    MakeStaticBox("Wall", Vector3f(1.5f, 1, 0), Vector3f(1, 2, 4));
    CharacterController& controller = MakeController(0.0f);
    controller.Move(Vector3f(1.0f, -0.05f, 0));
    EXPECT_EQ(HeardControllerHits(), 2); // the wall and the ground

    controller.SetEnabled(true);
    ASSERT_NE(controller.GetKitController(), nullptr);
    HeardControllerHits() = 0;
    DisableOnHit() = &controller;
    controller.Move(Vector3f(0.5f, -0.05f, 0));
    EXPECT_EQ(HeardControllerHits(), 1);
    EXPECT_EQ(controller.GetKitController(), nullptr);

    // Without a handler nothing is queued, and the move goes on all the same.
    CharacterController& quiet = MakeController(-5.0f, false);
    EXPECT_TRUE(quiet.Move(Vector3f(0.0f, -0.05f, 0)) & PxControllerCollisionFlag::eCOLLISION_DOWN);
    EXPECT_EQ(HeardControllerHits(), 1);
}

struct ControllerStepRow
{
    const char* name;
    float height;
    bool climbs;
};

class CharacterControllerStepTest : public CharacterControllerTest,
                                    public ::testing::WithParamInterface<ControllerStepRow>
{
};

TEST_P(CharacterControllerStepTest, ClimbsUpToItsStepOffset)
{
    const ControllerStepRow& row = GetParam();
    MakeStaticBox("Step", Vector3f(2.0f, row.height * 0.5f, 0), Vector3f(2, row.height, 4));
    CharacterController& controller = MakeController(0.0f);
    for (int i = 0; i < 40; ++i)
        controller.Move(Vector3f(0.05f, -0.05f, 0));
    const Vector3f p = controller.GetTransform().GetPosition();
    if (row.climbs)
        EXPECT_GT(p.x, 1.5f);
    else
        EXPECT_LT(p.x, 0.72f);
}

const ControllerStepRow kControllerStepRows[] = {{"QuarterClimbed", 0.25f, true}, {"HalfStops", 0.5f, false}};
INSTANTIATE_TEST_SUITE_P(Heights, CharacterControllerStepTest, ::testing::ValuesIn(kControllerStepRows),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace

namespace
{
using ControllerManagerTest = ColliderFixture;

// The controller manager lives over the current scene: made at start-up, made again with a new scene.
TEST_F(ControllerManagerTest, FollowsTheSceneWhenItIsMadeAgain)
{
    ASSERT_NE(GetControllerManager(), nullptr);
    EXPECT_EQ(&GetControllerManager()->getScene(), GetPhysicsScene());
    PhysicsManager::RecreateSceneIfEmpty();
    ASSERT_NE(GetControllerManager(), nullptr);
    EXPECT_EQ(&GetControllerManager()->getScene(), GetPhysicsScene());
    EXPECT_EQ(GetControllerManager()->getNbControllers(), 0u);
}
} // namespace

namespace
{
using ControllerRootMotionTest = PhysicsStepFixture;

// Root motion moves by the animator's delta, with gravity gathered over the frames in the weight's
// share of the vertical part, then turns to the target rotation and marks the record applied.
TEST_F(ControllerRootMotionTest, RootMotionCarriesAccumulatedGravity)
{
    SettleClock();
    RunFrame(0.02);
    const float dt = m_Time->GetDeltaTime();
    ASSERT_GT(dt, 0.0f);
    GameObject& gameObject = MakeGameObject("Animated");
    gameObject.GetTransform().SetPosition(Vector3f(0, 10, 0));
    CharacterController& controller = AddTo<CharacterController>(gameObject);
    ActivateObject(gameObject);
    ASSERT_NE(controller.GetKitController(), nullptr);

    RootMotionData motion;
    motion.deltaPosition = Vector3f(0.1f, 0.5f, 0.0f);
    motion.targetRotation = Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    motion.gravityWeight = 2.0f; // held to 1: the animator's own rise is dropped
    controller.AnimatorMove(motion);
    const float speed = -9.81f * dt;
    EXPECT_NEAR(controller.GetVerticalSpeed(), speed, 1e-5f);
    EXPECT_EQ(motion.didApply, 1);
    const Vector3f p = gameObject.GetTransform().GetPosition();
    EXPECT_NEAR(p.x, 0.1f, 1e-4f);
    EXPECT_NEAR(p.y, 10.0f + speed * dt, 1e-4f);
    EXPECT_NEAR(gameObject.GetTransform().GetRotation().y, 0.70710678f, 1e-5f);

    // Disabled: nothing moves.
    controller.SetEnabled(false);
    motion.didApply = 0;
    controller.AnimatorMove(motion);
    EXPECT_EQ(motion.didApply, 0);
}
} // namespace
