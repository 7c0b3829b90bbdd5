// The built-in texture slots the texture layer fills: each names a built-in texture property and
// the two built-in vectors that receive the bound texture's texel size and HDR decode values.

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

namespace ShaderLab
{
namespace
{
// The three names are resolved to parameter indexes on each bind, so an entry here holds no device
// state.
struct BuiltinTextureSlot
{
    const char* texture;
    // Not always the texture name plus a suffix: the last slot pairs "orvex_SpecCube0" with
    // "orvex_SpecCube_TexelSize", so these names can't be built from the texture's.
    const char* texelSize;
    const char* hdr;
};

// Slots 13 and 14 share their vectors.
const BuiltinTextureSlot kSlots[kBuiltinTexEnvSlotCount] = {
    {"white", "white_TexelSize", "white_HDR"},
    {"black", "black_TexelSize", "black_HDR"},
    {"red", "red_TexelSize", "red_HDR"},
    {"gray", "gray_TexelSize", "gray_HDR"},
    {"grey", "grey_TexelSize", "grey_HDR"},
    {"grayscaleRamp", "grayscaleRamp_TexelSize", "grayscaleRamp_HDR"},
    {"greyscaleRamp", "greyscaleRamp_TexelSize", "greyscaleRamp_HDR"},
    {"bump", "bump_TexelSize", "bump_HDR"},
    {"blackCube", "blackCube_TexelSize", "blackCube_HDR"},
    {"lightmap", "lightmap_TexelSize", "lightmap_HDR"},
    {"orvex_Lightmap", "orvex_Lightmap_TexelSize", "orvex_Lightmap_HDR"},
    {"orvex_LightmapInd", "orvex_LightmapInd_TexelSize", "orvex_LightmapInd_HDR"},
    {"orvex_DynamicLightmap", "orvex_DynamicLightmap_TexelSize", "orvex_DynamicLightmap_HDR"},
    {"orvex_DynamicDirectionality", "orvex_DynamicLightmapDirectionality_TexelSize",
     "orvex_DynamicLightmapDirectionality_HDR"},
    {"orvex_DynamicNormal", "orvex_DynamicLightmapDirectionality_TexelSize",
     "orvex_DynamicLightmapDirectionality_HDR"},
    {"_DitherMaskLOD", "_DitherMaskLOD_TexelSize", "_DitherMaskLOD_HDR"},
    {"_DitherMaskLOD2D", "_DitherMaskLOD2D_TexelSize", "_DitherMaskLOD2D_HDR"},
    {"orvex_RandomRotation16", "orvex_RandomRotation16_TexelSize", "orvex_RandomRotation16_HDR"},
    {"orvex_NHxRoughness", "orvex_NHxRoughness_TexelSize", "orvex_NHxRoughness_HDR"},
    {"orvex_SpecCube0", "orvex_SpecCube_TexelSize", "orvex_SpecCube0_HDR"},
};

// Folds a failed lookup into -1 whatever the lookup left in index, so callers can pass the result
// straight on.
int VectorIndex(const char* name)
{
    int index = -1;
    return FindBuiltinVectorParam(name, &index) ? index : -1;
}
} // namespace

void BindBuiltinTextureSlot(int slot, Texture* texture)
{
    // Guards the read of kSlots: a negative slot, or one equal to the count, does nothing.
    if (slot < 0 || slot >= kBuiltinTexEnvSlotCount)
        return;
    int index = -1;
    // The name must resolve to an index inside 0..kShaderTexEnvCount-1 before GetBuiltinTexEnv is
    // called with it. If it doesn't, the slot is skipped silently and its vectors aren't looked
    // up.
    if (!FindBuiltinTexParam(kSlots[slot].texture, &index) || index < 0 || index >= kShaderTexEnvCount)
        return;
    // A missing vector doesn't stop the bind: VectorIndex gives -1 in its place and the texture is
    // still handed over. The texture pointer is passed on unchecked, null included.
    BindBuiltinTexEnv(GetBuiltinTexEnv(index), texture, nullptr, VectorIndex(kSlots[slot].texelSize), nullptr,
                      VectorIndex(kSlots[slot].hdr));
}
} // namespace ShaderLab
