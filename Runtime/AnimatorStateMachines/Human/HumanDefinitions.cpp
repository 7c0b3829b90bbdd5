/*
 * Holds the fixed tables behind the body model and answers lookups into them, along with tests on
 * the pose mask's two words. The lookups index directly, so bone, axis, phalanx, goal and entry
 * must be in range.
 */
#include "Runtime/AnimatorStateMachines/Human/HumanDefinitions.h"

namespace mecanim
{
namespace human
{
namespace
{
// Rows follow HumanBoneId and columns are x, y, z, so a change to the enum's order must be
// repeated here. kSpine holds {2, 1, 0}: muscle 0 turns it about z.
const int kBoneMuscles[kLastBone][3] = {{-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29},
                                        {-1, 24, 23}, {-1, 32, 31}, {2, 1, 0},    {5, 4, 3},    {8, 7, 6},
                                        {11, 10, 9},  {-1, 35, 34}, {-1, 44, 43}, {38, 37, 36}, {47, 46, 45},
                                        {40, -1, 39}, {49, -1, 48}, {-1, 42, 41}, {-1, 51, 50}, {-1, -1, 25},
                                        {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16}};

const int kPhalanxMuscles[kPhalanxCount][3] = {
    {-1, kProximalInOut, kProximalDownUp}, {-1, -1, kIntermediateCloseOpen}, {-1, -1, kDistalCloseOpen}};

const int kGoalBones[kLastGoal][4] = {{kLeftFoot, kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                      {kRightFoot, kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                      {kLeftHand, kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                      {kRightHand, kRightUpperArm, kRightLowerArm, kRightHand}};

constexpr uint32_t kFullWord0 = 0xFFFFFFFFu;
// 32 bits in the first word and 27 in this one make 59, bits 0 to 58.
constexpr uint32_t kFullWord1 = 0x07FFFFFFu;
} // namespace

int BoneMuscleIndex(int bone, int axis)
{
    return kBoneMuscles[bone][axis];
}

int PhalanxMuscleIndex(int phalanx, int axis)
{
    return kPhalanxMuscles[phalanx][axis];
}

int GoalBone(int goal, int entry)
{
    return kGoalBones[goal][entry];
}

HumanPoseMask FullHumanPoseMask()
{
    HumanPoseMask mask;
    mask.word0 = kFullWord0;
    mask.word1 = kFullWord1;
    return mask;
}

bool IsFullHumanPoseMask(const HumanPoseMask& mask)
{
    // Bits above 58 are ignored, so a stray one there does not make a full mask count as partial.
    return mask.word0 == kFullWord0 && (mask.word1 & kFullWord1) == kFullWord1;
}

uint32_t HumanPoseMaskLeftFootGoal(const HumanPoseMask& mask)
{
    return mask.test(kMaskFirstGoalBit + kLeftFootGoal) ? 1u : 0u;
}

uint32_t HumanPoseMaskRightFootGoal(const HumanPoseMask& mask)
{
    return mask.test(kMaskFirstGoalBit + kRightFootGoal) ? 1u : 0u;
}
} // namespace human
} // namespace mecanim
