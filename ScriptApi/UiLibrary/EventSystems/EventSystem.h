#pragma once
// EventSystem: the per-scene hub of UI input. Once a frame it ticks its input modules, picks the
// active one and lets it process; it owns the selection (select and deselect go out on a change)
// and casts a pointer against every registered raycaster, sorting the hits nearest and topmost
// first. Only the event system that is `current` processes input.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseInputModule.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

namespace OrvexEngine
{
struct GameObject;

namespace EventSystems
{
struct EventSystem : UIBehaviour
{
    Managed::List<BaseInputModule*>* m_SystemInputModules;
    Ref<BaseInputModule> m_CurrentInputModule;
    Ref<GameObject> m_FirstSelected;
    bool m_sendNavigationEvents = true;
    int32_t m_DragThreshold = 5;
    Ref<GameObject> m_CurrentSelected;
    Ref<GameObject> m_LastSelected;
    bool m_SelectionGuard;
    BaseEventData* m_DummyData;

    static inline EventSystem* s_Current = nullptr;

    static Ref<EventSystem> get_current() { return s_Current; }
    static void set_current(Ref<EventSystem> value) { s_Current = value.Get(); }
    bool get_sendNavigationEvents() const { return m_sendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() const { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    Ref<BaseInputModule> get_currentInputModule() const { return m_CurrentInputModule; }
    Ref<GameObject> get_firstSelectedGameObject() const { return m_FirstSelected; }
    void set_firstSelectedGameObject(Ref<GameObject> value) { m_FirstSelected = value; }
    Ref<GameObject> get_currentSelectedGameObject() const { return m_CurrentSelected; }
    Ref<GameObject> get_lastSelectedGameObject() const { return m_LastSelected; }
    bool get_alreadySelecting() const { return m_SelectionGuard; }

    // The modules on this game object that are active, in component order.
    Managed::List<BaseInputModule*>* SystemInputModules();
    void UpdateModules();
    void SetSelectedGameObject(Ref<GameObject> selected, BaseEventData* pointer);
    void SetSelectedGameObject(Ref<GameObject> selected);
    void RaycastAll(PointerEventData* eventData, RaycastResultList* raycastResults);
    bool IsPointerOverGameObject();
    bool IsPointerOverGameObject(int32_t pointerId);
    Managed::StringObject* ToString();

    void OnEnable();
    void OnDisable();
    void Update();

    // Negative puts lhs first: camera depth, then the raycasters' priorities (only between two
    // raycasters), then sorting layer, order and depth greater first, distance and index smaller.
    static int32_t RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);

    static void RegisterManagedClass();

private:
    BaseEventData* baseEventDataCache();
    void ChangeEventModule(Ref<BaseInputModule> module);
};
} // namespace EventSystems
} // namespace OrvexEngine
