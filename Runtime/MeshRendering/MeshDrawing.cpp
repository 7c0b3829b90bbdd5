/*
 * Fills a draw record from a mesh, picks the index range of one sub-mesh and issues the device
 * draw; every path here ends in DrawMeshSubset. The functions that fill a record test its index
 * buffer instead of the result of GetMeshBuffers, because a refused mesh leaves a cleared record
 * and a mesh without indices is not drawn by them either.
 */
#include "Runtime/MeshRendering/MeshDrawing.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/MeshRendering/Mesh.h"

#include <algorithm>

bool DrawMeshSubset(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& channels, int subMesh)
{
    // Indices come from player data and scripts: both ends are clamped, and no sub-mesh draws nothing.
    const int count = mesh.GetSubMeshCount();
    if (count <= 0)
        return false;
    const int index = std::clamp(subMesh, 0, count - 1);
    GfxDevice& device = GetGfxDevice();
    const bool tessellation = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    DrawBuffersRange range;
    mesh.GetSubMeshDrawInfo(range, index, tessellation);
    // The index count matters only when there is an index buffer. A strip or quad range that
    // converted to no triangles ends here.
    if (range.vertexCount == 0 || (buffers.indexBuffer && range.indexCount == 0))
        return false;
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                       buffers.vertexDeclaration, channels);
    return true;
}

bool DrawMeshWithChannels(const VertexChannelBindings& channels, Mesh& mesh, int subMesh, const Mesh* additionalStreams)
{
    MeshBuffers buffers;
    mesh.GetMeshBuffers(buffers, channels.channelMask, additionalStreams, false);
    if (!buffers.indexBuffer)
        return false;
    return DrawMeshSubset(buffers, mesh, channels, subMesh);
}

bool DrawMeshThroughDynamicVBO(const VertexChannelBindings& channels, Mesh& mesh)
{
    return DrawMeshWithChannels(channels, mesh, 0, nullptr);
}

bool DrawSkinnedMeshSubset(const VertexChannelBindings& channels, Mesh& mesh, VertexBuffer* skinnedStream, int subMesh)
{
    MeshBuffers buffers;
    mesh.GetMeshBuffers(buffers, channels.channelMask, nullptr, false);
    if (!buffers.indexBuffer || buffers.streamCount < 1 || skinnedStream == nullptr)
        return false;
    // Only the buffer is swapped; stride and declaration stay the mesh's, so the skinned vertices
    // must have the layout of its first stream.
    buffers.streams[0].buffer = skinnedStream;
    buffers.vertexBuffer = skinnedStream;
    return DrawMeshSubset(buffers, mesh, channels, subMesh);
}
