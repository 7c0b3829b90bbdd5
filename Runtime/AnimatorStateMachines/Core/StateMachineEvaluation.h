#pragma once
// The frame step of a controller's state machines: a pending state request is honoured,
// transitions fire on their conditions and exit times, the transition in progress advances, the
// current and next states' normalized times move on and their blend trees fill the per-machine
// output that the layers sample. Triggers that fired a transition are cleared once every machine
// ran. Re-entrant per animator: all state lives in its memories and workspaces.

#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"

#include <cstdint>

namespace mecanim
{
// One state machine's view of the frame, built per machine and not stored.
struct StateMachineInput
{
    float m_DeltaTime = 0;
    ValueArray* m_Values = nullptr;
    const float* m_MotionSetWeights = nullptr;
    animation::GotoStateInfo* m_GotoStateInfo = nullptr;
    int32_t m_FirstEval = 0;
    animation::StateMachineMessageSender* m_Sender = nullptr; // null in the job
};

// Passed flag and how far the state's time went past the exit time.
struct TransitionResult
{
    bool m_Passed = false;
    float m_ExitOffset = 0;
};

// What the transition tests see of the current state this frame.
struct TransitionTimes
{
    const ValueArray* m_Values = nullptr;
    float m_PreviousStateTime = 0; // m_CurrentStatePreviousTime
    float m_Duration = 0;
    float m_Time = 0;
    float m_PreviousTime = 0;
};

// The frame entry point; stops early when the input's sender turns invalid.
void EvaluateStateMachines(animation::AvatarInput& input, animation::AvatarMemory& memory,
                           animation::AvatarWorkspace& workspace, const ControllerConstant* controller,
                           const ControllerClipSet& clipSet);
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const ControllerClipSet& clipSet);
// Returns the state's duration D (seconds per normalized unit; infinite for speed 0).
float EvaluateState(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                    StateMachineMemory& memory, StateBlendInfo& info, BlendTreeStorage& storage, bool isCurrent,
                    const ControllerClipSet& clipSet, bool gotoStarted);
void EvaluateTransition(const TransitionConstant& transition, const TransitionTimes& times, TransitionResult& result,
                        const ValueArrayConstant* values);
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant,
                       const ValueArray& values);
bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant* constant,
                                const ValueArray& values);
int32_t ResolveDestinationState(const StateMachineConstant& machine, const ValueArrayConstant* constant,
                                const ValueArray& values, uint32_t destination, const StateMachineInput& input,
                                StateMachineMemory& memory, StateMachineWorkspace& workspace);
void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant* constant,
                     StateMachineWorkspace& workspace);
const TransitionConstant* GetCurrentTransition(const StateMachineConstant& machine, const StateMachineMemory& memory);
bool IsEvaluationAborted(const StateMachineInput& input);
} // namespace mecanim
