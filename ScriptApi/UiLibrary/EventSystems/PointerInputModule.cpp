/*
 * Keeps one event data record per pointer id and turns touch and mouse input into enter, exit,
 * press, click, drag and drop events. A refresh step first updates a pointer's position, delta and
 * raycast; the move, press, drag and release steps read those fields and so depend on it having
 * run. The press step stores the press and drag targets, the drag step may cancel the press, and
 * the release step uses what is left and clears it. The mouse holds three records, with right and
 * middle copied from left. Managed callers' entry points go through method records that
 * registration fills in.
 */
#include "ScriptApi/UiLibrary/EventSystems/PointerInputModule.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
// These stay null until RegisterManagedClass runs, which is why the Call functions ask for the
// class before reading them.
const Managed::MethodRecord* s_ProcessMove = nullptr;
const Managed::MethodRecord* s_ProcessDrag = nullptr;
const Managed::MethodRecord* s_GetMousePointerEventData = nullptr;

template <typename T>
T* NewObject()
{
    return static_cast<T*>(Managed::ObjectNewConstructed(Managed::ClassOf<T>()));
}

template <typename E>
E* ElementAt(Managed::List<E*>* list, int32_t index)
{
    // The list yields the address of a slot, and the slot itself holds a pointer, hence the double
    // indirection. The index is not checked here.
    return *static_cast<E**>(Managed::ListElementAddress(list, index));
}

// Closes the gap by moving later elements down one slot, which keeps their order: removing index 0
// from A, B, C leaves B, C and a null slot with size 2. The index must be below the size, so the
// list can't be empty.
template <typename E>
void RemoveElementAt(Managed::List<E*>* list, int32_t index)
{
    for (int32_t i = index; i + 1 < list->m_Size; ++i)
        *static_cast<E**>(Managed::ListElementAddress(list, i)) = ElementAt(list, i + 1);
    *static_cast<E**>(Managed::ListElementAddress(list, list->m_Size - 1)) = nullptr;
    // The size drops only after the last slot is nulled, so the unused slot holds no reference to
    // the removed object. The version changes as well, as managed list enumerators use it to
    // notice modification.
    --list->m_Size;
    ++list->m_Version;
}

// Gives an empty string for a null object or a null text, so callers can append the result without
// a check.
std::string ModuleText(Managed::ObjectHeader* object)
{
    Managed::StringObject* text = object != nullptr ? Managed::ObjectToString(object) : nullptr;
    return text != nullptr ? Managed::StringToUTF8(text) : std::string();
}
} // namespace

// --- Mouse state ---------------------------------------------------------------------------------

bool MouseButtonEventData::PressedThisFrame() const
{
    // A button that went down and up within one frame counts as pressed here and also as released
    // in ReleasedThisFrame, so a quick click is missed by neither test.
    return buttonState == PointerEventData::FramePressState::Pressed ||
           buttonState == PointerEventData::FramePressState::PressedAndReleased;
}

bool MouseButtonEventData::ReleasedThisFrame() const
{
    return buttonState == PointerEventData::FramePressState::Released ||
           buttonState == PointerEventData::FramePressState::PressedAndReleased;
}

void MouseButtonEventData::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<MouseButtonEventData>(kUiAssemblyFileName, kEventSystemsNamespace,
                                       "PointerInputModule/MouseButtonEventData")
        .Field("buttonState", &MouseButtonEventData::buttonState)
        .Field("buttonData", &MouseButtonEventData::buttonData)
        .Method<&MouseButtonEventData::PressedThisFrame>("PressedThisFrame")
        .Method<&MouseButtonEventData::ReleasedThisFrame>("ReleasedThisFrame")
        .Done();
}

void ButtonState::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<ButtonState>(kUiAssemblyFileName, kEventSystemsNamespace, "PointerInputModule/ButtonState")
        .Field("m_Button", &ButtonState::m_Button, kFieldPrivate)
        .Field("m_EventData", &ButtonState::m_EventData, kFieldPrivate)
        .Done();
}

