// The desk window against a real X server: the test starts its own Xvfb on a display the server
// picks itself, sends it input as another client would, and checks the touches the view hears
// and the pixels the window shows. Skipped when Xvfb is not installed.

#include "Platform/UIKit/X11Window.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/QuartzCore/GLESContext.h"
#include "Platform/QuartzCore/GLESLayer.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"

#include <GLES3/gl3.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// After the test framework: Xlib's macros (None, Bool) would break its templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{
using UIKit::TouchPhase;

// An Xvfb of our own; -displayfd makes it pick a free display and tell us once it listens.
class XvfbServer
{
public:
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                              nullptr};
        const pid_t parent = getpid();
        m_Pid = fork();
        if (m_Pid == 0)
        {
            // The server goes with the test program, even when that one crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            close(fds[0]);
            execvp("Xvfb", const_cast<char**>(argv));
            _exit(127);
        }
        close(fds[1]);
        if (m_Pid < 0)
        {
            close(fds[0]);
            return false;
        }
        // The display number and a newline arrive when the server is ready.
        std::string number;
        for (;;)
        {
            pollfd p = {fds[0], POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0)
                break;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return false;
        m_Name = ":" + number;
        return true;
    }

    ~XvfbServer()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
        }
    }

    const std::string& Name() const { return m_Name; }

private:
    pid_t m_Pid = -1;
    std::string m_Name;
};

struct Heard
{
    TouchPhase phase;
    UIKit::Point location;
    UIKit::Point previous;
    const UIKit::Touch* touch;
    bool inEvent;
    std::size_t allTouches;
};

class RecordingView : public UIKit::View
{
public:
    explicit RecordingView(const UIKit::Rect& frame) : View(frame) {}
    void touchesBegan(const UIKit::TouchSet* touches, const UIKit::Event* event) override { Record(touches, event); }
    void touchesMoved(const UIKit::TouchSet* touches, const UIKit::Event* event) override { Record(touches, event); }
    void touchesEnded(const UIKit::TouchSet* touches, const UIKit::Event* event) override { Record(touches, event); }
    void touchesCancelled(const UIKit::TouchSet* touches, const UIKit::Event* event) override
    {
        Record(touches, event);
    }

    std::vector<Heard> m_Heard;

private:
    void Record(const UIKit::TouchSet* touches, const UIKit::Event* event)
    {
        for (std::size_t i = 0; i < touches->Count(); ++i)
        {
            const UIKit::Touch* t = touches->At(i);
            m_Heard.push_back({t->m_Phase, t->m_Location, t->m_PreviousLocation, t,
                               event->AllTouches().Contains(t), event->AllTouches().Count()});
            EXPECT_EQ(t->m_View, this);
        }
    }
};

