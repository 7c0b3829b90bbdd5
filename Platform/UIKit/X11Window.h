#pragma once
// The desk window: with the window option on, the kit shows the frames in a real X11 window
// (through EGL, or plain image copies when the X server's EGL cannot draw) and turns the person's
// input into touches for one view: a left-button press, drag and release become one touch's
// Began, Moved and Ended; an arrow key becomes a short swipe from the view's centre in that
// direction, one step per frame. Headless (the option off) nothing here opens a connection.
// Main thread.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/Touch.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace QuartzCore
{
class GLESLayer;
}

namespace UIKit
{
class View;

// The window option (off by default: headless).
void SetDeskWindowEnabled(bool enabled);
bool IsDeskWindowEnabled();

// The arrow keys, as the swipe handler takes them.
enum class SwipeDirection
{
    kLeft,
    kRight,
    kUp,
    kDown,
};

// Hears the arrow keys going down and up (beside the swipes the window makes of them); key repeat
// sends further downs while a key is held. Null: nobody listens.
using DeskKeyHandler = void (*)(SwipeDirection direction, bool down);
void SetDeskKeyHandler(DeskKeyHandler handler);

class X11Window : public Foundation::RunLoopSource
{
public:
    // Steps of an arrow-key swipe (one per event pass), and its length as a share of the view's
    // shorter side.
    static constexpr int kSwipeSteps = 6;
    static constexpr float kSwipeLengthShare = 0.25f;

    // Opens and shows a window of width x height pixels, titled title, on the named display
    // (null: $DISPLAY). Null, with a line in the system log, when there is no display or the size
    // is not positive. Without throughEGL the frames go as image copies from the start (tests see
    // that path too).
    static std::unique_ptr<X11Window> Open(const char* displayName, int width, int height, const char* title,
                                           bool throughEGL = true);
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // The X window id (tests send events to it).
    unsigned long NativeWindow() const;
    // The view that receives the touches (not owned; null: touches are dropped). Locations are
    // the window's pixels scaled to the view's bounds. Touches down on the old view are cancelled
    // there first, so a view taken away hears no more of them.
    void SetTouchView(View* view);
    View* TouchView() const { return m_TouchView; }
    // The window's size in pixels now (it follows the person resizing it).
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }

    // Handles the events waiting on the connection, then advances a running swipe by one step.
    // Returns the events handled.
    int ProcessEvents();
    // Waits up to timeoutSeconds for at least one event to arrive (tests: synthetic events travel
    // through the server). True when one is waiting.
    bool WaitForEvents(double timeoutSeconds);
    // Called when the person closes the window (the window stays open until destroyed). The desk
    // window's default asks the shared application to terminate.
    void SetCloseHandler(std::function<void()> handler) { m_CloseHandler = std::move(handler); }
    bool CloseRequested() const { return m_CloseRequested; }

    // The input handlers the X events end in, in window pixels (tests may call them directly).
    // The mouse finger changes phase at most once a frame: a press, its moves and its release that
    // arrive within one frame reach the view in frames of their own (moves waiting together are
    // one move to the latest point), so a quick flick is still a swipe to the game.
    void HandlePress(int x, int y);
    void HandleDrag(int x, int y);
    void HandleRelease(int x, int y);
    // Starts a swipe unless one is running (key repeat is ignored that way).
    void HandleSwipeKey(SwipeDirection direction);
    // An arrow key's press or release, for the desk key handler.
    static void HandleArrowKey(SwipeDirection direction, bool down);
    bool SwipeRunning() const { return m_SwipeStep >= 0; }

    // A frame of the touch table ended (the desk window's present): the mouse finger's next
    // waiting phase goes to the view now.
    void EndFrame();
    // Shows one frame: RGBA pixels, bottom row first, scaled to the window. False when the frame
    // is empty or could not be shown.
    bool PresentPixels(const uint8_t* rgba, int width, int height);
    // Whether frames go through an EGL window surface (else through image copies).
    bool PresentsThroughEGL() const;
    int PresentedFrameCount() const { return m_PresentedFrames; }

    // Adds the window to the main run loop, which then handles its events once a refresh.
    void AttachToRunLoop();
    void DetachFromRunLoop();

    // Foundation::RunLoopSource
    double NextFireTime() override;
    void Fire() override;

private:
    struct Native;
    explicit X11Window(std::unique_ptr<Native> native, int width, int height);

    Point ToViewPoint(float x, float y) const;
    void Deliver(Touch& touch, TouchPhase phase, const Point& location);
    void AdvanceSwipe();
    void QueueMouse(TouchPhase phase, const Point& location);
    void DeliverMouse();

    std::unique_ptr<Native> m_Native;
    int m_Width;
    int m_Height;
    View* m_TouchView = nullptr;
    std::function<void()> m_CloseHandler;
    bool m_CloseRequested = false;
    bool m_Attached = false;
    double m_NextPoll = 0.0;
    int m_PresentedFrames = 0;

    // Touch records, taken in turn by each new finger: the engine tells fingers apart by the
    // record's address, so a record that just ended is not handed to the next press at once.
    static constexpr int kTouchRecords = 8;
    Touch* NextTouchRecord();

    // The touches of the mouse and of a swipe, and the event that holds every touch down.
    Touch m_Records[kTouchRecords];
    int m_NextRecord = 0;
    Touch* m_MouseTouch = nullptr;
    bool m_MouseDown = false; // the button, as the events so far say
    // The mouse finger's phases not yet delivered, oldest first, and what the view has heard.
    struct PendingMouse
    {
        Touch* touch;
        TouchPhase phase;
        Point location;
    };
    std::deque<PendingMouse> m_MousePending;
    Point m_MouseLocation; // the latest, delivered or not
    Touch* m_MouseLive = nullptr; // began at the view and not ended there
    bool m_MouseSentThisFrame = false;
    Touch* m_SwipeTouch = nullptr;
    int m_SwipeStep = -1; // -1: no swipe; 0..kSwipeSteps: moves made so far
    bool m_SwipeFresh = false; // began in the current event pass
    Point m_SwipeStart;
    Point m_SwipeStepDelta;
    Event m_Event;
};

// The process's desk window, when the option is on and a frame opened it; null otherwise.
X11Window* GetDeskWindow();
// Presents the layer's last frame in the desk window, opening it at the layer's storage size on
// first use and handing touches to touchView. Call right after the layer's present, with its
// context current. Does nothing (false) with the option off or when no window can be opened.
bool PresentLayerInDeskWindow(QuartzCore::GLESLayer* layer, View* touchView);
// Closes the desk window (quit, tests).
void CloseDeskWindow();
} // namespace UIKit
