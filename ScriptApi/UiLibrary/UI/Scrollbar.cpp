/*
 * Turns a stored value from 0 to 1 into the anchors of a handle rect inside its parent, and turns
 * clicks, drags and move keys back into that value. Input ends in Set, which clamps, compares,
 * moves the handle and then raises the event. UpdateVisuals does the placing and works only once
 * UpdateCachedReferences has found the handle's parent. The pointer handlers share a flag and a
 * grab offset: a press starts a paging coroutine, and the start of a drag or the release ends it.
 */
#include "ScriptApi/UiLibrary/UI/Scrollbar.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
using EventSystems::AxisEventData;
using EventSystems::MoveDirection;
using EventSystems::PointerEventData;

float Along(Vector2 v, Scrollbar::Axis axis)
{
    return axis == Scrollbar::Axis::Horizontal ? v.x : v.y;
}

void SetAlong(Vector2& v, Scrollbar::Axis axis, float value)
{
    (axis == Scrollbar::Axis::Horizontal ? v.x : v.y) = value;
}

// The container is the handle's direct parent, and only if that is a RectTransform; otherwise the
// result is null, which callers read as having nothing to move the handle in.
Ref<RectTransform> ParentRect(Ref<RectTransform> child)
{
    Ref<Transform> parent = child->get_parent();
    if (!parent)
        return nullptr;
    return static_cast<RectTransform*>(
        Managed::ObjectIsInstance(parent.Get(), Managed::ClassOf<RectTransform>()));
}
} // namespace

