// libFuzzer entry: the remote "ads" data set over hostile bytes.

#include "Libraries/Plugins/iOS/fuzz/AdsDataFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzAdsDataOneInput(data, size);
}
