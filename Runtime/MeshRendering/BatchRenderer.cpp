/*
 * Gathers consecutive draws into runs and sends each run to the device as late as it can. Add
 * either extends the current run or flushes it; a run ends when the channels or renderer type
 * change, when an object cannot batch, or on an explicit Flush. Built-in values set between draws
 * wait in a property block that the next Add or AddUnbatched hands over first. Instance storage is
 * borrowed from the thread and given back by the destructor.
 */
#include "Runtime/MeshRendering/BatchRenderer.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"

#include <utility>

namespace
{
// The instance list and pending block of the thread's last batch renderer, kept with their
// capacity for the next one; a batch renderer made while another holds them gets its own.
struct BatchRendererSpare
{
    dynamic_array<BatchInstance> instances;
    MaterialPropertyBlock properties;
    bool taken = false;
};

BatchRendererSpare& ThreadSpare()
{
    static thread_local BatchRendererSpare s_Spare;
    return s_Spare;
}
} // namespace

BatchRenderer::BatchRenderer() : BatchRenderer(GetGfxDevice()) {}

BatchRenderer::BatchRenderer(GfxDevice& device) : m_Builtins(device.GetBuiltinParamValues()), m_Device(device)
{
    BatchRendererSpare& spare = ThreadSpare();
    if (!spare.taken)
    {
        spare.taken = true;
        m_HoldsSpare = true;
        // Swapping trades buffers without copying, so capacity grown by an earlier holder is
        // reused; the contents are then emptied because only the storage is wanted.
        std::swap(m_Instances, spare.instances);
        m_PendingProperties.Swap(spare.properties);
        m_Instances.resize_uninitialized(0);
        m_PendingProperties.Clear();
    }
    m_Instances.reserve(kReservedInstances);
}

BatchRenderer::~BatchRenderer()
{
    // The flush has to come first, since it draws from m_Instances, which is handed back below.
    // Values still pending at this point are dropped, not applied.
    Flush();
    if (!m_HoldsSpare)
        return;
    BatchRendererSpare& spare = ThreadSpare();
    m_PendingProperties.Clear();
    std::swap(m_Instances, spare.instances);
    m_PendingProperties.Swap(spare.properties);
    spare.taken = false;
}

void BatchRenderer::ApplyPendingProperties()
{
    if (m_PendingProperties.GetPropertyCount() == 0)
        return;
    m_Device.SetMaterialProperties(m_PendingProperties);
    m_PendingProperties.Clear();
}

void BatchRenderer::Add(BaseRenderer* renderer, const VisibleNode& node, int subsetIndex,
                        const VertexChannelBindings* channels)
{
    ApplyPendingProperties();
    const IBatchRenderNode* batchNode = renderer->GetBatchRenderNode();
    // the pass's channel record carries no batching flag of its own: every pass may batch
    const bool batchable = batchNode != nullptr && renderer->SupportsBatching() && channels != nullptr;
    const uint8_t type = uint8_t(renderer->GetRendererType());
    // Flush draws with the old m_Channels, so it must run before the new ones are stored. With
    // renderer types 1, 1, 2 on the same channels, the third object sends the first two through
    // RenderMultiple and starts a run of its own.
    if (channels != m_Channels || type != m_RendererType || !batchable)
    {
        Flush();
        m_Channels = channels;
        m_RendererType = type;
    }
    if (batchable)
    {
        // Flush calls this one renderer on behalf of the whole run, so it must stay alive until
        // then.
        if (m_Instances.empty())
            m_FirstRenderer = renderer;
        BatchInstance& instance = *m_Instances.push_back_slot();
        instance.worldMatrix = node.worldMatrix;
        instance.node = batchNode;
        instance.subMeshIndex = subsetIndex;
        instance.transformType = int32_t(node.transformType);
        return;
    }
    if (channels == nullptr)
        return;
    m_Device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    renderer->Render(subsetIndex, *channels);
}

void BatchRenderer::AddUnbatched(BaseRenderer* renderer, const VisibleNode& node, int subsetIndex,
                                 const VertexChannelBindings* channels)
{
    ApplyPendingProperties();
    if (channels == nullptr)
        return;
    m_Device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    renderer->Render(subsetIndex, *channels);
}

void BatchRenderer::Flush()
{
    const size_t count = m_Instances.size();
    if (count == 0)
        return;
    if (count == 1)
    {
        // Render takes no matrix, so the instance's own is set on the device first; for longer
        // runs the matrices travel inside the instance array.
        const BatchInstance& instance = m_Instances[0];
        m_Device.SetWorldMatrixAndType(instance.worldMatrix, uint32_t(instance.transformType));
        m_FirstRenderer->Render(instance.subMeshIndex, *m_Channels);
    }
    else
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        // Missing build settings count as allowing dynamic batching.
        const bool dynamicBatching =
            m_AllowDynamicBatching && (settings == nullptr || settings->enableDynamicBatching);
        m_FirstRenderer->RenderMultiple(m_Instances.data(), count, *m_Channels, dynamicBatching);
    }
    m_Instances.resize_uninitialized(0);
    m_FirstRenderer = nullptr;
}

void BatchRenderer::SetBuiltinVector(int builtinIndex, const Vector4f& value)
{
    m_Builtins.GetVector(builtinIndex) = value;
    m_PendingProperties.AddPropertyVector(int32_t(kFastPropertyBuiltinVectorTag | uint32_t(builtinIndex)),
                                          value.GetPtr());
}

void BatchRenderer::SetBuiltinTexture(int32_t nameID, int32_t textureDimension, uint32_t textureID)
{
    // Textures go only into the pending block; unlike vectors, nothing is written to m_Builtins
    // here.
    m_PendingProperties.AddPropertyTexture(nameID, textureDimension, textureID);
}