void RegisterManagedClass(Scrollbar::Direction*)
{
    Managed::ClassBuilder<Scrollbar::Direction>(kUiAssemblyFileName, kUiNamespace, "Scrollbar/Direction",
                                                nullptr, Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

// Registered without the public attribute, in line with get_axis, which is registered as private.
void RegisterManagedClass(Scrollbar::Axis*)
{
    Managed::ClassBuilder<Scrollbar::Axis>(kUiAssemblyFileName, kUiNamespace, "Scrollbar/Axis", nullptr,
                                           Managed::kTypeAttrSealed)
        .Done();
}

Scrollbar::ScrollEvent* Scrollbar::ScrollEvent::New()
{
    return static_cast<ScrollEvent*>(Managed::ObjectNewConstructed(Managed::ClassOf<ScrollEvent>()));
}

void Scrollbar::ScrollEvent::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record = ClassBuilder<ScrollEvent>(
                              kUiAssemblyFileName, kUiNamespace, "Scrollbar/ScrollEvent",
                              ClassOf<Events::OrvexEvent1<float>>(), kTypeAttrPublic | kTypeAttrSerializable)
                              .Done();
    // The event registration takes the finished record, so it has to follow Done().
    Events::RegisterEventClass(record);
}

void Scrollbar::set_handleRect(Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, value))
        return;
    // The container must be looked up before the visuals: UpdateVisuals gives up when it is null,
    // and a stale one would belong to the previous handle.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Scrollbar::set_direction(Direction value)
{
    // The value stays as it is and no event is raised; only the handle's anchors are worked out
    // again.
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

// Snaps on reading and leaves m_Value raw. With 5 steps there are 4 gaps, so a stored 0.3 gives
// round(1.2) / 4 = 0.25.
float Scrollbar::get_value() const
{
    const int32_t steps = m_NumberOfSteps;
    // One step would divide by zero, so 1 and below mean a continuous value.
    if (steps > 1)
        return Mathf::Round(m_Value * float(steps - 1)) / float(steps - 1);
    return m_Value;
}

void Scrollbar::set_size(float value)
{
    // Clamped before the comparison, so setting 1.5 on a bar whose size is already 1 counts as no
    // change.
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (!SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
        return;
    // A new step count can change the value read without touching the stored one: at a raw 0.3,
    // going to 3 steps makes it 0.5, and listeners are told.
    Set(m_Value, true);
    // Set returns before its own redraw when the value compares equal, so the handle is placed
    // here in any case.
    UpdateVisuals();
}

void Scrollbar::Set(float input, bool sendCallback)
{
    const float previous = m_Value;
    // The unsnapped input is kept, so a later change of the step count starts from the raw value.
    // Input past the ends stops there: 1.2 is stored as 1.
    m_Value = Mathf::Clamp01(input);
    // The raw previous value against the stepped new one.
    if (previous == get_value())
        return;
    // The handle moves before the event goes out, so a listener that looks at it sees the new
    // place.
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(get_value());
}

// With includeRectLayouts the bar's own rect is flipped to suit the new direction; without it this
// equals set_direction.
void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both are derived from m_Direction, so they have to be read before it is overwritten.
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    Ref<RectTransform> own = static_cast<RectTransform*>(
        Managed::ObjectIsInstance(get_transform().Get(), Managed::ClassOf<RectTransform>()));
    // The two tests are independent. LeftToRight to RightToLeft keeps the axis and flips along it;
    // LeftToRight to TopToBottom swaps the axes and then flips along the new, vertical one.
    if (get_axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    if (get_reverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(own, int32_t(get_axis()), true, true);
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Brings a stored value that lies outside 0 to 1 back into range without raising the event.
    Set(m_Value, false);
    // Needed even after Set, which skips the redraw when the value is unchanged, the usual case on
    // enabling.
    UpdateVisuals();
}

void Scrollbar::OnDisable()
{
    // Gives up the hold on the handle's anchors that UpdateVisuals took; OnEnable takes it again
    // through UpdateVisuals.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Scrollbar::UpdateCachedReferences()
{
    m_ContainerRect = m_HandleRect ? ParentRect(m_HandleRect) : Ref<RectTransform>();
}

void Scrollbar::UpdateVisuals()
{
    // Cleared ahead of the early return, so a bar that has lost its container no longer claims the
    // handle's anchors.
    m_Tracker.Clear();
    if (!m_ContainerRect)
        return;
    m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties::Anchors);
    // The cross axis keeps 0 to 1, so the handle's anchors span the container's full thickness.
    Vector2 anchorMin = Vector2::get_zero();
    Vector2 anchorMax = Vector2::get_one();
    const float size = m_Size;
    // The handle can travel only the part it doesn't fill. Size 0.2 and value 0.5 give a movement
    // of 0.4 and anchors from 0.4 to 0.6.
    const float movement = get_value() * (1.0f - size);
    const Axis axis = get_axis();
    if (get_reverseValue())
    {
        // Measured from the far end: size 0.2 and value 0.25 give a movement of 0.2 and anchors
        // from 0.6 to 0.8.
        SetAlong(anchorMin, axis, 1.0f - movement - size);
        SetAlong(anchorMax, axis, 1.0f - movement);
    }
    else
    {
        SetAlong(anchorMin, axis, movement);
        SetAlong(anchorMax, axis, movement + size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

// The common gate for presses and drags: the bar is active and interactable and the button is the
// left one.
bool Scrollbar::MayDrag(PointerEventData* eventData)
{
    return CallIsActive(this) && IsInteractable() && eventData->button == PointerEventData::InputButton::Left;
}

void Scrollbar::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Set before the coroutine starts, because its loop tests the flag first and would end at
    // once.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
}

// Pages by one handle size per pass while the press lasts, with the first page ahead of the first
// wait. Once the handle lies under the pointer the paging pauses, but the loop goes on until the
// flag drops.
Managed::Enumerator Scrollbar::ClickRepeat(PointerEventData* eventData)
{
    while (isPointerDownAndNotDragging)
    {
        Vector2 local;
        if (!RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                                eventData->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_HandleRect, eventData->position, eventData->get_pressEventCamera(), local))
        {
            // A page towards the pointer: on the reversed directions a growing value moves the
            // handle the other way, so the sign turns with it.
            float page = Along(local, get_axis()) < 0.0f ? -m_Size : m_Size;
            if (get_reverseValue())
                page = -page;
            // From 0.5 with size 0.2, a press on the negative side of the handle gives 0.3, or 0.7
            // on a reversed direction; either way the handle moves towards the pointer.
            set_value(get_value() + page);
        }
        co_yield WaitForEndOfFrame::New();
    }
    m_PointerDownRepeat = nullptr;
}

void Scrollbar::OnPointerUp(PointerEventData* eventData)
{
    Selectable::OnPointerUp(eventData);
    // Doesn't stop the coroutine directly: it sees the flag at its next resumption and leaves the
    // loop.
    isPointerDownAndNotDragging = false;
}

void Scrollbar::OnBeginDrag(PointerEventData* eventData)
{
    // Dropped before the checks, so paging ends even when the drag itself is refused.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !m_ContainerRect)
        return;
    // The offset stays zero when the drag starts off the handle, which then centres on the cursor.
    // Grabbed on the handle, it keeps the cursor's distance from the centre, so the handle doesn't
    // jump.
    m_Offset = Vector2::get_zero();
    Vector2 local;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                           eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position,
                                                                 eventData->get_pressEventCamera(), local))
        m_Offset = local - m_HandleRect->get_rect().get_center();
}

void Scrollbar::OnDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData) && m_ContainerRect)
        UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(PointerEventData* eventData)
{
    if (eventData->button != PointerEventData::InputButton::Left || !m_ContainerRect)
        return;
    Vector2 cursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData->position,
                                                                  eventData->get_pressEventCamera(), cursor))
        return;
    const Rect container = m_ContainerRect->get_rect();
    // Cursor less offset is the wanted handle centre. Taking off the container's corner and half
    // the handle's anchored size, its size without sizeDelta, leaves the lower corner of the
    // anchored area, the point that the anchors place.
    const Vector2 handleCorner = cursor - m_Offset - container.get_position() -
                                 (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
    const float parentSize = get_axis() == Axis::Horizontal ? container.get_width() : container.get_height();
    // The travel in local units, and the divisor below. A container of 200 with size 0.25 leaves
    // 150, so a corner at 75 gives 0.5. At size 1 there is no travel, and the drag is ignored.
    const float remaining = parentSize * (1.0f - m_Size);
    if (remaining <= 0.0f)
        return;
    switch (m_Direction)
    {
    case Direction::LeftToRight:
        Set(handleCorner.x / remaining);
        break;
    case Direction::RightToLeft:
        Set(1.0f - handleCorner.x / remaining);
        break;
    case Direction::BottomToTop:
        Set(handleCorner.y / remaining);
        break;
    case Direction::TopToBottom:
        Set(1.0f - handleCorner.y / remaining);
        break;
    }
}

