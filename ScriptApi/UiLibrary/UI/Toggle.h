#pragma once
// Toggle: a selectable with an on/off state. Its graphic (a check mark) fades in when on and out
// when off in real time; a click or a submit flips the state when the toggle is active and
// interactable; `onValueChanged` reports the final state. In a ToggleGroup, switching one on
// switches the others off, and the group may refuse to leave all of them off.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"

namespace OrvexEngine
{
namespace UI
{
struct ToggleGroup;

struct Toggle : Selectable
{
    enum class ToggleTransition : int32_t
    {
        None = 0,
        Fade = 1,
    };

    // Raised with the new state.
    struct ToggleEvent : Events::OrvexEvent1<bool>
    {
        static ToggleEvent* New();
        static void RegisterManagedClass();
    };

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;
    Ref<ToggleGroup> m_Group;
    ToggleEvent* onValueChanged = ToggleEvent::New();
    bool m_IsOn = false;

    Ref<ToggleGroup> get_group() const { return m_Group; }
    // Moves the toggle to the new group (registered when active); an active toggle that is on
    // switches the new group's others off.
    void set_group(Ref<ToggleGroup> value);
    bool get_isOn() const { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }
    void Set(bool value) { Set(value, true); }
    // Nothing when unchanged; the group may keep the last toggle on (then the event says true).
    void Set(bool value, bool sendCallback);
    void SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    void Rebuild(CanvasUpdate) {}
    void OnPointerClick(EventSystems::PointerEventData* eventData);
    void OnSubmit(EventSystems::BaseEventData* eventData);
    bool IsDestroyed() const { return EventSystems::UIBehaviour::IsDestroyed(); }
    Ref<Transform> get_transform_element() const { return get_transform(); }

    void OnEnable();
    void Start() { PlayEffect(true); }
    void OnDisable();

    static void RegisterManagedClass();
};
void RegisterManagedClass(Toggle::ToggleTransition*);
} // namespace UI
} // namespace OrvexEngine
