/*
 * Turns polled mouse, axis and button input into UI events, once per Process call. UpdateModule
 * shifts the current mouse position into the previous one, and ShouldActivateModule compares the
 * two, so it depends on UpdateModule having run first. ActivateModule picks the object to select.
 * Process then sends the update event, navigation events if they are enabled and still wanted, and
 * finally the mouse events, which go through the press, release, move and drag steps inherited
 * from PointerInputModule.
 */
#include "ScriptApi/UiLibrary/EventSystems/StandaloneInputModule.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/Attributes.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
Vector2 MouseAt()
{
    const Vector3 mouse = Input::get_mousePosition();
    return Vector2(mouse.x, mouse.y);
}

// Takes the field by reference so that the default is written back and later calls return that
// same string. Setting a name to null through its setter therefore brings the default back: after
// set_horizontalAxis(nullptr), get_horizontalAxis returns "Horizontal".
Managed::StringObject* NameOr(Managed::StringObject*& field, const char* fallback)
{
    if (field == nullptr)
        field = Managed::StringNew(fallback);
    return field;
}
} // namespace

// The pointer parameter is unnamed and unread; its type alone selects this overload for the nested
// enum.
void RegisterManagedClass(StandaloneInputModule::InputMode*)
{
    Managed::ClassBuilder<StandaloneInputModule::InputMode>(kUiAssemblyFileName, kEventSystemsNamespace,
                                                            "StandaloneInputModule/InputMode", nullptr,
                                                            Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

Managed::StringObject* StandaloneInputModule::HorizontalAxis() { return NameOr(m_HorizontalAxis, "Horizontal"); }
Managed::StringObject* StandaloneInputModule::VerticalAxis() { return NameOr(m_VerticalAxis, "Vertical"); }
Managed::StringObject* StandaloneInputModule::SubmitButton() { return NameOr(m_SubmitButton, "Submit"); }
Managed::StringObject* StandaloneInputModule::CancelButton() { return NameOr(m_CancelButton, "Cancel"); }

// Must shift before reading the mouse, or both fields would hold the new position and movement
// would never show in ShouldActivateModule.
void StandaloneInputModule::UpdateModule()
{
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = MouseAt();
}

bool StandaloneInputModule::IsModuleSupported()
{
    return m_AllowActivationOnMobileDevice || Input::get_mousePresent();
}

// Uses |= rather than ||, so a hit on submit does not skip the later axis and mouse queries. Any
// mouse movement counts, with no threshold: a step of one unit gives a squared length of 1, which
// is above 0.
bool StandaloneInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    // Every query runs each time.
    bool shouldActivate = Input::GetButtonDown(SubmitButton());
    shouldActivate |= Input::GetButtonDown(CancelButton());
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(HorizontalAxis()), 0.0f);
    shouldActivate |= !Mathf::Approximately(Input::GetAxisRaw(VerticalAxis()), 0.0f);
    shouldActivate |= (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    shouldActivate |= Input::GetMouseButtonDown(0);
    return shouldActivate;
}

// Makes both positions equal, so movement from before activation is not counted as new. The
// selection falls back from the current object to the last selected one and then to the first
// selected one; if all three are empty, an empty reference is passed on.
void StandaloneInputModule::ActivateModule()
{
    m_MousePosition = MouseAt();
    m_LastMousePosition = m_MousePosition;
    Ref<GameObject> toSelect = m_EventSystem->get_currentSelectedGameObject();
    if (!toSelect)
        toSelect = m_EventSystem->get_lastSelectedGameObject();
    if (!toSelect)
        toSelect = m_EventSystem->get_firstSelectedGameObject();
    m_EventSystem->SetSelectedGameObject(toSelect, GetBaseEventData());
}

// The update event goes out even when navigation events are off, and mouse handling runs whatever
// the earlier steps return. A handler that uses the update event blocks both move and submit for
// this frame, and one that uses the move event blocks submit and cancel.
void StandaloneInputModule::Process()
{
    bool usedEvent = SendUpdateEventToSelectedObject();
    if (m_EventSystem->get_sendNavigationEvents())
    {
        if (!usedEvent)
            usedEvent |= SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
    ProcessMouseEvent();
}

bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    // With nothing selected the result is false, so Process still goes on to the move and submit
    // steps.
    Ref<GameObject> selected = m_EventSystem->get_currentSelectedGameObject();
    if (!selected)
        return false;
    BaseEventData* data = GetBaseEventData();
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, ExecuteEvents::get_updateSelectedHandler());
    return data->get_used();
}

