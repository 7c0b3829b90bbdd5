// Recorded touches through the touch table reach the runner: the input manager judges each frame's
// first touch and asks the animation controller, which drives the box runner's real Animator on the
// builder's "Runner Controller" and the character controller's lane switch. A swipe left (Began,
// Moved 300 pixels, Ended) starts the switch to the left lane; a swipe up jumps ("_jump" current,
// the box above its run height); running on into a "Collision_Hit" crate kills the runner, and the
// game manager ends the run after the model's death time; in the hub the runner stands idle at the
// start and swipes move nothing.
// The managers sit on an inactive object; each frame steps the time, the input step, the input
// manager's and the animation controller's updates, then the Animator, in the player's order.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Runtime/IosPlayerGlue/tests/TouchTestSupport.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/RunnerCollisions.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "ScriptApi/Input.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "PlayerData/Builder/tests/RunnerWorldTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Run/Runner.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/AnimationData/AnimationClip.h"
#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/AnimatorStateMachines/AnimatorController.h"
#include "Runtime/AnimatorStateMachines/AnimatorManager.h"
#include "Runtime/AnimatorStateMachines/AnimatorScriptCalls.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>


namespace RunInputAcceptance
{
namespace fs = std::filesystem;

class RunInputAcceptanceTest : public RunnerWorldFixture<TouchTest>
{
protected:
    void SetUp() override
    {
        TouchTest::SetUp();
        m_SavedThreshold = cTweakables::m_fMinimalSwipeLength;
        cTweakables::m_fMinimalSwipeLength = 1600.0f;
        SetUpRunnerWorld(fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources");
    }

    void TearDown() override
    {
        TearDownRunnerWorld();
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        m_Input.reset();
        cTweakables::m_fMinimalSwipeLength = m_SavedThreshold;
        TouchTest::TearDown();
    }

    // The engine's input manager, and the crate's tag.
    void WorldManagersMade() override
    {
        RegisterInputInternalCalls();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
        m_Tags->RegisterTag(kRunInputAcceptanceHitTag, "Collision_Hit");
    }

    // The run's input manager, as its start leaves it on the phone.
    void AddManagers(::GameObject& managers) override
    {
        m_InputManager = Add<cInputManager>(managers);
        m_Game->m_InputManager = m_InputManager;
        m_InputManager->m_bMobilePlatform = true;
        m_InputManager->m_GameManager = m_Game;
        m_InputManager->m_AnimationController = m_Animation;
    }

    void SetUpRunnerModel(cRunner& model) override
    {
        (*model.m_fAnimationTime)[static_cast<int>(eAnimationTime::DEATH_HIT)] = kRunInputAcceptanceHitTime;
    }

    void RunnerMade(::GameObject& runner) override { m_Character->m_RunnerObject = UiEventTest::UiWorld::Wrap(runner); }

    // The input step and the input manager around the scripts' frame.
    void FrameScripts() override
    {
        m_Input->ClearFrameInput();
        GetInputEventQueue().Clear();
        UpdateTouchPhases();
        m_Input->ProcessInputWithDeltaTime(kFrame);
        m_Ui->World().Driver().RunFrame();
        m_InputManager->Update();
    }

    // The runner's trigger (a kinematic body's capsule with the collision handler) and a crate 3
    // units ahead on the runner's lane.
    void MakeCrate()
    {
        m_Trigger = CreateGameObject("Runner Trigger", 1, 0, "Transform", "Rigidbody", "CapsuleCollider", nullptr);
        m_Made.push_back(m_Trigger->GetInstanceID());
        auto* body = m_Trigger->QueryComponent<::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        auto* capsule = m_Trigger->QueryComponent<::CapsuleCollider>();
        capsule->SetIsTrigger(true);
        capsule->SetRadius(0.3f);
        capsule->SetHeight(2.0f);
        capsule->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
        Add<cRunnerCollisions>(*m_Trigger);
        ::GameObject* crate = CreateGameObject("Crate", 1, 0, "Transform", "BoxCollider", nullptr);
        m_Made.push_back(crate->GetInstanceID());
        crate->GetTransform().SetPosition(Vector3f(0.0f, 0.75f, 3.0f));
        crate->QueryComponent<::BoxCollider>()->SetSize(Vector3f(1.0f, 1.5f, 1.0f));
        crate->SetTag(static_cast<uint16_t>(kRunInputAcceptanceHitTag));
    }

    // Screen pixels (origin bottom left) on TouchTest's 320 x 480 point view of 640 x 960 pixels.
    void Press(float x, float y) { Began(0, x / 2.0f, 480.0f - y / 2.0f); }
    void Drag(float x, float y) { Moved(0, x / 2.0f, 480.0f - y / 2.0f); }
    void Lift(float x, float y) { Send({{0, UIKit::TouchPhase::kEnded, x / 2.0f, 480.0f - y / 2.0f}}); }
    // A recorded swipe, one frame each: Began, Moved by (dx, dy), Ended there.
    void Swipe(float dx, float dy)
    {
        Press(320.0f, 480.0f);
        Frame();
        Drag(320.0f + dx, 480.0f + dy);
        Frame();
        Lift(320.0f + dx, 480.0f + dy);
        Frame();
    }

    static constexpr int kRunInputAcceptanceHitTag = 20001;
    static constexpr float kRunInputAcceptanceHitTime = 1.25f;

    std::unique_ptr<InputManager> m_Input;
    ::Object* m_PreviousInput = nullptr;
    ::GameObject* m_Trigger = nullptr;
    float m_SavedThreshold = 0.0f;
    cInputManager* m_InputManager = nullptr;
};

TEST_F(RunInputAcceptanceTest, ARecordedSwipeLeftStartsTheSwitchToTheLeftLane)
{
    Running();
    Press(320.0f, 480.0f);
    Frame();
    Drag(20.0f, 480.0f);
    Frame();
    // The swipe fires during the move: the switch has begun, towards the left lane.
    EXPECT_EQ(m_InputManager->m_Requests[cInputManager::REQUEST_LEFT], 1);
    EXPECT_EQ(m_Character->m_CurrentLane, LANE_MIDDLE);
    EXPECT_EQ(m_Character->m_TargetLane, LANE_LEFT);
    EXPECT_EQ(m_Audio->m_LastSound, UI_MENU_SWIPE);
    Lift(20.0f, 480.0f);
    Frame();
    EXPECT_EQ(m_Character->m_TargetLane, LANE_LEFT) << "the release adds nothing";
    EXPECT_EQ(m_InputManager->m_Requests[cInputManager::REQUEST_LEFT], 1);
}

TEST_F(RunInputAcceptanceTest, ARecordedSwipeUpJumpsAboveTheRunHeight)
{
    Running();
    const float runHeight = MeshHeight();
    Swipe(0.0f, 300.0f);
    EXPECT_EQ(m_InputManager->m_Requests[cInputManager::REQUEST_UP], 1);
    ASSERT_TRUE(RunUntil("_jump", 10));
    EXPECT_TRUE(m_Animation->IsJumping());
    Frame(15);
    EXPECT_GT(MeshHeight(), runHeight + 0.5f) << "the jump's middle lifts the runner";
    // A swipe down during the jump slides at once (a jump does not prevent a slide).
    Swipe(0.0f, -300.0f);
    EXPECT_EQ(m_InputManager->m_Requests[cInputManager::REQUEST_DOWN], 1);
}

TEST_F(RunInputAcceptanceTest, RunningIntoTheCrateKillsTheRunnerAndTheRunEndsAfterTheDeathTime)
{
    Running();
    MakeCrate();
    // The physics steps while the trigger runs on 0.25 units a step, into the crate.
    for (int step = 0; step < 16 && !m_Game->m_bRunnerDead; ++step)
    {
        m_Physics->Simulate();
        m_Trigger->GetTransform().SetPosition(m_Trigger->GetTransform().GetPosition() + Vector3f(0.0f, 0.0f, 0.25f));
    }
    ASSERT_TRUE(m_Game->m_bRunnerDead);
    bool hit = false;
    m_Animator->GetBool(mecanim::CRCKey("DeathHit"), hit);
    EXPECT_TRUE(hit) << "the hit death, not sliding";
    EXPECT_EQ(m_Camera->m_LastCamera, CAMERA_DEATH_HIT);
    EXPECT_FLOAT_EQ(m_Game->m_fDeadTimer, kRunInputAcceptanceHitTime);
    // Input is dropped while the runner is dead.
    Swipe(-300.0f, 0.0f);
    EXPECT_EQ(m_InputManager->m_Requests[cInputManager::REQUEST_LEFT], 0);
    // The game manager ends the run once the death time has passed.
    int frames = 0;
    while (m_Game->m_bRunnerMode && frames < 200)
    {
        Frame();
        m_Game->Update();
        ++frames;
    }
    EXPECT_FALSE(m_Game->m_bRunnerMode);
    EXPECT_GE(frames * kFrame, kRunInputAcceptanceHitTime - kFrame);
    EXPECT_LE(frames * kFrame, kRunInputAcceptanceHitTime + 2 * kFrame);
    EXPECT_EQ(m_Audio->m_LastMusic, static_cast<int32_t>(eMusic::GAME_OVER));
}

TEST_F(RunInputAcceptanceTest, InTheHubTheRunnerStandsIdleAtTheStartUntilTheIntroRun)
{
    EXPECT_TRUE(InState("_idle"));
    EXPECT_TRUE(m_Character->IsCharacterIdleOnStart());
    m_Game->m_bRunnerMode = false;
    // Swipes in the hub move nothing.
    Swipe(-300.0f, 0.0f);
    EXPECT_EQ(m_InputManager->m_Requests[cInputManager::REQUEST_LEFT], 0);
    EXPECT_EQ(m_Character->m_TargetLane, LANE_MIDDLE);
    m_Animation->StartIntroRun();
    ASSERT_TRUE(RunUntil("_run"));
    EXPECT_FALSE(m_Character->IsCharacterIdleOnStart());
}
} // namespace RunInputAcceptance
