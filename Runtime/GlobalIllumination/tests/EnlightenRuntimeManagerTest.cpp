/*
 * Drives an EnlightenRuntimeManager over hand-filled scene data and checks both its own tables and
 * the calls it makes on the kit. A typical test fills the scene mapping, loads system files into
 * the manager's data store, starts the kit log, runs one update step and compares the logged calls
 * with the expected list. Mapping and store are joined by two hashes, one made from the system's
 * GUID and one naming its data, so both sides must be given the same values. Kit commands may
 * still be pending when a step returns, so they are flushed before the log or a worker's state is
 * read. The log must be started after the loading, or the setup's own calls could appear in it.
 */
#include "Platform/GIKit/GIKitControl.h"
#include "Runtime/GlobalIllumination/EnlightenRuntimeManager.h"
#include "Runtime/GlobalIllumination/GIDebugView.h"
#include "Runtime/GlobalIllumination/GIMetaPass.h"
#include "Runtime/GlobalIllumination/GIModule.h"
#include "Runtime/GlobalIllumination/GISceneManagerClient.h"
#include "Runtime/GlobalIllumination/Internal/GIRuntimeHelpers.h"
#include "Runtime/GlobalIllumination/tests/GITestSupport.h"
#include "Runtime/GraphicsResources/Cubemap.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshRenderer.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/TerrainModuleInterface.h"
#include "Runtime/PlatformServices/Files/FileSystemRegistry.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <algorithm>

namespace
{
// Two distinct system identities. The same GUID has to go into the files and into the mapping,
// where it is stored as a hash, for the two to meet.
const Geo::GeoGuid kGuidA{0xA1, 0xA2};
const Geo::GeoGuid kGuidB{0xB1, 0xB2};

// A runtime manager over a scene whose mapping the test fills, with the kit's manager calls logged.
class RuntimeManagerTest : public GISceneTest
{
protected:
    // The base fixture comes first because the lightmap settings that hold the mapping are
    // inherited from it, and the manager comes last so that it is built on a ready scene and a
    // reset kit.
    void SetUp() override
    {
        GISceneTest::SetUp();
        if (GetFileSystem() == nullptr)
        {
            // Created just when no registry exists yet, and the flag remembers it, so that
            // TearDown leaves alone a registry that someone else set up.
            CreateFileSystemRegistry();
            m_OwnsRegistry = true;
        }
        GIKitControl::Reset();
        m_Manager = new EnlightenRuntimeManager();
        m_Manager->SetProcessorCount(2);
    }

    // Undoes SetUp in reverse: the manager goes while the kit, the file registry and the scene are
    // still there for its destructor to use.
    void TearDown() override
    {
        delete m_Manager;
        // Resets the kit again after the manager is gone, so that log or failure settings of one
        // test are not carried into the next.
        GIKitControl::Reset();
        if (m_OwnsRegistry)
            DestroyFileSystemRegistry();
        GISceneTest::TearDown();
    }
    bool m_OwnsRegistry = false;

    // The folder handed to LoadSystemData. It has to name the same place as the relative
    // "GI/level1" that the file writers get, or the load finds nothing.
    std::string Level() const { return m_Folder.Path() + "/GI/level1"; }
    EnlightenSceneMapping& Mapping() { return m_LightmapSettings->GetEnlightenSceneMapping(); }

    // The atlas is addressed by its position in this list: the first one added is atlas 0, which
    // is the number MapSystem takes.
    void AddAtlas(int32_t size, const Hash128& hash, int32_t firstSystem)
    {
        Mapping().GetSystemAtlases().push_back(EnlightenSystemAtlasInformation{size, hash, firstSystem});
    }

    // Adds a system whose index is its place in the list. An atlas of -1 stands for a system
    // without one. The renderer range is not set here, so a test with renderers writes
    // rendererIndex and rendererSize into the pushed entry afterwards.
    void MapSystem(const Hash128& dataHash, Geo::GeoGuid guid, int32_t atlas, int32_t x, int32_t y)
    {
        EnlightenSystemInformation info{};
        info.atlasIndex = atlas;
        info.atlasOffsetX = x;
        info.atlasOffsetY = y;
        // The link to the kit's identity: the lookups by GUID compare against this hash, while
        // radiositySystemHash below names the data files.
        info.inputSystemHash = GIHashFromGuid(guid);
        info.radiositySystemHash = dataHash;
        Mapping().GetSystems().push_back(info);
    }

    // The system's files (core 4 x 2, resolution 8) loaded into the store under its data hash.
    void LoadSystem(const Hash128& dataHash, Geo::GeoGuid guid)
    {
        // The files must be on disk before the load. Passing a set of one hash per call adds to
        // what is already loaded: the tests that call this twice end up with both systems.
        WriteGISystemFiles(m_Folder, "GI/level1", dataHash, guid);
        GISortedSet<GIHashEntry> hashes;
        hashes.Append(GIHashEntry{dataHash});
        m_Manager->LoadSystemData(Level(), hashes);
    }

    // The kit's manager calls from here on, without the records its worker thread adds.
    void StartLog()
    {
        // A fatal assertion in a helper returns from the helper alone, so the calling test would
        // go on without a started log.
        ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
        // Commands still queued from the setup are run before logging is switched on, and whatever
        // the log holds is then thrown away, so the first TakeCalls starts from nothing.
        m_Manager->GetUpdateManager()->FlushCommands();
        GIKitControl::SetLogEnabled(true);
        GIKitControl::TakeLog();
    }
    // Returns the calls made since the previous take, as taking empties the log. That is why a
    // test can check one frame after another, with an empty list meaning that the frame sent
    // nothing.
    std::vector<std::string> TakeCalls()
    {
        m_Manager->GetUpdateManager()->FlushCommands();
        std::vector<std::string> log = GIKitControl::TakeLog();
        // The worker's parameter records arrive at times the test does not control, so leaving
        // them in would make an exact comparison of the list unstable.
        log.erase(std::remove(log.begin(), log.end(), std::string("SetParameter")), log.end());
        return log;
    }

    // Destroyed with the fixture object, thus after TearDown has deleted the manager that read
    // from it.
    GITempFolder m_Folder;
    // Owned by the fixture: made in SetUp, deleted in TearDown.
    EnlightenRuntimeManager* m_Manager = nullptr;
};
} // namespace

