#pragma once
// Component queries by managed type (a System.Type): the first match or all of them, on a game
// object alone, with its descendants or with its ancestors, into a new array or a script's generic
// list. Engine types are matched by class ID through the derivation table without touching the
// managed runtime; script types against the script class of each script behaviour (base classes
// and interfaces match too). Main thread only: the callers are internal calls run by scripts.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

class Component;
class GameObject;

// What a component search asks for, filled by the calling internal call.
struct ComponentQuery
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr type = nullptr;       // the System.Type searched for
    ScriptingObjectPtr resultList = nullptr; // a List<T> to refill, or null for an array result
    bool recursive = false;                  // false searches the game object alone
    bool firstOnly = false;
    bool includeInactive = false;
    int32_t direction = 0;    // 0 descendants, 1 ancestors (when recursive)
    bool typedResult = false; // array element class: the type, else Component
    // Set by every caller; the search does not need them.
    bool reserved0 = true;
    bool reserved1 = true;
};

// Kind 0: an engine class (key is its class ID); kind 2: a script class (key is the class record).
struct ComponentQueryType
{
    int kind = 2;
    int classID = -1;
    ScriptingClassPtr scriptClass = nullptr;
};
ComponentQueryType ClassifyComponentQueryType(ScriptingObjectPtr systemType);

// The first match's wrapper (first only), a new array of the matches (no list), or null (no first
// match, or the list was filled). A null type raises System.ArgumentException "Type cannot be null.".
ScriptingObjectPtr GetComponentsImplementation(const ComponentQuery& query);
// The wrapper of the first component of the type on the game object itself (inactive included), or null.
ScriptingObjectPtr FindComponentOfType(GameObject& gameObject, ScriptingObjectPtr systemType);

// The matching family: (game object, include inactive, key, output). Collectors append every match
// and answer whether they added one; finders store the first match (null when none) and answer
// whether they found one.
using ComponentList = dynamic_array<Component*>;
bool CollectClassID(GameObject& go, bool includeInactive, int classID, ComponentList& out);
bool CollectClassIDInChildren(GameObject& go, bool includeInactive, int classID, ComponentList& out);
bool CollectClassIDInParents(GameObject& go, bool includeInactive, int classID, ComponentList& out);
bool FindClassID(GameObject& go, bool includeInactive, int classID, Component*& out);
bool FindClassIDInChildren(GameObject& go, bool includeInactive, int classID, Component*& out);
bool FindClassIDInParents(GameObject& go, bool includeInactive, int classID, Component*& out);
bool CollectScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentList& out);
bool CollectScriptClassInChildren(GameObject& go, bool includeInactive, ScriptingClassPtr klass,
                                  ComponentList& out);
bool CollectScriptClassInParents(GameObject& go, bool includeInactive, ScriptingClassPtr klass,
                                 ComponentList& out);
bool FindScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass, Component*& out);
bool FindScriptClassInChildren(GameObject& go, bool includeInactive, ScriptingClassPtr klass,
                               Component*& out);
bool FindScriptClassInParents(GameObject& go, bool includeInactive, ScriptingClassPtr klass, Component*& out);
