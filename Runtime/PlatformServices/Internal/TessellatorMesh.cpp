// The output half of the tessellator. GLU hands out its triangles last face first; we take them in
// face order again, so faces, their first vertices and the merge walk run in the sweep's order.

#include "Runtime/PlatformServices/Internal/TessellatorMesh.h"

#include <algorithm>
#include <cassert>

namespace
{
struct HalfEdge
{
    int32_t org;
    int32_t sym; // -1: boundary, or no single partner
    int32_t lnext;
    int32_t lprev;
    int32_t face;
};

struct Face
{
    int32_t anEdge;
    int32_t number;
    bool alive;
};

struct EdgeKey
{
    int32_t lo;
    int32_t hi;
    int32_t edge;
};

class TessMesh
{
public:
    explicit TessMesh(const TessAllocator& alloc) : m_Alloc(alloc) {}
    ~TessMesh()
    {
        m_Edges.Release(m_Alloc);
        m_Faces.Release(m_Alloc);
    }

    bool Build(const TessRun& run);
    void MergeConvexFaces(const TessRun& run, int maxVerticesPerFace);

    int CountFaceVertices(int32_t face) const
    {
        int count = 0;
        int32_t e = m_Faces.data[face].anEdge;
        do
        {
            ++count;
            e = m_Edges.data[e].lnext;
        } while (e != m_Faces.data[face].anEdge);
        return count;
    }

    TessBuffer<HalfEdge> m_Edges;
    TessBuffer<Face> m_Faces;

private:
    // Removes the edge pair between two faces; the edge's own face absorbs its partner's.
    void DeleteEdgePair(int32_t edge);

    const TessAllocator& m_Alloc;
};

bool TessMesh::Build(const TessRun& run)
{
    const int triangleCount = run.corners.size / 3;
    if (!m_Edges.Reserve(m_Alloc, triangleCount * 3) || !m_Faces.Reserve(m_Alloc, triangleCount))
        return false;
    TessBuffer<EdgeKey> keys;
    if (!keys.Reserve(m_Alloc, triangleCount * 3))
        return false;
    for (int f = 0; f < triangleCount; ++f)
    {
        const int source = triangleCount - 1 - f;
        m_Faces.data[m_Faces.size++] = Face{f * 3, kTessUndefined, true};
        for (int j = 0; j < 3; ++j)
        {
            const int32_t e = f * 3 + j;
            const int32_t org = run.corners.data[source * 3 + j];
            const int32_t dst = run.corners.data[source * 3 + (j + 1) % 3];
            m_Edges.data[m_Edges.size++] = HalfEdge{org, -1, f * 3 + (j + 1) % 3, f * 3 + (j + 2) % 3, f};
            if (!run.cornerOnBoundary.data[source * 3 + j])
                keys.data[keys.size++] = EdgeKey{std::min(org, dst), std::max(org, dst), e};
        }
    }
    std::sort(keys.data, keys.data + keys.size, [](const EdgeKey& a, const EdgeKey& b) {
        return a.lo != b.lo ? a.lo < b.lo : (a.hi != b.hi ? a.hi < b.hi : a.edge < b.edge);
    });
    // Twins are the interior edges met exactly twice, once each way; anything else stays unpaired.
    for (int i = 0; i < keys.size;)
    {
        int j = i + 1;
        while (j < keys.size && keys.data[j].lo == keys.data[i].lo && keys.data[j].hi == keys.data[i].hi)
            ++j;
        if (j - i == 2)
        {
            HalfEdge& a = m_Edges.data[keys.data[i].edge];
            HalfEdge& b = m_Edges.data[keys.data[i + 1].edge];
            if (a.org != b.org)
            {
                a.sym = keys.data[i + 1].edge;
                b.sym = keys.data[i].edge;
            }
        }
        i = j;
    }
    keys.Release(m_Alloc);
    return true;
}

void TessMesh::DeleteEdgePair(int32_t edge)
{
    HalfEdge* edges = m_Edges.data;
    const int32_t sym = edges[edge].sym;
    const int32_t keep = edges[edge].face;
    const int32_t gone = edges[sym].face;
    const int32_t a = edges[edge].lprev, b = edges[edge].lnext;
    const int32_t c = edges[sym].lprev, d = edges[sym].lnext;
    for (int32_t e = d; e != sym; e = edges[e].lnext)
        edges[e].face = keep;
    edges[a].lnext = d;
    edges[d].lprev = a;
    edges[c].lnext = b;
    edges[b].lprev = c;
    m_Faces.data[gone].alive = false;
    // The surviving face starts where the partner's loop went on.
    m_Faces.data[keep].anEdge = d;
}

bool VertexCCW(const TessVertex& u, const TessVertex& v, const TessVertex& w)
{
    return (u.s * (v.t - w.t) + v.s * (w.t - u.t) + w.s * (u.t - v.t)) >= 0.0;
}

void TessMesh::MergeConvexFaces(const TessRun& run, int maxVerticesPerFace)
{
    const TessVertex* vertices = run.vertices.data;
    for (int f = 0; f < m_Faces.size; ++f)
    {
        if (!m_Faces.data[f].alive)
            continue;
        int32_t current = m_Faces.data[f].anEdge;
        const int32_t start = m_Edges.data[current].org;
        for (;;)
        {
            const HalfEdge& e = m_Edges.data[current];
            int32_t next = e.lnext;
            bool deleted = false;
            // A partner inside the same face would be a bridge; merging across it would cut the loop.
            if (e.sym >= 0 && m_Edges.data[e.sym].face != f)
            {
                const HalfEdge& s = m_Edges.data[e.sym];
                const int merged = CountFaceVertices(f) + CountFaceVertices(s.face) - 2;
                if (merged <= maxVerticesPerFace &&
                    VertexCCW(vertices[m_Edges.data[e.lprev].org], vertices[e.org],
                              vertices[m_Edges.data[m_Edges.data[s.lnext].lnext].org]) &&
                    VertexCCW(vertices[m_Edges.data[s.lprev].org], vertices[s.org],
                              vertices[m_Edges.data[m_Edges.data[e.lnext].lnext].org]))
                {
                    next = s.lnext;
                    DeleteEdgePair(current);
                    deleted = true;
                }
            }
            if (!deleted && m_Edges.data[m_Edges.data[current].lnext].org == start)
                break;
            current = next;
        }
    }
}

bool AllocateVertexOutputs(const TessRun& run, int count, int vertexSize, TessOutputs& outputs)
{
    outputs.vertexCount = count;
    if (count == 0)
        return true;
    outputs.vertices = static_cast<float*>(TessAllocBlock(*run.alloc, size_t(count) * size_t(vertexSize), sizeof(float)));
    outputs.vertexIndices = static_cast<int32_t*>(TessAllocBlock(*run.alloc, size_t(count), sizeof(int32_t)));
    return outputs.vertices && outputs.vertexIndices;
}

void WriteVertex(const TessVertex& vertex, int vertexSize, float* out)
{
    for (int i = 0; i < vertexSize; ++i)
        out[i] = vertex.coords[i];
}
} // namespace

