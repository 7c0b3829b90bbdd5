#pragma once
// The conversions the character and the configurable joint share: both drive the kit's D6 joint,
// its twist pair and its swing cone, from an axis and a second axis.

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Physics3DGlue/Joint.h"
#include "Runtime/Physics3DGlue/JointRecords.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <algorithm>

// -177 and 177 degrees: the twist pair stays inside the kit's range.
constexpr float kD6TwistLowest = -3.0892329f;
constexpr float kD6TwistHighest = 3.0892329f;

// A swing cone angle, kept where the kit's cone stays well-formed.
inline float D6SwingAngle(float degrees)
{
    return JointRadians(std::clamp(degrees, 3.0f, 177.0f));
}

// Twist limits lie within a half turn either way, the low one not above the high one.
inline void OrderD6TwistLimits(SoftJointLimit& low, SoftJointLimit& high)
{
    low.limit = std::clamp(low.limit, -180.0f, 180.0f);
    high.limit = std::clamp(high.limit, -180.0f, 180.0f);
    if (high.limit < low.limit)
        std::swap(low.limit, high.limit);
}

// The cone's contact distance: the limit's own, or a share of the narrower angle; never below 0.2.
inline float D6SwingContactDistance(const SoftJointLimit& limit, const PxJointLimitCone& cone)
{
    const float contact = limit.contactDistance > 0.0f
                              ? JointRadians(limit.contactDistance)
                              : std::min(0.1f, 0.49f * std::min(cone.yAngle, cone.zAngle));
    return std::max(contact, 0.2f);
}

// The joint's axis (x where it has none) and its second axis made orthonormal to it, in the joint's
// own space.
inline void D6OrthoNormalAxes(const Vector3f& jointAxis, const Vector3f& secondAxis, Vector3f& axis,
                              Vector3f& normal)
{
    axis = jointAxis;
    if (SqrMagnitude(axis) < 1e-5f)
        axis = Vector3f(1.0f, 0.0f, 0.0f);
    normal = secondAxis;
    OrthoNormalize(axis, normal);
}
