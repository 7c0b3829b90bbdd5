// The script items' rules (give, take, reset, the upgrade chain, equipping, buying with another
// item and its events) and StoreInventory's operations by id, on the engine stepped frame by
// frame with the native messages delivered, against the rules table both sides share.

#include "Game/VirtualGoods/tests/StoreEventsTestSupport.h"

#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Libraries/Plugins/iOS/tests/ItemRulesTable.h"

#include <gtest/gtest.h>

#include <string>

namespace KestroKit
{
namespace
{
using StoreKitScriptTests::CatchRaised;
using StoreKitScriptTests::RaisedError;

// The small catalogue: "cur", "su", a pack "pk" of 5 "su", "life" at 4 "cur", "eqA"/"eqB" in
// "cat", "eqN" of the category model in no category, "eqG" global, the chain A, B, C of "gad",
// and "odd" priced in an item the catalogue lacks.
std::string RulesCatalogue()
{
    // Builds the price part of a record without a trailing comma, so each caller adds its own
    // separators. price(4) gives an amount of 4 with pvi_itemId "cur"; price(1, "nope") names an
    // item that no record defines.
    auto price = [](int amount, const char* item = "cur") {
        return std::string(R"("purchasableItem": {"purchaseType": "virtualItem", "pvi_itemId": ")") + item +
               R"(", "pvi_amount": )" + std::to_string(amount) + "}";
    };
    // The prices are chosen so that tests can do sums with small balances: levels A, B and C cost
    // 1, 2 and 3, "life" costs 4 and "su" costs 5. Changing one shifts the expected balances in
    // the purchase tests.
    return R"({
  "currencies": [{"className": "VirtualCurrency", "name": "Coins", "description": "coins", "itemId": "cur"}],
  "goods": {
    "singleUse": [{"name": "Su", "itemId": "su", )" +
           price(5) + R"(}],
    "lifetime": [{"name": "Life", "itemId": "life", )" +
           price(4) + R"(}, {"name": "Gadget", "itemId": "gad", )" + price(50) + R"(},
                 {"name": "Odd", "itemId": "odd", )" +
           price(1, "nope") + R"(}],
    "equippable": [{"name": "A", "itemId": "eqA", "equipping": "category", )" +
           price(1) + R"(},
                   {"name": "B", "itemId": "eqB", "equipping": "category", )" +
           price(1) + R"(},
                   {"name": "N", "itemId": "eqN", "equipping": "category", )" +
           price(1) + R"(},
                   {"name": "G", "itemId": "eqG", "equipping": "global", )" +
           price(1) + R"(}],
    "goodUpgrades": [{"name": "GA", "itemId": "gadA", "good_itemId": "gad", "prev_itemId": "", "next_itemId": "gadB", )" +
           price(1) + R"(},
                     {"name": "GB", "itemId": "gadB", "good_itemId": "gad", "prev_itemId": "gadA", "next_itemId": "gadC", )" +
           price(2) + R"(},
                     {"name": "GC", "itemId": "gadC", "good_itemId": "gad", "prev_itemId": "gadB", "next_itemId": "", )" +
           price(3) + R"(}],
    "goodPacks": [{"name": "Pack", "itemId": "pk", "good_itemId": "su", "good_amount": 5, )" +
           price(12) + R"(}]
  },
  "categories": [{"className": "VirtualCategory", "name": "cat", "goods_itemIds": ["eqA", "eqB"]}]
})";
}

// Every test starts with this catalogue loaded. The helpers look an item up by id and then read or
// write the storages directly, passing by the balance cache in StoreInventory, so a test can
// compare stored values with cached ones.
class StoreItemRulesTest : public StoreEventsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the store last, so the settings are already in place
        // when the store starts.
        StoreEventsTest::SetUp();
        UseSettings({{"KestroSecret", "set only once"}, {"DebugOrvexMessages", "True"}});
        StartStore(RulesCatalogue());
    }

    static int32_t Stored(const char* id)
    {
        // Currencies and goods live in separate storages. Asking the goods storage about a
        // currency gives 0, not an error, so choosing the wrong one would look like an empty
        // balance.
        VirtualItem* item = Item(id);
        if (Managed::ObjectIsInstance(item, Managed::ClassOf<VirtualCurrency>()) != nullptr)
            return VirtualCurrencyStorage::GetBalance(item);
        return VirtualGoodsStorage::GetBalance(item);
    }
    // Sets a starting balance with notification off. Nothing is posted, so the events a test hears
    // later come from the operation under test; the StoreInventory cache is not told either.
    static void Own(const char* id, int32_t balance)
    {
        VirtualItem* item = Item(id);
        if (Managed::ObjectIsInstance(item, Managed::ClassOf<VirtualCurrency>()) != nullptr)
            VirtualCurrencyStorage::SetBalance(item, balance, false);
        else
            VirtualGoodsStorage::SetBalance(item, balance, false);
    }
    // Turns a null upgrade into the text "none", so that the absence of a level can be compared
    // like an id.
    static std::string Current(const char* goodId)
    {
        UpgradeVG* current = VirtualGoodsStorage::GetCurrentUpgrade(ItemAs<VirtualGood>(goodId));
        return current != nullptr ? current->ItemId() : std::string("none");
    }
    static bool CanBuy(const char* id) { return ItemAs<PurchasableVirtualItem>(id)->canBuy(); }
    static bool IsEquipped(const char* id) { return VirtualGoodsStorage::IsEquipped(ItemAs<EquippableVG>(id)); }
};

TEST_F(StoreItemRulesTest, TheSharedRulesTableOnTheScriptSide)
{
    using namespace ItemRulesTable;
    auto* life = ItemAs<LifetimeVG>("life");
    auto* pack = ItemAs<SingleUsePackVG>("pk");
    // The rows share one store and nothing resets balances between them, so each step starts from
    // what the earlier ones left and the table's order matters.
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.m_Name);
        // Cleared for each row, otherwise the check for exactly one log line and the checks for no
        // notifications would count what earlier rows did.
        Lines().clear();
        m_Notifications.clear();
        int32_t answer = 0;
        int32_t stored = 0;
        std::string line;
        switch (row.m_Step)
        {
        case Step::LifetimeGiveFive:
            answer = life->Give(5);
            stored = Stored("life");
            line = "KESTRO LifetimeVG You tried to give more than one LifetimeVG.Will try to give one anyway.";
            break;
        case Step::LifetimeGiveAgain:
            answer = life->Give(1);
            stored = Stored("life");
            EXPECT_TRUE(m_Notifications.empty()) << "nothing written";
            break;
        case Step::LifetimeTakeThree:
            answer = life->Take(3);
            stored = Stored("life");
            break;
        case Step::LifetimeTakeAtZero:
            answer = life->Take(1);
            stored = Stored("life");
            EXPECT_TRUE(m_Notifications.empty());
            break;
        case Step::PackGiveTwo:
            answer = pack->Give(2);
            // The pack rows read the balance of "su", because a pack passes what it gives on to
            // its good and stores nothing under its own id.
            stored = Stored("su");
            break;
        case Step::PackOwnBalance:
            answer = pack->GetBalance();
            stored = Stored("su");
            line = "KESTRO SingleUsePackVG Someone tried to check balance of GoodPack. That's not right.";
            break;
        case Step::PackReset:
            answer = pack->ResetBalance(4);
            stored = Stored("su");
            EXPECT_EQ(VirtualGoodsStorage::GetBalance(pack), 0) << "nothing stored under the pack";
            line = "KESTRO SingleUsePackVG Someone tried to reset balance of GoodPack. That's not right.";
            break;
        case Step::EquipWithoutCategory:
            // The good has to be owned before it can be equipped. Equip returns nothing, so the
            // answer stays at its initial 0 for this row.
            Own("eqN", 1);
            ItemAs<EquippableVG>("eqN")->Equip();
            stored = Stored("eqN");
            EXPECT_EQ(IsEquipped("eqN"), row.m_ScriptEquipped);
            line = "KESTRO EquippableVG Tried to unequip all other category VirtualGoods but there was no associated "
                   "category. virtual good itemId: eqN";
            break;
        }
        EXPECT_EQ(answer, row.m_Answer);
        EXPECT_EQ(stored, row.m_Stored);
        // Rows with this flag must belong to a step that sets the line above; for the others the
        // text is left unset and is not looked up.
        if (row.m_ScriptLine)
        {
            EXPECT_EQ(LineCount(line), 1) << line;
        }
    }
}

