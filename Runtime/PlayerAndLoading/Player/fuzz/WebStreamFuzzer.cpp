// libFuzzer entry: the downloaded-bundle stream over hostile input (header, directory, entries,
// LZMA data) into the memory file system.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlayerAndLoading/Player/fuzz/WebStreamFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMainThreadAllocators();
    InitializeWebStreamFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzWebStreamOneInput(data, size);
}
