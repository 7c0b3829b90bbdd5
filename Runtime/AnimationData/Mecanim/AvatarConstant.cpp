/*
 * Stores, upgrades, builds and checks the skeleton data of an avatar, and supplies the names and
 * default masses of human bones and muscles. The Transfer functions define the stored layout, and
 * the one of AvatarConstant also upgrades older data once its last field has been read. Skeletons,
 * poses and index arrays take their memory from a blob allocator; the helpers report a failed
 * allocation as null or false, and the upgrades pass it on through BlobAllocatorScope::MarkFailed.
 * The soundness checks change nothing and test the ranges of node, parent and bone indices, where
 * -1 means none. The human name lists exist only between InitHumanNames and ReleaseHumanNames.
 */
#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"

#include "Runtime/AnimationData/Mecanim/CurveIDs.h"
#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <utility>

namespace mecanim
{
namespace
{
// The order of these three tables is an index order: a hand muscle or hand bone number is split by
// division into a finger and a position within it.
const char* const kHandFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kHandPhalanxNames[kPhalanxCount] = {"Proximal", "Intermediate", "Distal"};
const char* const kHandFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched",
                                                                 "3 Stretched"};
// A position in this table is the bone number used by the per-bone arrays of Human, by
// kBodyBoneWeights and by kRequiredHumanBones, so the tables must be reordered together.
const char* const kBodyBoneNames[kHumanBoneCount] = {
    "Hips",         "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",
    "RightFoot",    "Spine",        "Chest",         "Neck",         "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",    "LeftToes",     "RightToes",     "LeftEye",      "RightEye",      "Jaw"};
// Relative weights, not fractions; DefaultHumanBoneMass divides by their sum. The eyes and the jaw
// weigh nothing.
const float kBodyBoneWeights[kHumanBoneCount] = {12,  10,  10, 4, 4,   0.8f, 0.8f, 2.5f, 24,   1,   4, 0.5f,
                                                 0.5f, 2, 2,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
// The body muscles follow the root, body and goal curves in the human curve table.
constexpr int kFirstBodyMuscleCurve = kLastRootCurveSlot + 1 + 4 * 7;

struct HumanNameLists
{
    std::vector<std::string> muscles;
    std::vector<std::string> bones;
};
HumanNameLists* gHumanNames = nullptr;
std::mutex gHumanNamesMutex;
// What the getters refer to while no lists exist, so they can return a reference at any time.
const std::vector<std::string> kNoHumanNames;
} // namespace

// An index out of range gives an empty string instead of null, here and in the other name
// functions below.
const char* FingerName(int finger)
{
    return finger >= 0 && finger < kFingerCount ? kHandFingerNames[finger] : "";
}
const char* PhalanxName(int phalanx)
{
    return phalanx >= 0 && phalanx < kPhalanxCount ? kHandPhalanxNames[phalanx] : "";
}
const char* FingerDoFName(int muscle)
{
    return muscle >= 0 && muscle < kFingerMuscleCount ? kHandFingerMuscleNames[muscle] : "";
}
const char* BoneName(int bone)
{
    return bone >= 0 && bone < kHumanBoneCount ? kBodyBoneNames[bone] : "";
}
const char* MuscleName(int muscle)
{
    if (muscle < 0 || muscle >= kHumanMuscleCount)
        return "";
    // The curve names must be set up before one is looked up.
    InitMuscleCurveNames();
    return GetMuscleCurveName(kFirstBodyMuscleCurve + muscle);
}
// The share of the whole body, so the default masses add up to 1. The weights sum to 82.5, which
// makes the hips 12 / 82.5, about 0.145.
float DefaultHumanBoneMass(int bone)
{
    float sum = 0;
    for (float weight : kBodyBoneWeights)
        sum += weight;
    return bone >= 0 && bone < kHumanBoneCount ? kBodyBoneWeights[bone] / sum : 0.0f;
}

// Node 0 is a valid bone, so an unmapped entry has to be -1; zeros would map every finger bone to
// the first node.
Hand::Hand()
{
    for (int32_t& index : m_HandBoneIndex)
        index = -1;
}

Human::Human()
{
    // As in Hand, -1 stands for unmapped, while the masses start from the default distribution.
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        m_ColliderIndex[i] = -1;
        m_HumanBoneMass[i] = DefaultHumanBoneMass(i);
    }
}

