// The analytics front and the game's analytics events: what the six subscribed events produce,
// through the front and the native layer to the two recording clients, over the game's catalogue.
#include "Game/Economy/tests/EconomyTestSupport.h"

#include "Game/Services/AnalyticsInterface.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Libraries/Plugins/iOS/Analytics/AnalyticsEntryPoints.h"
#include "Platform/Analytics/Countly.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/ManagedRuntime/NumberFormat.h"

#include <map>

namespace
{
using AnalyticsClients::CountlyCall;
using AnalyticsClients::FlurryCall;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Fixture for the path from a game event to the two recording clients. The manager writes its own
// record (LoggedEvents) while the event is being raised, but the clients are called later from the
// main run loop. A test may therefore read LoggedNames straight after a raise, yet must call Pump
// before it looks at FlurryEvents or CountlyEvents.
class AnalyticsEventsTest : public EconomyTest
{
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        // Handlers, instance and recorded calls are static and outlive a test, so they are emptied
        // here as well as in TearDown; a test of another fixture may have left some behind.
        ResetAnalytics();
        StartQuilStore();
        m_Stats = UseStats();
    }

    void TearDown() override
    {
        ResetAnalytics();
        EconomyTest::TearDown();
    }

    void ResetAnalytics()
    {
        // These three are the social half of the six events the manager listens to; the other
        // three belong to the store.
        cFacebookManager::OnShareStorySuccess.Clear();
        cFacebookManager::OnFBFirstEverLoginSuccess.Clear();
        cGameCenterManager::OnFirstEverAuthenticatedSuccess.Clear();
        // The run loop is emptied before the clients, so that a call still waiting there cannot
        // turn up in their lists after these have been cleared.
        Foundation::RunLoop::Main().Reset();
        Analytics::ResetAnalyticsForTesting();
        AnalyticsClients::Flurry::Reset();
        AnalyticsClients::Countly::Reset();
        cAnalyticsManager::s_Instance = nullptr;
        cAnalyticsManager::LoggedEvents().clear();
    }

    // The scene's front with its settings (Awake again, as the scene's values would be there at
    // the first one) and the manager wired to it; both clients started.
    cAnalyticsManager* StartAnalytics()
    {
        AnalyticsInterface* front = Make<AnalyticsInterface>("Analytics front");
        front->m_IOS_FlurryAppID = S("sample-flurry-app");
        front->m_IOS_CountlyServer = S("countly.invalid");
        front->m_IOS_CountlyAppKey = S("sample-countly-key");
        front->Awake();
        cAnalyticsManager* manager = Make<cAnalyticsManager>("Analytics");
        manager->m_Interface = front;
        // The clients' start waits on the run loop too. It leaves two calls in Flurry's record,
        // which is why the helpers below filter by kind instead of counting all of Calls().
        Pump();
        // EXPECT and not ASSERT: the ASSERT macros return without a value and so do not compile in
        // a function that returns the manager.
        EXPECT_TRUE(AnalyticsClients::Flurry::IsSessionStarted());
        EXPECT_TRUE(AnalyticsClients::Countly::IsStarted());
        return manager;
    }

