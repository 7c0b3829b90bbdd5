#pragma once
// A plane n . p + d = 0. A point is in front of (inside) the plane when n . p + d >= 0 and behind
// (outside) when it is < 0; culling planes point inwards.

#include "Runtime/PlatformServices/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float d;

    Plane() = default; // left uninitialised, like a float
    constexpr Plane(const Vector3f& inNormal, float inD) : normal(inNormal), d(inD) {}
    constexpr Plane(float a, float b, float c, float inD) : normal(a, b, c), d(inD) {}

    const Vector3f& GetNormal() const { return normal; }
    // n . p + d: positive in front, negative behind.
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + d; }
    // The plane through point with the given normal.
    void SetNormalAndPosition(const Vector3f& inNormal, const Vector3f& point)
    {
        normal = inNormal;
        d = -Dot(inNormal, point);
    }
    // Scales n and d so that n has unit length.
    void NormalizeUnsafe()
    {
        const float invLength = 1.0f / Magnitude(normal);
        normal *= invLength;
        d *= invLength;
    }
};
static_assert(sizeof(Plane) == 16, "planes are packed as four floats");

// A sphere, four consecutive floats.
struct Sphere
{
    Vector3f center;
    float radius;
};
static_assert(sizeof(Sphere) == 16, "spheres are packed as four floats");

// A ray, six floats; the direction need not be unit length.
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Vector3f GetPoint(float t) const { return origin + direction * t; }
};
static_assert(sizeof(Ray) == 24, "rays are packed as six floats");
