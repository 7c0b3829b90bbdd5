// The runner's main trigger in a physics world: a kinematic body's trigger capsule with the
// collision handler moves through one obstacle per case (a box with its tag and layer, under a
// parent object), stepped through the physics kit, so every contact comes from the step's trigger
// report. Then the trigger's height through its frame update, and the effects trigger.

#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "Game/Run/tests/BoostTestSupport.h"
#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Gems.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/Magnet.h"
#include "Game/Run/Obstacle.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/RunnerCollisions.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Weapon.h"
#include "Game/Run/Tweakables.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/World/AudioManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionAnimation.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/ObjectModel/GameObject.h"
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
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace RunnerCollisionsWorldTesting
{
using OrvexEngine::Ref;

// Tag i of the list below gets number 20001 + i. SetUp registers with this sum and MakeObstacle
// tags with it, so the two have to stay alike. The crate tag at index 2 is 20003, and the highest,
// 20018, still fits the 16 bits of a tag.
constexpr int kFirstCollisionTag = 20001;
// The positions matter: kHit, kCrate and the other index constants further down point into this
// list, so new tags belong at its end. Trigger_Animation has no constant; it is here because a
// section animation puts that tag on its object when it is activated.
const char* const kCollisionTags[] = {"Collision_Hit", "Collision_Hit_Obstacle", "Collision_Hit_Crate", "Collision_Hit_Ignore_Slide",
                                      "Collision_Stumble", "Collision_Stumble_Obstacle", "Collision_Fall", "Collision_Laser",
                                      "Collision_Laser_Obstacle", "Pickup_Magnet", "Pickup_Jetpack", "Pickup_Cloak", "Pickup_SloMo",
                                      "Pickup_MultiplierGadget", "Trigger_Helper_Slide", "Trigger_Helper_Jump", "Trigger_Helper_Pass",
                                      "Trigger_Animation"};

// Builds the smallest run the handler can work in: managers linked by hand, a runner trigger at
// the origin and fresh statistics. A test then changes one condition, places an obstacle with
// MakeObstacle, drives the trigger through it with RunThrough and reads the counters and the call
// log.
class RunnerCollisionsWorldTest : public ::testing::Test
{
protected:
    // The order matters. The script side and its internal calls come first, then the engine's
    // managers, then the tags, and the objects last, since they need all of these while they are
    // made.
    void SetUp() override
    {
        m_Ui = std::make_unique<UiEventTest::UiWorld>();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        RegisterPhysicsInternalCalls();
        RegisterTimeInternalCalls();
        // The runner's voices draw which clip of their set plays.
        RegisterRandomInternalCalls();

        // Owns the tag, physics and time managers; the three pointers taken below are borrowed and
        // end with it.
        m_Engine = std::make_unique<RunEngineManagers>();
        m_Tags = m_Engine->m_Tags;
        m_Physics = m_Engine->m_Physics;
        m_Time = m_Engine->m_Time;
        // Has to come before the first MakeObstacle, which sets tags by number and relies on these
        // numbers being known.
        for (int i = 0; i < static_cast<int>(std::size(kCollisionTags)); ++i)
            m_Tags->RegisterTag(kFirstCollisionTag + i, kCollisionTags[i]);

        // Capturing starts before any object is made, so an error logged while the scene is built
        // also fails the tests that compare Problems().
        m_Log = std::make_unique<RecordingScripts::LogCapture>();
        // The tweakable is static and outlives the test. It is kept here and put back in TearDown,
        // as the COLLISIONS_OFF case changes it.
        m_CollisionsDisabled = cTweakables::m_bRunnerCollisionsDisabled;
        RunCallLog().clear();
        // Has to run before MakeRunner, which hooks the model into the controller made here.
        MakeManagers();
        MakeRunner();
    }

    void TearDown() override
    {
        cTweakables::m_bRunnerCollisionsDisabled = m_CollisionsDisabled;
        // The four instance pointers are cleared before their objects go, so nothing that runs
        // during the clean-up or in the next test can reach a dead manager through them.
        cGameManager::s_Instance = nullptr;
        cMysteryBoxManager::s_Instance = nullptr;
        cDailyChallengeManager::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        // From here on the managed singletons may be collected; that is why their instance
        // pointers were cleared first.
        for (Managed::GCHandle handle : m_Handles)
            Managed::GCHandleFree(handle);
        m_Handles.clear();
        // Goes before the list below. Some listed objects hang under objects of the UI world, such
        // as the obstacle's part under its parent, and may be gone with them already.
        m_Ui.reset();
        // Ids are kept rather than pointers so that an object destroyed together with its parent
        // is simply not found. The reverse order takes later objects, such as the gem's mesh,
        // before the part they were put under.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        // The managers outlast the objects, whose destruction still needs the physics and the
        // tags.
        m_Engine.reset();
        RunCallLog().clear();
        m_Log.reset();
    }

    // Returns a reference, so a test moves time on by adding to it; the new time counts after the
    // next m_Time->Update().
    static double& ClockNow() { return RunEngineManagers::ClockNow(); }

    template <typename T> T* Add(::GameObject& gameObject) { return m_Ui->Add<T>(gameObject); }
    static OrvexEngine::GameObject* Wrap(::GameObject& native) { return UiEventTest::UiWorld::Wrap(native); }
    template <typename T> static T* WrapComponent(::Object& native) { return static_cast<T*>(ScriptingWrapperFor(&native)); }
    // For managers that are not components. No game object keeps them alive and the fixture's
    // plain pointers do not count for the collector, so each gets a handle that TearDown frees.
    template <typename T> T* NewManaged()
    {
        T* object = static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
        m_Handles.push_back(Managed::GCHandleNew(object));
        return object;
    }

    // The managers sit on an inactive object: only the handler runs.
    void MakeManagers()
    {
        ::GameObject& managers = m_Ui->Native("Managers", nullptr, false);
        // The components do not look each other up here: every link the handler follows is set by
        // hand below. A new manager used by cRunnerCollisions needs its field set here as well.
        m_Game = Add<cGameManager>(managers);
        m_Sections = Add<cSectionsManager>(managers);
        m_Animation = Add<cAnimationController>(managers);
        m_Audio = Add<cAudioManager>(managers);
        m_Boosts = Add<cBoostsManager>(managers);
        m_Tutorial = Add<cTutorialManager>(managers);
        m_Controller = Add<cCharacterController>(managers);
        m_Box = Add<cMysteryBoxPickup>(managers);
        m_Letters = Add<cDailyPlayLetters>(managers);
        ::GameObject& drone = m_Ui->Native("Drone", nullptr, false);
        m_Drone = Add<cDrone>(drone);
        // The handler is given no reference to the game; this instance is its way to the managers
        // linked below.
        cGameManager::s_Instance = m_Game;
        m_Game->m_SectionsManager = m_Sections;
        m_Game->m_AnimationController = m_Animation;
        m_Game->m_AudioManager = m_Audio;
        m_Game->m_BoostsManager = m_Boosts;
        m_Game->m_TutorialManager = m_Tutorial;
        m_Game->m_CharacterController = m_Controller;
        // The normal case is a run in progress. The NOT_RUNNING case turns this off and expects a
        // hit to do nothing.
        m_Game->m_bRunnerMode = true;
        m_Controller->m_Drone = m_Drone;
        m_Sections->m_MysteryBox = m_Box;
        m_Sections->m_DailyPlayLetters = m_Letters;
        ::GameObject& section = m_Ui->Native("Section", nullptr, false);
        m_Section = Add<cSection>(section);
        m_Section->m_EnvironmentType = eEnvironment::TOWN; // no block-balancing record outside the jungle
        m_Sections->m_MainSection = m_Section;

        m_BoxManager = NewManaged<cMysteryBoxManager>();
        cMysteryBoxManager::s_Instance = m_BoxManager;
        m_Challenge = NewManaged<cDailyChallengeManager>();
        cDailyChallengeManager::s_Instance = m_Challenge;
        m_Stats = NewManaged<cSaveDataComponent_Stats>();
        // A new record for every test starts the counts at zero, so the cases can compare with 0
        // and 1 directly instead of with a difference.
        m_Stats->set_SaveData(cSaveDataStats::New());
        cSaveDataComponent_Stats::s_Instance = m_Stats;
    }

    // The trigger: a kinematic body with a trigger capsule (2 high, radius 0.3, its foot at the
    // object's origin) and the handler, at the origin; the pelvis 0.8 above it.
    void MakeRunner()
    {
        // The component names end with a null pointer, which closes the variable argument list.
        // The id goes into m_Made at once so that TearDown finds the object even if the test stops
        // early.
        m_Runner = CreateGameObject("Runner Trigger", 1, 0, "Transform", "Rigidbody", "CapsuleCollider", nullptr);
        m_Made.push_back(m_Runner->GetInstanceID());
        auto* body = m_Runner->QueryComponent<::Rigidbody>();
        // Kinematic and without gravity, so the body stays exactly where the tests put it and a
        // contact depends on the position alone.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        m_Capsule = m_Runner->QueryComponent<::CapsuleCollider>();
        m_Capsule->SetIsTrigger(true);
        m_Capsule->SetRadius(0.3f);
        m_Capsule->SetHeight(2.0f);
        // A height of 2 around a centre at y 1 spans y 0 to 2, which puts the foot on the ground
        // and covers the obstacle's full 1.5.
        m_Capsule->SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
        ::GameObject& pelvis = m_Ui->Native("Pelvis", m_Runner);
        pelvis.GetTransform().SetLocalPosition(Vector3f(0.0f, 0.8f, 0.0f));
        // The object is active, so the handler's Awake runs inside this call. The Rigidbody has to
        // be there by then, as Awake changes its collision detection; the fields below are filled
        // in afterwards.
        m_Collisions = Add<cRunnerCollisions>(*m_Runner);
        m_Collisions->m_Collider = WrapComponent<OrvexEngine::CapsuleCollider>(*m_Capsule);
        m_Collisions->m_Pelvis = Wrap(pelvis)->get_transform();
        // The rest height the lift is measured from: with the pelvis at its 0.8 the trigger stays
        // on the ground, at 1.8 it rises by 1.0.
        m_Collisions->m_DefaultPelvisPositionY = 0.8f;

        // The model the controller shows: a disintegration hides its mesh and the trigger.
        ::GameObject& model = m_Ui->Native("Model", nullptr, false);
        m_Model = Add<cRunner>(model);
        // Kept apart from the inactive model and active itself, so that a test can see the
        // disintegration switch it off.
        m_Mesh = &m_Ui->Native("Model Mesh");
        m_Model->m_RunnerMesh = Wrap(*m_Mesh);
        // The model's collider object is the trigger itself, so a disintegration also ends all
        // further contacts of the run.
        m_Model->m_PlayerCollider = Wrap(*m_Runner);
        m_Model->m_FootstepEffects = Add<cCharacterAnimationEvents>(model);
        m_Controller->m_cRunnerScript = m_Model;
    }

    // An obstacle 3 units ahead: a parent holding one box part (1 x 1.5 x 1) with the tag (an
    // index of the collision tags, -1 untagged) and layer.
    ::GameObject& MakeObstacle(int tag, int layer)
    {
        // The parent is an object of its own so that two results can be told apart: a pickup hides
        // the touched part, while the drone hides the whole obstacle.
        m_Parent = &m_Ui->Native("Obstacle");
        ::GameObject* part = CreateGameObject("Obstacle Part", 1, 0, "Transform", "BoxCollider", nullptr);
        m_Made.push_back(part->GetInstanceID());
        part->GetTransform().SetParent(&m_Parent->GetTransform());
        // The box reaches from the ground to y 1.5 and from z 2.5 to 3.5, well clear of the runner
        // at z 0, so the first step does not start inside it.
        part->GetTransform().SetPosition(Vector3f(0.0f, 0.75f, 3.0f));
        part->QueryComponent<::BoxCollider>()->SetSize(Vector3f(1.0f, 1.5f, 1.0f));
        // Layer and tag are set before the first physics step, so the trigger report already finds
        // them.
        part->SetLayer(layer);
        if (tag >= 0)
            part->SetTag(static_cast<uint16_t>(kFirstCollisionTag + tag));
        m_Part = part;
        return *part;
    }

    // Steps the physics while the trigger moves on by 0.25 units a step, from z 0 to past the
    // obstacle (the kit reports the enter once).
    void RunThrough()
    {
        // 28 steps of 0.25 end at z 7. The capsule's radius is 0.3 and the box starts at z 2.5, so
        // the first overlap is at z 2.25, where the front is at 2.55; at z 3.75 the two still
        // overlap and at 4.0 they are apart. The steps after that show that leaving the box
        // triggers nothing more.
        for (int step = 0; step < 28; ++step)
        {
            // The step comes before the move, so the start position is simulated too and the box
            // is entered from outside.
            m_Physics->Simulate();
            m_Runner->GetTransform().SetPosition(m_Runner->GetTransform().GetPosition() + Vector3f(0.0f, 0.0f, 0.25f));
        }
    }

    // Errors, assertions and exceptions logged so far.
    static std::vector<std::string> Problems()
    {
        // Returns the texts and not a count, so a failed comparison prints what was logged.
        // Warnings and plain messages are left out.
        std::vector<std::string> out;
        for (const RecordingScripts::LogCapture::Entry& e : RecordingScripts::LogCapture::Entries())
            if (e.type == kLogTypeError || e.type == kLogTypeAssert || e.type == kLogTypeException)
                out.push_back(e.message);
        return out;
    }
    // Compares the complete entry, number included: animation 5 is counted apart from animation 0.
    int Logged(const std::string& call) const { return static_cast<int>(std::count(RunCallLog().begin(), RunCallLog().end(), call)); }
    int CurrentGameStat(eIntStats stat) { return m_Stats->GetIntStat(stat, STATPERIOD_CURRENT_GAME); }

    // The fixture owns the world, the log and the managers through these three; TearDown resets
    // them by hand because their order matters there.
    std::unique_ptr<UiEventTest::UiWorld> m_Ui;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    std::unique_ptr<RunEngineManagers> m_Engine;
    TagManager* m_Tags = nullptr;
    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
    bool m_CollisionsDisabled = false;
    // Instance ids of the objects made with CreateGameObject, in the order of their making.
    // Objects from m_Ui are not listed, as the UI world looks after them.
    std::vector<int32_t> m_Made;
    std::vector<Managed::GCHandle> m_Handles;
    cGameManager* m_Game = nullptr;
    cSectionsManager* m_Sections = nullptr;
    cAnimationController* m_Animation = nullptr;
    cAudioManager* m_Audio = nullptr;
    cBoostsManager* m_Boosts = nullptr;
    cTutorialManager* m_Tutorial = nullptr;
    cCharacterController* m_Controller = nullptr;
    cMysteryBoxPickup* m_Box = nullptr;
    cDailyPlayLetters* m_Letters = nullptr;
    cDrone* m_Drone = nullptr;
    cSection* m_Section = nullptr;
    cMysteryBoxManager* m_BoxManager = nullptr;
    cDailyChallengeManager* m_Challenge = nullptr;
    cSaveDataComponent_Stats* m_Stats = nullptr;
    ::GameObject* m_Runner = nullptr;
    ::CapsuleCollider* m_Capsule = nullptr;
    // Points to the handler under test, which stays on m_Runner; a laser switches off that object
    // and with it the handler.
    cRunnerCollisions* m_Collisions = nullptr;
    cRunner* m_Model = nullptr;
    ::GameObject* m_Mesh = nullptr;
    ::GameObject* m_Parent = nullptr;
    ::GameObject* m_Part = nullptr;
};

// The one condition a case adds to the normal run from SetUp. TUTORIAL_DRONE is the exception and
// sets three at once.
enum class Setup
{
    NONE,
    JETPACK,
    INVINCIBLE,
    AIRDROP,
    DRONE,
    TUTORIAL,
    TUTORIAL_DRONE,
    CONTINUE,
    DEAD,
    NOT_RUNNING,
    COLLISIONS_OFF,
};

// The script a case puts on the touched part. The handler finds it through the contact, so a gem
// layer without a gem script would have nothing to collect.
enum class Part
{
    PLAIN,
    GEM,
    PASS_LAVA,
    SECTION_ANIMATION,
};

// The contact to make, followed by everything that may be seen after it. The counts default to
// nothing happening, so a case also fails on a side effect it does not name.
struct WorldCase
{
    const char* name;
    int tag; // index into kCollisionTags, -1 untagged
    int layer;
    Part part;
    Setup setup;
    // The text of the log entry, argument included. Only calls of the animation controller, the
    // boosts and the drone are compared; other entries are ignored.
    const char* call;   // the one call of the run expected (nullptr: none)
    // Goes false for a pickup that was taken; a magnet touched during an air-drop start stays
    // where it is.
    bool partActive;    // the touched part stays active
    // Goes false when the drone clears the obstacle; the touched part keeps its own active flag
    // even then, so partActive stays true in those rows.
    bool parentActive;  // the obstacle stays active
    // How often each collector was called. They are compared exactly, so a contact reported twice
    // fails as well as one that is missed.
    int gems, stat, animations, boxes, letters;
};

// Positions in kCollisionTags, not values of eRunnerContactTag, which are one higher: kCrate is 2
// here and classifies as 3.
constexpr int kHit = 0, kCrate = 2, kStumble = 4, kFall = 6, kLaser = 7, kLaserObstacle = 8, kMagnet = 9, kJetpack = 10,
              kSloMo = 12, kPass = 16;

// The number in the call is the death animation: 0 hit, 1 stumble, 3 fall, 4 water, 5 laser.
// Several rows differ in one column from a neighbour to show what caused the change.
// StatisticOnFoot and JetpackBlocksTheStatistic touch the same trigger, and the count goes from 1
// to 0 with the jetpack; MagnetTaken and AirDropIgnoresPickups touch the same magnet, which is
// taken once and left once.
const WorldCase kWorldCases[] = {
    {"CrateKills", kHit, 0, Part::PLAIN, Setup::NONE, "cAnimationController.TriggerAnimation 0", true, true, 0, 0, 0, 0, 0},
    {"JetpackBlocksTheHit", kHit, 0, Part::PLAIN, Setup::JETPACK, nullptr, true, true, 0, 0, 0, 0, 0},
    {"TweakableBlocksTheHit", kHit, 0, Part::PLAIN, Setup::COLLISIONS_OFF, nullptr, true, true, 0, 0, 0, 0, 0},
    {"JetpackBlocksTheStatistic", kPass, RUNNER_LAYER_STATISTIC, Part::PASS_LAVA, Setup::JETPACK, nullptr, true, true, 0, 0, 0, 0, 0},
    {"StatisticOnFoot", kPass, RUNNER_LAYER_STATISTIC, Part::PASS_LAVA, Setup::NONE, nullptr, true, true, 0, 1, 0, 0, 0},
    {"InvincibleHit", kHit, 0, Part::PLAIN, Setup::INVINCIBLE, "cAnimationController.TriggerAnimation 0", true, true, 0, 0, 0, 0, 0},
    {"InvincibleLaser", kLaser, 0, Part::PLAIN, Setup::INVINCIBLE, "cAnimationController.TriggerAnimation 5", true, true, 0, 0, 0, 0, 0},
    {"InvincibleStumble", kStumble, 0, Part::PLAIN, Setup::INVINCIBLE, "cAnimationController.TriggerAnimation 1", true, true, 0, 0, 0, 0,
     0},
    {"InvincibleFall", kFall, 0, Part::PLAIN, Setup::INVINCIBLE, "cAnimationController.TriggerAnimation 3", true, true, 0, 0, 0, 0, 0},
    {"InvincibleWater", -1, RUNNER_LAYER_WATER, Part::PLAIN, Setup::INVINCIBLE, "cAnimationController.TriggerAnimation 4", true, true, 0,
     0, 0, 0, 0},
    {"InvincibleCrateTag", kCrate, 0, Part::PLAIN, Setup::INVINCIBLE, nullptr, true, true, 0, 0, 0, 0, 0},
    {"InvincibleLaserObstacle", kLaserObstacle, 0, Part::PLAIN, Setup::INVINCIBLE, nullptr, true, true, 0, 0, 0, 0, 0},
    {"DroneTakesTheCrate", kCrate, 0, Part::PLAIN, Setup::DRONE, "cDrone.ReactToCollision", true, false, 0, 0, 0, 0, 0},
    {"DroneLeavesThePlainHit", kHit, 0, Part::PLAIN, Setup::DRONE, "cAnimationController.TriggerAnimation 0", true, true, 0, 0, 0, 0, 0},
    {"AirDropIgnoresPickups", kMagnet, RUNNER_LAYER_PICKUP, Part::PLAIN, Setup::AIRDROP, nullptr, true, true, 0, 0, 0, 0, 0},
    {"AirDropCollectsGems", -1, RUNNER_LAYER_GEM, Part::GEM, Setup::AIRDROP, nullptr, true, true, 1, 0, 0, 0, 0},
    {"MagnetTaken", kMagnet, RUNNER_LAYER_PICKUP, Part::PLAIN, Setup::NONE, "cBoostsManager.EnableBoost 0", false, true, 0, 0, 0, 0, 0},
    {"JetpackTaken", kJetpack, RUNNER_LAYER_PICKUP, Part::PLAIN, Setup::NONE, "cBoostsManager.EnableBoost 1", false, true, 0, 0, 0, 0, 0},
    {"JetpackWhileFlyingStays", kJetpack, RUNNER_LAYER_PICKUP, Part::PLAIN, Setup::JETPACK, nullptr, true, true, 0, 0, 0, 0, 0},
    {"WaterUnderProtection", -1, RUNNER_LAYER_WATER, Part::PLAIN, Setup::JETPACK, nullptr, true, true, 0, 0, 0, 0, 0},
    {"MysteryBox", -1, RUNNER_LAYER_MYSTERY_BOX, Part::PLAIN, Setup::NONE, nullptr, true, true, 0, 0, 0, 1, 0},
    {"DailyLetter", -1, RUNNER_LAYER_DAILY_LETTER, Part::PLAIN, Setup::NONE, nullptr, true, true, 0, 0, 0, 0, 1},
    {"SectionAnimationThenDeath", kHit, RUNNER_LAYER_SECTION_ANIMATION, Part::SECTION_ANIMATION, Setup::NONE,
     "cAnimationController.TriggerAnimation 0", true, true, 0, 0, 1, 0, 0},
    {"TutorialHitNoDeath", kHit, 0, Part::PLAIN, Setup::TUTORIAL, nullptr, true, true, 0, 0, 0, 0, 0},
    {"TutorialWaterNoDeath", -1, RUNNER_LAYER_WATER, Part::PLAIN, Setup::TUTORIAL, nullptr, true, true, 0, 0, 0, 0, 0},
    {"TutorialSloMo", kSloMo, 0, Part::PLAIN, Setup::TUTORIAL, "cBoostsManager.PickupBoost 2", false, true, 0, 0, 0, 0, 0},
    {"TutorialDroneTakesTheLaser", kLaserObstacle, 0, Part::PLAIN, Setup::TUTORIAL_DRONE, "cDrone.ReactToCollision", true, false, 0, 0, 0,
     0, 0},
    {"ContinueNoDeath", kHit, 0, Part::PLAIN, Setup::CONTINUE, nullptr, true, true, 0, 0, 0, 0, 0},
    {"DeadRunnerNothing", -1, RUNNER_LAYER_GEM, Part::GEM, Setup::DEAD, nullptr, true, true, 0, 0, 0, 0, 0},
    {"HubNothing", kHit, 0, Part::PLAIN, Setup::NOT_RUNNING, nullptr, true, true, 0, 0, 0, 0, 0},
};

// Takes the parameter through WithParamInterface because RunnerCollisionsWorldTest is already a
// Test; TestWithParam would bring in that base a second time.
class RunnerCollisionsWorldCaseTest : public RunnerCollisionsWorldTest, public testing::WithParamInterface<WorldCase>
{
};

// Follows one contact from the physics step to its effects. The condition is set, the obstacle
// placed, the trigger driven through, and then both the expected effect and the absence of the
// others are checked.
TEST_P(RunnerCollisionsWorldCaseTest, TheStepsTriggerReportDecidesTheContact)
{
    const WorldCase& c = GetParam();
    switch (c.setup)
    {
    // The jetpack counts as flying because it is the active boost; there is no separate flag to
    // set.
    case Setup::JETPACK: m_Boosts->m_ActiveBoost = BoostTests::RunningGadget(BOOST_JETPACK); break;
    case Setup::INVINCIBLE: m_Controller->m_bInvincible = true; break;
    case Setup::AIRDROP: m_Game->m_bStartInAirDrop = true; break;
    case Setup::DRONE: m_Drone->m_bActive = true; break;
    case Setup::TUTORIAL: m_Tutorial->m_bTutorialEnabled = true; break;
    case Setup::TUTORIAL_DRONE:
        m_Tutorial->m_bTutorialEnabled = true;
        m_Drone->m_bActive = true;
        m_Boosts->m_ActiveBoost = BoostTests::RunningGadget(BOOST_JETPACK); // the tutorial's drone does not look at it
        break;
    case Setup::CONTINUE: m_Game->m_bContinueMode = true; break;
    case Setup::DEAD: m_Game->m_bRunnerDead = true; break;
    case Setup::NOT_RUNNING: m_Game->m_bRunnerMode = false; break;
    case Setup::COLLISIONS_OFF: cTweakables::m_bRunnerCollisionsDisabled = true; break;
    case Setup::NONE: break;
    }
    ::GameObject& part = MakeObstacle(c.tag, c.layer);
    // The script goes on the part that carries the collider, since that is the object the contact
    // reports.
    cGems* gem = c.part == Part::GEM ? Add<cGems>(part) : nullptr;
    if (gem != nullptr)
    {
        // Its mesh already off: the contact is what counts here, the gems' pay-out has its own tests
        // (GemsPickupsDroneTest.cpp); its pull off.
        ::GameObject* mesh = CreateGameObject("Gem Mesh", 1, 0, "Transform", "MeshRenderer", nullptr);
        // Listed after the part, so the reverse walk in TearDown takes the mesh first.
        m_Made.push_back(mesh->GetInstanceID());
        mesh->GetTransform().SetParent(&part.GetTransform());
        gem->m_Renderer = WrapComponent<OrvexEngine::Renderer>(*mesh->QueryComponent<::Renderer>());
        gem->m_Renderer->set_enabled(false);
        cMagnet* pull = Add<cMagnet>(*mesh);
        // With the pull on, the gem could move towards the runner and the contact would no longer
        // be at the known place.
        pull->set_enabled(false);
        gem->m_Magnet = pull;
    }
    cSectionAnimation* animation = c.part == Part::SECTION_ANIMATION ? Add<cSectionAnimation>(part) : nullptr;
    // The animation's activation tags its object "Trigger_Animation"; the case puts its own tag back
    // to see what the handler does with both.
    if (animation != nullptr && c.tag >= 0)
        part.SetTag(static_cast<uint16_t>(kFirstCollisionTag + c.tag));
    // The kind decides the statistic: the pass trigger on a PASS_LAVA obstacle counts
    // INTSTAT_DODGE_BASE_LAVA_PILLARS, the one read further down.
    if (c.part == Part::PASS_LAVA)
        Add<cObstacle>(part)->m_Type = eObstacleType::PASS_LAVA;
    // Building the case may have logged calls of its own; from here on the log holds the run
    // alone.
    RunCallLog().clear();

    RunThrough();

    std::vector<std::string> expected;
    if (c.call != nullptr)
        expected.push_back(c.call);
    std::vector<std::string> calls;
    // Keeps the calls in their order and with repeats, so a second death animation would show up
    // as an extra entry.
    for (const std::string& call : RunCallLog())
        if (call.rfind("cAnimationController.", 0) == 0 || call.rfind("cBoostsManager.", 0) == 0 || call.rfind("cDrone.", 0) == 0)
            calls.push_back(call);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(part.IsActive(), c.partActive);
    EXPECT_EQ(m_Parent->IsActive(), c.parentActive);
    // Cases without a gem compare 0 with 0 here, while the sound check below still fails if a gem
    // sound was played for them.
    EXPECT_EQ(gem != nullptr ? gem->m_CollectGemCalls : 0, c.gems);
    EXPECT_EQ(m_Audio->m_GemSounds, c.gems);
    EXPECT_EQ(CurrentGameStat(INTSTAT_DODGE_BASE_LAVA_PILLARS), c.stat);
    EXPECT_EQ(animation != nullptr ? animation->m_PlayAnimationCalls : 0, c.animations);
    // The briefcase has two effects that have to stay together: the pickup is collected once and
    // the manager remembers one box to open later. The letter works the same way with its pickup
    // and the daily challenge.
    EXPECT_EQ(m_Box->m_CollectCalls, c.boxes);
    EXPECT_EQ(m_BoxManager->m_iDelayedBoxes, c.boxes);
    EXPECT_EQ(m_Letters->m_CollectLetterCalls, c.letters);
    EXPECT_EQ(m_Challenge->m_CollectNextLetterCalls, c.letters);
    // A pickup taken plays the collect sound, and so do the briefcase and the letter.
    EXPECT_EQ(m_Audio->m_LastSound == PICK_UP_COLLECTED, !c.partActive || c.boxes > 0 || c.letters > 0);
    // Also catches a handler that reaches for something the scene does not have: the exception
    // would be logged rather than thrown into the test.
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Collisions, RunnerCollisionsWorldCaseTest, testing::ValuesIn(kWorldCases),
                         [](const testing::TestParamInfo<WorldCase>& info) { return std::string(info.param.name); });

// The laser plays the impact sound and the laser obstacle the laser death; both disintegrate the
// runner (its mesh and trigger hidden).
TEST_F(RunnerCollisionsWorldTest, LasersDisintegrateWithTheirOwnSounds)
{
    // Both lasers run in one test so that the counters show what the second adds to the first.
    MakeObstacle(kLaser, 0);
    RunThrough();
    EXPECT_EQ(Logged("cAnimationController.TriggerAnimation 5"), 1);
    EXPECT_EQ(m_Audio->m_CharacterImpactSounds, 1);
    // The impact sound has a counter of its own, so the general one stays at 0 until the laser
    // obstacle.
    EXPECT_EQ(m_Audio->m_SoundsPlayed, 0);
    EXPECT_FALSE(m_Mesh->IsActive());
    EXPECT_FALSE(m_Runner->IsActive());
    EXPECT_EQ(Problems(), std::vector<std::string>{});

    // The first laser's obstacle still stands in the way at z 3 and would kill the runner again on
    // the second pass.
    Wrap(*m_Parent)->SetActive(false);
    // The disintegration is undone by hand: without the trigger active again the second obstacle
    // would not be noticed at all.
    Wrap(*m_Mesh)->SetActive(true);
    Wrap(*m_Runner)->SetActive(true);
    m_Runner->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // One step with the trigger back at the origin and nothing near it, so the second pass starts
    // without an old contact.
    m_Physics->Simulate();
    MakeObstacle(kLaserObstacle, 0);
    RunThrough();
    // The log is not cleared between the passes, so the count is 2 for both deaths together.
    EXPECT_EQ(Logged("cAnimationController.TriggerAnimation 5"), 2);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, 1);
    EXPECT_EQ(m_Audio->m_LastSound, LASER_DEATH);
    // Still the 1 from the first pass: the laser obstacle replaces the impact sound and does not
    // add to it.
    EXPECT_EQ(m_Audio->m_CharacterImpactSounds, 1);
    EXPECT_FALSE(m_Mesh->IsActive());
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Awake asks for continuous collision detection on the trigger's body.
TEST_F(RunnerCollisionsWorldTest, AwakeMakesTheBodysDetectionContinuous)
{
    // The handler was added to the active trigger in SetUp, so its Awake has run by now and
    // nothing has to be called here.
    EXPECT_EQ(m_Runner->QueryComponent<::Rigidbody>()->GetCollisionDetectionMode(), 1);
}

// The capsule is 1.6 in the air; the first frame on foot makes a lowered capsule 2.0 again and
// leaves one of 1.8 or more; the trigger follows the pelvis up and sinks back at 0.5 a second.
TEST_F(RunnerCollisionsWorldTest, TheCapsuleShrinksInTheAirAndSinksBackOnFoot)
{
    m_Boosts->m_ActiveBoost = BoostTests::RunningGadget(BOOST_JETPACK);
    // 1.0 above the rest height of 0.8, which is the lift expected below: 1.8 - 0.8 = 1.0.
    m_Collisions->m_Pelvis->set_position({0.0f, 1.8f, 0.0f});
    // Update is called directly, so the test decides how many frames pass and what changes between
    // them.
    m_Collisions->Update();
    EXPECT_FLOAT_EQ(m_Capsule->GetHeight(), 1.6f);
    EXPECT_FLOAT_EQ(m_Collisions->m_NewPosition.y, 1.0f);
    EXPECT_FLOAT_EQ(m_Runner->GetTransform().GetLocalPosition().y, 1.0f);

    // No active boost means on foot; nothing else tells the handler that the flight is over.
    m_Boosts->m_ActiveBoost = nullptr;
    // The delta comes from the engine's clock, so the clock is moved and the time manager updated
    // before the next frame.
    ClockNow() += 0.02;
    m_Time->Update();
    // Read back instead of taken as 0.02, as the time manager has the last word on the delta.
    const float dt = m_Time->GetDeltaTime();
    // With a delta of 0 the trigger would not sink and the check below would pass without showing
    // anything.
    ASSERT_GT(dt, 0.0f);
    m_Collisions->Update();
    EXPECT_FLOAT_EQ(m_Capsule->GetHeight(), 2.0f);
    // For a delta of 0.02 this is 1.0 - 0.01 = 0.99: the trigger comes down over several frames
    // and does not drop at once.
    EXPECT_NEAR(m_Collisions->m_NewPosition.y, 1.0f - 0.5f * dt, 1e-6f);
    EXPECT_EQ(m_Runner->GetTransform().GetLocalPosition().x, 0.0f);
    EXPECT_EQ(m_Runner->GetTransform().GetLocalPosition().z, 0.0f);

    // Set by hand to find the limit: 1.8 is left alone and 1.79 goes back to 2.0. The 1.6 of the
    // flight lies below it, so landing restores the full height.
    m_Capsule->SetHeight(1.8f);
    m_Collisions->Update();
    EXPECT_FLOAT_EQ(m_Capsule->GetHeight(), 1.8f) << "1.8 stays";
    m_Capsule->SetHeight(1.79f);
    m_Collisions->Update();
    EXPECT_FLOAT_EQ(m_Capsule->GetHeight(), 2.0f);
    // Never below the ground.
    m_Collisions->m_NewPosition.y = 0.001f;
    // At a delta of 0.02 the step down is 0.01, which would take 0.001 to -0.009; the height stops
    // at 0 instead.
    m_Collisions->Update();
    // An exact comparison is right here because the limit sets the value to 0 and does not compute
    // it.
    EXPECT_EQ(m_Collisions->m_NewPosition.y, 0.0f);
}
} // namespace RunnerCollisionsWorldTesting

