#pragma once
// The physics module object that the rest of the engine reaches physics through
// (GetPhysicsModule), installed by the "Physics" line of the static-module table at engine start
// and removed at shutdown; and the collision-mesh extraction and cooking it offers.

#include "Runtime/MeshRendering/PhysicsModule.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <string>

class PxOutputStream;

class PhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override;
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) override;
    Vector3f GetRigidbodyVelocity(Rigidbody& body) override;
    Vector3f GetGravity() override;
    void SetCapsuleHeight(CapsuleCollider& capsule, float height) override;
    Managed::ObjectHeader* MakeScriptCollision(const void* record) override;
    PPtr<PhysicMaterial> GetColliderMaterial(Collider& collider) override;
    PPtr<Mesh> GetMeshColliderMesh(MeshCollider& collider) override;
    // CookMesh: a kit convex mesh (kind kPhysicsConvexMesh) or triangle mesh, owned by the
    // caller; null when the physics kit is not started or the mesh does not extract or cook.
    PhysicsMesh* CreatePhysicsMesh(IPhysicsMeshSource& mesh, int32_t kind, const Matrix4x4f& matrix,
                                   int32_t transformFlags) override;
    bool CookMeshToBytes(IPhysicsMeshSource& mesh, int32_t kind, int32_t targetPlatform, std::vector<uint8_t>& out) override;
    void UpdateSkinnedCloth(Cloth& cloth, const void* vertices, const void* normals, const void* tangents, int32_t stride,
                            int32_t flag) override;
    void ReleaseKitObject(PhysicsKitObject* object) override;
    PhysicsHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) override;
    void ReleaseTriangleMesh(PhysicsMesh* mesh) override;
    void ReleaseConvexMesh(PhysicsMesh* mesh) override;
    // CreateMeshFromCookedData: null for bytes the kit refuses (it reports an invalid parameter).
    PhysicsMesh* CreatePhysicsMeshFromBaked(int32_t kind, const void* bytes, size_t byteCount) override;
    void FreeBuffer(void* pointer) override;
    bool GetClothWorldBounds(Cloth& cloth, AABB& out) override;

    // Extracts and cooks into the stream: false when extraction or cooking fails (or the kit is
    // not started). Non-zero flags transform the vertices by the matrix; flag 4 flips normals.
    static bool CookMeshToStream(Mesh& mesh, bool convex, const Matrix4x4f& matrix, int32_t transformFlags,
                                 PxOutputStream& stream);
    // How many meshes were cooked into kit meshes since start (tests see whether loading cooked).
    static uint32_t GetCookCount();
};

// The collision data of a mesh: welded positions, triangle indices over them, and for every vertex
// of the mesh its welded index. False (with the reason logged, except for an empty mesh) when the
// mesh has no vertices, keeps no CPU copy of them, or has a sub-mesh without indices or of a
// topology other than triangles and strips.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& vertexMap);
// The cooked bytes of the mesh's triangles or hull as stored in its baked collision fields, made
// with the running kit's cooking object or, without one, a cooking object of its own (the data
// builder's case). False, with an empty array, when the mesh does not extract or cook.
bool BakeCollisionMesh(Mesh& mesh, bool convex, std::vector<uint8_t>& out);
// The mesh part of a collision message: ", Mesh asset path \"\" Mesh name \"<name>\"".
std::string MeshDescriptionForMessage(const Mesh& mesh);

// The kit mesh behind a physics-mesh handle, and back.
class PxConvexMesh;
class PxTriangleMesh;
inline PxConvexMesh* ToKitConvexMesh(PhysicsMesh* mesh) { return reinterpret_cast<PxConvexMesh*>(mesh); }
inline PxTriangleMesh* ToKitTriangleMesh(PhysicsMesh* mesh) { return reinterpret_cast<PxTriangleMesh*>(mesh); }
inline PhysicsMesh* ToPhysicsMesh(PxConvexMesh* mesh) { return reinterpret_cast<PhysicsMesh*>(mesh); }
inline PhysicsMesh* ToPhysicsMesh(PxTriangleMesh* mesh) { return reinterpret_cast<PhysicsMesh*>(mesh); }
// Any kit object as the module's opaque handle: its releasable part (PxBase), so that
// ReleaseKitObject can release it whatever its kind.
class PxBase;
inline PhysicsKitObject* ToKitObject(PxBase* object)
{
    return reinterpret_cast<PhysicsKitObject*>(object);
}

// Module start and stop: the module object is made and installed, or freed and uninstalled.
void CreatePhysicsModule();
void DestroyPhysicsModule();
// Puts the three functions into the global callback table's lists (the "Physics" line).
void RegisterPhysicsModule();
