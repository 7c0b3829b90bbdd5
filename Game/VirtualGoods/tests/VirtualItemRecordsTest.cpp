// The script side's item classes and their records: reading each kind's keys (required ones
// refused to the caller), numbers read as 32-bit floats rounded halves to even, the records
// written back, identity, and clones.

#include "Game/VirtualGoods/tests/StoreKitScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace KestroKit
{
namespace
{
using StoreKitScriptTests::CatchRaised;
using StoreKitScriptTests::ParseDocument;
using StoreKitScriptTests::S;

// A null string gets a text of its own, so an expectation can tell it from an empty one.
std::string Text(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("(null)");
}

// The equipping text is pasted between two members, so it must bring its own trailing comma. With
// "" the record simply goes from itemId to purchasableItem and stays valid JSON.
std::string Equippable(const char* equipping)
{
    return std::string(R"({"name": "Hat", "itemId": "hat", )") + equipping +
           R"("purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 10}})";
}

struct EquippingCase
{
    const char* name;
    const char* field; // the "equipping" member with its comma, or "" for none
    const char* model; // the model's name, or nullptr when the record is refused
};

class EquippingRecordTest : public StoreKitScriptTest, public ::testing::WithParamInterface<EquippingCase>
{
};

TEST_P(EquippingRecordTest, ReadsTheModel)
{
    const EquippingCase& c = GetParam();
    EquippableVG* good = nullptr;
    const StoreKitScriptTests::RaisedError raised =
        CatchRaised([&] { good = EquippableVG::FromJSON(ParseDocument(Equippable(c.field))); });
    if (c.model == nullptr)
    {
        ASSERT_TRUE(raised.Raised());
        EXPECT_EQ(raised.m_Class, "NullReferenceException");
        return;
    }
    ASSERT_FALSE(raised.Raised()) << raised.m_Message;
    ASSERT_NE(good->Equipping, nullptr);
    EXPECT_EQ(Text(good->Equipping->name), c.model);
    // The three values are shared, compared by identity.
    if (std::string(c.model) == "category")
    {
        EXPECT_EQ(good->Equipping, EquippingModel::Category());
    }
}

// Only the exact texts "local" and "global" pick those models. The other values tried, "Local" in
// another letter case and the number 1, give category without a raise, while a missing key is
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, EquippingRecordTest,
                         ::testing::Values(EquippingCase{"Local", R"("equipping": "local", )", "local"},
                                           EquippingCase{"Global", R"("equipping": "global", )", "global"},
                                           EquippingCase{"Category", R"("equipping": "category", )", "category"},
                                           EquippingCase{"OtherCase", R"("equipping": "Local", )", "category"},
                                           EquippingCase{"NoText", R"("equipping": 1, )", "category"},
                                           EquippingCase{"Missing", "", nullptr}),
                         [](const ::testing::TestParamInfo<EquippingCase>& info) { return std::string(info.param.name); });

struct AmountCase
{
    const char* name;
    const char* amount;
    int32_t expected;
};

class AmountRecordTest : public StoreKitScriptTest, public ::testing::WithParamInterface<AmountCase>
{
};

TEST_P(AmountRecordTest, PriceAndPackAmountsAreSingleFloatsRoundedHalvesToEven)
{
    const AmountCase& c = GetParam();
    // The same number goes into good_amount and pvi_amount, so one row checks both readers.
    const std::string record = std::string(R"({"name": "Pack", "itemId": "pack", "good_itemId": "su", "good_amount": )") +
                               c.amount +
                               R"(, "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": )" +
                               c.amount + "}}";
    SingleUsePackVG* pack = SingleUsePackVG::FromJSON(ParseDocument(record));
    EXPECT_EQ(pack->GoodAmount, c.expected);
    ASSERT_NE(pack->m_PurchaseType, nullptr);
    // The cast is not checked at run time; it holds because the record names the virtualItem
    // purchase type.
    EXPECT_EQ(static_cast<PurchaseWithVirtualItem*>(pack->m_PurchaseType)->Amount, c.expected);
    EXPECT_EQ(pack->m_PurchaseType->AssociatedItem, pack);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. 16777217 is 2 to the
// 24th plus 1, which a 32-bit float cannot hold, so it becomes 16777216 before it is turned into
// an integer.
INSTANTIATE_TEST_SUITE_P(Cases, AmountRecordTest,
                         ::testing::Values(AmountCase{"TwoAndAHalf", "2.5", 2}, AmountCase{"ThreeAndAHalf", "3.5", 4},
                                           AmountCase{"Exact", "750", 750},
                                           AmountCase{"PastTwoToThe24", "16777217", 16777216},
                                           AmountCase{"Negative", "-1.5", -2}),
                         [](const ::testing::TestParamInfo<AmountCase>& info) { return std::string(info.param.name); });

struct RefusedCase
{
    const char* name;
    const char* record;
    const char* className;
};

class RefusedRecordTest : public StoreKitScriptTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedRecordTest, ARecordWithoutARequiredKeyRaisesToTheCaller)
{
    const RefusedCase& c = GetParam();
    const StoreKitScriptTests::RaisedError raised = CatchRaised([&] { UpgradeVG::FromJSON(ParseDocument(c.record)); });
    ASSERT_TRUE(raised.Raised());
    EXPECT_EQ(raised.m_Class, c.className);
}

