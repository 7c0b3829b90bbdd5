#pragma once
// BatchRenderer: the render loops' draw collector. Consecutive objects drawn with one applied
// pass by one renderer type go out together through the first renderer's RenderMultiple (batch 1's
// run walk); anything else is drawn at once through Render. It also carries the per-object
// built-in values the setters of ObjectShaderParams.h collect: they are written into the device's
// built-in block (read when the next pass is applied) and into a pending block that reaches the
// device before the next draw, so the pass already applied sees them too. A stack object of one
// loop invocation; its owner flushes it before it goes. Main thread only.

#include "Runtime/MeshRendering/BatchMeshInterfaces.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ShadersAndMaterials/MaterialPropertyBlock.h"

#include <cstdint>

class BaseRenderer;
class GfxDevice;
struct BuiltinShaderParamValues;
struct VisibleNode;
struct Vector4f;

// One pending instance: the run walk's own item (world matrix, render node, subset, transform
// type), so a run of them is what RenderMultiple takes.
using BatchInstance = BatchInstanceData;

class BatchRenderer
{
public:
    enum
    {
        kReservedInstances = 128
    };

    // Binds the active device.
    BatchRenderer();
    explicit BatchRenderer(GfxDevice& device);
    // Draws what is still pending.
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Collects the object when it can join the pending run, else flushes and draws it at once.
    void Add(BaseRenderer* renderer, const VisibleNode& node, int subsetIndex,
             const VertexChannelBindings* channels);
    // Draws the object at once (pending properties first).
    void AddUnbatched(BaseRenderer* renderer, const VisibleNode& node, int subsetIndex,
                      const VertexChannelBindings* channels);
    // Draws the pending run: one instance through Render, more through RenderMultiple.
    void Flush();
    // Hands the pending per-object values to the device and empties the block.
    void ApplyPendingProperties();

    // A per-object built-in vector: the device's block now, the pending block for the next draw.
    void SetBuiltinVector(int builtinIndex, const Vector4f& value);
    // A per-object built-in texture (name ID of a built-in texture), for the next draw.
    void SetBuiltinTexture(int32_t nameID, int32_t textureDimension, uint32_t textureID);

    // 0 keeps runs from being transformed into one dynamic batch (static batches still join).
    void SetDynamicBatchingAllowed(bool allowed) { m_AllowDynamicBatching = allowed; }
    bool HasPendingProperties() const { return m_PendingProperties.GetPropertyCount() != 0; }
    size_t GetPendingInstanceCount() const { return m_Instances.size(); }
    GfxDevice& GetDevice() const { return m_Device; }

private:
    MaterialPropertyBlock m_PendingProperties;
    BuiltinShaderParamValues& m_Builtins;
    GfxDevice& m_Device;
    dynamic_array<BatchInstance> m_Instances;
    BaseRenderer* m_FirstRenderer = nullptr;
    const VertexChannelBindings* m_Channels = nullptr;
    uint8_t m_RendererType = 0;
    bool m_AllowDynamicBatching = true;
    // Holds the thread's spare storage (render loops make a batch renderer per pass every frame).
    bool m_HoldsSpare = false;
};
