/*
 * Keeps the stack of nested GUI clips and makes the current event, and on Repaint the device, work
 * in the top clip's local coordinates. BeginOnGUI saves the absolute mouse position and pushes a
 * root clip, Push and Pop nest inside it, and EndOnGUI gives the event its absolute position back.
 * Every change of the top entry goes through Apply, which recomputes the mouse values from the
 * saved absolute ones, so nothing drifts as clips come and go. Push and Pop therefore need a
 * BeginOnGUI before them.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/ViewportRects.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
// The render target's size in pixels: the active render texture's, else the screen's; 0 without.
void GUIClipRenderTargetSize(int& width, int& height)
{
    // Zeroed first, so that without a render texture or screen the caller sees an empty target and
    // loads nothing.
    width = height = 0;
    if (const RenderTexture* target = GetActiveRenderTexture())
    {
        width = target->GetWidth();
        height = target->GetHeight();
    }
    else if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        width = screen->GetWidth();
        height = screen->GetHeight();
    }
}

// Loads the device for drawing in the entry's local coordinates (Repaint only).
void GUIClipLoadDevice(const GUIClipState& state, const GUIClipEntry& entry)
{
    if (!GfxDeviceExists())
        return;
    int width = 0, height = 0;
    GUIClipRenderTargetSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    const Rectf& r = entry.physicalRect;
    // Adding a half and taking the floor rounds to whole pixels, 10.3 to 10 and 10.5 to 11, so the
    // clip's origin falls on a pixel edge.
    const float px = std::floor(r.x - entry.renderOffset.x + 0.5f);
    const float py = std::floor(r.y - entry.renderOffset.y + 0.5f);
    // A clip without area counts as one pixel wide (high) here: its own width would divide by
    // zero below, and nothing of it shows anyway (the clip texture masks it all).
    const float pw = std::max(1.0f, std::floor(r.width + 0.5f));
    const float ph = std::max(1.0f, std::floor(r.height + 0.5f));
    // The clip's size cancels out against the projection below, leaving pixel = local + px +
    // scroll. With a target 400 wide, pw 100, px 20 and no scroll, sx is 0.25: local 10 becomes
    // 2.5 + 5 = 7.5, which is 7.5% of the projected width and so pixel 30.
    const float sx = pw / float(width);
    const float sy = ph / float(height);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = sx;
    matrix.Get(1, 1) = sy;
    matrix.Get(0, 3) = px * sx;
    matrix.Get(1, 3) = py * sy;

    GfxDevice& device = GetGfxDevice();
    // The viewport covers the whole target, not the clip; cutting to the clip is left to the clip
    // texture.
    SetViewportFromRect(device, Rectf(0.0f, 0.0f, float(width), float(height)));
    const float left = -entry.scrollOffset.x * sx;
    const float top = -entry.scrollOffset.y * sy;
    // The bottom argument is the larger one, so y grows downwards as GUI coordinates do.
    GUIClip::LoadPixelProjection(left, left + pw, top + ph, top, matrix);
    // Reads the visible rectangle from the state, so Apply has to store it before calling this
    // function.
    SetGUIClipTextureMatrix(state.visibleRect);
}
} // namespace

namespace GUIClip
{
// The event must arrive with absolute coordinates, since they are saved here as the base for every
// clip. The previous position is found by taking the delta off.
void BeginOnGUI(GUIClipState& state, InputEvent& event)
{
    state.absoluteMousePosition = Vector2f(event.mousePosition[0], event.mousePosition[1]);
    state.previousAbsoluteMousePosition =
        Vector2f(event.mousePosition[0] - event.delta[0], event.mousePosition[1] - event.delta[1]);
    // Drops entries an earlier pass may have left behind, so the root is always the bottom one.
    state.stack.clear();
    GUIClipEntry root;
    root.physicalRect = kRootRect;
    root.scrollOffset = kRootScrollOffset;
    state.stack.push_back(root);
    Apply(state, event, state.stack.back());
}

void EndOnGUI(GUIClipState& state, InputEvent& event)
{
    // For an ignored or used event an unbalanced stack is not reported.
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
    // Removes one entry only; any extra ones stay until the next BeginOnGUI clears the stack.
    state.stack.pop_back();
    event.mousePosition[0] = state.absoluteMousePosition.x;
    event.mousePosition[1] = state.absoluteMousePosition.y;
    // The previous position was the position less the delta, so this gives back the delta the
    // event came with, a wheel's scroll amount included.
    event.delta[0] = state.absoluteMousePosition.x - state.previousAbsoluteMousePosition.x;
    event.delta[1] = state.absoluteMousePosition.y - state.previousAbsoluteMousePosition.y;
}

// Unlike EndOnGUI, this reports no imbalance and leaves the event's mouse values as they are.
void EndThroughException(GUIClipState& state)
{
    state.stack.clear();
}

// The rectangle is given in the parent's local coordinates and cut to the parent, so a child never
// reaches outside it. With resetOffset the entry's own content origin becomes its render offset;
// otherwise the parent's is carried on and added to.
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
    // Both far edges are taken before the near ones are moved, so a cut makes the clip smaller
    // instead of shifting it.
    float right = x + screenRect.width;
    float bottom = y + screenRect.height;
    // Cut on the left or top: the scroll offset takes the cut, so the content stays in place.
    if (x < p.x)
    {
        // With the parent at 100 and x = 80, width 50, the cut is 20: the scroll becomes -20, the
        // clip runs from 100 to 130, and absolute 100 is still local 20.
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
    // A rectangle wholly outside the parent would come out negative here; it becomes a clip
    // without area that can still be popped normally.
    entry.physicalRect = Rectf(x, y, std::max(0.0f, right - x), std::max(0.0f, bottom - y));
    entry.scrollOffset = scrollOffset;
    if (resetOffset)
        entry.renderOffset =
            Vector2f(x + scrollOffset.x + renderOffset.x, y + scrollOffset.y + renderOffset.y);
    else
        entry.renderOffset =
            Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    state.stack.push_back(entry);
    // Called after the entry is on the stack, because Apply converts the mouse through the top
    // entry.
    Apply(state, event, state.stack.back());
}

void Pop(GUIClipState& state, InputEvent& event)
{
    // The root entry cannot be popped here; only EndOnGUI and EndThroughException remove it.
    if (state.stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    state.stack.pop_back();
    Apply(state, event, state.stack.back());
}

// The reverse of the offsets Push adds: the clip's origin and its scroll are taken off. An empty
// stack gives zero.
Vector2f ClipToLocal(const GUIClipState& state, Vector2f absolute)
{
    if (state.stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = state.stack[state.stack.size() - 1];
    return Vector2f(absolute.x - top.physicalRect.x - top.scrollOffset.x,
                    absolute.y - top.physicalRect.y - top.scrollOffset.y);
}

// The entry must be the top of the stack: the mouse is converted through the top, while the
// rectangles come from the entry.
void Apply(GUIClipState& state, InputEvent& event, const GUIClipEntry& entry)
{
    const Vector2f local = ClipToLocal(state, state.absoluteMousePosition);
    event.mousePosition[0] = local.x;
    event.mousePosition[1] = local.y;
    const Rectf& r = entry.physicalRect;
    const Vector2f& m = state.absoluteMousePosition;
    // The right and bottom edges are excluded, so neighbouring clips never both hold the mouse and
    // a clip without area never holds it.
    state.mouseInClip = (r.x <= m.x && m.x < r.x + r.width && r.y <= m.y && m.y < r.y + r.height) ? 1 : 0;
    // A ScrollWheel's delta is the scroll amount, not a movement.
    if (event.type != kInputEventScrollWheel)
    {
        // Both positions go through the same clip, so its offsets cancel and the delta stays the
        // absolute movement.
        const Vector2f previous = ClipToLocal(state, state.previousAbsoluteMousePosition);
        event.delta[0] = local.x - previous.x;
        event.delta[1] = local.y - previous.y;
    }
    // The clip in its own coordinates: a scroll of -20 and a width of 30 make local 20 to 50
    // visible.
    state.visibleRect = Rectf(-entry.scrollOffset.x, -entry.scrollOffset.y, r.width, r.height);
    if (event.type == kInputEventRepaint)
        GUIClipLoadDevice(state, entry);
}

void LoadPixelProjection(float left, float right, float bottom, float top, const Matrix4x4f& matrix)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f ortho;
    OrthoFromRect(Rectf(left, bottom, right - left, top - bottom), ortho);
    // The matrix acts on the vertices first and the projection second, so the bounds are in the
    // matrix's output units.
    Matrix4x4f projection = ortho * matrix;
    ApplyHalfTexelOffsets(false, projection, device);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The view is set to identity so that an earlier camera's view cannot move the GUI.
    device.SetViewMatrix(identity);
}
} // namespace GUIClip
