/*
 * Carries the scripting API's camera, screen and GUI layer calls over to the engine's natives and
 * describes these classes to the managed runtime. A call converts its math structs into the
 * engine's own types, goes through a static slot bound to a native by name, and converts the
 * result back. Control also runs the other way: the FireOn methods read the static callback fields
 * and invoke the delegate found there. The RegisterManagedClass functions supply the names, fields
 * and methods under which managed code sees all this.
 */
#include "ScriptApi/Camera.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using CameraObjectPtr = ScriptingObjectPtr;

// The text names the native with its managed parameter list, while the template argument gives the
// C++ signature used for the call. That signature has to agree with the function registered under
// the name, in argument order as well as in types.
InternalCallSlot<float(CameraObjectPtr)> s_CamGetNearClipPlane{"OrvexEngine.Camera::get_nearClipPlane()"};
InternalCallSlot<float(CameraObjectPtr)> s_CamGetFarClipPlane{"OrvexEngine.Camera::get_farClipPlane()"};
InternalCallSlot<void(CameraObjectPtr, float)> s_CamSetFarClipPlane{"OrvexEngine.Camera::set_farClipPlane(System.Single)"};
InternalCallSlot<float(CameraObjectPtr)> s_CamGetDepth{"OrvexEngine.Camera::get_depth()"};
InternalCallSlot<int32_t(CameraObjectPtr)> s_CamGetCullingMask{"OrvexEngine.Camera::get_cullingMask()"};
InternalCallSlot<void(CameraObjectPtr, int32_t)> s_CamSetCullingMask{"OrvexEngine.Camera::set_cullingMask(System.Int32)"};
InternalCallSlot<int32_t(CameraObjectPtr)> s_CamGetEventMask{"OrvexEngine.Camera::get_eventMask()"};
// Structs travel by pointer, matching the & in the managed signature; the wrappers below point
// these at locals on their own stack.
InternalCallSlot<void(CameraObjectPtr, ColorRGBAf*)> s_CamSetBackgroundColor{
    "OrvexEngine.Camera::INTERNAL_set_backgroundColor(OrvexEngine.Color&)"};
InternalCallSlot<void(CameraObjectPtr, Rectf*)> s_CamGetPixelRect{"OrvexEngine.Camera::INTERNAL_get_pixelRect(OrvexEngine.Rect&)"};
InternalCallSlot<void(CameraObjectPtr, Rectf*)> s_CamSetPixelRect{"OrvexEngine.Camera::INTERNAL_set_pixelRect(OrvexEngine.Rect&)"};
// CameraObjectPtr is only an alias of the general object handle, so here the argument is a camera
// and the result a texture. The compiler does not tell such handles apart.
InternalCallSlot<CameraObjectPtr(CameraObjectPtr)> s_CamGetTargetTexture{"OrvexEngine.Camera::get_targetTexture()"};
InternalCallSlot<int32_t(CameraObjectPtr)> s_CamGetClearFlags{"OrvexEngine.Camera::get_clearFlags()"};
InternalCallSlot<int32_t(CameraObjectPtr)> s_CamGetDepthTextureMode{"OrvexEngine.Camera::get_depthTextureMode()"};
InternalCallSlot<void(CameraObjectPtr, int32_t)> s_CamSetDepthTextureMode{
    "OrvexEngine.Camera::set_depthTextureMode(OrvexEngine.DepthTextureMode)"};
// A struct result is written through a leading pointer that comes before the camera and does not
// appear in the managed parameter list. Swapping the first two arguments would break the call.
InternalCallSlot<void(Vector3f*, CameraObjectPtr, Vector3f*)> s_CamScreenToViewportPoint{
    "OrvexEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(OrvexEngine.Camera,OrvexEngine.Vector3&)"};
InternalCallSlot<void(::Ray*, CameraObjectPtr, Vector3f*)> s_CamScreenPointToRay{
    "OrvexEngine.Camera::INTERNAL_CALL_ScreenPointToRay(OrvexEngine.Camera,OrvexEngine.Vector3&)"};
