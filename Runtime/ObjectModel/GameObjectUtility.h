#pragma once
// Adding components under the engine's component rules, and creating game objects.
//
// The rules: some classes need other components first (added automatically when they can be), some
// pairs of classes cannot share a game object, most classes may appear only once, and script
// components must be valid script classes with their own requirements and single-instance rule.
// A refused add creates nothing: components are made only once the whole plan was accepted.
// Every refusal is written to the caller's error text (when one is passed), never logged here,
// except by the entry points that say they log.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>
#include <string>
#include <vector>

class Component;
class GameObject;
class Object;
namespace Managed
{
struct ClassRecord;
struct ObjectHeader;
} // namespace Managed

// One planned component: its class and, for script components, its script class.
struct PlannedComponent
{
    int32_t classID;
    Managed::ClassRecord* scriptClass;
};
using ComponentPlan = dynamic_array<PlannedComponent>;

// Rule queries (the tables are built at the first query). Sorted ascending.
const std::vector<int32_t>& GetRequiredComponents(int classID);
const std::vector<int32_t>& GetConflictingComponents(int classID);
// The exact classes of which one game object may hold several.
bool AllowsMultipleComponents(int classID);

// Checks that the component (and what it needs) can be added; fills the to-add list in creation
// order and the pending list (accepted during this check). False with the refusal text otherwise.
bool CheckCanAddComponent(GameObject& gameObject, int classID, Managed::ClassRecord* scriptClass,
                          ComponentPlan& toAdd, ComponentPlan& pending, std::string* error);
// Checks, then adds every planned component; the requested one, or null when refused.
Component* AddComponentWithRequirements(GameObject& gameObject, int classID,
                                        Managed::ClassRecord* scriptClass, std::string* error);
// Finds the script asset of the script class, then AddComponentChecked.
Component* AddComponentByScriptClass(GameObject& gameObject, int classID, Managed::ClassRecord* scriptClass,
                                     std::string* error);
// The add itself, with only the double-Transform and the production checks.
Component* AddComponentChecked(GameObject& gameObject, int classID, Managed::ClassRecord* scriptClass,
                               Object* scriptObject, std::string* error);
// By name: an optional "OrvexEngine." prefix, then an engine component class or a script class.
Component* AddComponentByScriptType(GameObject& gameObject, const char* className, std::string* error);
// The scripting API's add by type; logs its failures; the new component's scripting wrapper.
Managed::ObjectHeader* AddComponentByClassName(GameObject& gameObject, Managed::ObjectHeader* systemType);
// AddComponentByScriptType for each name up to the null; each failure is logged as an error.
void AddComponentsByNames(GameObject& gameObject, const char* firstName, ...);

// A new active game object with the named components (names end with null).
GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...);
// The same with hide flags set first; activated only when activate is 1.
GameObject* CreateGameObject(const char* name, int activate, int hideFlags, const char* firstComponent, ...);
// The scripting API's game object constructor: "New Game Object" when name is null, with a Transform.
GameObject* CreateGameObjectWithTransform(const char* name);

// The static initialiser pair of the rule tables' storage.
void InitializeComponentRules();
void CleanupComponentRules();
