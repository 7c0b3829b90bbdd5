// The character controller: its registration, the lane rules on plain values (which move tags
// block which moves, which blocked-lane values close which lane), lane switches and the track.

#include "Game/GameClasses.h"
#include "Game/Run/CharacterController.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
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
} // namespace
