#pragma once
// OffMeshLink (class ID 191): a run-time off-mesh connection between the world positions of two
// transforms, registered with the navigation mesh through the manager while the component is
// enabled and active, and registered again when asked (refresh pending) or, with
// m_AutoUpdatePositions, when an end moved beyond the connection's radius. Main thread only.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

class Transform;

class OffMeshLink : public Behaviour
{
    ORVEX_OBJECT_CLASS(OffMeshLink, Behaviour, 191, false)
    ORVEX_DECLARE_TRANSFER
public:
    OffMeshLink(MemLabelIdentifier label, ObjectCreationMode mode);
    ~OffMeshLink() override;

    void AfterLoad(int mode) override;
    void Reset() override {}
    void ResetWithContext() override {}
    // Leaves the manager (and the crowd or the mesh) when still in it: a component destroyed
    // on its own is not deactivated first.
    void PrepareForDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Removes the connection from the mesh (when there is one).
    void UnregisterConnection();
    // Registers the connection anew while enabled and active; clears refresh pending.
    void Refresh();
    void RegisterConnection();
    // The per-frame call while playing: Refresh when pending or when the ends moved.
    void AutoUpdate();
    bool HaveEndPointsMoved() const;
    // The mesh went away: the connection is gone and must be registered again with the next mesh.
    void OnMeshCleared();

    NavPolyRef GetConnectionReference() const { return m_ConnectionRef; }
    bool IsRefreshPending() const { return m_RefreshPending; }
    void SetRefreshPending() { m_RefreshPending = true; }
    const Vector3f& GetCachedStart() const { return m_CachedStart; }
    const Vector3f& GetCachedEnd() const { return m_CachedEnd; }
    float GetMovementTolerance() const { return m_MovementTolerance; }
    int GetManagerSlot() const { return m_ManagerSlot; }
    int& ManagerSlot() { return m_ManagerSlot; }

    unsigned int m_AreaIndex = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    float m_CostOverride = -1.0f;
    bool m_BiDirectional = true;
    bool m_Activated = true;
    bool m_AutoUpdatePositions = false;

private:
    NavPolyRef m_ConnectionRef = 0;
    Vector3f m_CachedEnd;
    Vector3f m_CachedStart;
    float m_MovementTolerance = 0.5f;
    int m_ManagerSlot = -1;
    bool m_RefreshPending = false;
};
