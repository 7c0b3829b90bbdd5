/*
 * Builds small data folders from JSON sources in temporary folders and checks what the builder
 * accepts, writes and refuses. The first test runs the whole path: JSON to builder, built files to
 * RadiosityDataStore, then values read back through the Enlighten getters. The second stays with
 * the builder and tests the bounds of probe runs. Both need a file system registry, so each
 * creates one when none exists and destroys only one it created.
 */
#include "PlayerData/Builder/DataBuilder.h"
#include "Runtime/GlobalIllumination/RadiosityDataStore.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"

// The builder's "giData" source writes a level's files; the store loads every kind of them.
TEST(GIBuiltDataTest, BuilderGIDataLoadsIntoTheStore)
{
    // The registry is shared by the whole process. Remembering whether it was absent keeps this
    // test from destroying one that other code set up.
    const bool ownsRegistry = GetFileSystem() == nullptr;
    if (ownsRegistry)
        CreateFileSystemRegistry();
    GITempFolder sources;
    GITempFolder data;
    const std::string json = R"({"giData": {"level": "level1",
        "systems": [{"hash": "0123456789abcdef0123456789abcdef", "guid": "00000000000000000000000000000011",
                     "outputSize": [4, 2], "albedo": 0.5}],
        "probeSets": [{"hash": "fedcba9876543210fedcba9876543210", "guid": "00000000000000000000000000000022",
                       "probes": 3}]}})";
    sources.Write("gi.json", std::vector<uint8_t>(json.begin(), json.end()));
    std::string error;
    ASSERT_TRUE(BuildDataFolder(sources.Path(), data.Path(), DataBuildOptions{}, error)) << error;

    // The store looks records up by hash, so these keys must repeat the hex strings of the JSON
    // digit for digit. Each string has 32 digits, which gives the 16 bytes asked for.
    Hash128 system;
    ASSERT_TRUE(HexToBytes("0123456789abcdef0123456789abcdef", 16, system.hashData.bytes));
    Hash128 probes;
    ASSERT_TRUE(HexToBytes("fedcba9876543210fedcba9876543210", 16, probes.hashData.bytes));
    GILogCapture log;
    {
        // The allocator is declared outside the store's scope. The store is destroyed first and
        // gives back its blocks, and only then does the live count have to be zero.
        GICountingAllocator allocator;
        {
            RadiosityDataStore store;
            const std::string folder = data.Path() + "/GI/level1";
            // All four loads for the system use one hash and fill one record, which FindSystem
            // returns below with both its system and its input workspace.
            EXPECT_TRUE(store.LoadInputWorkspace(folder, system));
            EXPECT_TRUE(store.LoadVisibilityData(folder, system));
            EXPECT_TRUE(store.LoadSystemCore(folder, system));
            EXPECT_TRUE(store.LoadAlbedoWorkspace(folder, system));
            EXPECT_TRUE(store.LoadProbeSet(folder, probes));
            const SystemRadiosityData* record = store.FindSystem(system);
            ASSERT_NE(record, nullptr);
            ASSERT_NE(record->system, nullptr);
            EXPECT_EQ(Enlighten::GetOutputWidth(*record->system), 4);
            EXPECT_EQ(Enlighten::GetEnvironmentResolution(*record->system), 8);
            int32_t count = 0;
            const float* samples = Enlighten::GetInputSamples(*record->inputWorkspace, count);
            // The count equals 4 times 2, the outputSize in the source. Samples lie one after
            // another in a flat float array, so index 8 + 3 further down is the albedo of the
            // second sample, as index 3 is of the first.
            ASSERT_EQ(count, 8);
            EXPECT_FLOAT_EQ(samples[3], 0.5f);
            // Each sample carries the surface normal, up unless the source gives one.
            ASSERT_EQ(Enlighten::GetInputSampleFloats(*record->inputWorkspace), 8);
            EXPECT_FLOAT_EQ(samples[5], 1.0f);
            EXPECT_FLOAT_EQ(samples[8 + 3], 0.5f);
            ASSERT_NE(store.FindProbeSet(probes), nullptr);
            EXPECT_EQ(Enlighten::GetProbeCount(**store.FindProbeSet(probes)), 3);
        }
        EXPECT_EQ(allocator.LiveBlocks(), 0);
    }
    // Read after the store is gone, so an error logged while loading or while releasing fails the
    // test.
    EXPECT_TRUE(log.Errors().empty());

    // A level name that would leave the GI folder is refused.
    const std::string bad = R"({"giData": {"level": "../x"}})";
    // Overwrites the same source file, so the second build sees the bad level and no longer the
    // good one.
    sources.Write("gi.json", std::vector<uint8_t>(bad.begin(), bad.end()));
    EXPECT_FALSE(BuildDataFolder(sources.Path(), data.Path(), DataBuildOptions{}, error));
    // Checking the message proves that the build failed because of the name and not for some other
    // reason.
    EXPECT_NE(error.find("plain file name"), std::string::npos) << error;
    if (ownsRegistry)
        DestroyFileSystemRegistry();
}

// A LightProbes source names its realtime-GI probe sets as runs of its probes; a run past the
// probes fails the build.
TEST(GIBuiltDataTest, LightProbesSourceProbeSetsMustLieInsideTheProbes)
{
    const bool ownsRegistry = GetFileSystem() == nullptr;
    if (ownsRegistry)
        CreateFileSystemRegistry();
    GITempFolder sources;
    GITempFolder data;
    // Gives a source with four probes and one tetrahedron, where only the run's offset and size
    // vary. Two builds from it can therefore differ in nothing but the run.
    const auto source = [](int offset, int size) {
        return std::string(R"({"file": "probes", "objects": [{"class": "LightProbes", "make": {
            "positions": [[-1, 0, -1], [1, 0, -1], [0, 0, 1], [0, 1, 0]], "tetrahedra": [[0, 1, 2, 3]],
            "hullRays": [[-0.7, -0.3, -0.6], [0.7, -0.3, -0.6], [0, -0.3, 0.9], [0, 1, 0]],
            "coefficients": [[0, 0, 0], [0, 0, 0], [0, 0, 0], [0, 0, 0]],
            "probeSets": [{"hash": "0f1e2d3c4b5a69788796a5b4c3d2e1f0", "offset": )") +
               std::to_string(offset) + R"(, "size": )" + std::to_string(size) + "}]}}]}";
    };
    std::string error;
    // The run covers probes 1, 2 and 3. It ends at 1 + 3 = 4, exactly the probe count, which is
    // the last end allowed.
    const std::string good = source(1, 3);
    sources.Write("probes.json", std::vector<uint8_t>(good.begin(), good.end()));
    EXPECT_TRUE(BuildDataFolder(sources.Path(), data.Path(), DataBuildOptions{}, error)) << error;
    // One step further, 2 + 3 = 5 goes past the four probes although the offset itself is still
    // valid.
    const std::string bad = source(2, 3);
    sources.Write("probes.json", std::vector<uint8_t>(bad.begin(), bad.end()));
    EXPECT_FALSE(BuildDataFolder(sources.Path(), data.Path(), DataBuildOptions{}, error));
    EXPECT_NE(error.find("inside the probes"), std::string::npos) << error;
    if (ownsRegistry)
        DestroyFileSystemRegistry();
}
