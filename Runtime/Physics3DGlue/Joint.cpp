/*
 * Keeps one kit joint in step with the stored settings and with the transforms of the bodies it
 * ties. PrepareKitJoint supplies the physics object and the own actor, and FinalizeCreate then
 * pushes the settings, binds the actors and places the frames. The frames start as a world-space
 * anchor and axes, which SetupAxes converts into the space of each body. The setters here store
 * their field first and touch the kit joint only when m_Joint is set, so earlier values wait for
 * FinalizeCreate. Cleanup releases the joint and clears m_DidSetupAxes, which makes the next
 * FinalizeCreate place the frames again.
 */
#include "Runtime/Physics3DGlue/Joint.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/GraphicsResources/Renderers/RendererLocalBounds.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Internal/ColliderKitMath.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float kLargestFiniteFloat = 3.40282347e38f;

// Only positive infinity, the default of both limits, is replaced, so the kit gets a finite number
// for "never breaks". A limit such as 500 passes unchanged.
float FiniteBreakLimit(float value)
{
    return value == std::numeric_limits<float>::infinity() ? kLargestFiniteFloat : value;
}

// The rotation whose matrix columns are x, y and x cross y: trace test, then the largest diagonal.
PxQuat RotationFromColumns(const Vector3f& x, const Vector3f& y)
{
    const Vector3f z = Cross(x, y);
    const float m00 = x.x, m10 = x.y, m20 = x.z;
    const float m01 = y.x, m11 = y.y, m21 = y.z;
    const float m02 = z.x, m12 = z.y, m22 = z.z;
    float qx, qy, qz, qw;
    // For a true rotation s is at least 2 in whichever branch runs, so the divisions stay well
    // conditioned. Columns (0,1,0) and (-1,0,0) give trace 1, s = 2.828 and qw = qz = 0.707, a
    // quarter turn about Z. Columns (1,0,0) and (0,-1,0) give trace -1 and take the m00 branch: s
    // = 4, qx = 1, the rest 0.
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        qw = 0.25f * s;
        qx = (m21 - m12) / s;
        qy = (m02 - m20) / s;
        qz = (m10 - m01) / s;
    }
    else if (m00 > m11 && m00 > m22)
    {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        qw = (m21 - m12) / s;
        qx = 0.25f * s;
        qy = (m01 + m10) / s;
        qz = (m02 + m20) / s;
    }
    else if (m11 > m22)
    {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        qw = (m02 - m20) / s;
        qx = (m01 + m10) / s;
        qy = 0.25f * s;
        qz = (m12 + m21) / s;
    }
    else
    {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        qw = (m10 - m01) / s;
        qx = (m02 + m20) / s;
        qy = (m12 + m21) / s;
        qz = 0.25f * s;
    }
    // Normalizing absorbs small errors in columns that are not exactly unit or perpendicular. A
    // NaN length fails the comparison and yields the default quaternion.
    const float length = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    return length > 0.0f ? PxQuat(qx / length, qy / length, qz / length, qw / length) : PxQuat();
}
} // namespace

ORVEX_IMPLEMENT_OBJECT_CLASS(Joint)

Joint::Joint(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_BreakForce(std::numeric_limits<float>::infinity()),
      m_BreakTorque(std::numeric_limits<float>::infinity())
{
}

Joint::~Joint() = default;

void Joint::PrepareForDestroy()
{
    // Cleanup finds the own body through the game object in order to wake it, so it runs before
    // the base teardown.
    Cleanup();
    Component::PrepareForDestroy();
}

bool Joint::IsActiveJoint() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Joint::AfterLoad(int mode)
{
    Component::AfterLoad(mode);
    if (IsActiveJoint())
        Create();
    else
        Cleanup();
}

void Joint::CheckConsistency()
{
    Component::CheckConsistency();
    // With the own body on both sides, FinalizeCreate would put the same actor into both slots of
    // the kit joint.
    Rigidbody* connected = ConnectedBody();
    if (connected != nullptr && connected == OwnBody())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Component::Reset();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
    AABB bounds;
    // Only the height follows the bounds; x and z stay 0 even when the bounds are off to one side.
    // A centre y of 0.5 with an extent y of 1 puts the anchor at (0, 1.5, 0).
    if (GameObject* gameObject = GetGameObjectPtr();
        gameObject != nullptr && GameObjectRendererLocalBounds(*gameObject, bounds))
        m_Anchor = Vector3f(0.0f, bounds.GetCenter().y + bounds.GetExtent().y, 0.0f);
    m_ConnectedAnchor = Vector3f(0.0f, 0.0f, 0.0f);
    m_AutoConfigureConnectedAnchor = 1;
    m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
}

void Joint::Deactivate(int mode)
{
    Cleanup();
    Component::Deactivate(mode);
}

Rigidbody* Joint::OwnBody() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<Rigidbody*>(gameObject->QueryComponentExactClass(Rigidbody::kClassID))
               : nullptr;
}

