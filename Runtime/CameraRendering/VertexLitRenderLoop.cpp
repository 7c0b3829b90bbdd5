/*
 * Draws a list of render objects with the passes their shaders offer for vertex lighting. Run has
 * PreparePasses turn the objects into sorted pass entries and a buffer of light records, then
 * RenderPasses walks the entries, applying a pass when the draw state changes and adding the
 * geometry to a batch. Entries name their objects by index, so the object list must keep its order
 * and size between the two steps.
 */
#include "Runtime/CameraRendering/VertexLitRenderLoop.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderLoopPassWalk.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/ForwardLights.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <algorithm>
#include <cstring>
#include <vector>

using ShaderLab::kPassAlways;
using ShaderLab::kPassVertex;
using ShaderLab::kPassVertexLM;
using ShaderLab::kPassVertexLMRGBM;

namespace
{
struct VertexLitDrawState
{
    DrawState draw;
    // Real entries count passes from 0, so a default state matches none of them.
    int passIndex = -1;
    const VertexLitLightsBlock* record = nullptr;
};

bool VertexLitSameDrawState(const VertexLitDrawState& a, const VertexLitDrawState& b)
{
    // The pass index is part of the state: two passes of one object (one light record) must each be
    // applied, or the second would draw with the first pass's set-up.
    if (a.passIndex != b.passIndex)
        return false;
    // Sharing a non-null record counts as a match without a look at the draw states or lights. Two
    // null records fail here and again in the next test, so entries without a record never count
    // as equal.
    if (a.record == b.record && a.record != nullptr)
        return true;
    if (DrawState::Differs(a.draw, b.draw) || a.record == nullptr || b.record == nullptr)
        return false;
    // Separate records match when they hold the same lights in the same order: {A, B} and {B, A}
    // have equal counts but differ, while two empty lists match.
    return a.record->lightCount == b.record->lightCount &&
           std::memcmp(a.record->GetLights(), b.record->GetLights(),
                       size_t(a.record->lightCount) * sizeof(void*)) == 0;
}

// Orders two passes by what they draw with (first passes of objects first, then distance bucket,
// lightmap, static batch, material, pass): negative, zero or positive.
int VertexLitCompareStates(const VertexLitPassEntry& ea, const VertexLitPassEntry& eb,
                           const RenderObjectData& a, const RenderObjectData& b)
{
    // The larger value sorts ahead, so by this comparison one object's first pass precedes
    // another's second pass whatever their distances.
    const uint32_t firstA = ea.passBits & kVertexLitPassFirstOfObject;
    const uint32_t firstB = eb.passBits & kVertexLitPassFirstOfObject;
    if (firstA != firstB)
        return firstA > firstB ? -1 : 1;
    // Comparing buckets instead of raw distances leaves ties, which the keys below use to bring
    // equal lightmaps, static batches and materials together; exact distances would seldom tie and
    // would scatter them.
    const uint32_t bucketA = RenderLoopPassWalk::DistanceBucket(a.distance);
    const uint32_t bucketB = RenderLoopPassWalk::DistanceBucket(b.distance);
    if (bucketA != bucketB)
        return bucketA < bucketB ? -1 : 1;
    if (a.GetStaticLightmapIndex() != b.GetStaticLightmapIndex())
        return a.GetStaticLightmapIndex() < b.GetStaticLightmapIndex() ? -1 : 1;
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex < b.staticBatchIndex ? -1 : 1;
    const int32_t materialA = RenderLoopPassWalk::InstanceID(a.material);
    const int32_t materialB = RenderLoopPassWalk::InstanceID(b.material);
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    if (ea.GetPassIndex() != eb.GetPassIndex())
        return ea.GetPassIndex() < eb.GetPassIndex() ? -1 : 1;
    return 0;
}

// The GLES devices decode lightmaps as double-LDR: no device here reads RGBM-encoded ones.
bool VertexLitSupportsRGBMLightmaps()
{
    return false;
}

// Whether the scene's lightmap settings hold a lightmap for the index; an index at or above their
// count (the "no lightmap" values among them) has none.
bool VertexLitHasLightmap(const LightmapSettings* settings, uint16_t staticIndex)
{
    // With three lightmaps, indices 0 to 2 pass and 0xffff fails.
    return settings != nullptr && size_t(staticIndex) < settings->GetLightmaps().size();
}

} // namespace

const VertexLitLightsBlock* VertexLitPasses::GetRecord(int objectIndex) const
{
    // Records are kept as byte offsets, which stay right if the buffer moves while it grows. The
    // pointer returned here has no such protection and holds only while lightBuffer is left
    // unchanged. Objects that PreparePasses skipped keep kNoRecord and yield null.
    const size_t offset = recordOffsets[size_t(objectIndex)];
    return offset == kNoRecord ? nullptr
                               : reinterpret_cast<const VertexLitLightsBlock*>(lightBuffer.data() + offset);
}

