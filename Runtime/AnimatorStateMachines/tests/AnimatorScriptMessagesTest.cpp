// What the state pass sends to scripts: clip events from the clip-info records, "OnAnimatorMove"
// in place of the built-in move (also when the script destroys things at once), the clones of
// the controller's state machine behaviours, and the behaviours' state messages.
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/AnimatorStateMachines/StateMachineBehaviourMessages.h"
#include "Runtime/Mono/ScriptingObjectServices.h"

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "ScriptApi/Attributes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BindingTest;
using namespace RecordingScripts;

namespace
{
class ScriptMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The world comes first because the scripts added to the player's object, and the objects
        // that stand for behaviours, are made through it. TearDown runs the other way round and
        // drops it last.
        m_World = std::make_unique<RecordingWorld>();
        // The list is reached through a function and is not a fixture member, so entries left by
        // an earlier test would upset the checks on its size.
        Errors().clear();
        SetLogCallback(&RecordError, false);
        m_Clip = &m_Clips.Make(ClipSpec{"Step", {Bind("Hips", 1)}, 3, {}, -1});
        AnimationEvent step;
        // The time windows in the event test are chosen around this 0.5.
        step.time = 0.5f;
        step.functionName = "Footstep";
        m_Clip->m_Events.push_back(step);
        ControllerMaker maker(*m_Controller);
        maker.Parameters({{"Speed", kFloatType}}).Machines({{{"_idle", {}}}}).Layers({{0}}).Finish({m_Clip});
        m_Player = std::make_unique<Player>(*m_Controller);
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences the
        // bindings of an animator that failed to initialize.
        ASSERT_TRUE((*m_Player)->IsInitialized());
    }
    void TearDown() override
    {
        // The player goes while the world with its scripts still exists, and the log callback is
        // removed between the two.
        m_Player.reset();
        SetLogCallback(nullptr, false);
        m_World.reset();
    }
    Animator& A() { return **m_Player; }
    // Writes by hand the one clip-info record that FireAnimationEvents reads, so a test can pick
    // any time window and direction without evaluating a frame. The indices are 0 because the
    // fixture's controller has one clip and one layer.
    void Record(float previous, float time, float timeScale)
    {
        animation::ControllerWorkspace& workspace = *m_Player->Workspace();
        workspace.m_ClipInfoCount = 1;
        animation::ClipInfo& info = workspace.m_ClipInfoArray[0];
        info.m_ClipIndex = 0;
        info.m_LayerIndex = 0;
        info.m_PreviousTime = previous;
        info.m_Time = time;
        info.m_TimeScale = timeScale;
        info.m_StateFullPathID = FullPath("_idle");
    }

    std::unique_ptr<RecordingWorld> m_World;
    ControllerTest::ControllerHolder m_Controller;
    Clips m_Clips;
    // Borrowed from m_Clips, which owns the clip.
    AnimationClip* m_Clip = nullptr;
    std::unique_ptr<Player> m_Player;
};
} // namespace

