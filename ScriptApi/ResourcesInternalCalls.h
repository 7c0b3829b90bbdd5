#pragma once
// The natives of OrvexEngine.Resources (4), OrvexEngine.TextAsset (1), AssetBundle's "Unload" and
// OrvexEngine.AssetBundleCreateRequest (2). Register adds their names to the internal-call table
// (the player's registration list names it); the natives are declared for the tests.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"

#include <cstdint>

// The operation behind an AssetBundleCreateRequest: the created bundle (by instance ID) and the
// compatibility-check flag, set until a script clears it. Nothing in this player creates a bundle
// from memory; the natives work on any such operation.
class AssetBundleCreateOperation : public AsyncOperation
{
public:
    int32_t m_AssetBundleInstanceID = 0;
    bool m_EnableCompatibilityChecks = true;
};

void RegisterResourcesInternalCalls();

// type is a System.Type; a null path or type raises System.NullReferenceException "(null)".
ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr type);
ScriptingObjectPtr Resources_LoadAsync(ScriptingStringPtr path, ScriptingObjectPtr type);
void Resources_UnloadAsset(ScriptingObjectPtr assetToUnload);
ScriptingObjectPtr Resources_UnloadUnusedAssets();
ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self);
void AssetBundle_Unload(ScriptingObjectPtr self, bool unloadAllLoadedObjects);
// A request without an operation (one a script constructed) raises System.NullReferenceException "GetRef".
ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self);
void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self);
