// The serialized-file reader: refusals of broken headers and tables, the version rule, the layout
// rules of the formats, the class-ID fixes, object reads with their mismatch reports, and the
// writer's files of every format read back.

#include "Runtime/PlayerAndLoading/tests/SerializedAssetFileTestSupport.h"

#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/ResourceImage.h"

#include <functional>

using namespace SerializedAssetFileTesting;

namespace
{
constexpr const char* kHeaderInvalid = "Fatal error while reading file. Header is invalid!";
constexpr const char* kExtractionFailure = "Script extraction failure";

// Format 15 (or the given one), one time manager at path ID 1 and one at 2, a script type reference
// and an external reference; trees when asked.
SerializedFileWriter SampleWriter(UInt32 format = 15, bool bigEndian = false, bool trees = false)
{
    SerializedFileWriter writer(format, bigEndian);
    writer.SetHasTypeTrees(trees);
    writer.AddType(kTimeManagerClassID, &TimeManagerTree());
    writer.AddObject(1, kTimeManagerClassID, TimeManagerBytes(0.02f, 0.25f, 1.0f, bigEndian));
    SerializedFileWriterObject second;
    second.pathID = 2;
    second.typeID = kTimeManagerClassID;
    second.classID = kTimeManagerClassID;
    // Formats before 11 have no script reference table, so -1 leaves the object without a script
    // there.
    second.scriptTypeIndex = format >= 11 ? 0 : -1;
    // The values differ from those of the first object, so a read from the wrong object or field
    // shows.
    second.bytes = TimeManagerBytes(0.5f, 0.75f, 2.0f, bigEndian);
    writer.AddObject(second);
    if (format >= 11)
        writer.AddScriptTypeReference({1, 77});
    writer.AddExternalReference({"library/other", {1, 2, 3, 4}, 3, "lead"});
    return writer;
}

// --- refusals ---

struct RefusalCase
{
    const char* name;
    UInt32 format;
    bool trees;
    // Receives the offsets that the writer reported, so a case names a field and stays right when
    // the sample file changes.
    std::function<void(std::vector<UInt8>&, const SerializedFileLayout&)> patch;
    SerializedFileFailure failure;
    const char* message; // the one error logged, null when the refusal is silent
};

// Header fields are big-endian whatever the byte order of the rest of the file.
void SetHeader(std::vector<UInt8>& bytes, size_t offset, UInt32 value)
{
    PatchBigEndianUInt32(bytes, offset, value);
}
// Metadata follows the byte order of the file. This writes little-endian, so the patched file has
// to be written little-endian too.
void SetMeta(std::vector<UInt8>& bytes, size_t offset, UInt32 value)
{
    PatchUInt32(bytes, offset, value, false);
}
// Position of a field in the first type's blob tree: a node count, a string size, then 24 bytes
// per node. Field 2 is the level, 4 the type name and 8 the name. NodeField(l, 1, 8) is the tree's
// start + 8 + 24 + 8 = start + 40.
size_t NodeField(const SerializedFileLayout& layout, size_t node, size_t field)
{
    return layout.typeTreeOffsets[0] + 8 + node * 24 + field;
}

const std::vector<RefusalCase>& RefusalCases()
{
    using L = const SerializedFileLayout&;
    using B = std::vector<UInt8>&;
    using F = SerializedFileFailure;
    // Each case damages one thing in a file that loads, often just one step beyond a limit:
    // versions 1 and 16 around 2 to 15, a stored size of b.size() + 1, an object of 13 bytes where
    // 12 remain. A metadata size of b.size() - 19 ends one byte past the file, because a 20-byte
    // header comes before it. Object starts are relative to the data offset in format 15, so
    // -dataOffset - 1 lands at -1.
    static const std::vector<RefusalCase> cases = {
        {"NineteenBytes", 15, false, [](B b, L) { b.resize(19); }, F::kStreamTooShort, nullptr},
        {"Version1", 15, false, [](B b, L l) { SetHeader(b, l.formatVersionOffset, 1); }, F::kUnsupportedFormat, nullptr},
        {"Version16", 15, false, [](B b, L l) { SetHeader(b, l.formatVersionOffset, 16); }, F::kUnsupportedFormat, nullptr},
        {"MetadataSizeAllOnes", 15, false, [](B b, L l) { SetHeader(b, l.metadataSizeOffset, 0xFFFFFFFFu); },
         F::kInvalidMetadataSize, nullptr},
        {"Endianness2", 15, false, [](B b, L l) { b[l.endiannessOffset] = 2; }, F::kInvalidEndianness, nullptr},
        {"DataOffsetPastFileSize", 15, false, [](B b, L l) { SetHeader(b, l.dataOffsetOffset, UInt32(b.size() + 1)); },
         F::kDataOffsetPastFileSize, nullptr},
        {"FileSizePastStream", 15, false, [](B b, L l) { SetHeader(b, l.fileSizeOffset, UInt32(b.size() + 1)); },
         F::kFileSizePastStream, nullptr},
        {"FileSizeNearWrap", 15, false, [](B b, L l) { SetHeader(b, l.fileSizeOffset, 0xFFFFFFF0u); },
         F::kFileSizePastStream, nullptr},
        {"MetadataPastFile", 15, false, [](B b, L l) { SetHeader(b, l.metadataSizeOffset, UInt32(b.size() - 19)); },
         F::kInvalidMetadataSize, nullptr},
        {"Format8MetadataSizeZero", 8, false, [](B b, L l) { SetHeader(b, l.metadataSizeOffset, 0); },
         F::kInvalidMetadataSize, nullptr},
        {"Format8MetadataPastFile", 8, false, [](B b, L l) { SetHeader(b, l.metadataSizeOffset, UInt32(b.size() + 1)); },
         F::kInvalidMetadataSize, nullptr},
        {"Format8Endianness2", 8, false, [](B b, L l) { b[l.endiannessOffset] = 2; }, F::kInvalidEndianness, nullptr},
        {"MetadataTruncated", 15, false, [](B b, L l) { SetHeader(b, l.metadataSizeOffset, 12); },
         F::kMetadataTruncated, nullptr},
        {"TargetPlatform4", 15, false, [](B b, L l) { SetMeta(b, l.targetPlatformOffset, 4); }, F::kWrongTargetPlatform,
         "The file can not be loaded because it was created for another build target that is not compatible with "
         "this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used "
         "by.\nFile's Build target is: 4\n"},
        {"NegativeTypeCount", 15, false, [](B b, L l) { SetMeta(b, l.typeCountOffset, 0xFFFFFFFFu); },
         F::kCountOutOfRange, nullptr},
        {"NegativeObjectCount", 15, false, [](B b, L l) { SetMeta(b, l.objectCountOffset, 0x80000000u); },
         F::kCountOutOfRange, nullptr},
        {"HugeObjectCount", 15, false, [](B b, L l) { SetMeta(b, l.objectCountOffset, 0x7FFFFFFFu); },
         F::kCountOutOfRange, nullptr},
        {"HugeScriptReferenceCount", 15, false, [](B b, L l) { SetMeta(b, l.scriptRefCountOffset, 0x10000000u); },
         F::kCountOutOfRange, nullptr},
        {"HugeExternalCount", 15, false, [](B b, L l) { SetMeta(b, l.externalCountOffset, 0x7FFFFFFFu); },
         F::kCountOutOfRange, nullptr},
        {"ScriptIndexOutOfRange", 15, false,
         [](B b, L l) { PatchUInt16(b, l.objectEntries[1].scriptTypeIndex, 1, false); }, F::kScriptIndexOutOfRange,
         nullptr},
        {"ScriptIndexNegative", 15, false,
         [](B b, L l) { PatchUInt16(b, l.objectEntries[1].scriptTypeIndex, 0xFFFE, false); },
         F::kScriptIndexOutOfRange, nullptr},
        {"ScriptFileIndexPastExternals", 15, false, [](B b, L l) { SetMeta(b, l.scriptRefOffsets[0], 2); },
         F::kScriptFileIndexOutOfRange, nullptr},
        {"ScriptFileIndexNegative", 15, false, [](B b, L l) { SetMeta(b, l.scriptRefOffsets[0], 0xFFFFFFFFu); },
         F::kScriptFileIndexOutOfRange, nullptr},
        {"ObjectByteSizeNegative", 15, false, [](B b, L l) { SetMeta(b, l.objectEntries[0].byteSize, 0xFFFFFFFFu); },
         F::kObjectOutsideData, nullptr},
        {"ObjectStartBeforeFile", 15, false,
         [](B b, L l) { SetMeta(b, l.objectEntries[0].byteStart, UInt32(-SInt32(l.dataOffset) - 1)); },
         F::kObjectOutsideData, nullptr},
        {"ObjectOneBytePastDataEnd", 15, false, [](B b, L l) { SetMeta(b, l.objectEntries[1].byteSize, 13); },
         F::kObjectOutsideData, nullptr},
        {"ObjectStartNearWrap", 15, false, [](B b, L l) { SetMeta(b, l.objectEntries[1].byteStart, 0x7FFFFFFFu); },
         F::kObjectOutsideData, nullptr},
        {"Format8ObjectIntoMetadata", 8, false, [](B b, L l) { SetMeta(b, l.objectEntries[1].byteSize, 13); },
         F::kObjectOutsideData, nullptr},
        {"BlobStringsOnePastMetadataEnd", 15, true,
         [](B b, L l)
         {
             // The strings begin after the two counts and all nodes, at start + 8 + nodes * 24.
             // The size is chosen so that they end at metadataEnd + 1, a single byte too far.
             const size_t nodes = TimeManagerTree().NodeCount();
             SetMeta(b, l.typeTreeOffsets[0] + 4, UInt32(l.metadataEnd + 1 - (l.typeTreeOffsets[0] + 8 + nodes * 24)));
         },
         F::kInvalidTypeTree, kHeaderInvalid},
        {"BlobNoNodes", 15, true, [](B b, L l) { SetMeta(b, l.typeTreeOffsets[0], 0); }, F::kInvalidTypeTree,
         kHeaderInvalid},
        {"BlobNameOutsideBuffer", 15, true, [](B b, L l) { SetMeta(b, NodeField(l, 1, 8), 0x00100000u); },
         F::kInvalidTypeTree, kHeaderInvalid},
        {"BlobCommonNamePastTable", 15, true, [](B b, L l) { SetMeta(b, NodeField(l, 1, 8), 0x80000000u | 1043u); },
         F::kInvalidTypeTree, kHeaderInvalid},
        {"BlobCommonNameInsideAName", 15, true, [](B b, L l) { SetMeta(b, NodeField(l, 1, 4), 0x80000001u); },
         F::kInvalidTypeTree, kHeaderInvalid},
        {"BlobSecondRoot", 15, true, [](B b, L l) { b[NodeField(l, 1, 2)] = 0; }, F::kInvalidTypeTree, kHeaderInvalid},
        {"BlobRootBelowLevel0", 15, true, [](B b, L l) { b[NodeField(l, 0, 2)] = 1; }, F::kInvalidTypeTree,
         kHeaderInvalid},
        {"BlobLevelJump", 15, true, [](B b, L l) { b[NodeField(l, 2, 2)] = 3; }, F::kInvalidTypeTree, kHeaderInvalid},
    };
    return cases;
}

class SerializedAssetFileRefusalTest : public SerializedFileTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(SerializedAssetFileRefusalTest, RefusesWithItsOwnReason)
{
    const RefusalCase& c = GetParam();
    SerializedFileLayout layout;
    // Little-endian, because SetMeta patches in that order.
    std::vector<UInt8> bytes = Write(SampleWriter(c.format, false, c.trees), &layout);
    {
        // The unpatched file loads: the refusal is the patch's.
        bool ok = false;
        OpenMemory(bytes, 0, &ok);
        ASSERT_TRUE(ok);
    }
    c.patch(bytes, layout);
    // Starts as the opposite of the expected result, so a call that never sets it fails the test.
    bool ok = true;
    SerializedAssetFile* file = OpenMemory(bytes, 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(file->GetFailure(), c.failure) << SerializedFileFailureName(file->GetFailure());
    // Stays empty for a silent refusal, which must then log nothing at all.
    std::vector<std::string> expected;
    if (c.message != nullptr)
        expected.push_back(c.message);
    // The log is not reset between the two opens, so this also shows that the unpatched file
    // loaded without an error.
    EXPECT_EQ(Errors(), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SerializedAssetFileRefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(SerializedFileTest, MissingAndEmptyFilesAreRefused)
{
    auto* file = new SerializedAssetFile;
    // Goes on the fixture's list of files, so no Release follows here.
    m_Files.push_back(file);
    EXPECT_FALSE(file->InitializeRead(PathOf("absent"), nullptr, kBlockSize, 0));
    EXPECT_EQ(file->GetFailure(), SerializedFileFailure::kNoFile);
    bool ok = true;
    // A file that exists but is empty has its own reason, apart from the one for an absent file.
    EXPECT_EQ(OpenBytes({}, 0, &ok)->GetFailure(), SerializedFileFailure::kStreamTooShort);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Errors().empty());
}

// A serialized file inside a larger stream (a bundle): positions count from its start, and a stored
// size near 2^32 must not wrap past the stream-length check.
TEST_F(SerializedFileTest, FileInsideALargerStreamReadsFromItsStartAndSizesDoNotWrap)
{
    constexpr UInt32 kStart = 0x40;
    SerializedFileLayout layout;
    const std::vector<UInt8> file = Write(SampleWriter(15, true), &layout);
    for (bool wrapping : {false, true})
    {
        SCOPED_TRACE(wrapping);
        std::vector<UInt8> inner = file;
        // 0xFFFFFFF0 + 0x40 is 0x30 in 32 bits, which looks well inside the stream. Only a wider
        // sum shows that the file ends beyond it.
        if (wrapping)
            PatchBigEndianUInt32(inner, layout.fileSizeOffset, 0xFFFFFFF0u); // start + size wraps in 32 bits
        // Filler before and after the file that is not zero, so a position counted from the start
        // of the stream hits wrong bytes instead of harmless ones.
        std::vector<UInt8> stream(kStart, 0xAB);
        stream.insert(stream.end(), inner.begin(), inner.end());
        stream.resize(stream.size() + 100, 0xCD);
        auto* asset = new SerializedAssetFile;
        m_Files.push_back(asset);
        const bool ok = asset->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(stream, 64), nullptr, 0,
                                                        kStart, UInt32(stream.size()));
        EXPECT_EQ(ok, !wrapping);
        if (wrapping)
        {
            EXPECT_EQ(asset->GetFailure(), SerializedFileFailure::kFileSizePastStream);
            continue;
        }
        TimeManager time(kMemBaseObject, kCreateObjectDefault);
        // Reads the second object: its position must also count from the start of the inner file,
        // not just those of the header and tables.
        asset->ReadObject(2, 1, true, nullptr, nullptr, time);
        EXPECT_EQ(time.GetTimeScale(), 2.0f);
        EXPECT_TRUE(Errors().empty());
    }
}

// A stated stream length beyond the source is cut to the source: nothing is read past its end.
TEST_F(SerializedFileTest, OverstatedStreamLengthIsCutToTheSource)
{
    std::vector<UInt8> bytes = Write(SampleWriter());
    const size_t real = bytes.size();
    // The source loses four bytes while the call below still states the old length. The length is
    // cut to real - 4, and the size in the header, still the old one, then lies past it.
    bytes.resize(real - 4);
    auto* asset = new SerializedAssetFile;
    m_Files.push_back(asset);
    EXPECT_FALSE(asset->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 64), nullptr, 0, 0,
                                                 UInt32(real)));
    EXPECT_EQ(asset->GetStreamLength(), real - 4);
    EXPECT_EQ(asset->GetFailure(), SerializedFileFailure::kFileSizePastStream);
}

