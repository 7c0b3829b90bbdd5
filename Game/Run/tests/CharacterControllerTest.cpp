// The character controller: its registration, the lane rules on plain values (which move tags
// block which moves, which blocked-lane values close which lane), lane switches and the track.

#include "Game/Run/tests/RunEngineManagersTestSupport.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"
#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/RunCallLog.h"
#include "Game/Run/Runner.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/Tweakables.h"
#include "Game/Run/Weapon.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AsyncOperationInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace CharacterControllerTesting
{
using OrvexEngine::Ref;
// Serialization is read from the field flags: a scene field must have both the private bit and the
// not-serialized bit clear, while a run-state field must have the not-serialized bit set. Moving a
// field from one group to the other means changing its registration and its list here together.
TEST(CharacterControllerClassTest, RegistersTheSceneFieldsAsSerializedAndTheRunStateAsNot)
{
    RegisterGameClasses();
    Managed::ClassRecord* klass = Managed::ClassFromName(Managed::ImageFind(kGameAssemblyFileName), "", "cCharacterController");
    ASSERT_NE(klass, nullptr);
    // The lookup by name and the typed lookup must give the same record. Otherwise the flags
    // checked below could belong to a different class from the one the typed code uses.
    EXPECT_EQ(klass, Managed::ClassOf<cCharacterController>());
    for (const char* field : {"m_RunnerHolder", "m_MagnetCollider", "m_GemSpawnPoint", "m_AnimationBlendHelper",
                              "m_LaneMovementHelper", "m_JetpackMovementHelper", "m_SloMoEffects", "m_DisintegrateEffect",
                              "m_ToxicSplash", "m_WaterSplash", "m_LavaSplash", "m_DefaultCharacterShader",
                              "m_DefaultGoldenCharacterShader", "m_LowEndCharacterShader", "m_LowEndGoldenCharacterShader"})
    {
        const Managed::FieldRecord* record = Managed::ClassGetFieldByName(klass, field);
        ASSERT_NE(record, nullptr) << field;
        // One mask tests both bits at once, so a field fails if it is private, not serialized or
        // both.
        EXPECT_EQ(record->m_Flags & (Managed::kFieldPrivate | Managed::kFieldNotSerialized), 0) << field;
    }
    for (const char* field : {"m_CurrentLane", "m_TargetLane", "m_fCurrentSplineProgress", "m_RunnerObject", "m_bInvincible"})
    {
        const Managed::FieldRecord* record = Managed::ClassGetFieldByName(klass, field);
        ASSERT_NE(record, nullptr) << field;
        // The private bit is left open here; a run-state field may be public or private as long as
        // it is kept out of serialization.
        EXPECT_NE(record->m_Flags & Managed::kFieldNotSerialized, 0) << field;
    }
}

// One tag text with the four answers expected for it. The lane ray test further down reuses the
// same rows, so a changed row affects both the plain rule and the raycast built on it. The
// lower-case "collision_move" row pins that the match is case-sensitive.
struct MoveTagCase
{
    const char* tag;
    // Blocks: right on the ground, right jumping, left on the ground, left jumping.
    bool rightGround, rightJumping, leftGround, leftJumping;
};

// Only the jump blockers hold a jumping runner; on the ground the side's blockers and the plain
// one do.
const MoveTagCase kMoveTagCases[] = {
    {"Collision_Move", true, false, true, false},
    {"Collision_Move_Right", true, false, false, false},
    {"Collision_Move_Left", false, false, true, false},
    {"Collision_Move_While_Jump_Right", true, true, false, false},
    {"Collision_Move_While_Jump_Left", false, false, true, true},
    {"Untagged", false, false, false, false},
    {"collision_move", false, false, false, false},
};

class CharacterControllerMoveTagTest : public testing::TestWithParam<MoveTagCase>
{
};

// Asks the static rule directly, with no world or raycast, so a failure here lies in the tag rule
// itself. For "Collision_Move_Right" the four answers are true, false, false, false: it holds a
// runner going right on the ground and lets the same runner pass while jumping.
TEST_P(CharacterControllerMoveTagTest, BlocksTheMovesOfItsSide)
{
    RegisterGameClasses();
    const MoveTagCase& c = GetParam();
    Managed::StringObject* tag = Managed::StringNew(c.tag);
    using C = cCharacterController;
    EXPECT_EQ(C::IsMoveTagBlocking(tag, C::DIRECTION_RIGHT, false), c.rightGround);
    EXPECT_EQ(C::IsMoveTagBlocking(tag, C::DIRECTION_RIGHT, true), c.rightJumping);
    EXPECT_EQ(C::IsMoveTagBlocking(tag, C::DIRECTION_LEFT, false), c.leftGround);
    EXPECT_EQ(C::IsMoveTagBlocking(tag, C::DIRECTION_LEFT, true), c.leftJumping);
}

// The cases are named by their row index, so case 3 is "Collision_Move_While_Jump_Right".
// Inserting a row renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Tags, CharacterControllerMoveTagTest, testing::ValuesIn(kMoveTagCases),
                         [](const testing::TestParamInfo<MoveTagCase>& info) { return std::to_string(info.index); });

// Each array is indexed by the blocked-lane value and holds the answers for one lane. Reading down
// a column gives one value: 2 (left and middle) closes left and middle and leaves right open.
TEST(CharacterControllerLaneRulesTest, BlockedLaneValuesCloseTheirLanes)
{
    // NONE, LEFT, LEFT_AND_MIDDLE, MIDDLE, RIGHT, RIGHT_AND_MIDDLE, COUNT.
    const bool left[] = {false, true, true, false, false, false, false};
    const bool middle[] = {false, false, true, true, false, true, false};
    const bool right[] = {false, false, false, false, true, true, false};
    // The loop runs over raw integers up to and including 6, the count value, which must close no
    // lane. A new enum value inserted before the count shifts the indices and needs a new column
    // in all three arrays.
    for (int32_t blocked = 0; blocked < 7; ++blocked)
    {
        EXPECT_EQ(cCharacterController::IsLaneBlockedBy(blocked, LANE_LEFT), left[blocked]) << blocked;
        EXPECT_EQ(cCharacterController::IsLaneBlockedBy(blocked, LANE_MIDDLE), middle[blocked]) << blocked;
        EXPECT_EQ(cCharacterController::IsLaneBlockedBy(blocked, LANE_RIGHT), right[blocked]) << blocked;
    }
}

// Pins the constants other tests build on. The lanes lie 2 units apart around 0, which is where
// the expected holder positions and switch distances come from.
TEST(CharacterControllerLaneRulesTest, LaneTargetsSmoothStepAndModelPaths)
{
    RegisterGameClasses();
    EXPECT_EQ(cCharacterController::LaneTarget(LANE_LEFT).x, -2.0f);
    EXPECT_EQ(cCharacterController::LaneTarget(LANE_MIDDLE).x, 0.0f);
    EXPECT_EQ(cCharacterController::LaneTarget(LANE_RIGHT).x, 2.0f);
    // The two ends must be hit exactly and the midpoint must map to itself, so an eased movement
    // starts at 0, is half done at half time and ends at 1.
    EXPECT_EQ(cCharacterController::SmoothStep(0.0f), 0.0f);
    EXPECT_EQ(cCharacterController::SmoothStep(0.5f), 0.5f);
    EXPECT_EQ(cCharacterController::SmoothStep(1.0f), 1.0f);
    // The path is the folder followed by the enumerator's name, underscores and capitals included,
    // so renaming an enumerator changes which resource is asked for.
    EXPECT_EQ(Managed::StringToUTF8(cCharacterController::CharacterResourcePath(Brisko)), "Characters/Brisko");
    EXPECT_EQ(Managed::StringToUTF8(cCharacterController::CharacterResourcePath(BriskoJr_future)), "Characters/BriskoJr_future");
    EXPECT_EQ(Managed::StringToUTF8(cCharacterController::CharacterResourcePath(Dudazez_Formal)), "Characters/Dudazez_Formal");
    // The count value names no character and gives a null string rather than a path, so code that
    // uses the result has to allow for null.
    EXPECT_EQ(cCharacterController::CharacterResourcePath(CHARACTER_COUNT), nullptr);
}

// The controller's world: a runner ("Player" with its holder child and a plain model carrying a
// cRunner, its attach points and gem triggers) and the managers the controller reaches through
// the game manager, on an inactive object so that only the controller runs its frames. The lane
// blockers are boxes on layer 23 with the move tags; the physics kit is started for the raycasts.
// Frames are 0.02 s. The game manager's score step at the end of each frame finds no store in this
// world and raises there, after the controller's own work (the engine logs it).
class CharacterControllerWorldTest : public ::testing::Test
{
protected:
    // First of five consecutive tag ids, 20100 to 20104. Blocker() adds a move tag's index to it,
    // so the registration loop and the blocker tags in the tables must keep the same order.
    static constexpr int kFirstMoveTag = 20100;

