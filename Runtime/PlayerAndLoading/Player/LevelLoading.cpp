/*
 * Turns a level name or index into file paths, reads the files in a queued operation and joins the
 * result to the world on the main thread. LoadLevelAsync resolves the request through
 * PlayerLoadLevel and queues a LoadLevelOperation; Perform reads the objects, and
 * IntegrateMainThread hands them to one of three routes chosen by the mode. One shared record
 * holds the current level's index, path and kept objects. A bundle level's name waits there as
 * pending from the request until the integration takes it over.
 */
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"

#include "Runtime/ObjectModel/AudioModuleInterface.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/MessageIdentifier.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/PlayerAndLoading/Player/PreloadData.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/Player/UnusedAssets.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <set>

namespace
{
constexpr int kKeepThroughLevelLoadHideFlag = 4; // kept through the destruction of the old level
constexpr intptr_t kLevelWasLoadedMessageType = 100000;

bool LevelFileExists(const std::string& path)
{
    PersistentManager* manager = GetPersistentManagerInstance();
    // Without a persistent manager there is nothing to remap with, and the path is tested as
    // given.
    return FileSystemIsFile(manager != nullptr ? manager->RemapToRealPath(path) : path);
}
} // namespace

LevelLoadingHooks& GetLevelLoadingHooks()
{
    static LevelLoadingHooks s_Hooks;
    return s_Hooks;
}

LoadedLevelInfo& GetLoadedLevelInfo()
{
    static LoadedLevelInfo s_Info;
    return s_Info;
}

void ResetLoadedLevelInfo(int levelIndex)
{
    LoadedLevelInfo& info = GetLoadedLevelInfo();
    info.levelIndex = levelIndex;
    info.levelPath.clear();
    // The kept list goes too: objects registered before this call are no longer carried through
    // the next level load.
    info.dontDestroyOnLoad.clear();
    info.hasBundleLevelName = false;
    info.bundleLevelName.clear();
    info.pendingBundleLevelName.clear();
}

void DontDestroyOnLoad(Object* object)
{
    // Only the ID is recorded, so the object may be destroyed later; the next replacing load drops
    // IDs that no longer resolve. Registering an object twice does no harm, as the kept objects
    // are merged in a set.
    if (object != nullptr)
        GetLoadedLevelInfo().dontDestroyOnLoad.push_back(object->GetInstanceID());
}

std::string GetLoadedLevelName()
{
    const LoadedLevelInfo& info = GetLoadedLevelInfo();
    // An index of 0 or more names a level of the build settings. A bundle level has a negative
    // index, so its name is stored in the record.
    if (info.levelIndex >= 0)
    {
        const BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr ? settings->GetLevelName(info.levelIndex) : std::string();
    }
    if (info.hasBundleLevelName)
        return info.bundleLevelName;
    return std::string();
}

// An index of -1 asks for a search by name, first among the bundle scenes and then in the build
// settings; with any other index the name serves only the error text. For a bundle level the
// resulting index stays -1, which the integration takes as the sign to use the pending name.
bool PlayerLoadLevel(const std::string& levelName, int levelIndex, std::string& outLevelPath,
                     std::string& outSharedAssetsPath, int& outLevelIndex)
{
    // Cleared first, so a failed request leaves empty paths and -1 whatever the caller passed in.
    outLevelPath.clear();
    outSharedAssetsPath.clear();
    outLevelIndex = -1;

    const BuildSettings* settings = GetBuildSettingsPtr();
    if (levelIndex == -1)
    {
        LevelLoadingHooks& hooks = GetLevelLoadingHooks();
        std::string archivePath;
        // A bundle scene wins over a build level of the same name, and its paths are returned
        // without a test that the files exist.
        if (hooks.findBundleScene != nullptr && hooks.findBundleScene(levelName, archivePath))
        {
            outLevelPath = archivePath;
            outSharedAssetsPath = archivePath + ".sharedAssets";
            // Kept as pending because the old level stays current until the integration;
            // GetLoadedLevelName goes on giving the old name until then.
            GetLoadedLevelInfo().pendingBundleLevelName = levelName;
            return true;
        }
        levelIndex = settings != nullptr ? settings->GetLevelIndexByName(levelName) : -1;
    }

    const std::string path = settings != nullptr ? settings->GetLevelFileName(levelIndex) : std::string();
    if (!path.empty() && LevelFileExists(path))
    {
        outLevelPath = path;
        outLevelIndex = levelIndex;
        char shared[32];
        // Level 2 gives "sharedassets2.assets". The longest int takes 11 characters, so at most 31
        // bytes are needed with the terminator.
        std::snprintf(shared, sizeof(shared), "sharedassets%d.assets", levelIndex);
        outSharedAssetsPath = shared;
        return true;
    }

    // The fixed text and the index fit in 256 characters, so only the length of the name is added;
    // the resize below cuts off the unused rest.
    std::string message(256 + levelName.size(), '\0');
    const int length = std::snprintf(message.data(), message.size(),
                                     "Level '%s' (%d) couldn't be loaded because it has not been added to the "
                                     "build settings.\nTo add a level to the build settings use the menu File->"
                                     "Build Settings...",
                                     levelName.c_str(), levelIndex);
    message.resize(size_t(std::max(length, 0)));
    ErrorString(message.c_str());
    return false;
}