// An absent key and a value of the wrong type raise different classes: no pvi_amount gives
// NullReferenceException, while "5" as text gives InvalidCastException. prev_itemId may be empty,
// as the first-level test below shows, but next_itemId may not be left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRecordTest,
    ::testing::Values(
        RefusedCase{"NoPurchasableItem", R"({"itemId": "u1", "good_itemId": "g", "prev_itemId": "", "next_itemId": ""})",
                    "NullReferenceException"},
        RefusedCase{"NoPurchaseType",
                    R"({"itemId": "u1", "good_itemId": "g", "prev_itemId": "", "next_itemId": "", "purchasableItem": {}})",
                    "NullReferenceException"},
        RefusedCase{"NoPrice",
                    R"({"itemId": "u1", "good_itemId": "g", "prev_itemId": "", "next_itemId": "",
                        "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur"}})",
                    "NullReferenceException"},
        RefusedCase{"PriceAsText",
                    R"({"itemId": "u1", "good_itemId": "g", "prev_itemId": "", "next_itemId": "",
                        "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": "5"}})",
                    "InvalidCastException"},
        RefusedCase{"NoNextLevel",
                    R"({"itemId": "u1", "good_itemId": "g", "prev_itemId": "",
                        "purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": "cur", "pvi_amount": 5}})",
                    "NullReferenceException"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(StoreKitScriptTest, ARecordWithoutIdIsLoggedAndGivesAnItemWithoutId)
{
    VirtualCurrency* currency = VirtualCurrency::FromJSON(ParseDocument(R"({"name": "Coins"})"));
    EXPECT_EQ(currency->_id, nullptr);
    // The record does have a name, so this shows that reading stops at the missing id before the
    // name is taken.
    EXPECT_EQ(currency->Name, nullptr);
    EXPECT_TRUE(LoggedStarting(
        "KESTRO KestroEntity This is BAD! We don't have ID in the given JSONObject. Stopping here. JSON: {"));
    // Nor is a record written for it.
    StoreKitScriptTests::Lines().clear();
    // The list was just cleared, so the comparison below sees only what ToJSON writes. The caller
    // gets a null record, not a partly filled one.
    EXPECT_TRUE(currency->ToJSON().IsNull());
    EXPECT_EQ(LineTexts(), std::vector<std::string>{
                               "KESTRO KestroEntity This is BAD! We don't have ID in the this KestroEntity. Stopping here."});
}

// Not the same as a missing purchaseType, which raises: an unknown one is logged and the good is
// still returned, with a null m_PurchaseType.
TEST_F(StoreKitScriptTest, AnUnknownPurchaseTypeIsLoggedAndLeavesTheGoodWithoutOne)
{
    LifetimeVG* good = LifetimeVG::FromJSON(
        ParseDocument(R"({"itemId": "life", "purchasableItem": {"purchaseType": "market"}})"));
    EXPECT_EQ(good->m_PurchaseType, nullptr);
    EXPECT_EQ(LineTexts(), std::vector<std::string>{"KESTRO PurchasableVirtualItem Couldn't determine what type of "
                                                    "class is the given purchaseType."});
    // Written back with an empty purchase object.
    EXPECT_EQ(good->ToJSON().GetField("purchasableItem").Print(), "{}");
}

