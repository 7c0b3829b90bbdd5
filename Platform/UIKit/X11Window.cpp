/*
 * Shows a layer's pixels in an X11 window and turns its mouse and arrow keys into touches on one
 * view. The main run loop calls Fire about 60 times a second to drain the X events. Mouse phases
 * pass through a queue that lets out at most one per frame, while an arrow key starts a swipe that
 * moves one step per pass. PresentLayerInDeskWindow marks the frame: it opens the window at first
 * use, sets the touched view, lets out the next mouse phase and presents. It does nothing until
 * SetDeskWindowEnabled has switched it on.
 */
#include "Platform/UIKit/X11Window.h"

#include "Platform/Foundation/SystemLog.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/View.h"

#include <poll.h>

#include <algorithm>
#include <vector>

// Xlib last: its macros (None, Bool, Status) must not reach the kit's headers.
#include "Platform/UIKit/Internal/X11Presenter.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace UIKit
{
namespace
{
bool s_DeskWindowEnabled = false;
DeskKeyHandler s_DeskKeyHandler = nullptr;
// Set when opening failed, so later frames do not try again; SetDeskWindowEnabled clears it.
bool s_DeskWindowOpenFailed = false;

std::unique_ptr<X11Window>& DeskWindowSlot()
{
    static std::unique_ptr<X11Window> s_Window;
    return s_Window;
}

// A bad request must not end the process (Xlib's default handler exits): log it and go on.
int LogXError(Display* display, XErrorEvent* error)
{
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof(text));
    Foundation::SystemLog("Desk window: X error %d (%s)\n", static_cast<int>(error->error_code), text);
    return 0;
}

constexpr double kPollInterval = 1.0 / 60.0;

// Connections of closed windows. EGL keeps its displays by the X connection's address for the
// life of the process, so a connection is never closed: a later one at the same address would
// find the old one's EGL display, driver state and all, and crash in it.
std::vector<Display*>& RetiredConnections()
{
    // Never destroyed: the connections stay reachable to the end.
    static std::vector<Display*>* s_Connections = new std::vector<Display*>();
    return *s_Connections;
}
} // namespace

struct X11Window::Native
{
    Display* display = nullptr;
    ::Window window = 0;
    Atom deleteWindow = 0;
    std::unique_ptr<X11Presenter> presenter;

    ~Native()
    {
        // The presenter draws to the X window, so it goes first, while the window and the
        // connection still exist.
        presenter.reset();
        if (display == nullptr)
            return;
        if (window != 0)
            XDestroyWindow(display, window);
        // Waits until the server has handled the destruction and drops the events still queued,
        // since this connection is not read again.
        XSync(display, True);
        RetiredConnections().push_back(display);
    }
};

void SetDeskWindowEnabled(bool enabled)
{
    s_DeskWindowEnabled = enabled;
    s_DeskWindowOpenFailed = false;
}

void SetDeskKeyHandler(DeskKeyHandler handler)
{
    s_DeskKeyHandler = handler;
}

void X11Window::HandleArrowKey(SwipeDirection direction, bool down)
{
    if (s_DeskKeyHandler != nullptr)
        s_DeskKeyHandler(direction, down);
}

bool IsDeskWindowEnabled()
{
    return s_DeskWindowEnabled;
}

