#include "Runtime/Physics2DGlue/Joint2D.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(Joint2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(AnchoredJoint2D)

namespace
{
// AfterLoad's mode for objects made at run time.
constexpr int kJointAfterLoadAdded = 4;

bool IsActiveJointObject(const GameObject* gameObject)
{
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

Vector2f FiniteAnchorOrZero(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) ? v : Vector2f(0.0f, 0.0f);
}
} // namespace

// ---- Joint2D

Joint2D::Joint2D(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// The library joint belongs to the world and is gone by now (Deactivate, RemoveFromManager).
Joint2D::~Joint2D() = default;

void Joint2D::InitializeClass()
{
    // The read looks renames up under the stored object's own class, so each kind gets it too.
    for (const char* name : {"Joint2D", "SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "SliderJoint2D",
                             "WheelJoint2D"})
        RegisterFieldRename(name, "m_CollideConnected", "m_EnableCollision");
}

template <class TransferFunction> void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}
ORVEX_IMPLEMENT_TRANSFER(Joint2D)

void Joint2D::Reset()
{
    Super::Reset();
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_EnableCollision = false;
}

void Joint2D::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (mode == 0 || (mode & kJointAfterLoadAdded) != 0)
        ReCreate(false);
}

void Joint2D::Deactivate(int mode)
{
    if (mode == 1 || mode == 2)
        DestroyJoint(true);
    Super::Deactivate(mode);
}

void Joint2D::AddToManager()
{
    ReCreate(false);
}

void Joint2D::RemoveFromManager()
{
    DestroyJoint(false);
}

void Joint2D::DestroyJoint(bool)
{
    if (m_Joint == nullptr)
        return;
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveSpringJoint(*this);
    if (b2World* world = GetWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint2D::ForgetJoint()
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->RemoveSpringJoint(*this);
    m_Joint = nullptr;
}

void Joint2D::ReCreate(bool forget)
{
    DestroyJoint(forget);
    if (IsActiveJointObject(GetGameObjectPtr()) && GetEnabled())
        CreateJoint();
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const
{
    if (m_ConnectedRigidBody.GetInstanceID() == 0)
        return nullptr;
    return DereferenceAs<Rigidbody2D>(m_ConnectedRigidBody.GetInstanceID());
}

b2Body* Joint2D::GetBodyA()
{
    GameObject* gameObject = GetGameObjectPtr();
    auto* own = gameObject != nullptr
                    ? static_cast<Rigidbody2D*>(gameObject->QueryComponentExactClass(Rigidbody2D::kClassID))
                    : nullptr;
    return own != nullptr ? own->CreateBody() : nullptr;
}

b2Body* Joint2D::GetBodyB()
{
    if (Rigidbody2D* connected = GetConnectedRigidbody())
        return connected->CreateBody();
    return GetGroundBody();
}

void Joint2D::CreateFromDefinition(b2JointDef& def)
{
    GameObject* gameObject = GetGameObjectPtr();
    b2World* world = GetWorld();
    if (!IsActiveJointObject(gameObject) || world == nullptr)
        return;
    b2Body* bodyA = GetBodyA();
    b2Body* bodyB = GetBodyB();
    // Without its own Rigidbody2D a joint has nothing to hold: no joint, nothing logged.
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    if (bodyA == bodyB)
    {
        const std::string message =
            std::string("Cannot create 2D joint on '") + gameObject->GetName() + "' as it connects to itself.\n";
        WarningStringObject(message.c_str(), GetInstanceID());
        return;
    }
    Box2DAdapter::SetUserPointer(def, this);
    def.bodyA = bodyA;
    def.bodyB = bodyB;
    def.collideConnected = m_EnableCollision;
    m_Joint = Box2DAdapter::CreateJoint(*world, def);
    Box2DAdapter::WakeIfAsleep(*bodyA);
    Box2DAdapter::WakeIfAsleep(*bodyB);
}

// ---- AnchoredJoint2D

AnchoredJoint2D::AnchoredJoint2D(MemLabelIdentifier label, ObjectCreationMode mode) : Joint2D(label, mode) {}

AnchoredJoint2D::~AnchoredJoint2D() = default;

template <class TransferFunction> void AnchoredJoint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_Anchor, "m_Anchor", TransferMetaFlags(0x200000));
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", TransferMetaFlags(0x200000));
    }
}
ORVEX_IMPLEMENT_TRANSFER(AnchoredJoint2D)

void AnchoredJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Anchor = FiniteAnchorOrZero(m_Anchor);
    m_ConnectedAnchor = FiniteAnchorOrZero(m_ConnectedAnchor);
}

void AnchoredJoint2D::Reset()
{
    Super::Reset();
    m_Anchor = Vector2f(0.0f, 0.0f);
    m_ConnectedAnchor = Vector2f(0.0f, 0.0f);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    m_Anchor = anchor;
    if (m_Joint != nullptr)
        ReCreate(false);
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate(false);
}

bool AnchoredJoint2D::PrepareAnchors(b2Vec2& anchorA, b2Vec2& anchorB)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!IsActiveJointObject(gameObject) || gameObject->QueryComponentExactClass(Rigidbody2D::kClassID) == nullptr)
        return false;
    Rigidbody2D* connected = GetConnectedRigidbody();
    if (connected != nullptr && !IsActiveJointObject(connected->GetGameObjectPtr()))
        return false;
    const Vector3f scaleA = gameObject->GetTransform().GetLossyScale();
    const Vector3f scaleB = connected != nullptr ? connected->GetTransform().GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    anchorA.Set(m_Anchor.x * scaleA.x, m_Anchor.y * scaleA.y);
    anchorB.Set(m_ConnectedAnchor.x * scaleB.x, m_ConnectedAnchor.y * scaleB.y);
    return true;
}
