// The script side's catalogue registry over the native one: the document written by first match
// and handed over with the version, the registry built from the stored copy (so a catalogue
// stored before wins until the version grows), its lookups and their failures, and the Save forms.

#include "Game/VirtualGoods/tests/StoreKitScriptTestSupport.h"

#include "Game/VirtualGoods/StoreExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace KestroKit
{
namespace
{
using StoreKitScriptTests::CatchRaised;
using StoreKitScriptTests::ParseDocument;
using StoreKitScriptTests::S;

// The comparisons built on this check order, duplicates and length at once, because ids are copied
// in list order and nothing is dropped. The list is taken by reference, so a shared list has to be
// dereferenced by the caller; GetUpgradesForVirtualGood can return null, and that must be tested
// first.
template <typename List>
std::vector<std::string> IdsOf(const List& list)
{
    std::vector<std::string> ids;
    for (const auto* item : list)
        ids.push_back(item->ID());
    return ids;
}

// Reads the key straight from the native key-value storage instead of asking the registry, so a
// test can tell what was persisted from what is only held in memory.
std::string StoredDocument()
{
    return KeyValueStorage::GetValue("meta.storeinfo");
}

using StoreInfoTest = StoreKitScriptTest;

TEST_F(StoreInfoTest, TheRegistryIsBuiltFromTheStoredCopy)
{
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue()));
    EXPECT_EQ(IdsOf(*StoreInfo::Currencies()), std::vector<std::string>{"cur"});
    // Kind by kind in the reading order, each in document order.
    EXPECT_EQ(IdsOf(*StoreInfo::Goods()), (std::vector<std::string>{"su", "life", "gad", "eqA", "eqB", "eqG",
                                                                     "suPack", "gadC", "gadA", "gadB"}));
    // One currency plus the ten goods listed above make 11; the categories are kept apart and are
    // not counted as items.
    EXPECT_EQ(StoreInfo::VirtualItems()->size(), 11u);
    EXPECT_EQ(StoreInfo::GetItemByItemId("eqB")->ID(), "eqB");
    // Compares the exact runtime class. The lookup returns a base item, so this shows that the
    // reading step created the kind named by the section, not just something with the right id.
    EXPECT_EQ(Managed::ObjectGetClass(StoreInfo::GetItemByItemId("eqB")), Managed::ClassOf<EquippableVG>());
    // A pointer comparison: the lookup by good id and the category list must lead to the same
    // object, not to two equal ones.
    EXPECT_EQ(StoreInfo::GetCategoryForVirtualGood("eqA"), StoreInfo::Categories()->at(0));
    EXPECT_EQ(Managed::StringToUTF8(StoreInfo::GetCategoryForVirtualGood("eqB")->Name), "cat");
    // The native registry has the same catalogue and the stored document is what it kept.
    const JSONObject stored = ParseDocument(StoredDocument());
    // The three upgrade levels are gadA, gadB and gadC, the same ones that end the goods list
    // above.
    EXPECT_EQ(stored.GetField("goods").GetField("goodUpgrades").Count(), 3u);
    for (const char* line : {"KESTRO/ORVEX StoreInfo Setting store assets in KestroInfo",
                             "KESTRO/ORVEX StoreInfo pushing IStoreAssets to StoreInfo on iOS side",
                             "KESTRO/ORVEX StoreInfo done! (pushing data to StoreAssets on iOS side)"})
        EXPECT_EQ(LineCount(line), 1) << line;
    EXPECT_TRUE(LoggedStarting("KESTRO/ORVEX StoreInfo the metadata-economy json (from DB) is {"));
    EXPECT_FALSE(QuitRequested());
}

TEST_F(StoreInfoTest, APriceChangedWithoutAVersionBumpChangesNothing)
{
    // The catalogue argument is the price of "su" and the second number is the assets version, so
    // this stores price 5 under version 1.
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue(5), 1));
    // A new process: the native registry comes back from the stored copy.
    ::StoreInfo::resetForTesting();
    // Both sides have to forget their registries. The stored document is left alone, and it is
    // what the next SetStoreAssets is measured against.
    ResetScriptSide();
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue(9), 1));
    auto* su = static_cast<SingleUseVG*>(StoreInfo::GetItemByItemId("su"));
    // Version 1 is not above the stored version 1, so the new document with price 9 is dropped and
    // the script side reads back 5.
    EXPECT_EQ(static_cast<PurchaseWithVirtualItem*>(su->m_PurchaseType)->Amount, 5);
    // A higher version replaces it.
    ::StoreInfo::resetForTesting();
    ResetScriptSide();
    // Same price 9 as before, but version 2 is above the stored 1, so this time the document is
    // replaced and 9 arrives.
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue(9), 2));
    su = static_cast<SingleUseVG*>(StoreInfo::GetItemByItemId("su"));
    EXPECT_EQ(static_cast<PurchaseWithVirtualItem*>(su->m_PurchaseType)->Amount, 9);
}

