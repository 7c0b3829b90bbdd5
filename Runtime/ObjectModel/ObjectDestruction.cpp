/*
 * Destroys components and game objects at once, or later through the delayed call manager, after
 * checking that destruction is allowed at that moment. DestroyObjectChecked picks the path by
 * class: components are detached from their owner and freed one at a time, while a game object
 * takes its whole transform hierarchy with it. The hierarchy path first deactivates, then tells
 * every object it will die, and only then gathers the pointers into one batch. Deactivation and
 * will-destroy callbacks can destroy or move objects, so the component path looks its component up
 * again by instance ID after each of them. Refusals are logged and leave the object alive; callers
 * get no return value.
 */
#include "Runtime/ObjectModel/ObjectDestruction.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kDelayedDestroyMode = kRunOnClearAll | kRunDynamicFrameRate | kRunFixedFrameRate; // 67

const char* const kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char* const kGameObjectActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

// While this is null, no script counts as having had its will-destroy run.
ScriptWillDestroyQuery s_ScriptWillDestroyQuery = nullptr;

bool ScriptWillDestroyRan(const Component& component)
{
    return s_ScriptWillDestroyQuery != nullptr && s_ScriptWillDestroyQuery(component);
}

// In memory only, and still the same object: the checks after callbacks must never load anything.
bool StillExists(int32_t instanceID, const Object* object)
{
    // Compares addresses without reading through the pointer, so it may be called with a component
    // that a callback has already freed. A missing ID gives null, and the second test stops a null
    // argument from matching that.
    return FindObjectInMemory(instanceID) == object && object != nullptr;
}

std::string Format(const char* format, const char* argument)
{
    // The first snprintf only measures, the second writes. A negative result (a format error)
    // becomes length 0 and so an empty string. The size + 1 in the second call covers the
    // terminator that std::string keeps past its last character.
    const int length = std::snprintf(nullptr, 0, format, argument);
    std::string text(size_t(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, argument);
    return text;
}

std::string TransformRefusal(const GameObject& gameObject)
{
    return Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                  "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                  gameObject.GetName());
}

// Null when the hook is not installed, so callers must treat null as an unknown class and not
// compare two nulls as equal.
Managed::ClassRecord* ScriptClassOf(const Component& component)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    return hooks.scriptClassOfComponent != nullptr ? hooks.scriptClassOfComponent(component) : nullptr;
}

std::string ComponentDisplayName(const Component& component)
{
    // A script shows its own class name, for example "Mover (Script)"; without the hook or the
    // class only " (Script)" is left. Built-in components use the name of their cached class ID.
    if (component.IsScriptComponent())
    {
        const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
        Managed::ClassRecord* scriptClass = ScriptClassOf(component);
        const char* name = hooks.scriptClassName != nullptr && scriptClass != nullptr
                               ? hooks.scriptClassName(scriptClass)
                               : "";
        return std::string(name != nullptr ? name : "") + " (Script)";
    }
    return component.GetClassName();
}

// Looks one level up only. A root, or an object without a Transform, has no parent to test and
// gives false.
bool HasActivatingParent(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryTransform();
    const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    const GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    return parentObject != nullptr && parentObject->IsActivating();
}

// Children of a transform as game objects; a handler may shrink the list while we walk it, so the
// count is read again at every step.
template <class Visit> void ForEachChild(GameObject& gameObject, Visit visit)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            visit(*child);
    }
}

// Detaches an object being activated from the doomed hierarchy; it survives as a root.
void DetachSurvivor(GameObject& gameObject)
{
    ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
    if (Transform* transform = gameObject.QueryTransform())
    {
        transform->RemoveFromParent(true);
        // RemoveFromParent keeps the father link for objects that die with it; this one lives on.
        transform->SetFatherInternal(nullptr);
    }
}

// Notifies parents before their children, the reverse of the order in CollectPass. An object being
// activated is skipped together with everything below it and adds nothing to the count.
void WillDestroyPass(GameObject& gameObject, int& expected)
{
    if (gameObject.IsActivating())
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    gameObject.WillDestroyGameObject();
    // Each game object counts as its components plus itself: a root with 3 components and one
    // child with 2 give 4 + 3 = 7. The count is read after the callback, which may have changed
    // the component list.
    expected += gameObject.GetComponentCount() + 1;
    ForEachChild(gameObject, [&](GameObject& child) { WillDestroyPass(child, expected); });
}

