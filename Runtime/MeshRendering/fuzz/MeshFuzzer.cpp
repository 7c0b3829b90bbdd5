// libFuzzer entry: one Mesh's object bytes over hostile input (sub-meshes, vertex layouts, the
// compressed record, skins), read and finished as a load finishes it.

#include "Runtime/MeshRendering/fuzz/MeshFuzzEntries.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeMeshFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMeshOneInput(data, size);
}
