// The lightmap settings: appending under the 254-lightmap limit, the texture IDs, the stored form
// with its upgrades and the GI-mode rule of every transfer, the decode vectors, and the per-draw
// renderer lightmap set-up (keyword groups and built-in texture bindings) with the other render
// helpers.

#include "Runtime/SceneLighting/LightmapSettings.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteSwappedTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/SafeReadTestSupport.h"
#include "Runtime/SceneLighting/RendererLightmapSetup.h"
#include "Runtime/SceneLighting/tests/StoredFormTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"
#include "Runtime/ShadersAndMaterials/TexEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Registers the object classes once per process. The flag guards against a second call from
// another test, and the class lookup guards against classes already registered elsewhere in the
// same binary.
void EnsureLightmapSettingsTestClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    ObjectRegistryStaticInitialize();
    if (ClassInfoById(LightmapSettings::kClassID) == nullptr)
        RegisterBuildClasses();
    RegisterAllClassesAndMessages();
}

// The log callback is a plain function with no user pointer, so the messages live in one shared
// list. The function-local static is built on first use.
std::vector<std::string>& LightmapLoggedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Every message logged while alive.
class LightmapLogCapture
{
public:
    // Clears the shared list before installing the callback, so a capture starts empty. Only one
    // capture may be alive at a time: a second would wipe the first one's messages, and either
    // destructor removes the callback for both.
    LightmapLogCapture()
    {
        LightmapLoggedMessages().clear();
        SetLogCallback(&Capture, true);
    }
    ~LightmapLogCapture() { SetLogCallback(nullptr, true); }
    LightmapLogCapture(const LightmapLogCapture&) = delete;
    LightmapLogCapture& operator=(const LightmapLogCapture&) = delete;
    const std::vector<std::string>& Messages() const { return LightmapLoggedMessages(); }

private:
    // Keeps the text alone; the other two arguments are dropped.
    static void Capture(const std::string& message, const std::string&, int)
    {
        LightmapLoggedMessages().push_back(message);
    }
};

// SetActiveColorSpaceSource takes a function, so a test changes the colour space by writing this
// variable, which the function below returns at each call.
int LightmapTestColorSpace = kUninitializedColorSpace;
int LightmapTestColorSpaceSource()
{
    return LightmapTestColorSpace;
}

// Cuts the seven lightmap keyword bits, 13 to 19, out of the global word, so keywords set by other
// code don't disturb a comparison.
uint32_t LightmapKeywordWord()
{
    return GetGlobalShaderState().keywords.keywords.words[0] & (0x7Fu << kLightmapOffKeywordBit);
}

// Builds an expected word from bit numbers: {13, 15, 18} gives 0x2000 + 0x8000 + 0x40000 =
// 0x4A000.
uint32_t LightmapBits(std::initializer_list<int> bits)
{
    uint32_t word = 0;
    for (int bit : bits)
        word |= 1u << bit;
    return word;
}

TextureID BoundLightmapTexture(const char* name)
{
    return GetBuiltinTexEnv(FastPropertyName(name).BuiltinIndex()).m_TextureID;
}

// The order matters: the saved bindings of the fixture and the expected bindings of the set-up
// cases are matched to these names by index.
constexpr const char* kLightmapTexEnvNames[] = {"orvex_Lightmap", "orvex_LightmapInd",
                                                "orvex_DynamicLightmap", "orvex_DynamicDirectionality",
                                                "orvex_DynamicNormal"};

// Runs each test against a plain GfxDevice member and a fresh LightmapSettings placed in the
// manager slot. The global state it touches, namely device, manager pointer, keyword word and
// texture bindings, is saved in SetUp and put back in TearDown.
class LightmapSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureLightmapSettingsTestClasses();
        // Null is remembered when there was no device, and TearDown then hands that null back.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        // The built-in textures are created only if an earlier test hasn't done so, and TearDown
        // leaves them in place. This follows SetGfxDevice, so a device is current when they are
        // made.
        if (!BuiltinTextures::IsCreated())
            BuiltinTextures::Create();
        m_SavedManager = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        m_Settings = NewSettings();
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Settings);
        m_SavedKeywords = GetGlobalShaderState().keywords.keywords.words[0];
        for (const char* name : kLightmapTexEnvNames)
            m_SavedBindings.push_back(BoundLightmapTexture(name));
    }
    // The manager slot gets its old pointer back before m_Settings is destroyed, so it never names
    // a dead object. The device is switched back last, which keeps the test's device current while
    // the textures and settings go.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_SavedManager);
        DestroySingleObject(m_Settings);
        GetGlobalShaderState().keywords.keywords.words[0] = m_SavedKeywords;
        for (size_t i = 0; i < m_SavedBindings.size(); ++i)
            BindLightmapTexEnv(kLightmapTexEnvNames[i], m_SavedBindings[i]);
        SetActiveColorSpaceSource(nullptr);
        SetGfxDevice(m_PreviousDevice);
    }

    // The settings start from the values Reset gives, such as lightmaps mode 1 and processor usage
    // 25. Nothing records the object, so the caller has to destroy it.
    static LightmapSettings* NewSettings()
    {
        auto* settings = static_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        return settings;
    }

    static void BindLightmapTexEnv(const char* name, TextureID id)
    {
        GetBuiltinTexEnv(FastPropertyName(name).BuiltinIndex())
            .SetTexture(id, ShaderLab::kTexEnvDim2D, nullptr, nullptr);
    }

    // Sets no size or pixels, because the tests need only the instance ID, the texture ID and the
    // usage mode. TearDown destroys whatever is in m_Objects, so a test that destroys a texture
    // itself has to take it out of that list.
    Texture2D* MakeTexture(int usageMode = 0)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->SetUsageMode(usageMode);
        m_Objects.push_back(texture);
        return texture;
    }

    // n entries naming one live texture pair.
    dynamic_array<LightmapData> Lightmaps(size_t n)
    {
        // The pair is made on the first call and then reused. 250 entries therefore cost two
        // textures, and lists from separate calls name the same ones. Even a call with n = 0 makes
        // the pair.
        if (m_Lightmap == nullptr)
        {
            m_Lightmap = MakeTexture();
            m_Indirect = MakeTexture();
        }
        dynamic_array<LightmapData> list(kMemRenderer);
        for (size_t i = 0; i < n; ++i)
        {
            LightmapData data;
            data.m_Lightmap.SetInstanceID(m_Lightmap->GetInstanceID());
            data.m_IndirectLightmap.SetInstanceID(m_Indirect->GetInstanceID());
            list.push_back(data);
        }
        return list;
    }

    GfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    Object* m_SavedManager = nullptr;
    LightmapSettings* m_Settings = nullptr;
    uint32_t m_SavedKeywords = 0;
    // Parallel to kLightmapTexEnvNames: entry i is the texture bound to name i before the test.
    std::vector<TextureID> m_SavedBindings;
    std::vector<Object*> m_Objects;
    Texture2D* m_Lightmap = nullptr;
    Texture2D* m_Indirect = nullptr;
};

