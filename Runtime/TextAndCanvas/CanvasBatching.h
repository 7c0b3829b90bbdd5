#pragma once
// The canvas batch builder: gives every instruction of an element list a drawing layer (depth)
// from its overlaps with earlier instructions, sorts by depth, material and texture so that
// neighbours can share a draw call, merges runs of one material and texture into batches and
// writes the batches into meshes of at most 65535 vertices, one sub-mesh per batch, every vertex
// already in canvas space and tinted. Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/TextAndCanvas/CanvasRenderData.h"

#include <cstddef>
#include <cstdint>
#include <map>

class Mesh;
class MaterialPropertyBlock;

namespace UI
{
// Vertices one batch mesh may hold (16-bit indices).
constexpr uint32_t kMaxCanvasBatchVertices = 65535;

// One mesh of a canvas's batches and, per sub-mesh, what draws it.
struct BatchedMeshData
{
    BatchedMeshData();
    ~BatchedMeshData();
    BatchedMeshData(const BatchedMeshData&) = delete;
    BatchedMeshData& operator=(const BatchedMeshData&) = delete;

    dynamic_array<int32_t> materials;                     // instance IDs; 0 for a placeholder
    dynamic_array<MaterialPropertyBlock*> propertyBlocks; // owned; null without a texture
    dynamic_array<uint8_t> nested;                        // 1 where the sub-mesh stands for a nested canvas
    Mesh* mesh = nullptr;

    size_t GetSubMeshCount() const { return materials.size(); }
    // Destroys the mesh and deletes the property blocks; the arrays become empty.
    void Empty();
};

// Mesh index -> mesh. Entries stay while the canvas lives; a rebuild empties each first.
using CanvasBatchMap = std::map<int, BatchedMeshData>;

// One per instruction while batching.
struct BatchingKey
{
    int32_t depth; // -1: not drawn
    int32_t instructionIndex;
    int32_t sortIndex;
    int32_t material;
    int32_t texture;
};

struct UIBatch
{
    uint32_t vertexCount;
    uint32_t firstInstruction;
    uint32_t instructionCount;
    bool drawable; // false for a nested-canvas placeholder
};

// Touching edges count as overlapping.
bool CanvasRectsOverlap(const Rectf& a, const Rectf& b);

// One key per instruction, in list order. Instructions are compared only with earlier ones of the
// groups of 16 whose union rectangle they overlap.
void ComputeBatchDepths(const UIInstruction* instructions, size_t count, BatchingKey* keys);

// The drawn instructions in drawing order (pointers into `instructions`).
void SortInstructionsForBatching(const UIInstruction* instructions, size_t count,
                                 dynamic_array<const UIInstruction*>& sorted);

// Empties every entry, then batches and builds `count` instructions into the map (count 0 leaves
// no batches). Creates the meshes it needs.
void RebuildCanvasBatches(const UIInstruction* instructions, size_t count, float canvasAlpha,
                          CanvasBatchMap& map);

// Empties every entry of the map (the canvas is leaving or going).
void EmptyCanvasBatches(CanvasBatchMap& map);

// The alpha byte of a canvas alpha: rounded to the nearest integer and kept to 0..255.
uint8_t CanvasAlphaByte(float canvasAlpha);
// sRGB to linear for one colour channel (alpha is never converted).
float CanvasGammaToLinear(float value);
} // namespace UI
