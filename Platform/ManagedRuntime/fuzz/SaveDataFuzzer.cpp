// libFuzzer entry: the save-file reader over hostile bytes.

#include "Platform/ManagedRuntime/fuzz/SaveDataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSaveDataOneInput(data, size);
}
