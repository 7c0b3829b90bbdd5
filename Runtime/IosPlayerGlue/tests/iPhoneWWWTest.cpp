// The platform web request against a server on 127.0.0.1, run by the main run loop as in the player.

#include "Runtime/IosPlayerGlue/WWWConnection.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "Runtime/PlayerAndLoading/Player/WebStreamSeam.h"

#include "Platform/Foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace
{
class WebRequestTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallIPhoneWWW(); }
    void TearDown() override
    {
        for (WWW* request : m_Requests)
            request->Release();
        // Nothing may keep running once its request is gone.
        EXPECT_EQ(Foundation::URLConnection::ActiveCount(), 0);
    }

    iPhoneWWW* Get(const std::string& url, const WWWHeaders& headers = {})
    {
        return Keep(CreateWWWRequest(url.c_str(), nullptr, 0, headers));
    }
    iPhoneWWW* Post(const std::string& url, const std::string& body, const WWWHeaders& headers = {})
    {
        return Keep(CreateWWWRequest(url.c_str(), body.data(), int(body.size()), headers));
    }
    iPhoneWWW* Keep(WWW* request)
    {
        EXPECT_NE(request, nullptr);
        m_Requests.push_back(request);
        return static_cast<iPhoneWWW*>(request);
    }

    // Runs the main loop until the predicate holds; false when it never does within a generous bound.
    template <typename Predicate>
    static bool RunUntil(Predicate done)
    {
        for (int i = 0; i < 4000; ++i)
        {
            if (done())
                return true;
            Foundation::RunLoop::Main().RunOnce(0.005);
        }
        return done();
    }
    static bool RunUntilDone(WWW* request)
    {
        return RunUntil([&] { return request->IsDone(); });
    }

    static std::string Data(WWW* request)
    {
        return request->GetData() != nullptr
                   ? std::string(reinterpret_cast<const char*>(request->GetData()), request->GetSize())
                   : std::string();
    }

    LoopbackHttpServer m_Server;
    std::vector<WWW*> m_Requests;
};

TEST_F(WebRequestTest, SuccessfulGetDeliversBodyHeadersAndVersionHeader)
{
    iPhoneWWW* request = Get(m_Server.Url("/ok"));
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_EQ(Data(request), "hello");
    EXPECT_FLOAT_EQ(request->GetProgress(), 1.0f);
    EXPECT_FLOAT_EQ(request->GetUploadProgress(), 1.0f);
    EXPECT_EQ(request->GetETA(), 0.0);
    EXPECT_EQ(request->GetExpectedSize(), 5u);
    EXPECT_EQ(request->GetResponseHeaders(),
              "Status: HTTP/1.1 200 OK\nContent-Length: 5\nContent-Type: text/plain\nX-Test: one\n");
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.at("x-orvex-version"), "5.0.2f1");
}

// A refused status ends the request with the code and the table's phrase (never the server's
// text), keeps the headers and delivers no body; the status line names HTTP/1.1 although the
// server spoke 1.0.
TEST_F(WebRequestTest, NotFoundIsDoneWithCodeAndPhraseHeadersAndNoData)
{
    iPhoneWWW* request = Get(m_Server.Url("/notfound"));
    ASSERT_TRUE(RunUntilDone(request));
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_STREQ(request->GetError(), "404: Not Found");
    EXPECT_EQ(request->GetResponseHeaders(),
              "Status: HTTP/1.1 404 Not Found\nContent-Length: 14\nContent-Type: text/html\nX-Reason: missing\n");
    EXPECT_EQ(request->GetSize(), 0u);
    // Nothing arrives later either.
    Foundation::RunLoop::Main().RunOnce(0.02);
    EXPECT_EQ(request->GetSize(), 0u);
    EXPECT_STREQ(request->GetError(), "404: Not Found");
}