// Creates the list on first use. The other methods go through here because the field itself may
// still be null.
Managed::List<ButtonState*>* MouseState::Tracked()
{
    if (m_TrackedButtons == nullptr)
        m_TrackedButtons = static_cast<Managed::List<ButtonState*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<ButtonState*>>(), 3));
    return m_TrackedButtons;
}

bool MouseState::AnyPressesThisFrame()
{
    Managed::List<ButtonState*>* tracked = Tracked();
    // Each entry's event data is read without a null check, which relies on GetButtonState
    // attaching it before the entry joins the list.
    for (int32_t i = 0; i < tracked->m_Size; ++i)
        if (ElementAt(tracked, i)->m_EventData->PressedThisFrame())
            return true;
    return false;
}

bool MouseState::AnyReleasesThisFrame()
{
    Managed::List<ButtonState*>* tracked = Tracked();
    for (int32_t i = 0; i < tracked->m_Size; ++i)
        if (ElementAt(tracked, i)->m_EventData->ReleasedThisFrame())
            return true;
    return false;
}

// Finds the entry for a button or adds one, so a button has at most one entry and repeated calls
// return the same object.
ButtonState* MouseState::GetButtonState(PointerEventData::InputButton button)
{
    Managed::List<ButtonState*>* tracked = Tracked();
    for (int32_t i = 0; i < tracked->m_Size; ++i)
        if (ElementAt(tracked, i)->m_Button == button)
            return ElementAt(tracked, i);
    auto* state = NewObject<ButtonState>();
    state->m_Button = button;
    state->m_EventData = NewObject<MouseButtonEventData>();
    Managed::ListAdd(tracked, &state);
    return state;
}

// Overwrites the button's state in place. Nothing here resets a state when the frame ends, so a
// Pressed value lasts until the next call for that button replaces it.
void MouseState::SetButtonState(PointerEventData::InputButton button,
                                PointerEventData::FramePressState stateForMouseButton, PointerEventData* data)
{
    ButtonState* state = GetButtonState(button);
    state->m_EventData->buttonState = stateForMouseButton;
    state->m_EventData->buttonData = data;
}

void MouseState::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<MouseState>(kUiAssemblyFileName, kEventSystemsNamespace, "PointerInputModule/MouseState")
        .Field("m_TrackedButtons", &MouseState::m_TrackedButtons, kFieldPrivate)
        .Method<&MouseState::AnyPressesThisFrame>("AnyPressesThisFrame")
        .Method<&MouseState::AnyReleasesThisFrame>("AnyReleasesThisFrame")
        .Method<&MouseState::GetButtonState>("GetButtonState")
        .Method<&MouseState::SetButtonState>("SetButtonState")
        .Done();
}

// --- Pointer data --------------------------------------------------------------------------------

Managed::List<PointerEventData*>* PointerInputModule::PointerData()
{
    if (m_PointerData == nullptr)
        m_PointerData = static_cast<Managed::List<PointerEventData*>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<PointerEventData*>>(), 4));
    return m_PointerData;
}

// Returns true only when a record was created. False covers both a record that was found and one
// that is absent with create off, so callers tell those two apart by whether data is null.
bool PointerInputModule::GetPointerData(int32_t id, PointerEventData*& data, bool create)
{
    Managed::List<PointerEventData*>* all = PointerData();
    for (int32_t i = 0; i < all->m_Size; ++i)
        if (ElementAt(all, i)->pointerId == id)
        {
            data = ElementAt(all, i);
            return false;
        }
    // Clears the caller's pointer before the early return, so a failed lookup can't leave an older
    // record in it.
    data = nullptr;
    if (!create)
        return false;
    data = PointerEventData::New(m_EventSystem);
    // The id is the lookup key, so it must be set for later calls to find this record instead of
    // adding another.
    data->pointerId = id;
    Managed::ListAdd(all, &data);
    return true;
}

