#pragma once
// The physics module as meshes reach it through GetPhysicsModule (ObjectModel/ModuleInterfaces.h):
// the part of its interface that meshes call. The physics module implements this class and adds
// the rest of its operations here when it lands.

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class IPhysicsMeshSource;
struct PhysicsMesh; // opaque handle of a cooked triangle or convex mesh

// Physics mesh kinds.
enum : int32_t
{
    kPhysicsTriangleMesh = 0,
    kPhysicsConvexMesh = 1,
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Cooks the mesh's collision data; null when it cannot be extracted or cooked (the module
    // reports why). With transform flags 0 the vertices are taken as they are and the matrix is
    // not applied.
    virtual PhysicsMesh* CreatePhysicsMesh(IPhysicsMeshSource& mesh, int32_t kind, const Matrix4x4f& matrix,
                                           int32_t transformFlags) = 0;
    // A mesh from the physics kit's cooked stream stored with the mesh (its baked collision
    // fields); null when the bytes are refused.
    virtual PhysicsMesh* CreatePhysicsMeshFromBaked(int32_t kind, const void* bytes, size_t byteCount) = 0;
    virtual void ReleaseTriangleMesh(PhysicsMesh* mesh) = 0;
    virtual void ReleaseConvexMesh(PhysicsMesh* mesh) = 0;
};
