// Replays the committed fuzz corpus through the fuzzers' own entries, under the sanitizers of the
// normal test build. With ORVEX_WRITE_FUZZ_CORPUS set, first (re)writes the writer-made seeds.

// The entries are built with the fuzzers, not with the library: take their one source file here.
#include "Runtime/PlayerAndLoading/Serialize/fuzz/SerializeFuzzEntries.cpp"
#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
namespace fs = std::filesystem;

fs::path CorpusDirectory(const char* name)
{
    // Two parent_path calls drop the file name and then the tests directory, which leaves
    // Serialize/fuzz/corpus/<name>. The path comes from __FILE__, so the source tree must be
    // reachable at run time under the path the compiler was given.
    return fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / name;
}

// Ties a corpus directory to the entry that replays it and to the function that makes its seeds.
struct CorpusCase
{
    const char* name;
    int (*entry)(const uint8_t*, size_t);
    std::vector<SerializeFuzzCorpusFile> (*make)();
};

class SerializeFuzzCorpusTest : public ::testing::TestWithParam<CorpusCase>
{
protected:
    void SetUp() override { InitializeSerializeFuzzing(true); }
    void TearDown() override { SetPrintConsoleHook(nullptr); }
};

TEST_P(SerializeFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    const CorpusCase& c = GetParam();
    // Only the presence of the variable counts, so a value of 0 also triggers writing. Writing
    // comes first so that the same run replays the new seeds.
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteFuzzCorpus(CorpusDirectory(c.name), c.make());
    // Requiring more than zero makes a missing or empty directory fail instead of passing with
    // nothing replayed.
    EXPECT_GT(ReplayFuzzCorpus(CorpusDirectory(c.name), c.entry), 0) << "no corpus in " << CorpusDirectory(c.name);
}

TEST_P(SerializeFuzzCorpusTest, FreshSeedsFromTheWriterReplayCleanly)
{
    const CorpusCase& c = GetParam();
    // These seeds stay in memory, so this test does not depend on the committed directory.
    for (const SerializeFuzzCorpusFile& file : c.make())
    {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(c.entry(file.bytes.data(), file.bytes.size()), 0);
    }
}

// The fuzzed layouts mean something: a clean seed reads back through renames, conversions, reordered
// fields and string arrays in both byte orders.
TEST(SerializeFuzzFixtureTest, CurrentLayoutReadsTheStoredSampleThroughRenamesAndConversions)
{
    InitializeSerializeFuzzing(false);
    FuzzStoredRecord sample = SampleRecord(1);
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        std::vector<uint8_t> bytes = bigEndian ? WriteRecord<StreamWriteSwappedTransfer>(sample)
                                               : WriteRecord<StreamWriteTransfer>(sample);
        FuzzBlocks input(bytes.data(), bytes.size());
        MemoryCacherReadBlocks cacher(input.blocks.data(), bytes.size(), kFuzzBlockSize);
        SafeReadTransfer transfer;
        // The tree describes the stored layout while the destination is FuzzCurrentRecord; that
        // mismatch is what exercises the renames and conversions.
        transfer.SetupReadObject(cacher, StoredTree().Root(), 0, bytes.size(),
                                 bigEndian ? UInt32(kSwapEndianess) : 0u);
        FuzzCurrentRecord read;
        transfer.Transfer(read, "Base");
        transfer.EndReadObject();
        EXPECT_EQ(read.title, "title");
        EXPECT_EQ(read.renamedCount, -7);
        EXPECT_EQ(read.names, sample.names);
        EXPECT_EQ(read.ratio, 0.25);
        EXPECT_EQ(read.small, 200);
        // A sign-extending conversion of a 16-bit 0xFFFF would give -1 here instead of 65535.
        EXPECT_EQ(read.shorts, std::vector<SInt32>({1, 0xFFFF}));
        EXPECT_EQ(read.nested, sample.nested);
        ASSERT_EQ(read.references.size(), 2u);
        EXPECT_EQ(read.references[0].GetInstanceID(), 4);
        EXPECT_EQ(read.added, 5);
        EXPECT_EQ(read.table, sample.table);
        EXPECT_EQ(read.image, sample.image);
        // One third has no exact binary form, so the expected value is narrowed to float first;
        // 0.25 above is exact in either width.
        EXPECT_EQ(read.precise, float(1.0 / 3.0));
    }
}

// The name function gives StreamRead to any name but SafeReadFuzzer, so a third case needs its own
// branch to keep test names unique.
INSTANTIATE_TEST_SUITE_P(
    Readers, SerializeFuzzCorpusTest,
    ::testing::Values(CorpusCase{"SafeReadFuzzer", &FuzzSafeReadOneInput, &MakeSafeReadFuzzCorpus},
                      CorpusCase{"StreamReadFuzzer", &FuzzStreamReadOneInput, &MakeStreamReadFuzzCorpus}),
    [](const ::testing::TestParamInfo<CorpusCase>& info)
    { return std::string(info.param.name) == "SafeReadFuzzer" ? "SafeRead" : "StreamRead"; });
} // namespace
