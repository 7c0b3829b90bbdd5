/*
 * Gives renderers their default answers and keeps the state culling reads: lightmap slots, the
 * visible flag and lazily refreshed bounds. GetWorldAABB goes through GetTransformInfo, which
 * calls the derived class's UpdateTransformInfo only while a dirty flag is set. SetLightmapIndex
 * folds out-of-range values into "none", which GetLightmapIndex answers as -1 and
 * IsLitByLightProbes tests in raw form.
 */
#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

BaseRenderer::BaseRenderer(RendererType type) : m_RendererType(type)
{
    // Scale 1 and offset 0 leave lightmap UVs unchanged until a real placement is set.
    m_LightmapST[0] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_LightmapST[1] = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    m_LightmapIndex[0] = kNoLightmapIndex;
    m_LightmapIndex[1] = kNoLightmapIndex;
    // Only the bounds start defined: the dirty flags force a refresh before the rest is read.
    m_TransformInfo.worldAABB = AABB::zero;
    m_TransformInfo.localAABB = AABB::zero;
    m_TransformInfo.transformType = 0;
}

BaseRenderer::~BaseRenderer() = default;

bool BaseRenderer::SupportsBatching() const
{
    return false;
}

// Draws nothing, which fits SupportsBatching answering false; a class that answers true there must
// override this as well, or its batched runs will not appear.
void BaseRenderer::RenderMultiple(const BatchInstanceData*, size_t, const VertexChannelBindings&, bool) {}
const IBatchRenderNode* BaseRenderer::GetBatchRenderNode() const
{
    return nullptr;
}

void BaseRenderer::RendererBecameVisible()
{
    m_IsVisibleInScene = 1;
}

void BaseRenderer::RendererBecameInvisible()
{
    m_IsVisibleInScene = 0;
}

float BaseRenderer::GetSortingFudge() const
{
    return 0.0f;
}

int BaseRenderer::GetSubsetIndex(int index) const
{
    return index;
}

int32_t BaseRenderer::GetStaticBatchKey() const
{
    return 0;
}

int32_t BaseRenderer::GetMeshID() const
{
    return 0;
}

int32_t BaseRenderer::GetDistanceSortingOrder() const
{
    return 0;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetTransformInfo().worldAABB;
}

const TransformInfo& BaseRenderer::GetTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        // Cleared only after the update; left set, they would make each later call recompute the
        // info.
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    return m_TransformInfo;
}

bool BaseRenderer::IsLitByLightProbes(bool tetrahedra, bool probes) const
{
    const bool fromProbes = (m_UseLightProbes == 1 && tetrahedra) || (m_UseLightProbes == 2 && probes);
    // 0xFFFE and 0xFFFF both mean "no lightmap".
    return fromProbes && m_LightmapIndex[0] >= 0xFFFE && m_LightmapIndex[1] >= 0xFFFE;
}

int BaseRenderer::GetLightmapIndex(int which) const
{
    // The slot is not range-checked: which must be 0 or 1.
    const uint16_t index = m_LightmapIndex[which];
    return index == kNoLightmapIndex ? -1 : int(index);
}

void BaseRenderer::SetLightmapIndex(int which, int value)
{
    if (value == -1)
    {
        m_LightmapIndex[which] = kNoLightmapIndex;
        return;
    }
    if (value < 0 || value > 0xFFFF)
    {
        m_LightmapIndex[which] = kNoLightmapIndex;
        ErrorString(FormatString("Lightmap index must be less than %d", 0xFFFF).c_str());
        return;
    }
    m_LightmapIndex[which] = uint16_t(value);
}

void BaseRenderer::SetLightmapST(int which, const Vector4f& scaleOffset)
{
    m_LightmapST[which] = scaleOffset;
}

uint32_t BaseRenderer::ComputeSortingKey(int layerIndex, int order)
{
    // Unsigned halves so that one unsigned compare orders by layer, then by order.
    const uint32_t high = (uint32_t(layerIndex) + 32768u) & 0xFFFFu;
    // Layer -1 with order 2 gives 0x7FFF and 0x8002, so 0x7FFF8002, which sorts before layer 0
    // with order 0 at 0x80008000. The masks wrap values outside -32768..32767.
    const uint32_t low = (uint32_t(order) + 32768u) & 0xFFFFu;
    return (high << 16) | low;
}