class X11WindowGLTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Server = new XvfbServer();
        if (!s_Server->Start())
        {
            delete s_Server;
            s_Server = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }

    void SetUp() override
    {
        if (s_Server == nullptr)
            GTEST_SKIP() << "Xvfb is not installed or did not start: no X server to open the desk window on";
        m_Client = XOpenDisplay(s_Server->Name().c_str());
        ASSERT_NE(m_Client, nullptr);
        // A 200 x 300 window showing a view of 100 x 150 points.
        m_Window = UIKit::X11Window::Open(s_Server->Name().c_str(), 200, 300, "test");
        ASSERT_TRUE(m_Window);
        m_Window->SetTouchView(&m_View);
    }
    void TearDown() override
    {
        m_Window.reset();
        if (m_Client != nullptr)
            XCloseDisplay(m_Client);
    }

    // Sends an event to the window from the other client, as the server would deliver it.
    void SendButton(int type, int x, int y)
    {
        XEvent e = {};
        e.xbutton.type = type;
        e.xbutton.display = m_Client;
        e.xbutton.window = m_Window->NativeWindow();
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        XSendEvent(m_Client, e.xbutton.window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    void SendMotion(int x, int y)
    {
        XEvent e = {};
        e.xmotion.type = MotionNotify;
        e.xmotion.display = m_Client;
        e.xmotion.window = m_Window->NativeWindow();
        e.xmotion.x = x;
        e.xmotion.y = y;
        e.xmotion.state = Button1Mask;
        e.xmotion.same_screen = True;
        XSendEvent(m_Client, e.xmotion.window, False, ButtonMotionMask, &e);
    }
    void SendKey(KeySym key)
    {
        XEvent e = {};
        e.xkey.type = KeyPress;
        e.xkey.display = m_Client;
        e.xkey.window = m_Window->NativeWindow();
        e.xkey.keycode = XKeysymToKeycode(m_Client, key);
        e.xkey.same_screen = True;
        XSendEvent(m_Client, e.xkey.window, False, KeyPressMask, &e);
    }
    // Handles events until `count` of the sent ones have come (the window's own map and
    // configure events come too), or nothing more arrives.
    void PumpUntilHeard(std::size_t count)
    {
        XSync(m_Client, False);
        while (m_View.m_Heard.size() < count && m_Window->WaitForEvents(10.0))
            m_Window->ProcessEvents();
    }

    static XvfbServer* s_Server;
    Display* m_Client = nullptr;
    RecordingView m_View{UIKit::Rect{{0, 0}, {100, 150}}};
    std::unique_ptr<UIKit::X11Window> m_Window;
};

XvfbServer* X11WindowGLTest::s_Server = nullptr;

void ExpectPoint(const UIKit::Point& actual, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
}

TEST_F(X11WindowGLTest, ADragBecomesBeganMovedEndedInViewPoints)
{
    SendButton(ButtonPress, 20, 30);
    SendMotion(40, 60);
    SendMotion(400, -10); // outside the window: held at its edge
    SendButton(ButtonRelease, 400, -10);
    PumpUntilHeard(1);
    // One phase a frame: frames end until the release has been heard.
    const std::vector<Heard>& heard = m_View.m_Heard;
    for (int frame = 0; frame < 50 && (heard.empty() || heard.back().phase != TouchPhase::kEnded); ++frame)
    {
        m_Window->EndFrame();
        if (m_Window->WaitForEvents(0.0))
            m_Window->ProcessEvents();
    }

    ASSERT_GE(heard.size(), 3u);
    ASSERT_LE(heard.size(), 4u);
    for (std::size_t i = 0; i < heard.size(); ++i)
    {
        const TouchPhase expected = i == 0 ? TouchPhase::kBegan
                                    : i + 1 == heard.size() ? TouchPhase::kEnded
                                                            : TouchPhase::kMoved;
        EXPECT_EQ(heard[i].phase, expected) << i;
        EXPECT_EQ(heard[i].touch, heard[0].touch) << "one finger, one record: " << i;
        EXPECT_TRUE(heard[i].inEvent) << i;
        EXPECT_EQ(heard[i].allTouches, 1u) << i;
    }
    ExpectPoint(heard[0].location, 10, 15, "began");
    ExpectPoint(heard[0].previous, 10, 15, "began's previous");
    ExpectPoint(heard[1].previous, 10, 15, "moved's previous");
    ExpectPoint(heard[heard.size() - 2].location, 100, 0, "moved to the edge");
    ExpectPoint(heard.back().location, 100, 0, "ended");
}

// A quick flick: the press, its moves and its release all come within one frame. The view hears
// them in frames of their own (the waiting moves as one), so the game sees a finger that moved.
TEST_F(X11WindowGLTest, AFlickWithinOneFrameReachesTheViewOnePhaseAFrame)
{
    m_Window->HandlePress(20, 30);
    m_Window->HandleDrag(30, 40);
    m_Window->HandleDrag(60, 40);
    m_Window->HandleDrag(80, 40);
    m_Window->HandleRelease(80, 40);
    const std::vector<Heard>& heard = m_View.m_Heard;
    ASSERT_EQ(heard.size(), 1u) << "the press, at once";
    EXPECT_EQ(heard[0].phase, TouchPhase::kBegan);
    m_Window->EndFrame();
    ASSERT_EQ(heard.size(), 2u) << "the moves, as one, in the next frame";
    EXPECT_EQ(heard[1].phase, TouchPhase::kMoved);
    ExpectPoint(heard[1].location, 40, 20, "moved to the latest point");
    ExpectPoint(heard[1].previous, 10, 15, "from the press");
    m_Window->EndFrame();
    ASSERT_EQ(heard.size(), 3u) << "the release, in the frame after";
    EXPECT_EQ(heard[2].phase, TouchPhase::kEnded);
    m_Window->EndFrame();
    EXPECT_EQ(heard.size(), 3u);

    // A new press waiting behind a release keeps its own record and frame.
    m_Window->HandlePress(10, 10);
    m_Window->HandleRelease(10, 10);
    m_Window->HandlePress(20, 20);
    ASSERT_EQ(heard.size(), 4u);
    m_Window->EndFrame();
    m_Window->EndFrame();
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard[4].phase, TouchPhase::kEnded);
    EXPECT_EQ(heard[5].phase, TouchPhase::kBegan);
    EXPECT_NE(heard[5].touch, heard[4].touch);

    // A view taken away cancels the finger it heard begin and drops what waits.
    m_Window->HandleRelease(20, 20);
    m_Window->SetTouchView(nullptr);
    ASSERT_EQ(heard.size(), 7u);
    EXPECT_EQ(heard[6].phase, TouchPhase::kCancelled);
    EXPECT_EQ(heard[6].touch, heard[5].touch);
}

