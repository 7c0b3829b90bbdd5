// The native item rules: how each kind is given, taken and reset, when it can be bought, the
// upgrade chain, the equipping models and buying with another item, checked against the storages
// and the notifications they post.

#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseWithVirtualItem.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInventory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualCategory.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Libraries/Plugins/iOS/tests/ItemRulesTable.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"

#include <functional>
#include <limits>
#include <memory>

namespace
{
// Runs the store's item classes on a sample catalogue and compares what an operation returns with
// the balances in the storages and with the notifications and log lines it causes. Items, storages
// and catalogue are reached through singletons, so the steps of a test build on one another, and a
// setter called on an item stays in force for later lookups. Tests arrange state through the
// storages with notification off, act through the item, and clear the recorded log or
// notifications where a count must cover one step only.
class ItemRulesTest : public StoreKitTest
{
protected:
    void SetUp() override
    {
        // This override hides the base version, so the base has to be called by hand to prepare
        // the fixture.
        StoreKitTest::SetUp();
        ASSERT_TRUE(StoreInfo::getInstance().fromJSONString(SampleCatalogue()));
    }

    // Looks an item up by id and checks its kind with `dynamic_cast`, reporting a mismatch with
    // the id. The reference carries no ownership: it relies on `StoreInfo` keeping the item, so
    // look it up again once a save has replaced that id.
    template <typename Kind> static Kind& Item(const std::string& itemId)
    {
        auto* item = dynamic_cast<Kind*>(StoreInfo::getInstance().virtualItemWithId(itemId).get());
        EXPECT_NE(item, nullptr) << itemId;
        return *item;
    }
    static VirtualGoodStorage& Goods() { return StorageManager::getInstance().virtualGoodStorage(); }
    static VirtualCurrencyStorage& Currencies()
    {
        return StorageManager::getInstance().virtualCurrencyStorage();
    }
    // Sets a stored state quietly.
    static void Own(const std::string& goodItemId, int32_t balance)
    {
        Goods().setBalanceToItemWithEvent(balance, goodItemId, false);
    }
    // Marks the good as equipped straight in the storage, without the ownership check that
    // `equip()` makes. A test can thus have a good equipped that is not owned.
    static void Equipped(const std::string& goodItemId)
    {
        Goods().privEquipGoodWithEquipValueWithEvent(goodItemId, true, false);
    }
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(ItemRulesTest, TheSharedRulesTableOnTheNativeSide)
{
    using namespace ItemRulesTable;
    // Ties the table's native constants to what this suite expects, so that changing one of them
    // stops the build here.
    static_assert(!kNativePassesNotifyToOthers && kNativeStarted == StartedEvent::BeforePriceLookup);
    RecordStoreNotifications();
    LifetimeVG& life = Item<LifetimeVG>("life");
    SingleUsePackVG& pack = Item<SingleUsePackVG>("suPack");
    // The rows are written for a pack of 5: giving 2 packs has to add 10 units.
    pack.setAmount(5);
    // The rows are not independent. Nothing is reset between them, so each one starts from the
    // balances the rows before it left, and reordering them changes the expected numbers.
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.m_Name);
        // The log is cleared for each row, so that the count of 1 below belongs to this row alone.
        Foundation::ClearRecordedSystemLog();
        m_Notifications.clear();
        int32_t answer = 0;
        int32_t stored = 0;
        std::string line;
        switch (row.m_Step)
        {
        case Step::LifetimeGiveFive:
            answer = life.giveAmount(5);
            stored = Goods().balanceForItem("life");
            line = "[Debug] KESTRO LifetimeVG: You tried to give more than one LifetimeVG. Will try to give one anyway.";
            break;
        case Step::LifetimeGiveAgain:
            answer = life.giveAmount(1);
            stored = Goods().balanceForItem("life");
            EXPECT_TRUE(m_Notifications.empty()) << "nothing written";
            break;
        case Step::LifetimeTakeThree:
            answer = life.takeAmount(3);
            stored = Goods().balanceForItem("life");
            break;
        case Step::LifetimeTakeAtZero:
            answer = life.takeAmount(1);
            stored = Goods().balanceForItem("life");
            EXPECT_TRUE(m_Notifications.empty());
            break;
        case Step::PackGiveTwo:
            answer = pack.giveAmount(2);
            stored = Goods().balanceForItem("su");
            break;
        case Step::PackOwnBalance:
            // The units went to "su", so the pack's own entry is still 0 while "su" holds 10.
            answer = Goods().balanceForItem("suPack");
            stored = Goods().balanceForItem("su");
            break;
        case Step::PackReset:
            // The reset writes under the pack's id and leaves the 10 units of "su" alone.
            answer = pack.resetBalance(4);
            stored = Goods().balanceForItem("su");
            break;
        case Step::EquipWithoutCategory:
        {
            // The good has to be owned first, or `equip()` would throw before it reaches the
            // category rule.
            Own("eqG", 1);
            EquippableVG& good = Item<EquippableVG>("eqG");
            good.setEquippingModel(EquippableVG::kCategory);
            good.equip();
            stored = Goods().balanceForItem("eqG");
            EXPECT_EQ(Goods().isGoodEquipped("eqG"), row.m_NativeEquipped);
            line = "[*** ERROR ***] KESTRO equippingModel: Tried to unequip all other category VirtualGoods but there "
                   "was no associated category. virtual good itemId: eqG";
            break;
        }
        }
        // `kSame` marks rows where both sides answer alike. Only the pack reset differs: 4 here
        // against 0 in the shared column.
        EXPECT_EQ(answer, row.m_NativeAnswer != kSame ? row.m_NativeAnswer : row.m_Answer);
        EXPECT_EQ(stored, row.m_Stored);
        // Checked after each row, not only after the pack rows: 0 up to the reset, then 4, which
        // the equip row has to leave in place.
        EXPECT_EQ(Goods().balanceForItem("suPack"), row.m_NativePackOwn);
        if (row.m_NativeLine)
        {
            EXPECT_EQ(LogCount(line), 1) << line;
        }
    }
}

