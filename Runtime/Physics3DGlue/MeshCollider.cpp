/*
 * Turns the referenced mesh into a kit shape, either with a cooked mesh shared through the Mesh's
 * physics data or with one baked for this collider's scale. GetCookedMesh makes that choice and
 * records it in m_SharedMesh, which decides later whether the collider must release the kit mesh.
 * Create runs the whole path, and the setters, loading and transform changes lead back to it when
 * a rebuild is needed. ScaleChanged instead swaps the geometry inside the existing shape. Concave
 * meshes are refused under a non-kinematic body or as triggers, with the message queued on the
 * physics manager.
 */
#include "Runtime/Physics3DGlue/MeshCollider.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxMesh.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/PhysicsModule.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(MeshCollider)

namespace
{
constexpr int kMeshColliderVersion = 2;
constexpr int kScaleFlagNonUniform = 2;

const char* const kConcaveUnderBodyMessage =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Orvex 5.\nIf you want to use a "
    "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
const char* const kConcaveTriggerMessage =
    "Non-convex MeshCollider cannot be used as a trigger in Orvex 5.\nIf you want to use this mesh as a trigger you "
    "have to make the MeshCollider convex.";
const char* const kConcaveTriggerError = "Triggers on concave MeshColliders are not supported";

void HandleMeshColliderMeshDeleted(Object* receiver, int, MessageData&)
{
    // The shape goes as soon as the mesh reports its deletion; Create signs the collider up for
    // this through AddObjectUser.
    static_cast<MeshCollider*>(receiver)->Cleanup();
}
} // namespace

MeshCollider::MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode)
{
    m_MeshUser.object = this;
    m_PendingMessage.collider = this;
}

MeshCollider::~MeshCollider() = default;

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kMeshColliderVersion);
    transfer.Transfer(m_Convex, "m_Convex");
    // The bool is one byte, so the stream is aligned before the reference that follows; moving
    // either changes the serialized layout.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
ORVEX_IMPLEMENT_TRANSFER(MeshCollider)

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kDidDeleteMesh, &HandleMeshColliderMeshDeleted, 0);
}

void MeshCollider::PrepareForDestroy()
{
    m_MeshUser.Unlink();
    m_PendingMessage.Unlink();
    Collider::PrepareForDestroy();
}

// The kit mesh scale is used here with three factors and no rotation, so shear or mirroring has to
// go into the vertices. A diagonal of (2,1,1) needs no baking, a diagonal of (-1,1,1) does, and so
// does an off-diagonal term of 0.02, while 0.005 is ignored as noise. Without the non-uniform flag
// the matrix is not examined.
bool MeshCollider::NeedsBakedScale(const Matrix4x4f& scale, int scaleFlags)
{
    if ((scaleFlags & kScaleFlagNonUniform) == 0)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float value = scale.m_Data[row + 4 * column];
            if (row != column ? std::fabs(value) > 0.01f : value < 0.0f)
                return true;
        }
    return false;
}

