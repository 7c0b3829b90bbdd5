// The modal window over the event manager's dispatch, with a C++ GUI layer and a C++ window
// function on the recording device: when a new window is first laid out, given input and painted,
// clicks behind it becoming Ignore, keys reaching it before the layers, its style drawn not on,
// moving it, closing it by not naming it, and the two misuses.

#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/GUIDrawTestSupport.h"
#include "Runtime/IMGUI/tests/GUIScriptObjectsTestSupport.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace GUIWindowsTesting
{
using GUIDrawTest::GUIDrawFixture;

constexpr int32_t kWindowID = 7;
constexpr int32_t kWindowControlHint = 5150;
// Covers x 100 to 300 and y 50 to 200, so (150, 60) is on the window and (5, 60) beside it.
const Rectf kWindowRect(100.0f, 50.0f, 200.0f, 150.0f);

// The calls given to the event manager are plain function pointers with no room for a fixture, so
// they reach the log, the window body and the exception text through function statics like this
// one. SetUp resets these three for each test.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

std::string TypeName(int32_t type)
{
    switch (type)
    {
    case kInputEventMouseDown: return "MouseDown";
    case kInputEventMouseUp: return "MouseUp";
    case kInputEventMouseDrag: return "MouseDrag";
    case kInputEventKeyDown: return "KeyDown";
    case kInputEventScrollWheel: return "ScrollWheel";
    case kInputEventRepaint: return "Repaint";
    case kInputEventLayout: return "Layout";
    case kInputEventIgnore: return "Ignore";
    case kInputEventUsed: return "Used";
    default: return std::to_string(type);
    }
}

// One GUI layer in C++, framed as a script behaviour's OnGUI is.
struct WindowLayer
{
    // The node carries this layer's address in place of a real Behaviour. It must only be handed
    // back to the three functions below, which cast it to WindowLayer again, and never be used as
    // a Behaviour.
    WindowLayer() : node(reinterpret_cast<Behaviour*>(this)) {}
    std::function<void(GUIState&)> onGUI;
    // Outlives the single pass, so the layer's control IDs stay the same from one pass to the
    // next.
    ObjectGUIState state;
    BehaviourListNode node;
};

// Asks for layout in every case, which is why each dispatch in the logs starts with a Layout pass.
bool WindowLayerUsesLayout(Behaviour*)
{
    return true;
}

bool WindowLayerGUI(Behaviour* object, int, int)
{
    WindowLayer& layer = *reinterpret_cast<WindowLayer*>(object);
    GUIState& gui = GetGUIState();
    InputEvent& event = gui.GetCurrentEvent();
    // Logged before the clip and the GUI state begin, so it is the type with which the event
    // reached this layer.
    Log().push_back("layer:" + TypeName(event.type));
    // The clip begins first and ends last, with the GUI state's own call inside it. The two ends
    // below must keep that reverse order.
    GUIClip::BeginOnGUI(gui.clipState, event);
    gui.BeginOnGUI(&layer.state);
    if (layer.onGUI)
        layer.onGUI(gui);
    gui.EndOnGUI();
    GUIClip::EndOnGUI(gui.clipState, event);
    // Tells the caller whether the layer's GUI used the event up.
    return event.type == kInputEventUsed;
}

ObjectGUIState* WindowLayerState(Behaviour* object)
{
    // Must be the same object that WindowLayerGUI passes to BeginOnGUI.
    return &reinterpret_cast<WindowLayer*>(object)->state;
}

// An empty function is allowed: the window call is then only logged.
std::function<void(GUIState&, GUIWindow&)>& WindowBody()
{
    static std::function<void(GUIState&, GUIWindow&)> body;
    return body;
}

// Set: the window function throws this after its body.
const char*& WindowThrows()
{
    // Only the pointer is kept, so the text must live as long as it is set; a string literal does.
    static const char* message = nullptr;
    return message;
}

ScriptingExceptionPtr TestWindowFunction(GUIWindow& window)
{
    GUIState& gui = GetGUIState();
    Log().push_back("window:" + TypeName(gui.GetCurrentEvent().type));
    if (WindowBody())
        WindowBody()(gui, window);
    // The exception is handed back as the return value and not thrown through the C++ frames, and
    // null means that there was none.
    if (WindowThrows() != nullptr)
        return Managed::ExceptionNewFromName("System", "InvalidOperationException", WindowThrows());
    return nullptr;
}

std::string& LoggedFile()
{
    static std::string file;
    return file;
}

void RecordLoggedFile(const std::string&, std::string&, std::string&, int, std::string& file, int*, int, int)
{
    // Of all the hook's arguments only the file matters to these tests.
    LoggedFile() = file;
}

class GUIWindowsTest : public GUIDrawFixture
{
protected:
    void SetUp() override
    {
        GUIDrawFixture::SetUp();
        GUIScriptTestObjects::EnsureRuntime();
        // The event manager frames its own GUI calls.
        GUIClip::EndThroughException(m_State->clipState);
        m_State->EndOnGUI();
        // The draw fixture's state goes away here, so m_State points to nothing valid until it is
        // fetched again after the event manager has been created.
        DestroyGUIState();
        GUIEventManager::Create();
        m_State = &GetGUIState();
        // The shared part may still hold a value from an earlier test, and a leftover hot control
        // would let mouse events through to the layers.
        m_State->shared->hotControl = 0;
        GetGUIEventManager().SetBehaviourCalls(
            GUIBehaviourCalls{&WindowLayerUsesLayout, &WindowLayerGUI, &WindowLayerState});
        SetGUIWindowFunctionCall(&TestWindowFunction);
        GetInputEventQueue().Clear();
        Log().clear();
        WindowBody() = nullptr;
        WindowThrows() = nullptr;

        m_WindowStyle = FontStyle();
        m_WindowStyle.m_Normal.m_Background = MakeTexture(4, 4);
        // Red for normal and green for on: the colour of the title's text request tells which
        // state the window was drawn with.
        m_WindowStyle.m_Normal.m_TextColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
        m_WindowStyle.m_OnNormal.m_Background = MakeTexture(4, 4);
        m_WindowStyle.m_OnNormal.m_TextColor = ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f);
        m_Title = Text("Win");
        // This object is only passed along. What runs for the window is TestWindowFunction, set
        // above.
        m_Function = GUIScriptTestObjects::NewPlain();
        m_Style = GUIScriptTestObjects::NewStyle(&m_WindowStyle);
        // m_Show is read in every pass, so a test opens or closes the window between frames just
        // by changing it.
        m_Layer.onGUI = [this](GUIState& gui) {
            if (m_Show)
                m_Returned = DoWindow(gui, kWindowID, kWindowRect, m_Function, m_Title, m_Style, nullptr, true);
        };
        GetGUIEventManager().AddBehaviour(m_Layer.node);
    }
    void TearDown() override
    {
        m_Layer.node.RemoveFromList();
        SetGUIWindowFunctionCall(nullptr);
        // Test bodies set lambdas that capture their locals by reference. Those locals are gone by
        // now, so the function must be dropped before anything could call it again.
        WindowBody() = nullptr;
        WindowThrows() = nullptr;
        GUIEventManager::Destroy();
        GetInputEventQueue().Clear();
        // Back to what the draw fixture ends.
        CreateGUIState();
        m_State = &GetGUIState();
        m_State->shared->hotControl = 0;
        // The base TearDown ends a GUI call and a clip, so both have to be begun again on the new
        // state.
        m_State->BeginOnGUI(nullptr);
        GUIClip::BeginOnGUI(m_State->clipState, *m_State->currentEvent);
        GUIDrawFixture::TearDown();
    }

    // Returns the type as the dispatch left it, since the event is changed in place: a press taken
    // by a button comes back as Used.
    int32_t Dispatch(int32_t type, float x, float y, uint16_t character = 0)
    {
        InputEvent event;
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        event.character = character;
        GetGUIEventManager().DispatchEvent(event, type != kInputEventRepaint);
        return event.type;
    }
    // A frame whose only dispatch is its Repaint.
    void RepaintFrame(float x = 5.0f, float y = 5.0f) { Dispatch(kInputEventRepaint, x, y); }
    // Reads the list kept by the event manager, which stays available between dispatches. It is
    // null until a window has been shown.
    GUIWindowList* Windows() { return GetGUIEventManager().GetPersistentState().windowList; }
    // Shows the window and lets it become modal.
    void OpenWindow()
    {
        // The first frame only records the window; it is the second that lays it out and paints
        // it. The logs are cleared at the end, so a test sees only what it causes itself.
        m_Show = true;
        RepaintFrame();
        RepaintFrame();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(nullptr, Windows());
        ASSERT_TRUE(Windows()->HasModalWindow());
        Log().clear();
        m_Device.m_GUIDraws.clear();
        m_Text.m_Requests.clear();
    }
    static std::vector<std::string> Expect(std::initializer_list<const char*> entries)
    {
        return std::vector<std::string>(entries.begin(), entries.end());
    }

    WindowLayer m_Layer;
    bool m_Show = false;
    // What the latest DoWindow call of the layer gave back.
    Rectf m_Returned;
    GUIStyle m_WindowStyle;
    GUIContent m_Title;
    ScriptingObjectPtr m_Function = nullptr;
    ScriptingObjectPtr m_Style = nullptr;
};

