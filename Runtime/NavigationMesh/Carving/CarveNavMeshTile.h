#pragma once
// Carves one baked tile: each obstacle's shape widened by the agent radius, reaching down by the
// agent height and limited to the surface it touches, is cut out of the tile's polygons, and the
// result is written as a new tile blob (no BV tree) from the navigation allocator, owned by the
// caller. Pure: reads only its arguments, so tiles are carved in parallel. Logs nothing.

#include "Runtime/NavigationMesh/Carving/CarveShape.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Plane.h"

// Shapes in cutting order. data and size: null and 0 unless a carved tile was built.
CarveTileStatus CarveNavMeshTile(unsigned char** data, int* size, const unsigned char* tileData, int tileSize,
                                 int shapeCount, const CarveShape* shapes, float walkableHeight,
                                 float walkableRadius, float cellTileSize);

// The planes of one obstacle's carved region (points in tile coordinates); false when its outline
// collapses below 3 corners.
bool BuildObstacleHullPlanes(dynamic_array<Plane>& planes, const CarveShape& shape, const Vector3f& tileCenter,
                             const Vector3f* points, int pointCount, float walkableHeight, float walkableRadius);
