#pragma once
// OrvexEngine.GameObject: the scene's node (name, layer, tag, active flag, its components, the
// first of which is its Transform). Queries that return one component through children or parents
// walk in the script layer; the rest are internal calls.
//
//   Ref<GameObject> made = GameObject::New(name);     // with a Transform, bound to the wrapper
//   Ref<cRunner> runner = made->AddComponent<cRunner>();

#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Component.h"

#include <cstdint>

namespace OrvexEngine
{
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
void RegisterManagedClass(SendMessageOptions*);

struct GameObject : Object
{
    // The constructors: a new wrapper bound to a new game object with a Transform, named `name`
    // or, for null, "New Game Object". (The managed runtime's parameterless constructor also runs
    // for wrappers the engine makes, so construction that creates an object is this factory.)
    static Ref<GameObject> New(Managed::StringObject* name = nullptr);

    Ref<Transform> get_transform() const;
    Ref<GameObject> get_gameObject() const { return const_cast<GameObject*>(this); }
    int32_t get_layer() const;
    void set_layer(int32_t value);
    bool get_activeSelf() const;
    bool get_activeInHierarchy() const;
    void SetActive(bool value);
    Managed::StringObject* get_tag() const;
    void set_tag(Managed::StringObject* value);
    bool CompareTag(Managed::StringObject* tag) const;
    static Ref<GameObject> FindGameObjectWithTag(Managed::StringObject* tag);
    void SendMessage(Managed::StringObject* methodName, Managed::ObjectHeader* value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);

    // `type` is a System.Type object.
    Ref<Component> AddComponent(Managed::ObjectHeader* componentType);
    Ref<Component> Internal_AddComponentWithType(Managed::ObjectHeader* componentType);
    Ref<Component> GetComponent(Managed::ObjectHeader* type) const;
    Ref<Component> GetComponentInChildren(Managed::ObjectHeader* type) const;
    Ref<Component> GetComponentInParent(Managed::ObjectHeader* type) const;
    Managed::Array<Component*>* GetComponentsInParent(Managed::ObjectHeader* type, bool includeInactive = false) const;

    template <typename T> Ref<T> GetComponent() const;
    template <typename T> Ref<T> AddComponent();
    template <typename T> Ref<T> GetComponentInChildren() const;
    template <typename T> Managed::Array<T*>* GetComponents() const;
    template <typename T> void GetComponents(Managed::ObjectHeader* results) const;
    template <typename T> Managed::Array<T*>* GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> void GetComponentsInChildren(bool includeInactive, Managed::ObjectHeader* results) const;
    template <typename T> void GetComponentsInParent(bool includeInactive, Managed::ObjectHeader* results) const;

    static void RegisterManagedClass();

private:
    void GetComponentFastPath(Managed::ObjectHeader* type, void* oneFurtherThanResultValue) const;
    Managed::ObjectHeader* GetComponentsInternal(Managed::ObjectHeader* type, bool useSearchTypeAsArrayReturnType,
                                                 bool recursive, bool includeInactive, bool reverse,
                                                 Managed::ObjectHeader* resultList) const;
    friend struct Component;
};

template <typename T> Ref<T> GameObject::GetComponent() const
{
    CastHelper<T> helper;
    GetComponentFastPath(Binding::TypeOf<T>(), &helper.onePointerFurtherThanT);
    return helper.t;
}

template <typename T> Ref<T> GameObject::AddComponent()
{
    Managed::ObjectHeader* added = AddComponent(Binding::TypeOf<T>()).Get();
    return static_cast<T*>(Managed::ObjectIsInstance(added, Managed::ClassOf<T>()));
}

template <typename T> Ref<T> GameObject::GetComponentInChildren() const
{
    Managed::ObjectHeader* found = GetComponentInChildren(Binding::TypeOf<T>()).Get();
    return static_cast<T*>(Binding::CastToClass(found, Managed::ClassOf<T>()));
}

template <typename T> Managed::Array<T*>* GameObject::GetComponents() const
{
    return static_cast<Managed::Array<T*>*>(GetComponentsInternal(Binding::TypeOf<T>(), true, false, true, false, nullptr));
}

template <typename T> void GameObject::GetComponents(Managed::ObjectHeader* results) const
{
    GetComponentsInternal(Binding::TypeOf<T>(), false, false, true, false, results);
}

template <typename T> Managed::Array<T*>* GameObject::GetComponentsInChildren(bool includeInactive) const
{
    return static_cast<Managed::Array<T*>*>(
        GetComponentsInternal(Binding::TypeOf<T>(), true, true, includeInactive, false, nullptr));
}

template <typename T>
void GameObject::GetComponentsInChildren(bool includeInactive, Managed::ObjectHeader* results) const
{
    GetComponentsInternal(Binding::TypeOf<T>(), true, true, includeInactive, false, results);
}

template <typename T> void GameObject::GetComponentsInParent(bool includeInactive, Managed::ObjectHeader* results) const
{
    GetComponentsInternal(Binding::TypeOf<T>(), true, true, includeInactive, true, results);
}
} // namespace OrvexEngine
