/*
 * Loads GI files through RadiosityDataStore and the free loaders, and checks what is kept, logged
 * and freed on success and on failure. The tests write their files under names derived from one
 * hash, most of them in a temporary folder, then load them by level path and hash. The log capture
 * shows which errors were reported, and the counting allocator shows whether blocks are still
 * live. Tests that count blocks after using a store put it in an inner scope, so its destructor
 * has run before the count.
 */
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/PlatformServices/Files/FileEntry.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/PlatformServices/Files/MemoryFileSystem.h"

#include <filesystem>

namespace
{
// Each 64-bit half is printed from its lowest byte up: 0x...67452301 gives "01234567...", so both
// halves read 0123456789abcdef.
const Hash128 kHash = Hash128(0xefcdab8967452301ull, 0xefcdab8967452301ull);

class RadiosityDataStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystemRegistry();
            m_OwnsRegistry = true;
        }
    }
    void TearDown() override
    {
        if (m_OwnsRegistry)
            DestroyFileSystemRegistry();
    }
    // Full path of the folder that the tests write to as "GI/level1", relative to m_Folder.
    std::string Level() const { return m_Folder.Path() + "/GI/level1"; }

    GILogCapture m_Log;
    GICountingAllocator m_Allocator;
    GITempFolder m_Folder;
    bool m_OwnsRegistry = false;
};
} // namespace

TEST_F(RadiosityDataStoreTest, FileNamesAndPlatformSuffix)
{
    EXPECT_EQ(Hash128ToString(kHash), "0123456789abcdef0123456789abcdef");
    // The subfolder is the first two hex digits of the hash.
    EXPECT_EQ(MakeGIDataFileName(kHash, "vis"), "01/0123456789abcdef0123456789abcdef.vis");
    // Platform -1 resolves to "neo" here, the suffix later tests spell out in rsc.neo and rpc.neo.
    EXPECT_EQ(MakeGIDataFileName(kHash, (std::string("rpc.") + GetGIPlatformSuffix(-1)).c_str()),
              "01/0123456789abcdef0123456789abcdef.rpc.neo");
    EXPECT_STREQ(GetGIPlatformSuffix(0), "ref");
    EXPECT_STREQ(GetGIPlatformSuffix(7), "nil");
    EXPECT_EQ(JoinGIFilePath("mem:/a/", "/b"), "mem:/a/b");
}

TEST_F(RadiosityDataStoreTest, LoadsAWholeSystemAndFreesItOnClear)
{
    WriteGISystemFiles(m_Folder, "GI/level1", kHash, Geo::GeoGuid{3, 4});
    {
        RadiosityDataStore store;
        EXPECT_TRUE(store.LoadInputWorkspace(Level(), kHash));
        EXPECT_TRUE(store.LoadVisibilityData(Level(), kHash));
        EXPECT_TRUE(store.LoadSystemCore(Level(), kHash));
        EXPECT_TRUE(store.LoadAlbedoWorkspace(Level(), kHash));
        SystemRadiosityData* record = store.FindSystem(kHash);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->inputWorkspace, nullptr);
        EXPECT_NE(record->visibilityData, nullptr);
        ASSERT_NE(record->normalTexture, nullptr);
        EXPECT_EQ(record->normalTexture->texels[1], 0x22u);
        ASSERT_NE(record->chartMap, nullptr);
        EXPECT_EQ(record->chartMap->indices[1], 1);
        EXPECT_NE(store.GetWantedSystems().Find(kHash), store.GetWantedSystems().end());
        int32_t width = 0, height = 0;
        EXPECT_TRUE(record->GetAlbedoSize(width, height));
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 1);
        ASSERT_NE(record->GetAlbedoBuffer(), nullptr);
        // Index 7 is the last byte of 2 x 1 texels at 4 bytes each, so this also shows that the
        // buffer reaches that far and starts at zero.
        EXPECT_EQ(record->GetEmissiveBuffer()[7], 0);
        // Frees the texture buffers but keeps the record, which is why the pointer can still be
        // read on the next line.
        store.ReleaseTextureBuffers();
        EXPECT_EQ(record->albedoTextureData, nullptr);
    }
    EXPECT_EQ(m_Allocator.LiveBlocks(), 0);
    EXPECT_TRUE(m_Log.Errors().empty());
}

