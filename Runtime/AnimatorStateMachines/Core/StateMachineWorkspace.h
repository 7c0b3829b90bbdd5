#pragma once
// What the state machine and blend tree evaluation write, made once when a controller is bound:
// per state machine its persistent memory, its blend tree storage per motion set and its
// per-frame output with the leaf lists. Every release accepts null.

#include "Runtime/AnimatorStateMachines/Core/StateMachineConstant.h"
#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"

#include <cstdint>

namespace mecanim
{
namespace memory
{
class Allocator;
}

// Message bits of a state blend; none until the first evaluation assigns enter or update.
constexpr uint32_t kStateMessageNone = 128;

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    int32_t m_CurrentStateIndex = 0;
    int32_t m_NextStateIndex = 0;
    int32_t m_ExitStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    int32_t m_TransitionType = 1;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_ExitStateDuration = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
};

struct BlendTreeLeaf
{
    float m_Weight = 0;
    uint32_t m_ClipID = 0;
    float m_TimeScale = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

struct BlendTreeInput
{
    const ValueArrayConstant* m_ValuesConstant; // set before each evaluation
    ValueArray* m_Values = nullptr;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr;
    uint32_t m_Capacity = 0;
    float m_Duration = 0;
};

struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_ChildIndices = nullptr;
    float* m_ChildPositions = nullptr; // pairs
};

struct BlendTreeStorage
{
    BlendTreeInput** m_Input = nullptr;
    BlendTreeOutput** m_Output = nullptr;
    BlendTreeWorkspace** m_Workspace = nullptr;
    uint32_t m_Count = 0;
};

struct StateMachineWorkspace
{
    BlendTreeStorage* m_BlendTreeStorage = nullptr;
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    uint8_t* m_TriggerFlags = nullptr;
};

struct MotionSetLeaves
{
    uint32_t m_Count = 0;
    int32_t* m_ClipIndices = nullptr;
    float* m_Weights = nullptr;
    float* m_TimeScales = nullptr;
    uint8_t* m_Mirrors = nullptr;
    float* m_CycleOffsets = nullptr;
};

struct StateBlendInfo
{
    MotionSetLeaves* m_Leaves = nullptr;
    float m_Time = 0;
    float m_PreviousTime = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_MessageFlags = kStateMessageNone;
    bool m_IKOnFeet = false;
    bool m_WriteDefaultValues = true;
};

struct StateMachineOutput
{
    float m_TransitionWeight = 0;
    StateBlendInfo m_CurrentState;
    StateBlendInfo m_NextState;
    uint32_t m_MotionSetCount = 0;
    bool m_Interrupted = false;
};

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
// leafCapacity: the clip set's most blended clips.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& constant, uint32_t leafCapacity,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
StateMachineOutput* ConstructStateMachineOutput(size_t alignment, memory::Allocator& allocator);

BlendTreeStorage* CreateBlendTreeStorage(uint32_t motionSetCount, uint32_t nodeCapacity, uint32_t leafCapacity,
                                         memory::Allocator& allocator);
void DestroyBlendTreeStorage(BlendTreeStorage* storage, memory::Allocator& allocator);
BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCapacity, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);
// count leaves of weight 0, clip 0, time scale 1, no mirror, no offset; null for 0.
BlendTreeLeaf* CreateBlendTreeLeafArray(uint32_t count, size_t alignment, memory::Allocator& allocator);
// The largest node count of the trees the machine's states play; 0 without any.
uint32_t GetStateMachineNodeCapacity(const StateMachineConstant& constant);
} // namespace mecanim
