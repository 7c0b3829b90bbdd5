// The native store inventory: operations by item id, the upgrade helpers, and the state document
// the cloud sync takes (allItemsBalances) and writes back (resetAllItemsBalances), with documents
// that are malformed and stores that fail half-way.

#include "Libraries/Plugins/iOS/KestroiOSStore/StoreInventory.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroEncryptor.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/StoreExceptions.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"

#include <algorithm>

using KestroNative::StoreInventory;

namespace
{
// Drives the static StoreInventory calls against a catalogue that SetUp loads afresh for each
// test. Starting states are mostly written straight through the currency and good storages, so a
// test can hold goods without paying for them. Results are read back through StoreInventory, the
// storages, the log and the notifications, which are only collected once a test calls
// RecordStoreNotifications.
class StoreInventoryTest : public StoreKitTest
{
protected:
    void SetUp() override
    {
        // The base set-up drops the StoreInfo registry, so it has to run before the catalogue is
        // loaded; the other way round the tests would find no items.
        StoreKitTest::SetUp();
        ASSERT_TRUE(StoreInfo::getInstance().fromJSONString(SampleCatalogue()));
    }

    static VirtualGoodStorage& Goods() { return StorageManager::getInstance().virtualGoodStorage(); }
    static VirtualCurrencyStorage& Currencies()
    {
        return StorageManager::getInstance().virtualCurrencyStorage();
    }

    // Coins, two single-use goods, eqB equipped and the gadget at its second level.
    static void MakeState()
    {
        // The restore tests compare against these values: 40 of cur, 3 of su, eqB owned and
        // equipped, and gad at gadB with gadA and gadB both held.
        Currencies().setBalanceToItemWithEvent(40, "cur", false);
        Goods().setBalanceToItemWithEvent(3, "su", false);
        Goods().setBalanceToItemWithEvent(1, "eqB", false);
        Goods().privEquipGoodWithEquipValueWithEvent("eqB", true, false);
        Goods().setBalanceToItemWithEvent(1, "gadA", false);
        Goods().setBalanceToItemWithEvent(1, "gadB", false);
        Goods().assignCurrentUpgradeToGoodWithEvent("gadB", "gad", false);
    }

    // Other changes to every kind of entry.
    static void ChangeState()
    {
        // Each value differs from MakeState: cur goes from 40 to 7, su from 3 to 9, the equipped
        // good from eqB to eqA, and gad from gadB to gadC. The life good goes from 0 to 1, so a
        // restore must also bring an item back down to nothing.
        Currencies().setBalanceToItemWithEvent(7, "cur", false);
        Goods().setBalanceToItemWithEvent(9, "su", false);
        Goods().setBalanceToItemWithEvent(1, "eqA", false);
        Goods().privEquipGoodWithEquipValueWithEvent("eqA", true, false);
        Goods().privEquipGoodWithEquipValueWithEvent("eqB", false, false);
        Goods().setBalanceToItemWithEvent(1, "gadC", false);
        Goods().assignCurrentUpgradeToGoodWithEvent("gadC", "gad", false);
        Goods().setBalanceToItemWithEvent(1, "life", false);
    }
};
} // namespace

