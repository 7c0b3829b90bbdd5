#pragma once
// OrvexEngine.ControllerColliderHit: what "OnControllerColliderHit" hands a script, one per shape
// or controller a character controller's move touched. The physics layer writes it (its view is
// ScriptingControllerColliderHitFields): the two references first, pointer-sized; scripts read it.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Collider;
struct Component;
struct GameObject;
struct Transform;

struct ControllerColliderHit : Managed::ObjectHeader
{
    // The controller typed as a component until the scripting API has the controller's class.
    Ref<Component> m_Controller;
    Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;

    Ref<Component> get_controller() const { return m_Controller; }
    Ref<Collider> get_collider() const { return m_Collider; }
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    // The collider's.
    Ref<GameObject> get_gameObject() const;
    Ref<Transform> get_transform() const;

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
