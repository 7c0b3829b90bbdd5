// libFuzzer entry: the virtual-currency server's answer over hostile bytes.

#include "Libraries/Plugins/iOS/fuzz/AdsDataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzDeltaOfCoinsOneInput(data, size);
}
