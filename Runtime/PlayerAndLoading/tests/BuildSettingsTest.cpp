/*
 * Checks how build settings are loaded, looked up and stored. Some tests fill the object directly,
 * while others feed it bytes laid out by hand, either in the current layout or in an older,
 * shorter one described by its own type tree. AfterLoad follows the data in each test that asks
 * for level names, hashes or the packed version, because the answers are expected from the loaded
 * state.
 */
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlatformServices/VersionNumber.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SafeReadTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/tests/ManagerStreamTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Sets the levels and runs AfterLoad as a load would. AfterLoad can change the levels: an empty
// list comes back holding one empty name.
std::unique_ptr<BuildSettings> MakeSettings(const std::vector<std::string>& levels)
{
    auto settings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
    settings->levels = levels;
    settings->AfterLoad(0);
    return settings;
}

// Gives sixteen consecutive byte values, so HashOf(1) is 1 to 16 and HashOf(2) is 2 to 17. No two
// positions hold the same value, so a swapped or shifted byte breaks the comparison.
Hash128 HashOf(uint8_t first)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.hashData.bytes[i] = uint8_t(first + i);
    return hash;
}

// The stored form of a build settings object with the given levels and hash tables (defaults for
// the rest), in either byte order.
std::vector<uint8_t> StoredSettings(bool bigEndian, const std::vector<std::string>& levels,
                                    const std::vector<std::pair<int32_t, Hash128>>& classes,
                                    const std::vector<std::pair<Hash128, Hash128>>& scripts)
{
    // The bytes have no names or tags, so the order of these writes must follow the order in which
    // BuildSettings transfers its fields.
    StoredBytes bytes(bigEndian);
    bytes.Texts(levels).Texts({});
    // The switches alternate between 0 and 1, so a switch read from its neighbour's position does
    // not survive the round trip.
    for (int i = 0; i < 16; ++i)
        bytes.Byte(uint8_t(i % 2));
    bytes.Text("5.0.2f1").Text("");
    // Each table is a count followed by its pairs. The cast keeps the bit pattern of a negative
    // class ID: -5 is stored as 0xFFFFFFFB.
    bytes.U32(uint32_t(classes.size()));
    for (const auto& pair : classes)
        bytes.U32(uint32_t(pair.first)).Bytes(pair.second.hashData.bytes, 16);
    bytes.U32(uint32_t(scripts.size()));
    for (const auto& pair : scripts)
        bytes.Bytes(pair.first.hashData.bytes, 16).Bytes(pair.second.hashData.bytes, 16);
    return bytes.Get();
}
// Older stored data of the class: only the levels, one switch and the version, with its own tree.
class OlderBuildSettings : public Object
{
public:
    OlderBuildSettings() : Object(kMemBaseObject, kCreateObjectDefault) {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // These names are the ones BuildSettings uses, since the safe read pairs old and new
        // fields by name.
        transfer.Transfer(levels, "levels");
        transfer.Transfer(hasShadows, "hasShadows");
        // Pads after the one-byte switch so that the version text starts on an aligned offset; the
        // hand-written bytes of the test need the same padding.
        transfer.Align();
        transfer.Transfer(m_Version, "m_Version");
    }
    void TransferTypeTree(TypeTreeTransfer& transfer) override
    {
        // The tree carries the name of the current class, so the old data presents itself as a
        // BuildSettings object.
        BeginObjectTypeTreeField(transfer, this, "BuildSettings");
        Transfer(transfer);
        EndObjectTypeTreeField(transfer);
    }

    std::vector<std::string> levels = {"Assets/Old.scene", "Assets/Older.scene"};
    bool hasShadows = false;
    std::string m_Version = "4.6.1f1";
};
} // namespace

