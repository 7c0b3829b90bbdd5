/*
 * Connects script calls to the 2D physics manager and turns its answers into script values. A ray
 * call takes its vectors by pointer, runs the manager's query into native RaycastHit2D records and
 * converts each through ToScript, where the native collider becomes its script object. Missing
 * input gives an untouched record or an empty array, while a bad collider wrapper raises an
 * exception. The calls can be reached from scripts only after RegisterPhysics2DInternalCalls has
 * run.
 */
#include "Runtime/Physics2DGlue/Physics2DScriptCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Physics2DGlue/Collider2D.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"

#include <vector>

namespace
{
// Copies field by field although both layouts have the same size: the last field is a native
// pointer on one side and a script reference on the other.
void ToScript(const RaycastHit2D& in, ScriptingRaycastHit2D& out)
{
    out.centroid = in.centroid;
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    out.fraction = in.fraction;
    out.collider = ScriptingWrapperFor(in.collider);
}
} // namespace

void Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                              int32_t layerMask, float minDepth, float maxDepth,
                                              ScriptingRaycastHit2D* hit)
{
    Physics2DManager* manager = GetPhysics2DManager();
    if (manager == nullptr || origin == nullptr || direction == nullptr || hit == nullptr)
        return;
    RaycastHit2D found;
    if (manager->Raycast(*origin, *direction, distance, layerMask, minDepth, maxDepth, &found, 1) == 1)
        ToScript(found, *hit);
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction,
                                                     float distance, int32_t layerMask, float minDepth,
                                                     float maxDepth)
{
    // The element class is looked up before the cast, since without it no array could be made for
    // the hits.
    const MonoManager* mono = GetMonoManagerPtr();
    ScriptingClassPtr hitClass = mono != nullptr ? mono->GetCommonClasses().raycastHit2D : nullptr;
    if (hitClass == nullptr)
        return nullptr;
    std::vector<RaycastHit2D> hits;
    Physics2DManager* manager = GetPhysics2DManager();
    // When this is skipped, hits stays empty and the script still gets an array of length 0.
    if (manager != nullptr && origin != nullptr && direction != nullptr)
        manager->RaycastAll(*origin, *direction, distance, layerMask, minDepth, maxDepth, hits);
    ScriptingArrayPtr array = ScriptingArrayNew(hitClass, int(hits.size()));
    for (size_t i = 0; i < hits.size(); ++i)
        ToScript(hits[i], *static_cast<ScriptingRaycastHit2D*>(
                              ScriptingArrayElementAddress(array, int(i), sizeof(ScriptingRaycastHit2D))));
    return array;
}

ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr self)
{
    // Only a 2D collider's fields are read: any other native counts as missing.
    Object* object = GetNativeOrThrow<Object>(&self);
    // The class check must precede the static_cast, which would accept another native type
    // unchecked.
    if (!object->IsDerivedFromClassID(Collider2D::kClassID))
        RaiseNullReferenceException();
    return ScriptingWrapperFor(static_cast<Collider2D*>(object)->GetAttachedRigidbody());
}

void RegisterPhysics2DInternalCalls()
{
    // Each name is the script class, two colons and the method; it has to match the script side's
    // declaration for the call to be found.
    AddInternalCall("OrvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", &Physics2D_INTERNAL_CALL_Internal_Raycast);
    AddInternalCall("OrvexEngine.Physics2D::INTERNAL_CALL_RaycastAll", &Physics2D_INTERNAL_CALL_RaycastAll);
    AddInternalCall("OrvexEngine.Collider2D::get_attachedRigidbody", &Collider2D_get_attachedRigidbody);
}
