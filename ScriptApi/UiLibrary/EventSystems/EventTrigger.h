#pragma once
// EventTrigger: a component that handles every UI event and runs the configured callbacks of the
// event's type, in list order (several entries of one type all run). `delegates` is null until
// scene data or a script sets it; then a null list ignores every event.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"

namespace OrvexEngine
{
namespace EventSystems
{
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};
void RegisterManagedClass(EventTriggerType*);

// The callback of an entry: a typed event with one BaseEventData argument.
using TriggerEvent = Events::OrvexEvent1<Managed::ObjectHeader*>;
TriggerEvent* NewTriggerEvent();

struct EventTriggerEntry : Managed::ObjectHeader
{
    EventTriggerType eventID = EventTriggerType::PointerClick;
    TriggerEvent* callback = NewTriggerEvent();

    static void RegisterManagedClass();
};

struct EventTrigger : MonoBehaviour
{
    Managed::List<EventTriggerEntry*>* delegates;

    void OnPointerEnter(PointerEventData* eventData) { Execute(EventTriggerType::PointerEnter, eventData); }
    void OnPointerExit(PointerEventData* eventData) { Execute(EventTriggerType::PointerExit, eventData); }
    void OnDrag(PointerEventData* eventData) { Execute(EventTriggerType::Drag, eventData); }
    void OnDrop(PointerEventData* eventData) { Execute(EventTriggerType::Drop, eventData); }
    void OnPointerDown(PointerEventData* eventData) { Execute(EventTriggerType::PointerDown, eventData); }
    void OnPointerUp(PointerEventData* eventData) { Execute(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData* eventData) { Execute(EventTriggerType::PointerClick, eventData); }
    void OnSelect(BaseEventData* eventData) { Execute(EventTriggerType::Select, eventData); }
    void OnDeselect(BaseEventData* eventData) { Execute(EventTriggerType::Deselect, eventData); }
    void OnScroll(PointerEventData* eventData) { Execute(EventTriggerType::Scroll, eventData); }
    void OnMove(AxisEventData* eventData) { Execute(EventTriggerType::Move, eventData); }
    void OnUpdateSelected(BaseEventData* eventData) { Execute(EventTriggerType::UpdateSelected, eventData); }
    void OnInitializePotentialDrag(PointerEventData* eventData)
    {
        Execute(EventTriggerType::InitializePotentialDrag, eventData);
    }
    void OnBeginDrag(PointerEventData* eventData) { Execute(EventTriggerType::BeginDrag, eventData); }
    void OnEndDrag(PointerEventData* eventData) { Execute(EventTriggerType::EndDrag, eventData); }
    void OnSubmit(BaseEventData* eventData) { Execute(EventTriggerType::Submit, eventData); }
    void OnCancel(BaseEventData* eventData) { Execute(EventTriggerType::Cancel, eventData); }

    static void RegisterManagedClass();

private:
    void Execute(EventTriggerType id, BaseEventData* eventData);
};
} // namespace EventSystems
} // namespace OrvexEngine
