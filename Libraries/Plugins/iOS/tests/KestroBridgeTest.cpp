// The C entry points: result codes, out-parameters and malloc'd texts, notify flags, the catalogue
// hand-over, the core start-up, and failures below them that never cross into the caller.

#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroEventHandler.h"
#include "Libraries/Plugins/iOS/KestroiOSStore/VirtualGoods.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"

#include <cstdlib>

namespace
{
// Calls the C entry points as a foreign caller would and checks the result code, the out-parameter
// and the notifications together. Out-parameters start with values the call would not produce,
// which shows whether an entry wrote to them. Success is 0, and failures below an entry come back
// as KESTRO_STORAGE_FAILURE with a log line instead of an exception. Texts handed out belong to
// the caller, and TakeBridgeText copies and frees them.
class KestroBridgeTest : public StoreKitTest
{
};

// Comes before the entry point's name and the error text in each logged failure.
const char kBridgeError[] = "[*** ERROR ***] KESTRO Orvex Bridge: ";

// The text an entry point handed out, freed.
std::optional<std::string> TakeBridgeText(char* text)
{
    // Null stays distinct from an empty text, because some entries answer null for "nothing there"
    // and others an empty text.
    if (text == nullptr)
        return std::nullopt;
    std::string copy(text);
    // The text comes from malloc, so it needs free and not delete. The copy has to be made first.
    free(text);
    return copy;
}
} // namespace

TEST_F(KestroBridgeTest, StorageEntriesGiveTheStoragesAnswers)
{
    RecordStoreNotifications();
    // Starts at -1, so the 0 expected below must have been written by the call.
    int32_t balance = -1;
    EXPECT_EQ(vcStorage_GetBalance("cur", &balance), 0);
    EXPECT_EQ(balance, 0);
    EXPECT_EQ(vcStorage_Add("cur", 10, 1, &balance), 0);
    EXPECT_EQ(balance, 10);
    // Removing 25 from 10 stops at 0, and the notification then carries 0 as the amount added.
    EXPECT_EQ(vcStorage_Remove("cur", 25, 1, &balance), 0);
    EXPECT_EQ(balance, 0);
    EXPECT_EQ(vcStorage_SetBalance("cur", 7, 0, &balance), 0);
    EXPECT_EQ(balance, 7);
    EXPECT_EQ(vgStorage_SetBalance("su", 3, 1, &balance), 0);
    // The same balance again still succeeds and hands out 3, but posts nothing.
    EXPECT_EQ(vgStorage_SetBalance("su", 3, 1, &balance), 0);
    EXPECT_EQ(balance, 3);
    // Silent: 3 plus 2 gives 5. The removal after it posts -1 and leaves 4.
    EXPECT_EQ(vgStorage_Add("su", 2, 0, &balance), 0);
    EXPECT_EQ(vgStorage_Remove("su", 1, 1, &balance), 0);
    EXPECT_EQ(vgStorage_GetBalance("su", &balance), 0);
    EXPECT_EQ(balance, 4);
    EXPECT_EQ(vcStorage_GetBalance("cur", &balance), 0);
    EXPECT_EQ(balance, 7);
    std::vector<std::string> names;
    for (const RecordedStoreNotification& posted : m_Notifications)
        names.push_back(posted.m_Name);
    // Two currency and two goods notifications remain: the silent calls and the repeated set are
    // missing from the list, which also fixes the order.
    EXPECT_EQ(names, (std::vector<std::string>{"ChangedCurrencyBalance", "ChangedCurrencyBalance", "ChangedGoodBalance", "ChangedGoodBalance"}));
    EXPECT_EQ(m_Notifications[1].m_UserInfo["amountAdded"], Json::Value(0));
    EXPECT_EQ(m_Notifications[3].m_UserInfo["amountAdded"], Json::Value(-1));
}

