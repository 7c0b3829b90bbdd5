// The analytics clients: what they record (the posts to a local server are the native layer's tests).
#include "Platform/Analytics/Countly.h"
#include "Platform/Foundation/CallRecords.h"
#include "Platform/Analytics/Flurry.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/SystemLog.h"

#include <gtest/gtest.h>

#include <memory>

using namespace AnalyticsClients;

namespace
{
// The call records this program's tests read are on before they start.
[[maybe_unused]] const bool s_CallRecordsKeptForTests = (Foundation::SetCallRecordsKept(true), true);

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

    static Parameters Segmentation(const char* key, const char* value)
    {
        Json::Value object(Json::objectValue);
        object[key] = value;
        return std::make_shared<const Json::Value>(std::move(object));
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

TEST_F(AnalyticsClientsTest, ANonHttpHostRecordsWithoutPosting)
{
    Countly::start("key", "countly.invalid");
    Countly::recordEvent("A", nullptr, 1, 0.0);
    EXPECT_EQ(Countly::PendingPostCount(), 0);
    EXPECT_EQ(Countly::Calls().size(), 2u);
}
} // namespace
