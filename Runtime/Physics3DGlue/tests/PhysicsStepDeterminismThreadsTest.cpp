// The same scene stepped 200 fixed steps on a fixed clock ends in the same state bit for bit,
// whether the kit steps on the waiting main thread (no worker) or on three workers, and again
// when the whole run is repeated in the same process: poses, velocities and the order of the
// trigger and collision messages.
#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <cstring>
#include <string>
#include <vector>

// A probe whose game object asks for collision enter and exit reports (message mask bit 2).
class StepCollisionProbe : public MessageProbe
{
    ORVEX_OBJECT_CLASS(StepCollisionProbe, MessageProbe, 295, false)
public:
    StepCollisionProbe(MemLabelIdentifier label, ObjectCreationMode mode) : MessageProbe(label, mode) {}
    int GetMessageInterest() override { return 2; }
};
inline void StepCollisionProbe::RegisterClass()
{
    RegisterClassT<StepCollisionProbe>();
}
inline Object* StepCollisionProbe::CreateInstance(MemLabelIdentifier label, ObjectCreationMode mode)
{
    return CreateObjectT<StepCollisionProbe>(label, mode);
}

namespace
{
const bool s_StepCollisionProbeAdded = SceneTest::AddExtraClass(ORVEX_CLASS_REGISTRATION(StepCollisionProbe));

struct DeterminismRun
{
    std::vector<float> state;    // per step: every body's pose and velocities
    std::vector<std::string> messages; // "<step> <receiver> <message>"
};

class PhysicsStepDeterminismThreadsTest : public PhysicsStepFixture
{
protected:
    void SetUp() override { m_Scheduler.TakeAway(); }
    void TearDown() override { m_Scheduler.PutBack(); }

    DeterminismRun Run(int workers)
    {
        CreateJobScheduler(workers);
        PhysicsStepFixture::SetUp();
        DeterminismRun run = Scene();
        PhysicsStepFixture::TearDown();
        DestroyJobScheduler();
        return run;
    }

    GameObject& Probed(GameObject& gameObject)
    {
        AddTo<MessageProbe>(gameObject);
        return gameObject;
    }

