/*
 * Extends the three-component vector by w and treats all four components alike in arithmetic,
 * lengths and comparisons. No function here divides by w or sets it apart, so code that uses it as
 * a homogeneous coordinate must handle that itself.
 */
#pragma once
// Four-component float vector (homogeneous points, planes, packed channels).

#include "Runtime/PlatformServices/Math/Vector3.h"

struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default; // left uninitialised, like a float
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    // For homogeneous use, w = 1 makes v a point that a matrix's translation moves, and w = 0 a
    // direction that it does not.
    constexpr Vector4f(const Vector3f& v, float inW) : x(v.x), y(v.y), z(v.z), w(inW) {}
    // Reads four consecutive floats; explicit, so that a bare pointer does not turn into a vector
    // unnoticed.
    explicit Vector4f(const float* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i runs from 0 to 3, with w at 3, and is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ, float inW) { x = inX; y = inY; z = inZ; w = inW; }
    // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
    Vector3f GetVector3() const { return Vector3f(x, y, z); }

    Vector4f& operator+=(const Vector4f& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    Vector4f& operator-=(const Vector4f& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    Vector4f& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Vector4f operator-() const { return Vector4f(-x, -y, -z, -w); }

    // Exact and including w, so the same x, y, z with another w is a different vector.
    bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vector4f& o) const { return !(*this == o); }

    static const Vector4f zero;
    static const Vector4f one;
};

inline constexpr Vector4f Vector4f::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4f Vector4f::one{1.0f, 1.0f, 1.0f, 1.0f};

inline Vector4f operator+(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vector4f operator-(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4f operator*(const Vector4f& a, float s) { return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vector4f operator*(float s, const Vector4f& a) { return Vector4f(a.x * s, a.y * s, a.z * s, a.w * s); }
inline Vector4f operator/(const Vector4f& a, float s) { return Vector4f(a.x / s, a.y / s, a.z / s, a.w / s); }

inline Vector4f Scale(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
// (((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w)
inline float Dot(const Vector4f& a, const Vector4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// w counts too: (3, 4, 0, 1) gives 26, not 25. Take GetVector3 first for the length of the spatial
// part.
inline float SqrMagnitude(const Vector4f& v) { return Dot(v, v); }
inline float Magnitude(const Vector4f& v) { return Sqrt(SqrMagnitude(v)); }
inline Vector4f Min(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(FloatMin(a.x, b.x), FloatMin(a.y, b.y), FloatMin(a.z, b.z), FloatMin(a.w, b.w));
}
inline Vector4f Max(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(FloatMax(a.x, b.x), FloatMax(a.y, b.y), FloatMax(a.z, b.z), FloatMax(a.w, b.w));
}
// w is blended like the rest, and t is not clamped.
inline Vector4f Lerp(const Vector4f& from, const Vector4f& to, float t) { return from + (to - from) * t; }
// The distance spans all four components, so a difference in w alone can fail the test; a NaN in
// either vector makes it false.
inline bool CompareApproximately(const Vector4f& a, const Vector4f& b, float epsilon = Vector3f::epsilon)
{
    return SqrMagnitude(b - a) <= epsilon * epsilon;
}
inline bool IsFinite(const Vector4f& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z) && IsFinite(v.w); }
