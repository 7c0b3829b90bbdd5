// Shadow caster drawing: the casters of one pass of a shadow map (one cascade, one cube face or a
// spot map), sorted by material and depth and batched, with the depth bias and cull override that
// shadow rendering needs.

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowMapRender.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Slot in the device's built-in shader vectors; RenderShadowCasters changes its z for the length
// of one pass setup.
constexpr int kCasterVecLightShadowBias = 48;
// Keys below this count sort on the stack.
constexpr int kStackShadowDrawKeys = 125;
constexpr uint8_t kTwoSidedCasting = 2;

uint32_t CasterDepthKey(const ShadowCullData& data, const AABB& bounds)
{
    const Vector3f& c = bounds.GetCenter();
    const float* m = data.worldToClip.GetPtr();
    const float z = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
    const float w = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
    float depth = w != 0.0f ? z / w : 1.0f;
    // Written as a negated test so that NaN also takes the farthest key and never reaches the
    // integer conversion.
    if (!(depth < 1.0f))
        return 0x3fffu;
    depth = std::max(depth, 0.0f);
    return std::min(uint32_t(depth * 16383.0f), 0x3fffu);
}

int LODFadeSign(float value)
{
    return value < 0.0f ? -1 : (value > 0.0f ? 1 : 0);
}

// Renderers without a property block hash to 0, so neighbours without one can share a pass.
uint32_t PropertyBlockHash(const BaseRenderer& renderer)
{
    const MaterialPropertyBlock* block = renderer.GetPropertyBlock();
    return block != nullptr ? block->GetHash() : 0u;
}
} // namespace

bool ShadowLODFadeStartsPass(float current, float next)
{
    if (LODFadeSign(current) != LODFadeSign(next))
        return true;
    if (current < 0.0f)
        return std::fabs(current - next) > 0.000001f;
    return std::floor(16.0f * current) != std::floor(16.0f * next);
}

// Writes one key per pass of each caster whose mask has this pass's bit, sorts them and answers
// their count. outKeys is not bounds-checked, so it needs room for the passes of all casters.
int BuildShadowDrawKeys(int passIndex, const dynamic_array<ShadowCasterRecord>& casters,
                        const dynamic_array<ShadowCasterPassRecord>& passes, const ShadowCullData& data,
                        ShadowDrawKey* outKeys)
{
    const uint32_t bit = 1u << passIndex;
    int count = 0;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCasterRecord& caster = casters[c];
        if ((caster.cascadeMask & bit) == 0)
            continue;
        const BaseRenderer& renderer = *caster.node->renderer;
        // The mesh ID sits above the depth, so within one material draws group by mesh first and
        // run front to back inside a mesh. Mesh 3 at depth 8191 gives 3 × 65536 + 8191 = 204799.
        const uint32_t depthAndMesh =
            CasterDepthKey(data, *caster.bounds) | (uint32_t(renderer.GetMeshID()) << 16);
        const uint32_t twoSided = renderer.GetCastShadows() == kTwoSidedCasting ? 0x80000000u : 0u;
        for (int32_t p = caster.firstPass; p < caster.endPass; ++p)
        {
            Material* material = passes[size_t(p)].material;
            if (material->GetPropertySheetIfBuilt() == nullptr)
                material->BuildPropertySheet();
            // The hash gives up its top bit to the two-sided flag. One material's one-sided and
            // two-sided casters therefore never have equal words, and a change of cull mode always
            // falls on a pass start.
            const uint32_t hash = material->GetShadowCasterHash() & 0x7fffffffu;
            outKeys[count++] = ShadowDrawKey{depthAndMesh, hash | twoSided, uint32_t(c), uint32_t(p)};
        }
    }
    std::sort(outKeys, outKeys + count,
              [](const ShadowDrawKey& a, const ShadowDrawKey& b)
              {
                  if (a.materialWord != b.materialWord)
                      return a.materialWord < b.materialWord;
                  return a.depthAndMesh < b.depthAndMesh;
              });
    return count;
}

