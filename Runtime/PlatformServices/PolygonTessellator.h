#pragma once
// Turns closed contours (2D or 3D, self-crossing, overlapping or with holes) into triangles, into
// convex polygons of at most N vertices, or into the boundary contours of the region a winding
// rule calls inside. Sprite outline meshing and 2D polygon colliders use it: one tessellator per
// job, contours in, one Tessellate, read the outputs, destroy.
//
// A sweep-line tessellator in single precision: the contours become a half-edge mesh, a sweep
// left to right splits it at every crossing and marks each face inside or outside, inside faces
// are triangulated and, for polygons of more than 3 vertices, merged while they stay convex.
// Every allocation goes through the caller's allocator record.

#include <cstddef>
#include <cstdint>

// Memory hooks and pool sizes; the caller's record is copied at creation. Sizes of 0 take the
// defaults (512, 512, 256, 512, 256 items) and are then clamped to 16..4096: the items per block
// of the mesh's edge, vertex and face pools, of the sweep's dictionary and of its active regions.
struct TessAllocator
{
    void* (*alloc)(void* userData, size_t size);
    // May be null: then the event queue cannot grow past its first size (input vertices +
    // max(8, extraVertices)), and a run needing more fails.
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

class TessMesh;
class TessPool;

class PolygonTessellator
{
public:
    // Null when the object or its region pool cannot be allocated. A null record takes malloc, realloc
    // and free with all sizes 0.
    static PolygonTessellator* Create(const TessAllocator* allocator);
    static void Destroy(PolygonTessellator* tessellator);

    // Appends one closed contour: count points, stride bytes apart, each 2 floats, or 3 when
    // vertexSize is 3 or more (z = 0 otherwise). A count of 0 or less adds nothing. An allocation
    // failure marks the run, and the coming Tessellate gives 0.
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
    void DiscardMesh();
    bool Run(int elementType, int polySize, int vertexSize);
    void Project();
    void WritePolygons(int elementType, int polySize, int vertexSize);
    void WriteContours(int vertexSize);
    void* AllocOutput(size_t count, size_t itemSize);

    TessAllocator m_Alloc{};
    TessPool* m_RegionPool = nullptr; // "Regions", kept for every run
    TessMesh* m_Mesh = nullptr;       // the contours of the coming run; null until the first
    bool m_OutOfMemory = false;
    int32_t m_VertexIndexCounter = 0;

    float m_Normal[3] = {0.0f, 0.0f, 0.0f};
    float m_SUnit[3] = {0.0f, 0.0f, 0.0f};
    float m_TUnit[3] = {0.0f, 0.0f, 0.0f};
    float m_Bounds[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // min s, min t, max s, max t
    int m_WindingRule = kTessWindingOdd;

    float* m_Vertices = nullptr;
    int32_t* m_VertexIndices = nullptr;
    int m_VertexCount = 0;
    int32_t* m_Elements = nullptr;
    int m_ElementCount = 0;
};