TEST_F(GUIWindowsTest, AWindowFirstShownInARepaintOnlyFrameIsRecordedButNeitherCalledNorPainted)
{
    m_Show = true;
    RepaintFrame();
    ASSERT_NE(nullptr, Windows());
    ASSERT_TRUE(Windows()->HasModalWindow());
    EXPECT_EQ(kWindowRect, Windows()->GetWindowRect(kWindowID));
    EXPECT_EQ(kWindowRect, m_Returned);
    // The layer named the window in both passes, yet no window entry appears between or after
    // them.
    EXPECT_EQ(Expect({"layer:Layout", "layer:Repaint"}), Log());
    EXPECT_TRUE(m_Device.m_GUIDraws.empty());
    // No script object is held between frames.
    EXPECT_EQ(0u, Windows()->modalWindow->function);
    EXPECT_EQ(0u, Windows()->modalWindow->style);

    // The next frame lays it out after the layers and paints it after them.
    Log().clear();
    RepaintFrame();
    EXPECT_EQ(Expect({"layer:Layout", "window:Layout", "layer:Repaint", "window:Repaint"}), Log());
    EXPECT_FALSE(m_Device.m_GUIDraws.empty());
    EXPECT_EQ(0u, Windows()->modalWindow->function);
}

TEST_F(GUIWindowsTest, TheModalWindowTakesInputAheadOfTheLayersAndMouseEventsBehindItBecomeIgnore)
{
    OpenWindow();
    struct Case
    {
        const char* name;
        int32_t type;
        float x;
        int32_t hot;
        const char* layerSees;
    };
    // 4242 belongs to no control here; any hot control other than 0 lets releases and drags
    // through. A press at x 150 is on the window and one at x 5 is not, but the layer sees Ignore
    // for both, because the window has already had its turn. Keys are not changed.
    const Case cases[] = {
        {"a press elsewhere", kInputEventMouseDown, 5.0f, 0, "layer:Ignore"},
        {"a press on the window", kInputEventMouseDown, 150.0f, 0, "layer:Ignore"},
        {"a scroll", kInputEventScrollWheel, 5.0f, 0, "layer:Ignore"},
        {"a release without hot control", kInputEventMouseUp, 5.0f, 0, "layer:Ignore"},
        {"a drag without hot control", kInputEventMouseDrag, 5.0f, 0, "layer:Ignore"},
        {"a release with a hot control", kInputEventMouseUp, 5.0f, 4242, "layer:MouseUp"},
        {"a drag with a hot control", kInputEventMouseDrag, 5.0f, 4242, "layer:MouseDrag"},
        {"a key", kInputEventKeyDown, 5.0f, 0, "layer:KeyDown"},
    };
    for (const Case& c : cases)
    {
        Log().clear();
        m_State->shared->hotControl = c.hot;
        Dispatch(c.type, c.x, 60.0f);
        // Kept in a variable because Expect is given its c_str(), which has to stay valid until
        // the entries have been copied.
        const std::string window = "window:" + TypeName(c.type);
        EXPECT_EQ(Expect({"layer:Layout", "window:Layout", window.c_str(), c.layerSees}), Log()) << c.name;
        EXPECT_EQ(0u, Windows()->modalWindow->function) << c.name;
    }
    m_State->shared->hotControl = 0;
}

