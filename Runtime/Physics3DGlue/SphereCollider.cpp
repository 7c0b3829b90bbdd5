/*
 * Turns a radius and a local centre into a kit sphere shape and keeps that shape in step with the
 * Transform. Create builds the shape; later edits go through the setters or TransformChanged,
 * which resize or move the existing shape instead of rebuilding it. The size given to the kit
 * comes from GetScaledRadius, while the centre takes a separate path through the pose methods.
 */
#include "Runtime/Physics3DGlue/SphereCollider.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(SphereCollider)

namespace
{
constexpr int kSphereColliderVersion = 2;
constexpr float kMinRadius = 1e-5f;
} // namespace

SphereCollider::SphereCollider(MemLabelIdentifier label, ObjectCreationMode mode) : Collider(label, mode) {}

SphereCollider::~SphereCollider() = default;

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.SetVersion(kSphereColliderVersion);
    transfer.Transfer(m_Radius, "m_Radius", TransferMetaFlags(0x800));
    transfer.Transfer(m_Center, "m_Center", TransferMetaFlags(0x200000));
}
ORVEX_IMPLEMENT_TRANSFER(SphereCollider)

float SphereCollider::GetScaledRadius(const Vector3f& factor) const
{
    const Vector3f scale = GetTransform().GetLossyScale();
    // A sphere cannot stretch along one axis, so the largest absolute scale wins: radius 0.5 under
    // scale (1, -3, 2) gives 1.5.
    const float largest = std::max({std::fabs(factor.x * scale.x), std::fabs(factor.y * scale.y), std::fabs(factor.z * scale.z)});
    const float radius = std::fabs(m_Radius * largest);
    // The floor keeps a zero radius or a zero scale from giving the kit an empty sphere.
    return radius < kMinRadius ? kMinRadius : radius;
}

Vector3f SphereCollider::GetWorldCenter() const
{
    return GetTransform().TransformPoint(m_Center);
}

AABB SphereCollider::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    // Worked out from the fields and the Transform, not read back from the kit.
    const float radius = GetScaledRadius();
    return AABB(GetWorldCenter(), Vector3f(radius, radius, radius));
}

void SphereCollider::Create(Rigidbody* ignore)
{
    if (m_Shape != nullptr)
        Cleanup();
    FinalizeCreate(PxGeometryHolder::Sphere(GetScaledRadius()), ignore);
}

void SphereCollider::ScaleChanged()
{
    PxSphereGeometry sphere;
    // Resizes only a shape that really holds sphere geometry.
    if (m_Shape == nullptr || !m_Shape->getSphereGeometry(sphere))
        return;
    m_Shape->setGeometry(PxGeometryHolder::Sphere(GetScaledRadius()));
}

void SphereCollider::GetGlobalPose(Transform& transform, Matrix4x4f& out) const
{
    GetGlobalPoseWithCenter(transform, m_Center, out);
}

void SphereCollider::SetStaticActorPose()
{
    SetStaticActorPoseWithCenter(m_Center);
}

void SphereCollider::TransformChanged(int changeMask)
{
    Collider::TransformChanged(changeMask);
    if (m_Shape == nullptr)
        return;
    // SetCenter's mask leaves the scale bit out, so moving the centre does not touch the geometry.
    if (changeMask & kScaleChanged)
        ScaleChanged();
    ApplyTransformChangeToShape(changeMask);
}

void SphereCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    // Stored before the shape check, so a radius set without a shape is picked up by the next
    // Create.
    m_Radius = radius;
    if (m_Shape == nullptr)
        return;
    ScaleChanged();
    UpdateRigidbodyMass();
}

void SphereCollider::SetCenter(const Vector3f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    // A new centre is handled as a move of the Transform, which re-poses the shape through the
    // common path.
    TransformChanged(kCenterChanged | kPositionChanged | kRotationChanged);
}

void SphereCollider::AfterLoad(int mode)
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

// Writes the fields only; ResetWithContext uses the setters, so it also updates an existing shape.
void SphereCollider::Reset()
{
    Collider::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void SphereCollider::ResetWithContext()
{
    AABB bounds;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, bounds))
    {
        const Vector3f& e = bounds.GetExtent();
        // Extents are half sizes, so the largest serves as the radius: extents (1, 2, 0.5) give 2.
        // The box's corners may still stick out.
        SetRadius(std::max({e.x, e.y, e.z}));
        SetCenter(bounds.GetCenter());
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 135.
const bool s_SphereColliderProvided = []
{
    // Runs as the initialiser of a file-level constant, so nothing has to call it.
    ProvideEngineClassRegistration(
        ClassRegistration{SphereCollider::kClassID, &SphereCollider::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
