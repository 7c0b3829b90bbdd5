// What the state pass sends to scripts: clip events from the clip-info records, "OnAnimatorMove"
// in place of the built-in move (also when the script destroys things at once), and the clones
// of the controller's state machine behaviours.
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "ScriptApi/Attributes.h"

#include <gtest/gtest.h>

using namespace BindingTest;
using namespace RecordingScripts;

namespace
{
class ScriptMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<RecordingWorld>();
        Errors().clear();
        SetLogCallback(&RecordError, false);
        m_Clip = &m_Clips.Make(ClipSpec{"Step", {Bind("Hips", 1)}, 3, {}, -1});
        AnimationEvent step;
        step.time = 0.5f;
        step.functionName = "Footstep";
        m_Clip->m_Events.push_back(step);
        ControllerMaker maker(*m_Controller);
        maker.Parameters({{"Speed", kFloatType}}).Machines({{{"_idle", {}}}}).Layers({{0}}).Finish({m_Clip});
        m_Player = std::make_unique<Player>(*m_Controller);
        ASSERT_TRUE((*m_Player)->IsInitialized());
    }
    void TearDown() override
    {
        m_Player.reset();
        SetLogCallback(nullptr, false);
        m_World.reset();
    }
    Animator& A() { return **m_Player; }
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
    AnimationClip* m_Clip = nullptr;
    std::unique_ptr<Player> m_Player;
};
} // namespace

TEST_F(ScriptMessagesTest, ARecordFiresTheClipsEventForwardAndInReverse)
{
    Managed::ClassRecord* listener = MakeRecordingClass("AnimatorStepListener", {{"Footstep"}});
    m_World->AddBehaviour(m_Player->GetGameObject(), listener, "L");
    Record(0.4f, 0.6f, 1.0f);
    A().FireAnimationEvents();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"L.Footstep"}));
    CallLog().clear();
    Record(0.6f, 0.4f, -1.0f);
    A().FireAnimationEvents();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"L.Footstep"})) << "reverse";
    CallLog().clear();
    Record(0.6f, 0.8f, 1.0f);
    A().FireAnimationEvents();
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(ScriptMessagesTest, OnAnimatorMoveReplacesTheBuiltInMove)
{
    Managed::ClassRecord* mover = MakeRecordingClass("AnimatorMover", {{"OnAnimatorMove"}});
    m_World->AddBehaviour(m_Player->GetGameObject(), mover, "M");
    A().m_ApplyRootMotion = true;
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
    SetAction("D.OnAnimatorMove", [animator](RecordingCall&) -> Managed::ObjectHeader* {
        DestroyObjectChecked(animator, false);
        return nullptr;
    });
    m_Player->GetGameObject().QueryTransform()->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    m_Player->Frame(0.02f);
    ASSERT_EQ(Errors().size(), 1u);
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
    m_Controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(ownBehaviour.GetInstanceID()));
    m_Controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(sharedBehaviour.GetInstanceID()));
    A().Rebind();
    const dynamic_array<int32_t>& clones = A().GetStateMachineBehaviours();
    ASSERT_EQ(clones.size(), 2u);
    EXPECT_NE(clones[0], ownBehaviour.GetInstanceID());
    Object* clone = FindObjectInMemory(clones[0]);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetHideFlags(), 61);
    EXPECT_EQ(clones[1], sharedBehaviour.GetInstanceID());
    const int32_t cloneID = clones[0];
    A().ClearBindings();
    EXPECT_EQ(FindObjectInMemory(cloneID), nullptr) << "the clone goes with the bindings";
    EXPECT_NE(FindObjectInMemory(sharedBehaviour.GetInstanceID()), nullptr);
    m_Controller->m_StateMachineBehaviours.clear();
}
