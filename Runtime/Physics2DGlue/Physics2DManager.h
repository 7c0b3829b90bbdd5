#pragma once
// Physics2DManager: the 2D physics module object (IPhysics2D). It keeps the rigidbodies by
// hierarchy depth (parents are written back before children) and the list of those that
// interpolate, runs the fixed step and the per-frame interpolation, and switches the colliders'
// transform messages off while it writes poses back. Lists keep insertion order; nothing is
// ordered by address, so the same calls give the same step. Main thread only.

#include "Runtime/ObjectModel/Physics2DModuleInterface.h"
#include "Runtime/Physics2DGlue/ContactRecord2D.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Collider2D;
class Effector2D;
class Joint2D;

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

    // The effectors and springs, previous poses, the world step with the settings' iterations, the write-back parent before
    // child, then the contact messages with immediate destruction deferred.
    void FixedStep() override;
    // Interpolated or extrapolated poses of the listed bodies; nothing with an empty list.
    void InterpolateBodies() override;
    Managed::ObjectHeader* CreateCollision2D(const ContactRecord2D& record) override;
    bool RayIntersectFirst(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit) override;
    GameObject* GetHitGameObject(const RaycastHit2D& hit) override;

    // Queries. Each collider is seen at most once (its nearest hit), only when its object's layer
    // is in the mask, its world z in [minDepth, maxDepth] (the bounds may come in either order;
    // infinities become the float range), and it is not a trigger unless the settings let rays
    // hit triggers. Hits come by ascending fraction into emptied arrays; each returns the number of
    // hits.
    int Linecast(const Vector2f& start, const Vector2f& end, int layerMask, float minDepth, float maxDepth,
                 std::vector<RaycastHit2D>& results);
    // At most `capacity` hits into the buffer. A distance of +infinity casts 100000 far and gives
    // fractions as distances along the unit direction.
    int Raycast(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask, float minDepth,
                float maxDepth, RaycastHit2D* hits, int capacity);
    int RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance, int layerMask,
                   float minDepth, float maxDepth, std::vector<RaycastHit2D>& results);
    // A 3D ray against the colliders' planes z = their Transform's z, nearest plane first along
    // the ray.
    int GetRayIntersectionAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                              std::vector<RaycastHit2D>& results);
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                           RaycastHit2D* hits, int capacity);
    // The colliders containing the point, by ascending world z.
    int OverlapPoint(const Vector2f& point, int layerMask, float minDepth, float maxDepth,
                     std::vector<Collider2D*>& results);

    // The collider classes' "OnTransformChanged" bits, and the flag colliders read.
    void SetTransformMessageEnabled(bool enabled);
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }

    // Moves the rigidbody to the end of the list of its depth (capped at 63); true.
    bool AddRigidbody(Rigidbody2D& body);
    void RemoveRigidbody(Rigidbody2D& body);

    // Forwards to the contact listener.
    void InvalidateColliderContacts(Collider2D* collider, int state);
    void RemoveColliderContacts(Collider2D* collider);
    void RemoveRigidbodyContacts(Rigidbody2D* body);
    // No operation fills the ignored-pair set: always false.
    bool IsIgnoringCollision(const Collider2D* a, const Collider2D* b) const;
    void RemoveIgnoredPairs(Collider2D* collider);

    // Springs and suspensions whose stiffness follows the effective mass, in build order.
    void AddSpringJoint(Joint2D& joint);
    void RemoveSpringJoint(Joint2D& joint);
    // The enabled effectors that keep contact lists, stepped in list order.
    void AddEffector(Effector2D& effector);
    void RemoveEffector(Effector2D& effector);
    const std::vector<Effector2D*>& GetEffectors() const { return m_Effectors; }
    // The per-step work before the world step: the effectors, then the springs.
    void UpdateEffectorsAndSprings(float dt);

    Rigidbody2DListNode& GetDepthList(int depth) { return m_DepthLists[depth]; }
    Rigidbody2DListNode& GetInterpolationList() { return m_InterpolationList; }
    bool IsInterpolationListDirty() const { return m_InterpolationListDirty; }
    const std::vector<int32_t>& GetColliderClasses() const { return m_ColliderClasses; }

private:
    Rigidbody2DListNode m_DepthLists[kDepthListCount];
    Rigidbody2DListNode m_InterpolationList;
    std::vector<int32_t> m_ColliderClasses;
    std::vector<Joint2D*> m_SpringJoints;
    std::vector<Effector2D*> m_Effectors;
    bool m_TransformMessageEnabled = true;
    bool m_InterpolationListDirty = true;
};
