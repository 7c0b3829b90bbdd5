// The road of a store change back to the scripts, with the engine stepped frame by frame on a
// fixed clock and the native messages delivered in each frame: the script storages, the relay's
// messages to StoreEvents, the inventory cache, the static events, the pushes of script-started
// events to the native observers, RunLater, and the store's start.

#include "Game/VirtualGoods/tests/StoreEventsTestSupport.h"

namespace KestroKit
{
namespace
{

// Add returns the new balance at once, while the cache and the listeners wait for the queued
// message that Frame delivers. The listener text is item, new balance, amount added, so adding 5
// to 0 gives "currency cur 5 5". The second Frame shows that a delivered message isn't delivered
// again.
TEST_F(StoreEventsTest, AStorageChangeReachesTheCacheAndTheListenersAtTheNextDelivery)
{
    StartStore();
    auto* cur = ItemAs<VirtualCurrency>("cur");
    auto* su = ItemAs<VirtualGood>("su");
    EXPECT_EQ(Cached("cur"), 0);

    EXPECT_EQ(VirtualCurrencyStorage::Add(cur, 5, true), 5);
    EXPECT_EQ(Cached("cur"), 0);
    EXPECT_TRUE(Heard().empty());
    Frame();
    EXPECT_EQ(Cached("cur"), 5);
    EXPECT_EQ(Heard(), Strings({"currency cur 5 5"}));
    Frame();
    EXPECT_EQ(Heard().size(), 1u);

    // Silent changes stay out of the cache; Remove always notifies.
    Heard().clear();
    // The storage now holds 3 while the cache still holds 0, and the Remove below leaves 2. The
    // event carries both the balance 2 and the change -1, and the cache takes the balance. Adding
    // the change to the old cached 0 would give -1 instead of 2.
    EXPECT_EQ(VirtualGoodsStorage::SetBalance(su, 3, false), 3);
    Frame();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(Cached("su"), 0);
    EXPECT_EQ(VirtualGoodsStorage::Remove(su, 1, false), 2);
    Frame();
    EXPECT_EQ(Heard(), Strings({"good su 2 -1"}));
    EXPECT_EQ(Cached("su"), 2);

    // The same balance again changes nothing, so nothing is posted.
    Heard().clear();
    EXPECT_EQ(VirtualCurrencyStorage::SetBalance(cur, 5), 5);
    Frame();
    EXPECT_TRUE(Heard().empty());

    // Nothing the relay forwarded was pushed back to the native observers.
    for (const RecordedStoreNotification& posted : m_Notifications)
        EXPECT_NE(posted.m_Sender, OrvexStoreEventDispatcher::instance()) << posted.m_Name;
    EXPECT_TRUE(ScriptErrors().empty());
}

// The storage answers for the new state immediately, but localUpgrades and localEquippedGoods
// change only when Frame delivers the messages. Both changes are made before one Frame, so the
// expected list also fixes their order: events arrive in the order in which the storages were
// called.
TEST_F(StoreEventsTest, EquipsAndUpgradesThroughTheStoragesUpdateTheCache)
{
    StartStore();
    auto* gad = ItemAs<VirtualGood>("gad");
    auto* eqA = ItemAs<EquippableVG>("eqA");
    EXPECT_EQ(VirtualGoodsStorage::GetCurrentUpgrade(gad), nullptr);
    EXPECT_EQ(StoreInventory::GetGoodCurrentUpgrade("gad"), "");

    VirtualGoodsStorage::AssignCurrentUpgrade(gad, ItemAs<UpgradeVG>("gadB"));
    VirtualGoodsStorage::Equip(eqA);
    EXPECT_TRUE(VirtualGoodsStorage::IsEquipped(eqA));
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqA"), 0u);
    Frame();
    EXPECT_EQ(Heard(), Strings({"upgrade gad gadB", "equipped eqA"}));
    // The count is asserted before the lookups because operator[] on the map would insert an entry
    // for a missing key, and the checks after it would then read a made-up value.
    ASSERT_EQ(StoreInventory::localUpgrades.count("gad"), 1u);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].level, 2);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].itemId, "gadB");
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqA"), 1u);
    EXPECT_TRUE(StoreInventory::IsVirtualGoodEquipped("eqA"));

    // RemoveUpgrades notifies even when asked not to.
    Heard().clear();
    VirtualGoodsStorage::RemoveUpgrades(gad, false);
    VirtualGoodsStorage::UnEquip(eqA);
    Frame();
    // Removing an upgrade uses the same event as assigning one, with a null upgrade that the
    // listener writes as "null". The cache drops its entry for the good instead of keeping one
    // with level 0.
    EXPECT_EQ(Heard(), Strings({"upgrade gad null", "unequipped eqA"}));
    EXPECT_EQ(StoreInventory::localUpgrades.count("gad"), 0u);
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqA"), 0u);
}

