#pragma once
// WheelCollider (class ID 146): one wheel of the no-drive kit vehicle built over the actor of its
// Rigidbody. It has no kit shape; its suspension, wheel and tire data live in a slot of the
// vehicle, and its two friction curves feed the tire-force function. Main thread only.

#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/JointRecords.h"
#include "Runtime/Physics3DGlue/WheelFrictionCurve.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class PxVehicleNoDrive;

class WheelCollider : public Collider
{
    ORVEX_OBJECT_CLASS(WheelCollider, Collider, 146, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr uint32_t kMaxWheels = 20;

    WheelCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WheelCollider() override;

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetWithContext() override;
    void Deactivate(int mode) override;

    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }
    Rigidbody* GetActorData() const override { return m_AttachedRigidbody; }
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    // Creates the wheel when absent (active and enabled); never a shape.
    PxShape* CreateShapeIfNeeded() override;
    void TransformChanged(int changeMask) override;

    // The slot in the body's vehicle; creates the wheel first when active and enabled.
    int GetWheelIndex();
    int GetStoredWheelIndex() const { return m_WheelIndex; }
    // Create(null) when active and enabled; `ignore` is the Rigidbody that is going away.
    void RecreateIfActive(Rigidbody* ignore);
    void LayerChanged();
    // Every enabled slot's offsets and all sprung masses, from the body's mass.
    static void UpdateVehicleMass(Rigidbody& body, PxVehicleNoDrive& vehicle, float mass);

    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetSuspensionSpring(const JointSpring& spring);
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionDistance(float distance);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetForceAppPointDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetWheelDampingRate(float rate);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetForwardFriction() const { return m_Friction[0]; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Friction[1]; }

    // Scaled sizes: max(1e-5, |value x lossy scale y|).
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    float GetScaledForceAppPointDistance() const;
    // The wheel centre offset and the force application point in the body's centre-of-mass frame.
    void ComputeWheelGeometry(Rigidbody& body, Vector3f& centre, Vector3f& forcePoint) const;

    static void InitializeClass();
    static void CleanupClass() {}

private:
    // The kit vehicle when the wheel exists on one with an actor.
    PxVehicleNoDrive* LiveVehicle() const;
    void WriteGeometry(PxVehicleNoDrive& vehicle) const;
    void SetupWheel(Rigidbody& body, PxVehicleNoDrive& vehicle, uint32_t slot);
    void RebuildVehicle(Rigidbody& body);
    void Wake() const;

    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    float m_Radius = 0.5f;
    JointSpring m_SuspensionSpring{35000.0f, 4500.0f, 0.5f};
    float m_SuspensionDistance = 0.3f;
    float m_ForceAppPointDistance = 0.0f;
    float m_Mass = 20.0f;
    float m_WheelDampingRate = 0.25f;
    // Forward then sideways, back to back: the tire-shader data.
    WheelFrictionCurve m_Friction[2] = {WheelFrictionCurve::ForwardDefault(), WheelFrictionCurve::SidewaysDefault()};
    Rigidbody* m_AttachedRigidbody = nullptr;
    int32_t m_WheelIndex = -1;
};
