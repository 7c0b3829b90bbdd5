#pragma once
// Rigidbody (class ID 54): puts its game object under the simulation. It owns one kit dynamic
// actor and keeps the engine copy of every body property; each setter stores its value and pushes
// it to the actor. Colliders of the game object, and of children without a body of their own,
// attach their shapes to this actor. While the game object is inactive the actor stays out of the
// scene, so velocities and mass settings survive a deactivate/activate cycle. Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/Physics3DGlue/RigidbodyLists.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class PxRigidDynamic;
class PxVehicleNoDrive;
struct PxWheelQueryResult;
struct RootMotionData;

class Rigidbody : public Component
{
    ORVEX_OBJECT_CLASS(Rigidbody, Component, 54, false)
    ORVEX_DECLARE_TRANSFER
public:
    // The engine's force modes (3 and 4 have no meaning and act as Force).
    enum ForceMode : int
    {
        kForce = 0,
        kImpulse = 1,
        kVelocityChange = 2,
        kAcceleration = 5,
    };
    // m_Constraints bits; bit 0 has no meaning.
    enum Constraints : int
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 16,
        kFreezeRotationY = 32,
        kFreezeRotationZ = 64,
        kFreezePosition = 14,
        kFreezeRotation = 112,
    };
    static constexpr float kMinMass = 1e-7f;
    static constexpr float kMaxMass = 1e9f;

    Rigidbody(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Rigidbody() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SetMessageInterest(int supportedMessages) override;
    void Deactivate(int mode) override;

    // Class callback: the "OnTransformChanged" and "OnAnimatorMoveBuiltin" handlers.
    static void InitializeClass();

    // --- Properties (each pushes to the actor when there is one) ---
    void SetMass(float mass);
    // The kit's mass; the stored one without an actor.
    float GetMass() const;
    float GetStoredMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity != 0; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic != 0; }
    bool IsKinematic() const { return m_IsKinematic != 0; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions != 0; }
    void SetInterpolation(int interpolation);
    int GetInterpolation() const { return m_Interpolate; }
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetCenterOfMass() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    // Every component must exceed 2^-23; otherwise an error and the kit keeps its tensor.
    void SetInertiaTensor(const Vector3f& tensor);
    Vector3f GetInertiaTensor() const;
    // Frozen axes are zeroed before the values reach the kit.
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    bool IsSleeping() const;
    void WakeUp();
    // True while centre of mass and inertia follow the shapes.
    bool GetImplicitMassProperties() const { return m_ImplicitMassProperties != 0; }

    // --- Pose ---
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    // Refuses a rotation that is not finite and of unit length.
    void SetRotation(const Quaternionf& rotation);
    void MoveRotation(const Quaternionf& rotation);
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    // The Transform's world pose becomes the actor's (and a kinematic body's target).
    void SetPoseFromTransform();

    // --- Forces (only in the scene and not kinematic) ---
    void AddForce(const Vector3f& force, int mode = kForce);
    void AddRelativeForce(const Vector3f& force, int mode = kForce);
    void AddTorque(const Vector3f& torque, int mode = kForce);
    void AddRelativeTorque(const Vector3f& torque, int mode = kForce);

    // --- Life of the actor ---
    // Makes a fresh actor (carrying an old one's state over), in the scene or not.
    void CreateActor(bool inScene);
    // Releases the actor; with recreateColliders the colliders that lost their shapes attach
    // elsewhere (another body above, or static actors of their own).
    void ReleaseActor(bool recreateColliders);
    void UpdateMassDistribution();
    void ApplyConstraints();
    void UpdateInterpolationRecord();
    void LinkIntoDepthList();

    // --- Message handlers ---
    void TransformChanged(int mask);
    void AnimatorMove(RootMotionData& motion);

    PxRigidDynamic* GetActor() const { return m_Actor; }
    bool IsInScene() const { return m_InScene != 0; }
    // Bit 0: the Transform moved this kinematic body this step.
    uint32_t GetStateFlags() const { return m_StateFlags; }
    RigidbodyInterpolationRecord* GetInterpolationRecord() const { return m_Interpolation; }
    RigidbodyListNode& GetDepthNode() { return m_DepthNode; }

    static constexpr uint32_t kTransformMovedKinematic = 1;

    // The vehicle record, set and used by the body's wheel colliders (index -1: none registered).
    PxVehicleNoDrive* GetVehicle() const { return m_Vehicle; }
    PxWheelQueryResult* GetWheelQueryResults() const { return m_WheelQueryResults; }
    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicle(PxVehicleNoDrive* vehicle, PxWheelQueryResult* results)
    {
        m_Vehicle = vehicle;
        m_WheelQueryResults = results;
    }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }

private:
    // The wheels' sprung masses and offsets after a mass change.
    void UpdateVehicleMass();
    // Re-applies kinematic state, mass, damping, gravity and the collision settings from the fields.
    void ReapplyFields();
    // Bit 0 of the kit's body flags: what the kit really does, not what was asked for.
    bool KitIsKinematic() const;

    RigidbodyListNode m_DepthNode{this};
    PxRigidDynamic* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    uint8_t m_InScene = 0;
    uint8_t m_ImplicitMassProperties = 1;
    uint8_t m_UseGravity = 1;
    uint8_t m_IsKinematic = 0;
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    uint8_t m_DetectCollisions = 1;
    uint8_t m_AppliedDetectCollisions = 1;
    uint8_t m_Interpolate = 0;
    uint32_t m_StateFlags = 0;
    RigidbodyInterpolationRecord* m_Interpolation = nullptr;
    PxVehicleNoDrive* m_Vehicle = nullptr;
    PxWheelQueryResult* m_WheelQueryResults = nullptr;
    int32_t m_VehicleIndex = -1;
};

// Finite and of unit length within 0.01.
bool QuaternionIsNormalized(const Quaternionf& q);
