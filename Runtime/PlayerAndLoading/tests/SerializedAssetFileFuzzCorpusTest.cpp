// Replays the serialized-file reader's committed fuzz corpus through the fuzzer's own entry, under
// the sanitizers of the normal test build. The seeds are written by the player-data writer; with
// ORVEX_WRITE_FUZZ_CORPUS set, the test first (re)writes them.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/PlayerAndLoading/fuzz/SerializedAssetFileFuzzEntries.cpp"

#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"
#include "Runtime/PlayerAndLoading/tests/SerializedAssetFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;
using namespace SerializedAssetFileTesting;

// One fuzzer input under its file name. The first byte selects how the file is opened and the rest
// is the serialized file.
struct CorpusFile
{
    std::string name;
    std::vector<UInt8> bytes;
};

// Climbs from this source file to the directory above tests, so it works only where the source
// tree is still at the path used for compiling.
fs::path CorpusDirectory()
{
    return fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "SerializedAssetFileFuzzer";
}

// Old behaviours (format 10 and earlier) keep their script reference in their data.
TypeTree OldBehaviourLayout()
{
    TypeTree tree;
    tree.SetTypeName(tree.Root(), "MonoBehaviour");
    tree.SetName(tree.Root(), "Base");
    const char* types[] = {"PPtr<GameObject>", "UInt8", "PPtr<MonoScript>"};
    const char* names[] = {"m_GameObject", "m_Enabled", "m_Script"};
    const SInt32 sizes[] = {8, 1, 8};
    for (int i = 0; i < 3; ++i)
    {
        TypeTreeIterator child = tree.AddChildNode(tree.Root());
        tree.SetTypeName(child, types[i]);
        tree.SetName(child, names[i]);
        tree.NodeAt(child.Position()).m_ByteSize = sizes[i];
        // Only m_Enabled is aligned: its one byte is padded to four, so m_Script starts at 8 + 4 =
        // 12.
        tree.NodeAt(child.Position()).m_MetaFlag = i == 1 ? UInt32(kAlignBytesFlag) : 0u;
    }
    return tree;
}

// Writes one file with three objects: a time manager, a behaviour that refers to a script, and a
// time manager that is too short. The layout receives the offsets that MakeCorpus patches.
std::vector<UInt8> WriteSeed(UInt32 format, bool bigEndian, bool trees, SerializedFileLayout* layout)
{
    static const TypeTree oldBehaviour = OldBehaviourLayout();
    // Has to come before the lambda below, which produces an object by its class ID.
    RegisterClassesOnce();
    static const TypeTree behaviour = []
    {
        TypeTree tree;
        Object* object = ProduceObject(kMonoBehaviourClassID, 0, kMemBaseObject, kCreateObjectDefault);
        GenerateTypeTree(*object, tree, 0);
        DestroySingleObject(object);
        return tree;
    }();

    SerializedFileWriter writer(format, bigEndian);
    writer.SetHasTypeTrees(trees);
    writer.AddType(kTimeManagerClassID, &TimeManagerTree());
    writer.AddType(kMonoBehaviourClassID, format <= 10 ? &oldBehaviour : &behaviour);
    writer.AddExternalReference({"library/orvex default resources", {0, 0, 14, 0}, 0, "x"});
    writer.AddExternalReference({"sharedassets0.assets", {5, 6, 7, 8}, 2, ""});
    writer.AddObject(1, kTimeManagerClassID, TimeManagerBytes(0.02f, 0.1f, 1.0f, bigEndian));
    SerializedFileWriterObject script;
    script.pathID = 2;
    script.typeID = kMonoBehaviourClassID;
    script.classID = kMonoBehaviourClassID;
    if (format <= 10)
    {
        // The two zeros are m_GameObject, a null reference.
        for (SInt32 value : {0, 0})
            AppendInt32(script.bytes, value, bigEndian);
        // Format 3 trees keep no alignment flags: its behaviours were stored unpadded.
        if (format == 3)
            script.bytes.push_back(1);
        else
            script.bytes.insert(script.bytes.end(), {1, 0, 0, 0});
        // m_Script as file index 2 and path ID 40. Index 0 means this file, so 2 is the second
        // external reference and the last valid one.
        AppendInt32(script.bytes, 2, bigEndian);
        AppendInt32(script.bytes, 40, bigEndian);
    }
    else
    {
        script.bytes = BehaviourBytes(0, 5, bigEndian);
        // Index 0 is the reference {1, 12000} into the first external file, the pair that the
        // reader turns into a built-in terrain.
        script.scriptTypeIndex = 0;
        writer.AddScriptTypeReference({1, 12000});
        writer.AddScriptTypeReference({2, 40});
    }
    writer.AddObject(script);
    // One byte short of what the class reads: the mismatch report.
    std::vector<UInt8> shortTime = TimeManagerBytes(0.5f, 0.5f, 0.5f, bigEndian);
    shortTime.pop_back();
    // Opening a file does not read its objects, so a seed with this short object still counts as a
    // clean one.
    writer.AddObject(3, kTimeManagerClassID, shortTime);
    std::vector<UInt8> bytes;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has one to return.
    EXPECT_TRUE(writer.Write(bytes, layout, &error)) << error;
    return bytes;
}