// The last path part loses its extension and gets a GI folder put in front of it:
// "Data/level1.data" becomes "Data/GI/level1". A bare name such as "mainData" has no parent, so
// its result starts at GI, and a leading slash is kept.
TEST(EnlightenRuntimeManagerPathTest, LevelGIFolderIsBesideTheLevelUnderGI)
{
    const std::pair<const char*, const char*> cases[] = {
        {"mainData", "GI/mainData"},
        {"Data/level1.data", "Data/GI/level1"},
        {"/bundle/Data/level2", "/bundle/Data/GI/level2"},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(EnlightenRuntimeManager::GetLevelGIFolder(path), folder) << path;
}

TEST_F(RuntimeManagerTest, FailedSystemLoadNamesTheWholeHash)
{
    GILogCapture log;
    GISortedSet<GIHashEntry> hashes;
    // No files are written for this hash, which is what makes the load fail.
    hashes.Append(GIHashEntry{GITestHash(0x0123456789ABCDEFull, 0x1122334455667788ull)});
    m_Manager->LoadSystemData(Level(), hashes);
    const std::string expected =
        "Failed loading system data for hash: 0x" + Hash128ToString(GITestHash(0x0123456789ABCDEFull, 0x1122334455667788ull));
    // Two 64-bit halves at 16 hex digits make 32. The first half begins with a zero digit, so a
    // print that dropped leading zeros would come out shorter.
    EXPECT_EQ(expected.size(), std::string("Failed loading system data for hash: 0x").size() + 32);
    // Searches for the line instead of comparing the whole list, so further errors from the same
    // failed load do not matter.
    EXPECT_NE(std::find(log.Errors().begin(), log.Errors().end(), expected), log.Errors().end());
}

// Follows one system through the three outcomes of comparing the wanted set with the live set: a
// difference adds it, equality does nothing, and switching realtime lightmaps off takes it away
// again.
TEST_F(RuntimeManagerTest, RepairAddsOnceThenEqualSetsSendNothingAndRealtimeOffRemoves)
{
    const Hash128 hash = GITestHash(1, 1);
    AddAtlas(64, GITestHash(9, 9), 0);
    MapSystem(hash, kGuidA, 0, 0, 0);
    LoadSystem(hash, kGuidA);
    StartLog();

    m_Manager->UpdateSystems();
    // One forced update follows the add, so the kit solves with the new system. In the equal frame
    // below even that call must be missing, or the kit would be made to solve again in each frame.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"AddSystem", "ForceUpdate"}));
    EXPECT_EQ(m_Manager->GetLiveSystems().size(), 1u);
    EXPECT_EQ(m_Manager->GetSystems().count(kGuidA), 1u);
    EXPECT_EQ(m_Manager->GetGuidToDataHash()[kGuidA], hash);

    m_Manager->UpdateSystems(); // the usual frame
    EXPECT_TRUE(TakeCalls().empty());

    m_LightmapSettings->GetGISettings().m_EnableRealtimeLightmaps = false;
    m_Manager->UpdateSystems();
    // The files and the mapping are unchanged here; the setting alone makes the manager drop the
    // system, from the kit and from both of its tables.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"RemoveSystem", "ForceUpdate"}));
    EXPECT_TRUE(m_Manager->GetLiveSystems().empty());
    EXPECT_TRUE(m_Manager->GetSystems().empty());
}

// A mismatch in the loaded data is found when the system is added, not when it is loaded. The
// refused system stays wanted but does not become live, so the difference remains and the next
// frame tries again.
TEST_F(RuntimeManagerTest, WrongEnvironmentResolutionIsRefusedAndRetriedNextFrame)
{
    const Hash128 hash = GITestHash(2, 2);
    MapSystem(hash, kGuidA, -1, 0, 0);
    WriteGISystemFiles(m_Folder, "GI/level1", hash, kGuidA);
    GIKitObjectSource rsc;
    rsc.kind = GIKitObjectKind::RadSystemCore;
    // The last argument is the environment resolution: 4, where the ordinary files have 8. The
    // output size stays 4 x 2, so the resolution is the one thing that can cause the refusal.
    rsc.fixedPart = GIKitSystemCoreFixedPart(kGuidA, 4, 2, 4);
    rsc.blocks.resize(3);
    rsc.blocks[0] = GIKitBlockSource{GIKitFormat::kTypeRadiosityPrecomp, 5, {7, 7, 7, 7}};
    // Written after the ordinary set under the same hash, so that it replaces the good core file;
    // the other way round the system would be accepted.
    m_Folder.Write("GI/level1/" + MakeGIDataFileName(hash, "rsc.neo"), GIKitWriteObject(rsc));
    GISortedSet<GIHashEntry> hashes;
    hashes.Append(GIHashEntry{hash});
    m_Manager->LoadSystemData(Level(), hashes);
    StartLog();

    for (int frame = 0; frame < 2; ++frame)
    {
        // A new capture for each frame, so the second pass must produce the two errors itself and
        // cannot be satisfied by those of the first.
        GILogCapture log;
        m_Manager->UpdateSystems();
        const std::vector<std::string> expected = {
            "Error adding system: Environment resolution is not matching.",
            "EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems."};
        EXPECT_EQ(log.Errors(), expected) << frame;
        EXPECT_TRUE(m_Manager->GetLiveSystems().empty());
        // No AddSystem appears, as the check happens before the kit is called, yet the forced
        // update is still sent.
        EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ForceUpdate"})) << frame;
    }
}

// GetLiveSystems mirrors what was wanted, while GetSystems holds the kit objects by GUID. The two
// part here: data is loaded for a system that the mapping does not list, so it is recorded as live
// but gets no object.
TEST_F(RuntimeManagerTest, WantedSystemOutsideTheMappingIsTrackedWithoutAKitObject)
{
    const Hash128 hash = GITestHash(3, 3);
    LoadSystem(hash, kGuidB);
    StartLog();
    m_Manager->UpdateSystems();
    ASSERT_EQ(m_Manager->GetLiveSystems().size(), 1u);
    // The mapping cannot supply this GUID, so it has come from the loaded files.
    EXPECT_EQ(m_Manager->GetLiveSystems()[0].guid, kGuidB);
    EXPECT_TRUE(m_Manager->GetSystems().empty());
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"ForceUpdate"}));
}

// The wanted probe set has no counterpart in the LightProbes object passed in. That counts as
// nothing to do, not as an error: no kit call, no log line and no live entry.
TEST_F(RuntimeManagerTest, ProbeSetsOfOtherLightProbesApplyNothing)
{
    auto* probes =
        static_cast<LightProbes*>(Object::Produce(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    probes->Reset();
    probes->RebuildProbeSetMap();
    m_Manager->GetDataStore().GetWantedProbeSets().Append(GIHashEntry{GITestHash(4, 4)});
    StartLog();
    GILogCapture log;
    // Starts at -1 so that the 0 checked below proves the call wrote the count.
    int count = -1;
    // Called directly instead of through a whole frame, so that the test can hand in its own
    // probes object.
    m_Manager->RepairProbeSetState(m_Manager->GetLiveProbeSets(), m_Manager->GetDataStore().GetWantedProbeSets(),
                                   count, *probes);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(m_Manager->GetLiveProbeSets().empty());
    DestroySingleObject(probes);
}

// Two systems in one atlas get pointers into the same pixel block and each holds one reference.
// The record goes through three stages: in use, released from the atlas table, and finally removed
// from the record list.
TEST_F(RuntimeManagerTest, SystemsOfOneAtlasShareOneRecordFreedWhenUnreferenced)
{
    const Hash128 atlasHash = GITestHash(7, 7);
    AddAtlas(64, atlasHash, 0);
    MapSystem(GITestHash(1, 0), kGuidA, 0, 0, 0);
    MapSystem(GITestHash(2, 0), kGuidB, 0, 8, 8);
    LoadSystem(GITestHash(1, 0), kGuidA);
    LoadSystem(GITestHash(2, 0), kGuidB);

    GIAtlasTextures* first = nullptr;
    GIAtlasTextures* second = nullptr;
    // Kind 0 is asked for both systems. The pointer returned is to the system's own corner in the
    // shared texture, not to the texture's first pixel.
    uint8_t* a = m_Manager->AcquireAtlasTextures(kGuidA, first, 0);
    uint8_t* b = m_Manager->AcquireAtlasTextures(kGuidB, second, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->referenceCount.load(), 2);
    EXPECT_EQ(m_Manager->GetAtlasTextureRecords().size(), 1u);
    // The second system sits at (8, 8): 8 texels of 4 bytes plus 8 rows of 64 x 4 = 256 bytes, so
    // 32 + 2048 = 2080 bytes further on.
    EXPECT_EQ(b - a, 8 * 4 + 8 * 64 * 4);
    Texture2D* texture = m_Manager->GetOutputTexture(kGuidA, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, m_Manager->GetOutputTexture(kGuidB, 0));
    EXPECT_STREQ(texture->GetName(), "Orvex GI SystemTex RGBM");
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(m_Manager->GetAtlasRowBytes(kGuidA), 256);

    {
        GILogCapture log;
        // Two references are still held, so the release must be refused and the texture must
        // survive, since both systems could still write through their pointers.
        first->Release();
        EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                    "Attempting to release atlas texture that is in use. Cannot release texture."}));
        EXPECT_NE(m_Manager->GetOutputTexture(kGuidA, 0), nullptr);
    }

    // Gives back by hand the two references taken above, as there is no AtlasedSystem here whose
    // destructor would do it.
    first->referenceCount -= 2;
    // Read now because the record is gone by the time the texture is looked up at the end.
    const int32_t id = first->textureIDs[0];
    // Takes the unreferenced atlas out of the atlas table but leaves its record in the list, which
    // is why the record count is still 1 until the compaction below.
    m_Manager->UploadAndReleaseTextures();
    EXPECT_TRUE(m_Manager->GetAtlasTextures().empty());
    EXPECT_EQ(m_Manager->GetAtlasTextureRecords().size(), 1u);
    m_Manager->CompactAtlasTextureRecords();
    EXPECT_TRUE(m_Manager->GetAtlasTextureRecords().empty());
    EXPECT_EQ(FindObjectInMemory(id), nullptr);
}