// Null when the avatar has no human, and also when its human has no skeleton; callers test only
// this one result.
Skeleton* AvatarConstant::GetHumanSkeleton() const
{
    return m_Human.IsNull() ? nullptr : m_Human->m_Skeleton.Get();
}

// One function serves every transfer direction, so the order of the calls is the order in the
// stored data. The same holds for the Transfer functions that follow.
template <class TransferFunction> void Node::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ParentId, "m_ParentId");
    transfer.Transfer(m_AxesId, "m_AxesId");
}

template <class TransferFunction> void Limit::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Min, "m_Min");
    transfer.Transfer(m_Max, "m_Max");
}

template <class TransferFunction> void Axes::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PreQ, "m_PreQ");
    transfer.Transfer(m_PostQ, "m_PostQ");
    transfer.Transfer(m_Sgn, "m_Sgn");
    transfer.Transfer(m_Limit, "m_Limit");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_Type, "m_Type");
}

// m_Node and m_ID run in parallel: entry i of both describes the same node. m_AxesArray has its
// own length and is reached through a node's m_AxesId.
template <class TransferFunction> void Skeleton::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Node, "m_Node");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_AxesArray, "m_AxesArray");
}

template <class TransferFunction> void SkeletonPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
}

template <class TransferFunction> void Hand::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_HandBoneIndex, "m_HandBoneIndex");
}

template <class TransferFunction> void Handle::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_ParentHumanIndex, "m_ParentHumanIndex");
    transfer.Transfer(m_ID, "m_ID");
}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_XMotionType, "m_XMotionType");
    transfer.Transfer(m_YMotionType, "m_YMotionType");
    transfer.Transfer(m_ZMotionType, "m_ZMotionType");
    transfer.Transfer(m_MinLimitX, "m_MinLimitX");
    transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
    transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
    transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
}

template <class TransferFunction> void Human::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_Skeleton, "m_Skeleton");
    transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
    transfer.Transfer(m_LeftHand, "m_LeftHand");
    transfer.Transfer(m_RightHand, "m_RightHand");
    transfer.Transfer(m_Handles, "m_Handles");
    transfer.Transfer(m_ColliderArray, "m_ColliderArray");
    transfer.Transfer(m_HumanBoneIndex, "m_HumanBoneIndex");
    transfer.Transfer(m_HumanBoneMass, "m_HumanBoneMass");
    transfer.Transfer(m_ColliderIndex, "m_ColliderIndex");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    // The hand flags end the record; aligning after them puts whatever follows on an aligned
    // position.
    transfer.Align();
}