// Answers null, with a log line, for a size that is not positive or a display that cannot be
// opened. Input arrives only once the caller attaches the window to the run loop or calls
// ProcessEvents itself.
std::unique_ptr<X11Window> X11Window::Open(const char* displayName, int width, int height, const char* title,
                                           bool throughEGL)
{
    if (width <= 0 || height <= 0)
    {
        Foundation::SystemLog("Desk window: no window of %d x %d pixels\n", width, height);
        return nullptr;
    }
    auto native = std::make_unique<Native>();
    native->display = XOpenDisplay(displayName);
    if (native->display == nullptr)
    {
        const char* name = displayName != nullptr ? displayName : XDisplayName(nullptr);
        Foundation::SystemLog("Desk window: cannot open the X display \"%s\"\n", name != nullptr ? name : "");
        return nullptr;
    }
    // The handler holds for the whole process, not just for this connection.
    XSetErrorHandler(&LogXError);
    Display* display = native->display;
    // A held key then repeats its presses only, without a release between them.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    const int screen = DefaultScreen(display);
    native->window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                         BlackPixel(display, screen));
    XSelectInput(display, native->window,
                 ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask | KeyPressMask | KeyReleaseMask |
                     StructureNotifyMask | ExposureMask);
    XStoreName(display, native->window, title != nullptr ? title : "");
    // Asks the window manager to send a message when the person closes the window; without it the
    // manager would normally cut the connection, and Xlib would then end the process.
    native->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, native->window, &native->deleteWindow, 1);
    // A fixed aspect keeps the touch mapping honest when the person resizes the window.
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr)
    {
        hints->flags = PAspect;
        hints->min_aspect.x = hints->max_aspect.x = width;
        hints->min_aspect.y = hints->max_aspect.y = height;
        XSetWMNormalHints(display, native->window, hints);
        XFree(hints);
    }
    XMapWindow(display, native->window);
    native->presenter = std::make_unique<X11Presenter>(display, native->window, throughEGL);
    XFlush(display);
    return std::unique_ptr<X11Window>(new X11Window(std::move(native), width, height));
}

X11Window::X11Window(std::unique_ptr<Native> native, int width, int height)
    : m_Native(std::move(native)), m_Width(width), m_Height(height)
{
}

X11Window::~X11Window()
{
    DetachFromRunLoop();
}

unsigned long X11Window::NativeWindow() const
{
    return m_Native->window;
}

bool X11Window::PresentsThroughEGL() const
{
    return m_Native->presenter->UsesEGL();
}

// Drains the queue without blocking, then moves a running swipe on. The swipe's speed thus follows
// the number of passes, not of events. The answer counts the X events read, ignored ones included.
int X11Window::ProcessEvents()
{
    Display* display = m_Native->display;
    int handled = 0;
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        ++handled;
        switch (event.type)
        {
        case ButtonPress:
            if (event.xbutton.button == Button1)
                HandlePress(event.xbutton.x, event.xbutton.y);
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1)
                HandleRelease(event.xbutton.x, event.xbutton.y);
            break;
        case MotionNotify:
            HandleDrag(event.xmotion.x, event.xmotion.y);
            break;
        case KeyPress:
        case KeyRelease:
        {
            SwipeDirection direction;
            switch (XLookupKeysym(&event.xkey, 0))
            {
            case XK_Left:
                direction = SwipeDirection::kLeft;
                break;
            case XK_Right:
                direction = SwipeDirection::kRight;
                break;
            case XK_Up:
                direction = SwipeDirection::kUp;
                break;
            case XK_Down:
                direction = SwipeDirection::kDown;
                break;
            default:
                // Goes on with the while loop, past the code after this inner switch, where
                // direction would be unset.
                continue;
            }
            const bool down = event.type == KeyPress;
            // A repeated press during a swipe is dropped by HandleSwipeKey, and after the swipe it
            // starts the next one; HandleArrowKey below gets every repeat.
            if (down)
                HandleSwipeKey(direction);
            HandleArrowKey(direction, down);
            break;
        }
        case ConfigureNotify:
            // Keeps both sizes above zero, as ToViewPoint divides by them.
            if (event.xconfigure.width > 0 && event.xconfigure.height > 0)
            {
                m_Width = event.xconfigure.width;
                m_Height = event.xconfigure.height;
            }
            break;
        case ClientMessage:
            // Closing only raises the flag and calls the handler; the window stays until its owner
            // destroys it. The handler runs inside this loop, which uses the window afterwards, so
            // it must not destroy it there.
            if (static_cast<Atom>(event.xclient.data.l[0]) == m_Native->deleteWindow)
            {
                m_CloseRequested = true;
                if (m_CloseHandler)
                    m_CloseHandler();
            }
            break;
        default:
            break;
        }
    }
    AdvanceSwipe();
    return handled;
}

