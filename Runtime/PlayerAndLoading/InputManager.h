#pragma once
// InputManager: the global manager (manager 1) that turns raw device state into named virtual axes
// and buttons. The platform layer feeds key transitions by key code, the pointer and joystick
// values at any time between frames; the player loop evaluates the axes once per frame
// (ProcessInput) and clears the per-frame state at the frame's end (ClearFrameInput). Scripts read
// keys by code, mouse buttons by index and axes and buttons by name. Main thread only, no lock.
//
// Key codes 0..569 share one space: 0 is no key, 8..329 keyboard keys and mouse buttons (mouse
// button N is 323 + N), 330..349 "joystick button B" (any joystick), 350..569 "joystick J button B"
// (code 330 + 20 * J + B, J = 1..11).

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector4.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class InputManager;

constexpr int kKeyCodeCount = 570;
constexpr int kFirstMouseButtonKeyCode = 323;
constexpr int kMouseButtonCount = 7;
constexpr int kFirstJoystickButtonKeyCode = 330;
constexpr int kJoystickRowCount = 12;    // row 0 = any joystick, rows 1..11 = joysticks 1..11
constexpr int kJoystickAxisCount = 20;   // columns of a row
constexpr int kJoystickButtonCount = 20; // buttons of a row

// The name of a key code; "" for a code without a name (the tables exist from the class's
// initialisation on; a lookup before it builds them).
std::string KeyToString(int32_t keyCode);
// The code of a key name (exact, case-sensitive); 0 for a name not in the table, "" included.
int32_t StringToKey(const std::string& name);
// How many codes have a name (478).
int KeyNameCount();

// One virtual axis: driven by four keys (type 0), a mouse component (1) or a joystick axis (2).
class InputAxis
{
public:
    enum Type : int32_t
    {
        kButtonAxis = 0,
        kMouseAxis = 1,
        kJoystickAxis = 2,
    };

    InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    // Advances the axis by one frame of dt seconds from the manager's key, mouse and joystick state.
    virtual void Update(const InputManager& input, float deltaTime);
    // A button axis at rest moves toward 0 at `gravity` per second and stops exactly at 0.
    void ApplyGravity(float deltaTime);
    // What GetAxisRaw compares: rawValue for a button axis, value otherwise.
    float GetRaw() const { return type == kButtonAxis ? rawValue : value; }

    // Four keys, type 0, gravity and sensitivity 3, snap.
    void SetKeyAxis(const std::string& name, int32_t positive, int32_t negative, int32_t altPositive,
                    int32_t altNegative);
    // Positive and alt positive keys, type 0, gravity and sensitivity 1000, no snap.
    void SetButtonAxis(const std::string& name, int32_t positive, int32_t altPositive);
    // Type 1 reading mouse component `axisIndex`, dead 0, sensitivity 0.1.
    void SetMouseAxis(const std::string& name, int32_t axisIndex);
    // Type 2 reading joystick column `axisIndex`, gravity 0, dead 0.19, sensitivity 1.
    void SetJoystickAxis(const std::string& name, int32_t axisIndex);

    static const char* GetTypeString() { return "InputAxis"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string descriptiveName;
    std::string descriptiveNegativeName;
    int32_t positiveKey = 0;
    int32_t negativeKey = 0;
    int32_t altPositiveKey = 0;
    int32_t altNegativeKey = 0;
    int32_t joyNum = 0;
    int32_t type = kButtonAxis;
    float value = 0.0f;
    float rawValue = 0.0f;
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;
};

class InputManager : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(InputManager, GlobalGameManager, 13, false)
public:
    using KeySet = std::array<uint32_t, (kKeyCodeCount + 31) / 32>;

    InputManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~InputManager() override;

    // Builds the key-name tables; CleanupClass destroys them.
    static void InitializeClass();
    static void CleanupClass();

    // The default eighteen axes again, composition text emptied.
    void Reset() override;
    // Loaded settings start from a quiet state (ResetInputState).
    void CheckConsistency() override;
    ORVEX_DECLARE_TRANSFER

