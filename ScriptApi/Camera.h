#pragma once
// OrvexEngine.Camera with its three static render callbacks, the static Screen class, the
// Resolution record and the GUI layer's hit test. Nearly every member forwards to one native
// (CameraInternalCalls.h, the Screen natives of RenderTextureInternalCalls.h); the engine calls
// FireOnPreCull, FireOnPreRender and FireOnPostRender by name after each camera's game-object
// message, and they raise the callbacks, earliest combined first.

#include "Platform/ManagedRuntime/Delegate.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ray.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct Array;
}

namespace OrvexEngine
{
struct GameObject;
struct RenderTexture;

enum class CameraClearFlags : int32_t
{
    Skybox = 1,
    Color = 2,
    SolidColor = 2,
    Depth = 3,
    Nothing = 4,
};

enum class DepthTextureMode : int32_t
{
    None = 0,
    Depth = 1,
    DepthNormals = 2,
};

void RegisterManagedClass(CameraClearFlags*);
void RegisterManagedClass(DepthTextureMode*);

struct Camera;

// Camera.CameraCallback (Camera cam): combined members run in the order combined.
struct CameraCallback : Managed::DelegateObject
{
    static CameraCallback* New(Managed::ObjectHeader* target, const Managed::MethodRecord* method);
    // Calls every member with cam; an exception stops the later members and propagates.
    void Invoke(Camera* cam);
    static void RegisterManagedClass();
};

struct Camera : Behaviour
{
    // Plain public fields, null until a script assigns them; the collector scans them.
    static inline CameraCallback* onPreCull = nullptr;
    static inline CameraCallback* onPreRender = nullptr;
    static inline CameraCallback* onPostRender = nullptr;

    float get_nearClipPlane() const;
    float get_farClipPlane() const;
    void set_farClipPlane(float value);
    float get_depth() const;
    int32_t get_cullingMask() const;
    void set_cullingMask(int32_t value);
    int32_t get_eventMask() const;
    void set_backgroundColor(Color value);
    Rect get_pixelRect() const;
    void set_pixelRect(Rect value);
    RenderTexture* get_targetTexture() const;
    CameraClearFlags get_clearFlags() const;
    DepthTextureMode get_depthTextureMode() const;
    void set_depthTextureMode(DepthTextureMode value);
    Vector3 ScreenToViewportPoint(Vector3 position) const;
    Ray ScreenPointToRay(Vector3 position) const;
    // The mouse events' raycasts (internal to the scripting API).
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask) const;
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask) const;

    // Null when no enabled camera is tagged as the main one.
    static Camera* get_main();
    static int32_t get_allCamerasCount();
    // Fills cameras from index 0 and nulls the rest; a null array raises NullReferenceException,
    // one shorter than allCamerasCount an ArgumentException.
    static int32_t GetAllCameras(Managed::Array<Camera*>* cameras);

    // Called by the engine with each camera.
    static void FireOnPreCull(Camera* cam);
    static void FireOnPreRender(Camera* cam);
    static void FireOnPostRender(Camera* cam);

    static void RegisterManagedClass();
};

// A plain value: copies are independent.
struct Resolution
{
    int32_t m_Width = 0, m_Height = 0, m_RefreshRate = 0;

    int32_t get_width() const { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() const { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    void set_refreshRate(int32_t value) { m_RefreshRate = value; }

    static void RegisterManagedClass();
};

struct Screen : Managed::ObjectHeader
{
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static bool get_fullScreen();
    static void set_fullScreen(bool value);
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
    // preferredRefreshRate 0.
    static void SetResolution(int32_t width, int32_t height, bool fullscreen);

    static void RegisterManagedClass();
};

// The legacy overlays' elements (GUIText, GUITexture).
struct GUIElement : Behaviour
{
    static void RegisterManagedClass();
};

struct GUILayer : Behaviour
{
    // The element under the screen position, or null.
    GUIElement* HitTest(Vector3 screenPosition) const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
