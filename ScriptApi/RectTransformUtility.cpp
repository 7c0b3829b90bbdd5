/*
 * Answers screen-space questions about UI rectangles and mirrors or transposes their layout. Hit
 * testing and pixel snapping are forwarded to natives through the call slots, with math structs
 * passed by pointer cast. The point conversions form a chain: a screen point becomes a ray, the
 * ray meets the rectangle's plane in world space, and that hit is taken into local space. The two
 * flip methods walk the child transforms first and then rewrite the rectangle itself through its
 * property setters.
 */
#include "ScriptApi/RectTransformUtility.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/Plane.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"

namespace OrvexEngine
{
namespace
{
// The text names the native with its script signature, and the template argument is the C++
// signature it is called with. The two must stay in step, with each script reference parameter
// becoming a pointer.
InternalCallSlot<bool(ScriptingObjectPtr, Vector2f*, ScriptingObjectPtr)> s_RectangleContainsScreenPoint{
    "OrvexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(OrvexEngine.RectTransform,"
    "OrvexEngine.Vector2&,OrvexEngine.Camera)"};
InternalCallSlot<void(Vector2f*, ScriptingObjectPtr, ScriptingObjectPtr, Vector2f*)> s_PixelAdjustPoint{
    "OrvexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(OrvexEngine.Vector2&,OrvexEngine.Transform,"
    "OrvexEngine.Canvas,OrvexEngine.Vector2&)"};
// The script signature has two parameters, while the C++ one starts with an extra Rectf pointer
// through which the returned struct comes back.
InternalCallSlot<void(Rectf*, ScriptingObjectPtr, ScriptingObjectPtr)> s_PixelAdjustRect{
    "OrvexEngine.RectTransformUtility::PixelAdjustRect(OrvexEngine.RectTransform,OrvexEngine.Canvas)"};

// Valid only while Vector2 and Vector2f share one memory layout, as nothing is converted.
Vector2f* UtilityNative(Vector2* v)
{
    return reinterpret_cast<Vector2f*>(v);
}

// `child as RectTransform`, then the engine-object null test.
Ref<RectTransform> AsLiveRectTransform(Ref<Transform> transform)
{
    auto* rect = static_cast<RectTransform*>(
        Managed::ObjectIsInstance(transform.Get(), Managed::ClassOf<RectTransform>()));
    // The pointer test alone would let through a wrapper whose engine object is destroyed; the Ref
    // comparison catches that. Both cases give an empty Ref, so callers need a single null check.
    return rect != nullptr && Ref<RectTransform>(rect) != nullptr ? Ref<RectTransform>(rect) : Ref<RectTransform>();
}
} // namespace

bool RectTransformUtility::RectangleContainsScreenPoint(Ref<RectTransform> rect, Vector2 screenPoint, Ref<Camera> cam)
{
    // Get passes the bare references on, so a null or destroyed rect or camera is left for the
    // native to answer. The address handed over is that of the local copy, not the caller's point.
    return s_RectangleContainsScreenPoint(rect.Get(), UtilityNative(&screenPoint), cam.Get());
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas)
{
    Vector2 output{};
    PixelAdjustPoint(point, elementTransform, canvas, output);
    return output;
}

void RectTransformUtility::PixelAdjustPoint(Vector2 point, Ref<Transform> elementTransform, Ref<Canvas> canvas,
                                            Vector2& output)
{
    s_PixelAdjustPoint(UtilityNative(&point), elementTransform.Get(), canvas.Get(), UtilityNative(&output));
}

Rect RectTransformUtility::PixelAdjustRect(Ref<RectTransform> rectTransform, Ref<Canvas> canvas)
{
    Rect result{};
    s_PixelAdjustRect(reinterpret_cast<Rectf*>(&result), rectTransform.Get(), canvas.Get());
    return result;
}

Ray RectTransformUtility::ScreenPointToRay(Ref<Camera> cam, Vector2 screenPos)
{
    if (cam != nullptr)
        return cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0.0f));
    // For the point (100, 50) the ray starts at (100, 50, -100), so it meets an unrotated
    // rectangle at z 0 after a distance of 100. Unrotated rectangles at z -100 or lower are
    // missed.
    return Ray(Vector3(screenPos.x, screenPos.y, -100.0f), Vector3::get_forward());
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint,
                                                              Ref<Camera> cam, Vector3& worldPoint)
{
    // Cleared before anything can fail, so a miss never leaves the caller's earlier value in
    // place.
    worldPoint = Vector3::get_zero();
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    // A null rect raises here, after the ray has been made.
    const Vector3 normal = rect->get_rotation() * Vector3::get_back();
    // The plane is unbounded: a hit beyond the rectangle's edges still returns true, and callers
    // who need the bounds must test them separately. An unrotated rectangle has normal (0, 0, -1),
    // facing a ray that travels toward +z.
    const Plane plane(normal, rect->get_position());
    float distance = 0.0f;
    if (!plane.Raycast(ray, distance))
        return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<RectTransform> rect, Vector2 screenPoint,
                                                              Ref<Camera> cam, Vector2& localPoint)
{
    localPoint = Vector2::get_zero();
    Vector3 worldPoint{};
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, worldPoint))
        return false;
    // The hit lies on the rectangle's own plane, so its local z is about 0 and dropping it loses
    // nothing. The rect is known to be non-null here, since the call above would have raised.
    localPoint = Vector2(rect->InverseTransformPoint(worldPoint));
    return true;
}

