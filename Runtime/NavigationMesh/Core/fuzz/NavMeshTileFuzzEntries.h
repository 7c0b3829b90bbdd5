#pragma once
// The tile blob's fuzz entry, shared by the libFuzzer program and by the GoogleTest that replays
// the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: the blob is in the other byte order and is converted, header
// first; bit 1: the tile is added under a second surfaceId beside a valid neighbour tile), then the
// blob. Both conversions run on the blob; a blob addTile accepts is queried (a box over its bounds,
// the mesh's and the query's nearest polygon) and removed; a result that breaks the mesh's
// promises (a stale reference, a tile count that does not come back) traps.

#include <cstddef>
#include <cstdint>

int FuzzNavMeshTileOneInput(const uint8_t* data, size_t size);
