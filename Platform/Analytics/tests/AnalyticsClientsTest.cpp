// The analytics clients: what they record, and countly's one post per event to its host.
#include "Platform/Analytics/Countly.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <json/reader.h>

#include <memory>

using namespace AnalyticsClients;

namespace
{
class AnalyticsClientsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Foundation::RunLoop::Main().Reset();
        Flurry::Reset();
        Countly::Reset();
        Foundation::SetSystemLogSink(Foundation::SystemLogSink::kRecording);
        Foundation::ClearRecordedSystemLog();
    }
    void TearDown() override { SetUp(); }

    // Runs the loop until every post has ended.
    static void UntilPostsEnd()
    {
        while (Countly::PendingPostCount() > 0)
            Foundation::RunLoop::Main().RunOnce(0.05);
    }

    static Parameters Segmentation(const char* key, const char* value)
    {
        Json::Value object(Json::objectValue);
        object[key] = value;
        return std::make_shared<const Json::Value>(std::move(object));
    }

    static int LinesContaining(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : Foundation::GetRecordedSystemLog())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(AnalyticsClientsTest, FlurryAnswersFailedBeforeItsSessionAndRecordsEveryCall)
{
    EXPECT_EQ(Flurry::logEvent("Early", nullptr, false), kFlurryEventFailed);
    Flurry::setAppVersion("1.2");
    Flurry::startSession("flurry-id");
    EXPECT_TRUE(Flurry::IsSessionStarted());
    EXPECT_EQ(Flurry::logEvent("Timed", Segmentation("Type", "Gems"), true), kFlurryEventRecorded);
    EXPECT_EQ(Flurry::logEvent("", nullptr, false), kFlurryEventFailed);
    Flurry::endTimedEvent("Timed", nullptr);

    const std::vector<FlurryCall>& calls = Flurry::Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].kind, FlurryCall::kSetAppVersion);
    EXPECT_EQ(calls[1].text, "1.2");
    EXPECT_EQ(calls[2].kind, FlurryCall::kStartSession);
    EXPECT_TRUE(calls[3].timed);
    EXPECT_EQ(ParametersOf(calls[3].parameters)["Type"].asString(), "Gems");
    EXPECT_EQ(calls[5].kind, FlurryCall::kEndTimedEvent);
}

TEST_F(AnalyticsClientsTest, CountlyPostsEachEventOnceToItsHostAsJson)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Route route;
    route.body = {'{', '}'};
    server.Serve("/i", route);

    Countly::recordEvent("Before start", nullptr, 1, 0.0);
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
    ASSERT_EQ(body["events"].size(), 1u);
    EXPECT_EQ(body["events"][0]["key"].asString(), "Free IGC - currency_gems");
    EXPECT_EQ(body["events"][0]["count"].asInt(), 1);
    EXPECT_EQ(body["events"][0]["sum"].asDouble(), 25.0);
    EXPECT_EQ(body["events"][0]["segmentation"]["Type"].asString(), "Results");
    ASSERT_TRUE(Json::Reader().parse(requests[1].body, body));
    EXPECT_EQ(body["events"][0]["key"].asString(), "Social");
    EXPECT_EQ(body["events"][0]["count"].asInt(), 3);

    ASSERT_EQ(Countly::Calls().size(), 4u);
    EXPECT_EQ(Countly::Calls()[0].key, "Before start");
    EXPECT_EQ(Countly::Calls()[1].kind, CountlyCall::kStart);
    EXPECT_EQ(Countly::FailedPostCount(), 0);
}

TEST_F(AnalyticsClientsTest, FailedPostsAreDroppedAndLoggedOncePerHostWithoutTheKey)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Route refused;
    refused.status = 500;
    refused.reason = "Internal Server Error";
    server.Serve("/i", refused);
    Countly::start("secret-countly-key", server.Url(""));
    Countly::recordEvent("A", nullptr, 1, 0.0);
    Countly::recordEvent("B", nullptr, 1, 0.0);
    UntilPostsEnd();
    EXPECT_EQ(Countly::FailedPostCount(), 2);
    EXPECT_EQ(LinesContaining("Countly: posting an event to " + server.Url("")), 1);
    EXPECT_EQ(LinesContaining("secret-countly-key"), 0);
    EXPECT_EQ(Countly::Calls().size(), 3u) << "the events stay recorded";
}

TEST_F(AnalyticsClientsTest, ANonHttpHostRecordsWithoutPosting)
{
    Countly::start("key", "countly.invalid");
    Countly::recordEvent("A", nullptr, 1, 0.0);
    EXPECT_EQ(Countly::PendingPostCount(), 0);
    EXPECT_EQ(Countly::Calls().size(), 2u);
}
} // namespace
