#pragma once
// The physics queries other modules reach through the raycast interface (cameras, particles,
// lens flares), and the filter every query offers its candidate shapes to: the caller's layer
// mask, the manager's trigger rule and the colliders' ignore lists. Without a kit scene every
// query finds nothing. Main thread only, except CastSegments, which only reads (its arrays are
// per call) and may run on several threads at once between physics steps.

#include "Platform/PhysicsKit/PxQuery.h"
#include "Runtime/ObjectModel/RaycastInterface.h"

#include <cstdint>

// Accepts a shape when its layer's bit is set in the mask (and triggers only when the manager's
// m_RaycastsHitTriggers says so); a hit at distance 0 (the query starts inside the shape) is
// dropped.
class CastFilter : public PxQueryFilterCallback
{
public:
    CastFilter(PxQueryHitType::Enum hitType, PxRigidActor* ignoredActor, uint32_t layerMask, bool block)
        : m_HitType(hitType), m_IgnoredActor(ignoredActor), m_LayerMask(layerMask), m_Block(block)
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& filterData, const PxShape* shape, const PxRigidActor* actor,
                                   PxHitFlags& queryFlags) override;
    PxQueryHitType::Enum postFilter(const PxFilterData& filterData, const PxQueryHit& hit) override;

private:
    PxQueryHitType::Enum m_HitType;
    PxRigidActor* m_IgnoredActor;
    uint32_t m_LayerMask;
    bool m_Block;
};

class PhysXRaycast : public IRaycast
{
public:
    uint32_t CastSegments(const dynamic_array<SegmentCast>& segments, SegmentCastHit* out, uint32_t layerMask,
                          bool staticOnly) override;
    bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) override;
    void RaycastAll(const Ray& ray, float distance, uint32_t layerMask, dynamic_array<RaycastHit>& out) override;
    GameObject* GetHitGameObject(const RaycastHit& hit) override;

    // Puts the one query object in the core's raycast slot.
    static void Install();
    // Empties the slot.
    static void Uninstall();

    // The batch's shapes: at most kMaxSegmentShapes whose bounds meet the box.
    static constexpr uint32_t kMaxSegmentShapes = 256;
};
