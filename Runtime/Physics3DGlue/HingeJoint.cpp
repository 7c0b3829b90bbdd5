#include "Runtime/Physics3DGlue/HingeJoint.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/Physics3DGlue/Internal/JointTransfers.h"

#include <algorithm>
#include <cmath>

ORVEX_IMPLEMENT_OBJECT_CLASS(HingeJoint)

namespace
{
constexpr float kHingeLargestFiniteFloat = 3.40282347e38f;
} // namespace

HingeJoint::HingeJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

HingeJoint::~HingeJoint() = default;

template <class TransferFunction> void HingeJoint::Transfer(TransferFunction& transfer)
{
    ORVEX_JOINT_TRANSFER_BEGIN(true, true)
    bool useSpring = m_UseSpring != 0;
    bool useMotor = m_UseMotor != 0;
    bool useLimits = m_UseLimits != 0;
    transfer.Transfer(useSpring, "m_UseSpring");
    transfer.Align();
    transfer.Transfer(m_Spring, "m_Spring");
    transfer.Transfer(useMotor, "m_UseMotor");
    transfer.Align();
    transfer.Transfer(m_Motor, "m_Motor");
    transfer.Transfer(useLimits, "m_UseLimits");
    transfer.Align();
    transfer.Transfer(m_Limits, "m_Limits");
    m_UseSpring = useSpring ? 1 : 0;
    m_UseMotor = useMotor ? 1 : 0;
    m_UseLimits = useLimits ? 1 : 0;
    ORVEX_JOINT_TRANSFER_END
}
ORVEX_IMPLEMENT_TRANSFER(HingeJoint)

void HingeJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    m_Spring.targetPosition = std::clamp(m_Spring.targetPosition, -180.0f, 180.0f);
}

bool HingeJoint::KitKindMatches() const
{
    const PxJointConcreteType::Enum wanted =
        m_UseSpring ? PxJointConcreteType::eD6 : PxJointConcreteType::eREVOLUTE;
    return m_Joint != nullptr && m_Joint->getConcreteType() == wanted;
}

void HingeJoint::Create()
{
    if (BothMotorAndSpring())
    {
        Cleanup();
        return;
    }
    if (m_Joint != nullptr && !KitKindMatches())
        Cleanup();
    PxPhysics* physics = nullptr;
    PxRigidActor* own = nullptr;
    if (!PrepareKitJoint(physics, own))
        return;
    if (m_Joint == nullptr)
    {
        if (m_UseSpring)
        {
            PxD6Joint* d6 = PxD6JointCreate(*physics, own, PxTransform(), nullptr, PxTransform());
            m_Joint = d6;
            if (d6 != nullptr)
            {
                d6->setMotion(PxD6Axis::eX, PxD6Motion::eLOCKED);
                d6->setMotion(PxD6Axis::eY, PxD6Motion::eLOCKED);
                d6->setMotion(PxD6Axis::eZ, PxD6Motion::eLOCKED);
                d6->setMotion(PxD6Axis::eTWIST, m_UseLimits ? PxD6Motion::eLIMITED : PxD6Motion::eFREE);
                d6->setMotion(PxD6Axis::eSWING1, PxD6Motion::eLOCKED);
                d6->setMotion(PxD6Axis::eSWING2, PxD6Motion::eLOCKED);
            }
        }
        else
            m_Joint = PxRevoluteJointCreate(*physics, own, PxTransform(), nullptr, PxTransform());
    }
    if (m_Joint == nullptr)
        return;
    SetUseLimits(m_UseLimits != 0);
    SetLimits(m_Limits);
    SetUseMotor(m_UseMotor != 0);
    SetMotor(m_Motor);
    SetUseSpring(m_UseSpring != 0);
    SetSpring(m_Spring);
    FinalizeCreate(0);
}