TEST_F(KestroBridgeTest, EquipAndUpgradeEntriesHandOutFlagsAndTexts)
{
    RecordStoreNotifications();
    // 7 is neither of the two flag values, so a call that wrote nothing would show.
    uint8_t equipped = 7;
    EXPECT_EQ(vgStorage_IsEquipped("eqA", &equipped), 0);
    EXPECT_EQ(equipped, 0);
    EXPECT_EQ(vgStorage_Equip("eqA", 0), 0);
    EXPECT_EQ(vgStorage_IsEquipped("eqA", &equipped), 0);
    EXPECT_EQ(equipped, 1);
    EXPECT_EQ(vgStorage_UnEquip("eqA", 1), 0);

    // Any address that is not null will do; the null expected next must then come from the entry
    // itself.
    char* upgrade = reinterpret_cast<char*>(&equipped);
    EXPECT_EQ(vgStorage_GetCurrentUpgrade("gad", &upgrade), 0);
    EXPECT_EQ(upgrade, nullptr);
    EXPECT_EQ(vgStorage_AssignCurrentUpgrade("gad", "gadA", 1), 0);
    EXPECT_EQ(vgStorage_GetCurrentUpgrade("gad", &upgrade), 0);
    EXPECT_EQ(TakeBridgeText(upgrade), "gadA");
    // The notify flag is 0, yet the removal is the third notification counted below.
    EXPECT_EQ(vgStorage_RemoveUpgrades("gad", 0), 0);
    EXPECT_EQ(vgStorage_GetCurrentUpgrade("gad", &upgrade), 0);
    EXPECT_EQ(upgrade, nullptr);

    ASSERT_EQ(m_Notifications.size(), 3u);
    EXPECT_EQ(m_Notifications[0].m_Name, "VirtualGoodUNEQUIPPED");
    EXPECT_EQ(m_Notifications[1].m_UserInfo["UpgradeVG"].asString(), "gadA");
    EXPECT_EQ(m_Notifications[2].m_Name, "VirtualGoodUpgrade");
    EXPECT_FALSE(m_Notifications[2].m_UserInfo.isMember("UpgradeVG"));
}

TEST_F(KestroBridgeTest, KeyValueEntriesAlwaysHandOutAText)
{
    char* value = nullptr;
    keyValStorage_GetValue("never.written", &value);
    // A key never written gives an empty text and not null, so the caller can read and free the
    // result without a check.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(TakeBridgeText(value), "");
    keyValStorage_SetValue("meta.own", "{\"a\": 1}");
    keyValStorage_GetValue("meta.own", &value);
    EXPECT_EQ(TakeBridgeText(value), "{\"a\": 1}");
    keyValStorage_DeleteKeyValue("meta.own");
    keyValStorage_GetValue("meta.own", &value);
    EXPECT_EQ(TakeBridgeText(value), "");
    // under another secret earlier values are not found
    keyValStorage_SetValue("meta.own", "kept");
    // The entry was written under the earlier secret. It now reads like one never written, and no
    // error tells the caller the difference.
    Kestro::initializeWithSecret(std::string("another secret"));
    keyValStorage_GetValue("meta.own", &value);
    EXPECT_EQ(TakeBridgeText(value), "");
}

TEST_F(KestroBridgeTest, ABrokenStoreIsAnsweredWithAStorageFailure)
{
    RecordStoreNotifications();
    BreakStoreFile();
    Foundation::ClearRecordedSystemLog();
    int32_t balance = 42;
    EXPECT_EQ(vcStorage_Add("cur", 5, 1, &balance), KESTRO_STORAGE_FAILURE);
    // A failed call leaves the balance alone, so a caller must look at the result code before
    // using it.
    EXPECT_EQ(balance, 42);
    // The add fails while reading the old balance, before any write, hence the message about
    // reading.
    EXPECT_EQ(LogCount(std::string(kBridgeError) + "vcStorage_Add: The store could not read currency.cur.balance."), 1);
    EXPECT_EQ(vgStorage_GetBalance("su", &balance), KESTRO_STORAGE_FAILURE);
    uint8_t equipped = 9;
    EXPECT_EQ(vgStorage_IsEquipped("eqA", &equipped), KESTRO_STORAGE_FAILURE);
    EXPECT_EQ(equipped, 9);
    char* upgrade = reinterpret_cast<char*>(&equipped);
    EXPECT_EQ(vgStorage_GetCurrentUpgrade("gad", &upgrade), KESTRO_STORAGE_FAILURE);
    // The pointer is untouched too. After a failure it must not be freed, as it may point to
    // anything, here to a local variable.
    EXPECT_EQ(upgrade, reinterpret_cast<char*>(&equipped));
    EXPECT_EQ(vgStorage_RemoveUpgrades("gad", 1), KESTRO_STORAGE_FAILURE);
    EXPECT_EQ(storeInfo_SetStoreAssets(SampleCatalogue().c_str(), 1), KESTRO_STORAGE_FAILURE);
    EXPECT_EQ(storeInfo_LoadFromDB(), KESTRO_STORAGE_FAILURE);
    char* value = nullptr;
    // This entry reports no failure to the caller: even with a broken store it hands out an empty
    // text that has to be freed.
    keyValStorage_GetValue("meta.own", &value);
    EXPECT_EQ(TakeBridgeText(value), "");
    EXPECT_TRUE(m_Notifications.empty());
    EXPECT_EQ(ReadFile(StorePath()), "this is not a key-value database");
}

