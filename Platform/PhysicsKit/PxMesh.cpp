#include "Platform/PhysicsKit/PxMesh.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <algorithm>

PxMeshBase::PxMeshBase(const PxVec3* points, uint32_t count) : m_Points(points, points + count) {}

PxMeshBase::~PxMeshBase()
{
    delete m_Backend;
}

void PxMeshBase::removeReference()
{
    if (m_References.fetch_sub(1) == 1)
        KitDelete(this);
}

PxBounds3 PxMeshBase::getLocalBounds() const
{
    PxBounds3 bounds;
    if (m_Points.empty())
        return bounds;
    bounds.minimum = bounds.maximum = m_Points.front();
    for (const PxVec3& p : m_Points)
    {
        bounds.minimum = PxVec3(std::min(bounds.minimum.x, p.x), std::min(bounds.minimum.y, p.y), std::min(bounds.minimum.z, p.z));
        bounds.maximum = PxVec3(std::max(bounds.maximum.x, p.x), std::max(bounds.maximum.y, p.y), std::max(bounds.maximum.z, p.z));
    }
    return bounds;
}

PxConvexMesh::PxConvexMesh(const PxConvexMeshDesc& desc) : PxMeshBase(desc.points, desc.pointCount) {}

PxTriangleMesh::PxTriangleMesh(const PxTriangleMeshDesc& desc)
    : PxMeshBase(desc.points, desc.pointCount), m_Triangles(desc.triangles, desc.triangles + 3 * size_t(desc.triangleCount))
{
    m_Backend = new PxMeshBackend();
    m_Backend->indices.assign(m_Triangles.begin(), m_Triangles.end());
    btIndexedMesh part;
    part.m_numTriangles = int(desc.triangleCount);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Backend->indices.data());
    part.m_triangleIndexStride = 3 * int(sizeof(int));
    part.m_numVertices = int(m_Points.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(&m_Points.data()->x);
    part.m_vertexStride = int(sizeof(PxVec3));
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    m_Backend->array = std::make_unique<btTriangleIndexVertexArray>();
    m_Backend->array->addIndexedMesh(part, PHY_INTEGER);
    m_Backend->shape = std::make_unique<btBvhTriangleMeshShape>(m_Backend->array.get(), true);
}

PxConvexMesh* PxCooking::createConvexMesh(const PxConvexMeshDesc& desc) const
{
    if (desc.points == nullptr || desc.pointCount < 4 || desc.pointCount > 256)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::createConvexMesh: 4 to 256 points are needed");
        return nullptr;
    }
    return KitNew<PxConvexMesh>("PxConvexMesh", desc);
}

PxTriangleMesh* PxCooking::createTriangleMesh(const PxTriangleMeshDesc& desc) const
{
    bool valid = desc.points != nullptr && desc.pointCount > 0 && desc.triangles != nullptr && desc.triangleCount > 0;
    for (uint32_t i = 0; valid && i < 3 * desc.triangleCount; ++i)
        valid = desc.triangles[i] < desc.pointCount;
    if (!valid)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::createTriangleMesh: points and triangles within them are needed");
        return nullptr;
    }
    return KitNew<PxTriangleMesh>("PxTriangleMesh", desc);
}