bool X11Window::WaitForEvents(double timeoutSeconds)
{
    Display* display = m_Native->display;
    XFlush(display);
    // Events Xlib has already read sit in its own queue, where poll on the socket would not see
    // them.
    if (XPending(display) > 0)
        return true;
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    // Cut to whole milliseconds: 0.5 gives 500, 0.0004 gives 0, and a negative time also gives 0,
    // a look without waiting.
    const int timeoutMs = static_cast<int>(std::max(0.0, timeoutSeconds) * 1000.0);
    if (poll(&fd, 1, timeoutMs) <= 0)
        return false;
    return XPending(display) > 0;
}

Point X11Window::ToViewPoint(float x, float y) const
{
    // The window shows the whole view: a press outside it (the pointer is grabbed while the
    // button is down) lands on its edge, as a finger cannot leave a screen.
    const float cx = std::clamp(x, 0.0f, static_cast<float>(m_Width));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(m_Height));
    const Rect bounds = m_TouchView != nullptr ? m_TouchView->Bounds() : Rect{};
    Point point;
    // With a 640 x 960 window and bounds of 320 x 480 at the origin, x = 160 becomes 80, while x =
    // 700 is clamped to 640 and becomes 320.
    point.x = bounds.origin.x + cx * bounds.size.width / static_cast<float>(m_Width);
    point.y = bounds.origin.y + cy * bounds.size.height / static_cast<float>(m_Height);
    return point;
}

// Updates the shared event, then calls the view's method for the phase with a set of just this
// touch. The touch view must be set. The event keeps pointers, so a record must stay in place
// until its ended or cancelled phase has been delivered.
void X11Window::Deliver(Touch& touch, TouchPhase phase, const Point& location)
{
    const double now = Foundation::RunLoop::Now();
    // Every other touch down is standing still as far as this event goes.
    for (std::size_t i = 0; i < m_Event.AllTouches().Count(); ++i)
    {
        Touch* other = const_cast<Touch*>(m_Event.AllTouches().At(i));
        if (other != &touch && (other->m_Phase == TouchPhase::kBegan || other->m_Phase == TouchPhase::kMoved))
            other->m_Phase = TouchPhase::kStationary;
    }
    // Reads m_Location before the next line overwrites it. A new touch has no earlier point, so
    // both are the same and its movement is zero.
    touch.m_PreviousLocation = phase == TouchPhase::kBegan ? location : touch.m_Location;
    touch.m_Location = location;
    touch.m_Phase = phase;
    touch.m_TapCount = 1;
    touch.m_Timestamp = now;
    touch.m_View = m_TouchView;
    if (phase == TouchPhase::kBegan)
        m_Event.AllTouches().Add(&touch);
    m_Event.SetTimestamp(now);

    TouchSet changed;
    changed.Add(&touch);
    switch (phase)
    {
    case TouchPhase::kBegan:
        m_TouchView->touchesBegan(&changed, &m_Event);
        break;
    case TouchPhase::kMoved:
        m_TouchView->touchesMoved(&changed, &m_Event);
        break;
    case TouchPhase::kEnded:
        m_TouchView->touchesEnded(&changed, &m_Event);
        break;
    default:
        m_TouchView->touchesCancelled(&changed, &m_Event);
        break;
    }
    // An ended touch is in the event that ends it, then gone.
    if (phase == TouchPhase::kEnded || phase == TouchPhase::kCancelled)
        m_Event.AllTouches().Remove(&touch);
}

Touch* X11Window::NextTouchRecord()
{
    // At most two fingers are down, so the next record in turn is always free.
    Touch* record = &m_Records[m_NextRecord];
    m_NextRecord = (m_NextRecord + 1) % kTouchRecords;
    *record = Touch();
    return record;
}