// --- appending -----------------------------------------------------------------------------------

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimitWithTheMessage)
{
    struct Case
    {
        size_t present;
        size_t appended;
        size_t expectedSize;
        const char* message; // null: nothing logged
    };
    // The room left is 254 minus the entries present. With 250 present and 10 offered, 4 go in and
    // the message says so; with 254 present none go in, and the message still appears. 250 + 4
    // reaches the limit exactly and must stay silent, as must appending nothing to nothing.
    const Case cases[] = {
        {250, 10, 254,
         "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 "
         "lightmaps. "
         "Objects that use lightmaps past that limit won't get proper lightmaps."},
        {254, 3, 254,
         "Can't append 3 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 "
         "lightmaps. "
         "Objects that use lightmaps past that limit won't get proper lightmaps."},
        {250, 4, 254, nullptr},
        {0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.present << " + " << c.appended);
        // SetLightmaps replaces the list, so no row inherits entries from the row before.
        m_Settings->SetLightmaps(Lightmaps(c.present));
        // A marker in the first appended entry shows which entries went in.
        dynamic_array<LightmapData> more = Lightmaps(c.appended);
        for (LightmapData& data : more)
            data.m_IndirectLightmap.SetInstanceID(0);
        // Created only after the lists are in place, so the messages it holds come from
        // AppendLightmaps alone.
        LightmapLogCapture log;
        m_Settings->AppendLightmaps(more);
        EXPECT_EQ(m_Settings->GetLightmaps().size(), c.expectedSize);
        // The texture ID list must grow together with the lightmap list, since one index is used
        // for both.
        EXPECT_EQ(m_Settings->GetLightmapTextureIDs().size(), c.expectedSize);
        if (c.message == nullptr)
            EXPECT_TRUE(log.Messages().empty());
        else
        {
            ASSERT_EQ(log.Messages().size(), 1u);
            EXPECT_EQ(log.Messages()[0], c.message);
        }
        // An entry has no indirect ID exactly when it was appended. For 250 + 10, entries 0 to 249
        // keep theirs and 250 to 253 have none, which shows that the old entries stay in front and
        // are not overwritten.
        for (size_t i = 0; i < m_Settings->GetLightmaps().size(); ++i)
            EXPECT_EQ(m_Settings->GetLightmaps()[i].m_IndirectLightmap.GetInstanceID() == 0, i >= c.present)
                << i;
    }
}

TEST_F(LightmapSettingsTest, TextureIDsComeFromTheTexturesOrTheBlackTexture)
{
    // With a black texture ID of 0, the comparisons below couldn't tell the fallback from an ID
    // that was never filled in.
    ASSERT_NE(GetBlackTextureID(), 0u);
    Texture2D* indirect = MakeTexture();
    // The two entries cover both ways to have no texture, an ID of 0 and an ID without an object,
    // each beside a live texture in the other half of the pair. This shows that the halves are
    // resolved separately.
    dynamic_array<LightmapData> list = Lightmaps(2);
    list[0].m_Lightmap.SetInstanceID(0);
    list[0].m_IndirectLightmap.SetInstanceID(indirect->GetInstanceID());
    list[1].m_IndirectLightmap.SetInstanceID(987654); // names nothing
    m_Settings->SetLightmaps(list);
    const dynamic_array<LightmapTextureIDPair>& ids = m_Settings->GetLightmapTextureIDs();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].lightmap, GetBlackTextureID());
    EXPECT_EQ(ids[0].indirect, indirect->GetTextureID());
    EXPECT_EQ(ids[1].lightmap, m_Lightmap->GetTextureID());
    EXPECT_EQ(ids[1].indirect, GetBlackTextureID());

    // The settings' own list only rebuilds: the indirect texture gone reads black now.
    DestroySingleObject(indirect);
    // The texture is already destroyed, so it must leave m_Objects or TearDown would destroy it a
    // second time.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), indirect));
    // The argument is the settings' own list. An implementation that cleared its list before
    // copying would end up empty, which the size check below would catch.
    m_Settings->SetLightmaps(m_Settings->GetLightmaps());
    ASSERT_EQ(m_Settings->GetLightmaps().size(), 2u);
    EXPECT_EQ(m_Settings->GetLightmapTextureIDs()[0].indirect, GetBlackTextureID());
}

// Count 0 empties the list even though the pointer still names valid triples, so the count alone
// decides.
TEST_F(LightmapSettingsTest, DynamicTriplesAreCopiedAndEmptiedByCountZero)
{
    const DynamicLightmapTextureIDs triples[2] = {{1, 2, 3}, {4, 5, 6}};
    m_Settings->SetDynamicLightmapTextureIDs(triples, 2);
    ASSERT_EQ(m_Settings->GetDynamicLightmapTextureIDs().size(), 2u);
    EXPECT_EQ(m_Settings->GetDynamicLightmapTextureIDs()[1].normal, 6u);
    m_Settings->SetDynamicLightmapTextureIDs(triples, 0);
    EXPECT_TRUE(m_Settings->GetDynamicLightmapTextureIDs().empty());
}

// --- the stored form -----------------------------------------------------------------------------

