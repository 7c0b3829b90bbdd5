/*
 * Moves a content rectangle inside a view rectangle in answer to wheel, drag and scrollbar input,
 * with optional inertia and elastic return. The decisions rest on two boxes in the view's local
 * space, which UpdateBounds measures and which must be fresh before an offset or normalized
 * position is computed. Wheel, drag and LateUpdate propose an anchored position, CalculateOffset
 * tells how far it is out of range, and the overridable SetContentAnchoredPosition applies it.
 * LateUpdate then compares the state with the stored previous one and, on a difference, updates
 * the scrollbars and raises the value event.
 */
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/Scrollbar.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <cmath>
#include <limits>

namespace OrvexEngine
{
namespace UI
{
namespace
{
using EventSystems::PointerEventData;

// Filled at the end of RegisterManagedClass and used to dispatch to an override of the method.
const Managed::MethodRecord* s_SetContentAnchoredPosition = nullptr;

// Axis 0 is x and any other value is y; z plays no part in scrolling.
float AlongAxis(Vector3 v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

bool IsLeft(const PointerEventData* eventData)
{
    return eventData->button == PointerEventData::InputButton::Left;
}
} // namespace

void RegisterManagedClass(ScrollRect::MovementType*)
{
    Managed::ClassBuilder<ScrollRect::MovementType>(kUiAssemblyFileName, kUiNamespace,
                                                    "ScrollRect/MovementType", nullptr,
                                                    Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

ScrollRect::ScrollRectEvent* ScrollRect::ScrollRectEvent::New()
{
    return static_cast<ScrollRectEvent*>(Managed::ObjectNewConstructed(Managed::ClassOf<ScrollRectEvent>()));
}

void ScrollRect::ScrollRectEvent::RegisterManagedClass()
{
    using namespace Managed;
    ClassRecord* record =
        ClassBuilder<ScrollRectEvent>(kUiAssemblyFileName, kUiNamespace, "ScrollRect/ScrollRectEvent",
                                      ClassOf<Events::OrvexEvent1<Vector2>>(),
                                      kTypeAttrPublic | kTypeAttrSerializable)
            .Done();
    // Needs the finished class record, so it follows Done.
    Events::RegisterEventClass(record);
}

// The corner array is allocated once and filled again by each GetBounds, so measuring every frame
// creates no garbage.
ScrollRect::ScrollRect()
    : m_Corners(static_cast<Managed::Array<Vector3>*>(Managed::ArrayNew(Managed::ClassOf<Vector3>(), 4)))
{
}

// Adds or removes this object's listener on a scrollbar's value event; an absent scrollbar is
// skipped. A removal passes a newly made delegate, so it relies on listeners being matched by
// target and method, not by delegate identity.
void ScrollRect::HookScrollbar(Ref<Scrollbar> scrollbar, const char* listener, bool add)
{
    if (!scrollbar)
        return;
    // The lookup is by name, so the listener must be registered on this class under exactly that
    // string.
    const Managed::MethodRecord* method = DeclaredMethod(Managed::ClassOf<ScrollRect>(), listener);
    Managed::DelegateObject* call = Managed::DelegateNew(nullptr, this, method);
    if (add)
        scrollbar->get_onValueChanged()->AddListener(call);
    else
        scrollbar->get_onValueChanged()->RemoveListener(call);
}

void ScrollRect::set_horizontalScrollbar(Ref<Scrollbar> value)
{
    // The old bar is unhooked while the field still holds it; after the assignment nothing here
    // could reach it, and it would go on moving this content. Setting the same bar again removes
    // its listener and adds it back.
    HookScrollbar(m_HorizontalScrollbar, "SetHorizontalNormalizedPosition", false);
    m_HorizontalScrollbar = value;
    HookScrollbar(m_HorizontalScrollbar, "SetHorizontalNormalizedPosition", true);
}

void ScrollRect::set_verticalScrollbar(Ref<Scrollbar> value)
{
    HookScrollbar(m_VerticalScrollbar, "SetVerticalNormalizedPosition", false);
    m_VerticalScrollbar = value;
    HookScrollbar(m_VerticalScrollbar, "SetVerticalNormalizedPosition", true);
}

Ref<RectTransform> ScrollRect::get_viewRect()
{
    // A plain reference test, so the transform is looked up once and then kept. If the transform
    // is not a RectTransform the result is null and the next call looks again.
    if (m_ViewRect.Get() == nullptr)
        m_ViewRect = static_cast<RectTransform*>(
            Managed::ObjectIsInstance(get_transform().Get(), Managed::ClassOf<RectTransform>()));
    return m_ViewRect;
}

// Managed code sees this as get_transform, the name under which it is registered below.
Ref<Transform> ScrollRect::get_transform_element() const
{
    return get_transform();
}

void ScrollRect::Rebuild(CanvasUpdate executing)
{
    // The other stages are ignored, since the sizes measured here settle only when layout is done.
    if (executing != CanvasUpdate::PostLayout)
        return;
    UpdateBounds();
    UpdateScrollbars(Vector2::get_zero());
    // Takes the rebuilt state as already seen, so the next LateUpdate does not raise the value
    // event for a change that this rebuild has measured.
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    HookScrollbar(m_HorizontalScrollbar, "SetHorizontalNormalizedPosition", true);
    HookScrollbar(m_VerticalScrollbar, "SetVerticalNormalizedPosition", true);
    // Queues this object for the layout pass that ends in Rebuild, where the bounds and the bars
    // get their first values.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(AsElement());
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(AsElement());
    HookScrollbar(m_HorizontalScrollbar, "SetHorizontalNormalizedPosition", false);
    HookScrollbar(m_VerticalScrollbar, "SetVerticalNormalizedPosition", false);
    // After the next enabling the old layout no longer counts, so the first use may force a new
    // one.
    m_HasRebuiltLayout = false;
    UIBehaviour::OnDisable();
}

bool ScrollRect::IsActive() const
{
    // A scroll rect without content counts as inactive. The wheel and drag handlers rely on this:
    // once the active check has passed they use the content without testing it.
    return UIBehaviour::IsActive() && static_cast<bool>(m_Content);
}

void ScrollRect::EnsureLayoutHasRebuilt()
{
    // Forces the canvases to update only if Rebuild has not run since enabling, and not from
    // inside a layout pass, which would start a second one within the first.
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

void ScrollRect::OnScroll(PointerEventData* data)
{
    if (!CallIsActive(this))
        return;
    // The layout comes before the measuring, or the bounds would describe sizes that are about to
    // change.
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->scrollDelta;
    delta.y *= -1.0f; // the event reports down as positive
    // With one axis enabled the stronger wheel direction drives it. For a vertical rect a wheel
    // delta of (3, 1) is (3, -1) after the flip, and because 3 is larger it becomes (0, 3).
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    // With both axes enabled, or neither, the delta passes unchanged; SetContentAnchoredPosition
    // then holds back a disabled axis.
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = anchored + delta * m_ScrollSensitivity;
    // Only clamped movement is corrected at once. Elastic content may go past the edge here and is
    // pulled back by LateUpdate. The offset is asked for the move, not the position, because the
    // bounds describe where the content is now.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - anchored);
    CallSetContentAnchoredPosition(this, position);
    // SetContentAnchoredPosition measures again only after a change, and an override might not do
    // it at all.
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData*)
{
    // Stops a glide when the pointer goes down, before any drag. Elastic content that is out of
    // range still returns, because LateUpdate acts on the offset too.
    m_Velocity = Vector2::get_zero();
}

void ScrollRect::OnBeginDrag(PointerEventData* eventData)
{
    if (!IsLeft(eventData) || !CallIsActive(this))
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2::get_zero();
    // A failed projection leaves the start at (0, 0).
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_viewRect(), eventData->position, eventData->get_pressEventCamera(), m_PointerStartLocalCursor);
    // The drag is measured from these two fixed starts instead of adding up steps, so after an
    // overshoot the content lines up with the pointer again.
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData* eventData)
{
    // There is no active check here, unlike at the start: a drag that ends after the content has
    // gone must still clear the flag, or LateUpdate would go on treating the content as held.
    if (!IsLeft(eventData))
        return;
    m_Dragging = false;
}

void ScrollRect::OnDrag(PointerEventData* eventData)
{
    if (!IsLeft(eventData) || !CallIsActive(this))
        return;
    Vector2 localCursor;
    // If the pointer cannot be projected onto the view, the content stays where it is for this
    // event.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            get_viewRect(), eventData->position, eventData->get_pressEventCamera(), localCursor))
        return;
    UpdateBounds();
    // With the content starting at (0, 0) and the pointer moving from (10, 20) to (10, 50), the
    // wanted position is (0, 30).
    Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    // The full correction brings the position back into range; the elastic case below then gives
    // part of it back.
    position = position + offset;
    if (m_MovementType == MovementType::Elastic)
    {
        // The rubber part has the sign of the offset, so subtracting it moves the content past the
        // edge again, but by less than the pointer went.
        if (offset.x != 0.0f)
            position.x = position.x - RubberDelta(offset.x, m_ViewBounds.get_size().x);
        if (offset.y != 0.0f)
            position.y = position.y - RubberDelta(offset.y, m_ViewBounds.get_size().y);
    }
    CallSetContentAnchoredPosition(this, position);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    const Vector2 anchored = m_Content->get_anchoredPosition();
    // A disabled axis keeps its current value, so callers may pass a position that changes both.
    if (!m_Horizontal)
        position.x = anchored.x;
    if (!m_Vertical)
        position.y = anchored.y;
    // An unchanged position is not written, and the bounds then stay as they were.
    if (position != anchored)
    {
        m_Content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::CallSetContentAnchoredPosition(ScrollRect* scrollRect, Vector2 position)
{
    // Called for registration, which fills the method record used below.
    Managed::ClassOf<ScrollRect>();
    // The argument is passed by address; the local copy lives until the call returns.
    void* args[] = {&position};
    CallOverrideOrRaise(scrollRect, s_SetContentAnchoredPosition, args);
}

void ScrollRect::LateUpdate()
{
    // Tests the content directly, since everything below uses it.
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float deltaTime = Time::get_unscaledDeltaTime();
    // With no proposed move, a non-zero offset means that the content is out of range already.
    Vector2 offset = CalculateOffset(Vector2::get_zero());
    // While dragging, OnDrag alone places the content; otherwise there is work only if it is out
    // of range or still moving.
    if (!m_Dragging && (offset != Vector2::get_zero() || m_Velocity != Vector2::get_zero()))
    {
        Vector2 position = m_Content->get_anchoredPosition();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            float& velocity = axis == 0 ? m_Velocity.x : m_Velocity.y;
            float& at = axis == 0 ? position.x : position.y;
            const float axisOffset = axis == 0 ? offset.x : offset.y;
            if (m_MovementType == MovementType::Elastic && axisOffset != 0.0f)
            {
                float speed = velocity;
                const float current =
                    axis == 0 ? m_Content->get_anchoredPosition().x : m_Content->get_anchoredPosition().y;
                // The target, current plus offset, is the nearest position in range. The speed is
                // handed in and comes back changed, so the return continues smoothly from the
                // glide and over the following frames.
                at = Mathf::SmoothDamp(current, current + axisOffset, speed, m_Elasticity,
                                       std::numeric_limits<float>::infinity(), deltaTime);
                velocity = speed;
            }
            else if (m_Inertia)
            {
                // The power makes the decay independent of the frame rate: with a rate of 0.25 a
                // half second leaves 0.5 of the velocity, and two of them leave 0.25, the same as
                // one whole second.
                velocity *= std::pow(m_DecelerationRate, deltaTime);
                // The decay alone never reaches zero, so below 1 unit per second the glide is
                // ended.
                if (std::fabs(velocity) < 1.0f)
                    velocity = 0.0f;
                at += velocity * deltaTime;
            }
            else
                velocity = 0.0f;
        }
        if (m_Velocity != Vector2::get_zero())
        {
            // A clamped glide is cut at the edge. The offset is replaced by the correction for
            // this new position, and the scrollbar update below uses that value.
            if (m_MovementType == MovementType::Clamped)
            {
                offset = CalculateOffset(position - m_Content->get_anchoredPosition());
                position = position + offset;
            }
            CallSetContentAnchoredPosition(this, position);
        }
    }
    if (m_Dragging && m_Inertia)
    {
        // The velocity comes from how far the content really moved since the stored position, so
        // rubber resistance and limits are already in it.
        const Vector3 newVelocity = Vector3(m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime;
        // Blending evens out jerky pointer input. At a frame time of 0.02 the weight is 0.2, so a
        // velocity of 0 with a measured 500 becomes 100.
        const Vector3 mixed = Vector3::Lerp(Vector3(m_Velocity), newVelocity, deltaTime * 10.0f);
        m_Velocity = Vector2(mixed.x, mixed.y);
    }
    // A resized view or content counts as a change as well, so the value event can be raised
    // without any scrolling.
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
        m_Content->get_anchoredPosition() != m_PrevPosition)
    {
        UpdateScrollbars(offset);
        m_OnValueChanged->Invoke(get_normalizedPosition());
        // Stored after the event, so the position kept for the comparison includes a move made by
        // a listener.
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData()
{
    // Without content the position is stored as zero, because there is nothing to read it from.
    m_PrevPosition = !m_Content ? Vector2::get_zero() : m_Content->get_anchoredPosition();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    if (m_HorizontalScrollbar)
    {
        const float contentWidth = m_ContentBounds.get_size().x;
        // The handle shows the visible share: a view of 200 over a content of 800 gives 0.25. An
        // overshoot of 40 shrinks it to 160 / 800 = 0.2. A content without width gives a full
        // handle instead of a division by zero.
        m_HorizontalScrollbar->set_size(
            contentWidth > 0.0f
                ? Mathf::Clamp01((m_ViewBounds.get_size().x - std::fabs(offset.x)) / contentWidth)
                : 1.0f);
        m_HorizontalScrollbar->Set(get_horizontalNormalizedPosition(), true);
    }
    if (m_VerticalScrollbar)
    {
        const float contentHeight = m_ContentBounds.get_size().y;
        m_VerticalScrollbar->set_size(
            contentHeight > 0.0f
                ? Mathf::Clamp01((m_ViewBounds.get_size().y - std::fabs(offset.y)) / contentHeight)
                : 1.0f);
        // The position follows the size, and reading it measures the bounds again.
        m_VerticalScrollbar->Set(get_verticalNormalizedPosition(), true);
    }
}

Vector2 ScrollRect::get_normalizedPosition()
{
    const float horizontal = get_horizontalNormalizedPosition();
    return Vector2(horizontal, get_verticalNormalizedPosition());
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    // Each axis is placed on its own; the second call measures again after the first may have
    // moved the content.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    UpdateBounds();
    const Vector3 contentSize = m_ContentBounds.get_size();
    const Vector3 viewSize = m_ViewBounds.get_size();
    // With nothing hidden the division below would be by zero or a negative number, so the result
    // is just 1 or 0, depending on whether the content starts left of the view.
    if (contentSize.x <= viewSize.x)
        return m_ViewBounds.get_min().x > m_ContentBounds.get_min().x ? 1.0f : 0.0f;
    // 0 shows the left end and 1 the right end. A view from -100, 200 wide, over a content from
    // -400, 800 wide, gives 300 / 600 = 0.5.
    return (m_ViewBounds.get_min().x - m_ContentBounds.get_min().x) / (contentSize.x - viewSize.x);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    UpdateBounds();
    const Vector3 contentSize = m_ContentBounds.get_size();
    const Vector3 viewSize = m_ViewBounds.get_size();
    if (contentSize.y <= viewSize.y)
        return m_ViewBounds.get_min().y > m_ContentBounds.get_min().y ? 1.0f : 0.0f;
    // 0 is the bottom and 1 the top. A view from -50, 100 high, over a content from -250, 300
    // high, gives 200 / 200 = 1, with both top edges at 50.
    return (m_ViewBounds.get_min().y - m_ContentBounds.get_min().y) / (contentSize.y - viewSize.y);
}

void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    // Without content there is nothing to place, as at every other entry point.
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hidden =
        AlongAxis(m_ContentBounds.get_size(), axis) - AlongAxis(m_ViewBounds.get_size(), axis);
    // The inverse of the getters: with a view minimum of -100 and 600 hidden, 0.25 wants the
    // content to start at -250. The value is not limited to 0..1 here.
    const float contentMin = AlongAxis(m_ViewBounds.get_min(), axis) - value * hidden;
    Vector3 local = m_Content->get_localPosition();
    float& at = axis == 0 ? local.x : local.y;
    // Only the distance between the wanted and the measured edge is added, so the content's pivot
    // does not matter.
    const float target = at + contentMin - AlongAxis(m_ContentBounds.get_min(), axis);
    // A difference of up to 0.01 is ignored, so a scrollbar that hands back nearly the value it
    // was given neither moves the content nor stops its glide.
    if (std::fabs(at - target) > 0.01f)
    {
        at = target;
        m_Content->set_localPosition(local);
        (axis == 0 ? m_Velocity.x : m_Velocity.y) = 0.0f;
        UpdateBounds();
    }
}

float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    // Turns an overshoot into a smaller one that grows ever more slowly and stays below the view
    // size. For 100 past a view of 200: 100 * 0.55 / 200 = 0.275, 1 - 1 / 1.275 is about 0.216,
    // and the result is about 43, with the sign of the input.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

void ScrollRect::UpdateBounds()
{
    const Rect viewRect = get_viewRect()->get_rect();
    // The view's rect is already in its own local space; GetBounds brings the content into the
    // same space so that the two can be compared.
    m_ViewBounds = Bounds(Vector3(viewRect.get_center()), Vector3(viewRect.get_size()));
    m_ContentBounds = GetBounds();
    if (!m_Content)
        return;
    Vector3 size = m_ContentBounds.get_size();
    Vector3 center = m_ContentBounds.get_center();
    const Vector3 excess = m_ViewBounds.get_size() - size;
    const Vector2 pivot = m_Content->get_pivot();
    // A content smaller than the view counts as the view's size, grown away from its pivot.
    if (excess.x > 0.0f)
    {
        // A content from -50 to 50 with pivot 0 in a view 200 wide has an excess of 100: the
        // centre moves by 50 and the box becomes -50 to 150. The left edge, where the pivot is,
        // stays in place.
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0.0f)
    {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(size);
    m_ContentBounds.set_center(center);
}

Bounds ScrollRect::GetBounds()
{
    if (!m_Content)
        return Bounds();
    const float largest = std::numeric_limits<float>::max();
    // Starting from reversed extremes makes the first corner replace both.
    Vector3 min(largest, largest, largest);
    Vector3 max(-largest, -largest, -largest);
    const Matrix4x4 toLocal = get_viewRect()->get_worldToLocalMatrix();
    m_Content->GetWorldCorners(m_Corners);
    for (int i = 0; i < 4; ++i)
    {
        // All four corners are converted, so a rotated or scaled content still gets a box that
        // encloses it along the view's axes.
        const Vector3 corner = toLocal.MultiplyPoint3x4((*m_Corners)[i]);
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    // Begins as a point at the minimum and is stretched to the maximum.
    Bounds bounds(min, Vector3::get_zero());
    bounds.Encapsulate(max);
    return bounds;
}

// Gives the correction to add after a proposed move so that the content leaves no gap at the
// view's edges; zero means in range. A disabled axis gets none. It relies on UpdateBounds having
// grown the content box to at least the view's size, so that one correction per axis is enough.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const
{
    Vector2 offset = Vector2::get_zero();
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min(m_ContentBounds.get_min().x, m_ContentBounds.get_min().y);
    Vector2 max(m_ContentBounds.get_max().x, m_ContentBounds.get_max().y);
    const Vector3 viewMin = m_ViewBounds.get_min();
    const Vector3 viewMax = m_ViewBounds.get_max();
    if (m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        // With a view from -100 to 100 and a content from -100 to 300, a move of 30 puts the left
        // edge at -70, and the offset is -30.
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (m_Vertical)
    {
        max.y += delta.y;
        // The top edge is tested first: with both tops at 50, a move of -20 leaves the content's
        // top at 30, and the offset is 20.
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else
        {
            min.y += delta.y;
            if (min.y > viewMin.y)
                offset.y = viewMin.y - min.y;
        }
    }
    return offset;
}

void ScrollRect::RegisterManagedClass()
{
    using namespace Managed;
    using S = ScrollRect;
    using EventSystems::kMethodProtected;
    // Fields that carry this attribute are the saved settings; those registered without it are
    // working state.
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    // The two scrollbar listeners have to stay in this list even though they are private, because
    // HookScrollbar finds them by name.
    ClassRecord* record =
        ClassBuilder<S>(kUiAssemblyFileName, kUiNamespace, "ScrollRect", ClassOf<EventSystems::UIBehaviour>())
            .Interface(ClassOf<EventSystems::IInitializePotentialDragHandler>())
            .Interface(ClassOf<EventSystems::IBeginDragHandler>())
            .Interface(ClassOf<EventSystems::IDragHandler>())
            .Interface(ClassOf<EventSystems::IEndDragHandler>())
            .Interface(ClassOf<EventSystems::IScrollHandler>())
            .Interface(ClassOf<ICanvasElement>())
            .Field("m_Content", &S::m_Content, kFieldPrivate, {stored})
            .Field("m_Horizontal", &S::m_Horizontal, kFieldPrivate, {stored})
            .Field("m_Vertical", &S::m_Vertical, kFieldPrivate, {stored})
            .Field("m_MovementType", &S::m_MovementType, kFieldPrivate, {stored})
            .Field("m_Elasticity", &S::m_Elasticity, kFieldPrivate, {stored})
            .Field("m_Inertia", &S::m_Inertia, kFieldPrivate, {stored})
            .Field("m_DecelerationRate", &S::m_DecelerationRate, kFieldPrivate, {stored})
            .Field("m_ScrollSensitivity", &S::m_ScrollSensitivity, kFieldPrivate, {stored})
            .Field("m_HorizontalScrollbar", &S::m_HorizontalScrollbar, kFieldPrivate, {stored})
            .Field("m_VerticalScrollbar", &S::m_VerticalScrollbar, kFieldPrivate, {stored})
            .Field("m_OnValueChanged", &S::m_OnValueChanged, kFieldPrivate, {stored})
            .Field("m_PointerStartLocalCursor", &S::m_PointerStartLocalCursor, kFieldPrivate)
            .Field("m_ContentStartPosition", &S::m_ContentStartPosition, kFieldPrivate)
            .Field("m_ViewRect", &S::m_ViewRect, kFieldPrivate)
            .Field("m_ContentBounds", &S::m_ContentBounds, kFieldPrivate)
            .Field("m_ViewBounds", &S::m_ViewBounds, kFieldPrivate)
            .Field("m_Velocity", &S::m_Velocity, kFieldPrivate)
            .Field("m_Dragging", &S::m_Dragging, kFieldPrivate)
            .Field("m_PrevPosition", &S::m_PrevPosition, kFieldPrivate)
            .Field("m_PrevContentBounds", &S::m_PrevContentBounds, kFieldPrivate)
            .Field("m_PrevViewBounds", &S::m_PrevViewBounds, kFieldPrivate)
            .Field("m_HasRebuiltLayout", &S::m_HasRebuiltLayout, kFieldPrivate)
            .Field("m_Corners", &S::m_Corners, kFieldPrivate)
            .Method<&S::get_content>("get_content")
            .Method<&S::set_content>("set_content")
            .Method<&S::get_horizontal>("get_horizontal")
            .Method<&S::set_horizontal>("set_horizontal")
            .Method<&S::get_vertical>("get_vertical")
            .Method<&S::set_vertical>("set_vertical")
            .Method<&S::get_movementType>("get_movementType")
            .Method<&S::set_movementType>("set_movementType")
            .Method<&S::get_elasticity>("get_elasticity")
            .Method<&S::set_elasticity>("set_elasticity")
            .Method<&S::get_inertia>("get_inertia")
            .Method<&S::set_inertia>("set_inertia")
            .Method<&S::get_decelerationRate>("get_decelerationRate")
            .Method<&S::set_decelerationRate>("set_decelerationRate")
            .Method<&S::get_scrollSensitivity>("get_scrollSensitivity")
            .Method<&S::set_scrollSensitivity>("set_scrollSensitivity")
            .Method<&S::get_horizontalScrollbar>("get_horizontalScrollbar")
            .Method<&S::set_horizontalScrollbar>("set_horizontalScrollbar")
            .Method<&S::get_verticalScrollbar>("get_verticalScrollbar")
            .Method<&S::set_verticalScrollbar>("set_verticalScrollbar")
            .Method<&S::get_onValueChanged>("get_onValueChanged")
            .Method<&S::set_onValueChanged>("set_onValueChanged")
            .Method<&S::get_velocity>("get_velocity")
            .Method<&S::set_velocity>("set_velocity")
            .Method<&S::get_viewRect>("get_viewRect", kMethodProtected)
            .Method<&S::get_normalizedPosition>("get_normalizedPosition")
            .Method<&S::set_normalizedPosition>("set_normalizedPosition")
            .Method<&S::get_horizontalNormalizedPosition>("get_horizontalNormalizedPosition")
            .Method<&S::set_horizontalNormalizedPosition>("set_horizontalNormalizedPosition")
            .Method<&S::get_verticalNormalizedPosition>("get_verticalNormalizedPosition")
            .Method<&S::set_verticalNormalizedPosition>("set_verticalNormalizedPosition")
            .Method<&S::OnEnable>("OnEnable", callback)
            .Method<&S::OnDisable>("OnDisable", callback)
            .Method<&S::IsActive>("IsActive", member)
            .Method<&S::Rebuild>("Rebuild", member)
            .Method<&S::StopMovement>("StopMovement", member)
            .Method<&S::OnScroll>("OnScroll", member)
            .Method<&S::OnInitializePotentialDrag>("OnInitializePotentialDrag", member)
            .Method<&S::OnBeginDrag>("OnBeginDrag", member)
            .Method<&S::OnEndDrag>("OnEndDrag", member)
            .Method<&S::OnDrag>("OnDrag", member)
            .Method<&S::SetContentAnchoredPosition>("SetContentAnchoredPosition", callback)
            .Method<&S::LateUpdate>("LateUpdate", callback)
            .Method<&S::IsDestroyed>("IsDestroyed", member)
            .Method<&S::get_transform_element>("get_transform", member)
            .Method<&S::UpdateBounds>("UpdateBounds", kMethodPrivate)
            .Method<&S::GetBounds>("GetBounds", kMethodPrivate)
            .Method<&S::CalculateOffset>("CalculateOffset", kMethodPrivate)
            .Method<&S::RubberDelta>("RubberDelta", kMethodPrivate)
            .Method<&S::UpdateScrollbars>("UpdateScrollbars", kMethodPrivate)
            .Method<&S::UpdatePrevData>("UpdatePrevData", kMethodPrivate)
            .Method<&S::EnsureLayoutHasRebuilt>("EnsureLayoutHasRebuilt", kMethodPrivate)
            .Method<&S::SetNormalizedPosition>("SetNormalizedPosition", kMethodPrivate)
            .Method<&S::SetHorizontalNormalizedPosition>("SetHorizontalNormalizedPosition", kMethodPrivate)
            .Method<&S::SetVerticalNormalizedPosition>("SetVerticalNormalizedPosition", kMethodPrivate)
            .Done();
    // Looked up last, on the finished record, for CallSetContentAnchoredPosition.
    s_SetContentAnchoredPosition = DeclaredMethod(record, "SetContentAnchoredPosition");
}
} // namespace UI
} // namespace OrvexEngine
