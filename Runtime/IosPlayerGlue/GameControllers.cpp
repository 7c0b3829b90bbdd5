/*
 * Feeds game controllers into the input manager as numbered joysticks. A one-time lookup finds the
 * controller class at run time, and until it succeeds polling does nothing. Each poll then walks
 * the controller list, writing stick positions as axes and pressable elements as both key states
 * and axes. Pause presses arrive separately through a handler, which leaves a flag for the next
 * poll to pick up.
 */
#include "Runtime/IosPlayerGlue/GameControllers.h"

#include "Platform/UIKit/GameController.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <cstdio>

namespace
{
constexpr int kPauseToggleCount = 4;

// Kept apart from the class pointer, so that a failed lookup also counts as done.
bool s_ControllerLookupDone = false;
UIKit::GameControllerClass* s_ControllerClass = nullptr;
// Indexed by position in the controller list: entry 0 belongs to joystick 1.
bool s_PauseToggles[kPauseToggleCount] = {};

void HandleControllerPaused(UIKit::GameController& controller)
{
    const std::vector<UIKit::GameController*>* controllers = GameControllers::GetGameControllers();
    if (controllers == nullptr)
        return;
    // The second bound keeps the index inside the toggle array when more than four controllers are
    // listed.
    for (size_t i = 0; i < controllers->size() && i < kPauseToggleCount; ++i)
    {
        if ((*controllers)[i] == &controller)
        {
            s_PauseToggles[i] = !s_PauseToggles[i];
            return;
        }
    }
}

// A pressable element: its state as button, its pressure truncated to a whole number as axis.
void WriteButton(int joystick, int number, const UIKit::ControllerButtonInput& input)
{
    GameControllers::SetJoystickButton(joystick, number, input.pressed);
    // Axes share the button numbers, which start at 4 here, so they stay clear of stick axes 0 to
    // 3.
    SetJoystickAxis(joystick, number, static_cast<float>(static_cast<int>(input.value)));
}

void WriteDirections(int joystick, const UIKit::ControllerDirectionPad& dpad)
{
    WriteButton(joystick, 4, dpad.up);
    WriteButton(joystick, 5, dpad.right);
    WriteButton(joystick, 6, dpad.down);
    WriteButton(joystick, 7, dpad.left);
}

void PollExtended(int joystick, const UIKit::ExtendedGamepad& pad)
{
    SetJoystickAxis(joystick, 0, pad.leftThumbstick.xAxis);
    // Vertical axes change sign on the way in: 0.5 from the stick is stored as -0.5.
    SetJoystickAxis(joystick, 1, -pad.leftThumbstick.yAxis);
    SetJoystickAxis(joystick, 2, pad.rightThumbstick.xAxis);
    SetJoystickAxis(joystick, 3, -pad.rightThumbstick.yAxis);
    WriteDirections(joystick, pad.dpad);
    WriteButton(joystick, 8, pad.leftShoulder);
    WriteButton(joystick, 9, pad.rightShoulder);
    WriteButton(joystick, 10, pad.leftTrigger);
    WriteButton(joystick, 11, pad.rightTrigger);
    WriteButton(joystick, 12, pad.buttonY);
    WriteButton(joystick, 13, pad.buttonB);
    WriteButton(joystick, 14, pad.buttonA);
    WriteButton(joystick, 15, pad.buttonX);
}

// With no thumbsticks to read, the directional pad drives axes 0 and 1 as well as buttons 4 to 7.
// The other buttons keep their extended-pad numbers, and 10 and 11 stay unwritten.
void PollBasic(int joystick, const UIKit::Gamepad& pad)
{
    SetJoystickAxis(joystick, 0, pad.dpad.xAxis);
    SetJoystickAxis(joystick, 1, -pad.dpad.yAxis);
    WriteDirections(joystick, pad.dpad);
    WriteButton(joystick, 8, pad.leftShoulder);
    WriteButton(joystick, 9, pad.rightShoulder);
    WriteButton(joystick, 12, pad.buttonY);
    WriteButton(joystick, 13, pad.buttonB);
    WriteButton(joystick, 14, pad.buttonA);
    WriteButton(joystick, 15, pad.buttonX);
}

void SetKeyByName(const char* name, bool pressed)
{
    const int32_t keyCode = StringToKey(name);
    // Zero is taken as "no such key", so a name without a key code is dropped.
    if (keyCode != 0)
        SetJoystickKeyState(keyCode, pressed);
}
} // namespace

void GameControllers::LoadGameControllerFramework()
{
    if (s_ControllerLookupDone)
        return;
    // Set before the attempt, so a missing framework is not tried again on later calls.
    s_ControllerLookupDone = true;
    if (!UIKit::LoadFrameworkBundle("/System/Library/Frameworks/GameController.framework"))
        return;
    UIKit::GameControllerClass* controllerClass = UIKit::LookUpControllerClass("GCController");
    if (controllerClass != nullptr && controllerClass->RespondsToControllers())
        s_ControllerClass = controllerClass;
}

const std::vector<UIKit::GameController*>* GameControllers::GetGameControllers()
{
    // Null means no usable controller class, which differs from an empty list. The pointer refers
    // to the class's own list.
    return s_ControllerClass != nullptr ? &s_ControllerClass->Controllers() : nullptr;
}

void GameControllers::PollGameControllers()
{
    const std::vector<UIKit::GameController*>* controllers = GetGameControllers();
    if (controllers == nullptr)
        return;
    for (size_t i = 0; i < controllers->size(); ++i)
    {
        UIKit::GameController& controller = *(*controllers)[i];
        const int joystick = static_cast<int>(i) + 1;
        // Checked at every poll, so a controller that appears later gets the handler too, while
        // one already set is kept.
        if (controller.GetControllerPausedHandler() == nullptr)
            controller.SetControllerPausedHandler(&HandleControllerPaused);
        // The extended layout is preferred; the basic one is read only when it is absent.
        if (const UIKit::ExtendedGamepad* extended = controller.GetExtendedGamepad())
            PollExtended(joystick, *extended);
        else if (const UIKit::Gamepad* basic = controller.GetGamepad())
            PollBasic(joystick, *basic);
        // Later controllers have no toggle: their button 0 is left alone.
        if (i < kPauseToggleCount)
        {
            SetJoystickButton(joystick, 0, s_PauseToggles[i]);
            // Clearing after the write makes a pause a short press: button 0 is down for this poll
            // and up at the next, unless the handler runs again.
            s_PauseToggles[i] = false;
        }
    }
}

void GameControllers::SetJoystickButton(int joystick, int button, bool pressed)
{
    char name[64];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    SetKeyByName(name, pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    // The state goes to two keys: for joystick 2, button 14, "joystick 2 button 14" and "joystick
    // button 14".
    SetKeyByName(name, pressed);
}

void GameControllers::ResetForTesting()
{
    s_ControllerLookupDone = false;
    s_ControllerClass = nullptr;
    for (bool& toggle : s_PauseToggles)
        toggle = false;
}

void SetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void SetJoystickKeyState(int32_t keyCode, bool pressed)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickState(keyCode, pressed);
}
