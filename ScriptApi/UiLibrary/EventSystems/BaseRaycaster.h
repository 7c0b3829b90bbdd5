#pragma once
// Raycasters answer which objects lie under a pointer: every enabled raycaster is listed by
// RaycasterManager in registration order, and the event system asks each to append its hits.
// BaseRaycaster is abstract (Raycast and eventCamera); C++ callers reach a subclass's overrides
// through the statics.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

#include <cstdint>
#include <limits>

namespace OrvexEngine
{
struct Camera;

namespace EventSystems
{
using RaycastResultList = Managed::List<RaycastResult>;

struct BaseRaycaster : UIBehaviour
{
    int32_t get_priority() const { return 0; }
    int32_t get_sortOrderPriority() const { return std::numeric_limits<int32_t>::min(); }
    int32_t get_renderOrderPriority() const { return std::numeric_limits<int32_t>::min(); }
    void OnEnable();
    void OnDisable();
    Managed::StringObject* ToString() const;

    // The overrides of the raycaster's class.
    static void Raycast(BaseRaycaster* raycaster, PointerEventData* eventData, RaycastResultList* resultAppendList);
    static Ref<Camera> EventCamera(BaseRaycaster* raycaster);
    static int32_t SortOrderPriority(BaseRaycaster* raycaster);
    static int32_t RenderOrderPriority(BaseRaycaster* raycaster);

    static void RegisterManagedClass();
};

struct RaycasterManager : Managed::ObjectHeader
{
    static inline Managed::List<BaseRaycaster*>* s_Raycasters = nullptr;

    static void AddRaycaster(BaseRaycaster* baseRaycaster);
    static void RemoveRaycasters(BaseRaycaster* baseRaycaster);
    // The list itself; callers do not change it.
    static Managed::List<BaseRaycaster*>* GetRaycasters();

    static void RegisterManagedClass();
};
} // namespace EventSystems
} // namespace OrvexEngine
