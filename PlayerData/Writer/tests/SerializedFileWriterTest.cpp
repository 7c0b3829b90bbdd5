// The writer's byte layout, checked field by field against the format's version rules; the read
// side of the round trip is the reader's (SerializedFileRoundTripTest.cpp).

#include "PlayerData/Writer/SerializedFileWriter.h"

#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>

namespace
{
// Reads through at(), so a wrong layout offset throws and fails the test instead of reading past
// the end. The bytes 00 00 01 02 give 258 as big-endian and 0x02010000 as little-endian.
UInt32 ReadU32(const std::vector<UInt8>& b, size_t at, bool bigEndian)
{
    UInt32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= UInt32(b.at(at + i)) << (bigEndian ? (3 - i) * 8 : i * 8);
    return v;
}

// ReadU32() settles the order inside each half; here the order decides which half is the high one.
// In big-endian data the first four bytes are.
UInt64 ReadU64(const std::vector<UInt8>& b, size_t at, bool bigEndian)
{
    const UInt64 first = ReadU32(b, at, bigEndian), second = ReadU32(b, at + 4, bigEndian);
    return bigEndian ? (first << 32 | second) : (second << 32 | first);
}

// A small tree: Base { int m_A; float m_B }.
void MakeTree(TypeTree& tree)
{
    // Root and two children make three nodes, the count the blob check below expects.
    tree.Clear();
    tree.SetTypeName(tree.Root(), "Base");
    tree.SetName(tree.Root(), "Base");
    for (const char* name : {"m_A", "m_B"})
    {
        TypeTreeIterator child = tree.AddChildNode(tree.Root());
        // The third character tells the two names apart: 'A' gets int, the other float. Both are
        // four bytes wide.
        tree.SetTypeName(child, name[2] == 'A' ? "int" : "float");
        tree.SetName(child, name);
        tree.NodeAt(child.Position()).m_ByteSize = 4;
    }
}

using LayoutCase = std::tuple<int, bool, bool>; // format, big-endian, trees

class WriterLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
};

