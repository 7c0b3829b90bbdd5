/*
 * Finds what lies under the mouse once a frame and turns changes between frames into mouse
 * messages to game objects. DoSendMouseEvents fills the three slots of m_CurrentHit by walking the
 * cameras, then hands each slot to SendEvents, which compares it with the slot's pressed hit and
 * last hit. Those two arrays are the only state carried from one frame to the next.
 * RegisterManagedClass has to run first, since it makes the arrays and the message strings.
 */
#include "ScriptApi/SendMouseEvents.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cmath>
#include <limits>

namespace OrvexEngine
{
namespace
{
// Covers the indices m_HitIndexGUI, m_HitIndexPhysics3D and m_HitIndexPhysics2D (0 to 2). It is
// both the length of the hit arrays and the bound of the loops over them, so a new slot has to
// raise it.
constexpr int32_t kSlotCount = 3;

enum MouseMessage
{
    kOnMouseDown,
    kOnMouseUp,
    kOnMouseUpAsButton,
    kOnMouseEnter,
    kOnMouseExit,
    kOnMouseOver,
    kOnMouseDrag,
    kMouseMessageCount
};
// Indexed by MouseMessage, so the order here has to follow the enum; a swapped pair would send the
// wrong message without any error.
constexpr const char* kMouseMessageNames[kMouseMessageCount] = {"OnMouseDown",  "OnMouseUp",   "OnMouseUpAsButton",
                                                                "OnMouseEnter", "OnMouseExit", "OnMouseOver",
                                                                "OnMouseDrag"};

// Made once and held through handles, so a message sent every frame makes no string.
Managed::StringObject* s_MessageNames[kMouseMessageCount] = {};

Managed::StringObject* MessageName(MouseMessage message)
{
    return s_MessageNames[message];
}

Managed::Array<HitInfo>* NewHitArray()
{
    return static_cast<Managed::Array<HitInfo>*>(Managed::ArrayNew(Managed::ClassOf<HitInfo>(), kSlotCount));
}

Vector3 MousePosition() { return Input::get_mousePosition(); }

// How far the mouse ray reaches: the clip range along the ray, unbounded for a ray across the view.
float MouseRayDistance(const Camera& camera, const Ray& ray)
{
    // A step along the ray advances z by this much, so covering the clip range takes its depth
    // divided by z. With clip planes at 1 and 101 and z = -0.5 the reach is |100 / -0.5| = 200;
    // fabs is needed because z may be negative.
    const float z = ray.m_Direction.z;
    if (Mathf::Approximately(0.0f, z))
        return std::numeric_limits<float>::infinity();
    return std::fabs((camera.get_farClipPlane() - camera.get_nearClipPlane()) / z);
}

// A camera that clears with a skybox or a colour paints over what earlier cameras drew, so its
// miss also drops their physics hits. With other flags the earlier picture shows through and the
// earlier hit stays.
bool ClearsBehind(CameraClearFlags flags)
{
    return flags == CameraClearFlags::Skybox || flags == CameraClearFlags::SolidColor;
}
} // namespace

void HitInfo::SendMessage(Managed::StringObject* name) const
{
    target->SendMessage(name, nullptr, SendMessageOptions::DontRequireReceiver);
}

// Two empty hits compare equal, so a mouse that stays over nothing takes the unchanged branch of
// SendEvents and sends nothing.
bool HitInfo::Compare(HitInfo lhs, HitInfo rhs)
{
    return lhs.target == rhs.target && lhs.camera == rhs.camera;
}

bool HitInfo::op_Implicit(HitInfo exists)
{
    return exists.target && exists.camera;
}

void SendMouseEvents::DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras)
{
    const Vector3 mousePosition = MousePosition();
    const int32_t count = Camera::get_allCamerasCount();
    // The loop below runs over m_Length, so the buffer has to be exactly as long as the camera
    // list, not merely long enough.
    if (m_Cameras == nullptr || m_Cameras->m_Length != count)
        m_Cameras = static_cast<Managed::Array<Camera*>*>(Managed::ArrayNew(Managed::ClassOf<Camera>(), count));
    Camera::GetAllCameras(m_Cameras);

    Managed::Array<HitInfo>& current = *m_CurrentHit;
    for (int32_t i = 0; i < kSlotCount; ++i)
        current[i] = HitInfo{};

    // When the GUI took the mouse the slots stay empty but SendEvents still runs: the object
    // hovered before gets its OnMouseExit, and a pressed one still gets OnMouseDrag or OnMouseUp.
    if (mouseUsed == 0)
    {
        for (int32_t c = 0; c < m_Cameras->m_Length; ++c)
        {
            Ref<Camera> camera = (*m_Cameras)[c];
            if (!camera)
                continue;
            if (skipRTCameras != 0 && Ref<RenderTexture>(camera->get_targetTexture()))
                continue;
            if (!camera->get_pixelRect().Contains(mousePosition))
                continue;

            // This comes before the event mask test, so a camera with an event mask of 0 can still
            // fill the GUI slot. A layer with no element under the mouse empties the slot; a
            // camera without a layer leaves it alone.
            if (Ref<GUILayer> layer = camera->GetComponent<GUILayer>())
            {
                Ref<GUIElement> element = layer->HitTest(mousePosition);
                if (element)
                    current[m_HitIndexGUI] = HitInfo{element->get_gameObject(), camera};
                else
                    current[m_HitIndexGUI] = HitInfo{};
            }

            const int32_t eventMask = camera->get_eventMask();
            if (eventMask == 0)
                continue;

            const Ray ray = camera->ScreenPointToRay(mousePosition);
            const float distance = MouseRayDistance(*camera, ray);
            // A layer has to be both drawn and open to events: culling mask 0110 with event mask
            // 0011 leaves 0010.
            const int32_t layerMask = camera->get_cullingMask() & eventMask;
            const bool clears = ClearsBehind(camera->get_clearFlags());

            Ref<GameObject> hit3D = camera->RaycastTry(ray, distance, layerMask);
            if (hit3D)
                current[m_HitIndexPhysics3D] = HitInfo{hit3D, camera};
            else if (clears)
                current[m_HitIndexPhysics3D] = HitInfo{};

            Ref<GameObject> hit2D = camera->RaycastTry2D(ray, distance, layerMask);
            if (hit2D)
                current[m_HitIndexPhysics2D] = HitInfo{hit2D, camera};
            else if (clears)
                current[m_HitIndexPhysics2D] = HitInfo{};
        }
    }

    // Messages go out only after the last camera, so an object whose hit was replaced by a later
    // camera hears nothing.
    for (int32_t i = 0; i < kSlotCount; ++i)
        SendEvents(i, (*m_CurrentHit)[i]);
}