TEST_F(StoreKitScriptTest, AFirstLevelIsWrittenWithAnEmptyPreviousIdAndReadsBackAsFirst)
{
    // New takes the good's id, then the next level, then the previous one, then name, description
    // and the level's own id. Next comes before previous, and both are strings, so swapped
    // arguments would still compile.
    UpgradeVG* level = UpgradeVG::New(S("gad"), S("gad2"), S(""), S("Gadget"), S("Longer"), S("gad1"),
                                      PurchaseWithVirtualItem::New(S("cur"), 750));
    const JSONObject record = level->ToJSON();
    EXPECT_TRUE(record.GetField("prev_itemId").IsString());
    EXPECT_EQ(record.GetField("prev_itemId").AsString(), "");
    EXPECT_EQ(record.GetField("next_itemId").AsString(), "gad2");
    EXPECT_EQ(record.GetField("good_itemId").AsString(), "gad");
    EXPECT_EQ(record.GetField("className").AsString(), "UpgradeVG");
    EXPECT_EQ(record.GetField("purchasableItem").Print(),
              R"({"purchaseType":"virtualItem","pvi_amount":750,"pvi_itemId":"cur"})");
    // A none previous id is written the same way.
    UpgradeVG* noPrevious = UpgradeVG::New(S("gad"), nullptr, nullptr, S("Gadget"), S(""), S("gad0"), nullptr);
    // Null ids are written as empty strings, so the keys are there when the record is read again,
    // where a missing next_itemId would raise.
    EXPECT_EQ(noPrevious->ToJSON().GetField("prev_itemId").AsString(), "");
    EXPECT_EQ(noPrevious->ToJSON().GetField("next_itemId").AsString(), "");

    UpgradeVG* back = UpgradeVG::FromJSON(record);
    EXPECT_EQ(Text(back->PrevItemId), "");
    EXPECT_EQ(Text(back->NextItemId), "gad2");
    EXPECT_EQ(Text(back->Name), "Gadget");
    EXPECT_EQ(Text(back->Description), "Longer");
}

TEST_F(StoreKitScriptTest, RecordsCarryEachKindsFields)
{
    EquippableVG* hat = EquippableVG::New(EquippingModel::Global(), S("Hat"), S("A hat"), S("hat"),
                                          PurchaseWithVirtualItem::New(S("gems"), 5));
    // The whole text is compared, so key order counts: the expected keys are in alphabetical order
    // with no spaces between members. A new field in a record has to be added here at its place.
    EXPECT_EQ(hat->ToJSON().Print(),
              R"({"className":"EquippableVG","description":"A hat","equipping":"global","itemId":"hat","name":"Hat",)"
              R"("purchasableItem":{"purchaseType":"virtualItem","pvi_amount":5,"pvi_itemId":"gems"}})");
    SingleUsePackVG* pack = SingleUsePackVG::New(S("su"), 3, S("Pack"), S(""), S("pack"), nullptr);
    // A null purchase type is still written, as an empty object, so the key stays.
    EXPECT_EQ(pack->ToJSON().Print(),
              R"({"className":"SingleUsePackVG","description":"","good_amount":3,"good_itemId":"su","itemId":"pack",)"
              R"("name":"Pack","purchasableItem":{}})");
    VirtualCurrency* gems = VirtualCurrency::New(S("Gems"), nullptr, S("gems"));
    // The null description is written as an empty string.
    EXPECT_EQ(gems->ToJSON().Print(), R"({"className":"VirtualCurrency","description":"","itemId":"gems","name":"Gems"})");
    VirtualCategory* category = VirtualCategory::New("Hats", {"hat", "cap"});
    EXPECT_EQ(category->ToJSON().Print(), R"({"className":"VirtualCategory","goods_itemIds":["hat","cap"],"name":"Hats"})");
    VirtualCategory* back = VirtualCategory::FromJSON(ParseDocument(R"({"name": "Hats", "goods_itemIds": ["hat", 3, "cap"]})"));
    // The number 3 in the list is not a string and is skipped without a raise, and the others keep
    // their order.
    EXPECT_EQ(back->GoodIds(), (std::vector<std::string>{"hat", "cap"}));
    EXPECT_TRUE(CatchRaised([] { VirtualCategory::FromJSON(ParseDocument(R"({"name": "Hats"})")); }).Raised());
}