// Replaces the current level. The objects to keep are flagged, the old level is destroyed and the
// flags are taken off again; then the record is updated, the new objects are joined and the
// listeners are told. The record changes before the join, so code that awakes with the new level
// already reads its index and name.
void PlayerIntegrateLoadedLevel(int levelIndex, const std::string& levelPath, AfterLoadQueue& loadedObjects)
{
    LevelLoadingHooks& hooks = GetLevelLoadingHooks();
    if (hooks.hideOnScreenKeyboard != nullptr)
        hooks.hideOnScreenKeyboard();

    // The kept objects and everything that belongs to them.
    LoadedLevelInfo& info = GetLoadedLevelInfo();
    std::set<int32_t> kept;
    std::vector<int32_t>& list = info.dontDestroyOnLoad;
    // The index moves on only past a live entry. A dead one is overwritten by the last entry,
    // which is then tested in its place: A, dead, C becomes A, C.
    for (size_t i = 0; i < list.size();)
    {
        Object* object = PPtrDereference(list[i]);
        if (object == nullptr)
        {
            list[i] = list.back();
            list.pop_back();
            continue;
        }
        CollectReferencedObjects(*object, kept);
        // Keeping a component also keeps its game object and everything collected from that, since
        // the component can't outlive its owner on its own.
        if (object->IsDerivedFromClassID(Component::kClassID))
            if (Object* owner = static_cast<Component*>(object)->GetGameObjectPtr())
                CollectReferencedObjects(*owner, kept);
        ++i;
    }

    // Objects that already carried the flag keep it afterwards.
    std::vector<int32_t> marked;
    for (int32_t instanceID : kept)
    {
        // A collected ID may belong to an object that isn't in memory; there is nothing to flag
        // then.
        Object* object = FindObjectInMemory(instanceID);
        if (object == nullptr || (object->GetHideFlags() & kKeepThroughLevelLoadHideFlag) != 0)
            continue;
        object->SetHideFlags(object->GetHideFlags() | kKeepThroughLevelLoadHideFlag);
        marked.push_back(instanceID);
    }

    if (IAudio* audio = GetAudioModule())
        audio->PauseVideoTextures();
    UnloadCurrentLevel();

    // Only flags set above are taken off. Left on, they would carry these objects through later
    // loads as well. Each object is looked up again because the unload ran in between.
    for (int32_t instanceID : marked)
        if (Object* object = FindObjectInMemory(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kKeepThroughLevelLoadHideFlag);

    info.levelIndex = levelIndex;
    info.levelPath = levelPath;
    info.hasBundleLevelName = false;
    // The pending name becomes the current one and is emptied, so it can't be taken for the name
    // of a later level.
    if (levelIndex < 0)
    {
        info.hasBundleLevelName = true;
        info.bundleLevelName = info.pendingBundleLevelName;
        info.pendingBundleLevelName.clear();
    }

    PostLoadAdditional(levelPath, loadedObjects);

    // Sent once the new objects are joined, so both they and the kept ones can receive it. The
    // data is the level index, which is negative for a bundle level.
    MessageData data;
    data.type = kLevelWasLoadedMessageType;
    data.data = levelIndex;
    data.extra = 0;
    SendMessageToAllGameObjects(kLevelWasLoaded, data);

    if (hooks.notifyGILevelLoaded != nullptr)
        hooks.notifyGILevelLoaded(levelPath.c_str());
    GlobalCallbacks::Get().didIntegrateLoadedScene.Invoke();
    // Reset last, so the time since the level load doesn't include the integration or its
    // callbacks.
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTimeSinceLevelLoad();
}

LoadLevelOperation::LoadLevelOperation() : m_LoadedObjects(kMemFile) {}

LoadLevelOperation::~LoadLevelOperation() = default;

// Returns a reference for the caller to release, besides the one the manager holds.
LoadLevelOperation* LoadLevelOperation::Create(const std::string& levelPath, const std::string& sharedAssetsPath,
                                               int levelIndex, int mode, bool mustCompleteNextFrame)
{
    LoadLevelOperation* operation = new LoadLevelOperation();
    // Every field is filled before the operation is queued, because the manager may start it from
    // then on.
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_Mode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(operation);
    // Mode 0 destroys the old level and can leave its assets unused. The other modes destroy
    // nothing, so they queue no clean-up.
    if (mode == 0)
    {
        // It stays queued behind the level load; the manager holds the only reference.
        UnloadUnusedAssetsOperation::Create(true)->Release();
    }
    return operation;
}

// Called as objects arrive during Perform, with the operation itself as user data. It queues the
// object for integration and copies the loader's progress to the value that the operation reports.
void LoadLevelOperation::ObjectLoaded(Object* object, void* userData)
{
    LoadLevelOperation* operation = static_cast<LoadLevelOperation*>(userData);
    QueueLoadedObject(object, userData);
    operation->m_Progress = operation->m_LoadProgress;
}

// Fills the preload list from the first object in the shared assets file. If the file is empty or
// that object isn't preload data, the list stays as it was and Perform goes on without it.
void LoadLevelOperation::ReadPreloadData()
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<int64_t> pathIDs;
    manager.GetAllFileIDs(m_SharedAssetsPath, pathIDs);
    if (pathIDs.empty())
        return;
    const int32_t instanceID = manager.GetInstanceIDFromPathAndFileID(m_SharedAssetsPath, pathIDs.front());
    LockObjectMap();
    Object* object = FindObjectInMemory(instanceID);
    UnlockObjectMap();
    if (object == nullptr)
    {
        // A progress record of its own keeps this single read out of the total that Perform
        // counts.
        LoadProgress progress;
        manager.LoadObjectsThreaded(&instanceID, 1, progress);
        // The freshly read object is still pending, so it is fetched from the persistent manager
        // and not from the object map.
        object = manager.FindPendingObject(instanceID);
    }
    const PreloadData* preload = PreloadData::Cast(object);
    if (preload == nullptr)
        return;
    m_PreloadList.clear();
    for (const PPtr<Object>& asset : preload->m_Assets)
        m_PreloadList.push_back(asset.GetInstanceID());
    LevelLoadingHooks& hooks = GetLevelLoadingHooks();
    // Runs before Perform counts the list, so the hook may change its length as well as its order.
    if (hooks.orderPreloadList != nullptr)
        hooks.orderPreloadList(m_PreloadList, preload->m_Dependencies);
}

