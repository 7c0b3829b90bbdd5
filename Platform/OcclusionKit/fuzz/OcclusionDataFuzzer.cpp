// libFuzzer entry: the occlusion kit's blob loader and queries over hostile bytes.

#include "Platform/OcclusionKit/fuzz/OcclusionDataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzOcclusionDataOneInput(data, size);
}
