/*
 * Collects closed contours in a half-edge mesh and turns them, in one run, into flat output
 * arrays. AddContour creates the mesh on first use; Tessellate then has Run check the points,
 * project them to a plane, let the sweep mark faces inside or outside, and write polygons or
 * contours. The mesh lasts for one run, whereas the region pool, the normal and the allocator
 * record stay with the object. TessOutOfMemory, thrown while points are added or a run is under
 * way, is caught here and becomes a result of 0.
 */
#include "Runtime/PlatformServices/PolygonTessellator.h"

#include "Runtime/PlatformServices/Internal/TessellatorMesh.h"
#include "Runtime/PlatformServices/Internal/TessellatorSweep.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
void* DefaultAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void* DefaultRealloc(void*, void* block, size_t size)
{
    return std::realloc(block, size);
}
void DefaultFree(void*, void* block)
{
    std::free(block);
}

const TessAllocator kDefaultAllocator = {
    &DefaultAlloc, &DefaultRealloc, &DefaultFree, nullptr, 0, 0, 0, 0, 0, 0};

// Only zero picks the fallback; other values are just clamped. With fallback 512, 0 gives 512, 5
// gives 16, 10000 gives 4096 and a negative number gives 16.
int32_t BucketSize(int32_t requested, int32_t fallback)
{
    const int32_t size = requested == 0 ? fallback : requested;
    return size < 16 ? 16 : (size > 4096 ? 4096 : size);
}

// Index of the component with the largest magnitude; a tie keeps the lower index. (1, -3, 2) gives
// 1.
int TessLongAxis(const float v[3])
{
    int i = 0;
    if (std::fabs(v[1]) > std::fabs(v[0]))
        i = 1;
    if (std::fabs(v[2]) > std::fabs(v[i]))
        i = 2;
    return i;
}

float TessDot(const float u[3], const float v[3])
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// Finds a normal from two vertices far apart and the third vertex that spans the largest triangle
// with them. The result is not of unit length and may face either way: Project reads only its
// longest axis and the sign there, then corrects the orientation. The mesh needs at least one
// vertex, which Run checks beforehand.
void TessComputeNormal(const TessMesh& mesh, float norm[3])
{
    const TessVertex* vHead = &mesh.vHead;
    const TessVertex* first = vHead->next;
    float minVal[3], maxVal[3];
    const TessVertex* minVert[3];
    const TessVertex* maxVert[3];
    for (int i = 0; i < 3; ++i)
    {
        minVal[i] = maxVal[i] = first->coords[i];
        minVert[i] = maxVert[i] = first;
    }
    for (const TessVertex* v = first; v != vHead; v = v->next)
    {
        for (int i = 0; i < 3; ++i)
        {
            const float c = v->coords[i];
            if (c < minVal[i])
            {
                minVal[i] = c;
                minVert[i] = v;
            }
            if (c > maxVal[i])
            {
                maxVal[i] = c;
                maxVert[i] = v;
            }
        }
    }
    // The axis of the largest spread gives two vertices far apart.
    int i = 0;
    if (maxVal[1] - minVal[1] > maxVal[0] - minVal[0])
        i = 1;
    if (maxVal[2] - minVal[2] > maxVal[i] - minVal[i])
        i = 2;
    if (minVal[i] >= maxVal[i])
    {
        // Every vertex is the same point: any normal does.
        norm[0] = 0.0f;
        norm[1] = 0.0f;
        norm[2] = 1.0f;
        return;
    }
    // The third vertex making the largest triangle with them gives the normal.
    float maxLen2 = 0.0f;
    const TessVertex* v1 = minVert[i];
    const TessVertex* v2 = maxVert[i];
    const float d1[3] = {v1->coords[0] - v2->coords[0], v1->coords[1] - v2->coords[1],
                         v1->coords[2] - v2->coords[2]};
    for (const TessVertex* v = first; v != vHead; v = v->next)
    {
        const float d2[3] = {v->coords[0] - v2->coords[0], v->coords[1] - v2->coords[1],
                             v->coords[2] - v2->coords[2]};
        const float tNorm[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                                d1[0] * d2[1] - d1[1] * d2[0]};
        const float tLen2 = tNorm[0] * tNorm[0] + tNorm[1] * tNorm[1] + tNorm[2] * tNorm[2];
        if (tLen2 > maxLen2)
        {
            maxLen2 = tLen2;
            norm[0] = tNorm[0];
            norm[1] = tNorm[1];
            norm[2] = tNorm[2];
        }
    }
    if (maxLen2 <= 0.0f)
    {
        // Every point on one line: any normal across it does.
        norm[0] = norm[1] = norm[2] = 0.0f;
        norm[TessLongAxis(d1)] = 1.0f;
    }
}
} // namespace

