#pragma once
// The physics internal calls scripts reach: the ray queries (OrvexEngine.Physics: one closest hit
// into a RaycastHit value, or a new array of every hit; the value's layout is the native record's
// with the managed Collider in place of the native pointer; a direction of length 1e-5 or less
// finds nothing) and the collider and body members. Every member call on a destroyed or unbound
// wrapper (or one of another class) raises the null-reference exception before touching physics.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>

// One "RaycastHit" value as scripts hold it (48 bytes on 64-bit, the reference last).
struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    Vector2f uv;
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ScriptingRaycastHit) == sizeof(RaycastHit),
              "scripts and natives share the hit's layout");

// A new array of the class with the hits copied and each collider replaced by its wrapper; null
// without a class.
ScriptingArrayPtr RaycastHitsToScriptArray(const dynamic_array<RaycastHit>& hits,
                                           ScriptingClassPtr raycastHitClass);

bool Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                            ScriptingRaycastHit* hit, float distance, int32_t layerMask);
ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction,
                                                   float distance, int32_t layerMask);
// The same with the element class given (the script manager's "RaycastHit" above).
ScriptingArrayPtr PhysicsRaycastAllToScript(const Vector3f& origin, const Vector3f& direction, float distance,
                                            int32_t layerMask, ScriptingClassPtr raycastHitClass);

class Collider;
// The point of the collider's world bounds nearest to position; the transform's position while
// it has no shape.
Vector3f ColliderClosestPointOnBoundsForScript(Collider& collider, const Vector3f& position);
// (result, collider, position): a destroyed or unbound collider raises the null-reference
// exception before anything is written.
void Collider_INTERNAL_CALL_ClosestPointOnBounds(Vector3f* result, ScriptingObjectPtr self,
                                                 const Vector3f* position);

void Rigidbody_set_collisionDetectionMode(ScriptingObjectPtr self, int32_t mode);
// Disabling releases the shape; a second call with the same value changes nothing.
void Collider_set_enabled(ScriptingObjectPtr self, bool enabled);
void BoxCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value);
void BoxCollider_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* value);
void BoxCollider_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value);
float CapsuleCollider_get_height(ScriptingObjectPtr self);
void CapsuleCollider_set_height(ScriptingObjectPtr self, float height);

// Registers the ten calls under their script names.
void RegisterPhysicsInternalCalls();