TEST_F(ItemRulesTest, CurrenciesAndSingleUseGoodsForwardToTheirStorage)
{
    RecordStoreNotifications();
    VirtualCurrency& cur = Item<VirtualCurrency>("cur");
    // The balance goes 0, 7, 5, 9 and 10. Each call answers the new balance, not the amount moved.
    EXPECT_EQ(cur.giveAmount(7), 7);
    EXPECT_EQ(cur.takeAmount(2), 5);
    EXPECT_EQ(cur.resetBalance(9), 9);
    EXPECT_EQ(cur.giveAmountWithEvent(1, false), 10);
    EXPECT_EQ(Currencies().balanceForItem("cur"), 10);
    // Currencies and goods have separate storages, so the currency's id has no balance among the
    // goods.
    EXPECT_EQ(Goods().balanceForItem("cur"), 0);
    SingleUseVG& su = Item<SingleUseVG>("su");
    EXPECT_EQ(su.giveAmount(4), 4);
    // Taking 9 from a balance of 4 stops at 0 and does not go negative.
    EXPECT_EQ(su.takeAmount(9), 0);
    EXPECT_EQ(su.resetBalanceWithEvent(2, false), 2);
    EXPECT_TRUE(su.canBuy());
    // Seven calls changed a balance, but only five post: the two made with a false event flag stay
    // silent.
    EXPECT_EQ(PostedNames(),
              (Names{"ChangedCurrencyBalance", "ChangedCurrencyBalance", "ChangedCurrencyBalance",
                     "ChangedGoodBalance su", "ChangedGoodBalance su"}));
}

