/*
 * Steps small scenes by hand and checks what a physics step writes back to Transforms, which
 * messages it sends or logs, and how poses are smoothed between steps. Probe components report to
 * RecordStepProbe, which fills two function-local lists that the write-back tests read after
 * Simulate. Those lists outlive a test, so the write-back fixture empties them in SetUp.
 * Write-back and message tests call Simulate directly, while the interpolation tests mostly go
 * through RunFrame, because their results depend on where the clock stands between two fixed
 * steps.
 */
#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"

#include <cmath>
#include <string>
#include <vector>

// A probe whose game object asks for "OnDidVelocityChange" (message mask bit 0x20).
class StepVelocityProbe : public MessageProbe
{
    ORVEX_OBJECT_CLASS(StepVelocityProbe, MessageProbe, 292, false)
public:
    StepVelocityProbe(MemLabelIdentifier label, ObjectCreationMode mode) : MessageProbe(label, mode) {}
    int GetMessageInterest() override { return 0x20; }
};
inline void StepVelocityProbe::RegisterClass()
{
    RegisterClassT<StepVelocityProbe>();
}
inline Object* StepVelocityProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<StepVelocityProbe>(label, mode);
}

namespace
{
// The value itself is not read. The initializer runs for its side effect, adding the class during
// static initialization, ahead of the test bodies.
const bool s_StepVelocityProbeAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(StepVelocityProbe));

// What the transform probes saw during a step: who, and whether box colliders still handled
// "OnTransformChanged" at that moment.
struct StepTransformEvent
{
    // Holds the instance ID, not a pointer, so a test can compare identity without touching the
    // object.
    int32_t gameObject;
    bool collidersListening;
};
// A function-local static lets the plain callback function and the tests share one list without a
// fixture pointer.
std::vector<StepTransformEvent>& StepTransformEvents()
{
    static std::vector<StepTransformEvent> events;
    return events;
}
std::vector<Vector3f>& StepVelocities()
{
    static std::vector<Vector3f> velocities;
    return velocities;
}

// Sorts by message index, and other messages are ignored. For a velocity change, data.data is read
// as a pointer to a Vector3f, and push_back copies the value, so the list doesn't depend on the
// sender's storage afterwards.
void RecordStepProbe(Component& receiver, int messageIndex, MessageData& data)
{
    if (messageIndex == kTransformChanged.messageID)
    {
        // Has to be sampled here, inside the message: the step clears this class-wide bit only
        // while it writes poses, so a check after Simulate would find it set again.
        const bool listening = GetMessageHandler().HasMessageBit(BoxCollider::kClassID, kTransformChanged.messageID);
        StepTransformEvents().push_back({receiver.GetGameObject().GetInstanceID(), listening});
    }
    else if (messageIndex == kDidVelocityChange.messageID)
    {
        StepVelocities().push_back(*reinterpret_cast<const Vector3f*>(data.data));
    }
}

// Compares axis by axis with an inclusive limit, so a tolerance of 0 demands equal values. A NaN
// in either vector makes it false.
bool SameVector(const Vector3f& a, const Vector3f& b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
// Compares components, not orientations: q and -q describe the same rotation but are reported as
// different, so both sides must come with the same sign.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}
} // namespace

// --- Write-back ------------------------------------------------------------------------------------

class PhysicsWriteBackTest : public PhysicsStepFixture
{
protected:
    // The base SetUp comes first because it builds the managers. The callback goes in last, once
    // the lists are empty, so nothing from the setup is recorded.
    void SetUp() override
    {
        PhysicsStepFixture::SetUp();
        StepTransformEvents().clear();
        StepVelocities().clear();
        SceneTest::SetProbeCallback(&RecordStepProbe);
    }
};

