/*
 * Draws cube map faces as quads to blend two cubes or to build a blurred mip chain. Each draw
 * binds one face and mip, hands over its properties and sends a quad whose texture coordinates are
 * the face's corner directions. The convolution alternates between two cubes, each blur reading
 * the previous mip from the cube that is not being written. It then either copies the odd mips
 * back into the first cube or, when finishing, gathers the chain in the second and resamples it.
 * The hidden materials are shared by all calls until they are released.
 */
#include "Runtime/SceneLighting/CubemapConvolution.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kCubeQuadStartDepth = 0.99998474f; // 1 - 2^-16
// Equals 2^-16: the first quad of a convolution lies at 1 - 2^-16, the second at 1 - 2 * 2^-16,
// and so on.
constexpr float kCubeQuadDepthStep = 0.0000152587890625f;
constexpr int kCubeFilterPoint = 0;
constexpr int kCubeFilterTrilinear = 2;

struct CubePropertyNames
{
    FastPropertyName mainTex{"_MainTex"};
    FastPropertyName texel{"_Texel"};
    FastPropertyName level{"_Level"};
    FastPropertyName scale{"_Scale"};
    FastPropertyName radius{"_Radius"};
    FastPropertyName texA{"_TexA"};
    FastPropertyName texB{"_TexB"};
    FastPropertyName value{"_value"};
};

// The names are built on the first call, not at program start.
const CubePropertyNames& CubeNames()
{
    static const CubePropertyNames names;
    return names;
}

// The corner directions of each face for the quad corners (0,0), (1,0), (1,1), (0,1).
constexpr float kCubeFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// The three hidden materials, made on first use and kept for the run.
Material* CubeMaterial(const char* shaderName, Material*& slot)
{
    if (slot != nullptr && DereferenceAs<Material>(slot->GetInstanceID()) == slot)
        return slot;
    // Cleared before the lookup, so a shader that cannot be found leaves null and the next call
    // tries again.
    slot = nullptr;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    slot = Material::CreateMaterial(shader, 61);
    return slot;
}

Material* s_CubeBlurMaterial = nullptr;
Material* s_CubeCopyMaterial = nullptr;
Material* s_CubeBlendMaterial = nullptr;

// Carries the bound material and the pending properties from one quad to the next, so that drawing
// many faces with one material sets its pass once.
struct CubeDrawState
{
    Material* material = nullptr;
    int pass = 0;
    const VertexChannelBindings* channels = nullptr;
    MaterialPropertyBlock properties;
    GfxDevice* device = nullptr;

    void SetMaterial(Material* next)
    {
        // Skipping the pass is possible because per-face values travel in the property block. A
        // new material must not be null, as its shader is read at once.
        if (next == material)
            return;
        material = next;
        pass = 0;
        Shader* shader = next->GetShader();
        channels = next->SetPass(0, GetGlobalShaderState(),
                                 shader != nullptr ? shader->GetActiveSubShaderIndex() : 0);
    }
};

// Needs SetMaterial to have run on the state, since the vertex channels come from the pass. The
// face and mip are bound first so that the clear and the quad land on them.
void DrawCubeFaceQuad(float z, GfxDevice& device, CubeDrawState& state, RenderTexture& target, int mip,
                      int face)
{
    RenderTexture::SetActive(&target, mip, face);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.clearColorBeforeTargetDraw || caps.clearColorBeforeCubeDraw)
    {
        const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearAll, red, 1.0f, 0);
    }
    LoadOrthoProjection(-1.0f, 100.0f, false, device);
    device.SetMaterialProperties(state.properties);
    // The block is emptied after the hand-over, so the caller has to set each property again for
    // the next face.
    state.properties.Clear();
    const float(*corners)[3] = kCubeFaceCorners[face];
    device.ImmediateBegin(kPrimitiveQuads, state.channels);
    // Vertices (0,0), (0,1), (1,1), (1,0) take the table's corners 0, 3, 2, 1.
    const int order[4] = {0, 3, 2, 1};
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const float* direction = corners[order[i]];
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(positions[i][0], positions[i][1], z);
    }
    device.ImmediateEnd();
}

void SetCubeTexture(MaterialPropertyBlock& block, const FastPropertyName& name, const Texture& texture)
{
    block.SetTexture(name.index, kTexDimCUBE, texture.GetTextureID());
}
} // namespace