TEST_F(ItemRulesTest, ALifetimeGoodIsHeldAtMostOnce)
{
    RecordStoreNotifications();
    LifetimeVG& life = Item<LifetimeVG>("life");
    EXPECT_TRUE(life.canBuy());
    EXPECT_EQ(life.giveAmount(5), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO LifetimeVG: You tried to give more than one LifetimeVG. Will try to "
                       "give one anyway."),
              1);
    EXPECT_EQ(Goods().balanceForItem("life"), 1);
    EXPECT_FALSE(life.canBuy());
    ASSERT_EQ(m_Notifications.size(), 1u);
    // The event reports the 1 that was stored, not the 5 that were asked for.
    EXPECT_EQ(m_Notifications[0].m_UserInfo["amountAdded"].asInt(), 1);

    EXPECT_EQ(life.giveAmount(1), 1);
    EXPECT_EQ(Goods().balanceForItem("life"), 1);
    EXPECT_EQ(m_Notifications.size(), 1u) << "a second give stores nothing";

    EXPECT_EQ(life.takeAmount(3), 0);
    EXPECT_EQ(Goods().balanceForItem("life"), 0);
    // Written straight to the storage, since giving the item never raises it above 1. It shows
    // that a take subtracts one unit and does not simply set 0.
    Own("life", 3);
    EXPECT_EQ(life.takeAmount(3), 2) << "2 or more removes exactly 1";
    Own("life", 0);
    m_Notifications.clear();
    EXPECT_EQ(life.takeAmount(1), 0);
    EXPECT_TRUE(m_Notifications.empty());
    EXPECT_EQ(Goods().balanceForItem("life"), 0);
}

TEST_F(ItemRulesTest, APackGivesAndTakesUnitsOfItsSingleUseGood)
{
    RecordStoreNotifications();
    SingleUsePackVG& pack = Item<SingleUsePackVG>("suPack");
    pack.setAmount(5);
    EXPECT_TRUE(pack.canBuy());
    EXPECT_EQ(pack.giveAmount(2), 10);
    EXPECT_EQ(Goods().balanceForItem("su"), 10);
    EXPECT_EQ(Goods().balanceForItem("suPack"), 0);
    ASSERT_EQ(m_Notifications.size(), 1u);
    // The event names the single-use good and counts units, so listeners see 10 of "su" and
    // nothing about the pack.
    EXPECT_EQ(m_Notifications[0].m_UserInfo["VirtualGood"].asString(), "su");
    EXPECT_EQ(m_Notifications[0].m_UserInfo["amountAdded"].asInt(), 10);
    // One pack is worth 5 units, so 10 becomes 5.
    EXPECT_EQ(pack.takeAmountWithEvent(1, false), 5);
    EXPECT_EQ(m_Notifications.size(), 1u);

    EXPECT_EQ(pack.resetBalance(4), 4) << "a reset sets the pack's own balance";
    EXPECT_EQ(Goods().balanceForItem("suPack"), 4);
    EXPECT_EQ(Goods().balanceForItem("su"), 5);

    // 4 packs of 2^30 units are 2^32, which wraps to 0 in 32 bits and would leave the balance at
    // 5. Adding the saturated product to the 5 units held must not pass the maximum either.
    pack.setAmount(1 << 30);
    EXPECT_EQ(pack.giveAmountWithEvent(4, false), std::numeric_limits<int32_t>::max())
        << "the product saturates";

    struct Case
    {
        // An absent id is a case of its own, apart from an unknown one; the log shows it as
        // "(null)".
        std::optional<std::string> m_Good;
        const char* m_Printed;
    };
    for (const Case& c : {Case{"ghost", "ghost"}, Case{std::nullopt, "(null)"}})
    {
        SCOPED_TRACE(c.m_Printed);
        pack.setGoodItemId(c.m_Good);
        Foundation::ClearRecordedSystemLog();
        // Give and take both answer 0 without a good to work on, and each logs its own line.
        EXPECT_EQ(pack.giveAmount(1), 0);
        EXPECT_EQ(pack.takeAmount(1), 0);
        EXPECT_EQ(LogCount(std::string("[*** ERROR ***] KESTRO SingleUsePackVG: SingleUseVG with itemId: ") +
                           c.m_Printed + " doesn't exist! Can't give this pack."),
                  1);
        EXPECT_EQ(LogCount(std::string("[*** ERROR ***] KESTRO SingleUsePackVG: SingleUseVG with itemId: ") +
                           c.m_Printed + " doesn't exist! Can't take this pack."),
                  1);
    }
}

