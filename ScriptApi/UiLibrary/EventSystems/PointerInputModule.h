#pragma once
// PointerInputModule: per-pointer event data (one PointerEventData per pointer id, kept across
// frames), the three mouse buttons' frame state, the raycast of a pointer, enter and exit, drags,
// and the press and release sequences that the touch and standalone modules run. The pointer data
// is a short list searched by id (a handful of pointers), so lookups allocate nothing.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseInputModule.h"

namespace OrvexEngine
{
namespace EventSystems
{
struct MouseButtonEventData : Managed::ObjectHeader
{
    PointerEventData::FramePressState buttonState;
    PointerEventData* buttonData;

    bool PressedThisFrame() const;
    bool ReleasedThisFrame() const;
    static void RegisterManagedClass();
};

struct ButtonState : Managed::ObjectHeader
{
    PointerEventData::InputButton m_Button;
    MouseButtonEventData* m_EventData;

    static void RegisterManagedClass();
};

struct MouseState : Managed::ObjectHeader
{
    Managed::List<ButtonState*>* m_TrackedButtons;

    bool AnyPressesThisFrame();
    bool AnyReleasesThisFrame();
    ButtonState* GetButtonState(PointerEventData::InputButton button);
    void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton,
                        PointerEventData* data);
    static void RegisterManagedClass();

private:
    Managed::List<ButtonState*>* Tracked();
};

struct PointerInputModule : BaseInputModule
{
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;
    static constexpr int32_t kFakeTouchesId = -4;

    Managed::List<PointerEventData*>* m_PointerData;
    MouseState* m_MouseState;

    Managed::List<PointerEventData*>* PointerData();
    bool GetPointerData(int32_t id, PointerEventData*& data, bool create);
    void RemovePointerData(PointerEventData* data);
    PointerEventData* GetLastPointerEventData(int32_t id);
    bool IsPointerOverGameObject(int32_t pointerId);
    PointerEventData* GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released);
    MouseState* GetMousePointerEventData();
    static PointerEventData::FramePressState StateForMouseButton(int32_t buttonId);
    void ProcessMove(PointerEventData* pointerEvent);
    void ProcessDrag(PointerEventData* pointerEvent);
    void ClearSelection();
    void DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, BaseEventData* pointerEvent);
    static void CopyFromTo(PointerEventData* from, PointerEventData* to);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    Managed::StringObject* ToString();

    // The shared press (with the touch module's enter step when `enterFirst`) and release steps.
    void RunPressSequence(PointerEventData* pointerEvent, bool enterFirst);
    void RunReleaseSequence(PointerEventData* pointerEvent);

    // Overrides of the module's class.
    static void CallProcessMove(PointerInputModule* module, PointerEventData* pointerEvent);
    static void CallProcessDrag(PointerInputModule* module, PointerEventData* pointerEvent);
    static MouseState* CallGetMousePointerEventData(PointerInputModule* module);

    static void RegisterManagedClass();

private:
    void RaycastPointer(PointerEventData* data);
};
} // namespace EventSystems
} // namespace OrvexEngine
