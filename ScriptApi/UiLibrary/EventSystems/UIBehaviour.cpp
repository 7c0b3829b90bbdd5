/*
 * Supplies the active test for UI components and registers their shared base class with the
 * managed runtime. Registration stores the method record of IsActive in s_IsActive, and
 * CallIsActive uses that record to run whichever override the object's own class has.
 */
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace EventSystems
{
namespace
{
// Null until RegisterManagedClass has run.
const Managed::MethodRecord* s_IsActive = nullptr;
}

// This is the base answer; calling it directly from C++ bypasses any subclass override, which
// CallIsActive does not.
bool UIBehaviour::IsActive() const
{
    return get_enabled() && get_isActiveAndEnabled() && get_gameObject()->get_activeInHierarchy();
}

bool UIBehaviour::CallIsActive(UIBehaviour* behaviour)
{
    if (behaviour == nullptr)
        return false;
    // The result is dropped: the call is here so that the class is registered, and s_IsActive
    // filled in, before the next line reads it.
    Managed::ClassOf<UIBehaviour>();
    // The override returns its bool as a boxed object; a null result is read as not active.
    Managed::ObjectHeader* boxed = UI::CallOverrideOrRaise(behaviour, s_IsActive, nullptr);
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

// The class is registered as abstract. IsActive is public, while the engine callbacks are
// protected.
void UIBehaviour::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t callback = kMethodProtected | kMethodVirtual;
    ClassRecord* record =
        ClassBuilder<UIBehaviour>(kUiAssemblyFileName, kEventSystemsNamespace, "UIBehaviour",
                                  ClassOf<MonoBehaviour>(), kTypeAttrPublic | kTypeAttrAbstract)
            .Method<&UIBehaviour::Awake>("Awake", callback)
            .Method<&UIBehaviour::OnEnable>("OnEnable", callback)
            .Method<&UIBehaviour::Start>("Start", callback)
            .Method<&UIBehaviour::OnDisable>("OnDisable", callback)
            .Method<&UIBehaviour::OnDestroy>("OnDestroy", callback)
            .Method<&UIBehaviour::IsActive>("IsActive", kMethodPublic | kMethodVirtual)
            .Method<&UIBehaviour::OnRectTransformDimensionsChange>("OnRectTransformDimensionsChange", callback)
            .Method<&UIBehaviour::OnBeforeTransformParentChanged>("OnBeforeTransformParentChanged", callback)
            .Method<&UIBehaviour::OnTransformParentChanged>("OnTransformParentChanged", callback)
            .Method<&UIBehaviour::OnDidApplyAnimationProperties>("OnDidApplyAnimationProperties", callback)
            .Method<&UIBehaviour::OnCanvasGroupChanged>("OnCanvasGroupChanged", callback)
            .Method<&UIBehaviour::IsDestroyed>("IsDestroyed")
            .Done();
    // Looked up from the finished record, so this has to follow Done; the name must match the
    // string registered above.
    s_IsActive = UI::DeclaredMethod(record, "IsActive");
}
} // namespace EventSystems
} // namespace OrvexEngine
