#pragma once
// Merging of equal vertex positions before a collision mesh is cooked.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

// Merges positions that compare equal (0.0 and -0.0 do; NaN never does), keeping the first
// occurrence: the kept vertices are compacted in place in first-occurrence order, every index is
// rewritten and remap[i] is the new index of vertex i. False when nothing merged (vertices and
// indices as they were, remap 0..n-1), also when the working table cannot be allocated.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
