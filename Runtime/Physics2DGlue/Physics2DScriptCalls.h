#pragma once
// The 2D physics internal calls scripts reach: the ray queries of OrvexEngine.Physics2D (the first
// hit into a RaycastHit2D value, or a new array of every hit, colliders as their script objects)
// and a 2D collider's body, all answered from the world.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/Physics2DModuleInterface.h"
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

// The nearest hit into `hit`; without one the record is left as the caller passed it (zeroed).
void Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                              int32_t layerMask, float minDepth, float maxDepth,
                                              ScriptingRaycastHit2D* hit);
// A new array of the script manager's "RaycastHit2D", one element per hit in hit order (empty, never
// null, without a hit); null only without that class.
ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction,
                                                     float distance, int32_t layerMask, float minDepth,
                                                     float maxDepth);
// The script object of the collider's attached rigidbody, or null; a wrapper without a native 2D
// collider raises the null-reference exception.
ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self);

static_assert(sizeof(ScriptingRaycastHit2D) == sizeof(RaycastHit2D), "scripts and the queries share the hit layout");

// Registers the three calls under their script names.
void RegisterPhysics2DInternalCalls();