TEST_F(PhysicsWriteBackTest, ParentIsWrittenBeforeChildEachAtItsActorPose)
{
    GameObject& parent = MakeGameObject("Parent");
    parent.GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    AddTo<BoxCollider>(parent);
    Rigidbody& parentBody = AddTo<Rigidbody>(parent);
    AddTo<TransformChangeProbe>(parent);
    GameObject& child = MakeGameObject("Child");
    Attach(child, parent);
    // The parent is still inactive at this point. Both objects come alive together at
    // ActivateObject(parent), when the hierarchy and both bodies are complete.
    child.SetActiveInternal(true);
    child.GetTransform().SetLocalPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Rigidbody& childBody = AddTo<Rigidbody>(child);
    AddTo<TransformChangeProbe>(child);
    ActivateObject(parent);
    // The precondition for the write order: the parent's body heads depth bucket 0 and the child's
    // heads bucket 1, so going through the buckets upwards meets the parent first.
    ASSERT_EQ(m_ColliderManager->GetDepthBucket(0).next, &parentBody.GetDepthNode());
    ASSERT_EQ(m_ColliderManager->GetDepthBucket(1).next, &childBody.GetDepthNode());
    // The child falls faster than its parent moves it: its own pose must win.
    childBody.SetVelocity(Vector3f(0.0f, -10.0f, 2.0f));

    // Building the scene may already have sent transform changes. Only those of the step may count
    // below.
    StepTransformEvents().clear();
    Manager().Simulate();

    const std::vector<StepTransformEvent>& events = StepTransformEvents();
    // At least two, not exactly two: the child may also hear of its parent's move. So only the
    // first and last entries are tied to an object.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().gameObject, parent.GetInstanceID());
    EXPECT_EQ(events.back().gameObject, child.GetInstanceID());
    for (const StepTransformEvent& event : events)
        EXPECT_FALSE(event.collidersListening);
    // The mute must end with the step, otherwise later Transform edits would no longer reach box
    // colliders.
    EXPECT_TRUE(GetMessageHandler().HasMessageBit(BoxCollider::kClassID, kTransformChanged.messageID));
    EXPECT_TRUE(Manager().GetColliderTransformMessagesEnabled());

    EXPECT_TRUE(SameVector(parent.GetTransform().GetPosition(), ActorPosition(parentBody), 1e-5f));
    EXPECT_TRUE(SameVector(child.GetTransform().GetPosition(), ActorPosition(childBody), 1e-5f));
    EXPECT_LT(parent.GetTransform().GetPosition().y, 5.0f);
    // The parent only falls along y, so a positive z can come only from the child's own actor,
    // which was given a velocity of 2 along z.
    EXPECT_GT(child.GetTransform().GetPosition().z, 0.0f);
    EXPECT_DOUBLE_EQ(Manager().GetSimulatedTime(), double(TimeManager::kDefaultFixedTimestep));
}

// Each row makes a fresh body, runs one step and uses the probe's events to tell whether the step
// wrote the Transform. When a kinematic body is moved through its Transform, that Transform is
// already the source of the pose, so nothing is written back.
TEST_F(PhysicsWriteBackTest, SleepingAndScriptMovedKinematicBodiesKeepTheirTransforms)
{
    struct Case
    {
        const char* name;
        bool sleeping;
        bool kinematic;
        bool moveByTransform; // else by the body's own target
        bool written;
    };
    const Case cases[] = {
        {"awake dynamic", false, false, false, true},
        {"sleeping dynamic", true, false, false, false},
        {"kinematic moved by its Transform", false, true, true, false},
        {"kinematic moved by its target", false, true, false, true},
    };
    for (const Case& c : cases)
    {
        Rigidbody& body = MakeBoxBody(c.name, Vector3f(0.0f, 10.0f, 0.0f));
        AddTo<TransformChangeProbe>(body.GetGameObject());
        Transform& transform = body.GetGameObject().GetTransform();
        if (c.kinematic)
        {
            body.SetIsKinematic(true);
            if (c.moveByTransform)
                transform.SetPosition(Vector3f(3.0f, 10.0f, 0.0f));
            else
                body.SetKinematicTargetPosition(Vector3f(3.0f, 10.0f, 0.0f));
        }
        if (c.sleeping)
        {
            // The actor stays near y = 10 while the Transform is put at (7, 7, 7). The silent
            // setter keeps the move from being announced, so a write-back would show up as a jump
            // away from 7.
            body.GetActor()->putToSleep();
            // Only a write-back could undo this.
            transform.SetPositionWithoutNotification(Vector3f(7.0f, 7.0f, 7.0f));
        }
        const Vector3f before = transform.GetPosition();
        // The SetPosition call above can itself have reached the probe, so the list is emptied
        // just before the step.
        StepTransformEvents().clear();
        Manager().Simulate();
        const bool written = !StepTransformEvents().empty();
        EXPECT_EQ(written, c.written) << c.name;
        if (written)
            EXPECT_TRUE(SameVector(transform.GetPosition(), ActorPosition(body), 1e-5f)) << c.name;
        else
            EXPECT_TRUE(SameVector(transform.GetPosition(), before, 0.0f)) << c.name;
        // The cases share one spawn point. Without this, the next body would start inside this one
        // and be pushed away by contact.
        body.GetGameObject().Deactivate(0);
    }
}

