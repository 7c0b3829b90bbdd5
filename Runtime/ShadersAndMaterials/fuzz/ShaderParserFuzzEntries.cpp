#include "Runtime/ShadersAndMaterials/fuzz/ShaderParserFuzzEntries.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/ShadersAndMaterials/ParserShader.h"
#include "Runtime/ShadersAndMaterials/ShaderErrors.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <vector>

int FuzzParseShaderOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int renderer = (data[0] & 1) ? kGfxRendererGLES20 : kGfxRendererGLES30;
    // Exactly the bytes given: a read past them is a fault the sanitizers see.
    const std::vector<char> text(data + 1, data + size);
    ShaderErrors errors;
    const auto shader = ParseShader(text.data(), text.size(), renderer, errors);
    // A tree and an error never come together from the grammar's own errors.
    if (!shader && !errors.HasErrors())
        __builtin_trap();
    // Each input starts from empty registries, so an input replays alike.
    ShaderKeyword::Cleanup();
    ShaderLab::CleanupTagNames();
    return 0;
}
