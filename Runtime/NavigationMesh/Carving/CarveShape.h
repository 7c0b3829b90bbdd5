#pragma once
// The carving shape of one obstacle (copied by value into carve jobs) and what carving one tile
// gives.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

struct CarveShape
{
    int32_t kind; // 0 capsule, 1 box
    Vector3f center;
    // Half sizes along the shape's own axes; a capsule's x and z hold the radius, y half its height.
    Vector3f extents;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    MinMaxAABB bounds; // world box
};

enum CarveTileStatus : int32_t
{
    kCarved = 0,
    kUseBakedTile = 1,
    kNothingDone = 2,
};
