// The native item classes: reading and writing their records, identity, clones, the purchase
// type's back reference, the store's integer reading, and the three store errors.

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroValues.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseWithVirtualItem.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCategory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"

#include <limits>
#include <typeinfo>

namespace
{
class VirtualItemRecordsTest : public StoreKitTest
{
};

// Tests count this line in the recorded system log: none when the purchase type is read, exactly
// one for a good that is read without a usable type.
const char kPurchaseTypeNotRecognized[] = "[*** ERROR ***] KESTRO PurchasableVirtualItem: Purchase type not recognized !";
} // namespace

TEST_F(VirtualItemRecordsTest, EquippingModelsReadExactlyAndWriteBack)
{
    struct Case
    {
        const char* m_Record;
        int32_t m_Model;
        const char* m_Written;
    };
    // The last three rows all fall back to local: matching is case-sensitive, a number is not
    // taken as an enum value even though 2 is the value of global, and a missing key is allowed.
    // The fallback is what gets written back, not the text that was read.
    const Case cases[] = {
        {R"({"itemId": "e", "equipping": "local"})", EquippableVG::kLocal, "local"},
        {R"({"itemId": "e", "equipping": "category"})", EquippableVG::kCategory, "category"},
        {R"({"itemId": "e", "equipping": "global"})", EquippableVG::kGlobal, "global"},
        {R"({"itemId": "e", "equipping": "Global"})", EquippableVG::kLocal, "local"},
        {R"({"itemId": "e", "equipping": 2})", EquippableVG::kLocal, "local"},
        {R"({"itemId": "e"})", EquippableVG::kLocal, "local"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Record);
        const EquippableVG good(ParseJsonText(c.m_Record));
        EXPECT_EQ(good.equippingModel(), c.m_Model);
        EXPECT_EQ(good.toDictionary()["equipping"].asString(), c.m_Written);
    }
    // The constructor takes a model outside the three known ones without throwing; the fallback to
    // "local" shows up when the record is written.
    EquippableVG outside("n", "d", "e", nullptr, 7);
    EXPECT_EQ(outside.toDictionary()["equipping"].asString(), "local");
    EXPECT_EQ(EquippableVG::equippingModelEnumToString(1), "category");
    EXPECT_EQ(EquippableVG::equippingModelStringToEnum("global"), 2);
    // The converter reports unknown text with a negative number, while the record constructor
    // above turns the same "Global" into kLocal.
    EXPECT_LT(EquippableVG::equippingModelStringToEnum("Global"), 0);
}

TEST_F(VirtualItemRecordsTest, PurchaseAmountsReadAsTheirIntegerValue)
{
    struct Case
    {
        const char* m_Amount;
        int32_t m_Read;
    };
    // Fractions are cut toward zero, so -2.5 gives -2 and not -3. Texts give their leading number,
    // or 0 without one, and values beyond int32 stop at the nearest limit instead of wrapping.
    const Case cases[] = {
        {"2.5", 2}, {"-2.5", -2}, {"\"7\"", 7}, {"\" 12abc\"", 12}, {"\"abc\"", 0}, {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()}, {"true", 1}, {"null", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Amount);
        // The amount is spliced into the record unquoted, so each row has to be a complete JSON
        // token; that is why the text rows carry their own escaped quotes.
        const SingleUseVG good(ParseJsonText(std::string(R"({"itemId": "su", "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": )") +
                                             c.m_Amount + "}}"));
        const auto* purchase = dynamic_cast<const PurchaseWithVirtualItem*>(good.purchaseType());
        // Has to be an ASSERT, as the lines below dereference the pointer.
        ASSERT_NE(purchase, nullptr);
        EXPECT_EQ(purchase->amount(), c.m_Read);
        EXPECT_EQ(purchase->targetItemId(), "cur");
        EXPECT_EQ(purchase->associatedItem(), &good);
        // The amount is written as a JSON integer whatever it was read from: the text "7" comes
        // back as the number 7.
        EXPECT_EQ(good.toDictionary()["purchasableItem"]["pvi_amount"], Json::Value(c.m_Read));
    }
    EXPECT_EQ(LogCount(kPurchaseTypeNotRecognized), 0);
}

TEST_F(VirtualItemRecordsTest, AGoodWithoutAKnownPurchaseTypeIsLoggedAndWrittenWithAnEmptyObject)
{
    // Three ways to have no usable type: the key is missing, the type name is unknown, or the
    // value is a text where an object is needed.
    const char* const records[] = {
        R"({"itemId": "su"})",
        R"({"itemId": "su", "purchasableItem": {"purchaseType": "market", "pvi_itemId": "cur", "pvi_amount": 1}})",
        R"({"itemId": "su", "purchasableItem": "virtualItem"})",
    };
    for (const char* record : records)
    {
        SCOPED_TRACE(record);
        // Cleared for each record so that the count of 1 below belongs to this record alone and
        // does not add up over the loop.
        Foundation::ClearRecordedSystemLog();
        const SingleUseVG good(ParseJsonText(record));
        EXPECT_EQ(good.purchaseType(), nullptr);
        EXPECT_EQ(LogCount(kPurchaseTypeNotRecognized), 1);
        EXPECT_EQ(good.toDictionary()["purchasableItem"], Json::Value(Json::objectValue));
    }
}