TEST_F(ItemRulesTest, AnUpgradeChainStepsOneLevelAtATime)
{
    // The text has "(null)" for the current upgrade, as it is logged while none is assigned.
    const char kNotFound[] =
        "[Debug] KESTRO UpgradeVG: This is BAD! Can't find the current upgrade ((null)) of: gad";
    UpgradeVG& a = Item<UpgradeVG>("gadA");
    UpgradeVG& b = Item<UpgradeVG>("gadB");
    UpgradeVG& c = Item<UpgradeVG>("gadC");
    struct Step
    {
        const char* m_Name;
        std::function<int32_t()> m_Act; // null: look only
        int32_t m_Answer;
        std::optional<std::string> m_Current;
        int32_t m_Level;
        bool m_BuyA, m_BuyB, m_BuyC;
        const char* m_Logged; // a line the step logs, or null
    };
    // Each row continues from the state the row before left. Levels count from 1 at A to 3 at C,
    // with 0 for no upgrade. Giving does not check the order, so C can follow A directly, whereas
    // `canBuy` does: with A current only B can be bought, with C current only B, and with B
    // current only C. A take works only on the current upgrade and steps back one level, from C to
    // B even though B was never given.
    const Step steps[] = {
        {"no upgrade yet: only the first level", nullptr, 0, std::nullopt, 0, true, false, false, nullptr},
        {"give A", [&] { return a.giveAmount(1); }, 1, "gadA", 1, false, true, false,
         "[Debug] KESTRO UpgradeVG: Assigning A to: gad"},
        {"give C directly", [&] { return c.giveAmount(1); }, 1, "gadC", 3, false, true, false, nullptr},
        {"take B while C is current", [&] { return b.takeAmount(1); }, 0, "gadC", 3, false, true, false,
         "[*** ERROR ***] KESTRO UpgradeVG: You can't take what's not yours. The UpgradeVG B is not assigned "
         "to the VirtualGood: Gadget. (or "
         "maybe it's NULL?)"},
        {"take C steps back to B", [&] { return c.takeAmount(1); }, 0, "gadB", 2, false, false, true,
         "[Debug] KESTRO UpgradeVG: Downgrading Gadget to B"},
        {"give A again", [&] { return a.giveAmount(1); }, 1, "gadA", 1, false, true, false, nullptr},
        {"take A removes the upgrade", [&] { return a.takeAmount(1); }, 0, std::nullopt, 0, true, false,
         false, "[Debug] KESTRO UpgradeVG: Downgrading Gadget to NO-UPGRADE"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.m_Name);
        Foundation::ClearRecordedSystemLog();
        if (step.m_Act)
        {
            EXPECT_EQ(step.m_Act(), step.m_Answer);
        }
        if (step.m_Logged != nullptr)
        {
            EXPECT_EQ(LogCount(step.m_Logged), 1);
        }
        EXPECT_EQ(Goods().currentUpgradeOf("gad"), step.m_Current);
        EXPECT_EQ(KestroNative::StoreInventory::goodUpgradeLevel("gad"), step.m_Level);
        // Cleared a second time, so that the count below covers just the three `canBuy` calls and
        // no line from the step or the lookups above.
        Foundation::ClearRecordedSystemLog();
        EXPECT_EQ(a.canBuy(), step.m_BuyA);
        EXPECT_EQ(b.canBuy(), step.m_BuyB);
        EXPECT_EQ(c.canBuy(), step.m_BuyC);
        EXPECT_EQ(LogCount(kNotFound), step.m_Current ? 0 : 3) << "each canBuy without a current upgrade";
    }
    // The steps gave A twice and C once; after the takes neither may leave a balance behind.
    EXPECT_EQ(Goods().balanceForItem("gadC"), 0);
    EXPECT_EQ(Goods().balanceForItem("gadA"), 0);
    // With no upgrade left the stored key is gone altogether, rather than kept with an empty
    // value.
    EXPECT_FALSE(KeyValueStorage::getValueForKey("good.gad.currentUpgrade").m_Value.has_value());
}