TEST_F(StoreItemRulesTest, ScriptDifferencesNotifyPassedOnAndStartedAfterThePriceLookup)
{
    using namespace ItemRulesTable;
    // Ties the expectations below to the rules table. If either constant changes there, this test
    // stops compiling and has to be rewritten along with it.
    static_assert(kScriptPassesNotifyToOthers && kScriptStarted == StartedEvent::AfterPriceLookup);
    Own("eqA", 1);
    Own("eqB", 1);
    // eqA is equipped first so that equipping eqB, in the same category, has something to unequip.
    // Both calls are silent, and the notifications are cleared in between.
    VirtualGoodsStorage::Equip(ItemAs<EquippableVG>("eqA"), false);
    m_Notifications.clear();
    ItemAs<EquippableVG>("eqB")->Equip(false);
    EXPECT_FALSE(IsEquipped("eqA"));
    EXPECT_TRUE(IsEquipped("eqB"));
    EXPECT_TRUE(m_Notifications.empty()) << "the other good's unequip was silent too";
    Frame();
    EXPECT_TRUE(Heard().empty());

    // A price item the catalogue lacks: the error, and no purchase-started event.
    ItemAs<PurchasableVirtualItem>("odd")->Buy("x");
    EXPECT_EQ(LineCount("KESTRO PurchaseWithVirtualItem Target virtual item doesn't exist !"), 1);
    // Ten frames is longer than the six to eight a purchase event takes to arrive in the purchase
    // test, so a late event would be heard here.
    Frame(10);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Stored("odd"), 0);
}