TEST_F(ScriptMessagesTest, ARecordFiresTheClipsEventForwardAndInReverse)
{
    // The method name has to match the event's functionName, since that is how the event finds its
    // receiver. The "L" given below becomes the prefix in the log.
    Managed::ClassRecord* listener = MakeRecordingClass("AnimatorStepListener", {{"Footstep"}});
    m_World->AddBehaviour(m_Player->GetGameObject(), listener, "L");
    // Forward from 0.4 to 0.6 passes the event at 0.5, so one call is expected.
    Record(0.4f, 0.6f, 1.0f);
    A().FireAnimationEvents();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"L.Footstep"}));
    CallLog().clear();
    // The same window played backwards: time falls from 0.6 to 0.4 and the scale is negative. The
    // event is crossed once more and must fire once more.
    Record(0.6f, 0.4f, -1.0f);
    A().FireAnimationEvents();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"L.Footstep"})) << "reverse";
    CallLog().clear();
    // This window begins at 0.6, already past 0.5, so nothing may fire.
    Record(0.6f, 0.8f, 1.0f);
    A().FireAnimationEvents();
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(ScriptMessagesTest, OnAnimatorMoveReplacesTheBuiltInMove)
{
    Managed::ClassRecord* mover = MakeRecordingClass("AnimatorMover", {{"OnAnimatorMove"}});
    m_World->AddBehaviour(m_Player->GetGameObject(), mover, "M");
    A().m_ApplyRootMotion = true;
    // The root is put at x = 4 while the Transform stands at 0. If the built-in move ran beside
    // the script's message, the position checked at the end would no longer be zero.
    A().GetBindings().m_AvatarMemory->m_AvatarX.t = {4.0f, 0.0f, 0.0f, 0.0f};
    m_Player->Frame(0.02f);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"M.OnAnimatorMove"}));
    EXPECT_EQ(m_Player->GetGameObject().QueryTransform()->GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ScriptMessagesTest, DestroyingAtOnceInOnAnimatorMoveIsRefusedAndThePassGoesOn)
{
    Managed::ClassRecord* mover = MakeRecordingClass("AnimatorDestroyer", {{"OnAnimatorMove"}});
    m_World->AddBehaviour(m_Player->GetGameObject(), mover, "D");
    Animator* animator = &A();
    // The destroy request is made from inside the message, while the animator is still in the
    // middle of its pass. It has to come back as a logged error, with the animator left alive.
    SetAction("D.OnAnimatorMove", [animator](RecordingCall&) -> Managed::ObjectHeader* {
        DestroyObjectChecked(animator, false);
        return nullptr;
    });
    // A position other than zero lets the later check tell a root that was really stored from one
    // left at its default.
    m_Player->GetGameObject().QueryTransform()->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    m_Player->Frame(0.02f);
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(Errors().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the message may vary.
    EXPECT_EQ(Errors()[0].rfind("Destroying components immediately is not permitted", 0), 0u) << Errors()[0];
    ASSERT_TRUE(A().IsInitialized());
    EXPECT_EQ(A().GetBindings().m_AvatarMemory->m_AvatarX.t.x, 2.0f) << "the frame was stored after the message";
    EXPECT_EQ(m_Player->Memory()->m_FirstEval, 2);
}

TEST_F(ScriptMessagesTest, BehavioursAreClonedWithHideFlagsUnlessShared)
{
    Managed::ClassRecord* own = MakeRecordingClass("AnimatorOwnState", {}, RecordingBase::kStateMachineBehaviour);
    Managed::ClassRecord* shared =
        MakeRecordingClass("AnimatorSharedState", {}, RecordingBase::kStateMachineBehaviour, nullptr,
                           {Managed::ClassOf<OrvexEngine::SharedBetweenAnimatorsAttribute>()});
    ::MonoBehaviour& ownBehaviour = m_World->MakeScriptableObject(own);
    ::MonoBehaviour& sharedBehaviour = m_World->MakeScriptableObject(shared);
    // The player was bound in SetUp, when the list was still empty. The behaviours added here
    // reach the animator only through the Rebind below.
    m_Controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(ownBehaviour.GetInstanceID()));
    m_Controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(sharedBehaviour.GetInstanceID()));
    A().Rebind();
    const dynamic_array<int32_t>& clones = A().GetStateMachineBehaviours();
    ASSERT_EQ(clones.size(), 2u);
    // The unshared behaviour must be represented by a new object, whereas the shared one keeps its
    // own ID in the second slot. The order of the controller's list is preserved.
    EXPECT_NE(clones[0], ownBehaviour.GetInstanceID());
    Object* clone = FindObjectInMemory(clones[0]);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHideFlags(), 61);
    EXPECT_EQ(clones[1], sharedBehaviour.GetInstanceID());
    // Copied out because "clones" refers to the animator's own list, which must not be relied on
    // once the bindings are cleared.
    const int32_t cloneID = clones[0];
    A().ClearBindings();
    EXPECT_EQ(FindObjectInMemory(cloneID), nullptr) << "the clone goes with the bindings";
    EXPECT_NE(FindObjectInMemory(sharedBehaviour.GetInstanceID()), nullptr);
    // The controller is a fixture member and outlives the world reset in TearDown, so it must not
    // keep references to the world's objects.
    m_Controller->m_StateMachineBehaviours.clear();
}

// ---------------------------------------------------------------------------------------------
// State machine behaviour messages