    // The order matters: the UI world comes first because Made and Add go through it, the engine
    // managers must exist before tags and layers are registered, and MakeManagers runs before
    // MakeRunner, which writes the controller into m_Game.
    void SetUp() override
    {
        m_Ui = std::make_unique<UiEventTest::UiWorld>();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kGameAssemblyFileName});
        RegisterPhysicsInternalCalls();
        RegisterResourcesInternalCalls();
        RegisterAsyncOperationInternalCalls();
        RegisterAnimationCurveInternalCalls();
        RegisterTimeInternalCalls();
        RegisterRandomInternalCalls();

        // The engine bundle owns the tag, physics and time managers. The three pointers copied
        // from it below are borrowed and end with m_Engine.reset() in TearDown.
        m_Engine = std::make_unique<RunEngineManagers>();
        m_Tags = m_Engine->m_Tags;
        m_Physics = m_Engine->m_Physics;
        m_Time = m_Engine->m_Time;
        // A tag's position in this list is the index used by Blocker and LaneCase: 0 plain, 1
        // left, 2 right, 3 left while jumping, 4 right while jumping. It differs from the row
        // order of kMoveTagCases, which puts right before left.
        const char* moveTags[] = {"Collision_Move", "Collision_Move_Left", "Collision_Move_Right",
                                  "Collision_Move_While_Jump_Left", "Collision_Move_While_Jump_Right"};
        for (int i = 0; i < 5; ++i)
            m_Tags->RegisterTag(kFirstMoveTag + i, moveTags[i]);
        // The model loading test expects a new model on layer 9, found through this name.
        m_Tags->RegisterLayer(9, "Player");
        m_Tags->RegisterLayer(cCharacterController::kLaneBlockerLayer, "LaneBlockers");

        m_Log = std::make_unique<RecordingScripts::LogCapture>();
        MakeManagers();
        MakeRunner();
    }

    // Takes the world down from the top: the static instance, the UI world, the objects created
    // directly, and last the engine managers, so objects are destroyed while the managers still
    // exist.
    void TearDown() override
    {
        // The instance pointer is static and outlives the fixture, so it is cleared before the
        // object it points to goes away.
        cGameManager::s_Instance = nullptr;
        m_Ui.reset();
        // m_Made holds instance ids rather than pointers because a test may already have destroyed
        // an object, as the lane ray test does with its blockers. An id that no longer resolves is
        // skipped. Going backwards destroys the newest object first.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        m_Engine.reset();
        m_Log.reset();
    }

    // Gives a reference to the engine's clock, which Frame() advances by writing to it. Time in
    // these tests therefore moves only by the frames they run, whatever the real time is.
    static double& ClockNow() { return RunEngineManagers::ClockNow(); }

    ::GameObject& Made(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject& made = m_Ui->Native(name, parent, active);
        // Objects made this way are not entered in m_Made. Only those created with
        // CreateGameObject need that, since they do not come from the UI world.
        return made;
    }
    template <typename T> T* Add(::GameObject& gameObject) { return m_Ui->Add<T>(gameObject); }
    static OrvexEngine::GameObject* Wrap(::GameObject& native) { return UiEventTest::UiWorld::Wrap(native); }
    // The cast is unchecked: T has to be the managed class that matches the native component, for
    // example SphereCollider for the magnet's collider.
    template <typename T> static T* WrapComponent(::Object& native) { return static_cast<T*>(ScriptingWrapperFor(&native)); }

    // Builds one inactive object carrying the managers and links them to the game manager by hand.
    // A manager newly needed by the controller has to be added and linked here, or the controller
    // finds null in its place.
    void MakeManagers()
    {
        ::GameObject& managers = Made("Managers", nullptr, false);
        m_Game = Add<cGameManager>(managers);
        m_Sections = Add<cSectionsManager>(managers);
        m_Animation = Add<cAnimationController>(managers);
        m_Camera = Add<cCameraManager>(managers);
        m_Follow = Add<cCameraFollow>(managers);
        m_Audio = Add<cAudioManager>(managers);
        m_Boosts = Add<cBoostsManager>(managers);
        // The controller reaches the game manager through this static, so it is set before
        // MakeRunner adds the controller to an active object.
        cGameManager::s_Instance = m_Game;
        m_Game->m_SectionsManager = m_Sections;
        m_Game->m_AnimationController = m_Animation;
        m_Game->m_CameraManager = m_Camera;
        m_Game->m_CameraFollow = m_Follow;
        m_Game->m_AudioManager = m_Audio;
        m_Game->m_BoostsManager = m_Boosts;
        // Without runner mode the track progress does not advance, so nearly every test here
        // depends on this flag. The tests that need a standing runner switch it off themselves.
        m_Game->m_bRunnerMode = true;
        // The camera's sideways shift in the lane tests: a switch to the right lane expects -1.5,
        // one to the left lane 1.5, one to the middle 0.
        m_Follow->m_fCameraLaneOffset = 1.5f;
    }

    // Linear curves: the lane position and blend follow the switch's progress.
    static OrvexEngine::AnimationCurve* Linear()
    {
        // Two keys, (0, 0) and (1, 1), with all tangents at 1 give the identity between them: an
        // input of 0.3 returns 0.3. Expected lane positions can then be worked out as plain
        // fractions of the switch time.
        auto* keys = static_cast<Managed::Array<OrvexEngine::Keyframe>*>(Managed::ArrayNew(Managed::ClassOf<OrvexEngine::Keyframe>(), 2));
        (*keys)[0] = OrvexEngine::Keyframe{0.0f, 0.0f, 1.0f, 1.0f};
        (*keys)[1] = OrvexEngine::Keyframe{1.0f, 1.0f, 1.0f, 1.0f};
        return OrvexEngine::AnimationCurve::New(keys);
    }

    // Builds the hierarchy Player, Holder, Model, with the seven points and the mesh under the
    // model. The player moves along the track and the holder moves sideways within it, which is
    // why the tests read the two positions separately.
    void MakeRunner()
    {
        ::GameObject& player = Made("Player");
        m_Holder = &Made("Holder", &player);
        m_Controller = Add<cCharacterController>(player);
        // The controller's scene fields are filled by hand, since no scene is loaded to supply
        // them. All three helper curves are the same identity curve.
        m_Controller->m_RunnerHolder = Wrap(*m_Holder);
        m_Controller->m_LaneMovementHelper = Linear();
        m_Controller->m_JetpackMovementHelper = Linear();
        m_Controller->m_AnimationBlendHelper = Linear();
        m_Game->m_CharacterController = m_Controller;

        // A plain model stands in for a loaded one: the controller then never instantiates.
        ::GameObject& model = Made("Model", m_Holder);
        m_Runner = Add<cRunner>(model);
        // Seven attach points, of which two have a role in these tests: index 6 is the player's
        // collider and index 0 is where the gem sparkles sit after a model swap.
        auto* points = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 7));
        for (int i = 0; i < 7; ++i)
            (*points)[i] = Wrap(Made(("Point" + std::to_string(i)).c_str(), &model));
        m_Runner->m_GadgetAttachPoint = points;
        m_Runner->m_PlayerCollider = (*points)[6];
        m_Runner->m_RunnerMesh = Wrap(Made("Mesh", &model));
        ::GameObject* magnet = CreateGameObject("Magnet", 1, 0, "Transform", "SphereCollider", nullptr);
        // This object is created outside the UI world, so its id is recorded for TearDown to
        // destroy.
        m_Made.push_back(magnet->GetInstanceID());
        // The native collider is kept beside the managed wrapper so that tests can read and set
        // its enabled state without going through the script API.
        m_Magnet = magnet->QueryComponent<Collider>();
        m_Runner->m_GemMagnetTrigger = WrapComponent<OrvexEngine::SphereCollider>(*m_Magnet);
        // The model object and its script are two views of the same model and have to be set
        // together. A real swap replaces both, which the last test checks.
        m_Controller->m_RunnerObject = Wrap(model);
        m_Controller->m_cRunnerScript = m_Runner;
    }

    // A section at `position` facing `yaw` degrees, of the kind and blocked lanes given.
    cSection* MakeSection(const char* name, Vector3f position, float yaw, eSectionType type = TYPE_STRAIGHT,
                          eLaneBlocked blocked = eLaneBlocked::NONE)
    {
        ::GameObject& object = Made(name);
        object.GetTransform().SetPosition(position);
        // EulerToQuaternion works in radians, so the yaw is converted here and callers can write
        // 180 or 270 degrees.
        object.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, yaw * kDeg2Rad, 0.0f)));
        cSection* section = Add<cSection>(object);
        section->m_Type = type;
        section->m_LaneBlocked = blocked;
        return section;
    }
    // Makes `to` the successor of `from` by putting it in slot 0 and leaving the other two slots
    // null. A fresh array replaces any links the section had, so a second call on the same section
    // drops the first.
    static void Link(cSection* from, cSection* to)
    {
        auto* links = static_cast<Managed::Array<cSection*>*>(Managed::ArrayNew(Managed::ClassOf<cSection>(), 3));
        (*links)[0] = to;
        from->m_NextSectionLink = links;
    }

    // A lane blocker: a unit box on layer 23 with the tag (an index of the move tags, or -1 for
    // none), centred `distance` units along the holder's diagonal towards the side.
    ::GameObject& Blocker(int tag, bool right, float distance)
    {
        ::GameObject* box = CreateGameObject("Blocker", 1, 0, "Transform", "BoxCollider", nullptr);
        // Recorded for TearDown; a test may still destroy the box earlier, and its id is then
        // skipped.
        m_Made.push_back(box->GetInstanceID());
        box->SetLayer(cCharacterController::kLaneBlockerLayer);
        // With a negative index no tag is set, so the box is on the blocker layer and can be hit
        // by the ray, yet has no move tag to block with.
        if (tag >= 0)
            box->SetTag(static_cast<uint16_t>(kFirstMoveTag + tag));
        // Splits the distance equally over x and z. The box reaches 0.5 to each side, so the
        // diagonal ray meets it about 0.71 before its centre: at distance 3 after 2.29 units,
        // beyond a ray of 2 but within one of 4, and at distance 5 after 4.29, beyond both.
        const float along = distance / std::sqrt(2.0f);
        box->GetTransform().SetPosition(Vector3f(right ? along : -along, 1.0f, along));
        return *box;
    }

    // Frames of 0.02 s: the time manager's step, then the scripts' frame.
    void Frame(int count = 1)
    {
        // A count of 0 runs no frame at all, which the lane cases use for two moves made within
        // the same frame.
        for (int i = 0; i < count; ++i)
        {
            // The clock moves first, then the time manager reads it, then the scripts run. In
            // another order the scripts would see the time step of an earlier frame.
            ClockNow() += 0.02;
            m_Time->Update();
            m_Ui->World().Driver().RunFrame();
        }
    }
    float Progress() const { return m_Controller->m_fCurrentSplineProgress; }
    Vector3f Position() { return Vector3f(m_Controller->get_transform()->get_position().x, m_Controller->get_transform()->get_position().y,
                                          m_Controller->get_transform()->get_position().z); }
    // The holder's local x is the lane offset, -2 to 2 between the outer lanes. It is independent
    // of Position(), which is the player's place on the track.
    float HolderX() { return m_Controller->m_RunnerHolder->get_transform()->get_localPosition().x; }

    std::unique_ptr<UiEventTest::UiWorld> m_Ui;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    std::unique_ptr<RunEngineManagers> m_Engine;
    TagManager* m_Tags = nullptr;
    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
    // Instance ids of the objects created with CreateGameObject, in order of creation; TearDown
    // walks them backwards.
    std::vector<int32_t> m_Made;
    cGameManager* m_Game = nullptr;
    cSectionsManager* m_Sections = nullptr;
    cAnimationController* m_Animation = nullptr;
    cCameraManager* m_Camera = nullptr;
    cCameraFollow* m_Follow = nullptr;
    cAudioManager* m_Audio = nullptr;
    cBoostsManager* m_Boosts = nullptr;
    ::GameObject* m_Holder = nullptr;
    cCharacterController* m_Controller = nullptr;
    cRunner* m_Runner = nullptr;
    ::Collider* m_Magnet = nullptr;
};

