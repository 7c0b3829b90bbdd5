/*
 * Gives colliders marked as used by an effector their special contact behaviour: force fields,
 * one-way platforms and conveyors. The Notify functions turn a Box2D contact into a record seen
 * from either side and pass it to that side's effector. Kinds that keep a list hold the record in
 * m_Contacts until RemoveEffectorContacts takes it out, and UpdateEffector acts on the other body
 * of the stored records. UsesEffectorMask and EffectorAllowsContact settle by layer whether a pair
 * may touch at all. Records hold raw Box2D pointers, so they must leave the list before their
 * contact dies.
 */
#include "Runtime/Physics2DGlue/Effectors2D.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Internal/CollisionListener2D.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cfloat>
#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Effector2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(AreaEffector2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(PointEffector2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(PlatformEffector2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(SurfaceEffector2D)

namespace
{
using Box2DAdapter::kDegreesToRadians;
// Bound for forces, speeds, drags and the distance scale in the CheckConsistency methods; an
// infinite value is cut down to it.
constexpr float kEffectorRange = 1000000.0f;

float EffectorClamp(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    return std::min(value, upper);
}

Collider2D* EffectorColliderOf(b2Fixture* fixture)
{
    return Box2DAdapter::GetUserPointer<Collider2D>(*fixture);
}

// The contact from one side; false when that side takes no part.
bool BuildSide(b2Contact* contact, bool sideA, EffectorContact& out, Effector2D*& effector)
{
    b2Fixture* thisFixture = sideA ? contact->GetFixtureA() : contact->GetFixtureB();
    b2Fixture* otherFixture = sideA ? contact->GetFixtureB() : contact->GetFixtureA();
    Collider2D* self = EffectorColliderOf(thisFixture);
    Collider2D* other = EffectorColliderOf(otherFixture);
    // Both fixtures need a collider, but an effector is needed just on this side. The out
    // arguments are written past this test, so they mean something only when the result is true.
    // With effectors on both colliders, the call succeeds once for either side.
    if (self == nullptr || other == nullptr || !self->GetUsedByEffector() || self->GetEffector() == nullptr)
        return false;
    effector = self->GetEffector();
    // The bodies are taken from the colliders and may be null, which is why the update loops test
    // them before use.
    out.thisBody = self->GetBody();
    out.thisCollider = self;
    out.thisFixture = thisFixture;
    out.thisChildIndex = sideA ? contact->GetChildIndexA() : contact->GetChildIndexB();
    out.otherBody = other->GetBody();
    out.otherCollider = other;
    out.otherFixture = otherFixture;
    out.otherChildIndex = sideA ? contact->GetChildIndexB() : contact->GetChildIndexA();
    out.contact = contact;
    out.thisIsFixtureA = sideA;
    return true;
}

// Centre of the child shape's world box, computed from the body's current transform. This isn't
// the centroid: a triangle (0,0), (2,0), (0,2) gives (1, 1), while its centroid is near (0.67,
// 0.67).
b2Vec2 ChildBoxCentre(b2Fixture* fixture, int32 childIndex)
{
    b2AABB box;
    fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), childIndex);
    return box.GetCenter();
}

// Velocity damping of a moving body (kinematic ones too); the library wakes it when it moves.
void ApplyDrag(b2Body& body, float drag, float angularDrag, float dt)
{
    if (body.GetType() == b2_staticBody)
        return;
    // Dividing by 1 + drag * dt slows the body but can't reverse it, however large the drag. Drag
    // 5 with a step of 0.02 multiplies the velocity by 1 / 1.1, about 0.909.
    if (drag > 0.0f)
        body.SetLinearVelocity((1.0f / (1.0f + drag * dt)) * body.GetLinearVelocity());
    if (angularDrag > 0.0f)
        body.SetAngularVelocity(body.GetAngularVelocity() * (1.0f / (1.0f + angularDrag * dt)));
}

