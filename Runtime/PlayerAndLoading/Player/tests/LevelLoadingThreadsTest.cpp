// Level loads through the real preload thread: the objects of a level file arrive on the main
// thread, a held activation keeps them out at 0.9, a shared-assets file's PreloadData gives the
// preload list, the two files are closed once read, and only a single load runs the unused-asset
// collection.
#include "Runtime/PlayerAndLoading/Player/tests/PreloadFrames.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/PreloadData.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"
#include "Runtime/PlayerAndLoading/Player/tests/LevelFileTestSupport.h"
#include "Runtime/PlatformServices/tests/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <ftw.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// nftw stops at the first nonzero result, so one failed remove ends the walk and leaves the rest
// of the tree in place.
int RemoveOne(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

// Gives each test a data folder of its own under /tmp, a fresh persistent manager and an empty
// console record. A test writes its files with WriteLevel, creates an operation and then pumps
// preload frames on the main thread until the state it wants is reached. The console record and
// the loaded level info are process-wide, which is why SetUp and TearDown both put them in order.
class LevelLoadingThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/orvex-levels-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        ASSERT_EQ(mkdir((m_Root + "/data").c_str(), 0755), 0);
        CreateFileSystemRegistry();
        // Bare names such as "level0" then resolve to the files WriteLevel puts in this folder.
        SetCurrentDirectory(m_Root + "/data");
        ObjectRegistryStaticInitialize();
        // Registered classes outlive a test, so the lookup of one class ID keeps a later test in
        // the same process from registering them twice.
        if (ClassInfoById(5) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        {
            // The hook can append lines from another thread, so the list is touched under its
            // mutex. Lines of an earlier test would spoil the exact counts below.
            std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
            ConsoleLines().clear();
        }
        SetPrintConsoleHook(&CaptureConsole);
        CreatePersistentManager();
        // The additive test relies on this -1: it expects to find it unchanged after its load.
        ResetLoadedLevelInfo(-1);
    }
    void TearDown() override
    {
        // Goes before the persistent manager, because queued loads read through that manager.
        DestroyPreloadManager();
        std::vector<Object*> loaded;
        // The matches are gathered into a list first, so nothing is destroyed while the objects
        // are being searched.
        FindObjectsOfType(PreloadData::kClassID, &loaded, false);
        for (Object* object : loaded)
            DestroySingleObject(object);
        DestroyPersistentManager();
        SetPrintConsoleHook(nullptr);
        ResetLoadedLevelInfo(-1);
        SetCurrentDirectory("");
        DestroyFileSystemRegistry();
        // FTW_DEPTH visits a folder after its contents, since remove fails on a folder that is not
        // empty. FTW_PHYS keeps the walk from following symbolic links out of the tree.
        nftw(m_Root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }

    // Each list becomes one object, with path IDs counting from 1 in the order given. The
    // assertion returns from this helper only, so the calling test runs on after a failed write.
    void WriteLevel(const std::string& name, const std::vector<LevelFileTestSupport::AssetList>& objects)
    {
        ASSERT_TRUE(LevelFileTestSupport::WriteLevelFile(m_Root + "/data/" + name, objects));
    }
    // Looks without loading: an object that is still held back, or was never read, gives null.
    static Object* LoadedObject(const std::string& path, int64_t pathID)
    {
        return FindObjectInMemory(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, pathID));
    }
    // Counts matching lines, not matches: a line holding the text twice adds one.
    static int CountConsole(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(ConsoleLinesMutex());
        int count = 0;
        for (const std::string& line : ConsoleLines())
            count += line.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    std::string m_Root;
};

TEST_F(LevelLoadingThreads, AdditiveLoadBringsEveryObjectOfTheLevelToTheMainThread)
{
    // Forty empty lists make forty objects that name no assets to preload.
    WriteLevel("level0", std::vector<LevelFileTestSupport::AssetList>(40));
    // The empty second name means there is no shared-assets file. The fourth argument, 1 here,
    // makes the load additive; the single load further down passes 0.
    LoadLevelOperation* operation = LoadLevelOperation::Create("level0", "", 0, 1, false);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->IsDone(); }));
    ASSERT_EQ(operation->GetLevelObjectIDs().size(), 40u);
    for (int32_t instanceID : operation->GetLevelObjectIDs())
        EXPECT_NE(FindObjectInMemory(instanceID), nullptr) << instanceID;
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    EXPECT_EQ(CountConsole("unused Assets"), 0); // additive: no collection
    // Still the value from SetUp: an additive load leaves the current level's info alone, although
    // index 0 was passed.
    EXPECT_EQ(GetLoadedLevelInfo().levelIndex, -1);
    operation->Release();
}

