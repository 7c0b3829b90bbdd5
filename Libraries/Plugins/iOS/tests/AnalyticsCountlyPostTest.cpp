// The countly client's posts to a local server: one JSON request per event, in order, and failed
// posts dropped and logged once per host without the app key.
#include "Platform/Analytics/Countly.h"
#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <memory>
#include <string>
#include <vector>

using namespace AnalyticsClients;

namespace
{
class AnalyticsCountlyPostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log sink and the call record switch belong to the whole process, so both are saved
        // here and put back in TearDown.
        m_SavedSink = Foundation::GetSystemLogSink();
        m_SavedRecordsKept = Foundation::AreCallRecordsKept();
        Foundation::RunLoop::Main().Reset();
        Countly::Reset();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
    }
    void TearDown() override
    {
        Countly::Reset();
        Foundation::RunLoop::Main().Reset();
        Foundation::SetSystemLogSink(m_SavedSink);
        Foundation::ClearRecordedSystemLog();
        Foundation::SetCallRecordsKept(m_SavedRecordsKept);
    }

    // Runs the loop until every post has ended.
    static void UntilPostsEnd()
    {
        // Has no limit of its own: it relies on each post ending, whether answered or failed. The
        // 0.05 lets the loop wait for the server's thread and not spin.
        while (Countly::PendingPostCount() > 0)
            Foundation::RunLoop::Main().RunOnce(0.05);
    }

    // The object is filled before it is shared as const, so an event waiting to be posted holds
    // parameters that can no longer change.
    static Parameters Segmentation(const char* key, const char* value)
    {
        Json::Value object(Json::objectValue);
        object[key] = value;
        return std::make_shared<const Json::Value>(std::move(object));
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one.
    static int LinesContaining(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : Foundation::GetRecordedSystemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    Foundation::SystemLogSink m_SavedSink = Foundation::SystemLogSink::kSyslog;
    bool m_SavedRecordsKept = false;
};

TEST_F(AnalyticsCountlyPostTest, CountlyPostsEachEventOnceToItsHostAsJson)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Route route;
    route.body = {'{', '}'};
    server.Serve("/i", route);

    // No host is known yet, so this event is recorded as a call but never posted, not even after
    // the start.
    Countly::recordEvent("Before start", nullptr, 1, 0.0);
    // The client is given the bare server address and adds the "/i" of the route itself.
    Countly::start("countly-key", server.Url(""));
    Countly::recordEvent("Free IGC - currency_gems", Segmentation("Type", "Results"), 1, 25.0);
    Countly::recordEvent("Social", Segmentation("Type", "GameCenter"), 3, 0.5);
    EXPECT_EQ(Countly::PendingPostCount(), 2) << "recording returns before the post is sent";
    UntilPostsEnd();

    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << "one post per event, none before the start";
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(requests[0].body, body));
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(body["app_key"].asString(), "countly-key");
    // Each post carries a list of exactly one event; the two events are not batched although both
    // were waiting at the same time.
    ASSERT_EQ(body["events"].size(), 1u);
    EXPECT_EQ(body["events"][0]["key"].asString(), "Free IGC - currency_gems");
    EXPECT_EQ(body["events"][0]["count"].asInt(), 1);
    EXPECT_EQ(body["events"][0]["sum"].asDouble(), 25.0);
    EXPECT_EQ(body["events"][0]["segmentation"]["Type"].asString(), "Results");
    ASSERT_TRUE(Json::Reader().parse(requests[1].body, body));
    EXPECT_EQ(body["events"][0]["key"].asString(), "Social");
    EXPECT_EQ(body["events"][0]["count"].asInt(), 3);

    // The early event, the start and the two later events make four calls, against two requests.
    // The count needs the call records to be on, a switch that SetUp saves but does not set.
    ASSERT_EQ(Countly::Calls().size(), 4u);
    EXPECT_EQ(Countly::Calls()[0].key, "Before start");
    EXPECT_EQ(Countly::Calls()[1].kind, CountlyCall::kStart);
    EXPECT_EQ(Countly::FailedPostCount(), 0);
}

// As the player has it (call records off): the event is not kept, and the server receives the same
// body as for the same event recorded with the records on.
TEST_F(AnalyticsCountlyPostTest, WithTheCallRecordsOffThePostsBodyIsTheSame)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Route route;
    route.body = {'{', '}'};
    server.Serve("/i", route);
    Countly::start("countly-key", server.Url(""));
    // Set explicitly, so the first event is kept whatever the switch was before; TearDown restores
    // the old value.
    Foundation::SetCallRecordsKept(true);
    Countly::recordEvent("Social", Segmentation("Type", "GameCenter"), 3, 0.5);
    UntilPostsEnd();
    // Taken after the first event and compared after the second, so what else the record holds,
    // such as the start, does not matter.
    const size_t kept = Countly::Calls().size();
    Foundation::SetCallRecordsKept(false);
    Countly::recordEvent("Social", Segmentation("Type", "GameCenter"), 3, 0.5);
    EXPECT_EQ(Countly::Calls().size(), kept) << "the event was kept with the records off";
    UntilPostsEnd();

    const std::vector<LoopbackHttpServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].method, "POST");
    // The bodies are compared whole, so a field that differs from post to post, such as a time or
    // a counter, would fail here.
    EXPECT_EQ(requests[1].body, requests[0].body);
    Json::Value body;
    ASSERT_TRUE(Json::Reader().parse(requests[1].body, body)) << requests[1].body;
    ASSERT_EQ(body["events"].size(), 1u);
    EXPECT_EQ(body["events"][0]["key"].asString(), "Social");
    EXPECT_EQ(body["events"][0]["segmentation"]["Type"].asString(), "GameCenter");
    EXPECT_EQ(Countly::FailedPostCount(), 0);
}

TEST_F(AnalyticsCountlyPostTest, FailedPostsAreDroppedAndLoggedOncePerHostWithoutTheKey)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Route refused;
    // The server answers, but with an error status, and that counts as a failed post just as much
    // as no answer would.
    refused.status = 500;
    refused.reason = "Internal Server Error";
    server.Serve("/i", refused);
    Countly::start("secret-countly-key", server.Url(""));
    Countly::recordEvent("A", nullptr, 1, 0.0);
    Countly::recordEvent("B", nullptr, 1, 0.0);
    UntilPostsEnd();
    // Both events fail, yet the log has one line, because the failure is reported once for the
    // host. The line names the host, and the search for the whole key makes sure it is not printed
    // along with it.
    EXPECT_EQ(Countly::FailedPostCount(), 2);
    EXPECT_EQ(LinesContaining("Countly: posting an event to " + server.Url("")), 1);
    EXPECT_EQ(LinesContaining("secret-countly-key"), 0);
    // The start, "A" and "B". A failed post does not take its event out of the record.
    EXPECT_EQ(Countly::Calls().size(), 3u) << "the events stay recorded";
}

} // namespace
