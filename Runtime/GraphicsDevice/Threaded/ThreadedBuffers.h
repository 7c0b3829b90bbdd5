#pragma once
// What the engine holds while the device runs through the client: stand-ins for the real
// device's buffers, skin pose buffers and vertex declarations. A stand-in exists as soon as it is
// asked for, so the main thread never waits for the render thread to make one; its real-object
// field is filled by whoever runs against the real device (the worker when threaded, the client
// in direct mode) and is read only there.

#include "Runtime/GraphicsDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/VertexDeclarationCache.h"

#include <cstdint>

// Vertex and index proxies share one layout past the base buffer fields.
struct ThreadedVertexBuffer : VertexBuffer
{
    void* stagingData = nullptr; // the open BeginWriteVertices block, or null
    uint32_t stagingOffset = 0;
    uint32_t stagingSize = 0;
    VertexBuffer* realBuffer = nullptr;
};

struct ThreadedIndexBuffer : IndexBuffer
{
    void* stagingData = nullptr;
    uint32_t stagingOffset = 0;
    uint32_t stagingSize = 0;
    IndexBuffer* realBuffer = nullptr;
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int32_t GetBoneCount() const override { return boneCount; }

    int32_t boneCount = 0; // set by every UpdateSkinPoseBuffer
    GPUSkinPoseBuffer* realBuffer = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* realDeclaration = nullptr;
    int32_t created = 0; // the creation was sent or done
};

// The client's declarations by layout; destroying a proxy leaves its real declaration to the
// real device's own cache.
class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// Allocation of the proxies (16-byte aligned, device label, zeroed) and their destruction; the
// worker frees a deleted buffer's proxy with these.
ThreadedVertexBuffer* NewThreadedVertexBuffer();
ThreadedIndexBuffer* NewThreadedIndexBuffer();
ThreadedGPUSkinPoseBuffer* NewThreadedSkinPoseBuffer();
void DeleteThreadedVertexBuffer(ThreadedVertexBuffer* buffer);
void DeleteThreadedIndexBuffer(ThreadedIndexBuffer* buffer);
void DeleteThreadedSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* buffer);

// The real object behind a proxy; null stays null.
inline VertexBuffer* RealOf(VertexBuffer* proxy)
{
    return proxy ? static_cast<ThreadedVertexBuffer*>(proxy)->realBuffer : nullptr;
}
inline IndexBuffer* RealOf(IndexBuffer* proxy)
{
    return proxy ? static_cast<ThreadedIndexBuffer*>(proxy)->realBuffer : nullptr;
}
inline GPUSkinPoseBuffer* RealOf(GPUSkinPoseBuffer* proxy)
{
    return proxy ? static_cast<ThreadedGPUSkinPoseBuffer*>(proxy)->realBuffer : nullptr;
}
inline VertexDeclaration* RealOf(VertexDeclaration* proxy)
{
    return proxy ? static_cast<ThreadedVertexDeclaration*>(proxy)->realDeclaration : nullptr;
}
