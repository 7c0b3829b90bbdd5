// The scene's navigation settings: loading its data under the level's name, additive levels
// handing theirs over, destroying the settings, the old format, the loaded-asset references, and
// the level name of a path.

#include "Runtime/NavigationMesh/NavMeshManager.h"
#include "Runtime/NavigationMesh/NavMeshSettings.h"
#include "Runtime/NavigationMesh/NavigationModule.h"
#include "Runtime/NavigationMesh/tests/NavigationSceneSupport.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using NavigationSceneTest::AssetHolder;
using NavigationSceneTest::ManagerScope;

// Follows a scene's navigation settings from creation to destruction and checks what they load
// into the manager. Settings are produced with or without an asset, then loaded either as the
// current ones in the manager slot or through an additive level, whose data is recorded in the
// current settings under the level's name. The link between both sides is the map from level name
// to surface id, compared with the manager's own loaded data. Further tests read the old stored
// form, measure the written size under a transfer flag and cut level names out of paths.
NavMeshSettings* NewSettings(const AssetHolder* data)
{
    auto* settings = static_cast<NavMeshSettings*>(
        Object::Produce(NavMeshSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Without an asset the reference stays null, which stands for a scene that has no navigation
    // data.
    if (data != nullptr)
        settings->SetNavMeshData(PPtr<NavMeshData>((*data)->GetInstanceID()));
    return settings;
}

// Loads the settings as a level's current settings (slot 22) under a level name.
NavMeshSettings* LoadCurrent(const AssetHolder* data, const std::string& level)
{
    NavMeshSettings* settings = NewSettings(data);
    SetManagerPtrByIndex(kManagerIndexNavMeshSettings, settings);
    // The name has to be set before AfterLoad, which loads the data and files its surface id under
    // this name.
    NavMeshSettings::SetLoadingLevelName(level);
    settings->AfterLoad(0);
    return settings;
}

// An additive load of a level whose objects are these settings.
void LoadAdditive(NavMeshSettings* settings, const char* path, int mode = 1)
{
    settings->AfterLoad(0); // another settings object lives: nothing happens here
    AfterLoadQueue queue(kMemBaseObject);
    // The queue stands for the objects of the loaded level. The callback looks for settings there,
    // so an empty queue means a level without any.
    queue.Add(*settings);
    NavigationOnLevelLoaded(path, queue, mode);
}

TEST(NavMeshSettingsTest, ScenesAndAdditiveLevels)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    AssetHolder main;
    main.AddGridTile(0, 0, 2);
    AssetHolder extra;
    extra.AddGridTile(1, 0, 2);

    NavMeshSettings* current = LoadCurrent(&main, "Level");
    EXPECT_EQ(NavMeshSettings::GetLiveCount(), 1);
    EXPECT_TRUE(current->HasSceneData());
    EXPECT_EQ(current->GetLoadedData(), (std::map<std::string, int32_t>{{"Level", 1}}));
    ASSERT_NE(manager.GetInternalNavMesh(), nullptr);

    // An additive level's data joins under its name; its settings go.
    NavMeshSettings* added = NewSettings(&extra);
    // The id is saved first because the additive load destroys the object. From then on it may be
    // looked up by id, but the pointer must not be used.
    const int32_t addedID = added->GetInstanceID();
    LoadAdditive(added, "Assets/Scenes/Extra.level");
    EXPECT_EQ(FindObjectInMemory(addedID), nullptr);
    EXPECT_EQ(NavMeshSettings::GetLiveCount(), 1);
    // The path is reduced to \"Extra\" and the current settings now own both surfaces.
    EXPECT_EQ(current->GetLoadedData(), (std::map<std::string, int32_t>{{"Extra", 2}, {"Level", 1}}));
    EXPECT_EQ(manager.GetLoadedData().size(), 2u);

    // The same level again loads nothing; its settings still go.
    NavMeshSettings* again = NewSettings(&extra);
    const int32_t againID = again->GetInstanceID();
    // This shorter path gives the same level name, and the name decides whether data is already
    // loaded. The count therefore stays at 2.
    LoadAdditive(again, "Extra.level");
    EXPECT_EQ(FindObjectInMemory(againID), nullptr);
    EXPECT_EQ(manager.GetLoadedData().size(), 2u);

    // An additive level without settings or without data changes nothing.
    AfterLoadQueue none(kMemBaseObject);
    NavigationOnLevelLoaded("Other.level", none, 1);
    NavMeshSettings* empty = NewSettings(nullptr);
    const int32_t emptyID = empty->GetInstanceID();
    LoadAdditive(empty, "Empty.level");
    EXPECT_EQ(FindObjectInMemory(emptyID), nullptr);
    EXPECT_EQ(current->GetLoadedData().size(), 2u);

    // A single load leaves the loaded settings alone.
    NavMeshSettings* single = NewSettings(&extra);
    const int32_t singleID = single->GetInstanceID();
    LoadAdditive(single, "Single.level", 0);
    // With mode 0 the object survives, so the test has to destroy it itself; otherwise the live
    // count at the end would not reach 0.
    EXPECT_EQ(FindObjectInMemory(singleID), single);
    EXPECT_EQ(single->GetNavMeshData().GetInstanceID(), extra->GetInstanceID());
    DestroySingleObject(single);

    // Destroying the current settings unloads both and tears the mesh down.
    DestroySingleObject(current);
    EXPECT_EQ(NavMeshSettings::GetLiveCount(), 0);
    EXPECT_EQ(ManagerPtrByIndex(kManagerIndexNavMeshSettings), nullptr);
    EXPECT_TRUE(manager.GetLoadedData().empty());
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
}

// The mesh is loaded through the manager directly, so no settings object owns it. A current scene
// without data still clears it, and does so without a log message.
TEST(NavMeshSettingsTest, ASceneWithoutDataTearsTheMeshDown)
{
    ManagerScope scope;
    NavMeshManager& manager = *GetNavMeshManagerPtr();
    AssetHolder asset;
    asset.AddGridTile(0, 0, 2);
    ASSERT_EQ(manager.LoadData(*asset), 1);
    ThreadLogCapture log;
    NavMeshSettings* settings = LoadCurrent(nullptr, "Empty");
    EXPECT_FALSE(settings->HasSceneData());
    EXPECT_TRUE(settings->GetLoadedData().empty());
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    EXPECT_TRUE(log.Taken().empty());
    DestroySingleObject(settings);
}

TEST(NavMeshSettingsTest, AFailedLoadLeavesNoEntry)
{
    ManagerScope scope;
    AssetHolder broken;
    broken.AddGridTile(0, 0, 2);
    broken.Header(0).version = 1;
    ThreadLogCapture log;
    NavMeshSettings* settings = LoadCurrent(&broken, "Level");
    // An entry is made for a successful load alone, so destroying these settings later finds no
    // surface to unload.
    EXPECT_TRUE(settings->GetLoadedData().empty());
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Loading NavMesh failed - wrong format. Please rebake the NavMesh."});
    DestroySingleObject(settings);
}

// The old stored form: the base part and a reference to the old asset.
struct OldSettingsLayout
{
    PPtr<NavMeshObsolete> navMesh;

    // The layout carries the name of the current class, so its stored bytes are read back as an
    // earlier version of that class.
    static const char* GetTypeString() { return "NavMeshSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(navMesh, "m_NavMesh");
    }
};

TEST(NavMeshSettingsTest, VersionOneReportsAReferencedOldAsset)
{
    // There is no ManagerScope in this test, so the classes are set up here before the first
    // Produce.
    NavigationSceneTest::EnsureClasses();
    Object* obsolete = Object::Produce(NavMeshObsolete::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    // The warning about the format must depend on the reference: a null one is read silently, a
    // set one logs a single error.
    for (const bool referenced : {false, true})
    {
        SCOPED_TRACE(referenced ? "referenced" : "null");
        OldSettingsLayout old;
        if (referenced)
            old.navMesh = PPtr<NavMeshObsolete>(obsolete->GetInstanceID());
        NavMeshSettings* settings = NewSettings(nullptr);
        SafeReadTest::StoredObject stored = SafeReadTest::Store(old, false);
        std::vector<uint8_t> copy(stored.bytes);
        // One spare byte makes the block longer than its data. The two lengths go to the cacher
        // separately.
        copy.resize(stored.bytes.size() + 1);
        uint8_t* block = copy.data();
        // The cacher receives the address of the pointer, so block and copy have to stay alive
        // until EndReadObject.
        MemoryCacherReadBlocks cacher(&block, stored.bytes.size(), copy.size());
        ThreadLogCapture log;
        SafeReadTransfer transfer;
        // The type tree comes from the old layout, and reading by it lets the current class meet
        // fields it no longer stores.
        transfer.SetupReadObject(cacher, stored.tree.Root(), 0, stored.bytes.size(), 0u);
        settings->TransferSafeRead(transfer);
        transfer.EndReadObject();
        EXPECT_EQ(log.Errors(), referenced ? std::vector<std::string>{"NavMesh asset format has changed. Please "
                                                                      "rebake the NavMesh data."}
                                           : std::vector<std::string>{});
        EXPECT_EQ(settings->GetNavMeshData().GetInstanceID(), 0);
        DestroySingleObject(settings);
    }
    DestroySingleObject(obsolete);
}

size_t WrittenSize(NavMeshSettings& settings, UInt32 flags)
{
    BlockMemoryCacheWriter writer(kMemSerialization);
    StreamWriteTransfer transfer(flags);
    transfer.SetupWrite(writer);
    settings.TransferStreamWrite(transfer);
    // Writing is completed before the length is read, so the size covers the finished stream.
    transfer.CompleteWriting();
    return writer.FileLength();
}

TEST(NavMeshSettingsTest, LoadedAssetReferencesOnlyUnderTheirFlag)
{
    ManagerScope scope;
    AssetHolder first;
    first.AddGridTile(0, 0, 2);
    AssetHolder second;
    second.AddGridTile(1, 0, 2);
    ASSERT_EQ(GetNavMeshManagerPtr()->LoadData(*first), 1);
    ASSERT_EQ(GetNavMeshManagerPtr()->LoadData(*second), 2);
    NavMeshSettings* settings = NewSettings(&first);
    EXPECT_EQ(WrittenSize(*settings, 0), 12u);
    // The flag adds 24 bytes with two assets loaded. The settings refer to the first asset alone,
    // so the extra references come from the manager's loaded data.
    EXPECT_EQ(WrittenSize(*settings, kTransferLoadedNavMeshData), 36u);
    DestroySingleObject(settings);
}

TEST(NavMeshSettingsTest, LevelNamesDropFoldersAndExtension)
{
    EXPECT_EQ(NavigationLevelName("Assets/Scenes/Level 2.level"), "Level 2");
    EXPECT_EQ(NavigationLevelName("level0"), "level0");
    // Both kinds of slash end a folder, and just the last dot starts the extension, so c.x.y
    // becomes c.x.
    EXPECT_EQ(NavigationLevelName("a\\b\\c.x.y"), "c.x");
    EXPECT_EQ(NavigationLevelName(nullptr), "");
}
} // namespace
