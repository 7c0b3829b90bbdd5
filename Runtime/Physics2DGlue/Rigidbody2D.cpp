/*
 * Ties a body component to its Box2D body. The settings live in members and are also pushed to the
 * body when there is one, so they can be set before CreateBody uses them. Poses enter from the
 * Transform in CreateBody and TransformChanged, and root motion enters through AnimatorMove.
 * SetTargetAngle borrows the body's angular velocity and damping until RestoreAngularMotion
 * returns them. Colliders and joints are always detached before the library body is freed, since
 * their components hold pointers into it.
 */
#include "Runtime/Physics2DGlue/Rigidbody2D.h"

#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/RootMotionData.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Joint2D.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)

namespace
{
using Box2DAdapter::kDegreesToRadians;
using Box2DAdapter::kRadiansToDegrees;
// AfterLoad modes that skip re-applying the settings, and the mode of a component just added.
constexpr int kAfterLoadKeepSettings = 1;
constexpr int kAfterLoadAdded = 4;

// NaN fails both comparisons and comes back unchanged.
float ClampBody(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return std::min(value, upper);
}

// Angle in radians of a rotation about z, where z holds the sine and w the cosine of the half
// angle. For 90 degrees both are 0.7071, atan2 gives 0.7854 and the result is 1.5708. The result
// lies within plus and minus two pi, so it is not reduced to one turn.
float AngleOf(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}

// The message's data word carries the mask of what changed.
void HandleTransformChanged2D(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody2D*>(receiver)->TransformChanged(int(data.data));
}

// Here the data word is a pointer to the sender's motion record, so the didApply mark AnimatorMove
// sets is visible to the sender.
void HandleAnimatorMove2D(Object* receiver, int, MessageData& data)
{
    auto* motion = reinterpret_cast<RootMotionData*>(data.data);
    if (motion != nullptr)
        static_cast<Rigidbody2D*>(receiver)->AnimatorMove(*motion);
}
} // namespace

Rigidbody2D::Rigidbody2D(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}

Rigidbody2D::~Rigidbody2D() = default;

void Rigidbody2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kTransformChanged, &HandleTransformChanged2D, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &HandleAnimatorMove2D, kMessageParameterAnimatorMoveBuiltin);
}

void Rigidbody2D::CleanupClass() {}

template <class TransferFunction> void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The two flags are stored as bool but kept as integers. They are copied out before the
    // transfer and back after it, so one function serves both reading and writing.
    bool fixedAngle = m_FixedAngle != 0;
    bool isKinematic = m_IsKinematic != 0;
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(fixedAngle, "m_FixedAngle");
    transfer.Transfer(isKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    // Pads after the run of small fields, so that what follows starts aligned.
    transfer.Align();
    m_FixedAngle = fixedAngle ? 1 : 0;
    m_IsKinematic = isKinematic ? 1 : 0;
}
ORVEX_IMPLEMENT_TRANSFER(Rigidbody2D)

void Rigidbody2D::Reset()
{
    Super::Reset();
    // These assignments change members only; an existing body keeps its old values until they are
    // applied to it.
    m_Mass = 1.0f;
    m_LinearDrag = 0.0f;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1.0f;
    m_FixedAngle = 0;
    m_IsKinematic = 0;
    m_Interpolate = kInterpolateNone;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The lower bound keeps the mass above zero, as a dynamic body needs.
    m_Mass = ClampBody(m_Mass, 0.0001f, 1000000.0f);
    m_LinearDrag = ClampBody(m_LinearDrag, 0.0f, 1000000.0f);
    m_AngularDrag = ClampBody(m_AngularDrag, 0.0f, 1000000.0f);
    m_GravityScale = ClampBody(m_GravityScale, -1000000.0f, 1000000.0f);
    // Stored values outside the known modes fall back to the default instead of being clamped to
    // the nearest mode.
    if (m_Interpolate >= 3)
        m_Interpolate = kInterpolateNone;
    if (m_SleepingMode >= 3)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
}

