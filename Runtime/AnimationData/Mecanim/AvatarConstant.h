#pragma once
// The compiled avatar: the character's skeleton with its default poses, the optional human
// description and the root-motion bone, all in one relocatable blob, plus the human name lists and
// the skeleton and pose helpers the avatar's upgrades and repair use.

#include "Runtime/AnimationData/Mecanim/BlobTypes.h"

#include <string>
#include <vector>

namespace mecanim
{
constexpr int kHumanBoneCount = 24;
constexpr int kHumanMuscleCount = 52;
constexpr int kFingerCount = 5;
constexpr int kPhalanxCount = 3;
constexpr int kFingerMuscleCount = 4;
constexpr int kHandBoneCount = kFingerCount * kPhalanxCount;
constexpr int kHandMuscleCount = kFingerCount * kFingerMuscleCount;

const char* FingerName(int finger);
const char* PhalanxName(int phalanx);
const char* FingerDoFName(int muscle);
const char* BoneName(int bone);
const char* MuscleName(int muscle);
// The default relative mass of each body bone (sums to 1).
float DefaultHumanBoneMass(int bone);

struct Node
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;
    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Limit
{
    float4 m_Min{1, 1, 1, 1};
    float4 m_Max{-1, -1, -1, -1};
    static const char* GetTypeString() { return "Limit"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct alignas(16) Axes
{
    float4 m_PreQ{0, 0, 0, 1};
    float4 m_PostQ{0, 0, 0, 1};
    float4 m_Sgn{1, 1, 1, 1};
    Limit m_Limit;
    float m_Length = 1;
    uint32_t m_Type = 3;
    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Skeleton
{
    BlobArray<Node> m_Node;
    BlobArray<uint32_t> m_ID;
    BlobArray<Axes> m_AxesArray;
    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SkeletonPose
{
    BlobArray<xform> m_X;
    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Hand
{
    Hand();
    staticvector<int32_t, kHandBoneCount> m_HandBoneIndex;
    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct alignas(16) Handle
{
    xform m_X;
    uint32_t m_ParentHumanIndex = 0xFFFFFFFFu;
    uint32_t m_ID = 0xFFFFFFFFu;
    static const char* GetTypeString() { return "Handle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The human's collider record (not the physics component).
struct alignas(16) Collider
{
    xform m_X;
    uint32_t m_Type = 1;
    uint32_t m_XMotionType = 0;
    uint32_t m_YMotionType = 0;
    uint32_t m_ZMotionType = 0;
    float m_MinLimitX = 0;
    float m_MaxLimitX = 0;
    float m_MaxLimitY = 0;
    float m_MaxLimitZ = 0;
    static const char* GetTypeString() { return "Collider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct alignas(16) Human
{
    Human();
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    BlobArray<Handle> m_Handles;
    BlobArray<Collider> m_ColliderArray;
    staticvector<int32_t, kHumanBoneCount> m_HumanBoneIndex;
    staticvector<float, kHumanBoneCount> m_HumanBoneMass;
    staticvector<int32_t, kHumanBoneCount> m_ColliderIndex;
    float m_Scale = 1;
    float m_ArmTwist = 0.5f;
    float m_ForeArmTwist = 0.5f;
    float m_UpperLegTwist = 0.5f;
    float m_LegTwist = 0.5f;
    float m_ArmStretch = 0.05f;
    float m_LegStretch = 0.05f;
    float m_FeetSpacing = 0;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct alignas(16) AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    BlobArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    BlobArray<int32_t> m_HumanSkeletonIndexArray;
    BlobArray<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray;
    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The human skeleton, or null for a generic avatar.
    Skeleton* GetHumanSkeleton() const;
};

// A skeleton of nodeCount nodes ({-1, -1}), nodeCount zero IDs and axesCount default axes; null
// when the allocator fails.
Skeleton* CreateSkeleton(uint32_t nodeCount, uint32_t axesCount, memory::Allocator& allocator);
// One identity transform per node of the skeleton.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
// Copies nodes, IDs and axes, as many of each as both hold.
void SkeletonCopy(const Skeleton& source, Skeleton& target);
// Copies as many transforms as both poses hold.
void SkeletonPoseCopy(const SkeletonPose& source, SkeletonPose& target);
// The first node whose ID is id, searching from node 0; -1 when none.
int32_t SkeletonFindNode(const Skeleton& skeleton, uint32_t id);
// For each source node, the index of the first target node with the same ID, or -1.
bool SkeletonBuildIndexArray(const Skeleton& source, const Skeleton& target, BlobArray<int32_t>& out,
                     memory::Allocator& allocator);
// All -1 over the target's nodes, then entry j = i for each source node i the index array maps to
// j; entries past the index array and indices outside the target are skipped.
bool SkeletonBuildReverseIndexArray(const BlobArray<int32_t>& indexArray, uint32_t sourceCount, uint32_t targetCount,
                            BlobArray<int32_t>& out, memory::Allocator& allocator);

// Upgrades of older stored constants, run by the converting reader. Version 1 and lower: root-motion
// skeleton, pose and identity index array copied from the avatar skeleton when a root-motion bone
// is set. Version 2 and lower: the reverse human index of a human avatar.
void UpgradeRootMotion(AvatarConstant& constant, memory::Allocator& allocator);
void UpgradeHumanReverseIndex(AvatarConstant& constant, memory::Allocator& allocator);
// The consistency repair: a human avatar whose human index does not hold one entry per human node
// gets it rebuilt by ID. False when nothing needed doing or memory failed.
bool RepairHumanSkeletonIndex(AvatarConstant& constant, memory::Allocator& allocator);

// The body bones the humanoid computations use without testing them.
constexpr int kRequiredHumanBoneCount = 14;
extern const int kRequiredHumanBones[kRequiredHumanBoneCount];
// A skeleton the propagations can walk: one ID per node, node 0 a root, every other node's parent
// -1 or an earlier node, every axes index -1 or inside the axes array.
bool SkeletonIsWalkable(const Skeleton& skeleton);
// The avatar skeleton is walkable and its two poses, where not empty, hold a transform per node.
bool AvatarSkeletonIsSound(const AvatarConstant& constant);
// The human description can be handed to the humanoid computations: a walkable, non-empty
// skeleton with a reference pose per node, the required bones present, every bone and hand index
// inside the skeleton and a hand record behind each hand it claims.
bool HumanIsSound(const Human& human);
// The human index arrays of a human avatar point inside the avatar and human skeletons.
bool HumanIndexArraysAreSound(const AvatarConstant& constant);
// No root-motion bone, or one inside a walkable root-motion skeleton whose pose, where not empty,
// holds a transform per node and whose avatar-skeleton indices are -1 or inside the avatar skeleton.
bool RootMotionChainIsSound(const AvatarConstant& constant);

// The 92 muscle and 54 bone names; built once, safe to call again.
void InitHumanNames();
void ReleaseHumanNames();
const std::vector<std::string>& GetHumanMuscleNames();
const std::vector<std::string>& GetHumanBoneNames();
} // namespace mecanim
