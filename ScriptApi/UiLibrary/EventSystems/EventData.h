/*
 * Plain data with small inline accessors, shared by input modules, raycasters and event handlers.
 * An event object links to its event system, and requests for the selection or input module go
 * through that link, with no copy kept here. A pointer event embeds two RaycastResult values, one
 * for the current hit and one for the press, and its camera getters start from those.
 */
#pragma once
// The event data that UI events carry (OrvexEngine.EventSystems): BaseEventData with its used flag
// and event system, AxisEventData for moves, PointerEventData for presses, drags and scrolls, and
// RaycastResult, one hit under a pointer. Long-lived and reused: callers Reset before each event.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Camera;
struct GameObject;

namespace EventSystems
{
constexpr const char* kEventSystemsNamespace = "OrvexEngine.EventSystems";

// Forward declarations are enough for the signatures and Ref members here, and they avoid a cycle,
// as BaseRaycaster.h includes this header.
struct EventSystem;
struct BaseRaycaster;
struct BaseInputModule;

// None is last, not zero, so zeroed memory reads as Left; AxisEventData therefore starts its
// direction at None explicitly.
enum class MoveDirection : int32_t
{
    Left = 0,
    Up = 1,
    Right = 2,
    Down = 3,
    None = 4,
};
// An enum cannot have a static member function, so the pointer type picks the overload that
// registers it.
void RegisterManagedClass(MoveDirection*);

// The numbers have no initializers, so write empty braces to start from zero, as PointerEventData
// does for its two hits.
struct RaycastResult
{
    Ref<GameObject> m_GameObject;
    Ref<BaseRaycaster> module;
    float distance;
    float index;
    int32_t depth;
    int32_t sortingLayer;
    int32_t sortingOrder;

    Ref<GameObject> get_gameObject() const { return m_GameObject; }
    void set_gameObject(Ref<GameObject> value) { m_GameObject = value; }
    bool get_isValid() const;
    // The object, module, distance, index and depth; the sorting layer and order stay.
    void Clear();
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();
};

struct BaseEventData : Managed::ObjectHeader
{
    Ref<EventSystem> m_EventSystem;
    // A mark for callers to test; setting it stops nothing by itself.
    bool m_Used;

    static BaseEventData* New(Ref<EventSystem> eventSystem);
    void Reset() { m_Used = false; }
    void Use() { m_Used = true; }
    bool get_used() const { return m_Used; }
    Ref<BaseInputModule> get_currentInputModule() const;
    Ref<GameObject> get_selectedObject() const;
    void set_selectedObject(Ref<GameObject> value);

    static void RegisterManagedClass();
};

struct AxisEventData : BaseEventData
{
    Vector2 m_MoveVector;
    MoveDirection m_MoveDir = MoveDirection::None;

    static AxisEventData* New(Ref<EventSystem> eventSystem);
    Vector2 get_moveVector() const { return m_MoveVector; }
    void set_moveVector(Vector2 value) { m_MoveVector = value; }
    MoveDirection get_moveDir() const { return m_MoveDir; }
    void set_moveDir(MoveDirection value) { m_MoveDir = value; }

    static void RegisterManagedClass();
};

struct PointerEventData : BaseEventData
{
    enum class InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    };
    // Separate values, not flags: Pressed is 0, so combining Pressed and Released with a bitwise
    // or would give 1, the same as Released. Hence the value for both.
    enum class FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3,
    };

    // Change it through set_pointerPress; a direct write would skip the update of lastPress.
    Ref<GameObject> m_PointerPress;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast{};
    RaycastResult pointerPressRaycast{};
    bool eligibleForClick = false;
    int32_t pointerId = -1;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    Vector3 worldPosition{};
    Vector3 worldNormal{};
    float clickTime = 0.0f;
    int32_t clickCount = 0;
    Vector2 scrollDelta{};
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    static PointerEventData* New(Ref<EventSystem> eventSystem);
    Ref<GameObject> get_pointerPress() const { return m_PointerPress; }
    // Nothing when unchanged; otherwise the old press becomes lastPress.
    void set_pointerPress(Ref<GameObject> value);
    // The squared length needs no root and is above zero for a shift in either direction: (3, -4)
    // gives 25, no shift gives 0.
    bool IsPointerMoving() const { return delta.get_sqrMagnitude() > 0.0f; }
    bool IsScrolling() const { return scrollDelta.get_sqrMagnitude() > 0.0f; }
    Ref<Camera> get_enterEventCamera() const;
    Ref<Camera> get_pressEventCamera() const;
    Managed::StringObject* ToString() const;

    static void RegisterManagedClass();
};
void RegisterManagedClass(PointerEventData::InputButton*);
void RegisterManagedClass(PointerEventData::FramePressState*);
} // namespace EventSystems
} // namespace OrvexEngine