// The mapping is loaded data: a rectangle past the atlas gets no pointer and no record.
TEST_F(RuntimeManagerTest, RectangleOutsideTheAtlasIsRefused)
{
    // The width check is what matters here: 6 + 4 = 10 texels do not fit into 8. A pointer handed
    // out for such a rectangle would let the solve write into the next row or past the texture.
    AddAtlas(8, GITestHash(7, 7), 0);
    MapSystem(GITestHash(1, 0), kGuidA, 0, 6, 0); // 4 wide from x 6 in an 8-texel atlas
    LoadSystem(GITestHash(1, 0), kGuidA);
    GILogCapture log;
    // A non-null starting value, not to be dereferenced, shows that a refusal sets the caller's
    // pointer to null instead of leaving it as it was.
    GIAtlasTextures* record = reinterpret_cast<GIAtlasTextures*>(1);
    EXPECT_EQ(m_Manager->AcquireAtlasTextures(kGuidA, record, 0), nullptr);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(m_Manager->GetAtlasTextureRecords().empty());
}

// The destructor must give back exactly what this object acquired. The count runs 1 for the test's
// own reference, 1 after an object that acquired nothing, 3 while one holds two kinds, and 1 again
// when it is gone.
TEST_F(RuntimeManagerTest, AtlasedSystemDropsOneReferencePerAcquiredKind)
{
    AddAtlas(64, GITestHash(7, 7), 0);
    MapSystem(GITestHash(1, 0), kGuidA, 0, 0, 0);
    LoadSystem(GITestHash(1, 0), kGuidA);
    SystemRadiosityData* data = m_Manager->GetDataStore().FindSystem(GITestHash(1, 0));
    ASSERT_NE(data, nullptr);

    GIAtlasTextures* keep = nullptr;
    ASSERT_NE(m_Manager->AcquireAtlasTextures(kGuidA, keep, 0), nullptr);
    {
        // Acquires nothing before it leaves the scope. If its destructor dropped a reference
        // anyway, the count would fall to 0 while the test still relies on the record.
        AtlasedSystem idle(m_Manager, data->system, data->inputWorkspace, data->visibilityData);
    }
    EXPECT_EQ(keep->referenceCount.load(), 1);
    {
        AtlasedSystem system(m_Manager, data->system, data->inputWorkspace, data->visibilityData);
        ASSERT_NE(system.AcquireOutputTexture(0), nullptr);
        ASSERT_NE(system.AcquireOutputTexture(1), nullptr);
        EXPECT_EQ(keep->referenceCount.load(), 3);
        EXPECT_EQ(system.GetOutputRowBytes(1), 256);
        // Kind 2 was not acquired, yet its texture is there: the textures belong to the atlas
        // record, and references merely count the users.
        EXPECT_NE(m_Manager->GetOutputTexture(kGuidA, 2), nullptr);
    }
    EXPECT_EQ(keep->referenceCount.load(), 1);
}

TEST_F(RuntimeManagerTest, CubeMapTexturesHaveSixFacesOneFaceApart)
{
    OrvexGPUTextureAllocator& allocator = m_Manager->GetTextureAllocator();
    // This allocator gives a null pointer for a 2D texture, so a caller has to be ready for that.
    EXPECT_EQ(allocator.AllocateTexture2D(4, 4, 1), nullptr);
    Enlighten::IGpuTexture* texture = allocator.AllocateCubeMap(32, 5);
    ASSERT_NE(texture, nullptr);
    Enlighten::IGpuTextureUpdater* updater = texture->GetUpdater();
    // The distance expected between the starts of neighbouring faces. The loop begins at 1 because
    // the six faces have five gaps.
    const int64_t face = ComputeTextureImageSizeWithMips(32, 32, kTexFormatRGBA32);
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(updater->GetFaceData(i) - updater->GetFaceData(i - 1), face) << i;
    EXPECT_EQ(updater->GetRowBytes(), 32 * 4);
    // The id is the second argument of AllocateCubeMap, 5 here; a neighbouring id must not match.
    EXPECT_TRUE(updater->HasTextureId(5));
    EXPECT_FALSE(updater->HasTextureId(6));
    // The instance ID is taken before Release, after which neither the texture nor its updater may
    // be touched; the ID can still be looked up to show that the Cubemap object went with it.
    const int32_t id = static_cast<OrvexGPUTexture*>(texture)->GetCubeMapUpdater()->GetCubemapInstanceID();
    Object* cubemap = FindObjectInMemory(id);
    ASSERT_NE(cubemap, nullptr);
    EXPECT_STREQ(static_cast<Cubemap*>(cubemap)->GetName(), "Orvex GI cubemap");
    texture->Release();
    EXPECT_EQ(FindObjectInMemory(id), nullptr);
}

