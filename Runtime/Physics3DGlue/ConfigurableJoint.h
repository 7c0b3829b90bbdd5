#pragma once
// ConfigurableJoint (class ID 153): the kit's D6 joint almost directly: per-axis motions (0
// locked, 1 limited, 2 free), soft limits with springs, position and velocity drives towards a
// target pose and velocity, projection, frames configured in world space, and swapped bodies.

#include "Runtime/Physics3DGlue/Joint.h"
#include "Runtime/Physics3DGlue/JointRecords.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

class ConfigurableJoint : public Joint
{
    ORVEX_OBJECT_CLASS(ConfigurableJoint, Joint, 153, false)
    ORVEX_DECLARE_TRANSFER
public:
    ConfigurableJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ConfigurableJoint() override;
    void CheckConsistency() override;
    void Reset() override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    // Applies every setting, on an existing kit joint too.
    void Create() override;
    virtual void SetSecondaryAxis(const Vector3f& axis);

    int m_XMotion = 0, m_YMotion = 0, m_ZMotion = 0;
    int m_AngularXMotion = 0, m_AngularYMotion = 0, m_AngularZMotion = 0;
    SoftJointLimitSpring m_LinearLimitSpring;
    SoftJointLimit m_LinearLimit;
    SoftJointLimitSpring m_AngularXLimitSpring;
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimitSpring m_AngularYZLimitSpring;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    JointDrive m_XDrive, m_YDrive, m_ZDrive;
    JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
    int m_ProjectionMode = 0;
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;
    int m_RotationDriveMode = 0;
    uint8_t m_ConfiguredInWorldSpace = 0;
    uint8_t m_SwapBodies = 0;
    Vector3f m_TargetPosition{0.0f, 0.0f, 0.0f};
    Quaternionf m_TargetRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_TargetVelocity{0.0f, 0.0f, 0.0f};
    Vector3f m_TargetAngularVelocity{0.0f, 0.0f, 0.0f};
    Vector3f m_SecondaryAxis{0.0f, 0.0f, 0.0f};

private:
    void ApplyAngularXRule();
    void ApplySettings();
};
