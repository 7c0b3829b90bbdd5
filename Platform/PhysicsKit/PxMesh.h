#pragma once
// Convex and triangle meshes that shapes share. A mesh lives while the caller or a shape holds it:
// release drops the caller's reference. Meshes are cooked into the kit's byte format through an
// output stream and made from those bytes through an input stream (PxCooking, PxPhysics).

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct PxMeshBackend;

// The byte streams cooking writes and mesh creation reads; the host implements them.
class PxOutputStream
{
public:
    virtual ~PxOutputStream() = default;
    // Answers the number of bytes taken.
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};

class PxInputStream
{
public:
    virtual ~PxInputStream() = default;
    // Answers the number of bytes copied; fewer than asked at the end of the data.
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};

struct PxMeshFlag
{
    enum Enum : uint32_t
    {
        eFLIPNORMALS = 1,
        e16_BIT_INDICES = 2,
    };
};

struct PxConvexFlag
{
    enum Enum : uint32_t
    {
        eCOMPUTE_CONVEX = 4,
    };
};

struct PxConvexMeshDesc
{
    const PxVec3* points = nullptr;
    uint32_t pointCount = 0;
    // Bytes from one point to the next; 0 means packed.
    uint32_t pointStride = 0;
    uint32_t flags = 0;
    // Cooking keeps at most this many hull vertices (at most 256).
    uint32_t vertexLimit = 256;
};

struct PxTriangleMeshDesc
{
    const PxVec3* points = nullptr;
    uint32_t pointCount = 0;
    uint32_t pointStride = 0;
    // Three vertex indices per triangle: 32-bit, or 16-bit in triangles16 with e16_BIT_INDICES.
    const uint32_t* triangles = nullptr;
    const uint16_t* triangles16 = nullptr;
    uint32_t triangleCount = 0;
    uint32_t flags = 0;
};

class PxMeshBase : public PxBase
{
public:
    void release() override { removeReference(); }
    uint32_t getReferenceCount() const { return m_References.load(); }
    uint32_t getNbVertices() const { return uint32_t(m_Points.size()); }
    const PxVec3* getVertices() const { return m_Points.data(); }
    PxBounds3 getLocalBounds() const;

    // Kit-internal.
    void addReference() { m_References.fetch_add(1); }
    void removeReference();
    PxMeshBackend* backend() const { return m_Backend; }
    virtual ~PxMeshBase();

protected:
    PxMeshBase(const PxVec3* points, uint32_t count);
    explicit PxMeshBase(std::vector<PxVec3> points) : m_Points(std::move(points)) {}
    std::vector<PxVec3> m_Points;
    std::atomic<uint32_t> m_References{1};
    PxMeshBackend* m_Backend = nullptr;
};

class PxConvexMesh : public PxMeshBase
{
public:
    explicit PxConvexMesh(const PxConvexMeshDesc& desc);
    // Kit-internal: a cooked hull and its triangulated faces.
    PxConvexMesh(std::vector<PxVec3> points, std::vector<uint32_t> faces);
    // The hull's faces as triangles over its vertices (empty for a mesh made without cooking).
    uint32_t getNbFaceTriangles() const { return uint32_t(m_Faces.size() / 3); }
    const uint32_t* getFaceTriangles() const { return m_Faces.data(); }

private:
    std::vector<uint32_t> m_Faces;
};

class PxTriangleMesh : public PxMeshBase
{
public:
    explicit PxTriangleMesh(const PxTriangleMeshDesc& desc);
    // Kit-internal: a cooked mesh; remap[i] is the descriptor's triangle of triangle i.
    PxTriangleMesh(std::vector<PxVec3> points, std::vector<uint32_t> triangles, std::vector<uint32_t> remap);
    uint32_t getNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    const uint32_t* getTriangles() const { return m_Triangles.data(); }
    // For each triangle the index of the descriptor triangle it came from (cooking drops
    // degenerate triangles); null for a mesh made without cooking, whose triangles are the
    // descriptor's own.
    const uint32_t* getTrianglesRemap() const { return m_Remap.empty() ? nullptr : m_Remap.data(); }

private:
    void BuildBackend();
    std::vector<uint32_t> m_Triangles;
    std::vector<uint32_t> m_Remap;
};

// The cooked byte format's version; bytes of another version are refused.
constexpr uint32_t PX_COOKED_MESH_VERSION = 1;