// Checks which debug texture types exist for a system, how large they are, and which of the two
// counters makes each type's hash change.
TEST_F(RuntimeManagerTest, DebugTextureSizesAndHashes)
{
    const Hash128 hash = GITestHash(5, 5);
    MapSystem(hash, kGuidA, -1, 0, 0);
    WriteGISystemFiles(m_Folder, "GI/level1", hash, kGuidA);
    // Ten samples of four floats. Ten is not a square number, so it shows how the grid is rounded.
    std::vector<float> samples(10 * 4, 0.5f);
    GIKitObjectSource iws;
    iws.kind = GIKitObjectKind::InputWorkspace;
    iws.fixedPart = GIKitGuidFixedPart(kGuidA, GIKitFormat::kInputWorkspaceFixedSize);
    iws.blocks.resize(6);
    iws.blocks[0] = GIKitBlockSource{GIKitFormat::kTypeInputWorkspacePrecomp, 5, {1, 2, 3, 4}};
    // Block 3 is where the input samples live; the size of type 7 is worked out from it.
    iws.blocks[3].content = GIKitInputSamples(samples);
    m_Folder.Write("GI/level1/" + MakeGIDataFileName(hash, "iws.neo"), GIKitWriteObject(iws));
    GISortedSet<GIHashEntry> hashes;
    hashes.Append(GIHashEntry{hash});
    m_Manager->LoadSystemData(Level(), hashes);
    // The debug queries go by GUID through the live systems, so the system has to be added before
    // they can answer.
    m_Manager->UpdateSystems();
    ASSERT_EQ(m_Manager->GetSystems().count(kGuidA), 1u);

    int width = 0, height = 0;
    ASSERT_TRUE(m_Manager->GetDebugTextureSize(kGuidA, 7, width, height));
    // The width is the whole part of the square root of 10. A 3 x 3 grid has 9 cells and would
    // lose the tenth sample, so there is a fourth row.
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 4);
    ASSERT_TRUE(m_Manager->GetDebugTextureSize(kGuidA, 3, width, height));
    // Type 3 shows the outputs and takes the size of the system core, 4 x 2, whatever the sample
    // count is.
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    for (int type : {5, 6})
        EXPECT_FALSE(m_Manager->GetDebugTextureSize(kGuidA, type, width, height)) << type;
    for (int type : {0, 5, 6})
        EXPECT_EQ(m_Manager->CreateDebugTexture(kGuidA, type), nullptr) << type;
    Texture2D* inputs = m_Manager->CreateDebugTexture(kGuidA, 7);
    ASSERT_NE(inputs, nullptr);
    EXPECT_STREQ(inputs->GetName(), "Orvex GI textype:7 (3x4)");
    // A texture from CreateDebugTexture belongs to the caller, who has to destroy it.
    DestroySingleObject(inputs);

    // One row for a type and the counters its hash must follow. A hash that missed a counter would
    // leave a stale picture, and one that followed too much would rebuild the texture for nothing.
    struct Case
    {
        int type;
        bool followsOutputs;
        bool followsAlbedo;
    };
    const Case cases[] = {{1, false, true}, {2, false, true}, {3, true, false}, {4, true, false},
                          {7, true, false}, {0, false, false}, {5, false, false}};
    for (const Case& c : cases)
    {
        // The first argument is the albedo upload count, the second the output count. The base
        // hash is taken at 0 and 0, then one counter at a time is moved to 1, so a change can be
        // put down to that counter.
        m_Manager->SetCountersForTests(0, 0);
        const Hash128 base = m_Manager->GetDebugTextureHash(kGuidA, c.type);
        m_Manager->SetCountersForTests(0, 1);
        EXPECT_EQ(!(m_Manager->GetDebugTextureHash(kGuidA, c.type) == base), c.followsOutputs) << c.type;
        m_Manager->SetCountersForTests(1, 0);
        EXPECT_EQ(!(m_Manager->GetDebugTextureHash(kGuidA, c.type) == base), c.followsAlbedo) << c.type;
    }
}

// A system that heads a terrain of 2 x 1 chunks shows the whole terrain: its outputs as one
// rectangle whose chunks share their edge texels, its input samples as one tile per chunk.
TEST_F(RuntimeManagerTest, DebugTexturesOfATerrainTileItsChunks)
{
    AddAtlas(16, GITestHash(9, 9), 0);
    MapSystem(GITestHash(5, 1), kGuidA, 0, 0, 0);
    // Offset 3 and not 4, as each chunk is 4 texels wide and the first column of the second chunk
    // lies on the last column of the first.
    MapSystem(GITestHash(5, 2), kGuidB, 0, 3, 0);
    Mapping().GetRenderers().push_back(EnlightenRendererInformation{PPtr<Renderer>(90), Vector4f(1, 1, 0, 0), 0, Hash128()});
    Mapping().GetSystems()[0].rendererSize = 1;
    // The terrain starts at system 0 and is 2 chunks wide and 1 deep, so systems 0 and 1 are its
    // chunks in list order.
    Mapping().GetTerrainChunks().push_back(EnlightenTerrainChunksInformation{0, 2, 1});
    LoadSystem(GITestHash(5, 1), kGuidA);
    LoadSystem(GITestHash(5, 2), kGuidB);
    m_Manager->UpdateSystems();
    ASSERT_EQ(m_Manager->GetSystems().size(), 2u);

    // Outputs: 2 x (4 - 1) + 1 by 1 x (2 - 1) + 1 texels of the atlas from the first chunk on.
    GIAtlasTextures* record = nullptr;
    // The output view reads from the atlas, so a record with textures must exist before the debug
    // texture can be made.
    ASSERT_NE(m_Manager->AcquireAtlasTextures(kGuidA, record, 0), nullptr);
    Texture2D* output = m_Manager->CreateDebugTexture(kGuidA, 3);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->GetName(), "Orvex GI textype:3 (7x2)");
    DestroySingleObject(output);

    // Input samples: each chunk's 1 x 2 tile side by side; the first row holds each one's sample.
    Texture2D* inputs = m_Manager->CreateDebugTexture(kGuidA, 7);
    ASSERT_NE(inputs, nullptr);
    EXPECT_STREQ(inputs->GetName(), "Orvex GI textype:7 (2x2)");
    dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
    pixels.resize_initialized(4, ColorRGBA32());
    ASSERT_TRUE(inputs->GetPixels32(0, pixels.begin(), 4));
    // Alpha tells a sample from an empty cell. Both cells of the top row are filled, one by each
    // chunk, and the extra row of each tile stays at 0.
    EXPECT_EQ(int(pixels[0].a), 255);
    EXPECT_EQ(int(pixels[1].a), 255);
    EXPECT_EQ(int(pixels[2].a), 0);
    EXPECT_EQ(int(pixels[3].a), 0);
    DestroySingleObject(inputs);

    // A chunk that is not live fails the whole texture.
    m_Manager->GetSystems().erase(kGuidB);
    EXPECT_EQ(m_Manager->CreateDebugTexture(kGuidA, 7), nullptr);
    // Hands back the reference taken for the output view.
    record->referenceCount -= 1;
}

namespace
{
// Answers one terrain's own realtime-lightmap scale-offset; nothing else is asked here.
class ScaleOffsetTerrainManager : public ITerrainManager
{
public:
    int32_t terrainID = 0;
    float scaleOffset[4] = {1, 1, 0, 0};

