#pragma once
// The clip's special curves read as transforms through its muscle-curve index table: the motion
// (slots 0-6), the body root (7-13) and the four goals (14 + 7g), sampled at a clip time or taken
// from the curves' start and stop values. A slot without a curve keeps the identity's component;
// the rotation is normalised (a zero rotation gives the identity) and the scale is 1.

#include "Runtime/AnimatorStateMachines/Core/ClipMemory.h"

namespace mecanim
{
constexpr int kMotionCurveSlot = 0;
constexpr int kRootCurveSlot = 7;
constexpr int kGoalCurveSlot = 14;
constexpr int kMuscleCurveSlot = 42;
constexpr int kLeftHandCurveSlot = 94;
constexpr int kRightHandCurveSlot = 114;

// Whether any motion curve is present; firstIndex (when given) gets the first one's curve index.
bool HasMotionCurves(const ClipMuscleConstant& clip, int32_t* firstIndex = nullptr);
bool HasRootCurves(const ClipMuscleConstant& clip);

void GetMotionX(xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float time);
void GetRootX(xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, float time);
// goal: 0 left foot, 1 right foot, 2 left hand, 3 right hand.
void GetGoalX(xform& out, const ClipMuscleConstant& clip, ClipMemory& memory, int goal, float time);
void GetMotionStartX(xform& out, const ClipMuscleConstant& clip);
void GetMotionStopX(xform& out, const ClipMuscleConstant& clip);
void GetRootStartX(xform& out, const ClipMuscleConstant& clip);
void GetRootStopX(xform& out, const ClipMuscleConstant& clip);
} // namespace mecanim