    // Runs the main run loop without waiting until a pass finds nothing to do, so work queued by
    // other work is done as well. The limit of 1000 passes keeps work that queues itself again
    // from hanging the test.
    static void Pump()
    {
        for (int i = 0; i < 1000 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
    }

    // The logged events in order of arrival, timed ones included; the end of a timed event has
    // another kind and is left out. The pointers lead into the client's own record, so fetch the
    // list again after further events or a reset.
    static std::vector<const FlurryCall*> FlurryEvents()
    {
        std::vector<const FlurryCall*> events;
        for (const FlurryCall& call : AnalyticsClients::Flurry::Calls())
            if (call.kind == FlurryCall::kLogEvent)
                events.push_back(&call);
        return events;
    }

    static std::vector<const CountlyCall*> CountlyEvents()
    {
        std::vector<const CountlyCall*> events;
        for (const CountlyCall& call : AnalyticsClients::Countly::Calls())
            if (call.kind == CountlyCall::kRecordEvent)
                events.push_back(&call);
        return events;
    }

    static std::vector<std::string> LoggedNames()
    {
        std::vector<std::string> names;
        for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
            names.push_back(event.m_Name);
        return names;
    }

    // Turns a flat JSON object into a map, so that a comparison does not depend on the order of
    // the members. asString also turns numbers into text, so a number and the same digits as a
    // string compare equal.
    static std::map<std::string, std::string> Members(const Json::Value& object)
    {
        std::map<std::string, std::string> members;
        for (const std::string& key : object.getMemberNames())
            members[key] = object[key].asString();
        return members;
    }

    // Asked of the statistics at the time of the check, so the tests do not depend on how the
    // played time is divided into categories.
    std::string TimeCategory() { return T(m_Stats->GetTimePlayedCategory()); }

    cSaveDataComponent_Stats* m_Stats = nullptr;
};

TEST_F(AnalyticsEventsTest, AResultsGrantIsCreditedOnceAndLoggedAsFreeAndReceivedCurrency)
{
    StartAnalytics();
    MakeStoreManager("Store manager");
    // Only the difference is checked, so the test holds whatever balance the store starts with; a
    // grant credited twice would show as before + 50.
    const int32_t before = KestroKit::StoreInventory::GetItemBalance("currency_gems");
    cResultsUpdateCurrency::ChangeCurrency(S("currency_gems"), 25);
    Step(2);
    Pump();
    EXPECT_EQ(KestroKit::StoreInventory::GetItemBalance("currency_gems"), before + 25) << "credited once";
    EXPECT_EQ(LoggedNames(), (std::vector<std::string>{"Free IGC - currency_gems", "Recieved IGC - currency_gems"}));
    for (const cAnalyticsManager::sLoggedEvent& event : cAnalyticsManager::LoggedEvents())
    {
        EXPECT_EQ(event.m_Amount, 25.0);
        EXPECT_EQ(event.m_Pairs, (Pairs{{"Type", "Results"}}));
    }
    const std::vector<const FlurryCall*> flurry = FlurryEvents();
    // An ASSERT, since the indexing below would read past the end of a shorter list.
    ASSERT_EQ(flurry.size(), 2u);
    EXPECT_EQ(flurry[0]->text, "Free IGC - currency_gems");
    EXPECT_EQ(flurry[1]->text, "Recieved IGC - currency_gems");
    const std::vector<const CountlyCall*> countly = CountlyEvents();
    ASSERT_EQ(countly.size(), 2u);
    for (const CountlyCall* call : countly)
    {
        // The amount travels as the sum and not as the count: 25 gems are one event worth 25, not
        // 25 events.
        EXPECT_EQ(call->count, 1);
        EXPECT_EQ(call->sum, 25.0);
        EXPECT_EQ(Members(AnalyticsClients::ParametersOf(call->segmentation)), (std::map<std::string, std::string>{{"Type", "Results"}}));
    }
}

TEST_F(AnalyticsEventsTest, AnUpgradeBoughtWithGemsReportsItsGoodsCategory)
{
    StartAnalytics();
    // The store's event is raised directly, with the item named in its JSON text, so no purchase
    // has to be carried out first.
    KestroKit::StoreEvents::Instance->onItemPurchased(S(R"({"itemId":"Upgrade_Magnet_001","payload":""})"), true);
    Pump();
    auto* upgrade = KestroKit::StoreInfo::GetItemByItemId("Upgrade_Magnet_001");
    // Neither cast is checked at run time. They hold only while this item is purchasable and
    // priced in another virtual item; with a different item id, look at its purchase type first.
    auto* price = static_cast<KestroKit::PurchaseWithVirtualItem*>(
        static_cast<KestroKit::PurchasableVirtualItem*>(upgrade)->m_PurchaseType);
    ASSERT_EQ(LoggedNames(), (std::vector<std::string>{"Virtual Purchase - currency_gems", "Spent IGC - currency_gems"}));
    const cAnalyticsManager::sLoggedEvent& purchase = cAnalyticsManager::LoggedEvents()[0];
    EXPECT_EQ(purchase.m_Amount, double(price->Amount));
    // The pairs form a chain: the value of "Type" is the category, and that category is then the
    // key under which the item id stands. The "Spent IGC" event carries the category alone.
    EXPECT_EQ(purchase.m_Pairs, (Pairs{{"Type", "Magnets"}, {"Magnets", "Upgrade_Magnet_001"}, {"Time", TimeCategory()}}));
    EXPECT_EQ(cAnalyticsManager::LoggedEvents()[1].m_Pairs, (Pairs{{"Type", "Magnets"}}));
    const std::vector<const CountlyCall*> countly = CountlyEvents();
    ASSERT_EQ(countly.size(), 2u);
    EXPECT_EQ(countly[0]->sum, double(price->Amount));
    // Indexing the map gives an empty string for a missing member, so a lost "Type" fails the
    // comparison instead of throwing.
    EXPECT_EQ(Members(AnalyticsClients::ParametersOf(countly[0]->segmentation))["Type"], "Magnets");
}

TEST_F(AnalyticsEventsTest, APurchaseNotPaidWithAVirtualItemLogsNothing)
{
    StartAnalytics();
    auto* item = static_cast<KestroKit::PurchasableVirtualItem*>(KestroKit::StoreInfo::GetItemByItemId("Upgrade_Magnet_001"));
    // The lookup hands out the catalogue's own item, so its price is kept here and put back right
    // after the event; otherwise later lookups would find the replaced one.
    KestroKit::PurchaseType* price = item->m_PurchaseType;
    // Real money: a purchase type other than a virtual item's.
    item->m_PurchaseType = static_cast<KestroKit::PurchaseType*>(Managed::ObjectNewConstructed(Managed::ClassOf<KestroKit::PurchaseType>()));
    KestroKit::StoreEvents::Instance->onItemPurchased(S(R"({"itemId":"Upgrade_Magnet_001","payload":""})"), true);
    item->m_PurchaseType = price;
    // Delivery is deferred, so without this the two empty client lists below would prove nothing.
    Pump();
    EXPECT_TRUE(cAnalyticsManager::LoggedEvents().empty());
    EXPECT_TRUE(FlurryEvents().empty());
    EXPECT_TRUE(CountlyEvents().empty());
}

TEST_F(AnalyticsEventsTest, AFreeItemNamesItsReasonAndGroup)
{
    StartAnalytics();
    // The second argument is the reason. It becomes the value of "Type" and also the key for the
    // item, whose text is the category and the id joined: "Magnets - Upgrade_Magnet_002".
    Quillon::cQuilStoreManager::OnGiveItemForFree.Raise(S("Upgrade_Magnet_002"), S("Mission"));
    Pump();
    ASSERT_EQ(LoggedNames(), (std::vector<std::string>{"Free IG Item"}));
    EXPECT_FALSE(cAnalyticsManager::LoggedEvents()[0].m_HasAmount);
    EXPECT_EQ(cAnalyticsManager::LoggedEvents()[0].m_Pairs, (Pairs{{"Type", "Mission"}, {"Mission", "Magnets - Upgrade_Magnet_002"}}));
    ASSERT_EQ(CountlyEvents().size(), 1u);
    // An event without an amount still reaches Countly, with a sum of 0; only the manager's record
    // tells "no amount" from an amount of zero.
    EXPECT_EQ(CountlyEvents()[0]->sum, 0.0);
    EXPECT_EQ(FlurryEvents().size(), 1u);
}

TEST_F(AnalyticsEventsTest, TheSocialEventsNameTheNetworkRunsAndTime)
{
    // The lambdas capture nothing, so they convert to plain function pointers; that is why the
    // time category, which needs the fixture, is passed in as an argument.
    struct sSocialCase
    {
        const char* name;
        void (*raise)();
        Pairs (*expected)(const std::string& time);
    };
    const sSocialCase cases[] = {
        {"GameCenter", [] { cGameCenterManager::OnFirstEverAuthenticatedSuccess.Raise(); },
         [](const std::string& time) { return Pairs{{"Type", "GameCenter"}, {"Runs completed - GameCenter", "7"}, {"Time", time}}; }},
        {"Facebook", [] { cFacebookManager::OnFBFirstEverLoginSuccess.Raise(); },
         [](const std::string& time) { return Pairs{{"Type", "Facebook"}, {"Runs completed - Facebook", "7"}, {"Time", time}}; }},
        {"Share", [] { cFacebookManager::OnShareStorySuccess.Raise(); },
         [](const std::string& time) { return Pairs{{"Facebook Interaction", "Share"}, {"Time", time}}; }},
    };
    StartAnalytics();
    // The "7" in the expected pairs comes from this statistic; the Share event carries no run
    // count.
    m_Stats->SetStat(INTSTAT_RUNS_STARTED, STATPERIOD_ALL_TIME, 7);
    for (const sSocialCase& c : cases)
    {
        cAnalyticsManager::LoggedEvents().clear();
        // The manager's record is cleared for each case but Countly's keeps growing, so the new
        // event is found by comparing with the count before.
        const size_t countlyBefore = CountlyEvents().size();
        c.raise();
        Pump();
        ASSERT_EQ(LoggedNames(), (std::vector<std::string>{"Social"})) << c.name;
        EXPECT_EQ(cAnalyticsManager::LoggedEvents()[0].m_Pairs, c.expected(TimeCategory())) << c.name;
        ASSERT_EQ(CountlyEvents().size(), countlyBefore + 1) << c.name;
        EXPECT_EQ(CountlyEvents().back()->key, "Social");
    }
}

TEST_F(AnalyticsEventsTest, ADestroyedManagerHearsNothingAndASecondOneRemovesItself)
{
    cAnalyticsManager* first = StartAnalytics();
    ASSERT_EQ(cAnalyticsManager::GetInstance(), first);
    WithScriptBehaviour<cAnalyticsManager>("Second analytics");
    // Relies on WithScriptBehaviour adding the object's id and then the behaviour's as the last
    // two entries. The id is used because the object itself is already gone.
    const int32_t secondObject = m_Objects[m_Objects.size() - 2];
    EXPECT_EQ(cAnalyticsManager::GetInstance(), first);
    EXPECT_EQ(FindObjectInMemory(secondObject), nullptr) << "the second destroys its own object at once";
    cGameCenterManager::OnFirstEverAuthenticatedSuccess.Raise();
    EXPECT_EQ(LoggedNames().size(), 1u) << "one manager heard it";

    // The event may have other listeners, so the test asks for one handler fewer, not for none.
    const size_t handlers = Quillon::cQuilStoreManager::OnGiveCurrencyForFree.HandlerCount();
    OrvexEngine::Object::DestroyImmediate(first->get_gameObject());
    EXPECT_EQ(cAnalyticsManager::GetInstance(), nullptr);
    EXPECT_EQ(Quillon::cQuilStoreManager::OnGiveCurrencyForFree.HandlerCount(), handlers - 1);
    cAnalyticsManager::LoggedEvents().clear();
    // Raises four of the six events, social and store ones alike. A handler left subscribed would
    // run on the destroyed manager and add to the record, which needs no Pump to be read.
    cGameCenterManager::OnFirstEverAuthenticatedSuccess.Raise();
    cFacebookManager::OnShareStorySuccess.Raise();
    Quillon::cQuilStoreManager::OnGiveCurrencyForFree.Raise(S("currency_gems"), 1, S("Results"));
    KestroKit::StoreEvents::Instance->onItemPurchased(S(R"({"itemId":"Upgrade_Magnet_001","payload":""})"), true);
    EXPECT_TRUE(cAnalyticsManager::LoggedEvents().empty());
}

TEST_F(AnalyticsEventsTest, EveryLogEventFormReachesItsClientsInOrder)
{
    cAnalyticsManager* manager = StartAnalytics();
    // The parameters are one flat array in which keys and values alternate: here the single pair
    // Type = Gems.
    auto* args = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 2));
    (*args)[0] = S("Type");
    (*args)[1] = S("Gems");
    manager->LogEvent(S("Plain"), args);
    manager->LogEventBegin(S("Timed"), args);
    manager->LogEventEnd(S("Timed"), args);
    manager->LogEventFlurry(S("FlurryPlain"), args);
    manager->LogEventFlurryBegin(S("FlurryTimed"), args);
    manager->LogEventFlurryEnd(S("FlurryTimed"), args);
    manager->LogEventCountly(S("CountlyOnly"), 3, 1.5, args);
    manager->LogEvent(S("WithSum"), 25.0, args);
    // The two calls are those from starting the session; none of the eight events logged above has
    // been delivered yet.
    EXPECT_TRUE(AnalyticsClients::Flurry::Calls().size() == 2u) << "the clients hear the events later, on the main queue";
    Pump();

    std::vector<std::string> flurry;
    // The prefix tells apart the three forms that share a name: "timed " for a begin, "end " for
    // its end and nothing for a plain event. The CountlyOnly event must not appear here.
    for (const FlurryCall& call : AnalyticsClients::Flurry::Calls())
        if (call.kind == FlurryCall::kLogEvent || call.kind == FlurryCall::kEndTimedEvent)
            flurry.push_back(std::string(call.kind == FlurryCall::kEndTimedEvent ? "end " : call.timed ? "timed " : "") + call.text);
    EXPECT_EQ(flurry, (std::vector<std::string>{"Plain", "timed Timed", "end Timed", "FlurryPlain", "timed FlurryTimed",
                                                "end FlurryTimed", "WithSum"}));
    std::vector<std::string> countly;
    for (const CountlyCall* call : CountlyEvents())
        countly.push_back(call->key + " " + std::to_string(call->count) + " " + Managed::FormatDouble(call->sum));
    // The timed and the Flurry forms send Countly nothing, so three of the eight calls arrive. A
    // plain event counts 1 with sum 0; FormatDouble writes 25 where std::to_string would give
    // 25.000000.
    EXPECT_EQ(countly, (std::vector<std::string>{"Plain 1 0", "CountlyOnly 3 1.5", "WithSum 1 25"}));
    for (const FlurryCall& call : AnalyticsClients::Flurry::Calls())
        if (call.kind == FlurryCall::kLogEvent)
            EXPECT_EQ(Members(AnalyticsClients::ParametersOf(call.parameters)), (std::map<std::string, std::string>{{"Type", "Gems"}}));
    EXPECT_EQ(cAnalyticsManager::LoggedEvents().size(), 8u) << "one record per call, the sum's pair of calls included";
}

