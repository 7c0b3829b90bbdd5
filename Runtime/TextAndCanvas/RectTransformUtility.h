#pragma once
// The native geometry behind the scripts' rectangle helpers: whether a screen point hits a UI
// rectangle, and the pixel snapping of points and rectangles of elements below a screen canvas.

#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"

class Camera;
class RectTransform;
class Transform;

namespace UI
{
class Canvas;

// True without a rectangle. Without a camera the point is tested against the world corners' x and
// y (the edges count as inside); with one, the camera's ray through the point against the
// rectangle's two triangles.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera);
// The point snapped to the canvas's pixel grid and mapped back; unchanged when anything needed is
// missing, for world canvases and for a scale factor of 0.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// The rectangle with its four edge midpoints snapped the same way; (0, 0, 0, 0) without one.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);
} // namespace UI
