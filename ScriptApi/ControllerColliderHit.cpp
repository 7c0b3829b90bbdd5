#include "ScriptApi/ControllerColliderHit.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Physics3DGlue/CharacterController.h"
#include "ScriptApi/Component.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"

namespace OrvexEngine
{
// The physics layer writes these objects through its own view of them, field for field after the
// header (offsetof does not apply to a class with a base; the sizes must agree).
static_assert(sizeof(ControllerColliderHit) - sizeof(Managed::ObjectHeader) ==
              sizeof(ScriptingControllerColliderHitFields));
static_assert(sizeof(Ref<Component>) == sizeof(void*));

Ref<GameObject> ControllerColliderHit::get_gameObject() const
{
    return m_Collider ? m_Collider->get_gameObject() : nullptr;
}

Ref<Transform> ControllerColliderHit::get_transform() const
{
    return m_Collider ? m_Collider->get_transform() : nullptr;
}

void ControllerColliderHit::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t p = kFieldPrivate;
    ClassBuilder<ControllerColliderHit>(kEngineAssemblyFileName, kEngine, "ControllerColliderHit", nullptr,
                                        kTypeAttrPublic)
        .Field("m_Controller", &ControllerColliderHit::m_Controller, p)
        .Field("m_Collider", &ControllerColliderHit::m_Collider, p)
        .Field("m_Point", &ControllerColliderHit::m_Point, p)
        .Field("m_Normal", &ControllerColliderHit::m_Normal, p)
        .Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection, p)
        .Field("m_MoveLength", &ControllerColliderHit::m_MoveLength, p)
        .Field("m_Push", &ControllerColliderHit::m_Push, p)
        .Method<&ControllerColliderHit::get_controller>("get_controller")
        .Method<&ControllerColliderHit::get_collider>("get_collider")
        .Method<&ControllerColliderHit::get_point>("get_point")
        .Method<&ControllerColliderHit::get_normal>("get_normal")
        .Method<&ControllerColliderHit::get_moveDirection>("get_moveDirection")
        .Method<&ControllerColliderHit::get_moveLength>("get_moveLength")
        .Method<&ControllerColliderHit::get_gameObject>("get_gameObject")
        .Method<&ControllerColliderHit::get_transform>("get_transform")
        .Done();
}
} // namespace OrvexEngine
