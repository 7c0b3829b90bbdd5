/*
 * Provides a vector of three floats with its arithmetic, products, lengths and comparisons, all
 * inline. Dot is the base of the length functions, and through them of normalising and approximate
 * comparison, so overflow or NaN in a component reaches all of these. Functions that need a unit
 * or non-zero vector leave that to the caller; NormalizeSafe is the one with a fallback.
 */
#pragma once
// Three-component float vector and the vector operations the engine's geometry uses.

#include "Runtime/PlatformServices/Math/FloatConversion.h"

struct Vector3f
{
    float x, y, z;

    Vector3f() = default; // left uninitialised, like a float
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    // From three consecutive floats.
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // i must be 0, 1 or 2 and is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    void Set(float inX, float inY, float inZ) { x = inX; y = inY; z = inZ; }

    Vector3f& operator+=(const Vector3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3f& operator-=(const Vector3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Divides each component by s instead of multiplying by 1 / s, so each result is rounded only
    // once.
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    // Exact, with no tolerance: 0 equals -0, and a NaN component makes a vector unequal to itself.
    // CompareApproximately is the test with a tolerance.
    bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3f& o) const { return !(*this == o); }

    // The vector epsilon: the length below which a vector counts as zero.
    static constexpr float epsilon = 0.00001f;
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    // Equal to itself under ==, but not under CompareApproximately: infinity minus infinity is
    // NaN, and a comparison with NaN is false.
    static const Vector3f infinityVec;
};

inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::xAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::yAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::zAxis{0.0f, 0.0f, 1.0f};
inline constexpr Vector3f Vector3f::infinityVec{std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity(),
                                                std::numeric_limits<float>::infinity()};

// The shared normalisation epsilon (the vector epsilon as a global float).
inline constexpr float kVectorEpsilon = Vector3f::epsilon;

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& a, float s) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator*(float s, const Vector3f& a) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator/(const Vector3f& a, float s) { return Vector3f(a.x / s, a.y / s, a.z / s); }

// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
// ((a.x*b.x + a.y*b.y) + a.z*b.z)
inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments matters: xAxis with yAxis gives zAxis, and swapping them gives its
// negative. Parallel vectors, or a zero vector, give zero up to rounding, so check the length
// before normalising the result.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Squares leave the float range long before the components do: a component of 1e20 already gives
// infinity, and Normalize then returns zeros for finite input.
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return Sqrt(SqrMagnitude(v)); }
// Without a guard: a zero vector becomes NaN in all three components.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// Normalised v, or defaultVector when |v| is at most the vector epsilon.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& defaultVector = Vector3f::zero)
{
    const float mag = Magnitude(v);
    // Asking for mag > epsilon, and not the reverse, sends a NaN length to the default as well.
    return mag > Vector3f::epsilon ? v / mag : defaultVector;
}
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(FloatMin(a.x, b.x), FloatMin(a.y, b.y), FloatMin(a.z, b.z));
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(FloatMax(a.x, b.x), FloatMax(a.y, b.y), FloatMax(a.z, b.z));
}
inline Vector3f Abs(const Vector3f& v) { return Vector3f(Abs(v.x), Abs(v.y), Abs(v.z)); }
// t is not clamped. At t = 1 rounding can miss to: from 1e8 to 1 the difference rounds to -1e8 and
// the result is 0.
inline Vector3f Lerp(const Vector3f& from, const Vector3f& to, float t) { return from + (to - from) * t; }
// The part of v along the direction of onto (onto need not be unit length).
inline Vector3f Project(const Vector3f& v, const Vector3f& onto) { return onto * (Dot(onto, v) / Dot(onto, onto)); }
// inNormal must have unit length, since its length enters squared. The direction (1, -1, 0) on the
// normal (0, 1, 0) has the dot product -1, so (0, 2, 0) is added and (1, 1, 0) comes back.
inline Vector3f ReflectVector(const Vector3f& inDirection, const Vector3f& inNormal)
{
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}
// Compares signed values, not sizes: (-5, 1, 2) gives 2.
inline float MaxComponent(const Vector3f& v) { return FloatMax(FloatMax(v.x, v.y), v.z); }
inline float MinComponent(const Vector3f& v) { return FloatMin(FloatMin(v.x, v.y), v.z); }
// True when |b - a|^2 <= epsilon^2 (false with NaN).
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = Vector3f::epsilon)
{
    return SqrMagnitude(b - a) <= epsilon * epsilon;
}
// Tests the squared length, which saves the root; a length off by d shows up here as about 2d, so
// epsilon is about twice as strict as it looks.
inline bool IsNormalized(const Vector3f& v, float epsilon = Vector3f::epsilon)
{
    return CompareApproximately(SqrMagnitude(v), 1.0f, epsilon);
}
inline bool IsFinite(const Vector3f& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
