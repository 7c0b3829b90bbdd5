#pragma once
// The mip chain of a realtime probe's cube target: full-face quads with three hidden shaders,
// "Hidden/CubeBlur" (one mip into the next), "Hidden/CubeCopy" (a mip, at a fractional source
// level) and "Hidden/CubeBlend" (two cubes into every mip of a third). A missing shader skips the
// work. Main thread only.

#include <cstdint>

class RenderTexture;
class Texture;
struct ReflectionProbeTargetPair;

constexpr uint32_t kCubeConvolveNoLimit = 0xFFFFFFFFu;

// Draws the blend of a and b (t clamped to [0, 1], the weight of b) into every mip of every face
// of the target; false when "Hidden/CubeBlend" is missing.
bool BlendCubemaps(Texture& a, Texture& b, float t, RenderTexture& target);
// Blurs a's mips firstMip..lastMip through b; finishing gathers the chain in b and remaps it into
// a's mips at levels growing like k^1.5.
void ConvolveCubemapMips(RenderTexture* a, RenderTexture* b, uint32_t faceMask, uint32_t firstMip,
                         uint32_t lastMip, bool finishing);
// ConvolveCubemapMips over the pair when its first texture has mip maps.
void ConvolveProbeTargets(ReflectionProbeTargetPair& pair, uint32_t firstMip, uint32_t lastMip,
                          bool finishing);
// The source level the finishing remap reads for mip k of a cube of the width (n: its last mip).
float CubeRemapLevel(uint32_t k, uint32_t lastMip, int width);
// Destroys the three hidden materials (shutdown, and tests that unload the shaders).
void ReleaseCubeConvolutionMaterials();
