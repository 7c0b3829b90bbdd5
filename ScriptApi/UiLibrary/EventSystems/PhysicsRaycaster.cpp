/*
 * Turns a pointer's screen position into a camera ray, queries the 3D or 2D physics scene along it
 * and appends a RaycastResult for each hit to the caller's list. Both Raycast versions share the
 * camera lookup and the layer mask, and both leave the list and the event data untouched when
 * there is no camera or no hit. Otherwise they also write the first hit's point and normal into
 * the event data. The 3D version orders its hits by distance first, while the 2D version keeps the
 * order the query returned.
 */
#include "ScriptApi/UiLibrary/EventSystems/PhysicsRaycaster.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <algorithm>
#include <cmath>

namespace OrvexEngine
{
namespace EventSystems
{
// Only the object's own Camera is cached. The main camera is returned without being stored, so an
// object without a Camera repeats the lookup on each call and follows a change of main camera.
Ref<Camera> PhysicsRaycaster::get_eventCamera()
{
    if (!m_EventCamera)
        m_EventCamera = GetComponent<Camera>();
    return m_EventCamera ? m_EventCamera : Ref<Camera>(Camera::get_main());
}

int32_t PhysicsRaycaster::get_depth()
{
    Ref<Camera> camera = get_eventCamera();
    // The cast drops any fraction, so depths 1.2 and 1.8 both report 1.
    return camera ? int32_t(camera->get_depth()) : 0xFFFFFF;
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    Ref<Camera> camera = get_eventCamera();
    // A layer must be in both masks: culling mask 0111 and event mask 0101 leave 0101. The default
    // event mask of -1 has every bit set and passes the culling mask through unchanged.
    return camera ? camera->get_cullingMask() & m_EventMask.m_Mask : kNoEventMaskSet;
}

void PhysicsRaycaster::Raycast(PointerEventData* eventData, RaycastResultList* resultAppendList)
{
    Ref<Camera> camera = get_eventCamera();
    if (!camera)
        return;
    const Ray ray = camera->ScreenPointToRay(Vector3(eventData->position.x, eventData->position.y, 0.0f));
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    Managed::Array<RaycastHit>* hits = s_RaycastAll != nullptr ? s_RaycastAll(ray, distance, get_finalEventMask())
                                                                : Physics::RaycastAll(ray, distance, get_finalEventMask());
    if (hits == nullptr || hits->m_Length == 0)
        return;
    RaycastHit* first = &(*hits)[0];
    // Sorts the query's own array in place. Hits at equal distance may end up in either order,
    // since std::sort is not stable.
    if (hits->m_Length > 1)
        std::sort(first, first + hits->m_Length,
                  [](const RaycastHit& a, const RaycastHit& b) { return a.m_Distance < b.m_Distance; });
    // Has to follow the sort, because only then is the first element the nearest hit.
    eventData->worldPosition = first->m_Point;
    eventData->worldNormal = first->m_Normal;
    for (int32_t i = 0; i < hits->m_Length; ++i)
    {
        const RaycastHit& hit = (*hits)[i];
        RaycastResult result{};
        // A hit without a collider still produces a result, with a null object.
        result.m_GameObject = hit.m_Collider ? hit.m_Collider->get_gameObject() : nullptr;
        result.module = this;
        result.distance = hit.m_Distance;
        // The list may already hold entries, so numbering continues from its size: with 3 entries
        // present, the new hits get 3, 4 and so on.
        result.index = float(resultAppendList->m_Size);
        Managed::ListAdd(resultAppendList, &result);
    }
}

void PhysicsRaycaster::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* stored = ClassOf<SerializeField>();
    using P = PhysicsRaycaster;
    const uint16_t v = kMethodPublic | kMethodVirtual;
    ClassBuilder<P>(kUiAssemblyFileName, kEventSystemsNamespace, "PhysicsRaycaster", ClassOf<BaseRaycaster>())
        .Field("m_EventCamera", &P::m_EventCamera, kFieldPrivate | kFieldNotSerialized)
        .Field("m_EventMask", &P::m_EventMask, kFieldPrivate, {stored})
        .Method<&P::get_eventCamera>("get_eventCamera", v)
        .Method<&P::get_depth>("get_depth", v)
        .Method<&P::get_finalEventMask>("get_finalEventMask")
        .Method<&P::get_eventMask>("get_eventMask")
        .Method<&P::set_eventMask>("set_eventMask")
        .Method<&P::Raycast>("Raycast", v)
        .Done();
}

void Physics2DRaycaster::Raycast(PointerEventData* eventData, RaycastResultList* resultAppendList)
{
    Ref<Camera> camera = get_eventCamera();
    if (!camera)
        return;
    const Ray ray = camera->ScreenPointToRay(Vector3(eventData->position.x, eventData->position.y, 0.0f));
    const float distance = camera->get_farClipPlane() - camera->get_nearClipPlane();
    // The 2D query works in the XY plane, so the z parts of the ray are dropped.
    const Vector2 origin(ray.m_Origin.x, ray.m_Origin.y);
    const Vector2 direction(ray.m_Direction.x, ray.m_Direction.y);
    Managed::Array<RaycastHit2D>* hits =
        s_RaycastAll2D != nullptr ? s_RaycastAll2D(origin, direction, distance, get_finalEventMask())
                                  : Physics2D::RaycastAll(origin, direction, distance, get_finalEventMask());
    if (hits == nullptr || hits->m_Length == 0)
        return;
    eventData->worldPosition = Vector3((*hits)[0].m_Point.x, (*hits)[0].m_Point.y, 0.0f);
    eventData->worldNormal = Vector3((*hits)[0].m_Normal.x, (*hits)[0].m_Normal.y, 0.0f);
    const Vector3 cameraAt = camera->get_transform()->get_position();
    for (int32_t i = 0; i < hits->m_Length; ++i)
    {
        const RaycastHit2D& hit = (*hits)[i];
        // The replaceable lookup wins when set; otherwise the object comes from the collider, or
        // stays null without one.
        Ref<GameObject> hitObject = s_HitObject != nullptr ? s_HitObject(hit)
                                    : hit.m_Collider      ? hit.m_Collider->get_gameObject()
                                                          : Ref<GameObject>();
        RaycastResult result{};
        result.m_GameObject = hitObject;
        result.module = this;
        Ref<Transform> hitTransform = s_HitObject != nullptr && hitObject ? hitObject->get_transform() : hit.get_transform();
        // Without a transform the distance keeps the 0 it got from value initialization.
        if (hitTransform)
        {
            const Vector3 at = hitTransform->get_position();
            // Measured to the object's position, not to the hit point: a camera at (0, 0, -10) and
            // an object at (6, 0, -2) give differences 6, 0 and 8, hence 10.
            const float dx = at.x - cameraAt.x, dy = at.y - cameraAt.y, dz = at.z - cameraAt.z;
            result.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        result.index = float(resultAppendList->m_Size);
        // Only a sprite renderer sorts a 2D hit; any other renderer leaves 0 and 0.
        if (hitObject)
            if (Ref<SpriteRenderer> renderer = hitObject->GetComponent<SpriteRenderer>())
            {
                result.sortingLayer = renderer->get_sortingLayerID();
                result.sortingOrder = renderer->get_sortingOrder();
            }
        Managed::ListAdd(resultAppendList, &result);
    }
}

void Physics2DRaycaster::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t v = kMethodPublic | kMethodVirtual;
    ClassBuilder<Physics2DRaycaster>(kUiAssemblyFileName, kEventSystemsNamespace, "Physics2DRaycaster",
                                     ClassOf<PhysicsRaycaster>())
        .Method<&Physics2DRaycaster::Raycast>("Raycast", v)
        .Done();
}
} // namespace EventSystems
} // namespace OrvexEngine
