/*
 * Implements the engine side of the scripting camera calls and registers each function under its
 * managed name. A call arrives with a managed handle, which CameraSelf turns into the native
 * camera or an exception; the function then reads or changes that camera and turns any object it
 * returns into a managed wrapper. The two mouse raycasts share PrepareMouseRay and differ in the
 * physics module they ask. RegisterCameraInternalCalls is the single entry point visible outside.
 */
#include "ScriptApi/CameraInternalCalls.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Physics2DModuleInterface.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cmath>
#include <vector>

namespace
{
// Shorter distances and directions give no ray worth casting.
constexpr float kMinimumRaycastDistance = 1.1920929e-07f;
// Also guards the division in PrepareMouseRay, which divides the direction by its length.
constexpr float kMinimumRayDirectionLength = 1e-5f;
// Layer 2 ("Ignore Raycast") never takes mouse events.
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

// Throws when the handle has no native camera behind it, which is why the callers use the result
// without a null test. The reference returned is to the native object, not to the handle passed
// in.
Camera& CameraSelf(ScriptingObjectPtr& self)
{
    return *GetNativeOrThrow<Camera>(&self);
}

float Camera_get_nearClipPlane(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetNear();
}

float Camera_get_farClipPlane(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetFar();
}

void Camera_set_farClipPlane(ScriptingObjectPtr self, float value)
{
    CameraSelf(self).SetFar(value);
}

float Camera_get_depth(ScriptingObjectPtr self)
{
    return CameraSelf(self).GetDepth();
}

int32_t Camera_get_cullingMask(ScriptingObjectPtr self)
{
    // The mask is unsigned in the engine and signed in managed code, with the same bits: all 32
    // layers read as -1, and setting -1 selects all of them again.
    return int32_t(CameraSelf(self).GetCullingMask());
}

void Camera_set_cullingMask(ScriptingObjectPtr self, int32_t mask)
{
    CameraSelf(self).SetCullingMask(uint32_t(mask));
}

int32_t Camera_get_eventMask(ScriptingObjectPtr self)
{
    return int32_t(CameraSelf(self).GetEventMask());
}

int32_t Camera_get_clearFlags(ScriptingObjectPtr self)
{
    return int32_t(CameraSelf(self).GetClearFlags());
}

int32_t Camera_get_depthTextureMode(ScriptingObjectPtr self)
{
    return int32_t(CameraSelf(self).GetDepthTextureMode());
}

// Stored as it comes: nothing else is told.
void Camera_set_depthTextureMode(ScriptingObjectPtr self, int32_t mode)
{
    CameraSelf(self).SetDepthTextureMode(uint32_t(mode));
}

void Camera_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, ColorRGBAf* color)
{
    CameraSelf(self).SetBackgroundColor(*color);
}

void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* rect)
{
    *rect = CameraSelf(self).ComputePixelRect(true);
}

void Camera_INTERNAL_set_pixelRect(ScriptingObjectPtr self, Rectf* rect)
{
    CameraSelf(self).SetPixelRect(*rect);
}

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    // Resolves the texture through its instance ID to the engine object first, and only then asks
    // for the managed wrapper.
    return ScriptingWrapperFor(PPtrDereference(CameraSelf(self).GetTargetTexture().GetInstanceID()));
}

void Camera_INTERNAL_CALL_ScreenToViewportPoint(Vector3f* result, ScriptingObjectPtr self, Vector3f* position)
{
    *result = CameraSelf(self).ScreenToViewportPoint(*position);
}

// Only x and y are used; position->z has no effect on the ray.
void Camera_INTERNAL_CALL_ScreenPointToRay(Ray* result, ScriptingObjectPtr self, Vector3f* position)
{
    *result = CameraSelf(self).ScreenPointToRay(position->x, position->y);
}

ScriptingObjectPtr Camera_get_main()
{
    return ScriptingWrapperFor(FindMainCamera());
}

int32_t Camera_get_allCamerasCount()
{
    return GetRenderManager().GetAllCamerasCount();
}

int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    // Has to come before the length is read, so that a null array raises its own exception.
    ScriptingCheckNotNull(cameras);
    const RenderManager& manager = GetRenderManager();
    const int length = ScriptingArrayLength(cameras);
    // Tested before anything is written: an array of 2 with 3 cameras raises and keeps its old
    // contents. A longer array is accepted.
    if (length < manager.GetAllCamerasCount())
        RaiseArgumentException("Passed in array to fill with cameras is to small to hold the number of cameras. "
                               "Use Camera.allCamerasCount to get the needed size.");
    // Main thread only, and the mouse events ask every frame: one list, reused once it has grown.
    static std::vector<Camera*> listed;
    listed.clear();
    manager.GetAllCameras(listed);
    int written = 0;
    for (Camera* camera : listed)
        ScriptingArraySetElement(cameras, written++, ScriptingWrapperFor(camera));
    // Clears entries left from an earlier call that found more cameras. With length 5 and 3
    // cameras, slots 0 to 2 are filled, 3 and 4 become null, and 3 is returned.
    for (int i = written; i < length; ++i)
        ScriptingArraySetElement(cameras, i, ScriptingNull());
    return written;
}

