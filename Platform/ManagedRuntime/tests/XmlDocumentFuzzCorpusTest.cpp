// The committed corpus of the XML document reader's fuzzer replays cleanly (under the sanitizers
// here): the sample mission file whole and cut, nodes of every kind, 20,000 nested elements and
// two roots.

#include "Platform/ManagedRuntime/fuzz/XmlDocumentFuzzEntries.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
std::filesystem::path XmlCorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "XmlDocumentFuzzer";
}
} // namespace

TEST(XmlDocumentFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(XmlCorpusFolder()))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(FuzzXmlDocumentOneInput(bytes.data(), bytes.size()), 0);
        ++replayed;
    }
    EXPECT_EQ(replayed, 5) << "corpus in " << XmlCorpusFolder();
}
