// libFuzzer entry: tile blobs through both byte-order conversions, addTile, queries and removeTile.

#include "Runtime/NavigationMesh/Core/fuzz/NavMeshTileFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzNavMeshTileOneInput(data, size);
}