void DumpLightmapTypeTree(const TypeTreeIterator& node, int depth, std::string& out)
{
    // Walks depth first and prints a node before its children, two spaces deeper per level. The
    // starting node isn't printed, so the test checks the root's type and version separately.
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        char line[160];
        // Just these two flags are kept, so other meta flags on a node don't affect the
        // comparison.
        const uint32_t flags =
            child.Node().m_MetaFlag & (uint32_t(kAlignBytesFlag) | uint32_t(kTransferUsingFlowMappingStyle));
        // The "%*s" with an empty string prints depth * 2 spaces; a node at depth 3 is indented by
        // 6.
        std::snprintf(line, sizeof(line), "%*s%s %s%s%s\n", depth * 2, "", child.Type(), child.Name(),
                      (flags & kAlignBytesFlag) ? " align" : "",
                      (flags & kTransferUsingFlowMappingStyle) ? " flow" : "");
        out += line;
        // Hashes and the plain vectors are checked once, not per record.
        if (std::strcmp(child.Type(), "Hash128") != 0 && std::strcmp(child.Type(), "Vector4f") != 0)
            DumpLightmapTypeTree(child, depth + 1, out);
    }
}

TEST_F(LightmapSettingsTest, TypeTreeMatchesTheStoredLayout)
{
    TypeTree tree;
    // Generating the tree runs the transfer of the object, so the dump shows the fields in the
    // order they are stored. Moving, renaming or adding a stored field changes the text expected
    // below.
    GenerateTypeTree(static_cast<Object&>(*m_Settings), tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "LightmapSettings");
    EXPECT_EQ(tree.Root().Node().m_Version, 5);
    std::string dump;
    DumpLightmapTypeTree(tree.Root(), 0, dump);
    const char* const expected = "EnlightenSceneMapping m_EnlightenSceneMapping\n"
                                 "  vector m_Renderers\n"
                                 "    Array Array\n"
                                 "      int size\n"
                                 "      EnlightenRendererInformation data\n"
                                 "        PPtr<Object> renderer\n"
                                 "          int m_FileID\n"
                                 "          SInt64 m_PathID\n"
                                 "        Vector4f dynamicLightmapSTInSystem flow\n"
                                 "        int systemId\n"
                                 "        Hash128 instanceHash\n"
                                 "  vector m_Systems\n"
                                 "    Array Array\n"
                                 "      int size\n"
                                 "      EnlightenSystemInformation data\n"
                                 "        unsigned int rendererIndex\n"
                                 "        unsigned int rendererSize\n"
                                 "        int atlasIndex\n"
                                 "        int atlasOffsetX\n"
                                 "        int atlasOffsetY\n"
                                 "        Hash128 inputSystemHash\n"
                                 "        Hash128 radiositySystemHash\n"
                                 "  vector m_SystemAtlases\n"
                                 "    Array Array\n"
                                 "      int size\n"
                                 "      EnlightenSystemAtlasInformation data\n"
                                 "        int atlasSize\n"
                                 "        Hash128 atlasHash\n"
                                 "        int firstSystemId\n"
                                 "  vector m_TerrainChunks\n"
                                 "    Array Array\n"
                                 "      int size\n"
                                 "      EnlightenTerrainChunksInformation data\n"
                                 "        int firstSystemId\n"
                                 "        int numChunksInX\n"
                                 "        int numChunksInY\n"
                                 "PPtr<LightProbes> m_LightProbes\n"
                                 "  int m_FileID\n"
                                 "  SInt64 m_PathID\n"
                                 "vector m_Lightmaps\n"
                                 "  Array Array\n"
                                 "    int size\n"
                                 "    LightmapData data\n"
                                 "      PPtr<Texture2D> m_Lightmap\n"
                                 "        int m_FileID\n"
                                 "        SInt64 m_PathID\n"
                                 "      PPtr<Texture2D> m_IndirectLightmap\n"
                                 "        int m_FileID\n"
                                 "        SInt64 m_PathID\n"
                                 "int m_LightmapsMode align\n"
                                 "GISettings m_GISettings\n"
                                 "  float m_BounceScale\n"
                                 "  float m_IndirectOutputScale\n"
                                 "  float m_AlbedoBoost\n"
                                 "  float m_TemporalCoherenceThreshold\n"
                                 "  unsigned int m_EnvironmentLightingMode\n"
                                 "  bool m_EnableBakedLightmaps\n"
                                 "  bool m_EnableRealtimeLightmaps align\n"
                                 "int m_RuntimeCPUUsage\n";
    EXPECT_EQ(dump, expected);
    // The GI record has a version of its own, apart from the 5 of the settings, and
    // OlderVersionsUpgrade varies the two separately.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "m_GISettings").Node().m_Version, 2);

    // The walk counts siblings: the hash is the fourth field of a renderer record, after the
    // reference, the vector and the system ID.
    TypeTreeIterator hash = FindTypeTreeNodeByPath(tree.Root(), "m_EnlightenSceneMapping")
                                .FirstChild()  // m_Renderers
                                .FirstChild()  // Array
                                .FirstChild()  // size
                                .NextSibling() // data
                                .FirstChild()  // renderer
                                .NextSibling()
                                .NextSibling()
                                .NextSibling(); // instanceHash
    ASSERT_STREQ(hash.Type(), "Hash128");
    int bytes = 0;
    for (TypeTreeIterator b = hash.FirstChild(); !b.IsNull(); b = b.NextSibling(), ++bytes)
    {
        // The longest name, "bytes[15]", needs 9 characters and the terminator, so 12 are enough.
        // A seventeenth child would still fit and would fail the count below.
        char name[12];
        std::snprintf(name, sizeof(name), "bytes[%d]", bytes);
        EXPECT_STREQ(b.Name(), name);
        EXPECT_STREQ(b.Type(), "UInt8");
    }
    EXPECT_EQ(bytes, 16);
}

// Records each reference the visiting backend hands over.
class LightmapReferenceRecorder : public GenerateIDFunctor
{
public:
    // Returns each ID unchanged, so visiting the references doesn't alter the object being
    // visited.
    SInt32 RemapInstanceID(SInt32 oldInstanceID, TransferMetaFlags) override
    {
        m_Seen.push_back(oldInstanceID);
        return oldInstanceID;
    }
    std::vector<SInt32> m_Seen;
};