// Chooses the level file's objects to load. The path IDs and the awake flags grow together, one
// entry each per chosen object; Perform relies on equal positions in both lists. It is called with
// the persistent manager locked.
void LoadLevelOperation::SelectLevelObjects(std::vector<int64_t>& outPathIDs)
{
    std::vector<int64_t> pathIDs;
    std::vector<int32_t> classIDs;
    GetPersistentManager().GetAllFileIDsAndClassIDs(m_LevelPath, pathIDs, classIDs);
    m_KeptNeedsAwakeQueue.clear();
    for (size_t i = 0; i < pathIDs.size() && i < classIDs.size(); ++i)
    {
        const int classID = classIDs[i];
        // Global managers in a level file are left out whatever the mode.
        if (IsClassOrDerived(classID, kGlobalGameManagerClassID))
            continue;
        // An additive level leaves the current level's managers in place. Its lightmap and nav
        // mesh settings are still loaded; PostLoadLevel then joins the lightmaps to the current
        // ones.
        if (m_Mode == 1 && IsClassOrDerived(classID, kLevelGameManagerClassID) && classID != kLightmapSettingsClassID &&
            classID != kNavMeshSettingsClassID)
            continue;
        outPathIDs.push_back(pathIDs[i]);
        m_KeptNeedsAwakeQueue.push_back(NeedsIntegration(classID));
    }
}

