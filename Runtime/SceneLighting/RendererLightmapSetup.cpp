/*
 * Puts the lightmap state of a renderer into the global shader state and the device before it is
 * drawn. SetupRendererLightmaps turns a static and a dynamic lightmap index into three keyword
 * groups and binds the matching textures to built-in slots, while SetBuiltinVectors supplies the
 * decode values that go with them. This state is shared by all draws and stays until the next call
 * overwrites it. The remaining functions serve the same loops: the world matrix, the quality test
 * of a pass, the choice of a replacement sub-shader and the skybox cube.
 */
#include "Runtime/SceneLighting/RendererLightmapSetup.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <cassert>

namespace
{
// The three keyword groups of word 0, each written as a whole.
constexpr uint32_t kLightmapGroupMask = 3u << kLightmapOffKeywordBit;
// Three bits wide where the other two groups have two, because the directional state has an off
// bit and two further forms: values 1, 2 and 4.
constexpr uint32_t kDirLightmapGroupMask = 7u << kDirLightmapOffKeywordBit;
constexpr uint32_t kDynamicLightmapGroupMask = 3u << kDynamicLightmapOffKeywordBit;

// The value is a bit pattern relative to the first bit of the group. Clearing the group first
// drops the keyword left by the previous renderer, and the mask keeps neighbouring bits intact.
// For a group at bit 4 with mask 0x30, value 2 clears bits 4 and 5, then sets bit 5.
void SetLightmapKeywordGroup(uint32_t groupMask, int firstBit, uint32_t value)
{
    uint32_t& word = GetGlobalShaderState().keywords.keywords.words[0];
    word = (word & ~groupMask) | ((value << firstBit) & groupMask);
}

// The built-in texture environments the set-up binds, looked up once.
struct LightmapTexEnvSlots
{
    int lightmap;
    int lightmapInd;
    int dynamicLightmap;
    int dynamicDirectionality;
    int dynamicNormal;
};

int LightmapTexEnvIndexOf(const char* name)
{
    const FastPropertyName property(name);
    assert(property.IsBuiltinTexture());
    // Where asserts are compiled out, a name that is not a built-in texture gives -1, which
    // BindLightmapTexture ignores.
    return property.IsBuiltinTexture() ? property.BuiltinIndex() : -1;
}

const LightmapTexEnvSlots& GetLightmapTexEnvSlots()
{
    // Filled on the first call and kept from then on, so the names must already be known as
    // built-ins by then.
    static const LightmapTexEnvSlots s_Slots = {
        LightmapTexEnvIndexOf("orvex_Lightmap"),        LightmapTexEnvIndexOf("orvex_LightmapInd"),
        LightmapTexEnvIndexOf("orvex_DynamicLightmap"), LightmapTexEnvIndexOf("orvex_DynamicDirectionality"),
        LightmapTexEnvIndexOf("orvex_DynamicNormal"),
    };
    return s_Slots;
}

void BindLightmapTexture(int slot, TextureID texture)
{
    if (slot >= 0 && slot < kShaderTexEnvCount)
        GetBuiltinTexEnv(slot).SetTexture(texture, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
}

void SetLightmapBuiltinVector(const char* name, const Vector4f& value)
{
    // With no device the value is dropped, not kept for later.
    if (!GfxDeviceExists())
        return;
    const FastPropertyName property(name);
    assert(property.IsBuiltinVector());
    if (property.IsBuiltinVector())
        GetGfxDevice().GetBuiltinParamValues().GetVector(property.BuiltinIndex()) = value;
}

SkyboxCubeGeometry MakeSkyboxCubeGeometry()
{
    struct Corner
    {
        float x, y, z;
    };
    // Each face's quad A, B, C, D.
    static const Corner kFaces[6][4] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     // +Z
        {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // -Z
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     // +X
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}}, // -X
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     // +Y
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // -Y
    };
    static const float kCornerUV[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Triangles A B C and A C D.
    static const int kTriangleCorners[6] = {0, 1, 2, 0, 2, 3};

    // Six faces of two triangles give 6 * 6 = 36 unindexed vertices, so corners A and C of each
    // face are written twice.
    SkyboxCubeGeometry geometry = {};
    geometry.channelMask = SkyboxCubeGeometry::kChannelMask;
    geometry.zero = 0;
    int at = 0;
    for (const auto& face : kFaces)
        for (int corner : kTriangleCorners)
        {
            SkyboxCubeVertex& vertex = geometry.vertices[at++];
            vertex.position[0] = face[corner].x;
            vertex.position[1] = face[corner].y;
            vertex.position[2] = face[corner].z;
            vertex.color = 0xFFFFFFFFu;
            vertex.uv[0] = kCornerUV[corner][0];
            vertex.uv[1] = kCornerUV[corner][1];
        }
    return geometry;
}
} // namespace

