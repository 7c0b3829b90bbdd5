/*
 * Advances a controller's state machines by one time step. EvaluateStateMachines runs the machines
 * in turn on one shared value set; for each, EvaluateStateMachine times the current state, takes
 * up a pending goto request or else searches for a transition, then advances the running
 * transition and its next state, and makes that state current once the transition is complete.
 * What must last until the next step lives in StateMachineMemory. Triggers that are used are only
 * flagged on the way and cleared after the last machine, so an earlier machine does not hide them
 * from a later one. Messages to the sender can end the evaluation, which is why
 * IsEvaluationAborted is tested after steps that may send.
 */
#include "Runtime/AnimatorStateMachines/Core/StateMachineEvaluation.h"

#include "Runtime/AnimatorStateMachines/Core/BlendTreeEvaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mecanim
{
namespace
{
// Bits 8 and 16 are common to the three sets; 1, 2 and 4 tell enter, exit and update apart.
constexpr uint32_t kFlagsEnter = 1 | 8 | 16;  // 25
constexpr uint32_t kFlagsExit = 2 | 8 | 16;   // 26
constexpr uint32_t kFlagsUpdate = 4 | 8 | 16; // 28
constexpr uint32_t kMessageStateMachineEnter = 32;
constexpr uint32_t kMessageStateMachineExit = 64;
// Bits added to the 1 that SearchTransitions stores: a route through an exit and then an entry
// node ends as 1 | 4 | 2 = 7.
constexpr int32_t kTransitionTypeEntry = 2;
constexpr int32_t kTransitionTypeExit = 4;

// Only the counts are reset; the entries stay in their buffers. An info without leaf storage is
// left alone.
void ClearLeaves(StateBlendInfo& info, uint32_t sets)
{
    for (uint32_t m = 0; m < sets && info.m_Leaves != nullptr; ++m)
        info.m_Leaves[m].m_Count = 0;
}

bool HasLeaves(const StateBlendInfo& info, uint32_t m)
{
    return info.m_Leaves != nullptr && info.m_Leaves[m].m_Count != 0;
}

const StateConstant& StateAt(const StateMachineConstant& machine, int32_t index)
{
    return *machine.m_StateConstantArray[uint32_t(index)];
}

// Truncation keeps the sign: 2.25 gives 0.25 and -0.25 stays -0.25.
float Fraction(float t)
{
    return t - std::trunc(t);
}

// The transition lists a search pass goes through while a transition is in progress.
enum class PassList
{
    kAny,
    kCurrent,
    kNext,
    kNone,
};

// Pass 0 is the any-state list. Without a transition in progress the current state's list follows;
// otherwise the interruption source of the running transition decides what passes 1 and 2 search.
PassList ListOfPass(const TransitionConstant* inProgress, int pass)
{
    if (pass == 0)
        return PassList::kAny;
    if (inProgress == nullptr)
        return pass == 1 ? PassList::kCurrent : PassList::kNone;
    switch (inProgress->m_InterruptionSource)
    {
    case kInterruptionFromSource: return pass == 1 ? PassList::kCurrent : PassList::kNone;
    case kInterruptionFromDestination: return pass == 1 ? PassList::kNext : PassList::kNone;
    case kInterruptionSourceThenDestination: return pass == 1 ? PassList::kCurrent : PassList::kNext;
    case kInterruptionDestinationThenSource: return pass == 1 ? PassList::kNext : PassList::kCurrent;
    default: return PassList::kNone;
    }
}

// Has to agree with ListOfPass. A running transition with no interruption source gets 0 passes,
// which shuts out the any-state list as well.
int PassCount(const TransitionConstant* inProgress)
{
    if (inProgress == nullptr)
        return 2;
    switch (inProgress->m_InterruptionSource)
    {
    case kInterruptionFromSource:
    case kInterruptionFromDestination: return 2;
    case kInterruptionSourceThenDestination:
    case kInterruptionDestinationThenSource: return 3;
    default: return 0;
    }
}

// The pass that holds the running transition's own source list; -1 when none is limited.
int OrderedPass(const TransitionConstant& inProgress, int32_t source, bool sourceIsCurrent)
{
    // An any-state transition is itself in the list of pass 0, so the passes after it are cut off.
    if (source == -1)
        return 0;
    switch (inProgress.m_InterruptionSource)
    {
    case kInterruptionFromSource: return sourceIsCurrent ? 1 : -1;
    case kInterruptionFromDestination: return sourceIsCurrent ? -1 : 1;
    case kInterruptionSourceThenDestination: return sourceIsCurrent ? 1 : 2;
    case kInterruptionDestinationThenSource: return sourceIsCurrent ? 2 : 1;
    default: return -1;
    }
}

// The first transition in list order that passes wins, and count may be less than the list's size
// to keep later ones out. On success the memory describes the new transition and result keeps its
// exit offset for the caller's first progress step.
bool SearchTransitions(const BlobArray<OffsetPtr<TransitionConstant>>& list, uint32_t count, const TransitionTimes& times,
                       TransitionResult& result, const ValueArrayConstant* values, const StateMachineConstant& machine,
                       const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                       StateMachineWorkspace& workspace, int32_t stateIndex)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list[i];
        EvaluateTransition(transition, times, result, values);
        if (!result.m_Passed)
            continue;
        // Applies only while no transition runs, and to the destination as encoded, before
        // selectors are resolved. Clearing m_Passed lets the search go on with the next entry.
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
            transition.m_DestinationState == uint32_t(memory.m_CurrentStateIndex))
        {
            result.m_Passed = false;
            continue;
        }
        ConsumeTriggers(transition.m_ConditionConstantArray, values, workspace);
        // Must read m_InTransition before the next line sets it, or each start would count as an
        // interruption.
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        // Set before the destination is resolved, because ResolveDestinationState adds its entry
        // and exit bits to this value.
        memory.m_TransitionType = 1;
        memory.m_NextStateIndex =
            ResolveDestinationState(machine, values, *input.m_Values, transition.m_DestinationState, input, memory, workspace);
        // The index just returned means nothing after an abort. The caller makes the same test and
        // leaves.
        if (IsEvaluationAborted(input))
            return false;
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = stateIndex;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : times.m_Time;
        // The start time travels through the request record: state ID 0 with the active flag tells
        // EvaluateState, called for the next state later in this step, to start from the time
        // stored here.
        memory.m_ActiveGotoState = true;
        animation::GotoStateInfo& request = *input.m_GotoStateInfo;
        request.m_StateID = 0;
        request.m_NormalizedTime = transition.m_TransitionOffset;
        // The overshoot is a fraction of the current state's duration and is turned into time,
        // since the next state may last longer. An overshoot of 0.1 in a state of duration 2 is
        // 0.2, which a next state of duration 4 counts as 0.05. An infinite duration is left out
        // because 0 times infinity is NaN.
        const float duration = memory.m_CurrentStateDuration;
        request.m_DenormalizedTimeOffset = std::isinf(duration) ? 0.0f : result.m_ExitOffset * duration;
        output.m_NextState.m_FullPathID = StateAt(machine, memory.m_NextStateIndex).m_FullPathID;
        output.m_NextState.m_MessageFlags = kFlagsEnter;
        return true;
    }
    return false;
}
} // namespace