void RectTransformUtility::FlipLayoutOnAxis(Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive)
{
    if (rect == nullptr)
        return;
    if (recursive)
    {
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            // Children are always flipped with keepPositioning false, whatever the caller chose
            // for the root, so they trade places inside a parent that may itself stay put. A child
            // that is not a RectTransform is skipped along with everything under it.
            if (Ref<RectTransform> child = AsLiveRectTransform(rect->GetChild(i)); child != nullptr)
                FlipLayoutOnAxis(child, axis, false, true);
        }
    }
    Vector2 pivot = rect->get_pivot();
    // Mirrors around the middle of the 0 to 1 range: 0.25 becomes 0.75 and 0.5 stays.
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 anchored = rect->get_anchoredPosition();
    anchored.set_Item(axis, -anchored.get_Item(axis));
    rect->set_anchoredPosition(anchored);
    // Both anchors are read before either is written.
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Saved because the next line overwrites it. The ends swap as they mirror, which keeps minimum
    // below maximum: anchors 0.1 and 0.4 become 0.6 and 0.9.
    const float oldMin = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - oldMin);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(Ref<RectTransform> rect, bool keepPositioning, bool recursive)
{
    if (rect == nullptr)
        return;
    if (recursive)
    {
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
        {
            if (Ref<RectTransform> child = AsLiveRectTransform(rect->GetChild(i)); child != nullptr)
                FlipLayoutAxes(child, false, true);
        }
    }
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    // The size is swapped even when keepPositioning is set: (200, 50) becomes (50, 200). Only the
    // position and anchors below depend on that flag.
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

void RectTransformUtility::RegisterManagedClass()
{
    using namespace Managed;
    using U = RectTransformUtility;
    using R = Ref<RectTransform>;
    using Adjust3 = Vector2 (*)(Vector2, Ref<Transform>, Ref<Canvas>);
    using Adjust4 = void (*)(Vector2, Ref<Transform>, Ref<Canvas>, Vector2&);
    // PixelAdjustPoint is overloaded, so the casts select which function each registration binds;
    // the form with the output parameter is private to scripts.
    ClassBuilder<U>(kEngineAssemblyFileName, kEngine, "RectTransformUtility", nullptr, kSealed)
        .Method<&U::RectangleContainsScreenPoint>("RectangleContainsScreenPoint")
        .Method<static_cast<Adjust3>(&U::PixelAdjustPoint)>("PixelAdjustPoint")
        .Method<static_cast<Adjust4>(&U::PixelAdjustPoint)>("PixelAdjustPoint", kMethodPrivate)
        .Method<&U::PixelAdjustRect>("PixelAdjustRect")
        .Method<&U::ScreenPointToRay>("ScreenPointToRay")
        .Method<&U::ScreenPointToWorldPointInRectangle>("ScreenPointToWorldPointInRectangle")
        .Method<&U::ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle")
        .Method<static_cast<void (*)(R, int32_t, bool, bool)>(&U::FlipLayoutOnAxis)>("FlipLayoutOnAxis")
        .Method<static_cast<void (*)(R, bool, bool)>(&U::FlipLayoutAxes)>("FlipLayoutAxes")
        .Method<&U::GetTransposed>("GetTransposed", kMethodPrivate)
        .Done();
}

// An enum cannot carry a static member function, so the unused pointer parameter serves to select
// this overload by type.
void RegisterManagedClass(DrivenTransformProperties*)
{
    Managed::ClassBuilder<DrivenTransformProperties>(kEngineAssemblyFileName, kEngine, "DrivenTransformProperties",
                                                     nullptr, kSealed)
        .Done();
}

void DrivenRectTransformTracker::Add(Ref<Object>, Ref<RectTransform>, DrivenTransformProperties) {}
void DrivenRectTransformTracker::Clear() {}

void DrivenRectTransformTracker::RegisterManagedClass()
{
    using T = DrivenRectTransformTracker;
    Managed::ClassBuilder<T>(kEngineAssemblyFileName, kEngine, "DrivenRectTransformTracker", nullptr, kSealed)
        .Method<&T::Add>("Add")
        .Method<&T::Clear>("Clear")
        .Done();
}
} // namespace OrvexEngine
