/*
 * Turns one contact pair record of the physics step into the managed object that a script's
 * collision message receives. MakeScriptCollision takes the untyped record, the one-argument
 * ConvertCollisionToScript looks up the two script classes, and the three-argument overload does
 * the work. That overload reads the record's side flag once, and everything that differs between
 * the two bodies follows from it: which rigidbody and collider are reported, the signs of velocity
 * and normals, and the order of the collider IDs. The record is only read.
 */
#include "Runtime/Physics3DGlue/CollisionToScript.h"

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/Physics3DGlue/CollisionRecord.h"

#include <cassert>
#include <cstddef>

namespace
{
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

ScriptingCollisionFields& FieldsOf(ScriptingObjectPtr collision)
{
    // Fields begin right after the managed object header, so ScriptingCollisionFields has to match
    // the script class's field order and sizes; the access goes by offset, not by field name.
    return *reinterpret_cast<ScriptingCollisionFields*>(reinterpret_cast<char*>(collision) +
                                                       Managed::kObjectHeaderSize);
}
} // namespace

ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record)
{
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    return ConvertCollisionToScript(record, common.collision, common.contactPoint);
}

ScriptingObjectPtr MakeScriptCollision(const void* record)
{
    return record != nullptr ? ConvertCollisionToScript(*static_cast<const CollisionRecord*>(record)) : nullptr;
}

ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record, ScriptingClassPtr collisionClass,
                                            ScriptingClassPtr contactPointClass)
{
    if (collisionClass == nullptr || contactPointClass == nullptr)
        return nullptr;

    // The receiver is told about the other body.
    const bool toBodyA = record.sideFlag == 0;
    Object* rigidbody = toBodyA ? record.rigidbodyB : record.rigidbodyA;
    Object* collider = toBodyA ? record.colliderB : record.colliderA;
    // The record holds A's velocity minus B's, and the receiver gets the other body's velocity
    // relative to its own. With A moving at (5, 0, 0) and B at rest, A is told (-5, 0, 0) and B
    // (5, 0, 0).
    const Vector3f velocity = toBodyA ? -record.relativeVelocity : record.relativeVelocity;

    const ScriptingObjectPtr rigidbodyObject = ScriptingWrapperFor(rigidbody);
    const ScriptingObjectPtr colliderObject = ScriptingWrapperFor(collider);

    // The stored count sizes the array and bounds the loop. With no contacts the script gets an
    // array of length 0, not null.
    const int count = record.contacts.count;
    ScriptingArrayPtr contacts = ScriptingArrayNew(contactPointClass, count);
    // The scripting API's ContactPoint must have the shape written below.
    assert(Managed::ArrayElementSize(contacts->m_Class) == int(sizeof(ScriptingContactPoint)));
    const CollisionListNode* node = record.contacts.head.next;
    for (int i = 0; i < count; ++i, node = node->next)
    {
        assert(node != &record.contacts.head && "contact count larger than the list");
        // The downcast holds because only the list head is a bare node; every linked element is a
        // CollisionContact.
        const CollisionContact& contact = *static_cast<const CollisionContact*>(node);
        ScriptingContactPoint& out =
            *static_cast<ScriptingContactPoint*>(ScriptingArrayElementAddress(contacts, i, sizeof(ScriptingContactPoint)));
        out.point = contact.point;
        if (toBodyA)
        {
            out.normal = contact.normal;
            out.thisColliderInstanceID = InstanceIDOf(contact.colliderA);
            out.otherColliderInstanceID = InstanceIDOf(contact.colliderB);
        }
        else
        {
            // Normals are recorded as seen from A, so B gets (0, 1, 0) as (0, -1, 0), and its own
            // collider goes into the "this" slot.
            out.normal = -contact.normal;
            out.thisColliderInstanceID = InstanceIDOf(contact.colliderB);
            out.otherColliderInstanceID = InstanceIDOf(contact.colliderA);
        }
    }

    ScriptingObjectPtr collision = ScriptingObjectNew(collisionClass);
    ScriptingCollisionFields& fields = FieldsOf(collision);
    fields.relativeVelocity = velocity;
    fields.rigidbody = rigidbodyObject;
    fields.collider = colliderObject;
    fields.contacts = contacts;
    return collision;
}
