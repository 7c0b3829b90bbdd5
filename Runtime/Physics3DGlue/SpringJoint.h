#pragma once
// SpringJoint (class ID 145): keeps the two anchors between a minimum and a maximum distance
// with a spring (a kit distance joint).

#include "Runtime/Physics3DGlue/Joint.h"

class SpringJoint : public Joint
{
    ORVEX_OBJECT_CLASS(SpringJoint, Joint, 145, false)
    ORVEX_DECLARE_TRANSFER
public:
    SpringJoint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SpringJoint() override;
    // Distances 0, spring 10, damper 0.2.
    void Reset() override;
    // Re-applies distances, spring and flags to an existing kit joint too.
    void Create() override;

    void SetMinDistance(float distance) { m_MinDistance = distance; }
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetSpring(float spring) { m_Spring = spring; }
    float GetSpring() const { return m_Spring; }
    void SetDamper(float damper) { m_Damper = damper; }
    float GetDamper() const { return m_Damper; }

private:
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.0f;
    float m_Spring = 0.0f;
    float m_Damper = 0.0f;
};
