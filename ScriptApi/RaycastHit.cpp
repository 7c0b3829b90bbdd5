/*
 * Ties the script-side raycast result to the physics layer's view of the same bytes at compile
 * time, then registers it as a managed value. Its fields are registered private, so scripts read
 * them through the getters. A field added, removed or moved here needs the same change in
 * ScriptingRaycastHit.
 */
#include "ScriptApi/RaycastHit.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Physics3DGlue/PhysicsScriptCalls.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstddef>

namespace OrvexEngine
{
// The physics layer writes the value through its own view.
static_assert(sizeof(RaycastHit) == sizeof(ScriptingRaycastHit));
// m_Point and m_Normal share a type, so swapping them leaves all these offsets unchanged; their
// order has to be kept by hand.
static_assert(offsetof(RaycastHit, m_FaceID) == offsetof(ScriptingRaycastHit, faceID));
static_assert(offsetof(RaycastHit, m_UV) == offsetof(ScriptingRaycastHit, uv));
static_assert(offsetof(RaycastHit, m_Collider) == offsetof(ScriptingRaycastHit, collider));

void RaycastHit::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    // Two getters differ in name from what they read: get_triangleIndex returns m_FaceID and
    // get_barycentricCoordinate returns m_UV.
    ClassBuilder<RaycastHit>(kEngineAssemblyFileName, kEngine, "RaycastHit", nullptr, kSealed)
        .Field("m_Point", &RaycastHit::m_Point, p)
        .Field("m_Normal", &RaycastHit::m_Normal, p)
        .Field("m_FaceID", &RaycastHit::m_FaceID, p)
        .Field("m_Distance", &RaycastHit::m_Distance, p)
        .Field("m_UV", &RaycastHit::m_UV, p)
        .Field("m_Collider", &RaycastHit::m_Collider, p)
        .Method<&RaycastHit::get_point>("get_point")
        .Method<&RaycastHit::get_normal>("get_normal")
        .Method<&RaycastHit::get_distance>("get_distance")
        .Method<&RaycastHit::get_triangleIndex>("get_triangleIndex")
        .Method<&RaycastHit::get_barycentricCoordinate>("get_barycentricCoordinate")
        .Method<&RaycastHit::get_collider>("get_collider")
        .Done();
}
} // namespace OrvexEngine