// Can be called repeatedly: an existing body is returned as it is. Returns null while there is no
// world, so callers must not rely on a body afterwards.
b2Body* Rigidbody2D::CreateBody()
{
    if (m_Body != nullptr)
        return m_Body;
    b2World* world = GetWorld();
    if (world == nullptr)
        return nullptr;
    b2BodyDef def;
    def.type = m_IsKinematic != 0 ? b2_kinematicBody : b2_dynamicBody;
    def.enabled = true;
    // Lets code that holds only the library body get back to this component.
    Box2DAdapter::SetUserPointer(def, this);
    def.bullet = m_CollisionDetection == 1;
    def.linearDamping = m_LinearDrag;
    def.angularDamping = m_AngularDrag;
    def.gravityScale = m_GravityScale;
    def.fixedRotation = m_FixedAngle != 0;
    def.allowSleep = m_SleepingMode != kNeverSleep;
    def.awake = m_SleepingMode != kStartAsleep;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = QueryTransform();
    // Without an active object and a Transform the body starts at the origin with angle 0, the
    // defaults of the definition.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && transform != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        transform->GetPositionAndRotation(position, rotation);
        def.position.Set(position.x, position.y);
        def.angle = AngleOf(rotation);
        m_LastTransformPose = Pose2D{position, rotation};
        // The pose the first interpolation starts from.
        m_LastSimulatedPose = m_LastTransformPose;
    }
    m_Body = world->CreateBody(&def);
    // A body definition has no mass field, so the mass can be set only once the body exists.
    ApplyMass();
    // No step has run for this body yet, so there is no earlier pose to blend from.
    m_PreviousPoseValid = 0;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddRigidbody(*this);
    return m_Body;
}

void Rigidbody2D::ApplyMass()
{
    if (m_Body != nullptr)
        Box2DAdapter::ApplyMassRule(*m_Body, m_Mass);
}

void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    // Colliders still on the body let go of their fixtures first, so none keeps a freed one.
    std::vector<Collider2D*> colliders;
    // Collected into a list first, because destroying fixtures changes the body's fixture list.
    GetAttachedColliders(colliders);
    for (Collider2D* collider : colliders)
        collider->DestroyFixtures(false);
    // The library destroys the body's joints with it; their components must not keep them.
    DestroyAttachedJoints(false);
    if (b2World* world = GetWorld())
        world->DestroyBody(m_Body);
    m_Body = nullptr;
    // The saved velocity belonged to the freed body and must not be given to the next one.
    m_TargetAngleHold = 0;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveRigidbody(*this);
    // Takes the component out of the lists it is linked into, so none still leads to a component
    // without a body.
    m_DepthNode.Unlink();
    m_InterpolationNode.Unlink();
}

// Makes the body if the object is active, then either re-applies the settings or gathers the
// colliders, depending on the mode bits.
void Rigidbody2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && m_Body == nullptr)
        CreateBody();
    // The mode is tested as bits: 0 and 2 re-apply the settings, while 1 and 4 skip this. A body
    // made just above already has them from its definition.
    if ((mode & (kAfterLoadKeepSettings | kAfterLoadAdded)) == 0)
    {
        m_Mass = ClampBody(m_Mass, 0.0001f, 1000000.0f);
        ApplyMass();
        SetLinearDrag(m_LinearDrag);
        SetAngularDrag(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic != 0);
        if (m_Body != nullptr)
        {
            // A change of fixed rotation makes the library recompute the mass from the fixtures,
            // so ApplyMass has to follow to bring back m_Mass.
            m_Body->SetFixedRotation(m_FixedAngle != 0);
            ApplyMass();
            m_Body->SetBullet(m_CollisionDetection == 1);
        }
        m_PreviousPoseValid = 0;
        SetSleepingMode(m_SleepingMode);
    }
    // Colliders that existed before this component may sit on another body, and rebuilding lets
    // them find this one.
    if ((mode & kAfterLoadAdded) != 0)
        RecreateAttachedColliders();
}