// The file owns its images: they go with it (the leak checker of the test build sees any left),
// also when it is refused.
TEST_F(SerializedFileTest, FileOwnsItsResourceImages)
{
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(PathOf("file.resS"), std::vector<UInt8>(64, 7), &error)) << error;
    ASSERT_TRUE(WriteFileReplacing(PathOf("file"), Write(SampleWriter()), &error)) << error;
    // The absent path makes InitializeRead fail. The images must belong to the file in that case
    // too.
    for (const char* path : {"file", "absent"})
    {
        SCOPED_TRACE(path);
        auto* file = new SerializedAssetFile;
        ResourceImage* images[3] = {nullptr, new ResourceImage(PathOf("file.resS"), false),
                                    new ResourceImage(PathOf("file.resS"), true)};
        // The call gets the images array itself, so the pointers are copied first and the
        // comparison does not depend on what it leaves there.
        ResourceImage* kept[3] = {images[0], images[1], images[2]};
        EXPECT_EQ(file->InitializeRead(PathOf(path), images, kBlockSize, 0), std::string(path) == "file");
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_EQ(file->GetResourceImage(kind), kept[kind]);
        EXPECT_EQ(file->GetResourceImage(1)->GetSize(), 64u);
        // Releases the images along with the file; the test deletes none of them, and doing so
        // would free them twice.
        file->Release();
    }
}

