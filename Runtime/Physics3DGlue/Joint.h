#pragma once
// Joint (class ID 57, abstract): ties the Rigidbody of its game object to a connected body, or to
// the world when there is none, through one kit joint. The base finds the bodies, binds the kit
// joint's actors, places its two local frames (the joint's X axis is the primary axis, Y the
// secondary) and carries the break limits, collision and preprocessing switches; each concrete
// class picks its kit joint kind and applies its own limits, springs, motors and drives.
// A joint whose game object has no Rigidbody has no kit joint. Main thread only.

#include "Runtime/ObjectModel/Component.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class PxJoint;
class PxPhysics;
class PxRigidActor;
class Rigidbody;
class Transform;

class Joint : public Component
{
    ORVEX_OBJECT_CLASS(Joint, Component, 57, true)
public:
    Joint(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Joint() override;

    void PrepareForDestroy() override;
    // Creates the kit joint when the game object is active in the hierarchy, else cleans up.
    void AfterLoad(int mode) override;
    // Drops a connected body that is the joint's own.
    void CheckConsistency() override;
    // Anchor at the top of the renderer's local bounds (else the origin); axis (1, 0, 0).
    void Reset() override;
    void Deactivate(int mode) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool value);
    virtual void SetEnableCollision(bool value);
    // World anchor, primary and secondary axis (unit vectors).
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Builds or re-applies the kit joint, then FinalizeCreate.
    virtual void Create() = 0;
    // Frames again (flags: 1 orientations, 2 positions) when created and active.
    virtual void RefreshAxes(int flags);

    void Cleanup();
    void FinalizeCreate(int ownActorIndex);
    void SetupAxes(int flags);
    // The connected anchor in world space; updates m_ConnectedAnchor first under auto-configuration.
    Vector3f GetGlobalConnectedAnchor();
    void SetEnablePreprocessing(bool value);
    // The kit joint's force and torque of the last step; zero without a kit joint.
    void GetConstraintForce(Vector3f& linear, Vector3f& angular) const;

    void SetConnectedBody(PPtr<Rigidbody> body) { m_ConnectedBody = body; }
    PPtr<Rigidbody> GetConnectedBody() const { return m_ConnectedBody; }
    void SetBreakForce(float force);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakTorque(float torque);
    float GetBreakTorque() const { return m_BreakTorque; }
    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor != 0; }
    bool GetEnableCollision() const { return m_EnableCollision != 0; }
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing != 0; }
    PxJoint* GetKitJoint() const { return m_Joint; }

    // Block C (connected body), block A with or without the axis, block B (break settings).
    template <class TransferFunction> void TransferConnectedBody(TransferFunction& transfer);
    template <class TransferFunction> void TransferAnchors(TransferFunction& transfer, bool withAxis);
    template <class TransferFunction> void TransferBreakSettings(TransferFunction& transfer);

protected:
    // The own body (exact class) and the connected one when it resolves.
    Rigidbody* OwnBody() const;
    Rigidbody* ConnectedBody() const;
    // The own body's kit actor, or null (no body, or no actor): then no kit joint is made.
    PxRigidActor* OwnActor() const;
    // The kit physics object and the own actor when a kit joint can be made; otherwise false, and
    // a kit joint left from before is released.
    bool PrepareKitJoint(PxPhysics*& physics, PxRigidActor*& ownActor);
    bool IsActiveJoint() const;

    uint8_t m_AutoConfigureConnectedAnchor = 1;
    PxJoint* m_Joint = nullptr;
    Vector3f m_Anchor{0.0f, 0.0f, 0.0f};
    Vector3f m_ConnectedAnchor{0.0f, 0.0f, 0.0f};
    Vector3f m_Axis{1.0f, 0.0f, 0.0f};
    uint8_t m_DidSetupAxes = 0;
    float m_BreakForce;
    float m_BreakTorque;
    uint8_t m_EnableCollision = 0;
    uint8_t m_EnablePreprocessing = 1;
    PPtr<Rigidbody> m_ConnectedBody;
};

// Degrees to radians as the joints convert them.
inline float JointRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}
