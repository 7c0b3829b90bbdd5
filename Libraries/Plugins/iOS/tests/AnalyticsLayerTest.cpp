// The analytics layer: the parameter lists, which client each entry point reaches and when, the
// countly server's switch and its saved state across launches, and the posts a local server sees.
#include "Libraries/Plugins/iOS/Analytics/AnalyticsController.h"
#include "Platform/Foundation/CallRecords.h"
#include "Libraries/Plugins/iOS/Analytics/AnalyticsEntryPoints.h"
#include "Libraries/Plugins/iOS/Analytics/ParamGatherer.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/Async.h"
#include "Libraries/Plugins/iOS/QuilAppTrunk/PluginHelpers.h"
#include "Platform/Analytics/Countly.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SettingsFile.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using AnalyticsClients::CountlyCall;
using AnalyticsClients::FlurryCall;

namespace
{
// The call records this program's tests read are on before they start.
[[maybe_unused]] const bool s_CallRecordsKeptForTests = (Foundation::SetCallRecordsKept(true), true);

// One argument list as a caller passes it, keys and values in turn, and the pairs that should come
// out of it.
struct sGathererCase
{
    const char* name;
    std::vector<const char*> list; // the two ending nulls are added
    std::map<std::string, std::string> expected;
};

class AnalyticsParamGathererTest : public ::testing::TestWithParam<sGathererCase>
{
};

TEST_P(AnalyticsParamGathererTest, GathersThePairsUpToTheFirstNullKey)
{
    std::vector<const char*> list = GetParam().list;
    // The first null ends an even list at a key's place. In an odd list such as "KeyAlone" it
    // falls in the value's place, and the second null is then the key that stops the reading.
    list.push_back(nullptr);
    list.push_back(nullptr);
    const Json::Value dictionary = Analytics::cParamGatherer(list.data()).Dictionary();
    ASSERT_TRUE(dictionary.isObject());
    // Copied to a map, so the comparison is by content and the dictionary's order plays no part.
    std::map<std::string, std::string> got;
    for (const std::string& key : dictionary.getMemberNames())
        got[key] = dictionary[key].asString();
    EXPECT_EQ(got, GetParam().expected);
}

// A missing or empty value is replaced by the key itself, so "Type" alone gives Type=Type. A pair
// with an empty key adds nothing. A null key ends the list even when a whole pair such as "b", "2"
// follows it, and a key given twice keeps its last value.
INSTANTIATE_TEST_SUITE_P(
    Lists, AnalyticsParamGathererTest,
    ::testing::Values(sGathererCase{"Pair", {"Type", "Gems"}, {{"Type", "Gems"}}},
                      sGathererCase{"KeyAlone", {"Type"}, {{"Type", "Type"}}},
                      sGathererCase{"EmptyValue", {"Type", ""}, {{"Type", "Type"}}},
                      sGathererCase{"EmptyKey", {"", "x"}, {}},
                      sGathererCase{"NullKeyEnds", {"a", "1", nullptr, "x", "b", "2"}, {{"a", "1"}}},
                      sGathererCase{"LaterKeyWins", {"k", "1", "j", "3", "k", "2"}, {{"k", "2"}, {"j", "3"}}},
                      sGathererCase{"Nothing", {}, {}}),
    [](const ::testing::TestParamInfo<sGathererCase>& info) { return std::string(info.param.name); });

// Gives each test user defaults in a folder of its own and clears the clients, the run loop and
// the layer's state before and after it.
class AnalyticsLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X's, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/orvex-analytics-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
        // Opened before the reset, so that the reset already runs against the test's own defaults.
        OpenDefaults();
        ResetProcessState();
        Foundation::Bundle::Main().Info().Set("CFBundleShortVersionString", "3.1");
    }

    void TearDown() override
    {
        ResetProcessState();
        Foundation::Bundle::Main().Reset();
        // The standard defaults must stop pointing at the object before the next line destroys it.
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    void OpenDefaults()
    {
        // Cleared first, because the assignment below destroys the object that the standard
        // defaults still point to.
        Foundation::UserDefaults::SetStandardForTesting(nullptr);
        m_Defaults = std::make_unique<Foundation::UserDefaults>(m_Folder + "/standard.defaults");
        Foundation::UserDefaults::SetStandardForTesting(m_Defaults.get());
    }

    static void ResetProcessState()
    {
        // Closures still queued run now, while the clients can take them; the resets below then
        // wipe what they recorded. Left in the queue, they would turn up in the next test.
        QuilAppTrunk::Async::DrainQueue(QuilAppTrunk::Async::sMainThreadQueue);
        Foundation::RunLoop::Main().Reset();
        AnalyticsClients::Countly::Reset();
        AnalyticsClients::Flurry::Reset();
        Analytics::ResetAnalyticsForTesting();
    }

    // A new process: the saved user defaults and nothing else.
    void Restart()
    {
        ResetProcessState();
        // The new defaults object is built over the same file before the old one is destroyed, so
        // the values have to be on disk by now and cannot be left to the destructor.
        ASSERT_TRUE(m_Defaults->Synchronize());
        OpenDefaults();
    }

    static void Pump()
    {
        // Ends when a turn finds nothing due. The zero timeout never waits, and the 1000 turns
        // stop work that keeps posting itself.
        for (int i = 0; i < 1000 && Foundation::RunLoop::Main().RunOnce(0.0) > 0; ++i)
        {
        }
    }

    static int CountlyStarts()
    {
        int starts = 0;
        for (const CountlyCall& call : AnalyticsClients::Countly::Calls())
            starts += call.kind == CountlyCall::kStart ? 1 : 0;
        return starts;
    }

    // The pointers lead into the client's own record, so they hold only until a further call is
    // recorded or the client is reset. Fetch them again after each pump.
    static std::vector<const CountlyCall*> CountlyEvents()
    {
        std::vector<const CountlyCall*> events;
        for (const CountlyCall& call : AnalyticsClients::Countly::Calls())
            if (call.kind == CountlyCall::kRecordEvent)
                events.push_back(&call);
        return events;
    }

    // Keeps the events and the ends of timed events; the version and the session start are left
    // out, so start-up does not disturb the counts.
    static std::vector<const FlurryCall*> FlurryEvents()
    {
        std::vector<const FlurryCall*> events;
        for (const FlurryCall& call : AnalyticsClients::Flurry::Calls())
            if (call.kind == FlurryCall::kLogEvent || call.kind == FlurryCall::kEndTimedEvent)
                events.push_back(&call);
        return events;
    }

    // Names under "invalid" are reserved and never resolve, so the events of these tests reach no
    // real server.
    static void Start(const char* server = "countly.invalid")
    {
        _Analytics_init("flurry-app", server, "countly-key");
        Pump();
    }

    std::string m_Folder;
    std::unique_ptr<Foundation::UserDefaults> m_Defaults;
};

