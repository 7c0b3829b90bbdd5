/*
 * Gives scripts read access to 3D collision data that the physics layer has already written into
 * these objects. Compile-time checks tie the contact record to the physics layer's view of it, and
 * registration exposes the getters while keeping the fields private. The two lookups that do more
 * than return a field choose between the rigid body and the collider.
 */
#include "ScriptApi/Collision.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Physics3DGlue/CollisionToScript.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"

#include <cstddef>

namespace OrvexEngine
{
// The physics layer writes these objects through its own view of them (the Collision side is
// checked by the physics layer's tests: offsetof does not apply to a class with a base).
static_assert(offsetof(ContactPoint, m_Point) == offsetof(ScriptingContactPoint, point));
// With 12-byte vectors the offsets are 0, 12, 24 and 28. Reordering fields on one side only would
// stop the build here instead of mixing up values at run time.
static_assert(offsetof(ContactPoint, m_Normal) == offsetof(ScriptingContactPoint, normal));
static_assert(offsetof(ContactPoint, m_ThisColliderInstanceID) == offsetof(ScriptingContactPoint, thisColliderInstanceID));
static_assert(offsetof(ContactPoint, m_OtherColliderInstanceID) == offsetof(ScriptingContactPoint, otherColliderInstanceID));

Ref<Transform> Collision::get_transform() const
{
    // The rigid body takes precedence when both are set. This matters when the collider sits on a
    // child object: the result is then the body's transform, not the child's.
    if (m_Rigidbody)
        return m_Rigidbody->get_transform();
    if (m_Collider)
        return m_Collider->get_transform();
    return nullptr;
}

// Uses the same order of choice as get_transform, so both answers refer to the same object. Keep
// the two in step.
Ref<GameObject> Collision::get_gameObject() const
{
    if (m_Rigidbody)
        return m_Rigidbody->get_gameObject();
    if (m_Collider)
        return m_Collider->get_gameObject();
    return nullptr;
}

void ContactPoint::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    // The two collider instance IDs are registered as fields but get no getter, so scripts are
    // offered only the point and the normal.
    ClassBuilder<ContactPoint>(kEngineAssemblyFileName, kEngine, "ContactPoint", nullptr, kSealed)
        .Field("m_Point", &ContactPoint::m_Point, p)
        .Field("m_Normal", &ContactPoint::m_Normal, p)
        .Field("m_ThisColliderInstanceID", &ContactPoint::m_ThisColliderInstanceID, p)
        .Field("m_OtherColliderInstanceID", &ContactPoint::m_OtherColliderInstanceID, p)
        .Method<&ContactPoint::get_point>("get_point")
        .Method<&ContactPoint::get_normal>("get_normal")
        .Done();
}

void Collision::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    ClassBuilder<Collision>(kEngineAssemblyFileName, kEngine, "Collision", nullptr, kTypeAttrPublic)
        .Field("m_RelativeVelocity", &Collision::m_RelativeVelocity, p)
        .Field("m_Rigidbody", &Collision::m_Rigidbody, p)
        .Field("m_Collider", &Collision::m_Collider, p)
        .Field("m_Contacts", &Collision::m_Contacts, p)
        .Method<&Collision::get_relativeVelocity>("get_relativeVelocity")
        .Method<&Collision::get_rigidbody>("get_rigidbody")
        .Method<&Collision::get_collider>("get_collider")
        .Method<&Collision::get_contacts>("get_contacts")
        .Method<&Collision::get_transform>("get_transform")
        .Method<&Collision::get_gameObject>("get_gameObject")
        .Done();
}
} // namespace OrvexEngine
