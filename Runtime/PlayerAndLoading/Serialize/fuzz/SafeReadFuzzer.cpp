// libFuzzer entry: the converting read over random object bytes in both byte orders, against a
// fixed stored tree with variable-size siblings, string arrays, renamed and converted fields.

#include "Runtime/PlayerAndLoading/Serialize/fuzz/SerializeFuzzEntries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializeFuzzing(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSafeReadOneInput(data, size);
}