// The bytes count up from the first value: 20 gives 20 to 35. The first values used in these tests
// are far enough apart that no two hashes share a byte, so mixed-up hash fields show. Values wrap
// past 255.
Hash128 LightmapTestHash(uint8_t first)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.hashData.bytes[i] = uint8_t(first + i);
    return hash;
}

// Describes one system holding two renderers, one atlas and one terrain chunk. The renderer IDs
// run downwards, 40 then 30, so stored order and sorted order can be told apart.
void FillLightmapMapping(EnlightenSceneMapping& mapping)
{
    EnlightenRendererInformation renderer{};
    renderer.renderer.SetInstanceID(40);
    renderer.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.0625f);
    renderer.systemId = 0;
    renderer.instanceHash = LightmapTestHash(1);
    mapping.GetRenderers().push_back(renderer);
    // The same local record is changed and pushed again, so the second renderer keeps the first
    // one's vector and system ID 0 and differs only in its ID and hash.
    renderer.renderer.SetInstanceID(30);
    renderer.instanceHash = LightmapTestHash(100);
    mapping.GetRenderers().push_back(renderer);
    // The first two values are the renderer range, starting at 0 with 2 entries, which matches the
    // two records pushed above.
    mapping.GetSystems().push_back(
        EnlightenSystemInformation{0, 2, 0, 3, 4, LightmapTestHash(20), LightmapTestHash(40)});
    mapping.GetSystemAtlases().push_back(EnlightenSystemAtlasInformation{64, LightmapTestHash(60), 0});
    mapping.GetTerrainChunks().push_back(EnlightenTerrainChunksInformation{0, 1, 1});
    // The lookup by renderer ID isn't filled by pushing into the lists, so it is built once they
    // are complete.
    mapping.BuildRendererLookup();
}

// The expected order is the stored one: the renderers as listed (40 before 30, not sorted), then
// the light probes, then for each lightmap entry its main texture followed by its indirect one.
TEST_F(LightmapSettingsTest, ReferencesAreVisitedInOrder)
{
    FillLightmapMapping(m_Settings->GetEnlightenSceneMapping());
    m_Settings->SetLightProbesID(7);
    dynamic_array<LightmapData> list(kMemRenderer);
    list.push_back(LightmapData{PPtr<Texture2D>(8), PPtr<Texture2D>(9)});
    list.push_back(LightmapData{PPtr<Texture2D>(10), PPtr<Texture2D>(11)});
    m_Settings->SetLightmaps(list);
    LightmapReferenceRecorder recorder;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&recorder);
    m_Settings->TransferRemapPPtr(transfer);
    EXPECT_EQ(recorder.m_Seen, (std::vector<SInt32>{40, 30, 7, 8, 9, 10, 11}));
}

// Writes the settings and reads them into a fresh object, once per byte order. Mode 2, usage 50
// and albedo boost 2 differ from the 1, 25 and 1 that Reset leaves, so a field the reader skipped
// would show its default.
TEST_F(LightmapSettingsTest, StreamedFormRoundTripsInEitherByteOrder)
{
    FillLightmapMapping(m_Settings->GetEnlightenSceneMapping());
    m_Settings->SetLightProbesID(0);
    m_Settings->SetLightmapsMode(2);
    m_Settings->SetRuntimeCPUUsage(50);
    GISettings& gi = m_Settings->GetGISettings();
    gi.m_BounceScale = 1.5f;
    gi.m_IndirectOutputScale = 0.5f;
    gi.m_AlbedoBoost = 2.0f;
    gi.m_TemporalCoherenceThreshold = 0.25f;
    gi.m_EnvironmentLightingMode = 1;
    gi.m_EnableBakedLightmaps = false;
    gi.m_EnableRealtimeLightmaps = true;
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        LightmapSettings* read = NewSettings();
        // A reference takes 4 + 8 = 12 bytes. A renderer record is 12 + 16 + 4 + 16 = 48, a system
        // 5 * 4 + 2 * 16 = 52, an atlas 4 + 16 + 4 = 24 and a terrain chunk 3 * 4 = 12. Each array
        // adds a 4-byte count, and the whole stream comes to 248 bytes in either byte order.
        const std::vector<uint8_t> bytes =
            swapped
                ? StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*m_Settings, *read)
                : StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*m_Settings, *read);
        // Four arrays (2 records of 48, 1 of 52, 1 of 24, 1 of 12), the probes' reference, an empty
        // lightmap list, the mode, the GI record (22 bytes padded to 24) and the processor usage.
        EXPECT_EQ(bytes.size(), size_t(4 + 2 * 48 + 4 + 52 + 4 + 24 + 4 + 12 + 12 + 4 + 4 + 24 + 4));
        EnlightenSceneMapping& mapping = read->GetEnlightenSceneMapping();
        ASSERT_EQ(mapping.GetRenderers().size(), 2u);
        // The last component of the second record is checked, so a wrong record size or a shifted
        // field earlier in the array would be noticed.
        EXPECT_EQ(mapping.GetRenderers()[1].dynamicLightmapSTInSystem.w, 0.0625f);
        EXPECT_EQ(mapping.GetRenderers()[1].instanceHash, LightmapTestHash(100));
        // The lookup is built by the reader.
        ASSERT_NE(mapping.GetRendererInformation(30), nullptr);
        EXPECT_EQ(mapping.GetInstanceHash(30), LightmapTestHash(100));
        ASSERT_EQ(mapping.GetSystems().size(), 1u);
        EXPECT_EQ(mapping.GetSystems()[0].rendererSize, 2u);
        EXPECT_EQ(mapping.GetSystems()[0].atlasOffsetY, 4);
        EXPECT_EQ(mapping.GetSystems()[0].radiositySystemHash, LightmapTestHash(40));
        ASSERT_EQ(mapping.GetSystemAtlases().size(), 1u);
        EXPECT_EQ(mapping.GetSystemAtlases()[0].atlasSize, 64);
        EXPECT_EQ(mapping.GetSystemAtlases()[0].atlasHash, LightmapTestHash(60));
        ASSERT_EQ(mapping.GetTerrainChunks().size(), 1u);
        EXPECT_EQ(mapping.GetTerrainChunks()[0].numChunksInY, 1);
        EXPECT_EQ(read->GetLightmapsMode(), 2);
        EXPECT_EQ(read->GetRuntimeCPUUsage(), 50);
        const GISettings& readGI = read->GetGISettings();
        EXPECT_EQ(readGI.m_BounceScale, 1.5f);
        EXPECT_EQ(readGI.m_IndirectOutputScale, 0.5f);
        EXPECT_EQ(readGI.m_AlbedoBoost, 2.0f);
        EXPECT_EQ(readGI.m_TemporalCoherenceThreshold, 0.25f);
        EXPECT_EQ(readGI.m_EnvironmentLightingMode, 1u);
        EXPECT_FALSE(readGI.m_EnableBakedLightmaps);
        EXPECT_TRUE(readGI.m_EnableRealtimeLightmaps);
        // NewSettings doesn't add to m_Objects, so each pass frees its own reader.
        DestroySingleObject(read);
    }
}

