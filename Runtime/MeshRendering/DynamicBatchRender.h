#pragma once
// Drawing a run of render items that share one shader pass: consecutive items of one static-batch
// mesh go out as one multi-range draw, consecutive small meshes with one vertex layout as one
// dynamic batch that the device transforms on the CPU, everything else item by item.

#include "Runtime/MeshRendering/BatchMeshInterfaces.h"

#include <cstdint>

class GfxDevice;

// Dynamic batching budget: vertices per mesh and vertices x channels per mesh.
constexpr int kDynamicBatchMaxVertices = 300;
constexpr int kDynamicBatchMaxAttributes = 900;

// The mesh a render node draws, with its static-batch mesh ID, renderer instance ID and
// additional streams; mesh null for kinds without one.
struct RenderNodeMesh
{
    IBatchMesh* mesh = nullptr;
    int32_t staticBatchMeshID = 0;
    int32_t rendererInstanceID = 0;
    IBatchMesh* additionalStreams = nullptr;
};
RenderNodeMesh GetRenderNodeMesh(const IBatchRenderNode* node);

// The index clamped into [0, sub-mesh count - 1]; 0 for a mesh without sub-meshes.
int ClampSubMeshIndex(const IBatchMesh& mesh, int index);

// Whether vertexCount vertices of the mesh carrying the mask's channels fit the budget.
bool CanDynamicBatchMesh(const IBatchMesh& mesh, uint32_t channelMask, int vertexCount);

// The pass mask with every bit set between its lowest and highest of bits 2 to 6, so texture
// coordinates between two used ones travel with the batch.
uint32_t FillBatchChannelMask(uint32_t passMask);

// One DrawBuffers for count items of one static-batch mesh, at the first item's matrix.
void DrawStaticBatchRun(GfxDevice& device, IBatchMesh& mesh, const BatchMeshBuffers& buffers,
                        const BatchRenderItem* firstItem, int count, const VertexChannelBindings& channels);

// Draws the run with the pass's channel bindings.
void DynamicBatchRender(GfxDevice& device, const BatchRenderItemRun& run, const VertexChannelBindings& channels);
// The same on the active device.
void DynamicBatchRender(const BatchRenderItemRun& run, const VertexChannelBindings& channels);
