// The natives of OrvexEngine.GameObject and OrvexEngine.Component: component look-ups, activation,
// layer and tag, messages, adding components and the managed constructor.

#include "ScriptApi/CoreObjectInternalCalls.h"

#include "Runtime/Mono/ScriptableObjectServices.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/TagManager.h"
#include "ScriptApi/ComponentQuery.h"

#include <string>

namespace
{
// The game object's first component (its Transform), through its bound wrapper when it has one.
ScriptingObjectPtr TransformWrapperOf(GameObject& gameObject)
{
    // Index 0 exists only when there is at least one component, so an object without any gives
    // null here instead of an out-of-range read.
    if (gameObject.GetComponentCount() == 0)
        return nullptr;
    Component* transform = gameObject.GetComponentPtrAtIndex(0);
    // A wrapper already bound to the transform is returned as it is, so scripts keep seeing the
    // same object. The last line of the function is reached by an unbound transform and also by a
    // null one, which is left to ScriptingWrapperFor.
    if (transform != nullptr && transform->GetManagedWrapper() != nullptr)
        return transform->GetManagedWrapper();
    return ScriptingWrapperFor(transform);
}

// The caller hands the address one past its result variable; the slot below it is pointer-sized.
ScriptingObjectPtr* FastPathSlot(void* onePastResult)
{
    // The cast comes before the subtraction so that it steps back one whole pointer, not one byte:
    // with 8-byte pointers, an argument of 0x1008 gives the slot at 0x1000.
    return static_cast<ScriptingObjectPtr*>(onePastResult) - 1;
}

// Shared by the GameObject and Component fast paths. The result travels twice, through the
// caller's slot and as the return value, and the two must agree. On both failing paths the slot is
// cleared before the exception is raised, so the caller's variable does not keep an old reference.
ScriptingObjectPtr GetComponentFastPathOn(GameObject* gameObject, ScriptingObjectPtr type,
                                          void* onePastResult)
{
    ScriptingObjectPtr* slot = FastPathSlot(onePastResult);
    // The object is tested before the type, so a call in which both are null raises the
    // null-reference exception.
    if (gameObject == nullptr)
    {
        *slot = nullptr;
        RaiseNullReferenceException();
    }
    if (type == nullptr)
    {
        *slot = nullptr;
        RaiseArgumentException("Type cannot be null.");
    }
    ScriptingObjectPtr result = FindComponentOfType(*gameObject, type);
    *slot = result;
    return result;
}

// Compares tag numbers, not names, so no managed string is made as in get_tag. The object's tag is
// widened to int instead of cutting the looked-up number to 16 bits: 65537 would be cut to 1 and
// match the wrong tag.
bool CompareTagOf(const GameObject& gameObject, ScriptingStringPtr tag)
{
    return TagFromStringChecked(tag) == int(gameObject.GetTag());
}

// Returns a reference so that callers need no null test of their own: a component without a game
// object ends in an exception here. Natives that treat that case differently read GetGameObjectPtr
// directly.
GameObject& AttachedGameObject(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseOrvexException("The component is not attached to any game object!");
    return *gameObject;
}

// --- GameObject

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    ComponentQuery query;
    query.gameObject = GetNativeOrThrow<GameObject>(&self);
    query.type = type;
    // One match is enough, and a component on an inactive object counts too, since this call gives
    // scripts no parameter to choose otherwise.
    query.firstOnly = true;
    query.includeInactive = true;
    query.typedResult = true;
    return GetComponentsImplementation(query);
}

// Uses the cached pointer, not GetNativeOrThrow, so a wrapper without a native object arrives as
// null in GetComponentFastPathOn. That function clears the slot before raising; a throw at this
// point would leave the slot untouched.
ScriptingObjectPtr GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                   void* onePastResult)
{
    return GetComponentFastPathOn(static_cast<GameObject*>(GetCachedNativePointer(self)), type,
                                  onePastResult);
}

ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                    bool useSearchTypeAsArrayReturnType, bool recursive,
                                                    bool includeInactive, bool reverse,
                                                    ScriptingObjectPtr resultList)
{
    ComponentQuery query;
    query.gameObject = GetNativeOrThrow<GameObject>(&self);
    query.type = type;
    query.resultList = resultList;
    query.recursive = recursive;
    query.includeInactive = includeInactive;
    // The flag becomes a number: true gives 1, false gives 0. firstOnly is not assigned, so the
    // query keeps its default for it.
    query.direction = reverse ? 1 : 0;
    query.typedResult = useSearchTypeAsArrayReturnType;
    return GetComponentsImplementation(query);
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return TransformWrapperOf(*GetNativeOrThrow<GameObject>(&self));
}

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return int32_t(GetNativeOrThrow<GameObject>(&self)->GetLayer());
}

void GameObject_set_layer(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOrThrow<GameObject>(&self)->SetLayer(value);
}

void GameObject_SetActive(ScriptingObjectPtr self, bool value)
{
    GetNativeOrThrow<GameObject>(&self)->SetActiveState(value ? 1 : 0);
}

bool GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<GameObject>(&self)->IsActive();
}

bool GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return GetNativeOrThrow<GameObject>(&self)->IsActiveInHierarchy();
}

ScriptingStringPtr GameObject_get_tag(ScriptingObjectPtr self)
{
    GameObject* gameObject = GetNativeOrThrow<GameObject>(&self);
    TagManager* tags = GetTagManager();
    const std::string name = tags != nullptr ? tags->TagToString(gameObject->GetTag()) : std::string();
    // Two cases arrive here as an empty name: no tag manager, and a tag number for which it has no
    // text. Both raise, so scripts never receive an empty tag.
    if (name.empty())
        RaiseOrvexException("GameObject has undefined tag!");
    return ScriptingStringNew(name.c_str());
}