// --- the version rule ---

struct VersionCase
{
    const char* name;
    const char* version;
    bool trees;
    bool objects;
    SerializedFileOptions options;
    bool loads;
};

class SerializedAssetFileVersionTest : public SerializedFileTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(SerializedAssetFileVersionTest, ChecksTheEngineVersionOnlyWhereItMatters)
{
    // The engine version counts only for a file that has objects, has no type trees and is not
    // opened as built-in resources. With 4.6.1f1, lifting any one of these conditions lets the
    // file load; 5.0.1f1 under all three is refused.
    const VersionCase& c = GetParam();
    SerializedFileWriter writer(15);
    writer.SetVersionText(c.version);
    writer.SetHasTypeTrees(c.trees);
    writer.AddType(kTimeManagerClassID, &TimeManagerTree());
    if (c.objects)
        writer.AddObject(1, kTimeManagerClassID, TimeManagerBytes(0.02f, 0.25f, 1.0f, false));
    bool ok = false;
    SerializedAssetFile* file = OpenBytes(Write(writer), c.options, &ok);
    EXPECT_EQ(ok, c.loads);
    // The text is kept whole, line break included, and can be read from a refused file too.
    EXPECT_EQ(file->GetEngineVersion(), c.version);
    if (c.loads)
    {
        EXPECT_TRUE(Errors().empty());
    }
    else
    {
        EXPECT_EQ(file->GetFailure(), SerializedFileFailure::kEngineVersionMismatch);
        EXPECT_EQ(Errors(), std::vector<std::string>{FormatString(
                                "Invalid serialized file version. File: \"%s\". Expected version: 5.0.2f1. "
                                "Actual version: %s.",
                                PathOf("file").c_str(), c.version)});
    }
}

