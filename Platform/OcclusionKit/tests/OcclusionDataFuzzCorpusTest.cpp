// The committed corpus of the occlusion blob fuzzer replays cleanly (under the sanitizers here).
// With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds from the kit's writer: the two-cell
// blob whole, cut short, with a flipped bit, with a spoiled count behind a rewritten checksum, and
// the deprecated magic.

#include "Platform/OcclusionKit/fuzz/OcclusionDataFuzzEntries.cpp"

#include "Platform/OcclusionKit/tests/OckTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::filesystem::path OcclusionCorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" /
           "OcclusionDataFuzzer";
}

std::vector<uint8_t> ReadOcclusionSeed(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteOcclusionSeed(const std::string& name, uint8_t selector, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(OcclusionCorpusFolder() / name, std::ios::binary);
    out.put(char(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteOcclusionSeeds()
{
    const std::vector<uint8_t> blob = OckWriteOrFail(OckTwoCellSource());
    std::filesystem::create_directories(OcclusionCorpusFolder());
    WriteOcclusionSeed("TwoCells", 0, blob);
    WriteOcclusionSeed("TwoCells-fixed", 1, blob);
    WriteOcclusionSeed("TwoCells-cut", 0,
                       std::vector<uint8_t>(blob.begin(), blob.begin() + std::ptrdiff_t(blob.size() / 2)));
    std::vector<uint8_t> flipped = blob;
    flipped[100] ^= 0x10;
    WriteOcclusionSeed("TwoCells-flipped", 0, flipped);
    std::vector<uint8_t> spoiled = blob;
    spoiled[12] = 0xff; // the object count, behind a checksum the entry rewrites
    WriteOcclusionSeed("TwoCells-count", 1, spoiled);
    std::vector<uint8_t> deprecated = blob;
    deprecated[3] = '1';
    WriteOcclusionSeed("Deprecated", 0, deprecated);
}

TEST(OcclusionDataFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteOcclusionSeeds();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OcclusionCorpusFolder()))
    {
        const std::vector<uint8_t> bytes = ReadOcclusionSeed(entry.path());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzOcclusionDataOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << OcclusionCorpusFolder();
}

// The whole seeds load; the damaged ones do not, so the corpus covers both sides of the checks.
TEST(OcclusionDataFuzzCorpusTest, SeedsLoadOrAreRefusedAsNamed)
{
    const std::pair<const char*, OckLoadStatus> seeds[] = {{"TwoCells", OckLoadStatus::kLoaded},
                                                           {"TwoCells-cut", OckLoadStatus::kCorrupt},
                                                           {"TwoCells-flipped", OckLoadStatus::kCorrupt},
                                                           {"Deprecated", OckLoadStatus::kDeprecated}};
    for (const auto& [name, expected] : seeds)
    {
        const std::vector<uint8_t> bytes = ReadOcclusionSeed(OcclusionCorpusFolder() / name);
        ASSERT_GT(bytes.size(), 1u) << name;
        OckLoadStatus status = OckLoadStatus::kEmpty;
        OckData* data = OckLoadData(bytes.data() + 1, bytes.size() - 1, &status);
        EXPECT_EQ(status, expected) << name;
        OckReleaseData(data);
    }
}
} // namespace
