#pragma once
// OrvexEngine.Collision2D and OrvexEngine.ContactPoint2D: what a script's "OnCollision...2D"
// handler receives. The 2D physics layer fills them (ConvertCollision2DToScript) for the side that
// is told: the other party's rigidbody and collider, the contact points with the normal from the
// other party toward the receiver, the relative velocity as the receiver sees it and whether the
// contact is enabled. References are pointer-sized on 64-bit; scripts only read them.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct Collider2D;
struct GameObject;
struct Rigidbody2D;
struct Transform;

// One contact: a 32-byte value.
struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Ref<Collider2D> m_Collider;
    Ref<Collider2D> m_OtherCollider;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Ref<Collider2D> get_otherCollider() const { return m_OtherCollider; }

    static void RegisterManagedClass();
};

struct Collision2D : Managed::ObjectHeader
{
    Ref<Rigidbody2D> m_Rigidbody;
    Ref<Collider2D> m_Collider;
    Managed::Array<ContactPoint2D>* m_Contacts;
    Vector2 m_RelativeVelocity;
    bool m_Enabled;

    Ref<Rigidbody2D> get_rigidbody() const { return m_Rigidbody; }
    Ref<Collider2D> get_collider() const { return m_Collider; }
    Managed::Array<ContactPoint2D>* get_contacts() const { return m_Contacts; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    bool get_enabled() const { return m_Enabled; }
    // The rigidbody's when there is one, else the collider's; null when both are gone.
    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
