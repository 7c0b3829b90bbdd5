#pragma once
// Screens: the main one follows the device facts (points and scale); further screens are
// connected and disconnected by tests, which posts the connect and disconnect notifications.
// A screen has display modes (pixel sizes), a preferred and a current one, a scale, a native
// scale and an overscan compensation setting. Main thread.

#include "Platform/UIKit/Geometry.h"

#include <vector>

namespace UIKit
{
// Posted with the screen as object, after it joined the list (connect) and before it leaves
// the list and is destroyed (disconnect).
extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

// The overscan compensation values.
enum ScreenOverscanCompensation : int
{
    kScreenOverscanCompensationScale = 0,
    kScreenOverscanCompensationInsetBounds = 1,
    kScreenOverscanCompensationInsetApplicationFrame = 2,
};

// One display mode: its size in pixels. Owned by its screen.
struct ScreenMode
{
    Size size;
    float pixelAspectRatio = 1.0f;
};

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
    // The physical pixels per point; the scale unless a test set another.
    float NativeScale() const { return m_NativeScale > 0.0f ? m_NativeScale : m_Scale; }
    // Whether the screen answers its native scale (systems before 8 do not).
    bool RespondsToNativeScale() const { return m_RespondsToNativeScale; }
    // Pixels: points times scale, rounded.
    Size NativeSize() const;

    // Modes: the preferred one is the first, its size the screen's pixel size.
    const std::vector<ScreenMode*>& AvailableModes() const { return m_Modes; }
    ScreenMode* PreferredMode() const { return m_Modes.empty() ? nullptr : m_Modes.front(); }
    // Null when the screen has no current mode (a test may clear it).
    ScreenMode* CurrentMode() const { return m_CurrentMode; }
    // Must be one of AvailableModes() or null.
    void SetCurrentMode(ScreenMode* mode);
    int OverscanCompensation() const { return m_OverscanCompensation; }
    void SetOverscanCompensation(int compensation) { m_OverscanCompensation = compensation; }

    // Tests and the device facts. Rebuilds the modes (one mode of the pixel size, made current).
    void SetSize(float widthPoints, float heightPoints, float scale);
    // A native scale of 0 or less follows the scale.
    void SetNativeScale(float nativeScale) { m_NativeScale = nativeScale; }
    void SetRespondsToNativeScale(bool responds) { m_RespondsToNativeScale = responds; }
    // Adds a mode of that pixel size after the others; answers it.
    ScreenMode* AddMode(float widthPixels, float heightPixels);

    // Adds or removes a secondary screen (owned by the kit); each posts its notification.
    static Screen* ConnectScreen(float widthPoints, float heightPoints, float scale);
    static void DisconnectScreen(Screen* screen);
    // Removes (false) or restores (true) the main screen; posts nothing.
    static void SetMainScreenPresent(bool present);
    // One main screen from the device facts again (secondary screens go without notifications).
    static void Reset();

private:
    struct Registry;
    static Registry& GetRegistry();
    Screen(float width, float height, float scale);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    void ClearModes();

    float m_Width;
    float m_Height;
    float m_Scale;
    float m_NativeScale = 0.0f;
    bool m_RespondsToNativeScale = true;
    int m_OverscanCompensation = kScreenOverscanCompensationScale;
    std::vector<ScreenMode*> m_Modes;
    ScreenMode* m_CurrentMode = nullptr;
};
} // namespace UIKit
