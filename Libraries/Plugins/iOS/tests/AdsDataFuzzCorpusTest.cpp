// The committed corpora of the ad framework's fuzzers replay cleanly (under the sanitizers here).

#include "Libraries/Plugins/iOS/fuzz/AdsDataFuzzEntries.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Feeds each corpus file to `entry` and returns how many there were, so that the caller can notice
// a corpus that has shrunk.
int ReplayCorpus(const char* fuzzer, int (*entry)(const uint8_t*, size_t))
{
    // Derived from this source file's own path, so the source tree must be present where the test
    // runs. A missing folder makes directory_iterator throw.
    const std::filesystem::path folder =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / fuzzer;
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder))
    {
        std::ifstream stream(file.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().filename().string());
        EXPECT_EQ(0, entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ++replayed;
    }
    return replayed;
}
} // namespace

TEST(AdsDataFuzzCorpusTest, CommittedCorporaReplayCleanly)
{
    // Without the lower bound an empty folder would pass with nothing replayed.
    EXPECT_GE(ReplayCorpus("AdsDataFuzzer", FuzzAdsDataOneInput), 5);
    EXPECT_GE(ReplayCorpus("DeltaOfCoinsFuzzer", FuzzDeltaOfCoinsOneInput), 5);
}
