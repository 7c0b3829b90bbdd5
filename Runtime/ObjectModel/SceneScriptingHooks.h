#pragma once
// What the scene graph asks of scripts. The scripting bridge sits above this target, so it installs
// its answers here; until it does (and in tests that do not fake it) the defaults below answer.

#include "Runtime/ObjectModel/Object.h"

#include <cstdint>

namespace Managed
{
struct ClassRecord;
}

class Component;
class GameObject;
class RectTransform;

struct SceneScriptingHooks
{
    // The script execution order of a live script behaviour (0 by default).
    int (*scriptExecutionOrderOf)(Object& behaviour) = nullptr;
    // RectTransform's static call of the scripts' driven-property reapply (nothing by default).
    void (*sendReapplyDrivenProperties)(RectTransform* rectTransform) = nullptr;

    // Adding script components (GameObjectUtility). Each null member answers its default there.
    // The script asset the script class cache holds for a class (default: null, none known).
    Object* (*findScriptObject)(Managed::ClassRecord* scriptClass) = nullptr;
    // Puts a class into the script class cache (default: nothing).
    void (*registerScriptClass)(Managed::ClassRecord* scriptClass) = nullptr;
    // 0 valid, -1 not compiled yet, -3 file name differs from the class, -4 abstract, -5 interface,
    // -6 generic, other: not a script component class (default 0).
    int (*scriptValidityStatus)(Object& scriptObject) = nullptr;
    // The script lives in an editor folder (default false).
    bool (*isEditorOnlyScript)(Object& scriptObject) = nullptr;
    // Name and namespace of a scripting class (default "" for both).
    const char* (*scriptClassName)(Managed::ClassRecord* scriptClass) = nullptr;
    const char* (*scriptClassNamespace)(Managed::ClassRecord* scriptClass) = nullptr;
    // True also for the class itself (default: c == base).
    bool (*isSubclassOf)(Managed::ClassRecord* c, Managed::ClassRecord* base) = nullptr;
    // The base class of which a game object may hold only one instance, or null (default null).
    Managed::ClassRecord* (*singleInstanceBaseOf)(Managed::ClassRecord* scriptClass) = nullptr;
    // The types a script class declares as required, in declaration order (null entries allowed);
    // returns the count written, at most `capacity` (default 0).
    int (*requiredTypesOf)(Managed::ClassRecord* scriptClass, Managed::ClassRecord** out, int capacity) = nullptr;
    // The script class of a script component (default null).
    Managed::ClassRecord* (*scriptClassOfComponent)(const Component& component) = nullptr;
    // The scripting class of an engine class ID (default null).
    Managed::ClassRecord* (*scriptingClassOfClassID)(int classID) = nullptr;
    // A script class by name, for adding by name (default null).
    Managed::ClassRecord* (*findScriptClassByName)(const char* name) = nullptr;
    // The class of a scripting type object (default null).
    Managed::ClassRecord* (*classFromSystemType)(Object::ScriptingObjectPtr systemType) = nullptr;
    // The class derives from the scripting class of the script component (default false).
    bool (*isScriptComponentClass)(Managed::ClassRecord* scriptClass) = nullptr;
    // Sets the script of a new script component from a script asset, or (null asset) creates the
    // script instance of the class (default: nothing).
    void (*setUpScriptComponent)(Component& component, Managed::ClassRecord* scriptClass, Object* scriptObject) = nullptr;
    // The scripting wrapper of an object (default null).
    Object::ScriptingObjectPtr (*scriptingWrapperFor)(Object* object) = nullptr;
    // Cloning: gives the fresh copy of a script component its source's script, the same script
    // object when the source's script reference resolves, else a new script instance of the
    // source's cached script class. Called as the copy is produced, under the object-map lock,
    // before it joins its game object and before its fields are copied (default: nothing).
    void (*giveCloneSourceScript)(const Component& source, Component& clone) = nullptr;
};

// Installs the hooks; a null member falls back to its default. Passing null restores all defaults.
void SetSceneScriptingHooks(const SceneScriptingHooks* hooks);
const SceneScriptingHooks& GetSceneScriptingHooks();

// The calls, each answering with its default while no hook is installed.
int ScriptingExecutionOrderOf(Object& behaviour);
void ScriptingSendReapplyDrivenProperties(RectTransform* rectTransform);
