/*
 * Draws a render object list with forward lighting, from choosing passes to issuing the draws. Run
 * picks a subshader per object, writes a light record into one shared buffer, gathers shadow
 * receivers and appends an entry per accepted pass; the entries are then sorted and
 * RenderForwardPasses walks them. Entries find their object by index and its record by offset,
 * since the buffer may move while it grows. The working lists are borrowed from a thread-local
 * spare for the length of a run. Shadow maps are rendered before the list's own drawing begins.
 */
#include "Runtime/CameraRendering/ForwardRenderLoop.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/ForwardShadows.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderLoopPassWalk.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/VertexLitRenderLoop.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/ForwardLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/SceneLighting/ReflectionProbeBlending.h"
#include "Runtime/SceneLighting/ReflectionProbes.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/ShadowKeywords.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Pass.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/SubShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using ShaderLab::kPassAlways;
using ShaderLab::kPassForwardAdd;
using ShaderLab::kPassForwardBase;
using ShaderLab::kPassVertex;
using ShaderLab::kPassVertexLM;
using ShaderLab::kPassVertexLMRGBM;

namespace
{
// The working data of one run: filled by Run, then read by RenderForwardPasses. Offsets and
// entries refer to objects by position, so the object list must keep its order and size in
// between.
struct ForwardLoopState
{
    RenderLoop* loop = nullptr;
    RenderObjectList* objects = nullptr;
    // Per object: its light record's offset in the buffer; kNoRecord for skipped objects.
    std::vector<size_t> recordOffsets;
    // Holds the light records of the whole list in one block of bytes, so an object costs no
    // allocation of its own.
    ForwardLightsBuffer lightBuffer;
    std::vector<ForwardPassEntry> passes;
    ForwardShadowState shadows;