// After a line break, what follows it decides: "5.3.0p2 build\n2" loads although its first line is
// another version, while "5.0.2f1\n3" and "5.0.2f1\n" are refused although theirs is the current
// one.
INSTANTIATE_TEST_SUITE_P(
    Versions, SerializedAssetFileVersionTest,
    ::testing::Values(VersionCase{"Current", "5.0.2f1", false, true, 0, true},
                      VersionCase{"Other", "5.0.1f1", false, true, 0, false},
                      VersionCase{"FirstLineThen2", "5.3.0p2 build\n2", false, true, 0, true},
                      VersionCase{"FirstLineThen3", "5.0.2f1\n3", false, true, 0, false},
                      VersionCase{"CurrentThenEmptyLine", "5.0.2f1\n", false, true, 0, false},
                      VersionCase{"OtherWithoutObjects", "4.6.1f1", false, false, 0, true},
                      VersionCase{"OtherWithTrees", "4.6.1f1", true, true, 0, true},
                      VersionCase{"OtherInBuiltinResources", "4.6.1f1", false, true, kSerializedFileBuiltinResources,
                                  true}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

// --- layout ---

TEST_F(SerializedFileTest, Format14PadsEachPathIDWhereverTheTableStarts)
{
    // Guards the test itself: if each table happened to start on a four-byte boundary, a reader
    // that skips no padding would pass.
    bool sawUnaligned = false;
    // Each text is one byte longer than the one before, which moves the tables behind it by one
    // byte.
    for (const char* version : {"v", "v1", "v12", "v123"})
    {
        SCOPED_TRACE(version);
        SerializedFileWriter writer(14);
        writer.SetVersionText(version);
        writer.SetHasTypeTrees(true);
        writer.AddType(kTimeManagerClassID, &TimeManagerTree());
        // The path IDs need more than 32 bits, so both halves must be read, and from the right
        // place.
        writer.AddObject(0x123456789ALL, kTimeManagerClassID, TimeManagerBytes(1, 2, 3, false));
        writer.AddObject(0x223456789ALL, kTimeManagerClassID, TimeManagerBytes(4, 5, 6, false));
        writer.AddScriptTypeReference({0, 0x323456789ALL});
        SerializedFileLayout layout;
        std::vector<UInt8> bytes = Write(writer, &layout);
        // The entries begin after the four-byte count. The offset is taken from the start of the
        // metadata, not of the file.
        sawUnaligned |= (layout.objectCountOffset + 4 - layout.metadataStart) % 4 != 0;
        bool ok = false;
        SerializedAssetFile* file = OpenMemory(bytes, 0, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(file->GetObjectTable().size(), 2u);
        EXPECT_EQ(file->GetObjectTable()[0].pathID, 0x123456789ALL);
        EXPECT_EQ(file->GetObjectTable()[1].pathID, 0x223456789ALL);
        // The size is stored behind the path ID, so it comes out as 12 only if the padding was
        // skipped correctly.
        EXPECT_EQ(file->GetObjectTable()[1].byteSize, 12);
        ASSERT_EQ(file->GetScriptTypeRefs().size(), 1u);
        EXPECT_EQ(file->GetScriptTypeRefs()[0].pathID, 0x323456789ALL);
        // Only objects count here: the script reference has a higher path ID, 0x323456789A, and is
        // ignored.
        EXPECT_EQ(file->GetHighestPathID(), 0x223456789ALL);
    }
    EXPECT_TRUE(sawUnaligned);
}

TEST_F(SerializedFileTest, ObjectEndingExactlyAtTheDataEndLoads)
{
    for (UInt32 format : {8u, 15u})
    {
        SCOPED_TRACE(format);
        SerializedFileLayout layout;
        std::vector<UInt8> bytes = Write(SampleWriter(format), &layout);
        bool ok = false;
        SerializedAssetFile* file = OpenMemory(bytes, 0, &ok);
        ASSERT_TRUE(ok);
        const SerializedObjectEntry& last = file->GetObjectTable().back();
        // From format 9 on, the data runs to the end of the file. In format 8 the metadata comes
        // last with one endianness byte before it, so the data ends that many bytes, plus one,
        // earlier.
        const size_t dataEnd = format >= 9 ? bytes.size() : bytes.size() - (layout.metadataEnd - layout.metadataStart + 1);
        // The end is allowed to equal the data end. The refusal case with an object of 13 bytes
        // covers the next byte.
        EXPECT_EQ(size_t(last.byteStart) + size_t(last.byteSize), dataEnd);
    }
}

TEST_F(SerializedFileTest, Format8KeepsItsEndiannessAtTheMetadataStartAndCountsObjectsFromTheFileStart)
{
    SerializedFileLayout layout;
    std::vector<UInt8> bytes = Write(SampleWriter(8, true), &layout);
    // The endianness byte sits directly before the metadata in this format, not in the header at
    // the front.
    EXPECT_EQ(layout.endiannessOffset + 1, layout.metadataStart);
    EXPECT_EQ(bytes[layout.endiannessOffset], 1);
    bool ok = false;
    SerializedAssetFile* file = OpenBytes(bytes, 0, &ok);
    ASSERT_TRUE(ok);
    // A big-endian file counts as swapped, so the test expects a little-endian machine.
    EXPECT_TRUE(file->IsByteSwapped());
    ASSERT_EQ(file->GetObjectTable().size(), 2u);
    // The loaded table holds positions from the start of the file, and the writer's layout reports
    // the same.
    EXPECT_EQ(size_t(file->GetObjectTable()[1].byteStart), layout.objectDataOffsets[1]);
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    file->ReadObject(2, 1, true, nullptr, nullptr, time);
    EXPECT_EQ(time.GetFixedDeltaTime(), 0.5f);
    EXPECT_EQ(time.GetMaximumDeltaTime(), 0.75f);
    EXPECT_EQ(time.GetTimeScale(), 2.0f);
    EXPECT_TRUE(Errors().empty());
}

// A tree of `depth` nested nodes below the root, or a root with `children` children.
TypeTree DeepTree(int depth)
{
    TypeTree tree;
    tree.SetTypeName(tree.Root(), "Deep");
    tree.SetName(tree.Root(), "Base");
    TypeTreeIterator at = tree.Root();
    for (int i = 0; i < depth; ++i)
    {
        // The new child becomes the next parent, so each step goes one level down. The tree has
        // depth + 1 nodes with the root.
        at = tree.AddChildNode(at);
        tree.SetTypeName(at, "Deep");
        tree.SetName(at, "inner");
    }
    return tree;
}
TypeTree WideTree(int children)
{
    TypeTree tree;
    tree.SetTypeName(tree.Root(), "Wide");
    tree.SetName(tree.Root(), "Base");
    for (int i = 0; i < children; ++i)
    {
        TypeTreeIterator child = tree.AddChildNode(tree.Root());
        tree.SetTypeName(child, "int");
        tree.SetName(child, "data");
        tree.NodeAt(child.Position()).m_ByteSize = 4;
    }
    return tree;
}

struct RecursiveLimitCase
{
    const char* name;
    TypeTree (*make)(int);
    int size;
    bool loads;
};

class SerializedAssetFileRecursiveTreeTest : public SerializedFileTest,
                                             public ::testing::WithParamInterface<RecursiveLimitCase>
{
};

TEST_P(SerializedAssetFileRecursiveTreeTest, LimitsDepthAndChildCount)
{
    const RecursiveLimitCase& c = GetParam();
    const TypeTree tree = c.make(c.size);
    // Formats 9 and 11 store their trees recursively, node by node with a child count. The limits
    // on depth and children belong to that form.
    for (UInt32 format : {9u, 11u})
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "format " << format << (bigEndian ? " big" : " little"));
            // The errors of earlier passes would otherwise add up over the four combinations.
            ResetLog();
            SerializedFileWriter writer(format, bigEndian);
            writer.SetHasTypeTrees(true);
            // No object uses this type. The tree is read, and refused, while the file opens.
            writer.AddType(300, &tree);
            bool ok = false;
            SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok, kBlockSize);
            EXPECT_EQ(ok, c.loads);
            if (c.loads)
            {
                EXPECT_TRUE(Errors().empty());
                const TypeTree* stored = file->GetTypeRecords().at(300).storedTypeTree.get();
                ASSERT_NE(stored, nullptr);
                // Checked besides the comparison below, so a lost node is reported as a plain
                // difference in numbers.
                EXPECT_EQ(stored->NodeCount(), tree.NodeCount());
                EXPECT_TRUE(TypeTreesEqual(stored->Root(), tree.Root()));
            }
            else
            {
                EXPECT_EQ(file->GetFailure(), SerializedFileFailure::kInvalidTypeTree);
                EXPECT_EQ(Errors(), std::vector<std::string>{kHeaderInvalid});
            }
        }
    }
}

// Both limits are tested on each side. DeepTree(49) is 50 nested nodes with the root and still
// loads, one more is refused; the root may have 5000 children but not 5001.
INSTANTIATE_TEST_SUITE_P(Limits, SerializedAssetFileRecursiveTreeTest,
                         ::testing::Values(RecursiveLimitCase{"Depth49", &DeepTree, 49, true},
                                           RecursiveLimitCase{"Depth50", &DeepTree, 50, false},
                                           RecursiveLimitCase{"Children5000", &WideTree, 5000, true},
                                           RecursiveLimitCase{"Children5001", &WideTree, 5001, false}),
                         [](const ::testing::TestParamInfo<RecursiveLimitCase>& info) { return info.param.name; });

TEST_F(SerializedFileTest, StoredSInt32BecomesIntOnlyInRecursiveTrees)
{
    TypeTree tree;
    tree.SetTypeName(tree.Root(), "Old");
    tree.SetName(tree.Root(), "Base");
    TypeTreeIterator child = tree.AddChildNode(tree.Root());
    tree.SetTypeName(child, "SInt32");
    tree.SetName(child, "m_Count");
    TypeTreeIterator other = tree.AddChildNode(tree.Root());
    tree.SetTypeName(other, "UInt32");
    tree.SetName(other, "m_Mask");
    for (UInt32 format : {3u, 9u, 11u, 12u, 15u})
    {
        SCOPED_TRACE(format);
        SerializedFileWriter writer(format);
        writer.SetHasTypeTrees(true);
        writer.AddType(300, &tree);
        bool ok = false;
        SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
        ASSERT_TRUE(ok);
        const TypeTree* stored = file->GetTypeRecords().at(300).storedTypeTree.get();
        ASSERT_NE(stored, nullptr);
        // Format 10 and formats from 12 on keep their trees as blobs, where type names stay as
        // stored. The recursive formats change SInt32 to int and UInt32 to unsigned int.
        const bool recursive = format != 10 && format < 12;
        EXPECT_STREQ(stored->Root().FirstChild().Type(), recursive ? "int" : "SInt32");
        EXPECT_STREQ(stored->Root().FirstChild().NextSibling().Type(), recursive ? "unsigned int" : "UInt32");
        // Only type names are changed; a field keeps its name in both forms.
        EXPECT_STREQ(stored->Root().FirstChild().Name(), "m_Count");
    }
}

// --- class-ID fixes ---

struct ClassFixCase
{
    const char* name;
    SInt16 storedClassID;
    SInt32 scriptFileIndex; // -1: the object has no script type
    SInt64 scriptPathID;
    const char* externalPath;
    UInt32 externalGuid[4];
    // This field and the next are what the loaded table must show. A script index of -1 means the
    // object ends up without a script.
    int classID;
    SInt16 scriptTypeIndex;
};

class SerializedAssetFileClassFixTest : public SerializedFileTest, public ::testing::WithParamInterface<ClassFixCase>
{
};