TEST_F(StoreItemRulesTest, TheUpgradeChainStepsOneLevelAtATime)
{
    auto* gadA = ItemAs<UpgradeVG>("gadA");
    auto* gadB = ItemAs<UpgradeVG>("gadB");
    auto* gadC = ItemAs<UpgradeVG>("gadC");
    // Only the level right after the current one can be bought. With no level that is A; once A is
    // given it is B, and A itself is refused.
    EXPECT_TRUE(CanBuy("gadA"));
    EXPECT_FALSE(CanBuy("gadB"));
    EXPECT_FALSE(CanBuy("gadC"));

    EXPECT_EQ(gadA->Give(1), 1);
    EXPECT_EQ(LineCount("KESTRO UpgradeVG Assigning GA to: gad"), 1);
    EXPECT_EQ(Current("gad"), "gadA");
    EXPECT_FALSE(CanBuy("gadA"));
    EXPECT_TRUE(CanBuy("gadB"));
    EXPECT_FALSE(CanBuy("gadC"));

    // Not the current level: the line, and nothing changes.
    m_Notifications.clear();
    // B is not the current level, so the call answers 0 and leaves both the current level and A's
    // balance of 1 as they were.
    EXPECT_EQ(gadB->Take(1), 0);
    EXPECT_EQ(LineCount("KESTRO UpgradeVG You can't take an upgrade that's not currently assigned.The UpgradeVG GB is "
                        "not assigned to the VirtualGood: Gadget"),
              1);
    EXPECT_EQ(Current("gad"), "gadA");
    EXPECT_EQ(Stored("gadA"), 1);
    EXPECT_TRUE(m_Notifications.empty());

    gadB->Give(1);
    gadC->Give(1);
    EXPECT_EQ(Current("gad"), "gadC");
    EXPECT_EQ(Stored("gadB"), 1) << "earlier levels keep their balance";
    // Taking the current level steps back to the previous one instead of clearing the upgrade: C
    // drops to 0, B becomes current and C can be bought again.
    EXPECT_EQ(gadC->Take(1), 0);
    EXPECT_EQ(LineCount("KESTRO UpgradeVG Downgrading Gadget to: GB"), 1);
    EXPECT_EQ(Current("gad"), "gadB");
    EXPECT_EQ(Stored("gadC"), 0);
    EXPECT_TRUE(CanBuy("gadC"));

    gadB->Take(1);
    EXPECT_EQ(Current("gad"), "gadA");
    // A has no level before it, so taking it removes the upgrade altogether and the chain is back
    // at its start.
    EXPECT_EQ(gadA->Take(1), 0);
    EXPECT_EQ(LineCount("KESTRO UpgradeVG Downgrading Gadget to NO-UPGRADE"), 1);
    EXPECT_EQ(Current("gad"), "none");
    EXPECT_EQ(Stored("gadA"), 0);
    EXPECT_TRUE(CanBuy("gadA"));
}

