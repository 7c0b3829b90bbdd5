// libFuzzer entry: the state document restore over hostile documents.

#include "Libraries/Plugins/iOS/fuzz/StateDocumentFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PrepareStateDocumentFuzzing();
    return FuzzResetAllItemsBalancesOneInput(data, size);
}
