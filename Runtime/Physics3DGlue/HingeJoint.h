#pragma once
// HingeJoint (class ID 59): turns about the joint axis with optional limits, motor and spring.
// A kit revolute joint while the spring is off, a kit D6 joint (twist only) while it is on, and
// no kit joint at all while motor and spring are both on. The kit's limit pair is the stored one
// negated and exchanged.

#include "Runtime/Physics3DGlue/Joint.h"
#include "Runtime/Physics3DGlue/JointRecords.h"

class HingeJoint : public Joint
{
    ORVEX_OBJECT_CLASS(HingeJoint, Joint, 59, false)
    ORVEX_DECLARE_TRANSFER
public:
    HingeJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~HingeJoint() override;
    // The spring's target within [-180, 180].
    void CheckConsistency() override;
    void Create() override;

    void SetUseLimits(bool use);
    void SetLimits(const JointLimits& limits);
    void SetUseMotor(bool use);
    void SetMotor(const JointMotor& motor);
    void SetUseSpring(bool use);
    void SetSpring(const JointSpring& spring);
    bool GetUseLimits() const { return m_UseLimits != 0; }
    bool GetUseMotor() const { return m_UseMotor != 0; }
    bool GetUseSpring() const { return m_UseSpring != 0; }
    const JointLimits& GetLimits() const { return m_Limits; }
    const JointMotor& GetMotor() const { return m_Motor; }
    const JointSpring& GetSpring() const { return m_Spring; }

private:
    bool BothMotorAndSpring() const { return m_UseMotor != 0 && m_UseSpring != 0; }
    // The kit joint is of the kind the spring flag asks for.
    bool KitKindMatches() const;

    JointLimits m_Limits;
    JointSpring m_Spring;
    JointMotor m_Motor;
    uint8_t m_UseLimits = 0;
    uint8_t m_UseMotor = 0;
    uint8_t m_UseSpring = 0;
};
