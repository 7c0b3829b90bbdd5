#pragma once
// ScrollRect: the scroll view. It moves one content rect inside its own rect by drags and the
// wheel, holds it in place by its movement type (elastic content springs back with a smooth damp),
// coasts after a drag with a per-second deceleration in unscaled time, drives up to two scrollbars
// and reports a change of position or bounds at most once a frame. Bounds are in the view's local
// space; every entry point works out the bounds afresh and does nothing without content.

#include "ScriptApi/Bounds.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct RectTransform;

namespace EventSystems
{
struct PointerEventData;
}

namespace UI
{
struct Scrollbar;

struct ScrollRect : EventSystems::UIBehaviour
{
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };

    // Raised with the normalized position.
    struct ScrollRectEvent : Events::OrvexEvent1<Vector2>
    {
        static ScrollRectEvent* New();
        static void RegisterManagedClass();
    };

    Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    Ref<Scrollbar> m_HorizontalScrollbar;
    Ref<Scrollbar> m_VerticalScrollbar;
    ScrollRectEvent* m_OnValueChanged = ScrollRectEvent::New();
    Vector2 m_PointerStartLocalCursor{};
    Vector2 m_ContentStartPosition{};
    Ref<RectTransform> m_ViewRect;
    Bounds m_ContentBounds{};
    Bounds m_ViewBounds{};
    Vector2 m_Velocity{};
    bool m_Dragging = false;
    Vector2 m_PrevPosition{};
    Bounds m_PrevContentBounds{};
    Bounds m_PrevViewBounds{};
    bool m_HasRebuiltLayout = false;
    Managed::Array<Vector3>* m_Corners;

    ScrollRect();

    Ref<RectTransform> get_content() const { return m_Content; }
    void set_content(Ref<RectTransform> value) { m_Content = value; }
    bool get_horizontal() const { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() const { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() const { return m_MovementType; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() const { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() const { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() const { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() const { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    Ref<Scrollbar> get_horizontalScrollbar() const { return m_HorizontalScrollbar; }
    // Moves the position listener from the old scrollbar to the new one.
    void set_horizontalScrollbar(Ref<Scrollbar> value);
    Ref<Scrollbar> get_verticalScrollbar() const { return m_VerticalScrollbar; }
    void set_verticalScrollbar(Ref<Scrollbar> value);
    ScrollRectEvent* get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(ScrollRectEvent* value) { m_OnValueChanged = value; }
    Vector2 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }
    Ref<RectTransform> get_viewRect();

    // 0: the content's left (bottom) edge on the view's; 1: its right (top) edge on the view's.
    // Not clamped: an elastic overshoot reads beyond.
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    // ICanvasElement: the post-layout stage sets bounds, scrollbars and the previous state.
    void Rebuild(CanvasUpdate executing);
    Ref<Transform> get_transform_element() const;
    bool IsDestroyed() const { return EventSystems::UIBehaviour::IsDestroyed(); }

    void OnEnable();
    void OnDisable();
    bool IsActive() const;
    void StopMovement() { m_Velocity = Vector2::get_zero(); }
    void OnScroll(EventSystems::PointerEventData* data);
    void OnInitializePotentialDrag(EventSystems::PointerEventData* eventData);
    void OnBeginDrag(EventSystems::PointerEventData* eventData);
    void OnEndDrag(EventSystems::PointerEventData* eventData);
    void OnDrag(EventSystems::PointerEventData* eventData);
    void SetContentAnchoredPosition(Vector2 position);
    void LateUpdate();

    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    static float RubberDelta(float overStretching, float viewSize);
    void UpdateScrollbars(Vector2 offset);
    void UpdatePrevData();
    void EnsureLayoutHasRebuilt();
    void SetNormalizedPosition(float value, int32_t axis);

    // The override of SetContentAnchoredPosition that the component's class runs.
    static void CallSetContentAnchoredPosition(ScrollRect* scrollRect, Vector2 position);

    static void RegisterManagedClass();

private:
    ICanvasElement* AsElement() { return reinterpret_cast<ICanvasElement*>(this); }
    void HookScrollbar(Ref<Scrollbar> scrollbar, const char* listener, bool add);
};
void RegisterManagedClass(ScrollRect::MovementType*);
} // namespace UI
} // namespace OrvexEngine