TEST_F(GUIWindowsTest, TheWindowsStyleDrawsNotOnBecauseEachLayoutPassEndsTheWindowFocus)
{
    OpenWindow();
    std::vector<int32_t> focusSeen;
    std::vector<int32_t> focusShownSeen;
    // Runs once for each window pass, so every dispatch adds two entries: its Layout and then the
    // event itself.
    WindowBody() = [&](GUIState& gui, GUIWindow&) {
        focusSeen.push_back(gui.windowList->focusedWindowID);
        focusShownSeen.push_back(gui.keyboardFocusShown);
    };
    // A press on the window gives it the focus for that event's input pass only.
    Dispatch(kInputEventMouseDown, 150.0f, 60.0f);
    ASSERT_EQ(2u, focusSeen.size());
    // The Layout pass comes before the press, so the window has no focus yet. The press then gives
    // it the focus, and the window function sees this within the same pass.
    EXPECT_EQ(-1, focusSeen[0]); // its Layout pass
    EXPECT_EQ(kWindowID, focusSeen[1]);
    EXPECT_EQ(1, focusShownSeen[1]);

    RepaintFrame(150.0f, 60.0f);
    ASSERT_EQ(4u, focusSeen.size());
    // Entries 2 and 3 belong to the Repaint frame. Its Layout pass has taken the focus away, so
    // the paint no longer sees it.
    EXPECT_EQ(-1, focusSeen[3]);
    EXPECT_EQ(0, focusShownSeen[3]);
    // The title took m_Normal's text colour, not m_OnNormal's.
    ASSERT_FALSE(m_Text.m_Requests.empty());
    const auto& title = m_Text.m_Requests.back();
    EXPECT_EQ(u"Win", title.text);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), title.color);
}

