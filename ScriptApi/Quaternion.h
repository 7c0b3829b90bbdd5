#pragma once
// OrvexEngine.Quaternion: x, y, z, w (vector part first), laid out as the engine's Quaternionf.
// The inverse and the Euler conversions are the engine's natives; the rest is computed here.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Quaternion
{
    static constexpr float kEpsilon = 9.99999997e-07f;

    float x, y, z, w;

    Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternion get_identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // The conjugate, not divided by the squared length.
    static Quaternion Inverse(Quaternion rotation);
    // Degrees in [0, 360), as the engine returns them (not wrapped here).
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(Vector3 value);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);

    // False unless `other` is a boxed Quaternion; then exact float equality of each field.
    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();

private:
    static Quaternion INTERNAL_CALL_Inverse(Quaternion& rotation);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Vector3 INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Quaternion INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler);
};

// The Hamilton product: rhs applied first.
inline Quaternion operator*(Quaternion lhs, Quaternion rhs)
{
    return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
            lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
            lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
            lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

// The point rotated (and, for a non-unit quaternion, scaled and skewed).
inline Vector3 operator*(Quaternion rotation, Vector3 point)
{
    const float X = rotation.x * 2.0f, Y = rotation.y * 2.0f, Z = rotation.z * 2.0f;
    const float xx = rotation.x * X, yy = rotation.y * Y, zz = rotation.z * Z;
    const float xy = rotation.x * Y, xz = rotation.x * Z, yz = rotation.y * Z;
    const float wx = rotation.w * X, wy = rotation.w * Y, wz = rotation.w * Z;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

// Unequal unless the rotations' dot product is above 0.999998987 (so q and -q differ); a NaN
// gives false. The type has no ==.
inline bool operator!=(Quaternion lhs, Quaternion rhs)
{
    return Quaternion::Dot(lhs, rhs) <= 0.999998987f;
}
} // namespace OrvexEngine
