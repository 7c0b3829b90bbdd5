#pragma once
// Small per-draw and per-pass helpers of the render loops, the mesh drawing code and the shadow
// maps: the world matrix, the quality level's soft-vegetation test, the replacement subshader
// choice, and the skybox cube's vertex table. The renderer lightmap set-up itself is a member of
// LightmapSettings (LightmapSettings.h).

#include <cstdint>

class Material;
class Matrix4x4f;
class Shader;

// Hands both to the active graphics device.
void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);
// The current quality level's soft-vegetation byte (0 or 1; 0 without quality settings).
uint8_t QualityLevelMaskByte();
// True when that pass of the material shader's active subshader requires no option outside the
// quality level's byte; a pass the subshader lacks requires nothing.
bool QualityMaskTest(int passIndex, const Material& material);
// The subshader a replacement render uses: without a replacement the shader's active one; with a
// negative tag 0; else the first replacement subshader whose value of the tag equals the shader's,
// or -1 (the renderer is skipped) when the shader has no value or no subshader matches.
int GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t tagNameID);

// The skybox cube: 36 vertices (12 triangles, faces +Z, -Z, +X, -X, +Y, -Y) of position, white
// colour and first texture coordinate, behind the channel mask 13 and a zero word; uploaded as
// one 864-byte vertex buffer.
struct SkyboxCubeVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(SkyboxCubeVertex) == 24);

struct SkyboxCubeGeometry
{
    static constexpr int kVertexCount = 36;
    static constexpr uint32_t kChannelMask = 13; // position, colour, first texture coordinate

    uint32_t channelMask;
    uint32_t zero;
    SkyboxCubeVertex vertices[kVertexCount];
};

// Filled once, on first use.
const SkyboxCubeGeometry& GetSkyboxCubeGeometry();