TEST_F(StoreInfoTest, GoodsAreWrittenByFirstMatchAndReadByKindWhateverTheGameOrder)
{
    // The goods go in as up, pack, eq, life, su, exactly the reverse of the order expected back. A
    // registry that simply kept the game's order would fail the comparison below.
    TracedVector<VirtualGood*> goods;
    goods.push_back(UpgradeVG::New(S("life"), S(""), S(""), S("U"), S(""), S("up"), PurchaseWithVirtualItem::New(S("cur"), 1)));
    goods.push_back(SingleUsePackVG::New(S("su"), 2, S("P"), S(""), S("pack"), PurchaseWithVirtualItem::New(S("cur"), 1)));
    goods.push_back(EquippableVG::New(EquippingModel::Local(), S("E"), S(""), S("eq"), PurchaseWithVirtualItem::New(S("cur"), 1)));
    goods.push_back(LifetimeVG::New(S("L"), S(""), S("life"), PurchaseWithVirtualItem::New(S("cur"), 1)));
    goods.push_back(SingleUseVG::New(S("S"), S(""), S("su"), PurchaseWithVirtualItem::New(S("cur"), 1)));
    TracedVector<VirtualCurrency*> currencies;
    currencies.push_back(VirtualCurrency::New(S("C"), S(""), S("cur")));
    StoreInfo::SetStoreAssets(AssetsOf(currencies, goods, {}, 1));
    // This order comes from the document's sections: single use, lifetime, equippable, packs,
    // upgrades. The position in the game's own list plays no part across kinds.
    EXPECT_EQ(IdsOf(*StoreInfo::Goods()), (std::vector<std::string>{"su", "life", "eq", "pack", "up"}));
    // Equippable goods and levels never land in "lifetime".
    const JSONObject stored = ParseDocument(StoredDocument());
    const JSONObject& sections = stored.GetField("goods");
    // The count of 1 is "life" alone. Each good is written to one section, so a good that could
    // match several kinds must be tested for its more specific kind first.
    EXPECT_EQ(sections.GetField("lifetime").Count(), 1u);
    EXPECT_EQ(sections.GetField("equippable").At(0).GetField("itemId").AsString(), "eq");
    EXPECT_EQ(sections.GetField("goodUpgrades").At(0).GetField("itemId").AsString(), "up");
    EXPECT_EQ(sections.GetField("goodPacks").At(0).GetField("itemId").AsString(), "pack");
}

TEST_F(StoreInfoTest, UpgradeLookupsKeepTheDocumentOrderAndFollowTheLinks)
{
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue()));
    // The pointer is asserted before use because a good without levels gives null here, and the
    // next line dereferences it.
    const std::shared_ptr<StoreInfo::UpgradeList> levels = StoreInfo::GetUpgradesForVirtualGood("gad");
    ASSERT_TRUE(levels);
    EXPECT_EQ(IdsOf(*levels), (std::vector<std::string>{"gadC", "gadA", "gadB"}));
    // First and last come from the links between levels, not from list positions: the list starts
    // with gadC and ends with gadB, yet the first level is gadA and the last is gadC.
    EXPECT_EQ(StoreInfo::GetFirstUpgradeForVirtualGood("gad")->ID(), "gadA");
    EXPECT_EQ(StoreInfo::GetLastUpgradeForVirtualGood("gad")->ID(), "gadC");
    // The registry's own list, not a copy.
    EXPECT_EQ(StoreInfo::GetUpgradesForVirtualGood("gad"), levels);
    // No levels means a null pointer, not an empty list, so callers have to test the result before
    // walking it. The first and last lookups answer null in the same case and do not raise.
    EXPECT_FALSE(StoreInfo::GetUpgradesForVirtualGood("life"));
    EXPECT_EQ(StoreInfo::GetFirstUpgradeForVirtualGood("life"), nullptr);
    EXPECT_EQ(StoreInfo::GetLastUpgradeForVirtualGood("life"), nullptr);
    for (const char* line : {"KESTRO/ORVEX StoreInfo Trying to fetch upgrades of a good with itemId: gad",
                             "KESTRO/ORVEX StoreInfo Trying to fetch first upgrade of a good with itemId: gad",
                             "KESTRO/ORVEX StoreInfo Trying to fetch last upgrade of a good with itemId: gad"})
        EXPECT_GE(LineCount(line), 1) << line;
}

