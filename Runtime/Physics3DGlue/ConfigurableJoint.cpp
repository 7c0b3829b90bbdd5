/*
 * Stores the settings of a six-axis joint and carries them over to a PhysX D6 joint. Transfer
 * loads and saves the fields and converts data of the older version, CheckConsistency forces the
 * limits into range, and Reset restores the defaults. Create obtains the actor from the Joint
 * base, makes the kit joint if there is none yet, has ApplySettings write the motions, limits,
 * drives and projection, and then finishes through FinalizeCreate. ApplySettings corrects the
 * stored limits again as it goes, so the fields may change while they are being applied.
 */
#include "Runtime/Physics3DGlue/ConfigurableJoint.h"

#include "Platform/PhysicsKit/PxJoint.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/CharacterJoint.h"
#include "Runtime/Physics3DGlue/Internal/ColliderKitMath.h"
#include "Runtime/Physics3DGlue/Internal/D6JointLimits.h"
#include "Runtime/Physics3DGlue/Internal/JointTransfers.h"

#include <algorithm>

ORVEX_IMPLEMENT_OBJECT_CLASS(ConfigurableJoint)

namespace
{
constexpr int kConfigurableJointVersion = 2;

// The mode bits decide which half of the drive works: without kPosition the spring is sent as 0,
// without kVelocity the damper is. The force limit is passed on in either case, and the final
// false makes the kit treat the drive as a force, not an acceleration.
PxD6JointDrive KitDrive(const JointDrive& drive)
{
    return PxD6JointDrive((drive.mode & JointDrive::kPosition) ? drive.positionSpring : 0.0f,
                          (drive.mode & JointDrive::kVelocity) ? drive.positionDamper : 0.0f,
                          drive.maximumForce, false);
}
} // namespace

ConfigurableJoint::ConfigurableJoint(MemLabelIdentifier label, ObjectCreationMode mode) : Joint(label, mode)
{
}

ConfigurableJoint::~ConfigurableJoint() = default;

template <class TransferFunction> void ConfigurableJoint::Transfer(TransferFunction& transfer)
{
    ORVEX_JOINT_TRANSFER_BEGIN(true, true)
    transfer.SetVersion(kConfigurableJointVersion);
    transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis", TransferMetaFlags(0x200000));
    transfer.Transfer(m_XMotion, "m_XMotion");
    transfer.Transfer(m_YMotion, "m_YMotion");
    transfer.Transfer(m_ZMotion, "m_ZMotion");
    transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
    transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
    transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
    // Set once the old layout has been read. The old and new layouts share names such as
    // "m_LinearLimit", so the current-layout block below must be skipped or it would read those
    // entries a second time over the converted values.
    bool converted = false;
    // A compile-time test, so IsOldVersion need not exist on the other transfer types.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsOldVersion(1))
        {
            SoftJointLimitOld linear, lowX, highX, y, z;
            transfer.Transfer(linear, "m_LinearLimit");
            // In version 1 each limit carried its own spring and damper. They move to the separate
            // spring field, while limit and bounciness stay with the limit.
            m_LinearLimitSpring = SoftJointLimitSpring{linear.spring, linear.damper};
            m_LinearLimit = SoftJointLimit{linear.limit, linear.bounciness, 0.0f};
            transfer.Transfer(lowX, "m_LowAngularXLimit");
            transfer.Transfer(highX, "m_HighAngularXLimit");
            // Two old limits share one new spring, so both must be read before the pair can be
            // converted.
            ConvertOldSoftJointLimits(lowX, highX, m_AngularXLimitSpring, m_LowAngularXLimit,
                                      m_HighAngularXLimit);
            transfer.Transfer(y, "m_AngularYLimit");
            transfer.Transfer(z, "m_AngularZLimit");
            ConvertOldSoftJointLimits(y, z, m_AngularYZLimitSpring, m_AngularYLimit, m_AngularZLimit);
            converted = true;
        }
    }
    if (!converted)
    {
        transfer.Transfer(m_LinearLimitSpring, "m_LinearLimitSpring");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_AngularXLimitSpring, "m_AngularXLimitSpring");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYZLimitSpring, "m_AngularYZLimitSpring");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
    }
    transfer.Transfer(m_TargetPosition, "m_TargetPosition", TransferMetaFlags(0x200000));
    transfer.Transfer(m_TargetVelocity, "m_TargetVelocity", TransferMetaFlags(0x200000));
    transfer.Transfer(m_XDrive, "m_XDrive");
    transfer.Transfer(m_YDrive, "m_YDrive");
    transfer.Transfer(m_ZDrive, "m_ZDrive");
    transfer.Transfer(m_TargetRotation, "m_TargetRotation", TransferMetaFlags(0x200000));
    transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity", TransferMetaFlags(0x200000));
    transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
    transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
    transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
    transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
    transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
    transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
    transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
    // The two flags are serialized as bools but kept as numbers. The locals start from the current
    // values, so a save writes what is set, and the fields end up as exactly 0 or 1 afterwards.
    bool worldSpace = m_ConfiguredInWorldSpace != 0;
    bool swap = m_SwapBodies != 0;
    transfer.Transfer(worldSpace, "m_ConfiguredInWorldSpace");
    transfer.Transfer(swap, "m_SwapBodies");
    transfer.Align();
    m_ConfiguredInWorldSpace = worldSpace ? 1 : 0;
    m_SwapBodies = swap ? 1 : 0;
    ORVEX_JOINT_TRANSFER_END
}
ORVEX_IMPLEMENT_TRANSFER(ConfigurableJoint)