    // All bits set, because 0 is a usable offset and could not mark a skipped object.
    static constexpr size_t kNoRecord = ~size_t(0);
    // The pointer holds until the buffer next grows, so it should be taken once the records are
    // complete, as RenderForwardPasses does.
    const ForwardLightsBlock* GetRecord(int objectIndex) const
    {
        const size_t offset = recordOffsets[size_t(objectIndex)];
        return offset == kNoRecord ? nullptr
                                   : reinterpret_cast<const ForwardLightsBlock*>(lightBuffer.data() + offset);
    }
};

// What a pass draws with; consecutive equal states share one pass set-up and may batch.
struct ForwardDrawState
{
    DrawState draw;
    int passType = -1;
    int passIndex = -1;
    const ForwardLightsBlock* record = nullptr;
    bool receivesShadows = false;
};

// Decides whether two entries may share one pass set-up, going from the cheap tests to the costly
// ones. The record's sh is left out of the comparison because the draw loop hands it to the batch
// for each entry, not with the pass.
bool ForwardSameDrawState(const ForwardDrawState& a, const ForwardDrawState& b)
{
    // One object's passes share its light record, so the record alone cannot make two states
    // equal: another pass of the same object must still be set up.
    if (a.passType != b.passType || a.passIndex != b.passIndex || a.receivesShadows != b.receivesShadows)
        return false;
    // With pass type and index already equal, a shared record settles the matter without the field
    // by field tests. Null is excluded, so two missing records do not count as equal.
    if (a.record == b.record && a.record != nullptr)
        return true;
    if (DrawState::Differs(a.draw, b.draw) || a.record == nullptr || b.record == nullptr)
        return false;
    const ForwardLightsBlock& ra = *a.record;
    const ForwardLightsBlock& rb = *b.record;
    if (ra.mainLight != rb.mainLight || ra.pixelLightCount != rb.pixelLightCount ||
        ra.vertexLightCount != rb.vertexLightCount)
        return false;
    // Compares the light pointers as raw bytes, so the same lights in another order count as
    // different. The counts have to match first, since the length is taken from one record and
    // applied to both.
    if (std::memcmp(ra.GetLights(), rb.GetLights(), size_t(ra.GetLightCount()) * sizeof(void*)) != 0)
        return false;
    // A small tolerance absorbs rounding: fades of 1.0 and 0.9999995 still match, 1.0 and 0.99 do
    // not.
    if (std::fabs(ra.lastPixelLightFade - rb.lastPixelLightFade) > 1e-6f ||
        std::fabs(ra.lastVertexLightFade - rb.lastVertexLightFade) > 1e-6f)
        return false;
    return true;
}

// The instance IDs the comparators read, taken once per object rather than per comparison.
struct ForwardSortIDs
{
    int32_t shader;
    int32_t material;
};

// The lists of the thread's last forward loop, emptied, for the next one: every camera runs its
// loops every frame. A loop run while another holds them makes its own.
struct ForwardLoopSpare
{
    // True while a loop on this thread holds the lists; a nested loop sees it and keeps its own.
    bool taken = false;
    std::vector<size_t> recordOffsets;
    ForwardLightsBuffer lightBuffer;
    std::vector<ForwardPassEntry> passes;
    std::vector<ForwardSortIDs> sortIDs;
};

ForwardLoopSpare& ThreadForwardLoopSpare()
{
    // One spare per thread, so threads need no lock to use it.
    static thread_local ForwardLoopSpare s_Spare;
    return s_Spare;
}

// Lends the spare's lists to a loop for its run and takes them back, emptied, when it ends.
class ForwardLoopLists
{
public:
    // When the spare is already lent, m_Holds stays false and the loop works with the lists it
    // came with; the destructor then does nothing.
    ForwardLoopLists(ForwardLoopState& state, std::vector<ForwardSortIDs>& sortIDs)
        : m_State(state), m_SortIDs(sortIDs), m_Spare(ThreadForwardLoopSpare())
    {
        if (m_Spare.taken)
            return;
        m_Spare.taken = true;
        m_Holds = true;
        Exchange();
    }
    ~ForwardLoopLists()
    {
        if (!m_Holds)
            return;
        // Emptied before the swap, so the spare gets back lists without contents. Clearing a
        // vector keeps its capacity, which is what the next loop gains from.
        m_State.recordOffsets.clear();
        m_State.lightBuffer.resize_uninitialized(0);
        m_State.passes.clear();
        m_SortIDs.clear();
        Exchange();
        // Given up last, once the lists are back in the spare.
        m_Spare.taken = false;
    }
    // A copy would hand the same lists back twice.
    ForwardLoopLists(const ForwardLoopLists&) = delete;
    ForwardLoopLists& operator=(const ForwardLoopLists&) = delete;

private:
    // Swapping twice restores the first arrangement, so one function serves both lending and
    // returning.
    void Exchange()
    {
        std::swap(m_State.recordOffsets, m_Spare.recordOffsets);
        std::swap(m_State.lightBuffer, m_Spare.lightBuffer);
        std::swap(m_State.passes, m_Spare.passes);
        std::swap(m_SortIDs, m_Spare.sortIDs);
    }

