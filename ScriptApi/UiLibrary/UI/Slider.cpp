/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle inside
 * their parent rects. Pointer drags become a fraction of the container's length and arrow moves
 * become steps; both end in a new value, which is clamped, optionally rounded, drawn and reported
 * to listeners. Drawing depends on container references cached from the fill and handle, so these
 * must be refreshed before the visuals whenever either rect changes or the control is enabled. The
 * anchors count as driven by the slider until it is disabled.
 */
#include "ScriptApi/UiLibrary/UI/Slider.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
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

// Sets the component along the slider and leaves the other as it was, so a caller can start from a
// full 0..1 span and narrow just one axis.
void SetOnSliderAxis(Vector2& v, Slider::Axis axis, float value)
{
    (axis == Slider::Axis::Horizontal ? v.x : v.y) = value;
}

float OnSliderAxis(Vector2 v, Slider::Axis axis)
{
    return axis == Slider::Axis::Horizontal ? v.x : v.y;
}

// Null both for a child without a parent and for a parent that is not a RectTransform; callers
// read null as having no container.
Ref<RectTransform> ParentRectOf(Ref<Transform> child)
{
    Ref<Transform> parent = child->get_parent();
    if (!parent)
        return nullptr;
    return static_cast<RectTransform*>(
        Managed::ObjectIsInstance(parent.Get(), Managed::ClassOf<RectTransform>()));
}
} // namespace

// An enum cannot have member functions, so the unused pointer parameter serves to pick the
// overload for this type.
void RegisterManagedClass(Slider::Direction*)
{
    Managed::ClassBuilder<Slider::Direction>(kUiAssemblyFileName, kUiNamespace, "Slider/Direction", nullptr,
                                             Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

void RegisterManagedClass(Slider::Axis*)
{
    Managed::ClassBuilder<Slider::Axis>(kUiAssemblyFileName, kUiNamespace, "Slider/Axis", nullptr,
                                        Managed::kTypeAttrSealed)
        .Done();
}

Slider::SliderEvent* Slider::SliderEvent::New()
{
    return static_cast<SliderEvent*>(Managed::ObjectNewConstructed(Managed::ClassOf<SliderEvent>()));
}

void Slider::SliderEvent::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record = ClassBuilder<SliderEvent>(kUiAssemblyFileName, kUiNamespace, "Slider/SliderEvent",
                                                    ClassOf<Events::OrvexEvent1<float>>(),
                                                    kTypeAttrPublic | kTypeAttrSerializable)
                              .Done();
    // Needs the finished class record, so it comes after Done.
    Events::RegisterEventClass(record);
}

// Assigning an equal reference does nothing. Otherwise the cached container must be renewed first,
// because UpdateVisuals reads it to decide whether there is a fill to place.
void Slider::set_fillRect(Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_FillRect, value))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_handleRect(Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, value))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

// Set brings the value into the new range and tells listeners if that changed it. The extra
// UpdateVisuals is needed because Set returns early when the value still fits, although its
// fraction has moved: 5 in 0..10 is drawn at 0.5, but in 0..20 at 0.25.
void Slider::set_minValue(float value)
{
    if (!SetPropertyUtility::SetStruct(m_MinValue, value))
        return;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::set_maxValue(float value)
{
    if (!SetPropertyUtility::SetStruct(m_MaxValue, value))
        return;
    Set(m_Value, true);
    UpdateVisuals();
}

// Switching it on rounds the stored value, so 2.6 becomes 3 and listeners are told. Switching it
// off does not bring the lost fraction back.
void Slider::set_wholeNumbers(bool value)
{
    if (!SetPropertyUtility::SetStruct(m_WholeNumbers, value))
        return;
    Set(m_Value, true);
    UpdateVisuals();
}

// Rounds on reading as well, so a stored fraction that has not yet gone through Set does not show.
float Slider::get_value() const
{
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

float Slider::get_normalizedValue() const
{
    // A range of practically no length has no meaningful fraction; returning 0 also avoids
    // dividing by its length.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::Clamp01(Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value()));
}

void Slider::set_normalizedValue(float value)
{
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, Mathf::Clamp01(value)));
}

