// Replays the shader parser's committed fuzz corpus through the fuzzer's own entry, under the
// sanitizers of the normal test build: the project's shaders whole, cut short and garbled.

// The entry is built with the fuzzer, not with the library: take its one source file here.
#include "Runtime/ShadersAndMaterials/fuzz/ShaderParserFuzzEntries.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(ShaderParserFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    const std::filesystem::path folder =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "ShaderParserFuzzer";
    int replayed = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder))
    {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.path().string());
        EXPECT_EQ(FuzzParseShaderOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