TEST_F(LevelLoadingThreads, HeldActivationStaysAtNinetyPercentWithTheLevelOutOfTheWorld)
{
    WriteLevel("level0", std::vector<LevelFileTestSupport::AssetList>(5));
    LoadLevelOperation* operation = LoadLevelOperation::Create("level0", "", 0, 1, false);
    // Set before the first preload frame, so the operation cannot run through to integration
    // before the hold is in place.
    operation->SetAllowSceneActivation(false);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->GetState() == AsyncOperation::kBackgroundFinished; }));
    // Reaching the state once proves little. Three more updates give the main thread the chance to
    // integrate, which the hold must refuse each time.
    for (int frame = 0; frame < 3; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    ASSERT_EQ(operation->GetLevelObjectIDs().size(), 5u);
    // The IDs are known once the background half is done, before the objects can be found, so the
    // same ID serves for the check before and after activation.
    const int32_t first = operation->GetLevelObjectIDs().front();
    EXPECT_EQ(FindObjectInMemory(first), nullptr);

    operation->SetAllowSceneActivation(true);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_NE(FindObjectInMemory(first), nullptr);
    operation->Release();
}

TEST_F(LevelLoadingThreads, SharedAssetsPreloadDataGivesThePreloadList)
{
    // Object 1 is the PreloadData naming objects 3 and 2 of the same file.
    WriteLevel("sharedassets0.assets", {{{0, 3}, {0, 2}}, {}, {}});
    WriteLevel("level0", std::vector<LevelFileTestSupport::AssetList>(2));
    LoadLevelOperation* operation = LoadLevelOperation::Create("level0", "sharedassets0.assets", 0, 1, false);
    operation->SetAllowSceneActivation(false); // the list is freed by the integration
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->GetState() == AsyncOperation::kBackgroundFinished; }));
    PersistentManager& manager = GetPersistentManager();
    // Object 3 comes before object 2, as the PreloadData names them; a list sorted by path ID
    // would fail here.
    const std::vector<int32_t> expected{manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3),
                                        manager.GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2)};
    EXPECT_EQ(operation->GetPreloadList(), expected);

    operation->SetAllowSceneActivation(true);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->IsDone(); }));
    EXPECT_TRUE(operation->GetPreloadList().empty());
    // Object 1, the PreloadData itself, is loaded too, although the list names only 3 and 2.
    for (int64_t pathID = 1; pathID <= 3; ++pathID)
        EXPECT_NE(LoadedObject("sharedassets0.assets", pathID), nullptr) << pathID;
    // Only the two objects of level0 count as level objects; the three of the shared-assets file
    // do not.
    ASSERT_EQ(operation->GetLevelObjectIDs().size(), 2u);
    EXPECT_NE(FindObjectInMemory(operation->GetLevelObjectIDs().back()), nullptr);
    operation->Release();
}

TEST_F(LevelLoadingThreads, BackgroundWorkClosesTheLevelAndSharedAssetsFiles)
{
    WriteLevel("sharedassets0.assets", {{{0, 2}}, {}});
    WriteLevel("level0", std::vector<LevelFileTestSupport::AssetList>(3));
    // Additive: no unused-asset collection behind it closes files of its own.
    LoadLevelOperation* operation = LoadLevelOperation::Create("level0", "sharedassets0.assets", 0, 1, false);
    operation->SetAllowSceneActivation(false);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->GetState() == AsyncOperation::kBackgroundFinished; }));
    PersistentManager& manager = GetPersistentManager();
    // Checked while activation is held, so the closing belongs to the background half and not to
    // the integration.
    EXPECT_FALSE(manager.IsStreamLoaded("level0"));
    EXPECT_FALSE(manager.IsStreamLoaded("sharedassets0.assets"));

    // What was read still joins the world, and the files open again on demand.
    operation->SetAllowSceneActivation(true);
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return operation->IsDone(); }));
    for (int32_t instanceID : operation->GetLevelObjectIDs())
        EXPECT_NE(FindObjectInMemory(instanceID), nullptr) << instanceID;
    EXPECT_NE(LoadedObject("sharedassets0.assets", 2), nullptr);
    // Integration works from what was already read and does not open the file again.
    EXPECT_FALSE(manager.IsStreamLoaded("sharedassets0.assets"));
    // Asking for an object's class needs the file's own contents, so this query opens it again, as
    // the next check shows.
    EXPECT_EQ(manager.GetClassIDFromPathAndFileID("sharedassets0.assets", 1), PreloadData::kClassID);
    EXPECT_TRUE(manager.IsStreamLoaded("sharedassets0.assets"));
    operation->Release();
}

TEST_F(LevelLoadingThreads, SingleLoadReplacesTheLevelThenCollectsUnusedAssets)
{
    WriteLevel("level0", std::vector<LevelFileTestSupport::AssetList>(3));
    LoadLevelOperation* operation = LoadLevelOperation::Create("level0", "", 1, 0, false);
    // Waits for the whole queue instead of the operation: the collection runs behind the load, and
    // stopping at IsDone could miss its console lines.
    ASSERT_TRUE(RunPreloadFramesUntil([&] { return !GetPreloadManager().IsLoadingOrQueued(); }));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(GetLoadedLevelInfo().levelIndex, 1);
    EXPECT_EQ(GetLoadedLevelInfo().levelPath, "level0");
    // Exactly one of each line, so the collection ran once for this load.
    EXPECT_EQ(CountConsole("UnloadTime: "), 1);
    EXPECT_EQ(CountConsole("unused Assets to reduce memory usage"), 1);
    operation->Release();
}
} // namespace