// A fresh press of either axis passes at once, whatever the repeat timer says; a held direction
// has to wait until the time is strictly past m_NextAction.
bool StandaloneInputModule::AllowMoveEventProcessing(float time)
{
    bool allow = Input::GetButtonDown(HorizontalAxis());
    allow |= Input::GetButtonDown(VerticalAxis());
    allow |= time > m_NextAction;
    return allow;
}

// On the frame an axis button goes down, a partial value is snapped to full strength, so a raw x
// of 0.3 becomes 1 and -0.3 becomes -1. Zero stays zero, and on other frames the raw value is
// kept.
Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move(Input::GetAxisRaw(HorizontalAxis()), Input::GetAxisRaw(VerticalAxis()));
    if (Input::GetButtonDown(HorizontalAxis()))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (Input::GetButtonDown(VerticalAxis()))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    // Unscaled time keeps the repeat rate independent of the game's time scale.
    const float time = Time::get_unscaledTime();
    if (!AllowMoveEventProcessing(time))
        return false;
    const Vector2 movement = GetRawMoveVector();
    AxisEventData* axisEventData = GetAxisEventData(movement.x, movement.y, 0.6f);
    // A vector that is about zero on both axes sends nothing, but the timer below is still
    // restarted.
    if (!Mathf::Approximately(axisEventData->m_MoveVector.x, 0.0f) ||
        !Mathf::Approximately(axisEventData->m_MoveVector.y, 0.0f))
        ExecuteEvents::Execute<IMoveHandler>(m_EventSystem->get_currentSelectedGameObject(), axisEventData,
                                             ExecuteEvents::get_moveHandler());
    // At the default 10 actions per second, an attempt at time 2.0 sets the next one to 2.1, so a
    // direction still held at 2.05 is refused and one at 2.15 goes through.
    m_NextAction = time + 1.0f / m_InputActionsPerSecond;
    return axisEventData->get_used();
}

// Submit and cancel can both fire in one frame, and they share one event data object, so the
// result tells whether it was used, not by which handler. The selection is read again before each
// send because the submit handler may have changed it.
bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    if (!m_EventSystem->get_currentSelectedGameObject())
        return false;
    BaseEventData* data = GetBaseEventData();
    if (Input::GetButtonDown(SubmitButton()))
        ExecuteEvents::Execute<ISubmitHandler>(m_EventSystem->get_currentSelectedGameObject(), data,
                                               ExecuteEvents::get_submitHandler());
    if (Input::GetButtonDown(CancelButton()))
        ExecuteEvents::Execute<ICancelHandler>(m_EventSystem->get_currentSelectedGameObject(), data,
                                               ExecuteEvents::get_cancelHandler());
    return data->get_used();
}

// Goes through the Call... helpers so that overrides in the module's class are honoured. Within a
// button, press and release come before the drag step, so a drag sees the press state already
// updated.
void StandaloneInputModule::ProcessMouseEvent()
{
    MouseState* mouseData = CallGetMousePointerEventData(this);
    const bool pressed = mouseData->AnyPressesThisFrame();
    const bool released = mouseData->AnyReleasesThisFrame();
    MouseButtonEventData* left = mouseData->GetButtonState(PointerEventData::InputButton::Left)->m_EventData;
    // Presses and releases are checked over all tracked buttons, while movement and scrolling are
    // read from the left button's data alone.
    if (!pressed && !released && !left->buttonData->IsPointerMoving() && !left->buttonData->IsScrolling())
        return;

    ProcessMousePress(left);
    CallProcessMove(this, left->buttonData);
    CallProcessDrag(this, left->buttonData);

    // Right and middle get no move step: hovering is tracked through the left button's data, so
    // enter and exit are not sent once per button.
    for (PointerEventData::InputButton button : {PointerEventData::InputButton::Right,
                                                 PointerEventData::InputButton::Middle})
    {
        MouseButtonEventData* other = mouseData->GetButtonState(button)->m_EventData;
        ProcessMousePress(other);
        CallProcessDrag(this, other->buttonData);
    }

    // The wheel is handled last and aims at what lies under the pointer, not at the selected
    // object.
    if (!Mathf::Approximately(left->buttonData->scrollDelta.get_sqrMagnitude(), 0.0f))
    {
        Ref<GameObject> scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left->buttonData->pointerCurrentRaycast.m_GameObject);
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(scrollHandler, left->buttonData,
                                                        ExecuteEvents::get_scrollHandler());
    }
}

