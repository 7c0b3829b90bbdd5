#pragma once
// Edge adjacency of an indexed triangle list: for every face, the neighbour across each of its
// three edges. Built from three radix passes over the edges, without hashing or comparison sorts.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

// Edge e of a face: 0 = {vertex0, vertex1}, 1 = {vertex0, vertex2}, 2 = {vertex1, vertex2}.
struct AdjacentFace
{
    uint32_t vertex[3];
    // -1: no neighbour; else bits 0-29 the neighbour's face index, bits 30-31 the number of the
    // shared edge inside the neighbour.
    int32_t link[3];
};

struct AdjacencyEdge
{
    uint32_t ref0; // smaller vertex index
    uint32_t ref1; // larger vertex index
    uint32_t faceIndex;
};

inline constexpr int32_t kNoAdjacentFace = -1;
inline constexpr uint32_t kAdjacentFaceMask = 0x3FFFFFFFu;
inline uint32_t LinkFace(int32_t link)
{
    return uint32_t(link) & kAdjacentFaceMask;
}
inline uint32_t LinkEdge(int32_t link)
{
    return uint32_t(link) >> 30;
}

class TriangleAdjacency
{
public:
    TriangleAdjacency();

    // 16-bit indices are used when given, else the 32-bit ones. False on an edge shared by more
    // than two faces (or too many faces to link, or no memory); the adjacency is then empty.
    bool Init(const uint16_t* indices16, const uint32_t* indices32, uint32_t faceCount);
    void Clear();

    uint32_t GetFaceCount() const { return m_FaceCount; }
    const AdjacentFace& GetFace(uint32_t face) const { return m_Faces[face]; }
    const AdjacentFace* GetFaces() const { return m_Faces.data(); }

private:
    void AddTriangle(uint32_t v0, uint32_t v1, uint32_t v2);
    bool CreateDatabase();
    // Links the two faces across their shared edge {ref0, ref1}.
    void UpdateLink(uint32_t face0, uint32_t face1, uint32_t ref0, uint32_t ref1);

    uint32_t m_FaceCount = 0;
    dynamic_array<AdjacentFace> m_Faces;
    dynamic_array<AdjacencyEdge> m_Edges; // only while building
};