TEST_F(StoreEventsTest, AnEntryPointsFailureCodeRaisesToTheCallerWithoutAValue)
{
    StartStore();
    auto* cur = ItemAs<VirtualCurrency>("cur");
    BreakStoreFile();
    // The native call reports its failure as a code, which the script side turns into a raised
    // exception, so Add never returns a balance here. CatchRaised keeps the exception inside the
    // test. The Frame afterwards shows that the failed change left no balance message in the
    // queue.
    const StoreKitScriptTests::RaisedError raised = StoreKitScriptTests::CatchRaised([&] { VirtualCurrencyStorage::Add(cur, 1); });
    EXPECT_EQ(raised.m_Class, "InvalidOperationException");
    EXPECT_EQ(LineCount("KESTRO/ORVEX Got a storage failure from 'extern C'"), 1);
    Frame();
    EXPECT_TRUE(Heard().empty());
}

// Each message goes straight into the queue, without a storage change behind it, so the handler
// alone decides the outcome. The cases fail at different steps: finding the item, reading its id,
// parsing the text and casting the item. In the last one "cur" exists but is a currency, so the
// cast to an equippable good fails. A failure must come before any cache write, listener call or
// push.
TEST_F(StoreEventsTest, BadMessagesChangeNothingAndEndInOneScriptError)
{
    StartStore();
    struct Case
    {
        const char* m_Method;
        const char* m_Text;
        const char* m_Error; // the start of the script error's message
    };
    const Case cases[] = {
        {"onCurrencyBalanceChanged", R"({"itemId":"unknown","balance":9,"amountAdded":9})",
         "VirtualItemNotFoundException: Virtual item was not found when searching with itemId=unknown"},
        {"onCurrencyBalanceChanged", R"({"balance":9,"amountAdded":9})", "NullReferenceException"},
        {"onGoodBalanceChanged", "not json", "ArgumentException"},
        {"onGoodEquipped", R"({"itemId":"cur"})", "InvalidCastException"},
    };
    // The cases share one started store, so a cache change left by one of them would also show in
    // the checks of those that follow. Only the error list needs clearing, because the other
    // checks expect that nothing has happened at all.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_Method) + " " + c.m_Text);
        ScriptErrors().clear();
        NativeMessageQueue::Enqueue("StoreEvents", c.m_Method, c.m_Text);
        Frame();
        EXPECT_TRUE(Heard().empty());
        EXPECT_TRUE(m_Notifications.empty());
        EXPECT_EQ(Cached("cur"), 0);
        EXPECT_EQ(StoreInventory::localEquippedGoods.size(), 0u);
        ASSERT_EQ(ScriptErrors().size(), 1u);
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test: the message must begin with m_Error and may go on with more text.
        EXPECT_EQ(ScriptErrors()[0].rfind(c.m_Error, 0), 0u) << ScriptErrors()[0];
    }
}

