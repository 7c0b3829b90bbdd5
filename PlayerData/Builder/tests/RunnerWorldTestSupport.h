#pragma once
// The runner tests' world: the sample's "sharedassets0.assets" built once for the program (the
// "Runner Controller" and the box runner's clips), the run's managers on an inactive object (so
// their own messages never run), the character controller on an inactive player object and the box
// runner on the built controller, beside the engine's tag, physics and time managers (the time
// manager on a fixed clock). Each frame steps the clock, the scripts' frame, the animation
// controller's update and the game manager's jump and slide refresh, then the Animator, in the
// player's order. A fixture derives from RunnerWorldFixture<its GoogleTest base>, calls
// SetUpRunnerWorld and TearDownRunnerWorld from its own SetUp and TearDown, and adds its own
// managers and runner parts through the hooks.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Runner.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Platform/ManagedRuntime/GCHandle.h"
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
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The loaded file, or null with the reason in `error`. `sources` is the sample's sources folder
// (the first call's is used).
inline LoadedFile* BuiltRunnerSharedAssets(const std::filesystem::path& sources, std::string& error)
{
    static LoadedFile* s_File = nullptr;
    static std::string s_Error;
    if (s_File == nullptr && s_Error.empty())
    {
        std::ifstream in(sources / "sharedassets0.assets.json");
        std::stringstream text;
        text << in.rdbuf();
        DataBuildOptions options;
        options.sourceFolder = sources.string();
        std::vector<UInt8> bytes;
        if (BuildSerializedFileFromJson(text.str(), "sharedassets0.assets.json", options, bytes, s_Error))
        {
            auto* file = new LoadedFile(bytes);
            if (!file->Ok())
            {
                s_Error = "the built file does not read back";
                delete file;
            }
            else
            {
                s_File = file;
                AfterLoadQueue queue(kMemBaseObject);
                for (const auto& [path, object] : s_File->Objects())
                    if (object != nullptr && (object->GetClassID() == AnimationClip::kClassID ||
                                              object->GetClassID() == AnimatorController::kClassID))
                        queue.Add(*object);
                queue.AfterLoadAllSorted();
            }
        }
    }
    error = s_Error;
    return s_File;
}

