#pragma once
// Conversions between the engine's math types and the kit's, for the colliders.

#include "Platform/PhysicsKit/PxKitTypes.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

namespace ColliderKitMath
{
inline PxVec3 ToPxVec3(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}

inline Vector3f ToVector3(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline PxTransform ToPxTransform(const Vector3f& position, const Quaternionf& rotation)
{
    return PxTransform(ToPxVec3(position), PxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
}

// The rigid part of a translation-rotation matrix.
inline PxTransform ToPxTransform(const Matrix4x4f& matrix)
{
    Quaternionf rotation;
    Matrix4x4ToQuaternion(matrix, rotation);
    return ToPxTransform(matrix.GetPosition(), rotation);
}
} // namespace ColliderKitMath