TEST_F(GUIWindowsTest, AMovedWindowsNextCallReturnsTheMovedRectangle)
{
    // The calls can be resolved by name only after they have been registered.
    RegisterGUIInternalCalls();
    auto* doModalWindow = ResolveInternalCall<Rectf(int32_t, Rectf*, ScriptingObjectPtr, ScriptingObjectPtr,
                                                    ScriptingObjectPtr, ScriptingObjectPtr)>(
        "OrvexEngine.GUI::INTERNAL_CALL_DoModalWindow");
    auto* getWindowRect = ResolveInternalCall<Rectf(int32_t)>("OrvexEngine.GUILayoutUtility::Internal_GetWindowRect");
    auto* moveWindow =
        ResolveInternalCall<void(int32_t, Rectf*)>("OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow");

    // Outside a dispatch there are no windows.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 0.0f), getWindowRect(kWindowID));
    Rectf moved(10.0f, 20.0f, 200.0f, 150.0f);
    moveWindow(kWindowID, &moved);

    Rectf rect = kWindowRect;
    ScriptingObjectPtr title = GUIScriptTestObjects::NewContent("Title");
    // Called directly and not through a dispatch, so the window list is the one the state itself
    // holds from now on.
    EXPECT_EQ(kWindowRect, doModalWindow(kWindowID, &rect, m_Function, title, m_Style, nullptr));
    ASSERT_NE(nullptr, m_State->windowList);
    // The reference is used again after further calls with the same ID, so those calls must update
    // this record and not replace it.
    const GUIWindow& window = *m_State->windowList->modalWindow;
    EXPECT_EQ(std::u16string(u"Title"), std::u16string(reinterpret_cast<const char16_t*>(window.content.m_Text.text),
                                                      size_t(window.content.m_Text.length)));
    // The window keeps its own copy of the title, which therefore does not depend on the script's
    // string.
    EXPECT_TRUE(window.content.m_Text.owns);
    EXPECT_EQ(1, window.forceRectOnLayout);
    EXPECT_EQ(kWindowRect, getWindowRect(kWindowID));
    // An ID without a window gives an empty rectangle, just as when there are no windows.
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 0.0f), getWindowRect(kWindowID + 1));

    moveWindow(kWindowID, &moved);
    EXPECT_EQ(moved, getWindowRect(kWindowID));
    // The script still passes the old rectangle: the move wins once.
    EXPECT_EQ(moved, doModalWindow(kWindowID, &rect, m_Function, title, m_Style, nullptr));
    EXPECT_EQ(kWindowRect, doModalWindow(kWindowID, &rect, m_Function, title, m_Style, nullptr));
    // A move to where it is changes nothing.
    moveWindow(kWindowID, &rect);
    // This flag is what lets a move win over the script's rectangle. Had it been set here, the
    // next call would ignore a rectangle the script had changed.
    EXPECT_EQ(0, window.keepRect);
    // Another ID moves nothing.
    moveWindow(kWindowID + 1, &moved);
    EXPECT_EQ(kWindowRect, getWindowRect(kWindowID));
}