void VertexLitRenderLoop::RenderPasses(RenderLoop& loop, RenderObjectList& objects,
                                       const VertexLitPasses& passes, bool srgbWrite, bool firstPass)
{
    CullResults& results = *passes.results;
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();

    // 1.
    RenderLoopPassWalk::BeginList(loop, device, srgbWrite, firstPass);
    // 2.
    RenderLoopPassWalk::ExecuteListCommandBuffers(loop, passContext, true);

    // 3.
    BatchRenderer batch(device);
    LightmapSTState lightmapState;

    // 4.
    RenderLoopPassWalk::QueueRenderableCursor queueRenderables(results, loop.GetQueueRangeStart());
    RenderLoopPassWalk::DrawStateTracker<VertexLitDrawState> drawStates;
    // Carried from entry to entry: one that keeps the current state reuses the bindings of the
    // last pass set up.
    const VertexChannelBindings* channels = nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();

    for (const VertexLitPassEntry& entry : passes.entries)
    {
        RenderObjectData& object = objects[size_t(entry.objectIndex)];
        queueRenderables.EnterQueue(object.queueIndex, batch, passContext);

        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        VertexLitDrawState current;
        current.draw.Set(object);
        current.passIndex = entry.GetPassIndex();
        current.record = passes.GetRecord(entry.objectIndex);

        const bool staticBatched = object.staticBatchIndex != 0;
        // The multi-pass bit alone does not rule batching out: with a staticBatchIndex of 7
        // noBatch stays false, with 0 it becomes true.
        const bool noBatch = !staticBatched && (entry.passBits & kVertexLitPassMultiPass) != 0;
        // This has to come before the set-up below, because geometry already in the batch was
        // added under the previous state and must be drawn before lightmaps, lights or pass
        // change.
        const bool newState = drawStates.Begin(current, false, noBatch, object, batch, device, passContext,
                                               VertexLitSameDrawState);

        device.SetWorldMatrix(identity);
        SetupObjectLightmapST(batch, lightmapState, *renderer, staticBatched);
        SetupVertexLitLightmapST(batch, *renderer, staticBatched);

        if (newState)
        {
            if (lightmaps != nullptr)
                lightmaps->SetupRendererLightmaps(object.lightmapIndex);
            // A missing record still goes through the call, as zero lights; skipping it would
            // leave the previous state's lights in force.
            const VertexLitLightsBlock* record = current.record;
            SetupVertexLights(record != nullptr ? record->lightCount : 0,
                              record != nullptr ? record->GetLights() : nullptr);
            channels = object.material->SetPassWithShader(current.passIndex, object.shader, passContext,
                                                          object.GetSubShaderIndex());
        }
        // A pass that failed to apply draws nothing until the next state applies one.
        if (channels != nullptr)
            batch.Add(renderer, node, object.subsetIndex, channels);
    }

    // 5.
    batch.Flush();
    // Done after the flush, since the last batch still has to be drawn with the write mode chosen
    // for this list.
    device.SetSRGBWrite(false);
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    // When there are no entries the loop never moves the cursor, so this call alone covers the
    // queue range.
    queueRenderables.InvokeBelow(loop.GetQueueRangeEnd(), passContext);
    RenderLoopPassWalk::ExecuteListCommandBuffers(loop, passContext, false);
}

bool VertexLitRenderLoop::ShouldRenderPass(uint32_t softVegetation, uint32_t passRequirements, int passType,
                                           bool lightmapped, bool rgbmLightmaps)
{
    // Every required bit must be present in the mask: requirement 1 against mask 0 gives 0 and is
    // refused, while requirement 0 passes with any mask.
    if ((passRequirements & softVegetation) != passRequirements)
        return false;
    // The two flags select at most one of the three vertex types, and kPassAlways comes on top. A
    // lightmapped object without RGBM therefore takes kPassAlways and kPassVertexLM passes, and
    // pass types not named here are left out.
    switch (passType)
    {
    case kPassAlways:
        return true;
    case kPassVertex:
        return !lightmapped;
    case kPassVertexLM:
        return lightmapped && !rgbmLightmaps;
    case kPassVertexLMRGBM:
        return lightmapped && rgbmLightmaps;
    default:
        return false;
    }
}

void VertexLitRenderLoop::SortPassEntries(VertexLitPassEntry* entries, size_t count,
                                          const RenderObjectList& objects, bool opaque)
{
    // A lambda rather than the function's address, so the sort inlines the comparison.
    RenderLoopPassWalk::SortPasses(entries, count, objects, opaque,
                                   [](const VertexLitPassEntry& ea, const VertexLitPassEntry& eb,
                                      const RenderObjectData& a, const RenderObjectData& b)
                                   { return VertexLitCompareStates(ea, eb, a, b); });
}