// Builds the object inside a block from the caller's allocator, so Destroy has to end it with an
// explicit destructor call and the same free hook. The copied record is completed before the
// region pool is made, because the pool is given that copy and its clamped size.
PolygonTessellator* PolygonTessellator::Create(const TessAllocator* allocator)
{
    const TessAllocator& record = allocator ? *allocator : kDefaultAllocator;
    assert(record.alloc && record.free && "a tessellator allocator needs alloc and free");
    void* memory = record.alloc(record.userData, sizeof(PolygonTessellator));
    if (!memory)
        return nullptr;
    PolygonTessellator* tess = new (memory) PolygonTessellator();
    tess->m_Alloc = record;
    tess->m_Alloc.edgeBucketSize = BucketSize(record.edgeBucketSize, 512);
    tess->m_Alloc.vertexBucketSize = BucketSize(record.vertexBucketSize, 512);
    tess->m_Alloc.faceBucketSize = BucketSize(record.faceBucketSize, 256);
    tess->m_Alloc.dictBucketSize = BucketSize(record.dictBucketSize, 512);
    tess->m_Alloc.regionBucketSize = BucketSize(record.regionBucketSize, 256);
    if (tess->m_Alloc.extraVertices < 0)
        tess->m_Alloc.extraVertices = 0;
    void* pool = record.alloc(record.userData, sizeof(TessPool));
    if (!pool)
    {
        tess->~PolygonTessellator();
        record.free(record.userData, memory);
        return nullptr;
    }
    tess->m_RegionPool =
        new (pool) TessPool(tess->m_Alloc, "Regions", TessActiveRegionSize(), tess->m_Alloc.regionBucketSize);
    return tess;
}

void PolygonTessellator::Destroy(PolygonTessellator* tess)
{
    if (!tess)
        return;
    tess->DiscardMesh();
    tess->ReleaseOutputs();
    // Copied out because the record lives inside the object, whose own memory the last call hands
    // back.
    const TessAllocator alloc = tess->m_Alloc;
    tess->m_RegionPool->~TessPool();
    alloc.free(alloc.userData, tess->m_RegionPool);
    tess->~PolygonTessellator();
    alloc.free(alloc.userData, tess);
}

// Pointers read through the getters end here. Clearing them allows a repeated call, which happens
// when a failed run releases what Tessellate already released at its start.
void PolygonTessellator::ReleaseOutputs()
{
    if (m_Vertices)
        m_Alloc.free(m_Alloc.userData, m_Vertices);
    if (m_VertexIndices)
        m_Alloc.free(m_Alloc.userData, m_VertexIndices);
    if (m_Elements)
        m_Alloc.free(m_Alloc.userData, m_Elements);
    m_Vertices = nullptr;
    m_VertexIndices = nullptr;
    m_Elements = nullptr;
    m_VertexCount = 0;
    m_ElementCount = 0;
}

void PolygonTessellator::DiscardMesh()
{
    if (!m_Mesh)
        return;
    m_Mesh->~TessMesh(); // its pools hand every block back
    m_Alloc.free(m_Alloc.userData, m_Mesh);
    m_Mesh = nullptr;
}

