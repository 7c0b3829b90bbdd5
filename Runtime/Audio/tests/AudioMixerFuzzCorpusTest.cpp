// The committed corpus of the mixer constant's fuzzer replays cleanly (under the sanitizers here).

#include "Runtime/Audio/fuzz/MixerFuzzEntries.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// Runs each corpus file through the fuzz entry point, which must return 0; the trace names the
// input that failed.
TEST(AudioMixerFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path().parent_path() /
                                         "fuzz" / "corpus" / "MixerConstantFuzzer";
    int replayed = 0;
    // A missing folder makes the iterator throw, so the count checked at the end is there for an
    // empty one.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra brackets keep this from being read as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzMixerConstantOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << folder;
}
