// libFuzzer entry: the mixer constant's reader and the runtime built from what it accepts.

#include "Runtime/Audio/fuzz/MixerFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMixerConstantOneInput(data, size);
}
