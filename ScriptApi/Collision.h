#pragma once
// OrvexEngine.Collision and OrvexEngine.ContactPoint: what a script's collision message receives.
// The physics layer fills them (ConvertCollisionToScript) for the side that is told: the other
// body's rigid body and collider, the relative velocity as that side sees it, and the contact
// points with this side's normals. Their layout is the one the physics layer writes (pointer-sized
// references on 64-bit); scripts only read them.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Collider;
struct Component;
struct GameObject;
struct Rigidbody;
struct Transform;

// One contact: 32 bytes, a value.
struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;  // 0 when the contact holds no collider
    int32_t m_OtherColliderInstanceID;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }

    static void RegisterManagedClass();
};
static_assert(sizeof(ContactPoint) == 32, "a contact point is a 32-byte value");

struct Collision : Managed::ObjectHeader
{
    Vector3 m_RelativeVelocity;
    // The other body's: its Rigidbody (null without one) and its Collider.
    Ref<Rigidbody> m_Rigidbody;
    Ref<Collider> m_Collider;
    Managed::Array<ContactPoint>* m_Contacts;

    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    Ref<Rigidbody> get_rigidbody() const { return m_Rigidbody; }
    Ref<Collider> get_collider() const { return m_Collider; }
    Managed::Array<ContactPoint>* get_contacts() const { return m_Contacts; }
    // The rigid body's when there is one, else the collider's; null when both are gone.
    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
