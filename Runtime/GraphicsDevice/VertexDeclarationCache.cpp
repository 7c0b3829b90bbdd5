/*
 * Finds the declaration for a layout in the map, or has the derived class create it on a miss, and
 * hands each one back for destruction in Clear.
 */
#include "Runtime/GraphicsDevice/VertexDeclarationCache.h"

#include <cassert>

VertexDeclarationCache::~VertexDeclarationCache()
{
    // derived caches clear while their destroy operation still exists
    assert(m_Map.empty() && "Clear the cache in the derived destructor");
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    auto it = m_Map.find(layout);
    if (it != m_Map.end())
        return it->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    // A failed creation is not stored, so the next lookup tries again.
    if (declaration)
        m_Map.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    for (auto& entry : m_Map)
        DestroyVertexDeclaration(entry.second);
    m_Map.clear();
}
