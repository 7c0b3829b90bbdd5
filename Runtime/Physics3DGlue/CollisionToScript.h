#pragma once
// The object a script's collision message receives, built from the physics manager's record for
// the side being told.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

struct CollisionRecord;

// The fields of a "Collision" object, after the object header, in declaration order.
struct ScriptingCollisionFields
{
    Vector3f relativeVelocity;
    ScriptingObjectPtr rigidbody; // pointer-sized references on 64-bit
    ScriptingObjectPtr collider;
    ScriptingArrayPtr contacts;
};

// One element of the "ContactPoint" array: 32 bytes.
struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderInstanceID; // 0 when the contact holds no collider
    int32_t otherColliderInstanceID;
};
static_assert(sizeof(ScriptingContactPoint) == 32, "scripts read contact points as 32-byte values");

// A new "Collision" object describing the other body of the pair: with side flag 0 (the message
// to body A) body B's rigidbody and collider and the negated relative velocity, otherwise body A's
// and the velocity as recorded; contacts from the receiving side's view. The classes come from
// the script manager's common table; null when the manager or either class is missing.
ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record);
// The same with the two classes given.
ScriptingObjectPtr ConvertCollisionToScript(const CollisionRecord& record, ScriptingClassPtr collisionClass,
                                            ScriptingClassPtr contactPointClass);
// The scripting layer's hook for collision messages: `record` is the physics manager's
// CollisionRecord, its side flag set for the receiver.
ScriptingObjectPtr MakeScriptCollision(const void* record);