void Rigidbody2D::Deactivate(int mode)
{
    if (m_Body != nullptr)
    {
        // Colliders move to the next body up or the ground; joints let go when they land.
        if (m_Body->GetFixtureList() != nullptr)
        {
            std::vector<Collider2D*> colliders;
            GetAttachedColliders(colliders);
            GameObject* gameObject = GetGameObjectPtr();
            const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
            for (Collider2D* collider : colliders)
            {
                // On an active object only the component is going away, so the colliders are
                // rebuilt with this body excluded from the search. On an inactive object they have
                // nowhere to go and just lose their fixtures.
                if (active)
                    collider->Recreate(false, this);
                else
                    collider->DestroyFixtures(false);
            }
        }
        // Done while the body still exists, ahead of the teardown below.
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->RemoveRigidbodyContacts(this);
        // Must precede DestroyBody, which passes false for every joint; modes 1 and 2 need their
        // joints handled with true.
        DestroyAttachedJoints(mode == 1 || mode == 2);
        DestroyBody();
    }
    Super::Deactivate(mode);
}

void Rigidbody2D::PrepareForDestroy()
{
    // Returns at once when Deactivate has already destroyed the body.
    DestroyBody();
    Super::PrepareForDestroy();
}

// ---- settings

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = ClampBody(mass, 0.0001f, 1000000.0f);
    ApplyMass();
}

void Rigidbody2D::SetLinearDrag(float drag)
{
    m_LinearDrag = ClampBody(drag, 0.0f, 1000000.0f);
    if (m_Body != nullptr)
        m_Body->SetLinearDamping(m_LinearDrag);
}

// A drag set during a hold is only stored; RestoreAngularMotion hands it to the body.
void Rigidbody2D::SetAngularDrag(float drag)
{
    m_AngularDrag = ClampBody(drag, 0.0f, 1000000.0f);
    // A held target angle runs undamped until the step ends it.
    if (m_Body != nullptr && m_TargetAngleHold == 0)
        m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = ClampBody(scale, -1000000.0f, 1000000.0f);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    // A sleeping body must wake to start falling under the new scale. With scale 0 gravity does
    // not move it, so it may sleep on.
    if (m_GravityScale != 0.0f && !std::isnan(m_GravityScale))
        Box2DAdapter::WakeIfAsleep(*m_Body);
}

void Rigidbody2D::SetFixedAngle(bool fixed)
{
    m_FixedAngle = fixed ? 1 : 0;
    if (m_Body == nullptr)
        return;
    // The library resets the mass data when this flag changes, which is why ApplyMass comes after
    // it.
    m_Body->SetFixedRotation(fixed);
    ApplyMass();
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic ? 1 : 0;
    if (m_Body == nullptr)
        return;
    const b2BodyType type = kinematic ? b2_kinematicBody : b2_dynamicBody;
    // The library changes (and wakes) only a body whose type differs, so a body that starts
    // asleep stays asleep when its settings are applied.
    if (m_Body->GetType() != type)
    {
        m_Body->SetType(type);
        Box2DAdapter::WakeIfAsleep(*m_Body);
        // A change of type also resets the mass data in the library, so m_Mass is applied again.
        ApplyMass();
    }
    if (!kinematic)
        return;
    // During a hold the body's angular velocity is what carries it to the target angle. Zeroing
    // the saved value instead lets the turn finish and leaves the body without spin when
    // RestoreAngularMotion runs.
    if (m_TargetAngleHold != 0)
    {
        m_SavedAngularVelocity = 0.0f;
        return;
    }
    m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    m_Body->SetAngularVelocity(0.0f);
}

void Rigidbody2D::SetInterpolation(uint8_t interpolation)
{
    m_Interpolate = interpolation >= 3 ? uint8_t(kInterpolateNone) : interpolation;
}

void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    // Starting asleep matters only in CreateBody. On a live body the mode decides just whether
    // sleep is allowed, and forbidding it makes the library wake the body.
    m_SleepingMode = mode;
    if (m_Body != nullptr)
        m_Body->SetSleepingAllowed(mode != kNeverSleep);
}

void Rigidbody2D::SetCollisionDetection(uint8_t mode)
{
    // Mode 1 makes the body a bullet, for which the library also runs continuous collision against
    // other moving bodies.
    m_CollisionDetection = mode >= 2 ? 0 : mode;
    if (m_Body != nullptr)
        m_Body->SetBullet(m_CollisionDetection == 1);
}

// ---- body state

bool Rigidbody2D::IsSleeping() const
{
    return m_Body != nullptr && !m_Body->IsAwake();
}

