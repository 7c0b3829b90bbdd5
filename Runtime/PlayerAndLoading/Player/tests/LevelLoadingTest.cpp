// Level resolution, the loaded-level state and the main-thread level change, the queueing done by
// level-load creation, the level-loaded message a script receives, and the preload manager's time
// slices. The preload thread itself runs in the threads tests.
#include "Runtime/PlayerAndLoading/tests/PersistentManagerTestSupport.h"

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/PreloadData.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(PreloadManager, TimeSliceFollowsTheThreadPriority)
{
    const struct
    {
        int priority;
        float milliseconds;
    } cases[] = {{0, 2.0f}, {1, 4.0f}, {2, 10.0f}, {3, 4.0f}, {4, 50.0f}, {5, 4.0f}, {-1, 4.0f}, {100, 4.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PreloadManager::GetTimeSliceForPriority(c.priority), c.milliseconds) << c.priority;
}

TEST(PreloadManager, StartsWithoutItsThreadAtBelowNormalPriority)
{
    PreloadManager& manager = GetPreloadManager();
    EXPECT_EQ(GetPreloadManagerPtr(), &manager);
    EXPECT_STREQ(manager.GetThreadName(), "OrvexPreload");
    EXPECT_EQ(manager.GetThreadPriority(), kBelowNormalPriority);
    EXPECT_FALSE(manager.IsThreadRunning());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    DestroyPreloadManager();
    EXPECT_EQ(GetPreloadManagerPtr(), nullptr);
}

bool s_BundleHasScene = false;
bool FakeBundleScene(const std::string& name, std::string& outArchivePath)
{
    if (!s_BundleHasScene || name != "BundleScene")
        return false;
    outArchivePath = "archive:/CAB-1234/CAB-1234";
    return true;
}

class LevelLoadingFixture : public PersistentManagerFixture
{
protected:
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        EnsureEngineClasses();
        ResetLoadedLevelInfo(-1);
        m_Settings = static_cast<BuildSettings*>(ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject,
                                                               kCreateObjectDefault));
        ASSERT_NE(m_Settings, nullptr);
        m_Settings->levels = {"Assets/Scenes/Main.scene", "Assets/Scenes/Other.scene"};
        m_Settings->AfterLoad(0);
        m_PreviousSettings = ManagerPtrByIndex(kManagerIndexBuildSettings);
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Settings);
        // The first level's file is "mainData", the second's "level0"; only the first is in the data.
        const char bytes[] = "level";
        ASSERT_TRUE(WriteBytesToFile(bytes, sizeof(bytes), DataPath("mainData")));
        GetLevelLoadingHooks().findBundleScene = &FakeBundleScene;
        s_BundleHasScene = false;
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        GetLevelLoadingHooks().findBundleScene = nullptr;
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousSettings);
        DestroySingleObject(m_Settings);
        for (int32_t id : m_Made)
            if (Object* object = FindObjectInMemory(id))
                DestroyObjectChecked(object, false);
        ResetLoadedLevelInfo(-1);
        PersistentManagerFixture::TearDown();
    }

    GameObject* MakeGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Made.push_back(gameObject->GetInstanceID());
        return gameObject;
    }

    BuildSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
    std::vector<int32_t> m_Made;
};

std::string NotInBuildText(const char* name, int index)
{
    return std::string("Level '") + name + "' (" + std::to_string(index) +
           ") couldn't be loaded because it has not been added to the build settings.\nTo add a level to the "
           "build settings use the menu File->Build Settings...";
}

struct ResolveCase
{
    const char* name;
    int index;
    bool bundle;
    bool found;
    const char* levelPath;
    const char* sharedPath;
    int resolvedIndex;
    int errorIndex; // the index the error names
};

class PlayerLoadLevelResolves : public LevelLoadingFixture, public ::testing::WithParamInterface<ResolveCase>
{
};