TEST_F(AnalyticsLayerTest, StartUpRunsOnTheMainQueueAndStartsBothClients)
{
    _Analytics_init("flurry-app", "countly.invalid", "countly-key");
    EXPECT_TRUE(AnalyticsClients::Flurry::Calls().empty()) << "start-up is posted, not run in the call";
    Pump();
    const std::vector<FlurryCall>& flurry = AnalyticsClients::Flurry::Calls();
    // The order matters as well: Flurry has to know the app version before its session starts.
    ASSERT_EQ(flurry.size(), 2u);
    EXPECT_EQ(flurry[0].kind, FlurryCall::kSetAppVersion);
    EXPECT_EQ(flurry[0].text, "3.1");
    EXPECT_EQ(flurry[1].text, "flurry-app");
    ASSERT_EQ(CountlyStarts(), 1);
    EXPECT_EQ(AnalyticsClients::Countly::Calls()[0].appKey, "countly-key");
    EXPECT_EQ(AnalyticsClients::Countly::Calls()[0].host, "countly.invalid");
    const Analytics::sAnalyticsState state = Analytics::GetAnalyticsStateForTesting();
    EXPECT_TRUE(state.flurryStarted && state.countlyStarted && state.countlyActive);
}

TEST_F(AnalyticsLayerTest, EmptyIdsLeaveTheirClientOffAndEarlyEventsAreDropped)
{
    // The event comes before init and is not there after the pump, so nothing is kept back for a
    // later start.
    const char* args[] = {"Type", "Gems"};
    _Analytics_logEvent(2, "Too early", args);
    Pump();
    EXPECT_TRUE(AnalyticsClients::Flurry::Calls().empty());
    EXPECT_TRUE(AnalyticsClients::Countly::Calls().empty());

    // The server is named but the key is empty, and that is enough to keep countly off.
    _Analytics_init("", "countly.invalid", "");
    _Analytics_logEvent(2, "Off", args);
    Pump();
    EXPECT_TRUE(AnalyticsClients::Flurry::Calls().empty());
    EXPECT_TRUE(AnalyticsClients::Countly::Calls().empty());
}