// A move along the bar's axis changes the value only if no neighbour is found on that side;
// otherwise, and for moves across the axis, the base class handles it.
void Scrollbar::OnMove(AxisEventData* eventData)
{
    if (!CallIsActive(this) || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    const float step = get_stepSize();
    // Keeps the handle moving the way of the key: at 0.5 with a step of 0.1, Left gives 0.4, but
    // 0.6 on a reversed bar.
    const float sign = get_reverseValue() ? -1.0f : 1.0f;
    const bool horizontal = get_axis() == Axis::Horizontal;
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Left:
        if (horizontal && !CallFindSelectableOnLeft(this))
            Set(get_value() - sign * step);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Right:
        if (horizontal && !CallFindSelectableOnRight(this))
            Set(get_value() + sign * step);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Up:
        if (!horizontal && !CallFindSelectableOnUp(this))
            Set(get_value() + sign * step);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Down:
        if (!horizontal && !CallFindSelectableOnDown(this))
            Set(get_value() - sign * step);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::None:
        break;
    }
}

// In automatic navigation the bar reports no neighbour along its own axis, which is what lets
// OnMove change the value there. Other modes, and the other axis, keep the base lookup. The three
// lookups below follow the same rule.
Ref<Selectable> Scrollbar::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Scrollbar::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

Ref<Selectable> Scrollbar::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

