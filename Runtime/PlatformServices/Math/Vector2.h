/*
 * Holds two floats and gives them component-wise arithmetic, with free functions that return new
 * values and leave their arguments alone. The length functions build on SqrMagnitude, and neither
 * divisors nor indices are checked.
 */
#pragma once
// Two-component float vector.

#include "Runtime/PlatformServices/Math/FloatConversion.h"

struct Vector2f
{
    float x, y;

    Vector2f() = default; // left uninitialised, like a float
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i must be 0 or 1, counted from x.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY) { x = inX; y = inY; }

    Vector2f& operator+=(const Vector2f& o) { x += o.x; y += o.y; return *this; }
    Vector2f& operator-=(const Vector2f& o) { x -= o.x; y -= o.y; return *this; }
    Vector2f& operator*=(float s) { x *= s; y *= s; return *this; }
    Vector2f& operator/=(float s) { x /= s; y /= s; return *this; }
    Vector2f operator-() const { return Vector2f(-x, -y); }

    // Exact comparison: 0 equals -0, and a vector holding a NaN is not equal even to itself.
    bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2f& o) const { return !(*this == o); }

    // Only declared here, as the class is still incomplete at this point; the definitions below
    // make them constexpr.
    static const Vector2f zero;
    static const Vector2f one;
};

inline constexpr Vector2f Vector2f::zero{0.0f, 0.0f};
inline constexpr Vector2f Vector2f::one{1.0f, 1.0f};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x + b.x, a.y + b.y); }
inline Vector2f operator-(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x - b.x, a.y - b.y); }
inline Vector2f operator*(const Vector2f& a, float s) { return Vector2f(a.x * s, a.y * s); }
inline Vector2f operator*(float s, const Vector2f& a) { return Vector2f(a.x * s, a.y * s); }
inline Vector2f operator/(const Vector2f& a, float s) { return Vector2f(a.x / s, a.y / s); }

inline Vector2f Scale(const Vector2f& a, const Vector2f& b) { return Vector2f(a.x * b.x, a.y * b.y); }
inline float Dot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
inline float SqrMagnitude(const Vector2f& v) { return v.x * v.x + v.y * v.y; }
inline float Magnitude(const Vector2f& v) { return Sqrt(SqrMagnitude(v)); }
// A zero vector gives 0 / 0, so both components become NaN; callers must rule it out.
inline Vector2f Normalize(const Vector2f& v) { return v / Magnitude(v); }
inline Vector2f Min(const Vector2f& a, const Vector2f& b) { return Vector2f(FloatMin(a.x, b.x), FloatMin(a.y, b.y)); }
inline Vector2f Max(const Vector2f& a, const Vector2f& b) { return Vector2f(FloatMax(a.x, b.x), FloatMax(a.y, b.y)); }
inline Vector2f Abs(const Vector2f& v) { return Vector2f(Abs(v.x), Abs(v.y)); }
// t is not clamped: 2 lands as far beyond to as from lies before it.
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t) { return from + (to - from) * t; }
// Bounds the distance, not each component: (0.000008, 0.000008) against zero has the squared
// length 1.28e-10, above the limit of 1e-10, and fails.
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float epsilon = 0.00001f)
{
    return SqrMagnitude(b - a) <= epsilon * epsilon;
}
inline bool IsFinite(const Vector2f& v) { return IsFinite(v.x) && IsFinite(v.y); }
