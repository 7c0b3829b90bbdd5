#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>

namespace GUIClip
{
void BeginOnGUI(GUIClipState& state, InputEvent& event)
{
    state.absoluteMousePosition = Vector2f(event.mousePosition[0], event.mousePosition[1]);
    state.previousAbsoluteMousePosition =
        Vector2f(event.mousePosition[0] - event.delta[0], event.mousePosition[1] - event.delta[1]);
    state.stack.clear();
    GUIClipEntry root;
    root.physicalRect = kRootRect;
    root.scrollOffset = kRootScrollOffset;
    state.stack.push_back(root);
    Apply(state, event, state.stack.back());
}

void EndOnGUI(GUIClipState& state, InputEvent& event)
{
    const bool quiet = event.type == kInputEventIgnore || event.type == kInputEventUsed;
    if (state.stack.empty())
    {
        if (!quiet)
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
        // Nothing to end: the event keeps what it has.
        return;
    }
    if (state.stack.size() > 1 && !quiet)
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    state.stack.pop_back();
    event.mousePosition[0] = state.absoluteMousePosition.x;
    event.mousePosition[1] = state.absoluteMousePosition.y;
    event.delta[0] = state.absoluteMousePosition.x - state.previousAbsoluteMousePosition.x;
    event.delta[1] = state.absoluteMousePosition.y - state.previousAbsoluteMousePosition.y;
}

void EndThroughException(GUIClipState& state)
{
    state.stack.clear();
}

void Push(GUIClipState& state, InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset,
          Vector2f renderOffset, bool resetOffset)
{
    if (state.stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry parent = state.stack.back();
    const Rectf& p = parent.physicalRect;
    float x = screenRect.x + p.x + parent.scrollOffset.x;
    float y = screenRect.y + p.y + parent.scrollOffset.y;
    float right = x + screenRect.width;
    float bottom = y + screenRect.height;
    // Cut on the left or top: the scroll offset takes the cut, so the content stays in place.
    if (x < p.x)
    {
        scrollOffset.x += x - p.x;
        x = p.x;
    }
    if (y < p.y)
    {
        scrollOffset.y += y - p.y;
        y = p.y;
    }
    right = std::min(right, p.x + p.width);
    bottom = std::min(bottom, p.y + p.height);

    GUIClipEntry entry;
    entry.physicalRect = Rectf(x, y, std::max(0.0f, right - x), std::max(0.0f, bottom - y));
    entry.scrollOffset = scrollOffset;
    if (resetOffset)
        entry.renderOffset =
            Vector2f(x + scrollOffset.x + renderOffset.x, y + scrollOffset.y + renderOffset.y);
    else
        entry.renderOffset =
            Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    state.stack.push_back(entry);
    Apply(state, event, state.stack.back());
}

void Pop(GUIClipState& state, InputEvent& event)
{
    if (state.stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    state.stack.pop_back();
    Apply(state, event, state.stack.back());
}

Vector2f ClipToLocal(const GUIClipState& state, Vector2f absolute)
{
    if (state.stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = state.stack[state.stack.size() - 1];
    return Vector2f(absolute.x - top.physicalRect.x - top.scrollOffset.x,
                    absolute.y - top.physicalRect.y - top.scrollOffset.y);
}

void Apply(GUIClipState& state, InputEvent& event, const GUIClipEntry& entry)
{
    const Vector2f local = ClipToLocal(state, state.absoluteMousePosition);
    event.mousePosition[0] = local.x;
    event.mousePosition[1] = local.y;
    const Rectf& r = entry.physicalRect;
    const Vector2f& m = state.absoluteMousePosition;
    state.mouseInClip = (r.x <= m.x && m.x < r.x + r.width && r.y <= m.y && m.y < r.y + r.height) ? 1 : 0;
    // A ScrollWheel's delta is the scroll amount, not a movement.
    if (event.type != kInputEventScrollWheel)
    {
        const Vector2f previous = ClipToLocal(state, state.previousAbsoluteMousePosition);
        event.delta[0] = local.x - previous.x;
        event.delta[1] = local.y - previous.y;
    }
    state.visibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, r.width, r.height);
}
} // namespace GUIClip
