/*
 * Builds physics meshes on demand and caches their handles in the record passed in. The getters
 * build the kind they are asked for, while the load-time path builds just the kinds named by the
 * usage flags; both leave an existing handle alone, so one made from baked data is kept. Release
 * hands them back and nulls the fields, after which a new request builds again.
 */
#include "Runtime/MeshRendering/SharedMeshPhysicsData.h"

#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

namespace
{
PhysicsMesh* BuildPhysicsMesh(IPhysicsMeshSource& mesh, int32_t kind)
{
    // Without a physics module there is nothing to cook with; the handle stays null.
    IPhysics* physics = GetPhysicsModule();
    if (!physics)
        return nullptr;
    Matrix4x4f identity;
    identity.SetIdentity();
    // Transform flags 0: the shared meshes stay in the mesh's own space, unscaled.
    return physics->CreatePhysicsMesh(mesh, kind, identity, 0);
}
} // namespace

PhysicsMesh* SharedMeshPhysicsData::GetTriangleMesh(SharedMeshPhysicsData& data, IPhysicsMeshSource& mesh)
{
    if (!data.triangleMesh)
        data.triangleMesh = BuildPhysicsMesh(mesh, kPhysicsTriangleMesh);
    return data.triangleMesh;
}

PhysicsMesh* SharedMeshPhysicsData::GetConvexMesh(SharedMeshPhysicsData& data, IPhysicsMeshSource& mesh)
{
    if (!data.convexMesh)
        data.convexMesh = BuildPhysicsMesh(mesh, kPhysicsConvexMesh);
    return data.convexMesh;
}

void SharedMeshPhysicsData::CreateRequestedMeshes(SharedMeshPhysicsData& data, IPhysicsMeshSource& mesh)
{
    const int32_t flags = mesh.GetMeshUsageFlags();
    // Flags of 6 build both kinds, 4 the triangle mesh alone and 2 the convex mesh alone.
    if (!data.triangleMesh && (flags & kMeshUsageTriangleMesh))
        data.triangleMesh = BuildPhysicsMesh(mesh, kPhysicsTriangleMesh);
    if (!data.convexMesh && (flags & kMeshUsageConvexMesh))
        data.convexMesh = BuildPhysicsMesh(mesh, kPhysicsConvexMesh);
}

void SharedMeshPhysicsData::Release(SharedMeshPhysicsData& data)
{
    IPhysics* physics = GetPhysicsModule();
    if (physics)
    {
        if (data.triangleMesh)
            physics->ReleaseTriangleMesh(data.triangleMesh);
        if (data.convexMesh)
            physics->ReleaseConvexMesh(data.convexMesh);
    }
    // Cleared even without a physics module, so a second release finds nothing to do.
    data.triangleMesh = nullptr;
    data.convexMesh = nullptr;
}

void SharedMeshPhysicsData::MarkDirty(SharedMeshPhysicsData& data)
{
    if (data.triangleMesh || data.convexMesh)
        data.geometryChanged = 1;
}