TEST_F(X11WindowGLTest, MovesAndReleasesWithoutAPressAreNoTouches)
{
    SendMotion(40, 60);
    SendButton(ButtonRelease, 40, 60);
    SendButton(ButtonPress, 50, 50);
    PumpUntilHeard(1);
    ASSERT_EQ(m_View.m_Heard.size(), 1u);
    EXPECT_EQ(m_View.m_Heard[0].phase, TouchPhase::kBegan);

    // A second press while the finger is down is the same finger.
    m_Window->HandlePress(60, 60);
    m_Window->HandleDrag(50, 50); // no move in points
    EXPECT_EQ(m_View.m_Heard.size(), 1u);

    // Taking the view away cancels the finger there; without a view nothing is delivered.
    m_Window->SetTouchView(nullptr);
    ASSERT_EQ(m_View.m_Heard.size(), 2u);
    EXPECT_EQ(m_View.m_Heard[1].phase, TouchPhase::kCancelled);
    m_Window->HandleRelease(50, 50);
    m_Window->HandlePress(10, 10);
    m_Window->HandleSwipeKey(UIKit::SwipeDirection::kUp);
    m_Window->ProcessEvents();
    m_Window->HandleRelease(10, 10);
    EXPECT_EQ(m_View.m_Heard.size(), 2u);

    // Back on a view, a press starts afresh, on a record of its own: the engine tells fingers
    // apart by their records, so one that just ended is not handed to the next finger.
    m_Window->SetTouchView(&m_View);
    m_Window->HandlePress(10, 10);
    ASSERT_EQ(m_View.m_Heard.size(), 3u);
    EXPECT_EQ(m_View.m_Heard[2].phase, TouchPhase::kBegan);
    EXPECT_EQ(m_View.m_Heard[2].allTouches, 1u);
    EXPECT_NE(m_View.m_Heard[2].touch, m_View.m_Heard[0].touch);
}

struct SwipeCase
{
    KeySym key;
    float dx;
    float dy;
};

TEST_F(X11WindowGLTest, ArrowKeysSwipeFromTheCentreOneStepPerPass)
{
    // The view's shorter side is 100 points: a swipe is 25 points long.
    const SwipeCase cases[] = {{XK_Left, -25, 0}, {XK_Right, 25, 0}, {XK_Up, 0, -25}, {XK_Down, 0, 25}};
    for (const SwipeCase& c : cases)
    {
        m_View.m_Heard.clear();
        SendKey(c.key);
        SendKey(c.key); // the key's repeat: no second swipe
        PumpUntilHeard(1);
        ASSERT_EQ(m_View.m_Heard.size(), 1u) << c.key;
        EXPECT_TRUE(m_Window->SwipeRunning());
        for (int pass = 0; pass < UIKit::X11Window::kSwipeSteps + 1; ++pass)
            m_Window->ProcessEvents();
        EXPECT_FALSE(m_Window->SwipeRunning());

        const std::vector<Heard>& heard = m_View.m_Heard;
        ASSERT_EQ(heard.size(), static_cast<std::size_t>(UIKit::X11Window::kSwipeSteps + 2)) << c.key;
        EXPECT_EQ(heard.front().phase, TouchPhase::kBegan);
        ExpectPoint(heard.front().location, 50, 75, "swipe begins at the centre");
        for (std::size_t i = 1; i + 1 < heard.size(); ++i)
            EXPECT_EQ(heard[i].phase, TouchPhase::kMoved) << i;
        EXPECT_EQ(heard.back().phase, TouchPhase::kEnded);
        ExpectPoint(heard.back().location, 50 + c.dx, 75 + c.dy, "swipe ends a quarter of the shorter side away");
    }
}

