#pragma once
// NavMeshAgent (class ID 195): a game object walking on the navigation mesh. Holds the agent's
// settings, hands them to the crowd as one agent record while enabled and active (and a mesh
// exists), and writes the crowd's position and heading back into its Transform. The manager keeps
// the registered agents and runs the write-back (SyncTransform) once per frame after the crowd.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

struct CrowdAgentParams;
class Transform;

class NavMeshAgent : public Behaviour
{
    ORVEX_OBJECT_CLASS(NavMeshAgent, Behaviour, 195, false)
    ORVEX_DECLARE_TRANSFER
public:
    // Update flags: the crowd drives the position, the rotation.
    static constexpr uint8_t kUpdatePosition = 1;
    static constexpr uint8_t kUpdateRotation = 2;

    NavMeshAgent(MemLabelIdentifier label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    // Registers the "OnTransformChanged" handler.
    static void InitializeClass();

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Fits radius, height and base offset to the game object's renderer.
    void ResetWithContext() override;
    // Leaves the manager (and the crowd or the mesh) when still in it: a component destroyed
    // on its own is not deactivated first.
    void PrepareForDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Clamps, then pushes the derived parameters when in the crowd.
    void UpdateCrowdParameters();
    // The crowd record's parameters from the settings and the transform's world scale.
    void ComputeCrowdParameters(CrowdAgentParams& out) const;
    void SetBaseOffset(float value);
    void AddToCrowd();
    void RemoveFromCrowd();
    void EnsureInCrowd();

    NavPolyRef GetCurrentOffMeshLinkReference() const;
    void SetCurrentOffMeshLinkReference(NavPolyRef ref);

    // The write-back of one frame (worker threads, each agent by one job): the transform's
    // position and rotation without notification; returns the change mask (1 position, 2 rotation).
    int SyncTransform(float deltaTime, Transform*& outTransform);
    // The "OnTransformChanged" handler.
    void OnTransformChanged(int mask);

    int GetCrowdHandle() const { return m_CrowdHandle; }
    int GetManagerSlot() const { return m_ManagerSlot; }
    int& ManagerSlot() { return m_ManagerSlot; }
    float GetHeading() const { return m_Heading; }
    uint8_t GetUpdateFlags() const { return m_UpdateFlags; }
    void SetUpdateFlags(uint8_t flags) { m_UpdateFlags = flags; }

    float m_Radius;
    float m_Speed;
    float m_Acceleration;
    int avoidancePriority;
    float m_AngularSpeed;
    float m_StoppingDistance;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    float m_Height;
    float m_BaseOffset;
    unsigned int m_WalkableMask;
    int m_ObstacleAvoidanceType;

private:
    Vector3f FootPoint() const { return Vector3f(0.0f, -m_BaseOffset, 0.0f); }
    void UpdateHeading(float deltaTime, const float* velocity);

    int m_CrowdHandle = -1;
    int m_ManagerSlot = -1;
    float m_Heading;
    uint8_t m_UpdateFlags = kUpdatePosition | kUpdateRotation;
};
