#pragma once
// Physics2DManager: the 2D physics module object (IPhysics2D). It keeps the rigidbodies by
// hierarchy depth (parents are written back before children) and the list of those that
// interpolate, runs the fixed step and the per-frame interpolation, and switches the colliders'
// transform messages off while it writes poses back. Lists keep insertion order; nothing is
// ordered by address, so the same calls give the same step. Main thread only.

#include "Runtime/ObjectModel/Physics2DModuleInterface.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"

#include <cstdint>
#include <vector>

class Collider2D;

// How far a frame lies between the last two fixed steps: elapsed / fixed delta, in [0, 1].
float InterpolationFraction(float elapsed, float fixedDeltaTime);

class Physics2DManager : public IPhysics2D
{
public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;
    Physics2DManager(const Physics2DManager&) = delete;
    Physics2DManager& operator=(const Physics2DManager&) = delete;

    // Previous poses, the world step with the settings' iterations, the write-back parent before
    // child, then the contact messages with immediate destruction deferred.
    void FixedStep() override;
    // Interpolated or extrapolated poses of the listed bodies; nothing with an empty list.
    void InterpolateBodies() override;

    // The collider classes' "OnTransformChanged" bits, and the flag colliders read.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    // Moves the rigidbody to the end of the list of its depth (capped at 63); true.
    bool AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);

    // Forwards to the contact listener (they record nothing yet).
    void InvalidateColliderContacts(Collider2D* collider, bool state);
    void RemoveColliderContacts(Collider2D* collider);
    void RemoveRigidbodyContacts(Rigidbody2D* body);
    // No operation fills the ignored-pair set: always false.
    bool IsIgnoringCollision(const Collider2D* a, const Collider2D* b) const;
    void RemoveIgnoredPairs(Collider2D* collider);

    Rigidbody2DListNode& GetDepthList(int depth) { return m_DepthLists[depth]; }
    Rigidbody2DListNode& GetInterpolationList() { return m_InterpolationList; }
    bool IsInterpolationListDirty() const { return m_InterpolationListDirty; }
    const std::vector<int32_t>& GetColliderClasses() const { return m_ColliderClasses; }

private:
    Rigidbody2DListNode m_DepthLists[kDepthListCount];
    Rigidbody2DListNode m_InterpolationList;
    std::vector<int32_t> m_ColliderClasses;
    bool m_TransformMessageEnabled = true;
    bool m_InterpolationListDirty = true;
};
