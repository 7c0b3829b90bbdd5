// The runner's deaths, from the collision to the game manager: a kinematic trigger capsule with the
// collision handler runs through one obstacle per case in the physics kit, and the contact goes to
// the animation controller driving the box runner's real Animator on the built "Runner
// Controller". The death reported, its animation trigger, its camera, its sounds and the death
// time the game manager takes from the runner model are read afterwards.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "PlayerData/Builder/tests/RunnerWorldTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Runner.h"
#include "Game/Run/RunnerCollisions.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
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
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace RunnerDeaths
{
namespace fs = std::filesystem;

constexpr int kFirstCollisionTag = 20001;
// The sample's tags, in the tag manager's order.
const char* const kRunnerDeathsTags[] = {"Collision_Hit", "Collision_Hit_Obstacle", "Collision_Hit_Crate",
                                         "Collision_Hit_Ignore_Slide", "Collision_Stumble", "Collision_Stumble_Obstacle",
                                         "Collision_Fall", "Collision_Laser", "Collision_Laser_Obstacle"};
constexpr int kHit = 0, kCrate = 2, kIgnoreSlide = 3, kFall = 6, kLaser = 7, kLaserObstacle = 8, kUntagged = -1;

enum class Pose
{
    RUNNING,
    SLIDING,
};

struct DeathCase
{
    const char* name;
    int tag;
    int layer;
    Pose pose;
    bool drone;
    int32_t perk;
    bool dead;
    const char* trigger; // the death's animation trigger set (nullptr: none of them)
    int32_t camera;      // -1: none asked for
    int impactSounds;    // the character's impact voice
    int fallSounds;
    int32_t lastSound; // the last sound of the sound table (-1: none)
    float deadTimer;   // the death time the game manager took
};

// The model's death times: 1.25 for the hit, 1.5 for the fall, 1.75 for the slide, 2.25 for the
// water, 4.0 for the laser (which always takes 2.0).
const float kAnimationTimes[] = {1.25f, 1.3f, 1.5f, 1.75f, 2.0f, 2.1f, 2.25f, 4.0f};

const DeathCase kDeathCases[] = {
    // A crate or a slide-through obstacle never kills a sliding runner, with or without the drone.
    {"CrateWhileSliding", kCrate, 0, Pose::SLIDING, false, 0, false, nullptr, -1, 0, 0, -1, 0.0f},
    {"CrateWhileSlidingWithTheDrone", kCrate, 0, Pose::SLIDING, true, 0, false, nullptr, -1, 0, 0, -1, 0.0f},
    {"IgnoreSlideWhileSliding", kIgnoreSlide, 0, Pose::SLIDING, false, 0, false, nullptr, -1, 0, 0, -1, 0.0f},
    {"CrateOnFoot", kCrate, 0, Pose::RUNNING, false, 0, true, "DeathHit", CAMERA_DEATH_HIT, 1, 0, -1, 1.25f},
    // The crate-smash perk: a crate does nothing at all.
    {"CrateSmashPerk", kCrate, 0, Pose::RUNNING, false, 8, false, nullptr, -1, 0, 0, -1, 0.0f},
    {"CrateSmashPerkLeavesTheHit", kHit, 0, Pose::RUNNING, false, 8, true, "DeathHit", CAMERA_DEATH_HIT, 1, 0, -1, 1.25f},
    {"HitWhileSliding", kHit, 0, Pose::SLIDING, false, 0, true, "DeathSlide", CAMERA_DEATH_SLIDE, 1, 0, -1, 1.75f},
    // The laser: no animation trigger and no voice of the death itself (the gate's own impact
    // sound, or the laser obstacle's laser sound, is the handler's), the hit camera, 2.0 seconds.
    {"LaserGate", kLaser, 0, Pose::RUNNING, false, 0, true, nullptr, CAMERA_DEATH_HIT, 1, 0, -1, 2.0f},
    {"LaserObstacle", kLaserObstacle, 0, Pose::RUNNING, false, 0, true, nullptr, CAMERA_DEATH_HIT, 0, 0, LASER_DEATH, 2.0f},
    {"Fall", kFall, 0, Pose::RUNNING, false, 0, true, "DeathFall", CAMERA_DEATH_FALL, 0, 1, -1, 1.5f},
    {"Water", kUntagged, RUNNER_LAYER_WATER, Pose::RUNNING, false, 0, true, "TriggerDeathWater", CAMERA_DEATH_FALL, 0, 1, -1, 2.25f},
};

class RunnerDeathsTest : public RunnerWorldFixture<::testing::TestWithParam<DeathCase>>
{
protected:
    void SetUp() override
    {
        SetUpRunnerWorld(fs::path(__FILE__).parent_path().parent_path().parent_path() / "Sources");
        if (HasFatalFailure())
            return;
        MakeTrigger();
    }

    void TearDown() override
    {
        cAnalyticsManager::s_Instance = nullptr;
        cAnalyticsManager::LoggedEvents().clear();
        Managed::GCHandleFree(m_AnalyticsHandle);
        TearDownRunnerWorld();
    }

    // The sample's collision tags.
    void WorldManagersMade() override
    {
        for (int i = 0; i < static_cast<int>(std::size(kRunnerDeathsTags)); ++i)
            m_Tags->RegisterTag(kFirstCollisionTag + i, kRunnerDeathsTags[i]);
    }

    // The jungle, before the base: a death writes its track-block record.
    void AddManagers(::GameObject&) override
    {
        m_Section->m_SectionName = Managed::StringNew("Block7");
        m_Analytics = static_cast<cAnalyticsManager*>(Managed::ObjectNewConstructed(Managed::ClassOf<cAnalyticsManager>()));
        m_AnalyticsHandle = Managed::GCHandleNew(m_Analytics);
        cAnalyticsManager::s_Instance = m_Analytics;
        cAnalyticsManager::LoggedEvents().clear();
    }

    // The model's death times; the character controller's drone on an inactive object.
    void SetUpRunnerModel(cRunner& model) override
    {
        for (int i = 0; i < 8; ++i)
            (*model.m_fAnimationTime)[i] = kAnimationTimes[i];
        ::GameObject& drone = m_Ui->Native("Drone", nullptr, false);
        m_Drone = Add<cDrone>(drone);
        m_Character->m_Drone = m_Drone;
    }

    // The trigger: a kinematic body's trigger capsule (2 high, radius 0.3) with the handler.
    void MakeTrigger()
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
        cRunnerCollisions* collisions = Add<cRunnerCollisions>(*m_Trigger);
        collisions->m_Collider = static_cast<OrvexEngine::CapsuleCollider*>(ScriptingWrapperFor(capsule));
        collisions->m_Pelvis = static_cast<OrvexEngine::Transform*>(ScriptingWrapperFor(&m_Hip->GetTransform()));
        collisions->m_DefaultPelvisPositionY = 0.8f;
        // A disintegration hides the model's mesh and this trigger.
        cRunner* model = m_Character->m_cRunnerScript.Get();
        m_Mesh = &m_Ui->Native("Model Mesh");
        model->m_RunnerMesh = UiEventTest::UiWorld::Wrap(*m_Mesh);
        model->m_PlayerCollider = UiEventTest::UiWorld::Wrap(*m_Trigger);
        ::GameObject& footsteps = m_Ui->Native("Footsteps", nullptr, false);
        model->m_FootstepEffects = Add<cCharacterAnimationEvents>(footsteps);
    }

    // An obstacle 3 units ahead: a parent holding one box part with the tag and layer.
    void MakeObstacle(int tag, int layer)
    {
        ::GameObject& parent = m_Ui->Native("Obstacle");
        m_Parent = &parent;
        ::GameObject* part = CreateGameObject("Obstacle Part", 1, 0, "Transform", "BoxCollider", nullptr);
        m_Made.push_back(part->GetInstanceID());
        part->GetTransform().SetParent(&parent.GetTransform());
        part->GetTransform().SetPosition(Vector3f(0.0f, 0.75f, 3.0f));
        part->QueryComponent<::BoxCollider>()->SetSize(Vector3f(1.0f, 1.5f, 1.0f));
        part->SetLayer(layer);
        if (tag >= 0)
            part->SetTag(static_cast<uint16_t>(kFirstCollisionTag + tag));
    }

    // The physics steps while the trigger moves on 0.25 units a step, through the obstacle.
    void RunThrough()
    {
        for (int step = 0; step < 28; ++step)
        {
            m_Physics->Simulate();
            m_Trigger->GetTransform().SetPosition(m_Trigger->GetTransform().GetPosition() + Vector3f(0.0f, 0.0f, 0.25f));
        }
    }

    cAnalyticsManager* m_Analytics = nullptr;
    Managed::GCHandle m_AnalyticsHandle{};
    cDrone* m_Drone = nullptr;
    ::GameObject* m_Trigger = nullptr;
    ::GameObject* m_Mesh = nullptr;
    ::GameObject* m_Parent = nullptr;
};