    ForwardLoopState& m_State;
    std::vector<ForwardSortIDs>& m_SortIDs;
    ForwardLoopSpare& m_Spare;
    bool m_Holds = false;
};

// Orders two passes by what they draw with (first passes of objects first, then distance bucket,
// lightmap, static batch, shader, material, pass): negative, zero or positive.
int ForwardCompareStates(const ForwardPassEntry& ea, const ForwardPassEntry& eb, const RenderObjectData& a,
                         const RenderObjectData& b, const std::vector<ForwardSortIDs>& ids)
{
    // The masked values are either 0 or the flag, so the larger one is the object's first pass and
    // goes ahead.
    const uint32_t firstA = ea.passBits & kForwardPassFirstOfObject;
    const uint32_t firstB = eb.passBits & kForwardPassFirstOfObject;
    if (firstA != firstB)
        return firstA > firstB ? -1 : 1;
    const uint32_t bucketA = RenderLoopPassWalk::DistanceBucket(a.distance);
    const uint32_t bucketB = RenderLoopPassWalk::DistanceBucket(b.distance);
    if (bucketA != bucketB)
        return bucketA < bucketB ? -1 : 1;
    if (a.lightmapIndex != b.lightmapIndex)
        return a.lightmapIndex < b.lightmapIndex ? -1 : 1;
    // Runs downwards, unlike the other keys: index 3 comes before 1, and 1 before 0, the value for
    // objects outside a static batch.
    if (a.staticBatchIndex != b.staticBatchIndex)
        return a.staticBatchIndex > b.staticBatchIndex ? -1 : 1;
    // Looked up by object index and not by position among the entries, because the sort moves the
    // entries.
    const ForwardSortIDs& idsA = ids[size_t(ea.objectIndex)];
    const ForwardSortIDs& idsB = ids[size_t(eb.objectIndex)];
    if (idsA.shader != idsB.shader)
        return idsA.shader < idsB.shader ? -1 : 1;
    if (idsA.material != idsB.material)
        return idsA.material < idsB.material ? -1 : 1;
    // Separates entries that share shader and material but draw different passes.
    if (ea.GetPassIndex() != eb.GetPassIndex())
        return ea.GetPassIndex() < eb.GetPassIndex() ? -1 : 1;
    return 0;
}

// The GLES devices decode lightmaps as double-LDR: no device here reads RGBM-encoded ones.
bool ForwardSupportsRGBMLightmaps()
{
    return false;
}

// Walks the sorted entries and draws them. Additive passes are drawn once per pixel light without
// batching; the other types set their pass up when the state changes and may batch. Device state
// changed on the way, such as the scissor and the shadow keywords, is put back at the end.
void RenderForwardPasses(ForwardLoopState& state, bool leftovers, bool srgbWrite, bool firstPass)
{
    RenderLoop& loop = *state.loop;
    RenderObjectList& objects = *state.objects;
    CullResults& results = *loop.GetCullResults();
    GfxDevice& device = GetGfxDevice();
    GlobalShaderState& passContext = GetGlobalShaderState();

    // 1. The scissor is the loop's own while it draws additive lights.
    const int savedScissorEnabled = device.IsScissorEnabled() ? 1 : 0;
    int32_t savedScissor[4] = {0, 0, 0, 0};
    device.GetScissorRect(savedScissor);
    // Keywords left over from earlier drawing would otherwise carry into the shadow maps and the
    // first pass.
    ClearShadowKeywords(passContext.keywords.keywords);
    // Comes before BeginList, so that the list's own set-up follows whatever state the shadow maps
    // leave behind.
    RenderForwardShadowMaps(state.shadows, loop, passContext);
    const bool anyShadows = state.shadows.AnyShadows();

    // 4.
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    if (lightmaps != nullptr)
        lightmaps->SetBuiltinVectors();
    RenderLoopPassWalk::BeginList(loop, device, srgbWrite, firstPass);
    // 5.
    RenderLoopPassWalk::ExecuteListCommandBuffers(loop, passContext, true);

    // 6.
    BatchRenderer batch(device);
    LightmapSTState lightmapState;
    LightProbeState probeState;
    ReflectionProbeState reflectionState;
    SphericalHarmonicsL2 zeroSH;
    zeroSH.SetZero();
    // Starts from zero light probes, the value that entries other than forward base ones use
    // below.
    SetupObjectLightProbesIfChanged(batch, probeState, zeroSH);
    ReflectionProbeBlendData defaultReflection;
    // Cleared first, so that a scene without reflection probes still has defined default data.
    defaultReflection.Clear();
    if (const ReflectionProbes* probes = GetReflectionProbesPtr())
        probes->GetDefaultProbeData(defaultReflection);
    ReflectionProbeBlendData objectReflection;

    // 7.
    RenderLoopPassWalk::QueueRenderableCursor queueRenderables(results, loop.GetQueueRangeStart());
    RenderLoopPassWalk::DrawStateTracker<ForwardDrawState> drawStates;
    const VertexChannelBindings* channels = nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();

    for (const ForwardPassEntry& entry : state.passes)
    {
        RenderObjectData& object = objects[size_t(entry.objectIndex)];
        // Not null here: Run stores a record's offset before it appends entries for that object.
        // The code below relies on this and reads the record untested.
        const ForwardLightsBlock* record = state.GetRecord(entry.objectIndex);
        queueRenderables.EnterQueue(object.queueIndex, batch, passContext);

        const VisibleNode& node = *object.visibleNode;
        BaseRenderer* renderer = node.renderer;
        const int passType = entry.GetPassType();
        const int passIndex = entry.GetPassIndex();
        ForwardDrawState current;
        current.draw.Set(object);
        current.passType = passType;
        current.passIndex = passIndex;
        current.record = record;
        // When no shadow map was rendered the per-node test is skipped and nothing receives
        // shadows.
        current.receivesShadows = anyShadows && ForwardReceivesShadows(state.shadows, loop, node);

        const bool staticBatched = object.staticBatchIndex != 0;
        // Statically batched objects may batch in both cases. Others may not in a leftover list or
        // when they have several passes: with batch index 0 and two accepted passes this is true,
        // with index 4 it is false.
        const bool noBatch = !staticBatched && (leftovers || (entry.passBits & kForwardPassMultiPass) != 0);
        const bool newState = drawStates.Begin(current, passType == kPassForwardAdd, noBatch, object, batch,
                                               device, passContext, ForwardSameDrawState);

        // These per-object inputs go through the batch for each entry, including one that shares
        // its pass set-up with the entry before it.
        SetupObjectLightmapST(batch, lightmapState, *renderer, staticBatched);
        // Probe lighting goes into the forward base pass alone; other passes get zero, so an
        // additive pass does not add it a second time.
        SetupObjectLightProbesIfChanged(batch, probeState,
                                        passType == kPassForwardBase ? record->sh : zeroSH);
        GetReflectionProbeData(*renderer, node.worldAABB, defaultReflection, objectReflection);
        SetupObjectReflectionProbesIfChanged(batch, reflectionState, objectReflection);

        const int subShader = object.GetSubShaderIndex();
        if (passType == kPassForwardAdd)
        {
            const ActiveLight* const* lights = record->GetLights();
            // The pixel lights stand at the front of the record's light array, so counting to
            // pixelLightCount leaves out the vertex lights behind them.
            for (int j = 0; j < record->pixelLightCount; ++j)
            {
                const ActiveLight& light = *lights[j];
                // Just the last pixel light is faded. With three of them, lights 0 and 1 use 1.0
                // and light 2 uses lastPixelLightFade.
                const float fade = j == record->pixelLightCount - 1 ? record->lastPixelLightFade : 1.0f;
                SetupForwardAddLight(*light.light, fade);
                const bool directional = light.lightType == kLightDirectional;
                // A directional light reaches the whole view, so drawing is limited to a screen
                // rectangle for the other types alone.
                if (!directional)
                    SetLightScissorRect(light.screenRect, loop.GetRenderRect(), false, device);
                const bool shadowed = current.receivesShadows &&
                                      SetupForwardShadowReceiver(state.shadows, loop, &light, passContext);
                // Has to follow the light and shadow set-up, because the pass is chosen with the
                // keywords in passContext. It is repeated for each light, as the values differ.
                channels =
                    object.material->SetPassWithShader(passIndex, object.shader, passContext, subShader);
                if (channels != nullptr)
                    batch.AddUnbatched(renderer, node, object.subsetIndex, channels);
                // Otherwise a next light without shadows would be drawn with this light's shadow
                // keywords.
                if (shadowed)
                    ClearShadowKeywords(passContext.keywords.keywords);
                // Undone per light, so a directional light that follows is not cut to this light's
                // rectangle.
                if (!directional)
                    RestoreScissorRect(savedScissorEnabled, savedScissor, device);
            }
            // the next state must set its pass up again
            channels = nullptr;
            continue;
        }

        if (newState)
        {
            switch (passType)
            {
            case kPassVertex:
            case kPassVertexLM:
            case kPassVertexLMRGBM:
                // Lights are set up under an identity world matrix, so that no matrix left by an
                // earlier object applies to them.
                device.SetWorldMatrix(identity);
                SetupVertexLights(record->vertexLightCount, record->GetVertexLights());
                break;
            case kPassForwardBase:
                device.SetWorldMatrix(identity);
                SetupForwardBaseLights(*record);
                // The base pass takes shadows from the main light; shadows of the other pixel
                // lights are handled in the additive branch.
                if (current.receivesShadows)
                    SetupForwardShadowReceiver(state.shadows, loop, record->mainLight, passContext);
                break;
            default:
                // Passes such as kPassAlways are drawn without lights, so those of an earlier
                // vertex pass have to be switched off.
                device.DisableLights(0);
                break;
            }
            // Every pass type binds the renderer's lightmaps.
            if (lightmaps != nullptr)
                lightmaps->SetupRendererLightmaps(object.lightmapIndex);
            // Comes after lights, shadow keywords and lightmaps, since the pass is set up from the
            // state they leave.
            channels = object.material->SetPassWithShader(passIndex, object.shader, passContext, subShader);
        }
        // channels carries over from the entry that set the pass up; if that gave null, entries
        // sharing its state are skipped too.
        if (channels != nullptr)
            batch.Add(renderer, node, object.subsetIndex, channels);
        // The keywords have done their work once the pass is set up. Clearing them here keeps them
        // out of the next entry's pass.
        if (passType == kPassForwardBase)
            ClearShadowKeywords(passContext.keywords.keywords);
    }

    // 8.
    batch.Flush();
    // Follows the flush, so the queued draws still went out under the state they were set up with.
    ClearShadowKeywords(passContext.keywords.keywords);
    RestoreScissorRect(savedScissorEnabled, savedScissor, device);
    // Moves on to the end of the queue range, so renderables queued after the last object, or in a
    // range without objects, still get their turn.
    queueRenderables.InvokeBelow(loop.GetQueueRangeEnd(), passContext);

    // 9.
    device.SetSRGBWrite(false);
    // Restores the loop's camera view, so the command buffers that follow do not depend on what
    // the draws left set.
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    RenderLoopPassWalk::ExecuteListCommandBuffers(loop, passContext, false);
}
} // namespace

