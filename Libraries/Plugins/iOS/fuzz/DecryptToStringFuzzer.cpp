// libFuzzer entry: the decryption of stored texts over hostile bytes.

#include "Libraries/Plugins/iOS/fuzz/DecryptToStringFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzDecryptToStringOneInput(data, size);
}
