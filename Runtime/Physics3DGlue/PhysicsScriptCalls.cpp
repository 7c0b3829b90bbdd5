/*
 * Lets managed scripts run ray queries and read or change colliders and rigidbodies. A ray query
 * first turns the script's origin and direction into a normalised ray, then asks the physics
 * manager, then copies the native hits into the script-side hit layout. Member calls resolve the
 * managed wrapper to a native object of the expected class and forward to it. A ray that cannot be
 * built or a missing manager is an ordinary "no hit", while a bad wrapper raises an exception.
 * Scripts can reach these functions only once the registration function at the end has bound them
 * to their managed names.
 */
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/Collider.h"
#include "Runtime/Physics3DGlue/PhysicsManager.h"
#include "Runtime/Physics3DGlue/Rigidbody.h"
#include "Runtime/PlatformServices/Math/Plane.h"

#include <cmath>
#include <cstring>

namespace
{
// Shortest direction still accepted; ScriptRay divides by the length, so near-zero vectors must be
// turned away first.
constexpr float kScriptMinimumDirection = 1e-5f;

// Looked up on each call instead of being cached. Without a Mono manager the class is null, and
// the array-returning query then returns null as well.
ScriptingClassPtr ScriptRaycastHitClass()
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().raycastHit : nullptr;
}

// The unit ray, or false for a direction too short to have one.
bool ScriptRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negated "greater than" so that a NaN length is rejected too; "length <=
    // minimum" would let NaN through.
    if (!(length > kScriptMinimumDirection))
        return false;
    ray.origin = origin;
    // A direction of (0, 0, 2) has length 2 and becomes (0, 0, 1), so scripts may pass
    // unnormalised vectors without changing how far the distance limit reaches.
    ray.direction = direction / length;
    return true;
}

// The native behind a script's wrapper, of the class its member belongs to; anything else is
// treated as missing, so no call reaches a wrong class's fields.
template <class T> T& PhysicsScriptSelf(ScriptingObjectPtr self)
{
    Object* object = GetNativeOrThrow<Object>(&self);
    // The static_cast below is valid only because of this class check, and it relies on the raise
    // not returning.
    if (!object->IsDerivedFromClassID(T::kClassID))
        RaiseNullReferenceException();
    return *static_cast<T*>(object);
}
} // namespace

ScriptingArrayPtr RaycastHitsToScriptArray(const dynamic_array<RaycastHit>& hits,
                                           ScriptingClassPtr raycastHitClass)
{
    if (raycastHitClass == nullptr)
        return nullptr;
    // The array is created even for zero hits, so scripts get an empty array and can loop over it
    // without a null test.
    ScriptingArrayPtr array = ScriptingArrayNew(raycastHitClass, int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // The size passed is the element stride, so ScriptingRaycastHit has to match the managed
        // value type field for field; a field added on one side only would shift all later
        // elements.
        auto& out = *static_cast<ScriptingRaycastHit*>(
            ScriptingArrayElementAddress(array, int(i), sizeof(ScriptingRaycastHit)));
        out.point = hits[i].m_Point;
        out.normal = hits[i].m_Normal;
        out.faceID = hits[i].m_FaceID;
        out.distance = hits[i].m_Distance;
        out.uv = hits[i].m_UV;
        out.collider = ScriptingWrapperFor(hits[i].m_Collider);
    }
    return array;
}

bool Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                            ScriptingRaycastHit* hit, float distance, int32_t layerMask)
{
    // Cleared before the first return, so a miss never leaves a collider from an earlier query in
    // the caller's struct. The other fields stay as they were, so they mean something only when
    // the result is true.
    hit->collider = nullptr;
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (!ScriptRay(*origin, *direction, ray) || manager == nullptr)
        return false;
    RaycastHit native;
    // The cast keeps the bits of the signed script mask: -1 becomes 0xFFFFFFFF, with every bit
    // set.
    if (!manager->Raycast(ray, distance, native, uint32_t(layerMask)))
        return false;
    hit->point = native.m_Point;
    hit->normal = native.m_Normal;
    hit->faceID = native.m_FaceID;
    hit->distance = native.m_Distance;
    hit->uv = native.m_UV;
    hit->collider = ScriptingWrapperFor(native.m_Collider);
    return true;
}

