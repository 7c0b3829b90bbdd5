#pragma once
// What script behaviours ask of engine modules that sit above the scripting bridge: the render
// manager's OnRenderObject list and camera image filters, the physics and 2D physics collision
// records, the animation module's property bindings, the audio module's custom filters, and the
// immediate-mode GUI's event manager and state. Each module installs its answers at start-up; a
// null member means the module is not linked (a test without it) and the behaviour skips the call
// (results read as null or nothing). Main thread only.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

class BehaviourListNode;
class MonoBehaviour;
class MonoBehaviourPropertyBinding;
class Object;
struct GUIObjectState;

struct ScriptingModuleHooks
{
    // Render manager: joins the OnRenderObject list (the node leaves it by unlinking itself).
    void (*addOnRenderObject)(BehaviourListNode& node) = nullptr;
    // Camera: adds or removes the behaviour's image filter.
    void (*addImageFilter)(Object& camera, MonoBehaviour& behaviour, bool transformsToLDR,
                           bool opaque) = nullptr;
    void (*removeImageFilter)(Object& camera, MonoBehaviour& behaviour) = nullptr;

    // Physics and 2D physics: the managed Collision / Collision2D of a native collision record.
    ScriptingObjectPtr (*createManagedCollision)(const void* collision) = nullptr;
    ScriptingObjectPtr (*createManagedCollision2D)(const void* collision) = nullptr;

    // Animation: registers a property binding for a class under a binding kind.
    void (*registerPropertyBinding)(int classID, int bindingKind,
                                    MonoBehaviourPropertyBinding* binding) = nullptr;

    // Audio: script filters go through the audio module's slots (AudioModuleInterface.h).

    // GUI event manager: joins the OnGUI list.
    void (*addGUIBehaviour)(BehaviourListNode& node) = nullptr;
    // GUI state: the per-object record, and the four operations around one OnGUI call.
    GUIObjectState* (*createObjectState)() = nullptr;
    void (*destroyObjectState)(GUIObjectState* state) = nullptr;
    void (*saveState)() = nullptr;
    // `afterException`: the restore that follows an OnGUI that threw.
    void (*restoreState)(bool afterException) = nullptr;
    void (*setObjectState)(GUIObjectState* state) = nullptr;
    void (*clearObjectState)() = nullptr;
    // The current event's type (12: used).
    int (*currentEventType)() = nullptr;
};

// The event type that the scripts' Event.Use stores.
constexpr int kGUIEventUsed = 12;

// Installs the hooks (copied); null restores the all-absent default.
void SetScriptingModuleHooks(const ScriptingModuleHooks* hooks);
const ScriptingModuleHooks& GetScriptingModuleHooks();
