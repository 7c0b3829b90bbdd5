/*
 * Implements the base class of drawable UI elements: it records what has changed, rebuilds
 * vertices and material later, and answers hit tests. Setters and lifecycle events go through the
 * Set...Dirty methods, which set a flag and queue the graphic with CanvasUpdateRegistry; Rebuild
 * then acts on the flags in the PreRender stage and hands the results to the canvas renderer.
 * Calls that a script class may override go through the Call... helpers, which look up the
 * override in a table of method records filled by RegisterManagedClass. The canvas, renderer and
 * rect transform are cached on the graphic, while the default material, white texture and vertex
 * pool are shared by all graphics.
 */
#include "ScriptApi/UiLibrary/UI/Graphic.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/RectTransformUtility.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/ColorTween.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/TweenRunner.h"
#include "ScriptApi/UiLibrary/UI/GraphicRegistry.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/ListPools.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/SetPropertyUtility.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <type_traits>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// Indexes both kVirtualNames and s_Virtuals, so a new entry goes before kVirtualCount and its name
// goes at the same position in the name table. A mismatch would dispatch one method's call to
// another.
enum Virtual
{
    kSetAllDirty,
    kSetLayoutDirty,
    kSetVerticesDirty,
    kSetMaterialDirty,
    kGetDefaultMaterial,
    kGetMaterial,
    kSetMaterial,
    kGetMaterialForRendering,
    kGetMainTexture,
    kUpdateGeometry,
    kUpdateMaterial,
    kOnFillVBO,
    kSetNativeSize,
    kRaycast,
    kVirtualCount,
};
// RegisterManagedClass uses these strings twice, to register the methods and then to look their
// records up again, so the two steps cannot drift apart.
const char* const kVirtualNames[kVirtualCount] = {
    "SetAllDirty",   "SetLayoutDirty",   "SetVerticesDirty",         "SetMaterialDirty", "get_defaultMaterial",
    "get_material",  "set_material",     "get_materialForRendering", "get_mainTexture",  "UpdateGeometry",
    "UpdateMaterial", "OnFillVBO",       "SetNativeSize",            "Raycast"};
const Managed::MethodRecord* s_Virtuals[kVirtualCount] = {};
// Filled by the first Raycast, since the method belongs to the filter interface and not to this
// class.
const Managed::MethodRecord* s_IsRaycastLocationValid = nullptr;

Managed::ObjectHeader* CallGraphicVirtual(Graphic* graphic, Virtual which, void** args = nullptr)
{
    // Called for its effect, not its result: resolving the class comes before the read of
    // s_Virtuals, which stays all null until RegisterManagedClass has run.
    Managed::ClassOf<Graphic>();
    return CallOverrideOrRaise(graphic, s_Virtuals[which], args);
}

Component* ListedComponent(ComponentListPool::ListType* list, int32_t i)
{
    // The list stores references, so the element address points at a slot holding the component
    // pointer, hence the extra dereference.
    return *static_cast<Component**>(Managed::ListElementAddress(list, i));
}

// The object's components that implement `klass`, in component order; the caller releases.
ComponentListPool::ListType* GraphicComponentsImplementing(const Graphic* graphic, Managed::ClassRecord* klass)
{
    ComponentListPool::ListType* components = ComponentListPool::Get();
    graphic->GetComponents(Binding::TypeOfClass(klass), components);
    return components;
}

