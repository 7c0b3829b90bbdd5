#pragma once
// ConstantForce (class ID 75): pushes its game object's Rigidbody with a constant force and
// torque, each in world and in the body's local space, once per fixed step (the fixed
// behaviour manager's pass, key -1). It holds no kit object of its own.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

class ConstantForce : public Behaviour
{
    ORVEX_OBJECT_CLASS(ConstantForce, Behaviour, 75, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kSortKey = -1;
    ConstantForce(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ConstantForce() override;

    void Reset() override;
    // Without a Rigidbody: an error, every step.
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    Vector3f m_Force{0.0f, 0.0f, 0.0f};
    Vector3f m_RelativeForce{0.0f, 0.0f, 0.0f};
    Vector3f m_Torque{0.0f, 0.0f, 0.0f};
    Vector3f m_RelativeTorque{0.0f, 0.0f, 0.0f};

private:
    BehaviourListNode m_FixedNode;
};