TEST_F(PhysicsWriteBackTest, VelocityChangeGoesOnlyToObjectsThatAskForIt)
{
    Rigidbody& asking = MakeBoxBody("Asking", Vector3f(0.0f, 10.0f, 0.0f));
    AddTo<StepVelocityProbe>(asking.GetGameObject());
    Rigidbody& silent = MakeBoxBody("Silent", Vector3f(5.0f, 10.0f, 0.0f));
    AddTo<MessageProbe>(silent.GetGameObject());
    // Checks the setup on both sides: the first object's combined mask has bit 0x20 and the
    // second's has not, so the single event below can't be due to a missing probe.
    ASSERT_NE(asking.GetGameObject().GetSupportedMessages() & 0x20, 0);
    ASSERT_EQ(silent.GetGameObject().GetSupportedMessages() & 0x20, 0);

    Manager().Simulate();

    ASSERT_EQ(StepVelocities().size(), 1u);
    const PxVec3 velocity = asking.GetActor()->getLinearVelocity();
    // Exact equality is intended: the message carries the velocity the actor has after the step,
    // not the one before it.
    EXPECT_EQ(StepVelocities()[0].y, velocity.y);
    EXPECT_LT(velocity.y, 0.0f);
}

// --- Deferred collider messages --------------------------------------------------------------------

using PhysicsDeferredMessageTest = PhysicsStepFixture;

// The second Simulate is what proves "once": the first one logs the entry and unlinks it, so the
// next finds an empty queue. The queue links the caller's own object, which must therefore stay
// alive until then or unlink itself.
TEST_F(PhysicsDeferredMessageTest, AQueuedMessageIsLoggedOnceAtTheNextStep)
{
    GameObject& root = MakeGameObject("Level");
    GameObject& holder = MakeGameObject("Rock");
    Attach(holder, root);
    holder.SetActiveInternal(true);
    BoxCollider& collider = AddTo<BoxCollider>(holder);
    ActivateObject(root);
    PendingColliderMessage pending;
    pending.message = "The collider could not be cooked.";
    pending.collider = &collider;
    Manager().QueueColliderMessage(pending);
    EXPECT_TRUE(pending.IsLinked());
    SceneTest::Logged().clear();

    Manager().Simulate();
    Manager().Simulate();

    // The logged text is the message followed by the object names from the root down, joined with
    // slashes.
    const std::string expected = "The collider could not be cooked. Scene hierarchy path \"Level/Rock\"";
    ASSERT_EQ(SceneTest::Logged().size(), 1u);
    EXPECT_EQ(SceneTest::Logged()[0].message, expected);
    EXPECT_EQ(SceneTest::Logged()[0].instanceID, collider.GetInstanceID());
    EXPECT_FALSE(pending.IsLinked());
    EXPECT_FALSE(Manager().HasPendingColliderMessages());
}

// With the kit gone, the step still drains the queue in the order of queuing, but simulated time
// stays at 0. The restore and interpolation passes must also cope with having no kit.
TEST_F(PhysicsDeferredMessageTest, WithoutAKitTheStepOnlyLogsTheMessages)
{
    GameObject& holder = MakeGameObject("Loose");
    BoxCollider& collider = AddTo<BoxCollider>(holder); // inactive: no shape, nothing in the kit
    PendingColliderMessage first;
    first.message = "First.";
    first.collider = &collider;
    PendingColliderMessage second;
    second.message = "Second.";
    second.collider = &collider;
    Manager().QueueColliderMessage(first);
    Manager().QueueColliderMessage(second);
    PhysicsManager::CleanupPhysics();
    ASSERT_EQ(GetPhysicsSDK(), nullptr);
    SceneTest::Logged().clear();

    Manager().Simulate();
    Manager().RestoreSimulatedPoses();
    Manager().InterpolatePoses();

    ASSERT_EQ(SceneTest::Logged().size(), 2u);
    EXPECT_EQ(SceneTest::Logged()[0].message, "First. Scene hierarchy path \"Loose\"");
    EXPECT_EQ(SceneTest::Logged()[1].message, "Second. Scene hierarchy path \"Loose\"");
    EXPECT_EQ(Manager().GetSimulatedTime(), 0.0);
    // Starts the kit again so that the fixture's TearDown finds one to work with.
    PhysicsManager::InitializePhysics();
}