// The returned handle is the game object that was hit, not a camera.
InternalCallSlot<CameraObjectPtr(CameraObjectPtr, ::Ray*, float, int32_t)> s_CamRaycastTry{
    "OrvexEngine.Camera::INTERNAL_CALL_RaycastTry(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32)"};
InternalCallSlot<CameraObjectPtr(CameraObjectPtr, ::Ray*, float, int32_t)> s_CamRaycastTry2D{
    "OrvexEngine.Camera::INTERNAL_CALL_RaycastTry2D(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32)"};
InternalCallSlot<CameraObjectPtr()> s_CamGetMain{"OrvexEngine.Camera::get_main()"};
InternalCallSlot<int32_t()> s_CamGetAllCamerasCount{"OrvexEngine.Camera::get_allCamerasCount()"};
InternalCallSlot<int32_t(ScriptingArrayPtr)> s_CamGetAllCameras{
    "OrvexEngine.Camera::GetAllCameras(OrvexEngine.Camera[])"};

// The Screen members are static, so these slots take no object handle.
InternalCallSlot<int32_t()> s_ScreenGetWidth{"OrvexEngine.Screen::get_width()"};
InternalCallSlot<int32_t()> s_ScreenGetHeight{"OrvexEngine.Screen::get_height()"};
InternalCallSlot<float()> s_ScreenGetDpi{"OrvexEngine.Screen::get_dpi()"};
InternalCallSlot<bool()> s_ScreenGetFullScreen{"OrvexEngine.Screen::get_fullScreen()"};
InternalCallSlot<void(bool)> s_ScreenSetFullScreen{"OrvexEngine.Screen::set_fullScreen(System.Boolean)"};
InternalCallSlot<void(int32_t, int32_t, bool, int32_t)> s_ScreenSetResolution{
    "OrvexEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)"};

InternalCallSlot<CameraObjectPtr(CameraObjectPtr, Vector3f*)> s_CamGUILayerHitTest{
    "OrvexEngine.GUILayer::INTERNAL_CALL_HitTest(OrvexEngine.GUILayer,OrvexEngine.Vector3&)"};

// Lets const methods call slots whose handle type is not const. Despite its name it accepts any
// managed object, and GUILayer uses it too.
CameraObjectPtr CameraSelfOf(const Managed::ObjectHeader* object)
{
    return const_cast<Managed::ObjectHeader*>(object);
}

::Ray CameraRayToNative(const Ray& ray)
{
    ::Ray native;
    // Copied as it stands, without normalising: the raycast natives scale the direction to unit
    // length themselves and reject one that is too short.
    native.origin = Vector3f(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z);
    native.direction = Vector3f(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z);
    return native;
}

// Takes the delegate as a parameter, so the null test and the call use the same one even if a
// running callback assigns a new value to the static field.
void FireCameraCallback(CameraCallback* callback, Camera* cam)
{
    if (callback != nullptr)
        callback->Invoke(cam);
}
} // namespace

// An enum cannot hold a static RegisterManagedClass of its own. The unnamed pointer parameter is
// never read and serves only to select the overload for this type.
void RegisterManagedClass(CameraClearFlags*)
{
    Managed::ClassBuilder<CameraClearFlags>(kEngineAssemblyFileName, kEngine, "CameraClearFlags", nullptr, kSealed)
        .Done();
}

void RegisterManagedClass(DepthTextureMode*)
{
    Managed::ClassBuilder<DepthTextureMode>(kEngineAssemblyFileName, kEngine, "DepthTextureMode", nullptr, kSealed)
        .Done();
}

CameraCallback* CameraCallback::New(Managed::ObjectHeader* target, const Managed::MethodRecord* method)
{
    return static_cast<CameraCallback*>(Managed::DelegateNew(Managed::ClassOf<CameraCallback>(), target, method));
}

