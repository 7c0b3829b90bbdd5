// The sweep through the GLU tessellator. GLU gets every vertex as its id + 1 (never null, so a
// merge of coincident vertices can hand back null and keep the first one's id), and a normal
// chosen so that its projection is exactly the run's s and t axes.

#include "Runtime/PlatformServices/Internal/TessellatorSweep.h"

#include <GL/glu.h>

#include <cassert>
#include <cstdint>
#include <cstdlib>

bool TessGrowBlock(const TessAllocator& alloc, void*& block, int& capacity, int needed, size_t itemSize,
                   bool requireRealloc)
{
    if (needed <= capacity)
        return true;
    if (needed < 0 || size_t(needed) > SIZE_MAX / itemSize)
        return false;
    const size_t bytes = size_t(needed) * itemSize;
    void* grown = nullptr;
    if (block && alloc.realloc)
        grown = alloc.realloc(alloc.userData, block, bytes);
    else if (block && requireRealloc)
        return false;
    else
    {
        grown = alloc.alloc(alloc.userData, bytes);
        if (grown && block)
        {
            std::memcpy(grown, block, size_t(capacity) * itemSize);
            alloc.free(alloc.userData, block);
        }
    }
    if (!grown)
        return false;
    block = grown;
    capacity = needed;
    return true;
}

void* TessAllocBlock(const TessAllocator& alloc, size_t count, size_t itemSize)
{
    if (count == 0 || count > SIZE_MAX / itemSize)
        return nullptr;
    return alloc.alloc(alloc.userData, count * itemSize);
}

void TessRun::Release()
{
    vertices.Release(*alloc);
    corners.Release(*alloc);
    cornerOnBoundary.Release(*alloc);
    loopStarts.Release(*alloc);
}

namespace
{
struct SweepContext
{
    TessRun* run;
    GLenum primitive = 0;
    uint8_t edgeOnBoundary = 0;
};

void* IdToData(int32_t id) { return reinterpret_cast<void*>(intptr_t(id) + 1); }
int32_t DataToId(void* data) { return int32_t(reinterpret_cast<intptr_t>(data) - 1); }

void GLAPIENTRY OnBegin(GLenum type, void* user)
{
    SweepContext& context = *static_cast<SweepContext*>(user);
    context.primitive = type;
    if (type == GL_LINE_LOOP && !context.run->loopStarts.Push(*context.run->alloc, context.run->corners.size))
        context.run->failed = true;
    // With an edge-flag callback GLU hands out separate triangles only, and loops for boundaries.
    assert(type == GL_TRIANGLES || type == GL_LINE_LOOP);
}

void GLAPIENTRY OnEdgeFlag(GLboolean onBoundary, void* user)
{
    static_cast<SweepContext*>(user)->edgeOnBoundary = onBoundary ? 1 : 0;
}

void GLAPIENTRY OnVertex(void* data, void* user)
{
    SweepContext& context = *static_cast<SweepContext*>(user);
    TessRun& run = *context.run;
    if (!run.corners.Push(*run.alloc, DataToId(data)) ||
        (context.primitive == GL_TRIANGLES && !run.cornerOnBoundary.Push(*run.alloc, context.edgeOnBoundary)))
        run.failed = true;
}

void GLAPIENTRY OnEnd(void*) {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* data[4], GLfloat[4], void** out, void* user)
{
    TessRun& run = *static_cast<SweepContext*>(user)->run;
    // Coincident vertices merging (only two sources): keep the first vertex, as the sweep does.
    if (!data[2] && !data[3])
    {
        *out = nullptr;
        return;
    }
    TessVertex vertex{};
    for (int i = 0; i < 3; ++i)
        vertex.coords[i] = float(coords[i]);
    vertex.s = coords[0] * run.sUnit[0] + coords[1] * run.sUnit[1] + coords[2] * run.sUnit[2];
    vertex.t = coords[0] * run.tUnit[0] + coords[1] * run.tUnit[1] + coords[2] * run.tUnit[2];
    vertex.inputIndex = kTessUndefined;
    if (!run.vertices.Push(*run.alloc, vertex, true))
    {
        // Keep the sweep well-formed; the run is already lost.
        run.failed = true;
        *out = data[0];
        return;
    }
    *out = IdToData(run.vertices.size - 1);
}

void GLAPIENTRY OnError(GLenum, void* user) { static_cast<SweepContext*>(user)->run->failed = true; }

GLdouble GluWindingRule(int rule)
{
    switch (rule)
    {
    case kTessWindingOdd: return GLU_TESS_WINDING_ODD;
    case kTessWindingNonZero: return GLU_TESS_WINDING_NONZERO;
    case kTessWindingPositive: return GLU_TESS_WINDING_POSITIVE;
    case kTessWindingNegative: return GLU_TESS_WINDING_NEGATIVE;
    default: return GLU_TESS_WINDING_ABS_GEQ_TWO;
    }
}
} // namespace

void* CreateTessSweep()
{
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return nullptr;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    return tess;
}

void DestroyTessSweep(void* sweep)
{
    if (sweep)
        gluDeleteTess(static_cast<GLUtesselator*>(sweep));
}

bool RunTessSweep(void* sweep, TessRun& run, const int32_t* contourStarts, int contourCount, int windingRule,
                  bool boundaryOnly)
{
    GLUtesselator* tess = static_cast<GLUtesselator*>(sweep);
    assert(windingRule >= kTessWindingOdd && windingRule <= kTessWindingAbsGeqTwo);

    // GLU projects along the normal's longest axis i: s on axis i+1, t on axis i+2 signed by
    // normal[i]. A unit normal on i with that sign reproduces our axes exactly.
    int sAxis = 0;
    while (sAxis < 2 && run.sUnit[sAxis] == 0.0)
        ++sAxis;
    const int normalAxis = (sAxis + 2) % 3;
    GLdouble normal[3] = {0.0, 0.0, 0.0};
    normal[normalAxis] = run.tUnit[(normalAxis + 2) % 3] > 0.0 ? 1.0 : -1.0;

    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GluWindingRule(windingRule));
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, boundaryOnly ? GL_TRUE : GL_FALSE);
    gluTessNormal(tess, normal[0], normal[1], normal[2]);

    SweepContext context{&run};
    gluTessBeginPolygon(tess, &context);
    for (int c = 0; c < contourCount; ++c)
    {
        const int end = c + 1 < contourCount ? contourStarts[c + 1] : run.inputCount;
        gluTessBeginContour(tess);
        for (int v = contourStarts[c]; v < end; ++v)
        {
            GLdouble xyz[3] = {run.vertices.data[v].coords[0], run.vertices.data[v].coords[1],
                               run.vertices.data[v].coords[2]};
            gluTessVertex(tess, xyz, IdToData(v));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    return !run.failed;
}
