#pragma once
// TouchInputModule: every touch is a pointer with its own event data, pressed in the frame it is
// first seen and forgotten when it ends; on a device without touch support the left mouse button
// drives one fake touch when allowActivationOnStandalone is set.

#include "ScriptApi/UiLibrary/EventSystems/PointerInputModule.h"

namespace OrvexEngine
{
namespace EventSystems
{
struct TouchInputModule : PointerInputModule
{
    Vector2 m_LastMousePosition{};
    Vector2 m_MousePosition{};
    bool m_AllowActivationOnStandalone;

    bool get_allowActivationOnStandalone() const { return m_AllowActivationOnStandalone; }
    void set_allowActivationOnStandalone(bool value) { m_AllowActivationOnStandalone = value; }
    void UpdateModule();
    bool IsModuleSupported();
    bool ShouldActivateModule();
    void Process();
    void DeactivateModule() { ClearSelection(); }
    Managed::StringObject* ToString();

    static void RegisterManagedClass();

private:
    static bool UseFakeInput();
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released);
};
} // namespace EventSystems
} // namespace OrvexEngine