    // Returns false and leaves out untouched for any other ID. That answer marks an ordinary
    // renderer, whose record then keeps the stored scale-offset.
    bool GetDynamicLightmapUVScaleOffset(int32_t id, float out[4]) const override
    {
        if (id != terrainID)
            return false;
        std::copy(scaleOffset, scaleOffset + 4, out);
        return true;
    }
    // From here on the overrides are inert answers: null, false, zero sizes or no action.
    PhysicsHeightField* GetPhysicsHeightField(Heightmap&) override { return nullptr; }
    Vector3f GetHeightmapSize(const Heightmap&) const override { return Vector3f(0, 0, 0); }
    bool GetInterpolatedHeight(const Object*, const Vector3f&, const Vector3f&, float&) const override { return false; }
    void CullAllTerrains(uint32_t) override {}
    void ResetLightmaps() override {}
    void AddTerrain(Terrain&) override {}
    void RemoveTerrain(Terrain&) override {}
    Terrain* GetActiveTerrain() const override { return nullptr; }
    const std::vector<Terrain*>& GetActiveTerrains() const override { return m_None; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    Material* GetBaseMapMaterial(const Component&) const override { return nullptr; }
    const int32_t* GetMainTexPropertyID() const override { return nullptr; }
    AABB GetTerrainBounds(const Component&) const override { return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
    AABB GetTerrainBoundsForProbes(const Component&) const override { return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
    Mesh* GetTerrainQuadMesh(Component&) override { return nullptr; }
    void CollectTreeRenderers(CullResults&) override {}
    void CollectTreeLODData(LODGroupManager**, size_t) override {}
    GameObject* CreateTerrainGameObject(TerrainData*) override { return nullptr; }
    void ReregisterTerrains() override {}

private:
    // Exists because GetActiveTerrains returns a reference, which needs a vector that outlives the
    // call.
    std::vector<Terrain*> m_None;
};

// Copies the four values into a vector so that one EXPECT_EQ compares and prints them together.
// The values used in these tests are exact in binary, so no tolerance is needed.
std::vector<float> LightmapSTOf(const GIRendererRecord& record)
{
    return std::vector<float>(record.lightmapST, record.lightmapST + 4);
}
} // namespace

// Each chunk of a 2 x 1 terrain draws its part of the terrain into its system, where the terrain's
// own scale-offset puts the terrain inside the system's UV square; a mesh renderer keeps its own.
TEST_F(RuntimeManagerTest, ATerrainChunksRecordTakesTheTerrainsOwnScaleOffset)
{
    AddAtlas(16, GITestHash(9, 9), 0);
    MapSystem(GITestHash(5, 1), kGuidA, 0, 0, 0);
    MapSystem(GITestHash(5, 2), kGuidB, 0, 3, 0);
    Mapping().GetRenderers().push_back(
        EnlightenRendererInformation{PPtr<Renderer>(90), Vector4f(0.5f, 0.5f, 0.25f, 0.25f), 0, Hash128()});
    Mapping().GetRenderers().push_back(
        EnlightenRendererInformation{PPtr<Renderer>(92), Vector4f(0.25f, 0.25f, 0.5f, 0.5f), 1, Hash128()});
    // The first system covers renderer 0 alone and the second covers renderers 0 and 1. The
    // terrain, ID 90, is thus shared by both chunks, and ID 92 is an ordinary renderer of the
    // second.
    Mapping().GetSystems()[0].rendererSize = 1;
    Mapping().GetSystems()[1].rendererIndex = 0;
    Mapping().GetSystems()[1].rendererSize = 2;
    Mapping().GetTerrainChunks().push_back(EnlightenTerrainChunksInformation{0, 2, 1});

    ScaleOffsetTerrainManager terrains;
    terrains.terrainID = 90;
    const float own[4] = {0.5f, 0.25f, 0.5f, 0.75f};
    std::copy(own, own + 4, terrains.scaleOffset);
    ITerrainManager* previous = GetTerrainManager();
    // Installs a stack object as the global terrain manager, so it must be taken out again before
    // this function ends.
    SetTerrainManager(&terrains);

    GIRendererRecords first(kMemTempAlloc);
    CollectGISystemRendererRecords(Mapping(), GIHashFromGuid(kGuidA), first);
    GIRendererRecords second(kMemTempAlloc);
    CollectGISystemRendererRecords(Mapping(), GIHashFromGuid(kGuidB), second);
    // Restored before the first ASSERT, since a failing ASSERT returns at once and would leave the
    // global pointing at a dead object.
    SetTerrainManager(previous);

    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].instanceID, 90);
    // The terrain's own transform is applied first and the stored one after it. Scale: 0.5 x 0.5 =
    // 0.25 and 0.25 x 0.5 = 0.125. Offset: 0.5 x 0.5 + 0.25 = 0.5 and 0.75 x 0.5 + 0.25 = 0.625.
    EXPECT_EQ(LightmapSTOf(first[0]), (std::vector<float>{0.25f, 0.125f, 0.5f, 0.625f}));
    // The share of the terrain that one chunk draws: 1/2 across for two chunks and 1/1 deep for
    // one. The chunk's place gives the offset, 0/2 here and 1/2 = 0.5 for the second system.
    EXPECT_EQ(first[0].terrainScale[0], 0.5f);
    EXPECT_EQ(first[0].terrainScale[1], 1.0f);
    EXPECT_EQ(first[0].terrainOffset[0], 0.0f);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(LightmapSTOf(second[0]), (std::vector<float>{0.25f, 0.125f, 0.5f, 0.625f}));
    EXPECT_EQ(second[0].terrainOffset[0], 0.5f);
    EXPECT_EQ(second[1].instanceID, 92);
    EXPECT_EQ(LightmapSTOf(second[1]), (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f}));
    // No terrain, so the record's terrain part is the identity and the renderer is drawn whole.
    EXPECT_EQ(second[1].terrainScale[0], 1.0f);
}

// A renderer's record stretches its mesh's lightmap UV extent over the renderer's rectangle; one
// without a mesh, and an object that is no renderer, keep the stored scale-offset.
TEST_F(RuntimeManagerTest, ARenderersRecordStretchesItsLightmapUVExtentOverItsRectangle)
{
    // No atlas is added: collecting records reads the mapping and the scene objects and does not
    // touch atlas textures.
    MapSystem(GITestHash(5, 1), kGuidA, 0, 0, 0);
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    mesh->SetVertices(positions, 4);
    // u from 1 to 2, v from 0.25 to 0.75: outside 0..1 and not filling it
    const Vector2f lightmapUVs[4] = {{1.0f, 0.25f}, {2.0f, 0.25f}, {1.0f, 0.75f}, {2.0f, 0.75f}};
    // Channel 1 is the one the records take the lightmap extent from.
    mesh->SetUVs(1, lightmapUVs, 4);
    MeshRenderer* renderers[2] = {};
    for (MeshRenderer*& renderer : renderers)
        renderer = static_cast<MeshRenderer*>(
            Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The second renderer is left without a mesh on purpose, to check the fallback.
    renderers[0]->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
    // the right half of the system's square
    const Vector4f half(0.5f, 1.0f, 0.5f, 0.0f);
    Mapping().GetRenderers().push_back(
        EnlightenRendererInformation{PPtr<Renderer>(renderers[0]->GetInstanceID()), half, 0, Hash128()});
    Mapping().GetRenderers().push_back(
        EnlightenRendererInformation{PPtr<Renderer>(renderers[1]->GetInstanceID()), half, 0, Hash128()});
    // Points the renderer entry at the mesh itself: the ID resolves to a live object, but one of
    // the wrong type, which must not be treated as a renderer.
    Mapping().GetRenderers().push_back(
        EnlightenRendererInformation{PPtr<Renderer>(mesh->GetInstanceID()), half, 0, Hash128()});
    Mapping().GetSystems()[0].rendererSize = 3;

    GIRendererRecords records(kMemTempAlloc);
    CollectGISystemRendererRecords(Mapping(), GIHashFromGuid(kGuidA), records);
    ASSERT_EQ(records.size(), 3u);
    // u 1..2 -> 0.5..1 and v 0.25..0.75 -> 0..1
    EXPECT_EQ(LightmapSTOf(records[0]), (std::vector<float>{0.5f, 2.0f, 0.0f, -0.5f}));
    EXPECT_EQ(LightmapSTOf(records[1]), (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));
    EXPECT_EQ(LightmapSTOf(records[2]), (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));

    // The mesh's edit reaches the next records.
    const Vector2f filling[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // These UVs fill 0..1 exactly, so the stretch becomes the identity and the stored rectangle
    // must come out. The old result here would mean that the extent had been remembered from
    // before the edit.
    mesh->SetUVs(1, filling, 4);
    // Emptied first, so the three records counted below come from this call.
    records.clear();
    CollectGISystemRendererRecords(Mapping(), GIHashFromGuid(kGuidA), records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(LightmapSTOf(records[0]), (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));

    // The renderers go before the mesh that one of them refers to.
    for (MeshRenderer* renderer : renderers)
        DestroySingleObject(renderer);
    DestroySingleObject(mesh);
}

TEST(EnlightenRuntimeManagerSizeTest, InputSampleGridIsSquareRootWideAndOneRowTaller)
{
    // The size rule alone, from a system of one sample: 1 x 2.
    EnsureGITestClasses();
    EnlightenRuntimeManager manager;
    Enlighten::RadSystemCore core;
    Enlighten::ConstructRadSystemCore(&core);
    const std::vector<uint8_t> fixed = GIKitSystemCoreFixedPart(kGuidA, 1, 1, 8);
    // The fixed part is copied in as raw bytes, which gives a 1 x 1 core without going through
    // files.
    std::memcpy(core.m_Fixed, fixed.data(), fixed.size());
    Enlighten::InputWorkspace workspace{};
    float sample[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    workspace.m_Blocks[3].m_DataStart = sample;
    // The length is in bytes: four floats are 16 bytes, which is one sample.
    workspace.m_Blocks[3].m_Length = int32_t(sizeof(sample));
    AtlasedSystem system(&manager, &core, &workspace, nullptr);
    // Entered by hand because no data store holds this system; the table keeps a bare pointer to
    // the local object.
    manager.GetSystems()[kGuidA] = &system;
    int width = 0, height = 0;
    ASSERT_TRUE(manager.GetDebugTextureSize(kGuidA, 7, width, height));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 2);
    // The local system is destroyed before the manager, which was declared earlier, so the entry
    // has to go now or the manager's destructor would find a dangling pointer.
    manager.GetSystems().clear();
}

// An all-zero hash (baked environment lighting) clears the kit's environment and commits it; it
// captures no faces and forces no update. Any other hash captures and sends the six faces.
TEST_F(RuntimeManagerTest, AnAllZeroEnvironmentHashSendsTheClearAndTheCommitOnly)
{
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    StartLog();
    m_Manager->OnEnvironmentChanged(Hash128());
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"UpdateEnvironment", "CommitEnvironment"}));
    EXPECT_EQ(m_Manager->GetEnvironmentBufferSize(), 0u) << "no faces captured";
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), Hash128());

    const Hash128 sky = GITestHash(5, 6);
    m_Manager->OnEnvironmentChanged(sky);
    // The same two calls as for the clear, with the forced update added: new light from the sky
    // has to be solved, whereas the clear leaves that out.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"UpdateEnvironment", "CommitEnvironment", "ForceUpdate"}));
    EXPECT_EQ(m_Manager->GetEnvironmentBufferSize(), size_t(8 * 8 * 96));
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), sky);
}

