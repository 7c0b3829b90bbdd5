#pragma once
// Geometry on obstacle shapes, shared by carving and the crowd: planar hulls, their simplification
// and offset (2D points stand for world x, z), world extents of boxes and capsules, and their
// sections through a horizontal slab with the penetration of an agent's circle. Outlines are
// convex and clockwise: for consecutive corners a, b and an inside point p,
// (b.x - a.x)(p.y - a.y) - (b.y - a.y)(p.x - a.x) < 0. Pure functions.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

// Monotone chain; collinear and repeated points are dropped (so 1 point gives none).
void ConvexHull2D(dynamic_array<Vector2f>& outline, const dynamic_array<Vector2f>& points);
// One pass removing corners closer than tolerance to the segment of their neighbours.
void SimplifyPolygon2D(float tolerance, dynamic_array<Vector2f>& outline);
// Mitred outward offset; a turn sharper than 90 degrees gives two corners.
void OffsetPolygon2D(dynamic_array<Vector2f>& result, const dynamic_array<Vector2f>& outline, float distance);

// Half extents on the world axes of a box of half extents along three unit axes.
Vector3f GetBoxWorldExtents(const Vector3f& halfExtents, const Vector3f* axes);
Vector3f GetCapsuleWorldExtents(const Vector3f& extents, const Vector3f& up);
// r = max(x, z), straight half length max(y - r, 0).
void GetCapsuleRadiusAndHalfLength(const Vector3f& extents, float& radius, float& halfLength);

// The (x, z) of corners strictly inside the slab and of edge crossings of its planes; nothing
// unless there are exactly 8 corners (corner i: bit k of i picks + along axis k).
void BoxSlabSection(dynamic_array<Vector2f>& points, const Vector3f* corners, int cornerCount, float y0, float y1);
// The section's outline edges pushed out by offset: segment i (4 floats) and its start point i
// run from corner i to corner i + 1. The corner count, 0 below 3 corners; at most capacity written.
int BoxOutlineSegments(float* segments, Vector2f* startPoints, int capacity, const Vector3f* corners,
                       int cornerCount, float y0, float y1, float offset);
// 1 with the depth to push a circle out of a clockwise outline, else 0 and depth 0.
int ConvexOutlinePenetration(const dynamic_array<Vector2f>& outline, const Vector2f& point, float radius,
                             float& depth);
int BoxPenetration(const Vector3f* corners, int cornerCount, const Vector2f& point, float radius, float y0, float y1,
                   float& depth);
// 0 nothing in the slab, 1 a circle at p0, 2 a segment p0-p1; both with the radius.
int CapsuleSlabSection(const Vector3f& center, const Vector3f& extents, const Vector3f& up, float y0, float y1,
                       Vector2f& p0, Vector2f& p1, float& radius);
// Touching counts, with depth 0.
int CapsulePenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& up, const Vector2f& point,
                       float radius, float y0, float y1, float& depth);
