/*
 * Forwards the script-side GameObject methods to engine functions held in static slots, passing
 * the wrapper object itself as the instance. The searches for one component through children or
 * parents run here instead, built from GetComponent, get_activeInHierarchy and the Transform
 * links. Queries for several components share one internal call that is steered by flags. The
 * registration at the end makes the non-template methods visible to managed code.
 */
#include "ScriptApi/GameObject.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/Transform.h"

namespace OrvexEngine
{
namespace
{
using GameObjectArg = ScriptingObjectPtr;

// In these slots the string names the managed method and its parameter types, while the template
// argument gives the C++ signature. Nothing derives one from the other, so they must be changed
// together. Instance methods leave the object out of the string: set_layer(System.Int32) is called
// with an object and an int32_t. This creation call lists the object, because it is an explicit
// parameter.
InternalCallSlot<void(GameObjectArg, ScriptingStringPtr)> s_GameObjectCreate{
    "OrvexEngine.GameObject::Internal_CreateGameObject(OrvexEngine.GameObject,System.String)"};
InternalCallSlot<GameObjectArg(GameObjectArg)> s_GameObjectGetTransform{"OrvexEngine.GameObject::get_transform()"};
InternalCallSlot<int32_t(GameObjectArg)> s_GameObjectGetLayer{"OrvexEngine.GameObject::get_layer()"};
InternalCallSlot<void(GameObjectArg, int32_t)> s_GameObjectSetLayer{"OrvexEngine.GameObject::set_layer(System.Int32)"};
InternalCallSlot<bool(GameObjectArg)> s_GameObjectActiveSelf{"OrvexEngine.GameObject::get_activeSelf()"};
InternalCallSlot<bool(GameObjectArg)> s_GameObjectActiveInHierarchy{"OrvexEngine.GameObject::get_activeInHierarchy()"};
InternalCallSlot<void(GameObjectArg, bool)> s_GameObjectSetActive{"OrvexEngine.GameObject::SetActive(System.Boolean)"};
InternalCallSlot<ScriptingStringPtr(GameObjectArg)> s_GameObjectGetTag{"OrvexEngine.GameObject::get_tag()"};
InternalCallSlot<void(GameObjectArg, ScriptingStringPtr)> s_GameObjectSetTag{"OrvexEngine.GameObject::set_tag(System.String)"};
InternalCallSlot<bool(GameObjectArg, ScriptingStringPtr)> s_GameObjectCompareTag{
    "OrvexEngine.GameObject::CompareTag(System.String)"};
// The search has no instance, so the tag is the only argument.
InternalCallSlot<GameObjectArg(ScriptingStringPtr)> s_GameObjectFindWithTag{
    "OrvexEngine.GameObject::FindGameObjectWithTag(System.String)"};
InternalCallSlot<void(GameObjectArg, ScriptingStringPtr, GameObjectArg, int32_t)> s_GameObjectSendMessage{
    "OrvexEngine.GameObject::SendMessage(System.String,System.Object,OrvexEngine.SendMessageOptions)"};
InternalCallSlot<GameObjectArg(GameObjectArg, GameObjectArg)> s_GameObjectAddComponent{
    "OrvexEngine.GameObject::Internal_AddComponentWithType(System.Type)"};
InternalCallSlot<GameObjectArg(GameObjectArg, GameObjectArg)> s_GameObjectGetComponent{"OrvexEngine.GameObject::GetComponent(System.Type)"};
// The void* corresponds to System.IntPtr and carries an address for the result, not an object.
InternalCallSlot<GameObjectArg(GameObjectArg, GameObjectArg, void*)> s_GameObjectFastPath{
    "OrvexEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)"};
// The four bools are told apart by position only: search type as array type, recursive, include
// inactive, reverse.
InternalCallSlot<GameObjectArg(GameObjectArg, GameObjectArg, bool, bool, bool, bool, GameObjectArg)> s_GameObjectGetComponentsInternal{
    "OrvexEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
    "System.Boolean,System.Object)"};

// The slots take a non-const object pointer, so const methods pass through here; non-const ones
// hand over `this` directly.
GameObjectArg GameObjectSelf(const GameObject* g)
{
    return const_cast<GameObject*>(g);
}
} // namespace

// The wrapper has to exist first, since the internal call binds the new engine object to it. Until
// that call returns, the wrapper stands for no game object.
Ref<GameObject> GameObject::New(Managed::StringObject* name)
{
    auto* wrapper = static_cast<GameObject*>(Managed::ObjectNew(Managed::ClassOf<GameObject>()));
    s_GameObjectCreate(wrapper, name);
    return wrapper;
}

Ref<Transform> GameObject::get_transform() const
{
    // The cast is unchecked and relies on the engine returning a Transform; null stays null.
    return static_cast<Transform*>(s_GameObjectGetTransform(GameObjectSelf(this)));
}

int32_t GameObject::get_layer() const
{
    return s_GameObjectGetLayer(GameObjectSelf(this));
}

void GameObject::set_layer(int32_t value)
{
    s_GameObjectSetLayer(this, value);
}

bool GameObject::get_activeSelf() const
{
    return s_GameObjectActiveSelf(GameObjectSelf(this));
}

bool GameObject::get_activeInHierarchy() const
{
    return s_GameObjectActiveInHierarchy(GameObjectSelf(this));
}

void GameObject::SetActive(bool value)
{
    s_GameObjectSetActive(this, value);
}

Managed::StringObject* GameObject::get_tag() const
{
    return s_GameObjectGetTag(GameObjectSelf(this));
}

void GameObject::set_tag(Managed::StringObject* value)
{
    s_GameObjectSetTag(this, value);
}

bool GameObject::CompareTag(Managed::StringObject* tag) const
{
    return s_GameObjectCompareTag(GameObjectSelf(this), tag);
}

Ref<GameObject> GameObject::FindGameObjectWithTag(Managed::StringObject* tag)
{
    return static_cast<GameObject*>(s_GameObjectFindWithTag(tag));
}

void GameObject::SendMessage(Managed::StringObject* methodName, Managed::ObjectHeader* value,
                             SendMessageOptions options)
{
    // The enum crosses as its underlying integer, so RequireReceiver is sent as 0 and
    // DontRequireReceiver as 1.
    s_GameObjectSendMessage(this, methodName, value, static_cast<int32_t>(options));
}

Ref<Component> GameObject::AddComponent(Managed::ObjectHeader* componentType)
{
    // The slot is bound to the engine's Internal_AddComponentWithType, so the method of that name
    // below can call AddComponent without looping back to itself.
    return static_cast<Component*>(s_GameObjectAddComponent(this, componentType));
}

Ref<Component> GameObject::Internal_AddComponentWithType(Managed::ObjectHeader* componentType)
{
    return AddComponent(componentType);
}

Ref<Component> GameObject::GetComponent(Managed::ObjectHeader* type) const
{
    return static_cast<Component*>(s_GameObjectGetComponent(GameObjectSelf(this), type));
}

// Nothing is returned; the result arrives through the pointer. The template GetComponent passes
// the address of the helper's onePointerFurtherThanT and then reads the component from helper.t,
// so the layout of that helper is part of the contract.
void GameObject::GetComponentFastPath(Managed::ObjectHeader* type, void* oneFurtherThanResultValue) const
{
    s_GameObjectFastPath(GameObjectSelf(this), type, oneFurtherThanResultValue);
}

// With a null resultList the callers use the returned array; with a list they ignore the return
// value. GetComponents<T>, for example, passes true, false, true, false: a typed array, this
// object only, inactive included, not reversed.
Managed::ObjectHeader* GameObject::GetComponentsInternal(Managed::ObjectHeader* type,
                                                         bool useSearchTypeAsArrayReturnType, bool recursive,
                                                         bool includeInactive, bool reverse,
                                                         Managed::ObjectHeader* resultList) const
{
    return s_GameObjectGetComponentsInternal(GameObjectSelf(this), type, useSearchTypeAsArrayReturnType, recursive,
                                             includeInactive, reverse, resultList);
}

Ref<Component> GameObject::GetComponentInChildren(Managed::ObjectHeader* type) const
{
    // Depth first, pre-order. An inactive object contributes nothing of its own, but its children
    // are still visited (they are inactive too, so nothing below it is found).
    if (get_activeInHierarchy())
    {
        // The object's own component wins over any below it. If A has children B and C, and B has
        // child D, the order is A, B, D, C.
        Ref<Component> own = GetComponent(type);
        if (own)
            return own;
    }
    // Without a transform there are no children to walk, so the search ends here.
    Ref<Transform> transform = get_transform();
    if (!transform)
        return nullptr;
    for (Transform::Enumerator* children = transform->GetEnumerator(); children->MoveNext();)
    {
        Ref<Transform> child = children->get_Current();
        // Recurses once per level of the hierarchy, and the first match stops the walk at every
        // level above.
        Ref<Component> found = child->get_gameObject()->GetComponentInChildren(type);
        if (found)
            return found;
    }
    return nullptr;
}

// Checks this object first, then climbs with a loop, so the nearest match wins.
Ref<Component> GameObject::GetComponentInParent(Managed::ObjectHeader* type) const
{
    if (get_activeInHierarchy())
    {
        Ref<Component> own = GetComponent(type);
        if (own)
            return own;
    }
    Ref<Transform> current = get_transform()->get_parent();
    while (current)
    {
        Ref<GameObject> gameObject = current->get_gameObject();
        // An inactive ancestor is passed over but does not end the climb. If this object's parent
        // is inactive and its grandparent is active, the grandparent's component can still be
        // found.
        if (gameObject->get_activeInHierarchy())
        {
            Ref<Component> found = gameObject->GetComponent(type);
            if (found)
                return found;
        }
        // A root has no parent, so the null ends the loop.
        current = current->get_parent();
    }
    return nullptr;
}

Managed::Array<Component*>* GameObject::GetComponentsInParent(Managed::ObjectHeader* type, bool includeInactive) const
{
    // Recursive together with reverse makes the query run up through the parents. The first flag
    // is false because the result is an array of Component, not of the searched type.
    return static_cast<Managed::Array<Component*>*>(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

// The unnamed pointer carries no data; its type only selects this overload for the enum.
void RegisterManagedClass(SendMessageOptions*)
{
    Managed::ClassBuilder<SendMessageOptions>(kEngineAssemblyFileName, kEngine, "SendMessageOptions", nullptr, kSealed)
        .Done();
}

void GameObject::RegisterManagedClass()
{
    using namespace Managed;
    using G = GameObject;
    using R = Ref<Component>;
    // FindGameObjectWithTag needs the static flag as well, since it takes no instance.
    const uint16_t publicStatic = kMethodPublic | kMethodStatic;
    // Where a name also has a template overload, the static_cast picks the one taking a
    // System.Type object. GetComponentFastPath and GetComponentsInternal are registered as
    // private, matching their access in the C++ struct.
    ClassBuilder<G>(kEngineAssemblyFileName, kEngine, "GameObject", ClassOf<Object>(), kSealed)
        .Method<&G::get_transform>("get_transform")
        .Method<&G::get_gameObject>("get_gameObject")
        .Method<&G::get_layer>("get_layer")
        .Method<&G::set_layer>("set_layer")
        .Method<&G::get_activeSelf>("get_activeSelf")
        .Method<&G::get_activeInHierarchy>("get_activeInHierarchy")
        .Method<&G::SetActive>("SetActive")
        .Method<&G::get_tag>("get_tag")
        .Method<&G::set_tag>("set_tag")
        .Method<&G::CompareTag>("CompareTag")
        .Method<&G::FindGameObjectWithTag>("FindGameObjectWithTag", publicStatic)
        .Method<&G::SendMessage>("SendMessage")
        .Method<static_cast<R (G::*)(ObjectHeader*)>(&G::AddComponent)>("AddComponent")
        .Method<&G::Internal_AddComponentWithType>("Internal_AddComponentWithType")
        .Method<static_cast<R (G::*)(ObjectHeader*) const>(&G::GetComponent)>("GetComponent")
        .Method<static_cast<R (G::*)(ObjectHeader*) const>(&G::GetComponentInChildren)>("GetComponentInChildren")
        .Method<&G::GetComponentInParent>("GetComponentInParent")
        .Method<static_cast<Array<Component*>* (G::*)(ObjectHeader*, bool) const>(&G::GetComponentsInParent)>(
            "GetComponentsInParent")
        .Method<&G::GetComponentFastPath>("GetComponentFastPath", kMethodPrivate)
        .Method<&G::GetComponentsInternal>("GetComponentsInternal", kMethodPrivate)
        .Done();
}
} // namespace OrvexEngine
