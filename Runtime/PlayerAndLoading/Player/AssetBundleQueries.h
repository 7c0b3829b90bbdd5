#pragma once
// What scripts ask a loaded bundle: assets by name and type, its main asset and its scenes. An
// entry's objects (its preload slice, ordered with the bundle's dependencies) are loaded before its
// asset is looked at. Main thread.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <string>
#include <vector>

class AssetBundle;
class Object;

// The first asset under the name whose script class is type or derives from it; null when none
// (also for a null type).
Object* LoadAssetByName(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type);
// Every such asset under the name, in container order; an empty name takes the whole container.
void LoadAssetsByName(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type,
                      std::vector<Object*>& outAssets);
// The main asset, its objects loaded first; null without one.
Object* GetMainAsset(AssetBundle& bundle);
// A streamed-scene bundle's scene names (last key component without extension, container order);
// nothing for other bundles.
void GetSceneNames(const AssetBundle& bundle, std::vector<std::string>& outNames);
