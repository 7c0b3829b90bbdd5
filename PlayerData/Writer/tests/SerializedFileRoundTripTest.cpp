// Every format the writer writes is one the reader reads: formats 2 to 15, both byte orders, with
// and without stored trees; tables, references and object bytes come back as written.

#include "PlayerData/Writer/SerializedFileWriter.h"

#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Internal/MemoryBlockSource.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"
#include "Runtime/PlayerAndLoading/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/PlayerAndLoading/Serialize/StreamWriteTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

namespace
{
constexpr int kTimeManagerClassID = 5;

// The static's initialiser runs once per process, so the SetUp() of every case can call this and
// only the first call registers anything.
void RegisterClassesOnce()
{
    static const bool registered = [] {
        // Naming the registration links the class (it lives above the object model).
        ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(TimeManager));
        // Comes before the lookup: if class 5 is known by then, the remaining registration calls
        // are skipped.
        ObjectRegistryStaticInitialize();
        if (ClassInfoById(kTimeManagerClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        return true;
    }();
    (void)registered;
}

// Gives the object's serialized bytes. The test uses it to confirm the expected size at the start
// and to compare the object that was read at the end.
std::vector<UInt8> StreamBytes(Object& object)
{
    BlockMemoryCacheWriter memory(kMemSerialization);
    StreamWriteTransfer writer(kReadWriteFromSerializedFile);
    writer.SetupWrite(memory);
    object.TransferStreamWrite(writer);
    // Finishes the output before its length and blocks are read.
    writer.CompleteWriting();
    std::vector<UInt8> bytes(memory.FileLength());
    // The writer's memory is a list of separate blocks, not one run of bytes, so each index is
    // split into a block number and a position inside that block.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = memory.GetBlocks()[i / BlockMemoryCacheWriter::kBlockSize][i % BlockMemoryCacheWriter::kBlockSize];
    return bytes;
}

// The time manager stores three floats: its native bytes swapped word by word are the other order.
std::vector<UInt8> SwapWords(std::vector<UInt8> bytes)
{
    // Twelve bytes give the steps 0, 4 and 8; a tail shorter than four bytes would stay as it is.
    // 0.125f is 00 00 00 3E in little-endian order and becomes 3E 00 00 00.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    {
        std::swap(bytes[i], bytes[i + 3]);
        std::swap(bytes[i + 1], bytes[i + 2]);
    }
    return bytes;
}

// Lets unique_ptr end an object through the object system's own call instead of delete.
struct ObjectReleaser
{
    void operator()(Object* object) const { DestroySingleObject(object); }
};

using RoundTripCase = std::tuple<int, bool, bool>; // format, big-endian, trees

class WriterRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    // Produce() looks the class up by its ID, so registration has to come before the test body.
    void SetUp() override { RegisterClassesOnce(); }
};

