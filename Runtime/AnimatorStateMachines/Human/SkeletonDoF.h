#pragma once
// A bone's local rotation read and written as three degrees of freedom through its axes, and the
// polynomial arctangent, arcsine and sine/cosine they use.

#include "Runtime/AnimationData/Mecanim/AvatarConstant.h"

#include <emmintrin.h>

namespace mecanim
{
// The angle of the vector (b, a) in [-pi, pi], lane-wise.
__m128 FastAtan2(__m128 a, __m128 b);
// Arcsine of s in [-1, 1], lane-wise.
__m128 FastAsin(__m128 s);
// Sine and cosine of half of each angle, the angle first wrapped into [-pi, pi).
void FastSinCos(__m128 angle, __m128& sinHalf, __m128& cosHalf);

float FastAtan2(float a, float b);
float FastAsin(float s);

// The three DoF values (w 0) of node's local rotation in pose.
float4 SkeletonGetDoF(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// Writes node's rotation from dof (x, y, z; w ignored); translation and scale stay.
void SkeletonSetDoF(const Skeleton& skeleton, SkeletonPose& pose, const float4* dof, int32_t node);
} // namespace mecanim
