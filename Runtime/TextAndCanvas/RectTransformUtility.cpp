/*
 * Tests screen points against UI rectangles and rounds points and rectangles to a canvas's pixels.
 * The hit test works on the four transformed corners, with a camera ray or directly in screen
 * coordinates. Both adjusting functions first ask SnappingCanvasRect whether rounding applies,
 * then send their points through SnapThroughCanvas, which maps into the canvas, rounds and maps
 * back.
 */
#include "Runtime/TextAndCanvas/RectTransformUtility.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Intersection.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/TextAndCanvas/Canvas.h"

#include <algorithm>
#include <cmath>

namespace UI
{
namespace
{
float DistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f ab = b - a;
    const float lengthSquared = Dot(ab, ab);
    // The projection on the line, clamped to the segment: from (0,0) to (10,0), the point (14,3)
    // gives t = 1.4, cut to 1, and so distance 5. A segment without length measures to its single
    // point instead of dividing by zero.
    float t = lengthSquared > 0.0f ? Dot(p - a, ab) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return Magnitude(p - (a + ab * t));
}

// The canvas's RectTransform when the snapping applies to it, else null.
RectTransform* SnappingCanvasRect(Canvas* canvas)
{
    // Excluding scale factor 0 here is what lets the functions below divide by it.
    if (canvas == nullptr || canvas->GetRenderMode() == WorldSpace || canvas->GetScaleFactor() == 0.0f)
        return nullptr;
    return dynamic_cast<RectTransform*>(canvas->QueryTransform());
}

// What the parents' fractional pixel positions add, in canvas units.
Vector3f SnappingOffset(Transform& element, const Transform* canvasTransform, float s)
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (Transform* t = element.GetParent(); t != nullptr && t != canvasTransform; t = t->GetParent())
    {
        const Vector3f& p = t->GetLocalPosition();
        // The distance from each parent's scaled position to its rounded one: at s = 1, 10.3 adds
        // -0.3. With 0.4999 an exact half rounds down, so 10.5 goes to 10. The element itself and
        // the canvas are left out of the sum.
        sum.x += std::floor(s * p.x + 0.4999f) - s * p.x;
        sum.y += std::floor(s * p.y + 0.4999f) - s * p.y;
    }
    return sum / s;
}

Vector2f SnapThroughCanvas(const Vector2f& point, Transform& element, RectTransform& canvasRect, float s)
{
    Matrix4x4f canvasLocal, canvasLocalInverse, elementToWorld, m, mInverse;
    canvasRect.GetLocalMatrix(canvasLocal);
    Matrix4x4f::Invert(canvasLocal, canvasLocalInverse);
    element.LocalToWorldMatrix(elementToWorld);
    // Maps element space into the space inside the canvas rectangle; the inverse brings the
    // rounded point back.
    MultiplyMatrices4x4(&canvasLocalInverse, &elementToWorld, &m);
    Matrix4x4f::Invert(m, mInverse);
    const Rectf canvasRectangle = canvasRect.GetRect();
    const float cx = canvasRectangle.x, cy = canvasRectangle.y;

    const Vector3f offset = SnappingOffset(element, &canvasRect, s);
    Vector3f mapped;
    m.PerspectiveMultiplyPoint3(Vector3f(point.x + offset.x, point.y + offset.y, offset.z), mapped);
    // Whole pixels are counted from the canvas rectangle's corner, not from zero: with s = 1 and
    // cx = -50.5, 10.3 becomes -50.5 + floor(61.3) = 10.5. Depth passes through unrounded.
    const Vector3f snapped((cx + std::floor(s * mapped.x - cx + 0.5f)) / s,
                           (cy + std::floor(s * mapped.y - cy + 0.5f)) / s, mapped.z);
    Vector3f back;
    mInverse.PerspectiveMultiplyPoint3(snapped, back);
    return Vector2f(back.x, back.y);
}
} // namespace

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& screenPoint, Camera* camera)
{
    // No rectangle means no restriction, so every point counts as contained.
    if (rect == nullptr)
        return true;
    const Rectf r = rect->GetRect();
    // The corners go around the outline in order; the two triangles and the edge loops below rely
    // on it.
    const Vector3f local[4] = {{r.x, r.y, 0.0f},
                               {r.x, r.y + r.height, 0.0f},
                               {r.x + r.width, r.y + r.height, 0.0f},
                               {r.x + r.width, r.y, 0.0f}};
    Vector3f corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = rect->TransformPoint(local[i]);

    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint.x, screenPoint.y);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }

    // Without a camera the corners are taken as screen coordinates. Each edge crossed to the right
    // of the point flips the result, so an odd count means inside. The two y comparisons must
    // differ, which skips horizontal edges and with them a division by zero.
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const Vector3f& a = corners[j];
        const Vector3f& b = corners[i];
        if ((a.y > screenPoint.y) != (b.y > screenPoint.y) &&
            screenPoint.x < (b.x - a.x) * (screenPoint.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    // The crossing test misses part of the outline: in a square from 0 to 10, the point (10,5)
    // crosses nothing. An exact distance of 0 to an edge counts it as inside.
    const Vector3f p(screenPoint.x, screenPoint.y, 0.0f);
    float nearest = DistanceToSegment(p, corners[0], corners[1]);
    for (int i = 1; i < 4; ++i)
        nearest = std::min(nearest, DistanceToSegment(p, corners[i], corners[(i + 1) % 4]));
    return nearest == 0.0f;
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    RectTransform* canvasRect = element != nullptr ? SnappingCanvasRect(canvas) : nullptr;
    if (canvasRect == nullptr)
        return point;
    return SnapThroughCanvas(point, *element, *canvasRect, canvas->GetScaleFactor());
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const Rectf r = rect->GetRect();
    RectTransform* canvasRect = SnappingCanvasRect(canvas);
    if (canvasRect == nullptr)
        return r;
    const float s = canvas->GetScaleFactor();
    // Each side is rounded through its midpoint and gives only its own coordinate. The size comes
    // from the rounded sides rather than being rounded itself: on an unscaled grid starting at 0,
    // x 0.4 with width 10.3 has sides 0.4 and 10.7, which become 0 and 11, so the width is 11.
    const Vector2f left = SnapThroughCanvas(Vector2f(r.x, r.y + r.height * 0.5f), *rect, *canvasRect, s);
    const Vector2f bottom = SnapThroughCanvas(Vector2f(r.x + r.width * 0.5f, r.y), *rect, *canvasRect, s);
    const Vector2f right =
        SnapThroughCanvas(Vector2f(r.x + r.width, r.y + r.height * 0.5f), *rect, *canvasRect, s);
    const Vector2f top =
        SnapThroughCanvas(Vector2f(r.x + r.width * 0.5f, r.y + r.height), *rect, *canvasRect, s);
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
} // namespace UI
