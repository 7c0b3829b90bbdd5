#pragma once
// The canvas side of the UI as scripts see it: the vertex, character and line records that text
// layout produces and canvas renderers take, and the Canvas, CanvasGroup and CanvasRenderer
// wrappers over the canvas module's natives. Canvas's will-render event is raised by the engine
// (SendWillRenderCanvases, once a frame before the canvases draw); a canvas renderer refuses more
// than 65535 vertices with a warning and draws nothing.

#include "Platform/ManagedRuntime/Delegate.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Color32.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"
#include "ScriptApi/Vector3.h"
#include "ScriptApi/Vector4.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct List;
}

namespace OrvexEngine
{
struct Camera;
struct Material;
struct Texture;

// One vertex of UI geometry; it crosses to the engine in arrays and lists as this packed 60-byte
// record (position, normal, colour bytes, two texture coordinates, tangent).
struct UIVertex
{
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    // The class initialiser's values: white, tangent (1, 0, 0, -1), and the vertex made of them
    // with normal (0, 0, -1) and everything else zero.
    static Color32 s_DefaultColor;
    static Vector4 s_DefaultTangent;
    static UIVertex simpleVert;

    static void RegisterManagedClass();
};
static_assert(sizeof(UIVertex) == 60, "the natives read 60-byte vertices");

inline Color32 UIVertex::s_DefaultColor{255, 255, 255, 255};
inline Vector4 UIVertex::s_DefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};
inline UIVertex UIVertex::simpleVert{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f),
                                     Color32(255, 255, 255, 255),  Vector2(0.0f, 0.0f),
                                     Vector2(0.0f, 0.0f),          Vector4(1.0f, 0.0f, 0.0f, -1.0f)};

struct UICharInfo
{
    Vector2 cursorPos;
    float charWidth;

    static void RegisterManagedClass();
};

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;

    static void RegisterManagedClass();
};

enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};
void RegisterManagedClass(RenderMode*);

// Canvas.WillRenderCanvases (): combined members run earliest first.
struct WillRenderCanvases : Managed::DelegateObject
{
    static WillRenderCanvases* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    // An exception stops the later members and propagates.
    void Invoke();
    static void RegisterManagedClass();
};

struct Canvas : Behaviour
{
    // Null until a script subscribes; the collector scans it.
    static inline WillRenderCanvases* willRenderCanvases = nullptr;
    // Combine or remove without a lock (main thread); a result of another class raises
    // System.InvalidCastException.
    static void add_willRenderCanvases(WillRenderCanvases* value);
    static void remove_willRenderCanvases(WillRenderCanvases* value);
    // Raises willRenderCanvases now; nothing without subscribers.
    static void ForceUpdateCanvases();

    RenderMode get_renderMode() const;
    bool get_isRootCanvas() const;
    Ref<Camera> get_worldCamera() const;
    Rect get_pixelRect() const;
    float get_scaleFactor() const;
    void set_scaleFactor(float value);
    float get_referencePixelsPerUnit() const;
    void set_referencePixelsPerUnit(float value);
    bool get_pixelPerfect() const;
    int32_t get_renderOrder() const;
    int32_t get_sortingOrder() const;
    int32_t get_sortingLayerID() const;
    static Ref<Material> GetDefaultCanvasMaterial();
    static Ref<Material> GetDefaultCanvasTextMaterial();

    // Called by the engine (by name, no arguments) before the canvases render.
    static void SendWillRenderCanvases();

    static void RegisterManagedClass();
};

// The raycast filter of UI raycasts: false rejects a hit at sp seen from eventCamera.
struct ICanvasRaycastFilter : Managed::ObjectHeader
{
    static void RegisterManagedClass();
};

struct CanvasGroup : Behaviour
{
    float get_alpha() const;
    void set_alpha(float value);
    bool get_interactable() const;
    void set_interactable(bool value);
    bool get_blocksRaycasts() const;
    void set_blocksRaycasts(bool value);
    bool get_ignoreParentGroups() const;
    // The raycast filter: blocksRaycasts; both arguments are ignored.
    bool IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera) const;

    static void RegisterManagedClass();
};

struct CanvasRenderer : Component
{
    static constexpr int32_t kMaxVertices = 65535;

    void SetColor(Color color);
    Color GetColor() const;
    void set_isMask(bool value);
    void SetMaterial(Ref<Material> material, Ref<Texture> texture);
    Ref<Material> GetMaterial() const;
    // More than kMaxVertices: warns, empties the caller's list and passes it empty. A null list
    // raises System.NullReferenceException.
    void SetVertices(Managed::List<UIVertex>* vertices);
    // More than kMaxVertices: warns and passes size 0; the array is left as it is.
    void SetVertices(Managed::Array<UIVertex>* vertices, int32_t size);
    void Clear();
    int32_t get_absoluteDepth() const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
