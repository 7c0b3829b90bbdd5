// The native item storages: balances, equipped flags and current upgrades kept as encrypted
// entries, the notification each change posts, and a store that fails below them.

#include "Libraries/Plugins/iOS/KestroiOSStore/StorageManager.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"
#include "Platform/Foundation/Exception.h"

#include <functional>
#include <limits>

namespace
{
// Drives the currency and goods storages over a real store file and compares three results of each
// change: the value returned, the entry left behind and the notifications gathered in
// m_Notifications. Tests often write or read entries directly through KeyValueStorage, under keys
// made of the kind, the item id and a suffix, so they also fix the stored format. Recording has to
// start before the first change that a test wants to count. The last tests damage the store file
// or block writes to it, and expect an exception, no notification and unchanged data.
class ItemStoragesTest : public StoreKitTest
{
protected:
    static VirtualCurrencyStorage& Currencies() { return StorageManager::getInstance().virtualCurrencyStorage(); }
    static VirtualGoodStorage& Goods() { return StorageManager::getInstance().virtualGoodStorage(); }
};

// Builds the whole user info, so that the comparison also fails on a missing or an extra member.
// The member holding the item id differs by storage and is therefore passed in.
Json::Value BalanceInfo(const char* itemKey, const char* itemId, int32_t balance, int32_t amountAdded)
{
    Json::Value info(Json::objectValue);
    info[itemKey] = itemId;
    info["balance"] = balance;
    info["amountAdded"] = amountAdded;
    return info;
}
} // namespace

TEST_F(ItemStoragesTest, BalanceChangesStoreAndPostTheirOutcome)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    enum class Op
    {
        kAdd,
        kRemove,
        kSet,
    };
    struct Case
    {
        const char* m_Name;
        std::optional<int32_t> m_Start; // none: never written
        Op m_Op;
        // For kSet this is the new balance, for the other two the change to it.
        int32_t m_Amount;
        int32_t m_Result;
        std::optional<int32_t> m_Posted; // amount added, none when nothing is posted
    };
    // Removal stops at 0: 5 minus 8 gives 0 and posts 0. Adding has no such floor: 1 plus -3 gives
    // -2. Sums are held within the int32_t range, but the notification still carries the amount
    // asked for, so the highest value plus 1 stays as it is and posts 1. Removing the lowest
    // amount from 0 would give 2147483648, one too many, so both the balance and the posted amount
    // end at 2147483647. Setting posts 0 as the amount added, or nothing when the balance is
    // already the one given.
    const Case cases[] = {
        {"add to nothing", std::nullopt, Op::kAdd, 5, 5, 5},
        {"remove more than the balance", 5, Op::kRemove, 8, 0, 0},
        {"remove part", 5, Op::kRemove, 2, 3, -2},
        {"remove a negative amount", 5, Op::kRemove, -2, 7, 2},
        {"add a negative amount", 1, Op::kAdd, -3, -2, -3},
        {"add past the top", kMax, Op::kAdd, 1, kMax, 1},
        {"add past the bottom", kMin, Op::kAdd, -1, kMin, -1},
        {"remove the lowest amount", 0, Op::kRemove, kMin, kMax, kMax},
        {"set a new balance", 4, Op::kSet, 9, 9, 0},
        {"set the same balance", 4, Op::kSet, 4, 4, std::nullopt},
        {"set 0 on nothing", std::nullopt, Op::kSet, 0, 0, std::nullopt},
    };
    RecordStoreNotifications();
    struct Storage
    {
        // A reference, so the cases run on the manager's own storage objects.
        VirtualItemStorage& m_Storage;
        const char* m_Key;
        const char* m_Notification;
        const char* m_ItemKey;
    };
    // Both storages run through the same table, with the same item id, so they must agree on every
    // limit and differ only in key, notification name and id member.
    const Storage storages[] = {
        {Currencies(), "currency.cur.balance", "ChangedCurrencyBalance", "VirtualCurrency"},
        {Goods(), "good.cur.balance", "ChangedGoodBalance", "VirtualGood"},
    };
    for (const Storage& storage : storages)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(storage.m_Notification) + ": " + c.m_Name);
            // Cases with no start value need the entry to be absent, and without the purge they
            // would find the balance left by the case before.
            ASSERT_TRUE(KeyValueStorage::purge());
            if (c.m_Start)
            {
                // The start balance is written below the storage, as decimal text. The case thus
                // depends on the storage reading the entry anew rather than on an earlier call to
                // it.
                ASSERT_TRUE(KeyValueStorage::setValueForKey(std::to_string(*c.m_Start), storage.m_Key));
            }
            // Cleared right before the operation, so that the count below covers this operation
            // alone.
            m_Notifications.clear();
            int32_t result = 0;
            switch (c.m_Op)
            {
            case Op::kAdd:
                result = storage.m_Storage.addAmountToItem(c.m_Amount, "cur");
                break;
            case Op::kRemove:
                result = storage.m_Storage.removeAmountFromItem(c.m_Amount, "cur");
                break;
            case Op::kSet:
                result = storage.m_Storage.setBalanceToItem(c.m_Amount, "cur");
                break;
            }
            EXPECT_EQ(result, c.m_Result);
            // A second read shows that the returned number is also what the store now holds.
            EXPECT_EQ(storage.m_Storage.balanceForItem("cur"), c.m_Result);
            if (c.m_Posted)
            {
                EXPECT_EQ(KeyValueStorage::getValueForKey(storage.m_Key).m_Value, std::to_string(c.m_Result));
                ASSERT_EQ(m_Notifications.size(), 1u);
                EXPECT_EQ(m_Notifications[0].m_Name, storage.m_Notification);
                EXPECT_EQ(m_Notifications[0].m_UserInfo, BalanceInfo(storage.m_ItemKey, "cur", c.m_Result, *c.m_Posted));
            }
            else
            {
                EXPECT_TRUE(m_Notifications.empty());
                // Without a notification the entry must be as it was before. Setting 0 on an item
                // never written therefore leaves no entry at all, although the balance reads as 0
                // either way.
                EXPECT_EQ(KeyValueStorage::getValueForKey(storage.m_Key).m_Value,
                          c.m_Start ? std::optional<std::string>(std::to_string(*c.m_Start)) : std::nullopt);
            }
        }
    }
}

