#pragma once
// MeshCollider (class ID 64): a collision shape made from a Mesh, its triangles (concave) or the
// convex hull of its vertices. Colliders without a skewed or mirrored non-uniform scale share the
// mesh's cooked kit mesh and pass their scale to the kit; the others bake their own. A concave
// mesh under a non-kinematic body or as a trigger gets no shape and a message at the next step.

#include "Runtime/MeshRendering/ObjectUserList.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"

class Mesh;
struct PxMeshScale;

class MeshCollider : public Collider
{
    ORVEX_OBJECT_CLASS(MeshCollider, Collider, 64, false)
    ORVEX_DECLARE_TRANSFER
public:
    MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshCollider() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void Reset() override;

    void SetIsTrigger(bool trigger) override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // True when the shape uses the mesh's shared cooked mesh.
    bool UsesSharedMesh() const { return m_SharedMesh != 0; }
    // The message the next step reports, or null.
    const char* GetPendingMessage() const { return m_PendingMessage.IsLinked() ? m_PendingMessage.message : nullptr; }

    // Non-uniform or mirrored scale (flag 2) that is skewed (off-diagonal above 0.01) or mirrored.
    static bool NeedsBakedScale(const Matrix4x4f& scale, int scaleFlags);

    // Registers the handler of the mesh's destruction message for class 64.
    static void InitializeClass();
    static void CleanupClass() {}

private:
    // A kit convex or triangle mesh for the current mesh and scale, or null.
    void* GetCookedMesh(PxMeshScale& scale);
    void CreateShapeWithMesh(void* kitMesh, const PxMeshScale& scale, Rigidbody* ignore);
    // The kit mesh of the current shape, or null.
    void* ShapeKitMesh() const;
    void ReleaseKitMesh(void* kitMesh) const;

    bool m_Convex = false;
    uint8_t m_SharedMesh = 0;
    PPtr<Mesh> m_Mesh;
    int32_t m_MeshInUse = 0;
    ObjectUserNode m_MeshUser;
    PendingColliderMessage m_PendingMessage;
};
