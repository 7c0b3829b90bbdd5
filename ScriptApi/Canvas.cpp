/*
 * Forwards script calls on canvases, canvas groups and canvas renderers to engine natives, and
 * registers the managed types that scripts see. A call enters a wrapper method, which turns its
 * arguments into engine types and goes through one of the static slots, named by managed
 * signature. Results come back as plain values, as object pointers cast to the wrapper type, or
 * through a pointer to a local. The canvas event runs the other way: the engine calls in by name
 * and the delegate held in a static field fans the call out to subscribers. Beyond these
 * conversions, the only logic kept here is the vertex limit and the raycast filter.
 */
#include "ScriptApi/Canvas.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/OrvexString.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using CanvasArg = ScriptingObjectPtr;

// The template argument gives the C++ signature of the native and the string gives its managed
// name. The compiler can't compare the two, so a change to either needs a matching change to the
// other.
InternalCallSlot<int32_t(CanvasArg)> s_CanvasGetRenderMode{"OrvexEngine.Canvas::get_renderMode()"};
InternalCallSlot<bool(CanvasArg)> s_CanvasGetIsRootCanvas{"OrvexEngine.Canvas::get_isRootCanvas()"};
InternalCallSlot<CanvasArg(CanvasArg)> s_CanvasGetWorldCamera{"OrvexEngine.Canvas::get_worldCamera()"};
// The rectangle comes back through a pointer argument instead of a return value, so the caller
// supplies the storage, as Canvas::get_pixelRect does.
InternalCallSlot<void(CanvasArg, Rectf*)> s_CanvasGetPixelRect{"OrvexEngine.Canvas::INTERNAL_get_pixelRect(OrvexEngine.Rect&)"};
InternalCallSlot<float(CanvasArg)> s_CanvasGetScaleFactor{"OrvexEngine.Canvas::get_scaleFactor()"};
InternalCallSlot<void(CanvasArg, float)> s_CanvasSetScaleFactor{"OrvexEngine.Canvas::set_scaleFactor(System.Single)"};
InternalCallSlot<float(CanvasArg)> s_CanvasGetReferencePixelsPerUnit{"OrvexEngine.Canvas::get_referencePixelsPerUnit()"};
InternalCallSlot<void(CanvasArg, float)> s_CanvasSetReferencePixelsPerUnit{
    "OrvexEngine.Canvas::set_referencePixelsPerUnit(System.Single)"};
InternalCallSlot<bool(CanvasArg)> s_CanvasGetPixelPerfect{"OrvexEngine.Canvas::get_pixelPerfect()"};
InternalCallSlot<int32_t(CanvasArg)> s_CanvasGetRenderOrder{"OrvexEngine.Canvas::get_renderOrder()"};
InternalCallSlot<int32_t(CanvasArg)> s_CanvasGetSortingOrder{"OrvexEngine.Canvas::get_sortingOrder()"};
InternalCallSlot<int32_t(CanvasArg)> s_CanvasGetSortingLayerID{"OrvexEngine.Canvas::get_sortingLayerID()"};
// There is no instance argument because the managed method is static. CanvasArg is only an alias
// for an object pointer, and the object returned here is a material.
InternalCallSlot<CanvasArg()> s_CanvasGetDefaultCanvasMaterial{"OrvexEngine.Canvas::GetDefaultCanvasMaterial()"};
InternalCallSlot<CanvasArg()> s_CanvasGetDefaultCanvasTextMaterial{"OrvexEngine.Canvas::GetDefaultCanvasTextMaterial()"};

