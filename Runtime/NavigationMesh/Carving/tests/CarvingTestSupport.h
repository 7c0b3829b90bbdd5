#pragma once
// Carving test support: shapes, reading a carved blob back, and its polygon area in x, z.

#include "Runtime/NavigationMesh/Carving/CarveShape.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"

#include <vector>

// An axis-aligned box, or one turned by yawDegrees about y then leanDegrees about z.
CarveShape CarveBox(const Vector3f& center, const Vector3f& extents, float yawDegrees = 0.0f,
                    float leanDegrees = 0.0f);
// An upright capsule.
CarveShape CarveCapsule(const Vector3f& center, float radius, float halfHeight);

struct CarvedTile
{
    NavTileHeader header;
    std::vector<float> verts;
    std::vector<NavPoly> polys;
    std::vector<NavDetailMesh> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<NavDetailTri> detailTris;
};
CarvedTile ReadCarvedTile(const unsigned char* data);
double PolygonArea(const CarvedTile& tile, int polygon);
double TileArea(const CarvedTile& tile);
// The smallest corner test over every polygon (positive when all are convex).
float SmallestCorner(const CarvedTile& tile);