void ConfigurableJoint::ApplyAngularXRule()
{
    OrderD6TwistLimits(m_LowAngularXLimit, m_HighAngularXLimit);
}

// Brings the limits into range: a linear limit of -1 becomes 0, and a Y or Z angle of 200 becomes
// 180. ApplySettings applies the same bounds again, so a changed range has to be changed in both
// places.
void ConfigurableJoint::CheckConsistency()
{
    Joint::CheckConsistency();
    m_LinearLimit.limit = std::max(0.0f, m_LinearLimit.limit);
    ApplyAngularXRule();
    m_AngularYLimit.limit = std::clamp(m_AngularYLimit.limit, 0.0f, 180.0f);
    m_AngularZLimit.limit = std::clamp(m_AngularZLimit.limit, 0.0f, 180.0f);
}

void ConfigurableJoint::Reset()
{
    Joint::Reset();
    // The motion numbers are those of PxD6Motion, where 2 is eFREE: a reset joint restricts no
    // axis.
    m_XMotion = m_YMotion = m_ZMotion = 2;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = 2;
    m_LinearLimitSpring = m_AngularXLimitSpring = m_AngularYZLimitSpring = SoftJointLimitSpring{};
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit =
        SoftJointLimit{};
    m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive{};
    // ApplySettings turns projection on only for mode 1, so the two tolerances below have no
    // effect until the mode changes.
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 180.0f;
    m_RotationDriveMode = 0;
    m_ConfiguredInWorldSpace = 0;
    m_SwapBodies = 0;
    m_TargetPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_TargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_TargetAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
}

// Derives perpendicular axes from the main and secondary axis, then expresses them in world space.
// m_ConfiguredInWorldSpace concerns the axes alone: they are then returned untransformed, while
// the anchor is still taken as a local point and goes through the transform.
void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    Vector3f a, n;
    D6OrthoNormalAxes(m_Axis, m_SecondaryAxis, a, n);
    const Transform& transform = GetTransform();
    anchor = transform.TransformPoint(m_Anchor);
    if (m_ConfiguredInWorldSpace)
    {
        axis = a;
        normal = n;
        return;
    }
    axis = transform.TransformDirection(a);
    normal = transform.TransformDirection(n);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    // Stored before the refresh, because CalculateGlobalHingeSpace works from the field.
    m_SecondaryAxis = axis;
    RefreshAxes(1);
}

