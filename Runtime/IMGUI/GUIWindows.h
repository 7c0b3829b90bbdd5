#pragma once
// The GUI windows' pass around the layers of a dispatch. For now the windows themselves are not
// built: nothing creates a list, and every pass does nothing without one. With a list the pass
// keeps the window focus and hover bookkeeping that needs no window.

#include <cstdint>

class GUIState;
struct GUIWindow;

class GUIWindowList
{
public:
    bool HasModalWindow() const { return modalWindow != nullptr; }

    // The event part of the pass; `clipFrame` frames it in a clip frame of its own.
    static void BeginWindows(GUIState& state, bool clipFrame, bool noModal);
    // The Layout and Repaint part, after the layers.
    static void EndWindows(GUIState& state, bool noModal);
    // Paints an open modal window after everything else.
    static void RepaintModalWindow(GUIState& state);
    // Frees the per-call script references the windows hold.
    void ReleaseWindowReferences();

    int32_t focusedWindowID = -1;
    GUIWindow* currentWindow = nullptr;
    GUIWindow* modalWindow = nullptr;
};