Ref<Selectable> Scrollbar::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Scrollbar::RegisterManagedClass()
{
    using namespace Managed;
    using S = Scrollbar;
    using EventSystems::kMethodProtected;
    // Marks the fields that are stored with the component; those registered without it are working
    // state, such as the container, which OnEnable looks up again.
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    using SetOne = void (S::*)(float);
    using SetTwo = void (S::*)(float, bool);
    ClassBuilder<S>(kUiAssemblyFileName, kUiNamespace, "Scrollbar", ClassOf<Selectable>())
        .Interface(ClassOf<EventSystems::IBeginDragHandler>())
        .Interface(ClassOf<EventSystems::IDragHandler>())
        .Interface(ClassOf<EventSystems::IInitializePotentialDragHandler>())
        .Interface(ClassOf<ICanvasElement>())
        .Field("m_HandleRect", &S::m_HandleRect, kFieldPrivate, {stored})
        .Field("m_Direction", &S::m_Direction, kFieldPrivate, {stored})
        .Field("m_Value", &S::m_Value, kFieldPrivate, {stored})
        .Field("m_Size", &S::m_Size, kFieldPrivate, {stored})
        .Field("m_NumberOfSteps", &S::m_NumberOfSteps, kFieldPrivate, {stored})
        .Field("m_OnValueChanged", &S::m_OnValueChanged, kFieldPrivate, {stored})
        .Field("m_ContainerRect", &S::m_ContainerRect, kFieldPrivate)
        .Field("m_Offset", &S::m_Offset, kFieldPrivate)
        .Field("m_Tracker", &S::m_Tracker, kFieldPrivate)
        .Field("m_PointerDownRepeat", &S::m_PointerDownRepeat, kFieldPrivate)
        .Field("isPointerDownAndNotDragging", &S::isPointerDownAndNotDragging, kFieldPrivate)
        .Method<&S::get_handleRect>("get_handleRect")
        .Method<&S::set_handleRect>("set_handleRect")
        .Method<&S::get_direction>("get_direction")
        .Method<&S::set_direction>("set_direction")
        .Method<&S::get_value>("get_value")
        .Method<&S::set_value>("set_value")
        .Method<&S::get_size>("get_size")
        .Method<&S::set_size>("set_size")
        .Method<&S::get_numberOfSteps>("get_numberOfSteps")
        .Method<&S::set_numberOfSteps>("set_numberOfSteps")
        .Method<&S::get_onValueChanged>("get_onValueChanged")
        .Method<&S::set_onValueChanged>("set_onValueChanged")
        .Method<&S::get_stepSize>("get_stepSize", kMethodPrivate)
        .Method<&S::get_axis>("get_axis", kMethodPrivate)
        .Method<&S::get_reverseValue>("get_reverseValue", kMethodPrivate)
        .Method<static_cast<SetOne>(&S::Set)>("Set", kMethodPrivate)
        .Method<static_cast<SetTwo>(&S::Set)>("Set", kMethodPrivate)
        .Method<&S::SetDirection>("SetDirection")
        .Method<&S::Rebuild>("Rebuild", member)
        .Method<&S::OnEnable>("OnEnable", callback)
        .Method<&S::OnDisable>("OnDisable", callback)
        .Method<&S::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", callback)
        .Method<&S::UpdateCachedReferences>("UpdateCachedReferences", kMethodPrivate)
        .Method<&S::UpdateVisuals>("UpdateVisuals", kMethodPrivate)
        .Method<&S::MayDrag>("MayDrag", kMethodPrivate)
        .Method<&S::OnBeginDrag>("OnBeginDrag", member)
        .Method<&S::OnDrag>("OnDrag", member)
        .Method<&S::OnPointerDown>("OnPointerDown", member)
        .Method<&S::OnPointerUp>("OnPointerUp", member)
        .Method<&S::OnMove>("OnMove", member)
        .Method<&S::FindSelectableOnLeft>("FindSelectableOnLeft", member)
        .Method<&S::FindSelectableOnRight>("FindSelectableOnRight", member)
        .Method<&S::FindSelectableOnUp>("FindSelectableOnUp", member)
        .Method<&S::FindSelectableOnDown>("FindSelectableOnDown", member)
        .Method<&S::OnInitializePotentialDrag>("OnInitializePotentialDrag", member)
        .Method<&S::IsDestroyed>("IsDestroyed", member)
        .Method<&S::get_transform_element>("get_transform", member)
        .Method<&S::UpdateDrag>("UpdateDrag", kMethodPrivate)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
