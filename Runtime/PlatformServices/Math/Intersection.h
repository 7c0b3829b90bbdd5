#pragma once
// Ray, segment and triangle tests.

class AABB;
struct Plane;
struct Ray;
struct Vector3f;

// Slab test. A ray starting inside the box gives a negative near t. Axis-parallel rays work
// through the infinities of 1 / 0.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear, float& outFar);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outNear);
// False for a ray parallel to the plane (t untouched); else t is stored and the result is t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
// The crossing point of the segment a..b with the plane; false when parallel or outside [0, 1].
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint);
// Both faces are hit; edges count as inside.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