// The run's speed held at 75 units a second: a frame of 0.02 s is a step of 1.5, an increment of
// 0.03 on a straight section.
class CharacterControllerRunTest : public CharacterControllerWorldTest
{
protected:
    static constexpr float kSpeed = 75.0f;
    // Distance covered in one frame: 75 * 0.02 = 1.5 units. Expected progress is this step divided
    // by the path length, so 1.5 / 50 = 0.03 on a straight section.
    static constexpr float kStep = kSpeed * 0.02f;

    void SetUp() override
    {
        CharacterControllerWorldTest::SetUp();
        // The tweakables are static and shared by all tests in the process. Their values are saved
        // here, after the base set-up, and put back in TearDown; a new tweakable changed here
        // needs the same treatment.
        m_StartSpeed = cTweakables::m_fRunnerStartSpeed;
        m_Acceleration = cTweakables::m_fRunnerAcceleration;
        m_Maximum = cTweakables::m_fRunnerMaximumSpeed;
        cTweakables::m_fRunnerStartSpeed = kSpeed;
        // With no acceleration the speed stays at its start value, so the tenth frame adds as much
        // progress as the first and the expected values are simple multiples.
        cTweakables::m_fRunnerAcceleration = 0.0f;
        cTweakables::m_fRunnerMaximumSpeed = 100.0f;
        m_Game->m_EnvironmentPerRun = 6; // past the per-environment table: the maximum above
    }
    // The statics are restored before the base fixture is taken down. Left changed, they would set
    // the speed for whichever test runs next.
    void TearDown() override
    {
        cTweakables::m_fRunnerStartSpeed = m_StartSpeed;
        cTweakables::m_fRunnerAcceleration = m_Acceleration;
        cTweakables::m_fRunnerMaximumSpeed = m_Maximum;
        CharacterControllerWorldTest::TearDown();
    }

    float m_StartSpeed = 0.0f, m_Acceleration = 0.0f, m_Maximum = 0.0f;
};

// ---- Lanes ----

enum class LaneMove
{
    NONE,
    LEFT,
    RIGHT,
};

// One lane scenario: where the runner stands, an optional earlier move with some frames after it,
// an optional blocker, and then the move under test with its expected result.
struct LaneCase
{
    const char* name;
    eLane start;       // current and target lane before the moves
    LaneMove first;    // a manual move made first (NONE: none)
    int framesBetween; // frames run between the two moves
    int blockerTag;    // index of the move tags, -1 untagged, -2 no blocker
    bool blockerRight;
    float blockerDistance; // along the diagonal from the holder
    LaneMove move;
    // What the move returns, and the two lanes directly after it with no frame in between. For a
    // refused move these are the lanes as they were before the call.
    bool started;
    eLane current, target;
};

// A right move with the target already right is refused; a swipe back mid-switch runs from the
// lane being entered; the lane ray reaches 2 units, 4 while a switch runs; only the side's tags
// and the plain one block a move on the ground.
const LaneCase kLaneCases[] = {
    {"RightAtTheRightLane", LANE_RIGHT, LaneMove::NONE, 0, -2, true, 0.0f, LaneMove::RIGHT, false, LANE_RIGHT, LANE_RIGHT},
    {"LeftAtTheLeftLane", LANE_LEFT, LaneMove::NONE, 0, -2, true, 0.0f, LaneMove::LEFT, false, LANE_LEFT, LANE_LEFT},
    {"MiddleToRight", LANE_MIDDLE, LaneMove::NONE, 0, -2, true, 0.0f, LaneMove::RIGHT, true, LANE_MIDDLE, LANE_RIGHT},
    {"LeftToMiddle", LANE_LEFT, LaneMove::NONE, 0, -2, true, 0.0f, LaneMove::RIGHT, true, LANE_LEFT, LANE_MIDDLE},
    {"SwipeBackMidSwitch", LANE_MIDDLE, LaneMove::LEFT, 3, -2, true, 0.0f, LaneMove::RIGHT, true, LANE_LEFT, LANE_MIDDLE},
    {"SecondSwipeGoesOn", LANE_MIDDLE, LaneMove::LEFT, 0, -2, true, 0.0f, LaneMove::LEFT, false, LANE_MIDDLE, LANE_LEFT},
    {"BlockerAt3PastTheTwoUnitRay", LANE_MIDDLE, LaneMove::NONE, 0, 0, true, 3.0f, LaneMove::RIGHT, true, LANE_MIDDLE, LANE_RIGHT},
    {"BlockerAt3WithinTheFourUnitRay", LANE_MIDDLE, LaneMove::LEFT, 0, 0, true, 3.0f, LaneMove::RIGHT, false, LANE_MIDDLE, LANE_LEFT},
    {"BlockerAt5PastTheFourUnitRay", LANE_MIDDLE, LaneMove::LEFT, 0, 0, true, 5.0f, LaneMove::RIGHT, true, LANE_LEFT, LANE_MIDDLE},
    {"MoveBlocksRight", LANE_MIDDLE, LaneMove::NONE, 0, 0, true, 1.5f, LaneMove::RIGHT, false, LANE_MIDDLE, LANE_MIDDLE},
    {"MoveRightBlocksRight", LANE_MIDDLE, LaneMove::NONE, 0, 2, true, 1.5f, LaneMove::RIGHT, false, LANE_MIDDLE, LANE_MIDDLE},
    {"MoveLeftLetsRightPass", LANE_MIDDLE, LaneMove::NONE, 0, 1, true, 1.5f, LaneMove::RIGHT, true, LANE_MIDDLE, LANE_RIGHT},
    {"JumpRightBlocksRight", LANE_MIDDLE, LaneMove::NONE, 0, 4, true, 1.5f, LaneMove::RIGHT, false, LANE_MIDDLE, LANE_MIDDLE},
    {"UntaggedLetsPass", LANE_MIDDLE, LaneMove::NONE, 0, -1, true, 1.5f, LaneMove::RIGHT, true, LANE_MIDDLE, LANE_RIGHT},
    {"MoveOnTheOtherSide", LANE_MIDDLE, LaneMove::NONE, 0, 0, false, 1.5f, LaneMove::RIGHT, true, LANE_MIDDLE, LANE_RIGHT},
    {"MoveBlocksLeft", LANE_MIDDLE, LaneMove::NONE, 0, 0, false, 1.5f, LaneMove::LEFT, false, LANE_MIDDLE, LANE_MIDDLE},
};