// Reads the fields back with this file's own helpers at the offsets the layout reports, so an
// error in the writer's byte order or in its bookkeeping shows up as a mismatch.
TEST_P(WriterLayoutTest, FieldsLandWhereTheLayoutSays)
{
    const auto [format, bigEndian, trees] = GetParam();
    TypeTree tree;
    MakeTree(tree);
    SerializedFileWriter writer(UInt32(format), bigEndian);
    writer.SetHasTypeTrees(trees);
    // The tree is handed over in every case; SetHasTypeTrees() decides whether it is written.
    writer.AddType(114, &tree);
    // Added out of order: the table is sorted, the data follows the table.
    writer.AddObject(7, 114, {1, 2, 3});
    // The negative ID must sort before 7, which an unsigned comparison would get wrong. Its five
    // bytes also force padding before the next object, which has to start at a multiple of 8.
    writer.AddObject(-3, 114, {4, 5, 6, 7, 8});
    writer.AddExternalReference({"library/x", {1, 2, 3, 4}, 3, ""});
    if (format >= 11)
        writer.AddScriptTypeReference({1, 44});

    std::vector<UInt8> bytes;
    SerializedFileLayout layout;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, &layout, &error)) << error;

    // Header: always big-endian.
    EXPECT_EQ(ReadU32(bytes, 4, true), bytes.size());
    EXPECT_EQ(layout.fileSize, bytes.size());
    EXPECT_EQ(ReadU32(bytes, 8, true), UInt32(format));
    // Counts the metadata without the 20-byte header from format 9 on; before that it covers the
    // block at the end, including the endianness byte.
    const UInt32 metadataSize = ReadU32(bytes, 0, true);
    // From format 9 the order is header, metadata, data, and the header carries the data offset
    // and the endianness byte. Older files put the data first and the metadata last.
    if (format >= 9)
    {
        EXPECT_EQ(layout.metadataStart, 20u);
        EXPECT_EQ(metadataSize, layout.metadataEnd - 20);
        EXPECT_EQ(ReadU32(bytes, 12, true), layout.dataOffset);
        EXPECT_EQ(bytes[16], bigEndian ? 1 : 0);
        // Not an equality, because there may be padding between the metadata and the data.
        EXPECT_GE(layout.dataOffset, layout.metadataEnd);
    }
    else
    {
        // The block at the end, the endianness byte first.
        EXPECT_EQ(layout.metadataEnd, bytes.size());
        EXPECT_EQ(bytes.size() - metadataSize, layout.endiannessOffset);
        EXPECT_EQ(bytes[layout.endiannessOffset], bigEndian ? 1 : 0);
        // No data offset is stored in these formats; object starts count from the beginning of the
        // file.
        EXPECT_EQ(ReadU32(bytes, 12, true), 0u);
    }

    // Table order is path-ID order; each object's bytes are at its offset, 8-aligned in the file.
    ASSERT_EQ(layout.objectEntries.size(), 2u);
    EXPECT_EQ(ReadU32(bytes, layout.objectCountOffset, bigEndian), 2u);
    // Before format 14 the ID has 32 bits and must pass through SInt32 to keep its sign:
    // 0xFFFFFFFD widens to -3, where a direct cast would give 4294967293.
    const SInt64 firstPath = format >= 14 ? SInt64(ReadU64(bytes, layout.objectEntries[0].pathID, bigEndian))
                                          : SInt64(SInt32(ReadU32(bytes, layout.objectEntries[0].pathID, bigEndian)));
    EXPECT_EQ(firstPath, -3);
    // In table order, so the bytes of object -3 come first.
    const std::vector<std::vector<UInt8>> expected = {{4, 5, 6, 7, 8}, {1, 2, 3}};
    for (size_t i = 0; i < 2; ++i)
    {
        const size_t at = layout.objectDataOffsets[i];
        EXPECT_EQ(at % 8, 0u) << i;
        EXPECT_EQ(std::vector<UInt8>(bytes.begin() + at, bytes.begin() + at + expected[i].size()), expected[i]);
        // Relative to the data offset from format 9 on: an object at 4104 in a file whose data
        // begins at 4096 stores 8.
        const UInt32 start = ReadU32(bytes, layout.objectEntries[i].byteStart, bigEndian);
        EXPECT_EQ(start + (format >= 9 ? layout.dataOffset : 0), at);
        EXPECT_EQ(ReadU32(bytes, layout.objectEntries[i].byteSize, bigEndian), expected[i].size());
        if (format >= 14)
        {
            EXPECT_EQ((layout.objectEntries[i].pathID - layout.metadataStart) % 4, 0u) << "aligned path ID";
        }
    }
    // The last object ends the data.
    const size_t dataEnd = format >= 9 ? bytes.size() : bytes.size() - metadataSize;
    // The 3 is the size of the second object, so no padding may follow it.
    EXPECT_EQ(layout.objectDataOffsets[1] + 3, dataEnd);

    // Types: before 13 only when the file has trees.
    const UInt32 typeCount = ReadU32(bytes, layout.typeCountOffset, bigEndian);
    EXPECT_EQ(typeCount, (format >= 13 || trees) ? 1u : 0u);
    if (format >= 13)
    {
        EXPECT_EQ(bytes[layout.typeTreeFlagOffset], trees ? 1 : 0);
    }
    if (trees)
    {
        ASSERT_EQ(layout.typeTreeOffsets.size(), 1u);
        // Not a plain lower bound: format 10 uses the blob, 11 the recursive form again, and 12
        // onwards the blob.
        const bool blob = format == 10 || format >= 12;
        // A blob starts with its node count; a recursive tree with the root's type name.
        if (blob)
        {
            EXPECT_EQ(ReadU32(bytes, layout.typeTreeOffsets[0], bigEndian), 3u);
        }
        else
        {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[layout.typeTreeOffsets[0]])), "Base");
        }
    }

    // Comparing two truth values checks both directions: the offset is set from format 7 on and is
    // kNone before.
    EXPECT_EQ(layout.versionTextOffset != SerializedFileLayout::kNone, format >= 7);
    if (format >= 7)
    {
        // Building the string from a pointer stops at the zero byte, so this also checks that the
        // text is terminated. The value is the writer's default, as the test sets none.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[layout.versionTextOffset])), "5.0.2f1");
    }
    if (format >= 8)
    {
        EXPECT_EQ(ReadU32(bytes, layout.targetPlatformOffset, bigEndian), 9u);
    }
    EXPECT_EQ(ReadU32(bytes, layout.externalCountOffset, bigEndian), 1u);
    EXPECT_EQ(layout.scriptRefCountOffset != SerializedFileLayout::kNone, format >= 11);
    // The path name is the last text of an external reference.
    const size_t pathAt = layout.externalOffsets[0] + (format >= 6 ? 1 : 0) + (format >= 5 ? 20 : 0);
    // From format 5 the GUID's four words and the type take 20 bytes before the path; from format
    // 6 one more text precedes them, and being empty here it adds just its zero byte. The path
    // thus starts 0, 20 or 21 bytes into the reference.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[pathAt])), "library/x");
}

std::vector<LayoutCase> AllLayoutCases()
{
    std::vector<LayoutCase> cases;
    for (int format = 2; format <= 15; ++format)
        for (bool bigEndian : {false, true})
            for (bool trees : {false, true})
                cases.emplace_back(format, bigEndian, trees);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterLayoutTest, ::testing::ValuesIn(AllLayoutCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return "Format" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Big" : "Little") +
                                    (std::get<2>(info.param) ? "Trees" : "NoTrees");
                         });