TEST_F(WebRequestTest, WithoutLengthProgressStaysZeroUntilDone)
{
    iPhoneWWW* request = Get(m_Server.Url("/nolength"));
    bool sawOther = false;
    ASSERT_TRUE(RunUntil([&] {
        if (!request->IsDone() && request->GetProgress() != 0.0f)
            sawOther = true;
        return request->IsDone();
    }));
    EXPECT_FALSE(sawOther);
    EXPECT_FLOAT_EQ(request->GetProgress(), 1.0f);
    EXPECT_EQ(request->GetExpectedSize(), 0u);
    EXPECT_EQ(request->GetSize(), 3000u);
    EXPECT_EQ(request->GetError(), nullptr);
}

TEST_F(WebRequestTest, PostCarriesItsOwnLengthWhateverTheCallerGave)
{
    iPhoneWWW* request = Post(m_Server.Url("/echo"), "a=1&b=2", {{"Content-Length", "999"}});
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(Data(request), "POST:a=1&b=2");
    const auto requests = m_Server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers.at("content-length"), "7");
    EXPECT_FLOAT_EQ(request->GetUploadProgress(), 1.0f);
}

TEST_F(WebRequestTest, EmptyPostIsSentAsGet)
{
    const char body[] = "";
    iPhoneWWW* request = Keep(CreateWWWRequest(m_Server.Url("/echo").c_str(), body, 0, {}));
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(Data(request), "GET:");
}

TEST_F(WebRequestTest, RedirectReportsFinalResponseButKeepsAskedUrl)
{
    const std::string url = m_Server.Url("/redirect");
    iPhoneWWW* request = Get(url);
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(Data(request), "final");
    EXPECT_EQ(request->GetResponseHeaders(), "Status: HTTP/1.1 200 OK\nContent-Length: 5\nX-Final: yes\n");
    EXPECT_EQ(std::string(request->GetUrl()), url);
}

struct CredentialCase
{
    const char* name;
    const char* userInfo;
    bool succeeds;
    size_t requestsSent;
};

class WebRequestCredentialTest : public WebRequestTest, public ::testing::WithParamInterface<CredentialCase>
{
};

// Only the first challenge is answered, and only with a full credential; an unanswered one is a
// failure of the transfer, not a refused status.
TEST_P(WebRequestCredentialTest, UrlCredentialsAnswerOnlyTheFirstChallenge)
{
    const CredentialCase& c = GetParam();
    const std::string url = "http://" + std::string(c.userInfo) + "@127.0.0.1:" + std::to_string(m_Server.Port()) + "/auth";
    iPhoneWWW* request = Get(url);
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(std::string(request->GetUrl()), m_Server.Url("/auth"));
    EXPECT_EQ(m_Server.Requests().size(), c.requestsSent);
    if (c.succeeds)
    {
        EXPECT_EQ(request->GetError(), nullptr);
        EXPECT_EQ(Data(request), "secret");
    }
    else
    {
        ASSERT_NE(request->GetError(), nullptr);
        EXPECT_STREQ(request->GetError(), "cancelled");
        EXPECT_EQ(request->GetSize(), 0u);
    }
}

const CredentialCase kCredentialCases[] = {
    {"RightPassword", "user:pass", true, 2},
    {"WrongPasswordChallengedTwice", "user:wrong", false, 2},
    {"EmptyPassword", "user:", false, 1},
    {"NoPassword", "user", false, 1},
};
INSTANTIATE_TEST_SUITE_P(Credentials, WebRequestCredentialTest, ::testing::ValuesIn(kCredentialCases),
                         [](const ::testing::TestParamInfo<CredentialCase>& info) { return info.param.name; });

// A disposed or abandoned request must not keep a waiting script hanging on a stalled server.
TEST_F(WebRequestTest, AbortDuringSlowBodyEndsAtOnce)
{
    iPhoneWWW* request = Get(m_Server.Url("/slow"));
    ASSERT_TRUE(RunUntil([&] { return request->GetSize() >= 1000; }));
    ASSERT_FALSE(request->IsDone());
    EXPECT_GT(request->GetETA(), 0.0);
    request->Cancel();
    EXPECT_TRUE(request->IsDone());
    EXPECT_STREQ(request->GetError(), "Request aborted");
    EXPECT_EQ(Foundation::URLConnection::ActiveCount(), 0);
    Foundation::RunLoop::Main().RunOnce(0.02);
    EXPECT_STREQ(request->GetError(), "Request aborted");
    EXPECT_EQ(request->GetSize(), 1000u);
}