TEST_F(AnalyticsLayerTest, EventsReachTheClientsLaterInOrderWithTheirOwnCopies)
{
    Start();
    {
        std::string name = "First";
        std::string key = "Type";
        std::string value = "Gems";
        const char* args[] = {key.c_str(), value.c_str()};
        // The 2 counts strings, not pairs. The list has no null at its end, so the count is what
        // bounds the reading.
        _Analytics_logEvent(2, name.c_str(), args);
        // Overwritten before the main queue runs, with texts of the same length. An event that had
        // kept the caller's pointers would now report X's or freed memory.
        name.assign("XXXXX");
        key.assign("XXXX");
        value.assign("XXXX");
    }
    _Analytics_logEvent(0, "Second", nullptr);
    EXPECT_TRUE(FlurryEvents().empty()) << "the clients are called from the main queue";
    Pump();
    const std::vector<const FlurryCall*> flurry = FlurryEvents();
    ASSERT_EQ(flurry.size(), 2u);
    EXPECT_EQ(flurry[0]->text, "First");
    EXPECT_EQ(AnalyticsClients::ParametersOf(flurry[0]->parameters)["Type"].asString(), "Gems");
    EXPECT_FALSE(flurry[0]->timed);
    EXPECT_EQ(flurry[1]->text, "Second");
    const std::vector<const CountlyCall*> countly = CountlyEvents();
    ASSERT_EQ(countly.size(), 2u);
    EXPECT_EQ(countly[0]->key, "First");
    // A plain event has no count or sum of its own, so countly gets 1 and 0.0.
    EXPECT_EQ(countly[0]->count, 1);
    EXPECT_EQ(countly[0]->sum, 0.0);
    EXPECT_EQ(AnalyticsClients::ParametersOf(countly[0]->segmentation)["Type"].asString(), "Gems");
}

TEST_F(AnalyticsLayerTest, ATimedEventIsFlurrysAlone)
{
    Start();
    const char* args[] = {"Level", "1"};
    _Analytics_logEventBegin(2, "Run", args);
    _Analytics_logEventEnd(2, "Run", args);
    Pump();
    const std::vector<const FlurryCall*> flurry = FlurryEvents();
    ASSERT_EQ(flurry.size(), 2u);
    // The begin is an ordinary logged event with the timed mark, the end a call of its own kind.
    // Countly is given neither of them.
    EXPECT_EQ(flurry[0]->kind, FlurryCall::kLogEvent);
    EXPECT_TRUE(flurry[0]->timed);
    EXPECT_EQ(flurry[1]->kind, FlurryCall::kEndTimedEvent);
    EXPECT_EQ(flurry[1]->text, "Run");
    EXPECT_TRUE(CountlyEvents().empty());
}

TEST_F(AnalyticsLayerTest, EachEntryPointReachesItsBackEnds)
{
    // One row per entry point, with the number of new events expected at each client.
    struct sEntryCase
    {
        const char* name;
        // The entry points differ in their parameters; lambdas that capture nothing convert to
        // this one pointer type.
        void (*log)(const char* name);
        size_t flurry;
        size_t countly;
    };
    const sEntryCase cases[] = {
        {"logEvent", [](const char* n) { _Analytics_logEvent(0, n, nullptr); }, 1, 1},
        {"logEventFlurry", [](const char* n) { _Analytics_logEventFlurry(0, n, nullptr); }, 1, 0},
        {"logEventFlurryBegin", [](const char* n) { _Analytics_logEventFlurryBegin(0, n, nullptr); }, 1, 0},
        {"logEventFlurryEnd", [](const char* n) { _Analytics_logEventFlurryEnd(0, n, nullptr); }, 1, 0},
        {"logEventCountly", [](const char* n) { _Analytics_logEventCountly(0, n, 1, 25.0, nullptr); }, 0, 1},
    };
    Start();
    for (const sEntryCase& c : cases)
    {
        // The records grow from row to row, so each row is judged by the difference it makes.
        const size_t flurryBefore = FlurryEvents().size();
        const size_t countlyBefore = CountlyEvents().size();
        c.log(c.name);
        Pump();
        EXPECT_EQ(FlurryEvents().size() - flurryBefore, c.flurry) << c.name;
        EXPECT_EQ(CountlyEvents().size() - countlyBefore, c.countly) << c.name;
    }
    const std::vector<const CountlyCall*> countly = CountlyEvents();
    ASSERT_FALSE(countly.empty());
    // The countly row is the last of the table, so the newest event is its own and must carry the
    // count and sum that were passed.
    EXPECT_EQ(countly.back()->key, "logEventCountly");
    EXPECT_EQ(countly.back()->count, 1);
    EXPECT_EQ(countly.back()->sum, 25.0);
}

TEST_F(AnalyticsLayerTest, TheSameServerTwiceStartsCountlyOnce)
{
    Start("countly.invalid");
    // The start, this call and the data set all name the same server, and only the first may start
    // the client. Neither this call nor OnNewData needs a pump before its result is checked.
    Analytics::SetCountlyServer("countly.invalid");
    const char* data = R"({"analytics":{"lyServer":"countly.invalid"}})";
    Analytics::Controller::GetAnalyticsController().OnNewData(data, std::strlen(data));
    EXPECT_EQ(CountlyStarts(), 1);
    Analytics::SetCountlyServer("other.invalid");
    // Another name is a real change, so the client is started again and now posts to the new host.
    EXPECT_EQ(CountlyStarts(), 2);
    EXPECT_EQ(AnalyticsClients::Countly::Host(), "other.invalid");
}