// Without a sender an evaluation cannot be aborted.
bool IsEvaluationAborted(const StateMachineInput& input)
{
    return input.m_Sender != nullptr && !input.m_Sender->IsValid();
}

// Null when no transition runs and also during one started by a goto request, which has no
// TransitionConstant and stores index -1. A source of -1 with a valid index means the any-state
// list.
const TransitionConstant* GetCurrentTransition(const StateMachineConstant& machine, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex == -1)
        return nullptr;
    if (memory.m_TransitionSourceStateIndex == -1)
        return machine.m_AnyStateTransitionConstantArray[uint32_t(memory.m_TransitionIndex)].Get();
    return StateAt(machine, memory.m_TransitionSourceStateIndex)
        .m_TransitionConstantArray[uint32_t(memory.m_TransitionIndex)]
        .Get();
}

// A condition that cannot be judged fails: an unknown mode, a parameter that is not found (even
// for IfNot and NotEqual), or a mode that does not suit the parameter's type, such as Equals on a
// float.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray& values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode != kConditionModeIf && mode != kConditionModeIfNot && mode != kConditionModeGreater &&
        mode != kConditionModeLess && mode != kConditionModeEquals && mode != kConditionModeNotEqual)
        return false;
    const uint32_t index = FindValueIndex(constant, condition.m_EventID);
    if (index == kValueIndexNone)
        return false;
    const ValueConstant& entry = constant->m_ValueArray[index];
    const float threshold = condition.m_EventThreshold;
    switch (entry.m_Type)
    {
    // Triggers are stored among the bools and read like them.
    case kBoolType:
    case kTriggerType:
    {
        const bool value = values.m_BoolValues[entry.m_Index];
        return mode == kConditionModeIf ? value : mode == kConditionModeIfNot ? !value : false;
    }
    case kIntType:
    {
        // Compared as float, which holds integers exactly up to 16777216.
        const float value = float(values.m_IntValues[entry.m_Index]);
        switch (mode)
        {
        case kConditionModeGreater: return value > threshold;
        case kConditionModeLess: return value < threshold;
        case kConditionModeEquals: return value == threshold;
        case kConditionModeNotEqual: return value != threshold;
        default: return false;
        }
    }
    case kFloatType:
    {
        const float value = values.m_FloatValues[entry.m_Index];
        return mode == kConditionModeGreater ? value > threshold : mode == kConditionModeLess ? value < threshold : false;
    }
    default: return false;
    }
}

