// The native catalogue registry: the version gate against the stored copy, building the items
// from the document and writing them back, the lookups, replacing items, and damaged documents.

#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseWithVirtualItem.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCategory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"
#include "Platform/Foundation/Exception.h"

#include <typeinfo>

namespace
{
// Prefix of the registry's error lines. Tests append the message and count exact matches in the
// recorded log.
const char kStoreInfoError[] = "[*** ERROR ***] KESTRO StoreInfo: ";

class StoreInfoTest : public StoreKitTest
{
protected:
    static StoreInfo& Info() { return StoreInfo::getInstance(); }

    // Reads the storage directly and not through the registry, so tests can compare what was saved
    // with what is in memory.
    static std::optional<std::string> StoredDocument() { return KeyValueStorage::getValueForKey("meta.storeinfo").m_Value; }
    // Keeps a missing key apart from a stored 0, which a plain integer read would blur.
    std::optional<int64_t> DefaultsNumber(const char* key) const
    {
        const std::optional<Foundation::DefaultsValue> value = m_Defaults->ObjectForKey(key);
        return value ? std::optional<int64_t>(value->LongLongValue()) : std::nullopt;
    }
    // The price of "su" in the registry.
    static int32_t SuPrice()
    {
        // Needs "su" to be a single-use good bought with a virtual item. The lookup throws if the
        // id is missing, but the static_cast below does not check the purchase type.
        const auto good = std::dynamic_pointer_cast<SingleUseVG>(Info().virtualItemWithId("su"));
        return static_cast<const PurchaseWithVirtualItem*>(good->purchaseType())->amount();
    }
    // Returns the ids in list order, since many tests check order as well as content.
    static std::vector<std::string> GoodIds()
    {
        std::vector<std::string> ids;
        for (const auto& good : Info().virtualGoods())
            ids.push_back(good->itemId());
        return ids;
    }
};
} // namespace