TEST_F(StoreItemRulesTest, APurchaseAnnouncesItsStartItsBalancesAndThenThePurchase)
{
    Own("cur", 10);
    // "life" costs 4, so 10 leaves 6. The balances are already stored when the call returns,
    // although their events arrive only with the next frame.
    StoreInventory::BuyItem("life");
    EXPECT_EQ(Heard(), Strings({"started life"})) << "started fires in the call";
    EXPECT_EQ(Stored("cur"), 6);
    EXPECT_EQ(Stored("life"), 1);
    Frame();
    EXPECT_EQ(Heard(), Strings({"started life", "currency cur 6 -4", "good life 1 1"}));
    // Starts at 1 because one frame has already run. The limit of 30 ends the loop if the purchase
    // event never arrives, and the range check then fails.
    int frames = 1;
    while (Heard().size() < 4 && frames < 30)
    {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 6);
    EXPECT_LE(frames, 8);
    EXPECT_EQ(Heard(), Strings({"started life", "currency cur 6 -4", "good life 1 1", "purchased life ''"}));
    // Runs on after the fourth event to catch one that is delivered twice.
    Frame(10);
    EXPECT_EQ(Heard().size(), 4u);
    int started = 0;
    int purchased = 0;
    // Other senders also post notifications, so only those of the dispatcher are counted. Each
    // purchase event must have been posted exactly once.
    for (const RecordedStoreNotification& posted : m_Notifications)
        if (posted.m_Sender == OrvexStoreEventDispatcher::instance())
        {
            started += posted.m_Name == "ItemPurchaseProcessStarted" ? 1 : 0;
            purchased += posted.m_Name == "ItemPurchased" ? 1 : 0;
        }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(purchased, 1);

    // Held already: canBuy says no, nothing happens.
    Heard().clear();
    StoreInventory::BuyItem("life");
    Frame(10);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Stored("cur"), 6);
}

TEST_F(StoreItemRulesTest, APurchaseThatCannotBePaidRaisesAfterTheStartedEvent)
{
    Own("cur", 3);
    // The balance of 3 is below the price of 4. The started event is sent before the funds are
    // checked, so a listener can hear a start that no purchase follows; neither balance changes.
    const RaisedError raised = CatchRaised([] { StoreInventory::BuyItem("life", "p"); });
    EXPECT_EQ(raised.m_Class, "InsufficientFundsException");
    EXPECT_EQ(Heard(), Strings({"started life"}));
    EXPECT_EQ(Stored("cur"), 3);
    EXPECT_EQ(Stored("life"), 0);
    Frame(10);
    EXPECT_EQ(Heard(), Strings({"started life"}));
}

TEST_F(StoreItemRulesTest, APurchaseWithoutStoreEventsFailsBeforeAnyBalanceChanges)
{
    // 10 would cover the price of 4, so the failure comes from the missing instance and not from
    // the funds. It must come before the payment, or the currency would be gone without the good.
    Own("cur", 10);
    StoreEvents::Instance = nullptr;
    const RaisedError raised = CatchRaised([] { StoreInventory::BuyItem("life"); });
    EXPECT_EQ(raised.m_Class, "NullReferenceException");
    EXPECT_EQ(Stored("cur"), 10);
    EXPECT_EQ(Stored("life"), 0);
}

