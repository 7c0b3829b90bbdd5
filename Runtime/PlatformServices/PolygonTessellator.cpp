#include "Runtime/PlatformServices/PolygonTessellator.h"

#include "Runtime/PlatformServices/Internal/TessellatorMesh.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
void* DefaultAlloc(void*, size_t size) { return std::malloc(size); }
void* DefaultRealloc(void*, void* block, size_t size) { return std::realloc(block, size); }
void DefaultFree(void*, void* block) { std::free(block); }

const TessAllocator kDefaultAllocator = {&DefaultAlloc, &DefaultRealloc, &DefaultFree, nullptr, 0, 0, 0, 0, 0, 0};

int32_t BucketSize(int32_t requested, int32_t fallback)
{
    const int32_t size = requested == 0 ? fallback : requested;
    return size < 16 ? 16 : (size > 4096 ? 4096 : size);
}

int LongAxis(const double v[3])
{
    int i = 0;
    if (std::fabs(v[1]) > std::fabs(v[0]))
        i = 1;
    if (std::fabs(v[2]) > std::fabs(v[i]))
        i = 2;
    return i;
}
} // namespace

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
    tess->m_Sweep = CreateTessSweep();
    if (!tess->m_Sweep)
    {
        tess->~PolygonTessellator();
        record.free(record.userData, memory);
        return nullptr;
    }
    return tess;
}

void PolygonTessellator::Destroy(PolygonTessellator* tess)
{
    if (!tess)
        return;
    DestroyTessSweep(tess->m_Sweep);
    tess->ReleaseContours();
    tess->ReleaseOutputs();
    const TessAllocator alloc = tess->m_Alloc;
    tess->~PolygonTessellator();
    alloc.free(alloc.userData, tess);
}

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

void PolygonTessellator::ReleaseContours()
{
    if (m_Points)
        m_Alloc.free(m_Alloc.userData, m_Points);
    if (m_ContourStarts)
        m_Alloc.free(m_Alloc.userData, m_ContourStarts);
    m_Points = nullptr;
    m_ContourStarts = nullptr;
    m_PointCount = m_PointCapacity = 0;
    m_ContourCount = m_ContourCapacity = 0;
    m_HasContours = false;
}

void PolygonTessellator::AddContour(int vertexSize, const void* points, int strideBytes, int count)
{
    m_HasContours = true;
    if (m_OutOfMemory || count <= 0)
        return;
    if (m_PointCount > INT32_MAX - count)
    {
        m_OutOfMemory = true;
        return;
    }
    void* pointBlock = m_Points;
    void* startBlock = m_ContourStarts;
    int needed = m_PointCount + count;
    int pointCapacity = m_PointCapacity;
    if (needed > pointCapacity && !TessGrowBlock(m_Alloc, pointBlock, pointCapacity,
                                                 needed > pointCapacity * 2 ? needed : pointCapacity * 2, sizeof(float) * 3))
    {
        m_OutOfMemory = true;
        return;
    }
    m_Points = static_cast<float*>(pointBlock);
    m_PointCapacity = pointCapacity;
    if (m_ContourCount == m_ContourCapacity &&
        !TessGrowBlock(m_Alloc, startBlock, m_ContourCapacity, m_ContourCapacity < 8 ? 8 : m_ContourCapacity * 2,
                       sizeof(int32_t)))
    {
        m_OutOfMemory = true;
        return;
    }
    m_ContourStarts = static_cast<int32_t*>(startBlock);
    m_ContourStarts[m_ContourCount++] = m_PointCount;

    const unsigned char* source = static_cast<const unsigned char*>(points);
    const int readCount = vertexSize >= 3 ? 3 : 2;
    for (int i = 0; i < count; ++i, source += strideBytes)
    {
        float* point = m_Points + size_t(m_PointCount++) * 3;
        point[2] = 0.0f;
        std::memcpy(point, source, sizeof(float) * size_t(readCount));
    }
}

