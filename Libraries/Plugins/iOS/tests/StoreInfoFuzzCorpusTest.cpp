// The committed corpus of the catalogue document reader's fuzzer replays cleanly (under the
// sanitizers here). With ORVEX_WRITE_FUZZ_CORPUS set it first rewrites the seeds: the store
// tests' document as given and as the registry writes it, cut, and damaged in its records.

#include "Libraries/Plugins/iOS/fuzz/StoreInfoFuzzEntries.cpp"

#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
// Built from the path of this source file, so the corpus is found in the source tree and not in
// the working folder.
std::filesystem::path StoreInfoCorpusFolder()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / "StoreInfoFuzzer";
}

class StoreInfoFuzzCorpusTest : public StoreKitTest
{
protected:
    // Binary mode writes the text byte for byte. An existing seed of the same name is replaced.
    static void WriteSeed(const std::string& name, const std::string& text)
    {
        std::ofstream(StoreInfoCorpusFolder() / name, std::ios::binary) << text;
    }

    static void WriteSeeds()
    {
        std::filesystem::create_directories(StoreInfoCorpusFolder());
        const std::string document = SampleCatalogue();
        WriteSeed("document", document);
        // The registry must hold the document before the next line can write it back. The two
        // seeds then differ only in what reading and writing change.
        ASSERT_TRUE(StoreInfo::getInstance().fromJSONString(document));
        WriteSeed("document-written", *KestroUtils::dictToJsonString(StoreInfo::getInstance().toDictionary()));
        // The remaining seeds are plain texts, so the registry is emptied again and the replay
        // does not start with the sample catalogue loaded.
        StoreInfo::resetForTesting();
        WriteSeed("document-cut", document.substr(0, document.size() / 2));
        WriteSeed("not-an-object", "[{\"itemId\": \"cur\"}]");
        // Here "goods" is a list, where the reader's normal form is an object with one list per
        // kind.
        WriteSeed("goods-a-list", R"({"goods": [{"itemId": "su"}]})");
        WriteSeed("record-without-id", R"({"currencies": [{"name": "Coins"}], "categories": [{"name": "cat"}]})");
        // Mixes wrong types with an extreme value: a numeric id, an amount with trailing text, and
        // 1e300, which no built-in integer type can hold.
        WriteSeed("numbers-as-texts", R"({"goods": {"goodPacks": [{"itemId": 7, "good_amount": "3x", "purchasableItem": {"purchaseType": "virtualItem", "pvi_amount": 1e300}}]}})");
        WriteSeed("nested-record", R"({"goods": {"equippable": [{"itemId": "e", "equipping": ["global"], "name": {"n": 1}}]}})");
        // The upgrade names no good to belong to, and its link to the previous upgrade is an
        // explicit null.
        WriteSeed("upgrade-without-good", R"({"goods": {"goodUpgrades": [{"itemId": "u", "prev_itemId": null}]}})");
        // Puts a number, a null and a boolean next to one proper id, so the list has to be handled
        // element by element.
        WriteSeed("category-ids", R"({"categories": [{"name": 5, "goods_itemIds": [1, null, true, "eqA"]}]})");
    }
};
} // namespace

TEST_F(StoreInfoFuzzCorpusTest, CommittedCorpusReplaysCleanly)
{
    if (std::getenv("ORVEX_WRITE_FUZZ_CORPUS") != nullptr)
        WriteSeeds();
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(StoreInfoCorpusFolder()))
    {
        std::ifstream file(entry.path(), std::ios::binary);
        // Reads the whole file unformatted, so whitespace and zero bytes reach the entry
        // unchanged.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        // The entry's return value is only a formality. What the replay really looks for is a
        // crash or a sanitizer report while the call runs.
        EXPECT_EQ(FuzzStoreInfoFromJSONStringOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++replayed;
    }
    // Guards against a folder that exists but is empty, where the loop would check nothing.
    EXPECT_GT(replayed, 0) << "no corpus in " << StoreInfoCorpusFolder();
}