TEST_F(StoreItemRulesTest, UpgradeGoodBuysTheNextLevel)
{
    // Exactly enough for two levels: A costs 1 and leaves 2, B costs 2 and leaves 0.
    Own("cur", 3);
    StoreInventory::UpgradeGood("gad");
    EXPECT_EQ(Current("gad"), "gadA");
    EXPECT_EQ(Stored("cur"), 2);
    StoreInventory::UpgradeGood("gad");
    EXPECT_EQ(Current("gad"), "gadB");
    EXPECT_EQ(Stored("cur"), 0);

    // Too little for C: the exception reaches the caller, nothing changes.
    const RaisedError poor = CatchRaised([] { StoreInventory::UpgradeGood("gad"); });
    EXPECT_EQ(poor.m_Class, "InsufficientFundsException");
    EXPECT_EQ(Current("gad"), "gadB");

    // C costs 3, so 2 remain. The same 2 after the next call shows that the last level was not
    // paid for again.
    Own("cur", 5);
    StoreInventory::UpgradeGood("gad");
    EXPECT_EQ(Current("gad"), "gadC");
    // Purchase events arrive several frames late. They have to be drained before clearing, or
    // those of the earlier upgrades would be heard as if the next call had sent them.
    Frame(10);
    Heard().clear();
    StoreInventory::UpgradeGood("gad");
    EXPECT_EQ(Stored("cur"), 2) << "at the last level nothing is bought";
    Frame(10);
    EXPECT_TRUE(Heard().empty());

    // A good without upgrades: nothing.
    StoreInventory::UpgradeGood("life");
    Frame(10);
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Stored("life"), 0);
}

TEST_F(StoreItemRulesTest, RemoveGoodUpgradesTakesEveryLevelThenClearsTheUpgrade)
{
    for (const char* level : {"gadA", "gadB", "gadC"})
        ItemAs<UpgradeVG>(level)->Give(1);
    // The cached upgrades are filled by events, so a frame has to pass before the cache can be
    // checked.
    Frame();
    ASSERT_EQ(StoreInventory::localUpgrades.count("gad"), 1u);
    Heard().clear();
    // The levels go in list order, A first, although C is the current one. UpgradeVG::Take refuses
    // a level that is not current, so the removal does not depend on that rule. No downgrade to B
    // or A is announced, only the final clearing.
    StoreInventory::RemoveGoodUpgrades("gad");
    Frame();
    // The catalogue keeps the levels in its document order.
    EXPECT_EQ(Heard(), Strings({"good gadA 0 -1", "good gadB 0 -1", "good gadC 0 -1", "upgrade gad null"}));
    EXPECT_EQ(StoreInventory::localUpgrades.count("gad"), 0u);
    EXPECT_EQ(Current("gad"), "none");
}

TEST_F(StoreItemRulesTest, EquippingByIdFollowsTheGoodsModel)
{
    // Equipping a good with a balance of 0 raises and also logs a line, so the caller gets the
    // exception as well as the message.
    const RaisedError none = CatchRaised([] { StoreInventory::EquipVirtualGood("eqA"); });
    EXPECT_EQ(none.m_Class, "NotEnoughGoodsException");
    EXPECT_EQ(LineCount("KESTRO StoreInventory UNEXPECTED! Couldn't equip something"), 1);
    EXPECT_FALSE(IsEquipped("eqA"));

    for (const char* id : {"eqA", "eqB", "eqG"})
        Own(id, 1);
    StoreInventory::EquipVirtualGood("eqA");
    EXPECT_TRUE(IsEquipped("eqA"));
    StoreInventory::EquipVirtualGood("eqB");
    EXPECT_FALSE(IsEquipped("eqA")) << "one of the category at a time";
    // Goes to the storage directly, not through the good's own Equip, which would unequip eqB as
    // the other good of the category.
    VirtualGoodsStorage::Equip(ItemAs<EquippableVG>("eqA"));
    // The global model reaches beyond its own category: eqG is in none, yet eqA and eqB end up
    // unequipped.
    StoreInventory::EquipVirtualGood("eqG");
    EXPECT_FALSE(IsEquipped("eqA"));
    EXPECT_FALSE(IsEquipped("eqB"));
    EXPECT_TRUE(IsEquipped("eqG"));
    StoreInventory::UnEquipVirtualGood("eqG");
    EXPECT_FALSE(IsEquipped("eqG"));

    // "life" is known but is not equippable, so the cast fails. The count stays at 1, showing that
    // this failure does not log the line written for the unowned good.
    const RaisedError wrongKind = CatchRaised([] { StoreInventory::EquipVirtualGood("life"); });
    EXPECT_EQ(wrongKind.m_Class, "InvalidCastException");
    EXPECT_EQ(LineCount("KESTRO StoreInventory UNEXPECTED! Couldn't equip something"), 1);
}

