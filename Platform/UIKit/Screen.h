#pragma once
// Screens: the main one follows the device facts (points and scale); further screens may be
// connected by tests. Main thread.

#include "Platform/UIKit/Geometry.h"

#include <vector>

namespace UIKit
{
class Screen
{
public:
    // The main screen; null only while there is none (tests may remove it).
    static Screen* Main();
    // Every connected screen, the main one first.
    static const std::vector<Screen*>& Screens();

    // Bounds in points, origin 0.
    Rect Bounds() const { return MakeRect(0.0f, 0.0f, m_Width, m_Height); }
    float Scale() const { return m_Scale; }
    // Pixels: points times scale, rounded.
    Size NativeSize() const;

    // Tests and the device facts.
    void SetSize(float widthPoints, float heightPoints, float scale);
    // Adds or removes a secondary screen (owned by the kit).
    static Screen* ConnectScreen(float widthPoints, float heightPoints, float scale);
    static void DisconnectScreen(Screen* screen);
    // Removes (false) or restores (true) the main screen.
    static void SetMainScreenPresent(bool present);
    // One main screen from the device facts again.
    static void Reset();

private:
    struct Registry;
    static Registry& GetRegistry();
    Screen(float width, float height, float scale);
    float m_Width;
    float m_Height;
    float m_Scale;
};
} // namespace UIKit