// The caller must read m_SharedMesh after a non-null result: 0 means it holds a mesh it has to
// release, 1 means the mesh belongs to the shared data. The early null return leaves the flag
// untouched, but a failed bake has already set it to 0.
void* MeshCollider::GetCookedMesh(PxMeshScale& meshScale)
{
    Mesh* mesh = dynamic_cast<Mesh*>(PPtrDereference(m_Mesh.GetInstanceID()));
    IPhysics* module = GetPhysicsModule();
    if (mesh == nullptr || module == nullptr || mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return nullptr;
    Matrix4x4f scale;
    const int flags = GetTransform().GetWorldScaleMatrix4x4(scale);
    const int32_t kind = m_Convex ? kPhysicsConvexMesh : kPhysicsTriangleMesh;
    if (NeedsBakedScale(scale, flags) || mesh->GetPhysicsData().geometryChanged != 0)
    {
        m_SharedMesh = 0;
        // The scale matrix went into the cooking, so the shape must not apply it a second time.
        meshScale.scale = PxVec3(1.0f, 1.0f, 1.0f);
        meshScale.rotation = PxQuat();
        return module->CreatePhysicsMesh(*mesh, kind, scale, flags);
    }
    // Elements 0, 5 and 10 are the diagonal of the column-major matrix: the x, y and z factors.
    meshScale.scale = PxVec3(scale.m_Data[0], scale.m_Data[5], scale.m_Data[10]);
    meshScale.rotation = PxQuat();
    m_SharedMesh = 1;
    SharedMeshPhysicsData& data = mesh->GetPhysicsData();
    return m_Convex ? SharedMeshPhysicsData::GetConvexMesh(data, *mesh) : SharedMeshPhysicsData::GetTriangleMesh(data, *mesh);
}

void MeshCollider::Create(Rigidbody* ignore)
{
    // The old shape goes first because Cleanup needs the m_SharedMesh value that belongs to it,
    // and GetCookedMesh overwrites that.
    if (m_Shape != nullptr)
        Cleanup();
    // Recorded even if cooking then fails, so assigning the same mesh again through SetSharedMesh
    // does nothing.
    m_MeshInUse = m_Mesh.GetInstanceID();
    PxMeshScale scale;
    void* kitMesh = GetCookedMesh(scale);
    if (kitMesh == nullptr)
        return;
    if (Mesh* mesh = dynamic_cast<Mesh*>(PPtrDereference(m_Mesh.GetInstanceID())))
        mesh->AddObjectUser(m_MeshUser);
    CreateShapeWithMesh(kitMesh, scale, ignore);
}

void MeshCollider::CreateShapeWithMesh(void* kitMesh, const PxMeshScale& scale, Rigidbody* ignore)
{
    m_PendingMessage.Unlink();
    if (!m_Convex)
    {
        Rigidbody* body = FindAttachedRigidbody(ignore);
        const char* message = nullptr;
        // The body is checked before the trigger flag, so a concave trigger under a non-kinematic
        // body gets only the body message. A concave mesh passes with no body or a kinematic one,
        // as long as it is not a trigger.
        if (body != nullptr && !body->GetIsKinematic())
            message = kConcaveUnderBodyMessage;
        else if (GetIsTrigger())
            message = kConcaveTriggerMessage;
        if (message != nullptr)
        {
            // The message is queued, not logged at once, so Cleanup or another creation attempt
            // can still withdraw it by unlinking.
            m_PendingMessage.message = message;
            m_PendingMessage.meshInstanceID = m_Mesh.GetInstanceID();
            if (PhysicsManager* manager = GetPhysicsManagerPtr())
                manager->QueueColliderMessage(m_PendingMessage);
            // No shape will exist for Cleanup to find this baked mesh through, so it is released
            // here.
            if (m_SharedMesh == 0)
                ReleaseKitMesh(kitMesh);
            return;
        }
        FinalizeCreate(PxGeometryHolder::TriangleMesh(*static_cast<PxTriangleMesh*>(kitMesh), scale), ignore);
    }
    else
        FinalizeCreate(PxGeometryHolder::Convex(*static_cast<PxConvexMesh*>(kitMesh), scale), ignore);
    // The shape holds its own reference; a baked mesh's creation reference is dropped in Cleanup.
    if (m_Shape == nullptr && m_SharedMesh == 0)
        ReleaseKitMesh(kitMesh);
}

void* MeshCollider::ShapeKitMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    PxConvexMeshGeometry convex;
    if (m_Shape->getConvexMeshGeometry(convex))
        return convex.convexMesh;
    PxTriangleMeshGeometry triangles;
    if (m_Shape->getTriangleMeshGeometry(triangles))
        return triangles.triangleMesh;
    return nullptr;
}

// Goes by m_Convex, so it fits only a mesh just cooked under the present setting.
void MeshCollider::ReleaseKitMesh(void* kitMesh) const
{
    IPhysics* module = GetPhysicsModule();
    if (kitMesh == nullptr || module == nullptr)
        return;
    if (m_Convex)
        module->ReleaseConvexMesh(ToPhysicsMesh(static_cast<PxConvexMesh*>(kitMesh)));
    else
        module->ReleaseTriangleMesh(ToPhysicsMesh(static_cast<PxTriangleMesh*>(kitMesh)));
}

