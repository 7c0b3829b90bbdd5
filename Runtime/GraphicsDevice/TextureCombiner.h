#pragma once
// Texture-stage combiner words, as the shader parser packs them and the fixed-function shader
// generators read them, and the resolved form of one fixed-function texture stage.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GfxStateValues.h"

#include <cstdint>

// Operations of a decoded combiner.
enum TextureCombinerOperation : int32_t
{
    kCombinerReplace = 0,
    kCombinerModulate = 1,
    kCombinerAdd = 2,
    kCombinerSubtract = 4,
    kCombinerLerp = 5,
    kCombinerMultiplyAdd = 8,
};

// Sources: 0 previous stage, 1 texture, 2 the stage's constant colour, 3 vertex colour.
// Operands: 0 colour, 1 alpha, 2 one minus colour, 3 one minus alpha.
struct DecodedTextureCombiner
{
    int32_t operation = 0;
    int32_t sources[3] = {0, 0, 0};
    int32_t operands[3] = {0, 0, 0};
    int32_t scale = 1;
};

// Bits 0-1 source 1, 2-7 operand 1, 8-15 operation, 16-17 source 0, 18-23 operand 0, 24-31
// scale. With bit 15 set the word has a third source (bits 8-9) whose operand is bits 11-12
// moved to bits 1-2 with bit 0 set (so always an alpha operand), and the operation is
// multiply-add when bits 13-14 are not both zero, else interpolate.
DecodedTextureCombiner DecodeTextureCombiner(uint32_t word);

// One fixed-function texture stage ("SetTexture") of a shader pass, as the pass keeps it: which
// texture property it samples, its two combiner words and its constant colour (literals or
// property references). Plain data without pointers, so a threaded client copies it as it stands.
struct FixedFunctionStageBinding
{
    int32_t textureProperty = -1;
    uint32_t colorCombiner = 0x01010000u; // replace by the texture colour
    uint32_t alphaCombiner = 0x01050104u; // texture alpha times previous alpha
    ShaderLab::VectorVal constantColor;
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};
static_assert(sizeof(FixedFunctionStageBinding) == 52, "a texture stage record takes 52 bytes");

// One fixed-function texture stage with its values resolved against a property sheet.
struct FixedFunctionStageValues
{
    TextureID texture = 0;
    float mipBias = 0.0f;
    int32_t dimension = 2;                    // low 4 bits used
    float scaleOffset[4] = {1, 1, 0, 0};
    float color[4] = {0, 0, 0, 0};
    uint32_t combinerColor = 0x01000000u;     // replace by the previous stage, scale 1
    uint32_t combinerAlpha = 0x01000000u;
    bool usesLightmap = false; // the stage reads the lightmap's scale-and-offset
};
