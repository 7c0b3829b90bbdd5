#include "Runtime/IMGUI/GUIWindows.h"

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"

namespace
{
struct GUIWindowsSavedColours
{
    explicit GUIWindowsSavedColours(GUIState& state)
        : color(state.color), backgroundColor(state.backgroundColor), contentColor(state.contentColor),
          enabled(state.enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
        state.enabled = enabled;
    }
    ColorRGBAf color, backgroundColor, contentColor;
    int32_t enabled;
};

bool IsModal(const GUIWindowList& list, bool noModal)
{
    return !noModal && list.HasModalWindow();
}
} // namespace

void GUIWindowList::BeginWindows(GUIState& state, bool clipFrame, bool noModal)
{
    GUIWindowList* list = state.windowList;
    if (list == nullptr)
        return;
    const GUIWindowsSavedColours saved(state);
    InputEvent& event = state.GetCurrentEvent();
    if (clipFrame)
        GUIClip::BeginOnGUI(state.clipState, event);
    const bool modal = IsModal(*list, noModal);
    switch (event.type)
    {
    case kInputEventMouseDown:
        // A press outside every window takes the window focus away.
        list->focusedWindowID = -1;
        break;
    case kInputEventRepaint:
        // No window lies under the mouse while there are no windows; the clip frame is left to
        // the next GUI call.
        state.shared->hoverAllowed = modal ? 0 : 1;
        return;
    default:
        break;
    }
    saved.Restore(state);
    if (clipFrame)
        GUIClip::EndOnGUI(state.clipState, event);
}

void GUIWindowList::EndWindows(GUIState& state, bool noModal)
{
    GUIWindowList* list = state.windowList;
    if (list == nullptr)
        return;
    const GUIWindowsSavedColours saved(state);
    const InputEvent& event = state.GetCurrentEvent();
    const bool modal = IsModal(*list, noModal);
    if (event.type == kInputEventRepaint)
        state.shared->hoverAllowed = modal ? 0 : 1;
    else if (event.type == kInputEventLayout)
        list->focusedWindowID = -1;
    saved.Restore(state);
    if (event.type != kInputEventLayout && !modal)
        list->ReleaseWindowReferences();
}

void GUIWindowList::RepaintModalWindow(GUIState& state)
{
    GUIWindowList* list = state.windowList;
    if (list == nullptr)
        return;
    if (state.GetCurrentEvent().type == kInputEventRepaint)
        state.shared->hoverAllowed = 1;
    if (state.GetCurrentEvent().type != kInputEventLayout)
        list->ReleaseWindowReferences();
}

void GUIWindowList::ReleaseWindowReferences()
{
    // No window holds script references yet.
}
