/*
 * Links the faces of an indexed triangle list across their shared edges. Init stores each face
 * along with three edge records, then CreateDatabase sorts those records so that equal edges lie
 * side by side and hands each pair to UpdateLink. The edge records serve only the build and are
 * dropped at its end. A failed build clears everything, so callers see either complete links or no
 * faces.
 */
#include "Runtime/PlatformServices/Math/Internal/TriangleAdjacency.h"
#include "Runtime/PlatformServices/Math/Internal/RadixSorter.h"

#include <utility>

namespace
{
// The edge number of {ref0, ref1} in the face; -1 when the face has no such edge.
int FindEdge(const AdjacentFace& face, uint32_t ref0, uint32_t ref1)
{
    const uint32_t* v = face.vertex;
    const uint32_t ends[3][2] = {{v[0], v[1]}, {v[0], v[2]}, {v[1], v[2]}};
    for (int e = 0; e < 3; ++e)
    {
        const uint32_t lo = ends[e][0] < ends[e][1] ? ends[e][0] : ends[e][1];
        const uint32_t hi = ends[e][0] < ends[e][1] ? ends[e][1] : ends[e][0];
        if (lo == ref0 && hi == ref1)
            return e;
    }
    return -1;
}
} // namespace

TriangleAdjacency::TriangleAdjacency() : m_Faces(kMemNewDelete), m_Edges(kMemNewDelete) {}

void TriangleAdjacency::Clear()
{
    m_FaceCount = 0;
    m_Faces.clear();
    m_Edges.clear();
}

bool TriangleAdjacency::Init(const uint16_t* indices16, const uint32_t* indices32, uint32_t faceCount)
{
    Clear();
    // A link keeps the face index in 30 bits.
    if (faceCount > kAdjacentFaceMask || (faceCount && !indices16 && !indices32))
        return false;
    // Room for every face and three edges per face is claimed here, so running out of memory shows
    // before AddTriangle starts appending.
    if (!m_Faces.reserve(faceCount) || !m_Edges.reserve(size_t(faceCount) * 3))
    {
        Clear();
        return false;
    }
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        if (indices16)
            AddTriangle(indices16[3 * f], indices16[3 * f + 1], indices16[3 * f + 2]);
        else
            AddTriangle(indices32[3 * size_t(f)], indices32[3 * size_t(f) + 1], indices32[3 * size_t(f) + 2]);
    }
    m_FaceCount = faceCount;
    if (!CreateDatabase())
    {
        Clear();
        return false;
    }
    return true;
}

void TriangleAdjacency::AddTriangle(uint32_t v0, uint32_t v1, uint32_t v2)
{
    const uint32_t face = uint32_t(m_Faces.size());
    m_Faces.push_back(AdjacentFace{{v0, v1, v2}, {kNoAdjacentFace, kNoAdjacentFace, kNoAdjacentFace}});
    const uint32_t ends[3][2] = {{v0, v1}, {v0, v2}, {v1, v2}};
    // Storing the smaller index first makes {7, 3} and {3, 7} the same key, so two faces that run
    // along an edge in opposite directions still meet.
    for (const auto& e : ends)
        m_Edges.push_back(AdjacencyEdge{e[0] < e[1] ? e[0] : e[1], e[0] < e[1] ? e[1] : e[0], face});
}

void TriangleAdjacency::UpdateLink(uint32_t face0, uint32_t face1, uint32_t ref0, uint32_t ref1)
{
    AdjacentFace& a = m_Faces[face0];
    AdjacentFace& b = m_Faces[face1];
    const int edgeA = FindEdge(a, ref0, ref1);
    const int edgeB = FindEdge(b, ref0, ref1);
    if (edgeA < 0 || edgeB < 0)
        return;
    // An edge number is at most 2, so bits 30 and 31 are never both set and a link cannot equal
    // -1. Face 5 across its edge 2 gives 0x80000005, which is negative yet valid: compare with
    // kNoAdjacentFace, do not test the sign.
    a.link[edgeA] = int32_t(face1 | (uint32_t(edgeB) << 30));
    b.link[edgeB] = int32_t(face0 | (uint32_t(edgeA) << 30));
}

bool TriangleAdjacency::CreateDatabase()
{
    const uint32_t edgeCount = uint32_t(m_Edges.size());
    dynamic_array<uint32_t> keys(kMemNewDelete);
    if (!keys.resize_uninitialized(edgeCount))
        return false;

    // One sorter for all three keys: each sort starts from the order the last one left, so the
    // result is ordered by ref1, then ref0, then face.
    RadixSorter sorter;
    const uint32_t* ranks = nullptr;
    for (int pass = 0; pass < 3; ++pass)
    {
        for (uint32_t e = 0; e < edgeCount; ++e)
        {
            const AdjacencyEdge& edge = m_Edges[e];
            keys[e] = pass == 0 ? edge.faceIndex : (pass == 1 ? edge.ref0 : edge.ref1);
        }
        // The signed order is harmless even for indices with the top bit set, because the grouping
        // below only needs equal edges to be adjacent.
        ranks = sorter.Sort(keys.data(), edgeCount, true);
        if (!ranks)
            return false;
    }

    uint32_t n = 0;
    while (n < edgeCount)
    {
        const AdjacencyEdge& first = m_Edges[ranks[n]];
        uint32_t groupEnd = n + 1;
        while (groupEnd < edgeCount && m_Edges[ranks[groupEnd]].ref0 == first.ref0 &&
               m_Edges[ranks[groupEnd]].ref1 == first.ref1)
            ++groupEnd;
        const uint32_t groupSize = groupEnd - n;
        // Three faces on one edge: not a surface a strip can follow.
        if (groupSize > 2)
            return false;
        // A group of one is a border edge, and its link keeps the -1 that AddTriangle gave it.
        if (groupSize == 2)
            UpdateLink(first.faceIndex, m_Edges[ranks[n + 1]].faceIndex, first.ref0, first.ref1);
        n = groupEnd;
    }
    m_Edges.clear();
    return true;
}
