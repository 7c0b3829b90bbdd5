#pragma once
// The compact description of a fixed-function configuration: what the generated GLSL programs
// depend on, reduced from the device's state at a draw without a GPU program.

#include <cstdint>
#include <cstring>

struct FixedFunctionKeyGLES
{
    // Per texture stage: colour (or colour-and-alpha) and alpha combiner words; unused stages
    // keep all bits set.
    uint32_t combinerColor[4];
    uint32_t combinerAlpha[4];
    // 4 bits per light (light i in bits 4i..4i+3: 0 spot, 1 directional, else point); inactive
    // lights keep all bits set.
    uint32_t lightTypes;
    uint8_t stageCount;
    uint8_t lightCount;
    uint8_t cubeMask;  // bit i: stage i samples a cube map
    uint8_t fogMode;   // 0 off, 1 linear, 2 exp, 3 exp2
    uint8_t alphaFunc; // 0 none, 1 never ... 8 always
    uint8_t flags;
    uint8_t reserved[2];

    FixedFunctionKeyGLES() { std::memset(this, 0xFF, sizeof(*this)); }
};

enum : uint8_t
{
    kFFKeyLighting = 1u << 0,
    kFFKeySpecular = 1u << 1,
    kFFKeyAllLightsDirectional = 1u << 2,
    kFFKeyNoVertexColor = 1u << 3,
    kFFKeyColorMaterialAmbientDiffuse = 1u << 4,
    kFFKeyColorMaterialEmission = 1u << 5,
};
