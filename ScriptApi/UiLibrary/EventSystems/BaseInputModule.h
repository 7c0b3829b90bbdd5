#pragma once
// BaseInputModule: the abstract base of the input modules on an event system's game object. It
// finds its event system when enabled, keeps reusable event data, and has the shared steps for the
// move direction and pointer enter and exit. C++ callers reach a subclass's overrides through the
// Call statics.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseRaycaster.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

namespace OrvexEngine
{
struct GameObject;

namespace EventSystems
{
struct EventSystem;

struct BaseInputModule : UIBehaviour
{
    RaycastResultList* m_RaycastResultCache;
    AxisEventData* m_AxisEventData;
    Ref<EventSystem> m_EventSystem;
    BaseEventData* m_BaseEventData;

    // Scratch list for RaycastAll, made on first use and emptied after each.
    RaycastResultList* RaycastResultCache();
    Ref<EventSystem> get_eventSystem() const { return m_EventSystem; }

    AxisEventData* GetAxisEventData(float x, float y, float moveDeadZone);
    BaseEventData* GetBaseEventData();
    bool IsPointerOverGameObject(int32_t) { return false; }
    bool ShouldActivateModule() { return get_enabled() && get_gameObject()->get_activeInHierarchy(); }
    void DeactivateModule() {}
    void ActivateModule() {}
    void UpdateModule() {}
    bool IsModuleSupported() { return true; }
    void OnEnable();
    void OnDisable();

    void HandlePointerExitAndEnter(PointerEventData* currentPointerData, Ref<GameObject> newEnterTarget);

    static RaycastResult FindFirstRaycast(RaycastResultList* candidates);
    static MoveDirection DetermineMoveDirection(float x, float y);
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    static Ref<GameObject> FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2);

    // The overrides of the module's class (null modules are the caller's to skip).
    static void CallProcess(BaseInputModule* module);
    static bool CallIsPointerOverGameObject(BaseInputModule* module, int32_t pointerId);
    static bool CallShouldActivateModule(BaseInputModule* module);
    static void CallDeactivateModule(BaseInputModule* module);
    static void CallActivateModule(BaseInputModule* module);
    static void CallUpdateModule(BaseInputModule* module);
    static bool CallIsModuleSupported(BaseInputModule* module);

    static void RegisterManagedClass();
};

// The element of a RaycastResult list.
inline RaycastResult& RaycastResultAt(RaycastResultList* list, int32_t index)
{
    return *static_cast<RaycastResult*>(Managed::ListElementAddress(list, index));
}
} // namespace EventSystems
} // namespace OrvexEngine