TEST_P(PlayerLoadLevelResolves, ToTheFilesOrTheBuildSettingsError)
{
    const ResolveCase& c = GetParam();
    s_BundleHasScene = c.bundle;
    std::string levelPath = "stale";
    std::string sharedPath = "stale";
    int index = 99;
    EXPECT_EQ(PlayerLoadLevel(c.name, c.index, levelPath, sharedPath, index), c.found);
    EXPECT_EQ(levelPath, c.levelPath);
    EXPECT_EQ(sharedPath, c.sharedPath);
    EXPECT_EQ(index, c.resolvedIndex);
    if (c.found)
        EXPECT_EQ(Logged().size(), 0u);
    else
        EXPECT_EQ(CountLogged(NotInBuildText(c.name, c.errorIndex)), 1);
    EXPECT_EQ(GetLoadedLevelInfo().pendingBundleLevelName, c.bundle && c.found && c.index == -1 ? c.name : "");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PlayerLoadLevelResolves,
    ::testing::Values(ResolveCase{"Main", -1, false, true, "mainData", "sharedassets0.assets", 0, 0},
                      ResolveCase{"main", -1, false, true, "mainData", "sharedassets0.assets", 0, 0},
                      ResolveCase{"", 0, false, true, "mainData", "sharedassets0.assets", 0, 0},
                      // Listed, but its file is not in the data.
                      ResolveCase{"Other", -1, false, false, "", "", -1, 1},
                      ResolveCase{"Nowhere", -1, false, false, "", "", -1, -1},
                      ResolveCase{"", 7, false, false, "", "", -1, 7},
                      ResolveCase{"BundleScene", -1, true, true, "archive:/CAB-1234/CAB-1234",
                                  "archive:/CAB-1234/CAB-1234.sharedAssets", -1, 0},
                      // A bundle answers names only.
                      ResolveCase{"BundleScene", 0, true, true, "mainData", "sharedassets0.assets", 0, 0}));

TEST_F(LevelLoadingFixture, LoadLevelAsyncQueuesNothingForAnUnknownLevel)
{
    EXPECT_EQ(LoadLevelAsync("Nowhere", -1, false, false), nullptr);
    EXPECT_EQ(CountLogged(NotInBuildText("Nowhere", -1)), 1);
    EXPECT_EQ(GetPreloadManager().GetQueuedCount(), 0u);
}

TEST_F(LevelLoadingFixture, OnlySingleLoadsQueueAnUnusedAssetCollection)
{
    const struct
    {
        bool additive;
        size_t queued;
    } cases[] = {{false, 2}, {true, 1}};
    for (const auto& c : cases)
    {
        LoadLevelOperation* operation = LoadLevelAsync("Main", -1, c.additive, false);
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(operation->GetMode(), c.additive ? 1 : 0);
        EXPECT_EQ(operation->GetLevelIndex(), 0);
        EXPECT_EQ(operation->GetLevelPath(), "mainData");
        EXPECT_EQ(GetPreloadManager().GetQueuedCount(), c.queued) << c.additive;
        EXPECT_EQ(operation->GetReferenceCount(), 2); // the creator's and the manager's
        DestroyPreloadManager();                      // never started: everything is cancelled
        EXPECT_EQ(operation->GetReferenceCount(), 1);
        operation->Release();
    }
}

// A script that records the level-loaded message with its argument.
Managed::ClassRecord* LevelListenerClass()
{
    return RecordingScripts::MakeRecordingClass(
        "RecordingLevelListener",
        {{"OnLevelWasLoaded", {RecordingScripts::TypeOfClass(Managed::Corlib().m_Int32)}}});
}

