// Replays the script component fuzzer's committed corpus through the fuzzer's own entry, under
// the sanitizers of the normal test build. The seeds are serialized files written by the
// player-data writer around behaviours written through the command lists; with
// ORVEX_WRITE_FUZZ_CORPUS set, the test first (re)writes them.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/Mono/tests/fuzz/ScriptComponentFuzzEntries.cpp"
#include "PlayerData/Writer/SerializedFileWriter.h"

#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/Mono/ScriptSerializer.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
namespace fs = std::filesystem;

struct CorpusFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};

fs::path CorpusDirectory()
{
    return fs::path(__FILE__).parent_path() / "fuzz" / "corpus" / "ScriptComponentFuzzer";
}

TypeTreeIterator ChildNamed(const TypeTree& tree, const char* name)
{
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.NextSibling())
        if (std::string(it.Name()) == name)
            return it;
    return {};
}

// How the seed's stored layout relates to today's class.
enum class Layout
{
    kNone,          // no trees: the stream read
    kEqual,         // the class's own layout: the file reads it as a stream
    kNativeRenamed, // a native field renamed: the converting read, the script's fields by the stream path
    kScriptRenamed, // a script field renamed: the converting read throughout
};

// `cut` set: the behaviours' data ends half-way (their reads run out of bytes).
std::vector<uint8_t> WriteSeedFile(Layout layout, bool cut = false)
{
    TypeTree tree;
    std::vector<uint8_t> behaviour = ScriptComponentFuzzSeedBehaviour(tree);
    EXPECT_FALSE(behaviour.empty());
    if (cut)
        behaviour.resize(behaviour.size() / 2);
    if (layout == Layout::kNativeRenamed)
        tree.SetName(ChildNamed(tree, "m_Enabled"), "m_WasEnabled");
    else if (layout == Layout::kScriptRenamed)
        tree.SetName(ChildNamed(tree, "m_Int"), "m_FormerInt");
    SerializedFileWriter writer(15, false);
    writer.SetHasTypeTrees(layout != Layout::kNone);
    writer.AddType(kMonoBehaviourClassID, layout != Layout::kNone ? &tree : nullptr);
    for (SInt64 pathID : {SInt64(1), SInt64(4)})
    {
        SerializedFileWriterObject object;
        object.pathID = pathID;
        object.typeID = kMonoBehaviourClassID;
        object.classID = kMonoBehaviourClassID;
        object.bytes = behaviour;
        writer.AddObject(object);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(writer.Write(bytes, nullptr, &error)) << error;
    return bytes;
}

std::vector<CorpusFile> MakeCorpus()
{
    const std::pair<Layout, const char*> layouts[] = {{Layout::kNone, "no-trees"},
                                                      {Layout::kEqual, "equal-trees"},
                                                      {Layout::kNativeRenamed, "native-renamed"},
                                                      {Layout::kScriptRenamed, "script-renamed"}};
    std::vector<CorpusFile> corpus;
    for (const auto& [layout, name] : layouts)
    {
        const std::vector<uint8_t> bytes = WriteSeedFile(layout);
        for (uint8_t selector : {uint8_t(0), uint8_t(1)})
        {
            std::vector<uint8_t> input{selector};
            input.insert(input.end(), bytes.begin(), bytes.end());
            corpus.push_back({std::string(name) + "-s" + std::to_string(selector), input});
        }
        const std::vector<uint8_t> cut = WriteSeedFile(layout, true);
        std::vector<uint8_t> input{0};
        input.insert(input.end(), cut.begin(), cut.end());
        corpus.push_back({std::string(name) + "-cut", input});
    }
    return corpus;
}

class ScriptComponentFuzzCorpusTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeScriptComponentFuzzing(false, true); }
    void TearDown() override { SetPrintConsoleHook(nullptr); }
};

TEST_F(ScriptComponentFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteFuzzCorpus(CorpusDirectory(), MakeCorpus());
    EXPECT_GT(ReplayFuzzCorpus(CorpusDirectory(), &FuzzScriptComponentOneInput), 0) << "no corpus in " << CorpusDirectory();
}

