#pragma once
// StandaloneInputModule: mouse and keyboard or controller. Update, move, submit and cancel go to
// the selection from named axes and buttons, a held direction repeating at inputActionsPerSecond;
// the three mouse buttons and the wheel go through the pointer sequences. A still mouse produces no
// pointer events.

#include "ScriptApi/UiLibrary/EventSystems/PointerInputModule.h"

namespace OrvexEngine
{
namespace EventSystems
{
struct StandaloneInputModule : PointerInputModule
{
    enum class InputMode : int32_t
    {
        Mouse = 0,
        Buttons = 1,
    };

    float m_NextAction;
    Vector2 m_LastMousePosition{};
    Vector2 m_MousePosition{};
    Managed::StringObject* m_HorizontalAxis;
    Managed::StringObject* m_VerticalAxis;
    Managed::StringObject* m_SubmitButton;
    Managed::StringObject* m_CancelButton;
    float m_InputActionsPerSecond = 10.0f;
    bool m_AllowActivationOnMobileDevice;

    // Obsolete: "Mode is no longer needed on input module as it handles both mouse and keyboard
    // simultaneously."
    InputMode get_inputMode() const { return InputMode::Mouse; }
    Managed::StringObject* get_horizontalAxis() { return HorizontalAxis(); }
    void set_horizontalAxis(Managed::StringObject* value) { m_HorizontalAxis = value; }
    Managed::StringObject* get_verticalAxis() { return VerticalAxis(); }
    void set_verticalAxis(Managed::StringObject* value) { m_VerticalAxis = value; }
    Managed::StringObject* get_submitButton() { return SubmitButton(); }
    void set_submitButton(Managed::StringObject* value) { m_SubmitButton = value; }
    Managed::StringObject* get_cancelButton() { return CancelButton(); }
    void set_cancelButton(Managed::StringObject* value) { m_CancelButton = value; }
    float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    bool get_allowActivationOnMobileDevice() const { return m_AllowActivationOnMobileDevice; }
    void set_allowActivationOnMobileDevice(bool value) { m_AllowActivationOnMobileDevice = value; }

    void UpdateModule();
    bool IsModuleSupported();
    bool ShouldActivateModule();
    void ActivateModule();
    void DeactivateModule() { ClearSelection(); }
    void Process();

    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    bool AllowMoveEventProcessing(float time);
    Vector2 GetRawMoveVector();
    void ProcessMouseEvent();
    void ProcessMousePress(MouseButtonEventData* data);

    static void RegisterManagedClass();

private:
    // The serialized names, their defaults where a record was made without them.
    Managed::StringObject* HorizontalAxis();
    Managed::StringObject* VerticalAxis();
    Managed::StringObject* SubmitButton();
    Managed::StringObject* CancelButton();
};
void RegisterManagedClass(StandaloneInputModule::InputMode*);
} // namespace EventSystems
} // namespace OrvexEngine
