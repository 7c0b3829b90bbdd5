/*
 * Keeps the engine's record of the screen, and holds a resolution request until UpdateResolution
 * fills its gaps from the current values and hands it to the virtual SetResolutionImmediate. A
 * platform subclass overrides that method to reach a display. The base code reads size and
 * full-screen state through virtual getters, so a subclass's answers feed its calculations too.
 * The installed manager and the orientation callback are process-wide variables with no locking
 * here, and a manager must be installed before GetScreenManager is called.
 */
#include "Runtime/GraphicsResources/ScreenManager.h"

#include "Runtime/GraphicsResources/LowerResBlitTexture.h"

#include <cassert>

namespace
{
ScreenManager* g_ScreenManager = nullptr;
OrientationsChangedCallback g_OrientationsChanged = nullptr;
} // namespace

ScreenManager::ScreenManager() = default;
ScreenManager::~ScreenManager() = default;

// Overwrites all four values, so a later call replaces an earlier one, and passing -1 drops a
// value that was still waiting.
void ScreenManager::RequestResolution(int width, int height, int fullScreen, int preferredRefreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = preferredRefreshRate;
}

bool ScreenManager::HasPendingResolutionRequest() const
{
    return m_RequestedWidth != -1 || m_RequestedHeight != -1 || m_RequestedFullScreen != -1 ||
           m_RequestedRefreshRate != -1;
}

bool ScreenManager::UpdateResolution()
{
    if (!HasPendingResolutionRequest())
        return false;
    // On a windowed 1920 x 1080 screen, a request of (1280, -1, -1, -1) makes the base call
    // SetResolutionImmediate(1280, 1080, 0, 0).
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    int fullScreen = m_RequestedFullScreen != -1 ? m_RequestedFullScreen : (IsFullScreen() ? 1 : 0);
    // Full screen is reduced to 0 or 1: a requested 2 becomes 0.
    if (fullScreen != 1)
        fullScreen = 0;
    const int refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullScreen, refreshRate);
    // Cleared whatever SetResolutionImmediate answered, so a refused request is not retried; the
    // true below means that a request was consumed. A request made from inside that call is
    // dropped as well.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, int, int)
{
    return false;
}

std::vector<ScreenResolution> ScreenManager::GetResolutions() const
{
    return {};
}

ScreenResolution ScreenManager::GetCurrentResolutionForSettings() const
{
    return GetCurrentResolution();
}

ScreenResolution ScreenManager::GetCurrentResolution() const
{
    return ScreenResolution{GetWidth(), GetHeight(), 0};
}

bool ScreenManager::GetShowCursor() const
{
    return true;
}

void ScreenManager::SetShowCursor(bool)
{
}

bool ScreenManager::GetLockCursor() const
{
    return false;
}

void ScreenManager::SetLockCursor(bool)
{
}

bool ScreenManager::GetAllowCursorHide() const
{
    return true;
}

void ScreenManager::SetAllowCursorHide(bool)
{
}

bool ScreenManager::GetAllowCursorLock() const
{
    return true;
}

void ScreenManager::SetAllowCursorLock(bool)
{
}

int ScreenManager::GetReservedQueryA() const
{
    return 0;
}

int ScreenManager::GetReservedQueryB() const
{
    return 0;
}

void ScreenManager::SetActiveFlag(bool active)
{
    m_Active = active;
    // The virtual setter lets a subclass release its lock. Becoming active again does not restore
    // it.
    if (!active)
        SetLockCursor(false);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    // The process's one instance (the shell may drop it with a new device): not cached here.
    LowerResBlitTexture& texture = ::GetLowerResBlitTexture();
    texture.RegisterAsRuntimeObject();
    return &texture;
}

int ScreenManager::GetSleepTimeout() const
{
    return -1;
}

void ScreenManager::SetSleepTimeout(int)
{
}

bool ScreenManager::GetCursorInsideWindow() const
{
    return m_CursorInsideWindow;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Passes the unchanged show flag through the virtual setter, so a subclass can apply it again
    // for the new cursor position.
    SetShowCursor(GetShowCursor());
}

int ScreenManager::GetWidth() const
{
    return m_Width;
}

int ScreenManager::GetHeight() const
{
    return m_Height;
}

float ScreenManager::GetDPI() const
{
    return 0.0f;
}

bool ScreenManager::IsFullScreen() const
{
    return m_FullScreen;
}

void ScreenManager::RequestOrientation(int orientation)
{
    m_RequestedOrientation = orientation;
}

int ScreenManager::GetScreenOrientation() const
{
    return m_ScreenOrientation;
}

void ScreenManager::SetScreenOrientation(int orientation)
{
    m_ScreenOrientation = orientation;
}

void ScreenManager::SetSize(float width, float height)
{
    // Rounds non-negative sizes to the nearest pixel: 1279.6 becomes 1280, 1279.4 becomes 1279.
    m_Width = static_cast<int>(width + 0.5f);
    m_Height = static_cast<int>(height + 0.5f);
}

void ScreenManager::SetOrientationEnabled(int orientationBit, bool enabled)
{
    const int previous = m_EnabledOrientations;
    if (enabled)
        m_EnabledOrientations |= orientationBit;
    else
        m_EnabledOrientations &= ~orientationBit;
    // With bits 5 enabled, clearing 4 leaves 1 and runs the callback; clearing 4 again changes
    // nothing and stays silent.
    if (m_EnabledOrientations != previous && g_OrientationsChanged)
        g_OrientationsChanged();
}

void SetOrientationsChangedCallback(OrientationsChangedCallback callback)
{
    g_OrientationsChanged = callback;
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager;
}

ScreenManager& GetScreenManager()
{
    assert(g_ScreenManager != nullptr && "the screen manager is made at engine start-up");
    return *g_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    // Without this test, installing the current manager again would delete it and keep a dangling
    // pointer.
    if (manager == g_ScreenManager)
        return;
    delete g_ScreenManager;
    g_ScreenManager = manager;
}