// An empty condition list passes, so a selector choice without conditions serves as the fallback
// for those before it. EvaluateTransition treats an empty list differently.
bool EvaluateSelectorTransition(const SelectorTransitionConstant& transition, const ValueArrayConstant* constant,
                                const ValueArray& values)
{
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_ConditionConstantArray)
        if (!EvaluateCondition(*condition, constant, values))
            return false;
    return true;
}

void EvaluateTransition(const TransitionConstant& transition, const TransitionTimes& times, TransitionResult& result,
                        const ValueArrayConstant* values)
{
    // With neither conditions nor an exit time a transition never passes. An exit time alone is
    // enough, and with both, the exit time must be crossed in this step and the conditions must
    // hold.
    result.m_Passed = !transition.m_ConditionConstantArray.empty();
    result.m_ExitOffset = 0.0f;
    if (transition.m_HasExitTime)
    {
        result.m_Passed = false;
        const float a = times.m_PreviousTime, b = times.m_Time, e = transition.m_ExitTime;
        // An exit time above 1 is compared with the unwrapped time and so is met once: 2.5 is
        // crossed between 2.4 and 2.6, with an overshoot of 0.1. The interval leaves out its start
        // and includes its end, so a time that falls on a step's end is not met again by the next
        // step.
        if (e > 1.0f)
        {
            if (a < e && e <= b)
            {
                result.m_Passed = true;
                result.m_ExitOffset = b - e;
            }
        }
        else
        {
            // An exit time up to 1 can be met in every cycle, so only fractions are compared. A
            // step from 0.9 to 1.1 wraps: fa = 0.9, fb = 0.1, ga = -0.1, gb = 1.1. An exit time of
            // 0.05 is found by the first test with overshoot 0.05, and one of 0.95 by the second
            // with 1.1 - 0.95 = 0.15.
            const float fa = Fraction(a), fb = Fraction(b);
            const bool wrapped = fa > fb;
            const float ga = wrapped ? fa - 1.0f : fa;
            const float gb = wrapped ? fb + 1.0f : fb;
            if (ga < e && e <= fb)
            {
                result.m_Passed = true;
                result.m_ExitOffset = fb - e;
            }
            else if (fa < e && e <= gb)
            {
                result.m_Passed = true;
                result.m_ExitOffset = gb - e;
            }
        }
        if (!result.m_Passed)
            return;
    }
    else if (!result.m_Passed)
        return;
    for (const OffsetPtr<ConditionConstant>& condition : transition.m_ConditionConstantArray)
        if (!EvaluateCondition(*condition, values, *times.m_Values))
        {
            result.m_Passed = false;
            return;
        }
}

// Only flags the triggers; their values still read true until EvaluateStateMachines clears them.
// Conditions of other modes, such as IfNot, use up nothing.
void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant* constant,
                     StateMachineWorkspace& workspace)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition->m_ConditionMode != kConditionModeIf)
            continue;
        const uint32_t index = FindValueIndex(constant, condition->m_EventID);
        // Plain bools tested with If stay set; only triggers are used up.
        if (index != kValueIndexNone && constant->m_ValueArray[index].m_Type == kTriggerType)
            workspace.m_TriggerFlags[constant->m_ValueArray[index].m_Index] = 1;
    }
}

