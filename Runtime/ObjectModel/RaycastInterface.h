#pragma once
// The physics module's ray queries for code that must not link against physics (camera mouse
// events, particle collisions, lens-flare occlusion). Physics installs its implementation with
// SetPhysicsRaycastInterface (ModuleInterfaces.h) when it starts and clears it when it stops;
// every caller skips its query while the slot is null. Main thread only, except CastSegments:
// several threads (the particle collision jobs) may cast at once while no physics step runs and
// no script moves colliders, which the player loop's order guarantees.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

class Collider;
class GameObject;
struct Ray;

// One hit, fields in the order the script value type mirrors (64-bit: the collider is a
// pointer-sized slot, so the record is 48 bytes rather than 44).
struct RaycastHit
{
    Vector3f m_Point;
    Vector3f m_Normal;
    // The source mesh's triangle for a triangle-mesh shape; -1 for every other shape.
    int32_t m_FaceID;
    float m_Distance;
    Vector2f m_UV;
    Collider* m_Collider;
};

// One segment of a batch cast: a word the query does not read, then the two end points.
struct SegmentCast
{
    uint32_t m_Unused;
    Vector3f m_Start;
    Vector3f m_End;
};

struct SegmentCastHit
{
    int32_t m_SegmentIndex;
    Vector3f m_Point;
    Vector3f m_Normal;
    int32_t m_ColliderInstanceID;
    // The collider's attached rigid body, else the collider itself.
    int32_t m_BodyInstanceID;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // The nearest hit of each segment, written from index 0 of out (room for one per segment);
    // the number written. staticOnly limits the search to colliders without a rigid body.
    virtual uint32_t CastSegments(const dynamic_array<SegmentCast>& segments, SegmentCastHit* out, uint32_t layerMask,
                                  bool staticOnly) = 0;
    // The closest accepted hit along the ray (unit direction) within the distance; hit is
    // written only when it returns true.
    virtual bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) = 0;
    // Appends every accepted hit, in the order found (out is not cleared first).
    virtual void RaycastAll(const Ray& ray, float distance, uint32_t layerMask, dynamic_array<RaycastHit>& out) = 0;
    // The game object of the hit collider's rigid body, else the collider's own; null without one.
    virtual GameObject* GetHitGameObject(const RaycastHit& hit) = 0;
};
