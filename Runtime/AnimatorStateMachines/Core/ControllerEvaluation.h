#pragma once
// The layers of a controller after its state machines ran: each layer samples the clips of its
// current and next states (and a frozen pose of an interrupted transition) into blend sources,
// blends them, and lays the result over the output values, root motion and human poses with its
// weight, mask and override or additive mode. Values no layer writes take their defaults; the
// values that drive parameters are copied back. One clip-info record per sampled clip.

#include "Runtime/AnimatorStateMachines/Core/AnimatorMemories.h"

#include <cstdint>

namespace mecanim
{
struct SkeletonValueIndex;

namespace animation
{
// What the evaluation reads besides the memories, shared by every animator of the controller.
struct EvaluationConstants
{
    const ValueArrayConstant* m_BindingValues = nullptr;
    const ValueArray* m_DefaultValues = nullptr;
    const uint8_t* m_LayerRootMotion = nullptr; // one per layer; null: every layer carries it
    const AvatarConstant* m_Avatar = nullptr;
    const ControllerConstant* m_Controller = nullptr;
    const ControllerClipSet* m_ClipSet = nullptr;
    // This animator's own: per avatar skeleton node, the value slots of its bindings (null: none).
    const SkeletonValueIndex* m_SkeletonValueIndex = nullptr;
    uint32_t m_SkeletonNodeCount = 0;
};

void EvaluateController(const EvaluationConstants& constants, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& workspace, ClipMemorySet& clipMemory);
// The layers, the defaults of values no layer writes and the curve-driven parameters.
void EvaluateLayers(const EvaluationConstants& constants, const AvatarInput& input, AvatarOutput& output,
                    AvatarMemory& memory, AvatarWorkspace& workspace, ClipMemorySet& clipMemory);
// Moves a humanoid's frame motion so the pivot between its feet holds still, by the input's feet
// pivot weight and the motion's pivot weight, and keeps the new pivot for the next frame.
void EvaluateFeetPivot(const AvatarConstant& avatar, const AvatarInput& input, AvatarOutput& output,
                       AvatarMemory& memory, AvatarWorkspace& workspace);
// Returns the layer's source count; inOutput tells that layer 0's result is already in values.
uint32_t EvaluateLayer(const EvaluationConstants& constants, const AvatarInput& input, uint32_t layerIndex,
                       AvatarMemory& memory, AvatarWorkspace& workspace, ValueArray* outputValues,
                       ClipMemorySet& clipMemory, bool& inOutput);
// The state's leaves of the layer's motion set as blend sources from slot n on.
void AddStateSources(const EvaluationConstants& constants, const AvatarInput& input, uint32_t layerIndex,
                     bool additive, const StateBlendInfo& info, uint32_t& n, ControllerMemory& memory,
                     AvatarWorkspace& workspace, ValueArray* outputValues, ClipMemorySet& clipMemory,
                     float stateWeight);
// A clip's sampled curves (sampledCount of them) into values; unanimated slots take base and the
// mask's unanimated value. An object curve whose value is no whole index inside the clip's
// mapping gives instance ID 0.
void ClipOutputToValues(const ValueArray* base, const ControllerClipEntry& entry, const ClipOutput& clipOutput,
                        uint32_t sampledCount, ValueArray& values, ValueArrayMask& mask, bool unanimatedMask);
// A generic avatar's root-motion bone re-expressed in the start, stop and slot values so that the
// chain's root carries the motion's start, stop and current transforms and the bone keeps its
// world transform: the root motion then moves the Animator's transform and not the bone as well.
void RemoveRootMotionFromValues(const EvaluationConstants& constants, const MotionOutput& motion, ValueArray& values,
                                ValueArray* start, ValueArray* stop, AvatarWorkspace& workspace);
void ClipStartStopValues(const ClipMuscleConstant& clip, const ControllerClipEntry& entry, const ValueArrayMask& mask,
                         ValueArray& start, ValueArray& stop);
// m_AvatarX moved by the frame's root motion.
void ApplyRootMotionToAvatarX(const AvatarConstant* avatar, const AvatarOutput& output, AvatarMemory& memory);
} // namespace animation
} // namespace mecanim