namespace RunnerCollisionsWorldTesting
{
// One contact of the effects trigger: the layer, the run and the main section on one side, what is
// shown, counted and switched on the other.
struct EffectsCase
{
    const char* name;
    int layer;
    // False stands for the hub, where the splash is held back but the light switch still works.
    bool runnerMode;
    eEnvironment environment;
    eSectionType type;
    // Matters in the base alone. WaterInTown uses 9, which would be lava there, and still counts
    // water.
    int32_t sectionNumber;
    int splashes;      // water splashes shown (sound, drowning voice and statistic with each)
    int32_t statistic; // the statistic counted (-1: none)
    int lightSwitches;
};

// The water surface splashes and counts acid, lava or water by the main section; the light
// switch works also outside the run; other layers and the hub do nothing.
const EffectsCase kEffectsCases[] = {
    {"WaterInTown", RUNNER_LAYER_WATER_SURFACE, true, eEnvironment::TOWN, TYPE_STRAIGHT, 9, 1, INTSTAT_DEATHS_BY_WATER, 0},
    {"AcidAtTheBasesJunction", RUNNER_LAYER_WATER_SURFACE, true, eEnvironment::BASE, TYPE_TURN_BOTH, 2, 1, INTSTAT_DEATHS_BY_ACID, 0},
    {"LavaInTheBase", RUNNER_LAYER_WATER_SURFACE, true, eEnvironment::BASE, TYPE_STRAIGHT, 11, 1, INTSTAT_DEATHS_BY_LAVA, 0},
    {"WaterInTheBase", RUNNER_LAYER_WATER_SURFACE, true, eEnvironment::BASE, TYPE_STRAIGHT, 12, 1, INTSTAT_DEATHS_BY_WATER, 0},
    {"WaterInTheHub", RUNNER_LAYER_WATER_SURFACE, false, eEnvironment::TOWN, TYPE_STRAIGHT, 0, 0, -1, 0},
    {"LightSwitch", RUNNER_LAYER_LIGHT_SWITCH, true, eEnvironment::TOWN, TYPE_STRAIGHT, 0, 0, -1, 1},
    {"LightSwitchInTheHub", RUNNER_LAYER_LIGHT_SWITCH, false, eEnvironment::TOWN, TYPE_STRAIGHT, 0, 0, -1, 1},
    {"DeathWaterIsNotTheSurface", RUNNER_LAYER_WATER, true, eEnvironment::TOWN, TYPE_STRAIGHT, 0, 0, -1, 0},
};

// Uses the whole world of the main trigger's tests, so the managers, the section and the
// statistics are the same.
class RunnerCollisionsEffectsTest : public RunnerCollisionsWorldTest, public testing::WithParamInterface<EffectsCase>
{
};

// The effects trigger belongs to cRunnerCollisionsEffects, a handler apart from the main one. It
// kills nobody; it shows, plays and counts.
TEST_P(RunnerCollisionsEffectsTest, TheEffectsTriggerSplashesAndSwitchesLights)
{
    const EffectsCase& c = GetParam();
    m_Game->m_bRunnerMode = c.runnerMode;
    // Replaces the town set in SetUp. The handler asks the main section at the moment of contact,
    // so it is enough to set this before the steps.
    m_Section->m_EnvironmentType = c.environment;
    m_Section->m_Type = c.type;
    m_Section->m_SectionNumberFromName = c.sectionNumber;
    // The controller reaches the game through this field of its own and not through the instance,
    // so it is set by hand here.
    m_Controller->m_GameManager = m_Game;
    ::GameObject& splash = m_Ui->Native("Water Splash", nullptr, false);
    ::GameObject& lava = m_Ui->Native("Lava Splash", nullptr, false);
    ::GameObject& toxic = m_Ui->Native("Toxic Splash", nullptr, false);
    // All three splashes start hidden, so one that is active at the end was shown by the contact.
    m_Controller->m_WaterSplash = Wrap(splash);
    m_Controller->m_LavaSplash = Wrap(lava);
    m_Controller->m_ToxicSplash = Wrap(toxic);
    // The main trigger's handler leaves; the effects trigger takes the body's place.
    Wrap(*m_Runner)->SetActive(false);
    ::GameObject* effects = CreateGameObject("Effects Trigger", 1, 0, "Transform", "Rigidbody", "SphereCollider", nullptr);
    // Not an object of the UI world, so it has to be listed for TearDown like the runner.
    m_Made.push_back(effects->GetInstanceID());
    effects->QueryComponent<::Rigidbody>()->SetIsKinematic(true);
    effects->QueryComponent<::Rigidbody>()->SetUseGravity(false);
    // Found through the base class: any collider will do here, as the handler reacts to the
    // contact and not to the shape.
    effects->QueryComponent<::Collider>()->SetIsTrigger(true);
    cRunnerCollisionsEffects* handler = Add<cRunnerCollisionsEffects>(*effects);
    EXPECT_EQ(m_Controller->m_RunnerCollisionForEffects.Get(), handler) << "Awake hands itself to the controller";
    // Without a tag, so the layer alone has to be enough for this handler.
    MakeObstacle(-1, c.layer);
    // All three are checked for every case, so counting the wrong one fails twice: once for the
    // extra count and once for the missing one.
    const int32_t statistics[] = {INTSTAT_DEATHS_BY_ACID, INTSTAT_DEATHS_BY_WATER, INTSTAT_DEATHS_BY_LAVA};

    // The same path as RunThrough, which cannot be used because it moves m_Runner, and that object
    // is switched off here.
    for (int step = 0; step < 28; ++step)
    {
        m_Physics->Simulate();
        effects->GetTransform().SetPosition(effects->GetTransform().GetPosition() + Vector3f(0.0f, 0.0f, 0.25f));
    }

    // Checked in the splash cases too, where it has to stay 0.
    EXPECT_EQ(m_Sections->m_SwitchMainLightCalls, c.lightSwitches);
    EXPECT_EQ(m_Audio->m_CharacterDrowningSounds, c.splashes);
    EXPECT_EQ(m_Audio->m_SoundsPlayed, c.splashes);
    if (c.splashes > 0)
        EXPECT_EQ(m_Audio->m_LastSound, WATER_SPLASH);
    for (int32_t statistic : statistics)
        EXPECT_EQ(CurrentGameStat(static_cast<eIntStats>(statistic)), statistic == c.statistic ? 1 : 0) << statistic;
    const bool anySplash = splash.IsActive() || lava.IsActive() || toxic.IsActive();
    EXPECT_EQ(anySplash, c.splashes > 0);
    // Any splash that was shown has to be in the right place, whichever of the three it is.
    for (::GameObject* shown : {&splash, &lava, &toxic})
        if (shown->IsActive())
        {
            // At the box's bounds, nearest the trigger when it entered: on its near face (z 2.5).
            EXPECT_NEAR(shown->GetTransform().GetPosition().z, 2.5f, 1e-4f);
            EXPECT_NEAR(shown->GetTransform().GetPosition().x, 0.0f, 1e-4f);
        }
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

// Each row gets a fresh world from SetUp, so the statistics of one splash do not reach the next.
INSTANTIATE_TEST_SUITE_P(Effects, RunnerCollisionsEffectsTest, testing::ValuesIn(kEffectsCases),
                         [](const testing::TestParamInfo<EffectsCase>& info) { return std::string(info.param.name); });
} // namespace RunnerCollisionsWorldTesting

namespace RunnerCollisionsWorldTesting
{
// The model's guns take turns, a missing gun keeps the turn; the clips' gun events act on the
// controller's current model, whichever model raised them.
TEST_F(RunnerCollisionsWorldTest, GunsTakeTurnsAndTheGunEventsActOnTheCurrentModel)
{
    ::GameObject& left = m_Ui->Native("Left Gun");
    ::GameObject& right = m_Ui->Native("Right Gun");
    cWeapon* leftGun = Add<cWeapon>(left);
    cWeapon* rightGun = Add<cWeapon>(right);
    m_Model->m_LeftHandGun = leftGun;
    m_Model->m_RightHandGun = rightGun;
    // Starting with the left gun, three shots go left, right, left. That is two for the left and
    // one for the right, and the flag ends up false with the right gun next.
    m_Model->m_bShootLeftGun = true;
    m_Model->PlayGunAnimation();
    m_Model->PlayGunAnimation();
    m_Model->PlayGunAnimation();
    EXPECT_EQ(leftGun->m_PlayAnimationCalls, 2);
    EXPECT_EQ(rightGun->m_PlayAnimationCalls, 1);
    EXPECT_FALSE(m_Model->m_bShootLeftGun);
    // Takes away the gun whose turn it is, so the next shot has nobody to fire it.
    m_Model->m_RightHandGun = nullptr;
    m_Model->PlayGunAnimation();
    EXPECT_FALSE(m_Model->m_bShootLeftGun) << "the missing gun's turn stays";
    // The left gun does not step in for the missing one; the shot is lost.
    EXPECT_EQ(leftGun->m_PlayAnimationCalls, 2);
    // Put back because the gun events below have to show and hide both guns.
    m_Model->m_RightHandGun = rightGun;

    // Another model's clip raises the events.
    ::GameObject& other = m_Ui->Native("Other Model", nullptr, false);
    // This model has no guns of its own, so the guns can change only if the event reaches the
    // controller's m_cRunnerScript.
    cRunner* raiser = Add<cRunner>(other);
    raiser->ExecuteAnimationEvent(Managed::StringNew("Character_Hide_Gun"));
    EXPECT_FALSE(left.IsActive());
    EXPECT_FALSE(right.IsActive());
    // A sound event and an unknown name in between: neither may bring the hidden guns back.
    raiser->ExecuteAnimationEvent(Managed::StringNew("Character_Footstep"));
    raiser->ExecuteAnimationEvent(Managed::StringNew("Character_Gun"));
    EXPECT_FALSE(left.IsActive());
    raiser->ExecuteAnimationEvent(Managed::StringNew("Character_Draw_Gun"));
    EXPECT_TRUE(left.IsActive());
    EXPECT_TRUE(right.IsActive());
    // These guns carry no muzzle effect: each of the three shots says so.
    EXPECT_EQ(Problems(), std::vector<std::string>(3, "There are no particles assigned to the gun!"));
}

// Landing plays the area's landing sound and the character's landing voice; footsteps the step.
TEST_F(RunnerCollisionsWorldTest, LandingSoundsFollowTheMainSectionsArea)
{
    // The last row has no landing sound for its area and marks that with -1, which the checks
    // below read as nothing played.
    const std::pair<eEnvironment, int32_t> cases[] = {{eEnvironment::JUNGLE, DEFUALT_LAND}, {eEnvironment::SNOW, DEFUALT_LAND},
                                                      {eEnvironment::TOWN, TOWN_LAND},      {eEnvironment::BASE, BASE_LAND},
                                                      {eEnvironment::NOT_SET, -1}};
    int lands = 0;
    for (const auto& [area, sound] : cases)
    {
        m_Section->m_EnvironmentType = area;
        // Reset for each area, so a sound left from the row before cannot pass for this one;
        // jungle and snow share theirs.
        m_Audio->m_LastSound = -1;
        // The counter runs on through the loop, so the landing's share is taken as a difference.
        const int played = m_Audio->m_SoundsPlayed;
        m_Model->PlaySound(Managed::StringNew("Character_Land"));
        EXPECT_EQ(m_Audio->m_LastSound, sound) << static_cast<int>(area);
        EXPECT_EQ(m_Audio->m_SoundsPlayed - played, sound >= 0 ? 1 : 0);
        if (sound >= 0)
            EXPECT_TRUE(m_Audio->m_LastSoundAllowedDuplicates);
        // The voice does not depend on the area: it is counted for NOT_SET too, where the landing
        // sound stays silent.
        EXPECT_EQ(m_Audio->m_CharacterLandSounds, ++lands);
    }
    m_Model->PlaySound(Managed::StringNew("Character_Footstep"));
    // A gun event given to PlaySound: the two counts below show that it adds neither a step nor a
    // landing.
    m_Model->PlaySound(Managed::StringNew("Character_Hide_Gun"));
    EXPECT_EQ(m_Audio->m_FootstepSounds, 1);
    EXPECT_EQ(m_Audio->m_CharacterLandSounds, lands);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}
} // namespace RunnerCollisionsWorldTesting
