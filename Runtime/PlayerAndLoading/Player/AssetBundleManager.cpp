/*
 * Keeps loaded bundles findable by name and by scene, and sorts lists of instance IDs into load
 * order. Registration enters a bundle in the name table, redirects its files and claims its
 * scenes; sorting and level loading then read those entries. Both tables hold plain pointers
 * without ownership, so a bundle has to be unregistered before it is destroyed. UnloadAssetBundle
 * does this through a hook installed here during static initialization, and level loading reaches
 * the same single instance through two more.
 */
#include "Runtime/PlayerAndLoading/Player/AssetBundleManager.h"

#include "Runtime/PlatformServices/Files/ArchiveFileSystem.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleLoading.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleUnload.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Serialize/InstanceIDRemapHook.h"

#include <algorithm>
#include <cstring>

namespace
{
// Insertion and lookup must share this order, or the binary searches miss entries. Bytes are
// compared, so "Zoo" sorts before "abc".
bool NameLess(const std::pair<std::string, AssetBundle*>& entry, const std::string& name)
{
    return std::strcmp(entry.first.c_str(), name.c_str()) < 0;
}

int32_t PersistentClassID(int32_t instanceID)
{
    PersistentManager* manager = GetPersistentManagerInstance();
    return manager != nullptr ? manager->GetSerializedClassID(instanceID) : 0;
}

// Both outputs are assigned even without a persistent manager; they then carry the values of a
// default-constructed identifier.
void PersistentIdentifier(int32_t instanceID, int32_t& outFileIndex, int64_t& outLocalID)
{
    SerializedIdentifier identifier;
    if (PersistentManager* manager = GetPersistentManagerInstance())
        manager->InstanceIDToSerializedIdentifier(instanceID, identifier);
    outFileIndex = identifier.fileID;
    outLocalID = identifier.pathID;
}

// The sort keys of one object, fetched once before sorting, so that the comparisons call no
// queries.
struct PreloadRecord
{
    int32_t instanceID;
    int32_t scriptMark; // -1 for a MonoScript, so that scripts load first
    int32_t fileIndex;
    int64_t localID;
};

// Unloading and level loading reach the manager through their hooks: installed with its code.
const bool s_HooksInstalled = []
{
    InstallAssetBundleManagerHooks();
    return true;
}();
} // namespace

void InstallAssetBundleManagerHooks()
{
    GetAssetBundleUnloadServices().removeFromBundleManager = [](Object& object)
    {
        if (AssetBundle* bundle = AssetBundle::Cast(&object))
            GetAssetBundleManager().UnregisterAssetBundle(*bundle);
    };
    LevelLoadingHooks& hooks = GetLevelLoadingHooks();
    hooks.findBundleScene = [](const std::string& levelName, std::string& outArchivePath)
    {
        outArchivePath = GetAssetBundleManager().GetLevelArchivePath(levelName);
        return !outArchivePath.empty();
    };
    // Runs on the loading thread too: the manager's own mutex covers its bundle lookups.
    hooks.orderPreloadList =
        [](std::vector<int32_t>& instanceIDs, const std::vector<std::string>& dependencies)
    { GetAssetBundleManager().SortPreloadObjects(dependencies, instanceIDs, false); };
}

AssetBundleManager::AssetBundleManager() : m_Queries(PersistentManagerQueries()) {}

AssetBundleManager::~AssetBundleManager() = default;

PreloadObjectQueries AssetBundleManager::PersistentManagerQueries()
{
    PreloadObjectQueries queries;
    queries.serializedClassID = PersistentClassID;
    queries.serializedIdentifier = PersistentIdentifier;
    return queries;
}

AssetBundleManager& GetAssetBundleManager()
{
    // Built on the first call. C++ makes that initialization thread-safe, which matters because
    // the loading thread may call too.
    static AssetBundleManager s_Manager;
    return s_Manager;
}

