#pragma once
// Level loading: what a level name or index resolves to, the operation that loads a level on the
// preload thread and joins it on the main thread, the unused-asset operation a single load queues
// behind itself, and the loaded-level state with its don't-destroy-on-load list.
//
// Modes of a level load: 0 single (replaces the current level), 1 additive, 2 the first scene of
// the player. Main thread only, except Perform (preload thread).

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"

#include <cstdint>
#include <string>
#include <vector>

class Object;

// Calls into systems that level loading does not own; empty until they fill them.
struct LevelLoadingHooks
{
    // The archive path of a loaded bundle that provides the scene of that name; false: none does.
    bool (*findBundleScene)(const std::string& levelName, std::string& outArchivePath) = nullptr;
    // Orders the preload list for loading by the bundles it depends on.
    void (*orderPreloadList)(std::vector<int32_t>& instanceIDs, const std::vector<std::string>& dependencies) = nullptr;
    void (*hideOnScreenKeyboard)() = nullptr;
    // Called only when a global-illumination manager exists.
    void (*notifyGILevelLoaded)(const char* levelPath) = nullptr;
};
LevelLoadingHooks& GetLevelLoadingHooks();

// The loaded level of the process.
struct LoadedLevelInfo
{
    int32_t levelIndex = -1;
    std::string levelPath;
    std::vector<int32_t> dontDestroyOnLoad; // instance IDs
    bool hasBundleLevelName = false;
    std::string bundleLevelName;
    std::string pendingBundleLevelName;
};
LoadedLevelInfo& GetLoadedLevelInfo();
// Index set; path, list and bundle names emptied.
void ResetLoadedLevelInfo(int levelIndex);
// Keeps the object (with its hierarchy) through the next single level load. Null is ignored.
void DontDestroyOnLoad(Object* object);
// The build settings' name of the loaded level, else the bundle level name, else "".
std::string GetLoadedLevelName();

// Resolves a level by name (index -1) or by index to its files. False, with the error logged, when
// neither a loaded bundle nor the build settings provide it.
bool PlayerLoadLevel(const std::string& levelName, int levelIndex, std::string& outLevelPath,
                     std::string& outSharedAssetsPath, int& outLevelIndex);

// Main thread, mode 0: keeps the don't-destroy objects, destroys the old level, joins the loaded
// objects, sends "OnLevelWasLoaded" and runs the level-loaded callbacks.
void PlayerIntegrateLoadedLevel(int levelIndex, const std::string& levelPath, AfterLoadQueue& loadedObjects);

class LoadLevelOperation : public LoadOperation
{
public:
    // Queued on the preload manager; the caller owns one reference. A single load also queues an
    // unused-asset collection behind itself.
    static LoadLevelOperation* Create(const std::string& levelPath, const std::string& sharedAssetsPath,
                                      int levelIndex, int mode, bool mustCompleteNextFrame);

    // Preload thread: the PreloadData list, the shared assets, the level's kept objects; then the
    // level's and the shared assets' files are closed (they open again when asked for).
    void Perform() override;
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    int GetLevelIndex() const { return m_LevelIndex; }
    int GetMode() const { return m_Mode; }
    const std::string& GetLevelPath() const { return m_LevelPath; }
    const std::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    // Once the background work finished and until the integration: the PreloadData assets found,
    // in load order.
    const std::vector<int32_t>& GetPreloadList() const { return m_PreloadList; }
    // Once the background work finished: the instance IDs of the level file's kept objects, in
    // file order (level objects have no persistent mapping).
    const std::vector<int32_t>& GetLevelObjectIDs() const { return m_LevelObjectIDs; }

protected:
    bool NeedsIntegration(int classID) const override { return NeedsMainThreadIntegrationForLevel(classID); }

private:
    LoadLevelOperation();
    ~LoadLevelOperation() override;

    static void ObjectLoaded(Object* object, void* userData);
    void ReadPreloadData();
    void SelectLevelObjects(std::vector<int64_t>& outPathIDs);

    std::vector<int32_t> m_PreloadList;
    int32_t m_LevelIndex = -1;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    int32_t m_Mode = 0;
    bool m_MustCompleteNextFrame = false;
    std::vector<int32_t> m_LevelObjectIDs;  // the kept objects of the level file, in file order
    std::vector<bool> m_KeptNeedsAwakeQueue; // per kept object: integrated through the awake queue
    float m_LoadProgress = 0.0f;            // the preload thread's own progress target
    AfterLoadQueue m_LoadedObjects;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Queued on the preload manager; the caller owns one reference.
    static UnloadUnusedAssetsOperation* Create(bool includeScriptingReferences);

    // Closes the persistent manager's unused read streams.
    void Perform() override;
    // The collection, then progress 1.
    void IntegrateMainThread() override;
    // The thread waits until the collection has run.
    bool AllowsNextWhileIntegrating() override { return false; }

    bool GetIncludeScriptingReferences() const { return m_IncludeScriptingReferences; }

private:
    explicit UnloadUnusedAssetsOperation(bool includeScriptingReferences)
        : m_IncludeScriptingReferences(includeScriptingReferences)
    {
    }

    bool m_IncludeScriptingReferences;
};

// The native half of the script call: resolves the level and queues its load (mode 1 when
// additive, else 0). Null (error logged, nothing queued) when the level cannot be resolved. The
// caller owns the one reference.
LoadLevelOperation* LoadLevelAsync(const std::string& levelName, int levelIndex, bool additive,
                                   bool mustCompleteNextFrame);