void SendMouseEvents::SendEvents(int32_t i, HitInfo hit)
{
    const bool mouseDown = Input::GetMouseButtonDown(0);
    const bool mouseHeld = Input::GetMouseButton(0);
    // Read through the arrays every time: a message's receiver may run a frame of its own.
    if (mouseDown)
    {
        if (hit)
        {
            (*m_MouseDownHit)[i] = hit;
            (*m_MouseDownHit)[i].SendMessage(MessageName(kOnMouseDown));
        }
    }
    else if (!mouseHeld)
    {
        // The pressed hit is tested again here because its target or camera may have been
        // destroyed since the press; such an entry gets no message.
        if ((*m_MouseDownHit)[i])
        {
            // OnMouseUpAsButton requires the release to be over the same target through the same
            // camera as the press, and it precedes OnMouseUp. The entry is emptied only after
            // both, since both are sent through it.
            if (HitInfo::Compare(hit, (*m_MouseDownHit)[i]))
                (*m_MouseDownHit)[i].SendMessage(MessageName(kOnMouseUpAsButton));
            (*m_MouseDownHit)[i].SendMessage(MessageName(kOnMouseUp));
            (*m_MouseDownHit)[i] = HitInfo{};
        }
    }
    else if ((*m_MouseDownHit)[i])
    {
        (*m_MouseDownHit)[i].SendMessage(MessageName(kOnMouseDrag));
    }

    if (HitInfo::Compare(hit, (*m_LastHit)[i]))
    {
        if (hit)
            hit.SendMessage(MessageName(kOnMouseOver));
    }
    else
    {
        // The old object hears OnMouseExit before the new one hears OnMouseEnter. A last hit that
        // was destroyed in between tests false and is skipped.
        if ((*m_LastHit)[i])
            (*m_LastHit)[i].SendMessage(MessageName(kOnMouseExit));
        if (hit)
        {
            hit.SendMessage(MessageName(kOnMouseEnter));
            hit.SendMessage(MessageName(kOnMouseOver));
        }
    }
    (*m_LastHit)[i] = hit;
}

void HitInfo::RegisterManagedClass()
{
    // A nested type of SendMouseEvents in the engine assembly ("SendMouseEvents/HitInfo").
    Managed::ClassBuilder<HitInfo>(kEngineAssemblyFileName, kEngine, "HitInfo", nullptr, kSealed)
        .Field("target", &HitInfo::target)
        .Field("camera", &HitInfo::camera)
        .Method<&HitInfo::SendMessage>("SendMessage")
        .Method<&HitInfo::Compare>("Compare")
        .Method<&HitInfo::op_Implicit>("op_Implicit")
        .Done();
}

void SendMouseEvents::RegisterManagedClass()
{
    const uint16_t p = Managed::kFieldPrivate;
    Managed::ClassBuilder<SendMouseEvents>(kEngineAssemblyFileName, kEngine, "SendMouseEvents", nullptr, kSealed)
        .StaticField("m_LastHit", &m_LastHit, p)
        .StaticField("m_MouseDownHit", &m_MouseDownHit, p)
        .StaticField("m_CurrentHit", &m_CurrentHit, p)
        .StaticField("m_Cameras", &m_Cameras, p)
        .Method<&SendMouseEvents::DoSendMouseEvents>("DoSendMouseEvents", kPrivateStaticMethod)
        .Method<&SendMouseEvents::SendEvents>("SendEvents", kPrivateStaticMethod)
        .Done();
    // The static constructor's part: the hit arrays and the message names, once per process.
    if (m_LastHit == nullptr)
    {
        m_LastHit = NewHitArray();
        m_MouseDownHit = NewHitArray();
        m_CurrentHit = NewHitArray();
    }
    // The null test lets a repeated registration keep the strings and handles it already has.
    for (int message = 0; message < kMouseMessageCount; ++message)
        if (s_MessageNames[message] == nullptr)
        {
            s_MessageNames[message] = Managed::StringNew(kMouseMessageNames[message]);
            Managed::GCHandleNew(s_MessageNames[message]);
        }
}
} // namespace OrvexEngine
