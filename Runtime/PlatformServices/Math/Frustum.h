#pragma once
// Frustum corners and slices, bounding spheres of slices, convex polygon clipping and the clip-space
// rectangle of a clipped light volume. Frustum corners come in the clip-space order
// 0 (-1,-1,-1), 1 (+1,-1,-1), 2 (+1,+1,-1), 3 (-1,+1,-1), then 4 to 7 the same at z = +1: corners 0
// to 3 are the near quad and corner i + 4 lies behind corner i (MinMaxAABB::GetCorners' order).

#include <cstdint>

class Matrix4x4f;
class MinMaxAABB;
struct Plane;
struct Vector3f;

// Each clip-space corner through clipToWorld with the divide by w; (0, 0, 0) when |w| <= 1e-7.
void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f outCorners[8]);
// The slice between the depth fractions nearFraction and farFraction of the corners' depth range.
void GetFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f outCorners[8]);
// A sphere around a slice: a far or near diagonal sphere when it holds the other end, else the
// sphere through corners 0, 3, 5 and 7.
void FrustumSliceBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius);
// The sphere through four points (double-precision determinants); four coplanar points give
// non-finite values.
void SphereThroughFourPoints(const Vector3f points[4], Vector3f& outCenter, float& outRadius);

// Sutherland-Hodgman clip of a polygon keeping the side in front of the plane. Writes the kept
// polygon (at most twice the vertex count) to outVertices and its size to outCount; every crossing
// point is also appended to extraVertices at inOutExtraCount. False (count 0) when nothing is kept
// or vertexCount < 3.
bool ClipPolygonByPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                        Vector3f* outVertices, uint8_t& inOutExtraCount, Vector3f* extraVertices);

// The apex (translation of lightMatrix) and the four far corners of a spot light's pyramid of
// range r, half size r / divisor at the far end.
void GetSpotLightPyramid(float range, float divisor, const Matrix4x4f& lightMatrix, Vector3f outPoints[5]);

// Clips every face of a convex polyhedron by clipPlane, projects the kept vertices by viewProj
// and grows inOutRect by them; x and y end up clamped to [-1, 1], z is not clamped. At most 64
// faces and 128 clipped vertices are taken.
void ClippedPolyhedronScreenRect(const Vector3f* vertices, const uint8_t* faceVertexCounts, int faceCount,
                                 const Plane& clipPlane, const Matrix4x4f& viewProj, MinMaxAABB& inOutRect);