// The seeds mean something: every field comes back from each layout, the converting read takes
// the stream path exactly where the script's stored fields are today's, and behaviours whose
// data ends half-way read without harm.
TEST_F(ScriptComponentFuzzCorpusTest, FreshSeedsLoadEveryFieldOnTheirPath)
{
    struct Case
    {
        Layout layout;
        int64_t fastPaths; // per behaviour read
        bool intRead;
    };
    const Case cases[] = {{Layout::kNone, 0, true},
                          {Layout::kEqual, 0, true},
                          {Layout::kNativeRenamed, 1, true},
                          {Layout::kScriptRenamed, 0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.layout));
        const std::vector<uint8_t> bytes = WriteSeedFile(c.layout);
        ScopedReferences references;
        auto* file = new SerializedAssetFile;
        ASSERT_TRUE(file->InitializeReadFromSource(std::make_unique<MemoryBlockSource>(bytes, 64), nullptr, 0));
        MonoBehaviour* behaviour = NewBoundBehaviour();
        ASSERT_NE(behaviour, nullptr);
        const int64_t before = ScriptSerializer::GetSafeReadFastPathCount();
        file->ReadObject(1, 1, false, nullptr, nullptr, *behaviour);
        EXPECT_EQ(ScriptSerializer::GetSafeReadFastPathCount() - before, c.fastPaths);
        auto* script = reinterpret_cast<FuzzEveryKindScript*>(behaviour->GetInstance());
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->m_Int, c.intRead ? -123456 : 0);
        EXPECT_EQ(script->m_ULong, 12345678901234ULL);
        EXPECT_EQ(ScriptingStringToCpp(script->m_Text), "h\xC3\xA9llo, fuzzer");
        ASSERT_NE(script->m_Floats, nullptr);
        EXPECT_EQ(script->m_Floats->m_Size, 2);
        ASSERT_NE(script->m_Nested, nullptr);
        EXPECT_EQ(ScriptingStringToCpp(script->m_Nested->m_Label), "nested");
        ASSERT_NE(script->m_NestedList, nullptr);
        EXPECT_EQ((*script->m_NestedList)[0]->m_Value, 12);
        EXPECT_EQ(script->m_Point.y, 4);
        EXPECT_EQ(script->m_Color32.a, 0x44);
        EXPECT_EQ(script->m_Mask.m_Bits, 0x5u);
        EXPECT_EQ(script->m_Reference, ScriptingWrapperForInstanceID(World().scriptID, false));
        ASSERT_NE(script->m_Path, nullptr);
        EXPECT_EQ(static_cast<Vector3f*>(script->m_Path->ElementAddress(1, sizeof(Vector3f)))->z, 7.0f);
        EXPECT_NE(script->m_Curve, nullptr);
        DestroySingleObject(behaviour);
        file->Release();

        const std::vector<uint8_t> cutFile = WriteSeedFile(c.layout, true);
        std::vector<uint8_t> cut{0};
        cut.insert(cut.end(), cutFile.begin(), cutFile.end());
        EXPECT_EQ(FuzzScriptComponentOneInput(cut.data(), cut.size()), 0);
    }
}

// What a read makes through the memory manager (the native records of curves, gradients, offsets
// and styles held by the fields' objects) is freed on every path, cut reads included, once the
// collector has finalized the objects the read left.
TEST_F(ScriptComponentFuzzCorpusTest, ReadsFreeWhatTheyAllocatedOnEveryPath)
{
    const BaseAllocator* allocator = AllocatorForLabel(kMemScriptManager);
    ASSERT_NE(allocator, nullptr);
    const auto settle = [allocator] {
        for (int round = 0; round < 3; ++round)
        {
            Managed::GarbageCollect();
            Managed::WaitForPendingFinalizers();
        }
        return allocator->GetAllocationCount();
    };
    for (const Layout layout : {Layout::kNone, Layout::kEqual, Layout::kNativeRenamed, Layout::kScriptRenamed})
        for (const bool cut : {false, true})
        {
            SCOPED_TRACE(int(layout) * 2 + int(cut));
            const std::vector<uint8_t> file = WriteSeedFile(layout, cut);
            std::vector<uint8_t> input{0};
            input.insert(input.end(), file.begin(), file.end());
            // The first read of a layout makes what later reads share (the converting read's caches).
            FuzzScriptComponentOneInput(input.data(), input.size());
            const int before = settle();
            constexpr int kReads = 30;
            for (int i = 0; i < kReads; ++i)
                FuzzScriptComponentOneInput(input.data(), input.size());
            // Each read makes eight records or more. The collector scans conservatively, so a
            // stale word may keep a few; a record kept per read would leave at least kReads.
            EXPECT_LT(settle() - before, kReads);
        }
}
} // namespace
