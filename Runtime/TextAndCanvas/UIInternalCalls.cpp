/*
 * Binds the managed Canvas, CanvasGroup, CanvasRenderer and RectTransformUtility methods to native
 * objects. Each instance call turns its receiver into a checked native reference, forwards to one
 * method or field, and wraps an object result again on the way back. Object arguments are resolved
 * more leniently than receivers and become null instead of raising. Vertex uploads from a list or
 * an array meet in one helper that limits the count. The registration function at the end pairs
 * each managed name with its function, and has to run before scripts use these methods.
 */
#include "Runtime/TextAndCanvas/UIInternalCalls.h"

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/Texture.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/TextAndCanvas/RectTransformUtility.h"
#include "Runtime/TextAndCanvas/UIMaterials.h"

#include <algorithm>

namespace
{
// The receiver's native object; a null wrapper, a destroyed object or one of another class
// raises the null-reference exception before anything else happens.
template <class T> T& Self(ScriptingObjectPtr& self)
{
    // Fetched as a plain Object so that the class can be tested before the static_cast, which
    // checks nothing itself.
    Object* object = GetNativeOrThrow<Object>(&self);
    // Derived classes pass too; only an object outside T's class branch is refused.
    if (!object->IsDerivedFromClassID(T::kClassID))
        RaiseNullReferenceException();
    return *static_cast<T*>(object);
}

// Any other object argument: null when missing, gone or of another class.
template <class T> T* Argument(ScriptingObjectPtr wrapper)
{
    // This lookup is the non-throwing counterpart of the one used for receivers, so the native
    // side has to accept null for each argument resolved here.
    Object* object = static_cast<Object*>(GetCachedNativePointer(wrapper));
    return object != nullptr && object->IsDerivedFromClassID(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// Keeps a missing native object a null reference in script and asks for a wrapper only when there
// is an object to wrap.
ScriptingObjectPtr WrapperOf(Object* object)
{
    return object != nullptr ? ScriptingWrapperFor(object) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Canvas

int32_t Canvas_get_renderMode(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetRenderMode();
}

bool Canvas_get_isRootCanvas(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).IsRootCanvas();
}

ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    // The camera comes from GetRootCamera, so script reads that answer under the name worldCamera.
    // Without a camera the result is null.
    return WrapperOf(Self<UI::Canvas>(self).GetRootCamera());
}

// The rectangle goes back through a pointer supplied by the managed side, because a struct result
// is not returned by value here. The receiver is checked before anything is written, so a bad one
// leaves the output untouched.
void Canvas_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* rect)
{
    *rect = Self<UI::Canvas>(self).GetPixelRect();
}

float Canvas_get_scaleFactor(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetScaleFactor();
}

void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    Self<UI::Canvas>(self).SetScaleFactor(value);
}

float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetReferencePixelsPerUnit();
}

void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    Self<UI::Canvas>(self).SetReferencePixelsPerUnit(value);
}

bool Canvas_get_pixelPerfect(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetPixelPerfect();
}

int32_t Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetRenderOrder();
}

int32_t Canvas_get_sortingOrder(ScriptingObjectPtr self)
{
    // Read straight from the field, as is the layer ID below, while the render order above goes
    // through a getter.
    return Self<UI::Canvas>(self).m_SortingOrder;
}

int32_t Canvas_get_sortingLayerID(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).m_SortingLayerID;
}

// Static on the managed side, hence no receiver. The material is made on first use, and script
// gets null when its shader cannot be found; a later call tries again.
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial()
{
    return WrapperOf(UI::GetDefaultCanvasMaterial());
}

ScriptingObjectPtr Canvas_GetDefaultCanvasTextMaterial()
{
    return WrapperOf(UI::GetDefaultCanvasTextMaterial());
}

// ---------------------------------------------------------------------------------------------
// CanvasGroup

float CanvasGroup_get_alpha(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetAlpha();
}

void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value)
{
    Self<UI::CanvasGroup>(self).SetAlpha(value);
}

bool CanvasGroup_get_interactable(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetInteractable();
}

void CanvasGroup_set_interactable(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasGroup>(self).SetInteractable(value);
}

bool CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetBlocksRaycasts();
}

void CanvasGroup_set_blocksRaycasts(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasGroup>(self).SetBlocksRaycasts(value);
}

bool CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetIgnoreParentGroups();
}

// ---------------------------------------------------------------------------------------------
// CanvasRenderer

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, ColorRGBAf* color)
{
    Self<UI::CanvasRenderer>(self).SetColor(*color);
}

