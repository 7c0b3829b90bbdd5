#pragma once
// Slider: a selectable holding a value between a minimum and a maximum (rounded to whole numbers
// when asked). It drives the anchors of its fill rect (or the amount of a filled fill image) and
// of its handle rect, jumps to a press on the track, keeps the grab offset of a press on the
// handle while dragging, and steps with arrow moves along its axis.

#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct Camera;
struct RectTransform;
struct Transform;

namespace UI
{
struct Image;

struct Slider : Selectable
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

    // Raised with the new value.
    struct SliderEvent : Events::OrvexEvent1<float>
    {
        static SliderEvent* New();
        static void RegisterManagedClass();
    };

    Ref<RectTransform> m_FillRect;
    Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 1.0f;
    SliderEvent* m_OnValueChanged = SliderEvent::New();
    Ref<Image> m_FillImage;
    Ref<Transform> m_FillTransform;
    Ref<RectTransform> m_FillContainerRect;
    Ref<Transform> m_HandleTransform;
    Ref<RectTransform> m_HandleContainerRect;
    Vector2 m_Offset{};
    DrivenRectTransformTracker m_Tracker{};

    Ref<RectTransform> get_fillRect() const { return m_FillRect; }
    void set_fillRect(Ref<RectTransform> value);
    Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
    void set_handleRect(Ref<RectTransform> value);
    Direction get_direction() const { return m_Direction; }
    void set_direction(Direction value);
    float get_minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    float get_value() const;
    void set_value(float value) { Set(value, true); }
    // 0 for an empty range, else where the value lies in it, 0..1.
    float get_normalizedValue() const;
    void set_normalizedValue(float value);
    SliderEvent* get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(SliderEvent* value) { m_OnValueChanged = value; }
    float get_stepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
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
    // Clamps (and rounds) first; an unchanged value does nothing.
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

    void UpdateDrag(EventSystems::PointerEventData* eventData, Ref<Camera> cam);
    void UpdateCachedReferences();
    void UpdateVisuals();

    static void RegisterManagedClass();
};
void RegisterManagedClass(Slider::Direction*);
void RegisterManagedClass(Slider::Axis*);
} // namespace UI
} // namespace OrvexEngine
