#pragma once
// Drawing one sub-mesh of a mesh on the active device with a pass's channel bindings.

#include "Runtime/MeshRendering/MeshBuffers.h"

class Mesh;

// Draws the record's sub-mesh (clamped into the mesh's sub-meshes); false when nothing was drawn
// (no sub-mesh, an empty range).
bool DrawMeshSubset(const MeshBuffers& buffers, const Mesh& mesh, const VertexChannelBindings& channels, int subMesh);
// Fills the record for the pass's channels (with the additional mesh's streams when given) and
// draws the sub-mesh; false when the mesh has nothing to draw or the draw would need more than
// four streams.
bool DrawMeshWithChannels(const VertexChannelBindings& channels, Mesh& mesh, int subMesh,
                          const Mesh* additionalStreams = nullptr);
// Sub-mesh 0 without additional streams.
bool DrawMeshThroughDynamicVBO(const VertexChannelBindings& channels, Mesh& mesh);
// Draws the sub-mesh with `skinnedStream` in place of the mesh's first stream (the skinned
// renderer's deformed vertices); the other streams come from the mesh.
bool DrawSkinnedMeshSubset(const VertexChannelBindings& channels, Mesh& mesh, VertexBuffer* skinnedStream, int subMesh);
