#pragma once
// Convex and triangle meshes that shapes share. A mesh lives while the caller or a shape holds it:
// release drops the caller's reference.

#include "Platform/PhysicsKit/PxKitTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct PxMeshBackend;

struct PxConvexMeshDesc
{
    const PxVec3* points = nullptr;
    uint32_t pointCount = 0;
};

struct PxTriangleMeshDesc
{
    const PxVec3* points = nullptr;
    uint32_t pointCount = 0;
    // Three vertex indices per triangle.
    const uint32_t* triangles = nullptr;
    uint32_t triangleCount = 0;
};

class PxMeshBase
{
public:
    void release() { removeReference(); }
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
    std::vector<PxVec3> m_Points;
    std::atomic<uint32_t> m_References{1};
    PxMeshBackend* m_Backend = nullptr;
};

class PxConvexMesh : public PxMeshBase
{
public:
    explicit PxConvexMesh(const PxConvexMeshDesc& desc);
};

class PxTriangleMesh : public PxMeshBase
{
public:
    explicit PxTriangleMesh(const PxTriangleMeshDesc& desc);
    uint32_t getNbTriangles() const { return uint32_t(m_Triangles.size() / 3); }
    const uint32_t* getTriangles() const { return m_Triangles.data(); }

private:
    std::vector<uint32_t> m_Triangles;
};
