#pragma once
// The physics module's interface: what the core and the other subsystems call of 3D physics,
// reached through GetPhysicsModule (ObjectModel/ModuleInterfaces.h), null while physics is not
// started. The physics module (Runtime/Physics3DGlue/PhysicsModule.h) implements it; the
// operations keep the module's table order.

#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Matrix4x4f;
class IPhysicsMeshSource;
class Rigidbody;
class CapsuleCollider;
class Collider;
class MeshCollider;
class Mesh;
class PhysicMaterial;
class Cloth;
struct PhysicsMesh;               // opaque handle of a cooked triangle or convex mesh
struct PhysicsKitObject;          // opaque: any object of the physics kit
struct PhysicsHeightFieldDesc;    // opaque: the kit's height-field description
struct PhysicsHeightField;        // opaque: the kit's height field
namespace Managed { struct ObjectHeader; }

// Physics mesh kinds.
enum : int32_t
{
    kPhysicsTriangleMesh = 0,
    kPhysicsConvexMesh = 1,
};

struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Position, rotation, velocity and angular velocity, set in this order.
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) = 0;
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    virtual void SetCapsuleHeight(CapsuleCollider& capsule, float height) = 0;
    // `record` is the physics manager's contact-pair record, its side flag set for the receiver.
    virtual Managed::ObjectHeader* MakeScriptCollision(const void* record) = 0;
    virtual PPtr<PhysicMaterial> GetColliderMaterial(Collider& collider) = 0;
    virtual PPtr<Mesh> GetMeshColliderMesh(MeshCollider& collider) = 0;
    // Cooks the mesh's collision data; null when it cannot be extracted or cooked (the module
    // reports why). With transform flags 0 the vertices are taken as they are and the matrix is
    // not applied; flag 4 (mirrored) reverses the triangles' winding.
    virtual PhysicsMesh* CreatePhysicsMesh(IPhysicsMeshSource& mesh, int32_t kind, const Matrix4x4f& matrix,
                                           int32_t transformFlags) = 0;
    // The cooked bytes for the given target platform (the kit's stream format); false and an
    // empty array when the mesh does not cook.
    virtual bool CookMeshToBytes(IPhysicsMeshSource& mesh, int32_t kind, int32_t targetPlatform,
                                 std::vector<uint8_t>& out) = 0;
    // The renderer's skinned output for its cloth (normals and tangents may be null); flag 1: the
    // renderer's mesh was just replaced, so the cloth writes its results back at once.
    virtual void UpdateSkinnedCloth(Cloth& cloth, const void* vertices, const void* normals, const void* tangents,
                                    int32_t stride, int32_t flag) = 0;
    virtual void ReleaseKitObject(PhysicsKitObject* object) = 0;
    // The terrain heightmap's kit height field; null without a physics kit.
    virtual PhysicsHeightField* CreateHeightField(const PhysicsHeightFieldDesc& desc) = 0;
    virtual void ReleaseTriangleMesh(PhysicsMesh* mesh) = 0;
    virtual void ReleaseConvexMesh(PhysicsMesh* mesh) = 0;
    // A mesh from the physics kit's cooked stream stored with the mesh (its baked collision
    // fields); null when the bytes are refused.
    virtual PhysicsMesh* CreatePhysicsMeshFromBaked(int32_t kind, const void* bytes, size_t byteCount) = 0;
    virtual void FreeBuffer(void* pointer) = 0;
    // The cloth's world bounds after its last write-back; false without a simulated cloth.
    virtual bool GetClothWorldBounds(Cloth&, AABB&) { return false; }
};