namespace
{
// One shape for both log hooks below, so that tests can search warnings and script exceptions in a
// single list.
struct LoggedEntry
{
    std::string message;
    int mode;
    int instanceID;
};
// The static list lives for the whole run, so BehaviourMessagesTest clears it in SetUp.
std::vector<LoggedEntry>& LoggedEntries()
{
    static std::vector<LoggedEntry> s_Entries;
    return s_Entries;
}
void RecordEntry(const std::string& message, std::string&, std::string&, int, std::string&, int*, int mode,
                 int instanceID)
{
    LoggedEntries().push_back(LoggedEntry{message, mode, instanceID});
}

// Exceptions arrive through an observer that passes no mode, so the scripting-exception mode is
// filled in here.
void RecordException(const std::string& message, const std::string&, int instanceID)
{
    LoggedEntries().push_back(LoggedEntry{message, kLogScriptingException, instanceID});
}

// The calls logged, without their arguments.
std::vector<std::string> Calls()
{
    // "A.OnStateEnter(...)" is cut at index 14 to "A.OnStateEnter". An entry without a parenthesis
    // is kept whole, as find then returns npos.
    std::vector<std::string> names;
    for (const std::string& call : CallLog())
        names.push_back(call.substr(0, call.find('(')));
    return names;
}

// A state callback with the base class's parameters.
RecordedMethod StateCallback(const char* name)
{
    // Parameter types are copied from the base class so that the recorded method has the signature
    // of the callback it replaces. The first method with the name wins; an unknown name yields a
    // method without parameters.
    for (const Managed::MethodRecord* base : Managed::ClassOf<OrvexEngine::StateMachineBehaviour>()->m_Methods)
        if (std::string(base->m_Name) == name)
            return RecordedMethod{name, base->m_ParamTypes};
    return RecordedMethod{name};
}

namespace
{
// A move, a turn and a scale made between two frames through the object's Transform, as a
// script's teleport or lane change makes them; with root motion on and off.
class MovedBetweenFramesTest : public ScriptMessagesTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Compares the animator's stored root, not the Transform, with the expected values.
    void ExpectRootIs(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
    {
        const mecanim::xform& x = A().GetBindings().m_AvatarMemory->m_AvatarX;
        EXPECT_NEAR(x.t.x, t.x, 1e-5f);
        EXPECT_NEAR(x.t.y, t.y, 1e-5f);
        EXPECT_NEAR(x.t.z, t.z, 1e-5f);
        // q and -q are the same rotation, so the absolute dot product is compared with 1 instead
        // of the components one by one.
        EXPECT_NEAR(std::fabs(x.q.x * q.x + x.q.y * q.y + x.q.z * q.z + x.q.w * q.w), 1.0f, 1e-5f);
        EXPECT_NEAR(x.s.x, s.x, 1e-5f);
        EXPECT_NEAR(x.s.y, s.y, 1e-5f);
        EXPECT_NEAR(x.s.z, s.z, 1e-5f);
        EXPECT_EQ(x.s.w, 1.0f);
    }
};
} // namespace

TEST_P(MovedBetweenFramesTest, TheRootFollowsTheMoveAndTheNextFrameKeepsIt)
{
    A().m_ApplyRootMotion = GetParam();
    // One frame runs first, so the move below meets a root that has already been evaluated.
    m_Player->Frame(0.02f);
    ASSERT_TRUE(A().IsInitialized());
    Transform& transform = *m_Player->GetGameObject().QueryTransform();
    const Vector3f teleport(5.0f, 1.0f, -2.0f);
    // A quarter turn about y: the sine and cosine of 45 degrees are both about 0.7071.
    const Quaternionf turn(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    const Vector3f scale(2.0f, 2.0f, 3.0f);
    transform.SetPosition(teleport);
    transform.SetRotation(turn);
    transform.SetLocalScale(scale);
    // Checked before another frame runs: the setters themselves must have carried the change into
    // the stored root.
    ExpectRootIs(teleport, turn, scale);

    // The frame must not write the earlier root back over the teleport, whether root motion is on
    // or off.
    m_Player->Frame(0.02f);
    const Vector3f position = transform.GetPosition();
    EXPECT_NEAR(position.x, teleport.x, 1e-5f);
    EXPECT_NEAR(position.y, teleport.y, 1e-5f);
    EXPECT_NEAR(position.z, teleport.z, 1e-5f);
    const Quaternionf rotation = transform.GetRotation();
    EXPECT_NEAR(std::fabs(rotation.x * turn.x + rotation.y * turn.y + rotation.z * turn.z + rotation.w * turn.w),
                1.0f, 1e-5f);
    ExpectRootIs(teleport, turn, scale);
}

// Runs the test with false and true; the lambda gives the two runs the readable suffixes "Off" and
// "On".
INSTANTIATE_TEST_SUITE_P(RootMotion, MovedBetweenFramesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "On" : "Off"; });

// Two behaviours shared between animators (so the state's range names them, not clones) on the
// "_idle" state: "A" without OnStateExit, "B" with every callback tested.
class BehaviourMessagesTest : public ScriptMessagesTest
{
protected:
    void SetUp() override
    {
        ScriptMessagesTest::SetUp();
        const std::vector<Managed::ClassRecord*> shared = {
            Managed::ClassOf<OrvexEngine::SharedBetweenAnimatorsAttribute>()};
        Managed::ClassRecord* a = MakeRecordingClass(
            "AnimatorStateA", {StateCallback("OnStateEnter"), StateCallback("OnStateUpdate"), StateCallback("OnStateMove")},
            RecordingBase::kStateMachineBehaviour, nullptr, shared);
        Managed::ClassRecord* b =
            MakeRecordingClass("AnimatorStateB", {StateCallback("OnStateEnter"), StateCallback("OnStateExit")},
                               RecordingBase::kStateMachineBehaviour, nullptr, shared);
        m_A = &m_World->MakeScriptableObject(a);
        m_B = &m_World->MakeScriptableObject(b);
        // The tags become the prefixes in the call log, as in "A.OnStateEnter".
        SetTag(*m_A, "A");
        SetTag(*m_B, "B");
        m_Controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(m_A->GetInstanceID()));
        m_Controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(m_B->GetInstanceID()));
        mecanim::StateMachineBehaviourVectorDescription& description =
            m_Controller->m_StateMachineBehaviourVectorDescription;
        // The indices point into the controller's behaviour list, and the range ties both of them
        // to "_idle" on layer 0. A is listed before B, which fixes the call order the tests
        // expect.
        description.m_StateMachineBehaviourIndices.push_back(0);
        description.m_StateMachineBehaviourIndices.push_back(1);
        description.m_StateMachineBehaviourRanges.push_back({mecanim::StateKey{FullPath("_idle"), 0},
                                                             mecanim::StateRange{0, 2}});
        // Needed after the lists are filled, because the base SetUp bound the player without
        // behaviours.
        A().Rebind();
        ASSERT_EQ(A().GetStateMachineBehaviours().size(), 2u);
        m_Info.m_FullPath = int32_t(FullPath("_idle"));
        // Cleared after the Rebind, so the tests see only what they cause themselves.
        CallLog().clear();
        LoggedEntries().clear();
        SetLogMessageHook(&RecordEntry);
        SetScriptingExceptionLogObserver(&RecordException);
    }
    void TearDown() override
    {
        // The hooks go first, then the controller's references, and the base TearDown destroys the
        // objects last.
        SetLogMessageHook(nullptr);
        SetScriptingExceptionLogObserver(nullptr);
        m_Controller->m_StateMachineBehaviours.clear();
        m_Controller->m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices.clear();
        m_Controller->m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges.clear();
        ScriptMessagesTest::TearDown();
    }
    // Sends one message straight to the behaviours of the state in m_Info on layer 0, without a
    // frame. The result is true when at least one behaviour completed its call, so a missing
    // state, an unknown message or a throw from every behaviour gives false.
    bool Send(uint32_t message)
    {
        StateMachineBehaviourDispatcher dispatcher(A());
        return SendStateMessage(dispatcher, m_Info, 0, message);
    }

    ::MonoBehaviour* m_A = nullptr;
    ::MonoBehaviour* m_B = nullptr;
    AnimatorStateInfo m_Info;
};
} // namespace

