#pragma once
// Scrollbar: a selectable whose handle slides along its parent rect, the track. `value` (0..1,
// snapped to `numberOfSteps` positions when there are two or more) places the handle and `size`
// is its length as a fraction of the track; the handle's anchors follow both. The user drags the
// handle (keeping the grab offset), holds the pointer on the track to page towards it once a
// frame, or steps the value with arrow moves along the bar's axis.

#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"
#include "ScriptApi/Vector2.h"

#include "Platform/ManagedRuntime/Coroutine.h"

#include <cstdint>

namespace OrvexEngine
{
struct Coroutine;
struct RectTransform;

namespace UI
{
struct Scrollbar : Selectable
{
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    // Raised with the (stepped) value.
    struct ScrollEvent : Events::OrvexEvent1<float>
    {
        static ScrollEvent* New();
        static void RegisterManagedClass();
    };

    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_Value = 1.0f;
    float m_Size = 0.2f;
    int32_t m_NumberOfSteps = 0;
    ScrollEvent* m_OnValueChanged = ScrollEvent::New();
    Ref<RectTransform> m_ContainerRect;
    Vector2 m_Offset{};
    DrivenRectTransformTracker m_Tracker{};
    Coroutine* m_PointerDownRepeat = nullptr;
    bool isPointerDownAndNotDragging = false;

    Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
    void set_handleRect(Ref<RectTransform> value);
    Direction get_direction() const { return m_Direction; }
    void set_direction(Direction value);
    float get_value() const;
    void set_value(float value) { Set(value, true); }
    float get_size() const { return m_Size; }
    // Clamped to 0..1 first.
    void set_size(float value);
    int32_t get_numberOfSteps() const { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    ScrollEvent* get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(ScrollEvent* value) { m_OnValueChanged = value; }
    float get_stepSize() const { return m_NumberOfSteps > 1 ? 1.0f / float(m_NumberOfSteps - 1) : 0.1f; }
    Axis get_axis() const
    {
        return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft
                   ? Axis::Horizontal
                   : Axis::Vertical;
    }
    bool get_reverseValue() const
    {
        return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
    }

    void Set(float input) { Set(input, true); }
    // Clamps and stores; an unchanged stepped value does nothing more.
    void Set(float input, bool sendCallback);
    void SetDirection(Direction direction, bool includeRectLayouts);

    void Rebuild(CanvasUpdate) {}
    Ref<Transform> get_transform_element() const { return get_transform(); }
    bool IsDestroyed() const { return EventSystems::UIBehaviour::IsDestroyed(); }

    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange() { UpdateVisuals(); }
    bool MayDrag(EventSystems::PointerEventData* eventData);
    void OnPointerDown(EventSystems::PointerEventData* eventData);
    void OnPointerUp(EventSystems::PointerEventData* eventData);
    void OnBeginDrag(EventSystems::PointerEventData* eventData);
    void OnDrag(EventSystems::PointerEventData* eventData);
    void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData)
    {
        eventData->useDragThreshold = false;
    }
    void OnMove(EventSystems::AxisEventData* eventData);
    Ref<Selectable> FindSelectableOnLeft();
    Ref<Selectable> FindSelectableOnRight();
    Ref<Selectable> FindSelectableOnUp();
    Ref<Selectable> FindSelectableOnDown();

    // Pages the handle towards the held pointer once a frame until the pointer lies on it.
    Managed::Enumerator ClickRepeat(EventSystems::PointerEventData* eventData);
    void UpdateDrag(EventSystems::PointerEventData* eventData);
    void UpdateCachedReferences();
    void UpdateVisuals();

    static void RegisterManagedClass();
};
void RegisterManagedClass(Scrollbar::Direction*);
void RegisterManagedClass(Scrollbar::Axis*);
} // namespace UI
} // namespace OrvexEngine