void CameraCallback::Invoke(Camera* cam)
{
    // The array holds the object pointer itself, not the address of a variable that holds it.
    void* args[1] = {cam};
    // A managed exception comes back through this pointer rather than unwinding out of
    // DelegateInvoke. It is raised again below so that the caller of Invoke sees it; without that
    // step a failing callback would go unnoticed.
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(this, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

void CameraCallback::RegisterManagedClass()
{
    // A nested type of Camera in the engine assembly ("Camera/CameraCallback").
    Managed::ClassBuilder<CameraCallback>(kEngineAssemblyFileName, kEngine, "CameraCallback",
                                          Managed::Corlib().m_MulticastDelegate, kSealed)
        .Done();
}

float Camera::get_nearClipPlane() const { return s_CamGetNearClipPlane(CameraSelfOf(this)); }
float Camera::get_farClipPlane() const { return s_CamGetFarClipPlane(CameraSelfOf(this)); }
void Camera::set_farClipPlane(float value) { s_CamSetFarClipPlane(this, value); }
float Camera::get_depth() const { return s_CamGetDepth(CameraSelfOf(this)); }
int32_t Camera::get_cullingMask() const { return s_CamGetCullingMask(CameraSelfOf(this)); }
void Camera::set_cullingMask(int32_t value) { s_CamSetCullingMask(this, value); }
int32_t Camera::get_eventMask() const { return s_CamGetEventMask(CameraSelfOf(this)); }

void Camera::set_backgroundColor(Color value)
{
    // The local lives only until this function returns, which suffices because the native
    // dereferences the pointer during the call.
    ColorRGBAf local(value.r, value.g, value.b, value.a);
    s_CamSetBackgroundColor(this, &local);
}

Rect Camera::get_pixelRect() const
{
    // Zeroed first, then overwritten as a whole by the native.
    Rectf local{};
    s_CamGetPixelRect(CameraSelfOf(this), &local);
    return Rect(local.x, local.y, local.width, local.height);
}

void Camera::set_pixelRect(Rect value)
{
    // Both types hold a corner plus width and height, so the fields map one to one and no maximum
    // has to be converted.
    Rectf local(value.m_XMin, value.m_YMin, value.m_Width, value.m_Height);
    s_CamSetPixelRect(this, &local);
}

RenderTexture* Camera::get_targetTexture() const
{
    // The cast makes no check at run time. It relies on the native returning the wrapper of the
    // camera's target texture, and a null handle stays null.
    return static_cast<RenderTexture*>(s_CamGetTargetTexture(CameraSelfOf(this)));
}

CameraClearFlags Camera::get_clearFlags() const
{
    // The number is carried over unchanged, so the enum's values have to agree with the engine's.
    // A result of 2 equals both Color and SolidColor, which share that value.
    return static_cast<CameraClearFlags>(s_CamGetClearFlags(CameraSelfOf(this)));
}

DepthTextureMode Camera::get_depthTextureMode() const
{
    // The values are bits: 3, meaning Depth and DepthNormals together, has no enumerator of its
    // own yet passes through this cast and the setter's cast unchanged.
    return static_cast<DepthTextureMode>(s_CamGetDepthTextureMode(CameraSelfOf(this)));
}

void Camera::set_depthTextureMode(DepthTextureMode value) { s_CamSetDepthTextureMode(this, int32_t(value)); }

Vector3 Camera::ScreenToViewportPoint(Vector3 position) const
{
    Vector3f local(position.x, position.y, position.z);
    Vector3f result{};
    s_CamScreenToViewportPoint(&result, CameraSelfOf(this), &local);
    return Vector3(result.x, result.y, result.z);
}

Ray Camera::ScreenPointToRay(Vector3 position) const
{
    // The z component is handed over, but the native builds the ray from x and y alone, so
    // positions differing only in z give the same ray.
    Vector3f local(position.x, position.y, position.z);
    ::Ray result{};
    s_CamScreenPointToRay(&result, CameraSelfOf(this), &local);
    // The native's direction is unit length already; no second normalisation.
    Ray ray;
    ray.m_Origin = Vector3(result.origin.x, result.origin.y, result.origin.z);
    ray.m_Direction = Vector3(result.direction.x, result.direction.y, result.direction.z);
    return ray;
}

// Gives null when nothing is hit, when the physics module is absent, or when the distance or
// direction is too short to cast. The layerMask argument does not narrow the result, since the
// native takes its layers from the camera.
GameObject* Camera::RaycastTry(Ray ray, float distance, int32_t layerMask) const
{
    ::Ray local = CameraRayToNative(ray);
    return static_cast<GameObject*>(s_CamRaycastTry(CameraSelfOf(this), &local, distance, layerMask));
}

// Follows the same path as RaycastTry, with the 2D physics module answering instead.
GameObject* Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask) const
{
    ::Ray local = CameraRayToNative(ray);
    return static_cast<GameObject*>(s_CamRaycastTry2D(CameraSelfOf(this), &local, distance, layerMask));
}

Camera* Camera::get_main() { return static_cast<Camera*>(s_CamGetMain()); }
int32_t Camera::get_allCamerasCount() { return s_CamGetAllCamerasCount(); }
// Returns how many cameras were written, which can be less than the array's length; callers should
// loop to this count.
int32_t Camera::GetAllCameras(Managed::Array<Camera*>* cameras) { return s_CamGetAllCameras(cameras); }

// The field is read at each call, so a callback assigned between two cameras takes effect from the
// next one. As the engine finds these three by name, renaming one means changing its registered
// string and the engine's lookup together.
void Camera::FireOnPreCull(Camera* cam) { FireCameraCallback(onPreCull, cam); }
void Camera::FireOnPreRender(Camera* cam) { FireCameraCallback(onPreRender, cam); }
void Camera::FireOnPostRender(Camera* cam) { FireCameraCallback(onPostRender, cam); }

void Camera::RegisterManagedClass()
{
    using namespace Managed;
    // StaticField is given the address of the C++ variable itself, so a delegate a script assigns
    // is the one the FireOn methods read. The strings are the names managed code binds to and must
    // stay as they are even if a C++ member is renamed.
    ClassBuilder<Camera>(kEngineAssemblyFileName, kEngine, "Camera", ClassOf<Behaviour>(),
                         kTypeAttrPublic | kTypeAttrSealed)
        .StaticField("onPreCull", &Camera::onPreCull)
        .StaticField("onPreRender", &Camera::onPreRender)
        .StaticField("onPostRender", &Camera::onPostRender)
        .Method<&Camera::get_nearClipPlane>("get_nearClipPlane")
        .Method<&Camera::get_farClipPlane>("get_farClipPlane")
        .Method<&Camera::set_farClipPlane>("set_farClipPlane")
        .Method<&Camera::get_depth>("get_depth")
        .Method<&Camera::get_cullingMask>("get_cullingMask")
        .Method<&Camera::set_cullingMask>("set_cullingMask")
        .Method<&Camera::get_eventMask>("get_eventMask")
        .Method<&Camera::set_backgroundColor>("set_backgroundColor")
        .Method<&Camera::get_pixelRect>("get_pixelRect")
        .Method<&Camera::set_pixelRect>("set_pixelRect")
        .Method<&Camera::get_targetTexture>("get_targetTexture")
        .Method<&Camera::get_clearFlags>("get_clearFlags")
        .Method<&Camera::get_depthTextureMode>("get_depthTextureMode")
        .Method<&Camera::set_depthTextureMode>("set_depthTextureMode")
        .Method<&Camera::ScreenToViewportPoint>("ScreenToViewportPoint")
        .Method<&Camera::ScreenPointToRay>("ScreenPointToRay")
        .Method<&Camera::RaycastTry>("RaycastTry", kMethodPrivate)
        .Method<&Camera::RaycastTry2D>("RaycastTry2D", kMethodPrivate)
        .Method<&Camera::get_main>("get_main")
        .Method<&Camera::get_allCamerasCount>("get_allCamerasCount")
        .Method<&Camera::GetAllCameras>("GetAllCameras")
        // The engine invokes these at each camera's cull, render and after its render.
        .Method<&Camera::FireOnPreCull>("FireOnPreCull", kMethodPrivate)
        .Method<&Camera::FireOnPreRender>("FireOnPreRender", kMethodPrivate)
        .Method<&Camera::FireOnPostRender>("FireOnPostRender", kMethodPrivate)
        .Done();
    // The returned class is not used; the call is made for its effect, once the builder for
    // Camera, in which the callback type is nested, has finished.
    ClassOf<CameraCallback>();
}

void Resolution::RegisterManagedClass()
{
    // The fields are public in C++ but registered as private, so managed code is meant to go
    // through the accessors. The member pointers tie each name to its field, whatever the order in
    // the struct.
    Managed::ClassBuilder<Resolution>(kEngineAssemblyFileName, kEngine, "Resolution", nullptr, kSealed)
        .Field("m_Width", &Resolution::m_Width, Managed::kFieldPrivate)
        .Field("m_Height", &Resolution::m_Height, Managed::kFieldPrivate)
        .Field("m_RefreshRate", &Resolution::m_RefreshRate, Managed::kFieldPrivate)
        .Method<&Resolution::get_width>("get_width")
        .Method<&Resolution::set_width>("set_width")
        .Method<&Resolution::get_height>("get_height")
        .Method<&Resolution::set_height>("set_height")
        .Method<&Resolution::get_refreshRate>("get_refreshRate")
        .Method<&Resolution::set_refreshRate>("set_refreshRate")
        .Done();
}

int32_t Screen::get_width() { return s_ScreenGetWidth(); }
int32_t Screen::get_height() { return s_ScreenGetHeight(); }
float Screen::get_dpi() { return s_ScreenGetDpi(); }
bool Screen::get_fullScreen() { return s_ScreenGetFullScreen(); }
void Screen::set_fullScreen(bool value) { s_ScreenSetFullScreen(value); }

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    s_ScreenSetResolution(width, height, fullscreen, preferredRefreshRate);
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen)
{
    // Forwards to the longer overload, so both forms reach the native through one slot.
    SetResolution(width, height, fullscreen, 0);
}