bool Rigidbody2D::IsBodyActive() const
{
    return m_Body != nullptr && Box2DAdapter::IsBodyActive(*m_Body);
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0.0f, 0.0f);
    const b2Vec2 v = m_Body->GetLinearVelocity();
    return Vector2f(v.x, v.y);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    if (m_Body != nullptr)
        m_Body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0.0f;
    // During a hold the body turns at the borrowed velocity, so the saved one is reported as its
    // real motion.
    const float radians = m_TargetAngleHold != 0 ? m_SavedAngularVelocity : m_Body->GetAngularVelocity();
    return radians * kRadiansToDegrees;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond)
{
    if (m_Body != nullptr)
        m_Body->SetAngularVelocity(degreesPerSecond * kDegreesToRadians);
}

// ---- forces

void Rigidbody2D::AddForce(const Vector2f& force, int mode)
{
    // The library applies forces to dynamic bodies only, so others are left alone, asleep or not.
    // Mode 0 is a force that acts over the next step; any other mode is an impulse that changes
    // the velocity at once, by 2 for an impulse of 4 on mass 2. Both act at the centre of mass and
    // add no spin.
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    const b2Vec2 value(force.x, force.y);
    if (mode == 0)
        m_Body->ApplyForceToCenter(value, true);
    else
        m_Body->ApplyLinearImpulse(value, m_Body->GetWorldCenter(), true);
}

void Rigidbody2D::AddRelativeForce(const Vector2f& force, int mode)
{
    if (m_Body == nullptr)
        return;
    // Rotates the force from the body's frame into the world's. For a body turned by 90 degrees, c
    // is 0 and s is 1, so (1, 0) becomes (0, 1).
    const b2Rot& q = m_Body->GetTransform().q;
    AddForce(Vector2f(force.x * q.c - force.y * q.s, force.x * q.s + force.y * q.c), mode);
}

void Rigidbody2D::AddTorque(float torque, int mode)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    Box2DAdapter::WakeIfAsleep(*m_Body);
    if (mode == 0)
        m_Body->ApplyTorque(torque, true);
    else
        m_Body->ApplyAngularImpulse(torque, true);
}

// Reaches an angle, given in radians, by velocity rather than by teleporting, so the body still
// collides while it turns. The hold lasts until RestoreAngularMotion.
void Rigidbody2D::SetTargetAngle(float target)
{
    if (m_Body == nullptr)
        return;
    float delta = target - m_Body->GetAngle();
    // Wraps the difference to the shorter way round: 350 degrees becomes -10.
    delta = std::atan2(std::sin(delta), std::cos(delta));
    // Only the first call of a hold saves the velocity. A second call would otherwise store the
    // borrowed one and lose the real one.
    if (m_TargetAngleHold == 0)
        m_SavedAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody)
    {
        TimeManager* time = GetTimeManagerPtr();
        const float dt = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
        // The velocity that covers the difference in one fixed step: 0.1 radians in 0.02 seconds
        // is 5 radians per second.
        const float omega = delta / dt;
        if (omega * omega > 0.0f)
            Box2DAdapter::WakeIfAsleep(*m_Body);
        m_Body->SetAngularVelocity(omega);
    }
    // Damping would slow the turn and leave the body short of the target.
    m_Body->SetAngularDamping(0.0f);
    m_TargetAngleHold = 1;
}

// ---- the world's step

void Rigidbody2D::SavePreviousPose()
{
    // Keeps the last simulated pose as the start of the blend and marks it usable; it must run
    // before that pose is overwritten.
    m_PreviousPose = m_LastSimulatedPose;
    m_PreviousPoseValid = 1;
}

// Ends a hold by giving back the saved velocity and the drag. Without a hold it changes nothing,
// so it can be called for any body.
void Rigidbody2D::RestoreAngularMotion()
{
    if (m_TargetAngleHold == 0)
        return;
    // Cleared before the body is tested, so a hold cannot outlast a missing body.
    m_TargetAngleHold = 0;
    if (m_Body == nullptr)
        return;
    if (m_Body->GetType() != b2_staticBody)
    {
        if (m_SavedAngularVelocity * m_SavedAngularVelocity > 0.0f)
            Box2DAdapter::WakeIfAsleep(*m_Body);
        m_Body->SetAngularVelocity(m_SavedAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::ResetBodyPose()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        m_Body->SetAngularVelocity(0.0f);
    }
    // Setting a transform does not adjust joints in the library, so their components rebuild them
    // for the new pose.
    RecreateJoints();
}

namespace
{
// The joint components on the body's joint list, collected first: rebuilding or destroying one
// changes the list.
std::vector<Joint2D*> AttachedJoints(b2Body* body)
{
    std::vector<Joint2D*> joints;
    if (body == nullptr)
        return joints;
    // A joint without a component behind it is skipped.
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = Box2DAdapter::GetUserPointer<Joint2D>(*edge->joint))
            joints.push_back(joint);
    return joints;
}
} // namespace

