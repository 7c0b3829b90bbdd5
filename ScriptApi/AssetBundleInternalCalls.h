#pragma once
// The natives of OrvexEngine.AssetBundle's asset queries: the main asset and assets by name and
// type. Register adds their names to the internal-call table (the player's registration list
// names it); the natives are declared for the tests.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

void RegisterAssetBundleInternalCalls();

ScriptingObjectPtr AssetBundle_get_mainAsset(ScriptingObjectPtr self);
// type is a System.Type; the first matching asset's wrapper, or null.
ScriptingObjectPtr AssetBundle_LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                  ScriptingObjectPtr type);
// Every matching asset, as an array of OrvexEngine.Object (length 0 when none matched).
ScriptingArrayPtr AssetBundle_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                              ScriptingObjectPtr type);