TEST_F(AnalyticsLayerTest, AnAnalyticsSetWithoutServerStopsCountlyAlsoAfterARestart)
{
    Start("countly.invalid");
    // The "analytics" object is there but names no server, and that switches countly off. A set in
    // which the object is absent or null changes nothing instead.
    const char* data = R"({"analytics":{}})";
    Analytics::Controller::GetAnalyticsController().OnNewData(data, std::strlen(data));
    EXPECT_FALSE(Analytics::GetAnalyticsStateForTesting().countlyActive);
    _Analytics_logEvent(0, "Stopped", nullptr);
    Pump();
    EXPECT_TRUE(CountlyEvents().empty());
    // The stop is saved as an empty server and not as a missing entry, so the next launch can tell
    // it from never having been given one.
    EXPECT_EQ(QuilAppTrunk::ReadUserDefaultString(Analytics::Controller::cAnalyticsController::kSaveDataKey), R"({"server":""})");

    Restart();
    Start("countly.invalid");
    EXPECT_EQ(CountlyStarts(), 0) << "the saved empty server holds over the start-up one";
    EXPECT_EQ(Analytics::Controller::GetAnalyticsController().GetServer(), "");
}

// A state that is not JSON, not an object, or holds a server that is not a string counts as no
// state, and the start-up server is used.
TEST_F(AnalyticsLayerTest, ASavedServerOverridesTheStartUpOneAndBadStatesAreIgnored)
{
    struct sSavedCase
    {
        const char* saved;
        const char* expectedHost;
    };
    const sSavedCase cases[] = {
        {R"({"server":"saved.invalid"})", "saved.invalid"},
        {"{not json", "default.invalid"},
        {"[1,2]", "default.invalid"},
        {R"({"server":5})", "default.invalid"},
    };
    for (const sSavedCase& c : cases)
    {
        Restart();
        // Written between Restart and Start, as start-up is where the saved state is read. Each
        // round overwrites the state that the round before left in the same defaults.
        m_Defaults->SetString(c.saved, Analytics::Controller::cAnalyticsController::kSaveDataKey);
        Start("default.invalid");
        // Restart has cleared the client's record, so one start per round is right.
        ASSERT_EQ(CountlyStarts(), 1) << c.saved;
        EXPECT_EQ(AnalyticsClients::Countly::Host(), c.expectedHost) << c.saved;
    }
    // A data set over a state of another shape is still taken.
    const char* data = R"({"analytics":{"lyServer":"new.invalid"}})";
    Analytics::Controller::GetAnalyticsController().OnNewData(data, std::strlen(data));
    EXPECT_EQ(AnalyticsClients::Countly::Host(), "new.invalid");
    // An empty text, an unclosed object, an array, a null "analytics" and a set without one: each
    // must leave both the host and the running client as they were.
    const char* broken[] = {"", "{", "[]", R"({"analytics":null})", R"({"other":{}})"};
    for (const char* text : broken)
        Analytics::Controller::GetAnalyticsController().OnNewData(text, std::strlen(text));
    EXPECT_EQ(AnalyticsClients::Countly::Host(), "new.invalid") << "a set without analytics changes nothing";
    EXPECT_TRUE(Analytics::GetAnalyticsStateForTesting().countlyActive);
}

TEST_F(AnalyticsLayerTest, TheLocalServerSeesOnePostPerCountlyEvent)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Route route;
    route.body = {'{', '}'};
    server.Serve("/i", route);
    // The whole way from entry point to server: the host given at start-up is the loopback server,
    // to which the client adds "/i".
    Start(server.Url("").c_str());
    const char* args[] = {"Type", "Results"};
    _Analytics_logEventCountly(2, "Free IGC - currency_gems", 1, 25.0, args);
    // Sits between two events that are posted, so the two requests below also show that it was
    // skipped and that the order was kept.
    _Analytics_logEventFlurry(2, "Flurry only", args);
    _Analytics_logEvent(2, "Both", args);
    Pump();
    // The first pump hands the events to the client; the posts themselves end later, when the
    // server's thread has answered.
    while (AnalyticsClients::Countly::PendingPostCount() > 0)
        Foundation::RunLoop::Main().RunOnce(0.05);
    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].body.find("Free IGC - currency_gems"), std::string::npos);
    // The quotes are part of the search, so "Both" is found as a complete JSON string.
    EXPECT_NE(requests[1].body.find("\"Both\""), std::string::npos);
}
} // namespace