// Writes every setting to the kit joint. m_Joint must already be a D6 joint and not null, since
// the cast checks neither; Create makes sure of it before calling.
void ConfigurableJoint::ApplySettings()
{
    auto* d6 = static_cast<PxD6Joint*>(m_Joint);
    // The motions go in first, because the limit steps below may replace eLIMITED with eLOCKED on
    // the kit joint. The stored fields keep their value, so a limit raised above 0 later becomes
    // limited again on the next call. Y and Z rotation are the kit's two swing axes, X rotation is
    // its twist axis.
    d6->setMotion(PxD6Axis::eX, PxD6Motion::Enum(m_XMotion));
    d6->setMotion(PxD6Axis::eY, PxD6Motion::Enum(m_YMotion));
    d6->setMotion(PxD6Axis::eZ, PxD6Motion::Enum(m_ZMotion));
    d6->setMotion(PxD6Axis::eSWING1, PxD6Motion::Enum(m_AngularYMotion));
    d6->setMotion(PxD6Axis::eSWING2, PxD6Motion::Enum(m_AngularZMotion));
    d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::Enum(m_AngularXMotion));

    m_LinearLimit.limit = std::max(0.0f, m_LinearLimit.limit);
    if (m_LinearLimit.limit == 0.0f)
    {
        // A limited axis with no room is a locked one.
        const PxD6Axis::Enum axes[] = {PxD6Axis::eX, PxD6Axis::eY, PxD6Axis::eZ};
        // Free axes stay free and locked ones stay locked; only limited axes change.
        for (PxD6Axis::Enum axis : axes)
            if (d6->getMotion(axis) == PxD6Motion::eLIMITED)
                d6->setMotion(axis, PxD6Motion::eLOCKED);
    }
    else
    {
        PxJointLinearLimit linear;
        linear.restitution = m_LinearLimit.bounciness;
        linear.bounceThreshold = 0.0f;
        linear.stiffness = m_LinearLimitSpring.spring;
        linear.damping = m_LinearLimitSpring.damper;
        linear.contactDistance =
            std::max(m_LinearLimit.contactDistance > 0.0f ? m_LinearLimit.contactDistance : 0.01f, 0.2f);
        linear.value = m_LinearLimit.limit;
        d6->setLinearLimit(linear);
    }

    m_AngularYLimit.limit = std::clamp(m_AngularYLimit.limit, 0.0f, 180.0f);
    m_AngularZLimit.limit = std::clamp(m_AngularZLimit.limit, 0.0f, 180.0f);
    // One cone serves both swing axes, with a shared spring and with the bounciness of the Y
    // limit.
    PxJointLimitCone cone;
    cone.yAngle = D6SwingAngle(m_AngularYLimit.limit);
    cone.zAngle = D6SwingAngle(m_AngularZLimit.limit);
    cone.restitution = m_AngularYLimit.bounciness;
    cone.bounceThreshold = 0.5f;
    cone.stiffness = m_AngularYZLimitSpring.spring;
    cone.damping = m_AngularYZLimitSpring.damper;
    // Comes after the angles and the spring are filled in, since the calculation receives the cone
    // itself.
    cone.contactDistance = D6SwingContactDistance(m_AngularYLimit, cone);
    d6->setSwingLimit(cone);
    // Each swing axis is judged alone: with Y at 0 and Z at 30, both limited, SWING1 is locked and
    // SWING2 keeps its range.
    if (m_AngularYLimit.limit == 0.0f && m_AngularYMotion == PxD6Motion::eLIMITED)
        d6->setMotion(PxD6Axis::eSWING1, PxD6Motion::eLOCKED);
    if (m_AngularZLimit.limit == 0.0f && m_AngularZMotion == PxD6Motion::eLIMITED)
        d6->setMotion(PxD6Axis::eSWING2, PxD6Motion::eLOCKED);

    // Must run before the two angles are read, as it may adjust both limits and the width below is
    // upper minus lower.
    ApplyAngularXRule();
    PxJointAngularLimitPair twist;
    // Angles near the half turn are replaced by the fixed ends: a low limit of -90 is converted as
    // it is, while -177 and -180 both become kD6TwistLowest. The upper side mirrors this at 177.
    twist.lower =
        m_LowAngularXLimit.limit > -177.0f ? JointRadians(m_LowAngularXLimit.limit) : kD6TwistLowest;
    twist.upper =
        m_HighAngularXLimit.limit < 177.0f ? JointRadians(m_HighAngularXLimit.limit) : kD6TwistHighest;
    twist.restitution = m_LowAngularXLimit.bounciness;
    twist.bounceThreshold = 0.5f;
    twist.stiffness = m_AngularXLimitSpring.spring;
    twist.damping = m_AngularXLimitSpring.damper;
    const float width = twist.upper - twist.lower;
    const float twistContact = m_LowAngularXLimit.contactDistance > 0.0f
                                   ? std::clamp(JointRadians(m_LowAngularXLimit.contactDistance), 0.0f, width)
                                   : std::min(0.1f, 0.49f * width);
    twist.contactDistance = std::max(twistContact, 0.2f);
    d6->setTwistLimit(twist);
    // Equal low and high limits leave no room to turn, so a limited twist axis is locked.
    if (m_LowAngularXLimit.limit == m_HighAngularXLimit.limit && m_AngularXMotion == PxD6Motion::eLIMITED)
        d6->setMotion(PxD6Axis::eTWIST, PxD6Motion::eLOCKED);

    d6->setDrive(PxD6Drive::eX, KitDrive(m_XDrive));
    d6->setDrive(PxD6Drive::eY, KitDrive(m_YDrive));
    d6->setDrive(PxD6Drive::eZ, KitDrive(m_ZDrive));
    // Rotation is driven either by a single slerp drive or by separate twist and swing drives;
    // only those of the chosen mode are written.
    if (m_RotationDriveMode != 0)
        d6->setDrive(PxD6Drive::eSLERP, KitDrive(m_SlerpDrive));
    else
    {
        d6->setDrive(PxD6Drive::eTWIST, KitDrive(m_AngularXDrive));
        d6->setDrive(PxD6Drive::eSWING, KitDrive(m_AngularYZDrive));
    }
    d6->setDrivePosition(ColliderKitMath::ToPxTransform(m_TargetPosition, m_TargetRotation));
    d6->setDriveVelocity(ColliderKitMath::ToPxVec3(m_TargetVelocity),
                         ColliderKitMath::ToPxVec3(m_TargetAngularVelocity));

    d6->setProjectionLinearTolerance(m_ProjectionDistance);
    d6->setProjectionAngularTolerance(JointRadians(m_ProjectionAngle));
    d6->setConstraintFlag(PxConstraintFlag::ePROJECTION, m_ProjectionMode == 1);
}