TEST_F(KestroBridgeTest, AnErrorRaisedByTheDatabaseStopsAtTheEntryPoint)
{
    int32_t balance = 42;
    ASSERT_EQ(vcStorage_SetBalance("cur", 5, 0, &balance), 0);
    // Only updates are aborted. The balance stored above makes the add an update, and reading
    // keeps working for the checks at the end.
    RunOnStoreFile("CREATE TRIGGER no_update BEFORE UPDATE ON kv_store BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Foundation::ClearRecordedSystemLog();
    EXPECT_EQ(vcStorage_Add("cur", 1, 1, &balance), KESTRO_STORAGE_FAILURE);
    // Still the 5 handed out by the set call, not the 6 the add would have reached.
    EXPECT_EQ(balance, 5);
    // The text raised in the trigger travels through the database error into the log line of the
    // entry point.
    EXPECT_EQ(LogCount(std::string(kBridgeError) + "vcStorage_Add: Error while updating. 'refused'"), 1);
    EXPECT_EQ(vcStorage_GetBalance("cur", &balance), 0);
    EXPECT_EQ(balance, 5);
}

TEST_F(KestroBridgeTest, NullTextsAreRefused)
{
    int32_t balance = 42;
    EXPECT_EQ(vcStorage_Add(nullptr, 1, 1, &balance), KESTRO_STORAGE_FAILURE);
    EXPECT_EQ(balance, 42);
    // Each text argument counts, not just the first: here the item is given and the upgrade is
    // null.
    EXPECT_EQ(vgStorage_AssignCurrentUpgrade("gad", nullptr, 1), KESTRO_STORAGE_FAILURE);
    EXPECT_EQ(storeInfo_SetStoreAssets(nullptr, 1), KESTRO_STORAGE_FAILURE);
    EXPECT_EQ(LogCount(std::string(kBridgeError) + "vcStorage_Add: a text argument is null."), 1);
    char* value = nullptr;
    keyValStorage_GetValue(nullptr, &value);
    EXPECT_EQ(TakeBridgeText(value), "");
    // Nothing to compare here; the test passes this point if the call returns without raising or
    // crashing.
    keyValStorage_SetValue("meta.own", nullptr);
}

TEST_F(KestroBridgeTest, TheCatalogueEntriesHandTheDocumentToTheRegistry)
{
    // Loading from a store that has no catalogue yet is a success, not a failure.
    EXPECT_EQ(storeInfo_LoadFromDB(), 0);
    EXPECT_EQ(storeInfo_SetStoreAssets(SampleCatalogue().c_str(), 2), 0);
    EXPECT_EQ(StoreInfo::getInstance().virtualItemWithId("eqG")->name(), "G");
    char* stored = nullptr;
    keyValStorage_GetValue("meta.storeinfo", &stored);
    const std::optional<std::string> document = TakeBridgeText(stored);
    ASSERT_TRUE(document.has_value());
    // Compared as parsed documents, so spacing and the order of members in the stored text do not
    // matter.
    EXPECT_EQ(ParseJsonText(*document), StoreInfo::getInstance().toDictionary());
    // the same version: the stored copy stays and the given text is not read
    EXPECT_EQ(storeInfo_SetStoreAssets("{not json", 2), 0);
    // Drops the registry in memory, so the ten goods found below can only come from the stored
    // copy.
    StoreInfo::resetForTesting();
    EXPECT_EQ(storeInfo_LoadFromDB(), 0);
    EXPECT_EQ(StoreInfo::getInstance().virtualGoods().size(), 10u);
}

TEST_F(KestroBridgeTest, TheCoreStartUpLineNeedsTheSwitchOnBeforeTheCall)
{
    const std::string line = "[Debug] KESTRO Orvex OrvexKestroCore: Initializing KestroEventHandler ...";
    KestroUtils::setLoggingEnabled(false);
    kestroCore_Init("first secret", 1);
    // The line is logged before the call applies its own flag, so the switch left by the previous
    // call decides. Logging was off here, so the first call stays silent although it turns logging
    // on. The second call logs the line and turns logging off, and the third is silent again,
    // which keeps the count at 1.
    EXPECT_EQ(LogCount(line), 0);
    EXPECT_TRUE(KestroUtils::loggingEnabled());
    EXPECT_EQ(Kestro::secret(), "first secret");
    EXPECT_TRUE(KestroEventHandler::isRunning());
    KestroEventHandler& relay = KestroEventHandler::getInstance();
    kestroCore_Init("second secret", 0);
    EXPECT_EQ(LogCount(line), 1);
    EXPECT_FALSE(KestroUtils::loggingEnabled());
    EXPECT_EQ(Kestro::secret(), "second secret");
    // Starting the core again changes the secret and the switch but keeps the same event handler
    // object.
    EXPECT_EQ(&KestroEventHandler::getInstance(), &relay);
    kestroCore_Init("third secret", 1);
    EXPECT_EQ(LogCount(line), 1);
}

TEST_F(KestroBridgeTest, TheSyncEntriesHandOutAndRestoreTheStateDocument)
{
    ASSERT_EQ(storeInfo_SetStoreAssets(SampleCatalogue().c_str(), 2), 0);
    int32_t balance = -1;
    ASSERT_EQ(vcStorage_SetBalance("cur", 7, 0, &balance), 0);
    char* text = nullptr;
    ASSERT_EQ(kestroSync_GetItemsBalances(&text), 0);
    const std::optional<std::string> state = TakeBridgeText(text);
    ASSERT_TRUE(state);
    const std::optional<Json::Value> document = KestroUtils::jsonStringToDict(*state);
    ASSERT_TRUE(document) << *state;
    // The state document is keyed by item id, with the balance one level below.
    EXPECT_EQ((*document)["cur"]["balance"], Json::Value(7)) << *state;

    uint8_t applied = 9;
    // The document has the same shape as the one handed out, and its balance replaces the 7 stored
    // before.
    EXPECT_EQ(kestroSync_ResetAllItemsBalances(R"({"cur":{"balance":42}})", &applied), 0);
    EXPECT_EQ(applied, 1);
    ASSERT_EQ(vcStorage_GetBalance("cur", &balance), 0);
    EXPECT_EQ(balance, 42);

    // Refused documents change nothing: no JSON, no object, a balance that is no number, none.
    for (const char* refused : {"{not json", "[1,2]", R"({"cur":{"balance":"lots"}})"})
    {
        // Set again in each round, since the round before leaves 0 and would hide a call that
        // writes nothing.
        applied = 9;
        // A refused document is no storage failure: the result code is 0 and only the applied flag
        // tells the caller that nothing was restored.
        EXPECT_EQ(kestroSync_ResetAllItemsBalances(refused, &applied), 0) << refused;
        EXPECT_EQ(applied, 0) << refused;
        ASSERT_EQ(vcStorage_GetBalance("cur", &balance), 0);
        EXPECT_EQ(balance, 42) << refused;
    }
    applied = 9;
    EXPECT_EQ(kestroSync_ResetAllItemsBalances(nullptr, &applied), KESTRO_STORAGE_FAILURE);
    // Unlike the balances of failed calls, this flag is written even when the call fails, so 9
    // becomes 0.
    EXPECT_EQ(applied, 0);
}
