#pragma once
// The run's test world: the game's catalogue in a started store with its store manager, the
// statistics and player records, the mission manager, the UI manager, and the run's objects as the
// game's level holds them: "Game Manager" (cGameManager, cLightmapManager, the tweakables prefab
// and the world's managers), "Player" (tag "Player": cCharacterController, cAnimationController, a
// holder with a plain runner model and a drone child), "Main Camera" (tag "MainCamera": a camera
// with cCameraManager and cCameraFollow) and "FullscreenUI" (cLoadingScreen). The objects are made
// inactive, filled, then activated in that order, so their Awake runs as a scene load runs it;
// Start and Update run in the frames. A frame is 1/60 s on the time manager's exact clock. The
// sections manager starts with one straight jungle section as its main section ("no section yet"
// tests clear it). Logged errors are captured.

#include "Game/Economy/tests/EconomyTestSupport.h"
#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Services/ServiceCallRecords.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/QuilApp.h"
#include "Libraries/Plugins/iOS/QuilApp/QuilAppEntryPoints.h"
#include "Game/UI/PopupManager.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/UI/UIManager.h"
#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"
#include "Game/UI/UIPage.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/LightmapManager.h"
#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"
#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionSetManager.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Runtime/Audio/AudioScriptCalls.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/RendererInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/ValueTypeInternalCalls.h"
#include "ScriptApi/Transform.h"
#include "Game/tests/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

namespace RunTests
{
// The user tag of the full-screen overlay (the engine's own tags give "Player" and "MainCamera").
constexpr int kFullscreenUITag = 20000;

class RunTest : public EconomyTest
{
protected:
    static constexpr float kStartSpeed = 16.0f;
    static constexpr float kAcceleration = 0.185f;
    static constexpr float kMaximumSpeeds[6] = {20.0f, 22.0f, 24.0f, 26.0f, 28.0f, 30.0f};

    void SetUp() override
    {
        EconomyTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterDebugInternalCalls();
        RegisterInputInternalCalls();
        RegisterCameraInternalCalls();
        RegisterTransformInternalCalls();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterCoroutineInternalCalls();
        RegisterPhysicsInternalCalls();
        RegisterRendererInternalCalls();
        RegisterMaterialInternalCalls();
        // The audio manager makes its channels and loads its clips at wake.
        RegisterAudioInternalCalls();
        RegisterResourcesInternalCalls();
        PhysicsManager::InitializePhysics();
        m_Physics = static_cast<PhysicsManager*>(::Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Physics);
        ResetRunStatics();
        SaveTweakables();
        RunCallLog().clear();
        cGameManager::Calls().clear();
        m_Log = std::make_unique<RecordingScripts::LogCapture>();

        m_PreviousTags = ManagerPtrByIndex(kManagerIndexTagManager);
        m_Tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Tags->ResetDefaults();
        m_Tags->RegisterTag(kFullscreenUITag, "FullscreenUI");
        SetManagerPtrByIndex(kManagerIndexTagManager, m_Tags);

        StartQuilStore();
        m_Store = MakeStoreManager("Store manager");
        Quillon::cQuilStoreManager::m_Instance = m_Store;
        m_Stats = UseStats();
        ::GameObject& services = Native("Services", false);
        m_PlayerRecord = AddScript<cSaveDataComponent_Player>(services);
        m_Missions = AddScript<cMissionManager>(services);
        m_UI = AddScript<cUIManager>(services);
        m_UI->m_DefaultPage = S(""); // this world has no pages
        m_Menu = AddScript<cEasyMenu>(services);
        m_Perks = AddScript<cCharacterPerkManager>(services);
        m_Boosts = AddScript<cBoostsManager>(services);
        m_Ads = AddScript<AdFrameworkManager>(services);
        m_App = AddScript<QuilApp>(services);
        m_Audio = AddScript<cAudioManager>(services);
        m_Counter = AddScript<cStartCounter>(services);
        services.Activate();
        // The level-up world the store's start makes: "mainLevel" with its two scores.
        KestroKit::LevelUp::World* world = KestroKit::LevelUp::World::New(S("mainWorld"));
        KestroKit::LevelUp::Level* level = KestroKit::LevelUp::Level::New(S("mainLevel"));
        level->AddScore(KestroKit::LevelUp::Score::New(S("mainScore")));
        level->AddScore(KestroKit::LevelUp::VirtualItemScore::New(S("gemsScore"), S("currency_gems")));
        world->AddInnerWorld(level);
        KestroKit::LevelUp::KestroLevelUp::Initialize(world);
        // The mission manager's complaint about its missing data is not the run's.
        m_Log.reset();
        m_Log = std::make_unique<RecordingScripts::LogCapture>();
    }

