#pragma once
// Physics2DSettings (class ID 19, global manager 16): the project's 2D physics configuration:
// gravity, solver iterations, the library's solver and sleep tunables, the default material, the
// query and callback switches and the 32 x 32 layer collision matrix. Loading or resetting it
// pushes gravity into the world and the tunables into the process-wide record. Main thread only.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class PhysicsMaterial2D;

// What ApplyTunables wrote last, in the library's units (radians, per step). The library reads
// the polygon radius and the velocity threshold at run time; the rest are compiled into it.
struct Physics2DTunables
{
    float polygonRadius = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 10000.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};
const Physics2DTunables& GetPhysics2DTunables();

class Physics2DSettings final : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(Physics2DSettings, GlobalGameManager, 19, false)
    ORVEX_DECLARE_TRANSFER
public:
    static constexpr int kLayerCount = 32;

    Physics2DSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Physics2DSettings() override;

    // Gravity and tunables, whatever the mode (the base's AfterLoad is not called).
    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    // Scalars to their defaults and the tunables applied; the matrix padded or cut to 32 rows,
    // existing rows kept. Gravity is not applied and the default material is left alone.
    void Reset() override;

    // Class callbacks: the field rename, the scene-unload hook and the world; the world goes.
    static void InitializeClass();
    static void CleanupClass();

    // True when the two layers do not collide (bit layer2 of row layer1 clear). Layers outside
    // 0..31 log an error and answer false.
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    // The world's gravity becomes m_Gravity; a non-zero gravity wakes the sleeping dynamic bodies
    // whose gravity scale is not 0.
    void ApplyGravity();
    void ApplyTunables();

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity) { m_Gravity = gravity; }
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetVelocityIterations(int count) { m_VelocityIterations = count; }
    void SetPositionIterations(int count) { m_PositionIterations = count; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    void SetRaycastsStartInColliders(bool start) { m_RaycastsStartInColliders = start; }
    void SetChangeStopsCallbacks(bool stops) { m_ChangeStopsCallbacks = stops; }
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }
    dynamic_array<UInt32>& GetLayerCollisionMatrix() { return m_LayerCollisionMatrix; }
    const dynamic_array<UInt32>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    // The tunables as stored (degrees where the settings use degrees).
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;

private:
    void ResetScalars();
    // A stored matrix may hold any number of rows: padded with all-colliding rows, cut at 32.
    void NormalizeLayerMatrix();

    dynamic_array<UInt32> m_LayerCollisionMatrix;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity{0.0f, 0.0f};
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    bool m_RaycastsHitTriggers = true;
    bool m_RaycastsStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
};

// The settings at manager index 16, or null (none loaded, or a placeholder there).
Physics2DSettings* GetPhysics2DSettingsPtr();

// The module's start-up and shut-down callbacks and its registration with the static-module
// table (a full callback list logs an error and leaves the module out).
void CreatePhysics2DModule();
void DestroyPhysics2DModule();
void RegisterPhysics2DModule();
// The collider classes' lines of the class table (53, 58, 60, 61, 68).
void RegisterCollider2DClasses();