Rigidbody* Joint::ConnectedBody() const
{
    // An unset reference, or one to an object of another type, gives null, which the frame code
    // treats as "tied to the world".
    return dynamic_cast<Rigidbody*>(PPtrDereference(m_ConnectedBody.GetInstanceID()));
}

PxRigidActor* Joint::OwnActor() const
{
    Rigidbody* body = OwnBody();
    if (body == nullptr)
        return nullptr;
    // The body makes its actor on demand; one that cannot (no kit) leaves the joint uncreated.
    body->CreateActor(true);
    return body->GetActor();
}

bool Joint::PrepareKitJoint(PxPhysics*& physics, PxRigidActor*& ownActor)
{
    // On failure physics may still be non-null, so a caller must go by the return value and not by
    // that pointer.
    physics = GetPhysicsSDK();
    ownActor = physics != nullptr ? OwnActor() : nullptr;
    if (ownActor != nullptr)
        return true;
    // Without a body there is no actor to hold the joint: it stays not created.
    Cleanup();
    return false;
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    RefreshAxes(1);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    RefreshAxes(2);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    // Under auto-configuration an existing, active joint recomputes m_ConnectedAnchor during this
    // refresh, so the value just stored lasts only when that mode is off.
    RefreshAxes(2);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value ? 1 : 0;
    // Switching the mode on recomputes the connected anchor from the current poses; switching it
    // off keeps the last stored one.
    RefreshAxes(3);
}

void Joint::SetEnableCollision(bool value)
{
    m_EnableCollision = value ? 1 : 0;
    if (m_Joint != nullptr)
        m_Joint->setConstraintFlag(PxConstraintFlag::eCOLLISION_ENABLED, value);
}

void Joint::SetBreakForce(float force)
{
    m_BreakForce = force;
    // The kit takes both limits in one call, so the unchanged torque limit is sent again with the
    // new force limit.
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(FiniteBreakLimit(m_BreakForce), FiniteBreakLimit(m_BreakTorque));
}

void Joint::SetBreakTorque(float torque)
{
    m_BreakTorque = torque;
    if (m_Joint != nullptr)
        m_Joint->setBreakForce(FiniteBreakLimit(m_BreakForce), FiniteBreakLimit(m_BreakTorque));
}

void Joint::RefreshAxes(int flags)
{
    if (IsActiveJoint() && m_Joint != nullptr)
        SetupAxes(flags);
}

void Joint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a = m_Axis;
    // The threshold is on the squared length: (0.003, 0, 0) gives 0.000009 and is replaced by X,
    // while (0.01, 0, 0) gives 0.0001 and is kept. Only the local copy changes, never m_Axis.
    if (SqrMagnitude(a) < 1e-5f)
        a = Vector3f(1.0f, 0.0f, 0.0f);
    const Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    // The secondary axis is perpendicular to both the axis and the anchor: axis (1,0,0) with
    // anchor (0,1,0) gives (0,0,1). It therefore depends on where the anchor lies, not on the axis
    // alone.
    Vector3f n = Cross(a, m_Anchor);
    OrthoNormalize(a, n);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

Vector3f Joint::GetGlobalConnectedAnchor()
{
    Rigidbody* connected = ConnectedBody();
    // The stored anchor is local to the connected body, or in world space without one. If the own
    // anchor is at world (0,3,0) and an unrotated, unscaled connected body sits at (0,1,0), then
    // (0,2,0) is stored and (0,3,0) returned.
    if (m_AutoConfigureConnectedAnchor)
    {
        const Vector3f world = GetTransform().TransformPoint(m_Anchor);
        m_ConnectedAnchor =
            connected != nullptr ? connected->GetTransform().InverseTransformPoint(world) : world;
    }
    return connected != nullptr ? connected->GetTransform().TransformPoint(m_ConnectedAnchor)
                                : m_ConnectedAnchor;
}

