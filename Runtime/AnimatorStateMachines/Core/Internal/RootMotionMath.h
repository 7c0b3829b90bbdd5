#pragma once
// The transform arithmetic of root motion, shared by the generic and the humanoid clip
// evaluation: products and inverses with the scale carried as 1, the clip times of an input, the
// projection of a body root onto the ground and the loop-compensated delta.

#include "Runtime/AnimationData/Mecanim/SimdMath.h"
#include "Runtime/AnimatorStateMachines/Core/ClipMotion.h"

namespace mecanim
{
namespace animation
{
namespace rootmotion
{
inline xform Mul(const xform& a, const xform& b)
{
    const __m128 aq = math::load(a.q);
    xform out;
    math::store(out.t, _mm_add_ps(math::load(a.t), math::rotate(aq, math::load(b.t))));
    math::store(out.q, math::normalize(math::quatMul(aq, math::load(b.q))));
    return out;
}

inline xform Inverse(const xform& a)
{
    const __m128 cq = math::quatConj(math::load(a.q));
    xform out;
    math::store(out.t, _mm_sub_ps(_mm_setzero_ps(), math::rotate(cq, math::load(a.t))));
    math::store(out.q, cq);
    return out;
}

// inverse(a) x b.
inline xform InvMul(const xform& a, const xform& b)
{
    return Mul(Inverse(a), b);
}

// The x-mirror of a transform: t.x and the rotation's y and z negated.
inline xform Mirror(const xform& x)
{
    xform out = x;
    out.t.x = -x.t.x;
    out.q.y = -x.q.y;
    out.q.z = -x.q.z;
    return out;
}

// The rotation about y of q; a rotation with no such part (q.y = q.w = 0) gives the identity.
inline float4 Yaw(const float4& q)
{
    return math::normalize(float4{0, q.y, 0, q.w});
}

struct ClipTimes
{
    float previous = 0, current = 0;             // clip times P and C
    float previousLoop = 0, currentLoop = 0;     // integral parts of the offset times
    float currentNormalized = 0;                 // C's position in its cycle
};

float ClipTimeOf(const ClipMuscleConstant& clip, const ClipMuscleInput& input, float normalizedTime,
                 float* normalized = nullptr, float* loop = nullptr);
ClipTimes ComputeClipTimes(const ClipMuscleConstant& clip, const ClipMuscleInput& input);
// M(root) with the clip's projection flags, orientation offset and level, reference start.
xform Project(const ClipMuscleConstant& clip, const xform& root, const xform& start);
// The delta from previous to current by the loop rule, with the motion transforms of the clip's
// start and stop.
xform LoopDelta(const ClipMuscleConstant& clip, const ClipMuscleInput& input, const ClipTimes& times,
                const xform& previous, const xform& current, const xform& start, const xform& stop);
// (time - previous) x clip length / |time scale|; 0 for a time scale of 0.
float DeltaTime(const ClipMuscleConstant& clip, const ClipMuscleInput& input);
} // namespace rootmotion
} // namespace animation
} // namespace mecanim
