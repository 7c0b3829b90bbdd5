// libFuzzer entry: LoadImage over hostile PNG and JPEG bytes.

#include "Runtime/GraphicsResources/fuzz/ImageFileFuzzEntries.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeImageFileFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzLoadImageOneInput(data, size);
}
