/*
 * Keeps a box shape in the physics kit in step with a size, a centre and the transform. Create
 * builds the shape from the scaled half extents; after that ScaleChanged swaps its geometry and
 * TransformChanged passes on moves. The setters, AfterLoad and ResetWithContext all lead into
 * these same two paths. Fields may change while there is no shape: they are stored, and the next
 * Create picks them up.
 */
#include "Runtime/Physics3DGlue/BoxCollider.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Internal/ColliderKitMath.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(BoxCollider)

namespace
{
constexpr int kBoxColliderVersion = 2;
constexpr float kMinHalfExtent = 1.1920929e-7f; // 2^-23
} // namespace

BoxCollider::BoxCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode) {}

BoxCollider::~BoxCollider() = default;

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.SetVersion(kBoxColliderVersion);
    bool sizeDone = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsOldVersion(1))
        {
            // Version 1 kept half the size.
            Vector3f extents = m_Size * 0.5f;
            // The extents start from the current size, and m_Size changes only if the field was
            // found. Stored extents (0.5, 1, 2) give the size (1, 2, 4).
            transfer.Transfer(extents, "m_Extents");
            if (transfer.DidReadLastField())
                m_Size = extents * 2.0f;
            // Set even when the field was absent, so version 1 data is not searched for m_Size as
            // well.
            sizeDone = true;
        }
    }
    if (!sizeDone)
        transfer.Transfer(m_Size, "m_Size", TransferMetaFlags(0x200800));
    transfer.Transfer(m_Center, "m_Center", TransferMetaFlags(0x200000));
}
ORVEX_IMPLEMENT_TRANSFER(BoxCollider)

Vector3f BoxCollider::GetScaledHalfExtents(const Vector3f& factor) const
{
    const Vector3f scale = GetTransform().GetLossyScale();
    auto axis = [](float f, float s, float size) {
        // A mirrored scale still gives a solid box, so the sign is dropped: size 2 at scale -3
        // gives 3.
        const float h = std::fabs(f * s * size * 0.5f);
        // Zero and NaN both fail this comparison and yield the minimum, so the kit gets a positive
        // extent on each axis.
        return h > kMinHalfExtent ? h : kMinHalfExtent;
    };
    return Vector3f(axis(factor.x, scale.x, m_Size.x), axis(factor.y, scale.y, m_Size.y), axis(factor.z, scale.z, m_Size.z));
}

void BoxCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    FinalizeCreate(PxGeometryHolder::Box(ColliderKitMath::ToPxVec3(GetScaledHalfExtents())), ignore);
}

void BoxCollider::ScaleChanged()
{
    PxBoxGeometry box;
    // Besides filling box, the getter tells whether the shape holds a box at all; other geometry
    // is left alone.
    if (m_Shape == nullptr || !m_Shape->getBoxGeometry(box))
        return;
    m_Shape->setGeometry(PxGeometryHolder::Box(ColliderKitMath::ToPxVec3(GetScaledHalfExtents())));
}

void BoxCollider::GetGlobalPose(Transform& transform, Matrix4x4f& out) const
{
    GetGlobalPoseWithCenter(transform, m_Center, out);
}

void BoxCollider::SetStaticActorPose()
{
    SetStaticActorPoseWithCenter(m_Center);
}

void BoxCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
        return;
    // The geometry is resized before the pose is applied, and the pose step still gets the whole
    // mask.
    if (changeMask & kScaleChanged)
        ScaleChanged();
    ApplyTransformChangeToShape(changeMask);
}

void BoxCollider::SetSize(const Vector3f& size)
{
    if (size == m_Size)
        return;
    m_Size = size;
    if (m_Shape == nullptr)
        return;
    ScaleChanged();
    UpdateRigidbodyMass();
}

void BoxCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // A new centre moves the shape as a moved transform would, hence the position and rotation
    // bits. Without a shape only the base class hears of it.
    TransformChanged(kCenterChanged | kPositionChanged | kRotationChanged);
}

void BoxCollider::AfterLoad(int mode)
{
    if (m_Shape != nullptr)
    {
        // Loading wrote the fields directly, so the setters would see no change: apply them here.
        ScaleChanged();
        UpdateRigidbodyMass();
        TransformChanged(kCenterChanged | kPositionChanged | kRotationChanged);
    }
    Collider::AfterLoad(mode);
}

void BoxCollider::Reset()
{
    Collider::Reset();
    // Written straight to the fields, so an existing shape keeps its geometry; ResetWithContext
    // goes through the setters instead.
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::ResetWithContext()
{
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, bounds))
    {
        // The extent is half the size: (1, 2, 3) becomes the size (2, 4, 6).
        SetSize(bounds.GetExtent() * 2.0f);
        SetCenter(bounds.GetCenter());
        return;
    }
    SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 65.
const bool s_BoxColliderProvided = []
{
    // Runs during static initialisation; the bool exists only to carry this call.
    ProvideEngineClassRegistration(ClassRegistration{BoxCollider::kClassID, &BoxCollider::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