void ReleaseCubeConvolutionMaterials()
{
    // Nulled slots make the next use create the materials again.
    for (Material** slot : {&s_CubeBlurMaterial, &s_CubeCopyMaterial, &s_CubeBlendMaterial})
    {
        if (*slot != nullptr && DereferenceAs<Material>((*slot)->GetInstanceID()) == *slot)
            DestroySingleObject(*slot);
        *slot = nullptr;
    }
}

// Turns a mip into a source level by scaling (k / lastMip)^1.5 and taking a base-2 logarithm that
// is linear between powers of two. For width 16 and lastMip 4, mips 1 to 4 read levels 1, 2.41,
// 3.30 and 7.
float CubeRemapLevel(uint32_t k, uint32_t lastMip, int width)
{
    // A one-texel mip gets the fixed level 7. Returning here also keeps a one-texel cube, whose
    // lastMip is 0, out of the division below.
    if ((width >> k) < 2)
        return 7.0f;
    const float t = std::pow(float(k) / float(lastMip), 1.5f);
    const float f = t * 2.0f * float(width);
    int e = 0;
    while (e < 8 && float(1 << (e + 1)) <= f)
        ++e;
    // p is the largest power of two reached, so the fraction runs from 0 at p towards 1 at 2p.
    // With f = 11.31, e is 3 and p is 8, giving 2 + 3.31 / 8 = 2.41.
    const float p = float(1 << e);
    return float(e - 1) + (f - p) / p;
}