TEST_F(StoreInventoryTest, ItemsAreAnsweredAndChangedById)
{
    RecordStoreNotifications();
    StoreInventory::giveAmountOfItem(30, "cur");
    StoreInventory::takeAmountOfItem(4, "cur");
    EXPECT_EQ(StoreInventory::getItemBalance("cur"), 26);
    StoreInventory::giveAmountOfItem(2, "suPack");
    // Two packs of three su each give 6, and the amount lands on su itself, with a single su
    // notification in the list below.
    EXPECT_EQ(StoreInventory::getItemBalance("su"), 6);
    StoreInventory::buyItemWithItemIdAndPayload("eqA", "p");
    // The price of eqA is 10 cur, so 26 becomes 16.
    EXPECT_EQ(StoreInventory::getItemBalance("cur"), 16);
    EXPECT_EQ(StoreInventory::getItemBalance("eqA"), 1);
    StoreInventory::equipVirtualGoodWithItemId("eqA");
    EXPECT_TRUE(StoreInventory::isVirtualGoodWithItemIdEquipped("eqA"));
    StoreInventory::unEquipVirtualGoodWithItemId("eqA");
    EXPECT_FALSE(StoreInventory::isVirtualGoodWithItemIdEquipped("eqA"));
    EXPECT_FALSE(StoreInventory::isVirtualGoodWithItemIdEquipped("nope")) << "no catalogue lookup";
    // The list is compared as a whole, so order and number both count. A purchase posts its start,
    // then the currency change, then the good change, and ItemPurchased last. The balance and
    // equipped queries in between post nothing.
    EXPECT_EQ(PostedNames(),
              (std::vector<std::string>{"ChangedCurrencyBalance", "ChangedCurrencyBalance",
                                        "ChangedGoodBalance su", "ItemPurchaseProcessStarted",
                                        "ChangedCurrencyBalance", "ChangedGoodBalance eqA", "ItemPurchased",
                                        "VirtualGoodEquipped eqA", "VirtualGoodUNEQUIPPED eqA"}));

    // Three kinds of refusal follow: an id the catalogue lacks, a known item of a kind that cannot
    // be equipped (su, cur), and an equippable good with a balance of zero (eqB, never given
    // here).
    EXPECT_THROW(StoreInventory::getItemBalance("nope"), VirtualItemNotFoundException);
    EXPECT_THROW(StoreInventory::giveAmountOfItem(1, "nope"), VirtualItemNotFoundException);
    EXPECT_THROW(StoreInventory::buyItemWithItemIdAndPayload("nope", ""), VirtualItemNotFoundException);
    EXPECT_THROW(StoreInventory::equipVirtualGoodWithItemId("nope"), VirtualItemNotFoundException);
    EXPECT_THROW(StoreInventory::equipVirtualGoodWithItemId("su"), Foundation::Exception);
    EXPECT_THROW(StoreInventory::unEquipVirtualGoodWithItemId("cur"), Foundation::Exception);
    EXPECT_THROW(StoreInventory::equipVirtualGoodWithItemId("eqB"), NotEnoughGoodsException);
}

TEST_F(StoreInventoryTest, UpgradesAreBoughtForcedAndRemovedAlongTheChain)
{
    EXPECT_EQ(StoreInventory::goodCurrentUpgrade("gad"), "");
    EXPECT_EQ(StoreInventory::goodUpgradeLevel("gad"), 0);
    // 150 pays for gadA at 100 and leaves 50, which is too little for gadB at 200, so the second
    // upgrade below must throw and leave gadA in place.
    Currencies().setBalanceToItemWithEvent(150, "cur", false);
    StoreInventory::upgradeVirtualGood("gad");
    // A good without an upgrade takes this path on its first purchase: the message is logged with
    // a null id, and the first level is still bought.
    EXPECT_EQ(
        LogCount(
            "[Debug] KESTRO StoreInventory: This is BAD! Can't find the current upgrade ((null)) of: gad"),
        1);
    EXPECT_EQ(StoreInventory::goodCurrentUpgrade("gad"), "gadA");
    EXPECT_EQ(Currencies().balanceForItem("cur"), 50) << "the first level's price is taken";
    EXPECT_THROW(StoreInventory::upgradeVirtualGood("gad"), InsufficientFundsException);
    EXPECT_EQ(StoreInventory::goodCurrentUpgrade("gad"), "gadA");

    // The call takes the id of the upgrade, not of the good; the good it belongs to comes from the
    // catalogue entry.
    StoreInventory::forceUpgrade("gadB");
    EXPECT_EQ(StoreInventory::goodCurrentUpgrade("gad"), "gadB");
    // The level is the position along the next ids counted from 1, so gadB is 2 and gadC is 3,
    // although the catalogue lists them as C, A, B.
    EXPECT_EQ(StoreInventory::goodUpgradeLevel("gad"), 2);
    EXPECT_EQ(Currencies().balanceForItem("cur"), 50) << "forcing pays nothing";
    StoreInventory::forceUpgrade("gadC");
    EXPECT_EQ(StoreInventory::goodUpgradeLevel("gad"), 3);
    // 1000 would cover the dearest level, 300, so an unchanged balance shows that the end of the
    // chain stopped the purchase and not a lack of funds.
    Currencies().setBalanceToItemWithEvent(1000, "cur", false);
    StoreInventory::upgradeVirtualGood("gad");
    EXPECT_EQ(Currencies().balanceForItem("cur"), 1000) << "at the last level nothing happens";
    EXPECT_EQ(StoreInventory::goodCurrentUpgrade("gad"), "gadC");

    StoreInventory::forceUpgrade("su");
    EXPECT_EQ(Goods().balanceForItem("su"), 1) << "the kind is not tested";
    EXPECT_THROW(StoreInventory::forceUpgrade("nope"), VirtualItemNotFoundException);

    RecordStoreNotifications();
    StoreInventory::removeUpgrades("gad");
    for (const char* level : {"gadA", "gadB", "gadC"})
        EXPECT_EQ(Goods().balanceForItem(level), 0) << level;
    EXPECT_EQ(StoreInventory::goodCurrentUpgrade("gad"), "");
    // The levels are reported in the order the catalogue lists them, C, A, B, not in chain order,
    // and the notification for gad itself comes last.
    EXPECT_EQ(PostedNames(), (std::vector<std::string>{"ChangedGoodBalance gadC", "ChangedGoodBalance gadA",
                                                       "ChangedGoodBalance gadB", "VirtualGoodUpgrade gad"}));

    // The storage takes an upgrade id that the catalogue does not know; it is the level lookup
    // that fails, after walking the whole chain without meeting gadZ.
    Goods().assignCurrentUpgradeToGoodWithEvent("gadZ", "gad", false);
    EXPECT_THROW(StoreInventory::goodUpgradeLevel("gad"), VirtualItemNotFoundException)
        << "the chain ends before gadZ";

    // A stored catalogue can make the next ids loop: the walk stops at the id it reaches again.
    auto last = std::dynamic_pointer_cast<UpgradeVG>(StoreInfo::getInstance().virtualItemWithId("gadC"));
    ASSERT_NE(last, nullptr);
    // The chain now runs A, B, C and back to B. A walk looking for gadZ would circle for ever if
    // it did not remember the ids it had passed.
    last->setNextGoodItemId(std::string("gadB"));
    EXPECT_THROW(StoreInventory::goodUpgradeLevel("gad"), VirtualItemNotFoundException)
        << "the loop ends the chain before gadZ";
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO UpgradeChain: The upgrade chain of gad comes back to gadB: it is "
                       "taken to end before it."),
              1);
    // gadC is met before the walk comes back to gadB, so its level is still found in a looping
    // chain.
    Goods().assignCurrentUpgradeToGoodWithEvent("gadC", "gad", false);
    EXPECT_EQ(StoreInventory::goodUpgradeLevel("gad"), 3);
}

