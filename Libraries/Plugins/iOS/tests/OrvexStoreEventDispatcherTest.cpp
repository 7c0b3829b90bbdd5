// The event relay: each store notification from another sender becomes one script message to
// "StoreEvents"; what the script side pushes is posted with the relay as sender and not
// forwarded back; malformed input is logged and goes nowhere.

#include "Libraries/Plugins/iOS/KestroiOSStore/OrvexStoreEventDispatcher.h"

#include "Libraries/Plugins/iOS/KestroiOSStore/KestroBridge.h"
#include "Libraries/Plugins/iOS/tests/StoreKitTestFixture.h"
#include "Runtime/IosPlayerGlue/NativeMessageQueue.h"

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Start of the relay's error lines. The tests append the rest of each expected line, so a changed
// prefix in the relay must be changed here too.
const char kRelayError[] = "[*** ERROR ***] KESTRO Orvex OrvexStoreEventDispatcher: ";

// Clears the script-message queue on both sides of each test. The queue is reached through a
// global accessor, so a message left by one test would otherwise be counted by the next.
class OrvexStoreEventDispatcherTest : public StoreKitTest
{
protected:
    void SetUp() override
    {
        // The base goes first, so that whatever its set-up may queue is discarded as well.
        // TearDown mirrors this and empties the queue before the base is torn down.
        StoreKitTest::SetUp();
        GetNativeMessageQueue().TakeQueuedForTesting();
    }
    void TearDown() override
    {
        GetNativeMessageQueue().TakeQueuedForTesting();
        StoreKitTest::TearDown();
    }

    // Takes the messages out as it returns them: a second call sees only what was queued since the
    // first. Tests therefore keep the result in a variable before checking several of its fields.
    static std::vector<NativeMessage> Queued() { return GetNativeMessageQueue().TakeQueuedForTesting(); }
    // Posts a raw notification, past the typed StoreEventHandling helpers, so userInfo can be
    // malformed or null. The sender is the store's own, not the relay, so a missing message can't
    // be put down to the relay skipping its own posts.
    static void Post(const char* name, const Json::Value* userInfo)
    {
        Foundation::NotificationCenter::Default().Post(name, StoreEventHandling::sender(), userInfo);
    }
};

// Builds a JSON object from key and value pairs; a repeated key keeps its last value. With no
// pairs it still gives an empty object, which is not equal to the null Json::Value() used for "no
// user info".
Json::Value Info(std::initializer_list<std::pair<const char*, Json::Value>> entries)
{
    Json::Value info(Json::objectValue);
    for (const auto& [key, value] : entries)
        info[key] = value;
    return info;
}
} // namespace

TEST_F(OrvexStoreEventDispatcherTest, InitLogsOnceStartedAndRegistersOnce)
{
    // Holds only if no relay from an earlier test is still alive at this point.
    EXPECT_EQ(OrvexStoreEventDispatcher::instance(), nullptr);
    eventDispatcher_Init();
    OrvexStoreEventDispatcher* relay = OrvexStoreEventDispatcher::instance();
    ASSERT_NE(relay, nullptr);
    eventDispatcher_Init();
    EXPECT_EQ(OrvexStoreEventDispatcher::instance(), relay);
    // Both calls write this line, though the second one keeps the existing relay.
    EXPECT_EQ(LogCount("[Debug] KESTRO Orvex OrvexStoreEventDispatcher: Initializing StoreEventHandler ..."), 2);
    // Registering again on the second call would make this 18, and the single post below would
    // then queue two messages instead of one.
    EXPECT_EQ(Foundation::NotificationCenter::Default().ObserverCount(relay), 9);

    StoreEventHandling::postGoodEquipped("eqA");
    const std::vector<NativeMessage> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].objectName, "StoreEvents");
    EXPECT_EQ(queued[0].methodName, "onGoodEquipped");
}

