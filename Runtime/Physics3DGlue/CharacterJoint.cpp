/*
 * Turns limits stored in degrees into the settings of one kit D6 joint that pins an anchor point
 * and bounds twist and swing. The stored fields lead: a limit or spring setter stores and corrects
 * its value first, then passes it on if m_Joint exists. Create makes or reuses the kit joint,
 * locks the linear axes and runs the same setters over the stored fields, so loaded and edited
 * values take one path. The kit keeps one twist pair and one swing cone, so a setter reads that
 * record, changes its own part and writes it back.
 */
#include "Runtime/Physics3DGlue/CharacterJoint.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/Internal/D6JointLimits.h"
#include "Runtime/Physics3DGlue/Internal/JointTransfers.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(CharacterJoint)

namespace
{
constexpr int kCharacterJointVersion = 2;
// A NaN fails the comparison too and becomes 0, so neither a negative nor a NaN stiffness or
// damping gets through to the kit joint.
float PositiveOrZero(float value)
{
    return value > 0.0f ? value : 0.0f;
}

// Sets one axis of the swing cone from its stored limit (clamped already); no room locks the axis.
void CharacterApplySwingLimit(PxD6Joint& d6, const SoftJointLimit& limit, float PxJointLimitCone::*angle,
                              PxD6Axis::Enum axis)
{
    // Starts from the cone the kit holds now, because both swing axes and the swing spring share
    // it: a fresh cone would lose the other axis's angle and the stiffness and damping.
    PxJointLimitCone cone = d6.getSwingLimit();
    cone.restitution = limit.bounciness;
    cone.*angle = D6SwingAngle(limit.limit);
    // Comes after the angle is set, since the helper is handed the cone with the new angle in it.
    cone.contactDistance = D6SwingContactDistance(limit, cone);
    // An earlier limit of 0 may have left the axis locked, so it is made limited again before the
    // new cone goes in.
    d6.setMotion(axis, PxD6Motion::eLIMITED);
    d6.setSwingLimit(cone);
    if (limit.limit == 0.0f)
        d6.setMotion(axis, PxD6Motion::eLOCKED);
}
} // namespace

void ConvertOldSoftJointLimits(const SoftJointLimitOld& a, const SoftJointLimitOld& b,
                               SoftJointLimitSpring& spring, SoftJointLimit& newA, SoftJointLimit& newB)
{
    // Springs 10 and 5 with dampers 1 and 2 give spring 10 with damper 2: the two maxima may come
    // from different limits. Angle and bounciness stay with their own side.
    spring.spring = std::max(a.spring, b.spring);
    spring.damper = std::max(a.damper, b.damper);
    newA = SoftJointLimit{a.limit, a.bounciness, 0.0f};
    newB = SoftJointLimit{b.limit, b.bounciness, 0.0f};
}

CharacterJoint::CharacterJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode) {}

CharacterJoint::~CharacterJoint() = default;

template <class TransferFunction> void CharacterJoint::Transfer(TransferFunction& transfer)
{
    ORVEX_JOINT_TRANSFER_BEGIN(true, true)
    transfer.SetVersion(kCharacterJointVersion);
    transfer.Transfer(m_SwingAxis, "m_SwingAxis", TransferMetaFlags(0x200000));
    bool converted = false;
    // The old records are needed for reading alone, so this branch is compiled for
    // SafeReadTransfer and no other transfer type.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsOldVersion(1))
        {
            SoftJointLimitOld low, high, swing1, swing2;
            transfer.Transfer(low, "m_LowTwistLimit");
            transfer.Transfer(high, "m_HighTwistLimit");
            transfer.Transfer(swing1, "m_Swing1Limit");
            transfer.Transfer(swing2, "m_Swing2Limit");
            ConvertOldSoftJointLimits(low, high, m_TwistLimitSpring, m_LowTwistLimit, m_HighTwistLimit);
            ConvertOldSoftJointLimits(swing1, swing2, m_SwingLimitSpring, m_Swing1Limit, m_Swing2Limit);
            converted = true;
        }
    }
    // The old limits are stored under the same names as the new ones, so after a conversion they
    // must not be read again as new records.
    if (!converted)
    {
        transfer.Transfer(m_TwistLimitSpring, "m_TwistLimitSpring");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_SwingLimitSpring, "m_SwingLimitSpring");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
    }
    // The stream holds a bool while the field is a byte, so the value passes through a local that
    // works for reading and writing alike.
    bool projection = m_EnableProjection != 0;
    transfer.Transfer(projection, "m_EnableProjection");
    transfer.Align();
    m_EnableProjection = projection ? 1 : 0;
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    ORVEX_JOINT_TRANSFER_END
}
ORVEX_IMPLEMENT_TRANSFER(CharacterJoint)