// The rule: when the GI mode is 2, a transfer sets it to 1, turns baked lightmaps on and turns
// realtime lightmaps off. It holds for writing, remapping and tree building as well as for
// reading, so even a transfer that looks read-only changes the object.
TEST_F(LightmapSettingsTest, GIModeTwoBecomesOneInEveryTransfer)
{
    // The stored values say baked off, realtime on; the readers must still end with the rule.
    LightmapSettings* stored = NewSettings();
    stored->GetGISettings().m_EnableBakedLightmaps = false;
    stored->GetGISettings().m_EnableRealtimeLightmaps = true;
    LightmapSettings* scratch = NewSettings();
    struct Case
    {
        const char* name;
        int run;
    };
    const Case cases[] = {{"type tree", 0},   {"remap", 1},         {"stream write", 2},
                          {"stream read", 3}, {"swapped write", 4}, {"swapped read", 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous row left mode 1 and the switches of the rule, so each row starts again from
        // mode 2 with both switches the wrong way round. A transfer that doesn't apply the rule
        // then fails all three checks.
        m_Settings->SetGIMode(2);
        m_Settings->GetGISettings().m_EnableBakedLightmaps = false;
        m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
        switch (c.run)
        {
        case 0:
        {
            TypeTree tree;
            GenerateTypeTree(static_cast<Object&>(*m_Settings), tree, 0);
            break;
        }
        // Remapping looks only at references, yet the GI rule has to run here too.
        case 1:
        {
            LightmapReferenceRecorder recorder;
            RemapPPtrTransfer transfer(0, false);
            transfer.SetGenerateIDFunctor(&recorder);
            m_Settings->TransferRemapPPtr(transfer);
            break;
        }
        // In the write cases m_Settings is the source, and scratch only receives the result.
        case 2:
            StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*m_Settings, *scratch);
            break;
        // In the read cases m_Settings is the target. The stream carries baked off and realtime
        // on, so the rule has to have its effect after the fields are read; applied earlier, its
        // switches would be overwritten by the stored ones.
        case 3:
            StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*stored, *m_Settings);
            break;
        case 4:
            StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*m_Settings, *scratch);
            break;
        default:
            StreamedRoundTrip<StreamWriteSwappedTransfer, StreamReadSwappedTransfer>(*stored, *m_Settings);
            break;
        }
        EXPECT_EQ(m_Settings->GetGIMode(), 1);
        EXPECT_TRUE(m_Settings->GetGISettings().m_EnableBakedLightmaps);
        EXPECT_FALSE(m_Settings->GetGISettings().m_EnableRealtimeLightmaps);
    }
    // Any other mode stays, with the settings as they are.
    m_Settings->SetGIMode(0);
    m_Settings->GetGISettings().m_EnableBakedLightmaps = false;
    StreamedRoundTrip<StreamWriteTransfer, StreamReadTransfer>(*m_Settings, *scratch);
    EXPECT_EQ(m_Settings->GetGIMode(), 0);
    EXPECT_FALSE(m_Settings->GetGISettings().m_EnableBakedLightmaps);
    // Both objects come from NewSettings and are not in m_Objects, so the test destroys them
    // itself.
    DestroySingleObject(stored);
    DestroySingleObject(scratch);
}

// Older stored forms: the lightmaps mode and a GI record of the version asked for.
struct LightmapOldGISettings
{
    int version = 2;
    int dynamicEnvironment = -1; // -1: the field is absent
    float bounceScale = 3.0f;
    bool baked = false;
    bool realtime = true;

    // The same type name as the current record has in the type tree, so the old data presents
    // itself as that record.
    static const char* GetTypeString() { return "GISettings"; }
    // Writes just some of the GI fields. A field left out, such as the environment lighting mode,
    // has no stored value, so the target's own value or an upgrade rule decides it.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bounceScale, "m_BounceScale");
        transfer.Transfer(baked, "m_EnableBakedLightmaps");
        transfer.Transfer(realtime, "m_EnableRealtimeLightmaps");
        // Three states fit in the int: -1 leaves the field out, 0 writes false and 1 writes true.
        // The test can thus tell a missing switch from one stored as off.
        if (dynamicEnvironment >= 0)
        {
            bool value = dynamicEnvironment != 0;
            transfer.Transfer(value, "m_DynamicEnv");
        }
        // Two or three one-byte switches precede this point, so the record is padded before
        // whatever follows it.
        transfer.Align();
    }
};

struct LightmapOldLayout
{
    // The defaults describe the current version 5 with mode 0 stored. A test that changes nothing
    // therefore reads without an upgrade.
    int version = 5;
    int32_t lightmapsMode = 0;
    LightmapOldGISettings gi;

    static const char* GetTypeString() { return "LightmapSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(lightmapsMode, "m_LightmapsMode");
        transfer.Transfer(gi, "m_GISettings");
    }
};