TEST_F(ItemRulesTest, AnUpgradeWhoseGoodOrPreviousLevelIsMissingChangesNothing)
{
    UpgradeVG& c = Item<UpgradeVG>("gadC");
    ASSERT_EQ(c.giveAmount(1), 1);
    // Breaks the chain below C by naming an id that the catalogue does not have.
    c.setPrevGoodItemId("gadX");
    EXPECT_EQ(c.takeAmount(1), 0);
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO UpgradeVG: Previous UpgradeVG with itemId: gadX doesn't "
                       "exist! Can't downgrade."),
              1);
    // Both halves of the state have to survive the failed downgrade, the assignment and the
    // balance. Code that removed C before looking up the previous level would fail here.
    EXPECT_EQ(Goods().currentUpgradeOf("gad"), "gadC");
    EXPECT_EQ(Goods().balanceForItem("gadC"), 1);

    UpgradeVG& a = Item<UpgradeVG>("gadA");
    // Now the good being upgraded is unknown. Give, take and `canBuy` each refuse with a line of
    // their own ending.
    a.setGoodItemId("ghost");
    EXPECT_EQ(a.giveAmount(1), 0);
    EXPECT_EQ(a.takeAmount(1), 0);
    EXPECT_FALSE(a.canBuy());
    EXPECT_EQ(
        LogCount(
            "[*** ERROR ***] KESTRO UpgradeVG: VirtualGood with itemId: ghost doesn't exist! Can't upgrade."),
        1);
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO UpgradeVG: VirtualGood with itemId: ghost doesn't exist! "
                       "Can't downgrade."),
              1);
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO UpgradeVG: VirtualGood with itemId: ghost doesn't exist! "
                       "Returning NO (can't buy)."),
              1);
    EXPECT_EQ(Goods().balanceForItem("gadA"), 0);
}

TEST_F(ItemRulesTest, EquippingACategoryGoodUnequipsTheOthersOfItsCategory)
{
    EquippableVG& eqA = Item<EquippableVG>("eqA");
    eqA.setEquippingModel(EquippableVG::kCategory);
    // The list puts an unknown id and a good that cannot be equipped ahead of "eqB", so the walk
    // has to get past both to reach it. "eqA" itself is in the list as well and must not end up
    // unequipped.
    StoreInfo::getInstance().categoryForGoodWithItemId("eqA")->setGoodsItemIds({"ghost", "su", "eqA", "eqB"});
    Own("eqA", 1);
    Own("eqB", 1);
    Equipped("eqB");
    RecordStoreNotifications();
    // The false flag silences only the event of "eqA" itself, which is why a single name is
    // expected below.
    eqA.equipWithEvent(false);
    EXPECT_EQ(PostedNames(), (Names{"VirtualGoodUNEQUIPPED eqB"}))
        << "the others are unequipped with notification whatever notify says";
    EXPECT_TRUE(Goods().isGoodEquipped("eqA"));
    EXPECT_FALSE(Goods().isGoodEquipped("eqB"));
    // A member of the wrong kind is worth a debug line only, while an unknown id further down is
    // logged as an error.
    EXPECT_EQ(LogCount("[Debug] KESTRO equippingModel: On equip, an error occured. It's a debug message b/c "
                       "the VirtualGood may just not be an "
                       "EquippableVG. itemId: su"),
              1);
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO equippingModel: On equip, couldn't find one of the itemIds in "
                       "the category. Continuing to the "
                       "next one. itemId: ghost"),
              1);
}