TEST_F(BehaviourMessagesTest, ABehaviourWithoutTheCallbackIsSkippedAndItsSiblingCalled)
{
    EXPECT_TRUE(Send(kBehaviourStateExit));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"B.OnStateExit"}));
    CallLog().clear();
    EXPECT_TRUE(Send(kBehaviourStateEnter));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.OnStateEnter", "B.OnStateEnter"}));
    CallLog().clear();
    // No range is registered for this path, so the lookup finds nobody to call.
    m_Info.m_FullPath = int32_t(FullPath("elsewhere"));
    EXPECT_FALSE(Send(kBehaviourStateEnter)) << "a state without behaviours";
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(BehaviourMessagesTest, ACallbackThatUnbindsTheAnimatorStopsTheBatch)
{
    Animator* animator = &A();
    SetAction("A.OnStateEnter", [animator](RecordingCall&) -> Managed::ObjectHeader* {
        // The bindings vanish while the send is still going through the state's behaviours. B must
        // then not be called, yet the send still reports true because A's call completed.
        animator->ClearBindings();
        return nullptr;
    });
    EXPECT_TRUE(Send(kBehaviourStateEnter));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.OnStateEnter"}));
    // The action captures this test's animator, so it is removed before that pointer goes stale.
    SetAction("A.OnStateEnter", nullptr);
}