// Combines the fixed-speed world with the table above. As the base is a plain fixture, the
// parameter comes in through WithParamInterface.
class CharacterControllerLaneTest : public CharacterControllerRunTest, public testing::WithParamInterface<LaneCase>
{
protected:
    // Everything except LEFT is taken as a move to the right, so NONE must not be passed in; the
    // test body checks for it before making the first move.
    bool Move(LaneMove move) { return move == LaneMove::LEFT ? m_Controller->TryMoveLeft(true) : m_Controller->TryMoveRight(true); }
};

// Traced for SwipeBackMidSwitch: the left move runs 3 frames, 0.06 of 0.2 s, which brings the
// holder to -0.6. The swipe back then takes left as the current lane and middle as the target,
// with 0.6 left to move rather than a full 2.
TEST_P(CharacterControllerLaneTest, SwitchStartsAsTheLanesAndBlockersAllow)
{
    const LaneCase& c = GetParam();
    Frame(); // the controller takes the animation controller from the game manager each frame
    m_Controller->m_CurrentLane = m_Controller->m_TargetLane = c.start;
    // Writing the lane fields does not move the holder, and the switch distance is measured from
    // the holder. Without this line a start on the left lane would give a distance of 0 to the
    // middle instead of 2.
    m_Holder->GetTransform().SetLocalPosition(Vector3f(m_Controller->LaneTarget(c.start).x, 0.0f, 0.0f));
    // -2 places no box, while -1 places one without a move tag; the second still meets the ray and
    // must let the move pass.
    if (c.blockerTag != -2)
        Blocker(c.blockerTag, c.blockerRight, c.blockerDistance);
    // The first move is a precondition, so a refusal ends the case here instead of producing
    // misleading failures below.
    if (c.first != LaneMove::NONE)
        ASSERT_TRUE(Move(c.first));
    Frame(c.framesBetween);
    // Both values are taken after the first move and its frames, so the checks below concern the
    // second move alone.
    const float holderBefore = HolderX();
    const int camerasBefore = m_Camera->m_SetCameraCalls;

    EXPECT_EQ(Move(c.move), c.started);
    EXPECT_EQ(m_Controller->m_CurrentLane, c.current);
    EXPECT_EQ(m_Controller->m_TargetLane, c.target);
    if (!c.started)
    {
        // A refused move must leave the camera alone. The count is compared with the earlier one
        // and not with 0 because a first move has already set a camera.
        EXPECT_EQ(m_Camera->m_SetCameraCalls, camerasBefore);
        return;
    }
    // A new switch starts its timer at 0 and runs from where the holder stands to the target.
    EXPECT_EQ(m_Controller->m_fLaneSwitchTimer, 0.0f);
    EXPECT_FLOAT_EQ(m_Controller->m_fCurrentMaxLaneSwitchTimer, cTweakables::m_fLaneSwitchTime);
    // From left to middle this is 0 - (-2) = 2; from middle to right it is 2 - 0 = 2. A switch to
    // the left gives a negative distance.
    EXPECT_FLOAT_EQ(m_Controller->m_DistanceToMove.x, m_Controller->LaneTarget(c.target).x - holderBefore);
    const bool right = c.move == LaneMove::RIGHT;
    EXPECT_EQ(m_Controller->m_CurrentMoveDirection, right ? cCharacterController::DIRECTION_RIGHT : cCharacterController::DIRECTION_LEFT);
    EXPECT_EQ(m_Camera->m_LastCamera, right ? CAMERA_CHANGE_LANE_RIGHT : CAMERA_CHANGE_LANE_LEFT);
    // The camera offset depends on the lane being entered, not only on the direction: left to
    // middle is a move to the right but expects 0, while middle to right expects -1.5.
    const float cameraX = c.target == LANE_MIDDLE ? 0.0f : (right ? -1.5f : 1.5f);
    EXPECT_EQ(m_Follow->m_TargetPosition.x, cameraX);

    // The switch ends on the target lane with the holder there.
    Frame(12);
    // Twelve frames are 0.24 s, a little more than the 0.2 s switch, so the timer has run out and
    // the current lane has caught up with the target.
    EXPECT_EQ(m_Controller->m_CurrentLane, c.target);
    EXPECT_NEAR(HolderX(), m_Controller->LaneTarget(c.target).x, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Lanes, CharacterControllerLaneTest, testing::ValuesIn(kLaneCases),
                         [](const testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

// The tags as the lane ray finds them on a blocker within reach on each side, jumping and not.
TEST_F(CharacterControllerRunTest, TheLaneRayReadsTheHitBlockersTag)
{
    using C = cCharacterController;
    for (const MoveTagCase& c : kMoveTagCases)
    {
        // Translates the tag text into the index Blocker expects, since the two tables are ordered
        // differently. The last two rows fall through to -1, so both are tested as boxes without a
        // move tag.
        const int index = std::string(c.tag) == "Collision_Move"                   ? 0
                          : std::string(c.tag) == "Collision_Move_Left"            ? 1
                          : std::string(c.tag) == "Collision_Move_Right"           ? 2
                          : std::string(c.tag) == "Collision_Move_While_Jump_Left" ? 3
                          : std::string(c.tag) == "Collision_Move_While_Jump_Right" ? 4
                                                                                   : -1;
        ::GameObject& right = Blocker(index, true, 1.5f);
        ::GameObject& left = Blocker(index, false, 1.5f);
        // IsLaneAvailable says whether the lane is free, so it is negated to compare with the
        // table's "blocks" columns. Boxes stand on both sides at once, so a ray cast to the wrong
        // side shows up in the one-sided rows.
        EXPECT_EQ(!m_Controller->IsLaneAvailable(C::DIRECTION_RIGHT, false, false), c.rightGround) << c.tag;
        EXPECT_EQ(!m_Controller->IsLaneAvailable(C::DIRECTION_RIGHT, true, false), c.rightJumping) << c.tag;
        EXPECT_EQ(!m_Controller->IsLaneAvailable(C::DIRECTION_LEFT, false, false), c.leftGround) << c.tag;
        EXPECT_EQ(!m_Controller->IsLaneAvailable(C::DIRECTION_LEFT, true, false), c.leftJumping) << c.tag;
        // The boxes are removed before the next row, which would otherwise meet the previous row's
        // box in the same place. Their ids stay in m_Made and are skipped in TearDown.
        DestroyObjectChecked(&right, false);
        DestroyObjectChecked(&left, false);
    }
    // Nothing on layer 23: free whatever the tag of a box on another layer.
    Blocker(0, true, 1.5f).SetLayer(0);
    EXPECT_TRUE(m_Controller->IsLaneAvailable(C::DIRECTION_RIGHT, false, false));
}

TEST_F(CharacterControllerRunTest, SwipesInTheAirOrSlidingSoundWhenThereIsAnAudioManager)
{
    // One frame lets the controller pick up the animation controller from the game manager before
    // a move needs it.
    Frame();
    ::GameObject* animated = CreateGameObject("Animated", 1, 0, "Transform", "Animator", nullptr);
    m_Made.push_back(animated->GetInstanceID());
    // Component 0 is the transform, so the animator is at index 1, in the order of the names given
    // to CreateGameObject.
    m_Animation->m_CharacterAnimator = WrapComponent<OrvexEngine::Animator>(*animated->GetComponentPtrAtIndex(1));
    ASSERT_TRUE(m_Animation->m_CharacterAnimator);
    // The jump and slide states are set directly instead of being played, and one is cleared
    // before the other is set, so each swipe has a single state to choose its sound from.
    m_Animation->m_bJumping = true;
    ASSERT_TRUE(m_Controller->TryMoveRight(true));
    EXPECT_EQ(m_Audio->m_LastSound, static_cast<int32_t>(SWIPE_IN_AIR));
    m_Animation->m_bJumping = false;
    m_Animation->m_bSliding = true;
    ASSERT_TRUE(m_Controller->TryMoveLeft(true));
    EXPECT_EQ(m_Audio->m_LastSound, static_cast<int32_t>(SWIPE_IN_SLIDE));
    // The audio manager is optional: without one the swipe still switches.
    m_Game->m_AudioManager = nullptr;
    // No frames run between the three swipes, so the target goes middle, right, middle, left. This
    // one is accepted because the target is still the middle lane; a further left swipe would be
    // refused.
    EXPECT_TRUE(m_Controller->TryMoveLeft(true));
    EXPECT_EQ(m_Controller->m_TargetLane, LANE_LEFT);
}

// ---- Track ----

TEST_F(CharacterControllerRunTest, ProgressPastTheSectionsEndWrapsAndChangesTheMainSectionOnce)
{
    // Sections pivot at their centres and are run along their local -z: turned round, these two
    // span z 0 to 50 and 50 to 100.
    cSection* first = MakeSection("First", Vector3f(0, 0, 25), 180.0f);
    cSection* second = MakeSection("Second", Vector3f(0, 0, 75), 180.0f);
    // The successor is what the section change moves on to when progress passes 1.
    Link(first, second);
    m_Sections->m_MainSection = first;
    // One frame adds 0.03: 0.99 + 0.03 = 1.02, which wraps to 0.02. The excess is carried into the
    // next section instead of being dropped, so no distance is lost at the seam.
    m_Controller->m_fCurrentSplineProgress = 0.99f;
    Frame();
    EXPECT_NEAR(Progress(), 0.02f, 1e-5f);
    EXPECT_EQ(m_Sections->m_ChangeMainSectionCalls, 1);
    EXPECT_EQ(m_Sections->m_MainSection.Get(), second);
    // On the new section's path: 0.02 of its 50 units.
    EXPECT_NEAR(Position().z, 51.0f, 1e-3f);
    Frame();
    // The second frame only adds its 0.03 to the 0.02. The change count stays at 1, so the wrap is
    // not handled twice.
    EXPECT_NEAR(Progress(), 0.05f, 1e-5f);
    EXPECT_EQ(m_Sections->m_ChangeMainSectionCalls, 1);
}

// One frame on a single section, starting from the given progress. The length is what the step is
// divided by, and it varies with the section type and the place within it.
struct TurnCase
{
    const char* name;
    eSectionType type;
    float progress;
    // A shorter length gives a larger increment for the same step: 1.5 / 50 = 0.03 on the straight
    // parts and 1.5 / 43.561943 = about 0.0344 on the arc.
    float length; // the path length the increment divides by
};

const TurnCase kTurnCases[] = {
    {"TurnBefore", TYPE_TURN_RIGHT, 0.19f, 50.0f},
    {"TurnAtStartOfArc", TYPE_TURN_RIGHT, 0.2f, 43.561943f},
    {"TurnMid", TYPE_TURN_LEFT, 0.5f, 43.561943f},
    {"TurnAtEndOfArc", TYPE_TURN_BOTH, 0.8f, 43.561943f},
    {"TurnAfter", TYPE_TURN_RIGHT, 0.81f, 50.0f},
    {"StraightMid", TYPE_STRAIGHT, 0.5f, 50.0f},
};

class CharacterControllerTurnTest : public CharacterControllerRunTest, public testing::WithParamInterface<TurnCase>
{
};

// The progress before the step picks the length. At 0.19 the straight length applies even though
// the step ends at 0.22, and both limits, 0.2 and 0.8, still belong to the arc. No case reaches 1,
// so the section needs no successor.
TEST_P(CharacterControllerTurnTest, TheArcOfATurnIsShorterThanItsStraightPath)
{
    const TurnCase& c = GetParam();
    m_Sections->m_MainSection = MakeSection("Turn", Vector3f(0, 0, 0), 0.0f, c.type);
    m_Controller->m_fCurrentSplineProgress = c.progress;
    Frame();
    // The difference is compared instead of the sum, so each row states just its length and the
    // starting progress drops out.
    EXPECT_NEAR(Progress() - c.progress, kStep / c.length, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Track, CharacterControllerTurnTest, testing::ValuesIn(kTurnCases),
                         [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(CharacterControllerRunTest, FollowsTheMainSectionsPathAndHeading)
{
    // Turned to 270 degrees the section is run towards +x, from its end at x 10.
    m_Sections->m_MainSection = MakeSection("Turned", Vector3f(35, 0, 20), 270.0f);
    // The frame adds 0.03, so the runner is checked at 0.53, which is 26.5 units into the section
    // and x 36.5.
    m_Controller->m_fCurrentSplineProgress = 0.5f;
    Frame();
    // Facing +x: 0.53 of the 50 units along x from the section's start.
    EXPECT_NEAR(Position().x, 10.0f + 0.53f * 50.0f, 1e-3f);
    EXPECT_NEAR(Position().z, 20.0f, 1e-3f);
    // Sections are run along their local -z, so the runner's heading is the section's yaw turned
    // by 180 degrees: 270 becomes 90.
    EXPECT_NEAR(m_Controller->get_transform()->get_eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(CharacterControllerRunTest, WithoutAMainSectionPositionAndHeadingStayWhileTheLaneChanges)
{
    Frame();
    // Position and heading are given values that no path would produce, so an update made without
    // a section would be noticed.
    m_Controller->get_transform()->set_position({3.0f, 0.0f, 7.0f});
    m_Controller->get_transform()->set_eulerAngles({0.0f, 45.0f, 0.0f});
    ASSERT_TRUE(m_Controller->TryMoveRight(true));
    Frame(3);
    EXPECT_NEAR(Position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(Position().z, 7.0f, 1e-4f);
    EXPECT_NEAR(m_Controller->get_transform()->get_eulerAngles().y, 45.0f, 1e-3f);
    // Progress runs on without a section, counted against the straight length: one frame before
    // the swipe and three after give 4 * 0.03 = 0.12.
    EXPECT_NEAR(Progress(), 4 * kStep / 50.0f, 1e-5f);
    EXPECT_EQ(m_Sections->m_ChangeMainSectionCalls, 0);
    // The lane offset moved: three frames of the 0.2 s switch on the linear curve.
    EXPECT_NEAR(HolderX(), 2.0f * 0.06f / 0.2f, 1e-4f);
}

TEST_F(CharacterControllerRunTest, AirDropStartsAtTheSectionsEnd)
{
    cSection* first = MakeSection("First", Vector3f(0, 0, 0), 0.0f);
    cSection* second = MakeSection("Second", Vector3f(0, 0, 50), 0.0f);
    // The link gives the section change a place to go when the frame after the drop passes 1.
    Link(first, second);
    m_Sections->m_MainSection = first;
    m_Controller->m_fCurrentSplineProgress = 0.4f;
    // The magnet is switched off first so that the check below sees the drop switch it on.
    m_Magnet->SetEnabled(false);
    // The drop jumps to 1 from wherever the runner was, so the 0.4 set above is not kept.
    m_Controller->StartAirDrop();
    EXPECT_EQ(Progress(), 1.0f);
    EXPECT_TRUE(m_Magnet->GetEnabled());
    // The next frame changes the main section and keeps only the new increment.
    Frame();
    EXPECT_EQ(m_Sections->m_ChangeMainSectionCalls, 1);
    // 1.0 + 0.03 wraps to 0.03, the same rule as at any section's end.
    EXPECT_NEAR(Progress(), kStep / 50.0f, 1e-5f);
}

TEST_F(CharacterControllerRunTest, DeadPausedOrOutsideTheRunTheRunnerStaysPut)
{
    m_Sections->m_MainSection = MakeSection("Straight", Vector3f(0, 0, 0), 0.0f);
    m_Controller->m_fCurrentSplineProgress = 0.5f;
    // Each flag is raised alone and lowered again, so either one must stop the runner without help
    // from the other.
    bool* flags[] = {&m_Game->m_bRunnerDead, &m_Game->m_bGamePaused};
    for (bool* flag : flags)
    {
        *flag = true;
        Frame();
        // Exact equality is right here, as a stopped runner's progress is not recalculated but
        // left untouched.
        EXPECT_EQ(Progress(), 0.5f);
        *flag = false;
    }
    m_Game->m_bRunnerMode = false;
    Frame();
    EXPECT_EQ(Progress(), 0.5f);
}

TEST_F(CharacterControllerRunTest, TakesTheSectionsManagerOnceTheGameManagerFoundIt)
{
    // The game manager finds the sections manager in its own Start, which may come after ours.
    m_Game->m_SectionsManager = nullptr;
    Frame();
    // Without a sections manager progress stays at 0. That differs from having the manager but no
    // main section, where progress still runs.
    EXPECT_EQ(Progress(), 0.0f);
    m_Game->m_SectionsManager = m_Sections;
    m_Sections->m_MainSection = MakeSection("Straight", Vector3f(0, 0, 25), 180.0f); // z 0 to 50
    Frame();
    // The manager is picked up on the frame after it appears, and that same frame already makes a
    // full step; no extra frame is spent on finding it.
    EXPECT_NEAR(Progress(), kStep / 50.0f, 1e-6f);
    EXPECT_NEAR(Position().z, kStep, 1e-4f);
}

// ---- Automatic pilot ----

struct AutoMoveCase
{
    const char* name;
    eSectionType type;
    eLaneBlocked blocked;
    float progress;
    // Used for both the current and the target lane, so the pilot starts settled in a lane with no
    // switch running.
    eLane target;
    eSectionType nextType;
    eLaneBlocked nextBlocked;
    eLane expected; // the target lane after one step
};

using B = eLaneBlocked;
// In the first half of a blocked section the pilot leaves the lane (two lanes before a turn from
// the far side); past 0.7 it looks at the next section; in between it waits.
const AutoMoveCase kAutoMoveCases[] = {
    {"StraightLeftBlocked", TYPE_STRAIGHT, B::LEFT, 0.3f, LANE_LEFT, TYPE_STRAIGHT, B::NONE, LANE_MIDDLE},
    {"StraightRightBlocked", TYPE_STRAIGHT, B::RIGHT, 0.3f, LANE_RIGHT, TYPE_STRAIGHT, B::NONE, LANE_MIDDLE},
    {"StraightLeftAndMiddle", TYPE_STRAIGHT, B::LEFT_AND_MIDDLE, 0.3f, LANE_MIDDLE, TYPE_STRAIGHT, B::NONE, LANE_RIGHT},
    {"StraightMiddle", TYPE_STRAIGHT, B::MIDDLE, 0.3f, LANE_MIDDLE, TYPE_STRAIGHT, B::NONE, LANE_LEFT},
    {"StraightFreeLane", TYPE_STRAIGHT, B::RIGHT, 0.3f, LANE_MIDDLE, TYPE_STRAIGHT, B::NONE, LANE_MIDDLE},
    {"TurnRightFromTheLeft", TYPE_TURN_RIGHT, B::LEFT, 0.3f, LANE_LEFT, TYPE_STRAIGHT, B::NONE, LANE_RIGHT},
    {"TurnLeftFromTheRight", TYPE_TURN_LEFT, B::RIGHT, 0.3f, LANE_RIGHT, TYPE_STRAIGHT, B::NONE, LANE_LEFT},
    {"TurnLeftFromTheMiddle", TYPE_TURN_LEFT, B::MIDDLE, 0.3f, LANE_MIDDLE, TYPE_STRAIGHT, B::NONE, LANE_LEFT},
    {"WaitsBetweenHalfAnd07", TYPE_STRAIGHT, B::LEFT, 0.6f, LANE_LEFT, TYPE_STRAIGHT, B::LEFT, LANE_LEFT},
    {"NextBlocksLeftAndMiddle", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_LEFT, TYPE_STRAIGHT, B::LEFT_AND_MIDDLE, LANE_RIGHT},
    {"NextBlocksLeft", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_LEFT, TYPE_STRAIGHT, B::LEFT, LANE_MIDDLE},
    {"NextBlocksRightAndMiddle", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_RIGHT, TYPE_STRAIGHT, B::RIGHT_AND_MIDDLE, LANE_LEFT},
    {"NextBlocksMiddle", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_MIDDLE, TYPE_STRAIGHT, B::MIDDLE, LANE_LEFT},
    {"NextBlocksMiddleFromLeft", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_MIDDLE, TYPE_STRAIGHT, B::LEFT_AND_MIDDLE, LANE_RIGHT},
    {"NextTurnsRight", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_LEFT, TYPE_TURN_RIGHT, B::LEFT, LANE_RIGHT},
    {"NextTurnsLeft", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_RIGHT, TYPE_TURN_LEFT, B::RIGHT, LANE_LEFT},
    {"NextFree", TYPE_STRAIGHT, B::NONE, 0.8f, LANE_LEFT, TYPE_STRAIGHT, B::RIGHT, LANE_LEFT},
};

// Each row is a single decision. With left and middle blocked at progress 0.3, a runner in the
// middle goes right. At 0.6 a blocked left lane changes nothing, and at 0.8 only the next
// section's type and blocked lanes count.
class CharacterControllerAutoMoveTest : public CharacterControllerRunTest, public testing::WithParamInterface<AutoMoveCase>
{
};

TEST_P(CharacterControllerAutoMoveTest, OneStepLeavesOrAvoidsTheBlockedLane)
{
    const AutoMoveCase& c = GetParam();
    // Runs before the section and progress are set. A frame after them would add 0.03 to the
    // progress and could let the pilot act before the call under test.
    Frame();
    cSection* main = MakeSection("Main", Vector3f(0, 0, 0), 0.0f, c.type, c.blocked);
    cSection* next = MakeSection("Next", Vector3f(0, 0, 50), 0.0f, c.nextType, c.nextBlocked);
    Link(main, next);
    m_Sections->m_MainSection = main;
    m_Controller->m_fCurrentSplineProgress = c.progress;
    m_Controller->m_CurrentLane = m_Controller->m_TargetLane = c.target;
    m_Holder->GetTransform().SetLocalPosition(Vector3f(m_Controller->LaneTarget(c.target).x, 0.0f, 0.0f));

    // Called directly and without a frame, so exactly one decision is made and the lanes can be
    // compared with the row at once.
    m_Controller->MakeAutoMove();
    EXPECT_TRUE(m_Controller->m_bAutoMovement);
    EXPECT_EQ(m_Controller->m_TargetLane, c.expected);
    // Only a started switch sets its duration. The pilot uses the jetpack switch time where a
    // manual swipe uses the ordinary lane switch time, so a mix-up shows here.
    if (c.expected != c.target)
        EXPECT_FLOAT_EQ(m_Controller->m_fCurrentMaxLaneSwitchTimer, cTweakables::m_fJetpackLaneSwitchTime);
    // The next section is looked up in the last stretch, past 0.7. The rows at 0.8 check that the
    // link was followed, including the row where the pilot then stays in its lane.
    if (c.progress > 0.7f)
        EXPECT_EQ(m_Controller->m_NextSection.Get(), next);
}

INSTANTIATE_TEST_SUITE_P(AutoMove, CharacterControllerAutoMoveTest, testing::ValuesIn(kAutoMoveCases),
                         [](const testing::TestParamInfo<AutoMoveCase>& info) { return std::string(info.param.name); });

TEST_F(CharacterControllerRunTest, AutoPilotWaitsInATurnAndAimsForTheMiddleIntoTheBase)
{
    Frame();
    cSection* main = MakeSection("Main", Vector3f(0, 0, 0), 0.0f, TYPE_STRAIGHT, eLaneBlocked::LEFT);
    m_Sections->m_MainSection = main;
    m_Controller->m_fCurrentSplineProgress = 0.3f;
    m_Controller->m_CurrentLane = m_Controller->m_TargetLane = LANE_LEFT;
    // Everything else asks for a move: the left lane is blocked, the runner is in it and progress
    // is 0.3. The active turn alone holds the pilot back.
    m_Sections->m_bActiveTurn = true;
    m_Controller->MakeAutoMove();
    EXPECT_EQ(m_Controller->m_TargetLane, LANE_LEFT);
    // In the continue sequence the pilot steers even in a turn.
    m_Game->m_bContinueMode = true;
    m_Controller->MakeAutoMove();
    EXPECT_EQ(m_Controller->m_TargetLane, LANE_MIDDLE);
    m_Game->m_bContinueMode = false;
    m_Sections->m_bActiveTurn = false;

    // An air drop into the base lands in the middle lane whatever the section blocks.
    main->m_bTransitionToBase = true;
    m_Game->m_bStartInAirDrop = true;
    // The middle is the blocked lane on purpose: the ordinary rule would steer out of it, so
    // reaching and keeping it shows that the base rule comes first.
    main->m_LaneBlocked = eLaneBlocked::MIDDLE;
    // The earlier decision left a switch to the middle running. Lanes and holder are put on the
    // right lane so that the next decision starts there.
    m_Controller->m_CurrentLane = m_Controller->m_TargetLane = LANE_RIGHT;
    m_Holder->GetTransform().SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    m_Controller->MakeAutoMove();
    EXPECT_EQ(m_Controller->m_TargetLane, LANE_MIDDLE);
    // With the runner counted as arrived, a second decision must leave the target alone. Otherwise
    // the pilot would swing out of the middle again on the next step.
    m_Controller->m_CurrentLane = LANE_MIDDLE;
    m_Controller->MakeAutoMove();
    EXPECT_EQ(m_Controller->m_TargetLane, LANE_MIDDLE);
}

TEST_F(CharacterControllerRunTest, AJetpackEndingUnderThePilotLandsOnAFreeLane)
{
    Frame();
    m_Sections->m_MainSection = MakeSection("Main", Vector3f(0, 0, 0), 0.0f);
    // The pilot has to be on when the jetpack ends; that state together with the switch-off starts
    // the landing period checked below.
    m_Controller->m_bAutoMovement = true;
    m_Controller->SwitchJetpackMagnet(false);
    EXPECT_TRUE(m_Controller->m_bJetpackCooldownHelper);
    EXPECT_EQ(m_Controller->m_fJetpackCooldownHelperTimer, 2.0f);
    EXPECT_FALSE(m_Magnet->GetEnabled()) << "without a jetpack trigger the magnet trigger switches";

    // A blocker straight ahead in the middle lane: the landing escapes to the left.
    ::GameObject* box = CreateGameObject("Ahead", 1, 0, "Transform", "BoxCollider", nullptr);
    m_Made.push_back(box->GetInstanceID());
    box->SetLayer(cCharacterController::kLaneBlockerLayer);
    // The box stands 5 units ahead of the origin, at the same height as the lane blockers and
    // inside the middle lane, so the left lane at x -2 stays clear of it.
    box->GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 5.0f));
    // Both probes are made before the frame, so they show what the landing decision has to go on:
    // middle closed, left free.
    EXPECT_FALSE(m_Controller->IsLaneFreeForJetpackMovement(LANE_MIDDLE));
    EXPECT_TRUE(m_Controller->IsLaneFreeForJetpackMovement(LANE_LEFT));
    Frame();
    EXPECT_EQ(m_Controller->m_TargetLane, LANE_LEFT);
    EXPECT_FALSE(m_Controller->m_bJetpackCooldownHelper) << "a switch ends the landing period";
}

// ---- Effects ----

TEST_F(CharacterControllerRunTest, SplashesFollowTheBasesSectionNumbers)
{
    // Fills three inactive splash objects and goes through every section number inside and outside
    // the base. By the table, base number 1 shows toxic, 2, 3 and 12 water, 9, 11 and 13 lava, and
    // the rest nothing.
    Frame();
    ::GameObject* water = &Made("Water", nullptr, false);
    ::GameObject* lava = &Made("Lava", nullptr, false);
    ::GameObject* toxic = &Made("Toxic", nullptr, false);
    m_Controller->m_WaterSplash = Wrap(*water);
    m_Controller->m_LavaSplash = Wrap(*lava);
    m_Controller->m_ToxicSplash = Wrap(*toxic);
    cSection* main = MakeSection("Main", Vector3f(0, 0, 0), 0.0f);
    m_Sections->m_MainSection = main;
    // Base section number -> the splash shown (w water, l lava, t toxic, - none).
    const char kBase[] = "-tww-----l-lwl-";
    for (int number = 0; number < 15; ++number)
        for (bool base : {true, false})
        {
            // Outside the base, here in the jungle, the section number has no effect and water is
            // shown each time, which is why the expected letter is 'w' for every number.
            main->m_EnvironmentType = base ? eEnvironment::BASE : eEnvironment::JUNGLE;
            main->m_SectionNumberFromName = number;
            // All three are switched off before each call, so an active splash can come only from
            // this call and not from the previous number.
            for (::GameObject* splash : {water, lava, toxic})
                splash->Deactivate();
            m_Controller->WaterSplash({1.0f, 2.0f, 3.0f});
            const char shown = base ? kBase[number] : 'w';
            EXPECT_EQ(water->IsActive(), shown == 'w') << number << " " << base;
            EXPECT_EQ(lava->IsActive(), shown == 'l') << number << " " << base;
            EXPECT_EQ(toxic->IsActive(), shown == 't') << number << " " << base;
        }
    // Checked once after the loop, since all calls pass the same point; the last one, number 14
    // outside the base, shows the water splash.
    EXPECT_EQ(water->GetTransform().GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    // No main section: nothing.
    water->Deactivate();
    // The section decides which splash is shown, so without one even the water default does not
    // apply.
    m_Sections->m_MainSection = nullptr;
    m_Controller->WaterSplash({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(water->IsActive());
}

TEST_F(CharacterControllerRunTest, GemSparklesTakeTurnsExceptOnTheWeakestDevices)
{
    Frame();
    std::vector<::GameObject*> sparkles;
    for (int i = 0; i < 3; ++i)
    {
        // The sparkles start inactive, so the first activation is visible. Their order in the list
        // is the order in which they take turns.
        sparkles.push_back(&Made(("Sparkle" + std::to_string(i)).c_str(), nullptr, false));
        OrvexEngine::GameObject* wrapper = Wrap(*sparkles.back());
        Managed::ListAdd(m_Controller->m_GemPickupEffectInstance, &wrapper);
    }
    // Three sparkles and four calls: the fourth wraps back to the first, which leaves the counter
    // at 1 for the next call.
    const int expected[] = {0, 1, 2, 0};
    for (int call = 0; call < 4; ++call)
    {
        // Everything is switched off between calls, so the check sees which sparkle this call
        // turned on rather than all those used so far.
        for (::GameObject* sparkle : sparkles)
            sparkle->Deactivate();
        m_Controller->TriggerGemCollectEffect();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sparkles[i]->IsActive(), i == expected[call]) << call;
    }
    EXPECT_EQ(m_Controller->m_GemPickupEffectNumber, 1);
    // On this quality level the call does nothing: sparkle 1, whose turn it is, stays off and the
    // counter stays at 1, so the sequence would go on from the same place.
    m_Game->m_bIPhone4Quality = true;
    sparkles[1]->Deactivate();
    m_Controller->TriggerGemCollectEffect();
    EXPECT_FALSE(sparkles[1]->IsActive());
    EXPECT_EQ(m_Controller->m_GemPickupEffectNumber, 1);
}

TEST_F(CharacterControllerRunTest, ResetGamePutsTheRunnerBackOnTheMiddleLaneAtTheStart)
{
    Frame();
    ::GameObject& footsteps = Made("Footsteps", nullptr, false);
    m_Runner->m_FootstepEffects = Add<cCharacterAnimationEvents>(footsteps);
    // Starts disabled so that the reset has something to change; the guns and the drone below
    // likewise start in the state opposite to the expected one.
    m_Runner->m_FootstepEffects->m_bEnabled = false;
    ::GameObject& gun = Made("Gun");
    m_Runner->m_RightHandGun = Add<cWeapon>(gun);
    ::GameObject& droneObject = Made("Drone", nullptr, false);
    cDrone* drone = Add<cDrone>(droneObject);
    drone->m_bActive = true;
    m_Controller->m_Drone = drone;
    m_Sections->m_MainSection = MakeSection("Main", Vector3f(0, 0, 0), 0.0f);
    // The reset is made from the middle of a switch. After three frames the timer is running and
    // the holder is 0.6 off centre, so both have to be put back and not merely left alone.
    ASSERT_TRUE(m_Controller->TryMoveRight(true));
    Frame(3);
    m_Controller->m_bInvincible = true;
    m_Controller->SetDroneCooldown();

    m_Controller->ResetGame();
    EXPECT_EQ(m_Controller->m_CurrentLane, LANE_MIDDLE);
    EXPECT_EQ(m_Controller->m_TargetLane, LANE_MIDDLE);
    EXPECT_EQ(m_Controller->m_fCurrentSplineProgress, 0.0f);
    EXPECT_EQ(m_Controller->m_fLaneSwitchTimer, 0.0f);
    EXPECT_FALSE(m_Controller->IsDroneOnCooldown());
    EXPECT_FALSE(m_Controller->IsInvincible());
    // The player goes back to the origin itself, not to the start of the section's path; the
    // frames above had moved it along that path.
    EXPECT_EQ(Position(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(HolderX(), 0.0f);
    EXPECT_FALSE(gun.IsActive()) << "the guns are put away";
    EXPECT_TRUE(m_Runner->m_FootstepEffects->m_bEnabled);
    EXPECT_FALSE(drone->m_bActive);
}

// ---- Character model ----

// Resource loads answered by the test: every "Characters/..." path gives the prefab, at once.
OrvexEngine::GameObject*& StandInPrefab()
{
    static OrvexEngine::GameObject* prefab = nullptr;
    return prefab;
}
std::vector<std::string>& StandInLoads()
{
    // Paths requested through the asynchronous load, in order. The list is static too, so the test
    // clears it before use.
    static std::vector<std::string> loads;
    return loads;
}
// Hands out the prefab for paths that start with "Characters/" and null for others. It does not
// record its calls, so the list of loads holds the asynchronous requests alone.
Managed::ObjectHeader* StandInLoad(Managed::StringObject* path, Managed::ObjectHeader*)
{
    return Managed::StringToUTF8(path).rfind("Characters/", 0) == 0 ? StandInPrefab() : nullptr;
}
Managed::ObjectHeader* StandInLoadAsync(Managed::StringObject* path, Managed::ObjectHeader* type)
{
    StandInLoads().push_back(Managed::StringToUTF8(path));
    // The request carries just the path and type. The prefab does not come from here but from
    // StandInLoad.
    auto* request = static_cast<OrvexEngine::ResourceRequest*>(Managed::ObjectNew(Managed::ClassOf<OrvexEngine::ResourceRequest>()));
    request->m_Path = path;
    request->m_Type = type;
    return request;
}
// Reports each operation as done at the first query, so no frames pass waiting for a load.
bool StandInIsDone(ScriptingObjectPtr)
{
    return true;
}

TEST_F(CharacterControllerRunTest, ALoadedModelIsPutUnderTheHolderWithItsEffectsAndVoice)
{
    // The prefab: a cRunner with seven attach points and a magnet trigger, like the box runner.
    ::GameObject& prefab = Made("Prefab");
    // The prefab carries everything a runner model is expected to have. Its script's references
    // point into its own children, so an instance has its own points and its own magnet.
    cRunner* runner = Add<cRunner>(prefab);
    auto* points = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
        Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 7));
    for (int i = 0; i < 7; ++i)
        (*points)[i] = Wrap(Made(("PrefabPoint" + std::to_string(i)).c_str(), &prefab));
    runner->m_GadgetAttachPoint = points;
    runner->m_PlayerCollider = (*points)[6];
    runner->m_RunnerMesh = (*points)[0];
    ::GameObject* magnet = CreateGameObject("PrefabMagnet", 1, 0, "Transform", "SphereCollider", nullptr);
    // The magnet sits under the prefab and so belongs to its hierarchy, which is why its id is not
    // added to m_Made.
    magnet->GetTransform().SetParent(&prefab.GetTransform());
    runner->m_GemMagnetTrigger = WrapComponent<OrvexEngine::SphereCollider>(*magnet->QueryComponent<Collider>());
    StandInPrefab() = Wrap(prefab);
    StandInLoads().clear();
    InternalCallStandIns standIns;
    // The key is the full managed signature with its parameter types. It must match the registered
    // call exactly, and the function's parameters must match it in turn.
    standIns.Put("OrvexEngine.Resources::Load(System.String,System.Type)", reinterpret_cast<InternalCallFunction>(&StandInLoad));
    standIns.Put("OrvexEngine.Resources::LoadAsync(System.String,System.Type)", reinterpret_cast<InternalCallFunction>(&StandInLoadAsync));
    standIns.Put("OrvexEngine.AsyncOperation::get_isDone()", reinterpret_cast<InternalCallFunction>(&StandInIsDone));
    std::vector<::GameObject*> sparkles;
    for (int i = 0; i < 3; ++i)
    {
        sparkles.push_back(&Made(("Sparkle" + std::to_string(i)).c_str()));
        OrvexEngine::GameObject* wrapper = Wrap(*sparkles.back());
        Managed::ListAdd(m_Controller->m_GemPickupEffectInstance, &wrapper);
    }
    m_Controller->m_bInitShader = false; // the prefab has no materials
    Frame();

    // A character change outside the run: a new load, the change animation, and the old model
    // stays until the animation swaps it.
    m_Game->m_bRunnerMode = false;
    // Cleared so that the entry searched for below can come only from this character change.
    RunCallLog().clear();
    m_Controller->ChangeCharacter(RizozeRadiriz, true);
    Frame();
    // Exactly one load with the new character's path: the change neither loads twice nor asks for
    // the old character again.
    EXPECT_EQ(StandInLoads(), (std::vector<std::string>{"Characters/RizozeRadiriz"}));
    EXPECT_EQ(m_Controller->m_Character, RizozeRadiriz);
    EXPECT_NE(std::find(RunCallLog().begin(), RunCallLog().end(), "cAnimationController.TriggerCharacterChange true"),
              RunCallLog().end());
    ::GameObject* oldModel = m_Holder->GetTransform().GetChild(0).GetGameObjectPtr();
    // Ready means that the load has finished, not that the model is in place; the swap follows in
    // a separate step.
    EXPECT_TRUE(m_Controller->IsCharacterReady());

    // Called here in place of the animation that would trigger it. The old model is given up at
    // this point and the new one is put in by the frames that follow.
    m_Controller->SwapCharacter();
    // The sparkles wait on the controller while no model exists.
    ::Transform* own = static_cast<::Transform*>(reinterpret_cast<::Object*>(m_Controller->get_transform()->m_CachedPtr));
    for (::GameObject* sparkle : sparkles)
        EXPECT_EQ(sparkle->GetTransform().GetParent(), own);
    // Taken before the new model is in place, so the check at the end counts the reloads caused by
    // this swap.
    const int reloadsBefore = m_Audio->m_CharacterSoundReloads;
    Frame(2);
    ASSERT_TRUE(m_Controller->m_RunnerObject);
    ::GameObject* model = static_cast<::GameObject*>(reinterpret_cast<::Object*>(m_Controller->m_RunnerObject->m_CachedPtr));
    EXPECT_NE(model, oldModel);
    // The holder gets an instance and not the prefab itself. Otherwise later changes to the model,
    // such as its layer and parent, would be written into the prefab.
    EXPECT_NE(model, &prefab);
    EXPECT_EQ(model->GetTransform().GetParent(), &m_Holder->GetTransform());
    // The script must be the one on the new instance. If it still pointed to the prefab or the old
    // model, the checks below would read the wrong attach points.
    EXPECT_EQ(m_Controller->m_cRunnerScript->get_gameObject().Get(), m_Controller->m_RunnerObject.Get());
    EXPECT_EQ(model->GetLayer(), 9) << "the layer named \"Player\"";
    // The hip point is the player's collider; the sparkles sit on the back point.
    Managed::Array<OrvexEngine::GameObject*>* modelPoints = m_Controller->m_cRunnerScript->m_GadgetAttachPoint;
    EXPECT_EQ(m_Controller->m_PlayerCollider.Get(), (*modelPoints)[6]->get_transform().Get());
    for (::GameObject* sparkle : sparkles)
        EXPECT_EQ(ScriptingWrapperFor(sparkle->GetTransform().GetParent()), (*modelPoints)[0]->get_transform().Get());
    // Magnet off; the animation controller drives the new model; RizozeRadiriz is an adult woman.
    EXPECT_FALSE(dynamic_cast<::Collider*>(reinterpret_cast<::Object*>(m_Controller->m_cRunnerScript->m_GemMagnetTrigger->m_CachedPtr))->GetEnabled());
    EXPECT_EQ(m_Animation->m_CharacterController.Get(), m_Controller);
    EXPECT_FALSE(m_Controller->m_bIsRunnerKid);
    EXPECT_FALSE(m_Controller->m_bIsRunnerMale);
    // The voice belongs to the character, so one swap reloads the sounds once, even though two
    // frames have run since.
    EXPECT_EQ(m_Audio->m_CharacterSoundReloads, reloadsBefore + 1);
    EXPECT_TRUE(m_Controller->IsCharacterReady());
    // The prefab is destroyed with this test's world, so the static must not keep pointing to it.
    StandInPrefab() = nullptr;
}
} // namespace CharacterControllerTesting