TEST_P(SerializedAssetFileClassFixTest, PatchesStoredClassIDs)
{
    const ClassFixCase& c = GetParam();
    SerializedFileWriter writer(15);
    // The only external reference, so a script file index of 1 names it and 0 names the file
    // itself.
    writer.AddExternalReference({c.externalPath, {c.externalGuid[0], c.externalGuid[1], c.externalGuid[2], c.externalGuid[3]}, 0, ""});
    SerializedFileWriterObject object;
    object.pathID = 9;
    object.typeID = c.storedClassID;
    object.classID = c.storedClassID;
    // The bytes are never read in this test; the object only needs some data to pass the range
    // checks.
    object.bytes.resize(16);
    if (c.scriptFileIndex >= 0)
    {
        writer.AddScriptTypeReference({c.scriptFileIndex, c.scriptPathID});
        object.scriptTypeIndex = 0;
    }
    writer.AddObject(object);
    bool ok = false;
    SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(file->GetClassID(9), c.classID);
    // A behaviour that becomes a terrain loses its script index; one that stays a behaviour keeps
    // index 0.
    EXPECT_EQ(file->GetObjectTable()[0].scriptTypeIndex, c.scriptTypeIndex);
    int classID = 0;
    ScriptTypeReference script;
    // Starts with another label, so the check below proves that GetObjectInfo sets it.
    MemLabelIdentifier label = kMemDefault;
    ASSERT_TRUE(file->GetObjectInfo(9, classID, script, label));
    EXPECT_EQ(classID, c.classID);
    EXPECT_EQ(label, kMemBaseObject);
    // Without a script the reference reads as file -1, path 0. For the terrain cases this holds
    // although the file still lists the reference.
    if (c.scriptTypeIndex == -1)
    {
        EXPECT_EQ(script.fileIndex, -1);
        EXPECT_EQ(script.pathID, 0);
    }
    else
    {
        EXPECT_EQ(script.fileIndex, c.scriptFileIndex);
        EXPECT_EQ(script.pathID, c.scriptPathID);
    }
}

// Four class IDs are replaced whatever the script, and 242 stays as a neighbour that must not
// change. Class 114 becomes 218 only for path ID 12000 in an external file known by its exact path
// or by its GUID. The last three cases each break one part of that: the case of the path, the path
// ID, the file index.
INSTANTIATE_TEST_SUITE_P(
    Classes, SerializedAssetFileClassFixTest,
    ::testing::Values(
        ClassFixCase{"From1012", 1012, -1, 0, "x", {0, 0, 0, 0}, 1011, -1},
        ClassFixCase{"From241", 241, -1, 0, "x", {0, 0, 0, 0}, 240, -1},
        ClassFixCase{"From243", 243, -1, 0, "x", {0, 0, 0, 0}, 273, -1},
        ClassFixCase{"From245", 245, -1, 0, "x", {0, 0, 0, 0}, 272, -1},
        ClassFixCase{"OthersStay", 242, -1, 0, "x", {0, 0, 0, 0}, 242, -1},
        ClassFixCase{"BuiltinTerrainByPath", 114, 1, 12000, "library/orvex default resources", {0, 0, 0, 0}, 218, -1},
        ClassFixCase{"BuiltinTerrainByGuid", 114, 1, 12000, "elsewhere", {0, 0, 14, 0}, 218, -1},
        ClassFixCase{"PathComparedBytewise", 114, 1, 12000, "Library/orvex default resources", {0, 0, 0, 0}, 114, 0},
        ClassFixCase{"OtherScriptPathID", 114, 1, 12001, "library/orvex default resources", {0, 0, 14, 0}, 114, 0},
        ClassFixCase{"ScriptInThisFile", 114, 0, 12000, "library/orvex default resources", {0, 0, 14, 0}, 114, 0}),
    [](const ::testing::TestParamInfo<ClassFixCase>& info) { return info.param.name; });

// A format-10 behaviour layout: m_GameObject (8 bytes in this format), m_Enabled (aligned), then
// m_Script; `variableFirst` makes the first field variable-sized.
TypeTree OldBehaviourTree(bool variableFirst, bool withScript = true)
{
    TypeTree tree;
    tree.SetTypeName(tree.Root(), "MonoBehaviour");
    tree.SetName(tree.Root(), "Base");
    struct Field
    {
        const char* type;
        const char* name;
        SInt32 size;
        UInt32 flags;
    };
    // A size of -1 marks a field of variable length. The position of m_Script is the sum of the
    // sizes before it, so one such field makes it unknown.
    std::vector<Field> fields = {{"PPtr<GameObject>", "m_GameObject", variableFirst ? -1 : 8, 0},
                                 {"UInt8", "m_Enabled", 1, kAlignBytesFlag}};
    if (withScript)
        fields.push_back({"PPtr<MonoScript>", "m_Script", 8, 0});
    // The order of the children is the order of the stored fields. With fixed sizes m_Script lies
    // at 8 + 1, padded to 12, and ends at 20.
    for (const Field& field : fields)
    {
        TypeTreeIterator child = tree.AddChildNode(tree.Root());
        tree.SetTypeName(child, field.type);
        tree.SetName(child, field.name);
        tree.NodeAt(child.Position()).m_ByteSize = field.size;
        tree.NodeAt(child.Position()).m_MetaFlag = field.flags;
    }
    return tree;
}

// Twenty bytes that match OldBehaviourTree: a null m_GameObject (0 to 7), m_Enabled with its
// padding (8 to 11), then the script's file index at 12 and path ID at 16.
std::vector<UInt8> OldBehaviourBytes(SInt32 scriptFileID, SInt32 scriptPathID, bool bigEndian)
{
    std::vector<UInt8> bytes;
    AppendInt32(bytes, 0, bigEndian);
    AppendInt32(bytes, 0, bigEndian);
    bytes.insert(bytes.end(), {1, 0, 0, 0});
    AppendInt32(bytes, scriptFileID, bigEndian);
    AppendInt32(bytes, scriptPathID, bigEndian);
    return bytes;
}

TEST_F(SerializedFileTest, OldBehavioursTakeTheirScriptFromTheirData)
{
    const TypeTree tree = OldBehaviourTree(false);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        // Format 10 has no script table in the file, so the reader has to build one from the
        // objects while it opens the file.
        SerializedFileWriter writer(10, bigEndian);
        writer.SetHasTypeTrees(true);
        writer.AddType(kMonoBehaviourClassID, &tree);
        writer.AddExternalReference({"library/orvex default resources", {0, 0, 0, 0}, 0, ""});
        writer.AddObject(1, kMonoBehaviourClassID, OldBehaviourBytes(1, 33, bigEndian));
        writer.AddObject(2, kMonoBehaviourClassID, OldBehaviourBytes(0, 7, bigEndian));
        writer.AddObject(3, kMonoBehaviourClassID, OldBehaviourBytes(1, 33, bigEndian));
        // The built-in terrain's script, known by this path ID and by the external path above.
        writer.AddObject(4, kMonoBehaviourClassID, OldBehaviourBytes(1, 12000, bigEndian));
        bool ok = false;
        SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
        ASSERT_TRUE(ok);
        const std::vector<SerializedObjectEntry>& table = file->GetObjectTable();
        ASSERT_EQ(table.size(), 4u);
        // Three different references among four objects: (1, 33) occurs twice. The terrain's
        // reference is listed too, although its object no longer points at it.
        ASSERT_EQ(file->GetScriptTypeRefs().size(), 3u);
        // The same reference shares one index.
        EXPECT_EQ(table[0].scriptTypeIndex, 0);
        EXPECT_EQ(table[1].scriptTypeIndex, 1);
        EXPECT_EQ(table[2].scriptTypeIndex, 0);
        EXPECT_EQ(file->GetScriptTypeRefs()[0].fileIndex, 1);
        EXPECT_EQ(file->GetScriptTypeRefs()[0].pathID, 33);
        EXPECT_EQ(file->GetScriptTypeRefs()[1].fileIndex, 0);
        EXPECT_EQ(file->GetScriptTypeRefs()[1].pathID, 7);
        // The built-in terrain script makes a terrain.
        EXPECT_EQ(table[3].classID, 218);
        EXPECT_EQ(table[3].scriptTypeIndex, -1);
    }
}