// Matches by id rather than by object, so another record with the same id also removes the tracked
// one. An unknown id changes nothing.
void PointerInputModule::RemovePointerData(PointerEventData* data)
{
    Managed::List<PointerEventData*>* all = PointerData();
    for (int32_t i = 0; i < all->m_Size; ++i)
        if (ElementAt(all, i)->pointerId == data->pointerId)
        {
            RemoveElementAt(all, i);
            return;
        }
}

PointerEventData* PointerInputModule::GetLastPointerEventData(int32_t id)
{
    PointerEventData* data = nullptr;
    GetPointerData(id, data, false);
    return data;
}

// An id that was never tracked gives false, the same as a tracked pointer that is over nothing.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    PointerEventData* last = GetLastPointerEventData(pointerId);
    return last != nullptr && last->pointerEnter;
}

void PointerInputModule::RaycastPointer(PointerEventData* data)
{
    RaycastResultList* cache = RaycastResultCache();
    m_EventSystem->RaycastAll(data, cache);
    data->pointerCurrentRaycast = FindFirstRaycast(cache);
    // The cache is reused for each pointer, so it is emptied once the first hit has been taken;
    // otherwise these hits would mix with those of the next raycast.
    Managed::ListClear(cache);
}

// Refreshes the record of one finger and reports through the two flags whether the touch started
// or ended. Both can be true at once, when a finger is first seen in its Ended or Canceled phase.
PointerEventData* PointerInputModule::GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released)
{
    PointerEventData* data = nullptr;
    const bool created = GetPointerData(input.m_FingerId, data, true);
    data->Reset();
    // A finger without a record counts as pressed whatever its phase, so a touch whose Began phase
    // was not seen still starts a press.
    pressed = created || input.m_Phase == TouchPhase::Began;
    released = input.m_Phase == TouchPhase::Canceled || input.m_Phase == TouchPhase::Ended;
    if (created)
        data->position = input.m_Position;
    // Must come before the position is overwritten, as it needs the previous one: from (100, 50)
    // to (110, 45) gives (10, -5). A press reports no movement.
    data->delta = pressed ? Vector2(0.0f, 0.0f) : input.m_Position - data->position;
    data->position = input.m_Position;
    data->button = PointerEventData::InputButton::Left;
    RaycastPointer(data);
    return data;
}

PointerEventData::FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool pressed = Input::GetMouseButtonDown(buttonId);
    const bool released = Input::GetMouseButtonUp(buttonId);
    // The combined case is tested first, since either single test below would also match it and
    // lose half of the information.
    if (pressed && released)
        return PointerEventData::FramePressState::PressedAndReleased;
    if (pressed)
        return PointerEventData::FramePressState::Pressed;
    if (released)
        return PointerEventData::FramePressState::Released;
    return PointerEventData::FramePressState::NotChanged;
}

