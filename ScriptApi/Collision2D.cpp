/*
 * Gives scripts read access to 2D collision data that the 2D physics layer fills in. Contacts are
 * checked at compile time against that layer's own record, then both types are registered with
 * private fields and public getters. Transform and game object aren't stored but looked up on
 * demand through the rigidbody or the collider.
 */
#include "ScriptApi/Collision2D.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Physics2DGlue/Collision2DToScript.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"

#include <cstddef>

namespace OrvexEngine
{
// The 2D physics layer writes these objects through its own view of them.
static_assert(sizeof(ContactPoint2D) == sizeof(ScriptingContactPoint2D));
// The size check alone isn't enough: point and normal have the same type, as do the two colliders,
// so swapping a pair would leave the size unchanged. With 64-bit references the offsets are 0, 8,
// 16 and 24.
static_assert(offsetof(ContactPoint2D, m_Point) == offsetof(ScriptingContactPoint2D, point));
static_assert(offsetof(ContactPoint2D, m_Normal) == offsetof(ScriptingContactPoint2D, normal));
static_assert(offsetof(ContactPoint2D, m_Collider) == offsetof(ScriptingContactPoint2D, collider));
static_assert(offsetof(ContactPoint2D, m_OtherCollider) == offsetof(ScriptingContactPoint2D, otherCollider));

Ref<Transform> Collision2D::get_transform() const
{
    // The rigidbody is preferred, so for a collider on a child of the body the result is the
    // body's transform. The collider is used only when no rigidbody is set.
    if (m_Rigidbody)
        return m_Rigidbody->get_transform();
    if (m_Collider)
        return m_Collider->get_transform();
    return nullptr;
}

// Follows the same precedence as get_transform, and the two must change together or they could
// name different objects. Callers have to expect null, which is returned when neither reference is
// set.
Ref<GameObject> Collision2D::get_gameObject() const
{
    if (m_Rigidbody)
        return m_Rigidbody->get_gameObject();
    if (m_Collider)
        return m_Collider->get_gameObject();
    return nullptr;
}

void ContactPoint2D::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    // Unlike the 3D contact, which holds instance IDs, this one holds object references, so both
    // colliders can be handed to scripts directly by getters.
    ClassBuilder<ContactPoint2D>(kEngineAssemblyFileName, kEngine, "ContactPoint2D", nullptr, kSealed)
        .Field("m_Point", &ContactPoint2D::m_Point, p)
        .Field("m_Normal", &ContactPoint2D::m_Normal, p)
        .Field("m_Collider", &ContactPoint2D::m_Collider, p)
        .Field("m_OtherCollider", &ContactPoint2D::m_OtherCollider, p)
        .Method<&ContactPoint2D::get_point>("get_point")
        .Method<&ContactPoint2D::get_normal>("get_normal")
        .Method<&ContactPoint2D::get_collider>("get_collider")
        .Method<&ContactPoint2D::get_otherCollider>("get_otherCollider")
        .Done();
}

void Collision2D::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    // Registered as public but not sealed, unlike the contact type. The fields are listed in the
    // order in which the struct declares them.
    ClassBuilder<Collision2D>(kEngineAssemblyFileName, kEngine, "Collision2D", nullptr, kTypeAttrPublic)
        .Field("m_Rigidbody", &Collision2D::m_Rigidbody, p)
        .Field("m_Collider", &Collision2D::m_Collider, p)
        .Field("m_Contacts", &Collision2D::m_Contacts, p)
        .Field("m_RelativeVelocity", &Collision2D::m_RelativeVelocity, p)
        .Field("m_Enabled", &Collision2D::m_Enabled, p)
        .Method<&Collision2D::get_rigidbody>("get_rigidbody")
        .Method<&Collision2D::get_collider>("get_collider")
        .Method<&Collision2D::get_contacts>("get_contacts")
        .Method<&Collision2D::get_relativeVelocity>("get_relativeVelocity")
        .Method<&Collision2D::get_enabled>("get_enabled")
        .Method<&Collision2D::get_transform>("get_transform")
        .Method<&Collision2D::get_gameObject>("get_gameObject")
        .Done();
}
} // namespace OrvexEngine
