// The platform URL connection's report order and its safety when a delegate stops it from inside
// a report (the loopback server lives with the web-request tests).

#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Writes the reports down in arrival order and, if asked, destroys the connection from inside one
// of them, while the connection is still in the middle of calling its delegate.
class RecordingDelegate : public Foundation::URLConnectionDelegate
{
public:
    enum StopAt
    {
        kNever,
        kDestroyAtResponse,
        kDestroyAtFirstData,
    };
    StopAt stopAt = kNever;
    std::vector<std::string> reports;
    // Filled in by the test after Start returns, so the comparison in Stop also requires that no
    // report arrives during Start. Stop sets it to null, which tells the test that nothing is left
    // to destroy.
    Foundation::URLConnection* connection = nullptr;

    void DidReceiveResponse(Foundation::URLConnection& c, const Foundation::URLResponse& response) override
    {
        reports.push_back("response " + std::to_string(response.statusCode));
        if (stopAt == kDestroyAtResponse)
            Stop(c);
    }
    void DidReceiveData(Foundation::URLConnection& c, const char*, size_t) override
    {
        // The number of chunks a body arrives in is not fixed, so a run of them counts as one
        // report. A chunk after a stop would therefore add no entry, but Stop would then compare
        // with null and fail.
        if (reports.empty() || reports.back() != "data")
            reports.push_back("data");
        if (stopAt == kDestroyAtFirstData)
            Stop(c);
    }
    void DidFailWithError(Foundation::URLConnection&, const std::string&) override { reports.push_back("fail"); }
    void DidFinishLoading(Foundation::URLConnection&) override { reports.push_back("finish"); }

    void Stop(Foundation::URLConnection& c)
    {
        EXPECT_EQ(&c, connection);
        c.Destroy();
        connection = nullptr;
    }
};

bool RunUntilQuiet(const RecordingDelegate& delegate)
{
    for (int i = 0; i < 4000; ++i)
    {
        // A count of zero alone is not enough, since it could also be read before anything was
        // reported. The 4000 turns bound the wait for a connection that does not end.
        if (Foundation::URLConnection::ActiveCount() == 0 && !delegate.reports.empty())
            break;
        Foundation::RunLoop::Main().RunOnce(0.005);
    }
    // A few more turns: nothing may arrive after the end.
    for (int i = 0; i < 5; ++i)
        Foundation::RunLoop::Main().RunOnce(0.002);
    return Foundation::URLConnection::ActiveCount() == 0;
}

struct StopCase
{
    const char* name;
    const char* path;
    RecordingDelegate::StopAt stopAt;
    std::vector<std::string> reports;
};

class URLConnectionStopTest : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(URLConnectionStopTest, ReportsInOrderAndNothingAfterAStop)
{
    LoopbackHttpServer server;
    const StopCase& c = GetParam();
    RecordingDelegate delegate;
    delegate.stopAt = c.stopAt;
    Foundation::URLRequest request;
    request.url = server.Url(c.path);
    delegate.connection = Foundation::URLConnection::Start(request, &delegate);
    ASSERT_NE(delegate.connection, nullptr);
    EXPECT_TRUE(RunUntilQuiet(delegate));
    EXPECT_EQ(delegate.reports, c.reports);
    // A connection that ran to its end is still the test's to destroy, although ActiveCount no
    // longer includes it.
    if (delegate.connection != nullptr)
        delegate.connection->Destroy();
}

// The big body leaves data outstanding when the delegate stops, so late reports would have a
// chance to show. The challenge case expects the failure with no response reported before it.
const StopCase kStopCases[] = {
    {"Completes", "/ok", RecordingDelegate::kNever, {"response 200", "data", "finish"}},
    {"DestroyedAtResponse", "/big/4000000", RecordingDelegate::kDestroyAtResponse, {"response 200"}},
    {"DestroyedAtFirstData", "/big/4000000", RecordingDelegate::kDestroyAtFirstData, {"response 200", "data"}},
    {"UnansweredChallengeFails", "/auth", RecordingDelegate::kNever, {"fail"}},
};
INSTANTIATE_TEST_SUITE_P(Stops, URLConnectionStopTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST(URLConnection, SynchronousRequestReturnsResponseAndBody)
{
    LoopbackHttpServer server;
    Foundation::URLRequest request;
    request.url = server.Url("/echo");
    request.method = "POST";
    request.body = "xyz";
    Foundation::URLResponse response;
    std::string data;
    std::string error;
    ASSERT_TRUE(Foundation::SendSynchronousRequest(request, response, data, error)) << error;
    EXPECT_EQ(response.statusCode, 200);
    // The echoed text shows that both the method and the body reached the server.
    EXPECT_EQ(data, "POST:xyz");
}
} // namespace