void X11Window::SetTouchView(View* view)
{
    if (view == m_TouchView)
        return;
    if (m_TouchView != nullptr)
    {
        if (m_MouseLive != nullptr)
            Deliver(*m_MouseLive, TouchPhase::kCancelled, m_MouseLive->m_Location);
        if (SwipeRunning())
            Deliver(*m_SwipeTouch, TouchPhase::kCancelled, m_SwipeTouch->m_Location);
    }
    // Phases still queued were meant for the old view and are dropped. With m_MouseDown false the
    // rest of a drag, its release included, is ignored until the next press.
    m_MouseDown = false;
    m_MousePending.clear();
    m_MouseLive = nullptr;
    m_MouseSentThisFrame = false;
    m_SwipeStep = -1;
    m_SwipeFresh = false;
    m_Event.AllTouches().Clear();
    m_TouchView = view;
}

// Example: a press at 10, moves to 12 and 15 and the release come in a frame where nothing was
// sent yet. The press is delivered at once, the two moves wait as one move to 15, and the release
// waits behind it. The next two EndFrame calls send them one by one.
void X11Window::QueueMouse(TouchPhase phase, const Point& location)
{
    m_MouseLocation = location;
    // Moves that wait together are one move to the latest point.
    if (phase == TouchPhase::kMoved && !m_MousePending.empty() && m_MousePending.back().phase == TouchPhase::kMoved &&
        m_MousePending.back().touch == m_MouseTouch)
        m_MousePending.back().location = location;
    else
        m_MousePending.push_back(PendingMouse{m_MouseTouch, phase, location});
    DeliverMouse();
}

void X11Window::DeliverMouse()
{
    if (m_MouseSentThisFrame || m_MousePending.empty() || m_TouchView == nullptr)
        return;
    const PendingMouse next = m_MousePending.front();
    m_MousePending.pop_front();
    m_MouseSentThisFrame = true;
    m_MouseLive = next.phase == TouchPhase::kBegan ? next.touch : nullptr;
    Deliver(*next.touch, next.phase, next.location);
}

void X11Window::EndFrame()
{
    // A phase sent here counts for the coming frame, so one that arrives before the next EndFrame
    // waits.
    m_MouseSentThisFrame = false;
    DeliverMouse();
}

void X11Window::HandlePress(int x, int y)
{
    if (m_MouseDown || m_TouchView == nullptr)
        return;
    m_MouseDown = true;
    m_MouseTouch = NextTouchRecord();
    QueueMouse(TouchPhase::kBegan, ToViewPoint(static_cast<float>(x), static_cast<float>(y)));
}

void X11Window::HandleDrag(int x, int y)
{
    if (!m_MouseDown)
        return;
    const Point location = ToViewPoint(static_cast<float>(x), static_cast<float>(y));
    // The pointer moving within one pixel of the view's points is no move of the finger.
    if (location.x == m_MouseLocation.x && location.y == m_MouseLocation.y)
        return;
    QueueMouse(TouchPhase::kMoved, location);
}

void X11Window::HandleRelease(int x, int y)
{
    if (!m_MouseDown)
        return;
    m_MouseDown = false;
    QueueMouse(TouchPhase::kEnded, ToViewPoint(static_cast<float>(x), static_cast<float>(y)));
}

// Starts a swipe at the middle of the view; AdvanceSwipe sends the moves. The length comes from
// the shorter side, so it is the same in all four directions: for 320 x 480 it is 320 times
// kSwipeLengthShare.
void X11Window::HandleSwipeKey(SwipeDirection direction)
{
    if (SwipeRunning() || m_TouchView == nullptr)
        return;
    const Rect bounds = m_TouchView->Bounds();
    const float length = std::min(bounds.size.width, bounds.size.height) * kSwipeLengthShare;
    const float step = length / static_cast<float>(kSwipeSteps);
    m_SwipeStart = Point{bounds.origin.x + bounds.size.width * 0.5f, bounds.origin.y + bounds.size.height * 0.5f};
    switch (direction)
    {
    case SwipeDirection::kLeft:
        m_SwipeStepDelta = Point{-step, 0.0f};
        break;
    case SwipeDirection::kRight:
        m_SwipeStepDelta = Point{step, 0.0f};
        break;
    case SwipeDirection::kUp:
        m_SwipeStepDelta = Point{0.0f, -step};
        break;
    case SwipeDirection::kDown:
        m_SwipeStepDelta = Point{0.0f, step};
        break;
    }
    m_SwipeStep = 0;
    m_SwipeFresh = true;
    m_SwipeTouch = NextTouchRecord();
    Deliver(*m_SwipeTouch, TouchPhase::kBegan, m_SwipeStart);
}