TEST_F(StoreEventsTest, OptionalFieldsAndPlainTexts)
{
    StartStore();
    // The entry is planted in the cache by hand so that the upgrade messages have something to
    // erase. Without it, the count of 0 at the end would hold even if the handler did nothing.
    StoreInventory::localUpgrades["gad"] = LocalUpgrade{1, "gadA"};
    // An empty upgradeItemId and a missing one both mean that the good has no upgrade now, so each
    // is heard as "upgrade gad null". The second finds the cache entry already gone and must still
    // reach the listeners.
    NativeMessageQueue::Enqueue("StoreEvents", "onGoodUpgrade", R"({"itemId":"gad","upgradeItemId":""})");
    NativeMessageQueue::Enqueue("StoreEvents", "onGoodUpgrade", R"({"itemId":"gad"})");
    NativeMessageQueue::Enqueue("StoreEvents", "onItemPurchased", R"({"itemId":"su"})");
    NativeMessageQueue::Enqueue("StoreEvents", "onItemPurchased", "{\n  \"itemId\" : \"su\",\n  \"payload\" : \"p-7\"\n}");
    NativeMessageQueue::Enqueue("StoreEvents", "onUnexpectedErrorInStore", "the store broke, no JSON here");
    // 16777217 is 2^24 + 1, the first positive integer that a 32-bit float cannot hold. Parsed
    // through a float it would come out as 16777216, and both the listener text and the cached
    // balance would differ by one.
    NativeMessageQueue::Enqueue("StoreEvents", "onCurrencyBalanceChanged",
                                R"({"itemId":"cur","balance":16777217,"amountAdded":16777217})");
    Frame();
    EXPECT_EQ(Heard(), Strings({"upgrade gad null", "upgrade gad null", "purchased su ''", "purchased su 'p-7'",
                                "error the store broke, no JSON here", "currency cur 16777217 16777217"}));
    EXPECT_EQ(StoreInventory::localUpgrades.count("gad"), 0u);
    // Exact integers, not through a float.
    EXPECT_EQ(Cached("cur"), 16777217);
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_EQ(LineCount("KESTRO StoreEvents KESTRO/ORVEX onUnexpectedErrorInStore"), 1);
    EXPECT_EQ(LineCount("KESTRO StoreEvents KESTRO/ORVEX onGoodUpgrade:{\"itemId\":\"gad\"}"), 1);
}

// Here the handlers are called directly with true as the second argument, which makes them push
// the event to the native observers as well. Listeners hear it during the call, before any Frame.
// The relay itself observes native notifications, so the frames that follow check that it doesn't
// send its own push back to the scripts as a second event.
TEST_F(StoreEventsTest, ScriptStartedEventsReachListenersAndNativeObserversOnce)
{
    StartStore();
    StoreEvents::Instance->onItemPurchaseStarted(StoreKitScriptTests::S(R"({"itemId":"su"})"), true);
    EXPECT_EQ(Heard(), Strings({"started su"}));
    ASSERT_EQ(m_Notifications.size(), 1u);
    EXPECT_EQ(m_Notifications[0].m_Name, "ItemPurchaseProcessStarted");
    EXPECT_EQ(m_Notifications[0].m_Sender, OrvexStoreEventDispatcher::instance());
    EXPECT_EQ(m_Notifications[0].m_UserInfo["PurchasableVirtualItemId"].asString(), "su");
    Frame(3);
    EXPECT_EQ(Heard().size(), 1u);

    Heard().clear();
    m_Notifications.clear();
    StoreEvents::Instance->onItemPurchased(StoreKitScriptTests::S(R"({"itemId":"su","payload":"p"})"), true);
    StoreEvents::Instance->onUnexpectedErrorInStore(StoreKitScriptTests::S("plain words"), true);
    // The balance goes out through the push as an integer too: the user info must return the exact
    // 16777217, which a trip through a 32-bit float would lose.
    StoreEvents::Instance->onGoodBalanceChanged(StoreKitScriptTests::S(R"({"itemId":"su","balance":16777217,"amountAdded":2})"), true);
    Frame(3);
    EXPECT_EQ(Heard(), Strings({"purchased su 'p'", "error plain words", "good su 16777217 2"}));
    EXPECT_EQ(PushedNames(), Strings({"ItemPurchased", "UnexpectedErrorInStore", "ChangedGoodBalance"}));
    ASSERT_EQ(m_Notifications.size(), 3u);
    EXPECT_EQ(m_Notifications[0].m_UserInfo["DeveloperPayload"].asString(), "p");
    EXPECT_EQ(m_Notifications[1].m_UserInfo["error_code"].asInt(), 0);
    EXPECT_EQ(m_Notifications[2].m_UserInfo["balance"].asInt64(), 16777217);
    for (const RecordedStoreNotification& posted : m_Notifications)
        EXPECT_EQ(posted.m_Sender, OrvexStoreEventDispatcher::instance()) << posted.m_Name;
}