// Needs a non-null m_Joint; RefreshAxes and FinalizeCreate check that before calling. Each pose is
// read from the kit first, so the half that flags leaves out keeps its present value.
void Joint::SetupAxes(int flags)
{
    Vector3f anchor, axis, normal;
    CalculateGlobalHingeSpace(anchor, axis, normal);
    const Vector3f connectedAnchor = GetGlobalConnectedAnchor();

    const Transform& own = GetTransform();
    PxTransform frame0 = m_Joint->getLocalPose(PxJointActorIndex::eACTOR0);
    // The offset is taken in world space and only turned into the body's orientation, so the
    // transform's scale stays in it. With scale 2, no rotation and anchor (0,1,0), the frame
    // position is (0,2,0).
    if (flags & 2)
        frame0.p = ColliderKitMath::ToPxVec3(own.InverseTransformDirection(anchor - own.GetPosition()));
    if (flags & 1)
        frame0.q =
            RotationFromColumns(own.InverseTransformDirection(axis), own.InverseTransformDirection(normal));
    m_Joint->setLocalPose(PxJointActorIndex::eACTOR0, frame0);

    PxTransform frame1 = m_Joint->getLocalPose(PxJointActorIndex::eACTOR1);
    if (Rigidbody* connected = ConnectedBody())
    {
        const Transform& other = connected->GetTransform();
        if (flags & 2)
            frame1.p = ColliderKitMath::ToPxVec3(
                other.InverseTransformDirection(connectedAnchor - other.GetPosition()));
        if (flags & 1)
            frame1.q = RotationFromColumns(other.InverseTransformDirection(axis),
                                           other.InverseTransformDirection(normal));
    }
    else
    {
        // Without a connected body the second frame is relative to the world, so the world values
        // go in unconverted.
        if (flags & 2)
            frame1.p = ColliderKitMath::ToPxVec3(connectedAnchor);
        if (flags & 1)
            frame1.q = RotationFromColumns(axis, normal);
    }
    m_Joint->setLocalPose(PxJointActorIndex::eACTOR1, frame1);
}

void Joint::SetEnablePreprocessing(bool value)
{
    m_EnablePreprocessing = value ? 1 : 0;
    if (m_Joint == nullptr)
        return;
    // The kit flag has the opposite sense, hence the negation. Turning preprocessing off also sets
    // a small minimum response threshold, and turning it on puts that back to 0.
    m_Joint->setConstraintFlag(PxConstraintFlag::eDISABLE_PREPROCESSING, !value);
    m_Joint->getConstraint()->setMinResponseThreshold(value ? 0.0f : 1e-8f);
}

// The parameter must be 0 or 1: it is the slot of the own actor, and 1 - ownActorIndex is the slot
// of the connected one.
void Joint::FinalizeCreate(int ownActorIndex)
{
    if (m_Joint == nullptr)
        return;
    m_Joint->setBreakForce(FiniteBreakLimit(m_BreakForce), FiniteBreakLimit(m_BreakTorque));
    m_Joint->userData = this;
    SetEnablePreprocessing(m_EnablePreprocessing != 0);
    m_Joint->setConstraintFlag(PxConstraintFlag::eCOLLISION_ENABLED, m_EnableCollision != 0);

    Rigidbody* own = OwnBody();
    if (own != nullptr)
    {
        // The actor must exist and sit at the transform's pose before the joint is bound, because
        // the frames below are computed from the transforms.
        own->CreateActor(true);
        own->SetPoseFromTransform();
    }
    PxRigidActor* actors[2];
    m_Joint->getActors(actors[0], actors[1]);
    bool changed = false;
    PxRigidActor* ownActor = own != nullptr ? own->GetActor() : nullptr;
    if (actors[ownActorIndex] != ownActor)
    {
        actors[ownActorIndex] = ownActor;
        changed = true;
    }
    PxRigidActor* connectedActor = nullptr;
    Rigidbody* connected = ConnectedBody();
    // A connected body on an inactive game object counts as absent here: its slot becomes null,
    // which binds that side to the world.
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr &&
        connected->GetGameObjectPtr()->IsActiveInHierarchy())
    {
        connected->CreateActor(true);
        connected->SetPoseFromTransform();
        connectedActor = connected->GetActor();
    }
    const int other = 1 - ownActorIndex;
    if (actors[other] != connectedActor)
    {
        actors[other] = connectedActor;
        changed = true;
    }
    // Rebinding happens only when a slot really differs, and both frames are then placed anew
    // because they are relative to the bound actors.
    if (changed)
    {
        m_Joint->setActors(actors[0], actors[1]);
        SetupAxes(3);
    }
    // Covers a kit joint that already had the right actors when it was made, whose frames would
    // otherwise never be placed.
    if (!m_DidSetupAxes)
    {
        SetupAxes(3);
        m_DidSetupAxes = 1;
    }
}

void Joint::Cleanup()
{
    if (m_Joint == nullptr)
        return;
    m_Joint->release();
    m_Joint = nullptr;
    m_DidSetupAxes = 0;
    // Both bodies are woken once the constraint is gone, so one that had come to rest on the joint
    // is simulated again.
    if (Rigidbody* connected = ConnectedBody())
        connected->WakeUp();
    if (Rigidbody* own = OwnBody())
        own->WakeUp();
}

void Joint::GetConstraintForce(Vector3f& linear, Vector3f& angular) const
{
    linear = angular = Vector3f(0.0f, 0.0f, 0.0f);
    if (m_Joint == nullptr)
        return;
    PxVec3 force, torque;
    m_Joint->getConstraint()->getForce(force, torque);
    linear = ColliderKitMath::ToVector3(force);
    angular = ColliderKitMath::ToVector3(torque);
}
