// The committed corpus of the Graph answers' codec fuzzer replays cleanly (under the sanitizers
// here): whole answers of the three kinds the game reads, a cut one and one nested too deep.

#include "Platform/SocialNetworkKit/fuzz/GraphAnswerFuzzEntries.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(GraphAnswerFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    const std::filesystem::path folder =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "GraphAnswerFuzzer";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzGraphAnswerOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GE(replayed, 6);
}