TEST(BuildSettingsTest, SafeReadKeepsTheDefaultsOfFieldsOlderDataLacks)
{
    OlderBuildSettings older;
    TypeTree tree;
    // Only the older class's tree is needed; the bytes are written by hand below and must match it
    // field by field.
    GenerateTypeTree(static_cast<Object&>(older), tree, 0);
    StoredBytes stored;
    stored.Texts(older.levels).Byte(0).Align().Text(older.m_Version);
    std::vector<uint8_t> bytes = stored.Get();
    const size_t length = bytes.size();
    // The 64 extra bytes enlarge the block behind the data, while length still marks where the
    // object ends.
    bytes.resize(length + 64);
    // Taken after the resize, which may move the vector's storage.
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, length, bytes.size());
    SafeReadTransfer transfer;
    transfer.SetupReadObject(cacher, tree.Root(), 0, length, 0);
    auto settings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
    settings->TransferSafeRead(transfer);
    transfer.EndReadObject();
    settings->AfterLoad(0);
    EXPECT_EQ(older.levels, settings->levels);
    EXPECT_FALSE(settings->hasShadows);
    EXPECT_EQ("4.6.1f1", settings->m_Version);
    EXPECT_EQ(ParseVersionNumber("4.6.1f1"), settings->GetPackedVersion());
    // The older tree has no such fields, so the values set by the constructor remain. The same
    // holds for the mouse switch and the empty hash table below.
    EXPECT_TRUE(settings->hasRenderTexture);
    EXPECT_TRUE(settings->usesOnMouseEvents);
    EXPECT_TRUE(settings->runtimeClassHashes.empty());
    // "Assets/Older.scene" is second in the list, and its name is compared without folder,
    // extension or case.
    EXPECT_EQ(1, settings->GetLevelIndexByName("older"));
}

TEST(BuildSettingsTest, LevelFileNamesFollowTheLevels)
{
    std::unique_ptr<BuildSettings> three = MakeSettings({"Assets/A.scene", "Assets/B.scene", "Assets/C.scene"});
    // The first level lives in "mainData" and the files after it count from 0, so level index 2 is
    // stored in "level1".
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0", "level1"}), three->GetLevelFileNames());
    // An index below zero or past the last level answers an empty name instead of failing.
    EXPECT_EQ("", three->GetLevelFileName(-1));
    EXPECT_EQ("", three->GetLevelFileName(3));
    EXPECT_EQ("level1", three->GetLevelFileName(2));
    EXPECT_EQ("C", three->GetLevelName(2));
    EXPECT_EQ("", three->GetLevelName(3));

    // A build without levels still has one, whose scene lives in "mainData".
    std::unique_ptr<BuildSettings> none = MakeSettings({});
    EXPECT_EQ((std::vector<std::string>{""}), none->levels);
    EXPECT_EQ("mainData", none->GetLevelFileName(0));
    EXPECT_EQ(0, none->GetLevelIndexByName(""));
}

TEST(BuildSettingsTest, LevelsAreFoundBySceneNameOnly)
{
    // The paths cover the edge cases of cutting a name. "Main" occurs twice and the first entry
    // wins. The dot in "v1.2" belongs to a folder, so that entry is called "Level". The last file
    // name starts with its dot, which leaves an empty name at index 4.
    std::unique_ptr<BuildSettings> settings = MakeSettings(
        {"Assets/Scenes/Main.scene", "Other/Main.scene", "Plain", "Assets/v1.2/Level", "Assets/.hidden"});
    struct Case
    {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"Main", 0},   {"main", 0},         {"MAIN", 0},       {"Main.scene", -1},
        {"Scenes/Main", -1}, {"Plain", 2},  {"Level", 3},      {"v1", -1},
        {"", 4},       {"Missing", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, settings->GetLevelIndexByName(c.name)) << c.name;
}

TEST(BuildSettingsTest, UnsortedStoredHashesAreFound)
{
    // Both tables are out of order on purpose. The class IDs include a negative one, and two
    // script keys share their first part, so that the second part has to decide between them.
    const std::vector<std::pair<int32_t, Hash128>> classes = {{114, HashOf(1)}, {-5, HashOf(2)}, {1, HashOf(3)}};
    const std::vector<std::pair<Hash128, Hash128>> scripts = {
        {Hash128(9, 0), HashOf(4)}, {Hash128(2, 7), HashOf(5)}, {Hash128(2, 1), HashOf(6)}};
    for (bool bigEndian : {false, true})
    {
        auto settings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        ReadStoredBytes(*settings, StoredSettings(bigEndian, {"Assets/A.scene"}, classes, scripts), bigEndian);
        settings->AfterLoad(0);
        for (const auto& pair : classes)
            EXPECT_EQ(pair.second, settings->GetRuntimeClassHash(pair.first)) << pair.first;
        for (const auto& pair : scripts)
            EXPECT_EQ(pair.second, settings->GetScriptHash(pair.first));
        // The missing keys lie between stored ones: 2 between 1 and 114, and (2, 2) between (2, 1)
        // and (2, 7). A lookup that accepts the nearest entry without testing for equality would
        // fail here.
        EXPECT_FALSE(settings->GetRuntimeClassHash(2).IsValid());
        EXPECT_FALSE(settings->GetScriptHash(Hash128(2, 2)).IsValid());
        EXPECT_EQ("5.0.2f1", settings->m_Version);
        EXPECT_EQ(ParseVersionNumber("5.0.2f1"), settings->GetPackedVersion());
        EXPECT_EQ((std::vector<std::string>{"mainData"}), settings->GetLevelFileNames());
    }
}