// A null callback means nobody has subscribed. An exception thrown by a subscriber is caught by
// the invoke and raised again here, so it reaches whoever marked the graphic dirty.
void InvokeDirtyCallback(Managed::DelegateObject* callback)
{
    if (callback == nullptr)
        return;
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(callback, nullptr, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

// IsActive by virtual dispatch, answered without boxing when the class keeps the base body (the
// rebuild asks it for every material update).
bool GraphicIsActive(Graphic* graphic)
{
    static const Managed::MethodRecord* const s_BaseIsActive =
        DeclaredMethod(Managed::ClassOf<EventSystems::UIBehaviour>(), "IsActive");
    // When the resolved method is the base declaration itself, no script class has overridden it,
    // and a qualified C++ call gives the same answer without a boxed bool.
    if (ResolveOverride(graphic, s_BaseIsActive) == s_BaseIsActive)
        return graphic->UIBehaviour::IsActive();
    return EventSystems::UIBehaviour::CallIsActive(graphic);
}

// Exact comparison of the four channels, with no tolerance: 0.5 and 0.5001 count as different
// colours.
bool SameColor(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace

Graphic::Graphic()
{
    // Done at construction so that StartColorTween can use m_ColorTweenRunner without a null test.
    CreateColorTweenRunner();
}

namespace
{
// The pool's clear without zeroing the items: vertices hold no references, so the old ones keep
// nothing alive for the collector, and every slot past the size is written before it is read
// (appends, the effects' copies), so no one sees them. Zeroing a sliced image's 36 cost as much
// as writing them.
void ClearPooledVertices(VertexList* list)
{
    // Skipping the zeroing is valid just as long as a vertex is plain data; a managed reference
    // added to UIVertex would be kept alive by the stale slots.
    static_assert(std::is_trivially_copyable_v<UIVertex>);
    list->m_Size = 0;
    // Managed lists change their version on each modification, which lets an enumerator still
    // running over the list notice the clear.
    ++list->m_Version;
}
} // namespace

ObjectPool<VertexList>& Graphic::VboPool()
{
    // Built on first use and shared by all graphics. UpdateGeometry takes a list and gives it back
    // within the same call, so few lists serve many graphics.
    static ObjectPool<VertexList> s_VboPool(nullptr, &ClearPooledVertices, kVboPoolCapacity);
    return s_VboPool;
}

Ref<Material> Graphic::get_defaultGraphicMaterial()
{
    // The test is on the reference and not on a flag, so the material is fetched again whenever
    // the shared one no longer counts as present.
    if (!s_DefaultUI)
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

void Graphic::set_color(Color value)
{
    // SetColor reports whether the stored colour changed; assigning the same colour again queues
    // no rebuild.
    if (SetPropertyUtility::SetColor(m_Color, value))
        CallSetVerticesDirty(this);
}

int32_t Graphic::get_depth()
{
    return get_canvasRenderer()->get_absoluteDepth();
}

Ref<RectTransform> Graphic::get_rectTransform()
{
    // Looked up once: a graphic's object keeps its rect transform (it is required).
    if (m_RectTransform.Get() == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    // The test above is on the raw pointer, unlike the canvas and renderer getters, which test the
    // reference and look the component up again when that fails.
    return m_RectTransform;
}

Ref<Canvas> Graphic::get_canvas()
{
    // Looked up lazily, so a graphic that has not been enabled yet can still answer. Once cached,
    // the canvas is kept until CacheCanvas runs again, which is why a parent change has to call
    // it.
    if (!m_Canvas)
        CacheCanvas();
    return m_Canvas;
}

Ref<CanvasRenderer> Graphic::get_canvasRenderer()
{
    if (!m_CanvasRender)
        m_CanvasRender = GetComponent<CanvasRenderer>();
    return m_CanvasRender;
}

// Takes the first canvas found from the graphic's own object upwards. If the list comes back
// empty, m_Canvas keeps its earlier value.
void Graphic::CacheCanvas()
{
    CanvasListPool::ListType* list = CanvasListPool::Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, list);
    if (list->m_Size > 0)
        m_Canvas = *static_cast<Canvas**>(Managed::ListElementAddress(list, 0));
    CanvasListPool::Release(list);
}

// --- dirty marking -------------------------------------------------------------------------

void Graphic::SetAllDirty()
{
    // All three go through dispatch, so a script class that overrides just one of them is still
    // reached from here.
    CallSetLayoutDirty(this);
    CallSetVerticesDirty(this);
    CallSetMaterialDirty(this);
}

void Graphic::SetLayoutDirty()
{
    // An inactive graphic drops the request. Nothing is lost by that, because OnEnable marks
    // everything dirty again.
    if (!GraphicIsActive(this))
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    InvokeDirtyCallback(m_OnDirtyLayoutCallback);
}

void Graphic::SetVerticesDirty()
{
    if (!GraphicIsActive(this))
        return;
    // The flag and the registration come before the callback, so a subscriber that throws leaves
    // the graphic queued and its rebuild still due.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this));
    InvokeDirtyCallback(m_OnDirtyVertsCallback);
}

void Graphic::SetMaterialDirty()
{
    if (!GraphicIsActive(this))
        return;
    // Kept apart from m_VertsDirty, so a change of material does not refill the vertices, and a
    // change of colour does not run the material modifiers again.
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(reinterpret_cast<ICanvasElement*>(this));
    InvokeDirtyCallback(m_OnDirtyMaterialCallback);
}

// --- material ------------------------------------------------------------------------------

Ref<Material> Graphic::get_material()
{
    // The fallback is asked for by dispatch, so a derived class can supply its own default
    // material. m_Material itself stays empty, and the default is not stored as if it had been
    // assigned.
    return m_Material ? m_Material : CallGetDefaultMaterial(this);
}

void Graphic::set_material(Ref<Material> value)
{
    // Compares with the assigned material, not with the one get_material returns. Assigning the
    // default material explicitly to a graphic that has none therefore still stores it and marks
    // the material dirty.
    if (m_Material == value)
        return;
    m_Material = value;
    CallSetMaterialDirty(this);
}

// Runs the material through the object's modifiers in component order, each one receiving the
// previous one's result. With modifiers A and B, a base material M becomes A(M) and then B(A(M)),
// so component order can change the outcome. With no modifier the base material is returned as it
// is.
Ref<Material> Graphic::get_materialForRendering()
{
    Ref<Material> current = CallGetMaterial(this);
    Managed::ClassRecord* modifierClass = Managed::ClassOf<IMaterialModifier>();
    ComponentListPool::ListType* components = GraphicComponentsImplementing(this, modifierClass);
    for (int32_t i = 0; i < components->m_Size; ++i)
        current = IMaterialModifier::GetModifiedMaterial(reinterpret_cast<IMaterialModifier*>(ListedComponent(components, i)),
                                                         current.Get());
    ComponentListPool::Release(components);
    return current;
}

Ref<Texture> Graphic::get_mainTexture()
{
    // The plain white texture leaves the vertex colour as the visible colour. OnEnable fills the
    // shared reference; graphics with an image of their own override this getter.
    return s_WhiteTexture;
}

// --- rebuilding ----------------------------------------------------------------------------

void Graphic::Rebuild(CanvasUpdate update)
{
    // The other stages of a canvas update are ignored, and the flags stay set until PreRender
    // comes.
    if (update != CanvasUpdate::PreRender)
        return;
    // A flag is cleared only once its update returned: one that threw stays set.
    if (m_VertsDirty)
    {
        CallUpdateGeometry(this);
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        CallUpdateMaterial(this);
        m_MaterialDirty = false;
    }
}

// Fills a pooled list, lets the vertex modifiers edit it in component order, and then passes it to
// the renderer. The modifiers see the finished base mesh, so the fill has to come first.
void Graphic::UpdateGeometry()
{
    VertexList* vbo = VboPool().Get();
    Ref<RectTransform> rect = get_rectTransform();
    if (rect)
    {
        // Zero width or height still fills; a negative size skips the fill. For a size of -5 by 20
        // the modifiers and the renderer get an empty list, which replaces the vertices shown
        // before.
        const Rect r = rect->get_rect();
        if (r.get_width() >= 0.0f && r.get_height() >= 0.0f)
            CallOnFillVBO(this, vbo);
    }
    ComponentListPool::ListType* components = GraphicComponentsImplementing(this, Managed::ClassOf<IVertexModifier>());
    for (int32_t i = 0; i < components->m_Size; ++i)
        IVertexModifier::ModifyVertices(reinterpret_cast<IVertexModifier*>(ListedComponent(components, i)), vbo);
    ComponentListPool::Release(components);
    get_canvasRenderer()->SetVertices(vbo);
    // Returned last, as the list can be handed to another graphic as soon as it is back in the
    // pool.
    VboPool().Release(vbo);
}

void Graphic::UpdateMaterial()
{
    // Checked again here, because the graphic may have been deactivated between being marked and
    // being rebuilt.
    if (!GraphicIsActive(this))
        return;
    // Both values are fetched by dispatch, so overrides of the material chain and of the texture
    // take effect here.
    get_canvasRenderer()->SetMaterial(CallGetMaterialForRendering(this), CallGetMainTexture(this));
}

// Appends one quad covering the pixel-adjusted rect, with the texture stretched over it once. A
// rect at (-50, -10) sized 100 by 20 gives the corners (-50, -10), (-50, 10), (50, 10) and (50,
// -10), in that order.
void Graphic::OnFillVBO(VertexList* vbo)
{
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.get_x();
    const float y0 = r.get_y();
    const float x1 = r.get_x() + r.get_width();
    const float y1 = r.get_y() + r.get_height();
    // Starts from the template vertex, so the attributes not set below keep its defaults. One
    // local is reused for the four corners, and ListAdd takes its address.
    UIVertex vert = UIVertex::simpleVert;
    vert.color = Color32(m_Color);
    // The corners go round the rect: lower left, upper left, upper right, lower right. The
    // renderer receives them as one quad, so swapping two of them would twist it.
    const struct
    {
        float x, y, u, v;
    } corners[4] = {{x0, y0, 0.0f, 0.0f}, {x0, y1, 0.0f, 1.0f}, {x1, y1, 1.0f, 1.0f}, {x1, y0, 1.0f, 0.0f}};
    for (const auto& c : corners)
    {
        vert.position = Vector3(c.x, c.y, 0.0f);
        vert.uv0 = Vector2(c.u, c.v);
        Managed::ListAdd(vbo, &vert);
    }
}

Rect Graphic::GetPixelAdjustedRect()
{
    // Without a canvas, or with pixel-perfect drawing off, the plain rect is used; rounding to
    // pixels needs the canvas to know the scale.
    Ref<Canvas> c = get_canvas();
    if (!c || !c->get_pixelPerfect())
        return get_rectTransform()->get_rect();
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), c);
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Ref<Canvas> c = get_canvas();
    if (!c || !c->get_pixelPerfect())
        return point;
    // Adjusts a single point in the same way as GetPixelAdjustedRect does the whole rect, under
    // the same two conditions.
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), c);
}

