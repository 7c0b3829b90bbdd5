#pragma once
// OrvexEngine.SendMouseEvents: once a frame the player loop asks which game objects lie under the
// mouse, through each enabled camera's GUI layer, 3D and 2D raycasts, and sends them "OnMouseDown",
// "OnMouseUp", "OnMouseUpAsButton", "OnMouseEnter", "OnMouseExit", "OnMouseOver" and
// "OnMouseDrag". Three slots (GUI layer, 3D, 2D) each keep the last hit and the pressed hit from
// frame to frame; the later camera in the list wins a slot. The hit arrays and the camera buffer
// are managed statics made once (the buffer again only when the camera count changes), so a
// frame allocates nothing on the script side.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

namespace Managed
{
template <typename T> struct Array;
struct StringObject;
} // namespace Managed

namespace OrvexEngine
{
struct Camera;
struct GameObject;

// One hit of a slot: present while both the target and the camera are live objects.
struct HitInfo
{
    Ref<GameObject> target;
    Ref<Camera> camera;

    // To the target, no receiver required; a null target raises NullReferenceException.
    void SendMessage(Managed::StringObject* name) const;
    // Same target and same camera (engine-object equality).
    static bool Compare(HitInfo lhs, HitInfo rhs);
    static bool op_Implicit(HitInfo exists);
    explicit operator bool() const { return op_Implicit(*this); }

    static void RegisterManagedClass();
};

struct SendMouseEvents : Managed::ObjectHeader
{
    static constexpr int32_t m_HitIndexGUI = 0;
    static constexpr int32_t m_HitIndexPhysics3D = 1;
    static constexpr int32_t m_HitIndexPhysics2D = 2;

    // Made with the class, three empty entries each.
    static inline Managed::Array<HitInfo>* m_LastHit = nullptr;
    static inline Managed::Array<HitInfo>* m_MouseDownHit = nullptr;
    static inline Managed::Array<HitInfo>* m_CurrentHit = nullptr;
    // All cameras of the frame; none until the first frame.
    static inline Managed::Array<Camera*>* m_Cameras = nullptr;

    // The per-frame entry the player loop invokes by name; mouseUsed is nonzero when the
    // immediate-mode GUI took the mouse this frame, skipRTCameras leaves out render-texture cameras.
    static void DoSendMouseEvents(int32_t mouseUsed, int32_t skipRTCameras);
    // The messages of one slot for this frame's hit.
    static void SendEvents(int32_t i, HitInfo hit);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
