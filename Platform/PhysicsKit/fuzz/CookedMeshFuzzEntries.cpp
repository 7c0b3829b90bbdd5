/*
 * Runs one input through a mesh loader and checks the mesh that comes out. The bytes after the
 * first reach the physics object through a bounded stream; if a mesh comes back, its index list is
 * checked against its vertex count, and a bad index aborts the process. Mesh, physics and
 * foundation are released in reverse order of creation, while the two callback objects are static
 * and outlive the call.
 */
#include "Platform/PhysicsKit/fuzz/CookedMeshFuzzEntries.h"

#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <cstdlib>
#include <cstring>

namespace
{
class CookedFuzzAllocator : public PxAllocatorCallback
{
public:
    // std::aligned_alloc wants a size that is a multiple of the alignment, so 20 is rounded up to
    // 32 while 32 stays 32.
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

class CookedFuzzErrors : public PxErrorCallback
{
public:
    void reportError(PxErrorCode::Enum, const char*, const char*, int) override {}
};

class CookedFuzzStream : public PxInputStream
{
public:
    CookedFuzzStream(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint32_t read(void* destination, uint32_t count) override
    {
        // m_At never passes m_Size, so the subtraction cannot wrap. With 10 bytes, 8 of them read,
        // a request for 4 yields 2; at the end it yields 0.
        const size_t n = count < m_Size - m_At ? count : m_Size - m_At;
        if (n > 0)
            std::memcpy(destination, m_Data + m_At, n);
        m_At += n;
        return uint32_t(n);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Aborts instead of returning an error, because a crash is what libFuzzer records as a finding.
void CheckIndices(const uint32_t* indices, size_t count, uint32_t vertexCount)
{
    for (size_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            std::abort();
}
} // namespace

int FuzzCookedMeshOneInput(const uint8_t* data, size_t size)
{
    // The selector byte must exist before data[0] and size - 1 are used.
    if (size < 1 || size > 0xFFFFFFFFu)
        return 0;
    static CookedFuzzAllocator allocator;
    static CookedFuzzErrors errors;
    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    if (foundation == nullptr)
        return 0;
    PxPhysics* physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
    if (physics != nullptr)
    {
        CookedFuzzStream stream(data + 1, size - 1);
        if ((data[0] & 1) != 0)
        {
            if (PxConvexMesh* hull = physics->createConvexMesh(stream))
            {
                // Widening to size_t before the product keeps it from wrapping in 32 bits:
                // 1,500,000,000 triangles would need 4,500,000,000 indices.
                CheckIndices(hull->getFaceTriangles(), 3 * size_t(hull->getNbFaceTriangles()), hull->getNbVertices());
                hull->release();
            }
        }
        else if (PxTriangleMesh* mesh = physics->createTriangleMesh(stream))
        {
            CheckIndices(mesh->getTriangles(), 3 * size_t(mesh->getNbTriangles()), mesh->getNbVertices());
            mesh->release();
        }
        physics->release();
    }
    foundation->release();
    return 0;
}