bool BlendCubemaps(Texture& a, Texture& b, float t, RenderTexture& target)
{
    Material* material = CubeMaterial("Hidden/CubeBlend", s_CubeBlendMaterial);
    if (material == nullptr)
        return false;
    const CubePropertyNames& names = CubeNames();
    // The textures and weight are the same for the whole blend, so they are set on the material
    // before its pass is set; the level alone changes per quad.
    material->SetTexture(names.texA.index, &a);
    material->SetTexture(names.texB.index, &b);
    material->SetFloat(names.value.index, std::clamp(t, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    CubeDrawState state;
    state.device = &device;
    state.SetMaterial(material);
    const int width = target.GetWidth();
    // Runs down to the one-texel mip: a width of 4 gives mips 0, 1 and 2, so 18 quads.
    for (int mip = 0; (width >> mip) >= 1; ++mip)
    {
        for (int face = 0; face < 6; ++face)
        {
            state.properties.SetFloat(names.level.index, float(mip));
            DrawCubeFaceQuad(kCubeQuadStartDepth, device, state, target, mip, face);
        }
    }
    RenderTexture::SetActive(nullptr);
    return true;
}

void ConvolveCubemapMips(RenderTexture* a, RenderTexture* b, uint32_t faceMask, uint32_t firstMip,
                         uint32_t lastMip, bool finishing)
{
    if (a == nullptr || b == nullptr)
        return;
    Material* blur = CubeMaterial("Hidden/CubeBlur", s_CubeBlurMaterial);
    Material* copy = CubeMaterial("Hidden/CubeCopy", s_CubeCopyMaterial);
    if (blur == nullptr || copy == nullptr)
        return;
    const int width = a->GetWidth();
    // A one-texel cube has no mip 1 to fill, and width >> 1 below would be a zero divisor.
    if (width < 2)
        return;
    const CubePropertyNames& names = CubeNames();
    GfxDevice& device = GetGfxDevice();
    // Point filtering makes a whole-number level read exactly that mip while the chain is built.
    a->SetFilterMode(kCubeFilterPoint);
    b->SetFilterMode(kCubeFilterPoint);
    // Each quad loads its own projection, so the caller's matrices are kept here and put back at
    // the end. The early returns all come before this.
    DeviceMatricesState matrices;
    matrices.Capture(device);
    // A frame is opened, and later closed, just when the caller has none open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    CubeDrawState state;
    state.device = &device;
    float z = kCubeQuadStartDepth;
    const auto quad = [&](RenderTexture& target, int mip, int face)
    {
        DrawCubeFaceQuad(z, device, state, target, mip, face);
        z -= kCubeQuadDepthStep;
    };
    // Copies `source` at `level` into mip `mip` of `target` on every masked face; returns the last face
    // drawn, -1 when the mask has none.
    const auto copyFaces = [&](RenderTexture& source, RenderTexture& target, uint32_t mip, float level)
    {
        int lastFace = -1;
        for (int face = 0; face < 6; ++face)
        {
            if ((faceMask & (1u << face)) == 0)
                continue;
            state.SetMaterial(copy);
            state.properties.SetFloat(names.level.index, level);
            SetCubeTexture(state.properties, names.mainTex, source);
            quad(target, int(mip), face);
            lastFace = face;
        }
        return lastFace;
    };

    // Blur: odd mips into B from A, even mips into A from B.
    bool reachedLast = false;
    // One texel of mip 1 in texture coordinates, doubled per mip: width 128 gives 1/64, then 1/32.
    // The doubling sits in the loop header so that mips skipped by the range still count.
    float texel = 1.0f / float(width >> 1);
    for (uint32_t i = 1; (width >> i) >= 1; ++i, texel *= 2.0f)
    {
        if (i < firstMip || i > lastMip)
            continue;
        if ((width >> i) == 1)
            reachedLast = true;
        for (int face = 0; face < 6; ++face)
        {
            if ((faceMask & (1u << face)) == 0)
                continue;
            state.SetMaterial(blur);
            state.properties.SetFloat(names.texel.index, texel);
            state.properties.SetFloat(names.scale.index, 1.0f);
            state.properties.SetFloat(names.radius.index, 3.0f);
            state.properties.SetFloat(names.level.index, float(i - 1));
            // Mip 1 reads mip 0 of a and goes to b, mip 2 reads mip 1 of b and goes to a. A call
            // that starts at mip 2 therefore relies on an earlier one having left mip 1 in b.
            const bool odd = (i & 1u) != 0;
            SetCubeTexture(state.properties, names.mainTex, odd ? *a : *b);
            quad(odd ? *b : *a, int(i), face);
        }
    }

    bool trilinear = false;
    // The chain is not complete yet or not to be remapped: the even mips are already in a, so the
    // odd ones are copied over from b.
    if (!finishing || !reachedLast)
    {
        bool lastIntoSmallest = false;
        if (a != b)
        {
            for (uint32_t i = 1; (width >> i) >= 1; i += 2)
            {
                if (i < firstMip || i > lastMip)
                    continue;
                const int lastFace = copyFaces(*b, *a, i, float(i));
                if (lastFace >= 0)
                    lastIntoSmallest = (width >> i) == 1 && lastFace == 5;
            }
        }
        trilinear = lastIntoSmallest;
    }
    else
    {
        uint32_t lastIndex = 0;
        for (uint32_t i = 0; (width >> i) >= 1; ++i)
        {
            lastIndex = i;
            // The blur has just put these odd mips into b. Mip 0, the even mips and those below
            // firstMip are still to be copied from a; for width 16 and firstMip 1 that means 0, 2
            // and 4.
            if (i >= firstMip && (i & 1u) != 0)
                continue;
            copyFaces(*a, *b, i, float(i));
        }
        // The remapped levels are fractional, so b has to mix neighbouring mips: level 2.41 lies
        // between mips 2 and 3.
        b->SetFilterMode(kCubeFilterTrilinear);
        // Starts at 1, which leaves the unblurred mip 0 of a as it was.
        for (uint32_t k = 1; (width >> k) >= 1; ++k)
        {
            copyFaces(*b, *a, k, CubeRemapLevel(k, lastIndex, width));
        }
        // Bit 5 is face 5, the last one the loops draw.
        trilinear = (faceMask & 32u) != 0;
    }

    RenderTexture::SetActive(nullptr);
    if (trilinear)
        a->SetFilterMode(kCubeFilterTrilinear);
    if (beganFrame)
        device.EndFrame();
    matrices.Restore();
}

void ConvolveProbeTargets(ReflectionProbeTargetPair& pair, uint32_t firstMip, uint32_t lastMip,
                          bool finishing)
{
    // 63 selects all six faces; a null second texture is turned away by the callee.
    if (pair.first != nullptr && pair.first->HasMipMap())
        ConvolveCubemapMips(pair.first, pair.second, 63, firstMip, lastMip, finishing);
}