// Each case breaks one rule on a fresh writer, so a refusal can be traced to that rule. Formats 1
// and 16 lie just outside the range 2 to 15.
TEST(SerializedFileWriterTest, RefusesWhatTheFormatCannotHold)
{
    TypeTree tree;
    MakeTree(tree);
    struct Case
    {
        const char* what;
        UInt32 format;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*setup)(SerializedFileWriter&);
    };
    // The texts holding a NUL are built with an explicit length; from the bare literal,
    // std::string would stop at the NUL and the case would test nothing.
    const Case cases[] = {
        {"format 1", 1, [](SerializedFileWriter&) {}},
        {"format 16", 16, [](SerializedFileWriter&) {}},
        {"a 64-bit path ID before 14", 13,
         [](SerializedFileWriter& w) { w.AddObject(SInt64(1) << 40, 1, {}); }},
        {"trees without a tree", 15,
         [](SerializedFileWriter& w) {
             // The flag promises a tree for the type, and the type then comes without one.
             w.SetHasTypeTrees(true);
             w.AddType(1, nullptr);
         }},
        {"script references before 11", 10, [](SerializedFileWriter& w) { w.AddScriptTypeReference({0, 1}); }},
        {"a NUL inside a path name", 15,
         [](SerializedFileWriter& w) { w.AddExternalReference({std::string("a\0b", 3), {0, 0, 0, 0}, 0, ""}); }},
        {"a NUL inside the version", 15, [](SerializedFileWriter& w) { w.SetVersionText(std::string("5\0", 2)); }},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter writer(c.format);
        c.setup(writer);
        // A marker value: a writer that cleared or filled the output before failing would change
        // it.
        std::vector<UInt8> out = {42};
        std::string error;
        EXPECT_FALSE(writer.Write(out, nullptr, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(out, std::vector<UInt8>{42}) << c.what << ": output untouched";
    }
}

TEST(SerializedFileWriterTest, PackedObjectsAndUnalignedTablesWhenAsked)
{
    // A version text of odd length puts the format-14 table at an unaligned metadata offset.
    SerializedFileWriter writer(14);
    // Eight characters and the zero byte take nine bytes, one more than the default "5.0.2f1",
    // which moves the fields after it by one.
    writer.SetVersionText("5.0.2f1x");
    // An alignment of 1 turns off the padding between objects.
    writer.SetObjectAlignment(1);
    writer.AddObject(1, 1, {9});
    writer.AddObject(2, 1, {8});
    std::vector<UInt8> bytes;
    SerializedFileLayout layout;
    ASSERT_TRUE(writer.Write(bytes, &layout));
    // The 4 steps over the count, giving the place where the first entry would start without
    // padding. It must be unaligned, or the next check would prove nothing.
    EXPECT_NE((layout.objectCountOffset + 4 - layout.metadataStart) % 4, 0u);
    EXPECT_EQ((layout.objectEntries[0].pathID - layout.metadataStart) % 4, 0u);
    // Two one-byte objects lie side by side; with 8-byte alignment they would be 8 apart.
    EXPECT_EQ(layout.objectDataOffsets[1], layout.objectDataOffsets[0] + 1);
}

TEST(SerializedFileWriterTest, FileIsReplacedWholeOrNotAtAll)
{
    // The process ID keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvex_writer_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.assets").string();
    SerializedFileWriter writer;
    writer.AddObject(1, 1, {1, 2, 3, 4});
    std::vector<UInt8> expected;
    ASSERT_TRUE(writer.Write(expected));
    ASSERT_TRUE(writer.WriteToFile(path));
    EXPECT_EQ(std::filesystem::file_size(path), expected.size());

    // A target in a missing folder fails cleanly and leaves nothing behind.
    std::string error;
    // The parent folder does not exist and is not to be created; the count below would also notice
    // a new "missing" folder.
    EXPECT_FALSE(WriteFileReplacing((dir / "missing" / "x").string(), expected, &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
    // No temporary stays beside the written file.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
        ++entries;
    // Just out.assets: neither the successful write nor the failed one may add an entry.
    EXPECT_EQ(entries, 1u);
    std::filesystem::remove_all(dir);
}

TEST(SerializedFileWriterTest, PatchHelpersWriteInTheGivenOrder)
{
    std::vector<UInt8> bytes(8, 0);
    PatchUInt32(bytes, 0, 0x01020304u, false);
    PatchBigEndianUInt32(bytes, 4, 0x01020304u);
    // The first word was written little-endian, the second big-endian, from the same value.
    EXPECT_EQ(bytes, (std::vector<UInt8>{4, 3, 2, 1, 1, 2, 3, 4}));
    // High byte first, so A0 lands at offset 0.
    PatchUInt16(bytes, 0, 0xA0B0u, true);
    EXPECT_EQ(bytes[0], 0xA0);
    // Overwrites all eight bytes, lowest first: 88 at the start and 11 at the end.
    PatchUInt64(bytes, 0, 0x1122334455667788ull, false);
    EXPECT_EQ(bytes[0], 0x88);
    EXPECT_EQ(bytes[7], 0x11);
}
} // namespace