// Common path for value changes, with sendCallback deciding whether listeners hear of them. The
// comparison uses the clamped and rounded result, so a drag within the same whole number neither
// redraws nor notifies.
void Slider::Set(float input, bool sendCallback)
{
    float newValue = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
    if (m_WholeNumbers)
        newValue = Mathf::Round(newValue);
    if (m_Value == newValue)
        return;
    // Stored and drawn before the event is sent, so a listener that reads the slider sees the new
    // value. If it sets the same value again, the equality test above ends the recursion.
    m_Value = newValue;
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(newValue);
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both must be read before set_direction replaces the direction they are derived from.
    const Axis oldAxis = get_axis();
    const bool oldReverse = get_reverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    Ref<RectTransform> own = static_cast<RectTransform*>(
        Managed::ObjectIsInstance(get_transform().Get(), Managed::ClassOf<RectTransform>()));
    // Axes are swapped first, because the mirroring below works along the new axis. A change of
    // both axis and sense does both steps; a change of sense alone only mirrors.
    if (get_axis() != oldAxis)
        RectTransformUtility::FlipLayoutAxes(own, true, true);
    if (get_reverseValue() != oldReverse)
        RectTransformUtility::FlipLayoutOnAxis(own, int32_t(get_axis()), true, true);
}

// Caches come first since drawing needs them. The stored value is then clamped without notifying
// listeners, and the last call draws even when Set found nothing to change.
void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    Set(m_Value, false);
    UpdateVisuals();
}

void Slider::OnDisable()
{
    // Gives up the hold on the fill and handle anchors before the base class disables the control.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

// Containers are the parents of the fill and the handle, because anchors are fractions of the
// parent's rect. A container set to null tells UpdateVisuals and UpdateDrag that this part is
// absent.
void Slider::UpdateCachedReferences()
{
    if (m_FillRect)
    {
        m_FillTransform = m_FillRect->get_transform();
        m_FillImage = m_FillRect->GetComponent<Image>();
        if (m_FillTransform->get_parent())
            m_FillContainerRect = ParentRectOf(m_FillTransform);
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (m_HandleRect)
    {
        m_HandleTransform = m_HandleRect->get_transform();
        if (m_HandleTransform->get_parent())
            m_HandleContainerRect = ParentRectOf(m_HandleTransform);
    }
    else
        m_HandleContainerRect = nullptr;
}

void Slider::UpdateVisuals()
{
    // Starts the record of driven anchors afresh on each call, so entries do not pile up and a
    // replaced fill or handle is let go.
    m_Tracker.Clear();
    const Axis axis = get_axis();
    const float normalized = get_normalizedValue();
    if (m_FillContainerRect)
    {
        m_Tracker.Add(this, m_FillRect, DrivenTransformProperties::Anchors);
        Vector2 anchorMin = Vector2::get_zero();
        Vector2 anchorMax = Vector2::get_one();
        // A filled image keeps its full 0..1 anchors and shows the value by its fill amount. Other
        // fills are resized: at 0.3 the fill spans 0..0.3, or 0.7..1 when reversed.
        if (m_FillImage && m_FillImage->get_type() == Image::Type::Filled)
            m_FillImage->set_fillAmount(normalized);
        else if (get_reverseValue())
            SetOnSliderAxis(anchorMin, axis, 1.0f - normalized);
        else
            SetOnSliderAxis(anchorMax, axis, normalized);
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (m_HandleContainerRect)
    {
        m_Tracker.Add(this, m_HandleRect, DrivenTransformProperties::Anchors);
        Vector2 anchorMin = Vector2::get_zero();
        Vector2 anchorMax = Vector2::get_one();
        // Both anchors get the same position along the axis, so the handle moves without being
        // stretched that way; at 0.3 reversed they meet at 0.7. Across the axis they keep spanning
        // 0..1.
        const float at = get_reverseValue() ? 1.0f - normalized : normalized;
        SetOnSliderAxis(anchorMin, axis, at);
        SetOnSliderAxis(anchorMax, axis, at);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

bool Slider::MayDrag(PointerEventData* eventData)
{
    return CallIsActive(this) && CallIsInteractable(this) &&
           eventData->button == PointerEventData::InputButton::Left;
}

// Returns before the base handler, so a press that may not drag neither selects the slider nor
// shows it pressed.
void Slider::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each press, so that a click beside the handle does not reuse the grab point of an
    // earlier drag.
    m_Offset = Vector2::get_zero();
    if (m_HandleContainerRect && RectTransformUtility::RectangleContainsScreenPoint(
                                     m_HandleRect, eventData->position, eventData->get_enterEventCamera()))
    {
        // The handle was grabbed: the value stays, and later drags keep the grab point.
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_HandleRect, eventData->position, eventData->get_pressEventCamera(), local))
            m_Offset = local;
    }
    else
        UpdateDrag(eventData, eventData->get_pressEventCamera());
}

void Slider::OnDrag(PointerEventData* eventData)
{
    if (MayDrag(eventData))
        UpdateDrag(eventData, eventData->get_pressEventCamera());
}

// Converts a screen position into a fraction of the container's length. Without a usable
// container, or when the point cannot be projected onto its plane, the value stays as it is.
void Slider::UpdateDrag(PointerEventData* eventData, Ref<Camera> cam)
{
    // A plain reference test: a destroyed handle container still stands in for the fill's.
    Ref<RectTransform> clickRect =
        m_HandleContainerRect.Get() != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    if (!clickRect)
        return;
    const Rect rect = clickRect->get_rect();
    const Axis axis = get_axis();
    const float size = OnSliderAxis(rect.get_size(), axis);
    // Written as a negated test so that NaN is refused together with zero and negative lengths,
    // before the division below.
    if (!(size > 0.0f))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->position, cam, local))
        return;
    // Local points are relative to the pivot; subtracting the rect's corner makes them start at 0.
    // In a rect from -100 with width 200, a local x of 20 gives 120 / 200 = 0.6, or 0.55 if the
    // handle was grabbed 10 to the right of its pivot. Reversed, 0.6 becomes 0.4.
    local = local - rect.get_position();
    const float t = Mathf::Clamp01(OnSliderAxis(local - m_Offset, axis) / size);
    set_normalizedValue(get_reverseValue() ? 1.0f - t : t);
}

