#pragma once
// OrvexEngine.Vector4: four floats, x, y, z, w.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Vector4
{
    static constexpr float kEpsilon = 9.99999975e-06f;

    float x, y, z, w;

    Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Vector4 get_zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // 0 to 3 are x, y, z, w; anything else raises "Invalid Vector4 index!".
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
    float get_sqrMagnitude() const { return Dot(*this, *this); }

    // w dropped.
    operator Vector3() const { return {x, y, z}; }

    // False unless `other` is a boxed Vector4; then exact float equality of each field.
    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();
};

inline Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
inline Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
// Within the squared-distance bound; a NaN makes both == and != false.
inline bool operator==(Vector4 lhs, Vector4 rhs) { return Vector4::SqrMagnitude(lhs - rhs) < 9.99999944e-11f; }
inline bool operator!=(Vector4 lhs, Vector4 rhs) { return Vector4::SqrMagnitude(lhs - rhs) >= 9.99999944e-11f; }
} // namespace OrvexEngine
