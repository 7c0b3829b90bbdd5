/*
 * Runs a label and a push button for whichever event is current. The button claims its control ID
 * first, then a switch on the event type moves it through press, drag and release. The shared
 * hotControl links a press to its later release, and input the button handles is marked Used.
 */
#include "Runtime/IMGUI/GUIControls.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/InputEvent.h"

namespace
{
// The button's control-ID hint: buttons share it, so they keep their IDs across passes.
constexpr int32_t kGUIButtonHint = 2001146706;
constexpr uint16_t kGUIButtonSpace = 32;

// Half-open on both axes: with x 10 and width 20, 10 is inside and 30 is not, so two buttons that
// share an edge do not both claim it.
bool GUIControlContains(const Rectf& r, const float* mouse)
{
    return r.x <= mouse[0] && mouse[0] < r.x + r.width && r.y <= mouse[1] && mouse[1] < r.y + r.height;
}
} // namespace

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    if (state.GetCurrentEvent().type == kInputEventRepaint)
        style.Draw(state, rect, content, false, false, false, false);
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    const int32_t id = state.GetControlID(kGUIButtonHint, kGUIFocusNative);
    InputEvent& event = state.GetCurrentEvent();
    const bool inside = GUIControlContains(rect, event.mousePosition);
    int32_t& hot = state.shared->hotControl;
    switch (state.GetTypeForControl(event, id))
    {
    case kInputEventMouseDown:
        if (inside)
        {
            hot = id;
            event.type = kInputEventUsed;
        }
        return false;
    case kInputEventMouseUp:
        if (hot != id)
            return false;
        // Freed before the inside test, so a release outside also ends the press and uses the
        // event.
        hot = 0;
        event.type = kInputEventUsed;
        if (!inside)
            return false;
        state.changed = 1;
        return true;
    case kInputEventMouseDrag:
        if (hot == id)
            event.type = kInputEventUsed;
        return false;
    case kInputEventKeyDown:
        if (event.character != kGUIButtonSpace || state.keyboardControl != id)
            return false;
        event.type = kInputEventUsed;
        state.changed = 1;
        return true;
    case kInputEventRepaint:
        style.DrawWithControlID(state, rect, content, id, false);
        return false;
    default:
        return false;
    }
}