// --- hit testing ---------------------------------------------------------------------------

bool Graphic::Raycast(Vector2 sp, Ref<Camera> eventCamera)
{
    // Walks from the graphic's own object up through its parents, asking the raycast filters on
    // the way, and stops at the first that refuses. With no filter at all the point is accepted.
    // The rect itself is not tested here, so a true result means that no filter objected, not that
    // the point lies inside.
    Managed::ClassRecord* filterClass = Managed::ClassOf<ICanvasRaycastFilter>();
    Managed::ClassRecord* groupClass = Managed::ClassOf<CanvasGroup>();
    if (s_IsRaycastLocationValid == nullptr)
        s_IsRaycastLocationValid = DeclaredMethod(filterClass, "IsRaycastLocationValid");
    // One pooled list serves the whole climb and is refilled for each transform.
    ComponentListPool::ListType* components = ComponentListPool::Get();
    bool ignoreParentGroups = false;
    bool valid = true;
    for (Ref<Transform> t = get_transform(); valid && t; t = t->get_parent())
    {
        t->GetComponents(Binding::TypeOfClass(Managed::ClassOf<Component>()), components);
        for (int32_t i = 0; i < components->m_Size; ++i)
        {
            Component* component = ListedComponent(components, i);
            if (Managed::ObjectIsInstance(component, filterClass) == nullptr)
                continue;
            // Canvas groups are filters too, but they alone can be switched off by a group lower
            // down; other filters on the parents are still asked.
            const bool isGroup = Managed::ObjectIsInstance(component, groupClass) != nullptr;
            if (isGroup && ignoreParentGroups)
                continue;
            // Managed invocation takes a value type by address and an object as the reference
            // itself, hence &sp beside the bare camera pointer.
            void* args[] = {&sp, eventCamera.Get()};
            Managed::ObjectHeader* boxed = CallOverrideOrRaise(component, s_IsRaycastLocationValid, args);
            // Read after the group has been asked, so a group that ignores its parents still has
            // its own say. If such a group accepts and a parent's group would refuse, the parent's
            // is skipped and the hit stands.
            if (isGroup && static_cast<CanvasGroup*>(component)->get_ignoreParentGroups())
                ignoreParentGroups = true;
            if (boxed == nullptr || !Managed::UnboxAs<bool>(boxed))
            {
                // Clearing the flag ends the outer loop as well; the break leaves just this
                // object's components.
                valid = false;
                break;
            }
        }
    }
    ComponentListPool::Release(components);
    return valid;
}