void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    GameObject* gameObject = GetNativeOrThrow<GameObject>(&self);
    // The name is looked up before SetTag runs, so a look-up that raises leaves the old tag in
    // place. The cast narrows the number to the 16 bits passed to SetTag.
    gameObject->SetTag(uint16_t(TagFromStringChecked(value)));
}

bool GameObject_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    return CompareTagOf(*GetNativeOrThrow<GameObject>(&self), tag);
}

ScriptingObjectPtr GameObject_FindGameObjectWithTag(ScriptingStringPtr tag)
{
    return ScriptingWrapperFor(FindGameObjectWithTag(uint16_t(TagFromStringChecked(tag))));
}

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                            int32_t options)
{
    // No missing receiver is reported, so the options change nothing.
    (void)options;
    GameObject* gameObject = GetNativeOrThrow<GameObject>(&self);
    SendMessageToScripts(*gameObject, ScriptingStringToCpp(methodName), value);
}

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return AddComponentByClassName(*GetNativeOrThrow<GameObject>(&self), type);
}

// Builds the native half of a managed game object: mono is the wrapper under construction, and
// binding ties it to the new object so that later natives can find it from the wrapper. With a
// null mono the native object is still created but stays unbound.
void GameObject_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    const std::string text = ScriptingStringToCpp(name);
    // A std::string cannot carry null, so the managed reference is tested instead: a null name
    // passes nullptr, while an empty one passes a pointer to an empty text.
    GameObject* gameObject = CreateGameObjectWithTransform(name != nullptr ? text.c_str() : nullptr);
    if (gameObject != nullptr && mono != nullptr)
        BindScriptingObject(mono, gameObject);
}

// --- Component

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    Component* component = GetNativeOrThrow<Component>(&self);
    return TransformWrapperOf(AttachedGameObject(*component));
}

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    // There is no attachment test here, unlike get_transform: a component without a game object
    // passes null to ScriptingWrapperFor.
    return ScriptingWrapperFor(GetNativeOrThrow<Component>(&self)->GetGameObjectPtr());
}

ScriptingObjectPtr Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                  void* onePastResult)
{
    Component* component = static_cast<Component*>(GetCachedNativePointer(self));
    // A missing component and a component without a game object both become a null game object, so
    // both end in the same null-reference exception with the slot cleared.
    return GetComponentFastPathOn(component != nullptr ? component->GetGameObjectPtr() : nullptr, type,
                                  onePastResult);
}

ScriptingObjectPtr Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                          ScriptingObjectPtr resultList)
{
    Component* component = GetNativeOrThrow<Component>(&self);
    ComponentQuery query;
    query.gameObject = &AttachedGameObject(*component);
    query.type = type;
    query.resultList = resultList;
    query.includeInactive = true;
    return GetComponentsImplementation(query);
}

bool Component_CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    Component* component = GetNativeOrThrow<Component>(&self);
    // The game object is resolved before the tag name is looked up, so an unattached component
    // raises its own error even when the tag is unknown too.
    return CompareTagOf(AttachedGameObject(*component), tag);
}
} // namespace

// Ties managed method names to the natives above. The names carry no parameter list, so overloads
// cannot be told apart by them, and a native's parameters must keep the order and types of the
// managed declaration.
void RegisterGameObjectInternalCalls()
{
    AddInternalCall("OrvexEngine.GameObject::GetComponent", &GameObject_GetComponent);
    AddInternalCall("OrvexEngine.GameObject::GetComponentFastPath", &GameObject_GetComponentFastPath);
    AddInternalCall("OrvexEngine.GameObject::GetComponentsInternal", &GameObject_GetComponentsInternal);
    AddInternalCall("OrvexEngine.GameObject::get_transform", &GameObject_get_transform);
    AddInternalCall("OrvexEngine.GameObject::get_layer", &GameObject_get_layer);
    AddInternalCall("OrvexEngine.GameObject::set_layer", &GameObject_set_layer);
    AddInternalCall("OrvexEngine.GameObject::SetActive", &GameObject_SetActive);
    AddInternalCall("OrvexEngine.GameObject::get_activeSelf", &GameObject_get_activeSelf);
    AddInternalCall("OrvexEngine.GameObject::get_activeInHierarchy", &GameObject_get_activeInHierarchy);
    AddInternalCall("OrvexEngine.GameObject::get_tag", &GameObject_get_tag);
    AddInternalCall("OrvexEngine.GameObject::set_tag", &GameObject_set_tag);
    AddInternalCall("OrvexEngine.GameObject::CompareTag", &GameObject_CompareTag);
    AddInternalCall("OrvexEngine.GameObject::FindGameObjectWithTag", &GameObject_FindGameObjectWithTag);
    AddInternalCall("OrvexEngine.GameObject::SendMessage", &GameObject_SendMessage);
    AddInternalCall("OrvexEngine.GameObject::Internal_AddComponentWithType",
                    &GameObject_Internal_AddComponentWithType);
    AddInternalCall("OrvexEngine.GameObject::Internal_CreateGameObject",
                    &GameObject_Internal_CreateGameObject);

    AddInternalCall("OrvexEngine.Component::get_transform", &Component_get_transform);
    AddInternalCall("OrvexEngine.Component::get_gameObject", &Component_get_gameObject);
    AddInternalCall("OrvexEngine.Component::GetComponentFastPath", &Component_GetComponentFastPath);
    AddInternalCall("OrvexEngine.Component::GetComponentsForListInternal",
                    &Component_GetComponentsForListInternal);
    AddInternalCall("OrvexEngine.Component::CompareTag", &Component_CompareTag);
}