TEST_F(WebRequestTest, CancelOfDoneRequestChangesNothing)
{
    iPhoneWWW* request = Get(m_Server.Url("/ok"));
    ASSERT_TRUE(RunUntilDone(request));
    request->Cancel();
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_EQ(Data(request), "hello");
}

TEST_F(WebRequestTest, FileUrlIsPlainResponseWithoutHeaders)
{
    char path[] = "/tmp/orvex-www-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "file body", 9), 9);
    close(fd);
    iPhoneWWW* request = Get(std::string("file://") + path);
    ASSERT_TRUE(RunUntilDone(request));
    std::remove(path);
    EXPECT_EQ(request->GetError(), nullptr);
    EXPECT_EQ(Data(request), "file body");
    EXPECT_EQ(request->GetResponseHeaders(), "");
    EXPECT_EQ(request->GetExpectedSize(), 0u);
}

TEST_F(WebRequestTest, RefusedConnectionFails)
{
    // A port nobody listens on: the server's own, after it is gone.
    std::string url;
    {
        LoopbackHttpServer gone;
        url = gone.Url("/ok");
    }
    iPhoneWWW* request = Get(url);
    ASSERT_TRUE(RunUntilDone(request));
    ASSERT_NE(request->GetError(), nullptr);
    EXPECT_STRNE(request->GetError(), "");
}

// A server that announces gigabytes gets memory as the bytes come, not all at once.
TEST_F(WebRequestTest, FirstReservationIsBoundedWhateverTheAnnouncedLength)
{
    iPhoneWWW* request = Get(m_Server.Url("/slow"));
    ASSERT_TRUE(RunUntil([&] { return request->GetSize() > 0; }));
    auto* delegate = static_cast<OrvexWWWConnectionDelegate*>(request->GetConnection());
    EXPECT_LE(delegate->GetDataCapacity(), size_t(1024 * 1024));

    OrvexWWWConnectionDelegate fresh;
    fresh.InitWithURL(m_Server.Url("/slow"), request);
    Foundation::URLResponse huge;
    huge.isHTTP = true;
    huge.statusCode = 200;
    huge.expectedContentLength = 4000000000LL;
    fresh.DidReceiveResponse(*delegate->GetConnection(), huge);
    fresh.DidReceiveData(*delegate->GetConnection(), "abc", 3);
    EXPECT_EQ(fresh.GetDataCapacity(), size_t(1024 * 1024));
    EXPECT_EQ(request->GetExpectedSize(), 4000000000u);
    request->Cancel();
}

struct VersionHeaderCase
{
    const char* url;
    bool carriesVersion;
};

WWWHeaders s_FactoryHeaders;
WWW* RecordingFactory(const char*, const void*, int, const WWWHeaders& headers, bool, const uint32_t*, uint32_t)
{
    s_FactoryHeaders = headers;
    return nullptr;
}

TEST(WebRequestVersionHeader, OnlyHttpAndHttpsUrlsCarryIt)
{
    const VersionHeaderCase cases[] = {
        {"http://127.0.0.1/a", true},
        {"https://127.0.0.1/a", true},
        {"file:///tmp/a", false},
        {"ftp://127.0.0.1/a", false},
        {"htt", false},
    };
    SetWWWFactory(&RecordingFactory);
    for (const VersionHeaderCase& c : cases)
    {
        s_FactoryHeaders.clear();
        CreateWWWRequest(c.url, nullptr, 0, {{"X-Orvex-Version", "old"}, {"A", "b"}});
        EXPECT_EQ(s_FactoryHeaders.at("X-Orvex-Version"), c.carriesVersion ? "5.0.2f1" : "old") << c.url;
        EXPECT_EQ(s_FactoryHeaders.at("A"), "b");
    }
    InstallIPhoneWWW();
}

// ---- The stream side, with a fake web stream behind the seam.

struct FakeStreamState
{
    int queued = 0;
    bool finished = false;
} s_Fake;
WebStream* const kFakeStream = reinterpret_cast<WebStream*>(&s_Fake);