// --- lifecycle -----------------------------------------------------------------------------

void Graphic::OnEnable()
{
    // The canvas is looked up afresh, as the hierarchy may have changed while the graphic was
    // disabled, and it must be current before the graphic registers under it.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    if (!s_WhiteTexture)
        s_WhiteTexture = Texture2D::get_whiteTexture();
    // Marks what was ignored while the graphic was inactive. Siblings are told afterwards, once
    // the graphic is registered and queued.
    CallSetAllDirty(this);
    SendGraphicEnabledDisabled();
}

void Graphic::OnDisable()
{
    // Uses the cached canvas, so the graphic is removed from the one it registered under.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    // Takes a pending rebuild out of the queue, so a disabled graphic is not redrawn after its
    // renderer is cleared below.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(reinterpret_cast<ICanvasElement*>(this));
    if (Ref<CanvasRenderer> renderer = get_canvasRenderer())
        renderer->Clear();
    // Calls the rebuilder directly, because SetLayoutDirty returns early for an inactive graphic,
    // and the surrounding layout still has to close the gap.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    SendGraphicEnabledDisabled();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    // The quad depends on the rect's size, so vertices are marked in either case. Layout is marked
    // just when no layout pass is running, since the size change may come from that very pass and
    // would ask for another.
    CallSetVerticesDirty(this);
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        CallSetLayoutDirty(this);
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Runs while m_Canvas still names the old canvas; after the move the graphic could no longer
    // be found under it.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    if (!GraphicIsActive(this))
        return;
    // Must come before the registration, because get_canvas returns the cached canvas and would
    // otherwise file the graphic under its former one.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    CallSetAllDirty(this);
}

