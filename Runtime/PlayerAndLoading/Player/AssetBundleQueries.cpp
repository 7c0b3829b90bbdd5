/*
 * Answers script queries by walking a bundle's container entries, loading what each asset needs,
 * and then testing the asset's script class. The name queries share Collect, which either stops at
 * the first match or gathers them all; the main asset takes its own preload path.
 */
#include "Runtime/PlayerAndLoading/Player/AssetBundleQueries.h"

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleManager.h"

namespace
{
// The objects an entry's asset needs (its preload slice), ordered with the dependency bundles'
// objects and each brought in. (A second pass over a matched entry's slice would find everything
// in already: none is made.)
void PreloadAsset(const AssetBundle& bundle, int32_t assetInstanceID)
{
    std::vector<int32_t> ids;
    // An asset without preload data brings in nothing here; Collect still dereferences the asset
    // itself.
    if (!bundle.CollectPreloadDataForAsset(assetInstanceID, ids))
        return;
    GetAssetBundleManager().SortPreloadObjects(bundle.m_Dependencies, ids, false);
    // The results are dropped: the dereference is made for its effect of loading the object, in
    // the sorted order.
    for (int32_t id : ids)
        PPtrDereference(id);
}

// The test runs on the script wrapper, so an asset that gets none never matches.
bool IsOfType(Object& asset, ScriptingClassPtr type)
{
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&asset);
    return wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), type);
}

void Collect(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type, bool all,
             std::vector<Object*>& out)
{
    if (type == nullptr)
        return;
    const AssetBundle::Container& container = bundle.GetContainer();
    // An empty name widens the search only when all matches are wanted; for a single asset it is
    // looked up like any other name.
    const AssetBundle::Range range = name.empty() && all ? AssetBundle::Range(container.begin(), container.end())
                                                         : bundle.GetContainerRange(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        const int32_t assetID = it->second.asset.GetInstanceID();
        PreloadAsset(bundle, assetID);
        Object* asset = PPtrDereference(assetID);
        // A mismatch does not end the search: with a texture and a sprite under one name, asking
        // for the sprite's class passes over the texture.
        if (asset == nullptr || !IsOfType(*asset, type))
            continue;
        out.push_back(asset);
        if (!all)
            return;
    }
}
} // namespace

Object* LoadAssetByName(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type)
{
    std::vector<Object*> found;
    Collect(bundle, name, type, false, found);
    return found.empty() ? nullptr : found[0];
}

void LoadAssetsByName(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type,
                      std::vector<Object*>& outAssets)
{
    // Collect only appends, so results of an earlier call have to go first.
    outAssets.clear();
    Collect(bundle, name, type, true, outAssets);
}

Object* GetMainAsset(AssetBundle& bundle)
{
    bundle.PreloadMainAsset();
    return PPtrDereference(bundle.m_MainAsset.asset.GetInstanceID());
}

void GetSceneNames(const AssetBundle& bundle, std::vector<std::string>& outNames)
{
    outNames.clear();
    bundle.GetSceneNames(outNames);
}