// StartStore has already started the relay by waking StoreEvents, so this eventDispatcher_Init is
// the second start. If it registered another observer, the single posted notification would be
// heard twice as "equipped eqB".
TEST_F(StoreEventsTest, ASecondRelayStartForwardsEachNotificationOnce)
{
    StartStore();
    eventDispatcher_Init();
    StoreEventHandling::postGoodEquipped("eqB");
    Frame();
    EXPECT_EQ(Heard(), Strings({"equipped eqB"}));
}

TEST_F(StoreEventsTest, RunLaterWaitsATenthOfASecondOfGameTime)
{
    StartStore();
    StoreEvents::Instance->RunLater(static_cast<RunLaterDelegate*>(Listener("Later", Managed::ClassOf<RunLaterDelegate>())));
    // Five frames of 1/60 s are about 0.083 s, short of the tenth, and two more make about 0.117
    // s. The sixth frame lands on 0.1 s, where rounding could decide either way, so the test makes
    // no check there.
    Frame(5);
    EXPECT_TRUE(Heard().empty());
    Frame(2);
    EXPECT_EQ(Heard(), Strings({"later"}));
    Frame(10);
    EXPECT_EQ(Heard().size(), 1u);

    Heard().clear();
    m_Time->SetTimeScale(0.0f);
    StoreEvents::Instance->RunLater(static_cast<RunLaterDelegate*>(Listener("Later", Managed::ClassOf<RunLaterDelegate>())));
    // With the time scale at 0, a hundred frames move the real clock by about 1.67 s but game time
    // not at all, so the delegate must stay pending. Once the scale is back at 1 it needs the full
    // delay, which seven frames cover.
    Frame(100);
    EXPECT_TRUE(Heard().empty());
    m_Time->SetTimeScale(1.0f);
    Frame(7);
    EXPECT_EQ(Heard(), Strings({"later"}));
}

TEST_F(StoreEventsTest, StartUpChecksTheSecretOnce)
{
    struct Case
    {
        const char* m_Secret;
        const char* m_Line; // null: the store starts
    };
    // The refused cases must come before the accepted one: a successful start sets Initialized,
    // and any later Initialize would then end as a second start. The last two texts differ only in
    // letter case, so the comparison with the placeholder is case-sensitive.
    const Case cases[] = {
        {"", "KESTRO KestroStore MISSING KestroSecret !!! Stopping here !!"},
        {"SET ONLY ONCE", "KESTRO KestroStore You have to change KestroSecret !!! Stopping here !!"},
        {"set only once", nullptr},
    };
    WithStoreEvents("Store events");
    // The listeners are attached before the start, unlike in StartStore, because this test has to
    // hear the initialized event itself.
    ListenToAll();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("secret '") + c.m_Secret + "'");
        UseSettings({{"KestroSecret", c.m_Secret}});
        Lines().clear();
        Heard().clear();
        StoreKitScriptTests::TestStoreAssets* assets = Assets(SampleCatalogue());
        bool started = false;
        const StoreKitScriptTests::RaisedError raised =
            StoreKitScriptTests::CatchRaised([&] { started = KestroStore::Initialize(assets); });
        if (c.m_Line != nullptr)
        {
            EXPECT_EQ(raised.m_Class, "ExitGUIException");
            EXPECT_EQ(LineCount(c.m_Line), 1);
            EXPECT_FALSE(KestroStore::Initialized);
            EXPECT_TRUE(Heard().empty());
            // A refused start must stop before the catalogue is registered, so StoreInfo still has
            // no currencies.
            EXPECT_TRUE(StoreInfo::Currencies()->empty());
            continue;
        }
        EXPECT_FALSE(raised.Raised()) << raised.m_Message;
        EXPECT_TRUE(started);
        EXPECT_TRUE(KestroStore::Initialized);
        EXPECT_EQ(Heard(), Strings({"initialized cur=0"}));
        EXPECT_EQ(LineCount("KESTRO KestroStore KestroStore Initializing ..."), 1);
    }

    // A second start.
    RecordStoreNotifications();
    Heard().clear();
    Lines().clear();
    // A second start returns false and raises nothing; it reports through the error event, which
    // listeners hear at once and native observers receive as a push. The two frames afterwards
    // check that the push doesn't return as a second error.
    EXPECT_FALSE(KestroStore::Initialize(Assets(SampleCatalogue())));
    const std::string message = "KestroStore is already initialized. You can't initialize it twice!";
    EXPECT_EQ(Heard(), Strings({"error " + message}));
    EXPECT_EQ(LineCount("KESTRO KestroStore " + message), 1);
    EXPECT_EQ(PushedNames(), Strings({"UnexpectedErrorInStore"}));
    Frame(2);
    EXPECT_EQ(Heard().size(), 1u);
}

