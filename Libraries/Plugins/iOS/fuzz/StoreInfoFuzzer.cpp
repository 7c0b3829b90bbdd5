// libFuzzer entry: the catalogue document reader over hostile texts.

#include "Libraries/Plugins/iOS/fuzz/StoreInfoFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzStoreInfoFromJSONStringOneInput(data, size);
}
