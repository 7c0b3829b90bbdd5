#pragma once
// The read-only description of one animator controller that every Animator playing it walks:
// layers, state machines, parameter definitions and their defaults. All records and arrays of one
// controller lie in one allocator's region and link by offsets, so the region can be copied whole.
// The creation defaults are those of a record the reader has not filled yet.

#include "Runtime/AnimatorStateMachines/Core/StateMachineConstant.h"
#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"

#include <cstdint>

namespace mecanim
{
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0;
    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Per-transform weights for generic output; one without elements lets every value through.
struct SkeletonMask
{
    BlobArray<SkeletonMaskElement> m_Data;
    static const char* GetTypeString() { return "SkeletonMask"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// m_LayerBlendingMode values; any other counts as override.
enum LayerBlendingMode : int32_t
{
    kLayerBlendingModeOverride = 0,
    kLayerBlendingModeAdditive = 1,
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0; // -1: no state machine, the layer is skipped
    uint32_t m_StateMachineMotionSetIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = kLayerBlendingModeOverride;
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;
    static const char* GetTypeString() { return "LayerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ControllerConstant
{
    BlobArray<OffsetPtr<LayerConstant>> m_LayerArray; // index 0 is the base layer
    BlobArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;
    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace mecanim