TEST_F(ItemRulesTest, EquippingFollowsTheGoodsModel)
{
    struct Case
    {
        const char* m_Name;
        const char* m_Good;
        int32_t m_Model;
        bool m_Notify;
        Names m_Posted;
        // Whether the two goods not under test are still equipped afterwards.
        bool m_OthersEquipped;
    };
    // In the global case the others are unequipped before the good's own event is posted. With
    // notify off the global model posts nothing at all, unlike the category model, which announces
    // the goods it unequips regardless.
    const Case cases[] = {
        {"local touches no other good", "eqA", EquippableVG::kLocal, true, {"VirtualGoodEquipped eqA"}, true},
        {"global with notify",
         "eqG",
         EquippableVG::kGlobal,
         true,
         {"VirtualGoodUNEQUIPPED eqA", "VirtualGoodUNEQUIPPED eqB", "VirtualGoodEquipped eqG"},
         false},
        {"global passes notify on", "eqG", EquippableVG::kGlobal, false, {}, false},
        {"category without a category: still equipped",
         "eqG",
         EquippableVG::kCategory,
         true,
         {"VirtualGoodEquipped eqG"},
         true},
    };
    RecordStoreNotifications();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // Wipes balances and equipped marks, so that no case inherits them. The model is not among
        // them; it is kept on the item and set again below.
        ASSERT_TRUE(KeyValueStorage::purge());
        const std::string others[] = {"eqA", "eqB", "eqG"};
        for (const std::string& id : others)
        {
            // The tested good must be owned or `equipWithEvent` throws. The others start out
            // equipped, so that being left alone and being unequipped look different.
            Own(id, 1);
            if (id != c.m_Good)
                Equipped(id);
        }
        Foundation::ClearRecordedSystemLog();
        m_Notifications.clear();
        EquippableVG& good = Item<EquippableVG>(c.m_Good);
        good.setEquippingModel(c.m_Model);
        good.equipWithEvent(c.m_Notify);
        EXPECT_EQ(PostedNames(), c.m_Posted);
        EXPECT_TRUE(Goods().isGoodEquipped(c.m_Good));
        for (const std::string& id : others)
        {
            if (id != c.m_Good)
            {
                EXPECT_EQ(Goods().isGoodEquipped(id), c.m_OthersEquipped) << id;
            }
        }
        // Only the category case may log this; the local and global models need no category.
        EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO equippingModel: Tried to unequip all other category "
                           "VirtualGoods but there was no "
                           "associated category. virtual good itemId: eqG"),
                  c.m_Model == EquippableVG::kCategory ? 1 : 0);
    }
}

TEST_F(ItemRulesTest, EquippingNeedsTheGoodButUnequippingDoesNot)
{
    // "eqA" is equipped beforehand, so the test can see whether the failed equip of "eqB" disturbs
    // it.
    Own("eqA", 1);
    Equipped("eqA");
    RecordStoreNotifications();
    EquippableVG& eqB = Item<EquippableVG>("eqB");
    // Ownership is checked before anything else changes. If the others were unequipped first, the
    // exception would leave the category with no equipped good.
    EXPECT_THROW(eqB.equip(), NotEnoughGoodsException);
    EXPECT_TRUE(m_Notifications.empty());
    EXPECT_TRUE(Goods().isGoodEquipped("eqA")) << "the category is left alone";
    EXPECT_FALSE(Goods().isGoodEquipped("eqB"));

    // "eqB" is equipped here without being owned, so the unequip below runs at balance 0 and still
    // has to work and post.
    Equipped("eqB");
    eqB.unequip();
    EXPECT_FALSE(Goods().isGoodEquipped("eqB"));
    EXPECT_EQ(PostedNames(), (Names{"VirtualGoodUNEQUIPPED eqB"}));
}

TEST_F(ItemRulesTest, BuyingWithAnotherItemTakesThePriceAndGivesTheItem)
{
    RecordStoreNotifications();
    Currencies().setBalanceToItemWithEvent(25, "cur", false);
    Item<SingleUseVG>("su").buyWithPayload("pay");
    EXPECT_EQ(LogCount("[Debug] KESTRO PurchaseWithVirtualItem: Trying to buy a Su with 5 pieces of cur."),
              1);
    // The order is part of the contract: started, price taken, item given, purchased. A listener
    // that gets the last event finds both balances already changed.
    EXPECT_EQ(PostedNames(), (Names{"ItemPurchaseProcessStarted", "ChangedCurrencyBalance",
                                    "ChangedGoodBalance su", "ItemPurchased"}));
    ASSERT_EQ(m_Notifications.size(), 4u);
    EXPECT_EQ(m_Notifications[0].m_UserInfo["PurchasableVirtualItemId"].asString(), "su");
    // A take is reported as a negative amount: the balance goes from 25 to 20, so the event says
    // -5.
    EXPECT_EQ(m_Notifications[1].m_UserInfo["amountAdded"].asInt(), -5);
    EXPECT_EQ(m_Notifications[3].m_UserInfo["PurchasableVirtualItemId"].asString(), "su");
    EXPECT_EQ(m_Notifications[3].m_UserInfo["DeveloperPayload"].asString(), "pay");
    EXPECT_EQ(Currencies().balanceForItem("cur"), 20);
    EXPECT_EQ(Goods().balanceForItem("su"), 1);

    // a good as the price item
    auto* price = static_cast<PurchaseWithVirtualItem*>(Item<SingleUseVG>("su").purchaseType());
    // This alters the price on the registered item, so the next lookup of "su" buys with it.
    price->setTargetItemId("life");
    price->setAmount(1);
    Own("life", 1);
    Item<SingleUseVG>("su").buyWithPayload("");
    // The price now comes out of the goods storage: "life" goes from 1 to 0 while "su" goes from 1
    // to 2.
    EXPECT_EQ(Goods().balanceForItem("life"), 0);
    EXPECT_EQ(Goods().balanceForItem("su"), 2);
}