// The result pointer comes first and the receiver second, the reverse of the INTERNAL_ getter for
// pixelRect. The managed declaration has to list them in this same order.
void CanvasRenderer_GetColor(ColorRGBAf* result, ScriptingObjectPtr self)
{
    *result = Self<UI::CanvasRenderer>(self).GetColor();
}

void CanvasRenderer_set_isMask(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasRenderer>(self).SetMaskFlag(value);
}

void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material,
                                ScriptingObjectPtr texture)
{
    // The receiver is resolved in its own statement, so a bad one raises before the material and
    // texture are looked at.
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    // A destroyed or wrongly typed material or texture arrives as null without an exception,
    // exactly as if script had passed null.
    renderer.SetMaterial(Argument<Material>(material), Argument<Texture>(texture));
}

ScriptingObjectPtr CanvasRenderer_GetMaterial(ScriptingObjectPtr self)
{
    return WrapperOf(Self<UI::CanvasRenderer>(self).GetMaterial());
}

// The first `count` records of a managed UIVertex array, never more than it holds.
void SetVerticesFromArray(UI::CanvasRenderer& renderer, ScriptingArrayPtr array, int64_t count)
{
    // Limits the count at both ends: for an array of 6, a request for 10 gives 6 and a request for
    // -3 gives 0. The 64-bit type lets the 32-bit sizes of both callers and the array length be
    // compared without narrowing.
    count = std::clamp<int64_t>(count, 0, ScriptingArrayLength(array));
    // The address of element 0 is taken only when there is at least one element, since an empty
    // array has none. The stride is the native record size, so the managed UIVertex must have the
    // same layout and size as the native one.
    const auto* vertices =
        count > 0
            ? static_cast<const UIVertex*>(ScriptingArrayElementAddress(array, 0, int(sizeof(UIVertex))))
            : nullptr;
    // The cast to an unsigned size relies on the clamp above; a negative count would otherwise
    // turn into a huge one.
    renderer.SetVertices(vertices, size_t(count));
}

void CanvasRenderer_SetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    // A null list is a valid request that leaves the renderer with no vertices; it must be caught
    // here because the list's fields are read directly below.
    if (list == nullptr)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // Views the managed list's memory through a matching native struct instead of calling its
    // methods, so that struct has to follow the runtime's own list layout.
    const auto* view = reinterpret_cast<const Managed::ListObject*>(list);
    // The backing array is usually longer than the list, so the list's own size is passed: 4
    // vertices in an array with room for 8 upload 4, not the stale or empty rest.
    SetVerticesFromArray(renderer, view->m_Items, view->m_Size);
}

void CanvasRenderer_SetVerticesInternalArray(ScriptingObjectPtr self, ScriptingArrayPtr vertices,
                                             int32_t size)
{
    SetVerticesFromArray(Self<UI::CanvasRenderer>(self), vertices, size);
}

void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    Self<UI::CanvasRenderer>(self).Clear();
}

int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetAbsoluteDepth();
}

// ---------------------------------------------------------------------------------------------
// RectTransformUtility

RectTransform* RectArgument(ScriptingObjectPtr wrapper)
{
    // Two steps: the class ID test admits any Transform, then dynamic_cast narrows it. An ordinary
    // Transform therefore gives null, the same as a missing one.
    return dynamic_cast<RectTransform*>(Argument<Transform>(wrapper));
}

bool RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect,
                                                                     Vector2f* screenPoint,
                                                                     ScriptingObjectPtr camera)
{
    // The rectangle and the camera may both reach the utility as null, whereas the point is
    // dereferenced unchecked and must be supplied.
    return UI::RectangleContainsScreenPoint(RectArgument(rect), *screenPoint, Argument<Camera>(camera));
}

// The input point is passed on as a value and the answer is written last. The element needs only
// to be a Transform here, while the rectangle version below asks for a RectTransform.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(Vector2f* point, ScriptingObjectPtr element,
                                                         ScriptingObjectPtr canvas, Vector2f* output)
{
    *output = UI::PixelAdjustPoint(*point, Argument<Transform>(element), Argument<UI::Canvas>(canvas));
}

void RectTransformUtility_PixelAdjustRect(Rectf* result, ScriptingObjectPtr rect, ScriptingObjectPtr canvas)
{
    *result = UI::PixelAdjustRect(RectArgument(rect), Argument<UI::Canvas>(canvas));
}
} // namespace