TEST_F(VirtualItemRecordsTest, RecordsCarryTheirClassNameAndOwnKeys)
{
    const SingleUsePackVG pack(ParseJsonText(R"({"name": "Pack", "itemId": "p", "good_itemId": "su", "good_amount": 3})"));
    Json::Value written = pack.toDictionary();
    EXPECT_EQ(written["className"].asString(), "SingleUsePackVG");
    EXPECT_EQ(written["name"].asString(), "Pack");
    // The record had no description; it is read as empty text and still written, not left out.
    EXPECT_EQ(written["description"].asString(), "");
    EXPECT_EQ(written["itemId"].asString(), "p");
    EXPECT_EQ(written["good_itemId"].asString(), "su");
    EXPECT_EQ(written["good_amount"], Json::Value(3));

    const SingleUsePackVG noGood(ParseJsonText(R"({"itemId": "p"})"));
    // A pack without a good leaves the key out altogether, unlike the upgrade below, which writes
    // its missing neighbours as empty texts.
    EXPECT_FALSE(noGood.toDictionary().isMember("good_itemId"));

    // An upgrade with no neighbours holds them as empty optionals but writes them as "", so
    // absence looks different in memory and in the record.
    const UpgradeVG first(ParseJsonText(R"({"itemId": "gadA", "good_itemId": "gad"})"));
    written = first.toDictionary();
    EXPECT_EQ(written["className"].asString(), "UpgradeVG");
    EXPECT_EQ(written["prev_itemId"].asString(), "");
    EXPECT_EQ(written["next_itemId"].asString(), "");
    EXPECT_FALSE(first.prevGoodItemId().has_value());

    const VirtualCategory category(ParseJsonText(R"({"name": "cat", "goods_itemIds": ["eqB", "eqA"]})"));
    written = category.toDictionary();
    EXPECT_EQ(written["className"].asString(), "VirtualCategory");
    // JSON arrays compare element by element, so this also checks that eqB stays ahead of eqA and
    // the ids are not sorted.
    EXPECT_EQ(written["goods_itemIds"], ParseJsonText(R"(["eqB", "eqA"])"));
    EXPECT_TRUE(VirtualCategory(ParseJsonText(R"({"name": "empty"})")).goodsItemIds().empty());

    const VirtualCurrency currency(ParseJsonText(R"({"itemId": "cur"})"));
    EXPECT_EQ(currency.toDictionary()["className"].asString(), "VirtualCurrency");
    EXPECT_EQ(KestroUtils::getClassName(typeid(currency)), "VirtualCurrency");
}

TEST_F(VirtualItemRecordsTest, ARecordWithoutATextItemIdIsRefused)
{
    EXPECT_THROW(SingleUseVG(ParseJsonText(R"({"name": "no id"})")), Foundation::Exception);
    // A numeric id is refused, not converted to the text "5"; the two lines after this one refuse
    // roots that are not objects.
    EXPECT_THROW(VirtualCurrency(ParseJsonText(R"({"itemId": 5})")), Foundation::Exception);
    EXPECT_THROW(VirtualCurrency(ParseJsonText(R"(["itemId"])")), Foundation::Exception);
    EXPECT_THROW(VirtualCategory(ParseJsonText(R"("cat")")), Foundation::Exception);
    // The id is fine here and the name is what cannot be read as text, so only the general
    // exception base is expected.
    EXPECT_THROW(LifetimeVG(ParseJsonText(R"({"itemId": "x", "name": {"nested": 1}})")), std::exception);
}

TEST_F(VirtualItemRecordsTest, EntitiesAreEqualAndHashAlikeByIdWhateverTheirClass)
{
    // The currency and the good share nothing but the id, while the two goods share name and
    // description but not the id. A comparison that looked at class, name or description would
    // fail one of the checks.
    const VirtualCurrency currency("Coins", "", "same");
    const SingleUseVG good("Good", "other", "same", nullptr);
    const LifetimeVG other("Good", "other", "other", nullptr);
    EXPECT_TRUE(currency.isEqual(&good));
    EXPECT_TRUE(good.isEqual(&currency));
    // Equal entities need equal hashes, or a hashed container could keep two entries for one id.
    EXPECT_EQ(currency.hash(), good.hash());
    EXPECT_FALSE(good.isEqual(&other));
    EXPECT_FALSE(good.isEqual(nullptr));
    EXPECT_FALSE(good.isEqualToKestroEntity(nullptr));
    EXPECT_TRUE(other.isEqual(&other));
}

