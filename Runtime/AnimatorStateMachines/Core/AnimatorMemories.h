#pragma once
// An Animator's evaluation records: the persistent ones (avatar memory, controller memory with its
// state machine memories and per-layer blending states) link by offsets; the per-frame inputs,
// outputs and scratch space (avatar input and output, workspaces, clip memories) by pointers. All
// are sized from the constants when the Animator binds; nothing is allocated per frame. Every
// creation takes the allocator last, every release accepts null and frees what its creation made.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"
#include "Runtime/AnimatorStateMachines/Core/ClipMemory.h"
#include "Runtime/AnimatorStateMachines/Core/ControllerBindingSet.h"
#include "Runtime/AnimatorStateMachines/Core/StateMachineWorkspace.h"

#include <cstdint>

namespace mecanim
{
namespace animation
{
// What the state machine evaluation reaches of the animator's behaviours: whether it may go on
// (the animator still stands) and the messages of the entry and exit nodes it passes.
class StateMachineMessageSender
{
public:
    virtual bool IsValid() const = 0;
    virtual void SendStateMachineMessage(uint32_t fullPathID, uint32_t message) = 0;

protected:
    ~StateMachineMessageSender() = default;
};

// Root motion of one evaluation.
struct alignas(16) MotionOutput
{
    float m_DeltaTime = 0;
    float4 m_Velocity;
    float4 m_AngularVelocity;
    xform m_PrevMotionX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0;
    float m_PivotXZWeight = 0;
};

// A state request of one layer; state 0 means the current state.
struct GotoStateInfo
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_DenormalizedTimeOffset = 0;
};

// One sampled clip of the last evaluation, for the animation events.
struct ClipInfo
{
    int32_t m_ClipIndex = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0;
    float m_PreviousTime = 0;
    float m_Time = 0;
    float m_TimeScale = 1.0f;
    uint32_t m_StateFullPathID = 0;
    uint8_t m_FirstEval = 0;
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<struct ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0;
};

// m_FirstEval: 0 before the first evaluation with time passing, 1 during it, 2 afterwards.
struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<BlendingState> m_BlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    int32_t m_FirstEval = 0;
};

struct AvatarInput
{
    GotoStateInfo* m_GotoStateInfo = nullptr; // one per controller layer once bound
    float m_DeltaTime = 0;
    int32_t m_TargetIndex = -1;
    float m_TargetNormalizedTime = 1.0f;
    float m_FeetPivotWeight = 1.0f;
    bool m_LinearVelocityBlending = false;
    bool m_Reserved[2] = {false, false};
    StateMachineMessageSender* m_BehaviourSender = nullptr; // null in the evaluation job
};

struct AvatarOutput
{
    ValueArray* m_ValuesOutput = nullptr;
    SkeletonPose* m_SkeletonPoseOutput = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_HumanPoseOutput0 = nullptr;
    HumanPose* m_HumanPoseOutput1 = nullptr;
};

struct ClipResultSet
{
    ValueArray** m_Values = nullptr;
    MotionOutput** m_Motion = nullptr;
    HumanPose** m_HumanPose = nullptr;
    float* m_Weights = nullptr;
    uint32_t m_Count = 0;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetWeights = nullptr;
    ClipResultSet* m_ClipResults = nullptr;
    OffsetPtr<ValueArray> m_BlendingValues;
    OffsetPtr<MotionOutput> m_BlendingMotion;
    OffsetPtr<HumanPose> m_BlendingHumanPose;
    uint32_t m_ClipInfoCount = 0;
    ClipInfo* m_ClipInfoArray = nullptr;
    ValueArray* m_ClipStartValues = nullptr;
    ValueArray* m_ClipStopValues = nullptr;
    ValueArrayMask* m_ClipMask = nullptr;
    ValueArrayMask* m_LayerMask = nullptr;
    ValueArrayMask* m_UnwrittenMask = nullptr;
    uint8_t* m_TriggerFlags = nullptr; // one per bool or trigger parameter
    bool m_BasePass = false;
    bool m_RunIKPass = false;
    bool m_WriteSkeletonPose = false;
};

struct alignas(16) AvatarWorkspace
{
    SkeletonPose* m_HumanSkeletonPose0 = nullptr;
    SkeletonPose* m_HumanSkeletonPose1 = nullptr;
    SkeletonPose* m_HumanSkeletonPose2 = nullptr;
    SkeletonPose* m_RootMotionSkeletonPose0 = nullptr;
    SkeletonPose* m_RootMotionSkeletonPose1 = nullptr;
    HumanPose* m_HumanPoseWorkspace = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr;
    xform m_WorkspaceX;
    bool m_FeetIKRequested = false;
};

struct ClipMemorySet
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemory = nullptr; // null for a missing clip
    ClipOutput* m_ClipOutput = nullptr;
};

// 16.143 helpers the memories use.
MotionOutput* CreateMotionOutput(memory::Allocator& allocator);
void DestroyMotionOutput(MotionOutput* output, memory::Allocator& allocator);
AvatarInput* ConstructAvatarInput(memory::Allocator& allocator, size_t alignment);
ClipInfo* CreateClipInfoArray(memory::Allocator& allocator, uint32_t count);

AvatarMemory* CreateAvatarMemory(const AvatarConstant* avatar, memory::Allocator& allocator);
AvatarInput* CreateAvatarInput(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy,
                                 memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
AvatarConstant* CreateDefaultAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                            Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                            const xform& rootMotionBoneX, memory::Allocator& allocator);
void DestroyDefaultAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant* avatar,
                                         const ControllerClipSet& clipSet, const ValueArrayConstant* bindingValues,
                                         bool humanOrRootMotion, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AvatarConstant* avatar,
                                               const ControllerClipSet& clipSet,
                                               const ValueArrayConstant* bindingValues, bool humanOrRootMotion,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
ClipResultSet* CreateClipResultSet(uint32_t count, const ValueArrayConstant* bindingValues, bool hasHuman,
                                   bool humanOrRootMotion, memory::Allocator& allocator);
void DestroyClipResultSet(ClipResultSet* set, memory::Allocator& allocator);
ClipMemorySet* CreateClipMemorySet(const ControllerClipSet& clipSet, bool constantOptimisation,
                                   memory::Allocator& allocator);
void DestroyClipMemorySet(ClipMemorySet* set, memory::Allocator& allocator);

// Whether the avatar has a human whose skeleton has nodes.
bool HasHumanSkeleton(const AvatarConstant* avatar);
} // namespace animation
} // namespace mecanim
