#pragma once
// Box-against-planes tests (scalar, masked and four planes at a time), sphere tests and the
// penetration of a point into a set of culling planes. A box passes a plane when
// n . center + d + (|n.x| e.x + |n.y| e.y + |n.z| e.z) >= 0, so touching from behind passes.

#include <cstdint>

class AABB;
class Matrix4x4f;
struct Plane;
struct Sphere;
struct Vector3f;

// Four planes transposed for the four-at-a-time test: the four n.x, n.y, n.z and d.
struct alignas(16) PlaneBlock4
{
    float nx[4];
    float ny[4];
    float nz[4];
    float d[4];
};
static_assert(sizeof(PlaneBlock4) == 64, "a block is sixteen floats");

// False as soon as the box lies wholly behind one plane (array order); true for count < 1.
bool IntersectAABBPlaneCount(const AABB& box, const Plane* planes, int count);
// The six planes of a camera or shadow frustum.
bool IntersectAABBPlanes(const AABB& box, const Plane planes[6]);
// Tests plane i only where bit i of mask is set; mask 0 gives true.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
// Writes ceil(count / 4) blocks, the lanes past count repeating the last plane. Returns count
// rounded up to a multiple of 4, or 0 for count < 1 (nothing written).
int PrepareSIMDPlanes(const Plane* planes, int count, PlaneBlock4* outBlocks);
// IntersectAABBPlaneCount over prepared blocks; true for paddedCount <= 0. Equals the scalar test
// bit for bit.
bool IntersectAABBPlanesSIMD(const AABB& box, const PlaneBlock4* blocks, int paddedCount);

// SqrDistancePointAABB(sphere center, box) < radius^2.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
// Whether the sphere meets the box carried by m; transformType is ComputeTransformType's answer
// for m (0 no scale, 1 uniform, 2 non-uniform).
bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, int transformType,
                                    const Sphere& sphere);
// -(n . p + d) of the plane the point lies behind by the least; 0 when behind none.
float PointPlanesPenetration(const Vector3f& p, const Plane* planes, int count);