// Each row stores mode 0, baked off and realtime on, so an expected value that differs comes from
// an upgrade. In the rows for versions 3 and 1 the mode becomes 1, and version 1 also swaps the
// two switches.
TEST_F(LightmapSettingsTest, OlderVersionsUpgrade)
{
    struct Case
    {
        const char* name;
        int version;
        int giVersion;
        int dynamicEnvironment;
        int32_t expectedMode;
        bool expectedBaked;
        bool expectedRealtime;
        uint32_t expectedEnvironment;
    };
    // GI version 1 turns the old switch into the environment lighting mode the other way round:
    // off gives 1, on gives 0. A missing switch counts as on and also gives 0. With GI version 2
    // the mode isn't touched and the 7 set before the read remains.
    const Case cases[] = {
        {"current", 5, 2, -1, 0, false, true, 7},
        {"version 4 keeps the mode", 4, 2, -1, 0, false, true, 7},
        {"version 3 gives mode 1", 3, 2, -1, 1, false, true, 7},
        {"version 1: baked on, realtime off", 1, 2, -1, 1, true, false, 7},
        {"GI version 1 with the switch off", 5, 1, 0, 0, false, true, 1},
        {"GI version 1 with the switch on", 5, 1, 1, 0, false, true, 0},
        {"GI version 1 without the switch", 5, 1, -1, 0, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightmapSettings* settings = NewSettings();
        // No upgrade produces 7, so finding it afterwards proves that the field was left alone.
        settings->GetGISettings().m_EnvironmentLightingMode = 7;
        LightmapOldLayout old;
        old.version = c.version;
        old.gi.version = c.giVersion;
        old.gi.dynamicEnvironment = c.dynamicEnvironment;
        SafeReadOlderLayout(old, *settings);
        EXPECT_EQ(settings->GetLightmapsMode(), c.expectedMode);
        EXPECT_EQ(settings->GetGISettings().m_BounceScale, 3.0f);
        EXPECT_EQ(settings->GetGISettings().m_EnableBakedLightmaps, c.expectedBaked);
        EXPECT_EQ(settings->GetGISettings().m_EnableRealtimeLightmaps, c.expectedRealtime);
        EXPECT_EQ(settings->GetGISettings().m_EnvironmentLightingMode, c.expectedEnvironment);
        EXPECT_EQ(settings->GetGIMode(), 1);
        DestroySingleObject(settings);
    }
}

// SafeReadOlderLayout is a separate way in from the streamed readers, so the GI rule is checked
// for it as well. Even data of the current version, which needs no upgrade, has to end with the
// rule's switches.
TEST_F(LightmapSettingsTest, GIModeTwoBecomesOneInTheSafeReadToo)
{
    m_Settings->SetGIMode(2);
    LightmapOldLayout current; // version 5, GI version 2: baked off, realtime on as stored
    SafeReadOlderLayout(current, *m_Settings);
    EXPECT_EQ(m_Settings->GetGIMode(), 1);
    EXPECT_TRUE(m_Settings->GetGISettings().m_EnableBakedLightmaps);
    EXPECT_FALSE(m_Settings->GetGISettings().m_EnableRealtimeLightmaps);
}

// Reset covers the plain values: mode 1, usage 25, albedo boost 1, realtime on. The light probes
// ID and the lightmap list are content and have to survive, so Reset can't be used to empty the
// settings.
TEST_F(LightmapSettingsTest, ResetRestoresTheModeUsageAndGISettingsOnly)
{
    m_Settings->SetLightmapsMode(2);
    m_Settings->SetRuntimeCPUUsage(75);
    m_Settings->SetLightProbesID(12);
    m_Settings->GetGISettings().m_AlbedoBoost = 4.0f;
    m_Settings->SetLightmaps(Lightmaps(1));
    m_Settings->Reset();
    EXPECT_EQ(m_Settings->GetLightmapsMode(), 1);
    EXPECT_EQ(m_Settings->GetRuntimeCPUUsage(), 25);
    EXPECT_EQ(m_Settings->GetGISettings().m_AlbedoBoost, 1.0f);
    EXPECT_TRUE(m_Settings->GetGISettings().m_EnableRealtimeLightmaps);
    EXPECT_EQ(m_Settings->GetLightProbesID(), 12);
    EXPECT_EQ(m_Settings->GetLightmaps().size(), 1u);
}

// --- decode vectors ------------------------------------------------------------------------------

TEST_F(LightmapSettingsTest, DecodeVectorsFollowTheFirstLightmapAndTheColourSpace)
{
    // The fixture's TearDown removes this source again, so the choice of colour space ends with
    // the test.
    SetActiveColorSpaceSource(&LightmapTestColorSpaceSource);
    struct Case
    {
        int colorSpace;
        Vector4f expected;
    };
    // Gamma space alone changes the second component; an uninitialised colour space gives the same
    // values as linear. The factor 5 doesn't depend on it.
    const Case dynamicCases[] = {{kUninitializedColorSpace, Vector4f(5.0f, 1.0f, 0.0f, 0.0f)},
                                 {kGammaColorSpace, Vector4f(5.0f, 0.45454547f, 0.0f, 0.0f)},
                                 {kLinearColorSpace, Vector4f(5.0f, 1.0f, 0.0f, 0.0f)}};
    for (const Case& c : dynamicCases)
    {
        LightmapTestColorSpace = c.colorSpace;
        Vector4f decode;
        LightmapSettings::GetDynamicLightmapDecodeValues(decode);
        EXPECT_EQ(decode, c.expected) << c.colorSpace;
    }

    LightmapTestColorSpace = kGammaColorSpace;
    Vector4f decode;
    m_Settings->GetLightmapDecodeValues(decode);
    EXPECT_EQ(decode, Vector4f(1.0f, 0.01f, 0.0f, 0.0f)); // no lightmap: usage 0
    dynamic_array<LightmapData> list(kMemRenderer);
    // The usage mode of the first lightmap's texture selects the decode values, so going from no
    // lightmap to usage mode 2 moves the result from (1, 0.01) to (5, 1) in the same colour space.
    list.push_back(LightmapData{PPtr<Texture2D>(MakeTexture(2)->GetInstanceID()), PPtr<Texture2D>()});
    m_Settings->SetLightmaps(list);
    m_Settings->GetLightmapDecodeValues(decode);
    EXPECT_EQ(decode, Vector4f(5.0f, 1.0f, 0.0f, 0.0f)); // RGBM in gamma space

    // Writes both vectors into the current device's built-in values. In gamma space they differ in
    // the second component, 1 against 0.45454547, so storing one in place of the other would be
    // caught.
    m_Settings->SetBuiltinVectors();
    BuiltinShaderParamValues& builtins = m_Device.GetBuiltinParamValues();
    EXPECT_EQ(builtins.GetVector(FastPropertyName("orvex_Lightmap_HDR").BuiltinIndex()),
              Vector4f(5.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(builtins.GetVector(FastPropertyName("orvex_DynamicLightmap_HDR").BuiltinIndex()),
              Vector4f(5.0f, 0.45454547f, 0.0f, 0.0f));
}

// --- renderer lightmap set-up --------------------------------------------------------------------

constexpr TextureID kUntouchedBinding = 777;

// Starts from a state that shows what the set-up writes: a binding still at 777 was left alone,
// and a keyword bit still on was never cleared.
class RendererLightmapSetupTest : public LightmapSettingsTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because it saves the bindings and keywords that the
        // next lines overwrite.
        LightmapSettingsTest::SetUp();
        for (const char* name : kLightmapTexEnvNames)
            BindLightmapTexEnv(name, kUntouchedBinding);
        // Every group starts with all its bits set, so a group written whole shows.
        GetGlobalShaderState().keywords.keywords.words[0] |= 0x7Fu << kLightmapOffKeywordBit;
    }
};

// Bits 13 and 14 tell whether there is a static lightmap, 18 and 19 whether there is a dynamic
// one, and 15, 16 and 17 follow lightmaps modes 0, 1 and 2. Exactly one bit of each group may be
// on after a set-up.
TEST_F(RendererLightmapSetupTest, KeywordsAndBindingsFollowTheIndexPair)
{
    // All twelve IDs differ, so a wrong triple or a wrong member of a triple shows up as a wrong
    // number.
    const DynamicLightmapTextureIDs triples[4] = {{21, 22, 23}, {24, 25, 26}, {27, 28, 29}, {31, 32, 33}};
    m_Settings->SetDynamicLightmapTextureIDs(triples, 4);
    m_Settings->SetLightmaps(Lightmaps(2));
    const TextureID lightmap = m_Lightmap->GetTextureID();
    const TextureID indirect = m_Indirect->GetTextureID();
    struct Case
    {
        const char* name;
        int mode;
        int giMode;
        uint16_t staticIndex;
        uint16_t dynamicIndex;
        uint32_t bits;
        TextureID bound[5]; // the five environments, in kLightmapTexEnvNames order
    };
    const TextureID u = kUntouchedBinding;
    // Indices 0xFFFE and 0xFFFF both mean no lightmap, and the mode group then falls back to bit
    // 15. With two lightmaps, index 2 still counts as lightmapped and turns bit 14 on, but binds
    // 0. Dynamic index 3 names {31, 32, 33}: mode 0 binds the first, mode 1 the first two and mode
    // 2 all three. GI mode 2 forces bit 15 whatever the lightmaps mode.
    const Case cases[] = {
        {"no lightmaps", 1, 1, 0xFFFE, 0xFFFF, LightmapBits({13, 15, 18}), {u, u, u, u, u}},
        {"not lightmapped", 2, 1, 0xFFFF, 0xFFFF, LightmapBits({13, 15, 18}), {u, u, u, u, u}},
        {"static pair", 0, 1, 1, 0xFFFF, LightmapBits({14, 15, 18}), {lightmap, indirect, u, u, u}},
        {"index at the count binds the fallback",
         1,
         1,
         2,
         0xFFFF,
         LightmapBits({14, 16, 18}),
         {0, 0, u, u, u}},
        {"dynamic, mode 1", 1, 1, 0xFFFF, 3, LightmapBits({13, 16, 19}), {u, u, 31, 32, u}},
        {"dynamic, mode 0", 0, 1, 0xFFFF, 3, LightmapBits({13, 15, 19}), {u, u, 31, u, u}},
        {"dynamic, mode 2", 2, 1, 0xFFFF, 0, LightmapBits({13, 17, 19}), {u, u, 21, 22, 23}},
        {"dynamic past the triples", 2, 1, 0xFFFE, 9, LightmapBits({13, 17, 19}), {u, u, 0, 0, 0}},
        {"GI mode 2", 2, 2, 0, 0xFFFF, LightmapBits({14, 15, 18}), {lightmap, indirect, u, u, u}},
        {"other mode counts as 0",
         5,
         1,
         0,
         0xFFFF,
         LightmapBits({14, 15, 18}),
         {lightmap, indirect, u, u, u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The row before may have bound textures, so the marker is put back; otherwise an old
        // binding could pass for a new one.
        for (const char* name : kLightmapTexEnvNames)
            BindLightmapTexEnv(name, kUntouchedBinding);
        m_Settings->SetLightmapsMode(c.mode);
        m_Settings->SetGIMode(c.giMode);
        // Both indices travel in one word, the static one in the low 16 bits: static 1 with no
        // dynamic lightmap gives 0xFFFF0001.
        m_Settings->SetupRendererLightmaps(uint32_t(c.staticIndex) | (uint32_t(c.dynamicIndex) << 16));
        EXPECT_EQ(LightmapKeywordWord(), c.bits);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(BoundLightmapTexture(kLightmapTexEnvNames[i]), c.bound[i]) << kLightmapTexEnvNames[i];
    }
    // The other keyword bits are left alone.
    GetGlobalShaderState().keywords.keywords.words[0] |= 1u << 3;
    m_Settings->SetupRendererLightmaps(0xFFFE, 0xFFFF);
    EXPECT_NE(GetGlobalShaderState().keywords.keywords.words[0] & (1u << 3), 0u);
}

// Fixed-function passes build on an OpenGL ES 3 device that answers combiners (nothing draws).
class LightmapShaderTestDevice : public GfxDevice
{
public:
    // The previous device is read in the initialiser list, before the body makes this one current.
    // The fixed-function flag is set after ResetGraphicsCaps so that the reset can't undo it.
    LightmapShaderTestDevice() : m_Previous(GfxDeviceExists() ? &GetGfxDevice() : nullptr)
    {
        m_Renderer = kGfxRendererGLES30;
        SetGfxDevice(this);
        ResetGraphicsCaps();
        GetGraphicsCaps().hasFixedFunction = true;
    }
    // Resets the capabilities before handing the device back, so the fixed-function flag set by
    // the constructor doesn't reach later tests.
    ~LightmapShaderTestDevice() override
    {
        ResetGraphicsCaps();
        SetGfxDevice(m_Previous);
    }
    LightmapShaderTestDevice(const LightmapShaderTestDevice&) = delete;
    LightmapShaderTestDevice& operator=(const LightmapShaderTestDevice&) = delete;
    // The handle needs some non-null object to count as created, and the address of a member
    // serves. The int behind it is never read.
    TextureCombinersHandle CreateTextureCombiners(int32_t, const FixedFunctionStageBinding[],
                                                  const ShaderLab::PropertySheet*, uint32_t) override
    {
        TextureCombinersHandle handle;
        handle.object = &m_CombinerToken;
        return handle;
    }
    // The handle owns nothing, so clearing the pointer is all there is to release.
    void DeleteTextureCombiners(TextureCombinersHandle& handle) override { handle.object = nullptr; }

private:
    GfxDevice* m_Previous;
    int m_CombinerToken = 0;
};

// Three one-pass subshaders tagged by "RenderType" (or not).
Shader* MakeTaggedShader(std::vector<Object*>& objects, const char* name,
                         std::initializer_list<const char*> types)
{
    std::string text = std::string("Shader \"") + name + "\" {\n";
    for (const char* type : types)
    {
        text += "SubShader {\n";
        // A null type leaves the Tags line out, which gives a subshader without the tag rather
        // than one with an empty value.
        if (type != nullptr)
            text += std::string("  Tags { \"RenderType\"=\"") + type + "\" }\n";
        text += "  Pass { }\n}\n";
    }
    text += "}\n";
    auto* shader =
        static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    shader->Reset();
    // Recorded before the text is compiled, so the shader is destroyed even when SetScriptText
    // fails; EXPECT_TRUE lets the test go on.
    objects.push_back(shader);
    EXPECT_TRUE(shader->SetScriptText(text.c_str())) << text;
    return shader;
}

TEST_F(LightmapSettingsTest, ReplacementSubShaderMatchesTheShadersTagValue)
{
    // A local device, gone when the test returns and so before the fixture's TearDown. The shaders
    // therefore go into a list of their own and are destroyed at the end of the test instead of
    // through m_Objects.
    LightmapShaderTestDevice device;
    std::vector<Object*> shaders;
    Shader* opaque = MakeTaggedShader(shaders, "Test/Opaque", {"Opaque"});
    Shader* untagged = MakeTaggedShader(shaders, "Test/Untagged", {nullptr});
    // The matching value sits at index 1 and again at index 2, so the test can tell the first
    // match from both a default of 0 and the last match.
    Shader* replacement = MakeTaggedShader(shaders, "Test/Replacement", {"Transparent", "Opaque", "Opaque"});
    const int32_t tag = ShaderLab::InternTagName("RenderType");
    // Without a replacement shader the answer is the shader's own active subshader; with a
    // replacement but tag -1 it is subshader 0, with no matching at all.
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaque, nullptr, tag), opaque->GetActiveSubShaderIndex());
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaque, replacement, -1), 0);
    EXPECT_EQ(GetReplacementSubShaderIndex(*opaque, replacement, tag), 1);
    // The renderer's shader lacks the tag: skipped.
    EXPECT_EQ(GetReplacementSubShaderIndex(*untagged, replacement, tag), -1);
    // No replacement subshader carries the value.
    EXPECT_EQ(GetReplacementSubShaderIndex(*replacement, opaque, tag), -1);
    // Gone while their device is.
    for (Object* shader : shaders)
        DestroySingleObject(shader);
}