InternalCallSlot<float(CanvasArg)> s_GroupGetAlpha{"OrvexEngine.CanvasGroup::get_alpha()"};
InternalCallSlot<void(CanvasArg, float)> s_GroupSetAlpha{"OrvexEngine.CanvasGroup::set_alpha(System.Single)"};
InternalCallSlot<bool(CanvasArg)> s_GroupGetInteractable{"OrvexEngine.CanvasGroup::get_interactable()"};
InternalCallSlot<void(CanvasArg, bool)> s_GroupSetInteractable{"OrvexEngine.CanvasGroup::set_interactable(System.Boolean)"};
InternalCallSlot<bool(CanvasArg)> s_GroupGetBlocksRaycasts{"OrvexEngine.CanvasGroup::get_blocksRaycasts()"};
InternalCallSlot<void(CanvasArg, bool)> s_GroupSetBlocksRaycasts{
    "OrvexEngine.CanvasGroup::set_blocksRaycasts(System.Boolean)"};
InternalCallSlot<bool(CanvasArg)> s_GroupGetIgnoreParentGroups{"OrvexEngine.CanvasGroup::get_ignoreParentGroups()"};

// The managed signature spells out the renderer as its first parameter, and the colour travels by
// address.
InternalCallSlot<void(CanvasArg, ColorRGBAf*)> s_RendererSetColor{
    "OrvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor(OrvexEngine.CanvasRenderer,OrvexEngine.Color&)"};
// The result pointer comes first and the instance second, the reverse of s_RendererSetColor.
// Swapping the two would still match the managed name but would hand the native the wrong
// pointers.
InternalCallSlot<void(ColorRGBAf*, CanvasArg)> s_RendererGetColor{"OrvexEngine.CanvasRenderer::GetColor()"};
InternalCallSlot<void(CanvasArg, bool)> s_RendererSetIsMask{"OrvexEngine.CanvasRenderer::set_isMask(System.Boolean)"};
InternalCallSlot<void(CanvasArg, CanvasArg, CanvasArg)> s_RendererSetMaterial{
    "OrvexEngine.CanvasRenderer::SetMaterial(OrvexEngine.Material,OrvexEngine.Texture)"};
InternalCallSlot<CanvasArg(CanvasArg)> s_RendererGetMaterial{"OrvexEngine.CanvasRenderer::GetMaterial()"};
// The list is declared as System.Object, so the element type isn't part of the signature. Only the
// typed parameter of CanvasRenderer::SetVertices ensures that the elements are UIVertex records.
InternalCallSlot<void(CanvasArg, CanvasArg)> s_RendererSetVerticesInternal{
    "OrvexEngine.CanvasRenderer::SetVerticesInternal(System.Object)"};
InternalCallSlot<void(CanvasArg, ScriptingArrayPtr, int32_t)> s_RendererSetVerticesInternalArray{
    "OrvexEngine.CanvasRenderer::SetVerticesInternalArray(OrvexEngine.UIVertex[],System.Int32)"};
InternalCallSlot<void(CanvasArg)> s_RendererClear{"OrvexEngine.CanvasRenderer::Clear()"};
InternalCallSlot<int32_t(CanvasArg)> s_RendererGetAbsoluteDepth{"OrvexEngine.CanvasRenderer::get_absoluteDepth()"};

// Lets the const getters pass this to slots that take a non-const object pointer. Setters aren't
// const and pass this directly.
CanvasArg CanvasSelf(const Managed::ObjectHeader* object)
{
    return const_cast<Managed::ObjectHeader*>(object);
}

// Shared by both SetVertices overloads. It only logs; the caller must still reduce what it sends
// to the engine. With the present limit the text reads "Number of vertices set exceeds 65535,
// rendering of this element will be skipped".
void WarnTooManyVertices(CanvasRenderer* renderer)
{
    // Box reads its value through a pointer, so the limit is first copied to a local whose type
    // matches the int32_t class given to Box.
    int32_t limit = CanvasRenderer::kMaxVertices;
    auto* args = static_cast<Managed::Array<Managed::ObjectHeader*>*>(
        Managed::ArrayNew(Managed::Corlib().m_Object, 1));
    (*args)[0] = Managed::Box(Managed::ClassOf<int32_t>(), &limit);
    Managed::StringObject* message = OrvexString::Format(
        Managed::StringNew("Number of vertices set exceeds {0}, rendering of this element will be skipped"), args);
    Debug::LogWarning(message, renderer);
}
} // namespace

