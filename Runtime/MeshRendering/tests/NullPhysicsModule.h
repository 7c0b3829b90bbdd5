/*
 * Implements the IPhysics interface with empty bodies, nulls and zero values, so that a derived
 * fake overrides just the calls its test watches. Installed as it is, it behaves like a module in
 * which each attempt to build a physics mesh fails.
 */
#pragma once
// A physics module that answers nothing: the mesh tests' fakes override the mesh operations.

#include "Runtime/MeshRendering/PhysicsModule.h"

class NullPhysicsModule : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Rigidbody&) override { return Vector3f(0, 0, 0); }
    Vector3f GetGravity() override { return Vector3f(0, 0, 0); }
    void SetCapsuleHeight(CapsuleCollider&, float) override {}
    Managed::ObjectHeader* MakeScriptCollision(const void*) override { return nullptr; }
    PPtr<PhysicMaterial> GetColliderMaterial(Collider&) override { return PPtr<PhysicMaterial>(); }
    PPtr<Mesh> GetMeshColliderMesh(MeshCollider&) override { return PPtr<Mesh>(); }
    // Null is the answer of a failed build, so a fake that expects handles has to override this
    // and CreatePhysicsMeshFromBaked.
    PhysicsMesh* CreatePhysicsMesh(IPhysicsMeshSource&, int32_t, const Matrix4x4f&, int32_t) override { return nullptr; }
    // Empties out as well as returning false, so bytes left in the vector by an earlier call
    // cannot pass for a result.
    bool CookMeshToBytes(IPhysicsMeshSource&, int32_t, int32_t, std::vector<uint8_t>& out) override
    {
        out.clear();
        return false;
    }
    void UpdateSkinnedCloth(Cloth&, const void*, const void*, const void*, int32_t, int32_t) override {}
    void ReleaseKitObject(PhysicsKitObject*) override {}
    PhysicsHeightField* CreateHeightField(const PhysicsHeightFieldDesc&) override { return nullptr; }
    void ReleaseTriangleMesh(PhysicsMesh*) override {}
    void ReleaseConvexMesh(PhysicsMesh*) override {}
    PhysicsMesh* CreatePhysicsMeshFromBaked(int32_t, const void*, size_t) override { return nullptr; }
    void FreeBuffer(void*) override {}
};
