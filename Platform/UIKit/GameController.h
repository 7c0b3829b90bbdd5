#pragma once
// Game controllers: a framework loaded at run time whose controller class lists the connected
// controllers. Each controller has the extended profile (thumbsticks, triggers) or only the basic
// one, and a pause handler slot. The controllers are fakes that tests connect and drive; the
// framework is "installed" unless a test removes it.

#include <vector>

namespace UIKit
{
// One pressable element: value 0..1, pressed once past the element's threshold.
struct ControllerButtonInput
{
    float value = 0.0f;
    bool pressed = false;
};

// A d-pad or thumbstick: axes -1..1 (y up) and the four directions as buttons.
struct ControllerDirectionPad
{
    float xAxis = 0.0f;
    float yAxis = 0.0f;
    ControllerButtonInput up;
    ControllerButtonInput down;
    ControllerButtonInput left;
    ControllerButtonInput right;
};

// The basic profile.
struct Gamepad
{
    ControllerDirectionPad dpad;
    ControllerButtonInput buttonA;
    ControllerButtonInput buttonB;
    ControllerButtonInput buttonX;
    ControllerButtonInput buttonY;
    ControllerButtonInput leftShoulder;
    ControllerButtonInput rightShoulder;
};

// The extended profile.
struct ExtendedGamepad
{
    ControllerDirectionPad dpad;
    ControllerDirectionPad leftThumbstick;
    ControllerDirectionPad rightThumbstick;
    ControllerButtonInput buttonA;
    ControllerButtonInput buttonB;
    ControllerButtonInput buttonX;
    ControllerButtonInput buttonY;
    ControllerButtonInput leftShoulder;
    ControllerButtonInput rightShoulder;
    ControllerButtonInput leftTrigger;
    ControllerButtonInput rightTrigger;
};

class GameController;
using ControllerPausedHandler = void (*)(GameController& controller);

class GameController
{
public:
    // Null when the controller has only the basic profile.
    ExtendedGamepad* GetExtendedGamepad() { return m_HasExtended ? &m_Extended : nullptr; }
    // Every controller has the basic profile.
    Gamepad* GetGamepad() { return &m_Basic; }
    ControllerPausedHandler GetControllerPausedHandler() const { return m_PausedHandler; }
    void SetControllerPausedHandler(ControllerPausedHandler handler) { m_PausedHandler = handler; }

    // --- Tests ---
    // The pause button: runs the handler, when there is one.
    void PressPause();

private:
    friend class GameControllerClass;
    explicit GameController(bool extended) : m_HasExtended(extended) {}

    bool m_HasExtended;
    ExtendedGamepad m_Extended;
    Gamepad m_Basic;
    ControllerPausedHandler m_PausedHandler = nullptr;
};

// The framework's controller class. Main thread.
class GameControllerClass
{
public:
    // The connected controllers, in connection order.
    const std::vector<GameController*>& Controllers() const;
    // Whether the class answers the controller-list message.
    bool RespondsToControllers() const { return true; }

    // --- Tests ---
    // A new connected controller (owned by the class) at the end of the list.
    GameController& Connect(bool extendedProfile);
    void Disconnect(GameController& controller);
    void DisconnectAll();
};

// Loads the framework bundle at path; false when no framework is installed there.
bool LoadFrameworkBundle(const char* path);
// A class of a loaded framework by name ("GCController"); null when unknown or not loaded.
GameControllerClass* LookUpControllerClass(const char* name);
// Tests: whether the framework is installed (true at program start), and forgetting the load.
void SetGameControllerFrameworkInstalled(bool installed);
void ResetGameControllerFrameworkForTesting();
// The controller class whatever was loaded, for tests that connect controllers.
GameControllerClass& GameControllerClassForTesting();
} // namespace UIKit