template <typename Base> class RunnerWorldFixture : public Base
{
protected:
    static constexpr float kFrame = 0.02f;

    // `sources`: the sample's sources folder. A failed assertion here stops the caller's SetUp
    // (check HasFatalFailure()).
    void SetUpRunnerWorld(const std::filesystem::path& sources)
    {
        InitializeMainThreadAllocators();
        EnsureDataBuilderClassesRegistered();
        std::string error;
        LoadedFile* shared = BuiltRunnerSharedAssets(sources, error);
        ASSERT_NE(shared, nullptr) << error;
        m_Shared = shared;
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
        if (!JobSchedulerExists())
            CreateJobScheduler(1);

        m_Engine = std::make_unique<RunEngineManagers>();
        m_Tags = m_Engine->m_Tags;
        m_Physics = m_Engine->m_Physics;
        m_Time = m_Engine->m_Time;
        WorldManagersMade();

        m_Log = std::make_unique<RecordingScripts::LogCapture>();
        MakeManagers();
        MakeRunner();
    }

    void TearDownRunnerWorld()
    {
        cGameManager::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        cCharacterPerkManager::m_sInstance = nullptr;
        cEasyMenu::m_Instance = nullptr;
        cMissionManager::m_sInstance = nullptr;
        Managed::GCHandleFree(m_MissionsHandle);
        m_MissionsHandle = {};
        m_Ui.reset();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        m_Engine.reset();
        m_Log.reset();
    }

    // Hooks. After the tag, physics and time managers: a fixture's own engine managers and tags.
    virtual void WorldManagersMade() {}
    // The fixture's own run managers on `managers`, before the animation controller wakes.
    virtual void AddManagers(::GameObject& managers) { (void)managers; }
    // The runner model's fields, before the controller takes it.
    virtual void SetUpRunnerModel(cRunner& model) { (void)model; }
    // The box runner, with its Animator, before the animation controller is given it.
    virtual void RunnerMade(::GameObject& runner) { (void)runner; }
    // The scripts' part of a frame, between the clock and the animation controller's update.
    virtual void FrameScripts() { m_Ui->World().Driver().RunFrame(); }

    template <typename T> T* Add(::GameObject& gameObject) { return m_Ui->Add<T>(gameObject); }

    void AnimatorPass()
    {
        Animator* one[] = {m_Animator};
        AnimatorManager::UpdateAnimators(one, 1, kFrame, true, true, kFrame);
    }

    // Frames of 0.02 s.
    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            RunEngineManagers::ClockNow() += kFrame;
            m_Time->Update();
            FrameScripts();
            m_Animation->Update();
            m_Animation->SetJumping();
            m_Animation->SetSliding();
            AnimatorPass();
        }
    }

    uint32_t CurrentState()
    {
        AnimatorStateInfo info;
        EXPECT_TRUE(m_Animator->GetAnimatorStateInfo(0, 0, info));
        return uint32_t(info.m_Name);
    }
    bool InState(const char* name) { return CurrentState() == mecanim::CRCKey(name); }
    // Frames until the layer's current state is `name` (at most `limit`); false when it never is.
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
    bool Parameter(const char* name)
    {
        bool value = false;
        m_Animator->GetBool(mecanim::CRCKey(name), value);
        return value;
    }
    float MeshHeight() { return m_Animator->GetGameObjectPtr()->GetTransform().GetChild(0).GetLocalPosition().y; }
    // On the track: the run state, as the intro's end leaves it.
    void Running()
    {
        m_Animation->m_CharacterAnimator->Play(int32_t(mecanim::CRCKey("_run")), 0, 0.0f);
        Frame();
        ASSERT_TRUE(InState("_run"));
    }

    std::unique_ptr<UiEventTest::UiWorld> m_Ui;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    LoadedFile* m_Shared = nullptr;
    AnimatorController* m_Controller = nullptr;
    Animator* m_Animator = nullptr;
    // Objects the test made outside the UI world, destroyed last first.
    std::vector<int32_t> m_Made;
    std::unique_ptr<RunEngineManagers> m_Engine;
    TagManager* m_Tags = nullptr;
    PhysicsManager* m_Physics = nullptr;
    TimeManager* m_Time = nullptr;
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
    Managed::GCHandle m_MissionsHandle{};
    cCharacterController* m_Character = nullptr;
    ::GameObject* m_Hip = nullptr; // the runner's pelvis, which the clips move

private:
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
        cSaveDataComponent_Stats::s_Instance = nullptr;
        m_Stats->Awake();
        // The streak closers tell the missions; the death hides the in-run drone button.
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
        m_Game->m_bRunnerMode = true;
        m_Sections->m_MainSection = m_Section;
        m_Section->m_EnvironmentType = eEnvironment::JUNGLE;
        AddManagers(managers);
        m_Animation->Awake();
    }

    // The box runner with the built controller, and the character controller on the inactive
    // player object (its lane moves raycast against the world's physics scene).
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
        SetUpRunnerModel(*model);
        m_Character->m_cRunnerScript = model;

        ::GameObject* runner = CreateGameObject("Brisko", 1, 0, "Transform", nullptr);
        m_Made.push_back(runner->GetInstanceID());
        for (const char* part : {"Brisko Mesh", "Brisko Hip"})
        {
            ::GameObject* child = CreateGameObject(part, 1, 0, "Transform", nullptr);
            child->GetTransform().SetParent(&runner->GetTransform());
            child->GetTransform().SetLocalPosition(Vector3f(0.0f, 0.8f, 0.0f));
            m_Hip = child;
        }
        m_Animator = static_cast<Animator*>(::Object::Produce(Animator::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Animator->Reset();
        m_Animator->m_Controller = PPtr<RuntimeAnimatorController>(m_Controller->GetInstanceID());
        runner->AddComponentEntry(*m_Animator);
        RunnerMade(*runner);
        m_Animation->AssignCharacterController(m_Character);
        m_Animation->AssignAnimationControler(static_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(m_Animator)));
        // The first pass binds it in the hub's idle.
        AnimatorPass();
    }
};
