// libFuzzer entry: the software decoders over hostile block data, sizes and short sources.

#include "Runtime/GraphicsResources/Images/fuzz/TextureDecoderFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzTextureDecoderOneInput(data, size);
}