TEST_F(ItemStoragesTest, SilentChangesStoreWithoutPosting)
{
    // Recording is on although nothing should arrive, since an empty list proves nothing
    // otherwise.
    RecordStoreNotifications();
    EXPECT_EQ(Currencies().addAmountToItemWithEvent(5, "cur", false), 5);
    // The false flag silences the notification only; the change is still stored, here 5 minus 2.
    EXPECT_EQ(Currencies().removeAmountFromItemWithEvent(2, "cur", false), 3);
    EXPECT_EQ(Goods().setBalanceToItemWithEvent(7, "su", false), 7);
    Goods().equipGoodWithEvent("eqA", false);
    Goods().assignCurrentUpgradeToGoodWithEvent("gadA", "gad", false);
    EXPECT_TRUE(m_Notifications.empty());
    EXPECT_EQ(Currencies().balanceForItem("cur"), 3);
    EXPECT_EQ(Goods().balanceForItem("su"), 7);
    EXPECT_TRUE(Goods().isGoodEquipped("eqA"));
    EXPECT_EQ(Goods().currentUpgradeOf("gad"), "gadA");
    // the two storages keep apart entries for one id
    EXPECT_EQ(Goods().balanceForItem("cur"), 0);
}

TEST_F(ItemStoragesTest, BalanceTextsReadAsTheirLeadingInteger)
{
    // Reading stops at the first character that is not part of the number, text without a leading
    // number counts as 0, and a number too large for int32_t becomes the highest value.
    const struct
    {
        const char* m_Stored;
        int32_t m_Balance;
    } cases[] = {{"12abc", 12}, {"abc", 0}, {"99999999999", 2147483647}, {"-7", -7}, {"", 0}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(KeyValueStorage::setValueForKey(c.m_Stored, "good.su.balance"));
        EXPECT_EQ(Goods().balanceForItem("su"), c.m_Balance) << c.m_Stored;
    }
    // A change starts from the number read out of the text, so "12abc" plus 1 gives 13 instead of
    // failing.
    ASSERT_TRUE(KeyValueStorage::setValueForKey("12abc", "currency.cur.balance"));
    // The reads in the loop above may have logged too; only the lines of the one add are to be
    // counted.
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(Currencies().addAmountToItem(1, "cur"), 13);
    EXPECT_EQ(LogCount("[Debug] KESTRO VirtualCurrencyStorage: adding 1 cur"), 1);
    // One fetch line for the whole add: the old balance is read a single time.
    EXPECT_EQ(LogCount("[Debug] KESTRO VirtualCurrencyStorage: trying to fetch balance for virtual item with itemId: cur"), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO VirtualCurrencyStorage: the balance for cur is: 12"), 1);
}

TEST_F(ItemStoragesTest, EquippingPostsOnlyWhenTheStateChanges)
{
    RecordStoreNotifications();
    EXPECT_FALSE(Goods().isGoodEquipped("eqA"));
    Goods().equipGood("eqA");
    // The repeated call finds the good already equipped, so it neither logs nor posts again.
    Goods().equipGood("eqA");
    EXPECT_TRUE(Goods().isGoodEquipped("eqA"));
    EXPECT_EQ(KeyValueStorage::getValueForKey("good.eqA.equipped").m_Value, "equipped");
    EXPECT_EQ(LogCount("[Debug] KESTRO VirtualGoodStorage: equipping eqA."), 1);
    Goods().unequipGood("eqA");
    Goods().unequipGood("eqA");
    EXPECT_FALSE(Goods().isGoodEquipped("eqA"));
    // Unequipping deletes the entry and does not write some other text in its place.
    EXPECT_FALSE(KeyValueStorage::getValueForKey("good.eqA.equipped").m_Value.has_value());
    // Four calls but two real changes, one notification for each.
    ASSERT_EQ(m_Notifications.size(), 2u);
    EXPECT_EQ(m_Notifications[0].m_Name, "VirtualGoodEquipped");
    EXPECT_EQ(m_Notifications[0].m_UserInfo["EquippableVG"].asString(), "eqA");
    EXPECT_EQ(m_Notifications[1].m_Name, "VirtualGoodUNEQUIPPED");
}

TEST_F(ItemStoragesTest, UpgradesPostWhenAssignedAndAlwaysWhenRemoved)
{
    RecordStoreNotifications();
    EXPECT_EQ(Goods().currentUpgradeOf("gad"), std::nullopt);
    EXPECT_EQ(LogCount("[Debug] KESTRO VirtualGoodStorage: You tried to fetch the current upgrade of gad but there's no upgrade in the DB for it."), 1);
    Goods().assignCurrentUpgradeToGood("gadA", "gad");
    // Assigning the upgrade that is already current is no change. Three assignments therefore give
    // two notifications, and the one at index 1 belongs to gadB.
    Goods().assignCurrentUpgradeToGood("gadA", "gad");
    Goods().assignCurrentUpgradeToGood("gadB", "gad");
    EXPECT_EQ(Goods().currentUpgradeOf("gad"), "gadB");
    EXPECT_EQ(LogCount("[Debug] KESTRO VirtualGoodStorage: Assigning upgrade gadA to virtual good: gad"), 1);
    ASSERT_EQ(m_Notifications.size(), 2u);
    EXPECT_EQ(m_Notifications[1].m_UserInfo["UpgradeVG"].asString(), "gadB");

    m_Notifications.clear();
    Goods().removeUpgradesFromWithEvent("gad", false);
    // Removal posts even with the flag false and even for a good that never had an upgrade, so
    // both of these calls count.
    Goods().removeUpgradesFromWithEvent("never", false);
    EXPECT_EQ(Goods().currentUpgradeOf("gad"), std::nullopt);
    ASSERT_EQ(m_Notifications.size(), 2u);
    for (const RecordedStoreNotification& posted : m_Notifications)
    {
        EXPECT_EQ(posted.m_Name, "VirtualGoodUpgrade");
        EXPECT_TRUE(posted.m_UserInfo.isMember("VirtualGood"));
        // The absent UpgradeVG member is how a listener tells a removal from an assignment, which
        // names the new upgrade there.
        EXPECT_FALSE(posted.m_UserInfo.isMember("UpgradeVG"));
    }
}

TEST_F(ItemStoragesTest, AStoreThatFailsRaisesAndPostsNothing)
{
    RecordStoreNotifications();
    // From here on the file holds plain text that is no database, so reads fail as well as writes.
    BreakStoreFile();
    // std::function lets lambdas of different types share one array. They capture nothing and
    // reach the storages through the static accessors, and returned values are dropped because
    // only the exception matters.
    const std::function<void()> operations[] = {
        [] { Currencies().balanceForItem("cur"); },
        [] { Currencies().addAmountToItem(1, "cur"); },
        [] { Currencies().removeAmountFromItem(1, "cur"); },
        [] { Goods().setBalanceToItem(3, "su"); },
        [] { Goods().isGoodEquipped("eqA"); },
        [] { Goods().equipGood("eqA"); },
        [] { Goods().currentUpgradeOf("gad"); },
        [] { Goods().assignCurrentUpgradeToGood("gadA", "gad"); },
        [] { Goods().removeUpgradesFrom("gad"); },
    };
    for (const std::function<void()>& operation : operations)
        EXPECT_THROW(operation(), Foundation::Exception);
    EXPECT_TRUE(m_Notifications.empty());
    // The failed calls must not replace or recreate the file, as that would destroy whatever it
    // held.
    EXPECT_EQ(ReadFile(StorePath()), "this is not a key-value database");
}

TEST_F(ItemStoragesTest, AWriteTheStoreDidNotTakeRaisesWithTheValueUnchanged)
{
    struct Case
    {
        const char* m_Name;
        const char* m_Sql;
    };
    // Both scripts leave reading intact, which the checks of the old values rely on. The first
    // puts a view under the table's name: it can be selected from, but SQLite refuses to write to
    // a plain view. The second lets the statement start and aborts it from a trigger, with one
    // trigger for each kind of write.
    const Case cases[] = {
        // the statements cannot be prepared: the database answers false
        {"refused", "ALTER TABLE kv_store RENAME TO kv_rows; CREATE VIEW kv_store AS SELECT key, val FROM kv_rows;"},
        // the statements do not complete: the database raises
        {"aborted", "CREATE TRIGGER no_update BEFORE UPDATE ON kv_store BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                    "CREATE TRIGGER no_insert BEFORE INSERT ON kv_store BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                    "CREATE TRIGGER no_delete BEFORE DELETE ON kv_store BEGIN SELECT RAISE(ABORT, 'refused'); END;"},
    };
    RecordStoreNotifications();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // Each round needs a new file. The view left by the first script would make the second
        // fail, since SQLite allows no BEFORE trigger on a view.
        KeyValueStorage::resetForTesting();
        std::filesystem::remove(StorePath());
        // The entries must be written before the script runs, because it blocks writes. They also
        // make each later call a real change: eqB is equipped and can be unequipped, and gadZ
        // differs from gadA.
        ASSERT_TRUE(KeyValueStorage::setValueForKey("5", "currency.cur.balance"));
        ASSERT_TRUE(KeyValueStorage::setValueForKey("equipped", "good.eqB.equipped"));
        ASSERT_TRUE(KeyValueStorage::setValueForKey("gadZ", "good.gad.currentUpgrade"));
        RunOnStoreFile(c.m_Sql);
        EXPECT_THROW(Currencies().addAmountToItem(3, "cur"), Foundation::Exception);
        EXPECT_THROW(Currencies().setBalanceToItem(1, "cur"), Foundation::Exception);
        EXPECT_THROW(Goods().equipGood("eqA"), Foundation::Exception);
        EXPECT_THROW(Goods().unequipGood("eqB"), Foundation::Exception);
        EXPECT_THROW(Goods().assignCurrentUpgradeToGood("gadA", "gad"), Foundation::Exception);
        EXPECT_THROW(Goods().removeUpgradesFrom("gad"), Foundation::Exception);
        EXPECT_TRUE(m_Notifications.empty());
        // Still 5, neither the 8 of the failed add nor the 1 of the failed set.
        EXPECT_EQ(Currencies().balanceForItem("cur"), 5);
        EXPECT_TRUE(Goods().isGoodEquipped("eqB"));
        EXPECT_EQ(Goods().currentUpgradeOf("gad"), "gadZ");
    }
}

TEST_F(ItemStoragesTest, TheManagerPicksTheStorageByKind)
{
    const VirtualCurrency currency("Coins", "", "cur");
    const EquippableVG good("A", "", "eqA", nullptr, EquippableVG::kLocal);
    StorageManager& manager = StorageManager::getInstance();
    // Addresses are compared, so the lookup must return the very object the named accessor gives
    // and not an equal one.
    EXPECT_EQ(manager.virtualItemStorage(&currency), &manager.virtualCurrencyStorage());
    EXPECT_EQ(manager.virtualItemStorage(&good), &manager.virtualGoodStorage());
    // No item means no storage, so a caller that may pass null has to check the result.
    EXPECT_EQ(manager.virtualItemStorage(nullptr), nullptr);
    EXPECT_EQ(&StorageManager::getInstance(), &manager);
    EXPECT_EQ(manager.virtualCurrencyStorage().tag(), "KESTRO VirtualCurrencyStorage");
    EXPECT_EQ(manager.virtualGoodStorage().keyBalance("su"), "good.su.balance");
    EXPECT_EQ(VirtualGoodStorage::keyGoodUpgrade("gad"), "good.gad.currentUpgrade");
}