// Box2D's normal runs from fixture A to B, so it is negated when the effector owns fixture B. The
// result points from the effector toward the other collider in both cases.
b2Vec2 NormalFromEffector(const EffectorContact& record, const b2WorldManifold& world)
{
    return record.thisIsFixtureA ? world.normal : -world.normal;
}

// The contact's manifold is stored in the shapes' local space; the two body transforms and shape
// radii are needed to get the world normal and points.
void InitializeWorldManifold(b2Contact* contact, b2WorldManifold& world)
{
    const b2Fixture* a = contact->GetFixtureA();
    const b2Fixture* b = contact->GetFixtureB();
    world.Initialize(contact->GetManifold(), a->GetBody()->GetTransform(), a->GetShape()->m_radius,
                     b->GetBody()->GetTransform(), b->GetShape()->m_radius);
}

// Rotation about z in radians. For a quarter turn z = w = 0.7071, atan2 gives 45 degrees and
// doubling gives 90. The negated quaternion gives -270, which is the same direction once it goes
// through sine and cosine.
float TwistOf(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w);
}
} // namespace

// ---- Effector2D

Effector2D::Effector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_ColliderMask(~0u) {}

Effector2D::~Effector2D() = default;

template <class TransferFunction> void Effector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseColliderMask, "m_UseColliderMask");
    transfer.Align();
    transfer.Transfer(m_ColliderMask, "m_ColliderMask");
}
ORVEX_IMPLEMENT_TRANSFER(Effector2D)

void Effector2D::PrepareForDestroy()
{
    // Taken off the manager's list while the object is still whole, so the manager isn't left with
    // a pointer to a destroyed effector.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveEffector(*this);
    Super::PrepareForDestroy();
}

void Effector2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Runs for mode 0 or when bit 0x04 or 0x10 is set: mode 5 contains 0x04 and refilters, mode 1
    // doesn't. The mask may have changed, and existing pairs were judged with the former one.
    if (mode == 0 || (mode & (0x04 | 0x10)) != 0)
        RefilterColliders();
}

void Effector2D::Reset()
{
    Super::Reset();
    m_UseColliderMask = true;
    // All 32 bits set, so the mask turns no layer away.
    m_ColliderMask = BitField(~0u);
}

void Effector2D::AddToManager()
{
    // Kinds without a contact list have nothing to do per step and are driven by contact callbacks
    // alone.
    if (!KeepsContactList())
        return;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->AddEffector(*this);
}

void Effector2D::RemoveFromManager()
{
    // KeepsContactList isn't asked here, so RemoveEffector is also called for effectors that
    // AddToManager left out.
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveEffector(*this);
}

void Effector2D::RefilterColliders()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || gameObject == nullptr)
        return;
    // The colliders are gathered first, so the component container isn't being walked while
    // RefilterFixtures runs.
    std::vector<Collider2D*> colliders;
    for (const auto& pair : gameObject->GetComponentContainerInternal())
        if (pair.component != nullptr && pair.component->IsDerivedFromClassID(Collider2D::kClassID))
            colliders.push_back(static_cast<Collider2D*>(pair.component));
    // A collider without fixtures has no contacts to filter again, and one not marked for the
    // effector isn't subject to its mask.
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && collider->GetUsedByEffector() && !collider->GetFixtures().empty())
            collider->RefilterFixtures();
}

void NotifyEffectorsContactBegin(b2Contact* contact)
{
    // Both sides are tried, since either collider, or both, may have an effector. Each one gets a
    // record in which "this" is its own side.
    for (bool sideA : {true, false})
    {
        EffectorContact record;
        Effector2D* effector = nullptr;
        if (!BuildSide(contact, sideA, record, effector))
            continue;
        // Recorded also while disabled, so enabling resumes on the contacts collected meanwhile.
        if (effector->KeepsContactList())
            effector->m_Contacts.push_back(record);
        if (effector->GetEnabled())
            effector->OnContactBegin(record);
    }
}

void NotifyEffectorsPreSolve(b2Contact* contact)
{
    // Nothing is stored here, and a disabled effector isn't told.
    for (bool sideA : {true, false})
    {
        EffectorContact record;
        Effector2D* effector = nullptr;
        if (BuildSide(contact, sideA, record, effector) && effector->GetEnabled())
            effector->OnContactPreSolve(record);
    }
}