void LightmapSettings::SetupRendererLightmaps(uint16_t staticIndex, uint16_t dynamicIndex) const
{
    // Every static index from this constant upward means no lightmap, while a dynamic index means
    // none only when it equals its single marker.
    const bool noStatic = staticIndex >= kLightmapIndexNotLightmapped;
    const bool noDynamic = dynamicIndex == kLightmapIndexNone;

    // The value is the one bit to set in the directional group. It stays 1, the off bit, when
    // neither index is in use, whatever the modes say. Otherwise, outside GI mode 2, lightmaps
    // mode 1 gives 2 and mode 2 gives 4.
    uint32_t directional = 1;
    if (noStatic && noDynamic)
        directional = 1;
    else if (m_GIMode == 2)
        directional = GetLightmapsModeStub() == 2 ? 2 : 1;
    else if (m_LightmapsMode == 2)
        directional = 4;
    else if (m_LightmapsMode == 1)
        directional = 2;
    SetLightmapKeywordGroup(kDirLightmapGroupMask, kDirLightmapOffKeywordBit, directional);

    const LightmapTexEnvSlots& slots = GetLightmapTexEnvSlots();
    // Only the keyword is switched off; the textures of an earlier renderer stay bound.
    if (noStatic)
        SetLightmapKeywordGroup(kLightmapGroupMask, kLightmapOffKeywordBit, 1);
    else
    {
        SetLightmapKeywordGroup(kLightmapGroupMask, kLightmapOffKeywordBit, 2);
        // Indices are not trusted: past the list the fallback pair binds.
        const LightmapTextureIDPair& pair =
            staticIndex < m_LightmapTextureIDs.size() ? m_LightmapTextureIDs[staticIndex] : m_FallbackPair;
        BindLightmapTexture(slots.lightmap, pair.lightmap);
        BindLightmapTexture(slots.lightmapInd, pair.indirect);
    }

    if (noDynamic)
        SetLightmapKeywordGroup(kDynamicLightmapGroupMask, kDynamicLightmapOffKeywordBit, 1);
    else
    {
        SetLightmapKeywordGroup(kDynamicLightmapGroupMask, kDynamicLightmapOffKeywordBit, 2);
        // With two entries in the list, index 1 picks the second and index 2 falls back.
        const DynamicLightmapTextureIDs& triple = dynamicIndex < m_DynamicLightmapTextureIDs.size()
                                                      ? m_DynamicLightmapTextureIDs[dynamicIndex]
                                                      : m_FallbackTriple;
        BindLightmapTexture(slots.dynamicLightmap, triple.lightmap);
        // Mode 1 binds the directionality texture and mode 2 also the normal texture. In other
        // cases those slots keep what they held.
        if (m_LightmapsMode != 0)
            BindLightmapTexture(slots.dynamicDirectionality, triple.directionality);
        if (m_LightmapsMode == 2)
            BindLightmapTexture(slots.dynamicNormal, triple.normal);
    }
}

void LightmapSettings::SetBuiltinVectors() const
{
    Vector4f decode;
    GetLightmapDecodeValues(decode);
    SetLightmapBuiltinVector("orvex_Lightmap_HDR", decode);
    GetDynamicLightmapDecodeValues(decode);
    SetLightmapBuiltinVector("orvex_DynamicLightmap_HDR", decode);
}

void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}

uint8_t QualityLevelMaskByte()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // With no quality settings no option counts as enabled, so QualityMaskTest rejects the passes
    // that require one.
    return settings != nullptr ? settings->GetQualityLevelMaskByte() : 0;
}

bool QualityMaskTest(int passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const ShaderLab::CompiledShader* compiled = shader != nullptr ? shader->GetCompiledShader() : nullptr;
    // A material with nothing to test passes. The count is checked first because the active
    // sub-shader is fetched as a reference just below.
    if (compiled == nullptr || compiled->GetSubShaderCount() == 0)
        return true;
    const ShaderLab::SubShader& subShader = compiled->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
        return true;
    // The soft-vegetation option is the only required option a pass can name.
    const uint8_t required = subShader.GetPass(passIndex)->GetSoftVegetation() ? 1 : 0;
    // Passes when no required bit is missing from the quality mask. Required 1 against mask 0
    // leaves 1 and fails; against mask 1 it leaves 0 and passes. Required 0 passes with any mask.
    return (required & ~QualityLevelMaskByte()) == 0;
}

// The result indexes the sub-shaders of the replacement, except when there is none: then it is the
// shader's own active index. -1 means that no sub-shader fits.
int GetReplacementSubShaderIndex(const Shader& shader, const Shader* replacement, int32_t tagNameID)
{
    if (replacement == nullptr)
        return shader.GetActiveSubShaderIndex();
    if (tagNameID < 0)
        return 0;
    const ShaderLab::CompiledShader* own = shader.GetCompiledShader();
    const ShaderLab::CompiledShader* other = replacement->GetCompiledShader();
    if (own == nullptr || other == nullptr)
        return -1;
    const int32_t value = own->GetTag(tagNameID, true);
    // A negative tag value counts as no tag, so such a shader matches nothing, even a replacement
    // sub-shader that lacks the tag too.
    if (value < 0)
        return -1;
    // The first match wins: for value 7 and replacement values 3, 7, 7 the result is 1.
    for (int i = 0; i < other->GetSubShaderCount(); ++i)
    {
        if (other->GetSubShader(i).GetTag(tagNameID) == value)
            return i;
    }
    return -1;
}

const SkyboxCubeGeometry& GetSkyboxCubeGeometry()
{
    // Built on the first call; later calls return the same object, so the reference stays valid
    // between frames.
    static const SkyboxCubeGeometry s_Geometry = MakeSkyboxCubeGeometry();
    return s_Geometry;
}