TEST_F(StoreInventoryTest, ForcingOnAFailingStoreIsLogged)
{
    BreakStoreFile();
    StoreInventory::forceUpgrade("gadB");
    // gadB is an upgrade, so here the message comes from the failed storage. The failure ends in
    // the log, and no exception reaches the caller.
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO StoreInventory: The given itemId was of a non UpgradeVG "
                       "VirtualItem. Can't force it."),
              1);
    // The unreadable file keeps its bytes; it is not replaced by a new database.
    EXPECT_EQ(ReadFile(StorePath()), "this is not a key-value database");
}

TEST_F(StoreInventoryTest, TheSnapshotCarriesWhatEachKindHas)
{
    Json::Value snapshot = StoreInventory::allItemsBalances();
    // A good without an upgrade is written as the text none, while goodCurrentUpgrade answers an
    // empty string for the same state.
    EXPECT_EQ(snapshot["gad"], ParseJsonText(R"({"balance": 0, "currentUpgrade": "none"})"));
    MakeState();
    snapshot = StoreInventory::allItemsBalances();
    // Every catalogue item has an entry, even at zero: one currency, one single-use good, two
    // lifetime goods, three equippables, three upgrades and one pack make 11.
    EXPECT_EQ(snapshot.size(), 11u);
    EXPECT_EQ(snapshot["cur"], ParseJsonText(R"({"balance": 40})"));
    EXPECT_EQ(snapshot["su"], ParseJsonText(R"({"balance": 3})"));
    EXPECT_EQ(snapshot["eqB"], ParseJsonText(R"({"balance": 1, "equipped": true})"));
    EXPECT_EQ(snapshot["eqA"], ParseJsonText(R"({"balance": 0, "equipped": false})"));
    EXPECT_EQ(snapshot["gad"], ParseJsonText(R"({"balance": 0, "currentUpgrade": "gadB"})"));
    EXPECT_EQ(snapshot["gadB"], ParseJsonText(R"({"balance": 1})"));
}