// The three steps are independent: a bundle without a name still gets its redirects and scenes.
void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    if (!bundle.m_AssetBundleName.empty())
    {
        MutexAutoLock lock(m_BundlesMutex);
        const std::string& name = bundle.m_AssetBundleName;
        // The position found is either the entry of this name or the place that keeps the vector
        // sorted: with "a" and "c" present, "b" goes in at index 1.
        auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
        if (at != m_BundlesByName.end() && at->first == name)
            at->second = &bundle;
        else
            m_BundlesByName.insert(at, NamedBundle(name, &bundle));
    }

    // The bundle's files become reachable under "archive:/".
    const AssetBundleSource* source = nullptr;
    // A web stream counts only while it keeps its files in memory; otherwise the cache lock is
    // tried. With neither, no redirect is added here.
    if (bundle.GetWebStreamSource() != nullptr && bundle.GetWebStreamSource()->KeepsFilesInMemory())
        source = bundle.GetWebStreamSource();
    else if (bundle.GetCacheLockSource() != nullptr)
        source = bundle.GetCacheLockSource();
    if (source != nullptr)
    {
        // The first file name alone decides the folder for all files. If it is "CAB-x", the entry
        // "CAB-x.resource" becomes reachable as "archive:/CAB-x/CAB-x.resource".
        const std::string prefix = ArchivePathPrefix(source->GetFirstFileName());
        if (!prefix.empty())
        {
            std::vector<std::pair<std::string, std::string>> files;
            source->GetFiles(files);
            AssetBundleFileSystem* fileSystem = GetAssetBundleFileSystem();
            for (const auto& file : files)
                fileSystem->AddRedirect((prefix + file.first).c_str(), file.second.c_str());
        }
    }

    if (bundle.m_IsStreamedSceneAssetBundle)
    {
        std::vector<std::string> scenes;
        bundle.GetSceneNames(scenes);
        for (const std::string& scene : scenes)
        {
            // emplace leaves an existing entry alone, so the first bundle keeps the scene. The
            // second test silences the warning when that entry is already this bundle, as after a
            // repeated registration.
            if (!m_ScenesByName.emplace(scene, &bundle).second && m_ScenesByName[scene] != &bundle)
                WarningString(
                    FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str())
                        .c_str());
        }
    }
}

// A second call finds nothing and changes nothing. The redirects stay in place here;
// UnloadAssetBundle handles them path by path through its own service.
void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    if (!bundle.m_AssetBundleName.empty())
    {
        MutexAutoLock lock(m_BundlesMutex);
        // Only this bundle's own entry: a newer bundle of the same name keeps its place.
        auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), bundle.m_AssetBundleName,
                                   NameLess);
        if (at != m_BundlesByName.end() && at->first == bundle.m_AssetBundleName && at->second == &bundle)
            m_BundlesByName.erase(at);
    }
    // The table is keyed by scene, so a bundle's entries are found by scanning the values. erase
    // returns the next iterator, hence the increment only in the other branch.
    for (auto it = m_ScenesByName.begin(); it != m_ScenesByName.end();)
    {
        if (it->second == &bundle)
            it = m_ScenesByName.erase(it);
        else
            ++it;
    }
}

// The caller holds m_BundlesMutex, which lets the recursive collection look up many names under
// one lock.
AssetBundle* AssetBundleManager::FindBundleByNameLocked(const std::string& name)
{
    auto at = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
    return at != m_BundlesByName.end() && at->first == name ? at->second : nullptr;
}

AssetBundle* AssetBundleManager::FindBundleByName(const std::string& name)
{
    MutexAutoLock lock(m_BundlesMutex);
    return FindBundleByNameLocked(name);
}

AssetBundle* AssetBundleManager::FindBundleForScene(const std::string& sceneName)
{
    auto it = m_ScenesByName.find(sceneName);
    return it != m_ScenesByName.end() ? it->second : nullptr;
}

