// The character controller: its registration, the lane rules on plain values (which move tags
// block which moves, which blocked-lane values close which lane), lane switches and the track.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/Drone.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/Runner.h"
#include "Game/Run/RunnerEffects.h"
#include "Game/Run/Tweakables.h"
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
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/AsyncOperationInternalCalls.h"
#include "ScriptApi/ResourcesInternalCalls.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace CharacterControllerTesting
{
using OrvexEngine::Ref;
TEST(CharacterControllerClassTest, RegistersTheSceneFieldsAsSerializedAndTheRunStateAsNot)
{
    RegisterGameClasses();
    Managed::ClassRecord* klass = Managed::ClassFromName(Managed::ImageFind(kGameAssemblyFileName), "", "cCharacterController");
    ASSERT_NE(klass, nullptr);
    EXPECT_EQ(klass, Managed::ClassOf<cCharacterController>());
    for (const char* field : {"m_RunnerHolder", "m_MagnetCollider", "m_GemSpawnPoint", "m_AnimationBlendHelper",
                              "m_LaneMovementHelper", "m_JetpackMovementHelper", "m_SloMoEffects", "m_DisintegrateEffect",
                              "m_ToxicSplash", "m_WaterSplash", "m_LavaSplash", "m_DefaultCharacterShader",
                              "m_DefaultGoldenCharacterShader", "m_LowEndCharacterShader", "m_LowEndGoldenCharacterShader"})
    {
        const Managed::FieldRecord* record = Managed::ClassGetFieldByName(klass, field);
        ASSERT_NE(record, nullptr) << field;
        EXPECT_EQ(record->m_Flags & (Managed::kFieldPrivate | Managed::kFieldNotSerialized), 0) << field;
    }
    for (const char* field : {"m_CurrentLane", "m_TargetLane", "m_fCurrentSplineProgress", "m_RunnerObject", "m_bInvincible"})
    {
        const Managed::FieldRecord* record = Managed::ClassGetFieldByName(klass, field);
        ASSERT_NE(record, nullptr) << field;
        EXPECT_NE(record->m_Flags & Managed::kFieldNotSerialized, 0) << field;
    }
}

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

INSTANTIATE_TEST_SUITE_P(Tags, CharacterControllerMoveTagTest, testing::ValuesIn(kMoveTagCases),
                         [](const testing::TestParamInfo<MoveTagCase>& info) { return std::to_string(info.index); });

TEST(CharacterControllerLaneRulesTest, BlockedLaneValuesCloseTheirLanes)
{
    // NONE, LEFT, LEFT_AND_MIDDLE, MIDDLE, RIGHT, RIGHT_AND_MIDDLE, COUNT.
    const bool left[] = {false, true, true, false, false, false, false};
    const bool middle[] = {false, false, true, true, false, true, false};
    const bool right[] = {false, false, false, false, true, true, false};
    for (int32_t blocked = 0; blocked < 7; ++blocked)
    {
        EXPECT_EQ(cCharacterController::IsLaneBlockedBy(blocked, LANE_LEFT), left[blocked]) << blocked;
        EXPECT_EQ(cCharacterController::IsLaneBlockedBy(blocked, LANE_MIDDLE), middle[blocked]) << blocked;
        EXPECT_EQ(cCharacterController::IsLaneBlockedBy(blocked, LANE_RIGHT), right[blocked]) << blocked;
    }
}

TEST(CharacterControllerLaneRulesTest, LaneTargetsSmoothStepAndModelPaths)
{
    RegisterGameClasses();
    EXPECT_EQ(cCharacterController::LaneTarget(LANE_LEFT).x, -2.0f);
    EXPECT_EQ(cCharacterController::LaneTarget(LANE_MIDDLE).x, 0.0f);
    EXPECT_EQ(cCharacterController::LaneTarget(LANE_RIGHT).x, 2.0f);
    EXPECT_EQ(cCharacterController::SmoothStep(0.0f), 0.0f);
    EXPECT_EQ(cCharacterController::SmoothStep(0.5f), 0.5f);
    EXPECT_EQ(cCharacterController::SmoothStep(1.0f), 1.0f);
    EXPECT_EQ(Managed::StringToUTF8(cCharacterController::CharacterResourcePath(Brisko)), "Characters/Brisko");
    EXPECT_EQ(Managed::StringToUTF8(cCharacterController::CharacterResourcePath(BriskoJr_future)), "Characters/BriskoJr_future");
    EXPECT_EQ(Managed::StringToUTF8(cCharacterController::CharacterResourcePath(Dudazez_Formal)), "Characters/Dudazez_Formal");
    EXPECT_EQ(cCharacterController::CharacterResourcePath(CHARACTER_COUNT), nullptr);
}

// The controller's world: a runner ("Player" with its holder child and a plain model carrying a
// cRunner, its attach points and gem triggers) and the managers the controller reaches through
// the game manager, on an inactive object so that only the controller runs its frames. The lane
// blockers are boxes on layer 23 with the move tags; the physics kit is started for the raycasts.
// Frames run on the frame driver's fixed clock (0.02 s).
class CharacterControllerWorldTest : public ::testing::Test
{
protected:
    static constexpr int kFirstMoveTag = 20100;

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

        m_PreviousTags = ManagerPtrByIndex(kManagerIndexTagManager);
        m_Tags = static_cast<TagManager*>(ProduceObject(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Tags->ResetDefaults();
        const char* moveTags[] = {"Collision_Move", "Collision_Move_Left", "Collision_Move_Right",
                                  "Collision_Move_While_Jump_Left", "Collision_Move_While_Jump_Right"};
        for (int i = 0; i < 5; ++i)
            m_Tags->RegisterTag(kFirstMoveTag + i, moveTags[i]);
        m_Tags->RegisterLayer(9, "Player");
        m_Tags->RegisterLayer(cCharacterController::kLaneBlockerLayer, "LaneBlockers");
        SetManagerPtrByIndex(kManagerIndexTagManager, m_Tags);

        PhysicsManager::InitializePhysics();
        m_Physics = static_cast<PhysicsManager*>(
            ::Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, m_Physics);

        m_Log = std::make_unique<RecordingScripts::LogCapture>();
        MakeManagers();
        MakeRunner();
    }

    void TearDown() override
    {
        cGameManager::s_Instance = nullptr;
        m_Ui.reset();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        SetManagerPtrByIndex(kManagerIndexPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
        PhysicsManager::CleanupPhysics();
        SetManagerPtrByIndex(kManagerIndexTagManager, m_PreviousTags);
        DestroySingleObject(m_Tags);
        m_Log.reset();
    }

    ::GameObject& Made(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject& made = m_Ui->Native(name, parent, active);
        return made;
    }
    template <typename T> T* Add(::GameObject& gameObject) { return m_Ui->Add<T>(gameObject); }
    static OrvexEngine::GameObject* Wrap(::GameObject& native) { return UiEventTest::UiWorld::Wrap(native); }
    template <typename T> static T* WrapComponent(::Object& native) { return static_cast<T*>(ScriptingWrapperFor(&native)); }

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
        cGameManager::s_Instance = m_Game;
        m_Game->m_SectionsManager = m_Sections;
        m_Game->m_AnimationController = m_Animation;
        m_Game->m_CameraManager = m_Camera;
        m_Game->m_CameraFollow = m_Follow;
        m_Game->m_AudioManager = m_Audio;
        m_Game->m_BoostsManager = m_Boosts;
        m_Game->m_bRunnerMode = true;
        m_Follow->m_fCameraLaneOffset = 1.5f;
    }

    // Linear curves: the lane position and blend follow the switch's progress.
    static OrvexEngine::AnimationCurve* Linear()
    {
        auto* keys = static_cast<Managed::Array<Keyframe>*>(Managed::ArrayNew(Managed::ClassOf<Keyframe>(), 2));
        (*keys)[0] = Keyframe{0.0f, 0.0f, 1.0f, 1.0f};
        (*keys)[1] = Keyframe{1.0f, 1.0f, 1.0f, 1.0f};
        return OrvexEngine::AnimationCurve::New(keys);
    }

    void MakeRunner()
    {
        ::GameObject& player = Made("Player");
        m_Holder = &Made("Holder", &player);
        m_Controller = Add<cCharacterController>(player);
        m_Controller->m_RunnerHolder = Wrap(*m_Holder);
        m_Controller->m_LaneMovementHelper = Linear();
        m_Controller->m_JetpackMovementHelper = Linear();
        m_Controller->m_AnimationBlendHelper = Linear();
        m_Game->m_CharacterController = m_Controller;

        // A plain model stands in for a loaded one: the controller then never instantiates.
        ::GameObject& model = Made("Model", m_Holder);
        m_Runner = Add<cRunner>(model);
        auto* points = static_cast<Managed::Array<OrvexEngine::GameObject*>*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GameObject>(), 7));
        for (int i = 0; i < 7; ++i)
            (*points)[i] = Wrap(Made(("Point" + std::to_string(i)).c_str(), &model));
        m_Runner->m_GadgetAttachPoint = points;
        m_Runner->m_PlayerCollider = (*points)[6];
        ::GameObject* magnet = CreateGameObject("Magnet", 1, 0, "Transform", "SphereCollider", nullptr);
        m_Made.push_back(magnet->GetInstanceID());
        m_Runner->m_GemMagnetTrigger = WrapComponent<OrvexEngine::SphereCollider>(*magnet->QueryComponent<Collider>());
        m_Controller->m_RunnerObject = Wrap(model);
        m_Controller->m_cRunnerScript = m_Runner;
    }

    // A section at `position` facing `yaw` degrees, of the kind and blocked lanes given.
    cSection* MakeSection(const char* name, Vector3f position, float yaw, eSectionType type = TYPE_STRAIGHT,
                          eLaneBlocked blocked = eLaneBlocked::NONE)
    {
        ::GameObject& object = Made(name);
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, yaw * kDeg2Rad, 0.0f)));
        cSection* section = Add<cSection>(object);
        section->m_Type = type;
        section->m_LaneBlocked = blocked;
        return section;
    }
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
        m_Made.push_back(box->GetInstanceID());
        box->SetLayer(cCharacterController::kLaneBlockerLayer);
        if (tag >= 0)
            box->SetTag(static_cast<uint16_t>(kFirstMoveTag + tag));
        const float along = distance / std::sqrt(2.0f);
        box->GetTransform().SetPosition(Vector3f(right ? along : -along, 1.0f, along));
        return *box;
    }

    void Frame(int count = 1) { m_Ui->World().Driver().RunFrames(count); }
    float Progress() const { return m_Controller->m_fCurrentSplineProgress; }
    Vector3f Position() { return Vector3f(m_Controller->get_transform()->get_position().x, m_Controller->get_transform()->get_position().y,
                                          m_Controller->get_transform()->get_position().z); }
    float HolderX() { return m_Controller->m_RunnerHolder->get_transform()->get_localPosition().x; }

    std::unique_ptr<UiEventTest::UiWorld> m_Ui;
    std::unique_ptr<RecordingScripts::LogCapture> m_Log;
    ::Object* m_PreviousTags = nullptr;
    TagManager* m_Tags = nullptr;
    PhysicsManager* m_Physics = nullptr;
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
};

TEST_F(CharacterControllerWorldTest, ProbeRaycastSeesTheBlocker)
{
    Blocker(0, true, 3.0f);
    EXPECT_FALSE(m_Controller->IsLaneAvailable(cCharacterController::DIRECTION_RIGHT, false, true));
    EXPECT_TRUE(m_Controller->IsLaneAvailable(cCharacterController::DIRECTION_RIGHT, false, false));
    EXPECT_TRUE(m_Controller->IsLaneAvailable(cCharacterController::DIRECTION_LEFT, false, true));
}
} // namespace CharacterControllerTesting
