#pragma once
// The clip stack of one GUI call: where the innermost clip rectangle lies on screen, which part of
// it is visible and how its content is offset. Making an entry current turns the event's mouse
// position into that entry's local coordinates and, on a Repaint, loads the graphics device so
// that drawing in those coordinates lands at the right pixels, masked by the clip texture to the
// visible part. All values are GUI pixels, y down from the top. Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

#include <cstdint>

struct InputEvent;
class Matrix4x4f;

struct GUIClipEntry
{
    // The visible part, in absolute GUI coordinates, cut to the parent's.
    Rectf physicalRect;
    // Added to the content; grows negative when the pushed rectangle was cut on its left or top,
    // so the content does not move.
    Vector2f scrollOffset{0.0f, 0.0f};
    // Where the content origin lies relative to the render target's origin.
    Vector2f renderOffset{0.0f, 0.0f};
};

struct GUIClipState
{
    GUIClipState() : stack(kMemDynamicArray) {}

    dynamic_array<GUIClipEntry> stack; // top at the end
    // The event's position, and position minus delta, when the GUI call began.
    Vector2f absoluteMousePosition{0.0f, 0.0f};
    Vector2f previousAbsoluteMousePosition{0.0f, 0.0f};
    // The top entry's visible area in its own local coordinates.
    Rectf visibleRect;
    int32_t mouseInClip = 0;
};

namespace GUIClip
{
// The root entry's rectangle and scroll offset: its local coordinates are absolute ones.
inline constexpr Rectf kRootRect{-10000.0f, -10000.0f, 40000.0f, 40000.0f};
inline constexpr Vector2f kRootScrollOffset{10000.0f, 10000.0f};

// Records the event's absolute position, empties the stack and pushes the root entry.
void BeginOnGUI(GUIClipState& state, InputEvent& event);
// Pops the root entry (an unbalanced stack is reported unless the event is Ignore or Used) and
// gives the event its absolute position and delta back.
void EndOnGUI(GUIClipState& state, InputEvent& event);
// After a script exception: empties the stack without checks.
void EndThroughException(GUIClipState& state);
// Pushes `screenRect` (in the top entry's local coordinates) cut to the top entry.
void Push(GUIClipState& state, InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset,
          Vector2f renderOffset, bool resetOffset);
void Pop(GUIClipState& state, InputEvent& event);
// The point in the top entry's local coordinates; (0, 0) on an empty stack.
Vector2f ClipToLocal(const GUIClipState& state, Vector2f absolute);
// Makes `entry` current: the event's mouse position and delta, mouseInClip, visibleRect; on a
// Repaint also the device's viewport (the whole render target), its projection (a point p of the
// entry's local coordinates lands on pixel p + scrollOffset + physicalRect origin - renderOffset)
// and the clip texture matrix. The render target is the active render texture, else the screen;
// without either (or a device) nothing is loaded.
void Apply(GUIClipState& state, InputEvent& event, const GUIClipEntry& entry);
// Projection := the orthographic projection of the rectangle with origin (left, bottom), width
// right - left and height top - bottom (negative for y down), times `matrix`, adjusted for the
// render target; view := identity.
void LoadPixelProjection(float left, float right, float bottom, float top, const Matrix4x4f& matrix);
} // namespace GUIClip
