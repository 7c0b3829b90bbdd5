#pragma once
// PhysicsUpdateBehaviour2D (class ID 246, abstract): a 2D behaviour listed with the fixed-step
// behaviour manager (key -1) while enabled on an active object, so its FixedUpdate runs in every
// fixed step before the 2D world's step. ConstantForce2D (247) pushes the Rigidbody2D of its
// object each fixed step with a world force, a body-relative force and a torque (degrees).

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/ObjectModel/BehaviourManager.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

class PhysicsUpdateBehaviour2D : public Behaviour
{
    ORVEX_OBJECT_CLASS(PhysicsUpdateBehaviour2D, Behaviour, 246, true)
public:
    static constexpr int kSortKey = -1;
    PhysicsUpdateBehaviour2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PhysicsUpdateBehaviour2D() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    BehaviourListNode m_FixedNode;
};

class ConstantForce2D : public PhysicsUpdateBehaviour2D
{
    ORVEX_OBJECT_CLASS(ConstantForce2D, PhysicsUpdateBehaviour2D, 247, false)
    ORVEX_DECLARE_TRANSFER
public:
    ConstantForce2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ConstantForce2D() override;
    void CheckConsistency() override;
    void Reset() override;
    // Without a Rigidbody2D nothing happens (and nothing is said).
    void FixedUpdate() override;

    Vector2f m_Force{0.0f, 0.0f};
    Vector2f m_RelativeForce{0.0f, 0.0f};
    float m_Torque = 0.0f;
};