// A move along the slider's axis changes the value when no neighbour is found that way; other
// moves go to the base class as navigation. An inactive or disabled slider just navigates.
void Slider::OnMove(AxisEventData* eventData)
{
    if (!CallIsActive(this) || !CallIsInteractable(this))
    {
        Selectable::OnMove(eventData);
        return;
    }
    const float step = get_stepSize();
    // Keeps the handle moving the way of the arrow: on a reversed slider at 5 with a step of 1,
    // Right gives 4 and Left gives 6.
    const float sign = get_reverseValue() ? -1.0f : 1.0f;
    const bool horizontal = get_axis() == Axis::Horizontal;
    switch (eventData->get_moveDir())
    {
    case MoveDirection::Left:
        // A neighbour takes precedence over stepping, so an explicit link to the left makes Left
        // move the selection and not the value.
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

// In automatic mode the slider reports no neighbour along its own axis, which is what lets OnMove
// use that arrow for the value. The other modes go to the base class, so a neighbour found there
// still takes the move.
Ref<Selectable> Slider::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Slider::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

// Mirrors the left and right pair: here a vertical slider withholds its neighbours, while a
// horizontal one in automatic mode can still be left by Up and Down.
Ref<Selectable> Slider::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

Ref<Selectable> Slider::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && get_axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Slider::RegisterManagedClass()
{
    using namespace Managed;
    using S = Slider;
    using EventSystems::kMethodProtected;
    // Marks the settings that are serialized. The cached references, the drag offset and the
    // tracker go without it, as OnEnable, a press and UpdateVisuals set them again.
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    using SetOne = void (S::*)(float);
    using SetTwo = void (S::*)(float, bool);
    // Set is overloaded, so the member pointer types above select which one each entry means. Both
    // carry the same managed name, but just the version with the callback flag is virtual.
    ClassBuilder<S>(kUiAssemblyFileName, kUiNamespace, "Slider", ClassOf<Selectable>())
        .Interface(ClassOf<EventSystems::IDragHandler>())
        .Interface(ClassOf<EventSystems::IInitializePotentialDragHandler>())
        .Interface(ClassOf<ICanvasElement>())
        .Field("m_FillRect", &S::m_FillRect, kFieldPrivate, {stored})
        .Field("m_HandleRect", &S::m_HandleRect, kFieldPrivate, {stored})
        .Field("m_Direction", &S::m_Direction, kFieldPrivate, {stored})
        .Field("m_MinValue", &S::m_MinValue, kFieldPrivate, {stored})
        .Field("m_MaxValue", &S::m_MaxValue, kFieldPrivate, {stored})
        .Field("m_WholeNumbers", &S::m_WholeNumbers, kFieldPrivate, {stored})
        .Field("m_Value", &S::m_Value, kFieldPrivate, {stored})
        .Field("m_OnValueChanged", &S::m_OnValueChanged, kFieldPrivate, {stored})
        .Field("m_FillImage", &S::m_FillImage, kFieldPrivate)
        .Field("m_FillTransform", &S::m_FillTransform, kFieldPrivate)
        .Field("m_FillContainerRect", &S::m_FillContainerRect, kFieldPrivate)
        .Field("m_HandleTransform", &S::m_HandleTransform, kFieldPrivate)
        .Field("m_HandleContainerRect", &S::m_HandleContainerRect, kFieldPrivate)
        .Field("m_Offset", &S::m_Offset, kFieldPrivate)
        .Field("m_Tracker", &S::m_Tracker, kFieldPrivate)
        .Method<&S::get_fillRect>("get_fillRect")
        .Method<&S::set_fillRect>("set_fillRect")
        .Method<&S::get_handleRect>("get_handleRect")
        .Method<&S::set_handleRect>("set_handleRect")
        .Method<&S::get_direction>("get_direction")
        .Method<&S::set_direction>("set_direction")
        .Method<&S::get_minValue>("get_minValue")
        .Method<&S::set_minValue>("set_minValue")
        .Method<&S::get_maxValue>("get_maxValue")
        .Method<&S::set_maxValue>("set_maxValue")
        .Method<&S::get_wholeNumbers>("get_wholeNumbers")
        .Method<&S::set_wholeNumbers>("set_wholeNumbers")
        .Method<&S::get_value>("get_value")
        .Method<&S::set_value>("set_value")
        .Method<&S::get_normalizedValue>("get_normalizedValue")
        .Method<&S::set_normalizedValue>("set_normalizedValue")
        .Method<&S::get_onValueChanged>("get_onValueChanged")
        .Method<&S::set_onValueChanged>("set_onValueChanged")
        .Method<&S::get_stepSize>("get_stepSize", kMethodPrivate)
        .Method<&S::get_axis>("get_axis", kMethodPrivate)
        .Method<&S::get_reverseValue>("get_reverseValue", kMethodPrivate)
        .Method<static_cast<SetOne>(&S::Set)>("Set", kMethodPrivate)
        .Method<static_cast<SetTwo>(&S::Set)>("Set", kMethodProtected | kMethodVirtual)
        .Method<&S::SetDirection>("SetDirection")
        .Method<&S::Rebuild>("Rebuild", member)
        .Method<&S::OnEnable>("OnEnable", callback)
        .Method<&S::OnDisable>("OnDisable", callback)
        .Method<&S::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", callback)
        .Method<&S::UpdateCachedReferences>("UpdateCachedReferences", kMethodPrivate)
        .Method<&S::UpdateVisuals>("UpdateVisuals", kMethodPrivate)
        .Method<&S::UpdateDrag>("UpdateDrag", kMethodPrivate)
        .Method<&S::MayDrag>("MayDrag", kMethodPrivate)
        .Method<&S::OnPointerDown>("OnPointerDown", member)
        .Method<&S::OnDrag>("OnDrag", member)
        .Method<&S::OnMove>("OnMove", member)
        .Method<&S::FindSelectableOnLeft>("FindSelectableOnLeft", member)
        .Method<&S::FindSelectableOnRight>("FindSelectableOnRight", member)
        .Method<&S::FindSelectableOnUp>("FindSelectableOnUp", member)
        .Method<&S::FindSelectableOnDown>("FindSelectableOnDown", member)
        .Method<&S::OnInitializePotentialDrag>("OnInitializePotentialDrag", member)
        .Method<&S::IsDestroyed>("IsDestroyed", member)
        .Method<&S::get_transform_element>("get_transform", member)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