TEST_F(BehaviourMessagesTest, AnUnknownMessageIsLoggedOncePerBehaviour)
{
    // 3 matches no callback. Both behaviours are tried and each leaves a warning, which names the
    // animator and not the behaviour.
    EXPECT_FALSE(Send(3));
    EXPECT_TRUE(CallLog().empty());
    int count = 0;
    for (const LoggedEntry& entry : LoggedEntries())
        if (entry.message == "Unknow Message ID: 3")
        {
            ++count;
            EXPECT_EQ(entry.instanceID, A().GetInstanceID());
            EXPECT_NE(entry.mode & kLogWarning, 0);
        }
    EXPECT_EQ(count, 2);
}

TEST_F(BehaviourMessagesTest, AThrowingBehaviourIsLoggedAgainstItselfAndTheNextStillCalled)
{
    // The exception must end A's call only. It is logged with A's own instance ID, and B is still
    // called.
    SetAction("A.OnStateEnter", [](RecordingCall&) -> Managed::ObjectHeader* { ThrowFromScript("state enter failed"); });
    EXPECT_TRUE(Send(kBehaviourStateEnter)) << "B completed";
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.OnStateEnter", "B.OnStateEnter"}));
    bool logged = false;
    for (const LoggedEntry& entry : LoggedEntries())
        if (entry.message.find("state enter failed") != std::string::npos)
        {
            logged = true;
            EXPECT_EQ(entry.instanceID, m_A->GetInstanceID());
        }
    EXPECT_TRUE(logged);
    SetAction("A.OnStateEnter", nullptr);
    CallLog().clear();
    // With B throwing as well, no call completes and the result turns false.
    SetAction("B.OnStateEnter", [](RecordingCall&) -> Managed::ObjectHeader* { ThrowFromScript("both fail"); });
    SetAction("A.OnStateEnter", [](RecordingCall&) -> Managed::ObjectHeader* { ThrowFromScript("both fail"); });
    EXPECT_FALSE(Send(kBehaviourStateEnter)) << "no call completed";
    SetAction("A.OnStateEnter", nullptr);
    SetAction("B.OnStateEnter", nullptr);
}

// The state pass sends enter and update from the state's flags; the move round asks for move,
// and a behaviour that takes it stops the built-in move.
TEST_F(BehaviourMessagesTest, TheStatePassSendsTheStatesMessagesAndAHandledMoveStopsTheBuiltInOne)
{
    A().m_ApplyRootMotion = true;
    // The root differs from the Transform's zero position, so a built-in move would show in the
    // last check.
    A().GetBindings().m_AvatarMemory->m_AvatarX.t = {4.0f, 0.0f, 0.0f, 0.0f};
    m_Player->Frame(0.02f);
    // A also has OnStateUpdate, but the frame that enters the state sends enter without update.
    // The move round follows once both enters are done, and only A has a callback for it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.OnStateEnter", "B.OnStateEnter", "A.OnStateMove"}));
    EXPECT_EQ(m_Player->GetGameObject().QueryTransform()->GetPosition(), Vector3f(0.0f, 0.0f, 0.0f))
        << "the behaviour took the move";
}