void CharacterJoint::ApplyTwistRule()
{
    OrderD6TwistLimits(m_LowTwistLimit, m_HighTwistLimit);
}

// Transfer stores limits as they come, so the ranges are restored here: a swing limit of 200
// becomes 180 and one of -5 becomes 0. Nothing is sent to the kit joint by these lines.
void CharacterJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    ApplyTwistRule();
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::Reset()
{
    Joint::Reset();
    m_TwistLimitSpring = SoftJointLimitSpring{};
    m_LowTwistLimit = SoftJointLimit{-20.0f, 0.0f, 0.0f};
    m_HighTwistLimit = SoftJointLimit{70.0f, 0.0f, 0.0f};
    m_SwingLimitSpring = SoftJointLimitSpring{};
    m_Swing1Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_Swing2Limit = SoftJointLimit{40.0f, 0.0f, 0.0f};
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a, n;
    D6OrthoNormalAxes(m_Axis, m_SwingAxis, a, n);
    const Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    m_SwingAxis = axis;
    RefreshAxes(1);
}

void CharacterJoint::Create()
{
    PxPhysics* physics = nullptr;
    PxRigidActor* own = nullptr;
    if (!PrepareKitJoint(physics, own))
        return;
    // A joint left from an earlier Create is reused, so calling Create again applies the stored
    // settings afresh instead of making a second joint.
    if (m_Joint == nullptr)
        m_Joint = PxD6JointCreate(*physics, own, PxTransform(), nullptr, PxTransform());
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    d6->setMotion(PxD6Axis::eX, PxD6Motion::eLOCKED);
    d6->setMotion(PxD6Axis::eY, PxD6Motion::eLOCKED);
    d6->setMotion(PxD6Axis::eZ, PxD6Motion::eLOCKED);
    d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    d6->setMotion(PxD6Axis::eSWING1, PxD6Motion::eLIMITED);
    d6->setMotion(PxD6Axis::eSWING2, PxD6Motion::eLIMITED);
    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    // Stored angles are degrees and the kit works in radians: the default 180 arrives as about
    // 3.1416.
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    d6->setConstraintFlag(PxConstraintFlag::ePROJECTION, m_EnableProjection != 0);
    // The limits go before the springs, because SetTwistLimitSpring works out a contact distance
    // from the lower and upper angles that the limit setters have just written to the pair.
    SetLowTwistLimit(m_LowTwistLimit);
    SetHighTwistLimit(m_HighTwistLimit);
    SetSwing1Limit(m_Swing1Limit);
    SetSwing2Limit(m_Swing2Limit);
    SetTwistLimitSpring(m_TwistLimitSpring);
    SetSwingLimitSpring(m_SwingLimitSpring);
    FinalizeCreate(0);
}

float CharacterJoint::TwistContactDistance(const SoftJointLimit& limit, float lower, float upper) const
{
    const float contact = limit.contactDistance > 0.0f ? JointRadians(limit.contactDistance)
                                                       : std::min(0.1f, 0.49f * (upper - lower));
    return std::max(contact, 0.2f);
}