void CollectPass(GameObject& gameObject, DeleteBatch& batch)
{
    // Returning before the walk below means a survivor keeps its children and components; none of
    // them enter the batch.
    if (gameObject.IsActivating())
    {
        DetachSurvivor(gameObject);
        return;
    }
    // Children before their parent; a detached survivor leaves the list, so step back over it.
    if (Transform* transform = gameObject.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform& childTransform = transform->GetChild(i);
            GameObject* child = childTransform.GetGameObjectPtr();
            if (child == nullptr)
                continue;
            CollectPass(*child, batch);
            // With children A, B, C and B detached at i = 1, C moves into slot 1; stepping back to
            // 0 lets the loop's increment visit it. At i = 0 the unsigned index wraps round and
            // the increment brings it back to 0. When the last child detaches, i equals the new
            // count and the loop just ends.
            if (i < transform->GetChildrenCount() && &transform->GetChild(i) != &childTransform)
                --i;
        }
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Component* component = gameObject.GetComponentPtrAtIndex(i))
            BatchDeleteAdd(batch, component);
    }
    BatchDeleteAdd(batch, &gameObject);
}

// The order matters: the refusals come first, while nothing has changed yet, then deactivation,
// will-destroy, removal from the owner and finally the free. With forced set, the dependency check
// is skipped but the other refusals still apply.
void DestroyComponentChecked(Component& component, bool forced)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // Copied now because the component may be gone by the time the ID is needed for the lookups
    // after the callbacks.
    const int32_t instanceID = component.GetInstanceID();

    if (component.IsScriptComponent() && ScriptWillDestroyRan(component))
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    // A component without a game object has no owner to deactivate it or be detached from, so it
    // goes straight to will-destroy.
    if (gameObject == nullptr)
    {
        component.WillDestroy();
        // A will-destroy that destroyed the component itself leaves nothing to free.
        if (StillExists(instanceID, &component))
            DestroyObjectLocked(&component);
        return;
    }
    if (IsDestroyImmediateDisallowed())
    {
        ErrorStringObject("Destroying components immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          instanceID);
        return;
    }
    if (gameObject->IsDestroying())
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    if (gameObject->IsActivating())
    {
        ErrorStringObject("Cannot destroy Component while GameObject is being activated or deactivated.",
                          gameObject->GetInstanceID());
        return;
    }
    if (!forced)
    {
        std::string error;
        if (!CanDestroyComponent(component, &error))
        {
            ErrorStringObject(error.c_str(), instanceID);
            return;
        }
    }
    else if (component.GetClassID() == kTransformClassID)
    {
        // A game object cannot live without its Transform, forced or not.
        ErrorStringObject(TransformRefusal(*gameObject).c_str(), instanceID);
        return;
    }
    // CanDestroyComponent compares only with the plain Transform class ID, so this class needs its
    // own refusal, which holds for forced and unforced calls alike.
    if (component.GetClassID() == kRectTransformClassID)
    {
        ErrorStringObject(Format("Can't destroy RectTransform component of '%s'. If you want to destroy the game "
                                 "object, please call 'Destroy' on the game object instead. Destroying the "
                                 "RectTransform component is not allowed.",
                                 gameObject->GetName())
                              .c_str(),
                          instanceID);
        return;
    }

    // Deactivation comes before will-destroy, and is left out when the game object is not active
    // in the hierarchy.
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(1);
        if (!StillExists(instanceID, &component))
            return;
    }
    component.WillDestroy();
    if (!StillExists(instanceID, &component))
        return;

    // The callbacks may have moved the component: remove it from the game object it is on now.
    GameObject* owner = component.GetGameObjectPtr();
    // Leaving the owner's list before the free keeps the owner from holding a dangling pointer. If
    // no owner lists the component, that is logged and the component is freed all the same.
    const int index = owner != nullptr ? owner->GetComponentIndex(&component) : -1;
    if (index >= 0)
        owner->RemoveComponentAtIndex(index);
    else
        ErrorString("Component Removing internal failure");
    DestroyObjectLocked(&component);
}