TEST_F(PhysicsDeferredMessageTest, ADestroyedQueuerLeavesTheList)
{
    auto pending = std::make_unique<PendingColliderMessage>();
    pending->message = "Gone.";
    Manager().QueueColliderMessage(*pending);
    // Destroying the entry takes it out of the list, so the following step neither logs it nor
    // reaches freed memory. It needs no collider because its text is never put together.
    pending.reset();
    EXPECT_FALSE(Manager().HasPendingColliderMessages());
    SceneTest::Logged().clear();
    Manager().Simulate();
    EXPECT_TRUE(SceneTest::Logged().empty());
}

// --- Interpolation ---------------------------------------------------------------------------------

TEST(PhysicsInterpolationAlphaTest, StaysWithinOneStep)
{
    struct Case
    {
        float elapsed;
        float alpha;
    };
    // The result is elapsed / step, held within 0 and 1: 0.01 / 0.02 gives 0.5, while 0.05 / 0.02
    // would be 2.5 and becomes 1. A negative elapsed time gives 0.
    const Case cases[] = {{-0.005f, 0.0f}, {0.0f, 0.0f}, {0.01f, 0.5f}, {0.02f, 1.0f}, {0.05f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PhysicsInterpolationAlpha(c.elapsed, 0.02f), c.alpha) << c.elapsed;
}

using PhysicsInterpolationTest = PhysicsStepFixture;

TEST_F(PhysicsInterpolationTest, ExtrapolationMovesAlongTheVelocities)
{
    struct Case
    {
        const char* name;
        Vector3f angular;
        bool rotates;
    };
    const Case cases[] = {
        {"no spin", Vector3f(0.0f, 0.0f, 0.0f), false},
        {"spin below the threshold", Vector3f(0.0f, 5e-6f, 0.0f), false},
        {"spin about y", Vector3f(0.0f, 3.0f, 0.0f), true},
    };
    SettleClock();
    for (const Case& c : cases)
    {
        Rigidbody& body = MakeBoxBody(c.name, Vector3f(0.0f, 0.0f, 0.0f));
        // Without gravity and angular drag the velocities stay practically constant, so the
        // expected offsets can be worked out by hand.
        body.SetUseGravity(false);
        body.SetAngularDrag(0.0f);
        // Mode 2 extrapolates from the newest pose along the velocities; mode 1, used in the next
        // test, blends the last two poses.
        body.SetInterpolation(2);
        body.SetVelocity(Vector3f(2.0f, 0.0f, 0.0f));
        body.SetAngularVelocity(c.angular);
        // Two steps and half of the next one.
        const double phase = m_Time->GetCurTime() - m_Time->GetFixedTime();
        // Taking off the phase makes each case end at the same point. If the previous case left
        // the clock 0.01 past a step, this frame lasts 0.04, and the total of 0.05 gives two steps
        // of 0.02 with 0.01 left over.
        ASSERT_GE(RunFrame(0.05 - phase), 2) << c.name;
        const float elapsed = float(m_Time->GetCurTime()) - float(m_Time->GetFixedTime());
        ASSERT_NEAR(elapsed, 0.01f, 1e-3f) << c.name;
        Transform& transform = body.GetGameObject().GetTransform();
        const Vector3f actor = ActorPosition(body);
        const PxVec3 velocity = body.GetActor()->getLinearVelocity();
        EXPECT_NEAR(transform.GetPosition().x, actor.x + velocity.x * elapsed, 1e-5f) << c.name;
        // Independent of the measured values: 2 units per second for 0.01 s is 0.02.
        EXPECT_NEAR(transform.GetPosition().x - actor.x, 0.02f, 3e-4f) << c.name;
        if (!c.rotates)
        {
            EXPECT_TRUE(SameRotation(transform.GetRotation(), ActorRotation(body), 1e-6f)) << c.name;
        }
        else
        {
            const PxVec3 w = body.GetActor()->getAngularVelocity();
            // A quaternion holds half the angle: 0.01 s at 3 rad/s is 0.03 rad, so half is about
            // 0.015. The turn is multiplied on the left because the angular velocity is in world
            // space.
            const float half = elapsed * w.y * 0.5f;
            const Quaternionf expected = Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)) * ActorRotation(body);
            EXPECT_TRUE(SameRotation(transform.GetRotation(), expected, 1e-5f)) << c.name;
            // Guards against a pass that never turns the body: the y component should differ by
            // about 0.015, far above this tolerance.
            EXPECT_FALSE(SameRotation(transform.GetRotation(), ActorRotation(body), 1e-4f)) << c.name;
        }
        body.GetGameObject().Deactivate(0);
    }
}

