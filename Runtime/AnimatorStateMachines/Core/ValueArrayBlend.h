#pragma once
// Weighted arithmetic on value sets under a mask: positions, scales and floats mix linearly,
// quaternions by a sign-aligned sum that is renormalised, ints are taken whole from one side and
// bools are never mixed. Masked-off slots are left as they are; nothing allocates.

#include "Runtime/AnimatorStateMachines/Core/ValueArray.h"

namespace mecanim
{
// out = the sum of inputs[k] weighted by weights[k]; where the weights sum below 1 and defaults
// is given, the rest of the weight goes to the defaults. Ints take the input of the largest weight
// (the earlier on a tie); with no inputs they stay as they are.
void ValueArrayBlend(const ValueArray* defaults, ValueArray* out, const ValueArray* const* inputs,
                     const float* weights, uint32_t count, const ValueArrayMask* mask);

// Puts one layer onto out with the given weight, over out or, where untouched is on, over the
// defaults; every slot written is switched off in untouched.
void ValueArrayBlendLayer(const ValueArray* defaults, const ValueArray* layer,
                          const ValueArrayMask* layerMask, float weight, bool additive, ValueArray* out,
                          ValueArrayMask* untouched);

// values becomes its offset from reference (quaternions: conj(reference) ⊗ values).
void ValueArraySub(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask);

// Adds weight times the difference of a over b onto out.
void ValueArrayAddDelta(const ValueArray* a, const ValueArray* b, ValueArray* out, float weight,
                        const ValueArrayMask* mask);
} // namespace mecanim
