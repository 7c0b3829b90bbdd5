#pragma once
// The character-independent body model: bone and goal numbering, which muscle drives which axis of
// a bone or phalanx, the limb goal chains and the pose-mask bits that name goals.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"

namespace mecanim
{
namespace human
{
enum HumanBoneId
{
    kHips = 0,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
    kLastBone
};

enum GoalId
{
    kLeftFootGoal = 0,
    kRightFootGoal,
    kLeftHandGoal,
    kRightHandGoal,
    kLastGoal
};

enum PhalanxId
{
    kProximal = 0,
    kIntermediate,
    kDistal
};

enum FingerDoFId
{
    kProximalDownUp = 0,
    kProximalInOut,
    kIntermediateCloseOpen,
    kDistalCloseOpen
};

// Which member of a goal's chain GoalBone returns.
enum GoalChainEntry
{
    kGoalOwnBone = 0,
    kGoalTopBone,
    kGoalMiddleBone,
    kGoalEndBone
};

// Pose-mask bits.
constexpr uint32_t kMaskRootBit = 0;
constexpr uint32_t kMaskFirstMuscleBit = 1;
constexpr uint32_t kMaskFirstGoalBit = 53;
constexpr uint32_t kMaskLeftHandBit = 57;
constexpr uint32_t kMaskRightHandBit = 58;

// The body muscle driving axis (0 x, 1 y, 2 z) of a body bone, or -1.
int BoneMuscleIndex(int bone, int axis);
// The finger muscle (0 to 3) driving axis of a phalanx, or -1.
int PhalanxMuscleIndex(int phalanx, int axis);
// A goal's own bone, or the top, middle or end bone of its limb.
int GoalBone(int goal, int entry);

// Every bit from 0 to 58 set.
HumanPoseMask FullHumanPoseMask();
bool IsFullHumanPoseMask(const HumanPoseMask& mask);
// Bit 53 / bit 54 as 0 or 1.
uint32_t HumanPoseMaskLeftFootGoal(const HumanPoseMask& mask);
uint32_t HumanPoseMaskRightFootGoal(const HumanPoseMask& mask);
} // namespace human
} // namespace mecanim