// Decides whether a pass takes part for an object. The soft-vegetation test comes first and holds
// for both the forward and the vertex-lit rules.
bool ForwardRenderLoop::ShouldRenderPass(uint32_t softVegetation, uint32_t passRequirements, int passType,
                                         bool lightmapped, bool vertexLitFallback, bool hasPixelLights,
                                         bool rgbmLightmaps)
{
    // The pass runs when its required bits are all present. A requirement of 1 fails against a
    // mask of 2 (2 & 1 is 0) and passes against 3; a requirement of 0 passes with each mask.
    if ((passRequirements & softVegetation) != passRequirements)
        return false;
    // Objects that fall back to their vertex-lit subshader run the passes the vertex-lit loop would.
    if (vertexLitFallback)
        return VertexLitRenderLoop::ShouldRenderPass(softVegetation, passRequirements, passType, lightmapped,
                                                     rgbmLightmaps);
    switch (passType)
    {
    case kPassAlways:
    case kPassForwardBase:
        return true;
    case kPassForwardAdd:
        // An additive pass is drawn once per pixel light, so without one the entry would draw
        // nothing.
        return hasPixelLights;
    // Vertex-lit pass types in a forward subshader end here; they are reached through the fallback
    // branch above.
    default:
        return false;
    }
}

// Walks the passes twice, because the multi-pass flag belongs in the first entry too and is not
// known until a second accepted pass turns up. With passes 0 and 2 accepted out of three, both
// entries get the flag and pass 0 alone is marked as first.
void ForwardRenderLoop::AppendPassEntries(const ShaderLab::SubShader& subShader, int32_t objectIndex,
                                          const ForwardPassChoice& choice, std::vector<ForwardPassEntry>& out)
{
    const int passCount = subShader.GetPassCount();
    auto accepts = [&](const ShaderLab::Pass& pass)
    {
        return ShouldRenderPass(choice.softVegetation, pass.GetSoftVegetation() ? 1u : 0u, pass.GetPassType(),
                                choice.lightmapped, choice.vertexLitFallback, choice.hasPixelLights,
                                choice.rgbmLightmaps);
    };
    int accepted = 0;
    // Stops at two, which is enough to tell one pass from several.
    for (int p = 0; p < passCount && accepted < 2; ++p)
        if (accepts(*subShader.GetPass(p)))
            ++accepted;
    const uint32_t multiPass = accepted >= 2 ? kForwardPassMultiPass : 0u;
    bool first = true;
    for (int p = 0; p < passCount; ++p)
    {
        const ShaderLab::Pass& pass = *subShader.GetPass(p);
        if (!accepts(pass))
            continue;
        ForwardPassEntry entry;
        entry.objectIndex = objectIndex;
        // The pass index fills the low bits and has to stay below 1 << kForwardPassTypeShift, or
        // it would run into the pass type.
        entry.passBits = uint32_t(p) | (uint32_t(pass.GetPassType()) << kForwardPassTypeShift) |
                         (first ? kForwardPassFirstOfObject : 0u) | multiPass;
        out.push_back(entry);
        first = false;
    }
}