TEST_F(StoreItemRulesTest, BalancesComeFromTheCacheAndAffordabilityFromThePrice)
{
    EXPECT_EQ(StoreInventory::GetItemBalance("su"), 0);
    // The storage changes within the call, but the cache is updated by the balance event. Until a
    // frame delivers it, GetItemBalance still answers 0 while 2 are stored.
    StoreInventory::GiveItem("su", 2);
    EXPECT_EQ(Stored("su"), 2);
    EXPECT_EQ(StoreInventory::GetItemBalance("su"), 0) << "the old value until the event";
    Frame();
    EXPECT_EQ(StoreInventory::GetItemBalance("su"), 2);
    StoreInventory::TakeItem("su", 1);
    Frame();
    EXPECT_EQ(StoreInventory::GetItemBalance("su"), 1);

    const RaisedError unknown = CatchRaised([] { StoreInventory::GetItemBalance("nope"); });
    EXPECT_EQ(unknown.m_Class, "VirtualItemNotFoundException");
    EXPECT_EQ(unknown.m_Message, "Virtual item was not found when searching with itemId=nope");

    // Not in the cache: the item's own balance, not cached.
    StoreInventory::localItemBalances.erase("life");
    Own("life", 1);
    EXPECT_EQ(StoreInventory::GetItemBalance("life"), 1);
    EXPECT_EQ(StoreInventory::localItemBalances.count("life"), 0u);

    // 4 is one short for "su" at 5 and enough for gadA at 1. Own sends no event, so CanAfford does
    // not need one to see the new balance.
    Own("cur", 4);
    EXPECT_TRUE(StoreInventory::CanAfford("su") == false);
    EXPECT_TRUE(StoreInventory::CanAfford("gadA"));
    // A price in an unknown item counts as not affordable and is logged; it does not raise.
    EXPECT_FALSE(StoreInventory::CanAfford("odd"));
    EXPECT_EQ(LineCount("KESTRO PurchaseWithVirtualItem Target virtual item doesn't exist !"), 1);
    // A currency is an item but has no price of its own, so it fails the cast to a purchasable
    // item.
    const RaisedError currency = CatchRaised([] { StoreInventory::CanAfford("cur"); });
    EXPECT_EQ(currency.m_Class, "InvalidCastException");
}

