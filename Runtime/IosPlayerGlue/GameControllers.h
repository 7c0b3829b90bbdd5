#pragma once
// Game controllers as the engine's joysticks: the controller at index i of the system's list is
// joystick i + 1, polled once per frame into the input manager's joystick buttons (key states by
// name) and axes. The framework is looked up once at run time; without it there are no joysticks.
// Main thread.

#include <cstdint>
#include <vector>

namespace UIKit
{
class GameController;
}

class GameControllers
{
public:
    // Shell start-up, once: loads the framework bundle and keeps its controller class when the
    // class answers the controller list. The lookup counts as done either way.
    static void LoadGameControllerFramework();
    // The connected controllers, or null without the controller class.
    static const std::vector<UIKit::GameController*>* GetGameControllers();
    // Once per frame after the touches are published: every controller's buttons and axes, and
    // the pause toggles of the first four as button 0.
    static void PollGameControllers();
    // Sets the keys "joystick %d button %d" (joystick, button) and "joystick button %d" (button).
    static void SetJoystickButton(int joystick, int button, bool pressed);

    // Program-start state: no lookup done, no class, pause toggles clear.
    static void ResetForTesting();
};

// The engine's side. The input manager's joystick position (rows and columns outside its table
// are ignored there); nothing without an input manager.
void SetJoystickAxis(int32_t joystick, int32_t axis, float value);
// The input manager's key state.
void SetJoystickKeyState(int32_t keyCode, bool pressed);