// Builds up state of several kinds in one frame, then checks that Reset clears the tables, the
// store and the worker properties together.
TEST_F(RuntimeManagerTest, ResetForgetsEverythingAndRestoresTheWorkerProperties)
{
    const Hash128 hash = GITestHash(1, 1);
    AddAtlas(64, GITestHash(9, 9), 0);
    MapSystem(hash, kGuidA, 0, 0, 0);
    LoadSystem(hash, kGuidA);
    // This setting stays at 2 in the scene. The defaults after Reset therefore show that Reset
    // does not read the settings again; a later frame would.
    m_LightmapSettings->GetGISettings().m_BounceScale = 2.0f;
    m_Manager->PostUpdate();
    EXPECT_EQ(m_Manager->GetWorkerProperties().m_BounceScale, 2.0f);
    EXPECT_EQ(m_Manager->GetEnvironmentGuid(), (Geo::GeoGuid{0, 8}));
    ASSERT_EQ(m_Manager->GetLiveSystems().size(), 1u);

    m_Manager->Reset();
    EXPECT_EQ(m_Manager->GetEnvironmentGuid(), Geo::GeoGuid::Invalid());
    EXPECT_TRUE(m_Manager->GetLiveSystems().empty());
    EXPECT_TRUE(m_Manager->GetSystems().empty());
    EXPECT_TRUE(m_Manager->GetGuidToDataHash().empty());
    EXPECT_TRUE(m_Manager->GetAtlasTextures().empty());
    EXPECT_TRUE(m_Manager->GetAtlasTextureRecords().empty());
    EXPECT_EQ(m_Manager->GetDataStore().GetSystemCount(), 0u);
    const Enlighten::UpdateManagerWorkerProperties defaults;
    EXPECT_EQ(m_Manager->GetWorkerProperties().m_BounceScale, defaults.m_BounceScale);
    EXPECT_EQ(m_Manager->GetWorkerProperties().m_Word5, defaults.m_Word5);
    // Asks the kit as well, since empty tables in the manager alone would not reveal a system left
    // behind there.
    EXPECT_FALSE(m_Manager->PeekUpdateManager()->IsSystemPresent(kGuidA));
}

TEST_F(RuntimeManagerTest, WorkerPropertiesRejectedByTheKitLogTheError)
{
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    m_LightmapSettings->GetGISettings().m_IndirectOutputScale = 3.0f;
    // Armed after GetUpdateManager has returned, so that the frame's own call takes the failure
    // and not one made earlier.
    GIKitControl::FailNext(GIKitControl::kSetWorkerProperties);
    GILogCapture log;
    m_Manager->PostUpdate();
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"EnlightenRuntimeManager: Failed to set worker properties.\n"}));
}

// The whole frame: the system is added, the light sent, the kit's solve copied into the atlas
// texture's pixels on the next frame and uploaded; the output counter moves once per upload.
TEST_F(RuntimeManagerTest, FramesBringTheKitsResultIntoTheAtlasTexture)
{
    const Hash128 hash = GITestHash(1, 1);
    AddAtlas(16, GITestHash(9, 9), 0);
    // The system starts at texel (2, 3), away from the corner, so a copy that ignored the offset
    // would light texel (0, 0) instead.
    MapSystem(hash, kGuidA, 0, 2, 3);
    LoadSystem(hash, kGuidA);
    Light& light = MakeLight(1);
    // Red is stronger than blue, which lets the check below notice swapped or missing channels.
    light.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    GISceneManagerClient::RunLightPass(*m_Manager);
    ASSERT_EQ(m_Manager->GetLights().size(), 1u);

    // The add made the atlas texture (uploaded with its zeros); a frame after a solve copies the
    // result in and uploads it. The solve the add forces may already be done in the add's frame.
    const auto litTexel = [&](Texture2D* texture) {
        ColorRGBA32 texel;
        return texture != nullptr && texture->GetPixels(2, 3, 1, 1, 0, &texel, 0) && texel.a > 0;
    };
    Texture2D* texture = nullptr;
    // Stops at the first lit frame but gives up after four, so a result that does not arrive fails
    // the assertion below instead of hanging the test.
    for (int frame = 0; frame < 4 && !litTexel(texture); ++frame)
    {
        m_Manager->PostUpdate();
        texture = m_Manager->GetOutputTexture(kGuidA, 0);
        m_Manager->GetUpdateManager()->FlushCommands(); // the solve has run before the next frame
    }
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(litTexel(texture));
    const int32_t uploads = m_Manager->GetOutputTextureCount();
    EXPECT_GE(uploads, 1);
    dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
    pixels.resize_initialized(16 * 16, ColorRGBA32());
    ASSERT_TRUE(texture->GetPixels32(0, pixels.begin(), int(pixels.size())));
    // Row 3 of a 16-wide atlas, column 2: index 50, the system's first texel.
    const ColorRGBA32 lit = pixels[3 * 16 + 2];
    const ColorRGBA32 outside = pixels[0];
    EXPECT_GT(int(lit.a), 0);
    EXPECT_GT(int(lit.r), int(lit.b));
    EXPECT_EQ(int(outside.a), 0);

    // Nothing changed: no new solve result, no upload.
    m_Manager->PostUpdate();
    m_Manager->GetUpdateManager()->FlushCommands();
    m_Manager->PostUpdate();
    m_Manager->GetUpdateManager()->FlushCommands();
    m_Manager->PostUpdate();
    EXPECT_EQ(m_Manager->GetOutputTextureCount(), uploads);
}

namespace
{
// A cube-map core in the store's hands (freed by the store), face size 4, resolution 8.
Enlighten::RadCubeMapCore* NewCubeMapCore(Geo::GeoGuid guid)
{
    auto* core = static_cast<Enlighten::RadCubeMapCore*>(
        Geo::GeoAlignedMalloc(sizeof(Enlighten::RadCubeMapCore), 16, "RadCubeMapCore cubeMap"));
    Enlighten::ConstructRadCubeMapCore(core);
    // The GUID lies at the start of the fixed part and the two sizes at their own offsets, written
    // as bytes because the fixed part is a raw block.
    std::memcpy(core->m_Fixed, &guid, sizeof(guid));
    const int32_t face = 4, environment = 8;
    std::memcpy(core->m_Fixed + GIKitFormat::kCubeMapResolutionOffset, &face, 4);
    std::memcpy(core->m_Fixed + GIKitFormat::kCubeMapEnvironmentResolutionOffset, &environment, 4);
    return core;
}
} // namespace