TEST_P(RunnerDeathsTest, TheContactEndsInItsDeath)
{
    const DeathCase& c = GetParam();
    m_Animation->m_CharacterAnimator->Play(int32_t(mecanim::CRCKey("_run")), 0, 0.0f);
    Frame();
    ASSERT_TRUE(InState("_run"));
    if (c.pose == Pose::SLIDING)
    {
        m_Animation->TrySlide();
        ASSERT_TRUE(RunUntil("_slide_loop"));
        ASSERT_TRUE(m_Animation->IsSliding());
    }
    m_Drone->m_bActive = c.drone;
    m_Perks->m_CurrentPerk = c.perk;
    m_Camera->m_LastCamera = -1;
    m_Audio->m_LastSound = -1;
    const int impacts = m_Audio->m_CharacterImpactSounds;
    const int falls = m_Audio->m_CharacterFallSounds;
    const int fallDeaths = m_Stats->GetIntStat(INTSTAT_DEATHS_BY_FALL, STATPERIOD_CURRENT_GAME);
    MakeObstacle(c.tag, c.layer);

    RunThrough();

    EXPECT_EQ(m_Game->m_bRunnerDead, c.dead);
    for (const char* trigger : {"DeathHit", "DeathStumble", "DeathSlide", "DeathFall", "TriggerDeathWater"})
        EXPECT_EQ(Parameter(trigger), c.trigger != nullptr && std::string(trigger) == c.trigger) << trigger;
    EXPECT_EQ(m_Camera->m_LastCamera, c.camera);
    EXPECT_EQ(m_Audio->m_CharacterImpactSounds - impacts, c.impactSounds);
    EXPECT_EQ(m_Audio->m_CharacterFallSounds - falls, c.fallSounds);
    EXPECT_EQ(m_Audio->m_LastSound, c.lastSound);
    if (c.dead)
        EXPECT_FLOAT_EQ(m_Game->m_fDeadTimer, c.deadTimer);
    EXPECT_EQ(m_Stats->GetIntStat(INTSTAT_DEATHS_BY_FALL, STATPERIOD_CURRENT_GAME) - fallDeaths, c.tag == kFall ? 1 : 0);
    // A death writes the block's record with the obstacle's tag ("Water" for water); none without.
    std::vector<std::string> types;
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
        if (event.m_Name == "Balancing - Block7")
            for (const auto& [key, value] : event.m_Pairs)
                if (key == "Type")
                    types.push_back(value);
    const std::string tag = c.tag >= 0 ? kRunnerDeathsTags[c.tag] : "Water";
    EXPECT_EQ(types, c.dead ? std::vector<std::string>{tag} : std::vector<std::string>{});
    // Only the lasers disintegrate.
    EXPECT_EQ(m_Mesh->IsActive(), c.tag != kLaser && c.tag != kLaserObstacle);
    std::vector<std::string> problems;
    for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
        if (e.type == kLogTypeError || e.type == kLogTypeAssert || e.type == kLogTypeException)
            problems.push_back(e.message);
    EXPECT_EQ(problems, std::vector<std::string>{});
    // The drone never takes a crate from a sliding runner: the obstacle stays.
    EXPECT_TRUE(m_Parent->IsActive());
    EXPECT_EQ(m_Drone->m_bActive, c.drone && !c.dead);
    if (c.pose == Pose::SLIDING && !c.dead)
    {
        Frame(3);
        EXPECT_TRUE(InState("_slide_loop"));
    }
}

INSTANTIATE_TEST_SUITE_P(Deaths, RunnerDeathsTest, testing::ValuesIn(kDeathCases),
                         [](const testing::TestParamInfo<DeathCase>& info) { return std::string(info.param.name); });
} // namespace RunnerDeaths