TEST_F(AnalyticsEventsTest, EventsBeforeTheFrontStartsOnlyLogAnError)
{
    AnalyticsInterface* front = Make<AnalyticsInterface>("Analytics front");
    // Set back by hand, so that the front refuses events as it does before its start.
    front->m_Initialised = false;
    // Whatever was logged while the front was made is dropped, so that the count of exactly two
    // lines below covers the two early events alone.
    Lines().clear();
    Managed::StringObject* pairs[] = {S("Type"), S("Gems")};
    auto* args = static_cast<Managed::Array<Managed::StringObject*>*>(Managed::ArrayNew(Managed::Corlib().m_String, 2));
    (*args)[0] = pairs[0];
    (*args)[1] = pairs[1];
    front->LogEvent(S("Early"), args);
    front->LogEventCountly(S("Early countly"), 1, 2.0, args);
    // Gives any wrongly queued event the chance to arrive. The clients' whole records are then
    // checked, so a start call would fail the test too.
    Pump();
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0].m_Text, "Event 'Early' occured before Analytics Framework is initialised.");
    EXPECT_EQ(Lines()[1].m_Text, "Event 'Early countly' occured before Analytics Framework is initialised.");
    EXPECT_TRUE(AnalyticsClients::Flurry::Calls().empty());
    EXPECT_TRUE(AnalyticsClients::Countly::Calls().empty());
}
} // namespace
