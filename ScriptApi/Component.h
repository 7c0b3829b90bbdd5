#pragma once
// OrvexEngine.Component: the base of everything attached to a game object. Its queries search the
// component's game object; the generic ones share one body per family and only cast at the end:
//
//   Ref<Renderer> renderer = GetComponent<Renderer>();     // fast path, no cast in the script layer
//   for (Transform* t : *GetComponentsInChildren<Transform>(true)) ...

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/Object.h"

namespace OrvexEngine
{
struct GameObject;
struct Transform;

// The record the generic single-component queries hand to the fast path: the native stores the
// found component's wrapper in the word before `onePointerFurtherThanT`, which is `t`.
template <typename T> struct CastHelper
{
    Ref<T> t;
    void* onePointerFurtherThanT = nullptr;
};
static_assert(sizeof(CastHelper<Object>) == 2 * sizeof(void*), "t and the pointer after it, nothing between");

namespace Binding
{
// The runtime type object of a registered class.
Managed::ObjectHeader* TypeOfClass(Managed::ClassRecord* klass);
// Looked up once per type: the class keeps its type object alive (and in place) for the process,
// and per-frame queries should not take the runtime's type lock.
template <typename T> Managed::ObjectHeader* TypeOf()
{
    static Managed::ObjectHeader* const type = TypeOfClass(Managed::ClassOf<T>());
    return type;
}
} // namespace Binding

struct Component : Object
{
    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const;
    // The game object's tag; a component without game object raises the null-reference exception.
    Managed::StringObject* get_tag() const;
    bool CompareTag(Managed::StringObject* tag) const;

    // `type` is a System.Type object.
    Ref<Component> GetComponent(Managed::ObjectHeader* type) const;
    Ref<Component> GetComponentInChildren(Managed::ObjectHeader* type) const;
    Ref<Component> GetComponentInParent(Managed::ObjectHeader* type) const;
    // Fills `results` (a List of components) with the game object's own components of the type.
    void GetComponents(Managed::ObjectHeader* type, Managed::ObjectHeader* results) const;

    template <typename T> Ref<T> GetComponent() const;
    template <typename T> Ref<T> GetComponentInChildren() const;
    template <typename T> Ref<T> GetComponentInParent() const;
    template <typename T> Managed::Array<T*>* GetComponents() const;
    template <typename T> void GetComponents(Managed::ObjectHeader* results) const;
    template <typename T> Managed::Array<T*>* GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> void GetComponentsInChildren(bool includeInactive, Managed::ObjectHeader* results) const;
    template <typename T> void GetComponentsInChildren(Managed::ObjectHeader* results) const
    {
        GetComponentsInChildren<T>(false, results);
    }

    static void RegisterManagedClass();

private:
    // Stores the found wrapper (or null) in the word before `oneFurtherThanResultValue`.
    void GetComponentFastPath(Managed::ObjectHeader* type, void* oneFurtherThanResultValue) const;
    void GetComponentsForListInternal(Managed::ObjectHeader* searchType, Managed::ObjectHeader* resultList) const;
    // The game object's GetComponentsInternal with the receiver's game object (null raises).
    Managed::ArrayObject* GameObjectComponents(Managed::ObjectHeader* type, bool typedArray, bool recursive,
                                               bool includeInactive, Managed::ObjectHeader* results) const;
};

template <typename T> Ref<T> Component::GetComponent() const
{
    CastHelper<T> helper;
    GetComponentFastPath(Binding::TypeOf<T>(), &helper.onePointerFurtherThanT);
    return helper.t;
}

template <typename T> Ref<T> Component::GetComponentInChildren() const
{
    Managed::ObjectHeader* found = GetComponentInChildren(Binding::TypeOf<T>()).Get();
    return static_cast<T*>(Binding::CastToClass(found, Managed::ClassOf<T>()));
}

template <typename T> Ref<T> Component::GetComponentInParent() const
{
    Managed::ObjectHeader* found = GetComponentInParent(Binding::TypeOf<T>()).Get();
    return static_cast<T*>(Binding::CastToClass(found, Managed::ClassOf<T>()));
}

template <typename T> Managed::Array<T*>* Component::GetComponents() const
{
    // The native made the array with T as its element type.
    return static_cast<Managed::Array<T*>*>(GameObjectComponents(Binding::TypeOf<T>(), true, false, true, nullptr));
}

template <typename T> void Component::GetComponents(Managed::ObjectHeader* results) const
{
    GetComponentsForListInternal(Binding::TypeOf<T>(), results);
}

template <typename T> Managed::Array<T*>* Component::GetComponentsInChildren(bool includeInactive) const
{
    return static_cast<Managed::Array<T*>*>(
        GameObjectComponents(Binding::TypeOf<T>(), true, true, includeInactive, nullptr));
}

template <typename T> void Component::GetComponentsInChildren(bool includeInactive, Managed::ObjectHeader* results) const
{
    GameObjectComponents(Binding::TypeOf<T>(), true, true, includeInactive, results);
}
} // namespace OrvexEngine