void RegisterUIInternalCalls()
{
    // The string is the key the runtime looks up: namespace, class, two colons and method. A
    // misspelt name or a changed parameter list is not noticed by the C++ compiler, so the managed
    // declaration and the function have to be changed together.
    AddInternalCall("OrvexEngine.Canvas::get_renderMode", &Canvas_get_renderMode);
    AddInternalCall("OrvexEngine.Canvas::get_isRootCanvas", &Canvas_get_isRootCanvas);
    AddInternalCall("OrvexEngine.Canvas::get_worldCamera", &Canvas_get_worldCamera);
    AddInternalCall("OrvexEngine.Canvas::INTERNAL_get_pixelRect", &Canvas_INTERNAL_get_pixelRect);
    AddInternalCall("OrvexEngine.Canvas::get_scaleFactor", &Canvas_get_scaleFactor);
    AddInternalCall("OrvexEngine.Canvas::set_scaleFactor", &Canvas_set_scaleFactor);
    AddInternalCall("OrvexEngine.Canvas::get_referencePixelsPerUnit", &Canvas_get_referencePixelsPerUnit);
    AddInternalCall("OrvexEngine.Canvas::set_referencePixelsPerUnit", &Canvas_set_referencePixelsPerUnit);
    AddInternalCall("OrvexEngine.Canvas::get_pixelPerfect", &Canvas_get_pixelPerfect);
    AddInternalCall("OrvexEngine.Canvas::get_renderOrder", &Canvas_get_renderOrder);
    AddInternalCall("OrvexEngine.Canvas::get_sortingOrder", &Canvas_get_sortingOrder);
    AddInternalCall("OrvexEngine.Canvas::get_sortingLayerID", &Canvas_get_sortingLayerID);
    AddInternalCall("OrvexEngine.Canvas::GetDefaultCanvasMaterial", &Canvas_GetDefaultCanvasMaterial);
    AddInternalCall("OrvexEngine.Canvas::GetDefaultCanvasTextMaterial", &Canvas_GetDefaultCanvasTextMaterial);

    AddInternalCall("OrvexEngine.CanvasGroup::get_alpha", &CanvasGroup_get_alpha);
    AddInternalCall("OrvexEngine.CanvasGroup::set_alpha", &CanvasGroup_set_alpha);
    AddInternalCall("OrvexEngine.CanvasGroup::get_interactable", &CanvasGroup_get_interactable);
    AddInternalCall("OrvexEngine.CanvasGroup::set_interactable", &CanvasGroup_set_interactable);
    AddInternalCall("OrvexEngine.CanvasGroup::get_blocksRaycasts", &CanvasGroup_get_blocksRaycasts);
    AddInternalCall("OrvexEngine.CanvasGroup::set_blocksRaycasts", &CanvasGroup_set_blocksRaycasts);
    AddInternalCall("OrvexEngine.CanvasGroup::get_ignoreParentGroups", &CanvasGroup_get_ignoreParentGroups);

    // Prefixes such as INTERNAL_CALL_ belong to the managed method's name and have to stay in the
    // string.
    AddInternalCall("OrvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor",
                    &CanvasRenderer_INTERNAL_CALL_SetColor);
    AddInternalCall("OrvexEngine.CanvasRenderer::GetColor", &CanvasRenderer_GetColor);
    AddInternalCall("OrvexEngine.CanvasRenderer::set_isMask", &CanvasRenderer_set_isMask);
    AddInternalCall("OrvexEngine.CanvasRenderer::SetMaterial", &CanvasRenderer_SetMaterial);
    AddInternalCall("OrvexEngine.CanvasRenderer::GetMaterial", &CanvasRenderer_GetMaterial);
    AddInternalCall("OrvexEngine.CanvasRenderer::SetVerticesInternal", &CanvasRenderer_SetVerticesInternal);
    AddInternalCall("OrvexEngine.CanvasRenderer::SetVerticesInternalArray",
                    &CanvasRenderer_SetVerticesInternalArray);
    AddInternalCall("OrvexEngine.CanvasRenderer::Clear", &CanvasRenderer_Clear);
    AddInternalCall("OrvexEngine.CanvasRenderer::get_absoluteDepth", &CanvasRenderer_get_absoluteDepth);

    AddInternalCall("OrvexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                    &RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint);
    AddInternalCall("OrvexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
                    &RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint);
    AddInternalCall("OrvexEngine.RectTransformUtility::PixelAdjustRect",
                    &RectTransformUtility_PixelAdjustRect);
}