TEST_F(GUIWindowsTest, AWindowNotNamedInALayoutPassClosesAndComesBackWithFreshIDs)
{
    int32_t controlID = 0;
    // Every pass overwrites the ID, so after a frame the value is the one from its Repaint.
    WindowBody() = [&](GUIState& gui, GUIWindow&) { controlID = gui.GetControlID(kWindowControlHint, kGUIFocusNative); };
    OpenWindow();
    RepaintFrame();
    const int32_t first = controlID;
    ASSERT_NE(0, first);
    RepaintFrame();
    // A window that stays open keeps its control IDs from frame to frame.
    EXPECT_EQ(first, controlID);

    // The layer now runs its Layout pass without naming the window, and that alone closes it.
    m_Show = false;
    Log().clear();
    RepaintFrame();
    EXPECT_FALSE(Windows()->HasModalWindow());
    EXPECT_EQ(Expect({"layer:Layout", "layer:Repaint"}), Log());

    m_Show = true;
    RepaintFrame();
    // A reopened window needs two frames, like a new one, because its function is not called in
    // the first. If it were not called here either, controlID would still hold the old value and
    // the check would fail.
    RepaintFrame();
    EXPECT_NE(first, controlID);
    EXPECT_EQ(kWindowRect, Windows()->GetWindowRect(kWindowID));
}

TEST_F(GUIWindowsTest, ASecondModalWindowLogsAndReturnsItsRectangle)
{
    ThreadLogCapture log;
    SetLogMessageHook(&RecordLoggedFile);
    const Rectf other(0.0f, 0.0f, 50.0f, 40.0f);
    // These calls are made without a dispatch, directly on the state, where the first one makes
    // its window the modal one.
    EXPECT_EQ(kWindowRect, DoWindow(*m_State, kWindowID, kWindowRect, m_Function, m_Title, m_Style, nullptr, true));
    EXPECT_EQ(other, DoWindow(*m_State, kWindowID + 1, other, m_Function, m_Title, m_Style, nullptr, true));
    // The hook is removed before the checks, so nothing logged later can overwrite the recorded
    // file.
    SetLogMessageHook(nullptr);
    EXPECT_EQ(std::vector<std::string>{"You cannot show two modal windows at once"}, log.Errors());
    EXPECT_EQ("Runtime/IMGUI/GUIWindows", LoggedFile());
    // The refused call leaves the first window modal and its rectangle unchanged.
    EXPECT_EQ(kWindowID, m_State->windowList->modalWindow->id);
    EXPECT_EQ(kWindowRect, m_State->windowList->GetWindowRect(kWindowID));
}