void RemoveEffectorContacts(b2Contact* contact)
{
    // Undoes the storing done at contact begin. The used-by-effector flag isn't tested, unlike in
    // BuildSide, so clearing the flag during a touch doesn't by itself keep the record in the
    // list.
    for (b2Fixture* fixture : {contact->GetFixtureA(), contact->GetFixtureB()})
    {
        Collider2D* collider = EffectorColliderOf(fixture);
        Effector2D* effector = collider != nullptr ? collider->GetEffector() : nullptr;
        if (effector == nullptr)
            continue;
        auto& list = effector->m_Contacts;
        // Matched by contact pointer. Effectors that keep no list have an empty one, so the search
        // finds nothing and the call does no harm.
        auto it = std::find_if(list.begin(), list.end(), [contact](const EffectorContact& c) { return c.contact == contact; });
        if (it != list.end())
            list.erase(it);
    }
}

bool UsesEffectorMask(const Collider2D& a, const Collider2D& b)
{
    // One masked side is enough to send the pair to the mask test.
    for (const Collider2D* c : {&a, &b})
        if (c->GetUsedByEffector() && c->GetEffector() != nullptr && c->GetEffector()->GetUseColliderMask())
            return true;
    return false;
}

namespace
{
// Judges the pair from one side: whether the effector of `self`, if it is marked for one, lets
// `other` touch it.
bool EffectorSideAccepts(const Collider2D& self, const Collider2D& other)
{
    if (!self.GetUsedByEffector())
        return true;
    const Effector2D* effector = self.GetEffector();
    const GameObject* otherObject = other.GetGameObjectPtr();
    // Marked for an effector but without one, the collider refuses the contact. An unmarked
    // collider has already been accepted above.
    if (effector == nullptr || otherObject == nullptr)
        return false;
    // Bit n stands for layer n: layer 8 tests 256, so mask 0x100 accepts it and 0xFF refuses it.
    // The & 31 keeps the shift within the 32 bits.
    if ((effector->GetColliderMask() & (1u << (otherObject->GetLayer() & 31))) == 0)
        return false;
    // The other collider must sit on a body that isn't static, since an effector has no use for a
    // partner that can't move.
    const b2Body* body = other.GetBody();
    return body != nullptr && body->GetType() != b2_staticBody;
}
} // namespace

bool EffectorAllowsContact(const Collider2D& a, const Collider2D& b)
{
    if (!a.GetEnabled() || !b.GetEnabled())
        return false;
    // Both sides must agree. With one marked collider the other side accepts at once, so that
    // single mask decides.
    return EffectorSideAccepts(a, b) && EffectorSideAccepts(b, a);
}

// ---- AreaEffector2D

AreaEffector2D::AreaEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}
AreaEffector2D::~AreaEffector2D() = default;

void AreaEffector2D::InitializeClass()
{
    // Transfer asks for m_ForceAngle, so data stored under the name m_ForceDirection depends on
    // this entry to be found.
    RegisterFieldRename("AreaEffector2D", "m_ForceDirection", "m_ForceAngle");
}

template <class TransferFunction> void AreaEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_UseGlobalAngle, "m_UseGlobalAngle");
    transfer.Align();
    transfer.Transfer(m_ForceAngle, "m_ForceAngle");
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // The first form's angle was always global.
        if (transfer.IsVersionAtMost(1))
            m_UseGlobalAngle = true;
    }
}
ORVEX_IMPLEMENT_TRANSFER(AreaEffector2D)

void AreaEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The angle is clamped, not wrapped: 400 becomes 359.9999, not 40.
    m_ForceAngle = EffectorClamp(m_ForceAngle, -359.9999f, 359.9999f);
    m_ForceMagnitude = EffectorClamp(m_ForceMagnitude, -kEffectorRange, kEffectorRange);
    m_ForceVariation = EffectorClamp(m_ForceVariation, -kEffectorRange, kEffectorRange);
    m_Drag = EffectorClamp(m_Drag, 0.0f, kEffectorRange);
    m_AngularDrag = EffectorClamp(m_AngularDrag, 0.0f, kEffectorRange);
    // An unknown target falls back to 0, the centre of mass.
    if (m_ForceTarget >= 2)
        m_ForceTarget = 0;
}

void AreaEffector2D::Reset()
{
    Super::Reset();
    m_ForceAngle = 0.0f;
    m_ForceMagnitude = 10.0f;
    m_ForceVariation = 0.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceTarget = 0;
    m_UseGlobalAngle = false;
}

void AreaEffector2D::UpdateEffector(float dt)
{
    // One draw per step, shared by every contact.
    const float magnitude = m_ForceMagnitude + m_ForceVariation * m_Random.GetValue01();
    float angle = m_ForceAngle * kDegreesToRadians;
    // A local angle turns with the object: 30 degrees on an object rotated by 90 pushes toward
    // 120, which for magnitude 10 is about (-5, 8.66).
    if (!m_UseGlobalAngle)
        angle += TwistOf(GetGameObject().GetTransform().GetRotation());
    // Tested after the draw, so the generator advances once per step with or without contacts, and
    // the sequence doesn't depend on when something touches.
    if (m_Contacts.empty())
        return;
    const b2Vec2 force(magnitude * std::cos(angle), magnitude * std::sin(angle));
    // Works per contact, not per body: a body with two stored contacts gets the force and the drag
    // twice.
    for (const EffectorContact& record : m_Contacts)
    {
        b2Body* body = record.otherBody;
        if (body == nullptr)
            continue;
        if (body->GetType() == b2_dynamicBody)
        {
            // Target 1 pushes at the centre of the touching shape's box, which can also spin the
            // body; the centre of mass gives no torque.
            if (m_ForceTarget == 1)
                body->ApplyForce(force, ChildBoxCentre(record.otherFixture, record.otherChildIndex), true);
            else
                body->ApplyForceToCenter(force, true);
        }
        // Outside the dynamic test on purpose, because ApplyDrag also slows kinematic bodies.
        ApplyDrag(*body, m_Drag, m_AngularDrag, dt);
    }
}

// ---- PointEffector2D

PointEffector2D::PointEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}
PointEffector2D::~PointEffector2D() = default;

template <class TransferFunction> void PointEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ForceMagnitude, "m_ForceMagnitude");
    transfer.Transfer(m_ForceVariation, "m_ForceVariation");
    transfer.Transfer(m_DistanceScale, "m_DistanceScale");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_ForceSource, "m_ForceSource");
    transfer.Transfer(m_ForceTarget, "m_ForceTarget");
    transfer.Transfer(m_ForceMode, "m_ForceMode");
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(PointEffector2D)

void PointEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_ForceMagnitude = EffectorClamp(m_ForceMagnitude, -kEffectorRange, kEffectorRange);
    m_ForceVariation = EffectorClamp(m_ForceVariation, -kEffectorRange, kEffectorRange);
    // Kept above zero, so distance still has some influence in the falloff modes.
    m_DistanceScale = EffectorClamp(m_DistanceScale, 0.0001f, kEffectorRange);
    m_Drag = EffectorClamp(m_Drag, 0.0f, kEffectorRange);
    m_AngularDrag = EffectorClamp(m_AngularDrag, 0.0f, kEffectorRange);
    if (m_ForceSource >= 2)
        m_ForceSource = 0;
    if (m_ForceTarget >= 2)
        m_ForceTarget = 0;
    // An unknown mode becomes 2, the inverse-square falloff, while the other two choices fall back
    // to 0.
    if (m_ForceMode >= 3)
        m_ForceMode = 2;
}

void PointEffector2D::Reset()
{
    Super::Reset();
    m_ForceMagnitude = -10.0f;
    m_ForceVariation = 0.0f;
    m_DistanceScale = 1.0f;
    m_Drag = 0.0f;
    m_AngularDrag = 0.0f;
    m_ForceSource = 0;
    m_ForceTarget = 0;
    m_ForceMode = 0;
}

