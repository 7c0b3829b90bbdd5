#pragma once
// ToggleGroup: keeps its enabled toggles exclusive. Toggles register themselves while enabled, in
// order; switching one on switches the others off, and unless `allowSwitchOff` is set the last
// one on stays on.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

namespace OrvexEngine
{
namespace UI
{
struct Toggle;

struct ToggleGroup : EventSystems::UIBehaviour
{
    bool m_AllowSwitchOff = false;
    Managed::List<Toggle*>* m_Toggles = NewToggleList();

    bool get_allowSwitchOff() const { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    // Raises System.ArgumentException when the toggle is absent or not registered.
    void ValidateToggleIsInGroup(Toggle* toggle);
    // Every other registered toggle, in order, is switched off with its event.
    void NotifyToggleOn(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    void RegisterToggle(Toggle* toggle);
    bool AnyTogglesOn();
    // The registered toggles that are on, in order, evaluated as it is walked.
    Managed::Enumerator ActiveToggles();
    // Switches every toggle off, whatever allowSwitchOff, and restores the flag.
    void SetAllTogglesOff();

    static void RegisterManagedClass();

private:
    static Managed::List<Toggle*>* NewToggleList();
};
} // namespace UI
} // namespace OrvexEngine
