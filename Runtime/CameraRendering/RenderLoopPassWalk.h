#pragma once

// What the forward and the vertex-lit loops do alike while they prepare and walk a list's passes.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/CommandBuffer.h"
#include "Runtime/CameraRendering/RenderLoop.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/RenderObjectList.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/MeshRendering/BatchRenderer.h"
#include "Runtime/MeshRendering/ObjectShaderParams.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace RenderLoopPassWalk
{
// The sort key of a distance: its sign and the top of its exponent, so nearby objects compare equal.
inline uint32_t DistanceBucket(float distance)
{
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

inline int32_t InstanceID(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Keeps the object's negative-scale bit while storing the subshader the loop chose.
inline void StoreSubShaderIndex(RenderObjectData& object, int subShader)
{
    object.subShaderIndex = uint16_t((object.subShaderIndex & kRenderObjectOddNegativeScale) |
                                     (uint32_t(subShader) & kRenderObjectSubShaderMask));
}

// The lights the culling assigned to the object's visible node; none where it assigned none.
inline void GetObjectLights(const CullResults& results, const RenderObjectData& object,
                            const PerObjectLightEntry*& entries, int& entryCount)
{
    entries = nullptr;
    entryCount = 0;
    if (results.perObjectLightOffsets.empty())
        return;
    const size_t nodeIndex = size_t(object.visibleNode - results.nodes.data());
    if (nodeIndex + 1 < results.perObjectLightOffsets.size())
    {
        const uint32_t first = results.perObjectLightOffsets[nodeIndex];
        entries = results.perObjectLights.data() + first;
        entryCount = int(results.perObjectLightOffsets[nodeIndex + 1] - first);
    }
}

// Linear rendering writes sRGB unless the camera targets a texture that reads and writes linear values.
inline bool WritesSRGB(RenderLoop& loop, bool linear)
{
    RenderTexture* target = DereferenceAs<RenderTexture>(loop.GetCamera().GetTargetTexture().GetInstanceID());
    return linear && (target == nullptr || target->GetSRGBReadWrite());
}

// The camera's buffers before (10 opaque, 16 transparent) or after (11, 17) a list.
inline void ExecuteListCommandBuffers(RenderLoop& loop, GlobalShaderState& passContext, bool before)
{
    const bool opaque = loop.GetQueueRangeStart() < kOpaqueQueueRangeEnd;
    const int event = opaque ? (before ? kCameraEventBeforeForwardOpaque : kCameraEventAfterForwardOpaque)
                             : (before ? kCameraEventBeforeForwardAlpha : kCameraEventAfterForwardAlpha);
    loop.GetCamera().ExecuteCommandBuffers(event, passContext);
}

// The set-up before a list's first pass: camera view, sRGB writes, the first list's clear, ambient.
inline void BeginList(RenderLoop& loop, GfxDevice& device, bool srgbWrite, bool firstPass)
{
    device.SetViewMatrix(loop.GetWorldToCameraMatrix());
    device.SetSRGBWrite(srgbWrite);
    if (firstPass)
        loop.GetCamera().Clear(false);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->UpdateAmbientColors();
}

// A transparent list's order: back to front, the state order (StateOrder: negative, zero or positive
// for two passes and their objects) only among equal distances.
template <class Entry, class StateOrder> struct TransparentPassLess
{
    const RenderObjectList& objects;
    StateOrder stateOrder;
    bool operator()(const Entry& ea, const Entry& eb) const
    {
        const RenderObjectData& a = objects[size_t(ea.objectIndex)];
        const RenderObjectData& b = objects[size_t(eb.objectIndex)];
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.queueIndex != b.queueIndex)
            return a.queueIndex < b.queueIndex;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.distanceSortingOrder != b.distanceSortingOrder)
            return a.distanceSortingOrder < b.distanceSortingOrder;
        if (a.materialIndex != b.materialIndex)
            return a.materialIndex < b.materialIndex;
        if (const int order = stateOrder(ea, eb, a, b))
            return order < 0;
        return ea.objectIndex < eb.objectIndex;
    }
};

// An opaque list's order: by state first, near to far within it.
template <class Entry, class StateOrder> struct OpaquePassLess
{
    const RenderObjectList& objects;
    StateOrder stateOrder;
    bool operator()(const Entry& ea, const Entry& eb) const
    {
        const RenderObjectData& a = objects[size_t(ea.objectIndex)];
        const RenderObjectData& b = objects[size_t(eb.objectIndex)];
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.queueIndex != b.queueIndex)
            return a.queueIndex < b.queueIndex;
        if (const int order = stateOrder(ea, eb, a, b))
            return order < 0;
        if (a.distance != b.distance)
            return a.distance > b.distance;
        if (a.distanceSortingOrder != b.distanceSortingOrder)
            return a.distanceSortingOrder > b.distanceSortingOrder;
        return ea.objectIndex < eb.objectIndex;
    }
};