// Walks depth first with m_BundlesMutex held. Take list {5} and dependency "a" with the slice {5,
// 9} for 5: 5 is inserted, the recursion skips it and inserts 9, then looks for 9 in the
// dependencies of "a".
void AssetBundleManager::CollectWithDependencies(const std::vector<std::string>& dependencies,
                                                 const std::vector<int32_t>& list,
                                                 std::set<int32_t>& collected)
{
    for (int32_t instanceID : list)
    {
        // Inserting before descending ends the recursion when a slice contains its own asset or
        // bundles depend on each other.
        if (!collected.insert(instanceID).second)
            continue;
        for (const std::string& name : dependencies)
        {
            // A dependency that is not registered is passed over; the object itself stays
            // collected.
            AssetBundle* bundle = FindBundleByNameLocked(name);
            if (bundle == nullptr)
                continue;
            std::vector<int32_t> slice;
            if (bundle->CollectPreloadDataForAsset(instanceID, slice))
            {
                // The slice is resolved against the dependencies of the bundle that holds it, not
                // the caller's. The first dependency with preload data for the object wins, and
                // later ones are not asked.
                CollectWithDependencies(bundle->m_Dependencies, slice, collected);
                break;
            }
        }
    }
}

void AssetBundleManager::SortPreloadObjects(const std::vector<std::string>& dependencies,
                                            std::vector<int32_t>& list, bool scriptsOnly)
{
    if (list.empty())
        return;
    std::vector<int32_t> objects;
    // Without dependencies the list is taken as it is, duplicates included; with them the set
    // drops duplicates, and the list can grow.
    if (dependencies.empty())
        objects = list;
    else
    {
        std::set<int32_t> collected;
        {
            MutexAutoLock lock(m_BundlesMutex);
            CollectWithDependencies(dependencies, list, collected);
        }
        objects.assign(collected.begin(), collected.end());
    }

    // The persistent-manager queries run without the bundles' mutex.
    std::vector<PreloadRecord> records;
    records.reserve(objects.size());
    for (int32_t instanceID : objects)
    {
        // Without a class query nothing counts as a script, so scriptsOnly then empties the list.
        const bool isScript = m_Queries.serializedClassID != nullptr &&
                              m_Queries.serializedClassID(instanceID) == AssetBundle::kMonoScriptClassID;
        if (scriptsOnly && !isScript)
            continue;
        PreloadRecord record{instanceID, isScript ? -1 : 0, 0, 0};
        if (m_Queries.serializedIdentifier != nullptr)
            m_Queries.serializedIdentifier(instanceID, record.fileIndex, record.localID);
        records.push_back(record);
    }
    // Written as {mark, file, local ID}, the records {0, 1, 40}, {-1, 2, 7} and {0, 1, 8} come out
    // as 7, 8, 40: the script leads despite its higher file index, and objects of one file follow
    // by rising local ID.
    std::sort(records.begin(), records.end(),
              [](const PreloadRecord& a, const PreloadRecord& b)
              {
                  if (a.scriptMark != b.scriptMark)
                      return a.scriptMark < b.scriptMark;
                  if (a.fileIndex != b.fileIndex)
                      return a.fileIndex < b.fileIndex;
                  return a.localID < b.localID;
              });
    list.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        list[i] = records[i].instanceID;
}

// For the scene "Level1" in a bundle whose first file is "BuildPlayer-Level1", the prefix is
// "archive:/BuildPlayer-Level1/" and "BuildPlayer-Level1" is appended to it.
std::string AssetBundleManager::GetLevelArchivePath(const std::string& sceneName)
{
    AssetBundle* bundle = FindBundleForScene(sceneName);
    if (bundle == nullptr)
        return std::string();
    // The sources are tried in the order registration uses, so the path agrees with the redirects
    // made there; the redirect record is a further fallback.
    std::string source;
    if (bundle->GetWebStreamSource() != nullptr && bundle->GetWebStreamSource()->KeepsFilesInMemory())
        source = bundle->GetWebStreamSource()->GetFirstFileName();
    else if (bundle->GetCacheLockSource() != nullptr)
        source = bundle->GetCacheLockSource()->GetFirstFileName();
    else if (bundle->GetRedirectRecord() != nullptr)
        source = bundle->GetRedirectRecord()->GetFirstFileName();
    return PathAppend(ArchivePathPrefix(source), "BuildPlayer-" + sceneName);
}
