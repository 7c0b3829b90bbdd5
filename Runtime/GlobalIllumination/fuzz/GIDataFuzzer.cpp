// libFuzzer entry: the GI file readers over hostile bytes.

#include "Runtime/GlobalIllumination/fuzz/GIDataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzGIDataOneInput(data, size);
}