TEST_F(OrvexStoreEventDispatcherTest, NoRelayNoMessage)
{
    StoreEventHandling::postChangedBalanceForCurrencyWithAmount(5, "cur", 5);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(OrvexStoreEventDispatcherTest, EachNotificationBecomesItsMessage)
{
    eventDispatcher_Init();
    struct Case
    {
        // Run once per case; it must post exactly one notification.
        std::function<void()> m_Post;
        const char* m_Method;
        Json::Value m_Text; // null: the empty text
    };
    // 16777217 is 2^24 + 1, the first whole number a 32-bit float can't hold: a balance passed
    // through a float would arrive as 16777216. The negative amount checks that the sign survives,
    // and the upgrade without a value must arrive as an empty "upgradeItemId", not as a missing
    // key.
    const Case cases[] = {
        {[] { StoreEventHandling::postChangedBalanceForCurrencyWithAmount(16777217, "cur", -3); }, "onCurrencyBalanceChanged",
         Info({{"itemId", "cur"}, {"balance", 16777217}, {"amountAdded", -3}})},
        {[] { StoreEventHandling::postChangedBalanceForGoodWithAmount(2, "su", 1); }, "onGoodBalanceChanged",
         Info({{"itemId", "su"}, {"balance", 2}, {"amountAdded", 1}})},
        {[] { StoreEventHandling::postGoodEquipped("eqA"); }, "onGoodEquipped", Info({{"itemId", "eqA"}})},
        {[] { StoreEventHandling::postGoodUnEquipped("eqA"); }, "onGoodUnequipped", Info({{"itemId", "eqA"}})},
        {[] { StoreEventHandling::postGoodUpgradeWithGoodUpgrade("gad", std::string("gadB")); }, "onGoodUpgrade",
         Info({{"itemId", "gad"}, {"upgradeItemId", "gadB"}})},
        {[] { StoreEventHandling::postGoodUpgradeWithGoodUpgrade("gad", std::nullopt); }, "onGoodUpgrade",
         Info({{"itemId", "gad"}, {"upgradeItemId", ""}})},
        {[] { StoreEventHandling::postItemPurchasedWithPayload("su", std::string("p-1")); }, "onItemPurchased",
         Info({{"itemId", "su"}, {"payload", "p-1"}})},
        {[] { StoreEventHandling::postItemPurchaseStarted("su"); }, "onItemPurchaseStarted", Info({{"itemId", "su"}})},
        {[] { StoreEventHandling::postKestroStoreInitialized(); }, "onKestroStoreInitialized", Json::Value()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Method);
        c.m_Post();
        // Emptying the queue in each pass ties the single message to the case just posted.
        const std::vector<NativeMessage> queued = Queued();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].objectName, "StoreEvents");
        EXPECT_EQ(queued[0].methodName, c.m_Method);
        // A null expectation stands for the empty text, which is compared directly. Other texts
        // are parsed first, so that key order and spacing don't matter.
        if (c.m_Text.isNull())
            EXPECT_EQ(queued[0].text, "");
        else
            EXPECT_EQ(ParseJsonText(queued[0].text), c.m_Text);
    }
    // Not an event the scripts receive from the native side.
    Json::Value error = Info({{"error_code", 3}});
    // Posted with the store's sender and a filled user info, so it is the kind of notification
    // that keeps it from the queue.
    Post(StoreNotification::kUnexpectedErrorInStore, &error);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(OrvexStoreEventDispatcherTest, StorageChangeQueuesItsBalanceMessage)
{
    // The catalogue is set before the relay starts, so nothing posted while setting it can add to
    // the one message counted below.
    ASSERT_EQ(storeInfo_SetStoreAssets(SampleCatalogue().c_str(), 1), 0);
    eventDispatcher_Init();
    int32_t balance = 0;
    // Goes through the storage call instead of a posting helper, which covers the whole path from
    // a changed balance to the queued text.
    ASSERT_EQ(vcStorage_Add("cur", 16777217, 1, &balance), 0);
    const std::vector<NativeMessage> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].methodName, "onCurrencyBalanceChanged");
    EXPECT_EQ(ParseJsonText(queued[0].text)["balance"].asInt64(), 16777217);
}

TEST_F(OrvexStoreEventDispatcherTest, MalformedNotificationsAreDroppedWithALine)
{
    eventDispatcher_Init();
    // Each of these has a single flaw, so each expected line has one possible cause: no id key, a
    // balance that is text, no amount, and an id that is a number.
    const Json::Value noItem = Info({{"balance", 1}, {"amountAdded", 1}});
    const Json::Value textBalance = Info({{"VirtualCurrency", "cur"}, {"balance", "many"}, {"amountAdded", 1}});
    const Json::Value noAmount = Info({{"VirtualGood", "su"}, {"balance", 1}});
    const Json::Value numericItem = Info({{"EquippableVG", 7}});
    Post(StoreNotification::kChangedCurrencyBalance, &noItem);
    Post(StoreNotification::kChangedCurrencyBalance, &textBalance);
    Post(StoreNotification::kChangedGoodBalance, &noAmount);
    Post(StoreNotification::kVirtualGoodEquipped, &numericItem);
    // No user info at all must be handled like a missing id, without reading through the null
    // pointer.
    Post(StoreNotification::kItemPurchaseProcessStarted, nullptr);
    EXPECT_TRUE(Queued().empty());
    // The first two posts share a notification name but differ in what is wrong, so they log
    // different lines. The numeric id further down is reported as a missing one, since only text
    // counts as an id.
    EXPECT_EQ(LogCount(std::string(kRelayError) + "ChangedCurrencyBalance without its item id is not forwarded."), 1);
    EXPECT_EQ(LogCount(std::string(kRelayError) + "ChangedCurrencyBalance without an integer \"balance\" is not forwarded."), 1);
    EXPECT_EQ(LogCount(std::string(kRelayError) + "ChangedGoodBalance without an integer \"amountAdded\" is not forwarded."), 1);
    EXPECT_EQ(LogCount(std::string(kRelayError) + "VirtualGoodEquipped without its item id is not forwarded."), 1);
    EXPECT_EQ(LogCount(std::string(kRelayError) + "ItemPurchaseProcessStarted without its item id is not forwarded."), 1);
}

