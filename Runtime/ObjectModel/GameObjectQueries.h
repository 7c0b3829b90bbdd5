#pragma once
// Scene-wide services over the game object model: broadcasting an engine message to every active
// game object, component searches over a hierarchy, the hierarchy path used in messages and the
// text description of an object. Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/Object.h"

#include <cstdint>
#include <string>

class Component;
class GameObject;
struct MessageData;
struct MessageIdentifier;

// Sends the message to every game object active in hierarchy, in ascending instance ID. Objects
// destroyed or deactivated by an earlier receiver are skipped; objects created meanwhile are not
// visited.
void SendMessageToAllGameObjects(MessageIdentifier message, MessageData& data);

// ComponentOfClass for any class but 114. For 114: the first script component whose script
// class equals or derives from the scripting type's class; null without a type or a match.
Component* ComponentOfClassOrScript(GameObject& gameObject, int classID, Object::ScriptingObjectPtr scriptingType);
// The first component of exactly the class on the game object or one of its Transform ancestors.
Component* ComponentOfExactClassInParents(GameObject& gameObject, int classID);

// Appends, depth first (the game object, then each child subtree in order), every component derived
// from classID. A game object's own components count only when includeInactive is set or it is
// active in hierarchy; its children are visited either way.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                             dynamic_array<Component*>& out);
// The same without the activity test.
void GetComponentsInChildrenAll(GameObject& gameObject, int classID, dynamic_array<Component*>& out);
// The same without the activity test, matching the class exactly.
void GetComponentsInChildrenExact(GameObject& gameObject, int classID, dynamic_array<Component*>& out);

// For a game object, or a component through its game object: Scene hierarchy path "Root/Child".
// Empty for other objects (and for a component on no game object).
std::string GetSceneHierarchyPath(Object* object);
// "null", or "name (class)" where class is the script's full class name for a script component and
// "OrvexEngine." with the class name for anything else.
std::string ObjectDescription(Object* object);
// The object when it derives from the script component class (114), else null.
Object* AsMonoBehaviour(Object* object);
// The object of the ID from memory, else loaded by the persistent manager; null for 0.
Object* InstanceIDToObjectOrLoad(int32_t instanceID);
