#include "Runtime/Physics2DGlue/Physics2DScriptCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"

#include <cstring>

void Physics2D_INTERNAL_CALL_Internal_Raycast(const Vector2f*, const Vector2f*, float, int32_t, float, float,
                                              ScriptingRaycastHit2D* hit)
{
    std::memset(static_cast<void*>(hit), 0, sizeof(*hit));
}

ScriptingArrayPtr Physics2D_INTERNAL_CALL_RaycastAll(const Vector2f*, const Vector2f*, float, int32_t, float,
                                                     float)
{
    const MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr hitClass = manager != nullptr ? manager->GetCommonClasses().raycastHit2D : nullptr;
    return hitClass != nullptr ? ScriptingArrayNew(hitClass, 0) : nullptr;
}

ScriptingObjectPtr Collider2D_get_attachedRigidbody(ScriptingObjectPtr)
{
    return nullptr;
}

void RegisterPhysics2DInternalCalls()
{
    AddInternalCall("OrvexEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", &Physics2D_INTERNAL_CALL_Internal_Raycast);
    AddInternalCall("OrvexEngine.Physics2D::INTERNAL_CALL_RaycastAll", &Physics2D_INTERNAL_CALL_RaycastAll);
    AddInternalCall("OrvexEngine.Collider2D::get_attachedRigidbody", &Collider2D_get_attachedRigidbody);
}
