#pragma once
// The packed form of a mesh at m_MeshCompression 1 to 3: every channel, the skin and the indices
// quantised into packed bit vectors. Written by the stream writer and decoded once by every reader.

#include "Runtime/MeshRendering/PackedBitVector.h"

#include <cstdint>

class CompressedMesh
{
public:
    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The decoder's count checks (and the stricter ones: byte strings long enough for their items,
    // bit sizes of 32 at most, texture coordinates matching m_UVInfo, triangles below the vertex
    // count). Answers the vertex count through vertexCount.
    bool IsConsistent(uint32_t& vertexCount) const;

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0;
};

// The texture-coordinate channels m_UVInfo names (bit c for channel c) and their dimensions; the
// older layout (m_UVInfo 0) from the item count.
uint32_t CompressedUVChannels(const CompressedMesh& compressed, uint32_t vertexCount, int* dimensions);
