#include "Runtime/MeshRendering/SkinnedMeshRenderer.h"

#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>

ORVEX_IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode)
{
    m_MeshUserNode.object = this;
    m_UpdateListNode.owner = this;
}

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

ORVEX_IMPLEMENT_TRANSFER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::PrepareForDestroy() { Super::PrepareForDestroy(); }
void SkinnedMeshRenderer::AfterLoad(int mode) { Super::AfterLoad(mode); }
void SkinnedMeshRenderer::ResetWithContext() { Super::ResetWithContext(); }
void SkinnedMeshRenderer::Deactivate(int mode) { Super::Deactivate(mode); }
void SkinnedMeshRenderer::UpdateSceneState() { Super::UpdateSceneState(); }
void SkinnedMeshRenderer::RendererBecameVisible() { Super::RendererBecameVisible(); }
void SkinnedMeshRenderer::RendererBecameInvisible() { Super::RendererBecameInvisible(); }
void SkinnedMeshRenderer::UpdateTransformInfo() { Super::UpdateTransformInfo(); }
void SkinnedMeshRenderer::Render(int, const VertexChannelBindings&) {}

Mesh* SkinnedMeshRenderer::GetMesh() const { return DereferenceAs<Mesh>(m_Mesh.GetInstanceID()); }

void SkinnedMeshRenderer::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    m_CachedMesh = GetMesh();
    m_BlendShapeChannelCount = m_CachedMesh ? m_CachedMesh->GetBlendShapeChannelCount() : 0;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    const size_t usable = std::min(m_BlendShapeWeights.size(), size_t(std::max(m_BlendShapeChannelCount, 0)));
    return index < usable ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float value)
{
    if (index >= uint32_t(std::max(m_BlendShapeChannelCount, 0)))
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Array index (%d) is out of bounds (size=%d)", int(index),
                      int(m_BlendShapeWeights.size()));
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    if (m_BlendShapeWeights.size() < size_t(index) + 1)
        m_BlendShapeWeights.resize(size_t(m_BlendShapeChannelCount), 0.0f);
    m_BlendShapeWeights[index] = value;
}