// The state is written through the native functions, silently (notify 0), before any StoreEvents
// exists. The cache can therefore get these values only from the refresh during Initialize, as no
// event could have carried them.
TEST_F(StoreEventsTest, StartUpFillsTheCacheAndPushesTheInitialisedEvent)
{
    ASSERT_EQ(storeInfo_SetStoreAssets(SampleCatalogue().c_str(), 1), 0);
    int32_t balance = 0;
    ASSERT_EQ(vcStorage_SetBalance("cur", 40, 0, &balance), 0);
    ASSERT_EQ(vgStorage_SetBalance("su", 2, 0, &balance), 0);
    ASSERT_EQ(vgStorage_AssignCurrentUpgrade("gad", "gadC", 0), 0);
    ASSERT_EQ(vgStorage_Equip("eqB", 0), 0);
    ASSERT_EQ(vgStorage_Equip("eqA", 0), 0);
    // A stale current upgrade: "su" has no levels in the catalogue.
    ASSERT_EQ(vgStorage_AssignCurrentUpgrade("su", "gadA", 0), 0);
    RecordStoreNotifications();
    WithStoreEvents("Store events");
    ListenToAll();
    ASSERT_TRUE(KestroStore::Initialize(Assets(SampleCatalogue())));
    EXPECT_EQ(Heard(), Strings({"initialized cur=40"}));
    EXPECT_EQ(Cached("su"), 2);
    // Being the current upgrade of "gad" gives "gadC" no balance of its own: assigning an upgrade
    // and owning a number of it are kept apart.
    EXPECT_EQ(Cached("gadC"), 0);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].level, 3);
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].itemId, "gadC");
    EXPECT_EQ(StoreInventory::localUpgrades["su"].level, 0);
    EXPECT_EQ(StoreInventory::localEquippedGoods, (std::unordered_set<std::string>{"eqA", "eqB"}));
    EXPECT_EQ(LineCount("KESTRO StoreInventory Refreshing local inventory"), 1);
    ASSERT_EQ(m_Notifications.size(), 1u);
    EXPECT_EQ(m_Notifications[0].m_Name, "KestroStoreInitialized");
    EXPECT_EQ(m_Notifications[0].m_Sender, OrvexStoreEventDispatcher::instance());
    Frame(2);
    EXPECT_EQ(Heard().size(), 1u);

    // Levels along the chain.
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("life"), 0);
    // This silent change leaves the cache at "gadC", level 3, yet GetGoodUpgradeLevel returns 1
    // straight away. So it works from the storage and not from localUpgrades, which drops to level
    // 1 only after the RefreshLocalInventory further down.
    ASSERT_EQ(vgStorage_AssignCurrentUpgrade("gad", "gadA", 0), 0);
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("gad"), 1);
    EXPECT_EQ(StoreInventory::GetGoodUpgradeLevel("su"), 0);

    // A silent unequip reaches the cache at the next refresh.
    ASSERT_EQ(vgStorage_UnEquip("eqB", 0), 0);
    Frame();
    EXPECT_EQ(StoreInventory::localEquippedGoods.count("eqB"), 1u);
    // The refresh rebuilds the cache from the storage and does not just add to it: "eqB",
    // unequipped silently above, has to disappear from the set.
    StoreInventory::RefreshLocalInventory();
    EXPECT_EQ(StoreInventory::localEquippedGoods, (std::unordered_set<std::string>{"eqA"}));
    EXPECT_EQ(StoreInventory::localUpgrades["gad"].level, 1);
}