// Several calls add separate loops to the same mesh. A failure leaves m_OutOfMemory set until the
// next Tessellate, so contours added after it are skipped and a partly built shape is not
// tessellated.
void PolygonTessellator::AddContour(int vertexSize, const void* points, int strideBytes, int count)
{
    if (!m_Mesh)
    {
        void* memory = m_Alloc.alloc(m_Alloc.userData, sizeof(TessMesh));
        if (!memory)
        {
            m_OutOfMemory = true;
            return;
        }
        m_Mesh = new (memory) TessMesh(m_Alloc);
    }
    if (m_OutOfMemory)
        return; // the run is lost already
    const int readCount = vertexSize >= 3 ? 3 : 2;
    const unsigned char* source = static_cast<const unsigned char*>(points);
    try
    {
        TessHalfEdge* e = nullptr;
        for (int i = 0; i < count; ++i, source += strideBytes)
        {
            if (e == nullptr)
            {
                // The first point: a self-loop, one vertex and one edge.
                e = m_Mesh->MakeEdge();
                m_Mesh->Splice(e, e->Sym);
            }
            else
            {
                // Each next point splits the last edge, following the previous point around the
                // contour's left face.
                m_Mesh->SplitEdge(e);
                e = e->Lnext;
            }
            TessVertex* v = e->Org;
            v->coords[2] = 0.0f;
            // Z was cleared above, so 2-float points keep 0 there. The byte copy makes no demand
            // on the alignment of the source.
            std::memcpy(v->coords, source, sizeof(float) * size_t(readCount));
            // Numbers run on across contours: after a triangle with 0, 1, 2 the next contour
            // starts at 3.
            v->idx = m_VertexIndexCounter++;
            // A counter-clockwise contour adds +1 to the winding number inside it.
            e->winding = 1;
            e->Sym->winding = -1;
        }
    }
    catch (const TessOutOfMemory&)
    {
        m_OutOfMemory = true;
    }
}

// Gives each vertex its sweep coordinates s and t and measures their bounds. The normal's longest
// axis is dropped and its sign decides the direction of t: for (0, 0, 1) s is x and t is y, for
// (0, 0, -1) t is -y.
void PolygonTessellator::Project()
{
    // Works on a copy: a stored (0, 0, 0) stays as it is, so a later run with a null normal
    // computes its own again.
    float norm[3] = {m_Normal[0], m_Normal[1], m_Normal[2]};
    const bool computed = norm[0] == 0.0f && norm[1] == 0.0f && norm[2] == 0.0f;
    if (computed)
        TessComputeNormal(*m_Mesh, norm);

    // Project along the normal's longest axis: better numerically than its true plane.
    const int i = TessLongAxis(norm);
    m_SUnit[i] = 0.0f;
    m_SUnit[(i + 1) % 3] = 1.0f;
    m_SUnit[(i + 2) % 3] = 0.0f;
    m_TUnit[i] = 0.0f;
    m_TUnit[(i + 1) % 3] = norm[i] > 0.0f ? -0.0f : 0.0f;
    m_TUnit[(i + 2) % 3] = norm[i] > 0.0f ? 1.0f : -1.0f;
    TessVertex* vHead = &m_Mesh->vHead;
    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->s = TessDot(v->coords, m_SUnit);
        v->t = TessDot(v->coords, m_TUnit);
    }

    if (computed)
    {
        // A computed normal may face either way: turn the plane so the contours, taken as given,
        // run counter-clockwise (and wind +1 inside) on the whole.
        float area = 0.0f;
        for (TessFace* f = m_Mesh->fHead.next; f != &m_Mesh->fHead; f = f->next)
        {
            TessHalfEdge* e = f->anEdge;
            // A contour has a face on either side; only the one whose edges wind +1 is summed, or
            // the two would cancel out.
            if (e->winding <= 0)
                continue;
            do
            {
                // Adds up to twice the signed area, positive for counter-clockwise: a unit square
                // gives 2.
                area += (e->Org->s - e->Dst()->s) * (e->Org->t + e->Dst()->t);
                e = e->Lnext;
            } while (e != f->anEdge);
        }
        // For the points (0, 0), (4, 0), (0, 1) with z = 0 the computed normal is (0, 0, -4), so t
        // starts as -y and the sum is -4. Negating t makes it y again, and the contour runs
        // counter-clockwise. The stored axis turns along, to keep matching the vertices.
        if (area < 0.0f)
        {
            for (TessVertex* v = vHead->next; v != vHead; v = v->next)
                v->t = -v->t;
            for (float& c : m_TUnit)
                c = -c;
        }
    }

    // Measured after the possible turn, since negating t swaps its smallest and largest value.
    bool first = true;
    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (first)
        {
            m_Bounds[0] = m_Bounds[2] = v->s;
            m_Bounds[1] = m_Bounds[3] = v->t;
            first = false;
            continue;
        }
        m_Bounds[0] = v->s < m_Bounds[0] ? v->s : m_Bounds[0];
        m_Bounds[2] = v->s > m_Bounds[2] ? v->s : m_Bounds[2];
        m_Bounds[1] = v->t < m_Bounds[1] ? v->t : m_Bounds[1];
        m_Bounds[3] = v->t > m_Bounds[3] ? v->t : m_Bounds[3];
    }
}