// Walks the sorted keys and sets up a pass only where material word, property block or LOD fade
// changes; the keys between are batched under the state of the key that began the pass. Equal
// material words are thus taken to mean equal pass state.
void RenderShadowCasters(int passIndex, const dynamic_array<ShadowCasterRecord>& casters,
                         const dynamic_array<ShadowCasterPassRecord>& passes, const ShadowCullData& data,
                         GlobalShaderState& passContext)
{
    GfxDevice& device = GetGfxDevice();
    // 1.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    // 2, 3.
    size_t keyCapacity = 0;
    // An upper bound: passes of casters outside this cascade or face count too.
    for (const ShadowCasterRecord& caster : casters)
        keyCapacity += size_t(caster.endPass - caster.firstPass);
    ShadowDrawKey stackKeys[kStackShadowDrawKeys - 1];
    ShadowDrawKey* keys = stackKeys;
    // Up to 123 possible keys use the stack array, more go to temporary memory.
    if (keyCapacity >= size_t(kStackShadowDrawKeys - 1))
    {
        keys = static_cast<ShadowDrawKey*>(ORVEX_MALLOC(kMemTempAlloc, keyCapacity * sizeof(ShadowDrawKey)));
        // No device state has changed yet, so leaving here needs no restore.
        if (keys == nullptr)
            return;
    }
    const int count = BuildShadowDrawKeys(passIndex, casters, passes, data, keys);

    // 4.
    device.GetFrameStats().m_ShadowCasters += count;
    if (count > 0)
    {
        // 5.
        device.SetGlobalDepthBias(1.0f, 1.0f);
        SetupObjectLODFade(device, passContext.keywords, 0.0f);
        BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
        BatchRenderer batch(device);
        // One slot per key, sized once, so a node handed to the batch keeps its address while
        // later slots are filled.
        std::vector<VisibleNode> nodes(static_cast<size_t>(count));
        // Matches neither 0 nor -1, so the first pass always sets the cull mode.
        int forcedCull = -2;
        uint32_t previousMaterialWord = 0;
        uint32_t previousBlockHash = 0;
        float passFade = 0.0f;
        const VertexChannelBindings* channels = nullptr;
        for (int k = 0; k < count; ++k)
        {
            // 6.
            const ShadowDrawKey& key = keys[k];
            const ShadowCasterRecord& caster = casters[key.casterIndex];
            const ShadowCasterPassRecord& pass = passes[key.passIndex];
            BaseRenderer* renderer = caster.node->renderer;
            const TransformInfo& info = renderer->GetTransformInfo();
            const float fade = caster.lodFade;
            const uint32_t blockHash = PropertyBlockHash(*renderer);
            // The first key needs its own test because a real material word and block hash can
            // both be 0, like the initial values.
            bool newPass =
                k == 0 || key.materialWord != previousMaterialWord || blockHash != previousBlockHash;
            if (!newPass)
            {
                // Compares with the fade the pass was set up with, not the previous caster's, so
                // small steps cannot add up unnoticed.
                newPass = ShadowLODFadeStartsPass(passFade, fade);
                // The pass state stays valid here; the flush only keeps this caster from joining
                // the draws before it.
                if (!newPass && pass.shader->IsBatchingDisabled(fade))
                    batch.Flush();
            }
            if (newPass)
            {
                // Pending draws belong to the old pass and must go out before its state is
                // replaced.
                batch.Flush();
                passFade = fade;
                SetupObjectLODFade(device, passContext.keywords, fade);
                const int cull = renderer->GetCastShadows() == kTwoSidedCasting ? 0 : -1;
                if (cull != forcedCull)
                {
                    device.SetForcedCullMode(cull);
                    forcedCull = cull;
                }
                const RendererType type = renderer->GetRendererType();
                // A range test, so it relies on the particle renderer types being contiguous in
                // the enum.
                const bool noNormalBias = type >= kRendererParticle && type <= kRendererParticleSystem;
                // A reference into the device's shared values: z is zeroed only while the pass is
                // set up, then put back so that later passes see the light's own bias.
                Vector4f& bias = builtins.GetVector(kCasterVecLightShadowBias);
                const Vector4f savedBias = bias;
                if (noNormalBias)
                    bias.z = 0.0f;
                channels = pass.material->SetShadowCasterPass(pass.shader, passContext, pass.subShaderIndex);
                bias = savedBias;
                previousMaterialWord = key.materialWord;
                previousBlockHash = blockHash;
            }
            // Without channels from the pass setup, this key and those sharing its pass are
            // skipped.
            if (channels != nullptr)
            {
                VisibleNode& node = nodes[size_t(k)];
                static_cast<TransformInfo&>(node) = info;
                node.renderer = renderer;
                node.lodFade = fade;
                node.lightData = 0;
                batch.Add(renderer, node, pass.subMeshIndex, channels);
            }
        }
        // 7.
        batch.Flush();
    }
    // The matrices are restored even when nothing was drawn; depth bias and cull mode only when
    // the loop above changed them.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    if (count > 0)
    {
        device.SetGlobalDepthBias(0.0f, 0.0f);
        device.SetForcedCullMode(-1);
    }
    if (keys != stackKeys)
        ORVEX_FREE(kMemTempAlloc, keys);
}
