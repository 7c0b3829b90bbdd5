#pragma once
// The GUI's modal window: remembered across frames by its ID (rectangle, control-ID list, title,
// colours), laid out and given every input event ahead of the GUI layers, painted after all of
// them, and closed by the first Layout pass that does not name it. Its contents are drawn by a
// script delegate (the window function) called through the scripts' GUI.CallWindowDelegate. The
// script references a window takes (function, skin, style) are taken at every call and released
// after every event, so a window never keeps script objects alive between frames.
//
// "Modal" in the pass below means: the caller's no-modal flag is clear and the list has a modal
// window. The event manager clears the flag only when the window already existed when the
// dispatch began, so a window that DoWindow makes during a dispatch is first laid out, given
// input and painted by the next one. Main thread only.

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"

#include <cstdint>

// Engine classes are qualified where used: the scripting API has classes of the same names.
struct GUIWindow
{
    GUIWindow() = default;
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
    ~GUIWindow() { ReleaseReferences(); }

    // Frees the function, skin and style references (0 afterwards).
    void ReleaseReferences();
    ScriptingObjectPtr GetFunction() const;
    ScriptingObjectPtr GetSkin() const;
    ScriptingObjectPtr GetStyle() const;

    int32_t id = 0;
    ObjectGUIState objectState;
    Rectf rect;
    ::GUIContent content; // the title, copied at every call
    uint8_t used = 0;     // set by every call, cleared at the start of each Layout pass
    uint8_t keepRect = 0; // set by MoveWindow: the next call keeps rect
    uint8_t forceRectOnLayout = 0;
    ScriptingGCHandle function = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t enabled = 1;
};

class GUIWindowList
{
public:
    GUIWindowList() = default;
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;
    ~GUIWindowList();

    bool HasModalWindow() const { return modalWindow != nullptr; }

    // The event part of the pass, before the layers: the target window (the modal one when
    // modal, else by the event and the mouse) gets the event; while modal, mouse presses and
    // scrolls, and mouse releases and moves with no hot control, then reach the layers as Ignore.
    // `clipFrame` frames it in a clip frame of its own.
    static void BeginWindows(::GUIState& state, bool clipFrame, bool noModal);
    // The Layout and Repaint part, after the layers: a Layout pass closes a modal window it did
    // not name, ends without window focus and lays the modal window out.
    static void EndWindows(::GUIState& state, bool noModal);
    // Paints the modal window after everything else (on a Repaint).
    static void RepaintModalWindow(::GUIState& state);
    // The modal window when the current event's mouse lies inside its rectangle, else null.
    GUIWindow* FindWindowUnderMouse(const ::GUIState& state) const;
    // The window's rectangle; (0, 0, 0, 0) when no window has the ID.
    Rectf GetWindowRect(int32_t id) const;
    // Moves the window: its next call returns `rect` whatever rectangle the script passes.
    void MoveWindow(int32_t id, const Rectf& rect);
    // Frees the per-call script references the window holds.
    void ReleaseWindowReferences();

    int32_t focusedWindowID = -1;
    GUIWindow* currentWindow = nullptr; // the window whose function is running
    GUIWindow* modalWindow = nullptr;   // owned
};

// Records the modal window `id` for this call and returns its rectangle: the caller's, or the
// moved one after MoveWindow. A second modal ID while one is open logs "You cannot show two modal
// windows at once" and returns `rect`; a call from inside a window function logs and returns
// (0, 0, 0, 0). `function`, `style` and `skin` are script objects (the style a scripts' GUIStyle).
Rectf DoWindow(::GUIState& state, int32_t id, const Rectf& rect, ScriptingObjectPtr function,
               const ::GUIContent& title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRectOnLayout);

// Calls a window's function (the window is the list's current window while it runs); returns the
// exception it threw, or null. The default calls the scripts' GUI.CallWindowDelegate with
// (function, id, skin, force-rect flag, width, height, style). Tests install C++ functions; null
// puts the default back.
using GUIWindowFunctionCall = ScriptingExceptionPtr (*)(GUIWindow& window);
void SetGUIWindowFunctionCall(GUIWindowFunctionCall call);