void Rigidbody2D::RecreateJoints()
{
    // The joints are told to forget only when the world is not playing.
    const bool forget = !IsWorldPlaying();
    for (Joint2D* joint : AttachedJoints(m_Body))
        joint->ReCreate(forget);
}

void Rigidbody2D::DestroyAttachedJoints(bool forget)
{
    for (Joint2D* joint : AttachedJoints(m_Body))
        joint->DestroyJoint(forget);
}

void Rigidbody2D::RecreateAttachedColliders()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    dynamic_array<Component*> colliders(kMemTempAlloc);
    GetComponentsInChildren(*gameObject, false, Collider2D::kClassID, colliders);
    for (Component* component : colliders)
    {
        auto* collider = static_cast<Collider2D*>(component);
        // Null excludes no body, unlike in Deactivate, so the colliders may attach to this one.
        if (collider->GetEnabled())
            collider->Recreate(false, nullptr);
    }
}

// Appends to the list without clearing it and returns how many were added. A collider owns one
// fixture per piece, so a polygon of three pieces is met three times but added once.
int Rigidbody2D::GetAttachedColliders(std::vector<Collider2D*>& out) const
{
    if (m_Body == nullptr)
        return 0;
    std::vector<Collider2D*> owners;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = Box2DAdapter::GetUserPointer<Collider2D>(*fixture))
            owners.push_back(collider);
    // Sorting brings equal pointers together, as std::unique needs, and sorting by instance ID
    // keeps the order independent of memory addresses.
    std::sort(owners.begin(), owners.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
    out.insert(out.end(), owners.begin(), owners.end());
    return int(owners.size());
}

// ---- messages

void Rigidbody2D::TransformChanged(int mask)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManager();
    // With the manager's transform messages on, or without a manager, a change counts as coming
    // from outside and the body follows it.
    const bool tracking = manager == nullptr || manager->IsTransformMessageEnabled();
    if (!tracking)
    {
        // Our own write-back, or a parent's moving an awake simulated body: the body leads.
        if (m_WritingTransform != 0)
            return;
        if (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())
            return;
    }
    if ((mask & kChangeParent) != 0 && manager != nullptr)
        manager->AddRigidbody(*this);

    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    bool moved = (mask & kChangePosition) != 0;
    // With interpolation on, a position within 0.0001 of the last known one on both axes is not a
    // real move. Treating it as one would discard the previous pose and break the blend.
    if (moved && m_Interpolate == kInterpolate && m_PreviousPoseValid != 0 &&
        std::fabs(position.x - m_LastTransformPose.position.x) <= 0.0001f &&
        std::fabs(position.y - m_LastTransformPose.position.y) <= 0.0001f)
        moved = false;

    // A change of scale alone leaves the body's pose as it is but still goes on to rebuild the
    // joints. Without position, rotation or scale in the mask there is nothing to do.
    if ((mask & (kChangePosition | kChangeRotation)) == 0)
    {
        if ((mask & kChangeScale) == 0)
            return;
    }
    else
    {
        m_LastTransformPose = Pose2D{position, rotation};
        // The part that did not change is taken from the body, not the Transform, so a pure
        // rotation does not pull the body to an interpolated position.
        const b2Vec2 newPosition = (mask & kChangePosition) != 0 ? b2Vec2(position.x, position.y) : m_Body->GetPosition();
        const float newAngle = (mask & kChangeRotation) != 0 ? AngleOf(rotation) : m_Body->GetAngle();
        if ((mask & kChangeRotation) != 0 || moved)
        {
            m_Body->SetTransform(newPosition, newAngle);
            Box2DAdapter::WakeIfAsleep(*m_Body);
            // The simulated pose follows the new one, so later blending does not start from the
            // place the body left.
            m_LastSimulatedPose = Pose2D{position, rotation};
        }
    }
    // After an outside move, blending from the old pose would smear the jump over the frame. An
    // outside rotation also ends a held target angle, which was worked out from the angle before
    // it.
    if (tracking)
    {
        if (moved)
            m_PreviousPoseValid = 0;
        if ((mask & kChangeRotation) != 0)
            RestoreAngularMotion();
    }
    RecreateJoints();
}

