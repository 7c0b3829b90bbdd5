#pragma once
// Blend trees turned into weighted leaf lists: inner nodes split their weight among their
// children by one or two float parameters (1D, three kinds of 2D) or by one parameter per child
// (direct); clip nodes with weight become leaves. A state's trees per motion set fill its leaf
// lists and give its raw length. Nothing allocates: every array comes from the bound workspaces.

#include "Runtime/AnimatorStateMachines/Core/ControllerBindingSet.h"
#include "Runtime/AnimatorStateMachines/Core/StateMachineWorkspace.h"

#include <cstdint>

namespace mecanim
{
struct StateMachineInput;

// Fills output from the tree; indexOffset places the tree's clip nodes in the clip set.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const ControllerClipSet& clipSet, uint32_t indexOffset);
// The state's leaves per motion set into info; returns its raw length in seconds.
float GatherStateMotions(const StateConstant& state, StateBlendInfo& info, BlendTreeStorage& storage,
                         const ValueArrayConstant* valuesConstant, const StateMachineInput& input, float weight,
                         const ControllerClipSet& clipSet);

// Child weights of one node's kind at (x, y); nothing is written for other kinds.
void ComputeBlendNodeWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* childWeights,
                             float x, float y);
void Compute1DWeights(const Blend1dDataConstant& data, float* childWeights, float x);
// A child whose threshold equals the neighbour it is measured against gets 0.
float Compute1DChildWeight(const float* thresholds, uint32_t count, uint32_t child, float x);
void ComputeTriangle2DWeights(const Blend2dDataConstant& data, float* childWeights, float x, float y);
void ComputePolarGradient2DWeights(const Blend2dDataConstant& data, float* childWeights, int32_t* childInts,
                                   float* childVectors, float x, float y);
float PolarGradientPairWeight(const Blend2dDataConstant& data, const float* childVectors, uint32_t i, uint32_t j,
                              float x, float y);
// Weights that all come out 0 give each child 1 / n.
void ComputeCartesianGradient2DWeights(const Blend2dDataConstant& data, float* childWeights, int32_t* childInts,
                                       float* childVectors, float x, float y);
} // namespace mecanim
