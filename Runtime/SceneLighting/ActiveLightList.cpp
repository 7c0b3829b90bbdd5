/*
 * Keeps the enabled lights linked through nodes that live inside the lights, so adding and
 * removing allocate nothing. A null next pointer marks a node as unlinked, and the sentinel closes
 * the ring so that neither operation needs a case for the ends.
 */
#include "Runtime/SceneLighting/ActiveLightList.h"

#include "Runtime/SceneLighting/Light.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

namespace
{
ActiveLightList* s_ActiveLightList = nullptr;
int s_VertexLightKeyword = -1;
} // namespace

ActiveLightList::ActiveLightList()
{
    m_Sentinel.prev = &m_Sentinel;
    m_Sentinel.next = &m_Sentinel;
}

ActiveLightList::~ActiveLightList()
{
    // Lights outlive the list at shutdown: leave none pointing into it.
    while (!empty())
    {
        // Just the head pointer is advanced; each node's own links are cleared when its turn
        // comes.
        ActiveLightListNode* node = m_Sentinel.next;
        m_Sentinel.next = node->next;
        node->prev = nullptr;
        node->next = nullptr;
    }
}

void ActiveLightList::Add(Light& light)
{
    ActiveLightListNode& node = light.GetListNode();
    node.light = &light;
    // Unlinking comes before the tail is read; otherwise re-adding the last light would link its
    // node to itself.
    Remove(light);
    node.prev = m_Sentinel.prev;
    node.next = &m_Sentinel;
    // Uses the old tail, so it must run before the sentinel's prev changes.
    m_Sentinel.prev->next = &node;
    m_Sentinel.prev = &node;
}

void ActiveLightList::Remove(Light& light)
{
    ActiveLightListNode& node = light.GetListNode();
    if (!node.IsLinked())
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = nullptr;
    node.next = nullptr;
}

size_t ActiveLightList::size() const
{
    size_t count = 0;
    for (const ActiveLightListNode* n = m_Sentinel.next; n != &m_Sentinel; n = n->next)
        ++count;
    return count;
}

ActiveLightList& GetActiveLightList()
{
    if (s_ActiveLightList == nullptr)
        s_ActiveLightList = new ActiveLightList();
    return *s_ActiveLightList;
}

void InitActiveLightList()
{
    GetActiveLightList();
    s_VertexLightKeyword = ShaderKeyword::Create("VERTEXLIGHT_ON");
}

void CleanupActiveLightList()
{
    delete s_ActiveLightList;
    s_ActiveLightList = nullptr;
}

int GetVertexLightKeywordIndex()
{
    return s_VertexLightKeyword;
}

std::vector<Light*> GetLightsOfTypeInLayer(int type, int layer)
{
    std::vector<Light*> result;
    // Shifting a 32-bit value by 32 or more is undefined.
    if (layer < 0 || layer >= 32)
        return result;
    const uint32_t bit = 1u << layer;
    for (Light* light : GetActiveLightList())
        if (light->GetType() == type && (light->GetCullingMask() & bit) != 0)
            result.push_back(light);
    return result;
}
