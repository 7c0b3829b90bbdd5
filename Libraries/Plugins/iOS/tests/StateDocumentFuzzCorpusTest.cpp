// The committed corpus of the state document restore's fuzzer replays cleanly (under the
// sanitizers here). With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds: snapshots of
// the entry's inventory as allItemsBalances gives them, cut, and damaged in their entries.

#include "Libraries/Plugins/iOS/fuzz/StateDocumentFuzzEntries.cpp"

#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Goes from this source file's own path up two levels to the iOS folder, then down to the corpus.
// The path comes from compile time, so the source tree must be reachable there when the test runs.
std::filesystem::path StateDocumentCorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" /
           "StateDocumentFuzzer";
}

class StateDocumentFuzzCorpusTest : public StoreKitTest
{
protected:
    // Binary mode keeps the bytes exactly as given, without newline translation, so a seed replays
    // as it was written.
    static void WriteSeed(const std::string& name, const std::string& text)
    {
        std::ofstream(StateDocumentCorpusFolder() / name, std::ios::binary) << text;
    }

    static std::string Snapshot()
    {
        return *KestroUtils::dictToJsonString(KestroNative::StoreInventory::allItemsBalances());
    }

    // The order matters: the catalogue is loaded first, then the inventory is filled, and only
    // then is there a state to snapshot. The function returns void because ASSERT_TRUE needs that,
    // and a failed assert leaves this function but not the calling test.
    static void WriteSeeds()
    {
        std::filesystem::create_directories(StateDocumentCorpusFolder());
        ASSERT_TRUE(StoreInfo::getInstance().fromJSONString(kFuzzCatalogue));
        MakeFuzzInventory();
        const std::string snapshot = Snapshot();
        WriteSeed("snapshot", snapshot);
        // Half the length leaves a JSON object that is never closed.
        WriteSeed("snapshot-cut", snapshot.substr(0, snapshot.size() / 2));
        // Clearing comes after the full snapshot was taken, so the two seeds show the same
        // catalogue with and without state.
        KestroNative::StoreInventory::clearCurrentState();
        WriteSeed("snapshot-cleared", Snapshot());
        WriteSeed("balance-in-words", R"({"cur": {"balance": 5}, "su": {"balance": "ten"}})");
        WriteSeed("balance-in-a-list", R"({"su": {"balance": [1]}})");
        // Number forms at the edges: a text with a leading space and a minus sign, a text beyond
        // the 32-bit range (99999999999 against 2147483647), and a number in exponent form.
        WriteSeed(
            "balance-texts",
            R"({"cur": {"balance": " -12"}, "su": {"balance": "99999999999"}, "gadA": {"balance": 1e3}})");
        WriteSeed("item-a-number", R"({"cur": {"balance": 5}, "su": 4})");
        WriteSeed("an-array", R"([{"cur": {"balance": 5}}])");
        WriteSeed(
            "upgrade-kinds",
            R"({"gad": {"currentUpgrade": 5}, "eqA": {"currentUpgrade": "cur"}, "su": {"currentUpgrade": "none"}})");
        WriteSeed(
            "equipped-kinds",
            R"({"eqA": {"balance": 1, "equipped": "1"}, "eqB": {"balance": 1, "equipped": 2.5}, "su": {"equipped": true}, "eqG": {"equipped": [true]}})");
        // Covers an id named "ghost", an empty key and an entry with no fields.
        WriteSeed("unknown-ids", R"({"ghost": {"balance": 3}, "": {}, "cur": {}})");
    }
};
} // namespace

TEST_F(StateDocumentFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteSeeds();
    // Drops the catalogue that WriteSeeds may have loaded, so the replay starts from the same
    // registry whether or not the seeds were rewritten.
    StoreInfo::resetForTesting();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(StateDocumentCorpusFolder()))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        // Stream buffer iterators keep whitespace, which formatted reading would skip. The extra
        // parentheses stop the line from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(
            FuzzResetAllItemsBalancesOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            0);
        ++replayed;
    }
    // Without this check an empty folder would pass with nothing replayed.
    EXPECT_GT(replayed, 0) << "no corpus in " << StateDocumentCorpusFolder();
}
