#pragma once
// Turns closed contours (2D or 3D, self-crossing, overlapping or with holes) into triangles, into
// convex polygons of at most N vertices, or into the boundary contours of the region a winding
// rule calls inside. Sprite outline meshing and 2D polygon colliders use it: one tessellator per
// job, contours in, one Tessellate, read the outputs, destroy.
//
// The sweep itself is the GLU tessellator (double precision); the convex merge, the output
// numbering and the -1 padding are ours. GLU allocates its sweep structures with malloc, so the
// allocator record serves this object and its own arrays only, never the sweep.

#include <cstddef>
#include <cstdint>

// Memory hooks and pool sizes; the caller's record is copied at creation. Sizes of 0 take the
// defaults (512, 512, 256, 512, 256 items) and are then clamped to 16..4096; they are kept in the
// copy only, since the sweep (GLU) sizes its own pools. extraVertices does count: it sizes the
// first reservation of vertices created at crossings.
struct TessAllocator
{
    void* (*alloc)(void* userData, size_t size);
    // May be null: then the store of vertices created at crossings cannot grow past its first
    // reservation (input vertices + max(8, extraVertices)), and a run needing more fails.
    void* (*realloc)(void* userData, void* block, size_t size);
    void (*free)(void* userData, void* block);
    void* userData;
    int32_t edgeBucketSize;
    int32_t vertexBucketSize;
    int32_t faceBucketSize;
    int32_t dictBucketSize;
    int32_t regionBucketSize;
    int32_t extraVertices; // expected number of vertices created at crossings
};

enum TessWindingRule : int32_t
{
    kTessWindingOdd = 0,
    kTessWindingNonZero = 1,
    kTessWindingPositive = 2,
    kTessWindingNegative = 3,
    kTessWindingAbsGeqTwo = 4,
};

enum TessElementType : int32_t
{
    kTessPolygons = 0,
    kTessConnectedPolygons = 1, // poly size indices, then poly size neighbour polygons (-1: none)
    kTessBoundaryContours = 2,  // per contour: first output vertex, vertex count
};

constexpr int32_t kTessUndefined = -1;

class PolygonTessellator
{
public:
    // Null when the object or its sweep cannot be allocated. A null record takes malloc, realloc
    // and free with all sizes 0.
    static PolygonTessellator* Create(const TessAllocator* allocator);
    static void Destroy(PolygonTessellator* tessellator);

    // Appends one closed contour: count points, stride bytes apart, each 2 floats, or 3 when
    // vertexSize is 3 or more (z = 0 otherwise). A count of 0 or less adds nothing.
    void AddContour(int vertexSize, const void* points, int strideBytes, int count);

    // Consumes every contour added since the previous call. normal: null keeps the stored one;
    // (0, 0, 0) means compute it. 1 on success; 0 on failure or when nothing was added, and then
    // every output is empty.
    int Tessellate(int windingRule, int elementType, int polySize, int vertexSize, const float* normal);

    // vertex count x vertex size floats, in output numbering.
    const float* GetVertices() const { return m_Vertices; }
    // Per output vertex: its input index (running over the contours of the run), -1 when created
    // at a crossing.
    const int32_t* GetVertexIndices() const { return m_VertexIndices; }
    int GetVertexCount() const { return m_VertexCount; }
    const int32_t* GetElements() const { return m_Elements; }
    // Polygons, or contours for kTessBoundaryContours.
    int GetElementCount() const { return m_ElementCount; }

    const TessAllocator& GetAllocator() const { return m_Alloc; }

    PolygonTessellator(const PolygonTessellator&) = delete;
    PolygonTessellator& operator=(const PolygonTessellator&) = delete;

private:
    PolygonTessellator() = default;
    ~PolygonTessellator() = default;

    void ReleaseOutputs();
    void ReleaseContours();
    bool Run(int elementType, int polySize, int vertexSize);
    void Project();

    TessAllocator m_Alloc{};
    void* m_Sweep = nullptr; // the GLU tessellator object, reused by every run

    // The contours of the coming run: points as x, y, z floats, and where each contour starts.
    float* m_Points = nullptr;
    int m_PointCount = 0;
    int m_PointCapacity = 0;
    int32_t* m_ContourStarts = nullptr;
    int m_ContourCount = 0;
    int m_ContourCapacity = 0;
    bool m_HasContours = false;
    bool m_OutOfMemory = false;

    float m_Normal[3] = {0.0f, 0.0f, 0.0f};
    double m_SUnit[3] = {0.0, 0.0, 0.0};
    double m_TUnit[3] = {0.0, 0.0, 0.0};
    double m_Bounds[4] = {0.0, 0.0, 0.0, 0.0}; // min s, min t, max s, max t
    int m_WindingRule = kTessWindingOdd;

    float* m_Vertices = nullptr;
    int32_t* m_VertexIndices = nullptr;
    int m_VertexCount = 0;
    int32_t* m_Elements = nullptr;
    int m_ElementCount = 0;
};