// Without the component the start still succeeds, but no initialized event is raised even though
// the listeners are attached, and the inventory isn't read, so the cache has no entries at all
// rather than zeros.
TEST_F(StoreEventsTest, WithoutStoreEventsTheStoreStartsWithAnEmptyCache)
{
    ListenToAll();
    ASSERT_TRUE(KestroStore::Initialize(Assets(SampleCatalogue())));
    EXPECT_TRUE(KestroStore::Initialized);
    EXPECT_EQ(LineCount("KESTRO KestroStore StoreEvents Component not found in scene. We're continuing from here but "
                        "you won't get many events."),
              1);
    EXPECT_TRUE(Heard().empty());
    EXPECT_TRUE(StoreInventory::localItemBalances.empty());
    // The relay was never started; a message for the object finds nobody.
    EXPECT_EQ(OrvexStoreEventDispatcher::instance(), nullptr);
    Console().clear();
    NativeMessageQueue::Enqueue("StoreEvents", "onKestroStoreInitialized", "");
    Frame();
    EXPECT_EQ(Console(), "SendMessage: object StoreEvents not found!\n");
    // An early balance event's handler works on the empty cache.
    StoreInventory::RefreshOnCurrencyBalanceChanged(ItemAs<VirtualCurrency>("cur"), 3, 3);
    EXPECT_EQ(Cached("cur"), 3);
}

// The rename matters because native messages are addressed to an object by the name "StoreEvents";
// under its scene name the first object would never receive them.
TEST_F(StoreEventsTest, TheFirstStoreEventsIsKeptAndRenamedALaterOneDestroysItself)
{
    GameObject& first = WithStoreEvents("Store events");
    EXPECT_EQ(std::string(first.GetName()), "StoreEvents");
    ASSERT_NE(StoreEvents::Instance, nullptr);
    StoreEvents* kept = StoreEvents::Instance;
    EXPECT_EQ(LineCount("KESTRO StoreEvents Initializing StoreEvents ..."), 1);
    EXPECT_EQ(LogCount("[Debug] KESTRO Orvex OrvexStoreEventDispatcher: Initializing StoreEventHandler ..."), 1);
    ASSERT_TRUE(KestroStore::Initialize(Assets(SampleCatalogue())));
    ListenToAll();
    Heard().clear();

    ResetLoadedLevelInfo(1);
    GameObject& second = WithStoreEvents("Store events 2");
    // The id is read while the object still exists. Its destruction is pending until ClearAll runs
    // the delayed calls, and after that the reference in second must not be used, so the check
    // looks the object up by id.
    const int32_t secondID = second.GetInstanceID();
    m_Delayed->ClearAll();
    EXPECT_EQ(FindObjectInMemory(secondID), nullptr);
    EXPECT_EQ(StoreEvents::Instance, kept);
    EXPECT_EQ(LineCount("KESTRO StoreEvents Initializing StoreEvents ..."), 1);

    // The relay must still reach the first object after the second one has gone, and only once: a
    // change of 2 from 0 is heard as a single "currency cur 2 2".
    VirtualCurrencyStorage::Add(ItemAs<VirtualCurrency>("cur"), 2);
    Frame();
    EXPECT_EQ(Heard(), Strings({"currency cur 2 2"}));
}
} // namespace
} // namespace KestroKit