TEST_F(GUIWindowsTest, AWindowInsideTheWindowFunctionIsRefused)
{
    std::vector<Rectf> inner;
    // The window function tries to open a second window with its own ID each time it runs.
    WindowBody() = [&](GUIState& gui, GUIWindow&) {
        inner.push_back(DoWindow(gui, kWindowID + 1, kWindowRect, m_Function, m_Title, m_Style, nullptr, true));
    };
    OpenWindow();
    inner.clear();
    // OpenWindow has already run the window function, and each inner call logged an error. The
    // capture starts only now, and the rectangles were cleared, so both counts cover a single
    // frame.
    ThreadLogCapture log;
    RepaintFrame();
    ASSERT_EQ(2u, inner.size()); // its Layout and its Repaint
    for (const Rectf& r : inner)
        EXPECT_EQ(Rectf(0.0f, 0.0f, 0.0f, 0.0f), r);
    const std::string message = "GUI Error: You called GUI.Window inside a another window's function. Ensure to "
                                "call it in a OnGUI code path.";
    EXPECT_EQ(std::vector<std::string>(2, message), log.Errors());
    EXPECT_EQ(kWindowID, Windows()->modalWindow->id);
}
// A script exception out of the window function is logged (the scripts do not claim it here),
// and the window's GUI call still ends: the layers get the event with the state as it was.
TEST_F(GUIWindowsTest, AnExceptionFromTheWindowFunctionIsLoggedAndTheCallStillEnds)
{
    OpenWindow();
    WindowThrows() = "the window broke";
    ThreadLogCapture log;
    // Taken outside any GUI call, so it is the depth that the dispatch has to return to.
    const int32_t depth = m_State->guiDepth;
    m_State->shared->hotControl = 0;
    Dispatch(kInputEventKeyDown, 5.0f, 5.0f, 'a');
    // The exception in the Layout pass does not keep the window from getting the key, and neither
    // exception keeps the key from the layer.
    EXPECT_EQ(Expect({"layer:Layout", "window:Layout", "window:KeyDown", "layer:KeyDown"}), Log());
    // Without the scripting API's stack trace helpers the entry carries no text of its own.
    int logged = 0;
    // Entries are counted by their type, since their text is no help here.
    for (const ThreadLogCapture::Entry& entry : log.Taken())
        if (entry.logType == kLogTypeException)
            ++logged;
    EXPECT_EQ(2, logged); // its Layout and its key
    EXPECT_EQ(depth, m_State->guiDepth);
    // If the window's call had not ended, the window would still be the current one and its ID
    // list would still be attached to the state.
    EXPECT_EQ(nullptr, Windows()->currentWindow);
    EXPECT_EQ(nullptr, m_State->objectGUIState);
}
// A button in the window function works in the window's own coordinates: pressed and released
// on it, it clicks once, and the layers behind see the events used.
TEST_F(GUIWindowsTest, AButtonInTheWindowClicksInTheWindowsCoordinates)
{
    // The lambda below uses the style by reference on every pass, so it has to live until the last
    // dispatch.
    GUIStyle buttonStyle;
    std::vector<bool> clicks;
    WindowBody() = [&](GUIState& gui, GUIWindow&) {
        clicks.push_back(DoButton(gui, Rectf(10.0f, 10.0f, 50.0f, 20.0f), GUIContent(), buttonStyle));
    };
    OpenWindow();
    clicks.clear();
    // (115, 65) is (15, 15) inside the window.
    EXPECT_EQ(int32_t(kInputEventUsed), Dispatch(kInputEventMouseDown, 115.0f, 65.0f));
    EXPECT_NE(0, m_State->shared->hotControl);
    // The release at (120, 65) is (20, 15) inside the window, still within the button's 10 to 60
    // by 10 to 30, so it counts as a click and clears the hot control.
    EXPECT_EQ(int32_t(kInputEventUsed), Dispatch(kInputEventMouseUp, 120.0f, 65.0f));
    EXPECT_EQ(0, m_State->shared->hotControl);
    EXPECT_EQ(Expect({"layer:Layout", "window:Layout", "window:MouseDown", "layer:Used", "layer:Layout",
                      "window:Layout", "window:MouseUp", "layer:Used"}),
              Log());
    // The four passes are Layout, MouseDown, Layout and MouseUp, and only the release reports a
    // click.
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), clicks);

    // The same press in absolute coordinates misses it: (15, 15) is outside the window.
    clicks.clear();
    // The window still gets the press ahead of the layers, but the button does not take it. It
    // therefore comes back as Ignore and not as Used, and no control becomes hot.
    EXPECT_EQ(int32_t(kInputEventIgnore), Dispatch(kInputEventMouseDown, 15.0f, 15.0f));
    EXPECT_EQ(0, m_State->shared->hotControl);
}
} // namespace GUIWindowsTesting