template <class TransferFunction> void AvatarConstant::Transfer(TransferFunction& transfer)
{
    // Version 1 data gets its root-motion skeleton, pose and index array from an upgrade, and data
    // up to version 2 gets its human reverse index from one. A change of layout needs a higher
    // number and a matching step below.
    transfer.SetVersion(3);
    transfer.Transfer(m_AvatarSkeleton, "m_AvatarSkeleton");
    transfer.Transfer(m_AvatarSkeletonPose, "m_AvatarSkeletonPose");
    transfer.Transfer(m_DefaultPose, "m_DefaultPose");
    transfer.Transfer(m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
    transfer.Transfer(m_Human, "m_Human");
    transfer.Transfer(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
    transfer.Transfer(m_HumanSkeletonReverseIndexArray, "m_HumanSkeletonReverseIndexArray");
    transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    transfer.Transfer(m_RootMotionBoneX, "m_RootMotionBoneX");
    transfer.Transfer(m_RootMotionSkeleton, "m_RootMotionSkeleton");
    transfer.Transfer(m_RootMotionSkeletonPose, "m_RootMotionSkeletonPose");
    transfer.Transfer(m_RootMotionSkeletonIndexArray, "m_RootMotionSkeletonIndexArray");
    transfer.Align();
#if defined(ORVEX_HAS_SAFE_READ_TRANSFER)
    // Only the safe reader takes part in upgrades; the constant condition keeps the version
    // queries out of the code for the other backends.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // The upgrades add arrays to the blob and so need the allocator of the current scope.
        // Without one the constant stays as it was read.
        memory::Allocator* allocator = BlobAllocatorScope::Current();
        // The tests are cumulative: version 1 data passes through both upgrades, version 2 data
        // only through the second.
        if (allocator != nullptr && transfer.IsVersionAtMost(1))
            UpgradeRootMotion(*this, *allocator);
        if (allocator != nullptr && transfer.IsVersionAtMost(2))
            UpgradeHumanReverseIndex(*this, *allocator);
    }
#endif
}

// The template bodies are visible only in this source file, so each type has to be instantiated
// here for the others to link.
INSTANTIATE_TEMPLATE_TRANSFER(Node)
INSTANTIATE_TEMPLATE_TRANSFER(Limit)
INSTANTIATE_TEMPLATE_TRANSFER(Axes)
INSTANTIATE_TEMPLATE_TRANSFER(Skeleton)
INSTANTIATE_TEMPLATE_TRANSFER(SkeletonPose)
INSTANTIATE_TEMPLATE_TRANSFER(Hand)
INSTANTIATE_TEMPLATE_TRANSFER(Handle)
INSTANTIATE_TEMPLATE_TRANSFER(Collider)
INSTANTIATE_TEMPLATE_TRANSFER(Human)
INSTANTIATE_TEMPLATE_TRANSFER(AvatarConstant)

Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* skeleton = allocator.Construct<Skeleton>();
    if (skeleton == nullptr)
        return nullptr;
    // Nodes and IDs always get the same length, as SkeletonIsWalkable demands. After a failure the
    // caller gets null, and the partly built skeleton stays behind in the allocator.
    if (!skeleton->m_Node.Resize(nodeCount, &allocator) || !skeleton->m_ID.Resize(nodeCount, &allocator) ||
        !skeleton->m_AxesArray.Resize(axesCount, &allocator))
        return nullptr;
    return skeleton;
}

// Makes one transform per node, left at its constructed value; SkeletonPoseCopy can fill them.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonPose* pose = allocator.Construct<SkeletonPose>();
    if (pose == nullptr || !pose->m_X.Resize(skeleton.m_Node.size(), &allocator))
        return nullptr;
    return pose;
}

// Allocates nothing and resizes nothing: the target must already have its size, and the shorter
// length of each pair of arrays limits the copy.
void SkeletonCopy(const Skeleton& source, Skeleton& target)
{
    std::copy_n(source.m_Node.begin(), std::min(source.m_Node.size(), target.m_Node.size()), target.m_Node.begin());
    std::copy_n(source.m_ID.begin(), std::min(source.m_ID.size(), target.m_ID.size()), target.m_ID.begin());
    std::copy_n(source.m_AxesArray.begin(), std::min(source.m_AxesArray.size(), target.m_AxesArray.size()),
                target.m_AxesArray.begin());
}

void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& target)
{
    std::copy_n(source.m_X.begin(), std::min(source.m_X.size(), target.m_X.size()), target.m_X.begin());
}

// A linear search in which the first of several equal IDs wins. The shorter of the two lengths
// bounds it, so a returned index is valid in both arrays.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id)
{
    const uint32_t count = std::min(skeleton.m_ID.size(), skeleton.m_Node.size());
    for (uint32_t i = 0; i < count; ++i)
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    return -1;
}

// For each source node, finds the target node with the same ID. Source IDs {7, 9} against target
// IDs {5, 9, 7} give {2, 1}. Each entry costs a search through the target.
bool SkeletonBuildIndexArray(const Skeleton& source, const Skeleton& target, BlobArray<int32_t>& out,
                     memory::Allocator& allocator)
{
    const uint32_t count = source.m_Node.size();
    if (!out.Resize(count, &allocator))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        out[i] = -1;
        // A node without a stored ID cannot be matched and keeps its -1.
        if (i >= source.m_ID.size())
            continue;
        out[i] = SkeletonFindNode(target, source.m_ID[i]);
    }
    return true;
}