// The pass of the key press sends only the begin, the next kSwipeSteps passes send a move each,
// and the one after them sends the end at the last point.
void X11Window::AdvanceSwipe()
{
    if (!SwipeRunning())
        return;
    // The pass that began the swipe does not move it: the finger is down for a frame first.
    if (m_SwipeFresh)
    {
        m_SwipeFresh = false;
        return;
    }
    if (m_SwipeStep < kSwipeSteps)
    {
        ++m_SwipeStep;
        const float n = static_cast<float>(m_SwipeStep);
        // Counted from the start, not added to the last point, so rounding errors do not pile up.
        Deliver(*m_SwipeTouch, TouchPhase::kMoved,
                Point{m_SwipeStart.x + m_SwipeStepDelta.x * n, m_SwipeStart.y + m_SwipeStepDelta.y * n});
        return;
    }
    // Cleared before the call, so a view that causes a change of touch view in touchesEnded does
    // not get a cancel for this touch as well.
    m_SwipeStep = -1;
    Deliver(*m_SwipeTouch, TouchPhase::kEnded, m_SwipeTouch->m_Location);
}

bool X11Window::PresentPixels(const uint8_t* rgba, int width, int height)
{
    if (!m_Native->presenter->Present(rgba, width, height, m_Width, m_Height))
        return false;
    ++m_PresentedFrames;
    return true;
}

void X11Window::AttachToRunLoop()
{
    if (m_Attached)
        return;
    m_Attached = true;
    m_NextPoll = Foundation::RunLoop::Now();
    Foundation::RunLoop::Main().AddSource(this);
}

void X11Window::DetachFromRunLoop()
{
    if (!m_Attached)
        return;
    m_Attached = false;
    // The run loop was given a plain pointer to this object, so the destructor comes through here
    // before the members go.
    Foundation::RunLoop::Main().RemoveSource(this);
}

double X11Window::NextFireTime()
{
    return m_NextPoll;
}

void X11Window::Fire()
{
    ProcessEvents();
    // Counted from the end of the work, so a slow pass delays the next one instead of making
    // several due at once.
    m_NextPoll = Foundation::RunLoop::Now() + kPollInterval;
}

X11Window* GetDeskWindow()
{
    return DeskWindowSlot().get();
}

bool PresentLayerInDeskWindow(QuartzCore::GLESLayer* layer, View* touchView)
{
    if (!s_DeskWindowEnabled || layer == nullptr || !layer->HasStorage())
        return false;
    std::unique_ptr<X11Window>& window = DeskWindowSlot();
    if (!window)
    {
        // One try: a missing display is said once, not every frame.
        if (s_DeskWindowOpenFailed)
            return false;
        // A null name takes the display from the DISPLAY variable. The first layer's storage gives
        // the starting size; later layers of another size go to the same window.
        window = X11Window::Open(nullptr, layer->StorageWidth(), layer->StorageHeight(), "Orvex");
        if (!window)
        {
            s_DeskWindowOpenFailed = true;
            return false;
        }
        window->AttachToRunLoop();
        window->SetCloseHandler([] {
            if (Application* application = Application::Shared())
                application->Terminate();
        });
    }
    // The view is set first, so a phase let out by EndFrame goes to this frame's view. Both come
    // before the read-back, so touches go on even when the pixels cannot be read.
    window->SetTouchView(touchView);
    window->EndFrame();
    if (!layer->ReadBackOnPresent() && !layer->ReadBackNow())
        return false;
    return window->PresentPixels(layer->LastReadBack().data(), layer->ReadBackWidth(), layer->ReadBackHeight());
}

void CloseDeskWindow()
{
    // Destroying the window takes it off the run loop. The enabled flag stays as it is, so the
    // next layer presented while it is on opens a new window.
    DeskWindowSlot().reset();
}
} // namespace UIKit