// Applies one frame of root motion, at most once per record, as didApply shows. The angle in the
// record is absolute, while the position is a change.
void Rigidbody2D::AnimatorMove(RootMotionData& motion)
{
    if (m_Body == nullptr || motion.didApply != 0)
        return;
    const float targetAngle = AngleOf(motion.targetRotation);
    if (m_Body->GetType() == b2_kinematicBody)
    {
        // A kinematic body is not moved by forces, so the displacement is added to its position
        // directly.
        const b2Vec2 p = m_Body->GetPosition();
        m_Body->SetTransform(b2Vec2(p.x + motion.deltaPosition.x, p.y + motion.deltaPosition.y), targetAngle);
    }
    else
    {
        const Quaternionf rotation = GetTransform().GetRotation();
        // The velocities are compared in the object's own frame, so that the gravity weight below
        // acts along its local up axis and not the world's.
        const Quaternionf inverse = Conjugate(rotation);
        const b2Vec2 current = m_Body->GetLinearVelocity();
        TimeManager* time = GetTimeManagerPtr();
        const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
        // Turns the frame's displacement into a velocity: 0.1 units at 50 frames per second is 5
        // units per second.
        const Vector3f animated = motion.deltaPosition * inverseDelta;
        const Vector3f localAnimated = RotateVectorByQuat(inverse, animated);
        const Vector3f localPhysics = RotateVectorByQuat(inverse, Vector3f(current.x, current.y, 0.0f));
        const float w = motion.gravityWeight;
        // Sideways motion comes from the animation alone; the vertical part is blended by the
        // weight. With w 0.25, physics at -4 and animation at 2, the result is -1 + 1.5 = 0.5.
        const Vector3f local(localAnimated.x, w * localPhysics.y + (1.0f - w) * localAnimated.y, localAnimated.z);
        if (m_GravityScale > 0.0f)
        {
            const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
            const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f);
            // Cancels the share of gravity the animation takes over. With w 0, mass 2, scale 1 and
            // gravity -9.81 the force is 19.62 upwards, just balancing the weight; with w 1 it is
            // zero.
            const float scale = -(1.0f - w) * m_GravityScale * m_Mass;
            AddForce(Vector2f(gravity.x * scale, gravity.y * scale), 0);
        }
        if (m_Body->GetType() != b2_staticBody)
        {
            const Vector3f world = RotateVectorByQuat(rotation, local);
            const b2Vec2 velocity(world.x, world.y);
            m_Body->SetLinearVelocity(velocity);
            if (b2Dot(velocity, velocity) > 0.0f)
                Box2DAdapter::WakeIfAsleep(*m_Body);
        }
        // The two unit factors cancel, so the angle arrives in radians, as SetTargetAngle expects.
        SetTargetAngle(targetAngle * kRadiansToDegrees * kDegreesToRadians);
    }
    Box2DAdapter::WakeIfAsleep(*m_Body);
    // Marks the record as used, so that later receivers and calls leave it alone.
    motion.didApply = 1;
}

// Returns the nearest body on the object or its ancestors. An inactive object on the way ends the
// search with null, and so does running out of parents. The excluded body is stepped over and the
// search goes on above it, which lets colliders move to the next body up.
Rigidbody2D* FindRigidbody2D(const GameObject* gameObject, const Rigidbody2D* excluded)
{
    for (const GameObject* current = gameObject; current != nullptr;)
    {
        if (!current->IsActiveInHierarchy())
            return nullptr;
        auto* body = static_cast<Rigidbody2D*>(current->QueryComponentExactClass(Rigidbody2D::kClassID));
        if (body != nullptr && body != excluded)
            return body;
        Transform* parent = current->QueryTransform() != nullptr ? current->QueryTransform()->GetParent() : nullptr;
        current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}
