// libFuzzer entry: the shader-language scanner and parser over hostile shader text.

#include "Runtime/ShadersAndMaterials/fuzz/ShaderParserFuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzParseShaderOneInput(data, size);
}
