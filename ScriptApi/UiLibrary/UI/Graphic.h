#pragma once
// Graphic: the abstract base of every drawable UI element. It keeps its colour and material,
// records which of its products are stale (layout, vertices, material) and queues itself with the
// canvas update registry, which rebuilds it at most once a frame in the PreRender stage: the
// vertex list (OnFillVBO, then the object's vertex modifiers) and the material (through the
// object's material modifiers) go to its canvas renderer. Marking is refused while the graphic is
// not active, and disabling clears the renderer at once. The graphic keeps itself in the graphic
// registry under its canvas for the graphic raycaster.
//
// Managed virtuals: the instance methods are the base bodies (subclasses call them directly, as a
// base call); C++ code that acts on a graphic of unknown class goes through the Call... statics,
// which run the override of the graphic's class.

#include "Platform/ManagedRuntime/Delegate.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/GraphicInterfaces.h"
#include "ScriptApi/UiLibrary/UI/ObjectPool.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct Camera;
struct Material;
struct RectTransform;
struct Texture;
struct Texture2D;
struct Transform;

namespace UI
{
namespace CoroutineTween
{
struct ColorTween;
template <typename T> struct TweenRunner;
} // namespace CoroutineTween

struct Graphic : EventSystems::UIBehaviour
{
    // The smallest capacity of a pooled vertex list.
    static constexpr int32_t kVboPoolCapacity = 300;

    // Serialized.
    Ref<Material> m_Material;
    Color m_Color = Color::get_white();

    Ref<RectTransform> m_RectTransform;
    Ref<CanvasRenderer> m_CanvasRender;
    Ref<Canvas> m_Canvas;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    Managed::DelegateObject* m_OnDirtyLayoutCallback = nullptr;
    Managed::DelegateObject* m_OnDirtyVertsCallback = nullptr;
    Managed::DelegateObject* m_OnDirtyMaterialCallback = nullptr;
    // The cross-fade's runner, bound to this graphic; made by the constructor through
    // CreateColorTweenRunner.
    CoroutineTween::TweenRunner<CoroutineTween::ColorTween>* m_ColorTweenRunner = nullptr;
    // The cross-fade's step callback to the renderer's colour, made once per renderer: a button
    // changes state on every touch, and a new callback each time was garbage each time.
    Managed::ObjectHeader* m_ColorTweenCallback = nullptr; // a ColorTween::ColorTweenCallback
    CanvasRenderer* m_ColorTweenCallbackRenderer = nullptr;

    static inline Ref<Material> s_DefaultUI;
    static inline Ref<Texture2D> s_WhiteTexture;

    Graphic();

    // Vertex lists for geometry building: at least kVboPoolCapacity vertices of capacity, emptied
    // on release.
    static ObjectPool<VertexList>& VboPool();

    static Ref<Material> get_defaultGraphicMaterial();

    Color get_color() const { return m_Color; }
    void set_color(Color value);
    int32_t get_depth();
    Ref<RectTransform> get_rectTransform();
    Ref<Canvas> get_canvas();
    Ref<CanvasRenderer> get_canvasRenderer();

    // --- virtuals (base bodies) ---
    void SetAllDirty();
    void SetLayoutDirty();
    void SetVerticesDirty();
    void SetMaterialDirty();
    Ref<Material> get_defaultMaterial() { return get_defaultGraphicMaterial(); }
    Ref<Material> get_material();
    void set_material(Ref<Material> value);
    Ref<Material> get_materialForRendering();
    Ref<Texture> get_mainTexture();
    void Rebuild(CanvasUpdate update);
    void UpdateGeometry();
    void UpdateMaterial();
    // One quad over the pixel-adjusted rect in the graphic's colour, UVs 0..1.
    void OnFillVBO(VertexList* vbo);
    void SetNativeSize() {}
    // False when a raycast filter on the object or an ancestor refuses sp (canvas groups above the
    // first one that ignores its parents are not asked).
    bool Raycast(Vector2 sp, Ref<Camera> eventCamera);
    bool IsDestroyed() const { return UIBehaviour::IsDestroyed(); }
    Ref<Transform> get_transform() const { return Component::get_transform(); }

    // UIBehaviour overrides.
    void OnEnable();
    void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnBeforeTransformParentChanged();
    void OnTransformParentChanged();
    void OnDidApplyAnimationProperties() { CallSetAllDirty(this); }

    Rect GetPixelAdjustedRect();
    Vector2 PixelAdjustPoint(Vector2 point);

    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    static Color CreateColorFromAlpha(float alpha) { return Color(0.0f, 0.0f, 0.0f, alpha); }

    void RegisterDirtyLayoutCallback(Managed::DelegateObject* action);
    void UnregisterDirtyLayoutCallback(Managed::DelegateObject* action);
    void RegisterDirtyVerticesCallback(Managed::DelegateObject* action);
    void UnregisterDirtyVerticesCallback(Managed::DelegateObject* action);
    void RegisterDirtyMaterialCallback(Managed::DelegateObject* action);
    void UnregisterDirtyMaterialCallback(Managed::DelegateObject* action);

    // The overrides of the graphic's class.
    static void CallSetAllDirty(Graphic* graphic);
    static void CallSetLayoutDirty(Graphic* graphic);
    static void CallSetVerticesDirty(Graphic* graphic);
    static void CallSetMaterialDirty(Graphic* graphic);
    static Ref<Material> CallGetDefaultMaterial(Graphic* graphic);
    static Ref<Material> CallGetMaterial(Graphic* graphic);
    static void CallSetMaterial(Graphic* graphic, Ref<Material> value);
    static Ref<Material> CallGetMaterialForRendering(Graphic* graphic);
    static Ref<Texture> CallGetMainTexture(Graphic* graphic);
    static void CallUpdateGeometry(Graphic* graphic);
    static void CallUpdateMaterial(Graphic* graphic);
    static void CallOnFillVBO(Graphic* graphic, VertexList* vbo);
    static void CallSetNativeSize(Graphic* graphic);
    static bool CallRaycast(Graphic* graphic, Vector2 sp, Ref<Camera> eventCamera);

    static void RegisterManagedClass();

private:
    void CacheCanvas();
    void SendGraphicEnabledDisabled();
    // The tween runner's side of the cross-fade.
    void CreateColorTweenRunner();
    void StartColorTween(Color startColor, Color targetColor, float duration, int32_t tweenMode,
                         bool ignoreTimeScale);
};
} // namespace UI
} // namespace OrvexEngine
