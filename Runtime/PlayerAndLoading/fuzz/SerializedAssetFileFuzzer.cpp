// libFuzzer entry: the serialized-file reader over whole hostile files (header, tables, trees,
// objects).

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/fuzz/SerializedAssetFileFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeSerializedAssetFileFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSerializedAssetFileOneInput(data, size);
}
