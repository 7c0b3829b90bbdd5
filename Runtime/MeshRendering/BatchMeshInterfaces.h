#pragma once
// What the run walk reads of meshes and render nodes. The mesh and renderer classes implement
// these reads; until they exist the walk is driven by fakes.

#include "Runtime/GraphicsDevice/BatchGeometry.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cstdint>

class MaterialPropertyBlock;
class ThreadSharedObject;

// One sub-mesh: its topology (GfxPrimitiveType), where its 16-bit indices start (bytes) and how
// many there are, and the vertex range they use.
struct BatchSubMesh
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// The device buffers of a mesh for one channel mask.
struct BatchMeshBuffers
{
    enum { kMaxStreams = 4 };
    VertexBuffer* vertexBuffer = nullptr; // stream 0's buffer: equal buffers mean one static batch
    IndexBuffer* indexBuffer = nullptr;
    VertexStream streams[kMaxStreams];
    int32_t streamCount = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
};

class IBatchMesh
{
public:
    virtual ~IBatchMesh() = default;
    // Null when the mesh holds no vertex data.
    virtual const BatchVertexData* GetVertexData() const = 0;
    virtual int GetSubMeshCount() const = 0;
    virtual const BatchSubMesh& GetSubMesh(int index) const = 0;
    // The sub-mesh's first 16-bit index inside the mesh's index data.
    virtual const uint16_t* GetSubMeshIndices(int index) const = 0;
    // False when the device buffers for the mask do not exist.
    virtual bool GetMeshBuffers(BatchMeshBuffers& out, uint32_t channelMask, const IBatchMesh* additionalStreams) = 0;
    // The draw record of a sub-mesh; tessellation tells that a hull or domain program is bound.
    virtual void GetSubMeshDrawInfo(DrawBuffersRange& out, int subMesh, bool tessellation) const = 0;
    virtual ThreadSharedObject* GetSharedMeshData() = 0;
    // Draws one sub-mesh singly with the pass's channel bindings.
    virtual void DrawSubset(const BatchMeshBuffers& buffers, const VertexChannelBindings& channels, int subMesh) = 0;
};

// Renderer kinds of a render node.
enum : uint8_t
{
    kRenderNodeMeshRenderer = 1,
    kRenderNodeFirstCustomMesh = 10, // kinds from here on answer their mesh themselves
};

class IBatchRenderNode
{
public:
    virtual ~IBatchRenderNode() = default;
    virtual uint8_t GetRendererKind() const = 0;
    // Mesh renderer reads (kind 1).
    virtual IBatchMesh* GetBatchedMesh() const { return nullptr; }
    // Instance ID of the static-batch mesh, 0 when not statically batched.
    virtual int32_t GetBatchedMeshIDIfBatched() const { return 0; }
    virtual int32_t GetRendererInstanceID() const { return 0; }
    virtual IBatchMesh* GetAdditionalVertexStreams() const { return nullptr; }
    // Kinds 10 and above.
    virtual IBatchMesh* GetCustomMesh() const { return nullptr; }
    // Null when the node carries no custom property block.
    virtual const MaterialPropertyBlock* GetCustomProperties() const { return nullptr; }
};

// Transform type bits of a render item.
enum : int32_t
{
    kItemNonUniformScale = 2,
    kItemOddNegativeScale = 4,
};

struct BatchRenderItem
{
    Matrix4x4f worldMatrix;
    const IBatchRenderNode* node = nullptr;
    int32_t subMeshIndex = 0;
    int32_t transformType = 0; // scale class in bits 0 and 1, kItemOddNegativeScale
};

// What the render loops hand a renderer's RenderMultiple: the walk's own item, nothing added, so
// an array of them is an array of items.
struct BatchInstanceData : BatchRenderItem
{
};

struct BatchRenderItemRun
{
    const BatchRenderItem* items = nullptr;
    int32_t count = 0;
    bool batchingAllowed = true;
};
