#pragma once
// Button: a left click or a submit raises onClick. A submit has no release to follow it, so the
// button flashes its pressed state for the fade time of its colours (unscaled time) and then
// shows its own state again.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"

namespace OrvexEngine
{
namespace EventSystems
{
struct BaseEventData;
struct PointerEventData;
} // namespace EventSystems

namespace UI
{
struct Button : Selectable
{
    // The click event; its persistent calls come from the scene.
    struct ButtonClickedEvent : Events::OrvexEvent
    {
        static ButtonClickedEvent* New();
        static void RegisterManagedClass();
    };

    ButtonClickedEvent* m_OnClick = ButtonClickedEvent::New();

    ButtonClickedEvent* get_onClick() const { return m_OnClick; }
    void set_onClick(ButtonClickedEvent* value) { m_OnClick = value; }

    // Presses for the left button only.
    void OnPointerClick(EventSystems::PointerEventData* eventData);
    // Presses, then, while still active and interactable, flashes the pressed state.
    void OnSubmit(EventSystems::BaseEventData* eventData);

    static void RegisterManagedClass();

private:
    // Raises onClick when the button is active and interactable.
    void Press();
    Managed::Enumerator OnFinishSubmit();
};
} // namespace UI
} // namespace OrvexEngine