void PointEffector2D::UpdateEffector(float dt)
{
    // Drawn before the empty test, so the generator moves on once per step even without contacts.
    // All contacts of the step share the value.
    const float variation = m_ForceVariation * m_Random.GetValue01();
    if (m_Contacts.empty())
        return;
    const float magnitude = m_ForceMagnitude + variation;
    for (const EffectorContact& record : m_Contacts)
    {
        b2Body* self = record.thisBody;
        b2Body* body = record.otherBody;
        if (self == nullptr || body == nullptr)
            continue;
        b2Vec2 source;
        // Source 1 is the centre of the effector's own shape box. Otherwise a moving body supplies
        // its position, and a static one leaves it to the object's Transform, with z dropped.
        if (m_ForceSource == 1)
            source = ChildBoxCentre(record.thisFixture, record.thisChildIndex);
        else if (self->GetType() != b2_staticBody)
            source = self->GetPosition();
        else
        {
            const Vector3f p = GetGameObject().GetTransform().GetPosition();
            source.Set(p.x, p.y);
        }
        const b2Vec2 target =
            m_ForceTarget == 1 ? ChildBoxCentre(record.otherFixture, record.otherChildIndex) : body->GetWorldCenter();
        b2Vec2 direction = target - source;
        float distance = direction.Length();
        // Normalizing would divide by almost zero when source and target coincide. The direction
        // then stays a nearly zero vector, so the force vanishes too.
        if (distance >= FLT_EPSILON)
            direction *= 1.0f / distance;
        else
            distance = 0.0f;
        // The divisor never drops below 1, so the force near the source doesn't exceed the
        // magnitude. Distance 4 with scale 0.5 gives 2: mode 1 halves the force, mode 2 quarters
        // it, and mode 0 ignores distance.
        const float scaled = distance * m_DistanceScale;
        const float divisor = scaled > 1.0f ? scaled : 1.0f;
        // The direction runs from source to target, so a positive magnitude repels and a negative
        // one, such as Reset's -10, attracts.
        b2Vec2 force = magnitude * direction;
        if (m_ForceMode == 1)
            force *= 1.0f / divisor;
        else if (m_ForceMode == 2)
            force *= 1.0f / (divisor * divisor);
        if (body->GetType() == b2_dynamicBody)
            body->ApplyForce(force, target, true);
        ApplyDrag(*body, m_Drag, m_AngularDrag, dt);
    }
}

// ---- PlatformEffector2D

PlatformEffector2D::PlatformEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}
PlatformEffector2D::~PlatformEffector2D() = default;

void PlatformEffector2D::InitializeClass()
{
    // Transfer uses the m_Use... names alone; these entries connect data stored under the shorter
    // names to them.
    RegisterFieldRename("PlatformEffector2D", "m_OneWay", "m_UseOneWay");
    RegisterFieldRename("PlatformEffector2D", "m_SideFriction", "m_UseSideFriction");
    RegisterFieldRename("PlatformEffector2D", "m_SideBounce", "m_UseSideBounce");
}

template <class TransferFunction> void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_UseOneWay, "m_UseOneWay");
    transfer.Transfer(m_UseSideFriction, "m_UseSideFriction");
    transfer.Transfer(m_UseSideBounce, "m_UseSideBounce");
    transfer.Align();
    transfer.Transfer(m_SideAngleVariance, "m_SideAngleVariance");
}
ORVEX_IMPLEMENT_TRANSFER(PlatformEffector2D)

void PlatformEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Stops short of 90 degrees.
    m_SideAngleVariance = EffectorClamp(m_SideAngleVariance, 0.0f, 89.9999f);
}

void PlatformEffector2D::Reset()
{
    Super::Reset();
    m_UseOneWay = true;
    m_UseSideFriction = false;
    m_UseSideBounce = false;
    m_SideAngleVariance = 0.0f;
}

