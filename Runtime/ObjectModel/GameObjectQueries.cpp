/*
 * Answers scene-wide questions by walking Transforms and component lists, and sends one engine
 * message to every active game object. Downward searches share one recursive collector whose match
 * mode picks the class test and the activity test; upward ones climb from Transform parent to
 * parent. Class tests use the class ID stored in each component pair, while script classes are
 * compared through the hooks of GetSceneScriptingHooks, each of which may be absent. No state is
 * kept between calls: results go to the caller's array or are returned, and the broadcast's own
 * lists use the temporary allocator.
 */
#include "Runtime/ObjectModel/GameObjectQueries.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/Transform.h"

#include <functional>
#include <set>
#include <vector>

namespace
{

// Only the first mode looks at activity; only the last compares class IDs for equality, so a
// derived class does not match there.
enum class ChildMatch
{
    kDerivedActiveOnly,
    kDerived,
    kExact,
};

// Appends to out without clearing it, so the results of several searches can be gathered in one
// array. The game object's own matches come before those of its children, and the recursion goes
// as deep as the hierarchy.
void CollectComponentsRecursive(GameObject& gameObject, ChildMatch match, int classID, dynamic_array<Component*>& out)
{
    const bool takeOwn = match != ChildMatch::kDerivedActiveOnly || gameObject.IsActiveInHierarchy();
    if (takeOwn)
    {
        const int count = gameObject.GetComponentCount();
        for (int i = 0; i < count; ++i)
        {
            const int storedClassID = gameObject.GetComponentClassIDAtIndex(i);
            const bool matches =
                match == ChildMatch::kExact ? storedClassID == classID : IsDerivedFrom(storedClassID, classID);
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            // The class ID can match while the pointer is null, since the list may hold null
            // entries during load-time repair.
            if (matches && component != nullptr)
                out.push_back(component);
        }
    }
    // Children are visited even under an inactive object: with include-inactive their components
    // count, and without it they are inactive in hierarchy and drop out on their own.
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    const size_t childCount = transform->GetChildrenCount();
    for (size_t i = 0; i < childCount; ++i)
    {
        // A child Transform without a game object ends that branch: its own children are not
        // reached, since the recursion goes from game object to game object.
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            CollectComponentsRecursive(*child, match, classID, out);
    }
}

// Accepts either kind of object: a game object stands for itself, a component for its owner, which
// may be null.
GameObject* GameObjectOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->IsDerivedFromClassID(GameObject::kClassID))
        return static_cast<GameObject*>(object);
    if (object->IsDerivedFromClassID(Component::kClassID))
        return static_cast<Component*>(object)->GetGameObjectPtr();
    return nullptr;
}

// Joins namespace and name with a dot, as in "Game.Door"; a class without a namespace gives just
// "Door". A missing hook counts as an empty part, and no script class at all gives an empty
// string.
std::string ScriptFullClassName(const Component& component)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    Managed::ClassRecord* scriptClass =
        hooks.scriptClassOfComponent != nullptr ? hooks.scriptClassOfComponent(component) : nullptr;
    if (scriptClass == nullptr)
        return std::string();
    const char* name = hooks.scriptClassName != nullptr ? hooks.scriptClassName(scriptClass) : "";
    const char* space = hooks.scriptClassNamespace != nullptr ? hooks.scriptClassNamespace(scriptClass) : "";
    std::string full;
    if (space != nullptr && space[0] != '\0')
    {
        full = space;
        full += '.';
    }
    full += name != nullptr ? name : "";
    return full;
}
} // namespace

void SendMessageToAllGameObjects(MessageIdentifier message, MessageData& data)
{
    dynamic_array<Object*, alignof(Object*)> gameObjects(kMemTempAlloc);
    FindObjectsOfTypeInto(GameObject::kClassID, &gameObjects, false);

    // IDs, not pointers: a receiver may destroy any later game object.
    std::set<int32_t, std::less<int32_t>, stl_allocator<int32_t, kMemTempAlloc>> activeIDs;
    // The whole set is collected before the first send, which is why objects created by a receiver
    // are left out. The ordered set also gives the ascending instance ID order.
    for (Object* object : gameObjects)
    {
        if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
            activeIDs.insert(object->GetInstanceID());
    }

    for (const int32_t instanceID : activeIDs)
    {
        // Memory only: a broadcast never makes the persistent manager load anything.
        Object* object = FindObjectInMemory(instanceID);
        if (object == nullptr || !object->IsDerivedFromClassID(GameObject::kClassID))
            continue;
        GameObject* gameObject = static_cast<GameObject*>(object);
        // Tested again because an earlier receiver may have deactivated it since the IDs were
        // gathered.
        if (gameObject->IsActiveInHierarchy())
            gameObject->SendMessage(message, data);
    }
}