    DeterminismRun Scene()
    {
        SceneTest::Events().clear();
        MakeStaticBox("Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f));

        // The drop test: a tilted box falling onto the floor.
        std::vector<Rigidbody*> bodies;
        Rigidbody& drop = MakeBoxBody("Drop", Vector3f(0.0f, 3.0f, 0.0f));
        AddTo<StepCollisionProbe>(drop.GetGameObject());
        drop.SetRotation(Quaternionf(0.0998334f, 0.0f, 0.0f, 0.9950042f));
        bodies.push_back(&drop);

        // A stack of two bodies of two boxes each.
        for (int level = 0; level < 2; ++level)
        {
            GameObject& root = MakeGameObject(level == 0 ? "Stack Low" : "Stack High");
            root.GetTransform().SetPosition(Vector3f(6.0f, 0.5f + 1.05f * float(level), 0.2f * float(level)));
            for (int part = 0; part < 2; ++part)
            {
                GameObject& piece = MakeGameObject("Piece");
                Attach(piece, root);
                piece.SetActiveInternal(true);
                piece.GetTransform().SetLocalPosition(Vector3f(part == 0 ? -0.5f : 0.5f, 0.0f, 0.0f));
                AddTo<BoxCollider>(piece);
            }
            bodies.push_back(&AddTo<Rigidbody>(root));
            Probed(root);
            ActivateObject(root);
        }

        // A kinematic trigger capsule sweeping through three static boxes, away from the rest (the
        // kit reports no pair of two triggers).
        for (int i = 0; i < 3; ++i)
        {
            const char* names[] = {"Gate A", "Gate B", "Gate C"};
            BoxCollider& gate = MakeStaticBox(names[i], Vector3f(-15.0f + 5.0f * float(i), 5.0f, 10.0f),
                                              Vector3f(1.0f, 2.0f, 2.0f));
            Probed(gate.GetGameObject());
        }
        GameObject& sweeper = MakeGameObject("Sweeper");
        sweeper.GetTransform().SetPosition(Vector3f(-20.0f, 5.0f, 10.0f));
        CapsuleCollider& capsule = AddTo<CapsuleCollider>(sweeper);
        capsule.SetIsTrigger(true);
        Rigidbody& sweeperBody = AddTo<Rigidbody>(sweeper);
        sweeperBody.SetIsKinematic(true);
        Probed(sweeper);
        ActivateObject(sweeper);
        bodies.push_back(&sweeperBody);

        DeterminismRun run;
        SettleClock();
        SceneTest::Events().clear();
        for (int step = 0; step < 200; ++step)
        {
            sweeper.GetTransform().SetPosition(Vector3f(-20.0f + 0.15f * float(step), 5.0f, 10.0f));
            const int steps = RunFrame(double(TimeManager::kDefaultFixedTimestep));
            EXPECT_EQ(steps, 1) << step;
            for (const Rigidbody* body : bodies)
            {
                const PxRigidDynamic& actor = *body->GetActor();
                const PxTransform pose = actor.getGlobalPose();
                const PxVec3 linear = actor.getLinearVelocity();
                const PxVec3 angular = actor.getAngularVelocity();
                const float values[] = {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w,
                                        linear.x, linear.y, linear.z, angular.x, angular.y, angular.z};
                run.state.insert(run.state.end(), std::begin(values), std::end(values));
            }
            for (const SceneTest::Event& event : SceneTest::Events())
            {
                if (event.kind != SceneTest::Event::kMessage)
                    continue;
                auto* receiver = static_cast<Component*>(PPtrDereference(event.instanceID));
                run.messages.push_back(std::to_string(step) + " " + receiver->GetGameObject().GetName() + " " +
                                       GetMessageHandler().MessageName(event.value));
            }
            SceneTest::Events().clear();
        }
        // The drop test ended at rest on the floor.
        EXPECT_NEAR(drop.GetGameObject().GetTransform().GetPosition().y, 0.5f, 0.02f);
        return run;
    }

    SchedulerPerRun m_Scheduler;
};

TEST_F(PhysicsStepDeterminismThreadsTest, RunsMatchBitForBitWithAndWithoutWorkers)
{
    const DeterminismRun first = Run(0);
    const DeterminismRun threaded = Run(3);
    const DeterminismRun again = Run(0);
    const DeterminismRun threadedAgain = Run(3);

    ASSERT_FALSE(first.state.empty());
    EXPECT_TRUE(SameFloatBits(first.state, threaded.state));
    EXPECT_TRUE(SameFloatBits(first.state, again.state));
    EXPECT_TRUE(SameFloatBits(first.state, threadedAgain.state));
    EXPECT_EQ(first.messages, threaded.messages);
    EXPECT_EQ(first.messages, again.messages);
    EXPECT_EQ(first.messages, threadedAgain.messages);

    // The sweep went through each gate once: Enter, Stays, Exit, on both sides.
    for (const char* gate : {"Gate A", "Gate B", "Gate C"})
    {
        int enters = 0, exits = 0, stays = 0;
        for (const std::string& message : first.messages)
        {
            if (message.find(std::string(" ") + gate + " ") == std::string::npos)
                continue;
            enters += message.find("OnTriggerEnter") != std::string::npos ? 1 : 0;
            exits += message.find("OnTriggerExit") != std::string::npos ? 1 : 0;
            stays += message.find("OnTriggerStay") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(enters, 1) << gate;
        EXPECT_EQ(exits, 1) << gate;
        EXPECT_GT(stays, 1) << gate;
    }
    // The falling box hit the floor.
    bool landed = false;
    for (const std::string& message : first.messages)
        landed = landed || message.find(" Drop OnCollisionEnter") != std::string::npos;
    EXPECT_TRUE(landed);
}
} // namespace
