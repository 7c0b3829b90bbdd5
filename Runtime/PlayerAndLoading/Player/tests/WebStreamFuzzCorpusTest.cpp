// Replays the bundle stream's committed fuzz corpus through the fuzzer's own entry, under the
// sanitizers of the normal test build. The seeds are written by the player-data writer; with
// ORVEX_WRITE_FUZZ_CORPUS set, the test first (re)writes them.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/PlayerAndLoading/Player/fuzz/WebStreamFuzzEntries.cpp"

#include "PlayerData/Writer/WebStreamWriter.h"
#include "Runtime/ObjectModel/Memory/tests/MainThreadAllocatorsEnvironment.h"
#include "Runtime/PlayerAndLoading/Serialize/tests/FuzzCorpusReplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;

struct CorpusFile
{
    std::string name;
    std::vector<uint8_t> bytes;
    bool clean; // finishes with every entry written
    std::string error = {}; // when set, the text a broken seed must end with
};

fs::path CorpusDirectory()
{
    return fs::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "WebStreamFuzzer";
}

std::vector<uint8_t> CorpusPattern(size_t count, uint32_t seed)
{
    std::vector<uint8_t> out(count);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i)
    {
        state = state * 1103515245u + 12345u;
        out[i] = (i / 48) % 2 == 0 ? uint8_t(state >> 16) : uint8_t(seed + i / 48);
    }
    return out;
}

std::vector<WebStreamWriterEntry> SeedEntries()
{
    return {{"CAB-5eed", CorpusPattern(1500, 1)}, {"sub/data.resS", CorpusPattern(400, 2)}, {"empty", {}}, {"last", {7}}};
}

std::vector<uint8_t> Selected(uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> input{selector};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

void PatchBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Selector bits (see WebStreamFuzzEntries.h): mode, CRC, piece size, abort.
constexpr uint8_t kWhole = 0, kRawStored = 1, kRawLzma = 2, kCRC = 4, kAbort = 64;
constexpr uint8_t Pieces(int shift)
{
    return uint8_t(shift << 3);
}

std::vector<CorpusFile> MakeCorpus()
{
    std::vector<CorpusFile> corpus;
    for (bool compressed : {false, true})
        for (uint32_t version : {0u, 1u, 2u, 3u})
        {
            WebStreamWriter writer(compressed, version);
            for (const WebStreamWriterEntry& entry : SeedEntries())
                writer.AddEntry(entry);
            writer.SetStoreCRC(true);
            std::vector<uint8_t> stream;
            WebStreamLayout layout;
            EXPECT_TRUE(writer.Write(stream, &layout));
            const std::string name = std::string(compressed ? "lzma" : "raw") + "-v" + std::to_string(version);
            // Stored streams below version 2 have no file size: the download gives it.
            corpus.push_back({name + "-whole", Selected(kWhole | Pieces(7), stream), true});
            corpus.push_back({name + "-p64", Selected(kWhole | Pieces(3), stream), true});
            if (version == 3)
                corpus.push_back({name + "-crc-p1", Selected(kWhole | kCRC | Pieces(0), stream), true});
            corpus.push_back({name + "-abort", Selected(kWhole | kAbort | Pieces(4), stream), false});
            std::vector<uint8_t> cut(stream.begin(), stream.begin() + std::ptrdiff_t(stream.size() * 3 / 4));
            corpus.push_back({name + "-cut", Selected(kWhole | Pieces(5), cut), false});
            if (compressed && version == 3)
            {
                // Hostile LZMA headers. The size must be known and fit 32 bits; all ones is an
                // encoder's "unknown"; a dictionary of 4 GiB is bounded by the data, which decodes.
                const size_t lzma = layout.headerSize;
                std::vector<uint8_t> huge = stream; // the entry caps the 32-bit size
                for (size_t i = 1; i < 9; ++i)
                    huge[lzma + i] = 0xFF;
                corpus.push_back({name + "-huge-sizes", Selected(kWhole | Pieces(7), huge), false});
                std::vector<uint8_t> unknown = stream;
                for (size_t i = 5; i < 13; ++i)
                    unknown[lzma + i] = 0xFF;
                corpus.push_back({name + "-unknown-size", Selected(kWhole | Pieces(7), unknown), false,
                                  "Invalid Orvex Web File (LZMA stream of unknown size)."});
                std::vector<uint8_t> high = stream;
                high[lzma + 9] = 0x01;
                corpus.push_back({name + "-size-high-bits", Selected(kWhole | Pieces(3), high), false,
                                  "Invalid Orvex Web File (LZMA size " +
                                      std::to_string((uint64_t(1) << 32) + layout.archiveSize) +
                                      " does not fit 32 bits)."});
                std::vector<uint8_t> dictionary = stream;
                for (size_t i = 1; i < 5; ++i)
                    dictionary[lzma + i] = 0xFF;
                corpus.push_back({name + "-huge-dictionary", Selected(kWhole | Pieces(4), dictionary), true});
            }
            if (version == 3)
            {
                // A level that ends one byte past the archive could never complete.
                std::vector<uint8_t> past = stream;
                PatchBigEndian(past, layout.levelTableOffset + 4, uint32_t(layout.archiveSize + 1));
                corpus.push_back({name + "-level-past-end", Selected(kWhole | Pieces(5), past), false,
                                  "Invalid Orvex Web File (A level ends at " + std::to_string(layout.archiveSize + 1) +
                                      ", past the data's " + std::to_string(layout.archiveSize) + " bytes)."});
            }
        }

    // The data alone: archives straight into the stored stream, LZMA data into the compressed one.
    std::vector<uint8_t> archive;
    WebStreamLayout layout;
    EXPECT_TRUE(WebStreamWriter::WriteArchive(SeedEntries(), archive, &layout));
    std::vector<uint8_t> lzma;
    EXPECT_TRUE(WebStreamWriter::LzmaCompress(archive.data(), archive.size(), lzma));
    corpus.push_back({"archive-p16", Selected(kRawStored | Pieces(2), archive), true});
    corpus.push_back({"archive-crc", Selected(kRawStored | kCRC | Pieces(7), archive), false});
    corpus.push_back({"lzma-data-p4", Selected(kRawLzma | Pieces(1), lzma), true});
    corpus.push_back({"lzma-data-short", Selected(kRawLzma, std::vector<uint8_t>(lzma.begin(), lzma.begin() + 12)), false});

    // Hostile directories, each refused with its text.
    auto hostile = [&](const std::string& name, std::vector<uint8_t> bytes) {
        corpus.push_back({"hostile-" + name, Selected(kRawStored | Pieces(3), bytes), false});
        std::vector<uint8_t> packed;
        EXPECT_TRUE(WebStreamWriter::LzmaCompress(bytes.data(), bytes.size(), packed));
        corpus.push_back({"hostile-" + name + "-lzma", Selected(kRawLzma | Pieces(7), packed), false});
    };
    for (const auto& [label, entryName] : std::vector<std::pair<std::string, std::string>>{
             {"dotdot", "../x"}, {"absolute", "/abs"}, {"dot", "a/./b"}, {"empty-name", ""},
             {"backslash-dotdot", "a\\..\\..\\x"}})
    {
        std::vector<uint8_t> bad;
        EXPECT_TRUE(WebStreamWriter::WriteArchive({{"CAB-ok", {1, 2}}, {entryName, {3, 4}}}, bad));
        hostile(label, bad);
    }
    // A count the data could hold, but a first name that never ends: only the end can tell.
    std::vector<uint8_t> endless(300, 'a');
    PatchBigEndian(endless, 0, 20);
    hostile("endless-directory", endless);
    std::vector<uint8_t> counted = archive;
    PatchBigEndian(counted, 0, 0xFFFFFFFFu);
    hostile("count", counted);
    std::vector<uint8_t> overlapping = archive;
    PatchBigEndian(overlapping, layout.entries[1].offset, uint32_t(layout.entries[0].start + 10));
    hostile("overlapping", overlapping);
    std::vector<uint8_t> overflowing = archive;
    PatchBigEndian(overflowing, layout.entries[1].size, 0xFFFFFFF0u);
    hostile("overflowing", overflowing);
    return corpus;
}

class WebStreamFuzzCorpusTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeWebStreamFuzzing(true); }
    void TearDown() override
    {
        SetLogCallback(nullptr, false);
        SetPrintConsoleHook(nullptr);
    }
};