// Refuses before any callback has run, so a refused hierarchy stays unchanged. The parent is
// tested too, because destroying this object would alter the child list of a parent in the middle
// of its activation.
void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (IsDestroyImmediateDisallowed())
    {
        ErrorStringObject("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                          "animation event callbacks or OnValidate. You must use Destroy instead.",
                          gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        ErrorString(kDestroyedTwice);
        return;
    }
    if (gameObject.IsActivating() || HasActivatingParent(gameObject))
    {
        ErrorStringObject(kGameObjectActivating, gameObject.GetInstanceID());
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// The checks run when the call fires, not when it was queued, so the outcome depends on the
// object's state at that later time. Dependencies are respected, since forced is false.
void DestroyDelayedCall(Object* target, void*)
{
    DestroyObjectChecked(target, false);
}
} // namespace

void SetScriptWillDestroyQuery(ScriptWillDestroyQuery query)
{
    s_ScriptWillDestroyQuery = query;
}

// Answers whether another component on the same game object still requires this one. The error
// argument may be null; it is cleared on success, but left untouched when the component has no
// game object or is not in its list.
bool CanDestroyComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetClassID();
    if (classID == kTransformClassID)
    {
        if (error != nullptr)
            *error = TransformRefusal(*gameObject);
        return false;
    }

    const bool isScript = component.IsScriptComponent();
    Managed::ClassRecord* scriptClass = isScript ? ScriptClassOf(component) : nullptr;
    std::string dependants;
    int twins = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int pairClassID = gameObject->GetComponentClassIDAtIndex(i);
        const std::vector<int32_t>& required = GetRequiredComponents(pairClassID);
        // Matches the exact class ID in the required list; a requirement naming a base class is
        // not found here.
        if (std::find(required.begin(), required.end(), classID) != required.end())
        {
            if (!dependants.empty())
                dependants += ", ";
            dependants += ClassNameOfID(pairClassID);
        }
        Component* other = gameObject->GetComponentPtrAtIndex(i);
        const bool sameScript = isScript && scriptClass != nullptr && other != nullptr &&
                                other->IsScriptComponent() && ScriptClassOf(*other) == scriptClass;
        if (pairClassID == classID || sameScript)
            ++twins;
    }
    // The loop also counts the component itself, so 2 means another of its kind remains to satisfy
    // the dependants. One collider required by a joint is refused, but either of two such
    // colliders may go.
    if (twins >= 2 || dependants.empty())
    {
        if (error != nullptr)
            error->clear();
        return true;
    }
    if (error != nullptr)
    {
        const std::string name = ComponentDisplayName(component);
        const int length = std::snprintf(nullptr, 0, "Can't remove %s because %s depends on it", name.c_str(),
                                         dependants.c_str());
        error->assign(size_t(std::max(length, 0)), '\0');
        std::snprintf(error->data(), error->size() + 1, "Can't remove %s because %s depends on it", name.c_str(),
                      dependants.c_str());
    }
    return false;
}

// Null is ignored. The forced flag matters only for components; the class tests come before the
// casts and make them valid.
void DestroyObjectChecked(Object* object, bool forced)
{
    if (object == nullptr)
        return;
    if (object->IsDerivedFromClassID(Component::kClassID))
        DestroyComponentChecked(*static_cast<Component*>(object), forced);
    else if (object->IsDerivedFromClassID(GameObject::kClassID))
        DestroyGameObjectChecked(*static_cast<GameObject*>(object));
    else if (object->IsDerivedFromClassID(kAssetBundleClassID))
        ErrorStringObject("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                          "destroy an AssetBundle.",
                          object->GetInstanceID());
    else
        DestroyObjectLocked(object);
}

// Does no permission checks of its own; DestroyGameObjectChecked makes them before calling.
// Deactivation and the will-destroy pass run while the hierarchy is still linked to its parent,
// and the root is unlinked before anything is collected.
void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    gameObject.Deactivate(2);

    int expected = 0;
    WillDestroyPass(gameObject, expected);

    if (Transform* transform = gameObject.QueryTransform())
        transform->RemoveFromParent(true);

    // Every notified game object adds at least 1, so 0 means the root itself was skipped as being
    // activated and there is nothing to collect.
    if (expected == 0)
        return;
    DeleteBatch batch;
    BatchDeleteBegin(batch, expected);
    CollectPass(gameObject, batch);
    BatchDeleteSubmit(batch);
}

// Without a manager the request is dropped silently. Nothing about the object is checked here;
// that waits until DestroyDelayedCall runs.
void DestroyObjectDelayed(Object* object, float delay)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    manager->CallDelayed(&DestroyDelayedCall, object, delay, nullptr, 0.0f, nullptr, kDelayedDestroyMode);
}