// Follows selector nodes until a state is reached, sending a message and adding a transition type
// bit at each. State 0 is also the answer for no destination and for an abort, so callers must
// test for the abort themselves. Passing choices must not lead in a circle, as nothing else ends
// the loop.
int32_t ResolveDestinationState(const StateMachineConstant& machine, const ValueArrayConstant* constant,
                                const ValueArray& values, uint32_t destination, const StateMachineInput& input,
                                StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    for (;;)
    {
        if (IsEvaluationAborted(input))
            return 0;
        const Destination decoded = DecodeDestination(destination);
        if (decoded.kind == DestinationKind::kNone)
            return 0;
        if (decoded.kind == DestinationKind::kState)
            return int32_t(decoded.index);
        const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[decoded.index];
        memory.m_TransitionType |= selector.m_IsEntry ? kTransitionTypeEntry : kTransitionTypeExit;
        if (input.m_Sender != nullptr)
        {
            input.m_Sender->SendStateMachineMessage(selector.m_FullPathID, selector.m_IsEntry ? kMessageStateMachineEnter
                                                                                              : kMessageStateMachineExit);
            // The receiver may have ended the evaluation while handling the message, so no trigger
            // may be flagged after this point.
            if (IsEvaluationAborted(input))
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector.m_TransitionConstantArray)
            if (EvaluateSelectorTransition(*transition, constant, values))
            {
                taken = transition.Get();
                break;
            }
        // No passing choice lands in state 0.
        if (taken == nullptr)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantArray, constant, workspace);
        destination = taken->m_Destination;
    }
}

// Gathers the state's motions, advances its normalized time and returns its duration. With
// isCurrent the current state's fields in memory are updated, otherwise the next state's;
// gotoStarted says that a request has just set the next state's time.
float EvaluateState(const ValueArrayConstant* values, const StateConstant& state, const StateMachineInput& input,
                    StateMachineMemory& memory, StateBlendInfo& info, BlendTreeStorage& storage, bool isCurrent,
                    const ControllerClipSet& clipSet, bool gotoStarted)
{
    ClearLeaves(info, std::min(state.m_BlendTreeCount, storage.m_Count));
    info.m_IKOnFeet = state.m_IKOnFeet;
    info.m_WriteDefaultValues = state.m_WriteDefaultValues;
    const float length = GatherStateMotions(state, info, storage, values, input, 1.0f, clipSet);
    float duration;
    float normalizedDelta;
    if (state.m_Speed == 0.0f && length == 0.0f)
    {
        // Neither motion nor speed: the time stands still (0 / 0 would stay NaN for good).
        duration = 0.0f;
        normalizedDelta = 0.0f;
    }
    else
    {
        // A speed of 0 with a length gives an infinite duration, so the step below is 0 and the
        // time stands still. A length of 0 gives duration 0, and dividing by 1 instead lets the
        // time advance by the plain delta. The sign of the speed is dropped: length 2 at speed -2
        // lasts 1.
        duration = length / std::fabs(state.m_Speed);
        normalizedDelta = input.m_DeltaTime / (duration != 0.0f ? duration : 1.0f);
    }
    const float durationOrOne = duration != 0.0f ? duration : 1.0f;
    animation::GotoStateInfo* request = input.m_GotoStateInfo;
    float time, previous;
    // State ID 0 means a new time without a search for a state. SearchTransitions sends the next
    // state's start this way; a request already pending when the step begins is met by the current
    // state, which is evaluated first. Any other ID stays pending for EvaluateStateMachine.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // The offset is in time units and is divided by this state's own duration. The delta is
        // not added to the requested time; previous is set back by it so that the step still
        // covers an interval.
        time = request->m_NormalizedTime + request->m_DenormalizedTimeOffset / durationOrOne;
        previous = time - normalizedDelta;
        memory.m_ActiveGotoState = false;
        request->m_DenormalizedTimeOffset = 0.0f;
    }
    else if (gotoStarted)
    {
        // EvaluateStateMachine has just stored the requested time, so it is used as it is, without
        // advancing.
        time = memory.m_NextStatePreviousTime;
        previous = time - normalizedDelta;
    }
    else
    {
        previous = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        time = previous + normalizedDelta;
    }
    if (isCurrent)
    {
        // The new time is stored as the previous one for the next step to start from.
        memory.m_CurrentStatePreviousTime = time;
        memory.m_CurrentStateDuration = duration;
    }
    else
    {
        memory.m_NextStatePreviousTime = time;
        memory.m_NextStateDuration = duration;
    }
    info.m_Time = time;
    info.m_PreviousTime = previous;
    info.m_FullPathID = state.m_FullPathID;
    // Flags set earlier in this step, such as enter from a transition start, are kept; only an
    // untouched marker is replaced.
    if ((info.m_MessageFlags & kStateMessageNone) != 0)
        info.m_MessageFlags = input.m_FirstEval == 1 ? kFlagsEnter : kFlagsUpdate;
    return duration;
}