// Inverts such an index array: {2, 1} with three target nodes becomes {-1, 1, 0}. If two source
// nodes map to the same target, the later one stays.
bool SkeletonBuildReverseIndexArray(const BlobArray<int32_t>& indexArray, uint32_t sourceCount, uint32_t targetCount,
                            BlobArray<int32_t>& out, memory::Allocator& allocator)
{
    if (!out.Resize(targetCount, &allocator))
        return false;
    // Targets that no source node maps to must read -1, so all entries are set before the mapping
    // is written.
    for (uint32_t j = 0; j < targetCount; ++j)
        out[j] = -1;
    // The stored array may be shorter than the source skeleton; only entries it really has are
    // read.
    const uint32_t mapped = std::min(sourceCount, indexArray.size());
    for (uint32_t i = 0; i < mapped; ++i)
    {
        const int32_t j = indexArray[i];
        if (j >= 0 && uint32_t(j) < targetCount)
            out[j] = int32_t(i);
    }
    return true;
}

// Gives old data a root-motion skeleton by copying the whole avatar skeleton. Because the copy
// keeps the node order, m_RootMotionBoneIndex remains valid without translation.
void UpgradeRootMotion(AvatarConstant& constant, memory::Allocator& allocator)
{
    if (constant.m_RootMotionBoneIndex == -1 || constant.m_AvatarSkeleton.IsNull())
        return;
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton;
    Skeleton* skeleton = CreateSkeleton(avatarSkeleton.m_Node.size(), avatarSkeleton.m_AxesArray.size(), allocator);
    if (skeleton == nullptr)
    {
        // Transfer returns nothing, so a lack of memory is reported through the scope. What was
        // attached before the failure stays attached.
        BlobAllocatorScope::MarkFailed();
        return;
    }
    SkeletonCopy(avatarSkeleton, *skeleton);
    constant.m_RootMotionSkeleton.Set(skeleton);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    if (pose == nullptr)
    {
        BlobAllocatorScope::MarkFailed();
        return;
    }
    // Without an avatar pose the new pose keeps its constructed values.
    if (!constant.m_AvatarSkeletonPose.IsNull())
        SkeletonPoseCopy(*constant.m_AvatarSkeletonPose, *pose);
    constant.m_RootMotionSkeletonPose.Set(pose);
    if (!constant.m_RootMotionSkeletonIndexArray.Resize(avatarSkeleton.m_Node.size(), &allocator))
    {
        BlobAllocatorScope::MarkFailed();
        return;
    }
    // Node i of the copy is node i of the avatar, so the mapping is the identity.
    for (uint32_t i = 0; i < constant.m_RootMotionSkeletonIndexArray.size(); ++i)
        constant.m_RootMotionSkeletonIndexArray[i] = int32_t(i);
}

// Derives the avatar-to-human mapping from the stored human-to-avatar one. An avatar without a
// human has nothing to invert and is left alone.
void UpgradeHumanReverseIndex(AvatarConstant& constant, memory::Allocator& allocator)
{
    const Skeleton* human = constant.GetHumanSkeleton();
    if (human == nullptr || human->m_Node.size() == 0)
        return;
    // With no avatar skeleton the count is 0 and the reverse array comes out empty.
    const uint32_t avatarCount = constant.m_AvatarSkeleton.IsNull() ? 0 : constant.m_AvatarSkeleton->m_Node.size();
    // Only entries the stored index holds, and only targets inside the avatar skeleton.
    if (!SkeletonBuildReverseIndexArray(constant.m_HumanSkeletonIndexArray, human->m_Node.size(), avatarCount,
                                constant.m_HumanSkeletonReverseIndexArray, allocator))
        BlobAllocatorScope::MarkFailed();
}

