/*
 * Collects renderers into two parallel arrays, node and world bounds at the same index, and
 * destroys them from a chosen index to the end.
 */
#include "Runtime/GraphicsResources/Renderers/IntermediateRenderers.h"

#include "Runtime/GraphicsResources/Renderers/BaseRenderer.h"

IntermediateRenderers::IntermediateRenderers() : m_Nodes(kMemRenderer), m_Bounds(kMemRenderer) {}

IntermediateRenderers::~IntermediateRenderers()
{
    Clear();
}

void IntermediateRenderers::Add(BaseRenderer& renderer)
{
    SceneNode node;
    node.renderer = &renderer;
    // Layer and bounds are read once here; later changes to the renderer don't reach the arrays.
    node.layer = uint32_t(renderer.GetLayer());
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
}

void IntermediateRenderers::RemoveFrom(int index)
{
    if (index < 0)
        index = 0;
    // An index at or past the end removes nothing.
    const size_t first = size_t(index);
    if (first >= m_Nodes.size())
        return;
    for (size_t i = first; i < m_Nodes.size(); ++i)
    {
        // The class's own operator delete returns a pooled renderer's block to its pool.
        delete m_Nodes[i].renderer;
        m_Nodes[i].renderer = nullptr;
    }
    m_Nodes.resize_uninitialized(first);
    m_Bounds.resize_uninitialized(first);
}
