#pragma once
// WindZone (class ID 182): wind in the scene, blowing along its game object's forward axis
// (directional) or towards things within its radius (spherical). While enabled on an active game
// object it is in the global wind-zone list, in the order zones joined; consumers walk the list
// and evaluate the zones themselves. Main thread only.

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <cstdint>

class WindZone;

// A node of the circular wind-zone list; null links mean "not listed".
struct WindZoneNode
{
    WindZoneNode* next = nullptr;
    WindZoneNode* previous = nullptr;
    WindZone* owner = nullptr;

    bool IsListed() const { return next != nullptr; }
    // At the tail, right before the head; a listed node is unlinked first.
    void InsertBeforeHead(WindZoneNode& head);
    // Joins the neighbours and clears the links; an unlisted node is left alone.
    void Unlink();
};

enum WindZoneMode : int32_t
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

class WindZone : public Behaviour
{
    ORVEX_OBJECT_CLASS(WindZone, Behaviour, 182, false)
    ORVEX_DECLARE_TRANSFER
public:
    WindZone(MemLabelIdentifier label, ObjectCreationMode mode);
    ~WindZone() override;

    void AddToManager() override;
    void RemoveFromManager() override;
    // Leaves the list however it is destroyed: the destructor may run on another thread.
    void PrepareForDestroy() override;

    const WindZoneNode& GetListNode() const { return m_ListNode; }

    // Whether the zone reaches the box; if so `out` = (unit direction, m_WindMain), no pulse.
    bool ComputeWindDirection(const AABB& box, Vector4f& out) const;
    // The force (xyz) and turbulence (w) at the box for a time in seconds, pulse and fall-off in.
    Vector4f ComputeWind(const AABB& box, float time) const;

    int32_t m_Mode = kWindZoneDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;

private:
    WindZoneNode m_ListNode;
};

// The sentinel head of the enabled zones; its links point to itself when the list is empty.
WindZoneNode& GetWindZoneList();

// The summed ComputeWind of the list's zones at the box, at the time since the level was loaded.
Vector4f ComputeWindForce(const WindZoneNode& list, const AABB& box);
// The summed direction x m_WindMain of the zones of `mode` that reach the box: no pulse, no fall-off.
Vector3f SumWindZoneVectors(const AABB& box, int32_t mode);
