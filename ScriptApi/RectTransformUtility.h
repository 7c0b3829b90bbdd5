#pragma once
// OrvexEngine.RectTransformUtility: screen-space helpers for UI rectangles (hit tests, casting a
// screen point onto a rectangle's plane, pixel snapping, mirroring a layout), and the two types
// through which layout components declare the rectangle values they drive, which keep nothing in
// this runtime. The hit test and the snapping are the canvas module's natives; the rest computes
// here from the RectTransform members.
//
//   Vector2 local;
//   if (RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, touch, cam, local)) ...

#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Camera;
struct Canvas;
struct Object;
struct RectTransform;
struct Transform;

struct RectTransformUtility : Managed::ObjectHeader
{
    // True for a null rect (the native's answer).
    static bool RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam);
    static Vector2 PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas);
    static Rect PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas);
    // Through the camera; without one, from (x, y, -100) toward +z.
    static Ray ScreenPointToRay(Ref<Camera> cam, Vector2 screenPos);
    // False, with worldPoint (0, 0, 0), when the ray misses the rectangle's plane.
    static bool ScreenPointToWorldPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam,
                                                   Vector3& worldPoint);
    // The hit point in the rectangle's local x and y; false with (0, 0) on a miss.
    static bool ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam,
                                                   Vector2& localPoint);
    // Mirrors pivot (and, unless keepPositioning, anchors and position) on axis 0 (x) or 1 (y);
    // children first when recursive. A null rect does nothing.
    static void FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps x and y of pivot and size (and, unless keepPositioning, position and anchors).
    static void FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive);

    static void RegisterManagedClass();

private:
    static void PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas, Vector2& output);
    static Vector2 GetTransposed(Vector2 input) { return {input.y, input.x}; }
};

enum class DrivenTransformProperties : int32_t
{
    None = 0,
    All = -1,
    AnchoredPositionX = 2,
    AnchoredPositionY = 4,
    AnchoredPositionZ = 8,
    Rotation = 16,
    ScaleX = 32,
    ScaleY = 64,
    ScaleZ = 128,
    AnchorMinX = 256,
    AnchorMinY = 512,
    AnchorMaxX = 1024,
    AnchorMaxY = 2048,
    SizeDeltaX = 4096,
    SizeDeltaY = 8192,
    PivotX = 16384,
    PivotY = 32768,
    AnchoredPosition = 6,
    AnchoredPosition3D = 14,
    Scale = 224,
    AnchorMin = 768,
    AnchorMax = 3072,
    Anchors = 3840,
    SizeDelta = 12288,
    Pivot = 49152,
};
void RegisterManagedClass(DrivenTransformProperties*);

// What layout components call to claim rectangle values; nothing is tracked at run time.
struct DrivenRectTransformTracker
{
    void Add(Ref<Object> driver, Ref<RectTransform> rectTransform, DrivenTransformProperties drivenProperties);
    void Clear();

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