// Two wanted cube maps of one GUID: the second removes the first's kit object, then is added.
TEST_F(RuntimeManagerTest, SameCubeMapGuidTwiceReplacesTheKitObject)
{
    RadiosityDataStore& store = m_Manager->GetDataStore();
    // Placed straight into the store, without files. Both cores carry the same GUID under
    // different data hashes, which is the clash under test.
    store.GetCubeMaps()[GITestHash(1, 0)] = NewCubeMapCore(kGuidA);
    store.GetCubeMaps()[GITestHash(2, 0)] = NewCubeMapCore(kGuidA);
    store.GetWantedCubeMaps().Append(GIHashWithTexture{GITestHash(1, 0), 11});
    store.GetWantedCubeMaps().Append(GIHashWithTexture{GITestHash(2, 0), 12});
    StartLog();
    GILogCapture log;
    m_Manager->UpdateCubeMaps();
    // The kit can hold one cube map per GUID, so the second add must be preceded by a removal. One
    // forced update serves the whole batch.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"AddCubeMap", "RemoveCubeMap", "AddCubeMap", "ForceUpdate"}));
    EXPECT_TRUE(log.Errors().empty());
    // Both hashes count as live although one kit object is left. If the replaced one were dropped,
    // wanted and live would differ in the next frame and the replacement would start over.
    EXPECT_EQ(m_Manager->GetLiveCubeMaps().size(), 2u);
    ASSERT_EQ(m_Manager->GetCubeMaps().size(), 1u);
    EXPECT_TRUE(m_Manager->PeekUpdateManager()->IsCubeMapPresent(kGuidA));
    // The later of the two wins: the GUID now leads to the data that the kit object was built
    // from.
    EXPECT_EQ(m_Manager->GetGuidToDataHash()[kGuidA], GITestHash(2, 0));
    EXPECT_EQ(m_Manager->GetCubeMapTextures().size(), 2u);

    m_Manager->UpdateCubeMaps(); // equal sets: nothing
    EXPECT_TRUE(TakeCalls().empty());
}

// Requests are gathered per system, not per renderer or call, so three changes in one frame cost
// one albedo render. No data is loaded for the system, which also shows what happens to a request
// that cannot be served.
TEST_F(RuntimeManagerTest, AlbedoRequestsQueueOncePerSystemAndUnknownRenderersNothing)
{
    const Hash128 hash = GITestHash(3, 3);
    AddAtlas(64, GITestHash(9, 9), 0);
    MapSystem(hash, kGuidA, 0, 0, 0);
    EnlightenRendererInformation renderer{};
    renderer.renderer.SetInstanceID(4242);
    renderer.systemId = 0;
    Mapping().GetSystems()[0].rendererIndex = 0;
    Mapping().GetSystems()[0].rendererSize = 1;
    Mapping().GetRenderers().push_back(renderer);
    // The lookup from renderer to system is built from the list, so it has to be rebuilt after the
    // list changes, or ID 4242 would be as unknown as 777.
    Mapping().BuildRendererLookup();

    EXPECT_FALSE(m_Manager->UpdateRendererAlbedo(777));
    EXPECT_EQ(m_Manager->GetAlbedoRenderRequests().size(), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_Manager->UpdateRendererAlbedo(4242));
    ASSERT_EQ(m_Manager->GetAlbedoRenderRequests().size(), 1u);
    EXPECT_EQ(*m_Manager->GetAlbedoRenderRequests().begin(), kGuidA);
    // a system without data is dropped, nothing is sent
    EXPECT_FALSE(m_Manager->ProcessAlbedoRequests());
    EXPECT_EQ(m_Manager->GetAlbedoRenderRequests().size(), 0u);
    EXPECT_EQ(m_Manager->GetAlbedoUploadRequests().size(), 0u);
    // A null renderer is refused with false and does not crash.
    EXPECT_EQ(m_Manager->UpdateEmissiveColor(nullptr, ColorRGBAf(1, 1, 1, 1)), false);
}

TEST_F(RuntimeManagerTest, SentAlbedoNamesBothBuffersAndTheScale)
{
    const Hash128 hash = GITestHash(1, 1);
    AddAtlas(64, GITestHash(9, 9), 0);
    MapSystem(hash, kGuidA, 0, 0, 0);
    LoadSystem(hash, kGuidA);
    m_Manager->UpdateSystems();
    ASSERT_TRUE(m_Manager->SendSystemAlbedo(kGuidA));
    EXPECT_FALSE(m_Manager->SendSystemAlbedo(kGuidB));
    // The worker's copy of the albedo data is set by a queued command, so it may be read only
    // after the flush.
    m_Manager->GetUpdateManager()->FlushCommands();
    Enlighten::BaseSystem* system = m_Manager->GetUpdateManager()->GetWorker()->FindSystem(kGuidA);
    ASSERT_NE(system, nullptr);
    SystemRadiosityData* data = m_Manager->GetDataStore().FindSystem(hash);
    ASSERT_NE(data, nullptr);
    const Enlighten::SystemAlbedoData& sent = system->GetAlbedoData();
    EXPECT_EQ(sent.m_Words[0], 0u);
    // The kit is given the addresses of the store's buffers, so the system's data has to stay
    // alive as long as the kit may read them.
    EXPECT_EQ(sent.m_Words[1], reinterpret_cast<uintptr_t>(data->GetAlbedoBuffer()));
    EXPECT_EQ(sent.m_Words[2], reinterpret_cast<uintptr_t>(data->GetEmissiveBuffer()));
    // The bit pattern of the float 97.0, the upper end of the emission range that the buffer's
    // bytes are scaled to.
    EXPECT_EQ(sent.m_Words[3], 0x42C20000u);
    EXPECT_NE(sent.m_Words[1], 0u);

    // no queued upload: the frame's upload step counts nothing
    const int32_t before = m_Manager->GetAlbedoUploadCount();
    // Sending directly neither queues an upload nor moves the counter, so this step finds an empty
    // queue.
    m_Manager->UploadAlbedoRequests();
    EXPECT_EQ(m_Manager->GetAlbedoUploadCount(), before);
}

