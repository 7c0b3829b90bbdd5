#pragma once
// CharacterJoint (class ID 144): a ball-and-socket joint for ragdoll limbs on a kit D6 joint with
// its linear axes locked: twist about the axis between a low and a high limit, swing about the
// swing axis and the third axis within symmetric limits, each group with a soft-limit spring.

#include "Runtime/Physics3DGlue/Joint.h"
#include "Runtime/Physics3DGlue/JointRecords.h"

class CharacterJoint : public Joint
{
    ORVEX_OBJECT_CLASS(CharacterJoint, Joint, 144, false)
    ORVEX_DECLARE_TRANSFER
public:
    CharacterJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CharacterJoint() override;
    // Twist limits within [-180, 180], low below high; swing limits within [0, 180].
    void CheckConsistency() override;
    // Twist -20 to 70, swing 40 and 40, projection distance 0.1 and angle 180.
    void Reset() override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    virtual void SetSwingAxis(const Vector3f& axis);

    void SetLowTwistLimit(const SoftJointLimit& limit);
    void SetHighTwistLimit(const SoftJointLimit& limit);
    void SetSwing1Limit(const SoftJointLimit& limit);
    void SetSwing2Limit(const SoftJointLimit& limit);
    void SetTwistLimitSpring(const SoftJointLimitSpring& spring);
    void SetSwingLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimit& GetLowTwistLimit() const { return m_LowTwistLimit; }
    const SoftJointLimit& GetHighTwistLimit() const { return m_HighTwistLimit; }
    const SoftJointLimit& GetSwing1Limit() const { return m_Swing1Limit; }
    const SoftJointLimit& GetSwing2Limit() const { return m_Swing2Limit; }
    const SoftJointLimitSpring& GetTwistLimitSpring() const { return m_TwistLimitSpring; }
    const SoftJointLimitSpring& GetSwingLimitSpring() const { return m_SwingLimitSpring; }
    const Vector3f& GetSwingAxis() const { return m_SwingAxis; }
    void SetEnableProjection(bool value) { m_EnableProjection = value ? 1 : 0; }
    bool GetEnableProjection() const { return m_EnableProjection != 0; }
    float GetProjectionDistance() const { return m_ProjectionDistance; }
    float GetProjectionAngle() const { return m_ProjectionAngle; }

private:
    void ApplyTwistRule();
    // Sends one side of the twist pair (the low one or the high one) to the kit joint.
    void ApplyTwistSide(bool low);
    // The twist pair's contact distance from a limit's own contact distance.
    float TwistContactDistance(const SoftJointLimit& limit, float lower, float upper) const;

    Vector3f m_SwingAxis{0.0f, 1.0f, 0.0f};
    SoftJointLimitSpring m_TwistLimitSpring;
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimitSpring m_SwingLimitSpring;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;
    uint8_t m_EnableProjection = 0;
    float m_ProjectionDistance = 0.0f;
    float m_ProjectionAngle = 0.0f;
};

// Old data's two limits of one group become a shared spring (the larger spring, the larger
// damper) and two limits without contact distance.
void ConvertOldSoftJointLimits(const SoftJointLimitOld& a, const SoftJointLimitOld& b,
                               SoftJointLimitSpring& spring, SoftJointLimit& newA, SoftJointLimit& newB);