void CharacterJoint::ApplyTwistSide(bool low)
{
    const SoftJointLimit& limit = low ? m_LowTwistLimit : m_HighTwistLimit;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    // The other side's angle and the shared spring live in the same pair, so it is read back and
    // changed rather than built anew.
    PxJointAngularLimitPair pair = d6->getTwistLimit();
    pair.restitution = limit.bounciness;
    // A low limit of -20 becomes about -0.349 radians. At -177 or below, and likewise at 177 or
    // above for the high side, the fixed end value replaces the conversion.
    if (low)
        pair.lower = limit.limit > -177.0f ? JointRadians(limit.limit) : kD6TwistLowest;
    else
        pair.upper = limit.limit < 177.0f ? JointRadians(limit.limit) : kD6TwistHighest;
    pair.contactDistance = TwistContactDistance(limit, pair.lower, pair.upper);
    d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLIMITED);
    d6->setTwistLimit(pair);
    // Equal ends leave no room to twist, so the axis is locked. The eLIMITED set above undoes such
    // a lock once the ends differ again.
    if (pair.upper == pair.lower)
        d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLOCKED);
}

void CharacterJoint::SetLowTwistLimit(const SoftJointLimit& limit)
{
    // The new value is stored before the ordering rule runs, because the rule works on the two
    // stored limits. Without a kit joint the call ends there, and Create sends the value later.
    m_LowTwistLimit = limit;
    ApplyTwistRule();
    if (m_Joint == nullptr)
        return;
    ApplyTwistSide(true);
}

void CharacterJoint::SetHighTwistLimit(const SoftJointLimit& limit)
{
    m_HighTwistLimit = limit;
    ApplyTwistRule();
    if (m_Joint == nullptr)
        return;
    ApplyTwistSide(false);
}

void CharacterJoint::SetSwing1Limit(const SoftJointLimit& limit)
{
    m_Swing1Limit = limit;
    // The stored copy is clamped, so the getter and the kit joint see the same angle.
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    if (m_Joint == nullptr)
        return;
    CharacterApplySwingLimit(*static_cast<PxD6Joint*>(m_Joint), m_Swing1Limit, &PxJointLimitCone::yAngle,
                             PxD6Axis::eSWING1);
}

void CharacterJoint::SetSwing2Limit(const SoftJointLimit& limit)
{
    m_Swing2Limit = limit;
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
    if (m_Joint == nullptr)
        return;
    CharacterApplySwingLimit(*static_cast<PxD6Joint*>(m_Joint), m_Swing2Limit, &PxJointLimitCone::zAngle,
                             PxD6Axis::eSWING2);
}

void CharacterJoint::SetTwistLimitSpring(const SoftJointLimitSpring& spring)
{
    m_TwistLimitSpring = SoftJointLimitSpring{PositiveOrZero(spring.spring), PositiveOrZero(spring.damper)};
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    // Lower, upper and restitution are kept from the pair the limit setters wrote, and only the
    // spring part and contact distance change.
    PxJointAngularLimitPair pair = d6->getTwistLimit();
    pair.stiffness = m_TwistLimitSpring.spring;
    pair.damping = m_TwistLimitSpring.damper;
    pair.contactDistance = TwistContactDistance(m_LowTwistLimit, pair.lower, pair.upper);
    d6->setTwistLimit(pair);
}

void CharacterJoint::SetSwingLimitSpring(const SoftJointLimitSpring& spring)
{
    m_SwingLimitSpring = SoftJointLimitSpring{PositiveOrZero(spring.spring), PositiveOrZero(spring.damper)};
    if (m_Joint == nullptr)
        return;
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    PxJointLimitCone cone = d6->getSwingLimit();
    cone.stiffness = m_SwingLimitSpring.spring;
    cone.damping = m_SwingLimitSpring.damper;
    d6->setSwingLimit(cone);
}