void PlatformEffector2D::OnContactBegin(const EffectorContact& record)
{
    // Without one-way behaviour and with normal friction and bounce on the sides, there is nothing
    // to change on the contact.
    if (!m_UseOneWay && m_UseSideFriction && m_UseSideBounce)
        return;
    b2Contact* contact = record.contact;
    b2WorldManifold world;
    InitializeWorldManifold(contact, world);
    // Sine and cosine of the platform's rotation, whose up axis is then (-s, c). A moving body
    // supplies them itself; a static or absent one leaves it to the Transform's z angle.
    float s = 0.0f;
    float c = 1.0f;
    if (record.thisBody != nullptr && record.thisBody->GetType() != b2_staticBody)
    {
        s = record.thisBody->GetTransform().q.s;
        c = record.thisBody->GetTransform().q.c;
    }
    else
    {
        const float theta = QuaternionToEuler(GetGameObject().GetTransform().GetRotation()).z;
        s = std::sin(theta);
        c = std::cos(theta);
    }
    if (m_UseOneWay)
    {
        // One-way test: the contact is kept as soon as one point of the other body isn't moving up
        // relative to the platform.
        bool keep = false;
        const int count = contact->GetManifold()->pointCount;
        for (int i = 0; i < count && !keep; ++i)
        {
            const b2Vec2 p = world.points[i];
            auto pointVelocity = [&p](const b2Body* body) {
                if (body == nullptr)
                    return b2Vec2(0.0f, 0.0f);
                // Velocity at the contact point includes the spin: angular velocity 2 at an offset
                // of (1, 0) adds (0, 2).
                const b2Vec2 r = p - body->GetWorldCenter();
                const float w = body->GetAngularVelocity();
                return body->GetLinearVelocity() + b2Vec2(-w * r.y, w * r.x);
            };
            const b2Vec2 relative = pointVelocity(record.otherBody) - pointVelocity(record.thisBody);
            // Relative velocity along the up axis. On an unrotated platform a fall at (0, -3)
            // gives -3 and is kept, a jump at (0, 5) gives 5 and passes. Zero counts as kept, so a
            // body at rest is carried.
            if (c * relative.y - s * relative.x <= 0.0f)
                keep = true;
        }
        if (!keep)
        {
            // Box2D enables a contact again at its next update, so switching it off here lasts for
            // one step. The mark carries the decision on until the touch ends; without it a body
            // halfway through would become solid.
            contact->SetEnabled(false);
            GetCollisionListener2D().MarkDisabledUntilEnd(contact);
            return;
        }
    }
    if (m_UseSideFriction && m_UseSideBounce)
        return;
    const b2Vec2 n = NormalFromEffector(record, world);
    // Component of the contact normal along the up axis: 1 for a body on top, 0 for one against a
    // vertical side.
    const float d = c * n.y - s * n.x;
    // The epsilon leaves the range open at a variance of 0; with a limit of exactly 0 the strict
    // comparisons would reject even d = 0. A variance of 10 gives a limit of about 0.1745.
    const float limit = m_SideAngleVariance * kDegreesToRadians + FLT_EPSILON;
    if (-limit < d && d < limit)
    {
        if (!m_UseSideFriction)
            contact->SetFriction(0.0f);
        if (!m_UseSideBounce)
            contact->SetRestitution(0.0f);
    }
    else
    {
        // Puts back Box2D's usual mix, since values set on a contact persist and the same contact
        // can begin again after touching on a side. Frictions 0.4 and 0.9 give 0.6, and the larger
        // restitution wins.
        const b2Fixture* a = contact->GetFixtureA();
        const b2Fixture* b = contact->GetFixtureB();
        contact->SetFriction(std::sqrt(a->GetFriction() * b->GetFriction()));
        contact->SetRestitution(std::max(a->GetRestitution(), b->GetRestitution()));
    }
}

// ---- SurfaceEffector2D

SurfaceEffector2D::SurfaceEffector2D(MemLabelIdentifier label, ObjectCreationMode mode) : Effector2D(label, mode) {}
SurfaceEffector2D::~SurfaceEffector2D() = default;

