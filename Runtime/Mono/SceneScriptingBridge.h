#pragma once
// The scripting bridge's answers to what the scene graph asks of scripts (SceneScriptingHooks):
// execution order, script classes and their assets, the set-up of script components that are
// added or cloned, the required types of a script class and RectTransform's driven-property
// reapply; with them the destroy-state and scriptable-object queries of the object model, and what
// loading asks: the binding of a produced script behaviour and the run-on-load class and call.
// Installed by the script manager when it starts; main thread only.

// Installs every answer (replacing the hooks installed before).
void InstallSceneScriptingBridge();
// Restores the object model's defaults.
void RemoveSceneScriptingBridge();