TEST_F(LevelLoadingFixture, OnlyASingleLoadSendsOnLevelWasLoadedWithTheLevelIndex)
{
    using namespace RecordingScripts;
    const struct
    {
        int mode;
        std::vector<std::string> calls;
    } cases[] = {{0, {"L.OnLevelWasLoaded(1)"}}, {1, {}}, {2, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ResetLoadedLevelInfo(-1);
        RecordingWorld world;
        GameObject& listener = world.MakeGameObject("Listener");
        const int32_t listenerID = listener.GetInstanceID();
        world.AddBehaviour(listener, LevelListenerClass(), "L");
        // Kept through the single load's destruction of the old level, so that it is in the world
        // the message goes to.
        DontDestroyOnLoad(&listener);
        CallLog().clear();

        // The preload thread's work and the main thread's integration, both on this thread.
        LoadLevelOperation* operation = LoadLevelOperation::Create("", "", 1, c.mode, false);
        operation->Perform();
        bool integrated = false;
        for (int step = 0; step < 100 && !integrated; ++step)
            integrated = operation->IntegrateStep(50.0f);
        ASSERT_TRUE(integrated);
        operation->IntegrateMainThread();

        EXPECT_EQ(CallLog(), c.calls);
        EXPECT_NE(FindObjectInMemory(listenerID), nullptr);
        DestroyPreloadManager(); // never started: the queued operations are cancelled
        operation->Release();
    }
}

TEST_F(LevelLoadingFixture, LoadedLevelNameComesFromTheBuildSettingsThenTheBundle)
{
    EXPECT_EQ(GetLoadedLevelName(), "");
    ResetLoadedLevelInfo(1);
    EXPECT_EQ(GetLoadedLevelName(), "Other");
    LoadedLevelInfo& info = GetLoadedLevelInfo();
    info.levelIndex = -1;
    info.hasBundleLevelName = true;
    info.bundleLevelName = "FromBundle";
    EXPECT_EQ(GetLoadedLevelName(), "FromBundle");
    ResetLoadedLevelInfo(-1);
    EXPECT_FALSE(info.hasBundleLevelName);
    EXPECT_TRUE(info.bundleLevelName.empty());
    EXPECT_EQ(GetLoadedLevelName(), "");
}

TEST_F(LevelLoadingFixture, SingleLevelChangeKeepsDontDestroyOnLoadObjectsAndTheirHierarchy)
{
    GameObject* kept = MakeGameObject("Kept");
    GameObject* child = MakeGameObject("KeptChild");
    child->QueryComponent<Transform>()->SetParent(kept->QueryComponent<Transform>());
    GameObject* flagged = MakeGameObject("AlreadyFlagged");
    flagged->SetHideFlags(4);
    GameObject* gone = MakeGameObject("Gone");
    GameObject* destroyedEarlier = MakeGameObject("DestroyedEarlier");
    const int32_t keptID = kept->GetInstanceID();
    const int32_t childID = child->GetInstanceID();
    const int32_t flaggedID = flagged->GetInstanceID();
    const int32_t goneID = gone->GetInstanceID();
    const int32_t earlierID = destroyedEarlier->GetInstanceID();

    DontDestroyOnLoad(destroyedEarlier);
    DontDestroyOnLoad(kept->QueryComponent<Transform>()); // a component keeps its game object
    DontDestroyOnLoad(flagged);
    DontDestroyOnLoad(nullptr);
    DestroyObjectChecked(destroyedEarlier, false);

    AfterLoadQueue loaded(kMemTempAlloc);
    GetLoadedLevelInfo().pendingBundleLevelName = "unused";
    PlayerIntegrateLoadedLevel(0, "level0", loaded);

    EXPECT_NE(FindObjectInMemory(keptID), nullptr);
    EXPECT_NE(FindObjectInMemory(childID), nullptr);
    EXPECT_NE(FindObjectInMemory(flaggedID), nullptr);
    EXPECT_EQ(FindObjectInMemory(goneID), nullptr);
    EXPECT_EQ(FindObjectInMemory(earlierID), nullptr);
    EXPECT_EQ(kept->GetHideFlags(), 0);
    EXPECT_EQ(child->GetHideFlags(), 0);
    EXPECT_EQ(flagged->GetHideFlags(), 4);

    const LoadedLevelInfo& info = GetLoadedLevelInfo();
    EXPECT_EQ(info.dontDestroyOnLoad.size(), 2u); // the destroyed entry is gone
    EXPECT_EQ(info.levelIndex, 0);
    EXPECT_EQ(info.levelPath, "level0");
    EXPECT_FALSE(info.hasBundleLevelName);
    int unloadLines = 0;
    for (const std::string& line : Console())
        unloadLines += line.rfind("UnloadTime: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(unloadLines, 1);
}

TEST_F(LevelLoadingFixture, BundleLevelTakesThePendingName)
{
    GetLoadedLevelInfo().pendingBundleLevelName = "BundleScene";
    AfterLoadQueue loaded(kMemTempAlloc);
    PlayerIntegrateLoadedLevel(-1, "archive:/CAB-1234/CAB-1234", loaded);
    const LoadedLevelInfo& info = GetLoadedLevelInfo();
    EXPECT_TRUE(info.hasBundleLevelName);
    EXPECT_EQ(info.bundleLevelName, "BundleScene");
    EXPECT_TRUE(info.pendingBundleLevelName.empty());
    EXPECT_EQ(GetLoadedLevelName(), "BundleScene");
}

TEST(PreloadDataClass, IsRegisteredUnderItsNameAndSkippedByTheUnusedAssetScan)
{
    EnsureEngineClasses();
    EXPECT_EQ(ClassIDFromName("PreloadData"), 150);
    EXPECT_EQ(SuperClassIDOf(150), 130);
    EXPECT_FALSE(IsPlaceholderClass(150));
    Object* object = ProduceObject(150, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->SkipInUnusedAssetScan());
    DestroySingleObject(object);
}
} // namespace