// Writes two objects with hand-made bytes, opens the result with the player's reader, compares
// header, tables and references, and finally reads one object back into a live instance.
// Assertions tied to a format number cover fields that older formats do not hold.
TEST_P(WriterRoundTripTest, ReaderSeesWhatWasWritten)
{
    const auto [format, bigEndian, trees] = GetParam();

    // Supplies the type tree and the expected size; the bytes stored in the file come from the
    // values below, not from this object.
    std::unique_ptr<Object, ObjectReleaser> source(
        Object::Produce(kTimeManagerClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(source, nullptr);
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    // Values other than the defaults, so that a read that does nothing shows.
    ASSERT_EQ(StreamBytes(*source).size(), 12u) << "three floats";
    std::vector<UInt8> native(12);
    const float values[3] = {0.125f, 0.5f, 3.0f};
    std::memcpy(native.data(), values, 12);
    // Native order goes unchanged into the little-endian file, so the choice takes the host to be
    // little-endian.
    const std::vector<UInt8> stored = bigEndian ? SwapWords(native) : native;

    SerializedFileWriter writer(UInt32(format), bigEndian);
    writer.SetHasTypeTrees(trees);
    SerializedFileWriterType type;
    type.typeID = kTimeManagerClassID;
    type.typeHash[0] = 0xA1B2C3D4u;
    type.tree = &tree;
    writer.AddType(type);
    // Added with the higher path ID first, so the table check below shows that the writer sorts.
    writer.AddObject(20, kTimeManagerClassID, stored);
    writer.AddObject(3, kTimeManagerClassID, stored);
    writer.AddExternalReference({"library/orvex default resources", {0, 0, 14, 0}, 3, "skipped"});
    writer.AddExternalReference({"sharedassets0.assets", {1, 2, 3, 4}, 2, ""});
    // The writer refuses script references in earlier formats. The negative path ID shows that the
    // sign survives.
    if (format >= 11)
        writer.AddScriptTypeReference({2, -77});
    std::vector<UInt8> bytes;
    SerializedFileLayout layout;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, &layout, &error)) << error;

    // Before format 7 there is no version text; such files are only loadable unchecked.
    const SerializedFileOptions options = format < 7 && !trees ? kSerializedFileBuiltinResources : 0;
    auto* file = new SerializedAssetFile;
    const bool ok = file->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 64), nullptr, options);
    // Takes ownership before ok is asserted, so a failed open still releases the file.
    std::unique_ptr<SerializedAssetFile, void (*)(SerializedAssetFile*)> holder(file, [](SerializedAssetFile* f) {
        f->Release();
    });
    ASSERT_TRUE(ok) << SerializedFileFailureName(file->GetFailure());

    EXPECT_EQ(file->GetHeader().formatVersion, UInt32(format));
    EXPECT_EQ(file->IsByteSwapped(), bigEndian);
    // The test sets no platform: 9 is what the writer stores by default, and -2 what the reader
    // reports where the format has no such field.
    EXPECT_EQ(file->GetTargetPlatform(), format >= 8 ? 9 : -2);
    EXPECT_EQ(file->HasTypeTrees(), trees);
    if (format >= 7)
    {
        EXPECT_EQ(file->GetEngineVersion(), "5.0.2f1");
    }

    const std::vector<SerializedObjectEntry>& table = file->GetObjectTable();
    ASSERT_EQ(table.size(), 2u);
    // In path-ID order, though 20 was added first.
    EXPECT_EQ(table[0].pathID, 3);
    EXPECT_EQ(table[1].pathID, 20);
    for (size_t i = 0; i < 2; ++i)
    {
        // The layout's offsets count from the start of the file, so the reader must have added the
        // data offset where the format stores relative starts.
        EXPECT_EQ(size_t(table[i].byteStart), layout.objectDataOffsets[i]);
        EXPECT_EQ(size_t(table[i].byteSize), stored.size());
        EXPECT_EQ(table[i].classID, kTimeManagerClassID);
        EXPECT_EQ(table[i].scriptTypeIndex, -1);
    }
    EXPECT_EQ(file->GetHighestPathID(), 20);

    if (trees)
    {
        const TypeTree* storedTree = file->GetStoredTypeTree(3);
        ASSERT_NE(storedTree, nullptr);
        EXPECT_TRUE(TypeTreesEqual(storedTree->Root(), tree.Root()));
    }
    else
    {
        EXPECT_EQ(file->GetStoredTypeTree(3), nullptr);
    }
    // From format 13 the type record with its hash is there even when the file has no trees.
    if (format >= 13)
    {
        EXPECT_EQ(file->GetTypeRecords().at(kTimeManagerClassID).typeHash[0], 0xA1B2C3D4u);
    }

    const ExternalFileReferenceList& externals = file->GetExternalRefs();
    ASSERT_EQ(externals.size(), 2u);
    EXPECT_EQ(externals[0].pathName, "library/orvex default resources");
    EXPECT_EQ(externals[1].pathName, "sharedassets0.assets");
    // Before format 5 a reference holds neither GUID nor type.
    if (format >= 5)
    {
        EXPECT_EQ(externals[1].guid[3], 4u);
        EXPECT_EQ(externals[1].type, 2);
    }
    if (format >= 11)
    {
        ASSERT_EQ(file->GetScriptTypeRefs().size(), 1u);
        EXPECT_EQ(file->GetScriptTypeRefs()[0].fileIndex, 2);
        EXPECT_EQ(file->GetScriptTypeRefs()[0].pathID, -77);
    }

    // The object reads back into its class: written again it gives the native bytes.
    std::unique_ptr<Object, ObjectReleaser> target(
        Object::Produce(kTimeManagerClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Starts as true so that the expected false can only come from the read itself.
    bool converted = true;
    file->ReadObject(20, 1, false, nullptr, &converted, *target);
    EXPECT_FALSE(converted) << "same layout: the streamed read";
    // Compared with the native bytes for both byte orders: a big-endian file has to be swapped
    // while reading. The fresh target held defaults, so equality also shows that all three floats
    // were read.
    EXPECT_EQ(StreamBytes(*target), native);
}

// Fourteen formats, two byte orders, with and without trees: 56 cases.
std::vector<RoundTripCase> AllRoundTripCases()
{
    std::vector<RoundTripCase> cases;
    for (int format = 2; format <= 15; ++format)
        for (bool bigEndian : {false, true})
            for (bool trees : {false, true})
                cases.emplace_back(format, bigEndian, trees);
    return cases;
}

// Yields names such as "Format7BigTrees"; gtest requires them to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Formats, WriterRoundTripTest, ::testing::ValuesIn(AllRoundTripCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             return "Format" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Big" : "Little") +
                                    (std::get<2>(info.param) ? "Trees" : "NoTrees");
                         });
} // namespace