struct ExtractionFailureCase
{
    const char* name;
    bool variableFirst;
    bool withScript;
    bool withTree;
    size_t objectSize; // 0: the full 20 bytes
    SInt32 scriptFileID;
    SerializedFileFailure failure;
};

class SerializedAssetFileExtractionTest : public SerializedFileTest,
                                          public ::testing::WithParamInterface<ExtractionFailureCase>
{
};

TEST_P(SerializedAssetFileExtractionTest, RefusesAnUnreadableScriptReference)
{
    const ExtractionFailureCase& c = GetParam();
    const TypeTree tree = OldBehaviourTree(c.variableFirst, c.withScript);
    SerializedFileWriter writer(10);
    writer.SetHasTypeTrees(true);
    // Without its own tree the behaviour's class has no layout to find m_Script in. Another class
    // is registered instead, so the file still contains a type tree.
    writer.AddType(c.withTree ? kMonoBehaviourClassID : kTimeManagerClassID,
                   c.withTree ? &tree : &TimeManagerTree());
    std::vector<UInt8> bytes = OldBehaviourBytes(c.scriptFileID, 5, false);
    // A size of 16 cuts the script reference in half, since it occupies bytes 12 to 19.
    if (c.objectSize != 0)
        bytes.resize(c.objectSize);
    writer.AddObject(1, kMonoBehaviourClassID, bytes);
    bool ok = true;
    SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(file->GetFailure(), c.failure);
    std::vector<std::string> expected;
    // Only the extraction failure logs a message. A reference that was read but names a file that
    // is not listed is refused silently.
    if (c.failure == SerializedFileFailure::kScriptExtractionFailure)
        expected.push_back(kExtractionFailure);
    EXPECT_EQ(Errors(), expected);
}

// The first four cases leave no way to read the reference. In the last it reads well, but file
// index 3 is out of range because the writer adds no external references.
INSTANTIATE_TEST_SUITE_P(
    Behaviours, SerializedAssetFileExtractionTest,
    ::testing::Values(
        ExtractionFailureCase{"VariableFieldBeforeScript", true, true, true, 0, 0,
                              SerializedFileFailure::kScriptExtractionFailure},
        ExtractionFailureCase{"NoScriptField", false, false, true, 0, 0, SerializedFileFailure::kScriptExtractionFailure},
        ExtractionFailureCase{"NoStoredTree", false, true, false, 0, 0, SerializedFileFailure::kScriptExtractionFailure},
        ExtractionFailureCase{"ScriptPastTheObject", false, true, true, 16, 0,
                              SerializedFileFailure::kScriptExtractionFailure},
        ExtractionFailureCase{"ScriptNamesAMissingFile", false, true, true, 0, 3,
                              SerializedFileFailure::kScriptFileIndexOutOfRange}),
    [](const ::testing::TestParamInfo<ExtractionFailureCase>& info) { return info.param.name; });

// --- reading objects ---

class ProducedObject
{
public:
    // Owns the object it produces and destroys it at the end of the scope, also when an ASSERT
    // leaves the test early.
    explicit ProducedObject(int classID) : m_Object(ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault)) {}
    ~ProducedObject()
    {
        // Production can yield null, which the tests check through get() before they use the
        // object.
        if (m_Object != nullptr)
            DestroySingleObject(m_Object);
    }
    // A copy would destroy the same object a second time.
    ProducedObject(const ProducedObject&) = delete;
    ProducedObject& operator=(const ProducedObject&) = delete;
    Object& operator*() const { return *m_Object; }
    Object* get() const { return m_Object; }

private:
    Object* m_Object;
};

TEST_F(SerializedFileTest, BehaviourReadShortOfItsSizeIsReportedByTheStreamedReadOnly)
{
    const std::string expected =
        "A script behaviour has a different serialization layout when loading. (Read 16 bytes but expected 24 "
        "bytes)\nDid you #ifdef ORVEX_EDITOR a section of your serialized properties in any of your scripts?";
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        ResetLog();
        SerializedFileWriter writer(15, bigEndian);
        // Eight bytes more than the class reads: 16 + 8 = 24 stored. The writer has no type tree
        // here, so the object is read as a plain stream.
        writer.AddObject(1, kMonoBehaviourClassID, BehaviourBytes(0, 0, bigEndian, 8));
        bool ok = false;
        SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
        ASSERT_TRUE(ok);
        ProducedObject behaviour(kMonoBehaviourClassID);
        ASSERT_NE(behaviour.get(), nullptr);
        // Starts true, so the check below shows that the streamed read sets it to false.
        bool converted = true;
        EXPECT_FALSE(file->ReadObject(1, 1, true, nullptr, &converted, *behaviour));
        EXPECT_FALSE(converted);
        EXPECT_EQ(Errors(), std::vector<std::string>{expected});
        EXPECT_FALSE(static_cast<Behaviour&>(*behaviour).GetEnabled());
        // The mismatch is also kept as numbers, so a caller can report it without taking the
        // message apart.
        EXPECT_EQ(file->GetLastMismatch().pathID, 1);
        EXPECT_EQ(file->GetLastMismatch().classID, kMonoBehaviourClassID);
        EXPECT_EQ(file->GetLastMismatch().expected, 24);
        EXPECT_EQ(file->GetLastMismatch().read, 16);

        // Left to the caller (the persistent manager reports it as the file's damage): silent.
        ResetLog();
        // Turns off the message only: the read still returns false. The file does not mark itself
        // as damaged either, that is left to the caller.
        file->SetReportMismatches(false);
        EXPECT_FALSE(file->ReadObject(1, 1, true, nullptr, nullptr, *behaviour));
        EXPECT_TRUE(Errors().empty());
        EXPECT_FALSE(file->IsDamaged());
        // Sets the failure to an object size mismatch and keeps the given text as its detail,
        // though the file itself opened well.
        file->MarkDamaged("the reason");
        EXPECT_EQ(file->GetFailure(), SerializedFileFailure::kObjectSizeMismatch);
        EXPECT_EQ(file->GetFailureDetail(), "the reason");
    }

    // Stored with another layout (one more field): the converting read takes what it needs.
    ResetLog();
    ProducedObject generator(kMonoBehaviourClassID);
    TypeTree stored;
    // Starts from the current layout of the class, so the field added below is the only difference
    // and is enough to force the converting read.
    GenerateTypeTree(*generator, stored, 0);
    TypeTreeIterator extra = stored.AddChildNode(stored.Root());
    stored.SetTypeName(extra, "int");
    stored.SetName(extra, "m_Extra");
    stored.NodeAt(extra.Position()).m_ByteSize = 4;
    SerializedFileWriter writer(15);
    writer.SetHasTypeTrees(true);
    writer.AddType(kMonoBehaviourClassID, &stored);
    // Twelve bytes follow the 16 that the class reads, more than the extra int needs. The
    // converting read goes by the stored tree and reports no leftover bytes.
    writer.AddObject(1, kMonoBehaviourClassID, BehaviourBytes(0, 0, false, 12));
    bool ok = false;
    SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
    ASSERT_TRUE(ok);
    ProducedObject behaviour(kMonoBehaviourClassID);
    bool converted = false;
    const TypeTree* storedTree = nullptr;
    EXPECT_TRUE(file->ReadObject(1, 1, true, &storedTree, &converted, *behaviour));
    EXPECT_TRUE(converted);
    // The caller gets the file's own tree, not a copy, so the pointer is good only as long as the
    // file is.
    EXPECT_EQ(storedTree, file->GetStoredTypeTree(1));
    EXPECT_TRUE(Errors().empty());
    EXPECT_FALSE(static_cast<Behaviour&>(*behaviour).GetEnabled());
}