// Can be called again on an existing joint: the kit joint is then kept and only its settings and
// final setup are repeated. Nothing happens when PrepareKitJoint fails.
void ConfigurableJoint::Create()
{
    PxPhysics* physics = nullptr;
    PxRigidActor* own = nullptr;
    if (!PrepareKitJoint(physics, own))
        return;
    // The second actor is null here, which PhysX takes as the world frame.
    if (m_Joint == nullptr)
        m_Joint = PxD6JointCreate(*physics, own, PxTransform(), nullptr, PxTransform());
    // The kit returns null when it cannot make the joint, and ApplySettings would dereference it.
    if (m_Joint == nullptr)
        return;
    ApplySettings();
    FinalizeCreate(m_SwapBodies ? 1 : 0);
    if (m_SwapBodies && m_Joint != nullptr)
    {
        // Both frames are read before either is written; otherwise the first write would overwrite
        // the pose the second one needs. The exchange follows FinalizeCreate so that it works on
        // the poses the joint holds by then.
        const PxTransform frame0 = m_Joint->getLocalPose(PxJointActorIndex::eACTOR0);
        const PxTransform frame1 = m_Joint->getLocalPose(PxJointActorIndex::eACTOR1);
        m_Joint->setLocalPose(PxJointActorIndex::eACTOR0, frame1);
        m_Joint->setLocalPose(PxJointActorIndex::eACTOR1, frame0);
    }
}