TEST_F(VirtualItemRecordsTest, ClonesKeepTheirClassAndEveryFieldButTheId)
{
    // Every field gets a distinct value, so one that is dropped or swapped while cloning shows up
    // below.
    const UpgradeVG upgrade("B", "level two", "gadB", std::make_unique<PurchaseWithVirtualItem>("cur", 200), std::string("gad"),
                            std::string("gadA"), std::string("gadC"));
    const std::shared_ptr<KestroEntity> cloned = upgrade.clone("gadB2");
    const auto* copy = dynamic_cast<const UpgradeVG*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    // The cast above would also accept a class derived from UpgradeVG; this compares the exact
    // class.
    EXPECT_EQ(HeldType(cloned), typeid(UpgradeVG));
    EXPECT_EQ(copy->itemId(), "gadB2");
    EXPECT_EQ(copy->name(), "B");
    EXPECT_EQ(copy->description(), "level two");
    EXPECT_EQ(copy->goodItemId(), std::optional<std::string>("gad"));
    EXPECT_EQ(copy->prevGoodItemId(), std::optional<std::string>("gadA"));
    EXPECT_EQ(copy->nextGoodItemId(), std::optional<std::string>("gadC"));
    const auto* purchase = dynamic_cast<const PurchaseWithVirtualItem*>(copy->purchaseType());
    ASSERT_NE(purchase, nullptr);
    EXPECT_EQ(purchase->targetItemId(), "cur");
    EXPECT_EQ(purchase->amount(), 200);
    // The clone's purchase type has to point at the clone. A reference left on the original would
    // name the wrong item and outlive it if the original went first.
    EXPECT_EQ(purchase->associatedItem(), copy);
    // Comparing the whole record with only the id replaced covers written keys that have no check
    // of their own above.
    Json::Value expected = upgrade.toDictionary();
    expected["itemId"] = "gadB2";
    EXPECT_EQ(copy->toDictionary(), expected);

    // every class answers with its own
    const EquippableVG equippable("E", "", "e", nullptr, EquippableVG::kGlobal);
    const SingleUsePackVG pack("P", "", "p", nullptr, std::string("su"), 4);
    const VirtualCurrency currency("C", "", "c");
    const LifetimeVG lifetime("L", "", "l", nullptr);
    const KestroEntity* const originals[] = {&equippable, &pack, &currency, &lifetime};
    for (const KestroEntity* original : originals)
    {
        const std::shared_ptr<KestroEntity> again = original->clone("new");
        // typeid on a dereferenced polymorphic pointer gives the run-time class, so a class that
        // inherited its parent's clone instead of supplying its own would fail here.
        EXPECT_EQ(HeldType(again), typeid(*original));
        Json::Value record = original->toDictionary();
        record["itemId"] = "new";
        EXPECT_EQ(again->toDictionary(), record);
    }
}

TEST_F(VirtualItemRecordsTest, APurchaseTypeGivenLaterPointsBackToItsItem)
{
    SingleUseVG good("Su", "", "su", nullptr);
    // The good was built without a purchase type, so the setter itself has to make the back
    // reference; the constructor had nothing to link.
    good.setPurchaseType(std::make_unique<PurchaseWithVirtualItem>("cur", 3));
    EXPECT_EQ(good.purchaseType()->associatedItem(), &good);
}

TEST_F(VirtualItemRecordsTest, TextsReadAsTheirLeadingSignAndDigitsWithinTheInt32Range)
{
    struct Case
    {
        const char* m_Text;
        int32_t m_Value;
    };
    // Leading spaces are skipped, but a space after the sign ends the number, so "- 1" gives 0.
    // Both int32 limits pass unchanged, and the row of zeros ending in 42 shows that clamping goes
    // by value and not by the count of digits.
    const Case cases[] = {
        {"12abc", 12}, {"abc", 0}, {"", 0}, {"-3", -3}, {"+4", 4}, {"  9", 9}, {"- 1", 0},
        {"99999999999", std::numeric_limits<int32_t>::max()}, {"-99999999999", std::numeric_limits<int32_t>::min()},
        {"2147483647", std::numeric_limits<int32_t>::max()}, {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"000000000000000000000042", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KestroValues::IntValueOfText(c.m_Text), c.m_Value) << c.m_Text;
    // Plain int32 arithmetic would overflow in both of these calls, which is undefined for signed
    // integers; the helpers stay at the limit.
    EXPECT_EQ(KestroValues::SaturatingAdd(std::numeric_limits<int32_t>::max(), 1), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(KestroValues::SaturatingSubtract(std::numeric_limits<int32_t>::min(), 1), std::numeric_limits<int32_t>::min());
}

TEST_F(VirtualItemRecordsTest, StoreErrorsCarryTheirReasons)
{
    const InsufficientFundsException funds("gadA");
    EXPECT_EQ(funds.Reason(), "You tried to buy with itemId: gadA but you don't have enough money to buy it.");
    EXPECT_EQ(funds.Name(), "InsufficientFundsException");
    EXPECT_EQ(funds.itemId(), "gadA");
    EXPECT_EQ(NotEnoughGoodsException("eqA").Reason(), "You tried to equip virtual good with itemId: eqA but you don't have any of it.");
    // what() returns a C string, so the contents are compared, not the pointers. The message is
    // built from both the key searched and the value.
    EXPECT_STREQ(VirtualItemNotFoundException("itemId", "nope").what(), "Virtual item was not found when searching with itemId = nope");
}
