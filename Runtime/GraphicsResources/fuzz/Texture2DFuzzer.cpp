// libFuzzer entry: one Texture2D's object bytes over hostile sizes, formats and image data.

#include "Runtime/GraphicsResources/fuzz/Texture2DFuzzEntries.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeTexture2DFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzTexture2DOneInput(data, size);
}
