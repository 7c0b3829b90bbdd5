#pragma once
// NavMeshObstacle (class ID 208): something agents must avoid. Holds its shape (a box or a
// capsule about a local centre), tells whether it moved past its threshold or has stood still long
// enough to count as stationary, and gives its world shape to the manager's obstacle pass (a crowd
// obstacle) and to carving. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

// An obstacle's carving shape: kind (the obstacle's m_Shape), world centre, scaled half-extents,
// world axes and world bounds.
struct CarveShape
{
    int shape;
    Vector3f center;
    Vector3f extents;
    Vector3f axes[3];
    Vector3f boundsMin;
    Vector3f boundsMax;
};

class NavMeshObstacle : public Behaviour
{
    ORVEX_OBJECT_CLASS(NavMeshObstacle, Behaviour, 208, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kShapeCapsule = 0;
    static constexpr int kShapeBox = 1;
    // Change flags.
    static constexpr uint32_t kChangedPosition = 1;
    static constexpr uint32_t kChangedRotation = 2;
    static constexpr uint32_t kChangedScale = 4;
    static constexpr uint32_t kChangedShape = 8;

    NavMeshObstacle(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshObstacle() override;

    // Registers the "OnTransformChanged" and "OnDidVelocityChange" handlers.
    static void InitializeClass();

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Fits the shape to the game object's renderer.
    void ResetWithContext() override;
    // Velocity messages from physics.
    int GetMessageInterest() override;
    // Leaves the manager (and the crowd or the mesh) when still in it: a component destroyed
    // on its own is not deactivated first.
    void PrepareForDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void OnTransformChanged(int mask);
    void OnVelocityChanged(const Vector3f& velocity) { m_Velocity = velocity; }

    // Movement and stationary detection of one frame.
    void UpdateMovement(float deltaTime);
    bool HasMoved(float threshold) const;

    Vector3f GetScaledExtents() const;
    void GetWorldShape(Vector3f& center, Vector3f& axisX, Vector3f& axisY, Vector3f& axisZ) const;
    void GetCarveShape(CarveShape& out) const;

    bool IsMoving() const { return m_Moving != 0; }
    int GetVersion() const { return m_Version; }
    uint32_t GetChangeFlags() const { return m_ChangeFlags; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    float GetStationaryTimer() const { return m_StationaryTimer; }
    int GetManagerSlot() const { return m_ManagerSlot; }
    int& ManagerSlot() { return m_ManagerSlot; }

    int m_Shape;
    Vector3f m_Extents;
    float m_MoveThreshold;
    bool m_Carve;
    bool m_CarveOnlyStationary;
    Vector3f m_Center;
    float m_TimeToStationary;

private:
    void RefreshCache();

    int m_ManagerSlot = -1;
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_CachedPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_CachedRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_CachedScale = Vector3f(1.0f, 1.0f, 1.0f);
    float m_CachedExtentsSquared = 0.0f;
    uint32_t m_ChangeFlags = kChangedShape;
    int m_Moving = 0;
    float m_StationaryTimer = 0.0f;
    int m_Version = 0;
};
