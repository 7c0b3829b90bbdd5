#pragma once
// PhysicsMaterial2D (class ID 62): the friction and bounciness colliders give their fixtures.
// A change reaches a collider only when it rebuilds its fixtures.

#include "Runtime/ObjectModel/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    ORVEX_OBJECT_CLASS(PhysicsMaterial2D, NamedObject, 62, false)
    ORVEX_DECLARE_TRANSFER
public:
    PhysicsMaterial2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicsMaterial2D() override;

    // Both values into [0, 100000].
    void CheckConsistency() override;
    // Friction 0.4, bounciness 0.
    void Reset() override;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    void SetFriction(float friction) { m_Friction = friction; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }

private:
    float m_Friction = 0.4f;
    float m_Bounciness = 0.0f;
};