// Refreshes the left record fully, raycast included, then copies the shared values to right and
// middle, so one raycast serves all three buttons. The same MouseState object is returned on each
// call, so its contents change with the next call.
MouseState* PointerInputModule::GetMousePointerEventData()
{
    if (m_MouseState == nullptr)
        m_MouseState = NewObject<MouseState>();
    PointerEventData* left = nullptr;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    const Vector3 mouse3 = Input::get_mousePosition();
    const Vector2 mouse(mouse3.x, mouse3.y);
    // Seeds a new record with the current position, so its first delta is zero and not a jump from
    // the initial position.
    if (created)
        left->position = mouse;
    left->delta = mouse - left->position;
    left->position = mouse;
    left->scrollDelta = Input::get_mouseScrollDelta();
    left->button = PointerEventData::InputButton::Left;
    // Has to run before the copies below, which carry its raycast result to the other two records.
    RaycastPointer(left);

    PointerEventData* right = nullptr;
    GetPointerData(kMouseRightId, right, true);
    CopyFromTo(left, right);
    // The copy leaves the button alone, so each record is given its own.
    right->button = PointerEventData::InputButton::Right;
    PointerEventData* middle = nullptr;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(left, middle);
    middle->button = PointerEventData::InputButton::Middle;

    m_MouseState->SetButtonState(PointerEventData::InputButton::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(PointerEventData::InputButton::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(PointerEventData::InputButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

// Copies only what describes where the pointer is. Press target, drag target, click count and id
// are left out, so each button keeps its own press and drag in progress.
void PointerInputModule::CopyFromTo(PointerEventData* from, PointerEventData* to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->pointerEnter = from->pointerEnter;
    to->worldPosition = from->worldPosition;
    to->worldNormal = from->worldNormal;
}

void PointerInputModule::ProcessMove(PointerEventData* pointerEvent)
{
    // When the raycast found nothing, the object passed as the new target is null.
    HandlePointerExitAndEnter(pointerEvent, pointerEvent->pointerCurrentRaycast.m_GameObject);
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    // Compares squares to avoid a square root, and reaching the threshold exactly is enough: with
    // threshold 5, a move of (3, 4) gives 25 against 25 and starts the drag, while (3, 3) gives 18
    // and does not.
    return (pressPos - currentPos).get_sqrMagnitude() >= threshold * threshold;
}

// Starts a drag once the pointer has moved far enough, then sends drag events on each call where
// it moves. A pointer at rest gets no drag event, even in the middle of a drag.
void PointerInputModule::ProcessDrag(PointerEventData* pointerEvent)
{
    if (!pointerEvent->IsPointerMoving())
        return;
    if (pointerEvent->pointerDrag && !pointerEvent->dragging &&
        ShouldStartDrag(pointerEvent->pressPosition, pointerEvent->position,
                        float(m_EventSystem->get_pixelDragThreshold()), pointerEvent->useDragThreshold))
    {
        ExecuteEvents::Execute<IBeginDragHandler>(pointerEvent->pointerDrag, pointerEvent,
                                                  ExecuteEvents::get_beginDragHandler());
        // Set after the event, so the begin-drag handler still sees dragging as false.
        pointerEvent->dragging = true;
    }
    // Tested anew rather than nested in the block above, so a drag begun in this call also gets
    // its first drag event now, and one begun earlier continues.
    if (pointerEvent->dragging && pointerEvent->pointerDrag)
    {
        // When the drag belongs to a different object than the press, the pressed one receives its
        // pointer-up now and the click is given up. When both are the same object the press
        // survives, so a release over it can still click.
        if (pointerEvent->m_PointerPress != pointerEvent->pointerDrag)
        {
            ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->m_PointerPress, pointerEvent,
                                                      ExecuteEvents::get_pointerUpHandler());
            pointerEvent->eligibleForClick = false;
            pointerEvent->set_pointerPress(nullptr);
            pointerEvent->rawPointerPress = nullptr;
        }
        ExecuteEvents::Execute<IDragHandler>(pointerEvent->pointerDrag, pointerEvent,
                                             ExecuteEvents::get_dragHandler());
    }
}

// Sends exits for the tracked pointers before emptying the list, because the list is what supplies
// them. Afterwards the next lookup with create on builds fresh records.
void PointerInputModule::ClearSelection()
{
    BaseEventData* baseEventData = GetBaseEventData();
    Managed::List<PointerEventData*>* all = PointerData();
    for (int32_t i = 0; i < all->m_Size; ++i)
        HandlePointerExitAndEnter(ElementAt(all, i), nullptr);
    Managed::ListClear(all);
    m_EventSystem->SetSelectedGameObject(nullptr, baseEventData);
}

void PointerInputModule::DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, BaseEventData* pointerEvent)
{
    Ref<GameObject> selectHandlerGO = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    // Only clears the selection and never selects the new object. If nothing under the pointer
    // handles selection, the null handler differs from a selected object, so pressing on empty
    // space deselects.
    if (selectHandlerGO != m_EventSystem->get_currentSelectedGameObject())
        m_EventSystem->SetSelectedGameObject(nullptr, pointerEvent);
}

// Resets the record for a new press, updates selection, sends pointer-down, counts clicks and
// picks the drag target. With enterFirst set, a changed hover target is entered before
// pointer-down is sent.
void PointerInputModule::RunPressSequence(PointerEventData* pointerEvent, bool enterFirst)
{
    Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    pointerEvent->eligibleForClick = true;
    pointerEvent->delta = Vector2(0.0f, 0.0f);
    pointerEvent->dragging = false;
    pointerEvent->useDragThreshold = true;
    // ShouldStartDrag measures from this point, so the threshold counts from the press and not
    // from the previous frame.
    pointerEvent->pressPosition = pointerEvent->position;
    pointerEvent->pointerPressRaycast = pointerEvent->pointerCurrentRaycast;
    DeselectIfSelectionChanged(currentOverGo, pointerEvent);
    if (enterFirst && pointerEvent->pointerEnter != currentOverGo)
        HandlePointerExitAndEnter(pointerEvent, currentOverGo);

    Ref<GameObject> newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownHandler());
    // An object that handles clicks but not pointer-down still becomes the press target; without
    // this, the release step would have no match for it and send no click.
    if (!newPressed)
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);

    // Unscaled time keeps the click interval independent of the game's time scale, also when the
    // game is paused.
    const float time = Time::get_unscaledTime();
    if (newPressed == pointerEvent->lastPress)
    {
        const float diffTime = time - pointerEvent->clickTime;
        // Presses on the same target less than 0.3 seconds apart add up: presses at 1.0 and 1.2
        // give count 2, and another at 1.6 comes 0.4 later and restarts at 1. An interval of
        // exactly 0.3 restarts too.
        pointerEvent->clickCount = diffTime < 0.3f ? pointerEvent->clickCount + 1 : 1;
        pointerEvent->clickTime = time;
    }
    else
        pointerEvent->clickCount = 1;

    pointerEvent->set_pointerPress(newPressed);
    pointerEvent->rawPointerPress = currentOverGo;
    pointerEvent->clickTime = time;

    // Looked up separately from the press target, so a press on a button inside a draggable parent
    // can have two different targets. The potential-drag event is sent at once, before any
    // movement.
    pointerEvent->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
    if (pointerEvent->pointerDrag)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(pointerEvent->pointerDrag, pointerEvent,
                                                                ExecuteEvents::get_initializePotentialDrag());
}

