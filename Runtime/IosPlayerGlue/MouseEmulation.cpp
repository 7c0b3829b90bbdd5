/*
 * Turns the frame's touches into mouse state and mouse events. UpdateMouseEmulation first writes
 * the button keys, then the averaged position and its delta to the input manager, and last posts
 * the GUI events, which read position and delta back through InitMouseEvent; posting earlier would
 * send the previous frame's pointer. What has to outlive a frame (touch count, average and button
 * states) sits in g_Mouse, which has no lock.
 */
#include "Runtime/IosPlayerGlue/MouseEmulation.h"

#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/PlayerAndLoading/InputManager.h"

#include <algorithm>
#include <limits>

namespace
{
struct MouseEmulationState
{
    // The active touches at the last update. It lets a button that has just lost its touch get its
    // key written as up.
    unsigned previousActiveTouchCount = 0;
    float lastAverageX = 0.0f;
    float lastAverageY = 0.0f;
    // The states last posted for buttons 0 and 1; a down or up event goes out where the new state
    // differs.
    bool buttonWasPressed[2] = {false, false};
};

MouseEmulationState g_Mouse;

// Compared with the squared length of the delta, so it stands for a movement of 0.001.
constexpr float kMovementThreshold = 0.000001f;

void PostMouseEvents(const InputManager* input, const bool pressed[3])
{
    if (input != nullptr)
    {
        const Vector4f& d = input->GetMouseDelta();
        if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w > kMovementThreshold)
        {
            InputEvent event;
            InitMouseEvent(event);
            event.type = kInputEventMouseMove;
            event.button = 0;
            // A drag needs the button down both now and before this frame. The stored states
            // change after this event, so a new press sends a move and then its down, a release a
            // move and then its up. With both buttons held, button 1 wins.
            if (pressed[0] && g_Mouse.buttonWasPressed[0])
                event.type = kInputEventMouseDrag;
            if (pressed[1] && g_Mouse.buttonWasPressed[1])
            {
                event.type = kInputEventMouseDrag;
                event.button = 1;
            }
            GetInputEventQueue().Post(event);
        }
    }
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == g_Mouse.buttonWasPressed[button])
            continue;
        PostMouseButtonEvent(button, pressed[button]);
        g_Mouse.buttonWasPressed[button] = pressed[button];
    }
}
} // namespace

void UpdateMouseEmulation()
{
    InputManager* input = GetInputManagerPtr();
    bool pressed[3] = {false, false, false};
    for (unsigned button = 0; button < 3; ++button)
    {
        const unsigned active = CountActiveTouches();
        pressed[button] = button < active;
        // After three touches, a frame with one writes button 0 down and buttons 1 and 2 up; the
        // next such frame leaves 1 and 2 alone.
        if (input != nullptr && input->GetMouseFromTouches() &&
            (button < active || button < g_Mouse.previousActiveTouchCount))
            input->SetJoystickState(kFirstMouseButtonKeyCode + static_cast<int>(button), pressed[button]);
    }
    g_Mouse.previousActiveTouchCount = CountActiveTouches();

    const uint32_t count = GetTouchCount();
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        ScriptTouch touch;
        if (GetTouch(static_cast<int32_t>(i), touch))
        {
            sumX += touch.m_Position[0];
            sumY += touch.m_Position[1];
        }
    }
    if (count != 0 && input != nullptr)
    {
        // Touches at (100, 200) and (300, 400) average to (200, 300); after a last average of
        // (190, 300) the delta is (10, 0).
        const float scale = 1.0f / static_cast<float>(count);
        const float averageX = sumX * scale;
        const float averageY = sumY * scale;
        input->SetMousePosition(Vector2f(averageX, averageY));
        input->SetMouseDelta(Vector4f(averageX - g_Mouse.lastAverageX, averageY - g_Mouse.lastAverageY, 0.0f, 0.0f));
        g_Mouse.lastAverageX = averageX;
        g_Mouse.lastAverageY = averageY;
    }
    PostMouseEvents(input, pressed);
}

void InitMouseEvent(InputEvent& event)
{
    event.CopyFrom(InputEvent());
    const InputManager* input = GetInputManagerPtr();
    const ScreenManager* screen = GetScreenManagerPtr();
    const float screenHeight = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    if (input != nullptr)
    {
        event.mousePosition[0] = input->GetMousePosition().x;
        // With a height of 960, y 100 becomes 860.
        event.mousePosition[1] = screenHeight - input->GetMousePosition().y;
        event.delta[0] = input->GetMouseDelta().x;
        event.delta[1] = input->GetMouseDelta().y;
    }
    event.pressure = 1.0f;
    int clickCount = 1;
    const unsigned active = CountActiveTouches();
    for (unsigned i = 0; i < active; ++i)
    {
        ScriptTouch touch;
        if (GetTouch(static_cast<int32_t>(i), touch))
            clickCount = std::max(clickCount, static_cast<int>(touch.m_TapCount));
    }
    event.clickCount = clickCount;
}

void PostMouseButtonEvent(int button, bool pressed)
{
    InputEvent event;
    InitMouseEvent(event);
    event.button = button;
    event.type = pressed ? kInputEventMouseDown : kInputEventMouseUp;
    InputEventQueue& queue = GetInputEventQueue();
    queue.Post(event);
    if (!pressed)
    {
        // Moves the GUI's idea of the pointer off every control once the finger is gone.
        InputEvent away;
        away.type = kInputEventMouseUp;
        away.mousePosition[0] = std::numeric_limits<float>::max();
        away.mousePosition[1] = std::numeric_limits<float>::max();
        queue.Post(away);
    }
}

void ResetMouseEmulationForTesting()
{
    g_Mouse = MouseEmulationState{};
}
