/*
 * Feeds touches, or the left mouse button where touch is not supported, into the press, release,
 * move and drag steps shared by the pointer modules. Process chooses between FakeTouches and
 * ProcessTouchEvents, and both hand their pointer to ProcessTouchPress before any move or drag.
 * The stored mouse positions serve just to decide on activation in the fake case, and need
 * UpdateModule to run before ShouldActivateModule. Real touches drop their event data on release,
 * while the fake touch keeps using the mouse's data.
 */
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
Vector2 MousePosition2D()
{
    const Vector3 mouse = Input::get_mousePosition();
    return Vector2(mouse.x, mouse.y);
}
} // namespace

// The old position has to be saved before the new one is read, since the difference between them
// is what wakes the module under fake input.
void TouchInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MousePosition2D();
}

bool TouchInputModule::IsModuleSupported()
{
    return m_AllowActivationOnStandalone || Input::get_touchSupported();
}

bool TouchInputModule::UseFakeInput()
{
    return !Input::get_touchSupported();
}

// With fake input, a left press or any mouse movement is enough. With real touches, one that has
// begun, is moving or is resting activates the module, while a list holding just ended or
// cancelled touches does not.
bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    if (UseFakeInput())
    {
        const bool down = Input::GetMouseButtonDown(0);
        return down || (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    }
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const TouchPhase phase = Input::GetTouch(i).m_Phase;
        if (phase == TouchPhase::Began || phase == TouchPhase::Moved || phase == TouchPhase::Stationary)
            return true;
    }
    return false;
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

// The left button's frame state stands in for the begin and end of a touch, and the pointer data
// comes through the overridable mouse query.
void TouchInputModule::FakeTouches()
{
    MouseState* state = CallGetMousePointerEventData(this);
    MouseButtonEventData* left = state->GetButtonState(PointerEventData::InputButton::Left)->m_EventData;
    // Clears the delta on the press frame, so the distance the mouse covered before the press is
    // not taken as movement of the new touch.
    if (left->PressedThisFrame())
        left->buttonData->delta = Vector2(0.0f, 0.0f);
    ProcessTouchPress(left->buttonData, left->PressedThisFrame(), left->ReleasedThisFrame());
    // A finger that is not down has no position, so move and drag run while the button is held and
    // hovering with the button up sends nothing.
    if (Input::GetMouseButton(0))
    {
        CallProcessMove(this, left->buttonData);
        CallProcessDrag(this, left->buttonData);
    }
}

// For each touch, the press and release steps run first. A released touch skips move and drag, and
// its data is removed only after ProcessTouchPress, which still needs it to send the release and
// exit events.
void TouchInputModule::ProcessTouchEvents()
{
    for (int32_t i = 0; i < Input::get_touchCount(); ++i)
    {
        const Touch touch = Input::GetTouch(i);
        bool pressed = false, released = false;
        PointerEventData* pointer = GetTouchPointerEventData(touch, pressed, released);
        ProcessTouchPress(pointer, pressed, released);
        if (!released)
        {
            CallProcessMove(this, pointer);
            CallProcessDrag(this, pointer);
        }
        else
            RemovePointerData(pointer);
    }
}

// Both flags may be set for a tap that starts and ends in one frame; the press then runs first.
// Passing true asks the press sequence for its enter step, because a touch has no hovering before
// it lands.
void TouchInputModule::ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released)
{
    if (pressed)
        RunPressSequence(pointerEvent, true);
    if (released)
    {
        RunReleaseSequence(pointerEvent);
        // A lifted finger is over nothing, so the exit event is sent and pointerEnter cleared. The
        // exit must come first, as pointerEnter is its target.
        if (pointerEvent->pointerEnter)
            ExecuteEvents::ExecuteHierarchy<IPointerExitHandler>(pointerEvent->pointerEnter, pointerEvent,
                                                                 ExecuteEvents::get_pointerExitHandler());
        pointerEvent->pointerEnter = nullptr;
    }
}

// Fake input gives a heading plus the left mouse pointer's data, or the heading alone if that
// pointer has none yet. Touch input gives the heading and then one bracketed line per stored
// pointer, led by its id.
Managed::StringObject* TouchInputModule::ToString()
{
    std::string text = UseFakeInput() ? "Input: Faked\n" : "Input: Touch\n";
    if (UseFakeInput())
    {
        if (PointerEventData* data = GetLastPointerEventData(kMouseLeftId))
            text += Managed::StringToUTF8(data->ToString()) + "\n";
    }
    else
    {
        Managed::List<PointerEventData*>* all = PointerData();
        for (int32_t i = 0; i < all->m_Size; ++i)
        {
            // ListElementAddress yields the address of the slot, and the slot itself holds a
            // pointer, hence the cast to a double pointer and the dereference.
            PointerEventData* data = *static_cast<PointerEventData**>(Managed::ListElementAddress(all, i));
            // g++ 12 reports a copy beyond the largest object, and an overlapping one, when a literal
            // is put before a moved string; the library's insert does neither.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            text += "[" + std::to_string(data->pointerId) + ", " + Managed::StringToUTF8(data->ToString()) + "]\n";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        }
    }
    return Managed::StringNew(text.c_str());
}

// ToString is registered as virtual along with the module callbacks, so managed callers can reach
// this version through the base class. The two mouse positions are kept out of serialization.
void TouchInputModule::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* stored = ClassOf<SerializeField>();
    using T = TouchInputModule;
    const uint16_t v = kMethodPublic | kMethodVirtual;
    ClassBuilder<T>(kUiAssemblyFileName, kEventSystemsNamespace, "TouchInputModule", ClassOf<PointerInputModule>())
        .Field("m_LastMousePosition", &T::m_LastMousePosition, kFieldPrivate | kFieldNotSerialized)
        .Field("m_MousePosition", &T::m_MousePosition, kFieldPrivate | kFieldNotSerialized)
        .Field("m_AllowActivationOnStandalone", &T::m_AllowActivationOnStandalone, kFieldPrivate, {stored})
        .Method<&T::get_allowActivationOnStandalone>("get_allowActivationOnStandalone")
        .Method<&T::set_allowActivationOnStandalone>("set_allowActivationOnStandalone")
        .Method<&T::UpdateModule>("UpdateModule", v)
        .Method<&T::IsModuleSupported>("IsModuleSupported", v)
        .Method<&T::ShouldActivateModule>("ShouldActivateModule", v)
        .Method<&T::Process>("Process", v)
        .Method<&T::DeactivateModule>("DeactivateModule", v)
        .Method<&T::ToString>("ToString", v)
        .Done();
}
} // namespace EventSystems
} // namespace OrvexEngine
