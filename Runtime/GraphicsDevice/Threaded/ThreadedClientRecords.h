#pragma once
// The client-side objects the command stream points at, with the word the worker fills with the
// real device's object. The client never reads those words in threaded mode.

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>

namespace ShaderLab
{
class TexEnv;
}

// Value of the client's state caches: the descriptor as passed, then the real state object.
// The engine holds the record's address as its Device*State.
struct ClientBlendState
{
    GfxBlendState desc;
    DeviceBlendState* real = nullptr;
};
struct ClientDepthState
{
    GfxDepthState desc;
    DeviceDepthState* real = nullptr;
};
struct ClientStencilState
{
    GfxStencilState desc;
    DeviceStencilState* real = nullptr;
};
struct ClientRasterState
{
    GfxRasterState desc;
    DeviceRasterState* real = nullptr;
};

inline const DeviceBlendState* RealOf(const DeviceBlendState* s)
{
    return s ? reinterpret_cast<const ClientBlendState*>(s)->real : nullptr;
}
inline const DeviceDepthState* RealOf(const DeviceDepthState* s)
{
    return s ? reinterpret_cast<const ClientDepthState*>(s)->real : nullptr;
}
inline const DeviceStencilState* RealOf(const DeviceStencilState* s)
{
    return s ? reinterpret_cast<const ClientStencilState*>(s)->real : nullptr;
}
inline const DeviceRasterState* RealOf(const DeviceRasterState* s)
{
    return s ? reinterpret_cast<const ClientRasterState*>(s)->real : nullptr;
}

// CreateTextureCombiners' record (TextureCombinersHandle::object): the real handle, the client's
// copy of the stage bindings (16-byte aligned, kMemGfxDevice) and their count. Whoever deletes
// the combiners frees the copy (FreeWithLabel) and the record (delete).
struct ClientTextureCombiners
{
    TextureCombinersHandle real;
    const ShaderLab::TexEnv** bindings = nullptr;
    int32_t count = 0;
};

// A render surface as the engine sees it through the client: the creation arguments in the base
// fields, the real surface, and the pending state the client's surface tracking keeps (0 nothing
// pending, 1 cleared, 2 drawn into, 3 switched away from with content). Allocated with new.
struct ClientRenderSurface : RenderSurfaceBase
{
    int32_t depth = 0;          // colour: the volume depth; depth: unused
    int32_t dimension = 0;
    int32_t format = 0;
    RenderSurfaceBase* realSurface = nullptr;
    int32_t pendingState = 0;
};

inline RenderSurfaceBase* RealOf(RenderSurfaceBase* surface)
{
    return surface ? static_cast<ClientRenderSurface*>(surface)->realSurface : nullptr;
}

// Holder cell of a compute object (ComputeProgramHandle / ConstantBufferHandle::object): the real
// handle, and for constant buffers its size. Allocated with new.
struct ClientComputeHolder
{
    void* real = nullptr;
    uint32_t size = 0;
};