// Tells the components on the same object that implement the interface, in component order.
// OnEnable and OnDisable share it, so a receiver has to read the graphic's state to learn which of
// the two happened.
void Graphic::SendGraphicEnabledDisabled()
{
    ComponentListPool::ListType* components =
        GraphicComponentsImplementing(this, Managed::ClassOf<IGraphicEnabledDisabled>());
    for (int32_t i = 0; i < components->m_Size; ++i)
        IGraphicEnabledDisabled::OnSiblingGraphicEnabledDisabled(
            reinterpret_cast<IGraphicEnabledDisabled*>(ListedComponent(components, i)));
    ComponentListPool::Release(components);
}

// --- cross-fades ---------------------------------------------------------------------------

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

// Fades the renderer's colour and leaves m_Color alone, so no vertices are rebuilt during the
// fade. Nothing happens without a renderer, with both channel switches off, or when the renderer
// already has the target colour.
void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!renderer || (!useRGB && !useAlpha))
        return;
    const Color currentColor = renderer->GetColor();
    if (SameColor(currentColor, targetColor))
        return;
    // The tween modes: All 0, RGB 1, Alpha 2.
    const int32_t mode = useRGB && useAlpha ? 0 : (useRGB ? 1 : 2);
    // The fade starts from the colour the renderer shows now, so a new fade begun halfway through
    // another continues without a jump.
    StartColorTween(currentColor, targetColor, duration, mode, ignoreTimeScale);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // Alpha on and RGB off selects tween mode 2, so the colour built here matters for its alpha
    // alone.
    CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::CreateColorTweenRunner()
{
    // A repeated call keeps the existing runner and just binds it to this graphic again.
    if (m_ColorTweenRunner == nullptr)
        m_ColorTweenRunner = CoroutineTween::TweenRunner<CoroutineTween::ColorTween>::New();
    m_ColorTweenRunner->Init(this);
}