TEST_F(SerializedFileTest, BuiltinClassMismatchNamesTheClassInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        ResetLog();
        SerializedFileWriter writer(15, bigEndian);
        std::vector<UInt8> bytes = TimeManagerBytes(0.1f, 0.2f, 0.3f, bigEndian);
        // Adds four zero bytes behind the three floats, so 12 of the 16 stored bytes are read.
        bytes.resize(16);
        writer.AddObject(4, kTimeManagerClassID, bytes);
        bool ok = false;
        SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
        ASSERT_TRUE(ok);
        TimeManager time(kMemBaseObject, kCreateObjectDefault);
        file->ReadObject(4, 1, true, nullptr, nullptr, time);
        EXPECT_EQ(time.GetTimeScale(), 0.3f); // kept what was read
        // A built-in class has its own message with the class name. The text for script behaviours
        // is not used here.
        EXPECT_EQ(Errors(), std::vector<std::string>{"Mismatched serialization in the builtin class 'TimeManager'. "
                                                     "(Read 12 bytes but expected 16 bytes)"});
    }
}

TEST_F(SerializedFileTest, TypeWithoutARecordReadsAsStoredWithoutATree)
{
    SerializedFileWriter writer(15);
    writer.SetHasTypeTrees(true);
    writer.AddType(kTimeManagerClassID, &TimeManagerTree());
    SerializedFileWriterObject object;
    object.pathID = 3;
    object.typeID = 77; // listed nowhere
    object.classID = kTimeManagerClassID;
    object.bytes = TimeManagerBytes(0.1f, 0.2f, 0.3f, false);
    writer.AddObject(object);
    bool ok = false;
    SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
    ASSERT_TRUE(ok);
    // Taken before the read, because looking up the unlisted type must not add a record for it.
    const size_t records = file->GetTypeRecords().size();
    TimeManager time(kMemBaseObject, kCreateObjectDefault);
    // Starts with a real tree, so the null below shows that the read cleared it.
    const TypeTree* storedTree = &TimeManagerTree();
    bool converted = true;
    file->ReadObject(3, 1, true, &storedTree, &converted, time);
    EXPECT_EQ(storedTree, nullptr);
    EXPECT_FALSE(converted);
    EXPECT_EQ(file->GetTypeRecords().size(), records);
    // With no stored tree to compare, the bytes are read in the class's own order.
    EXPECT_EQ(time.GetTimeScale(), 0.3f);
    EXPECT_EQ(file->GetStoredTypeTree(3), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SerializedFileTest, StoredLayoutIsComparedOnceAndDecidesTheRead)
{
    // Same layout: the streamed read. Another field order: the converting read, by names.
    TypeTree reordered;
    reordered.SetTypeName(reordered.Root(), "TimeManager");
    reordered.SetName(reordered.Root(), "Base");
    // The same names and types as the class, with the scale moved to the front. Conversion matches
    // by name, so a read by position would give 0.3 as the fixed time step.
    const char* names[] = {"m_TimeScale", "Fixed Timestep", "Maximum Allowed Timestep"};
    for (const char* name : names)
    {
        TypeTreeIterator child = reordered.AddChildNode(reordered.Root());
        reordered.SetTypeName(child, "float");
        reordered.SetName(child, name);
        reordered.NodeAt(child.Position()).m_ByteSize = 4;
    }
    for (bool sameLayout : {true, false})
    {
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << (sameLayout ? "same" : "reordered") << (bigEndian ? " big" : " little"));
            SerializedFileWriter writer(15, bigEndian);
            writer.SetHasTypeTrees(true);
            writer.AddType(kTimeManagerClassID, sameLayout ? &TimeManagerTree() : &reordered);
            // Stored in the order of the stored tree: scale first when reordered.
            writer.AddObject(1, kTimeManagerClassID,
                             sameLayout ? TimeManagerBytes(0.1f, 0.2f, 0.3f, bigEndian)
                                        : TimeManagerBytes(0.3f, 0.1f, 0.2f, bigEndian));
            bool ok = false;
            SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
            ASSERT_TRUE(ok);
            // Opening the file compares nothing: -1 means not compared yet. The first read settles
            // it as 0 for the same layout or 1 for another, and later reads can use that.
            EXPECT_EQ(file->GetTypeRecords().at(kTimeManagerClassID).comparisonState, -1);
            TimeManager time(kMemBaseObject, kCreateObjectDefault);
            // Starts as the wrong answer, so the read has to set it in both cases.
            bool converted = !sameLayout;
            file->ReadObject(1, 1, false, nullptr, &converted, time);
            EXPECT_EQ(converted, !sameLayout);
            EXPECT_EQ(file->GetTypeRecords().at(kTimeManagerClassID).comparisonState, sameLayout ? 0 : 1);
            EXPECT_EQ(time.GetFixedDeltaTime(), 0.1f);
            EXPECT_EQ(time.GetMaximumDeltaTime(), 0.2f);
            EXPECT_EQ(time.GetTimeScale(), 0.3f);
            // The third argument of ReadObject was false here; it decides whether the object is
            // marked persistent.
            EXPECT_FALSE(time.IsPersistent());
        }
    }
}

TEST_F(SerializedFileTest, ReadObjectSetsPersistenceAndBuiltinHideFlags)
{
    const std::vector<UInt8> bytes = Write(SampleWriter());
    for (SerializedFileOptions options : {SerializedFileOptions(0), kSerializedFileBuiltinResources})
    {
        SCOPED_TRACE(options);
        SerializedAssetFile* file = OpenMemory(bytes, options);
        TimeManager time(kMemBaseObject, kCreateObjectDefault);
        file->ReadObject(1, 1, true, nullptr, nullptr, time);
        EXPECT_TRUE(time.IsPersistent());
        // The option alone makes the difference: the same bytes opened without it leave the hide
        // flags at 0.
        EXPECT_EQ(time.GetHideFlags(), options != 0 ? 0x3F : 0);
        // The file adds its own bits to the options it was given, so they do not compare equal to
        // the argument.
        EXPECT_EQ(file->GetOptions(), options | kSerializedFileOptionsAlwaysSet);
        // An absent path ID reads nothing and leaves the outputs as they were.
        TimeManager untouched(kMemBaseObject, kCreateObjectDefault);
        const TypeTree* storedTree = &TimeManagerTree();
        bool converted = true;
        file->ReadObject(99, 1, true, &storedTree, &converted, untouched);
        EXPECT_EQ(storedTree, &TimeManagerTree());
        // The flag is cleared even when nothing is found, while the tree pointer above keeps its
        // value.
        EXPECT_FALSE(converted);
        EXPECT_FALSE(untouched.IsPersistent());
    }
}