TEST_F(StoreInfoTest, LookupsOfWhatIsNotThereRaise)
{
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue()));
    // The lambda discards the result; only the raised error matters. Its class and message are
    // both compared, so rewording the message breaks this test.
    const StoreKitScriptTests::RaisedError item = CatchRaised([] { StoreInfo::GetItemByItemId("nope"); });
    ASSERT_TRUE(item.Raised());
    EXPECT_EQ(item.m_Class, "VirtualItemNotFoundException");
    EXPECT_EQ(item.m_Message, "Virtual item was not found when searching with itemId=nope");
    EXPECT_EQ(LineCount("KESTRO/ORVEX StoreInfo Trying to fetch an item with itemId: nope"), 1);
    // Ids compare exactly.
    EXPECT_TRUE(CatchRaised([] { StoreInfo::GetItemByItemId("CUR"); }).Raised());
    // "su" is a known item but belongs to no category. The category lookup raises the same
    // exception class as an unknown item, and only the message tells the two cases apart.
    const StoreKitScriptTests::RaisedError category = CatchRaised([] { StoreInfo::GetCategoryForVirtualGood("su"); });
    ASSERT_TRUE(category.Raised());
    EXPECT_EQ(category.m_Class, "VirtualItemNotFoundException");
    EXPECT_EQ(category.m_Message, "Virtual item was not found when searching with goodItemId of category=su");
    EXPECT_EQ(LineCount("KESTRO/ORVEX StoreInfo Trying to fetch a category for a good with itemId: su"), 1);
}

TEST_F(StoreInfoTest, SaveWithoutStoringMovesTheItemToTheEndAndLeavesTheStoredText)
{
    const std::string document = R"({"currencies": [{"itemId": "a", "name": "A"}, {"itemId": "b", "name": "B"}]})";
    StoreInfo::SetStoreAssets(Assets(document));
    // Taken after loading and before the first Save, so the later comparison shows whether Save
    // touched the storage.
    const std::string before = StoredDocument();
    EXPECT_EQ(IdsOf(*StoreInfo::Currencies()), (std::vector<std::string>{"a", "b"}));
    VirtualCurrency* renamed = VirtualCurrency::New(S("Renamed"), S(""), S("a"));
    // Saving replaces by id: the old "a" is taken out and the new object is appended, which turns
    // a, b into b, a. The lookup then returns the very object passed in.
    StoreInfo::Save(renamed, false);
    EXPECT_EQ(IdsOf(*StoreInfo::Currencies()), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(StoreInfo::GetItemByItemId("a"), renamed);
    EXPECT_EQ(StoredDocument(), before);

    // The item is already last, so saving it again keeps it at index 1, where the stored document
    // is checked next. Only this second form writes the text.
    StoreInfo::Save(renamed, true);
    const JSONObject stored = ParseDocument(StoredDocument());
    EXPECT_EQ(stored.GetField("currencies").At(1).GetField("name").AsString(), "Renamed");
    EXPECT_TRUE(LoggedStarting("KESTRO/ORVEX StoreInfo saving StoreInfo to DB. json is: {"));
}

TEST_F(StoreInfoTest, ASavedUpgradeLevelIsAppendedToItsGoodsListOnceMore)
{
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue()));
    auto* level = static_cast<UpgradeVG*>(StoreInfo::GetItemByItemId("gadA"));
    TracedVector<VirtualItem*> items;
    items.push_back(level);
    // The two lists treat a known id differently. The goods list removes the old entry before
    // appending, so gadA moves to the end; the upgrade list of "gad" only appends, so it grows
    // from three entries to four with gadA in it twice.
    StoreInfo::Save(std::vector<VirtualItem*>(items.begin(), items.end()), false);
    EXPECT_EQ(IdsOf(*StoreInfo::GetUpgradesForVirtualGood("gad")), (std::vector<std::string>{"gadC", "gadA", "gadB", "gadA"}));
    EXPECT_EQ(IdsOf(*StoreInfo::Goods()).back(), "gadA");
}