std::vector<std::pair<UIKit::SwipeDirection, bool>>& HeardDeskKeys()
{
    static std::vector<std::pair<UIKit::SwipeDirection, bool>> keys;
    return keys;
}

void RecordDeskKey(UIKit::SwipeDirection direction, bool down)
{
    HeardDeskKeys().emplace_back(direction, down);
}

TEST_F(X11WindowGLTest, ArrowKeysGoDownAndUpToTheDeskKeyHandler)
{
    HeardDeskKeys().clear();
    UIKit::SetDeskKeyHandler(&RecordDeskKey);
    auto send = [this](KeySym key, int type)
    {
        XEvent e = {};
        e.xkey.type = type;
        e.xkey.display = m_Client;
        e.xkey.window = m_Window->NativeWindow();
        e.xkey.keycode = XKeysymToKeycode(m_Client, key);
        e.xkey.same_screen = True;
        XSendEvent(m_Client, e.xkey.window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    };
    send(XK_a, KeyPress); // not an arrow: unheard
    send(XK_Up, KeyPress);
    send(XK_Up, KeyRelease);
    send(XK_Left, KeyPress);
    XSync(m_Client, False);
    while (HeardDeskKeys().size() < 3 && m_Window->WaitForEvents(10.0))
        m_Window->ProcessEvents();
    UIKit::SetDeskKeyHandler(nullptr);
    using UIKit::SwipeDirection;
    EXPECT_EQ(HeardDeskKeys(), (std::vector<std::pair<SwipeDirection, bool>>{
                                   {SwipeDirection::kUp, true}, {SwipeDirection::kUp, false}, {SwipeDirection::kLeft, true}}));
}

TEST_F(X11WindowGLTest, ASwipeDuringADragIsASecondTouch)
{
    m_Window->HandlePress(20, 20);
    m_Window->HandleSwipeKey(UIKit::SwipeDirection::kRight);
    m_Window->ProcessEvents(); // the pass that began it
    m_Window->ProcessEvents(); // first move
    const std::vector<Heard>& heard = m_View.m_Heard;
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NE(heard[1].touch, heard[0].touch);
    EXPECT_EQ(heard[2].allTouches, 2u);
    // The finger that did not move is stationary in the swipe's events.
    EXPECT_EQ(heard[0].touch->m_Phase, TouchPhase::kStationary);
}

bool WindowPixel(Display* display, unsigned long window, int x, int y, unsigned long& pixel)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    pixel = XGetPixel(image, 0, 0) & 0xffffffUL;
    XDestroyImage(image);
    return true;
}

TEST_F(X11WindowGLTest, AFrameFillsTheWindowRightWayUpThroughEitherPath)
{
    // Two rows, bottom first: red below, blue above.
    const uint8_t frame[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    for (const bool throughEGL : {true, false})
    {
        SCOPED_TRACE(throughEGL ? "EGL" : "image copies");
        m_Window.reset();
        m_Window = UIKit::X11Window::Open(s_Server->Name().c_str(), 200, 300, "test", throughEGL);
        ASSERT_TRUE(m_Window);
        if (throughEGL)
            RecordProperty("throughEGL", m_Window->PresentsThroughEGL() ? "yes" : "no");
        else
            EXPECT_FALSE(m_Window->PresentsThroughEGL());
        ASSERT_TRUE(m_Window->PresentPixels(frame, 2, 2));
        EXPECT_EQ(m_Window->PresentedFrameCount(), 1);
        EXPECT_FALSE(m_Window->PresentPixels(frame, 0, 2));
        XSync(m_Client, False);
        unsigned long top = 0, bottom = 0;
        ASSERT_TRUE(WindowPixel(m_Client, m_Window->NativeWindow(), 100, 20, top));
        ASSERT_TRUE(WindowPixel(m_Client, m_Window->NativeWindow(), 100, 280, bottom));
        EXPECT_EQ(top, 0x0000ffUL);
        EXPECT_EQ(bottom, 0xff0000UL);

        // The next frame of the same size replaces it.
        const uint8_t turned[] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        ASSERT_TRUE(m_Window->PresentPixels(turned, 2, 2));
        XSync(m_Client, False);
        ASSERT_TRUE(WindowPixel(m_Client, m_Window->NativeWindow(), 100, 20, top));
        EXPECT_EQ(top, 0xff0000UL);
        EXPECT_EQ(m_Window->PresentedFrameCount(), 2);
    }
}

TEST_F(X11WindowGLTest, ClosingTheWindowCallsTheCloseHandler)
{
    int closes = 0;
    m_Window->SetCloseHandler([&closes] { ++closes; });
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = m_Window->NativeWindow();
    e.xclient.message_type = XInternAtom(m_Client, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_Client, "WM_DELETE_WINDOW", False));
    XSendEvent(m_Client, e.xclient.window, False, NoEventMask, &e);
    XSync(m_Client, False);
    while (closes == 0 && m_Window->WaitForEvents(10.0))
        m_Window->ProcessEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(m_Window->CloseRequested());
}

