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
#include "PlayerData/Builder/tests/RunnerAssetsTestSupport.h"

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

double& RunInputAcceptanceClockNow()
{
    static double now = 0.0;
    return now;
}
double RunInputAcceptanceClock()
{
    return RunInputAcceptanceClockNow();
}

class RunInputAcceptanceTest : public TouchTest
{
protected:
    static constexpr float kFrame = 0.02f;

    void SetUp() override
    {
        TouchTest::SetUp();
        InitializeMainThreadAllocators();
        EnsureDataBuilderClassesRegistered();
        std::string error;
        LoadedFile* shared = BuiltRunnerSharedAssets(fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources", error);
        ASSERT_NE(shared, nullptr) << error;
        m_Controller = dynamic_cast<AnimatorController*>(shared->At(1201));
        ASSERT_NE(m_Controller, nullptr);

        m_Ui = std::make_unique<UiEventTest::UiWorld>();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        RegisterAnimatorInternalCalls();
        RegisterPhysicsInternalCalls();
        RegisterTimeInternalCalls();
        RegisterDebugInternalCalls();
        RegisterRandomInternalCalls();
        RegisterInputInternalCalls();
        if (!JobSchedulerExists())
            CreateJobScheduler(1);

        PhysicsManager::InitializePhysics();
        m_Physics = static_cast<PhysicsManager*>(
            ::Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Physics);
        RunInputAcceptanceClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&RunInputAcceptanceClock);
        m_Time = static_cast<TimeManager*>(::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        m_Time->Update();
        m_Input = std::make_unique<InputManager>(kMemBaseObject, kCreateObjectDefault);
        m_PreviousInput = ManagerPtrByIndex(kManagerIndexInputManager);
        SetManagerPtrByIndex(kManagerIndexInputManager, m_Input.get());
        m_SavedThreshold = cTweakables::m_fMinimalSwipeLength;
        cTweakables::m_fMinimalSwipeLength = 1600.0f;

        m_PreviousTags = ManagerPtrByIndex(kManagerIndexTagManager);
        m_Tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Tags->ResetDefaults();
        m_Tags->RegisterTag(kRunInputAcceptanceHitTag, "Collision_Hit");
        SetManagerPtrByIndex(kManagerIndexTagManager, m_Tags);

        m_Log = std::make_unique<RecordingScripts::LogCapture>();
        MakeManagers();
        MakeRunner();
    }

    void TearDown() override
    {
        cGameManager::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        cCharacterPerkManager::m_sInstance = nullptr;
        cEasyMenu::m_Instance = nullptr;
        cMissionManager::m_sInstance = nullptr;
        Managed::GCHandleFree(m_MissionsHandle);
        cTweakables::m_fMinimalSwipeLength = m_SavedThreshold;
        m_Ui.reset();
        m_Made.push_back(m_RunnerID);
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        SetManagerPtrByIndex(kManagerIndexTagManager, m_PreviousTags);
        DestroySingleObject(m_Tags);
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
        PhysicsManager::CleanupPhysics();
        SetManagerPtrByIndex(kManagerIndexInputManager, m_PreviousInput);
        m_Input.reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
        m_Log.reset();
        TouchTest::TearDown();
    }

    template <typename T> T* Add(::GameObject& gameObject) { return m_Ui->Add<T>(gameObject); }

    void MakeManagers()
    {
        ::GameObject& managers = m_Ui->Native("Managers", nullptr, false);
        m_Game = Add<cGameManager>(managers);
        m_Sections = Add<cSectionsManager>(managers);
        m_Section = Add<cSection>(managers);
        m_Animation = Add<cAnimationController>(managers);
        m_Camera = Add<cCameraManager>(managers);
        m_Follow = Add<cCameraFollow>(managers);
        m_Audio = Add<cAudioManager>(managers);
        m_Boosts = Add<cBoostsManager>(managers);
        m_Shooting = Add<cShootingManager>(managers);
        m_Tutorial = Add<cTutorialManager>(managers);
        m_Perks = Add<cCharacterPerkManager>(managers);
        m_Stats = Add<cSaveDataComponent_Stats>(managers);
        m_InputManager = Add<cInputManager>(managers);
        cSaveDataComponent_Stats::s_Instance = nullptr;
        m_Stats->Awake();
        auto* missions = static_cast<cMissionManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cMissionManager>()));
        m_MissionsHandle = Managed::GCHandleNew(missions);
        cMissionManager::m_sInstance = missions;
        cEasyMenu::m_Instance = Add<cEasyMenu>(managers);
        cCharacterPerkManager::m_sInstance = m_Perks;
        cGameManager::s_Instance = m_Game;
        m_Game->m_SectionsManager = m_Sections;
        m_Game->m_AnimationController = m_Animation;
        m_Game->m_CameraManager = m_Camera;
        m_Game->m_CameraFollow = m_Follow;
        m_Game->m_AudioManager = m_Audio;
        m_Game->m_BoostsManager = m_Boosts;
        m_Game->m_pShootingManager = m_Shooting;
        m_Game->m_TutorialManager = m_Tutorial;
        m_Game->m_InputManager = m_InputManager;
        m_Game->m_bRunnerMode = true;
        m_Sections->m_MainSection = m_Section;
        m_Section->m_EnvironmentType = eEnvironment::JUNGLE;
        m_Animation->Awake();
        // As its start leaves it on the phone.
        m_InputManager->m_bMobilePlatform = true;
        m_InputManager->m_GameManager = m_Game;
        m_InputManager->m_AnimationController = m_Animation;
    }

    // The box runner with the built controller; the character controller on the inactive player
    // object (its lane moves raycast against an empty physics scene).
    void MakeRunner()
    {
        ::GameObject& player = m_Ui->Native("Player", nullptr, false);
        ::GameObject& holder = m_Ui->Native("Holder", &player);
        m_Character = Add<cCharacterController>(player);
        m_Character->m_RunnerHolder = UiEventTest::UiWorld::Wrap(holder);
        m_Character->m_GameManager = m_Game;
        m_Character->m_AnimationController = m_Animation;
        m_Character->m_SectionsManager = m_Sections;
        m_Game->m_CharacterController = m_Character;
        cRunner* model = Add<cRunner>(player);
        (*model->m_fAnimationTime)[static_cast<int>(eAnimationTime::DEATH_HIT)] = kRunInputAcceptanceHitTime;
        m_Character->m_cRunnerScript = model;

        ::GameObject* runner = CreateGameObject("Brisko", 1, 0, "Transform", nullptr);
        m_RunnerID = runner->GetInstanceID();
        for (const char* part : {"Brisko Mesh", "Brisko Hip"})
        {
            ::GameObject* child = CreateGameObject(part, 1, 0, "Transform", nullptr);
            child->GetTransform().SetParent(&runner->GetTransform());
            child->GetTransform().SetLocalPosition(Vector3f(0.0f, 0.8f, 0.0f));
        }
        m_Animator = static_cast<Animator*>(::Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Animator->Reset();
        m_Animator->m_Controller = PPtr<RuntimeAnimatorController>(m_Controller->GetInstanceID());
        runner->AddComponentEntry(*m_Animator);
        m_Character->m_RunnerObject = UiEventTest::UiWorld::Wrap(*runner);
        m_Animation->AssignCharacterController(m_Character);
        m_Animation->AssignAnimationControler(static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(m_Animator)));
        AnimatorPass();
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

    void AnimatorPass()
    {
        Animator* one[] = {m_Animator};
        AnimatorManager::UpdateAnimators(one, 1, kFrame, true, true, kFrame);
    }

    // One frame of 0.02 s: time, the input step, the input manager, the animation controller and
    // the game manager's refresh, the Animator.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            RunInputAcceptanceClockNow() += kFrame;
            m_Time->Update();
            m_Input->ClearFrameInput();
            GetInputEventQueue().Clear();
            UpdateTouchPhases();
            m_Input->ProcessInputWithDeltaTime(kFrame);
            m_Ui->World().Driver().RunFrame();
            m_InputManager->Update();
            m_Animation->Update();
            m_Animation->SetJumping();
            m_Animation->SetSliding();
            AnimatorPass();
        }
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

    uint32_t CurrentState()
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(m_Animator->GetAnimatorStateInfo(0, 0, info));
        return uint32_t(info.m_Name);
    }
    bool InState(const char* name) { return CurrentState() == mecanim::CRCKey(name); }
    bool RunUntil(const char* name, int limit = 100)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (InState(name))
                return true;
            Frame();
        }
        return InState(name);
    }
    float MeshHeight()
    {
        return m_Animator->GetGameObjectPtr()->GetTransform().GetChild(0).GetLocalPosition().y;
    }
    void Running()
    {
        m_Animation->m_CharacterAnimator->Play(int32_t(mecanim::CRCKey("_run")), 0, 0.0f);
        Frame();
        ASSERT_TRUE(InState("_run"));
    }

    static constexpr int kRunInputAcceptanceHitTag = 20001;
    static constexpr float kRunInputAcceptanceHitTime = 1.25f;

    std::unique_ptr<UiEventTest::UiWorld> m_Ui;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    std::unique_ptr<InputManager> m_Input;
    std::vector<int32_t> m_Made;
    ::Object* m_PreviousTags = nullptr;
    TagManager* m_Tags = nullptr;
    ::GameObject* m_Trigger = nullptr;
    ::Object* m_PreviousInput = nullptr;
    AnimatorController* m_Controller = nullptr;
    Animator* m_Animator = nullptr;
    int32_t m_RunnerID = 0;
    PhysicsManager* m_Physics = nullptr;
    TimeManager* m_Time = nullptr;
    ::Object* m_PreviousTime = nullptr;
    float m_SavedThreshold = 0.0f;
    cGameManager* m_Game = nullptr;
    cSectionsManager* m_Sections = nullptr;
    cSection* m_Section = nullptr;
    cAnimationController* m_Animation = nullptr;
    cCameraManager* m_Camera = nullptr;
    cCameraFollow* m_Follow = nullptr;
    cAudioManager* m_Audio = nullptr;
    cBoostsManager* m_Boosts = nullptr;
    cShootingManager* m_Shooting = nullptr;
    cTutorialManager* m_Tutorial = nullptr;
    cCharacterPerkManager* m_Perks = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cInputManager* m_InputManager = nullptr;
    Managed::GCHandle m_MissionsHandle{};
    cCharacterController* m_Character = nullptr;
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