bool WriteTessPolygons(TessRun& run, int polySize, bool connected, int vertexSize, TessOutputs& outputs)
{
    TessMesh mesh(*run.alloc);
    if (!mesh.Build(run))
        return false;
    if (polySize > 3)
        mesh.MergeConvexFaces(run, polySize);

    TessBuffer<int32_t> numbers;
    if (!numbers.Reserve(*run.alloc, run.vertices.size))
        return false;
    std::fill(numbers.data, numbers.data + run.vertices.size, kTessUndefined);
    int vertexCount = 0;
    int faceCount = 0;
    for (int f = 0; f < mesh.m_Faces.size; ++f)
    {
        Face& face = mesh.m_Faces.data[f];
        if (!face.alive)
            continue;
        int32_t e = face.anEdge;
        do
        {
            int32_t& number = numbers.data[mesh.m_Edges.data[e].org];
            if (number == kTessUndefined)
                number = vertexCount++;
            e = mesh.m_Edges.data[e].lnext;
        } while (e != face.anEdge);
        assert(mesh.CountFaceVertices(f) <= polySize);
        face.number = faceCount++;
    }

    bool ok = AllocateVertexOutputs(run, vertexCount, vertexSize, outputs);
    outputs.elementCount = faceCount;
    const size_t perFace = size_t(polySize) * (connected ? 2u : 1u);
    if (ok && faceCount > 0)
    {
        outputs.elements = static_cast<int32_t*>(TessAllocBlock(*run.alloc, size_t(faceCount) * perFace, sizeof(int32_t)));
        ok = outputs.elements != nullptr;
    }
    if (ok)
    {
        for (int v = 0; v < run.vertices.size; ++v)
        {
            const int32_t number = numbers.data[v];
            if (number == kTessUndefined)
                continue;
            WriteVertex(run.vertices.data[v], vertexSize, outputs.vertices + size_t(number) * size_t(vertexSize));
            outputs.vertexIndices[number] = run.vertices.data[v].inputIndex;
        }
        int32_t* out = outputs.elements;
        for (int f = 0; f < mesh.m_Faces.size; ++f)
        {
            const Face& face = mesh.m_Faces.data[f];
            if (!face.alive)
                continue;
            int written = 0;
            int32_t e = face.anEdge;
            do
            {
                *out++ = numbers.data[mesh.m_Edges.data[e].org];
                ++written;
                e = mesh.m_Edges.data[e].lnext;
            } while (e != face.anEdge);
            for (int i = written; i < polySize; ++i)
                *out++ = kTessUndefined;
            if (connected)
            {
                e = face.anEdge;
                do
                {
                    const int32_t sym = mesh.m_Edges.data[e].sym;
                    *out++ = sym >= 0 ? mesh.m_Faces.data[mesh.m_Edges.data[sym].face].number : kTessUndefined;
                    e = mesh.m_Edges.data[e].lnext;
                } while (e != face.anEdge);
                for (int i = written; i < polySize; ++i)
                    *out++ = kTessUndefined;
            }
        }
    }
    numbers.Release(*run.alloc);
    return ok;
}

bool WriteTessContours(TessRun& run, int vertexSize, TessOutputs& outputs)
{
    const int loopCount = run.loopStarts.size;
    bool ok = AllocateVertexOutputs(run, run.corners.size, vertexSize, outputs);
    outputs.elementCount = loopCount;
    if (ok && loopCount > 0)
    {
        outputs.elements = static_cast<int32_t*>(TessAllocBlock(*run.alloc, size_t(loopCount) * 2u, sizeof(int32_t)));
        ok = outputs.elements != nullptr;
    }
    if (!ok)
        return false;
    for (int i = 0; i < run.corners.size; ++i)
    {
        const TessVertex& vertex = run.vertices.data[run.corners.data[i]];
        WriteVertex(vertex, vertexSize, outputs.vertices + size_t(i) * size_t(vertexSize));
        outputs.vertexIndices[i] = vertex.inputIndex;
    }
    for (int l = 0; l < loopCount; ++l)
    {
        const int32_t first = run.loopStarts.data[l];
        const int32_t end = l + 1 < loopCount ? run.loopStarts.data[l + 1] : run.corners.size;
        outputs.elements[l * 2] = first;
        outputs.elements[l * 2 + 1] = end - first;
    }
    return true;
}