TEST_F(SerializedFileTest, TablesAnswerByPathID)
{
    SerializedFileWriter writer(15);
    writer.AddObject(10, kTimeManagerClassID, TimeManagerBytes(1, 2, 3, false));
    writer.AddObject(20, 1011, std::vector<UInt8>(4)); // no such class here
    writer.AddObject(30, kMonoBehaviourClassID, BehaviourBytes(0, 0, false));
    bool ok = false;
    SerializedAssetFile* file = OpenMemory(Write(writer), 0, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(file->HasObject(20));
    // Lies between two stored IDs, so a search that settles for the nearest entry would be caught.
    EXPECT_FALSE(file->HasObject(25));
    EXPECT_EQ(file->GetClassID(30), kMonoBehaviourClassID);
    int classID = 0;
    ScriptTypeReference script;
    MemLabelIdentifier label = kMemDefault;
    EXPECT_FALSE(file->GetObjectInfo(25, classID, script, label));
    EXPECT_EQ(file->GetStoredTypeTree(25), nullptr);
    std::vector<SInt64> producible;
    // Object 20 is left out, because its class cannot be produced here. It still counts as present
    // in the table, as HasObject shows.
    file->CollectProducibleObjects(producible);
    EXPECT_EQ(producible, (std::vector<SInt64>{10, 30}));
    EXPECT_EQ(file->GetHighestPathID(), 30);
    EXPECT_EQ(file->GetTargetPlatform(), 9);
    EXPECT_FALSE(file->isExternalStream);

    // With no objects there is no highest path ID, and the answer is 0.
    SerializedAssetFile* empty = OpenMemory(Write(SerializedFileWriter(15)));
    EXPECT_EQ(empty->GetHighestPathID(), 0);
}

// Reads in table order take a short cut; any other order must still find each object's own bytes.
TEST_F(SerializedFileTest, ObjectsReadInAnyOrderGetTheirOwnBytes)
{
    SerializedFileWriter writer(15);
    // The time scale equals the path ID, so bytes taken from another object show at once. ID 4 is
    // left out on purpose, for the lookup that finds nothing.
    for (SInt64 pathID : {1, 2, 3, 5})
        writer.AddObject(pathID, kTimeManagerClassID, TimeManagerBytes(0.5f, 1.0f, float(pathID), false));
    SerializedAssetFile* file = OpenMemory(Write(writer));
    // In table order first, then backwards, a jump, the same object twice, and at the end a read
    // that follows the absent ID 4.
    for (SInt64 pathID : {1, 2, 3, 5, 2, 1, 3, 3, 5, 1, 4, 2})
    {
        SCOPED_TRACE(pathID);
        TimeManager time(kMemBaseObject, kCreateObjectDefault);
        file->ReadObject(pathID, 1, true, nullptr, nullptr, time);
        // For the absent ID the object must keep the default scale of a newly made one.
        EXPECT_EQ(time.GetTimeScale(), pathID == 4 ? TimeManager(kMemBaseObject, kCreateObjectDefault).GetTimeScale()
                                                   : float(pathID));
    }
    EXPECT_TRUE(Errors().empty());
}

TEST(ExternalFileReferenceListTest, AppendingNeverMovesAnElement)
{
    ExternalFileReferenceList list;
    list.push_back({"first", 1, {1, 2, 3, 4}});
    // The pointer is kept across all the growth below. A std::vector would move its elements when
    // it grows and leave the pointer dangling.
    const ExternalFileReference* first = &list[0];
    for (int i = 1; i < 3000; ++i)
        list.push_back({"n" + std::to_string(i), i, {0, 0, 0, 0}});
    EXPECT_EQ(&list[0], first);
    EXPECT_EQ(first->pathName, "first");
    EXPECT_EQ(list.size(), 3000u);
    EXPECT_EQ(list[2999].pathName, "n2999");
    EXPECT_EQ(list[1024].type, 1024);
    // Growing by resize adds empty references, with no path and a zero GUID.
    list.resize(3002);
    EXPECT_EQ(list[3001].pathName, "");
    EXPECT_EQ(list[3001].guid[2], 0u);
}

// --- the writer's files, every format ---

struct RoundTripCase
{
    UInt32 format;
    bool bigEndian;
    bool trees;
};

class SerializedAssetFileRoundTripTest : public SerializedFileTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(SerializedAssetFileRoundTripTest, ReadsWhatTheWriterWrote)
{
    const RoundTripCase& c = GetParam();
    SerializedFileLayout layout;
    bool ok = false;
    SerializedAssetFile* file = OpenBytes(Write(SampleWriter(c.format, c.bigEndian, c.trees), &layout), 0, &ok);
    // These files have an empty version text, objects and no trees, so the version rule refuses
    // them.
    if (!c.trees && c.format < 7)
    {
        // No version text before format 7, so a file without trees never matches this engine.
        EXPECT_FALSE(ok);
        EXPECT_EQ(file->GetFailure(), SerializedFileFailure::kEngineVersionMismatch);
        return;
    }
    ASSERT_TRUE(ok) << SerializedFileFailureName(file->GetFailure());
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(file->GetHeader().formatVersion, c.format);
    // Holds on a little-endian machine, where only a big-endian file needs its bytes swapped.
    EXPECT_EQ(file->IsByteSwapped(), c.bigEndian);
    EXPECT_EQ(file->HasTypeTrees(), c.trees);
    // The target platform is stored from format 8 on; for older files the reader answers -2.
    EXPECT_EQ(file->GetTargetPlatform(), c.format >= 8 ? 9 : -2);
    EXPECT_EQ(file->GetEngineVersion(), c.format >= 7 ? "5.0.2f1" : "");

    ASSERT_EQ(file->GetExternalRefs().size(), 1u);
    const ExternalFileReference& external = file->GetExternalRefs()[0];
    EXPECT_EQ(external.pathName, "library/other");
    const UInt32 guid[4] = {1, 2, 3, 4};
    const UInt32 noGuid[4] = {0, 0, 0, 0};
    // The GUID and the type of an external reference are stored from format 5 on. Before that both
    // read as zero.
    EXPECT_EQ(std::memcmp(external.guid, c.format >= 5 ? guid : noGuid, sizeof(guid)), 0);
    EXPECT_EQ(external.type, c.format >= 5 ? 3 : 0);

    ASSERT_EQ(file->GetObjectTable().size(), 2u);
    EXPECT_EQ(size_t(file->GetObjectTable()[0].byteStart), layout.objectDataOffsets[0]);
    // From format 11 on, the file stores the script table itself. The sample's objects are no
    // behaviours, so in older formats nothing is extracted and the table stays empty.
    if (c.format >= 11)
    {
        ASSERT_EQ(file->GetScriptTypeRefs().size(), 1u);
        EXPECT_EQ(file->GetScriptTypeRefs()[0].fileIndex, 1);
        EXPECT_EQ(file->GetScriptTypeRefs()[0].pathID, 77);
        EXPECT_EQ(file->GetObjectTable()[1].scriptTypeIndex, 0);
    }
    else
        EXPECT_TRUE(file->GetScriptTypeRefs().empty());

    const TypeTree* stored = file->GetStoredTypeTree(1);
    EXPECT_EQ(stored != nullptr, c.trees);
    if (stored != nullptr)
    {
        // Must hold for recursive and blob trees alike, so neither way of storing may lose
        // anything that the comparison looks at.
        EXPECT_TRUE(TypeTreesEqual(stored->Root(), TimeManagerTree().Root()));
    }

    TimeManager first(kMemBaseObject, kCreateObjectDefault);
    TimeManager second(kMemBaseObject, kCreateObjectDefault);
    file->ReadObject(1, 1, true, nullptr, nullptr, first);
    file->ReadObject(2, 1, true, nullptr, nullptr, second);
    // Exact comparison is right for these floats: their bits are stored and read back without
    // arithmetic.
    EXPECT_EQ(first.GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(first.GetMaximumDeltaTime(), 0.25f);
    EXPECT_EQ(first.GetTimeScale(), 1.0f);
    EXPECT_EQ(second.GetFixedDeltaTime(), 0.5f);
    EXPECT_EQ(second.GetTimeScale(), 2.0f);
    EXPECT_TRUE(Errors().empty());
}

// 14 formats, two byte orders, with and without trees: 56 cases. The ten of formats 2 to 6 without
// trees are expected to be refused.
std::vector<RoundTripCase> AllRoundTrips()
{
    std::vector<RoundTripCase> cases;
    for (UInt32 format = 2; format <= 15; ++format)
        for (bool bigEndian : {false, true})
            for (bool trees : {false, true})
                cases.push_back({format, bigEndian, trees});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, SerializedAssetFileRoundTripTest, ::testing::ValuesIn(AllRoundTrips()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info)
                         {
                             // Builds names such as Format8BigTrees. gtest wants each name to be
                             // unique and made of letters, digits or underscores, so all three
                             // values go in.
                             return "Format" + std::to_string(info.param.format) +
                                    (info.param.bigEndian ? "Big" : "Little") + (info.param.trees ? "Trees" : "NoTrees");
                         });
} // namespace