// Sends pointer-up, then a click or a drop, and last the end of the drag. The targets come from
// the press step, while the raycast tells where the release happened.
void PointerInputModule::RunReleaseSequence(PointerEventData* pointerEvent)
{
    Ref<GameObject> currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->m_PointerPress, pointerEvent,
                                              ExecuteEvents::get_pointerUpHandler());
    Ref<GameObject> pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A click needs the release to resolve to the same object the press stored, and the press must
    // not have been cancelled by ProcessDrag. Pressing one button and releasing over another
    // therefore clicks neither.
    if (pointerEvent->m_PointerPress == pointerUpHandler && pointerEvent->eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(pointerEvent->m_PointerPress, pointerEvent,
                                                     ExecuteEvents::get_pointerClickHandler());
    else if (pointerEvent->pointerDrag)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOverGo, pointerEvent, ExecuteEvents::get_dropHandler());

    pointerEvent->eligibleForClick = false;
    // The press is cleared before the end-drag event, but the drag fields only after it, so that
    // handler still finds dragging true and pointerDrag set.
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->rawPointerPress = nullptr;
    if (pointerEvent->pointerDrag && pointerEvent->dragging)
        ExecuteEvents::Execute<IEndDragHandler>(pointerEvent->pointerDrag, pointerEvent,
                                                ExecuteEvents::get_endDragHandler());
    pointerEvent->dragging = false;
    pointerEvent->pointerDrag = nullptr;
}