TEST(SkyboxCubeGeometryTest, HoldsTwelveWhiteTrianglesFacingInOrder)
{
    const SkyboxCubeGeometry& cube = GetSkyboxCubeGeometry();
    // Six faces of two triangles make 36 vertices. At 24 bytes each (12 for the position, 4 for
    // the colour, 8 for the UV) that is 864, so padding added to the vertex would be noticed.
    EXPECT_EQ(sizeof(cube.vertices), 864u);
    EXPECT_EQ(cube.channelMask, 13u);
    EXPECT_EQ(cube.zero, 0u);
    // +Z face, first triangle A B C; second starts again at A and ends at D.
    const SkyboxCubeVertex& a = cube.vertices[0];
    EXPECT_EQ(a.position[0], -1.0f);
    EXPECT_EQ(a.position[1], 1.0f);
    EXPECT_EQ(a.position[2], 1.0f);
    EXPECT_EQ(a.uv[0], 0.0f);
    EXPECT_EQ(a.uv[1], 1.0f);
    // Compares the whole vertex byte for byte, so position, colour and UV must all repeat where
    // the second triangle starts.
    EXPECT_EQ(std::memcmp(&cube.vertices[3], &a, sizeof(a)), 0);
    EXPECT_EQ(cube.vertices[5].position[0], -1.0f);
    EXPECT_EQ(cube.vertices[5].position[1], -1.0f);
    EXPECT_EQ(cube.vertices[5].uv[1], 0.0f);
    // Each face lies on its axis plane: +Z, -Z, +X, -X, +Y, -Y.
    const int axis[6] = {2, 2, 0, 0, 1, 1};
    // Matched by index with the axis table: face 3 has axis 0 and side -1, so all six of its
    // vertices, 18 to 23, must have x = -1.
    const float side[6] = {1, -1, 1, -1, 1, -1};
    for (int face = 0; face < 6; ++face)
        for (int v = 0; v < 6; ++v)
        {
            const SkyboxCubeVertex& vertex = cube.vertices[face * 6 + v];
            EXPECT_EQ(vertex.position[axis[face]], side[face]) << face << " " << v;
            EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
        }
}
} // namespace
