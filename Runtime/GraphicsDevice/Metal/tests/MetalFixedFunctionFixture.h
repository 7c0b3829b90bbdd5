#pragma once
// The two configurations of the committed texts, a packer of combiner words and a compiler that
// records what the program caches ask of it.

#include "Runtime/GraphicsDevice/Metal/MetalFixedFunction.h"

#include <cstdint>
#include <string>
#include <vector>

// Packs a two-source combiner word the way the shader parser does.
constexpr uint32_t MtlCombiner(int operation, int source0, int operand0, int source1, int operand1, int scale)
{
    return uint32_t(scale) << 24 | uint32_t(operand0) << 18 | uint32_t(source0) << 16 | uint32_t(operation) << 8 |
           uint32_t(operand1) << 2 | uint32_t(source1);
}
constexpr uint32_t kMtlModulateTexturePrevious = MtlCombiner(1, 1, 0, 0, 0, 1);

// Lit with separate specular, a spot light and a point light, normals bound; a 2D unit (texture
// times previous, doubled) and a cube unit (colour texture times previous, alpha previous).
MetalFixedFunctionState LitSpotPointFogState();
VertexChannelBindings LitBindings();
// ... with linear fog and no alpha test.
MetalFixedFunctionKey LitSpotPointFogKey();

// Unlit with the vertex colour bound; one 2D unit (texture times the unit's constant colour).
MetalFixedFunctionState UnlitAlphaTestState();
VertexChannelBindings UnlitBindings();
// ... with alpha function 5 (Greater) and no fog.
MetalFixedFunctionKey UnlitAlphaTestKey();

class RecordingMetalFFCompiler : public MetalFixedFunctionCompiler
{
public:
    struct Compile
    {
        std::string text;
        std::string vertexEntry;   // "" when not asked for
        std::string fragmentEntry; // "" when not asked for
    };
    std::vector<Compile> compiles;
    bool failVertex = false;
    bool failFragment = false;

    void CompileFixedFunctionPrograms(const std::string& source, const char* vertexEntry, const char* fragmentEntry,
                                      GpuProgram** vertex, GpuProgram** fragment) override;
};