TEST_F(OrvexStoreEventDispatcherTest, PushesReachOtherObserversWithTheRelayAsSenderAndAreNotForwarded)
{
    eventDispatcher_Init();
    // The recorder sees what any other observer would. The relay started above listens as well, so
    // each push also tests that it ignores posts of its own.
    RecordStoreNotifications();
    struct Case
    {
        std::function<void()> m_Push;
        const char* m_Name;
        Json::Value m_UserInfo;
    };
    // The script's "itemId" takes the key its notification uses: "VirtualCurrency" for a currency,
    // "EquippableVG" for equipping, "PurchasableVirtualItemId" for purchases. The last two pushes
    // need no valid JSON: the store-initialized push posts without user info, and the error push
    // posts code 0 whatever the text.
    const Case cases[] = {
        {[] { eventDispatcher_PushEventCurrencyBalanceChanged(R"({"itemId":"cur","balance":16777217,"amountAdded":5})"); },
         "ChangedCurrencyBalance", Info({{"VirtualCurrency", "cur"}, {"balance", 16777217}, {"amountAdded", 5}})},
        {[] { eventDispatcher_PushEventGoodBalanceChanged(R"({"itemId":"su","balance":2,"amountAdded":-1})"); },
         "ChangedGoodBalance", Info({{"VirtualGood", "su"}, {"balance", 2}, {"amountAdded", -1}})},
        {[] { eventDispatcher_PushEventGoodEquipped(R"({"itemId":"eqA"})"); }, "VirtualGoodEquipped", Info({{"EquippableVG", "eqA"}})},
        {[] { eventDispatcher_PushEventGoodUnEquipped(R"({"itemId":"eqA"})"); }, "VirtualGoodUNEQUIPPED",
         Info({{"EquippableVG", "eqA"}})},
        {[] { eventDispatcher_PushEventGoodUpgrade(R"({"itemId":"gad","upgradeItemId":"gadA"})"); }, "VirtualGoodUpgrade",
         Info({{"VirtualGood", "gad"}, {"UpgradeVG", "gadA"}})},
        {[] { eventDispatcher_PushEventItemPurchased(R"({"itemId":"su","payload":"p"})"); }, "ItemPurchased",
         Info({{"PurchasableVirtualItemId", "su"}, {"DeveloperPayload", "p"}})},
        {[] { eventDispatcher_PushEventItemPurchaseStarted("{\n  \"itemId\" : \"su\"\n}"); }, "ItemPurchaseProcessStarted",
         Info({{"PurchasableVirtualItemId", "su"}})},
        {[] { eventDispatcher_PushEventKestroStoreInitialized(""); }, "KestroStoreInitialized", Json::Value()},
        {[] { eventDispatcher_PushEventUnexpectedStoreError("not json at all"); }, "UnexpectedErrorInStore",
         Info({{"error_code", 0}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // The recorder accumulates, so it is cleared for the count and index 0 below to belong to
        // this push.
        m_Notifications.clear();
        c.m_Push();
        ASSERT_EQ(m_Notifications.size(), 1u);
        EXPECT_EQ(m_Notifications[0].m_Name, c.m_Name);
        // This sender is what sets a pushed event apart from one of the store; the empty queue
        // checked below depends on it.
        EXPECT_EQ(m_Notifications[0].m_Sender, OrvexStoreEventDispatcher::instance());
        EXPECT_EQ(m_Notifications[0].m_UserInfo, c.m_UserInfo);
        EXPECT_TRUE(Queued().empty());
    }
}

TEST_F(OrvexStoreEventDispatcherTest, MalformedPushesPostNothing)
{
    eventDispatcher_Init();
    RecordStoreNotifications();
    // Text that isn't JSON and JSON that isn't an object end in the same error line, hence the
    // count of 2 below.
    eventDispatcher_PushEventGoodEquipped("not json");
    eventDispatcher_PushEventGoodEquipped(R"(["eqA"])");
    eventDispatcher_PushEventItemPurchased(R"({"payload":"p"})");
    // A numeric "itemId" is refused here too; this push is checked only for posting nothing, not
    // for its line.
    eventDispatcher_PushEventGoodUpgrade(R"({"itemId":3})");
    eventDispatcher_PushEventCurrencyBalanceChanged(nullptr);
    EXPECT_TRUE(m_Notifications.empty());
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(LogCount(std::string(kRelayError) +
                       "eventDispatcher_PushEventGoodEquipped: not a JSON object with an \"itemId\", nothing posted."),
              2);
    EXPECT_EQ(LogCount(std::string(kRelayError) +
                       "eventDispatcher_PushEventItemPurchased: not a JSON object with an \"itemId\", nothing posted."),
              1);
    // A null pointer has a line of its own, apart from the one for text that can't be used.
    EXPECT_EQ(LogCount(std::string(kRelayError) + "eventDispatcher_PushEventCurrencyBalanceChanged: no text, nothing posted."), 1);
}
