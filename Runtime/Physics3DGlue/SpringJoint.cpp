/*
 * Expresses the spring as a kit distance joint with both distance limits and the spring switched
 * on. The setters only store their values; Create carries them to the kit, on the first build and
 * on each later call.
 */
#include "Runtime/Physics3DGlue/SpringJoint.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Physics3DGlue/Internal/JointTransfers.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(SpringJoint)

SpringJoint::SpringJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

SpringJoint::~SpringJoint() = default;

template <class TransferFunction> void SpringJoint::Transfer(TransferFunction& transfer)
{
    ORVEX_JOINT_TRANSFER_BEGIN(true, false)
    transfer.Transfer(m_Spring, "m_Spring", TransferMetaFlags(0x800));
    transfer.Transfer(m_Damper, "m_Damper", TransferMetaFlags(0x800));
    transfer.Transfer(m_MinDistance, "m_MinDistance", TransferMetaFlags(0x800));
    transfer.Transfer(m_MaxDistance, "m_MaxDistance", TransferMetaFlags(0x800));
    ORVEX_JOINT_TRANSFER_END
}
ORVEX_IMPLEMENT_TRANSFER(SpringJoint)

void SpringJoint::Reset()
{
    Joint::Reset();
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.0f;
    m_Spring = 10.0f;
    m_Damper = 0.2f;
}

void SpringJoint::Create()
{
    PxPhysics* physics = nullptr;
    PxRigidActor* own = nullptr;
    // On failure nothing is created and FinalizeCreate is not reached.
    if (!PrepareKitJoint(physics, own))
        return;
    // An existing joint is kept and only updated below. A new one starts with identity frames and
    // no second actor.
    if (m_Joint == nullptr)
        m_Joint = PxDistanceJointCreate(*physics, own, PxTransform(), nullptr, PxTransform());
    auto* distance = static_cast<PxDistanceJoint*>(m_Joint);
    if (distance != nullptr)
    {
        distance->setStiffness(m_Spring);
        distance->setDamping(m_Damper);
        distance->setMinDistance(m_MinDistance);
        distance->setMaxDistance(m_MaxDistance);
        // The flags are added to those already set, so other flags on the joint survive.
        distance->setDistanceJointFlags(
            uint16_t(distance->getDistanceJointFlags() | PxDistanceJointFlag::eMAX_DISTANCE_ENABLED |
                     PxDistanceJointFlag::eMIN_DISTANCE_ENABLED | PxDistanceJointFlag::eSPRING_ENABLED));
    }
    FinalizeCreate(0);
}