TEST_F(RadiosityDataStoreTest, MissingFileLogsItsRelativeName)
{
    RadiosityDataStore store;
    EXPECT_FALSE(store.LoadVisibilityData(Level(), kHash));
    ASSERT_EQ(m_Log.Errors().size(), 1u);
    // The message names the file from its hash subfolder on, without the level path.
    EXPECT_EQ(m_Log.Errors()[0], "Failed opening GI file: '01/0123456789abcdef0123456789abcdef.vis'.\n");
}

TEST_F(RadiosityDataStoreTest, ArchiveLevelFindsAMissingFileInLightmapsTwoLevelsUp)
{
    MemoryFileSystem archive("archive:/");
    GetFileSystem()->Mount(&archive);
    std::vector<uint8_t> bytes = GIKitWriteVisibility({1, 2, 3});
    // Two levels up from archive:/CAB-level/GI/level1 is archive:/CAB-level, and Lightmaps is
    // looked up there.
    const std::string path = "archive:/CAB-level/Lightmaps/" + MakeGIDataFileName(kHash, "vis");
    ASSERT_TRUE(archive.AddFileFromMemory(path.c_str(), bytes.data(), bytes.size(), false));
    {
        RadiosityDataStore store;
        EXPECT_TRUE(store.LoadVisibilityData("archive:/CAB-level/GI/level1", kHash));
        EXPECT_TRUE(m_Log.Errors().empty());
        // A hash found in neither place logs one error in total, not one for each place tried.
        EXPECT_FALSE(store.LoadVisibilityData("archive:/CAB-level/GI/level1", Hash128(1, 1)));
        EXPECT_EQ(m_Log.Errors().size(), 1u);
    }
    // The archive is a local object, so it has to leave the registry before it goes out of scope.
    GetFileSystem()->Unmount(&archive);
}

TEST_F(RadiosityDataStoreTest, ChartMapAndNormalTextureSizes)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> ecm;
        bool loads;
        bool empty;
    };
    // A product of zero or less loads as an empty map: 0 x 5 = 0 and -2 x 5 = -10. Two negatives
    // must be refused although -2 x -5 = 10 matches the ten values supplied. 0x10000 x 0x10000 is
    // 2^32, which would wrap to 0 in 32 bits and look empty. Short supplies three of the four
    // values it declares.
    const Case cases[] = {
        {"ZeroByFive", GIKitWriteChartMap(0, 5, {}), true, true},
        {"OneNegative", GIKitWriteChartMap(-2, 5, {}), true, true},
        {"BothNegative", GIKitWriteChartMap(-2, -5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), false, false},
        {"Overflow", GIKitWriteChartMap(0x10000, 0x10000, {1}), false, false},
        {"Short", GIKitWriteChartMap(2, 2, {1, 2, 3}), false, false},
        {"Whole", GIKitWriteChartMap(2, 2, {1, 2, 3, 4}), true, false},
    };
    for (const Case& c : cases)
    {
        m_Folder.Write("GI/level1/" + MakeGIDataFileName(kHash, "ecm"), c.ecm);
        GIChartMap* map = nullptr;
        EXPECT_EQ(LoadGIChartMap(map, Level(), kHash, -1), c.loads) << c.name;
        if (map != nullptr)
        {
            EXPECT_EQ(map->indices == nullptr, c.empty) << c.name;
        }
        // Runs after failed loads too, because the block count at the end of the test covers every
        // case.
        ReleaseGIChartMap(map);
    }

    m_Folder.Write("GI/level1/" + MakeGIDataFileName(kHash, "rnt"), GIKitWriteNormalTexture(4, 4, {}));
    RadiosityNormalTexture* texture = nullptr;
    // The refused chart maps may already have logged errors, so the check below counts from here.
    const size_t errors = m_Log.Errors().size();
    EXPECT_FALSE(LoadGINormalTexture(texture, Level(), kHash, -1));
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(m_Log.Errors().size(), errors + 1);
    EXPECT_EQ(m_Log.Errors().back(), "Failed reading from: '01/0123456789abcdef0123456789abcdef.rnt'.\n");
    // 0x10000 x 0x10001 would wrap to 0x10000 in 32 bits, a plausible size that only a wider
    // calculation or a range check can refuse.
    m_Folder.Write("GI/level1/" + MakeGIDataFileName(kHash, "rnt"), GIKitWriteNormalTexture(0x10000, 0x10001, {}));
    EXPECT_FALSE(LoadGINormalTexture(texture, Level(), kHash, -1));
    EXPECT_EQ(m_Allocator.LiveBlocks(), 0);
}