    void TearDown() override
    {
        ResetRunStatics();
        RestoreTweakables();
        // Whole hierarchies go (their components and children with them) before the store's world.
        for (auto it = m_RunObjects.rbegin(); it != m_RunObjects.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_RunObjects.clear();
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
        PhysicsManager::CleanupPhysics();
        m_Log.reset();
        SetManagerPtrByIndex(kManagerIndexTagManager, m_PreviousTags);
        EconomyTest::TearDown();
        DestroySingleObject(m_Tags);
    }

    static void ResetRunStatics()
    {
        cGameManager::s_Instance = nullptr;
        cSaveDataComponent_Player::s_Instance = nullptr;
        cMissionManager::m_sInstance = nullptr;
        cUIManager::m_Instance = nullptr;
        cEasyMenu::m_Instance = nullptr;
        cCharacterPerkManager::m_sInstance = nullptr;
        AdFrameworkManager::s_Instance = nullptr;
        QuilApp::s_Instance = nullptr;
        QuilAppNative::ResetForTesting();
        cUIPage::OnPageShow.Clear();
        cUIPage::OnPageHide.Clear();
        cUIPage::OnPageClosedViaBackButton.Clear();
        SetServiceCallsRecorded(true);
    }

    // The tunables the run reads, as a level's tweakables set them: six per-area maximum speeds
    // (the zero defaults stop the runner). A process keeps one tweakables copy, so the level's
    // prefab copy removes itself and the statics are set here (and put back after the test).
    void SaveTweakables()
    {
        if (cTweakables::m_MaximumSpeedPerEnvironment != nullptr)
            m_Handles.push_back(Managed::GCHandleNew(cTweakables::m_MaximumSpeedPerEnvironment));
        m_SavedTweakables = {cTweakables::m_bCreated, cTweakables::m_MaximumSpeedPerEnvironment,
                             cTweakables::m_fRunnerStartSpeed, cTweakables::m_fRunnerMaximumSpeed,
                             cTweakables::m_fRunnerAcceleration, cTweakables::m_StartInEnvironment};
        cTweakables::m_bCreated = true;
        auto* speeds = static_cast<Managed::Array<float>*>(Managed::ArrayNew(Managed::Corlib().m_Single, 6));
        for (int i = 0; i < 6; ++i)
            (*speeds)[i] = kMaximumSpeeds[i];
        cTweakables::m_MaximumSpeedPerEnvironment = speeds;
        cTweakables::m_fRunnerStartSpeed = kStartSpeed;
        cTweakables::m_fRunnerMaximumSpeed = 28.0f;
        cTweakables::m_fRunnerAcceleration = kAcceleration;
        cTweakables::m_StartInEnvironment = eEnvironment::JUNGLE;
    }
    void RestoreTweakables()
    {
        cTweakables::m_bCreated = m_SavedTweakables.created;
        cTweakables::m_MaximumSpeedPerEnvironment = m_SavedTweakables.speeds;
        cTweakables::m_fRunnerStartSpeed = m_SavedTweakables.start;
        cTweakables::m_fRunnerMaximumSpeed = m_SavedTweakables.maximum;
        cTweakables::m_fRunnerAcceleration = m_SavedTweakables.acceleration;
        cTweakables::m_StartInEnvironment = m_SavedTweakables.area;
    }

    // The level's objects, woken in the level's order. `withSection`: a straight jungle section
    // is the main one.
    void MakeLevel(bool withSection = true)
    {
        ::GameObject& managerObject = Native("Game Manager", false);
        m_Game = AddScript<cGameManager>(managerObject);
        m_Lightmaps = AddScript<cLightmapManager>(managerObject);
        // The set list sits beside the sections manager, as in the level.
        AddScript<cSectionSetManager>(managerObject);
        m_Sections = AddScript<cSectionsManager>(managerObject);
        m_Sections->m_PoolManager = AddScript<cPoolManager>(managerObject);
        ::GameObject& tweakables = Native("Tweakables", false);
        AddScript<cTweakables>(tweakables);
        m_Game->m_Tweakables = UiEventTest::UiWorld::Wrap(tweakables);

        ::GameObject& player = Native("Player", false);
        player.SetTag(6);
        m_Controller = AddScript<cCharacterController>(player);
        m_Animation = AddScript<cAnimationController>(player);
        ::GameObject& holder = Native("Holder", false);
        holder.GetTransform().SetParent(&player.GetTransform());
        m_Controller->m_RunnerHolder = UiEventTest::UiWorld::Wrap(holder);
        ::GameObject& model = Native("Model", true);
        model.GetTransform().SetParent(&holder.GetTransform());
        m_Runner = AddScript<cRunner>(model);
        m_Runner->m_FootstepEffects = AddScript<cCharacterAnimationEvents>(model);
        m_Runner->m_CharacterMaterials = static_cast<Managed::Array<OrvexEngine::Material*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Material>(), 0));
        for (auto [part, name, component] : {std::tuple{&m_Runner->m_RunnerMesh, "Mesh", "MeshRenderer"},
                                             std::tuple{&m_Runner->m_PlayerCollider, "Colliders", static_cast<const char*>(nullptr)}})
        {
            ::GameObject& child = Native(name, true, component);
            child.GetTransform().SetParent(&model.GetTransform());
            *part = UiEventTest::UiWorld::Wrap(child);
        }
        ::GameObject& magnet = Native("Magnet", true, "SphereCollider");
        magnet.GetTransform().SetParent(&model.GetTransform());
        m_Runner->m_GemMagnetTrigger =
            static_cast<OrvexEngine::SphereCollider*>(ScriptingWrapperFor(magnet.QueryComponent<::Collider>()));
        m_Controller->m_RunnerObject = UiEventTest::UiWorld::Wrap(model);
        m_Controller->m_cRunnerScript = m_Runner;
        ::GameObject& drone = Native("Drone", true);
        drone.GetTransform().SetParent(&player.GetTransform());
        m_Drone = AddScript<cDrone>(drone);
        m_Controller->m_Drone = m_Drone;