TEST_F(PhysicsInterpolationTest, InterpolationBlendsAndSkipsATeleportedBodyForOneFrame)
{
    SettleClock();
    Rigidbody& body = MakeBoxBody("Falling", Vector3f(0.0f, 10.0f, 0.0f));
    body.SetInterpolation(1);
    Transform& transform = body.GetGameObject().GetTransform();
    // Gives the body a simulated pose to blend from before the frame that is measured.
    RunFrame(0.02);

    // Half a step past the last fixed step: halfway between the last two simulated poses.
    ASSERT_GE(RunFrame(0.03), 1);
    // Kept by reference on purpose: the later checks of reset read the same record after the
    // teleport and after the next step.
    const RigidbodyInterpolationRecord& record = *body.GetInterpolationRecord();
    EXPECT_EQ(record.reset, 0);
    const float alpha = PhysicsInterpolationAlpha(float(m_Time->GetCurTime()) - float(m_Time->GetFixedTime()), 0.02f);
    ASSERT_NEAR(alpha, 0.5f, 1e-3f);
    const float blended = record.previousPosition.y * (1.0f - alpha) + ActorPosition(body).y * alpha;
    EXPECT_NEAR(transform.GetPosition().y, blended, 1e-5f);
    // The body is falling, so a pose partly taken from the previous step lies above the newest
    // one.
    EXPECT_GT(transform.GetPosition().y, ActorPosition(body).y);

    // The first fixed step of a frame starts from the simulated pose.
    Manager().RestoreSimulatedPoses();
    EXPECT_TRUE(SameVector(transform.GetPosition(), ActorPosition(body), 0.0f));

    // A teleport: no valid previous pose, so the pass leaves the body alone this frame...
    body.SetPosition(Vector3f(4.0f, 10.0f, 0.0f));
    // The flag marks the previous pose as unusable. Blending across the teleport would draw the
    // body somewhere between the old and new places.
    EXPECT_EQ(record.reset, 1);
    const Vector3f before = transform.GetPosition();
    Manager().InterpolatePoses();
    EXPECT_TRUE(SameVector(transform.GetPosition(), before, 0.0f));
    // ... and blends it again after the next step.
    ASSERT_GE(RunFrame(0.02), 1);
    EXPECT_EQ(record.reset, 0);
    // The clock is again about half a step past the last fixed step. A stale previous x of 0 would
    // give about 2 here, so 4 shows that both poses now date from after the teleport.
    EXPECT_NEAR(transform.GetPosition().x, 4.0f, 1e-5f);
}

// --- Hooks -----------------------------------------------------------------------------------------

TEST_F(PhysicsInterpolationTest, TheKitStartInstallsTheFiveHooks)
{
    const PlayerLoopHookTable& hooks = PlayerLoopHooks;
    EXPECT_NE(hooks.PhysicsFixedStep, nullptr);
    EXPECT_NE(hooks.PhysicsFixedStepsBegin, nullptr);
    EXPECT_NE(hooks.PhysicsFixedStepsEnd, nullptr);
    EXPECT_NE(hooks.PhysicsTimeStopped, nullptr);
    EXPECT_NE(hooks.PhysicsPreRender, nullptr);
    Rigidbody& body = MakeBoxBody("Hooked", Vector3f(0.0f, 10.0f, 0.0f));
    // Called directly, without moving the clock: the hook by itself must run a step, which shows
    // as the body falling.
    hooks.PhysicsFixedStep();
    EXPECT_LT(body.GetGameObject().GetTransform().GetPosition().y, 10.0f);
    hooks.PhysicsTimeStopped();
    hooks.PhysicsPreRender();
    // No frame has run in between, so after the stopped-time and pre-render hooks the smoothed
    // frame time must equal the time manager's current delta exactly.
    EXPECT_EQ(Manager().GetSmoothedFrameTime(), m_Time->GetDeltaTime());
}
