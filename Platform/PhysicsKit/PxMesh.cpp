/*
 * Turns caller descriptors into meshes that own their data. PxCooking checks a descriptor, the
 * constructors copy its points and indices into vectors, and a triangle mesh then builds a Bullet
 * shape over them. That shape reads the mesh's own point storage, so the points must stay in place
 * for as long as the backend lives.
 */
#include "Platform/PhysicsKit/PxMesh.h"

#include "Platform/PhysicsKit/Internal/KitBackend.h"
#include "Platform/PhysicsKit/Internal/KitMemory.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <algorithm>

PxMeshBase::PxMeshBase(const PxVec3* points, uint32_t count) : m_Points(points, points + count) {}

PxMeshBase::~PxMeshBase()
{
    // Runs before the members are destroyed, so the Bullet shape goes while m_Points still exists.
    delete m_Backend;
}

void PxMeshBase::removeReference()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The mesh must not be touched afterwards.
    if (m_References.fetch_sub(1) == 1)
        KitDelete(this);
}

PxBounds3 PxMeshBase::getLocalBounds() const
{
    PxBounds3 bounds;
    if (m_Points.empty())
        return bounds;
    // Starts from a real point because default bounds sit at the origin: x values 5 and 7 must
    // give 5 to 7, not 0 to 7.
    bounds.minimum = bounds.maximum = m_Points.front();
    for (const PxVec3& p : m_Points)
    {
        bounds.minimum = PxVec3(std::min(bounds.minimum.x, p.x), std::min(bounds.minimum.y, p.y), std::min(bounds.minimum.z, p.z));
        bounds.maximum = PxVec3(std::max(bounds.maximum.x, p.x), std::max(bounds.maximum.y, p.y), std::max(bounds.maximum.z, p.z));
    }
    return bounds;
}

namespace
{
std::vector<PxVec3> GatherPoints(const PxVec3* points, uint32_t count, uint32_t stride)
{
    std::vector<PxVec3> out;
    out.reserve(count);
    // A stride of 0 means tightly packed points. With a stride of 20, point 3 is read from byte
    // 60.
    const uint32_t step = stride == 0 ? uint32_t(sizeof(PxVec3)) : stride;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(*reinterpret_cast<const PxVec3*>(reinterpret_cast<const unsigned char*>(points) + size_t(step) * i));
    return out;
}

uint32_t TriangleIndex(const PxTriangleMeshDesc& desc, size_t i)
{
    // Shared by the range check and the copy, so both read the same index array.
    return (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0 ? desc.triangles16[i] : desc.triangles[i];
}

std::vector<uint32_t> GatherTriangles(const PxTriangleMeshDesc& desc)
{
    // Widened before multiplying: in 32 bits, 1,431,655,766 triangles times 3 would wrap to 2.
    std::vector<uint32_t> out(3 * size_t(desc.triangleCount));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = TriangleIndex(desc, i);
    return out;
}
} // namespace

PxConvexMesh::PxConvexMesh(const PxConvexMeshDesc& desc) : PxMeshBase(GatherPoints(desc.points, desc.pointCount, desc.pointStride)) {}

PxConvexMesh::PxConvexMesh(std::vector<PxVec3> points, std::vector<uint32_t> faces)
    : PxMeshBase(std::move(points)), m_Faces(std::move(faces))
{
}

PxTriangleMesh::PxTriangleMesh(const PxTriangleMeshDesc& desc)
    : PxMeshBase(GatherPoints(desc.points, desc.pointCount, desc.pointStride)), m_Triangles(GatherTriangles(desc))
{
    BuildBackend();
}

// Takes finished arrays without the checks of createTriangleMesh, so the indices must already lie
// within the points.
PxTriangleMesh::PxTriangleMesh(std::vector<PxVec3> points, std::vector<uint32_t> triangles, std::vector<uint32_t> remap)
    : PxMeshBase(std::move(points)), m_Triangles(std::move(triangles)), m_Remap(std::move(remap))
{
    BuildBackend();
}

void PxTriangleMesh::BuildBackend()
{
    m_Backend = new PxMeshBackend();
    // Bullet gets its own int copy of the indices, matching PHY_INTEGER and the stride below.
    m_Backend->indices.assign(m_Triangles.begin(), m_Triangles.end());
    btIndexedMesh part;
    part.m_numTriangles = int(m_Triangles.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Backend->indices.data());
    part.m_triangleIndexStride = 3 * int(sizeof(int));
    part.m_numVertices = int(m_Points.size());
    // Bullet keeps this address and copies nothing, so resizing m_Points later would leave it
    // dangling.
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(&m_Points.data()->x);
    part.m_vertexStride = int(sizeof(PxVec3));
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    m_Backend->array = std::make_unique<btTriangleIndexVertexArray>();
    m_Backend->array->addIndexedMesh(part, PHY_INTEGER);
    // Builds the bounding tree at once, so the array must be filled first. The shape holds only a
    // raw pointer to it; true selects quantized tree bounds.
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
    const bool small = (desc.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    bool valid = desc.points != nullptr && desc.pointCount > 0 && (small ? desc.triangles16 != nullptr : desc.triangles != nullptr) &&
                 desc.triangleCount > 0;
    // Testing valid first keeps a null array from being read and stops at the first bad index.
    // With 8 points, index 7 passes and 8 fails.
    for (size_t i = 0; valid && i < 3 * size_t(desc.triangleCount); ++i)
        valid = TriangleIndex(desc, i) < desc.pointCount;
    if (!valid)
    {
        PX_KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "PxCooking::createTriangleMesh: points and triangles within them are needed");
        return nullptr;
    }
    return KitNew<PxTriangleMesh>("PxTriangleMesh", desc);
}