// Registers the fields in declaration order. Their offsets are position 0, normal 12, color 24,
// uv0 28, uv1 36 and tangent 44, which ends at 60, the size asserted in the header. Adding or
// resizing a field breaks that assertion and the record the natives read.
void UIVertex::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<UIVertex>(kEngineAssemblyFileName, kEngine, "UIVertex", nullptr, kSealed)
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("color", &UIVertex::color)
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("tangent", &UIVertex::tangent)
        .StaticField("s_DefaultColor", &UIVertex::s_DefaultColor, kFieldPrivate)
        .StaticField("s_DefaultTangent", &UIVertex::s_DefaultTangent, kFieldPrivate)
        .StaticField("simpleVert", &UIVertex::simpleVert)
        .Done();
}

void UICharInfo::RegisterManagedClass()
{
    Managed::ClassBuilder<UICharInfo>(kEngineAssemblyFileName, kEngine, "UICharInfo", nullptr, kSealed)
        .Field("cursorPos", &UICharInfo::cursorPos)
        .Field("charWidth", &UICharInfo::charWidth)
        .Done();
}

void UILineInfo::RegisterManagedClass()
{
    Managed::ClassBuilder<UILineInfo>(kEngineAssemblyFileName, kEngine, "UILineInfo", nullptr, kSealed)
        .Field("startCharIdx", &UILineInfo::startCharIdx)
        .Field("height", &UILineInfo::height)
        .Done();
}

// An enum can't have a static member function, so registration is a free function. The unnamed
// pointer parameter is never read; its type alone selects this overload.
void RegisterManagedClass(RenderMode*)
{
    Managed::ClassBuilder<RenderMode>(kEngineAssemblyFileName, kEngine, "RenderMode", nullptr, kSealed).Done();
}

// The new object is created with the class of WillRenderCanvases, which is what makes the downcast
// from the general delegate type valid.
WillRenderCanvases* WillRenderCanvases::New(Managed::ObjectHeader* target, const Managed::MethodRecord* method)
{
    return static_cast<WillRenderCanvases*>(
        Managed::DelegateNew(Managed::ClassOf<WillRenderCanvases>(), target, method));
}

void WillRenderCanvases::Invoke()
{
    // DelegateInvoke reports a managed exception through this pointer. It must start as null,
    // because the test after the call takes any other value to mean that a subscriber threw.
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(this, nullptr, &exception);
    // Raising the exception again here passes it on to whoever triggered the event, either the
    // engine's call or a script's ForceUpdateCanvases.
    if (exception != nullptr)
        Managed::Raise(exception);
}

