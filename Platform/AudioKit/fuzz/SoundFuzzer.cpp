// libFuzzer entry: the kit's sound opening (WAV, Ogg Vorbis, raw PCM) over hostile bytes.

#include "Platform/AudioKit/fuzz/SoundFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSoundOneInput(data, size);
}