void PolygonTessellator::Project()
{
    const int count = m_PointCount;
    double normal[3] = {m_Normal[0], m_Normal[1], m_Normal[2]};
    const bool computed = normal[0] == 0.0 && normal[1] == 0.0 && normal[2] == 0.0;
    if (computed)
    {
        double minValue[3], maxValue[3];
        int minVertex[3] = {0, 0, 0}, maxVertex[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
        {
            minValue[i] = HUGE_VAL;
            maxValue[i] = -HUGE_VAL;
        }
        for (int v = 0; v < count; ++v)
        {
            for (int i = 0; i < 3; ++i)
            {
                const double c = m_Points[v * 3 + i];
                if (c < minValue[i])
                {
                    minValue[i] = c;
                    minVertex[i] = v;
                }
                if (c > maxValue[i])
                {
                    maxValue[i] = c;
                    maxVertex[i] = v;
                }
            }
        }
        int axis = 0;
        if (maxValue[1] - minValue[1] > maxValue[0] - minValue[0])
            axis = 1;
        if (maxValue[2] - minValue[2] > maxValue[axis] - minValue[axis])
            axis = 2;
        if (count == 0 || minValue[axis] >= maxValue[axis])
        {
            normal[0] = normal[1] = 0.0;
            normal[2] = 1.0;
        }
        else
        {
            const float* p = m_Points + minVertex[axis] * 3;
            const float* q = m_Points + maxVertex[axis] * 3;
            const double d1[3] = {double(p[0]) - q[0], double(p[1]) - q[1], double(p[2]) - q[2]};
            double maxLength2 = 0.0;
            for (int v = 0; v < count; ++v)
            {
                const float* w = m_Points + v * 3;
                const double d2[3] = {double(w[0]) - q[0], double(w[1]) - q[1], double(w[2]) - q[2]};
                const double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                                     d1[0] * d2[1] - d1[1] * d2[0]};
                const double length2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
                if (length2 > maxLength2)
                {
                    maxLength2 = length2;
                    normal[0] = n[0];
                    normal[1] = n[1];
                    normal[2] = n[2];
                }
            }
            if (maxLength2 <= 0.0)
            {
                normal[0] = normal[1] = normal[2] = 0.0;
                normal[LongAxis(d1)] = 1.0;
            }
        }
    }

    const int i = LongAxis(normal);
    for (int k = 0; k < 3; ++k)
        m_SUnit[k] = m_TUnit[k] = 0.0;
    m_SUnit[(i + 1) % 3] = 1.0;
    m_TUnit[(i + 2) % 3] = normal[i] > 0.0 ? 1.0 : -1.0;

    auto s = [&](int v) { return m_Points[v * 3 + (i + 1) % 3] * m_SUnit[(i + 1) % 3]; };
    auto t = [&](int v) { return m_Points[v * 3 + (i + 2) % 3] * m_TUnit[(i + 2) % 3]; };
    if (computed)
    {
        // Contours counter-clockwise in (s, t) add +1 inside; turn the plane so the input does.
        double area = 0.0;
        for (int c = 0; c < m_ContourCount; ++c)
        {
            const int first = m_ContourStarts[c];
            const int end = c + 1 < m_ContourCount ? m_ContourStarts[c + 1] : count;
            for (int v = first; v < end; ++v)
            {
                const int next = v + 1 < end ? v + 1 : first;
                area += (s(v) - s(next)) * (t(v) + t(next));
            }
        }
        if (area < 0.0)
            m_TUnit[(i + 2) % 3] = -m_TUnit[(i + 2) % 3];
    }
    m_Bounds[0] = m_Bounds[1] = HUGE_VAL;
    m_Bounds[2] = m_Bounds[3] = -HUGE_VAL;
    for (int v = 0; v < count; ++v)
    {
        const double vs = s(v), vt = t(v);
        m_Bounds[0] = vs < m_Bounds[0] ? vs : m_Bounds[0];
        m_Bounds[1] = vt < m_Bounds[1] ? vt : m_Bounds[1];
        m_Bounds[2] = vs > m_Bounds[2] ? vs : m_Bounds[2];
        m_Bounds[3] = vt > m_Bounds[3] ? vt : m_Bounds[3];
    }
}

bool PolygonTessellator::Run(int elementType, int polySize, int vertexSize)
{
    // A NaN or infinity would derail the sweep's ordering; such input is refused instead.
    for (size_t k = 0; k < size_t(m_PointCount) * 3; ++k)
        if (!std::isfinite(m_Points[k]))
            return false;
    if (elementType != kTessBoundaryContours && polySize < 3)
        return false;

    Project();
    const bool ruleMarksSomething = m_WindingRule >= kTessWindingOdd && m_WindingRule <= kTessWindingAbsGeqTwo;
    if (!ruleMarksSomething || m_PointCount == 0)
        return true; // nothing inside: empty outputs

    TessRun run;
    run.alloc = &m_Alloc;
    run.inputCount = m_PointCount;
    for (int k = 0; k < 3; ++k)
    {
        run.sUnit[k] = m_SUnit[k];
        run.tUnit[k] = m_TUnit[k];
    }
    const int extra = m_Alloc.extraVertices > 8 ? m_Alloc.extraVertices : 8;
    bool ok = m_PointCount <= INT32_MAX - extra && run.vertices.Reserve(m_Alloc, m_PointCount + extra);
    if (ok)
    {
        for (int v = 0; v < m_PointCount; ++v)
        {
            TessVertex& vertex = run.vertices.data[v];
            std::memcpy(vertex.coords, m_Points + size_t(v) * 3, sizeof(vertex.coords));
            vertex.s = vertex.coords[0] * m_SUnit[0] + vertex.coords[1] * m_SUnit[1] + vertex.coords[2] * m_SUnit[2];
            vertex.t = vertex.coords[0] * m_TUnit[0] + vertex.coords[1] * m_TUnit[1] + vertex.coords[2] * m_TUnit[2];
            vertex.inputIndex = v;
        }
        run.vertices.size = m_PointCount;
        const bool boundary = elementType == kTessBoundaryContours;
        ok = RunTessSweep(m_Sweep, run, m_ContourStarts, m_ContourCount, m_WindingRule, boundary);
        if (ok)
        {
            TessOutputs outputs;
            ok = boundary ? WriteTessContours(run, vertexSize, outputs)
                          : WriteTessPolygons(run, polySize, elementType == kTessConnectedPolygons, vertexSize, outputs);
            m_Vertices = outputs.vertices;
            m_VertexIndices = outputs.vertexIndices;
            m_VertexCount = outputs.vertexCount;
            m_Elements = outputs.elements;
            m_ElementCount = outputs.elementCount;
        }
    }
    run.Release();
    return ok;
}

int PolygonTessellator::Tessellate(int windingRule, int elementType, int polySize, int vertexSize, const float* normal)
{
    ReleaseOutputs();
    if (normal)
        std::memcpy(m_Normal, normal, sizeof(m_Normal));
    m_WindingRule = windingRule;
    vertexSize = vertexSize < 2 ? 2 : (vertexSize > 3 ? 3 : vertexSize);
    if (!m_HasContours)
        return 0;

    bool ok = !m_OutOfMemory && Run(elementType, polySize, vertexSize);
    // The run consumed its contours; the next AddContour starts afresh, input indices from 0.
    ReleaseContours();
    m_OutOfMemory = false;
    if (!ok)
    {
        ReleaseOutputs();
        return 0;
    }
    return 1;
}
