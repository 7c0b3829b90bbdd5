#pragma once
// The engine's view of the display: current size, full-screen state and orientation, the pending
// resolution and orientation requests and the orientations enabled for auto-rotation. One instance
// per process, reached through GetScreenManager; the platform installs its subclass at engine
// start-up (SetScreenManager). The base only records: it never changes a display itself.

#include <vector>

class LowerResBlitTexture;

struct ScreenResolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

// Orientation codes: 1 portrait, 2 portrait upside down, 3 landscape right, 4 landscape left,
// 5 automatic. The auto-rotation bits are 1 << (code - 1).
enum ScreenOrientationCode : int
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeRight = 3,
    kLandscapeLeft = 4,
    kAutoRotation = 5,
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    // Stores the four values as the pending request (-1: none of that value).
    virtual void RequestResolution(int width, int height, int fullScreen, int preferredRefreshRate);
    // Applies a pending request: -1 values from the current ones, SetResolutionImmediate, then the
    // request is cleared. False without a pending request.
    virtual bool UpdateResolution();
    virtual bool SetResolutionImmediate(int width, int height, int fullScreen, int refreshRate);
    // The display's resolutions: none in the base.
    virtual std::vector<ScreenResolution> GetResolutions() const;
    // The second current-resolution query: GetCurrentResolution's answer.
    virtual ScreenResolution GetCurrentResolutionForSettings() const;
    // {GetWidth, GetHeight, refresh rate 0}.
    virtual ScreenResolution GetCurrentResolution() const;
    // Four flag pairs the platform may decide; the base answers true, false, true, true and its
    // setters change nothing.
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    virtual bool GetLockCursor() const;
    virtual void SetLockCursor(bool lock);
    virtual bool GetAllowCursorHide() const;
    virtual void SetAllowCursorHide(bool allow);
    virtual int GetSleepTimeout() const;
    virtual void SetSleepTimeout(int timeout);
    virtual bool GetAllowCursorLock() const;
    virtual void SetAllowCursorLock(bool allow);
    virtual bool GetCursorInsideWindow() const;
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual float GetDPI() const;
    virtual bool IsFullScreen() const;
    // Two display queries the base answers 0 to.
    virtual int GetReservedQueryA() const;
    virtual int GetReservedQueryB() const;
    // Stores the requested orientation.
    virtual void RequestOrientation(int orientation);
    virtual int GetScreenOrientation() const;
    virtual void SetScreenOrientation(int orientation);
    // Width and height = the values + 0.5, truncated.
    virtual void SetSize(float width, float height);
    // Sets or clears an auto-rotation bit (1, 2, 4, 8); a change is reported to the
    // orientations-changed callback.
    virtual void SetOrientationEnabled(int orientationBit, bool enabled);

    bool IsOrientationEnabled(int orientationBit) const { return (m_EnabledOrientations & orientationBit) != 0; }
    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    int GetRequestedWidth() const { return m_RequestedWidth; }
    int GetRequestedHeight() const { return m_RequestedHeight; }
    int GetRequestedFullScreen() const { return m_RequestedFullScreen; }
    int GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }
    bool HasPendingResolutionRequest() const;
    void RequestFullScreen(int fullScreen) { m_RequestedFullScreen = fullScreen; }
    // Stores the flag; clearing it also releases the cursor lock (SetLockCursor(false)).
    void SetActiveFlag(bool active);
    bool GetActiveFlag() const { return m_Active; }
    // The texture through which the shell blits the rendered image, made on first use as a
    // runtime object (hide flags 61).
    LowerResBlitTexture* GetLowerResBlitTexture();

protected:
    int m_RequestedWidth = -1;
    int m_RequestedHeight = -1;
    int m_RequestedFullScreen = -1;
    int m_RequestedRefreshRate = -1;
    bool m_Active = true;
    bool m_CursorInsideWindow = false;
    bool m_FullScreen = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_EnabledOrientations = 0;
    int m_ScreenOrientation = kPortrait;
    int m_RequestedOrientation = 0;
};

// Called after SetOrientationEnabled changed the auto-rotation set, so the platform can
// re-evaluate its orientation. Null (the default): nobody is told.
using OrientationsChangedCallback = void (*)();
void SetOrientationsChangedCallback(OrientationsChangedCallback callback);

// The instance (null before the engine installs one).
ScreenManager* GetScreenManagerPtr();
// The instance; the engine must have installed one.
ScreenManager& GetScreenManager();
// Installs the instance (owned from now on; the previous one is deleted). Null deletes it.
void SetScreenManager(ScreenManager* manager);
