/*
 * Pushes a rigidbody with a steady force and torque on every fixed step. The base class puts its
 * list node into the fixed-step behaviour manager and takes it out again, and the manager's calls
 * reach ConstantForce2D::FixedUpdate. The three values come from Transfer or Reset, and
 * CheckConsistency replaces non-finite ones before they can reach the physics body.
 */
#include "Runtime/Physics2DGlue/ConstantForce2D.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics2DGlue/Internal/Box2DAdapter.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <cmath>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(PhysicsUpdateBehaviour2D)
ORVEX_IMPLEMENT_OBJECT_CLASS(ConstantForce2D)

PhysicsUpdateBehaviour2D::PhysicsUpdateBehaviour2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FixedNode(this)
{
}

PhysicsUpdateBehaviour2D::~PhysicsUpdateBehaviour2D() = default;

void PhysicsUpdateBehaviour2D::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, kSortKey);
}

void PhysicsUpdateBehaviour2D::RemoveFromManager()
{
    m_FixedNode.RemoveFromList();
}

ConstantForce2D::ConstantForce2D(MemLabelIdentifier label, ObjectCreationMode mode)
    : PhysicsUpdateBehaviour2D(label, mode)
{
}

ConstantForce2D::~ConstantForce2D() = default;

template <class TransferFunction> void ConstantForce2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The three fields hold no object references, so a reference remapping pass has nothing to
    // visit here.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Force, "m_Force", TransferMetaFlags(0x200000));
        transfer.Transfer(m_RelativeForce, "m_RelativeForce", TransferMetaFlags(0x200000));
        transfer.Transfer(m_Torque, "m_Torque");
    }
}
ORVEX_IMPLEMENT_TRANSFER(ConstantForce2D)

void ConstantForce2D::CheckConsistency()
{
    Super::CheckConsistency();
    // One bad component clears the whole vector: (NaN, 5) becomes (0, 0), not (0, 5).
    if (!std::isfinite(m_Force.x) || !std::isfinite(m_Force.y))
        m_Force = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_RelativeForce.x) || !std::isfinite(m_RelativeForce.y))
        m_RelativeForce = Vector2f(0.0f, 0.0f);
    if (!std::isfinite(m_Torque))
        m_Torque = 0.0f;
}

void ConstantForce2D::Reset()
{
    Super::Reset();
    m_Force = Vector2f(0.0f, 0.0f);
    m_RelativeForce = Vector2f(0.0f, 0.0f);
    m_Torque = 0.0f;
}

void ConstantForce2D::FixedUpdate()
{
    GameObject* gameObject = GetGameObjectPtr();
    // The body is looked up again on each step, so one added or removed in between needs no
    // bookkeeping.
    auto* body = gameObject != nullptr
                     ? static_cast<Rigidbody2D*>(gameObject->QueryComponentExactClass(Rigidbody2D::kClassID))
                     : nullptr;
    if (body == nullptr)
        return;
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    // Torque is kept in degrees and converted here: 90 is passed on as about 1.5708. The two
    // forces go through unscaled.
    body->AddTorque(m_Torque * Box2DAdapter::kDegreesToRadians, 0);
}