TEST_F(WebStreamFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
    {
        std::vector<CorpusFile> corpus = MakeCorpus();
        WriteFuzzCorpus(CorpusDirectory(), corpus);
    }
    EXPECT_GT(ReplayFuzzCorpus(CorpusDirectory(), &FuzzWebStreamOneInput), 0) << "no corpus in " << CorpusDirectory();
}

// The seeds mean something: the clean ones finish with every entry written, the others end in an
// error or an abort, hostile directories with their own texts.
TEST_F(WebStreamFuzzCorpusTest, FreshSeedsFinishAndBrokenOnesFail)
{
    const size_t entryCount = SeedEntries().size();
    for (const CorpusFile& seed : MakeCorpus())
    {
        SCOPED_TRACE(seed.name);
        const WebStreamFuzzOutcome outcome = RunWebStreamFuzzInput(seed.bytes.data(), seed.bytes.size());
        if (seed.clean)
        {
            EXPECT_TRUE(outcome.finished);
            EXPECT_EQ("", outcome.error);
            EXPECT_EQ(entryCount, outcome.entriesComplete);
            continue;
        }
        EXPECT_TRUE(!outcome.finished || !outcome.error.empty());
        if (!seed.error.empty())
        {
            EXPECT_EQ(seed.error, outcome.error);
        }
        if (seed.name.rfind("hostile-", 0) == 0)
        {
            const bool badName = seed.name.find("name") != std::string::npos || seed.name.find("dot") != std::string::npos ||
                                 seed.name.find("absolute") != std::string::npos;
            EXPECT_EQ(badName ? "Invalid Orvex Web File (Bad entry name)." : "Invalid Orvex Web File (Bad directory).",
                      outcome.error);
            EXPECT_EQ(0u, outcome.entriesComplete);
        }
    }
}
} // namespace