// Sorts a list's passes in its order.
template <class Entry, class StateOrder>
void SortPasses(Entry* entries, size_t count, const RenderObjectList& objects, bool opaque,
                StateOrder stateOrder)
{
    if (opaque)
        std::sort(entries, entries + count, OpaquePassLess<Entry, StateOrder>{objects, stateOrder});
    else
        std::sort(entries, entries + count, TransparentPassLess<Entry, StateOrder>{objects, stateOrder});
}

// Walks the render manager's queue renderables forward only, once per loop invocation. It starts at
// the list's queue range: a renderable keyed below it (a projector on an alpha-tested material) was
// invoked by the list drawn before and must not run again for this one.
class QueueRenderableCursor
{
public:
    QueueRenderableCursor(CullResults& results, int32_t rangeStart)
        : m_Results(results), m_Renderables(GetRenderManager().GetQueueRenderables()),
          m_Next(m_Renderables.lower_bound(rangeStart)), m_LastQueue(rangeStart)
    {
    }
    // Before the first pass of a later queue: flushes the batch and invokes every renderable whose
    // key is not above that queue.
    void EnterQueue(int32_t queue, BatchRenderer& batch, GlobalShaderState& passContext)
    {
        if (queue <= m_LastQueue)
            return;
        batch.Flush();
        for (; m_Next != m_Renderables.end() && m_Next->first <= queue; ++m_Next)
            m_Next->second->RenderQueueRenderable(m_Results, passContext);
        m_LastQueue = queue;
    }
    // The rest of the range.
    void InvokeBelow(int32_t rangeEnd, GlobalShaderState& passContext)
    {
        for (; m_Next != m_Renderables.end() && m_Next->first < rangeEnd; ++m_Next)
            m_Next->second->RenderQueueRenderable(m_Results, passContext);
    }

private:
    CullResults& m_Results;
    const RenderManager::QueueRenderables& m_Renderables;
    RenderManager::QueueRenderables::const_iterator m_Next;
    int32_t m_LastQueue;
};

// Tracks the draw state of consecutive passes: equal states share one pass set-up and may batch.
template <class State> class DrawStateTracker
{
public:
    // Whether the pass must set its state up; flushes the batch wherever the pass cannot join it.
    template <class SameFn>
    bool Begin(const State& current, bool forceNew, bool noBatch, const RenderObjectData& object,
               BatchRenderer& batch, GfxDevice& device, GlobalShaderState& passContext, SameFn same)
    {
        if (forceNew || !m_HavePrevious || !same(m_Previous, current))
        {
            batch.Flush();
            m_Previous = current;
            m_HavePrevious = true;
            SetupObjectLODFade(device, passContext.keywords, current.draw.lodFade);
            return true;
        }
        if (noBatch || object.shader->IsBatchingDisabled(current.draw.lodFade))
            batch.Flush();
        return false;
    }

private:
    State m_Previous;
    bool m_HavePrevious = false;
};
} // namespace RenderLoopPassWalk