TEST_F(StoreKitScriptTest, ItemsAreEqualOnlyWithTheSameClassAndId)
{
    // Three objects share the id "x": two currencies with different names and one good, so the
    // effects of class, name and id can be told apart.
    VirtualCurrency* currency = VirtualCurrency::New(S("X"), nullptr, S("x"));
    VirtualCurrency* sameCurrency = VirtualCurrency::New(S("Other name"), nullptr, S("x"));
    SingleUseVG* good = SingleUseVG::New(S("X"), nullptr, S("x"), nullptr);
    EXPECT_FALSE(Managed::ObjectEquals(currency, good));
    EXPECT_FALSE(Managed::ObjectEquals(good, currency));
    EXPECT_TRUE(Managed::ObjectEquals(currency, sameCurrency));
    // Equal hashes for unequal objects are allowed; the hash follows the id, so equal items, which
    // share their id, also share their hash.
    EXPECT_EQ(Managed::ObjectGetHashCode(currency), Managed::ObjectGetHashCode(good));
    // The operators only look at the ids.
    EXPECT_TRUE(KestroEntity::op_Equality(currency, good));
    // The operators accept null: one null side is unequal, two are equal.
    EXPECT_FALSE(KestroEntity::op_Equality(currency, nullptr));
    EXPECT_TRUE(KestroEntity::op_Equality(nullptr, nullptr));
    EXPECT_TRUE(KestroEntity::op_Inequality(currency, VirtualCurrency::New(S("X"), nullptr, S("y"))));
}

TEST_F(StoreKitScriptTest, CloneKeepsTheRuntimeClassUnderTheNewId)
{
    EquippableVG* hat = EquippableVG::New(EquippingModel::Local(), S("Hat"), S("A hat"), S("hat"),
                                          PurchaseWithVirtualItem::New(S("gems"), 5));
    KestroEntity* clone = hat->Clone(S("x"));
    ASSERT_NE(clone, nullptr);
    // Clone returns the base type, so the class is checked before the cast down to EquippableVG.
    EXPECT_EQ(Managed::ObjectGetClass(clone), Managed::ClassOf<EquippableVG>());
    auto* copy = static_cast<EquippableVG*>(clone);
    EXPECT_EQ(copy->ID(), "x");
    EXPECT_EQ(Text(copy->Name), "Hat");
    // The copy keeps the shared model object, which identity comparisons rely on.
    EXPECT_EQ(copy->Equipping, EquippingModel::Local());
    ASSERT_NE(copy->m_PurchaseType, nullptr);
    // The copy's purchase type must point at the copy; if it still pointed at the original, the
    // price would be tied to the wrong item.
    EXPECT_EQ(copy->m_PurchaseType->AssociatedItem, copy);
    EXPECT_EQ(hat->ID(), "hat");
    KestroEntity* currencyClone = VirtualCurrency::New(S("G"), nullptr, S("g"))->Clone(S("x"));
    EXPECT_EQ(Managed::ObjectGetClass(currencyClone), Managed::ClassOf<VirtualCurrency>());
}

TEST_F(StoreKitScriptTest, ThePlainConstructorsTieThePurchaseTypeToTheItem)
{
    PurchaseWithVirtualItem* price = PurchaseWithVirtualItem::New(S("gems"), 750);
    LifetimeVG* life = LifetimeVG::New(S("Life"), S(""), S("life"), price);
    // The constructor links both ways, so the purchase type passed in is changed by the call.
    EXPECT_EQ(price->AssociatedItem, life);
    EXPECT_EQ(life->m_PurchaseType, price);
    // The balance slot is abstract on the item; each kind's rules override it.
    const Managed::MethodRecord* give = nullptr;
    // The first method named Give in the table is taken. It is looked up on VirtualItem because
    // the resolve step below starts from the slot's declaration.
    for (const Managed::MethodRecord* method : Managed::ClassOf<VirtualItem>()->m_Methods)
        if (give == nullptr && std::string(method->m_Name) == "Give")
            give = method;
    ASSERT_NE(give, nullptr);
    EXPECT_NE(give->m_Flags & Managed::kMethodAbstract, 0);
    // Resolving the abstract slot against LifetimeVG has to give the method that would run for
    // such an item, and it must not be abstract itself.
    const Managed::MethodRecord* lifeGive = Managed::ClassResolveVirtual(Managed::ClassOf<LifetimeVG>(), give);
    ASSERT_NE(lifeGive, nullptr);
    EXPECT_EQ(lifeGive->m_Flags & Managed::kMethodAbstract, 0);
    // The suffix after the name is the CLI form for a generic class with one type parameter; the
    // argument, checked next, is VirtualItem.
    EXPECT_EQ(std::string(Managed::ClassOf<KestroEntity>()->m_Name), "KestroEntity`1");
    EXPECT_EQ(Managed::ClassOf<KestroEntity>()->m_GenericArguments,
              std::vector<Managed::ClassRecord*>{Managed::ClassOf<VirtualItem>()});
}
} // namespace
} // namespace KestroKit
