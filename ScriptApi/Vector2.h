#pragma once
// OrvexEngine.Vector2: two floats, x then y.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Vector2
{
    static constexpr float kEpsilon = 9.99999975e-06f;

    float x, y;

    Vector2() = default;
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

    static constexpr Vector2 get_zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 get_one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 get_up() { return {0.0f, 1.0f}; }

    // 0 is x, 1 is y; anything else raises "Invalid Vector2 index!".
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }

    // False unless `other` is a boxed Vector2; then exact float equality (NaN equals NaN).
    bool Equals(Managed::ObjectHeader* other) const;
    int32_t GetHashCode() const;
    Managed::StringObject* ToString() const;

    // Vector3 conversions: z dropped, z 0.
    constexpr Vector2(Vector3 v) : x(v.x), y(v.y) {}
    constexpr operator Vector3() const { return {x, y, 0.0f}; }

    static void RegisterManagedClass();
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
inline Vector2 operator*(Vector2 a, float d) { return {a.x * d, a.y * d}; }
inline Vector2 operator/(Vector2 a, float d) { return {a.x / d, a.y / d}; }
// Within the squared-distance bound; a NaN makes both == and != false.
inline bool operator==(Vector2 lhs, Vector2 rhs) { return Vector2::SqrMagnitude(lhs - rhs) < 9.99999944e-11f; }
inline bool operator!=(Vector2 lhs, Vector2 rhs) { return Vector2::SqrMagnitude(lhs - rhs) >= 9.99999944e-11f; }
} // namespace OrvexEngine
