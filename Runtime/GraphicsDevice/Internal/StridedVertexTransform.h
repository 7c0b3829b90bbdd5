#pragma once
// The strided vertex transformer behind batching: the packed kernels of Math/VertexKernels where
// they fit, a generic loop for everything else (long or separate pass-through blocks, normals
// outside the position's neighbourhood, renormalised normals).

#include <cstdint>

struct StridedTransformArgs
{
    const float* matrix = nullptr; // 16 column-major floats
    void* output = nullptr;        // packed: position, normal, copied bytes, tangent
    int vertexCount = 0;
    const uint8_t* input = nullptr; // first vertex's position
    int normalOffset = -1;          // from the position, -1 = none
    int tangentOffset = -1;         // from the position, -1 = none
    int stride = 0;                 // input stride
    const uint8_t* copySource = nullptr;
    int copyStride = 0;
    int copySize = 0;
    uint32_t flags = 0; // kBatchTransformRenormalize
};

// Returns the byte after the last vertex written.
void* TransformVerticesStrided(const StridedTransformArgs& args);