void LoadLevelOperation::Perform()
{
    LoadOperationHooks& loadHooks = GetLoadOperationHooks();
    if (loadHooks.beginProceduralLoad != nullptr)
        loadHooks.beginProceduralLoad();

    PersistentManager& manager = GetPersistentManager();
    if (!m_SharedAssetsPath.empty())
        ReadPreloadData();

    std::vector<int64_t> levelPathIDs;
    if (!m_LevelPath.empty())
    {
        manager.Lock();
        SelectLevelObjects(levelPathIDs);
        manager.Unlock();
    }

    LoadProgress progress;
    // The loader writes to a separate value, which ObjectLoaded copies into the reported progress.
    // The weight limits reading to its share and leaves the rest for the main thread.
    progress.progressOut = &m_LoadProgress;
    progress.weight = kBackgroundProgressWeight;
    progress.total = float(levelPathIDs.size() + m_PreloadList.size());
    progress.userData = this;
    progress.objectLoaded = &LoadLevelOperation::ObjectLoaded;

    // The lock is held from the first bulk read until both files are closed, so the reads, the
    // extraction and the publishing form one step for other users of the manager.
    manager.Lock();
    if (!m_PreloadList.empty())
        manager.LoadObjectsThreaded(m_PreloadList.data(), int(m_PreloadList.size()), progress);
    if (!m_SharedAssetsPath.empty() && LevelFileExists(m_SharedAssetsPath))
        manager.LoadFileCompletelyThreaded(m_SharedAssetsPath, nullptr, nullptr, -1, false, progress);

    // Zero marks a path that received no instance ID, and the loop below skips it.
    m_LevelObjectIDs.assign(levelPathIDs.size(), 0);
    if (!levelPathIDs.empty())
    {
        manager.LoadFileCompletelyThreaded(m_LevelPath, levelPathIDs.data(), m_LevelObjectIDs.data(),
                                           int(levelPathIDs.size()), true, progress);
        // Objects that need no main-thread step of their own join the level's awake-from-load queue;
        // the rest go through the integration queue with the shared assets.
        std::vector<int32_t> direct;
        // IDs 7, 0 and 9 with the flags false, false and true leave only 7 in the direct list: 0
        // was not loaded, and 9 needs integration.
        for (size_t i = 0; i < m_LevelObjectIDs.size(); ++i)
            if (m_LevelObjectIDs[i] != 0 && !m_KeptNeedsAwakeQueue[i])
                direct.push_back(m_LevelObjectIDs[i]);
        manager.ExtractPendingObjects(direct.data(), int(direct.size()), m_LoadedObjects);
    }
    // Follows the extraction, so the direct objects have already left the pending ones when the
    // queue is published.
    PublishIntegrationQueue();
    // Everything the level needs was read: the two files need not stay open (an object that is
    // asked for later opens its file again). Their destroyed lists stay with the index.
    if (!m_LevelPath.empty() && manager.IsStreamLoaded(m_LevelPath))
        manager.UnloadStream(m_LevelPath, false);
    if (!m_SharedAssetsPath.empty() && manager.IsStreamLoaded(m_SharedAssetsPath))
        manager.UnloadStream(m_SharedAssetsPath, false);
    manager.Unlock();

    // Set outright, because a load that read no object had no callback to move the progress.
    m_Progress = kBackgroundProgressWeight;
}

void LoadLevelOperation::IntegrateMainThread()
{
    assert(CurrentThreadIsMainThread() && "a loaded level is integrated on the main thread");
    // The base step deals with the integration queue first, so the shared assets are ready before
    // the level's own objects awake and use them.
    LoadOperation::IntegrateMainThread();
    switch (m_Mode)
    {
    case 0:
        // This is the overload that takes an index: it handles the kept objects and the record
        // before it calls UnloadCurrentLevel and PostLoadAdditional itself.
        PlayerIntegrateLoadedLevel(m_LevelIndex, m_LevelPath, m_LoadedObjects);
        break;
    case 1:
        PostLoadLevel(m_LevelPath, m_LoadedObjects, 1);
        break;
    default:
        PostLoadMainData(m_LoadedObjects);
        break;
    }
    m_PreloadList.clear();
    m_PreloadList.shrink_to_fit();
    // A caller may hold the operation long after the load, so its lists are emptied now and not at
    // destruction.
    m_LoadedObjects.Clear();
    // Set last, so full progress means that the level has been joined.
    m_Progress = 1.0f;
}

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create(bool includeScriptingReferences)
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation(includeScriptingReferences);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

// Closes unused file streams only; the assets themselves are destroyed in the main-thread step.
void UnloadUnusedAssetsOperation::Perform()
{
    if (PersistentManager* manager = GetPersistentManagerInstance())
        manager->UnloadUnusedStreams();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(m_IncludeScriptingReferences);
    m_Progress = 1.0f;
}

// Null means that the level was not found, and the error has been printed by then. The mode is 1
// for an additive load and 0 for a replacing one; the main data mode is never chosen here.
LoadLevelOperation* LoadLevelAsync(const std::string& levelName, int levelIndex, bool additive,
                                   bool mustCompleteNextFrame)
{
    std::string levelPath;
    std::string sharedAssetsPath;
    int resolvedIndex = -1;
    if (!PlayerLoadLevel(levelName, levelIndex, levelPath, sharedAssetsPath, resolvedIndex))
        return nullptr;
    return LoadLevelOperation::Create(levelPath, sharedAssetsPath, resolvedIndex, additive ? 1 : 0,
                                      mustCompleteNextFrame);
}