void Screen::RegisterManagedClass()
{
    using SetResolution4 = void (*)(int32_t, int32_t, bool, int32_t);
    using SetResolution3 = void (*)(int32_t, int32_t, bool);
    // SetResolution is overloaded, so its bare address would be ambiguous as a template argument;
    // each cast picks one overload. Both are registered under the same name and differ only in
    // their parameters.
    Managed::ClassBuilder<Screen>(kEngineAssemblyFileName, kEngine, "Screen", nullptr, kSealed)
        .Method<&Screen::get_width>("get_width")
        .Method<&Screen::get_height>("get_height")
        .Method<&Screen::get_dpi>("get_dpi")
        .Method<&Screen::get_fullScreen>("get_fullScreen")
        .Method<&Screen::set_fullScreen>("set_fullScreen")
        .Method<static_cast<SetResolution4>(&Screen::SetResolution)>("SetResolution")
        .Method<static_cast<SetResolution3>(&Screen::SetResolution)>("SetResolution")
        .Done();
}

void GUIElement::RegisterManagedClass()
{
    // Public but not sealed, unlike GUILayer below, which leaves room for the element classes to
    // derive from it.
    Managed::ClassBuilder<GUIElement>(kEngineAssemblyFileName, kEngine, "GUIElement", Managed::ClassOf<Behaviour>(),
                                      Managed::kTypeAttrPublic)
        .Done();
}

GUIElement* GUILayer::HitTest(Vector3 screenPosition) const
{
    // The native receives a pointer to this copy, and a null result passes through the cast as
    // null.
    Vector3f local(screenPosition.x, screenPosition.y, screenPosition.z);
    return static_cast<GUIElement*>(s_CamGUILayerHitTest(CameraSelfOf(this), &local));
}

void GUILayer::RegisterManagedClass()
{
    Managed::ClassBuilder<GUILayer>(kEngineAssemblyFileName, kEngine, "GUILayer", Managed::ClassOf<Behaviour>(),
                                    Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Method<&GUILayer::HitTest>("HitTest")
        .Done();
}
} // namespace OrvexEngine