void HingeJoint::SetUseLimits(bool use)
{
    m_UseLimits = use ? 1 : 0;
    if (m_Joint == nullptr)
        return;
    if (m_Joint->getConcreteType() == PxJointConcreteType::eD6)
        static_cast<PxD6Joint*>(m_Joint)->setMotion(PxD6Axis::eTWIST,
                                                    use ? PxD6Motion::eLIMITED : PxD6Motion::eFREE);
    else if (m_Joint->getConcreteType() == PxJointConcreteType::eREVOLUTE)
        static_cast<PxRevoluteJoint*>(m_Joint)->setRevoluteJointFlag(PxRevoluteJointFlag::eLIMIT_ENABLED,
                                                                     use);
}

void HingeJoint::SetLimits(const JointLimits& limits)
{
    m_Limits = limits;
    if (m_Joint == nullptr || !m_UseLimits)
        return;
    const float minimum = JointRadians(std::clamp(limits.min, -177.0f, 177.0f));
    const float maximum = JointRadians(std::clamp(limits.max, -177.0f, 177.0f));
    PxJointAngularLimitPair pair(-maximum, -minimum);
    pair.restitution = 0.0f;
    pair.bounceThreshold = 0.5f;
    pair.stiffness = 0.0f;
    pair.damping = 0.0f;
    const float width = maximum - minimum;
    float contact = limits.contactDistance > 0.0f ? std::min(JointRadians(limits.contactDistance), width)
                                                  : std::min(0.1f, 0.49f * width);
    pair.contactDistance = std::max(contact, 0.2f);
    if (m_Joint->getConcreteType() == PxJointConcreteType::eREVOLUTE)
    {
        static_cast<PxRevoluteJoint*>(m_Joint)->setLimit(pair);
        return;
    }
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    d6->setTwistLimit(pair);
    if (limits.min == limits.max)
        d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLOCKED);
}

void HingeJoint::SetUseMotor(bool use)
{
    m_UseMotor = use ? 1 : 0;
    if (BothMotorAndSpring())
    {
        Cleanup();
        return;
    }
    if (m_Joint != nullptr && m_Joint->getConcreteType() == PxJointConcreteType::eREVOLUTE)
        static_cast<PxRevoluteJoint*>(m_Joint)->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_ENABLED,
                                                                     use);
}

void HingeJoint::SetMotor(const JointMotor& motor)
{
    m_Motor = motor;
    if (BothMotorAndSpring())
    {
        Cleanup();
        return;
    }
    if (m_Joint == nullptr || !m_UseMotor || m_Joint->getConcreteType() != PxJointConcreteType::eREVOLUTE)
        return;
    auto* revolute = static_cast<PxRevoluteJoint*>(m_Joint);
    revolute->setDriveVelocity(JointRadians(motor.targetVelocity));
    revolute->setDriveForceLimit(motor.force);
    revolute->setRevoluteJointFlag(PxRevoluteJointFlag::eDRIVE_FREESPIN, motor.freeSpin != 0);
}

void HingeJoint::SetUseSpring(bool use)
{
    m_UseSpring = use ? 1 : 0;
    if (BothMotorAndSpring())
    {
        Cleanup();
        return;
    }
    if (m_Joint != nullptr && !KitKindMatches())
        Create();
}

void HingeJoint::SetSpring(const JointSpring& spring)
{
    m_Spring = spring;
    if (BothMotorAndSpring())
    {
        Cleanup();
        return;
    }
    if (m_Joint == nullptr || !m_UseSpring || m_Joint->getConcreteType() != PxJointConcreteType::eD6)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    d6->setDrive(PxD6Drive::eTWIST,
                 PxD6JointDrive(spring.spring, spring.damper, kHingeLargestFiniteFloat, false));
    const float half = JointRadians(spring.targetPosition) * 0.5f;
    d6->setDrivePosition(
        PxTransform(PxVec3(0.0f, 0.0f, 0.0f), PxQuat(std::sin(half), 0.0f, 0.0f, std::cos(half))));
}