Managed::StringObject* PointerInputModule::ToString()
{
    std::string text = "<b>Pointer Input Module of type: </b>" +
                       std::string(Managed::ObjectGetClass(this)->m_Name) + "\n";
    Managed::List<PointerEventData*>* all = PointerData();
    for (int32_t i = 0; i < all->m_Size; ++i)
    {
        PointerEventData* data = ElementAt(all, i);
        if (data == nullptr)
            continue;
        text += "<B>Pointer:</b> " + std::to_string(data->pointerId) + "\n";
        text += ModuleText(data) + "\n";
    }
    return Managed::StringNew(text.c_str());
}

void PointerInputModule::CallProcessMove(PointerInputModule* module, PointerEventData* pointerEvent)
{
    // Ensures the class is registered, since that fills in the method record used below. The same
    // holds for the two functions that follow.
    Managed::ClassOf<PointerInputModule>();
    void* args[] = {pointerEvent};
    UI::CallOverrideOrRaise(module, s_ProcessMove, args);
}

void PointerInputModule::CallProcessDrag(PointerInputModule* module, PointerEventData* pointerEvent)
{
    Managed::ClassOf<PointerInputModule>();
    void* args[] = {pointerEvent};
    UI::CallOverrideOrRaise(module, s_ProcessDrag, args);
}

MouseState* PointerInputModule::CallGetMousePointerEventData(PointerInputModule* module)
{
    Managed::ClassOf<PointerInputModule>();
    // The method takes no parameters, so there is no argument array to pass.
    return static_cast<MouseState*>(UI::CallOverrideOrRaise(module, s_GetMousePointerEventData, nullptr));
}

void PointerInputModule::RegisterManagedClass()
{
    using namespace Managed;
    using P = PointerInputModule;
    const uint16_t protectedVirtual = kMethodProtected | kMethodVirtual;
    ClassBuilder<P> builder(kUiAssemblyFileName, kEventSystemsNamespace, "PointerInputModule",
                            ClassOf<BaseInputModule>(), kTypeAttrPublic | kTypeAttrAbstract);
    // Both fields are left out of serialization; they are created again on demand when null.
    builder.Field("m_PointerData", &P::m_PointerData, kFieldPrivate | kFieldNotSerialized)
        .Field("m_MouseState", &P::m_MouseState, kFieldPrivate | kFieldNotSerialized)
        .Method<&P::GetMousePointerEventData>("GetMousePointerEventData", protectedVirtual)
        .Method<&P::ProcessMove>("ProcessMove", protectedVirtual)
        .Method<&P::ProcessDrag>("ProcessDrag", protectedVirtual)
        .Method<&P::IsPointerOverGameObject>("IsPointerOverGameObject", kMethodPublic | kMethodVirtual)
        .Method<&P::ToString>("ToString", kMethodPublic | kMethodVirtual)
        .Method<&P::RemovePointerData>("RemovePointerData", kMethodProtected)
        .Method<&P::GetLastPointerEventData>("GetLastPointerEventData", kMethodProtected)
        .Method<&P::ClearSelection>("ClearSelection", kMethodProtected)
        .Method<&P::DeselectIfSelectionChanged>("DeselectIfSelectionChanged", kMethodProtected)
        .Method<&P::CopyFromTo>("CopyFromTo", kMethodProtected)
        .Method<&P::StateForMouseButton>("StateForMouseButton", kMethodProtected);
    ClassRecord* record = builder.Done();
    // These lookups need the record that Done returns, and the names must match those given to the
    // builder above.
    s_ProcessMove = UI::DeclaredMethod(record, "ProcessMove");
    s_ProcessDrag = UI::DeclaredMethod(record, "ProcessDrag");
    s_GetMousePointerEventData = UI::DeclaredMethod(record, "GetMousePointerEventData");
    // Asks for the nested types here too, so they are registered along with the module.
    ClassOf<MouseState>();
    ClassOf<ButtonState>();
    ClassOf<MouseButtonEventData>();
}
} // namespace EventSystems
} // namespace OrvexEngine
