/*
 * Intersects rays and segments with boxes, planes and triangles, and measures triangle area. Each
 * test solves for the parameter t along the ray or segment and gives up at the first condition
 * that rules out a hit. The shorter overloads run the full test and drop the values the caller did
 * not ask for.
 */
#include "Runtime/PlatformServices/Math/Intersection.h"

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Plane.h"

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear, float& outFar)
{
    const Vector3f p = box.m_Center - ray.origin;
    float tNear = -Vector3f::infinityVec.x;
    float tFar = Vector3f::infinityVec.x;
    for (int i = 0; i < 3; ++i)
    {
        const float inv = 1.0f / ray.direction[i];
        const float e = box.m_Extent[i];
        // The distances to the two planes of this slab. With direction 2, a box centre 10 away and
        // extent 2 they are 4 and 6; a negative direction swaps their order, which the branches
        // below sort out.
        const float t1 = inv * (p[i] - e);
        const float t2 = inv * (p[i] + e);
        // Written so that a NaN from 0 * infinity updates nothing.
        if (t2 < t1)
        {
            if (t1 < tFar)
                tFar = t1;
            if (t2 > tNear)
                tNear = t2;
        }
        else
        {
            if (t2 < tFar)
                tFar = t2;
            if (t1 > tNear)
                tNear = t1;
        }
        // The running interval is empty, or the box lies wholly behind the origin.
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    outNear = tNear;
    outFar = tFar;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear)
{
    float tFar;
    return IntersectRayAABB(ray, box, outNear, tFar);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float denom = Dot(ray.direction, plane.normal);
    if (Abs(denom) <= 0.000001f)
        return false;
    outT = (-Dot(ray.origin, plane.normal) - plane.d) / denom;
    return outT > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f v = b - a;
    const float denom = Dot(v, plane.normal);
    if (Abs(denom) <= 0.000001f)
        return false;
    // Solves Dot(a + v * t, normal) + d = 0. From y = 1 to y = 5 against normal (0, 1, 0) and d =
    // -3, t is (-1 + 3) / 4 = 0.5.
    const float t = (-Dot(a, plane.normal) - plane.d) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = a + v * t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f q = Cross(ray.direction, e2);
    // Near zero when the ray runs parallel to the triangle or the triangle has no area. Its sign
    // tells the facing, and Abs lets both through.
    const float det = Dot(e1, q);
    if (Abs(det) < 0.000001f)
        return false;
    const float inv = 1.0f / det;
    const Vector3f s = ray.origin - a;
    const float u = Dot(s, q) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const Vector3f r = Cross(s, e1);
    const float v = Dot(ray.direction, r) * inv;
    // u and v weight e1 and e2 from corner a, so u + v above 1 lies beyond the edge from b to c.
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = Dot(e2, r) * inv;
    if (t < 0.0f)
        return false;
    outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}