// Traces an emission change made without a new meta pass: the colour is written into the buffer at
// once, the upload is queued, and the next frame sends it exactly once.
TEST_F(RuntimeManagerTest, AnimatedEmissionLandsInTheBufferAndIsSentOnceNextFrame)
{
    const Hash128 hash = GITestHash(1, 1);
    AddAtlas(64, GITestHash(9, 9), 0);
    MapSystem(hash, kGuidA, 0, 0, 0);
    LoadSystem(hash, kGuidA);
    m_Manager->UpdateSystems();
    auto* renderer = static_cast<MeshRenderer*>(
        Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EnlightenRendererInformation info{};
    info.renderer.SetInstanceID(renderer->GetInstanceID());
    info.systemId = 0;
    // Scale 1 and offset 0: the renderer's rectangle is the whole system, so coverage alone
    // decides which texels change.
    info.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    Mapping().GetSystems()[0].rendererSize = 1;
    Mapping().GetRenderers().push_back(info);
    Mapping().BuildRendererLookup();

    SystemRadiosityData* data = m_Manager->GetDataStore().FindSystem(hash);
    ASSERT_NE(data, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetAlbedoSize(width, height));
    ASSERT_GT(width * height, 0);
    uint8_t* albedo = data->GetAlbedoBuffer();
    // Byte 3 is the alpha of texel 0, which serves as the coverage mark. No owners are set in this
    // test, so every covered texel in the rectangle takes the colour.
    albedo[3] = 255; // only the first texel was covered by the albedo render

    ASSERT_TRUE(m_Manager->UpdateEmissiveColor(renderer, ColorRGBAf(2.0f, 0.5f, 0.0f, 1.0f)));
    const uint8_t* emission = data->GetEmissiveBuffer();
    // linear 2^2.2 = 4.594794 and 0.2140411, in the buffer's 0..97 range
    EXPECT_EQ(emission[0], uint8_t(4.594794f / 97.0f * 255.0f + 0.5f));
    EXPECT_EQ(emission[1], uint8_t(0.2140411f / 97.0f * 255.0f + 0.5f));
    EXPECT_EQ(emission[3], 255);
    if (width * height > 1)
    {
        EXPECT_EQ(emission[7], 0); // uncovered texels keep their emission
    }
    ASSERT_EQ(m_Manager->GetAlbedoUploadRequests().size(), 1u);

    const int32_t before = m_Manager->GetAlbedoUploadCount();
    m_Manager->PostUpdate();
    EXPECT_EQ(m_Manager->GetAlbedoUploadCount(), before + 1);
    EXPECT_EQ(m_Manager->GetAlbedoUploadRequests().size(), 0u);
    // A second frame with an empty queue must leave the counter alone; otherwise views that follow
    // it would be rebuilt in each frame.
    m_Manager->PostUpdate();
    EXPECT_EQ(m_Manager->GetAlbedoUploadCount(), before + 1);
    DestroySingleObject(renderer);
}

// Two renderers share the system's UV square; the animated colour of one reaches only the texels
// its meta pass covers, not the other's chart inside its rectangle.
TEST_F(RuntimeManagerTest, AnimatedEmissionReachesOnlyTheRenderersOwnTexels)
{
    const Hash128 hash = GITestHash(1, 1);
    AddAtlas(64, GITestHash(9, 9), 0);
    MapSystem(hash, kGuidA, 0, 0, 0);
    LoadSystem(hash, kGuidA);
    m_Manager->UpdateSystems();
    MeshRenderer* renderers[2] = {};
    for (MeshRenderer*& renderer : renderers)
    {
        renderer = static_cast<MeshRenderer*>(
            Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EnlightenRendererInformation info{};
        info.renderer.SetInstanceID(renderer->GetInstanceID());
        info.systemId = 0;
        // Both renderers get the full square, so their rectangles overlap completely and cannot
        // tell the texels apart.
        info.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
        Mapping().GetRenderers().push_back(info);
    }
    Mapping().GetSystems()[0].rendererSize = 2;
    Mapping().BuildRendererLookup();

    SystemRadiosityData* data = m_Manager->GetDataStore().FindSystem(hash);
    ASSERT_NE(data, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetAlbedoSize(width, height));
    ASSERT_GE(width * height, 2);
    uint8_t* albedo = data->GetAlbedoBuffer();
    // Both texels are marked as covered, which leaves the owner IDs below as the one thing that
    // separates them.
    albedo[3] = 255;
    albedo[7] = 255;
    // The first texel is the first renderer's, the second the second's (as their meta passes drew them).
    int32_t* owners = data->AllocateEmissionOwners();
    ASSERT_NE(owners, nullptr);
    // One instance ID per texel, in the same order as the four-byte texels of the albedo and
    // emission buffers.
    owners[0] = renderers[0]->GetInstanceID();
    owners[1] = renderers[1]->GetInstanceID();

    ASSERT_TRUE(m_Manager->UpdateEmissiveColor(renderers[0], ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)));
    const uint8_t* emission = data->GetEmissiveBuffer();
    EXPECT_EQ(emission[0], uint8_t(1.0f / 97.0f * 255.0f + 0.5f));
    EXPECT_EQ(emission[3], 255);
    // Texel 1 is covered and inside the rectangle but belongs to the other renderer, so both its
    // colour and its alpha stay 0.
    EXPECT_EQ(emission[4], 0);
    EXPECT_EQ(emission[7], 0);

    ASSERT_TRUE(m_Manager->UpdateEmissiveColor(renderers[1], ColorRGBAf(2.0f, 2.0f, 2.0f, 1.0f)));
    // The first texel keeps its 1 / 97 x 255 + 0.5 = 3.13, stored as 3, while the second gets 12
    // from the brighter colour.
    EXPECT_EQ(emission[0], uint8_t(1.0f / 97.0f * 255.0f + 0.5f));
    EXPECT_EQ(emission[4], uint8_t(4.594794f / 97.0f * 255.0f + 0.5f));
    EXPECT_EQ(emission[7], 255);
    for (MeshRenderer* renderer : renderers)
        DestroySingleObject(renderer);
}

// The debug view keeps its texture while the system's debug hash holds, and destroys and
// replaces it when the hash changes (here: the outputs the input-sample view follows).
TEST_F(RuntimeManagerTest, DebugViewKeepsItsTextureWhileTheHashHoldsAndReplacesItWhenItChanges)
{
    // A scope object, so that the module is cleaned up even when an ASSERT returns early. It is
    // declared before the other locals and therefore destroyed after them.
    struct ModuleScope
    {
        ModuleScope() { GIModuleInitialize(); }
        ~ModuleScope() { GIModuleCleanup(); }
    } moduleScope;
    // The view works with the module's manager and not with the fixture's m_Manager, which is why
    // the files are loaded through this pointer below and not with LoadSystem.
    EnlightenRuntimeManager* module = GetEnlightenRuntimeManager();
    ASSERT_NE(module, nullptr);
    const Hash128 hash = GITestHash(5, 1);
    MapSystem(hash, kGuidA, 0, 0, 0);
    auto* renderer = static_cast<MeshRenderer*>(
        Object::Produce(MeshRenderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EnlightenRendererInformation info{};
    info.renderer.SetInstanceID(renderer->GetInstanceID());
    info.systemId = 0;
    info.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    Mapping().GetSystems()[0].rendererSize = 1;
    Mapping().GetRenderers().push_back(info);
    Mapping().BuildRendererLookup();
    WriteGISystemFiles(m_Folder, "GI/level1", hash, kGuidA);
    GISortedSet<GIHashEntry> hashes;
    hashes.Append(GIHashEntry{hash});
    module->LoadSystemData(Level(), hashes);
    module->UpdateSystems();

    GIDebugView& view = *GetGIDebugView();
    // Type 7 is the input-sample view, whose hash follows the output counter. The mode and the
    // system must be chosen before UpdateTexture has anything to show.
    view.SetMode(7);
    view.SelectSystem(0);
    ASSERT_EQ(view.GetSystemGuid(), kGuidA);
    view.UpdateTexture();
    Texture2D* first = view.GetTexture();
    ASSERT_NE(first, nullptr);
    // Kept as a number because the pointer must not be used once the view has destroyed the
    // texture.
    const int32_t firstID = first->GetInstanceID();
    view.UpdateTexture();
    EXPECT_EQ(view.GetTexture(), first);
    EXPECT_NE(FindObjectByInstanceID(firstID), nullptr);

    // Moves the output counter by one and passes the albedo counter back unchanged, so the new
    // hash has a single cause.
    module->SetCountersForTests(module->GetAlbedoUploadCount(), module->GetOutputTextureCount() + 1);
    view.UpdateTexture();
    ASSERT_NE(view.GetTexture(), nullptr);
    // Compared by ID and not by address, as a new texture could be placed where the old one was.
    EXPECT_NE(view.GetTexture()->GetInstanceID(), firstID);
    EXPECT_EQ(FindObjectByInstanceID(firstID), nullptr);
    DestroySingleObject(renderer);
}