// Rebuilds the human-to-avatar index when its length differs from the human node count; the
// contents of an array with the right length are not compared. True means it was rebuilt, while
// false covers both nothing to do and a failed allocation.
bool RepairHumanSkeletonIndex(AvatarConstant& constant, memory::Allocator& allocator)
{
    const Skeleton* human = constant.GetHumanSkeleton();
    if (human == nullptr || human->m_Node.size() == 0 ||
        constant.m_HumanSkeletonIndexArray.size() == human->m_Node.size())
        return false;
    if (constant.m_AvatarSkeleton.IsNull())
    {
        // No avatar nodes to match: every entry is -1.
        if (!constant.m_HumanSkeletonIndexArray.Resize(human->m_Node.size(), &allocator))
            return false;
        for (int32_t& entry : constant.m_HumanSkeletonIndexArray)
            entry = -1;
        return true;
    }
    return SkeletonBuildIndexArray(*human, *constant.m_AvatarSkeleton, constant.m_HumanSkeletonIndexArray, allocator);
}

// Bone numbers in the order of kBodyBoneNames: upper and lower legs, feet, spine, head, upper and
// lower arms, and hands. HumanIsSound refuses a human that lacks one of them.
const int kRequiredHumanBones[kRequiredHumanBoneCount] = {1, 2, 3, 4, 5, 6, 7, 10, 13, 14, 15, 16, 17, 18};

// Requires every parent to come before its children, so one forward pass over the nodes meets each
// parent first and cannot loop. Parents {-1, 0, 0, 2} pass; {-1, 2, 0} fail, since node 1 names a
// later node. An empty skeleton passes.
bool SkeletonIsWalkable(const Skeleton& skeleton)
{
    const uint32_t count = skeleton.m_Node.size();
    if (skeleton.m_ID.size() != count)
        return false;
    // The 64-bit signed type lets the -1 markers be compared with unsigned sizes without wrapping.
    const int64_t axesCount = skeleton.m_AxesArray.size();
    for (uint32_t i = 0; i < count; ++i)
    {
        const Node& node = skeleton.m_Node[i];
        const int64_t parent = node.m_ParentId;
        // Node 0 must be a root. Later nodes may also be roots, but may not name themselves or a
        // later node.
        if (i == 0 ? parent != -1 : (parent < -1 || parent >= int64_t(i)))
            return false;
        if (node.m_AxesId < -1 || node.m_AxesId >= axesCount)
            return false;
    }
    return true;
}

// A missing skeleton passes, as do missing or empty poses. A pose that has entries must cover
// every node, or a walk over the nodes would read past its end.
bool AvatarSkeletonIsSound(const AvatarConstant& constant)
{
    if (constant.m_AvatarSkeleton.IsNull())
        return true;
    const Skeleton& skeleton = *constant.m_AvatarSkeleton;
    if (!SkeletonIsWalkable(skeleton))
        return false;
    for (const OffsetPtr<SkeletonPose>* pose : {&constant.m_AvatarSkeletonPose, &constant.m_DefaultPose})
        if (!pose->IsNull() && !(*pose)->m_X.empty() && (*pose)->m_X.size() < skeleton.m_Node.size())
            return false;
    return true;
}

// Checks the root-motion data only when a root-motion bone is set; with -1 the skeleton, pose and
// index array are not looked at.
bool RootMotionChainIsSound(const AvatarConstant& constant)
{
    const int32_t bone = constant.m_RootMotionBoneIndex;
    if (bone == -1)
        return true;
    if (constant.m_RootMotionSkeleton.IsNull())
        return false;
    const Skeleton& skeleton = *constant.m_RootMotionSkeleton;
    if (!SkeletonIsWalkable(skeleton) || bone < 0 || uint32_t(bone) >= skeleton.m_Node.size())
        return false;
    const SkeletonPose* pose = constant.m_RootMotionSkeletonPose.Get();
    if (pose != nullptr && !pose->m_X.empty() && pose->m_X.size() < skeleton.m_Node.size())
        return false;
    // Without an avatar skeleton the count is 0, so -1 is the only index that passes.
    const int64_t avatarCount = constant.m_AvatarSkeleton.IsNull() ? 0 : constant.m_AvatarSkeleton->m_Node.size();
    for (int32_t index : constant.m_RootMotionSkeletonIndexArray)
        if (index < -1 || index >= avatarCount)
            return false;
    return true;
}