template <class TransferFunction> void SurfaceEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_SpeedVariation, "m_SpeedVariation");
    transfer.Transfer(m_ForceScale, "m_ForceScale");
    transfer.Transfer(m_UseContactForce, "m_UseContactForce");
    transfer.Transfer(m_UseFriction, "m_UseFriction");
    transfer.Transfer(m_UseBounce, "m_UseBounce");
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(SurfaceEffector2D)

void SurfaceEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Speed = EffectorClamp(m_Speed, -kEffectorRange, kEffectorRange);
    m_SpeedVariation = EffectorClamp(m_SpeedVariation, -kEffectorRange, kEffectorRange);
    // A share of the speed gap closed per step, so 1 is the most that makes sense.
    m_ForceScale = EffectorClamp(m_ForceScale, 0.0f, 1.0f);
}

void SurfaceEffector2D::Reset()
{
    Super::Reset();
    m_Speed = 1.0f;
    m_SpeedVariation = 0.0f;
    m_ForceScale = 0.1f;
    m_UseContactForce = false;
    m_UseFriction = true;
    m_UseBounce = true;
}

void SurfaceEffector2D::OnContactBegin(const EffectorContact& record)
{
    // Set once at begin, because friction and restitution set on a contact hold until they are
    // changed.
    if (!m_UseFriction)
        record.contact->SetFriction(0.0f);
    if (!m_UseBounce)
        record.contact->SetRestitution(0.0f);
}

// The step length isn't used: each call applies one impulse per eligible contact, so the pull
// toward the target speed depends on the number of steps.
void SurfaceEffector2D::UpdateEffector(float)
{
    for (const EffectorContact& record : m_Contacts)
    {
        b2Body* body = record.otherBody;
        // A manifold without points (a trigger) has no normal or point to act on.
        if (body == nullptr || record.contact->GetManifold()->pointCount == 0)
            continue;
        b2WorldManifold world;
        InitializeWorldManifold(record.contact, world);
        // Drawn per contact, after the skips above, so two bodies on the same surface can get
        // different speeds in one step.
        const float speed = m_Speed + m_SpeedVariation * m_Random.GetValue01();
        const b2Vec2 n = NormalFromEffector(record, world);
        // The normal turned clockwise by a quarter. On a floor the normal (0, 1) gives (1, 0), so
        // a positive speed carries bodies to the right.
        const b2Vec2 t(n.y, -n.x);
        const b2Vec2 v = body->GetLinearVelocity();
        const b2Vec2 delta(t.x * (speed - v.x), t.y * (speed - v.y));
        // Scaling by mass makes the velocity change independent of it. On a flat floor with speed
        // 1 and scale 0.1, a resting body gains 0.1 in the first step, then 0.09.
        const b2Vec2 impulse = (m_ForceScale * body->GetMass()) * delta;
        // The first contact point lies off the centre of mass as a rule, so using it can also make
        // the body roll. The point count tested above guarantees that it exists.
        const b2Vec2 point = m_UseContactForce ? world.points[0] : body->GetWorldCenter();
        if (body->GetType() == b2_dynamicBody)
            body->ApplyLinearImpulse(impulse, point, true);
    }
}

void RegisterEffector2DClasses()
{
    // The area and platform kinds are written out so that their InitializeClass, which registers
    // the field renames, is handed over with them.
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(Effector2D));
    ProvideEngineClassRegistration(ClassRegistration{AreaEffector2D::kClassID, &AreaEffector2D::RegisterClass,
                                                     &AreaEffector2D::InitializeClass, nullptr,
                                                     &AreaEffector2D::CleanupClass});
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(PointEffector2D));
    ProvideEngineClassRegistration(ClassRegistration{PlatformEffector2D::kClassID, &PlatformEffector2D::RegisterClass,
                                                     &PlatformEffector2D::InitializeClass, nullptr,
                                                     &PlatformEffector2D::CleanupClass});
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(SurfaceEffector2D));
}
