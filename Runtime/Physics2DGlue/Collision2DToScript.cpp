/*
 * Turns a contact record into the managed object that a script's collision handler receives. The
 * scripting layer calls MakeScriptCollision2D with an untyped record; it passes through the
 * overload that looks up the managed classes and on to the one that does the work. That one picks
 * the receiver's view of the pair, fills the contact array, then the collision object. Control
 * gets here through the shared hook table, so InstallCollision2DHook must have run first.
 */
#include "Runtime/Physics2DGlue/Collision2DToScript.h"

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingModuleHooks.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/Physics2DGlue/ContactRecord2D.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"

#include <cassert>

Collision2DSide PickCollision2DSide(const ContactRecord2D& record)
{
    // Unflipped describes A, flipped describes B, and both vectors change sign with the side. A
    // stored normal (0, 1) and velocity (3, 0) become (0, -1) and (-3, 0) when flipped.
    const bool flipped = record.flipped != 0;
    const float sign = flipped ? -1.0f : 1.0f;
    return Collision2DSide{flipped ? record.rigidbodyB : record.rigidbodyA,
                           flipped ? record.colliderB : record.colliderA,
                           flipped ? record.colliderA : record.colliderB,
                           Vector2f(record.normal.x * sign, record.normal.y * sign),
                           Vector2f(record.relativeVelocity.x * sign, record.relativeVelocity.y * sign)};
}

ScriptingObjectPtr ConvertCollision2DToScript(const ContactRecord2D& record)
{
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    return ConvertCollision2DToScript(record, common.collision2D, common.contactPoint2D);
}

ScriptingObjectPtr MakeScriptCollision2D(const void* record)
{
    return record != nullptr ? ConvertCollision2DToScript(*static_cast<const ContactRecord2D*>(record)) : nullptr;
}

ScriptingObjectPtr ConvertCollision2DToScript(const ContactRecord2D& record, ScriptingClassPtr collisionClass,
                                              ScriptingClassPtr contactPointClass)
{
    if (collisionClass == nullptr || contactPointClass == nullptr)
        return nullptr;
    const Collision2DSide side = PickCollision2DSide(record);
    const Vector2f velocity = side.relativeVelocity;
    const Vector2f normal = side.normal;
    const ScriptingObjectPtr rigidbodyObject = ScriptingWrapperFor(side.rigidbody);
    const ScriptingObjectPtr colliderObject = ScriptingWrapperFor(side.collider);
    const ScriptingObjectPtr otherObject = ScriptingWrapperFor(side.otherCollider);

    // The record has two point slots, so a count of 3 is cut to 2, and -1 gives a zero-length
    // array.
    const int count = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    ScriptingArrayPtr contacts = ScriptingArrayNew(contactPointClass, count);
    // Elements are addressed with the native struct's size as stride, so the managed element must
    // be equally large.
    assert(Managed::ArrayElementSize(contacts->m_Class) == int(sizeof(ScriptingContactPoint2D)));
    for (int i = 0; i < count; ++i)
    {
        auto& out = *static_cast<ScriptingContactPoint2D*>(
            ScriptingArrayElementAddress(contacts, i, sizeof(ScriptingContactPoint2D)));
        out.point = record.points[i];
        out.normal = normal;
        out.collider = colliderObject;
        out.otherCollider = otherObject;
    }

    ScriptingObjectPtr collision = ScriptingObjectNew(collisionClass);
    // The struct is laid over the memory behind the object header, so a field change must be made
    // in the managed class too.
    auto& fields = *reinterpret_cast<ScriptingCollision2DFields*>(reinterpret_cast<char*>(collision) +
                                                                  Managed::kObjectHeaderSize);
    fields.rigidbody = rigidbodyObject;
    fields.collider = colliderObject;
    fields.contacts = contacts;
    fields.relativeVelocity = velocity;
    fields.enabled = record.enabled;
    return collision;
}

void InstallCollision2DHook(bool install)
{
    // The whole table is copied, edited and written back, which keeps the other hooks. Removal
    // clears the entry when it is still this function, so a hook set by someone else survives.
    ScriptingModuleHooks hooks = GetScriptingModuleHooks();
    if (install)
        hooks.createManagedCollision2D = &MakeScriptCollision2D;
    else if (hooks.createManagedCollision2D == &MakeScriptCollision2D)
        hooks.createManagedCollision2D = nullptr;
    SetScriptingModuleHooks(&hooks);
}
