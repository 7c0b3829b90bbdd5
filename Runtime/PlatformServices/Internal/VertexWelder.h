#pragma once
// The weld with its table allocation passed in, so a failed allocation can be exercised.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>

using WeldTableAllocate = void* (*)(size_t size);
using WeldTableFree = void (*)(void* block);

bool WeldVerticesWith(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                      dynamic_array<uint16_t>& remap, WeldTableAllocate allocate, WeldTableFree release);
