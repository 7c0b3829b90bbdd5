#include "Runtime/Physics3DGlue/ConstantForce.h"

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(ConstantForce)

ConstantForce::ConstantForce(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_FixedNode(this)
{
}

ConstantForce::~ConstantForce() = default;

template <class TransferFunction> void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_Force, "m_Force", TransferMetaFlags(0x200000));
        transfer.Transfer(m_RelativeForce, "m_RelativeForce", TransferMetaFlags(0x200000));
        transfer.Transfer(m_Torque, "m_Torque", TransferMetaFlags(0x200000));
        transfer.Transfer(m_RelativeTorque, "m_RelativeTorque", TransferMetaFlags(0x200000));
    }
}
ORVEX_IMPLEMENT_TRANSFER(ConstantForce)

void ConstantForce::Reset()
{
    Behaviour::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f(0.0f, 0.0f, 0.0f);
}

void ConstantForce::FixedUpdate()
{
    GameObject* gameObject = GetGameObjectPtr();
    auto* body = gameObject != nullptr
                     ? static_cast<Rigidbody*>(gameObject->QueryComponentExactClass(Rigidbody::kClassID))
                     : nullptr;
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.",
                          GetInstanceID());
        return;
    }
    body->AddForce(m_Force, Rigidbody::kForce);
    body->AddRelativeForce(m_RelativeForce, Rigidbody::kForce);
    body->AddTorque(m_Torque, Rigidbody::kForce);
    body->AddRelativeTorque(m_RelativeTorque, Rigidbody::kForce);
}

void ConstantForce::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedNode, kSortKey);
}

void ConstantForce::RemoveFromManager()
{
    m_FixedNode.RemoveFromList();
}
