#pragma once
// The raycasters of scene colliders through an event camera (the own Camera, else the main
// camera): PhysicsRaycaster over the 3D queries, hits nearest first; Physics2DRaycaster over the 2D
// queries, with the hit object's renderer sorting. The queries go through replaceable function
// pointers so that the hit mapping can be checked against a stand-in query.

#include "ScriptApi/LayerMask.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/RaycastHit.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseRaycaster.h"

namespace OrvexEngine
{
namespace EventSystems
{
struct PhysicsRaycaster : BaseRaycaster
{
    static constexpr int32_t kNoEventMaskSet = -1;
    using Query3D = Managed::Array<RaycastHit>* (*)(Ray ray, float maxDistance, int32_t layerMask);
    static inline Query3D s_RaycastAll = nullptr; // null: Physics.RaycastAll

    Ref<Camera> m_EventCamera;
    LayerMask m_EventMask = LayerMask(kNoEventMaskSet);

    Ref<Camera> get_eventCamera();
    int32_t get_depth();
    int32_t get_finalEventMask();
    LayerMask get_eventMask() const { return m_EventMask; }
    void set_eventMask(LayerMask value) { m_EventMask = value; }
    void Raycast(PointerEventData* eventData, RaycastResultList* resultAppendList);

    static void RegisterManagedClass();
};

struct Physics2DRaycaster : PhysicsRaycaster
{
    using Query2D = Managed::Array<RaycastHit2D>* (*)(Vector2 origin, Vector2 direction, float distance,
                                                      int32_t layerMask);
    static inline Query2D s_RaycastAll2D = nullptr; // null: Physics2D.RaycastAll
    // The hit's object and its sorting, for a stand-in query (null: from the hit's collider).
    using HitObject2D = Ref<GameObject> (*)(const RaycastHit2D& hit);
    static inline HitObject2D s_HitObject = nullptr;

    void Raycast(PointerEventData* eventData, RaycastResultList* resultAppendList);

    static void RegisterManagedClass();
};
} // namespace EventSystems
} // namespace OrvexEngine