// Builds light records and pass entries for the list, sorts the entries and draws them. Objects
// without a compiled shader or a usable subshader are left out, and the rest of the list goes on.
void ForwardRenderLoop::Run(RenderLoop& loop, RenderObjectList& objects, bool opaque, bool leftovers,
                            const ActiveLights* lights, bool linear, bool firstPass)
{
    CullResults& results = *loop.GetCullResults();
    // 1.
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings there are no pixel lights, and the mask of 0 turns away passes that
    // need soft vegetation.
    const int32_t pixelLightCount = quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
    const uint32_t softVegetation = quality != nullptr ? quality->GetQualityLevelMaskByte() : 0;
    const RenderSettings* renderSettings = GetRenderSettingsPtr();
    ForwardLightSettings lightSettings;
    lightSettings.maxPixelLights = pixelLightCount;
    if (renderSettings != nullptr)
        lightSettings.ambientSH = renderSettings->GetAmbientProbe();
    else
        lightSettings.ambientSH.SetZero();

    // 2. Shadows: opaque lists only.
    const GraphicsCaps& caps = GetGraphicsCaps();
    // ForwardSupportsRGBMLightmaps returns false, so this is false whatever the number of texture
    // units.
    const bool rgbmLightmaps = caps.maxTexUnits >= 3 && ForwardSupportsRGBMLightmaps();

    // 3.
    ForwardLoopState state;
    state.loop = &loop;
    state.objects = &objects;
    const size_t count = objects.size();
    std::vector<ForwardSortIDs> sortIDs;
    // Declared after state and sortIDs so that it is destroyed before them: its destructor still
    // swaps their lists back.
    const ForwardLoopLists lent(state, sortIDs);
    // Filled after the lists are borrowed, since the swap replaces them. Each object starts as
    // skipped, so a continue below needs no marking.
    state.recordOffsets.assign(count, ForwardLoopState::kNoRecord);
    // An estimate with room for three light pointers per object; objects with more make the buffer
    // grow.
    state.lightBuffer.reserve(count * (sizeof(ForwardLightsBlock) + 3 * sizeof(void*)));
    state.passes.reserve(count);
    state.shadows.enabled = ForwardShadowsConsidered(loop, opaque);
    state.shadows.soft = SoftShadowsEnabled();
    if (state.shadows.enabled)
        state.shadows.shadowDistance = loop.GetShadowCullData()->shadowDistance;
    sortIDs.resize(count);
    // Waits for the light assignment to finish, because the loop below reads its results through
    // GetObjectLights.
    results.lightAssignmentFence.Sync();
    static const ActiveLights kNoActiveLights;
    const ActiveLights& activeLights = lights != nullptr ? *lights : kNoActiveLights;

    // 4.
    for (size_t i = 0; i < count; ++i)
    {
        RenderObjectData& object = objects[i];
        // Stored before the skips, so that position i keeps belonging to object i.
        sortIDs[i] = ForwardSortIDs{RenderLoopPassWalk::InstanceID(object.shader),
                                    RenderLoopPassWalk::InstanceID(object.material)};
        // Indices of 0xfffe and above count as not lightmapped, while index 0 is a real lightmap.
        uint8_t flags = object.GetStaticLightmapIndex() < 0xfffe ? kForwardLightsLightmapped : 0;
        // Taken before more flags are added; later on a non-zero value would no longer mean
        // lightmapped.
        const bool lightmapped = flags != 0;
        const ShaderLab::CompiledShader* compiled =
            object.shader != nullptr ? object.shader->GetCompiledShader() : nullptr;
        if (compiled == nullptr)
            continue;
        // A negative index means that no subshader has been chosen yet: forward is tried first,
        // then the vertex-lit path that fits the lightmapping.
        int subShader = object.GetSubShaderIndex();
        if (subShader < 0)
        {
            subShader = compiled->GetPathSubShader(ShaderLab::kRenderPathForward);
            if (subShader < 0)
            {
                subShader = compiled->GetPathSubShader(lightmapped ? ShaderLab::kRenderPathVertexLitLightmaps
                                                                   : ShaderLab::kRenderPathVertexLit);
                // Set for a subshader found by the fallback, so an index chosen beforehand is
                // treated as forward.
                flags |= kForwardLightsVertexLit;
            }
            if (subShader < 0)
                continue;
            // Kept in the object because RenderForwardPasses reads the index again when it sets up
            // passes.
            RenderLoopPassWalk::StoreSubShaderIndex(object, subShader);
        }
        // Guards the lookup below against a stored index that this shader does not have.
        if (subShader >= compiled->GetSubShaderCount())
            continue;
        const ShaderLab::SubShader& sub = compiled->GetSubShader(subShader);
        const bool vertexLitFallback = (flags & kForwardLightsVertexLit) != 0;
        // Without an additive pass there is nothing to draw extra pixel lights with, so the light
        // set-up is told through a flag.
        if (!vertexLitFallback && !sub.hasForwardAddPass)
            flags |= kForwardLightsNoAddPasses;

        const VisibleNode& node = *object.visibleNode;
        const PerObjectLightEntry* entries = nullptr;
        int entryCount = 0;
        RenderLoopPassWalk::GetObjectLights(results, object, entries, entryCount);
        // The settings are shared by the whole list; the flags are the part that changes per
        // object.
        lightSettings.flags = flags;
        const size_t offset = SetupObjectForwardLights(state.lightBuffer, entries, entryCount, activeLights,
                                                       node, lightSettings);
        state.recordOffsets[i] = offset;
        // Good for this iteration alone, since adding the next object's record may move the
        // buffer.
        const ForwardLightsBlock& record =
            *reinterpret_cast<const ForwardLightsBlock*>(state.lightBuffer.data() + offset);
        // 5.
        GatherForwardShadowReceivers(state.shadows, loop, record, node, sub);

        // 6.
        ForwardPassChoice choice;
        choice.softVegetation = softVegetation;
        choice.lightmapped = lightmapped;
        choice.vertexLitFallback = vertexLitFallback;
        choice.hasPixelLights = record.pixelLightCount > 0;
        choice.rgbmLightmaps = rgbmLightmaps;
        AppendPassEntries(sub, int32_t(i), choice, state.passes);
    }

    // 5.
    RenderLoopPassWalk::SortPasses(state.passes.data(), state.passes.size(), objects, opaque,
                                   [&sortIDs](const ForwardPassEntry& ea, const ForwardPassEntry& eb,
                                              const RenderObjectData& a, const RenderObjectData& b)
                                   { return ForwardCompareStates(ea, eb, a, b, sortIDs); });

    // 6.
    const bool srgbWrite = RenderLoopPassWalk::WritesSRGB(loop, linear);

    // Runs while the borrowed lists are still held: they go back to the spare when Run returns.
    RenderForwardPasses(state, leftovers, srgbWrite, firstPass);
}