TEST_F(StoreInventoryTest, ARestoredSnapshotGivesTheFormerStateBackQuietly)
{
    // Saving puts the catalogue into the same key-value store as the balances, so the end of the
    // test can check that the reset spares it.
    StoreInfo::getInstance().save();
    ASSERT_TRUE(KeyValueStorage::setValueForKey("kept", "other.entry"));
    MakeState();
    Json::Value snapshot = StoreInventory::allItemsBalances();
    ChangeState();
    // Guards the test: if the changes did not show in the snapshot, the equality after the restore
    // would prove nothing.
    ASSERT_NE(StoreInventory::allItemsBalances(), snapshot);
    RecordStoreNotifications();
    snapshot["ghost"] = ParseJsonText(R"({"balance": 3})");
    EXPECT_TRUE(StoreInventory::resetAllItemsBalances(snapshot));
    // The unknown id was logged and skipped without failing the restore. A new snapshot lists
    // catalogue items only, so ghost must go before the two are compared.
    snapshot.removeMember("ghost");
    EXPECT_EQ(StoreInventory::allItemsBalances(), snapshot);
    EXPECT_EQ(PostedNames(), std::vector<std::string>());
    EXPECT_EQ(
        LogCount(
            "[*** ERROR ***] KESTRO StoreInventory: The given itemId ghost was not found. Can't force it."),
        1);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: Resetting balances"), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: Current state was cleared"), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: finished balance sync for itemId: cur"), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: finished equip balance sync for itemId: eqB"), 1);
    // The upgrade step logs the id of the upgrade, gadB, and not that of the good it was assigned
    // to.
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: finished upgrade balance sync for itemId: gadB"), 1);
    EXPECT_EQ(KeyValueStorage::getValueForKey("other.entry").m_Value, "kept");
    EXPECT_TRUE(KeyValueStorage::getValueForKey(StoreInfo::keyMetaStoreInfo()).m_Value.has_value());
}

TEST_F(StoreInventoryTest, RestoreEntriesAreReadByKind)
{
    // Values are read leniently where the meaning is clear: " 12" counts as 12, 4.0 as 4, and the
    // text "1" as equipped, while "yes" does not. An entry that does not fit its item, such as
    // equipped on su, is logged and passed over, and the balance beside it still applies.
    const Json::Value document = ParseJsonText(R"({
        "su": {"balance": " 12", "equipped": true},
        "eqA": {"balance": 1, "equipped": "1"},
        "eqG": {"balance": 1, "equipped": "yes"},
        "gad": {"currentUpgrade": "nope"},
        "life": {"currentUpgrade": ""},
        "cur": {"balance": 4.0}
    })");
    EXPECT_TRUE(StoreInventory::resetAllItemsBalances(document));
    EXPECT_EQ(Goods().balanceForItem("su"), 12);
    EXPECT_EQ(Currencies().balanceForItem("cur"), 4);
    EXPECT_TRUE(Goods().isGoodEquipped("eqA"));
    EXPECT_FALSE(Goods().isGoodEquipped("eqG"));
    EXPECT_EQ(LogCount("[*** ERROR ***] KESTRO StoreInventory: tried to equip a non-equippable item: su"), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: The given upgradeId was of a non UpgradeVG "
                       "VirtualItem. Can't force it. itemId: nope"),
              1);
    EXPECT_EQ(Goods().currentUpgradeOf("gad"), std::nullopt);

    Foundation::ClearRecordedSystemLog();
    EXPECT_FALSE(StoreInventory::resetAllItemsBalances(Json::Value()));
    EXPECT_TRUE(Log().empty()) << "no document: nothing is logged";
    // A null document is turned away before anything is cleared, so the balance from the restore
    // above survives.
    EXPECT_EQ(Goods().balanceForItem("su"), 12);
}