void VertexLitRenderLoop::PreparePasses(CullResults& results, RenderObjectList& objects, bool opaque,
                                        const ActiveLights* lights, VertexLitPasses& out)
{
    // 1.
    const size_t count = objects.size();
    out.results = &results;
    out.entries.clear();
    out.entries.reserve(count);
    // One slot per object, filled in advance, so that objects skipped by the loop below still have
    // a valid entry to look up.
    out.recordOffsets.assign(count, VertexLitPasses::kNoRecord);
    out.lightBuffer.clear();
    out.lightBuffer.reserve(count * (sizeof(VertexLitLightsBlock) + 3 * sizeof(void*)));
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the mask is 0, which drops the passes marked as soft vegetation.
    const uint32_t softVegetation = quality != nullptr ? quality->GetQualityLevelMaskByte() : 0;
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool rgbmLightmaps = caps.maxTexUnits >= 3 && VertexLitSupportsRGBMLightmaps();
    // The per-object light entries read in the loop come from the light assignment, so its fence
    // must be passed first.
    results.lightAssignmentFence.Sync();
    static const ActiveLights kNoVertexLitLights;
    const ActiveLights& activeLights = lights != nullptr ? *lights : kNoVertexLitLights;

    // 2.
    for (size_t i = 0; i < count; ++i)
    {
        RenderObjectData& object = objects[i];
        // Only the static half of the index counts: 0x0002ffff has a dynamic lightmap but no
        // static one, and is treated as not lightmapped.
        const bool lightmapped = VertexLitHasLightmap(lightmaps, object.GetStaticLightmapIndex());
        // a record keeps a null shader while no error shader has loaded
        const ShaderLab::CompiledShader* compiled =
            object.shader != nullptr ? object.shader->GetCompiledShader() : nullptr;
        if (compiled == nullptr)
            continue;
        int subShader = object.GetSubShaderIndex();
        if (subShader < 0)
        {
            // The choice depends on the lightmap, so two objects with the same shader can end up
            // in different subshaders. A shader with no subshader for the path drops the object.
            subShader = compiled->GetPathSubShader(lightmapped ? ShaderLab::kRenderPathVertexLitLightmaps
                                                               : ShaderLab::kRenderPathVertexLit);
            if (subShader < 0)
                continue;
            // Pass indices in the entries count within this subshader, so the choice is written
            // back for RenderPasses to apply the same one.
            RenderLoopPassWalk::StoreSubShaderIndex(object, subShader);
        }
        // An index that was already on the object may not fit this shader: index 2 with two
        // subshaders skips the object.
        if (subShader >= compiled->GetSubShaderCount())
            continue;
        const ShaderLab::SubShader& sub = compiled->GetSubShader(subShader);

        const PerObjectLightEntry* entries = nullptr;
        int entryCount = 0;
        RenderLoopPassWalk::GetObjectLights(results, object, entries, entryCount);
        out.recordOffsets[i] = SetupVertexLitLights(out.lightBuffer, entries, entryCount, activeLights);

        const int passCount = sub.GetPassCount();
        auto accepts = [&](const ShaderLab::Pass& pass)
        {
            return ShouldRenderPass(softVegetation, pass.GetSoftVegetation() ? 1u : 0u, pass.GetPassType(),
                                    lightmapped, rgbmLightmaps);
        };
        int accepted = 0;
        // Counted ahead because the first entry must already carry the multi-pass bit, before the
        // later passes have been looked at. Two are enough to decide, so the count stops there.
        for (int p = 0; p < passCount && accepted < 2; ++p)
            if (accepts(*sub.GetPass(p)))
                ++accepted;
        const uint32_t multiPass = accepted >= 2 ? kVertexLitPassMultiPass : 0u;
        bool first = true;
        for (int p = 0; p < passCount; ++p)
        {
            const ShaderLab::Pass& pass = *sub.GetPass(p);
            if (!accepts(pass))
                continue;
            VertexLitPassEntry entry;
            entry.objectIndex = int32_t(i);
            // Index and flags share one word, so the index must stay below the flag bits. If
            // passes 1 and 3 are accepted, the entries hold 1 with both flags and 3 with the
            // multi-pass flag alone.
            entry.passBits = uint32_t(p) | (first ? kVertexLitPassFirstOfObject : 0u) | multiPass;
            out.entries.push_back(entry);
            first = false;
        }
    }

    // 3.
    SortPassEntries(out.entries.data(), out.entries.size(), objects, opaque);
}

void VertexLitRenderLoop::Run(RenderLoop& loop, RenderObjectList& objects, bool opaque,
                              const ActiveLights* lights, bool linear, bool firstPass)
{
    VertexLitPasses passes;
    // The loop must have its cull results by now: passes keeps a pointer to them, which
    // RenderPasses dereferences.
    PreparePasses(*loop.GetCullResults(), objects, opaque, lights, passes);

    // 4.
    const bool srgbWrite = RenderLoopPassWalk::WritesSRGB(loop, linear);

    // 5.
    RenderPasses(loop, objects, passes, srgbWrite, firstPass);
}
