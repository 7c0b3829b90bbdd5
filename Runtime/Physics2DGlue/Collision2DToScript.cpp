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
    // The object describes the other party: A's receivers (flipped) get B's side.
    const bool flipped = record.flipped != 0;
    Rigidbody2D* rigidbody = flipped ? record.rigidbodyB : record.rigidbodyA;
    Collider2D* collider = flipped ? record.colliderB : record.colliderA;
    Collider2D* other = flipped ? record.colliderA : record.colliderB;
    const float sign = flipped ? -1.0f : 1.0f;
    const Vector2f velocity(record.relativeVelocity.x * sign, record.relativeVelocity.y * sign);
    const Vector2f normal(record.normal.x * sign, record.normal.y * sign);

    const ScriptingObjectPtr rigidbodyObject = ScriptingWrapperFor(rigidbody);
    const ScriptingObjectPtr colliderObject = ScriptingWrapperFor(collider);
    const ScriptingObjectPtr otherObject = ScriptingWrapperFor(other);

    const int count = record.pointCount < 0 ? 0 : (record.pointCount > 2 ? 2 : record.pointCount);
    ScriptingArrayPtr contacts = ScriptingArrayNew(contactPointClass, count);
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
    ScriptingModuleHooks hooks = GetScriptingModuleHooks();
    if (install)
        hooks.createManagedCollision2D = &MakeScriptCollision2D;
    else if (hooks.createManagedCollision2D == &MakeScriptCollision2D)
        hooks.createManagedCollision2D = nullptr;
    SetScriptingModuleHooks(&hooks);
}