ScriptingArrayPtr PhysicsRaycastAllToScript(const Vector3f& origin, const Vector3f& direction, float distance,
                                            int32_t layerMask, ScriptingClassPtr raycastHitClass)
{
    Ray ray;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // An unusable direction or a missing manager gives an empty array, the same as a query that
    // hits nothing; null is returned only when there is no element class.
    if (!ScriptRay(origin, direction, ray) || manager == nullptr)
        return raycastHitClass != nullptr ? ScriptingArrayNew(raycastHitClass, 0) : nullptr;
    return RaycastHitsToScriptArray(manager->RaycastAll(ray, distance, uint32_t(layerMask)), raycastHitClass);
}

ScriptingArrayPtr Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction,
                                                   float distance, int32_t layerMask)
{
    return PhysicsRaycastAllToScript(*origin, *direction, distance, layerMask, ScriptRaycastHitClass());
}

Vector3f ColliderClosestPointOnBoundsForScript(Collider& collider, const Vector3f& position)
{
    // Both outputs are handed over initialised; the squared distance is required by the collider's
    // method but has no use for scripts, so it is dropped.
    Vector3f point(0.0f, 0.0f, 0.0f);
    float squaredDistance = 0.0f;
    collider.ClosestPointOnBounds(position, point, squaredDistance);
    return point;
}

void Collider_INTERNAL_CALL_ClosestPointOnBounds(Vector3f* result, ScriptingObjectPtr self,
                                                 const Vector3f* position)
{
    Collider& collider = PhysicsScriptSelf<Collider>(self);
    *result = ColliderClosestPointOnBoundsForScript(collider, *position);
}

void Rigidbody_set_collisionDetectionMode(ScriptingObjectPtr self, int32_t mode)
{
    PhysicsScriptSelf<Rigidbody>(self).SetCollisionDetectionMode(mode);
}

void Collider_set_enabled(ScriptingObjectPtr self, bool enabled)
{
    PhysicsScriptSelf<Collider>(self).SetEnabled(enabled);
}

// Vectors cross the script boundary through a pointer, while the capsule's height below is passed
// and returned directly as a float.
void BoxCollider_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* value)
{
    *value = PhysicsScriptSelf<BoxCollider>(self).GetCenter();
}

void BoxCollider_INTERNAL_set_center(ScriptingObjectPtr self, Vector3f* value)
{
    PhysicsScriptSelf<BoxCollider>(self).SetCenter(*value);
}

void BoxCollider_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* value)
{
    *value = PhysicsScriptSelf<BoxCollider>(self).GetSize();
}

float CapsuleCollider_get_height(ScriptingObjectPtr self)
{
    return PhysicsScriptSelf<CapsuleCollider>(self).GetHeight();
}

void CapsuleCollider_set_height(ScriptingObjectPtr self, float height)
{
    PhysicsScriptSelf<CapsuleCollider>(self).SetHeight(height);
}

// The strings are the lookup keys for the managed declarations. Renaming a method or changing a
// parameter list must be done on both sides together, because the compiler cannot check one
// against the other.
void RegisterPhysicsInternalCalls()
{
    AddInternalCall("OrvexEngine.BoxCollider::INTERNAL_get_center", &BoxCollider_INTERNAL_get_center);
    AddInternalCall("OrvexEngine.BoxCollider::INTERNAL_get_size", &BoxCollider_INTERNAL_get_size);
    AddInternalCall("OrvexEngine.BoxCollider::INTERNAL_set_center", &BoxCollider_INTERNAL_set_center);
    AddInternalCall("OrvexEngine.CapsuleCollider::get_height", &CapsuleCollider_get_height);
    AddInternalCall("OrvexEngine.CapsuleCollider::set_height", &CapsuleCollider_set_height);
    AddInternalCall("OrvexEngine.Collider::set_enabled", &Collider_set_enabled);
    AddInternalCall("OrvexEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
                    &Collider_INTERNAL_CALL_ClosestPointOnBounds);
    AddInternalCall("OrvexEngine.Physics::INTERNAL_CALL_Internal_Raycast",
                    &Physics_INTERNAL_CALL_Internal_Raycast);
    AddInternalCall("OrvexEngine.Physics::INTERNAL_CALL_RaycastAll", &Physics_INTERNAL_CALL_RaycastAll);
    AddInternalCall("OrvexEngine.Rigidbody::set_collisionDetectionMode",
                    &Rigidbody_set_collisionDetectionMode);
}