// Press is tested before release, so a click that begins and ends within one frame runs both
// sequences in the right order.
void StandaloneInputModule::ProcessMousePress(MouseButtonEventData* data)
{
    PointerEventData* pointerEvent = data->buttonData;
    if (data->PressedThisFrame())
        RunPressSequence(pointerEvent, false);
    if (data->ReleasedThisFrame())
    {
        RunReleaseSequence(pointerEvent);
        Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
        // When the object under the pointer at release differs from the recorded pointerEnter, the
        // pointer first leaves everything (null target) and then enters the current object, which
        // rebuilds the hover state from nothing.
        if (currentOverGo != pointerEvent->pointerEnter)
        {
            HandlePointerExitAndEnter(pointerEvent, nullptr);
            HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        }
    }
}

// The timer and the mouse positions are per-run state and are marked as not serialized; the axis
// and button names, the repeat rate and the mobile flag carry SerializeField. Registration strings
// are separate from the C++ identifiers, so a renamed member needs its string considered too.
void StandaloneInputModule::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* stored = ClassOf<SerializeField>();
    using S = StandaloneInputModule;
    const uint16_t v = kMethodPublic | kMethodVirtual;
    const uint16_t ns = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<S>(kUiAssemblyFileName, kEventSystemsNamespace, "StandaloneInputModule",
                    ClassOf<PointerInputModule>())
        .Field("m_NextAction", &S::m_NextAction, ns)
        .Field("m_LastMousePosition", &S::m_LastMousePosition, ns)
        .Field("m_MousePosition", &S::m_MousePosition, ns)
        .Field("m_HorizontalAxis", &S::m_HorizontalAxis, kFieldPrivate, {stored})
        .Field("m_VerticalAxis", &S::m_VerticalAxis, kFieldPrivate, {stored})
        .Field("m_SubmitButton", &S::m_SubmitButton, kFieldPrivate, {stored})
        .Field("m_CancelButton", &S::m_CancelButton, kFieldPrivate, {stored})
        .Field("m_InputActionsPerSecond", &S::m_InputActionsPerSecond, kFieldPrivate, {stored})
        .Field("m_AllowActivationOnMobileDevice", &S::m_AllowActivationOnMobileDevice, kFieldPrivate, {stored})
        // Obsolete: "Mode is no longer needed on input module as it handles both mouse and keyboard
        // simultaneously."
        .Method<&S::get_inputMode>("get_inputMode")
        .Method<&S::get_horizontalAxis>("get_horizontalAxis")
        .Method<&S::set_horizontalAxis>("set_horizontalAxis")
        .Method<&S::get_verticalAxis>("get_verticalAxis")
        .Method<&S::set_verticalAxis>("set_verticalAxis")
        .Method<&S::get_submitButton>("get_submitButton")
        .Method<&S::set_submitButton>("set_submitButton")
        .Method<&S::get_cancelButton>("get_cancelButton")
        .Method<&S::set_cancelButton>("set_cancelButton")
        .Method<&S::get_inputActionsPerSecond>("get_inputActionsPerSecond")
        .Method<&S::set_inputActionsPerSecond>("set_inputActionsPerSecond")
        .Method<&S::get_allowActivationOnMobileDevice>("get_allowActivationOnMobileDevice")
        .Method<&S::set_allowActivationOnMobileDevice>("set_allowActivationOnMobileDevice")
        .Method<&S::UpdateModule>("UpdateModule", v)
        .Method<&S::IsModuleSupported>("IsModuleSupported", v)
        .Method<&S::ShouldActivateModule>("ShouldActivateModule", v)
        .Method<&S::ActivateModule>("ActivateModule", v)
        .Method<&S::DeactivateModule>("DeactivateModule", v)
        .Method<&S::Process>("Process", v)
        .Done();
}
} // namespace EventSystems
} // namespace OrvexEngine