TEST_F(StoreInventoryTest, AMalformedDocumentChangesNothing)
{
    struct Case
    {
        const char* m_Name;
        const char* m_Document;
        const char* m_Fault;
    };
    // In the first case cur is valid and its key sorts before su, yet it must not become 5: the
    // whole document is checked before the first write. A number with leading blanks is accepted
    // elsewhere, but one with a tail is refused here.
    const Case cases[] = {
        {"a balance in words", R"({"cur": {"balance": 5}, "su": {"balance": "ten"}})",
         "the balance of su is not an integer"},
        {"a balance in a list", R"({"su": {"balance": [1]}})", "the balance of su is not an integer"},
        {"a fractional balance", R"({"su": {"balance": 2.5}})", "the balance of su is not an integer"},
        {"a balance with a tail", R"({"su": {"balance": "12 coins"}})",
         "the balance of su is not an integer"},
        {"an item that is a number", R"({"cur": {"balance": 5}, "su": 4})",
         "the state of su is not an object"},
        {"an upgrade that is no text", R"({"gad": {"currentUpgrade": 5}})",
         "the current upgrade of gad is not a text"},
        {"an array", R"([{"cur": {"balance": 5}}])", "the state document is not an object"},
        {"a text", R"("cur")", "the state document is not an object"},
    };
    MakeState();
    RecordStoreNotifications();
    // One snapshot serves all the cases, because none of them may change the state the next one
    // starts from.
    const Json::Value before = StoreInventory::allItemsBalances();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        Foundation::ClearRecordedSystemLog();
        EXPECT_FALSE(StoreInventory::resetAllItemsBalances(ParseJsonText(c.m_Document)));
        EXPECT_EQ(LogCount(std::string("[Debug] KESTRO StoreInventory: Unknown error has occurred while "
                                       "resetting item balances ") +
                           c.m_Fault),
                  1);
        // The refusal comes before the reset starts, so there is no former state to bring back.
        EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: Resetting balances"), 0);
        EXPECT_EQ(StoreInventory::allItemsBalances(), before);
        EXPECT_TRUE(m_Notifications.empty());
    }
}

TEST_F(StoreInventoryTest, AStoreThatFailsHalfWayGetsTheFormerStateBack)
{
    MakeState();
    const Json::Value before = StoreInventory::allItemsBalances();
    Json::Value document = before;
    // JSON object keys are kept sorted, so cur, eqG and gad come before su and have new values to
    // undo when su is refused.
    document["cur"]["balance"] = 500;
    document["eqG"] = ParseJsonText(R"({"balance": 1, "equipped": true})");
    document["gad"]["currentUpgrade"] = "gadC";
    document["su"]["balance"] = 77; // the store refuses this one, after the ids before it
    // Values are stored encrypted, so the triggers must compare with the encrypted form of 77.
    // This relies on equal texts encrypting to equal results.
    const std::string refused = *KestroEncryptor::encryptString("77");
    // One trigger covers new rows and the other existing ones, so the value is refused whichever
    // way it is written. ABORT undoes only the refused statement and leaves earlier writes alone.
    // Putting 3 back for su is not hindered, as only 77 matches.
    const std::string sql = "CREATE TRIGGER no_77 BEFORE INSERT ON kv_store WHEN NEW.val = '" + refused +
                            "' BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                            "CREATE TRIGGER no_77_update BEFORE UPDATE ON kv_store WHEN NEW.val = '" +
                            refused + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    RunOnStoreFile(sql.c_str());
    RecordStoreNotifications();
    EXPECT_FALSE(StoreInventory::resetAllItemsBalances(document));
    EXPECT_EQ(LogCountStarting(
                  "[Debug] KESTRO StoreInventory: Unknown error has occurred while resetting item balances "),
              1);
    EXPECT_EQ(LogCount("[Debug] KESTRO StoreInventory: finished balance sync for itemId: cur"), 1)
        << "the restore got under way";
    // The cur balance had already been written as 500 and must read 40 again.
    EXPECT_EQ(StoreInventory::allItemsBalances(), before);
    EXPECT_TRUE(m_Notifications.empty());

    // With a store that cannot be read at all, the reset still answers false instead of throwing,
    // and leaves the file as it was.
    BreakStoreFile();
    EXPECT_FALSE(StoreInventory::resetAllItemsBalances(before));
    EXPECT_EQ(ReadFile(StorePath()), "this is not a key-value database");
}

TEST_F(StoreInventoryTest, ClearingKeepsWhatIsNoItemState)
{
    StoreInfo::getInstance().save();
    ASSERT_TRUE(KeyValueStorage::setValueForKey("kept", "other.entry"));
    MakeState();
    StoreInventory::clearCurrentState();
    std::vector<std::string> keys = KeyValueStorage::getEncryptedKeys();
    // The order in which the store returns its keys is not relied on, hence the sort before
    // comparing.
    std::sort(keys.begin(), keys.end());
    // Item entries are removed, not set to zero, so only the saved catalogue and the foreign entry
    // remain. The checks below show that a missing entry reads as 0, not equipped and no upgrade.
    EXPECT_EQ(keys, (std::vector<std::string>{"meta.storeinfo", "other.entry"}));
    EXPECT_EQ(Currencies().balanceForItem("cur"), 0);
    EXPECT_FALSE(Goods().isGoodEquipped("eqB"));
    EXPECT_EQ(Goods().currentUpgradeOf("gad"), std::nullopt);
}