TEST_F(StoreInfoTest, ADocumentWithoutGoodsLoadsCurrenciesAndCategoriesOnly)
{
    // The category names "x", which no record defines. The category lookup still finds it, because
    // it is filled from the listed ids without needing the goods themselves.
    StoreInfo::SetStoreAssets(Assets(R"({"currencies": [{"itemId": "cur"}],
        "categories": [{"name": "cat", "goods_itemIds": ["x"]}]})"));
    EXPECT_EQ(StoreInfo::Currencies()->size(), 1u);
    EXPECT_TRUE(StoreInfo::Goods()->empty());
    EXPECT_EQ(StoreInfo::Categories()->size(), 1u);
    EXPECT_EQ(Managed::StringToUTF8(StoreInfo::GetCategoryForVirtualGood("x")->Name), "cat");
}

TEST_F(StoreInfoTest, NullAssetsAreLoggedAndLeaveTheRegistry)
{
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue()));
    // Holding the shared pointer lets the test check afterwards that the registry kept the same
    // list object, not a rebuilt one of equal content.
    const std::shared_ptr<StoreInfo::GoodList> goods = StoreInfo::Goods();
    // The log must be emptied here, since the whole list of lines is compared below and the first
    // SetStoreAssets logs as well.
    StoreKitScriptTests::Lines().clear();
    StoreInfo::SetStoreAssets(nullptr);
    EXPECT_EQ(LineTexts(), (std::vector<std::string>{"KESTRO/ORVEX StoreInfo Setting store assets in KestroInfo",
                                                     "KESTRO/ORVEX StoreInfo The given store assets can't be null!"}));
    EXPECT_EQ(StoreInfo::Goods(), goods);
    EXPECT_EQ(goods->size(), 10u);
}

TEST_F(StoreInfoTest, WithNothingStoredTheQuitIsRequestedAndTheRegistryIsEmpty)
{
    // The native storage failed to keep the document: nothing under "meta.storeinfo".
    StoreInfo::SetStoreAssets(Assets(SampleCatalogue()));
    // This reference keeps the old map alive. Loading puts new containers in place and does not
    // clear the old ones, so the map still has 11 entries at the end.
    const std::shared_ptr<StoreInfo::ItemMap> before = StoreInfo::VirtualItems();
    KeyValueStorage::DeleteKeyValue("meta.storeinfo");
    StoreKitScriptTests::Lines().clear();
    // The probe runs the load step alone. Going through SetStoreAssets would hand the document
    // over again before reading it.
    StoreKitScriptTests::StoreInfoProbe::InitializeFromDB();
    EXPECT_EQ(LineCount("KESTRO/ORVEX StoreInfo store json is not in DB. Make sure you initialized KestroStore "
                        "with your Store assets. The App will shut down now."),
              1);
    EXPECT_TRUE(QuitRequested());
    EXPECT_TRUE(StoreInfo::VirtualItems()->empty());
    EXPECT_TRUE(StoreInfo::Goods()->empty());
    // What was handed out before keeps the old.
    EXPECT_EQ(before->size(), 11u);
}

TEST_F(StoreInfoTest, ARecordWithoutIdEndsTheLoadingWithAnError)
{
    // Parsing is called directly, without the native side, so the error seen here comes from the
    // script side's own reading of a record that has a name but no itemId.
    const StoreKitScriptTests::RaisedError raised =
        CatchRaised([&] { StoreKitScriptTests::StoreInfoProbe::FromJSON(ParseDocument(R"({"currencies": [{"name": "no id"}]})")); });
    ASSERT_TRUE(raised.Raised());
    EXPECT_EQ(raised.m_Class, "ArgumentNullException");
}

TEST_F(StoreInfoTest, TwoRecordsWithOneIdKeepTheLastInTheMapAndBothInTheList)
{
    // The lists append each record, while the maps are keyed by id and a later record overwrites
    // an earlier one. So "c" is listed twice but looked up as "second", and good "g", claimed by
    // two categories, belongs to "two".
    StoreKitScriptTests::StoreInfoProbe::FromJSON(ParseDocument(R"({"currencies": [{"itemId": "c", "name": "first"}, {"itemId": "c", "name": "second"}],
        "categories": [{"name": "one", "goods_itemIds": ["g"]}, {"name": "two", "goods_itemIds": ["g"]}]})"));
    EXPECT_EQ(StoreInfo::Currencies()->size(), 2u);
    EXPECT_EQ(Managed::StringToUTF8(StoreInfo::GetItemByItemId("c")->Name), "second");
    EXPECT_EQ(Managed::StringToUTF8(StoreInfo::GetCategoryForVirtualGood("g")->Name), "two");
}
} // namespace
} // namespace KestroKit
