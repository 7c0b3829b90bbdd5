#pragma once
// Script instances that live without a game object (scriptable objects), and a named call to
// every script of a game object. Main thread only.
//
// A scriptable object is a MonoBehaviour (class 114) with no game object: each creator makes one
// with a run-time instance ID, binds the script, resets and awakens it and hands back its script
// instance.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <string>

class GameObject;
class Object;

// From a System.Type object: null when the type has no class; otherwise the script instance (null
// when none could be made).
ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingObjectPtr systemType);
// From the class name of a loaded script: null, with an error, when there is no such script, when
// its class is not a ScriptableObject, or when it has not compiled.
ScriptingObjectPtr CreateScriptableObjectInstanceFromName(const char* className);
// Run by a scriptable object's managed constructor: a managed object the engine did not create
// (instance ID 0) gets a warning and a native object bound to it; otherwise nothing happens.
void ScriptableObjectConstructorCheck(ScriptingObjectPtr instance);

// On an active game object: calls the instance method `methodName` (searching base classes) of
// every script component that has an instance, with `argument`; stops after a call that destroyed
// the game object. True when any script had the method.
bool SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
bool SendMessageToScripts(GameObject& gameObject, const std::string& methodName, ScriptingObjectPtr argument);

// Whether a script component's script is of the scriptable-object kind (type code 1); what
// FindAllObjectsOfType keeps in mode 1 without an active game object.
bool IsScriptableObjectScript(const Object& object);
