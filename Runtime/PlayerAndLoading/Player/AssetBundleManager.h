#pragma once
// The process's registry of loaded asset bundles: bundles by bundle name (for dependency lookups)
// and the scene names that streamed-scene bundles provide. It also orders object lists for loading,
// pulling in the objects that dependency bundles hold.
//
// Threads: registration and unregistration run on the main thread, SortPreloadObjects also on the
// loading thread. One mutex guards the bundles by name; it is held by registration, unregistration
// and the dependency lookups of SortPreloadObjects, and released before that function asks the
// persistent manager anything, so it never nests with the persistent manager's lock. The scene
// table is main-thread only.

#include "Runtime/PlatformServices/Mutex.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AssetBundle;

// The persistent-manager questions SortPreloadObjects asks (tests install fakes).
struct PreloadObjectQueries
{
    // The class of the object in its serialized file; 0 when unknown.
    int32_t (*serializedClassID)(int32_t instanceID) = nullptr;
    // The object's {file index, local ID}.
    void (*serializedIdentifier)(int32_t instanceID, int32_t& outFileIndex, int64_t& outLocalID) = nullptr;
};

class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // Enters the bundle by name (replacing another of that name), redirects its files under
    // "archive:/" and enters its scenes (a scene already provided keeps its bundle, with a warning).
    void RegisterAssetBundle(AssetBundle& bundle);
    // Removes the bundle's name and scenes, each only where it maps to this bundle.
    void UnregisterAssetBundle(AssetBundle& bundle);
    // Reorders (and with dependencies extends) the list in load order: scripts first, then by file
    // index and local ID. scriptsOnly keeps only the objects stored as MonoScript.
    void SortPreloadObjects(const std::vector<std::string>& dependencies, std::vector<int32_t>& list,
                            bool scriptsOnly);
    // "archive:/" path of the scene's level file; empty when no registered bundle provides it.
    std::string GetLevelArchivePath(const std::string& sceneName);

    // The registered bundle of a name; null when none.
    AssetBundle* FindBundleByName(const std::string& name);
    // The bundle that provides a scene; null when none.
    AssetBundle* FindBundleForScene(const std::string& sceneName);

    void SetPreloadObjectQueries(const PreloadObjectQueries& queries) { m_Queries = queries; }
    // The queries that go to the persistent manager.
    static PreloadObjectQueries PersistentManagerQueries();

private:
    using NamedBundle = std::pair<std::string, AssetBundle*>;

    AssetBundle* FindBundleByNameLocked(const std::string& name);
    void CollectWithDependencies(const std::vector<std::string>& dependencies,
                                 const std::vector<int32_t>& list, std::set<int32_t>& collected);

    Mutex m_BundlesMutex;
    std::vector<NamedBundle> m_BundlesByName; // sorted by strcmp of the names
    std::map<std::string, AssetBundle*> m_ScenesByName;
    PreloadObjectQueries m_Queries;
};

AssetBundleManager& GetAssetBundleManager();

// Fills the unload service and the level-loading hooks that reach the manager (done at start-up;
// tests that replaced them call it again).
void InstallAssetBundleManagerHooks();
