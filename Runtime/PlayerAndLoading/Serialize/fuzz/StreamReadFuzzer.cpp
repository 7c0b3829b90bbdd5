// libFuzzer entry: the native and byte-swapped stream readers over random object bytes.

#include "Runtime/PlayerAndLoading/Serialize/fuzz/SerializeFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializeFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzStreamReadOneInput(data, size);
}