// The order matters: the current state is timed first because the search tests exit times against
// its interval, and the next state comes after the search because the search chooses it and passes
// its start time on.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                          const ControllerClipSet& clipSet)
{
    const uint32_t sets = std::min(machine.m_MotionSetCount, output.m_MotionSetCount);
    output.m_TransitionWeight = 0.0f;
    output.m_Interrupted = false;
    ClearLeaves(output.m_CurrentState, sets);
    ClearLeaves(output.m_NextState, sets);
    float* autoWeights = memory.m_MotionSetAutoWeightArray.Get();
    // A machine without states contributes nothing: its motion set weights go to 0 and its memory
    // is otherwise left alone.
    if (machine.m_StateConstantArray.empty())
    {
        for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            autoWeights[m] = 0.0f;
        return;
    }
    // Marks the flags as not yet set, which EvaluateState relies on to fill in the usual ones.
    output.m_CurrentState.m_MessageFlags = kStateMessageNone;
    output.m_NextState.m_MessageFlags = kStateMessageNone;
    const ValueArrayConstant* values = workspace.m_ValuesConstant;
    BlendTreeStorage& storage = *workspace.m_BlendTreeStorage;

    // Current state.
    const float duration = EvaluateState(values, StateAt(machine, memory.m_CurrentStateIndex), input, memory,
                                         output.m_CurrentState, storage, true, clipSet, false);
    // The weights outside a transition: 1 for a motion set the current state plays, 0 for one it
    // leaves empty. The transition code below adjusts them.
    for (uint32_t m = 0; m < sets; ++m)
        autoWeights[m] = HasLeaves(output.m_CurrentState, m) ? 1.0f : 0.0f;

    // A pending request for another state.
    animation::GotoStateInfo& request = *input.m_GotoStateInfo;
    bool gotoStarted = false;
    // A request with ID 0 was already used up by the current state above, so this one names a
    // state. If no state has the ID, nothing is changed here.
    if (memory.m_ActiveGotoState)
    {
        const int32_t found = FindStateIndex(machine.m_StateConstantArray, request.m_StateID);
        if (found != -1)
        {
            gotoStarted = true;
            memory.m_ActiveGotoState = false;
            // Kept before the flag is overwritten, to report an interruption further down.
            const bool wasInTransition = memory.m_InTransition;
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_NextStateIndex = found;
            // No TransitionConstant stands behind a requested transition, so GetCurrentTransition
            // returns null while it runs.
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = request.m_TransitionDuration;
            memory.m_TransitionOffset = request.m_NormalizedTime;
            memory.m_TransitionTime = request.m_TransitionTime;
            // EvaluateState takes this as the next state's time for this step.
            memory.m_NextStatePreviousTime = request.m_NormalizedTime + request.m_TransitionTime;
            memory.m_InInterruptedTransition = wasInTransition;
            output.m_Interrupted = wasInTransition;
            // The request may have named the state by its path or name ID; EvaluateState replaces
            // this with the full path ID below.
            output.m_NextState.m_FullPathID = request.m_StateID;
            output.m_NextState.m_MessageFlags = kFlagsEnter;
        }
    }

    // Transition search.
    TransitionResult result;
    bool started = false;
    const TransitionConstant* inProgress = GetCurrentTransition(machine, memory);
    const int passes = PassCount(inProgress);
    // A requested transition looks like no transition to PassCount, which would allow two passes.
    // The dynamic flag is what keeps it from being interrupted by the search.
    if (passes != 0 && !memory.m_InDynamicTransition && !gotoStarted)
    {
        const bool wasInTransition = memory.m_InTransition;
        const int32_t source = memory.m_TransitionSourceStateIndex;
        const bool sourceIsCurrent = source == memory.m_CurrentStateIndex;
        const int32_t transitionIndex = memory.m_TransitionIndex;
        // With ordered interruption only transitions that rank before the running one may replace
        // it; limited is the pass in which the running one stands, or -1 for no limit.
        const int limited = inProgress != nullptr && wasInTransition && inProgress->m_OrderedInterruption
                                ? OrderedPass(*inProgress, source, sourceIsCurrent)
                                : -1;
        // The current state's times serve for every pass, also for the one over the next state's
        // list.
        const TransitionTimes times{input.m_Values, memory.m_CurrentStatePreviousTime, duration,
                                    output.m_CurrentState.m_Time, output.m_CurrentState.m_PreviousTime};
        for (int pass = 0; pass < passes && !started; ++pass)
        {
            if (limited != -1 && pass > limited)
                break;
            const PassList which = ListOfPass(inProgress, pass);
            if (which == PassList::kNone)
                continue;
            // -1 stands for the any-state list, the same code that SearchTransitions stores as the
            // source index.
            const int32_t stateIndex = which == PassList::kAny       ? -1
                                       : which == PassList::kCurrent ? memory.m_CurrentStateIndex
                                                                     : memory.m_NextStateIndex;
            const BlobArray<OffsetPtr<TransitionConstant>>& list =
                stateIndex == -1 ? machine.m_AnyStateTransitionConstantArray
                                 : StateAt(machine, stateIndex).m_TransitionConstantArray;
            uint32_t count = list.size();
            // Within its own list the running transition at index 2 can be interrupted only by
            // entries 0 and 1. The max keeps an index of -1 from turning into a huge unsigned
            // count.
            if (pass == limited && sourceIsCurrent)
                count = std::min(count, uint32_t(std::max(transitionIndex, 0)));
            started = SearchTransitions(list, count, times, result, values, machine, input, output, memory, workspace,
                                        stateIndex);
            output.m_Interrupted = started && wasInTransition;
            if (IsEvaluationAborted(input))
                return;
        }
    }
    if (!memory.m_InTransition)
        return;

    // Transition progress.
    const float normalizedDelta = started ? 0.0f : input.m_DeltaTime / (duration != 0.0f ? duration : 1.0f);
    // A transition without duration completes at once. On the step that starts one, only the
    // overshoot past the exit time counts: 0.05 over a duration of 0.25 gives 0.2. Later, a delta
    // that is 0.1 of the current state's duration adds 0.4.
    const float step = memory.m_TransitionDuration == 0.0f
                           ? 1.0f
                           : (normalizedDelta + result.m_ExitOffset) / memory.m_TransitionDuration;
    memory.m_TransitionTime += step;
    // The stored progress may run past 1; only the weight is clamped.
    output.m_TransitionWeight = std::min(std::max(memory.m_TransitionTime, 0.0f), 1.0f);

    EvaluateState(values, StateAt(machine, memory.m_NextStateIndex), input, memory, output.m_NextState, storage, false,
                  clipSet, memory.m_InDynamicTransition && gotoStarted);
    // A motion set only the current state plays fades out, and one only the next state plays fades
    // in. If both play it the 1 set above stays, and if neither does the 0 stays.
    for (uint32_t m = 0; m < sets; ++m)
    {
        const bool current = HasLeaves(output.m_CurrentState, m);
        const bool next = HasLeaves(output.m_NextState, m);
        if (current && !next)
            autoWeights[m] = 1.0f - output.m_TransitionWeight;
        else if (next && !current)
            autoWeights[m] = output.m_TransitionWeight;
    }

    // The transition is complete. The exit fields must be saved before the current ones are
    // overwritten by the next state's.
    if (memory.m_TransitionTime >= 1.0f)
    {
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        // The output still describes the state being left for this step, with full weight on the
        // next one; only the memory moves on. From the next step on the new state is evaluated as
        // the current one.
        output.m_CurrentState.m_MessageFlags = kFlagsExit;
        memory.m_InTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionOffset = 0.0f;
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_InInterruptedTransition = false;
        memory.m_InDynamicTransition = false;
        // The next state's time and duration move over with its index, so it plays on without a
        // jump.
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        output.m_TransitionWeight = 1.0f;
    }
}