// The checks both mouse raycasts share: the ray's direction made unit length and the layers that
// take mouse events; false when there is nothing to cast.
bool PrepareMouseRay(Camera& camera, const Ray& ray, float distance, Ray& unitRay, uint32_t& layerMask)
{
    // Zero and negative distances end here too.
    if (distance < kMinimumRaycastDistance)
        return false;
    const float length = Magnitude(ray.direction);
    // Written as a negated greater-than so that a NaN length is rejected as well; a plain
    // less-or-equal test would let it through.
    if (!(length > kMinimumRayDirectionLength))
        return false;
    unitRay.origin = ray.origin;
    // A direction of (0, 0, 5) becomes (0, 0, 1). The distance is not rescaled, so it counts world
    // units along the ray whatever length the caller's direction had.
    unitRay.direction = ray.direction / length;
    // A layer must be in both camera masks. With culling mask 0111 and event mask 1101 in binary,
    // the common bits are 0101, and removing layer 2 leaves 0001. An empty result still returns
    // true, and the cast then runs with no layers.
    layerMask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    return true;
}

// The layer-mask argument of both raycasts is not used: the camera's masks decide.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, Ray* ray, float distance, int32_t)
{
    // Resolved before the module is looked up, so a camera without its native object raises even
    // where physics is absent.
    Camera& camera = CameraSelf(self);
    IRaycast* raycast = GetPhysicsRaycastInterface();
    if (raycast == nullptr)
        return ScriptingNull();
    Ray unitRay;
    uint32_t layerMask = 0;
    if (!PrepareMouseRay(camera, *ray, distance, unitRay, layerMask))
        return ScriptingNull();
    RaycastHit hit{};
    // The hit is read only after a successful cast; on a miss the function returns before asking
    // for a game object.
    if (!raycast->Raycast(unitRay, distance, layerMask, hit))
        return ScriptingNull();
    return ScriptingWrapperFor(raycast->GetHitGameObject(hit));
}

// The same checks against the 2D world: its module answers the first collider along the ray.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, Ray* ray, float distance,
                                                     int32_t)
{
    Camera& camera = CameraSelf(self);
    IPhysics2D* physics2D = GetPhysics2DModule();
    if (physics2D == nullptr)
        return ScriptingNull();
    Ray unitRay;
    uint32_t layerMask = 0;
    if (!PrepareMouseRay(camera, *ray, distance, unitRay, layerMask))
        return ScriptingNull();
    RaycastHit2D hit{};
    // The interface takes a signed mask; the cast keeps the bits.
    if (!physics2D->RayIntersectFirst(unitRay, distance, static_cast<int>(layerMask), hit))
        return ScriptingNull();
    return ScriptingWrapperFor(physics2D->GetHitGameObject(hit));
}
} // namespace

void RegisterCameraInternalCalls()
{
    // These names stop before the parameter list, while the slots in Camera.cpp include it. The
    // part up to the parenthesis must be spelled the same on both sides, and a new native needs an
    // entry here as well as a slot there.
    AddInternalCall("OrvexEngine.Camera::get_nearClipPlane", &Camera_get_nearClipPlane);
    AddInternalCall("OrvexEngine.Camera::get_farClipPlane", &Camera_get_farClipPlane);
    AddInternalCall("OrvexEngine.Camera::set_farClipPlane", &Camera_set_farClipPlane);
    AddInternalCall("OrvexEngine.Camera::get_depth", &Camera_get_depth);
    AddInternalCall("OrvexEngine.Camera::get_cullingMask", &Camera_get_cullingMask);
    AddInternalCall("OrvexEngine.Camera::set_cullingMask", &Camera_set_cullingMask);
    AddInternalCall("OrvexEngine.Camera::get_eventMask", &Camera_get_eventMask);
    AddInternalCall("OrvexEngine.Camera::get_clearFlags", &Camera_get_clearFlags);
    AddInternalCall("OrvexEngine.Camera::get_depthTextureMode", &Camera_get_depthTextureMode);
    AddInternalCall("OrvexEngine.Camera::set_depthTextureMode", &Camera_set_depthTextureMode);
    AddInternalCall("OrvexEngine.Camera::INTERNAL_set_backgroundColor", &Camera_INTERNAL_set_backgroundColor);
    AddInternalCall("OrvexEngine.Camera::INTERNAL_get_pixelRect", &Camera_INTERNAL_get_pixelRect);
    AddInternalCall("OrvexEngine.Camera::INTERNAL_set_pixelRect", &Camera_INTERNAL_set_pixelRect);
    AddInternalCall("OrvexEngine.Camera::get_targetTexture", &Camera_get_targetTexture);
    AddInternalCall("OrvexEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
                    &Camera_INTERNAL_CALL_ScreenToViewportPoint);
    AddInternalCall("OrvexEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &Camera_INTERNAL_CALL_ScreenPointToRay);
    AddInternalCall("OrvexEngine.Camera::get_main", &Camera_get_main);
    AddInternalCall("OrvexEngine.Camera::get_allCamerasCount", &Camera_get_allCamerasCount);
    AddInternalCall("OrvexEngine.Camera::GetAllCameras", &Camera_GetAllCameras);
    AddInternalCall("OrvexEngine.Camera::INTERNAL_CALL_RaycastTry", &Camera_INTERNAL_CALL_RaycastTry);
    AddInternalCall("OrvexEngine.Camera::INTERNAL_CALL_RaycastTry2D", &Camera_INTERNAL_CALL_RaycastTry2D);
}
