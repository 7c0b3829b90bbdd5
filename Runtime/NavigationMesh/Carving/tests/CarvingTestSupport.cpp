/*
 * Builds carve shapes for the tests and turns a carved tile blob back into vectors that they can
 * measure. The shape builders fill in axes first, because the world extents and the bounds are
 * derived from them. ReadCarvedTile copies each section out of the blob, and the area and corner
 * helpers then work on that copy in x, z alone, ignoring height. Polygons are expected clockwise
 * seen from above, which makes both area and corner values positive.
 */
#include "Runtime/NavigationMesh/Carving/tests/CarvingTestSupport.h"

#include "Runtime/NavigationMesh/Core/ObstacleOutline.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
Vector3f RotateY(const Vector3f& v, float radians)
{
    // A positive angle turns +x towards -z: 90 degrees takes (1, 0, 0) to (0, 0, -1).
    const float c = std::cos(radians), s = std::sin(radians);
    return Vector3f(c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
}
Vector3f RotateZ(const Vector3f& v, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return Vector3f(c * v.x - s * v.y, s * v.x + c * v.y, v.z);
}
} // namespace

CarveShape CarveBox(const Vector3f& center, const Vector3f& extents, float yawDegrees, float leanDegrees)
{
    const float yaw = yawDegrees * 3.14159265f / 180.0f, lean = leanDegrees * 3.14159265f / 180.0f;
    CarveShape shape;
    shape.kind = 1;
    shape.center = center;
    shape.extents = extents;
    // Yaw is applied before lean, and lean turns about the world z axis, not the box's own. Yaw
    // leaves the y axis alone, so only lean tilts it.
    shape.xAxis = RotateZ(RotateY(Vector3f(1, 0, 0), yaw), lean);
    shape.yAxis = RotateZ(RotateY(Vector3f(0, 1, 0), yaw), lean);
    shape.zAxis = RotateZ(RotateY(Vector3f(0, 0, 1), yaw), lean);
    const Vector3f axes[3] = {shape.xAxis, shape.yAxis, shape.zAxis};
    const Vector3f half = GetBoxWorldExtents(extents, axes);
    shape.bounds = MinMaxAABB(center - half, center + half);
    return shape;
}

CarveShape CarveCapsule(const Vector3f& center, float radius, float halfHeight)
{
    CarveShape shape;
    shape.kind = 0;
    shape.center = center;
    // The radius goes in x and z and the half height in y, the layout handed to
    // GetCapsuleWorldExtents below.
    shape.extents = Vector3f(radius, halfHeight, radius);
    shape.xAxis = Vector3f(1, 0, 0);
    shape.yAxis = Vector3f(0, 1, 0);
    shape.zAxis = Vector3f(0, 0, 1);
    const Vector3f half = GetCapsuleWorldExtents(shape.extents, shape.yAxis);
    shape.bounds = MinMaxAABB(center - half, center + half);
    return shape;
}

CarvedTile ReadCarvedTile(const unsigned char* data)
{
    CarvedTile tile;
    std::memcpy(&tile.header, data, sizeof(tile.header));
    const NavTileHeader& h = tile.header;
    const unsigned char* at = data + sizeof(NavTileHeader);
    // Each call moves the cursor past the section it copied, so the calls below must keep the
    // blob's section order. An empty section skips memcpy, since data() of an empty vector may be
    // null.
    auto take = [&at](auto& out, size_t count) {
        out.resize(count);
        if (count > 0)
            std::memcpy(out.data(), at, count * sizeof(out[0]));
        at += count * sizeof(out[0]);
    };
    take(tile.verts, size_t(h.vertCount) * 3);
    take(tile.polys, size_t(h.polyCount));
    take(tile.detailMeshes, size_t(h.detailMeshCount));
    take(tile.detailVerts, size_t(h.detailVertCount) * 3);
    take(tile.detailTris, size_t(h.detailTriCount));
    return tile;
}

double PolygonArea(const CarvedTile& tile, int polygon)
{
    const NavPoly& poly = tile.polys[size_t(polygon)];
    double area = 0.0;
    for (int k = 0; k < poly.vertCount; ++k)
    {
        const float* a = &tile.verts[3 * poly.verts[k]];
        const float* b = &tile.verts[3 * poly.verts[(k + 1) % poly.vertCount]];
        area += double(a[0]) * b[2] - double(b[0]) * a[2];
    }
    // Clockwise seen from above (x right, z up) gives a negative shoelace sum.
    return -0.5 * area;
}

double TileArea(const CarvedTile& tile)
{
    double area = 0.0;
    for (int i = 0; i < int(tile.polys.size()); ++i)
        area += PolygonArea(tile, i);
    return area;
}

float SmallestCorner(const CarvedTile& tile)
{
    // A tile with no polygons returns this starting value, the largest float.
    float smallest = std::numeric_limits<float>::max();
    for (const NavPoly& poly : tile.polys)
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const float* p = &tile.verts[3 * poly.verts[(k + poly.vertCount - 1) % poly.vertCount]];
            const float* c = &tile.verts[3 * poly.verts[k]];
            const float* n = &tile.verts[3 * poly.verts[(k + 1) % poly.vertCount]];
            // For p (0, 0), c (0, 1), n (1, 1) this is 1 * 1 - 0 * 1 = 1. Collinear points give 0
            // and a reflex corner a negative value.
            const float f = (c[2] - p[2]) * (n[0] - p[0]) - (c[0] - p[0]) * (n[2] - p[2]);
            smallest = f < smallest ? f : smallest;
        }
    return smallest;
}