TEST_F(RadiosityDataStoreTest, FailedCoreKeepsEarlierPartsAndFailedNormalsDropTheRecord)
{
    WriteGISystemFiles(m_Folder, "GI/level1", kHash, Geo::GeoGuid{3, 4});
    const std::string core = "GI/level1/" + MakeGIDataFileName(kHash, "rsc.neo");
    // Removing just the core file lets the input workspace and visibility data load before the
    // core fails.
    std::filesystem::remove(m_Folder.Path() + "/" + core);
    {
        RadiosityDataStore store;
        EXPECT_TRUE(store.LoadInputWorkspace(Level(), kHash));
        EXPECT_TRUE(store.LoadVisibilityData(Level(), kHash));
        EXPECT_FALSE(store.LoadSystemCore(Level(), kHash));
        SystemRadiosityData* record = store.FindSystem(kHash);
        ASSERT_NE(record, nullptr);
        EXPECT_NE(record->inputWorkspace, nullptr);
        EXPECT_NE(record->visibilityData, nullptr);
        // Neither the two earlier loads nor the failed core puts the hash among the wanted
        // systems.
        EXPECT_EQ(store.GetWantedSystems().Find(kHash), store.GetWantedSystems().end());

        WriteGISystemFiles(m_Folder, "GI/level1", kHash, Geo::GeoGuid{3, 4});
        // Has to follow the call above, which writes a good normal texture to the same name. This
        // one declares 1 x 1 but carries no texels, so the core is present and the normals fail.
        m_Folder.Write("GI/level1/" + MakeGIDataFileName(kHash, "rnt"), GIKitWriteNormalTexture(1, 1, {}));
        // This failure removes the whole record, including the workspace and visibility data
        // loaded earlier, so the record pointer must not be used from here on.
        EXPECT_FALSE(store.LoadSystemCore(Level(), kHash));
        EXPECT_EQ(store.FindSystem(kHash), nullptr);
        EXPECT_EQ(store.GetSystemCount(), 0u);
    }
    EXPECT_EQ(m_Allocator.LiveBlocks(), 0);
}

TEST_F(RadiosityDataStoreTest, ProbeSetsWaitForTheCommit)
{
    GIKitObjectSource rpc;
    rpc.kind = GIKitObjectKind::RadProbeSetCore;
    rpc.fixedPart = GIKitProbeSetFixedPart(Geo::GeoGuid{9, 9}, 4, 8);
    m_Folder.Write("GI/level1/" + MakeGIDataFileName(kHash, "rpc.neo"), GIKitWriteObject(rpc));
    {
        RadiosityDataStore store;
        EXPECT_TRUE(store.LoadProbeSet(Level(), kHash));
        ASSERT_NE(store.FindProbeSet(kHash), nullptr);
        EXPECT_EQ(Enlighten::GetProbeSetGuid(**store.FindProbeSet(kHash)), (Geo::GeoGuid{9, 9}));
        // A loaded set can be found by hash at once, but it stays out of the wanted list until
        // CommitProbeSets moves it there and empties the new list.
        EXPECT_TRUE(store.GetWantedProbeSets().empty());
        store.CommitProbeSets();
        EXPECT_EQ(store.GetWantedProbeSets().size(), 1u);
        EXPECT_TRUE(store.GetNewProbeSets().empty());
        store.Clear();
        EXPECT_EQ(store.GetProbeSetCount(), 0u);
    }
    EXPECT_EQ(m_Allocator.LiveBlocks(), 0);
}
