/*
 * Keeps a capsule shape in the physics kit in step with a radius, a total height, an axis and a
 * centre. GetScaledDimensions turns the fields and the world scale into the kit's radius and
 * cylinder length, for Create, ScaleChanged and GetBounds alike. The axis enters twice, as the
 * scale component that stretches the height and as a rotation in the pose, so both uses must agree
 * on what a direction means.
 */
#include "Runtime/Physics3DGlue/CapsuleCollider.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Internal/ColliderKitMath.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(CapsuleCollider)

namespace
{
constexpr float kMinDimension = 1e-5f;
constexpr float kHalfSqrt2 = 0.70710677f;
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode) {}

CapsuleCollider::~CapsuleCollider() = default;

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
    transfer.Transfer(m_Height, "m_Height", TransferMetaFlags(0x800));
    transfer.Transfer(m_Direction, "m_Direction");
    transfer.Transfer(m_Center, "m_Center", TransferMetaFlags(0x200000));
}
ORVEX_IMPLEMENT_TRANSFER(CapsuleCollider)

CapsuleCollider::ScaledDimensions CapsuleCollider::GetScaledDimensions(const Vector3f& factor) const
{
    const Vector3f scale = GetTransform().GetLossyScale();
    const float s[3] = {factor.x * scale.x, factor.y * scale.y, factor.z * scale.z};
    // A stored direction outside 0..2 must not index past the scale: it acts as X.
    const int a = GetAxisIndex();
    // The other two axes follow cyclically: direction 1 (Y) gives b = 2 (Z) and c = 0 (X).
    const int b = (a + 1) % 3;
    const int c = (a + 2) % 3;
    const float height = std::max(kMinDimension, std::fabs(m_Height * s[a]));
    // A capsule stays round, so the larger cross scale wins. Radius 0.5, height 3, direction Y and
    // scale (2, 1, 1) give r = 1 and a cylinder of 3 - 2 = 1.
    const float r = m_Radius * std::max(std::fabs(s[b]), std::fabs(s[c]));
    ScaledDimensions out;
    out.radius = std::max(kMinDimension, r);
    // The total height includes both caps. When they use it all up, as with height 1 and radius
    // 0.5, the cylinder shrinks to the minimum and the shape is nearly a sphere.
    out.cylinder = std::max(kMinDimension, height - 2.0f * r);
    return out;
}

Quaternionf CapsuleCollider::GetDirectionRotation() const
{
    switch (m_Direction)
    {
    case 1:
        // A turn of -90 degrees about Z, taking X to -Y. A capsule is the same from both ends, so
        // the sign does not matter.
        return Quaternionf(0.0f, 0.0f, -kHalfSqrt2, kHalfSqrt2);
    case 2:
        // A turn of 90 degrees about Y, taking X to -Z.
        return Quaternionf(0.0f, kHalfSqrt2, 0.0f, kHalfSqrt2);
    default:
        return Quaternionf::identity();
    }
}

void CapsuleCollider::GetWorldPoseMatrix(Matrix4x4f& out) const
{
    GetGlobalPose(GetTransform(), out);
}

void CapsuleCollider::GetGlobalPose(Transform& transform, Matrix4x4f& out) const
{
    out.SetTR(transform.TransformPoint(m_Center), transform.GetRotation() * GetDirectionRotation());
}

void CapsuleCollider::SetStaticActorPose()
{
    // The pose goes to the actor, not the shape, so a shape that is not attached to one has
    // nothing to place.
    if (m_Shape == nullptr || m_Shape->getActor() == nullptr)
        return;
    Transform& transform = GetTransform();
    m_Shape->getActor()->setGlobalPose(
        ColliderKitMath::ToPxTransform(transform.TransformPoint(m_Center), transform.GetRotation() * GetDirectionRotation()), true);
}

AABB CapsuleCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    Transform& transform = GetTransform();
    const ScaledDimensions dimensions = GetScaledDimensions();
    float axis[3] = {0.0f, 0.0f, 0.0f};
    // Only the segment between the sphere centres depends on the rotation; the spheres add the
    // radius on each world axis. Radius 0.5 and cylinder 1 along an unrotated Y give extents (0.5,
    // 1, 0.5); turned onto world X they become (1, 0.5, 0.5).
    axis[GetAxisIndex()] = dimensions.cylinder * 0.5f;
    const Vector3f world = transform.TransformDirection(Vector3f(axis[0], axis[1], axis[2]));
    const float r = dimensions.radius;
    return AABB(transform.TransformPoint(m_Center),
                Vector3f(r + std::fabs(world.x), r + std::fabs(world.y), r + std::fabs(world.z)));
}

void CapsuleCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    const ScaledDimensions dimensions = GetScaledDimensions();
    // The kit takes half the cylinder length, as ScaleChanged must pass it too.
    FinalizeCreate(PxGeometryHolder::Capsule(dimensions.radius, dimensions.cylinder * 0.5f), ignore);
}

void CapsuleCollider::ScaleChanged()
{
    PxCapsuleGeometry capsule;
    // Fails for a shape that holds no capsule, which then keeps its geometry.
    if (m_Shape == nullptr || !m_Shape->getCapsuleGeometry(capsule))
        return;
    const ScaledDimensions dimensions = GetScaledDimensions();
    m_Shape->setGeometry(PxGeometryHolder::Capsule(dimensions.radius, dimensions.cylinder * 0.5f));
}

void CapsuleCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
        return;
    // Resizing comes first; the pose step then receives the full mask, scale bit included.
    if (changeMask & kScaleChanged)
        ScaleChanged();
    ApplyTransformChangeToShape(changeMask);
}

void CapsuleCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    // With no shape the value just waits in the field for Create.
    if (m_Shape == nullptr)
        return;
    ScaleChanged(); // the cylinder length depends on the radius too
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetHeight(float height)
{
    if (height == m_Height)
        return;
    m_Height = height;
    if (m_Shape == nullptr)
        return;
    ScaleChanged();
    UpdateRigidbodyMass();
}

void CapsuleCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // The centre is part of the pose, so the change is announced as a move and a turn as well.
    TransformChanged(kCenterChanged | kPositionChanged | kRotationChanged);
}

void CapsuleCollider::AfterLoad(int mode)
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

void CapsuleCollider::Reset()
{
    Collider::Reset();
    // Direct writes leave an existing shape as it is. These defaults describe a unit sphere, as
    // the height equals twice the radius.
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Direction = 1;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CapsuleCollider::ResetWithContext()
{
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        // The fit assumes an upright capsule: X and Z extents set the radius, Y the height.
        // Extents (0.5, 1, 0.3) give radius 0.5 and height 2.
        SetRadius(std::max(e.x, e.z));
        SetHeight(e.y * 2.0f);
        SetCenter(bounds.GetCenter());
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(1.0f);
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
    }
    m_Direction = 1;
    // Passes the pose on even when SetCenter found the centre unchanged and returned early.
    TransformChanged(kCenterChanged);
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 136.
const bool s_CapsuleColliderProvided = []
{
    ProvideEngineClassRegistration(
        ClassRegistration{CapsuleCollider::kClassID, &CapsuleCollider::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
