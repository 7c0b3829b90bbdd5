#pragma once
// OrvexEngine.Vector3: three floats, x, y, z, laid out as the engine's Vector3f.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Mathf.h"

#include <cmath>
#include <cstdint>

namespace OrvexEngine
{
struct Vector3
{
    static constexpr float kEpsilon = 9.99999975e-06f;

    float x, y, z;

    Vector3() = default;
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    static constexpr Vector3 get_zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 get_one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 get_forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 get_back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 get_up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 get_down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 get_left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 get_right() { return {1.0f, 0.0f, 0.0f}; }

    // 0 x, 1 y, 2 z; anything else raises "Invalid Vector3 index!".
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static Vector3 Lerp(Vector3 from, Vector3 to, float t)
    {
        t = Mathf::Clamp01(t);
        return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
    }
    static Vector3 Cross(Vector3 lhs, Vector3 rhs)
    {
        return {lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
    }
    static float Dot(Vector3 lhs, Vector3 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z; }
    static float SqrMagnitude(Vector3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    static float Magnitude(Vector3 a) { return std::sqrt(SqrMagnitude(a)); }
    static float Distance(Vector3 a, Vector3 b)
    {
        return Magnitude({a.x - b.x, a.y - b.y, a.z - b.z});
    }
    // Zero when the length is not above kEpsilon (or NaN).
    static Vector3 Normalize(Vector3 value)
    {
        const float m = Magnitude(value);
        if (m > kEpsilon)
            return {value.x / m, value.y / m, value.z / m};
        return get_zero();
    }
    Vector3 get_normalized() const { return Normalize(*this); }
    static Vector3 Min(Vector3 lhs, Vector3 rhs)
    {
        return {Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z)};
    }
    static Vector3 Max(Vector3 lhs, Vector3 rhs)
    {
        return {Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z)};
    }

    // False unless `other` is a boxed Vector3; then exact float equality of each field.
    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    // "(x, y, z)" with one decimal each.
    Managed::StringObject* ToString() const;
    // Each field with the numeric format first.
    Managed::StringObject* ToString(Managed::StringObject* format) const;

    static void RegisterManagedClass();
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
inline Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
inline Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
// Within the squared-distance bound; a NaN makes both == and != false.
inline bool operator==(Vector3 lhs, Vector3 rhs) { return Vector3::SqrMagnitude(lhs - rhs) < 9.99999944e-11f; }
inline bool operator!=(Vector3 lhs, Vector3 rhs) { return Vector3::SqrMagnitude(lhs - rhs) >= 9.99999944e-11f; }
} // namespace OrvexEngine
