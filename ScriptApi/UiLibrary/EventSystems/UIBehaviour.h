#pragma once
// UIBehaviour: the base of the UI library's components. Its callbacks are empty virtual methods
// that subclasses override; the engine calls them by name. IsActive is virtual too, so C++ callers
// that hold a component of an unknown subclass use CallIsActive.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

namespace OrvexEngine
{
namespace EventSystems
{
// Protected methods (family access).
constexpr uint16_t kMethodProtected = 0x4;

struct UIBehaviour : MonoBehaviour
{
    void Awake() {}
    void OnEnable() {}
    void Start() {}
    void OnDisable() {}
    void OnDestroy() {}
    // Enabled, active and enabled, and its game object active in the hierarchy.
    bool IsActive() const;
    void OnRectTransformDimensionsChange() {}
    void OnBeforeTransformParentChanged() {}
    void OnTransformParentChanged() {}
    void OnDidApplyAnimationProperties() {}
    void OnCanvasGroupChanged() {}
    // True once the component's engine object is gone.
    bool IsDestroyed() const { return !Ref<const UIBehaviour>(this); }

    // The override of IsActive that the behaviour's class runs (false for null).
    static bool CallIsActive(UIBehaviour* behaviour);

    static void RegisterManagedClass();
};
} // namespace EventSystems
} // namespace OrvexEngine