void MeshCollider::Cleanup()
{
    m_MeshUser.Unlink();
    m_PendingMessage.Unlink();
    PxConvexMeshGeometry convex;
    PxTriangleMeshGeometry triangles;
    PxMeshBase* kitMesh = nullptr;
    // The mesh pointer must be fetched while the shape exists, since the base Cleanup below
    // disposes of it. The release comes after that, when the shape no longer uses the mesh.
    if (m_Shape != nullptr)
    {
        if (m_Shape->getConvexMeshGeometry(convex))
            kitMesh = convex.convexMesh;
        else if (m_Shape->getTriangleMeshGeometry(triangles))
            kitMesh = triangles.triangleMesh;
    }
    Collider::Cleanup();
    // Released by kind, whatever m_Convex says by now.
    if (kitMesh != nullptr && m_SharedMesh == 0)
        kitMesh->release();
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // Both values describe the present geometry and are saved first, because GetCookedMesh
    // overwrites m_SharedMesh.
    const uint8_t wasShared = m_SharedMesh;
    PxMeshBase* previous = static_cast<PxMeshBase*>(ShapeKitMesh());
    PxMeshScale scale;
    void* kitMesh = GetCookedMesh(scale);
    if (kitMesh == nullptr)
    {
        // The shape keeps its old geometry, so the flag must describe that mesh again or Cleanup
        // would release, or keep, the wrong one.
        m_SharedMesh = wasShared;
        WarningStringObject("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.", GetInstanceID());
        return;
    }
    if (m_Shape->getGeometryType() == PxGeometryType::eCONVEXMESH)
        m_Shape->setGeometry(PxGeometryHolder::Convex(*static_cast<PxConvexMesh*>(kitMesh), scale));
    else
        m_Shape->setGeometry(PxGeometryHolder::TriangleMesh(*static_cast<PxTriangleMesh*>(kitMesh), scale));
    // Released only after the shape has switched over. Going from baked to shared drops the old
    // baked mesh; going from shared to baked leaves the shared one to its owner.
    if (previous != nullptr && wasShared == 0)
        previous->release();
}

void MeshCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
    {
        GameObject* gameObject = GetGameObjectPtr();
        // A failed creation (a zero scale, say) is tried again on every change.
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && GetEnabled())
            Create(nullptr);
        return;
    }
    // The geometry is rescaled before the base applies the same change mask to the shape.
    if (changeMask & kScaleChanged)
        ScaleChanged();
    ApplyTransformChangeToShape(changeMask);
}

void MeshCollider::SetConvex(bool convex)
{
    if (GetIsTrigger() && !convex)
    {
        ErrorStringObject(kConcaveTriggerError, GetInstanceID());
        return;
    }
    // Stored even when the object is inactive, so the next creation uses it. On an active object
    // the shape is rebuilt, since convex and triangle meshes are cooked as different kinds.
    m_Convex = convex;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTriggerError, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // The comparison is with the mesh last given to Create, not with m_Mesh, which loading can
    // overwrite without a rebuild.
    if (mesh.GetInstanceID() == m_MeshInUse)
        return;
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::Reset()
{
    Collider::Reset();
    GameObject* gameObject = GetGameObjectPtr();
    MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    // The filter's mesh is adopted only when none is assigned, so a mesh chosen earlier survives
    // the reset.
    if (filter != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        const PPtr<Mesh> mesh = filter->GetMeshReference();
        const bool changed = mesh != m_Mesh;
        m_Mesh = mesh;
        if (changed && gameObject->IsActiveInHierarchy())
            Create(nullptr);
    }
    m_Convex = false;
}

void MeshCollider::AfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes m_Convex directly, so the shape's own geometry type is the only record of
        // what was built.
        const bool shapeConvex = m_Shape->getGeometryType() == PxGeometryType::eCONVEXMESH;
        if (m_Convex != shapeConvex)
            SetConvex(m_Convex);
        // Tested again because SetConvex may have torn down the shape and failed to build a new
        // one.
        if (m_Shape != nullptr)
        {
            // Loading wrote the field: force the comparison with the mesh in use to see a change.
            const PPtr<Mesh> mesh = m_Mesh;
            m_MeshInUse = 0;
            SetSharedMesh(mesh);
        }
    }
    Collider::AfterLoad(mode);
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 64.
const bool s_MeshColliderProvided = []
{
    // Runs during static initialization; the constant exists only to trigger the call.
    ProvideEngineClassRegistration(ClassRegistration{MeshCollider::kClassID, &MeshCollider::RegisterClass,
                                                     &MeshCollider::InitializeClass, nullptr, &MeshCollider::CleanupClass});
    return true;
}();
} // namespace