// The division keeps the product from wrapping round; itemSize must not be 0. Throwing instead of
// returning null spares the writers a check after each call, and Tessellate catches it.
void* PolygonTessellator::AllocOutput(size_t count, size_t itemSize)
{
    if (count > SIZE_MAX / itemSize)
        throw TessOutOfMemory{};
    void* block = m_Alloc.alloc(m_Alloc.userData, count * itemSize);
    if (!block)
        throw TessOutOfMemory{};
    return block;
}

// Writes shared vertices and polygon records of fixed length. Faces are numbered in a pass of
// their own, because a neighbour may come later in the list than the polygon that names it.
void PolygonTessellator::WritePolygons(int elementType, int polySize, int vertexSize)
{
    if (polySize > 3)
        m_Mesh->MergeConvexFaces(polySize);

    // Number the inside faces, and the vertices in the order those faces first use them.
    TessVertex* vHead = &m_Mesh->vHead;
    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
        v->n = kTessUndefined;
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    for (TessFace* f = m_Mesh->fHead.next; f != &m_Mesh->fHead; f = f->next)
    {
        f->n = kTessUndefined;
        if (!f->inside)
            continue;
        TessHalfEdge* edge = f->anEdge;
        int faceVerts = 0;
        do
        {
            TessVertex* v = edge->Org;
            if (v->n == kTessUndefined)
                v->n = vertexCount++;
            ++faceVerts;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        assert(faceVerts <= polySize);
        (void)faceVerts;
        f->n = faceCount++;
    }
    if (faceCount == 0)
        return; // nothing inside: empty outputs

    // A record takes polySize integers, or twice that with neighbours: a triangle at polySize 4
    // takes 8, namely three vertices and -1, then three neighbours and -1.
    const bool connected = elementType == kTessConnectedPolygons;
    // Each block goes into its member at once, so when a later allocation throws, ReleaseOutputs
    // can still free it.
    m_Elements = static_cast<int32_t*>(
        AllocOutput(size_t(faceCount) * size_t(polySize) * (connected ? 2u : 1u), sizeof(int32_t)));
    m_ElementCount = faceCount;
    m_Vertices = static_cast<float*>(AllocOutput(size_t(vertexCount) * size_t(vertexSize), sizeof(float)));
    m_VertexIndices = static_cast<int32_t*>(AllocOutput(size_t(vertexCount), sizeof(int32_t)));
    m_VertexCount = vertexCount;

    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (v->n == kTessUndefined)
            continue;
        float* out = m_Vertices + size_t(v->n) * size_t(vertexSize);
        for (int k = 0; k < vertexSize; ++k)
            out[k] = v->coords[k];
        m_VertexIndices[v->n] = v->idx;
    }
    int32_t* elements = m_Elements;
    for (TessFace* f = m_Mesh->fHead.next; f != &m_Mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TessHalfEdge* edge = f->anEdge;
        int faceVerts = 0;
        do
        {
            *elements++ = edge->Org->n;
            ++faceVerts;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        for (int k = faceVerts; k < polySize; ++k)
            *elements++ = kTessUndefined;
        if (connected)
        {
            // The polygon across each edge, when it is an inside one.
            edge = f->anEdge;
            // Starting from the same edge keeps both halves aligned: neighbour k lies across the
            // edge that begins at vertex k.
            do
            {
                const TessFace* across = edge->Rface();
                *elements++ = across && across->inside ? across->n : kTessUndefined;
                edge = edge->Lnext;
            } while (edge != f->anEdge);
            for (int k = faceVerts; k < polySize; ++k)
                *elements++ = kTessUndefined;
        }
    }
}

// Writes each inside face as a run of its own vertices. Nothing is shared between runs, so a point
// lying on two contours is written twice. The first pass only counts, so that each array is
// allocated once at its final size.
void PolygonTessellator::WriteContours(int vertexSize)
{
    int32_t vertexCount = 0;
    int32_t contourCount = 0;
    for (TessFace* f = m_Mesh->fHead.next; f != &m_Mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TessHalfEdge* edge = f->anEdge;
        do
        {
            ++vertexCount;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        ++contourCount;
    }
    if (contourCount == 0)
        return;
    m_Elements = static_cast<int32_t*>(AllocOutput(size_t(contourCount) * 2u, sizeof(int32_t)));
    m_ElementCount = contourCount;
    m_Vertices = static_cast<float*>(AllocOutput(size_t(vertexCount) * size_t(vertexSize), sizeof(float)));
    m_VertexIndices = static_cast<int32_t*>(AllocOutput(size_t(vertexCount), sizeof(int32_t)));
    m_VertexCount = vertexCount;

    float* verts = m_Vertices;
    int32_t* indices = m_VertexIndices;
    int32_t* elements = m_Elements;
    int32_t startVert = 0;
    for (TessFace* f = m_Mesh->fHead.next; f != &m_Mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        int32_t count = 0;
        TessHalfEdge* edge = f->anEdge;
        do
        {
            for (int k = 0; k < vertexSize; ++k)
                *verts++ = edge->Org->coords[k];
            *indices++ = edge->Org->idx;
            ++count;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        // A contour of 4 vertices followed by one of 3 gives the pairs (0, 4) and (4, 3).
        elements[0] = startVert;
        elements[1] = count;
        elements += 2;
        startVert += count;
    }
}

bool PolygonTessellator::Run(int elementType, int polySize, int vertexSize)
{
    if (elementType != kTessBoundaryContours && polySize < 3)
        return false;
    TessVertex* vHead = &m_Mesh->vHead;
    if (vHead->next == vHead)
        return true; // no point: empty outputs
    // A NaN or an infinity would derail the sweep's ordering; such input is refused.
    for (TessVertex* v = vHead->next; v != vHead; v = v->next)
        for (float c : v->coords)
            if (!std::isfinite(c))
                return false;

    Project();
    // So would a box too large for the sentinels around it to stay finite.
    const float w = m_Bounds[2] - m_Bounds[0];
    const float h = m_Bounds[3] - m_Bounds[1];
    // From -2e38 to 2e38 the width already overflows a float to infinity, so such a box is refused
    // although its points are finite.
    if (!std::isfinite(m_Bounds[0] - w) || !std::isfinite(m_Bounds[2] + w) ||
        !std::isfinite(m_Bounds[1] - h) || !std::isfinite(m_Bounds[3] + h))
        return false;

    const float bmin[2] = {m_Bounds[0], m_Bounds[1]};
    const float bmax[2] = {m_Bounds[2], m_Bounds[3]};
    // Both branches below work from the inside marks set here, so this has to come first.
    TessComputeInterior(*m_Mesh, *m_RegionPool, m_Alloc, m_WindingRule, bmin, bmax);
    if (elementType == kTessBoundaryContours)
    {
        m_Mesh->KeepOnlyBoundary(1);
        WriteContours(vertexSize);
    }
    else
    {
        TessTessellateInterior(*m_Mesh);
        WritePolygons(elementType, polySize, vertexSize);
    }
    return true;
}

// Frees the previous outputs first, so pointers taken from the getters must not be kept across
// this call, even one that gives 0. A normal passed in is stored and serves later runs that pass
// null.
int PolygonTessellator::Tessellate(int windingRule, int elementType, int polySize, int vertexSize,
                                   const float* normal)
{
    ReleaseOutputs();
    m_VertexIndexCounter = 0; // the next run's contours count from 0 again
    if (normal)
        std::memcpy(m_Normal, normal, sizeof(m_Normal));
    m_WindingRule = windingRule;
    // Vertices hold 3 coordinates, so asking for 4 still yields 3 floats per output vertex.
    vertexSize = vertexSize < 2 ? 2 : (vertexSize > 3 ? 3 : vertexSize);
    if (!m_Mesh && !m_OutOfMemory)
        return 0; // nothing added since the last run

    bool ok = false;
    if (m_Mesh && !m_OutOfMemory)
    {
        try
        {
            ok = Run(elementType, polySize, vertexSize);
        }
        catch (const TessOutOfMemory&)
        {
            ok = false;
        }
    }
    // The run consumed its contours; the next AddContour starts a new mesh.
    DiscardMesh();
    m_OutOfMemory = false;
    if (!ok)
    {
        // A run can fail after some arrays were allocated; releasing them brings pointers and
        // counts back to empty together.
        ReleaseOutputs();
        return 0;
    }
    return 1;
}
