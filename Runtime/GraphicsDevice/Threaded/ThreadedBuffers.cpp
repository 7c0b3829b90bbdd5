#include "Runtime/GraphicsDevice/Threaded/ThreadedBuffers.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

// Value-initialised construction zero-fills every field.
ThreadedVertexBuffer* NewThreadedVertexBuffer() { return ORVEX_NEW(ThreadedVertexBuffer, kMemGfxDevice); }
ThreadedIndexBuffer* NewThreadedIndexBuffer() { return ORVEX_NEW(ThreadedIndexBuffer, kMemGfxDevice); }
ThreadedGPUSkinPoseBuffer* NewThreadedSkinPoseBuffer() { return ORVEX_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxDevice); }
void DeleteThreadedVertexBuffer(ThreadedVertexBuffer* buffer) { ORVEX_DELETE(buffer, kMemGfxDevice); }
void DeleteThreadedIndexBuffer(ThreadedIndexBuffer* buffer) { ORVEX_DELETE(buffer, kMemGfxDevice); }
void DeleteThreadedSkinPoseBuffer(ThreadedGPUSkinPoseBuffer* buffer) { ORVEX_DELETE(buffer, kMemGfxDevice); }

// Clear runs while the object is still of this type; from the base destructor a virtual call would
// no longer reach DestroyVertexDeclaration below.
ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache() { Clear(); }

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelLayout&)
{
    return ORVEX_NEW(ThreadedVertexDeclaration, kMemGfxDevice);
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    ORVEX_DELETE(static_cast<ThreadedVertexDeclaration*>(declaration), kMemGfxDevice);
}