TEST_F(StoreItemRulesTest, AMissingPackGoodIsLoggedAndAWrongKindRaises)
{
    auto* pack = ItemAs<SingleUsePackVG>("pk");
    // Changes the live catalogue object. The good is looked up by this id on each call, so the
    // change takes effect at once without reloading.
    pack->GoodItemId = StoreKitScriptTests::S("ghost");
    EXPECT_EQ(pack->Give(1), 0);
    EXPECT_EQ(pack->Take(1), 0);
    EXPECT_EQ(LineCount("KESTRO SingleUsePackVG SingleUseVG with itemId: ghost doesn't exist! Can't give this pack."), 1);
    EXPECT_EQ(LineCount("KESTRO SingleUsePackVG SingleUseVG with itemId: ghost doesn't exist! Can't take this pack."), 1);
    // An id that exists but names the wrong kind is handled differently from a missing one: it
    // raises, where the missing one is logged and answers 0.
    pack->GoodItemId = StoreKitScriptTests::S("life");
    EXPECT_EQ(CatchRaised([&] { pack->Give(1); }).m_Class, "InvalidCastException");
    EXPECT_EQ(Stored("life"), 0);

    auto* gadA = ItemAs<UpgradeVG>("gadA");
    // Both Give and canBuy need the upgraded good. Each logs its own line when it is missing, and
    // Give stores nothing for the level.
    gadA->GoodItemId = StoreKitScriptTests::S("ghost");
    EXPECT_EQ(gadA->Give(1), 0);
    EXPECT_FALSE(gadA->canBuy());
    EXPECT_EQ(LineCount("KESTRO UpgradeVG VirtualGood with itemId: ghost doesn't exist! Can't upgrade."), 1);
    EXPECT_EQ(LineCount("KESTRO UpgradeVG VirtualGood with itemId: ghost doesn't exist! Returning NO (can't buy)."), 1);
    EXPECT_EQ(Stored("gadA"), 0);
}
TEST_F(StoreItemRulesTest, ACategoryEquipSkipsIdsItCannotUnequip)
{
    // This is the registry's own category object, so ids appended to its list are seen by the next
    // Equip.
    VirtualCategory* category = StoreInfo::GetCategoryForVirtualGood("eqA");
    for (const char* id : {"ghost", "life"})
    {
        Managed::StringObject* text = StoreKitScriptTests::S(id);
        // The list takes the address of the element, which is why the string pointer needs a local
        // variable of its own.
        Managed::ListAdd(category->GoodItemIds, &text);
    }
    Own("eqA", 1);
    Own("eqB", 1);
    VirtualGoodsStorage::Equip(ItemAs<EquippableVG>("eqB"), false);
    // The category now holds eqA, eqB, ghost and life. eqB is unequipped, the unknown id and the
    // lifetime good are each logged and passed over, and eqA is still equipped.
    ItemAs<EquippableVG>("eqA")->Equip();
    EXPECT_TRUE(IsEquipped("eqA"));
    EXPECT_FALSE(IsEquipped("eqB"));
    EXPECT_EQ(LineCount("KESTRO EquippableVG On equip, couldn't find one of the itemIds in the category. Continuing to "
                        "the next one. itemId: ghost"),
              1);
    EXPECT_EQ(LineCount("KESTRO EquippableVG On equip, an error occurred. It's a debug message b/c the VirtualGood may "
                        "just not be an EquippableVG. itemId: life"),
              1);
    Frame();
    // The other good is unequipped before the new one is equipped, and the order of the events
    // shows it. The setup above was silent, so nothing else is heard.
    EXPECT_EQ(Heard(), Strings({"unequipped eqB", "equipped eqA"}));
}

TEST_F(StoreItemRulesTest, CurrenciesGoThroughTheCurrencyStorage)
{
    auto* cur = ItemAs<VirtualCurrency>("cur");
    EXPECT_EQ(cur->Give(7), 7);
    EXPECT_EQ(cur->Take(2), 5);
    // Silent, so the list of events at the end has no entry for the 9.
    EXPECT_EQ(cur->ResetBalance(9, false), 9);
    EXPECT_EQ(cur->GetBalance(), 9);
    EXPECT_EQ(VirtualGoodsStorage::GetBalance(cur), 0);
    auto* su = ItemAs<SingleUseVG>("su");
    EXPECT_EQ(su->Give(4), 4);
    // A reset sends its event with a change of 0: the balance goes from 4 to 2, yet the event
    // reads 2 0 and not 2 -2. Listeners cannot work out the difference from it.
    EXPECT_EQ(su->ResetBalance(2), 2);
    EXPECT_EQ(su->GetBalance(), 2);
    // Already owning two does not matter for a single-use good, unlike a lifetime good, which can
    // be bought only while it is not held.
    EXPECT_TRUE(su->canBuy());
    Frame();
    EXPECT_EQ(Heard(), Strings({"currency cur 7 7", "currency cur 5 -2", "good su 4 4", "good su 2 0"}));
}
} // namespace
} // namespace KestroKit