        ::GameObject& camera = Native("Main Camera", false, "Camera");
        camera.SetTag(5);
        m_Camera = AddScript<cCameraManager>(camera);
        m_Follow = AddScript<cCameraFollow>(camera);

        ::GameObject& overlay = Native("FullscreenUI", false);
        overlay.SetTag(kFullscreenUITag);
        m_Loading = AddScript<cLoadingScreen>(overlay);
        m_Loading->m_WhiteScreen = UiEventTest::UiWorld::Wrap(Native("White", false));

        if (withSection)
            m_Sections->m_MainSection = MakeSection("Section 1", eEnvironment::JUNGLE);

        // The audio manager, boosts manager, countdown and follow camera hand themselves to the
        // game manager at their start (the first frame).
        for (::GameObject* object : {&managerObject, &player, &holder, &camera, &overlay})
            object->Activate();
    }

    cSection* MakeSection(const char* name, eEnvironment environment, int32_t number = 1)
    {
        ::GameObject& object = Native(name, true);
        cSection* section = AddScript<cSection>(object);
        section->m_EnvironmentType = environment;
        section->m_SectionNumberFromName = number;
        section->m_SectionName = Managed::StringNew(name);
        section->m_CurrentSectionSetNumber = Managed::StringNew("3");
        return section;
    }

    // A game object of the world (inactive ones wait for Activate), with an optional engine
    // component.
    ::GameObject& Native(const char* name, bool active, const char* component = nullptr)
    {
        ::GameObject* made = component != nullptr ? CreateGameObject(name, active ? 1 : 0, 0, "Transform", component, nullptr)
                                                  : CreateGameObject(name, active ? 1 : 0, 0, "Transform", nullptr);
        m_RunObjects.push_back(made->GetInstanceID());
        return *made;
    }

    // A script component of class T on the object; woken now when the object is active.
    template <class T> T* AddScript(::GameObject& gameObject)
    {
        return GameTests::AddScriptComponent<T>(gameObject);
    }

    int Stat(eIntStats stat, eStatPeriod period = STATPERIOD_CURRENT_GAME) { return m_Stats->GetIntStat(stat, period); }
    bool Logged(const std::string& call) const
    {
        return std::find(RunCallLog().begin(), RunCallLog().end(), call) != RunCallLog().end();
    }
    // The errors logged, less the UI manager's complaint that this world has no pages and the pool
    // and sections managers' that it has no pool or section prefabs.
    static std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        for (const std::string& error : RecordingScripts::LogCapture::Messages(kLogTypeError))
            if (error.rfind("Page with page name", 0) != 0 && error.rfind("Pool prefab missing from the resources: ", 0) != 0 &&
                error.rfind("Section prefab missing from the resources: ", 0) != 0)
                errors.push_back(error);
        return errors;
    }
    static std::string AllErrors()
    {
        std::string all;
        for (const std::string& error : Errors())
            all += error + "\n";
        return all;
    }

    struct
    {
        bool created;
        Managed::Array<float>* speeds;
        float start, maximum, acceleration;
        eEnvironment area;
    } m_SavedTweakables{};
    std::vector<int32_t> m_RunObjects;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    ::Object* m_PreviousTags = nullptr;
    TagManager* m_Tags = nullptr;
    PhysicsManager* m_Physics = nullptr;
    Quillon::cQuilStoreManager* m_Store = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    cSaveDataComponent_Player* m_PlayerRecord = nullptr;
    cMissionManager* m_Missions = nullptr;
    cUIManager* m_UI = nullptr;
    cEasyMenu* m_Menu = nullptr;
    cCharacterPerkManager* m_Perks = nullptr;
    cBoostsManager* m_Boosts = nullptr;
    AdFrameworkManager* m_Ads = nullptr;
    QuilApp* m_App = nullptr;
    cAudioManager* m_Audio = nullptr;
    cStartCounter* m_Counter = nullptr;
    cGameManager* m_Game = nullptr;
    cLightmapManager* m_Lightmaps = nullptr;
    cSectionsManager* m_Sections = nullptr;
    cCharacterController* m_Controller = nullptr;
    cAnimationController* m_Animation = nullptr;
    cRunner* m_Runner = nullptr;
    cDrone* m_Drone = nullptr;
    cCameraManager* m_Camera = nullptr;
    cCameraFollow* m_Follow = nullptr;
    cLoadingScreen* m_Loading = nullptr;
};
} // namespace RunTests
