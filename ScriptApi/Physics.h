#pragma once
// The scripts' view of the two physics engines: raycasts against the 3D scene (Physics) and the 2D
// world (Physics2D), their hit records, and the few collider and body members the game uses. Every
// member forwards to its native through a slot (the 3D natives are Runtime/Physics3DGlue's
// PhysicsScriptCalls.h, the 2D ones Runtime/Physics2DGlue's Physics2DScriptCalls.h); wide values
// go by address, as local copies.
//
//   RaycastHit hit;
//   if (Physics::Raycast(ray, hit, 100.0f, ~0)) Debug::Log(hit.get_collider()->get_name());

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/RaycastHit.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct Array;
template <typename T> struct List;
} // namespace Managed

namespace OrvexEngine
{
enum class CollisionDetectionMode : int32_t
{
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
};
void RegisterManagedClass(CollisionDetectionMode*);

struct Rigidbody : Component
{
    void set_collisionDetectionMode(CollisionDetectionMode value);
    static void RegisterManagedClass();
};

struct Collider : Component
{
    void set_enabled(bool value);
    // The point of the collider's world bounds nearest to position.
    Vector3 ClosestPointOnBounds(Vector3 position);
    static void RegisterManagedClass();
};

struct BoxCollider : Collider
{
    Vector3 get_center();
    void set_center(Vector3 value);
    Vector3 get_size();
    static void RegisterManagedClass();
};

struct CapsuleCollider : Collider
{
    float get_height();
    void set_height(float value);
    static void RegisterManagedClass();
};

struct SphereCollider : Collider
{
    static void RegisterManagedClass();
};

struct Physics : Managed::ObjectHeader
{
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    // A new array, one record per hit, in no promised order; empty for a direction of 1e-5 or less.
    static Managed::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
    static Managed::Array<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                  int32_t layermask);
    static void RegisterManagedClass();

private:
    static bool Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                                 int32_t layermask);
};

struct Rigidbody2D : Component
{
    static void RegisterManagedClass();
};

struct Collider2D : Behaviour
{
    // Null while the collider is attached to no body.
    Ref<Rigidbody2D> get_attachedRigidbody();
    static void RegisterManagedClass();
};

// The native side writes it field by field: the 4-byte fields, then the collider reference
// (pointer-sized on 64-bit).
struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    Ref<Collider2D> m_Collider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_fraction() const { return m_Fraction; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    // Null unless the collider is alive; then the collider's body.
    Ref<Rigidbody2D> get_rigidbody() const;
    // The live body's transform, else the live collider's, else null.
    Ref<Transform> get_transform() const;

    static void RegisterManagedClass();
};

struct Physics2D : Managed::ObjectHeader
{
    // Made empty with the class; nothing here reads it.
    static inline Managed::List<Rigidbody2D*>* m_LastDisabledRigidbody2D = nullptr;

    // Over every depth.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    // Over every depth; empty when nothing is hit.
    static Managed::Array<RaycastHit2D>* RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                    int32_t layerMask);
    static void RegisterManagedClass();

private:
    static void Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                 float minDepth, float maxDepth, RaycastHit2D& raycastHit);
};
} // namespace OrvexEngine