// The slash in the name marks a type nested in Canvas. The multicast delegate base is what lets
// several subscribers be combined into one object.
void WillRenderCanvases::RegisterManagedClass()
{
    Managed::ClassBuilder<WillRenderCanvases>(kEngineAssemblyFileName, kEngine, "Canvas/WillRenderCanvases",
                                              Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

// Combining yields a delegate that has to be stored back, since the existing one isn't changed in
// place. The class check runs before the assignment, so if it raises, the earlier subscribers stay
// in the field.
void Canvas::add_willRenderCanvases(WillRenderCanvases* value)
{
    Managed::DelegateObject* combined = Managed::DelegateCombine(willRenderCanvases, value);
    willRenderCanvases = static_cast<WillRenderCanvases*>(
        Managed::ObjectCastChecked(combined, Managed::ClassOf<WillRenderCanvases>()));
}

void Canvas::remove_willRenderCanvases(WillRenderCanvases* value)
{
    Managed::DelegateObject* left = Managed::DelegateRemove(willRenderCanvases, value);
    willRenderCanvases = static_cast<WillRenderCanvases*>(
        Managed::ObjectCastChecked(left, Managed::ClassOf<WillRenderCanvases>()));
}

// The field is null while nobody is subscribed, so it is tested before Invoke, which needs a
// delegate object.
void Canvas::SendWillRenderCanvases()
{
    if (willRenderCanvases != nullptr)
        willRenderCanvases->Invoke();
}

// Takes the same path as the engine's own call, so subscribers run synchronously and have finished
// by the time this returns.
void Canvas::ForceUpdateCanvases() { SendWillRenderCanvases(); }

// The native returns a bare integer and the cast doesn't check its range. A 1, for example,
// becomes RenderMode::ScreenSpaceCamera. New engine modes need a matching enumerator.
RenderMode Canvas::get_renderMode() const { return static_cast<RenderMode>(s_CanvasGetRenderMode(CanvasSelf(this))); }
bool Canvas::get_isRootCanvas() const { return s_CanvasGetIsRootCanvas(CanvasSelf(this)); }
// The cast is unchecked and relies on the native returning a Camera or null; a null pointer stays
// null through it.
Ref<Camera> Canvas::get_worldCamera() const { return static_cast<Camera*>(s_CanvasGetWorldCamera(CanvasSelf(this))); }

Rect Canvas::get_pixelRect() const
{
    // Zeroed first so that the rectangle has a defined value before the native fills it. The
    // reinterpret_cast below requires Rect and Rectf to share one memory layout, so neither may
    // change alone.
    Rect value{};
    s_CanvasGetPixelRect(CanvasSelf(this), reinterpret_cast<Rectf*>(&value));
    return value;
}

float Canvas::get_scaleFactor() const { return s_CanvasGetScaleFactor(CanvasSelf(this)); }
// The value goes to the engine as given, with no clamping or range check on this side. The same
// holds for set_referencePixelsPerUnit and CanvasGroup::set_alpha.
void Canvas::set_scaleFactor(float value) { s_CanvasSetScaleFactor(this, value); }
float Canvas::get_referencePixelsPerUnit() const { return s_CanvasGetReferencePixelsPerUnit(CanvasSelf(this)); }
void Canvas::set_referencePixelsPerUnit(float value) { s_CanvasSetReferencePixelsPerUnit(this, value); }
bool Canvas::get_pixelPerfect() const { return s_CanvasGetPixelPerfect(CanvasSelf(this)); }
int32_t Canvas::get_renderOrder() const { return s_CanvasGetRenderOrder(CanvasSelf(this)); }
int32_t Canvas::get_sortingOrder() const { return s_CanvasGetSortingOrder(CanvasSelf(this)); }
int32_t Canvas::get_sortingLayerID() const { return s_CanvasGetSortingLayerID(CanvasSelf(this)); }

Ref<Material> Canvas::GetDefaultCanvasMaterial()
{
    return static_cast<Material*>(s_CanvasGetDefaultCanvasMaterial());
}

Ref<Material> Canvas::GetDefaultCanvasTextMaterial()
{
    return static_cast<Material*>(s_CanvasGetDefaultCanvasTextMaterial());
}

void Canvas::RegisterManagedClass()
{
    using namespace Managed;
    using C = Canvas;
    // The strings are the names scripts and the engine bind to, so renaming a C++ method must not
    // change them. The delegate field is registered as private, which leaves
    // add_willRenderCanvases and remove_willRenderCanvases as the way for scripts to subscribe.
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "Canvas", ClassOf<Behaviour>(), kSealed)
        .StaticField("willRenderCanvases", &C::willRenderCanvases, kFieldPrivate)
        .Method<&C::add_willRenderCanvases>("add_willRenderCanvases")
        .Method<&C::remove_willRenderCanvases>("remove_willRenderCanvases")
        .Method<&C::ForceUpdateCanvases>("ForceUpdateCanvases")
        .Method<&C::get_renderMode>("get_renderMode")
        .Method<&C::get_isRootCanvas>("get_isRootCanvas")
        .Method<&C::get_worldCamera>("get_worldCamera")
        .Method<&C::get_pixelRect>("get_pixelRect")
        .Method<&C::get_scaleFactor>("get_scaleFactor")
        .Method<&C::set_scaleFactor>("set_scaleFactor")
        .Method<&C::get_referencePixelsPerUnit>("get_referencePixelsPerUnit")
        .Method<&C::set_referencePixelsPerUnit>("set_referencePixelsPerUnit")
        .Method<&C::get_pixelPerfect>("get_pixelPerfect")
        .Method<&C::get_renderOrder>("get_renderOrder")
        .Method<&C::get_sortingOrder>("get_sortingOrder")
        .Method<&C::get_sortingLayerID>("get_sortingLayerID")
        .Method<&C::GetDefaultCanvasMaterial>("GetDefaultCanvasMaterial")
        .Method<&C::GetDefaultCanvasTextMaterial>("GetDefaultCanvasTextMaterial")
        // The canvas module's hook invokes this by name before the canvases render.
        .Method<&C::SendWillRenderCanvases>("SendWillRenderCanvases", kPrivateStaticMethod)
        .Done();
    // Both results are discarded: the two classes are requested here only for the effect of the
    // lookup, next to the Canvas registration they belong with.
    ClassOf<WillRenderCanvases>();
    ClassOf<RenderMode>();
}

void ICanvasRaycastFilter::RegisterManagedClass()
{
    using namespace Managed;
    // An interface method has no C++ function from which a signature could be taken, so the
    // parameter types (Vector2, Camera) and the Boolean result are listed by hand. They must agree
    // with CanvasGroup::IsRaycastLocationValid, which implements the method.
    ClassBuilder<ICanvasRaycastFilter>(kEngineAssemblyFileName, kEngine, "ICanvasRaycastFilter", nullptr,
                                       kTypeAttrPublic | kTypeAttrInterface)
        .MethodDeclaration("IsRaycastLocationValid", kMethodPublic | kMethodVirtual | kMethodAbstract, false,
                           {&ClassOf<Vector2>()->m_Type, &ClassOf<Camera>()->m_Type}, &Corlib().m_Boolean->m_Type)
        .Done();
}

float CanvasGroup::get_alpha() const { return s_GroupGetAlpha(CanvasSelf(this)); }
void CanvasGroup::set_alpha(float value) { s_GroupSetAlpha(this, value); }
bool CanvasGroup::get_interactable() const { return s_GroupGetInteractable(CanvasSelf(this)); }
void CanvasGroup::set_interactable(bool value) { s_GroupSetInteractable(this, value); }
bool CanvasGroup::get_blocksRaycasts() const { return s_GroupGetBlocksRaycasts(CanvasSelf(this)); }
void CanvasGroup::set_blocksRaycasts(bool value) { s_GroupSetBlocksRaycasts(this, value); }
bool CanvasGroup::get_ignoreParentGroups() const { return s_GroupGetIgnoreParentGroups(CanvasSelf(this)); }
// The answer is the same for any point and camera: with blocksRaycasts false each hit is rejected,
// and with it true each is accepted. It reads the engine's current value on each call, so a change
// through set_blocksRaycasts counts at once.
bool CanvasGroup::IsRaycastLocationValid(Vector2, Ref<Camera>) const { return get_blocksRaycasts(); }

void CanvasGroup::RegisterManagedClass()
{
    using namespace Managed;
    using G = CanvasGroup;
    // IsRaycastLocationValid is registered as virtual and under the interface's own method name,
    // because it has to fill the slot that ICanvasRaycastFilter declares.
    ClassBuilder<G>(kEngineAssemblyFileName, kEngine, "CanvasGroup", ClassOf<Behaviour>(), kSealed)
        .Method<&G::get_alpha>("get_alpha")
        .Method<&G::set_alpha>("set_alpha")
        .Method<&G::get_interactable>("get_interactable")
        .Method<&G::set_interactable>("set_interactable")
        .Method<&G::get_blocksRaycasts>("get_blocksRaycasts")
        .Method<&G::set_blocksRaycasts>("set_blocksRaycasts")
        .Method<&G::get_ignoreParentGroups>("get_ignoreParentGroups")
        .Method<&G::IsRaycastLocationValid>("IsRaycastLocationValid", kMethodPublic | kMethodVirtual)
        .Interface(ClassOf<ICanvasRaycastFilter>())
        .Done();
}

void CanvasRenderer::SetColor(Color color)
{
    // The colour is copied component by component into the engine's type, so Color and ColorRGBAf
    // need not share a layout. The address is valid only during the call.
    ColorRGBAf local(color.r, color.g, color.b, color.a);
    s_RendererSetColor(this, &local);
}

Color CanvasRenderer::GetColor() const
{
    // Starts as transparent black and is filled by the native through the pointer passed as its
    // first argument, then copied back into the script type.
    ColorRGBAf result(0.0f, 0.0f, 0.0f, 0.0f);
    s_RendererGetColor(&result, CanvasSelf(this));
    return Color(result.r, result.g, result.b, result.a);
}

void CanvasRenderer::set_isMask(bool value) { s_RendererSetIsMask(this, value); }

void CanvasRenderer::SetMaterial(Ref<Material> material, Ref<Texture> texture)
{
    // Ref values are unwrapped to raw object pointers, as the slot expects, with the material
    // before the texture. Both have the same pointer type in the slot, so the compiler wouldn't
    // notice a swap.
    s_RendererSetMaterial(this, material.Get(), texture.Get());
}

Ref<Material> CanvasRenderer::GetMaterial() const
{
    return static_cast<Material*>(s_RendererGetMaterial(CanvasSelf(this)));
}

void CanvasRenderer::SetVertices(Managed::List<UIVertex>* vertices)
{
    // The check must come before m_Size is read, since that read goes through the pointer.
    if (vertices == nullptr)
        Binding::RaiseNullReference();
    // The limit itself is allowed: 65535 vertices pass unchanged, while 65536 trigger the warning.
    if (vertices->m_Size > kMaxVertices)
    {
        WarnTooManyVertices(this);
        // Clearing happens before the native call, and there is no early return, so the engine
        // still receives a call, now with an empty list. The caller sees the change too, because
        // it is the caller's own list.
        Managed::ListClear(vertices);
    }
    s_RendererSetVerticesInternal(this, vertices);
}

void CanvasRenderer::SetVertices(Managed::Array<UIVertex>* vertices, int32_t size)
{
    if (size > kMaxVertices)
    {
        WarnTooManyVertices(this);
        // Only the local count changes. For a size of 70000 the native gets the same array with a
        // count of 0, and the caller's vertices remain usable, unlike in the list overload.
        size = 0;
    }
    s_RendererSetVerticesInternalArray(this, vertices, size);
}

void CanvasRenderer::Clear() { s_RendererClear(this); }
int32_t CanvasRenderer::get_absoluteDepth() const { return s_RendererGetAbsoluteDepth(CanvasSelf(this)); }

void CanvasRenderer::RegisterManagedClass()
{
    using namespace Managed;
    using R = CanvasRenderer;
    // SetVertices is overloaded, so each static_cast picks one member function. Both are
    // registered under the same managed name and are told apart by their parameter types.
    ClassBuilder<R>(kEngineAssemblyFileName, kEngine, "CanvasRenderer", ClassOf<Component>(), kSealed)
        .Method<&R::SetColor>("SetColor")
        .Method<&R::GetColor>("GetColor")
        .Method<&R::set_isMask>("set_isMask")
        .Method<&R::SetMaterial>("SetMaterial")
        .Method<&R::GetMaterial>("GetMaterial")
        .Method<static_cast<void (R::*)(List<UIVertex>*)>(&R::SetVertices)>("SetVertices")
        .Method<static_cast<void (R::*)(Array<UIVertex>*, int32_t)>(&R::SetVertices)>("SetVertices")
        .Method<&R::Clear>("Clear")
        .Method<&R::get_absoluteDepth>("get_absoluteDepth")
        .Done();
}
} // namespace OrvexEngine