// Each of the 15 seeds gives four inputs: two clean ones with different selectors, one cut short
// and one with a false object count, 60 in all.
std::vector<CorpusFile> MakeCorpus()
{
    struct Seed
    {
        UInt32 format;
        bool bigEndian;
        bool trees;
    };
    const Seed seeds[] = {{15, false, false}, {15, true, true}, {14, false, true}, {13, true, true},
                          {12, false, true},  {11, false, true}, {11, true, true}, {10, false, true},
                          {10, true, true},   {9, false, true},  {8, true, true},  {6, false, true},
                          {5, true, true},    {3, false, true},  {2, false, true}};
    std::vector<CorpusFile> corpus;
    for (const Seed& seed : seeds)
    {
        SerializedFileLayout layout;
        std::vector<UInt8> bytes = WriteSeed(seed.format, seed.bigEndian, seed.trees, &layout);
        const std::string name = "f" + std::to_string(seed.format) + (seed.bigEndian ? "-big" : "-little") +
                                 (seed.trees ? "-trees" : "");
        // Bit 0 of the selector opens the file as built-in resources, so 0 and 3 cover both ways.
        for (UInt8 selector : {UInt8(0), UInt8(3)})
        {
            std::vector<UInt8> input{selector};
            input.insert(input.end(), bytes.begin(), bytes.end());
            corpus.push_back({name + "-s" + std::to_string(selector), input});
        }
        // Broken variants: cut short, and an object count that the metadata cannot hold.
        std::vector<UInt8> cut{0};
        // Keeps the first half of the bytes, while the header still states the full size.
        cut.insert(cut.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
        corpus.push_back({name + "-cut", cut});
        std::vector<UInt8> counted{1};
        // Changes the bytes in place, so it must follow the clean and cut copies taken above.
        PatchUInt32(bytes, layout.objectCountOffset, 0x7FFFFFF0u, seed.bigEndian);
        counted.insert(counted.end(), bytes.begin(), bytes.end());
        corpus.push_back({name + "-count", counted});
    }
    return corpus;
}

class SerializedAssetFileFuzzCorpusTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeSerializedAssetFileFuzzing(true); }
    // Leaves no console hook behind for the tests that run later in this process.
    void TearDown() override { SetPrintConsoleHook(nullptr); }
};

TEST_F(SerializedAssetFileFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    // Any value counts, even an empty one. Writing comes first, so the replay below already uses
    // the new seeds.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteFuzzCorpus(CorpusDirectory(), MakeCorpus());
    // Requires at least one replayed input; otherwise an empty directory would pass unnoticed.
    EXPECT_GT(ReplayFuzzCorpus(CorpusDirectory(), &FuzzSerializedAssetFileOneInput), 0) << "no corpus in " << CorpusDirectory();
}

// The seeds mean something: each clean one opens, whatever its format and byte order, and only
// the broken variants are refused.
TEST_F(SerializedAssetFileFuzzCorpusTest, FreshSeedsOpenAndBrokenOnesAreRefused)
{
    for (const CorpusFile& seed : MakeCorpus())
    {
        SCOPED_TRACE(seed.name);
        auto* file = new SerializedAssetFile;
        const bool ok = file->InitializeReadFromSource(
            std::make_unique<MemoryBlockSource>(std::vector<UInt8>(seed.bytes.begin() + 1, seed.bytes.end()), 64),
            nullptr, (seed.bytes[0] & 1) ? kSerializedFileBuiltinResources : 0);
        const bool broken = seed.name.ends_with("-cut") || seed.name.ends_with("-count");
        EXPECT_EQ(ok, !broken) << SerializedFileFailureName(file->GetFailure());
        if (ok)
        {
            // The three objects from WriteSeed, the short one included.
            EXPECT_EQ(file->GetObjectTable().size(), 3u);
        }
        // A refused file is released like one that opened; the refusal does not delete it.
        file->Release();
        // Runs the same input through the fuzzer's entry too, this time with its selector byte.
        EXPECT_EQ(FuzzSerializedAssetFileOneInput(seed.bytes.data(), seed.bytes.size()), 0);
    }
}
} // namespace
