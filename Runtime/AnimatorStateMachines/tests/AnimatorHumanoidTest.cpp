// The write pass of a humanoid animator: the avatar passes run, and each controller layer with
// the IK pass gets an "OnAnimatorIK" round (inside the destruction guard); a generic animator
// never gets one.
#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/ObjectModel/ManagerContext.h"

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/MonoScriptTestSupport.h"
#include "Runtime/Mono/tests/RecordingScripts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace BindingTest;
using namespace RecordingScripts;

namespace
{
class HumanoidWritePassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_HadScriptManager = ManagerPtrByIndex(kManagerIndexMonoManager) != nullptr;
        m_World = std::make_unique<RecordingWorld>();
        Errors().clear();
        SetLogCallback(&RecordError, false);
        m_Clip = &m_Clips.Make(ClipSpec{"Walk", {Bind("Hips", 1)}, 3, {}, -1});
        ControllerMaker maker(*m_Controller);
        maker.Machines({{{"_walk", {}}}}).Layers({{0}, {0}, {0}}).Finish({m_Clip});
        m_Avatar = MakeHumanAvatar();
    }
    void TearDown() override
    {
        m_Player.reset();
        if (m_Avatar != nullptr)
            DestroySingleObject(m_Avatar);
        SetLogCallback(nullptr, false);
        m_World.reset();
        // The recording world loads a script manager of its test images when there is none; later
        // tests of this program build the sample data, whose scripts it would hide.
        if (!m_HadScriptManager)
            if (Object* manager = ManagerPtrByIndex(kManagerIndexMonoManager))
            {
                DestroySingleObject(manager);
                SetManagerPtrByIndex(kManagerIndexMonoManager, nullptr);
            }
    }
    // Layers 0 and 2 with the IK pass, layer 1 without.
    void Play(bool humanoid)
    {
        ControllerConstant& constant = const_cast<ControllerConstant&>(*m_Controller->GetControllerConstant());
        constant.m_LayerArray[1]->m_IKPass = false;
        m_Player = std::make_unique<Player>(*m_Controller, humanoid ? m_Avatar : nullptr);
        ASSERT_TRUE((*m_Player)->IsInitialized());
        ASSERT_EQ((*m_Player)->IsHumanAvatar(), humanoid);
        (*m_Player)->SetVisible(true);
    }
    // A script on the animator's object that logs each round with its layer.
    void AddIKScript(std::function<void(int)> action = nullptr)
    {
        Managed::ClassRecord* ik = MakeRecordingClass("AnimatorIKListener", {{"OnAnimatorIK", {ScriptTestSupport::TypeOfClass(Managed::Corlib().m_Int32)}}});
        m_World->AddBehaviour(m_Player->GetGameObject(), ik, "K");
        SetAction("K.OnAnimatorIK", [this, action](RecordingCall& call) -> Managed::ObjectHeader* {
            const int layer = *static_cast<int*>(call.args[0]);
            m_Layers.push_back(layer);
            if (action)
                action(layer);
            return nullptr;
        });
    }

    bool m_HadScriptManager = false;
    std::unique_ptr<RecordingWorld> m_World;
    ControllerTest::ControllerHolder m_Controller;
    Clips m_Clips;
    AnimationClip* m_Clip = nullptr;
    Avatar* m_Avatar = nullptr;
    std::unique_ptr<Player> m_Player;
    std::vector<int> m_Layers;
};
} // namespace

TEST_F(HumanoidWritePassTest, OnAnimatorIKReachesOnlyTheLayersWithTheIKPass)
{
    Play(true);
    AddIKScript();
    m_Player->Frame(0.02f);
    EXPECT_EQ(m_Layers, (std::vector<int>{0, 2}));
    EXPECT_TRUE(Errors().empty()) << Errors()[0];
    // The passes left no IK weight behind and a finite pose in the avatar skeleton.
    const animation::AvatarOutput& output = *(*m_Player)->GetBindings().m_AvatarOutput;
    for (const HumanGoal& goal : output.m_HumanPoseOutput1->m_GoalArray)
        EXPECT_EQ(goal.m_WeightT, 0.0f);
    const SkeletonPose& pose = *output.m_SkeletonPoseOutput;
    for (uint32_t i = 0; i < pose.m_X.size(); ++i)
        EXPECT_TRUE(std::isfinite(pose.m_X[i].q.w) && std::isfinite(pose.m_X[i].t.y)) << i;
}

TEST_F(HumanoidWritePassTest, AGenericAnimatorNeverHearsOnAnimatorIK)
{
    Play(false);
    AddIKScript();
    m_Player->Frame(0.02f);
    EXPECT_TRUE(m_Layers.empty());
}

TEST_F(HumanoidWritePassTest, DestroyingAtOnceInOnAnimatorIKIsRefusedAndTheRoundsGoOn)
{
    Play(true);
    Animator* animator = &**m_Player;
    GameObject* gameObject = &m_Player->GetGameObject();
    AddIKScript([animator, gameObject](int layer) {
        if (layer == 0)
            DestroyObjectChecked(animator, false);
        else
            DestroyObjectChecked(gameObject, false);
    });
    m_Player->Frame(0.02f);
    EXPECT_EQ(m_Layers, (std::vector<int>{0, 2}));
    ASSERT_EQ(Errors().size(), 2u);
    for (const std::string& error : Errors())
        EXPECT_EQ(error.rfind("Destroy", 0), 0u) << error;
    EXPECT_TRUE(animator->IsInitialized());
}
