#pragma once
// The state machines of a controller: states, their transitions and conditions, the any-state
// transitions and the entry and exit nodes. Plain records in the controller constant's region; the
// creation defaults are those of a record the reader has not filled yet.

#include "Runtime/AnimatorStateMachines/Core/BlendTreeConstant.h"

#include <cstdint>

namespace mecanim
{
// m_ConditionMode codes; any other mode never holds.
enum ConditionMode : uint32_t
{
    kConditionModeIf = 1,
    kConditionModeIfNot = 2,
    kConditionModeGreater = 3,
    kConditionModeLess = 4,
    kConditionModeEquals = 6,
    kConditionModeNotEqual = 7,
};

// m_InterruptionSource values.
enum TransitionInterruptionSource : int32_t
{
    kInterruptionNone = 0,
    kInterruptionFromSource = 1,
    kInterruptionFromDestination = 2,
    kInterruptionSourceThenDestination = 3,
    kInterruptionDestinationThenSource = 4,
};

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionModeIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;
    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TransitionConstant
{
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    int32_t m_InterruptionSource = kInterruptionNone;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Entry q of m_IDArray stands for clip m_IndexOffset + q of the controller's clip list.
struct LeafInfoConstant
{
    BlobArray<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;
    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct StateConstant
{
    BlobArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // One entry per motion set in each of the next two arrays, which share this count.
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray; // -1: no motion in that set
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    BlobArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;
    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// An entry or exit node of a state machine or of one nested in it.
struct SelectorStateConstant
{
    BlobArray<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;
    static const char* GetTypeString() { return "SelectorStateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct StateMachineConstant
{
    BlobArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    BlobArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    BlobArray<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A transition's destination: a state index below 30000, a selector node from 30000 on, -1 none.
constexpr uint32_t kSelectorStateEncoder = 30000;
constexpr uint32_t kDestinationNone = 0xFFFFFFFFu;

enum class DestinationKind
{
    kNone,
    kState,
    kSelector,
};

struct Destination
{
    DestinationKind kind;
    uint32_t index; // into the state or the selector array; 0 for none
};

Destination DecodeDestination(uint32_t destination);
uint32_t EncodeSelectorDestination(uint32_t selectorIndex);

// The first state whose full path, path or name ID is id; -1 when none is.
int32_t FindStateIndex(const BlobArray<OffsetPtr<StateConstant>>& states, uint32_t id);
} // namespace mecanim