// Fills in the tween's values, attaches a callback that sets the renderer's colour, and starts it
// on this graphic's runner.
void Graphic::StartColorTween(Color startColor, Color targetColor, float duration, int32_t tweenMode,
                              bool ignoreTimeScale)
{
    using CoroutineTween::ColorTween;
    ColorTween colorTween;
    colorTween.m_Duration = duration;
    colorTween.m_StartColor = startColor;
    colorTween.m_TargetColor = targetColor;
    // Each step goes to the renderer's colour.
    static const Managed::MethodRecord* const s_SetRendererColor =
        DeclaredMethod(Managed::ClassOf<CanvasRenderer>(), "SetColor");
    CanvasRenderer* renderer = get_canvasRenderer().Get();
    // The callback is built once and reused, so repeated fades allocate no new delegate. It is
    // bound to one renderer, so a different renderer needs a new one; otherwise the fade would
    // colour the old renderer.
    if (m_ColorTweenCallback == nullptr || m_ColorTweenCallbackRenderer != renderer)
    {
        colorTween.AddOnChangedCallback(Events::NewOrvexAction(1, renderer, s_SetRendererColor));
        // AddOnChangedCallback leaves the callback object in m_Target. Storing it together with
        // its renderer keeps the pair in step for the test above.
        m_ColorTweenCallback = colorTween.m_Target;
        m_ColorTweenCallbackRenderer = renderer;
    }
    else
        colorTween.m_Target = static_cast<ColorTween::ColorTweenCallback*>(m_ColorTweenCallback);
    colorTween.m_IgnoreTimeScale = ignoreTimeScale;
    colorTween.m_TweenMode = static_cast<ColorTween::ColorTweenMode>(tweenMode);
    m_ColorTweenRunner->StartTween(colorTween);
}

// Delegates are immutable, so combining and removing return a new one that must be stored back.
// Removing the last subscriber gives null, which InvokeDirtyCallback accepts.
void Graphic::RegisterDirtyLayoutCallback(Managed::DelegateObject* action)
{
    m_OnDirtyLayoutCallback = Managed::DelegateCombine(m_OnDirtyLayoutCallback, action);
}
void Graphic::UnregisterDirtyLayoutCallback(Managed::DelegateObject* action)
{
    m_OnDirtyLayoutCallback = Managed::DelegateRemove(m_OnDirtyLayoutCallback, action);
}
void Graphic::RegisterDirtyVerticesCallback(Managed::DelegateObject* action)
{
    m_OnDirtyVertsCallback = Managed::DelegateCombine(m_OnDirtyVertsCallback, action);
}
void Graphic::UnregisterDirtyVerticesCallback(Managed::DelegateObject* action)
{
    m_OnDirtyVertsCallback = Managed::DelegateRemove(m_OnDirtyVertsCallback, action);
}
void Graphic::RegisterDirtyMaterialCallback(Managed::DelegateObject* action)
{
    m_OnDirtyMaterialCallback = Managed::DelegateCombine(m_OnDirtyMaterialCallback, action);
}
void Graphic::UnregisterDirtyMaterialCallback(Managed::DelegateObject* action)
{
    m_OnDirtyMaterialCallback = Managed::DelegateRemove(m_OnDirtyMaterialCallback, action);
}

// --- dispatch ------------------------------------------------------------------------------