// Evaluates the machines in index order on the same values. Each gets the motion set weights and
// the goto request of the layers that play it.
void EvaluateStateMachines(animation::AvatarInput& input, animation::AvatarMemory& memory,
                           animation::AvatarWorkspace& workspace, const ControllerConstant* controller,
                           const ControllerClipSet& clipSet)
{
    if (controller == nullptr)
        return;
    animation::ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    animation::ControllerWorkspace& controllerWorkspace = *workspace.m_ControllerWorkspace;
    ValueArray& values = *controllerMemory.m_Values;
    workspace.m_FeetIKRequested = false;
    // Triggers share the bool slots, so there is one flag for every bool, and flags left from an
    // earlier step must be cleared first.
    const uint32_t triggers = values.m_BoolValues.size();
    std::fill_n(controllerWorkspace.m_TriggerFlags, triggers, uint8_t(0));

    const uint32_t machines = controller->m_StateMachineArray.size();
    const uint32_t layers = controller->m_LayerArray.size();
    for (uint32_t s = 0; s < machines; ++s)
    {
        // A machine that no layer plays as its primary layer hears no requests: its record is
        // fresh each frame (its own transition starts still pass through it).
        animation::GotoStateInfo scratch;
        animation::GotoStateInfo* request = &scratch;
        float* motionSetWeights = controllerWorkspace.m_MotionSetWeights;
        const uint32_t sets = controller->m_StateMachineArray[s]->m_MotionSetCount;
        // One buffer serves all machines and is refilled for each, so its contents hold only until
        // the next machine's turn.
        std::fill_n(motionSetWeights, sets, 0.0f);
        for (uint32_t l = 0; l < layers; ++l)
        {
            const LayerConstant& layer = *controller->m_LayerArray[l];
            const uint32_t m = layer.m_StateMachineMotionSetIndex;
            // Skips layers of other machines and motion set indices that this machine's weight
            // range does not cover.
            if (layer.m_StateMachineIndex != s || m >= sets)
                continue;
            // Motion set 0 belongs to the primary layer: it has full weight and its layer's
            // request drives the machine. If several layers qualify, the last one's request is
            // used.
            if (m == 0)
            {
                if (input.m_GotoStateInfo != nullptr)
                    request = &input.m_GotoStateInfo[l];
                motionSetWeights[0] = 1.0f;
            }
            else
                motionSetWeights[m] =
                    layer.m_SyncedLayerAffectsTiming ? controllerMemory.m_LayerWeights.Get()[l] : 0.0f;
        }
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_Values = &values;
        machineInput.m_MotionSetWeights = motionSetWeights;
        machineInput.m_GotoStateInfo = request;
        machineInput.m_FirstEval = controllerMemory.m_FirstEval;
        machineInput.m_Sender = input.m_BehaviourSender;
        StateMachineWorkspace& machineWorkspace = *controllerWorkspace.m_StateMachineWorkspace[s];
        machineWorkspace.m_ValuesConstant = controller->m_Values.Get();
        machineWorkspace.m_TriggerFlags = controllerWorkspace.m_TriggerFlags;
        StateMachineOutput& output = *controllerWorkspace.m_StateMachineOutput[s];
        EvaluateStateMachine(*controller->m_StateMachineArray[s], machineInput, output,
                             *controllerMemory.m_StateMachineMemory.Get()[s], machineWorkspace, clipSet);
        // The remaining machines are not evaluated, and the trigger values flagged so far are not
        // cleared.
        if (IsEvaluationAborted(machineInput))
            return;
        // One state with foot IK in any of the machines is enough to request it.
        workspace.m_FeetIKRequested =
            workspace.m_FeetIKRequested || output.m_CurrentState.m_IKOnFeet || output.m_NextState.m_IKOnFeet;
    }
    // Done after the last machine, so one trigger can start transitions in several machines in the
    // same step. Only used triggers are cleared; the others wait for a later step.
    for (uint32_t i = 0; i < triggers; ++i)
        if (controllerWorkspace.m_TriggerFlags[i] != 0)
            values.m_BoolValues[i] = false;
}
} // namespace mecanim
