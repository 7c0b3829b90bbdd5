#pragma once
// Base of the back ends' vertex declaration caches: one declaration per channel layout (compared
// bytewise), made on first lookup and kept until the cache is cleared.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <map>

class VertexDeclarationCache
{
public:
    virtual ~VertexDeclarationCache();

    // The declaration for the layout; the same layout always gives the same object.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);
    // Destroys every declaration through DestroyVertexDeclaration.
    void Clear();
    size_t GetCount() const { return m_Map.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    std::map<VertexChannelLayout, VertexDeclaration*> m_Map;
};
