#pragma once
// The "Collision2D" object a script's "OnCollision...2D" handler receives, built from the
// listener's record for the side being told: the other party's rigidbody and collider, the
// relative velocity as the receiver sees it, the contact points with the normal from the other
// party toward the receiver, and whether the contact is enabled.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>

class Collider2D;
class Rigidbody2D;
struct ContactRecord2D;

// The side a "Collision2D" describes: the other party of the receiver the record's flipped flag
// names (A's receivers, flipped, get B), the normal from the other party toward the receiver and
// the receiver's velocity minus the other's.
struct Collision2DSide
{
    Rigidbody2D* rigidbody;
    Collider2D* collider;
    Collider2D* otherCollider;
    Vector2f normal;
    Vector2f relativeVelocity;
};
Collision2DSide PickCollision2DSide(const ContactRecord2D& record);

// The fields of a "Collision2D" object after the object header, in declaration order.
struct ScriptingCollision2DFields
{
    ScriptingObjectPtr rigidbody; // pointer-sized references on 64-bit
    ScriptingObjectPtr collider;
    ScriptingArrayPtr contacts;
    Vector2f relativeVelocity;
    uint8_t enabled;
};

// One element of the "ContactPoint2D" array.
struct ScriptingContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    ScriptingObjectPtr collider;
    ScriptingObjectPtr otherCollider;
};
static_assert(sizeof(ScriptingContactPoint2D) == 32, "scripts read 2D contact points as 32-byte values");

// The classes from the script manager's common table; null when either is missing.
ScriptingObjectPtr ConvertCollision2DToScript(const ContactRecord2D& record);
ScriptingObjectPtr ConvertCollision2DToScript(const ContactRecord2D& record, ScriptingClassPtr collisionClass,
                                              ScriptingClassPtr contactPointClass);
// The scripting layer's hook for 2D collision messages: `record` is a ContactRecord2D.
ScriptingObjectPtr MakeScriptCollision2D(const void* record);
// Installs or removes the hook (only its own entry changes).
void InstallCollision2DHook(bool install);