void Graphic::CallSetAllDirty(Graphic* graphic)
{
    CallGraphicVirtual(graphic, kSetAllDirty);
}
void Graphic::CallSetLayoutDirty(Graphic* graphic)
{
    CallGraphicVirtual(graphic, kSetLayoutDirty);
}
void Graphic::CallSetVerticesDirty(Graphic* graphic)
{
    // Every fill, colour or sprite change lands here: a class that keeps the base body gets it
    // called as C++, on the entered-method stack as Invoke would put it, exceptions passing through.
    Managed::ClassOf<Graphic>();
    // Read after the class is resolved, for the same reason as in CallGraphicVirtual. A null
    // graphic or a missing record falls through to the general path below.
    const Managed::MethodRecord* declaration = s_Virtuals[kSetVerticesDirty];
    if (graphic != nullptr && declaration != nullptr && ResolveOverride(graphic, declaration) == declaration)
    {
        // Lives until the return, so the method counts as entered for the whole of the direct
        // call, even when it throws.
        Managed::EnteredMethodScope entered(declaration);
        graphic->Graphic::SetVerticesDirty();
        return;
    }
    CallGraphicVirtual(graphic, kSetVerticesDirty);
}
void Graphic::CallSetMaterialDirty(Graphic* graphic)
{
    CallGraphicVirtual(graphic, kSetMaterialDirty);
}
Ref<Material> Graphic::CallGetDefaultMaterial(Graphic* graphic)
{
    return static_cast<Material*>(CallGraphicVirtual(graphic, kGetDefaultMaterial));
}
Ref<Material> Graphic::CallGetMaterial(Graphic* graphic)
{
    return static_cast<Material*>(CallGraphicVirtual(graphic, kGetMaterial));
}
void Graphic::CallSetMaterial(Graphic* graphic, Ref<Material> value)
{
    // A managed object is passed as its own pointer, not as the address of a pointer.
    void* args[] = {value.Get()};
    CallGraphicVirtual(graphic, kSetMaterial, args);
}
Ref<Material> Graphic::CallGetMaterialForRendering(Graphic* graphic)
{
    return static_cast<Material*>(CallGraphicVirtual(graphic, kGetMaterialForRendering));
}
Ref<Texture> Graphic::CallGetMainTexture(Graphic* graphic)
{
    return static_cast<Texture*>(CallGraphicVirtual(graphic, kGetMainTexture));
}
void Graphic::CallUpdateGeometry(Graphic* graphic)
{
    CallGraphicVirtual(graphic, kUpdateGeometry);
}
void Graphic::CallUpdateMaterial(Graphic* graphic)
{
    CallGraphicVirtual(graphic, kUpdateMaterial);
}
void Graphic::CallOnFillVBO(Graphic* graphic, VertexList* vbo)
{
    void* args[] = {vbo};
    CallGraphicVirtual(graphic, kOnFillVBO, args);
}
void Graphic::CallSetNativeSize(Graphic* graphic)
{
    CallGraphicVirtual(graphic, kSetNativeSize);
}
bool Graphic::CallRaycast(Graphic* graphic, Vector2 sp, Ref<Camera> eventCamera)
{
    void* args[] = {&sp, eventCamera.Get()};
    Managed::ObjectHeader* boxed = CallGraphicVirtual(graphic, kRaycast, args);
    // The result comes back as a boxed bool; a null box reads as no hit.
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

// Describes the class to the managed runtime: its fields, its methods and the components it
// requires. Methods registered as virtual can be overridden by script classes, and the Call...
// helpers find those overrides through the records gathered at the end.
void Graphic::RegisterManagedClass()
{
    using namespace Managed;
    using G = Graphic;
    // Attached to the material and the colour alone, which marks these two private fields as saved
    // with the object. The others are caches, flags or callbacks that are built up again at run
    // time.
    ClassRecord* stored = ClassOf<SerializeField>();
    const uint16_t member = kMethodPublic | kMethodVirtual;
    const uint16_t callback = EventSystems::kMethodProtected | kMethodVirtual;
    using CrossFade4 = void (G::*)(Color, float, bool, bool);
    using CrossFade5 = void (G::*)(Color, float, bool, bool, bool);
    ClassRecord* record =
        ClassBuilder<G>(kUiAssemblyFileName, kUiNamespace, "Graphic", ClassOf<EventSystems::UIBehaviour>(),
                        kTypeAttrPublic | kTypeAttrAbstract)
            .Interface(ClassOf<ICanvasElement>())
            .Field("m_Material", &G::m_Material, kFieldPrivate, {stored}, {"m_Mat"})
            .Field("m_Color", &G::m_Color, kFieldPrivate, {stored})
            .Field("m_RectTransform", &G::m_RectTransform, kFieldPrivate)
            .Field("m_CanvasRender", &G::m_CanvasRender, kFieldPrivate)
            .Field("m_Canvas", &G::m_Canvas, kFieldPrivate)
            .Field("m_VertsDirty", &G::m_VertsDirty, kFieldPrivate)
            .Field("m_MaterialDirty", &G::m_MaterialDirty, kFieldPrivate)
            .Field("m_OnDirtyLayoutCallback", &G::m_OnDirtyLayoutCallback, kFieldPrivate)
            .Field("m_OnDirtyVertsCallback", &G::m_OnDirtyVertsCallback, kFieldPrivate)
            .Field("m_OnDirtyMaterialCallback", &G::m_OnDirtyMaterialCallback, kFieldPrivate)
            .Field("m_ColorTweenRunner", &G::m_ColorTweenRunner, kFieldPrivate)
            .Field("m_ColorTweenCallback", &G::m_ColorTweenCallback, kFieldPrivate)
            .Field("m_ColorTweenCallbackRenderer", &G::m_ColorTweenCallbackRenderer, kFieldPrivate)
            .StaticField("s_DefaultUI", &G::s_DefaultUI, kFieldPrivate)
            .StaticField("s_WhiteTexture", &G::s_WhiteTexture, kFieldPrivate)
            .Method<&G::SetAllDirty>(kVirtualNames[kSetAllDirty], member)
            .Method<&G::SetLayoutDirty>(kVirtualNames[kSetLayoutDirty], member)
            .Method<&G::SetVerticesDirty>(kVirtualNames[kSetVerticesDirty], member)
            .Method<&G::SetMaterialDirty>(kVirtualNames[kSetMaterialDirty], member)
            .Method<&G::get_defaultMaterial>(kVirtualNames[kGetDefaultMaterial], member)
            .Method<&G::get_material>(kVirtualNames[kGetMaterial], member)
            .Method<&G::set_material>(kVirtualNames[kSetMaterial], member)
            .Method<&G::get_materialForRendering>(kVirtualNames[kGetMaterialForRendering], member)
            .Method<&G::get_mainTexture>(kVirtualNames[kGetMainTexture], member)
            .Method<&G::Rebuild>("Rebuild", member)
            .Method<&G::UpdateGeometry>(kVirtualNames[kUpdateGeometry], callback)
            .Method<&G::UpdateMaterial>(kVirtualNames[kUpdateMaterial], callback)
            .Method<&G::OnFillVBO>(kVirtualNames[kOnFillVBO], callback)
            .Method<&G::SetNativeSize>(kVirtualNames[kSetNativeSize], member)
            .Method<&G::Raycast>(kVirtualNames[kRaycast], member)
            .Method<&G::IsDestroyed>("IsDestroyed", member)
            .Method<&G::get_transform>("get_transform", member)
            .Method<&G::OnEnable>("OnEnable", callback)
            .Method<&G::OnDisable>("OnDisable", callback)
            .Method<&G::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", callback)
            .Method<&G::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", callback)
            .Method<&G::OnTransformParentChanged>("OnTransformParentChanged", callback)
            .Method<&G::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", callback)
            .Method<&G::get_color>("get_color")
            .Method<&G::set_color>("set_color")
            .Method<&G::get_depth>("get_depth")
            .Method<&G::get_rectTransform>("get_rectTransform")
            .Method<&G::get_canvas>("get_canvas")
            .Method<&G::get_canvasRenderer>("get_canvasRenderer")
            .Method<&G::get_defaultGraphicMaterial>("get_defaultGraphicMaterial")
            .Method<&G::GetPixelAdjustedRect>("GetPixelAdjustedRect")
            .Method<&G::PixelAdjustPoint>("PixelAdjustPoint")
            .Method<static_cast<CrossFade4>(&G::CrossFadeColor)>("CrossFadeColor")
            .Method<static_cast<CrossFade5>(&G::CrossFadeColor)>("CrossFadeColor", kMethodPrivate)
            .Method<&G::CrossFadeAlpha>("CrossFadeAlpha")
            .Method<&G::CreateColorFromAlpha>("CreateColorFromAlpha", kMethodPrivate)
            .Method<&G::RegisterDirtyLayoutCallback>("RegisterDirtyLayoutCallback")
            .Method<&G::UnregisterDirtyLayoutCallback>("UnregisterDirtyLayoutCallback")
            .Method<&G::RegisterDirtyVerticesCallback>("RegisterDirtyVerticesCallback")
            .Method<&G::UnregisterDirtyVerticesCallback>("UnregisterDirtyVerticesCallback")
            .Method<&G::RegisterDirtyMaterialCallback>("RegisterDirtyMaterialCallback")
            .Method<&G::UnregisterDirtyMaterialCallback>("UnregisterDirtyMaterialCallback")
            .Done();
    // Runs after Done, when the record holds the methods, and looks the names up in enum order, so
    // s_Virtuals[kRaycast] ends up as the record of Raycast.
    for (int which = 0; which < kVirtualCount; ++which)
        s_Virtuals[which] = DeclaredMethod(record, kVirtualNames[which]);
    // One graphic per object, on an object that draws through a canvas renderer in a rect.
    ClassAddAttributeInstance(record, RequireComponent::New(Binding::TypeOf<CanvasRenderer>()));
    ClassAddAttributeInstance(record, RequireComponent::New(Binding::TypeOf<RectTransform>()));
    ClassAddAttributeInstance(record, ObjectNewConstructed(ClassOf<DisallowMultipleComponent>()));
}
} // namespace UI
} // namespace OrvexEngine