TEST(BuildSettingsTest, EmptyTablesAnswerTheZeroHash)
{
    std::unique_ptr<BuildSettings> settings = MakeSettings({});
    EXPECT_FALSE(settings->GetRuntimeClassHash(0).IsValid());
    EXPECT_FALSE(settings->GetScriptHash(Hash128()).IsValid());
}

TEST(BuildSettingsTest, StoredFormRoundTripsInBothByteOrders)
{
    const std::vector<std::pair<int32_t, Hash128>> classes = {{1, HashOf(3)}, {114, HashOf(1)}};
    const std::vector<std::pair<Hash128, Hash128>> scripts = {{Hash128(2, 1), HashOf(6)}};
    for (bool bigEndian : {false, true})
    {
        // The tables are already in ascending key order here, and AfterLoad is not run, so the
        // bytes can be compared exactly.
        const std::vector<uint8_t> stored = StoredSettings(bigEndian, {"A", "B"}, classes, scripts);
        auto settings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
        ReadStoredBytes(*settings, stored, bigEndian);
        // The unnamed switches are kept as read; the hashes are bytes in index order in both orders.
        EXPECT_EQ(stored, WriteStoredBytes(*settings, bigEndian));
    }
}

TEST(BuildSettingsTest, DefaultsAndPackedVersion)
{
    std::unique_ptr<BuildSettings> settings = MakeSettings({});
    EXPECT_EQ("1.6.0", settings->m_Version);
    EXPECT_TRUE(settings->hasRenderTexture);
    EXPECT_TRUE(settings->usesOnMouseEvents);
    EXPECT_FALSE(settings->hasClusterRendering);
    // The default version must compare as older than a real release such as 2.6.1f3.
    EXPECT_LT(settings->GetPackedVersion(), ParseVersionNumber("2.6.1f3"));
}

TEST(BuildSettingsTest, TypeTreeNamesTheStoredFields)
{
    auto settings = std::make_unique<BuildSettings>(kMemBaseObject, kCreateObjectDefault);
    TypeTree tree;
    GenerateTypeTree(static_cast<Object&>(*settings), tree, 0);
    const TypeTreeIterator root = tree.Root();
    const TypeTreeIterator classes = FindTypeTreeNodeByPath(root, "runtimeClassHashes");
    ASSERT_FALSE(classes.IsNull());
    EXPECT_STREQ("map", classes.Type());
    // A map is stored as an array of pairs, so the path goes through the array's element node to
    // reach the key and the value.
    const TypeTreeIterator pair = FindTypeTreeNodeByPath(classes, "Array.data");
    ASSERT_FALSE(pair.IsNull());
    EXPECT_STREQ("pair", pair.Type());
    EXPECT_STREQ("int", FindTypeTreeNodeByPath(pair, "first").Type());
    const TypeTreeIterator hash = FindTypeTreeNodeByPath(pair, "second");
    EXPECT_STREQ("Hash128", hash.Type());
    // Every byte of the hash is a node of its own, and index 15 is the last of the sixteen.
    const TypeTreeIterator last = FindTypeTreeNodeByPath(hash, "bytes[15]");
    ASSERT_FALSE(last.IsNull());
    EXPECT_STREQ("UInt8", last.Type());
    EXPECT_EQ(1, last.Node().m_ByteSize);
    EXPECT_STREQ("Hash128", FindTypeTreeNodeByPath(root, "scriptHashes.Array.data.first").Type());
    const TypeTreeIterator cluster = FindTypeTreeNodeByPath(root, "hasClusterRendering");
    ASSERT_FALSE(cluster.IsNull());
    // The flag on this switch tells the reader to realign the stream after it.
    EXPECT_NE(0u, cluster.Node().m_MetaFlag & kAlignBytesFlag);
}