    // Once per frame: merges the joysticks into row 0, then updates every axis with the time
    // manager's delta time (0 when there is no time manager).
    void ProcessInput();
    // The same with an explicit delta time.
    void ProcessInputWithDeltaTime(float deltaTime);
    // End of frame: clears the went-down and went-up sets and the mouse delta.
    void ClearFrameInput();
    // Axis values, every key set, the joystick table and the mouse delta to zero.
    void ResetInputState();
    // Replaces the axes by the eighteen defaults.
    void MakeDefaultAxes();
    // Appends "Submit" (return / joystick button 0), "Submit" (enter / space), "Cancel" (escape /
    // joystick button 1).
    void AddDefaultSubmitCancelAxes();

    // Platform feeders.
    // The one entry for every key transition (keys, mouse buttons, joystick buttons); codes outside
    // 0..569 are ignored.
    void SetJoystickState(int32_t keyCode, bool down);
    // Mouse button 0..6 is key code 323 + button; other buttons are ignored.
    void SetMouseButtonState(int button, bool down);
    // One joystick axis value; a row outside 0..11 or a column outside 0..19 is ignored.
    void SetJoystickPosition(int32_t row, int32_t column, float value);
    // 0 outside the table.
    float GetJoystickPosition(int32_t row, int32_t column) const;
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    // Pointer x, y, scroll x, y of the current frame.
    void SetMouseDelta(const Vector4f& delta) { m_MouseDelta = delta; }
    const Vector4f& GetMouseDelta() const { return m_MouseDelta; }
    // Scroll x, y of the current frame.
    Vector2f GetMouseScrollDelta() const { return Vector2f(m_MouseDelta.z, m_MouseDelta.w); }
    // Whether the platform layer drives mouse buttons 0..2 from touches (true by default).
    bool GetMouseFromTouches() const { return m_MouseFromTouches; }
    void SetMouseFromTouches(bool fromTouches) { m_MouseFromTouches = fromTouches; }

    // Quit: set by the application's quit request and by the quit sequence; the frame pump reads it
    // after each frame.
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool quit) { m_QuitRequested = quit; }

    // A request to reset all input state (ResetInputState). The player loop samples it at the start
    // and at the end of a frame and resets when both samples are set; the GUI's repaint withdraws
    // it, since a frame that repainted the GUI has consumed its input. Not stored.
    bool GetResetInputRequested() const { return m_ResetInputRequested; }
    void SetResetInputRequested(bool reset) { m_ResetInputRequested = reset; }

    // Readers. Key codes 1..569 and mouse buttons 0..6 answer; anything else answers false.
    // Held, or went down this frame (a press shorter than a frame still counts).
    bool GetKey(int32_t keyCode) const;
    bool GetKeyDown(int32_t keyCode) const;
    bool GetKeyUp(int32_t keyCode) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // Of the axes with this exact name, the smoothed value of largest magnitude (earlier wins a
    // tie); 0 when none.
    float GetAxis(const std::string& name) const;
    // The same over GetRaw.
    float GetAxisRaw(const std::string& name) const;
    // A button axis (type 0) of this name has one of its keys held or down this frame.
    bool GetButton(const std::string& name) const;
    // A button axis of this name has one of its keys down this frame.
    bool GetButtonDown(const std::string& name) const;
    // A button axis of this name has one of its keys up this frame.
    bool GetButtonUp(const std::string& name) const;

    // IME composition state.
    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const std::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }
    const KeySet& GetKeyHeldSet() const { return m_KeyHeld; }
    const KeySet& GetKeyDownSet() const { return m_KeyDownThisFrame; }
    const KeySet& GetKeyUpSet() const { return m_KeyUpThisFrame; }

private:
    std::vector<InputAxis> m_Axes;
    KeySet m_KeyHeld{};
    KeySet m_KeyDownThisFrame{};
    KeySet m_KeyUpThisFrame{};
    Vector4f m_MouseDelta{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2f m_MousePosition{0.0f, 0.0f};
    float m_JoystickAxes[kJoystickRowCount][kJoystickAxisCount] = {};
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos{0.0f, 0.0f};
    int32_t m_IMECompositionMode = 0;
    bool m_QuitRequested = false;
    bool m_MouseFromTouches = true;
    bool m_ResetInputRequested = false;
};

// The manager (global manager 1); asserts that it exists.
InputManager& GetInputManager();
// The same, or null before the global managers are loaded.
InputManager* GetInputManagerPtr();
