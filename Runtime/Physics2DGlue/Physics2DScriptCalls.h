#pragma once
// The 2D physics internal calls scripts reach: the ray queries of OrvexEngine.Physics2D (the first
// hit into a RaycastHit2D value, or a new array of every hit) and a 2D collider's body. Until the
// 2D colliders land there is nothing for a ray to hit: the first finds no hit, the second gives an
// empty array and no collider has a body.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>

// One "RaycastHit2D" value as scripts hold it (40 bytes on 64-bit, the reference last).
struct ScriptingRaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    ScriptingObjectPtr collider;
};

// Clears the hit (its collider null): no hit.
void Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                              int32_t layerMask, float minDepth, float maxDepth,
                                              ScriptingRaycastHit2D* hit);
// A new empty array of the script manager's "RaycastHit2D"; null without that class.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction,
                                                     float distance, int32_t layerMask, float minDepth,
                                                     float maxDepth);
// Null: no collider is attached to a body yet.
ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self);

// Registers the three calls under their script names.
void RegisterPhysics2DInternalCalls();