TEST_F(ItemRulesTest, ABuyThatCannotBePaidChangesNothing)
{
    RecordStoreNotifications();
    Currencies().setBalanceToItemWithEvent(5, "cur", false);
    // A plain try and catch instead of `EXPECT_THROW`, because the exception's item id is checked
    // too: it names the price item, not the good being bought.
    try
    {
        Item<EquippableVG>("eqA").buyWithPayload("p");
        ADD_FAILURE() << "no InsufficientFundsException";
    }
    catch (const InsufficientFundsException& e)
    {
        EXPECT_EQ(e.itemId(), "cur");
    }
    // The started event is posted before the funds are checked, so a failed purchase still
    // announces its start. Listeners cannot count on a purchased event to follow.
    EXPECT_EQ(PostedNames(), (Names{"ItemPurchaseProcessStarted"}));
    EXPECT_EQ(Currencies().balanceForItem("cur"), 5);
    EXPECT_EQ(Goods().balanceForItem("eqA"), 0);

    m_Notifications.clear();
    // Replaces the price item with an unknown id. Unlike missing funds, this does not throw; it
    // ends with a log line.
    static_cast<PurchaseWithVirtualItem*>(Item<EquippableVG>("eqA").purchaseType())->setTargetItemId("ghost");
    Item<EquippableVG>("eqA").buyWithPayload("p");
    EXPECT_EQ(PostedNames(), (Names{"ItemPurchaseProcessStarted"})) << "a started purchase without outcome";
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO PurchaseWithVirtualItem: Target virtual item doesn't exist !"),
              1);
    EXPECT_EQ(Goods().balanceForItem("eqA"), 0);

    m_Notifications.clear();
    Own("life", 1);
    // With 500 in the currency, missing funds cannot be the reason for the refusal. The `canBuy`
    // check comes before the started event, so here not even that one is posted.
    Currencies().setBalanceToItemWithEvent(500, "cur", false);
    Item<LifetimeVG>("life").buyWithPayload("p");
    EXPECT_TRUE(m_Notifications.empty()) << "an owned lifetime good cannot be bought";
    EXPECT_EQ(Currencies().balanceForItem("cur"), 500);
}

TEST_F(ItemRulesTest, ASavedItemReplacesTheRegisteredOne)
{
    // Only the id "life" is shared with the registered item; the object and its name are new.
    auto renamed = std::make_shared<LifetimeVG>("Life 2", "", "life", nullptr);
    // With false the item is replaced in memory only, and the catalogue is not written to the
    // key-value storage.
    renamed->save(false);
    // Compares addresses: the registry holds this very object and not a copy of it.
    EXPECT_EQ(StoreInfo::getInstance().virtualItemWithId("life").get(), renamed.get());
    EXPECT_FALSE(KeyValueStorage::getValueForKey(StoreInfo::keyMetaStoreInfo()).m_Value.has_value());
    // Without an argument the save also writes the catalogue, and the text stored has to contain
    // the new name.
    renamed->save();
    const std::optional<std::string> stored =
        KeyValueStorage::getValueForKey(StoreInfo::keyMetaStoreInfo()).m_Value;
    // Fatal on failure, because the next line dereferences the optional.
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->find("Life 2"), std::string::npos);
}
