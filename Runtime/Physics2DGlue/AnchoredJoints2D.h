#pragma once
// The concrete 2D joints (classes 231 to 235): each only chooses the library definition and its
// values; creation, rebuilds and anchors are Joint2D's. The hinge and the slider keep the
// reference angle of a destroyed joint for the next one unless told to forget it, so their
// limits stay where they were across rebuilds.

#include "Runtime/Physics2DGlue/Joint2D.h"

class SpringJoint2D : public AnchoredJoint2D
{
    ORVEX_OBJECT_CLASS(SpringJoint2D, AnchoredJoint2D, 231, false)
    ORVEX_DECLARE_TRANSFER
public:
    SpringJoint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SpringJoint2D() override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;
    void UpdateSpring() override;

    float m_Distance = 1.0f;
    float m_DampingRatio = 0.0f;
    float m_Frequency = 1.0f;
};

class DistanceJoint2D : public AnchoredJoint2D
{
    ORVEX_OBJECT_CLASS(DistanceJoint2D, AnchoredJoint2D, 232, false)
    ORVEX_DECLARE_TRANSFER
public:
    DistanceJoint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~DistanceJoint2D() override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;

    float m_Distance = 1.0f;
    bool m_MaxDistanceOnly = false;
};

class HingeJoint2D : public AnchoredJoint2D
{
    ORVEX_OBJECT_CLASS(HingeJoint2D, AnchoredJoint2D, 233, false)
    ORVEX_DECLARE_TRANSFER
public:
    HingeJoint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~HingeJoint2D() override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;
    void DestroyJoint(bool forget) override;

    bool HoldsReferenceAngle() const { return m_ReferenceAngleHeld; }

    JointMotor2D m_Motor;
    JointAngleLimits2D m_AngleLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;

private:
    bool m_ReferenceAngleHeld = false;
    float m_HeldReferenceAngle = 0.0f;
};

class SliderJoint2D : public AnchoredJoint2D
{
    ORVEX_OBJECT_CLASS(SliderJoint2D, AnchoredJoint2D, 234, false)
    ORVEX_DECLARE_TRANSFER
public:
    SliderJoint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SliderJoint2D() override;
    void CheckConsistency() override;
    void Reset() override;
    void CreateJoint() override;
    void DestroyJoint(bool forget) override;

    float m_Angle = 0.0f;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;

private:
    bool m_ReferenceAngleHeld = false;
    float m_HeldReferenceAngle = 0.0f;
};

class WheelJoint2D : public AnchoredJoint2D
{
    ORVEX_OBJECT_CLASS(WheelJoint2D, AnchoredJoint2D, 235, false)
    ORVEX_DECLARE_TRANSFER
public:
    WheelJoint2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WheelJoint2D() override;
    void CheckConsistency() override;
    void Reset() override;
    // Only to a connected rigidbody: there is no wheel on the ground body.
    void CreateJoint() override;
    void UpdateSpring() override;

    JointSuspension2D m_Suspension;
    JointMotor2D m_Motor;
    bool m_UseMotor = false;
};

// Registrations of classes 229 to 235, provided with the module's.
void RegisterJoint2DClasses();