TEST_F(WebRequestTest, FailedStreamErrorReadsAsTextUrlAndUrl)
{
    WebStreamSeam& seam = GetWebStreamSeam();
    const WebStreamSeam saved = seam;
    // Only the fake's operations: the real streams may have filled the seam before.
    seam = WebStreamSeam();
    seam.parseHeader = [](const uint8_t*, size_t) { return WebStreamSeam::kStreamHeader; };
    seam.create = [](const char*, const uint32_t*, uint32_t) { return kFakeStream; };
    seam.queueData = [](WebStream&, const uint8_t*, size_t size, bool finished) {
        s_Fake.queued += int(size);
        s_Fake.finished = s_Fake.finished || finished;
    };
    seam.isDone = [](WebStream&) { return s_Fake.finished; };
    seam.getError = [](WebStream&) -> const char* { return s_Fake.finished ? "Bad file length." : nullptr; };
    seam.release = [](WebStream&) {};
    s_Fake = FakeStreamState();

    const std::string url = m_Server.Url("/ok");
    iPhoneWWW* request = Get(url);
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->GetWebStream(), kFakeStream);
    EXPECT_EQ(s_Fake.queued, 5);
    EXPECT_EQ(std::string(request->GetError()), "Bad file length. URL: " + url);
    // The request gives its stream back through the seam it got it from.
    m_Requests.erase(std::find(m_Requests.begin(), m_Requests.end(), request));
    request->Release();
    seam = saved;
}

TEST(EstimateDownloadETA, RemainingBytesAtAverageRate)
{
    struct Case
    {
        int32_t received;
        int32_t expected;
        double elapsed;
        double eta;
    };
    const Case cases[] = {
        {400000, 1000000, 2.0, 3.0},
        {50000, 1000000, 0.02, 1.9},  // elapsed counts as 0.1 s
        {2000, 1000, 1.0, 0.0},       // more than expected
        {1000, 0, 1.0, 0.0},          // nothing announced
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EstimateDownloadETAAt(c.received, c.expected, 10.0, 10.0 + c.elapsed), c.eta, 1e-9)
            << c.received << " of " << c.expected;
}

TEST(HTTPReasonPhrase, FixedTableByCode)
{
    EXPECT_STREQ(Foundation::HTTPReasonPhrase(404), "Not Found");
    EXPECT_STREQ(Foundation::HTTPReasonPhrase(500), "Internal Server Error");
    EXPECT_STREQ(Foundation::HTTPReasonPhrase(299), "Success");
    EXPECT_STREQ(Foundation::HTTPReasonPhrase(499), "Client Error");
}

TEST(WWWConnectionDelegate, CredentialsLeaveTheUrlAndNothingElse)
{
    struct Case
    {
        const char* url;
        const char* stripped;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"http://host:8080/p?q=a@b#f", "http://host:8080/p?q=a@b#f", "", ""},
        {"http://us%40er:p%3Ass@host/p?x=1", "http://host/p?x=1", "us@er", "p:ss"},
        {"https://user@host/", "https://host/", "user", ""},
    };
    for (const Case& c : cases)
    {
        OrvexWWWConnectionDelegate delegate;
        EXPECT_EQ(delegate.ExtractUserPassFromUrl(c.url), c.stripped);
        EXPECT_EQ(delegate.GetUser(), c.user);
        EXPECT_EQ(delegate.GetPassword(), c.password);
    }
}

TEST(WWWConnectionDelegateDeathTest, WrongClassNamesStopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ConnectionDelegateClassSetting = "NoSuchDelegate";
            OrvexWWWConnectionDelegate::NewDelegateWithCStringURL("http://host/", nullptr);
        },
        "You MUST subclass OrvexWWWConnectionDelegate");
    EXPECT_DEATH(
        {
            RequestProviderClassSetting = "NoSuchProvider";
            delete OrvexWWWConnectionDelegate::NewRequestForHTTPMethod("GET", "http://host/", {});
        },
        "You MUST implement OrvexWWWRequestProvider protocol");
}
} // namespace