// The stored copy is kept only if the metadata version is current and the given version is not
// above the stored one. The two documents differ in the price of "su", so the price alone tells
// which one was used.
TEST_F(StoreInfoTest, TheVersionGateKeepsTheStoredCopyUntilTheVersionGrows)
{
    struct Case
    {
        const char* m_Name;
        // For both versions, empty means that the key is absent from the defaults.
        std::optional<int64_t> m_MetadataVersion; // "MT_VER"
        std::optional<int64_t> m_StoredVersion;   // "SA_VER_OLD"
        int32_t m_Given;
        bool m_Reset;
    };
    // Worked through: 9 against a stored 9 keeps the copy, 10 against 9 resets, and 9 against 10
    // keeps. With no stored version even a given 0 resets, and metadata version 2 resets although
    // the versions are equal at 9.
    const Case cases[] = {
        {"first run", std::nullopt, std::nullopt, 9, true},
        {"no stored version", 3, std::nullopt, 0, true},
        {"same version", 3, 9, 9, false},
        {"version grew", 3, 9, 10, true},
        {"older version given", 3, 10, 9, false},
        {"older metadata format", 2, 9, 9, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        StoreInfo::resetForTesting();
        ASSERT_TRUE(KeyValueStorage::purge());
        // Both keys are removed first, because a row without a value must not inherit the one set
        // by the previous row.
        m_Defaults->RemoveObjectForKey("MT_VER");
        m_Defaults->RemoveObjectForKey("SA_VER_OLD");
        if (c.m_MetadataVersion)
            m_Defaults->SetInteger(*c.m_MetadataVersion, "MT_VER");
        if (c.m_StoredVersion)
            m_Defaults->SetInteger(*c.m_StoredVersion, "SA_VER_OLD");
        // the stored copy prices "su" at 1, the given document at 2
        {
            StoreInfo::resetForTesting();
            // Loads and saves the copy priced at 1. The reset after it empties the registry in
            // memory, so a price of 1 later can only have come from storage.
            ASSERT_TRUE(Info().fromJSONString(SampleCatalogue(1)));
            Info().save();
            StoreInfo::resetForTesting();
        }

        Info().setStoreAssetsJSONWithVersion(SampleCatalogue(2), c.m_Given);

        EXPECT_EQ(SuPrice(), c.m_Reset ? 2 : 1);
        ASSERT_TRUE(StoredDocument().has_value());
        // Holds on both paths: after the call, the stored text and the registry describe the same
        // catalogue.
        EXPECT_EQ(ParseJsonText(*StoredDocument()), Info().toDictionary());
        // A reset records metadata version 3 and the given version. Otherwise both keys stay as
        // they were, so an older given version does not lower the stored 10 to 9.
        EXPECT_EQ(DefaultsNumber("MT_VER"), c.m_Reset ? std::optional<int64_t>(3) : c.m_MetadataVersion);
        EXPECT_EQ(DefaultsNumber("SA_VER_OLD"), c.m_Reset ? std::optional<int64_t>(c.m_Given) : c.m_StoredVersion);
        // a reset writes the defaults at once
        EXPECT_FALSE(c.m_Reset && m_Defaults->HasPendingChanges());
        // The current version is the one given, even if the stored copy was kept: with 10 stored
        // and 9 given it reports 9.
        EXPECT_EQ(Info().currentVersion(), c.m_Given);
    }
}

// Both versions match here, so the gate alone would keep the stored copy. The rebuild is caused
// only by the state of that copy.
TEST_F(StoreInfoTest, StoredCopiesThatCannotServeAreRebuiltFromTheGivenDocument)
{
    struct Case
    {
        const char* m_Name;
        std::string m_Stored;
        const char* m_Line; // the line that tells why, "" for none
    };
    // The first row is otherwise readable: the word "jsonType" inside a description is enough to
    // have the copy treated as an older format. The "not JSON" row expects no particular line, so
    // its log check is skipped.
    const Case cases[] = {
        {"older format", R"({"currencies": [{"itemId": "cur", "description": "says jsonType inside"}]})",
         "[Debug] KESTRO StoreInfo: the StoreInfo JSON is from an older version. we need to delete and let it be recreated."},
        {"empty", "", "[Debug] KESTRO StoreInfo: store json is not in DB yet."},
        {"not JSON", "{not json", ""},
        {"not an object", "[1, 2]", "[*** ERROR ***] KESTRO StoreInfo: An error occured while trying to parse store info JSON."},
        {"record without id", R"({"currencies": [{"name": "no id"}]})",
         "[*** ERROR ***] KESTRO StoreInfo: An error occured while trying to parse store info JSON."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        StoreInfo::resetForTesting();
        m_Defaults->SetInteger(3, "MT_VER");
        m_Defaults->SetInteger(9, "SA_VER_OLD");
        ASSERT_TRUE(KeyValueStorage::setValueForKey(c.m_Stored, "meta.storeinfo"));
        // Cleared after the setup, so the counts below cover only the call under test.
        Foundation::ClearRecordedSystemLog();

        Info().setStoreAssetsJSONWithVersion(SampleCatalogue(2), 9);

        EXPECT_EQ(SuPrice(), 2);
        EXPECT_EQ(ParseJsonText(*StoredDocument()), Info().toDictionary());
        if (*c.m_Line != '\0')
        {
            EXPECT_EQ(LogCount(c.m_Line), 1);
        }
        // This error belongs to the case where the given document fails too, so it must not appear
        // when the rebuild succeeds.
        EXPECT_EQ(LogCount(std::string(kStoreInfoError) + "Couldn't load from store meta json."), 0);
        EXPECT_EQ(DefaultsNumber("SA_VER_OLD"), 9);
    }
}

TEST_F(StoreInfoTest, AGivenDocumentThatCannotBeReadStoresNothing)
{
    // Four ways to fail: text that is no JSON, a record without an id, a list in place of the
    // goods object, and valid JSON that is not an object.
    const char* const documents[] = {"{not json", R"({"goods": {"singleUse": [{"name": "no id"}]}})", R"({"goods": []})", "\"text\""};
    for (const char* document : documents)
    {
        SCOPED_TRACE(document);
        StoreInfo::resetForTesting();
        // With the storage purged there is no older copy to fall back on, so the given document is
        // the only source.
        ASSERT_TRUE(KeyValueStorage::purge());
        m_Defaults->RemoveObjectForKey("MT_VER");
        Foundation::ClearRecordedSystemLog();
        Info().setStoreAssetsJSONWithVersion(document, 1);
        EXPECT_FALSE(StoredDocument().has_value());
        EXPECT_EQ(LogCount(std::string(kStoreInfoError) + "Couldn't load from store meta json."), 1);
    }
}

TEST_F(StoreInfoTest, ItemsAreBuiltByTheirSectionAndFoundByIdCategoryAndChain)
{
    ASSERT_TRUE(Info().fromJSONString(SampleCatalogue()));
    // Goods are listed by kind: single use, lifetime, equippable, upgrades, packs. Within a kind
    // the document's order stays, which is why gadC comes before gadA.
    EXPECT_EQ(GoodIds(), (std::vector<std::string>{"su", "life", "gad", "eqA", "eqB", "eqG", "gadC", "gadA", "gadB", "suPack"}));
    EXPECT_EQ(Info().virtualCurrencies().size(), 1u);
    // Ten goods and one currency.
    EXPECT_EQ(Info().virtualItems().size(), 11u);
    // Checks the concrete class, as the section a record stands in decides which type is built.
    EXPECT_EQ(HeldType(Info().virtualItemWithId("eqG")), typeid(EquippableVG));
    EXPECT_EQ(HeldType(Info().virtualItemWithId("suPack")), typeid(SingleUsePackVG));
    EXPECT_EQ(std::dynamic_pointer_cast<EquippableVG>(Info().virtualItemWithId("eqG"))->equippingModel(), EquippableVG::kGlobal);
    // the lists and the maps share the objects
    EXPECT_EQ(Info().virtualItemWithId("gadA").get(), Info().virtualGoods()[7].get());
    // The upgrades of "gad" are kept in document order gadC, gadA, gadB, so index 1 is gadA, the
    // same object as index 7 in the goods list.
    EXPECT_EQ(Info().upgradesForGoodWithItemId("gad")->at(1).get(), Info().virtualGoods()[7].get());

    EXPECT_EQ(Info().categoryForGoodWithItemId("eqB")->name(), "cat");
    EXPECT_EQ(Info().categoryForGoodWithItemId("eqA").get(), Info().virtualCategories()[0].get());
    EXPECT_TRUE(Info().goodHasUpgrades("gad"));
    EXPECT_FALSE(Info().goodHasUpgrades("life"));
    // A good without upgrades gives a null pointer, not an empty list, so callers must check
    // before dereferencing.
    EXPECT_EQ(Info().upgradesForGoodWithItemId("life"), nullptr);
    EXPECT_EQ(Info().upgradesForGoodWithItemId("gad")->size(), 3u);
    // gadA is first and gadC last, although the document lists gadC first: the ends of the chain
    // do not follow the list order.
    EXPECT_EQ(Info().firstUpgradeForGoodWithItemId("gad")->itemId(), "gadA");
    EXPECT_EQ(Info().lastUpgradeForGoodWithItemId("gad")->itemId(), "gadC");
    EXPECT_EQ(Info().firstUpgradeForGoodWithItemId("life"), nullptr);

    try
    {
        // Written as try and catch because the reason text is checked too. ADD_FAILURE is reached
        // only if nothing was thrown.
        Info().virtualItemWithId("nope");
        ADD_FAILURE() << "no exception";
    }
    catch (const VirtualItemNotFoundException& e)
    {
        EXPECT_EQ(e.Reason(), "Virtual item was not found when searching with itemId = nope");
    }
    try
    {
        // eqG is in the catalogue but in no category. Unlike the upgrade lookups, which return
        // null, this lookup throws.
        Info().categoryForGoodWithItemId("eqG");
        ADD_FAILURE() << "no exception";
    }
    catch (const VirtualItemNotFoundException& e)
    {
        EXPECT_EQ(e.Reason(), "Virtual item was not found when searching with goodItemId = eqG");
    }
}

TEST_F(StoreInfoTest, BeforeAnyLoadEveryLookupFails)
{
    EXPECT_THROW(Info().virtualItemWithId("cur"), VirtualItemNotFoundException);
    EXPECT_TRUE(Info().virtualGoods().empty());
    const Json::Value document = Info().toDictionary();
    // All five kinds are written even when the registry is empty, so a reader finds every section.
    EXPECT_EQ(document["goods"].size(), 5u);
    // An empty list is written as an empty array, not as null.
    EXPECT_EQ(document["currencies"], Json::Value(Json::arrayValue));
}

// One write and read must give the same document again. The second half then shows the limit:
// order survives within a kind, but not across kinds.
TEST_F(StoreInfoTest, WrittenAndReadAgainTheCatalogueKeepsItsOrderByKind)
{
    ASSERT_TRUE(Info().fromJSONString(SampleCatalogue()));
    const Json::Value first = Info().toDictionary();
    const std::optional<std::string> text = KestroUtils::dictToJsonString(first);
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(Info().fromJSONString(*text));
    EXPECT_EQ(Info().toDictionary(), first);
    EXPECT_EQ(GoodIds(), (std::vector<std::string>{"su", "life", "gad", "eqA", "eqB", "eqG", "gadC", "gadA", "gadB", "suPack"}));
    EXPECT_EQ(first["goods"]["goodUpgrades"][0]["itemId"].asString(), "gadC");
    EXPECT_EQ(first["goods"]["lifetime"].size(), 2u);
    EXPECT_EQ(first["goods"]["equippable"].size(), 3u);
    EXPECT_EQ(first["goods"]["goodPacks"][0]["good_amount"], Json::Value(3));

    // goods come back grouped by kind, whatever the order they were kept in
    Info().replaceVirtualItem(Info().virtualItemWithId("su"));
    // Replacing an item with itself still moves it to the end, so the goods list now ends with
    // "su", "life".
    Info().replaceVirtualItem(Info().virtualItemWithId("life"));
    ASSERT_TRUE(Info().fromJSONString(*KestroUtils::dictToJsonString(Info().toDictionary())));
    // "su" returns to the front as the only single-use good. "life" now follows "gad", because the
    // lifetime section was written in the changed order.
    EXPECT_EQ(GoodIds(), (std::vector<std::string>{"su", "gad", "life", "eqA", "eqB", "eqG", "gadC", "gadA", "gadB", "suPack"}));
}

TEST_F(StoreInfoTest, LaterRegistrationsWinTheirMaps)
{
    ASSERT_TRUE(Info().fromJSONString(R"({
        "currencies": [{"itemId": "x"}, {"itemId": "y"}],
        "goods": {"lifetime": [{"itemId": "x"}]},
        "categories": [{"name": "first", "goods_itemIds": ["x", "y"]}, {"name": "second", "goods_itemIds": ["x", "x"]}]})"));
    // "x" is registered first as a currency and then as a good. The id map keeps the later one.
    EXPECT_EQ(HeldType(Info().virtualItemWithId("x")), typeid(LifetimeVG));
    // "second" takes over "x" because it is read later, while "y" appears only in "first" and
    // stays there.
    EXPECT_EQ(Info().categoryForGoodWithItemId("x")->name(), "second");
    EXPECT_EQ(Info().categoryForGoodWithItemId("y")->name(), "first");
    // The repeated id stays in the category's own list; only the map from good to category holds
    // it once.
    EXPECT_EQ(Info().virtualCategories()[1]->goodsItemIds().size(), 2u);
}

TEST_F(StoreInfoTest, MissingSectionsReadAsNoItems)
{
    ASSERT_TRUE(Info().fromJSONString(R"({"goods": {"equippable": [{"itemId": "e"}]}})"));
    EXPECT_EQ(GoodIds(), std::vector<std::string>{"e"});
    EXPECT_TRUE(Info().virtualCurrencies().empty());
    // An empty object is a valid document. It replaces the earlier content and is not merged with
    // it, so the registry ends up empty.
    ASSERT_TRUE(Info().fromJSONString("{}"));
    EXPECT_TRUE(Info().virtualItems().empty());
}

TEST_F(StoreInfoTest, AFailedParseKeepsWhatWasBuiltBeforeIt)
{
    ASSERT_TRUE(Info().fromJSONString(SampleCatalogue()));
    Foundation::ClearRecordedSystemLog();
    // Sections are built in turn and nothing is rolled back. The currency and "s1" are in place
    // when the record without an id stops the load, and the category still present is the one from
    // the sample catalogue.
    EXPECT_FALSE(Info().fromJSONString(R"({"currencies": [{"itemId": "c1"}], "goods": {"singleUse": [{"itemId": "s1"}, {"name": "no id"}]}})"));
    EXPECT_EQ(LogCount(std::string(kStoreInfoError) + "An error occured while trying to parse store info JSON."), 1);
    EXPECT_EQ(GoodIds(), std::vector<std::string>{"s1"});
    EXPECT_EQ(Info().virtualCurrencies().size(), 1u);
    // the categories were not reached
    EXPECT_EQ(Info().virtualCategories().size(), 1u);

    // text that is no JSON leaves the registry as it was
    ASSERT_TRUE(Info().fromJSONString(SampleCatalogue()));
    // The text is rejected before any list is touched, which is why all 11 items remain, in
    // contrast to the half-built registry above.
    EXPECT_FALSE(Info().fromJSONString("{not json"));
    EXPECT_EQ(Info().virtualItems().size(), 11u);
    EXPECT_EQ(LogCountStarting("[*** ERROR ***] KESTRO KestroUtils: There was a problem parsing the given JSON string: {not json"), 1);
}

TEST_F(StoreInfoTest, ReplacedItemsMoveToTheEndOfTheirList)
{
    ASSERT_TRUE(Info().fromJSONString(SampleCatalogue()));
    // The second argument turns off writing to storage, so the change is in memory only, as the
    // missing stored document below confirms.
    Info().save(std::make_shared<LifetimeVG>("Life 2", "", "life", nullptr), false);
    EXPECT_EQ(GoodIds().back(), "life");
    EXPECT_EQ(Info().virtualItemWithId("life")->name(), "Life 2");
    EXPECT_FALSE(StoredDocument().has_value());

    // One known id and one new id in a single call. The currency replaces "cur", while gadD is
    // added to the goods and to the upgrades of "gad", taking them from 3 to 4. This call also
    // writes to storage.
    Info().saveWithVirtualItems({std::make_shared<VirtualCurrency>("Coins 2", "", "cur"),
                                 std::make_shared<UpgradeVG>("D", "", "gadD", nullptr, std::string("gad"), std::string("gadC"), std::nullopt)});
    EXPECT_EQ(Info().virtualCurrencies().size(), 1u);
    EXPECT_EQ(Info().virtualCurrencies()[0]->name(), "Coins 2");
    EXPECT_EQ(GoodIds().back(), "gadD");
    EXPECT_EQ(Info().upgradesForGoodWithItemId("gad")->size(), 4u);
    ASSERT_TRUE(StoredDocument().has_value());
    EXPECT_EQ(ParseJsonText(*StoredDocument()), Info().toDictionary());

    // An empty list changes no items: the ten sample goods plus gadD still make 11, since "life"
    // was replaced and not added.
    Info().saveWithVirtualItems({});
    EXPECT_EQ(GoodIds().size(), 11u);
}

namespace
{
// Supplies a small catalogue as ready-made objects, the other way in besides a JSON document.
class SampleStoreAssets : public IStoreAssets
{
public:
    int32_t getVersion() const override { return 4; }
    std::vector<std::shared_ptr<VirtualCurrency>> virtualCurrencies() const override
    {
        return {std::make_shared<VirtualCurrency>("Coins", "", "cur")};
    }
    std::vector<std::shared_ptr<VirtualGood>> virtualGoods() const override
    {
        // The upgrade belongs to "gad", which is not itself among these goods. The lookup by that
        // id still works below, so the chain needs only the id and not the item.
        return {std::make_shared<SingleUseVG>("Su", "", "su", std::make_unique<PurchaseWithVirtualItem>("cur", 5)),
                std::make_shared<UpgradeVG>("A", "", "gadA", nullptr, std::string("gad"), std::nullopt, std::nullopt)};
    }
    std::vector<std::shared_ptr<VirtualCategory>> virtualCategories() const override
    {
        return {std::make_shared<VirtualCategory>("cat", std::vector<std::string>{"su"})};
    }
};
} // namespace

TEST_F(StoreInfoTest, StoreAssetsObjectsBuildAndStoreTheCatalogue)
{
    // A null source is logged and otherwise ignored, leaving the version at its initial 0.
    Info().setStoreAssets(nullptr);
    EXPECT_EQ(LogCount(std::string(kStoreInfoError) + "The given store assets can't be null !"), 1);
    EXPECT_EQ(Info().currentVersion(), 0);

    const SampleStoreAssets assets;
    Info().setStoreAssets(&assets);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInfo: Initializing StoreInfo with a given store assets."), 1);
    EXPECT_EQ(Info().currentVersion(), 4);
    EXPECT_EQ(GoodIds(), (std::vector<std::string>{"su", "gadA"}));
    EXPECT_EQ(Info().firstUpgradeForGoodWithItemId("gad")->itemId(), "gadA");
    EXPECT_EQ(Info().categoryForGoodWithItemId("su")->name(), "cat");
    ASSERT_TRUE(StoredDocument().has_value());
    EXPECT_EQ(ParseJsonText(*StoredDocument()), Info().toDictionary());

    // the stored copy wins the next time
    StoreInfo::resetForTesting();
    Foundation::ClearRecordedSystemLog();
    // Storage and defaults survived the reset, and the given version 4 equals the stored one, so
    // the registry loads the saved copy. The missing log line shows that the objects were not
    // used.
    Info().setStoreAssets(&assets);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInfo: Initializing StoreInfo with a given store assets."), 0);
    EXPECT_EQ(GoodIds(), (std::vector<std::string>{"su", "gadA"}));
}

// Covers both paths through the gate with a broken store file: version 9 equals the stored one and
// has to read the copy, while 10 is newer and has to delete it first.
TEST_F(StoreInfoTest, AStoreThatCannotBeReadRaisesAndKeepsTheVersions)
{
    m_Defaults->SetInteger(3, "MT_VER");
    m_Defaults->SetInteger(9, "SA_VER_OLD");
    BreakStoreFile();
    EXPECT_THROW(Info().setStoreAssetsJSONWithVersion(SampleCatalogue(), 9), Foundation::Exception);
    // a reset that could not delete the stored copy records nothing
    EXPECT_THROW(Info().setStoreAssetsJSONWithVersion(SampleCatalogue(), 10), Foundation::Exception);
    // The version is still 9 after the failed reset, so giving 10 again would still count as
    // newer.
    EXPECT_EQ(DefaultsNumber("SA_VER_OLD"), 9);
    // Neither failed call wrote over the broken file.
    EXPECT_EQ(ReadFile(StorePath()), "this is not a key-value database");
}