// The shell's path: a layer presented with the option on opens the window at the layer's size
// on the display the environment names, shows the frame and hands touches to the view.
TEST_F(X11WindowGLTest, WithTheOptionOnAPresentedLayerOpensTheDeskWindow)
{
    QuartzCore::SetGLESBackend(QuartzCore::GLESBackend::kEGL);
    QuartzCore::GLESContext* context = QuartzCore::GLESContext::Create(QuartzCore::kGLESAPI3);
    if (context == nullptr || !QuartzCore::GLESContext::SetCurrent(context))
    {
        if (context)
            context->Release();
        GTEST_SKIP() << "no OpenGL ES context";
    }
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    {
        QuartzCore::GLESLayer layer;
        layer.SetBounds(QuartzCore::LayerRect{0, 0, 32, 48});
        ASSERT_TRUE(QuartzCore::RenderbufferStorageFromDrawable(context, GL_RENDERBUFFER, &layer));
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);

        // Headless by default: nothing opens.
        EXPECT_FALSE(UIKit::IsDeskWindowEnabled());
        EXPECT_FALSE(UIKit::PresentLayerInDeskWindow(&layer, &m_View));
        EXPECT_EQ(UIKit::GetDeskWindow(), nullptr);

        setenv("DISPLAY", s_Server->Name().c_str(), 1);
        UIKit::SetDeskWindowEnabled(true);
        EXPECT_TRUE(UIKit::PresentLayerInDeskWindow(&layer, &m_View));
        UIKit::X11Window* desk = UIKit::GetDeskWindow();
        ASSERT_NE(desk, nullptr);
        EXPECT_EQ(desk->Width(), 32);
        EXPECT_EQ(desk->Height(), 48);
        EXPECT_EQ(desk->TouchView(), &m_View);
        EXPECT_EQ(QuartzCore::GLESContext::GetCurrent(), context);
        // The engine's context is still the current one in EGL's eyes too: it draws on.
        glClearColor(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        unsigned long pixel = 0;
        XSync(m_Client, False);
        ASSERT_TRUE(WindowPixel(m_Client, desk->NativeWindow(), 16, 24, pixel));
        EXPECT_EQ(pixel, 0x00ff00UL);

        // The main run loop handles the window's events.
        XEvent e = {};
        e.xbutton.type = ButtonPress;
        e.xbutton.window = desk->NativeWindow();
        e.xbutton.x = 16;
        e.xbutton.y = 24;
        e.xbutton.button = Button1;
        XSendEvent(m_Client, e.xbutton.window, False, ButtonPressMask, &e);
        XSync(m_Client, False);
        for (int i = 0; i < 100 && m_View.m_Heard.empty() && desk->WaitForEvents(10.0); ++i)
            Foundation::RunLoop::Main().RunOnce(0.1);
        ASSERT_EQ(m_View.m_Heard.size(), 1u);
        ExpectPoint(m_View.m_Heard[0].location, 50, 75, "a press in the desk window's middle");
        desk->HandleRelease(16, 24);
        UIKit::CloseDeskWindow();
        UIKit::SetDeskWindowEnabled(false);
        EXPECT_EQ(UIKit::GetDeskWindow(), nullptr);
        glDeleteFramebuffers(1, &framebuffer);
    }
    glDeleteRenderbuffers(1, &renderbuffer);
    QuartzCore::GLESContext::SetCurrent(nullptr);
    context->Release();
}
} // namespace