// Stricter than the avatar check: here the skeleton and its pose must both exist, the skeleton
// must have nodes, and the pose must cover them all.
bool HumanIsSound(const Human& human)
{
    if (human.m_Skeleton.IsNull() || human.m_SkeletonPose.IsNull())
        return false;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int64_t count = skeleton.m_Node.size();
    if (count == 0 || !SkeletonIsWalkable(skeleton) || human.m_SkeletonPose->m_X.size() < count)
        return false;
    // The range is tested for all bones first; the loop after it then only has to find required
    // bones that are unmapped.
    for (int32_t index : human.m_HumanBoneIndex)
        if (index < -1 || index >= count)
            return false;
    for (int bone : kRequiredHumanBones)
        if (human.m_HumanBoneIndex[bone] < 0)
            return false;
    // A hand is examined only if its flag is set. A set flag without hand data is an error, while
    // a missing single finger bone is not.
    for (const auto& [has, hand] : {std::pair{human.m_HasLeftHand, &human.m_LeftHand},
                                    std::pair{human.m_HasRightHand, &human.m_RightHand}})
    {
        if (!has)
            continue;
        if (hand->IsNull())
            return false;
        for (int32_t index : (*hand)->m_HandBoneIndex)
            if (index < -1 || index >= count)
                return false;
    }
    return true;
}

// Checks both directions of the mapping, each against the skeleton it points into. A missing
// skeleton counts as 0 nodes and allows only -1. The lengths of the arrays are not tested here.
bool HumanIndexArraysAreSound(const AvatarConstant& constant)
{
    const Skeleton* human = constant.GetHumanSkeleton();
    const int64_t humanCount = human != nullptr ? human->m_Node.size() : 0;
    const int64_t avatarCount = constant.m_AvatarSkeleton.IsNull() ? 0 : constant.m_AvatarSkeleton->m_Node.size();
    for (int32_t index : constant.m_HumanSkeletonIndexArray)
        if (index < -1 || index >= avatarCount)
            return false;
    for (int32_t index : constant.m_HumanSkeletonReverseIndexArray)
        if (index < -1 || index >= humanCount)
            return false;
    return true;
}

void InitHumanNames()
{
    std::lock_guard<std::mutex> lock(gHumanNamesMutex);
    // A repeated call keeps the existing lists, so references handed out by the getters stay
    // valid.
    if (gHumanNames != nullptr)
        return;
    auto* lists = new HumanNameLists;
    // Body muscles come first, then the left hand's and then the right hand's, so a position in
    // the list identifies the muscle.
    for (int i = 0; i < kHumanMuscleCount; ++i)
        lists->muscles.emplace_back(MuscleName(i));
    // With four muscles to a finger, k = 6 is finger 1 and muscle 2, giving "Left Index 2
    // Stretched".
    for (const char* side : {"Left ", "Right "})
        for (int k = 0; k < kHandMuscleCount; ++k)
            lists->muscles.push_back(std::string(side) + kHandFingerNames[k / kFingerMuscleCount] + " " +
                                     kHandFingerMuscleNames[k % kFingerMuscleCount]);
    for (const char* bone : kBodyBoneNames)
        lists->bones.emplace_back(bone);
    // With three phalanges to a finger, k = 5 is finger 1 and phalanx 2, giving "Left Index
    // Distal" at position 24 + 5 = 29.
    for (const char* side : {"Left ", "Right "})
        for (int k = 0; k < kHandBoneCount; ++k)
            lists->bones.push_back(std::string(side) + kHandFingerNames[k / kPhalanxCount] + " " +
                                   kHandPhalanxNames[k % kPhalanxCount]);
    gHumanNames = lists;
}

// References taken from the two getters dangle after this call. Without lists it has no effect,
// and InitHumanNames can build them again.
void ReleaseHumanNames()
{
    std::lock_guard<std::mutex> lock(gHumanNamesMutex);
    delete gHumanNames;
    gHumanNames = nullptr;
}

// Does not build the lists itself: the result is empty until InitHumanNames has run.
const std::vector<std::string>& GetHumanMuscleNames()
{
    return gHumanNames ? gHumanNames->muscles : kNoHumanNames;
}

const std::vector<std::string>& GetHumanBoneNames()
{
    return gHumanNames ? gHumanNames->bones : kNoHumanNames;
}
} // namespace mecanim
