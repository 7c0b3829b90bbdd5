/*
 * Declares four physics effectors that differ mainly in when they act. The area and point kinds do
 * nothing when a contact starts and leave their work to UpdateEffector; the platform kind does the
 * reverse and settles a contact in OnContactBegin; the surface kind implements both calls.
 * KeepsContactList has to agree with that split, because a kind that works on its contacts during
 * updates needs them remembered after they began.
 */
#pragma once
// The four effector kinds (classes 249 to 252).

#include "Runtime/Physics2DGlue/Effector2D.h"

class AreaEffector2D : public Effector2D
{
    ORVEX_OBJECT_CLASS(AreaEffector2D, Effector2D, 249, false)
    ORVEX_DECLARE_TRANSFER
public:
    AreaEffector2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AreaEffector2D() override;
    void CheckConsistency() override;
    void Reset() override;
    void OnContactBegin(const EffectorContact&) override {}
    void UpdateEffector(float dt) override;
    bool KeepsContactList() const override { return true; }
    static void InitializeClass();
    static void CleanupClass() {}

    // Held by value, so each effector draws from its own sequence and one effector's draws do not
    // shift another's.
    XorshiftRandom m_Random;
    float m_ForceAngle = 0.0f;
    float m_ForceMagnitude = 10.0f;
    float m_ForceVariation = 0.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    // A plain byte, so the declaration itself does not limit which values can be stored.
    uint8_t m_ForceTarget = 0;
    bool m_UseGlobalAngle = false;
};

class PointEffector2D : public Effector2D
{
    ORVEX_OBJECT_CLASS(PointEffector2D, Effector2D, 250, false)
    ORVEX_DECLARE_TRANSFER
public:
    PointEffector2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PointEffector2D() override;
    void CheckConsistency() override;
    void Reset() override;
    void OnContactBegin(const EffectorContact&) override {}
    void UpdateEffector(float dt) override;
    bool KeepsContactList() const override { return true; }

    XorshiftRandom m_Random;
    // The starting sign is the opposite of the area effector's default of 10.
    float m_ForceMagnitude = -10.0f;
    float m_ForceVariation = 0.0f;
    float m_DistanceScale = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.0f;
    uint8_t m_ForceSource = 0;
    uint8_t m_ForceTarget = 0;
    uint8_t m_ForceMode = 0;
};

class PlatformEffector2D : public Effector2D
{
    ORVEX_OBJECT_CLASS(PlatformEffector2D, Effector2D, 251, false)
    ORVEX_DECLARE_TRANSFER
public:
    PlatformEffector2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PlatformEffector2D() override;
    void CheckConsistency() override;
    void Reset() override;
    // Decides once per contact: passing through from below, side friction and bounce.
    void OnContactBegin(const EffectorContact& contact) override;
    // Empty because nothing is redone per update. Code added here that walks the contacts would
    // also need KeepsContactList to return true.
    void UpdateEffector(float) override {}
    bool KeepsContactList() const override { return false; }
    static void InitializeClass();
    static void CleanupClass() {}

    bool m_UseOneWay = true;
    bool m_UseSideFriction = false;
    bool m_UseSideBounce = false;
    float m_SideAngleVariance = 0.0f;
};

class SurfaceEffector2D : public Effector2D
{
    ORVEX_OBJECT_CLASS(SurfaceEffector2D, Effector2D, 252, false)
    ORVEX_DECLARE_TRANSFER
public:
    SurfaceEffector2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SurfaceEffector2D() override;
    void CheckConsistency() override;
    void Reset() override;
    void OnContactBegin(const EffectorContact& contact) override;
    // Skips contacts whose manifold holds no point (trigger colliders): no normal to follow.
    void UpdateEffector(float dt) override;
    // True because UpdateEffector comes back to contacts that OnContactBegin saw earlier.
    bool KeepsContactList() const override { return true; }

    XorshiftRandom m_Random;
    float m_Speed = 1.0f;
    float m_SpeedVariation = 0.0f;
    float m_ForceScale = 0.1f;
    bool m_UseContactForce = false;
    bool m_UseFriction = true;
    bool m_UseBounce = true;
};

// Registrations of classes 248 to 252, provided with the module's.
void RegisterEffector2DClasses();
