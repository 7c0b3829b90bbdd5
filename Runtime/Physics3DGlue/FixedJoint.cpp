#include "Runtime/Physics3DGlue/FixedJoint.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Physics3DGlue/Internal/JointTransfers.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(FixedJoint)

FixedJoint::FixedJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

FixedJoint::~FixedJoint() = default;

template <class TransferFunction>
void FixedJoint::Transfer(TransferFunction& transfer){
    ORVEX_JOINT_TRANSFER_BEGIN(false, false) ORVEX_JOINT_TRANSFER_END} ORVEX_IMPLEMENT_TRANSFER(FixedJoint)

    void FixedJoint::Reset()
{
    Joint::Reset();
    m_Anchor = Vector3f(0.0f, 0.0f, 0.0f);
}

void FixedJoint::Create()
{
    PxPhysics* physics = nullptr;
    PxRigidActor* own = nullptr;
    if (!PrepareKitJoint(physics, own))
        return;
    if (m_Joint == nullptr)
        m_Joint = PxFixedJointCreate(*physics, own, PxTransform(), nullptr, PxTransform());
    FinalizeCreate(0);
}