Component* ComponentOfClassOrScript(GameObject& gameObject, int classID, Object::ScriptingObjectPtr scriptingType)
{
    if (classID != kScriptComponentClassID)
        return gameObject.QueryComponentByClassID(classID);
    if (scriptingType == nullptr)
        return nullptr;

    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    if (hooks.classFromSystemType == nullptr || hooks.scriptClassOfComponent == nullptr)
        return nullptr;
    Managed::ClassRecord* wanted = hooks.classFromSystemType(scriptingType);
    if (wanted == nullptr)
        return nullptr;

    const int count = gameObject.GetComponentCount();
    for (int i = 0; i < count; ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || !IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kScriptComponentClassID))
            continue;
        // No script instance means no class to compare: such a component never matches.
        Managed::ClassRecord* scriptClass = hooks.scriptClassOfComponent(*component);
        if (scriptClass == nullptr)
            continue;
        // Without the subclass hook only the very same class record matches.
        const bool derives =
            hooks.isSubclassOf != nullptr ? hooks.isSubclassOf(scriptClass, wanted) : scriptClass == wanted;
        if (derives)
            return component;
    }
    return nullptr;
}

// Climbs from the object itself to the root, so the nearest match wins. Activity is not tested,
// and a level without a Transform, or a parent Transform without a game object, ends the climb.
Component* ComponentOfExactClassInParents(GameObject& gameObject, int classID)
{
    GameObject* level = &gameObject;
    while (level != nullptr)
    {
        if (Component* found = level->QueryComponentExactClass(classID))
            return found;
        Transform* transform = level->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        level = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                             dynamic_array<Component*>& out)
{
    CollectComponentsRecursive(gameObject, includeInactive ? ChildMatch::kDerived : ChildMatch::kDerivedActiveOnly,
                               classID, out);
}

void GetComponentsInChildrenAll(GameObject& gameObject, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsRecursive(gameObject, ChildMatch::kDerived, classID, out);
}

void GetComponentsInChildrenExact(GameObject& gameObject, int classID, dynamic_array<Component*>& out)
{
    CollectComponentsRecursive(gameObject, ChildMatch::kExact, classID, out);
}

std::string GetSceneHierarchyPath(Object* object)
{
    GameObject* gameObject = GameObjectOf(object);
    if (gameObject == nullptr)
        return std::string();

    // Filled from the object up to the root and read backwards below: "Child" then "Root" becomes
    // "Root/Child".
    std::vector<const char*> names;
    for (GameObject* level = gameObject; level != nullptr;)
    {
        names.push_back(level->GetName());
        Transform* transform = level->QueryTransform();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        level = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }

    std::string text = "Scene hierarchy path \"";
    for (auto it = names.rbegin(); it != names.rend(); ++it)
    {
        if (it != names.rbegin())
            text += '/';
        text += *it;
    }
    text += '"';
    return text;
}

std::string ObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string className;
    // A script component without a script class gives an empty class name, so the text reads "Door
    // ()".
    if (object->IsDerivedFromClassID(kScriptComponentClassID))
        className = ScriptFullClassName(*static_cast<Component*>(object));
    else
    {
        className = "OrvexEngine.";
        className += object->GetClassName();
    }
    std::string text = object->GetName();
    text += " (";
    text += className;
    text += ')';
    return text;
}

Object* AsMonoBehaviour(Object* object)
{
    return object != nullptr && object->IsDerivedFromClassID(kScriptComponentClassID) ? object : nullptr;
}

Object* InstanceIDToObjectOrLoad(int32_t instanceID)
{
    // PPtrDereference answers 0 with null, then memory, then the persistent manager.
    return PPtrDereference(instanceID);
}
