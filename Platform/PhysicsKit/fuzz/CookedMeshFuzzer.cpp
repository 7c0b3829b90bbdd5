// libFuzzer entry: the kit's cooked-mesh reader (triangle meshes and hulls) over hostile bytes.

#include "Platform/PhysicsKit/fuzz/CookedMeshFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzCookedMeshOneInput(data, size);
}
