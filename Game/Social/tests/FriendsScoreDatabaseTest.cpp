// The friends-score database client against the real document database, over TLS: the test web
// server fronts the login stub (which logs the player's user in to the database) and relays the
// database requests. One database serves every test here; each test removes the documents it uses.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/tests/DatabaseClientTestSupport.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/Social/tests/FriendsScoreDatabaseTestSupport.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/WWWInternalCalls.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
using FsdbController = cQVDatabaseController;

// Each test gets its own TLS web server, while the database behind it is shared by the suite. A
// login goes to the stub at /v2/login.php, which answers with a database session cookie, and the
// client then sends that cookie with its requests under /runner_scores/. Both kinds of request
// pass through m_Web, so a test can check what was sent there and what was stored through the
// admin's access.
class FriendsScoreDatabaseTest : public DailyProgressionTest
{
protected:
    static void SetUpTestSuite()
    {
        // An error is kept here instead of asserted, so that the SetUp of each test reports it.
        // Start and AddPlayer both return an empty string on success, and a step is skipped once
        // an earlier one has failed.
        s_Database = std::make_unique<FriendsScoreDb::Server>();
        s_StartError = s_Database->Start();
        // The token holds a plus sign and an ampersand on purpose: unescaped, they would change
        // the meaning of the login's query string.
        if (s_StartError.empty())
            s_StartError = s_Database->AddPlayer("11", "a+b&c");
        if (s_StartError.empty())
            s_StartError = s_Database->AddPlayer("22", "friend-token");
    }
    // Destroying the server object stops the database process and removes its working folder.
    static void TearDownTestSuite() { s_Database.reset(); }

    // googletest still runs TearDown when a fatal failure ends this method early, so TearDown has
    // to cope with members that are still null.
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        // CI installs the database (scripts/install-deps): a machine without it fails here.
        ASSERT_EQ(s_StartError, "");
        ASSERT_TRUE(m_Web.IsReady());
        // Documents outlive a test because the database is shared. A leftover would also make
        // Store fail, since it sends no revision and the database refuses to overwrite a document
        // that way.
        for (const char* id : {"11", "22", "1\"2"})
            s_Database->Remove(id);
        // The client has to accept the test server's certificate before the first request is made.
        // TearDown sets this back to empty because the setting is global.
        Foundation::SetExtraTrustedCAFile(m_Web.CaFile());
        RegisterWWWInternalCalls();
        RegisterTextureInternalCalls();
        InstallIPhoneWWW();
        cFacebookManager::ResetForTesting();
        // The instance pointer and the events are static. A handler left by an earlier test would
        // otherwise write into this test's uploads.
        FsdbController::s_Instance = nullptr;
        FsdbController::OnDatabaseDownloadLegacyData.Clear();
        FsdbController::OnDatabaseDownloadGameData.Clear();
        FsdbController::OnDatabaseUploadScore.Clear();
        FsdbController::OnDatabaseUploadGameData.Clear();
        LogInTheDatabaseTestKit("fsdb-test.settings");
        // A fatal assertion inside a helper leaves only that helper, so the failure is asked for
        // here before the setup goes on.
        if (HasFatalFailure())
            return;
        m_Social = New<cSocialPlayerManager>();
        AddTheDatabaseTestPlayers(*m_Social, m_Me, m_Friend);

        m_Web.ServeLoginStub("/v2/login.php", s_Database->LoginStub());
        // Relaying through m_Web instead of giving the client the database's port puts the
        // database requests in the same record as the logins, where RequestsTo finds them.
        m_Web.Relay("/runner_scores/", s_Database->Port());
        m_Db = Make<FsdbController>("Database Controller");
        m_Db->m_DatabaseLoginServer =
            S(("127.0.0.1:" + std::to_string(m_Web.Port()) + "/v2/login.php").c_str());
        m_Db->m_DatabaseDataServer = S(("127.0.0.1:" + std::to_string(m_Web.Port())).c_str());
    }
    void TearDown() override
    {
        // Transfers are let run out first, while the web server and the client they use still
        // exist. The check is needed because Settle reads m_Db, which stays null when SetUp
        // stopped early.
        if (m_Db != nullptr)
            Settle();
        FsdbController::s_Instance = nullptr;
        cFacebookManager::s_Instance = nullptr;
        FsdbController::OnDatabaseDownloadLegacyData.Clear();
        FsdbController::OnDatabaseDownloadGameData.Clear();
        FsdbController::OnDatabaseUploadScore.Clear();
        FsdbController::OnDatabaseUploadGameData.Clear();
        cSocialPlayerManager::s_Instance = nullptr;
        cFacebookManager::ResetForTesting();
        Facebook::FB::ResetForTesting("");
        Foundation::SetExtraTrustedCAFile("");
        DailyProgressionTest::TearDown();
    }

    // Frames with the run loop pumped until no transfer runs and the client is idle (bounded).
    void Settle()
    {
        // The client counts as finished after three idle frames in a row, so one idle frame
        // between two requests does not end the wait. The sequence idle, idle, busy sets the count
        // back to 0. Running out of passes is no failure here; the expectations that follow have
        // to show it.
        int quiet = 0;
        for (int i = 0; i < 6000 && quiet < 3; ++i)
        {
            Foundation::RunLoop::Main().RunOnce(0.002);
            Step();
            // Both parts are needed: a transfer may have ended while the client still has its
            // answer to handle, and the client may be idle while a transfer still runs.
            const bool busy =
                Foundation::URLConnection::ActiveCount() > 0 || m_Db->m_State != FsdbController::STATE_NONE;
            quiet = busy ? 0 : quiet + 1;
        }
    }
    void LogIn(const std::string& fields, const char* token = "a+b&c")
    {
        // The stub is served anew so that its answer carries this test's fields. A failed
        // assertion below returns from this helper only, and the calling test goes on.
        m_Web.ServeLoginStub("/v2/login.php", s_Database->LoginStub(fields));
        ASSERT_TRUE(m_Db->RequestLogin(S("11"), S(token)));
        Settle();
    }
    // The path includes the query string, so a prefix may reach into the parameters. The record
    // covers the whole test, which makes the counts cumulative: a second download gives 2, not 1.
    std::vector<LoopbackHttpServer::Request> RequestsTo(const std::string& prefix)
    {
        std::vector<LoopbackHttpServer::Request> found;
        for (const LoopbackHttpServer::Request& request : m_Web.Requests())
            if (request.path.rfind(prefix, 0) == 0)
                found.push_back(request);
        return found;
    }
    // Stores a document as the admin; its revision's number.
    static void Store(const std::string& id, const std::string& json)
    {
        // Without a revision in the body this can only create a document. To replace one, a test
        // calls Remove first, or the database answers a conflict and the assertion fails.
        const auto stored = s_Database->Admin("PUT", std::string("/runner_scores/") + id, json);
        ASSERT_EQ(stored.status, 201) << stored.body;
    }
    // A missing document gives a null JSON value, which RevisionNumber turns into 0.
    static nlohmann::json Stored(const std::string& id)
    {
        const std::string text = s_Database->Document(id);
        return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
    }
    // A revision is a counter, a dash and a hash. std::stoi stops at the dash, so "3-abc" gives 3.
    static int RevisionNumber(const nlohmann::json& document)
    {
        return document.is_object() && document.contains("_rev")
                   ? std::stoi(document["_rev"].get<std::string>())
                   : 0;
    }
    // The database's own answer to a download with this cookie.
    static int DownloadStatus(const std::string& cookie)
    {
        std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "application/json"}};
        if (!cookie.empty())
            headers.emplace_back("Cookie", cookie);
        // This goes straight to the database's port, past the client and the relay, so it does not
        // add to the requests that RequestsTo counts.
        return LoopbackHttpServer::Fetch(s_Database->Port(), "POST",
                                         "/runner_scores/_all_docs?include_docs=true", headers,
                                         "{\"keys\":[\"11\"]}")
            .status;
    }

    static std::unique_ptr<FriendsScoreDb::Server> s_Database;
    static std::string s_StartError;
    LoopbackHttpServer m_Web{LoopbackHttpServer::Mode::kTls};
    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
    cSocialPlayer* m_Friend = nullptr;
    FsdbController* m_Db = nullptr;
};

std::unique_ptr<FriendsScoreDb::Server> FriendsScoreDatabaseTest::s_Database;
std::string FriendsScoreDatabaseTest::s_StartError;

TEST_F(FriendsScoreDatabaseTest, TheLoginCookieOpensTheDatabaseAndAWrongOneIsRefused)
{
    // The friend's document has to be there before the login, because a successful login starts
    // the download by itself.
    Store("22", "{\"highscores\":1234,\"scores\":[30,20]}");
    LogIn("\"server_time\":" + std::to_string(DailyProgressionTests::kTuesdayAfternoon + 100) +
          ",\"scores\":[40,10]");
    ASSERT_TRUE(m_Db->m_IsLoggedIn);
    const std::string cookie = T(m_Db->m_SessionCookie);
    EXPECT_EQ(cookie.rfind("AuthSession=", 0), 0u) << "the stub answers the database's own session cookie";
    // The stub's server time is 100 seconds ahead of the fixed device time, and the client keeps
    // the difference, 100.
    EXPECT_EQ(m_Db->m_ServerTimeDiff, 100);
    EXPECT_EQ(m_Me->GetScore(S("Main"), 0), 40);
    EXPECT_EQ(m_Me->GetScore(S("Main"), 1), 10);
    // The token a+b&c must arrive as a%2Bb%26c. The prefix ends at "n_c=" because the value after
    // it is not compared.
    const auto logins = RequestsTo("/v2/login.php?access_token=a%2Bb%26c&fid=11&app_id=77&n_c=");
    EXPECT_EQ(logins.size(), 1u);

    const auto downloads = RequestsTo("/runner_scores/_all_docs?include_docs=true&n_c=");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].headers.at("cookie"), cookie);
    EXPECT_EQ(m_Friend->GetHighscore(S("Main")), 1234)
        << "the database answered the download with the cookie";
    EXPECT_EQ(m_Friend->GetScore(S("Main"), 0), 30);
    EXPECT_EQ(m_Friend->GetScore(S("Main"), 1), 20);
    EXPECT_EQ(m_Db->m_State, FsdbController::STATE_NONE);

    // The database itself refuses a wrong or a missing cookie.
    EXPECT_EQ(DownloadStatus(cookie), 200);
    EXPECT_EQ(DownloadStatus("AuthSession=d3Jvbmc6MDA6AAAA"), 401);
    EXPECT_EQ(DownloadStatus(""), 401);

    // With a wrong cookie the download is refused: the client goes idle and applies nothing.
    s_Database->Remove("22");
    // The new document holds different numbers, so a refused download that was applied all the
    // same would show as 99 instead of 1234.
    Store("22", "{\"highscores\":99,\"scores\":[1,1]}");
    m_Db->m_SessionCookie = S("AuthSession=d3Jvbmc6MDA6AAAA");
    m_Db->RefreshDataRequest(true);
    Settle();
    // Two in total, one from the login and one from the refresh, which shows that the second
    // request was sent and then refused, not left out.
    EXPECT_EQ(RequestsTo("/runner_scores/_all_docs").size(), 2u);
    EXPECT_EQ(m_Db->m_State, FsdbController::STATE_NONE);
    EXPECT_EQ(m_Friend->GetHighscore(S("Main")), 1234);
    EXPECT_EQ(m_Friend->GetScore(S("Main"), 0), 30);

    // Neither the token, plain or escaped, nor the session value may reach the log. The first 12
    // characters of the cookie are skipped because they are just the name "AuthSession=".
    for (const auto& logged : Lines())
    {
        const std::string& line = logged.m_Text;
        EXPECT_EQ(line.find("a+b&c"), std::string::npos) << line;
        EXPECT_EQ(line.find("a%2Bb%26c"), std::string::npos) << line;
        EXPECT_EQ(line.find(cookie.substr(12)), std::string::npos) << line;
    }
}

TEST_F(FriendsScoreDatabaseTest, AWrongTokenIsRefusedByTheLoginAndNothingFollows)
{
    // The stub has scores to give, so a score of 0 below shows that the fields of a refused login
    // are not applied.
    LogIn("\"scores\":[40,10]", "not-the-token");
    EXPECT_FALSE(m_Db->m_IsLoggedIn);
    EXPECT_EQ(T(m_Db->m_SessionCookie), "");
    EXPECT_EQ(m_Me->GetScore(S("Main"), 0), 0);
    EXPECT_EQ(RequestsTo("/v2/login.php").size(), 1u);
    EXPECT_TRUE(RequestsTo("/runner_scores").empty());
}

TEST_F(FriendsScoreDatabaseTest, TheDownloadOfAnEscapedIdIsAnsweredAndApplied)
{
    // The quote in this id has to be escaped in the JSON list of keys. No document is stored for
    // it, so the answer also holds an entry without a document.
    m_Social->AddPlayer(cSocialPlayer::New(SOCIAL_FACEBOOK, S("1\"2"), S("Q"), S("Q"), nullptr));
    Store("11", "{\"highscores\":55}");
    // At the processed week the body asks for a stale read, which the database takes too.
    const struct
    {
        bool stale;
        const char* best;
    } cases[] = {{true, "1234"}, {false, "2345"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stale);
        s_Database->Remove("22");
        // The high score is stored as a JSON string here, unlike in the first test, so reading a
        // number from text is covered too.
        Store("22",
              std::string("{\"highscores\":\"") + c.best + "\",\"processed_week\":3,\"scores\":[30,20]}");
        // The second round needs a new login, so the session of the first is ended before it.
        m_Db->RequestLogout();
        // The login reports the current week as processed in the stale case and the week before it
        // in the other.
        const int processed = c.stale ? m_Db->GetCurrentWeek() : m_Db->GetCurrentWeek() - 1;
        LogIn("\"processed_week\":" + std::to_string(processed));
        const auto downloads = RequestsTo("/runner_scores/_all_docs");
        ASSERT_FALSE(downloads.empty());
        EXPECT_EQ(downloads.back().body, std::string("{\"keys\":[\"11\",\"22\",\"1\\\"2\"]") +
                                             (c.stale ? ", \"stale\":\"update_after\"}" : "}"));
        // Each round stores another value, so the second cannot pass on what the first one left
        // behind.
        EXPECT_EQ(m_Friend->GetHighscore(S("Main")), std::stoi(c.best));
        EXPECT_EQ(m_Friend->GetScore(S("Main"), 1), 20);
        EXPECT_EQ(m_Friend->GetLastProcessedWeek(), 3);
        EXPECT_EQ(m_Me->GetHighscore(S("Main")), 55);
        EXPECT_NE(m_Social->GetSocialPlayerWithID(S("1\"2"), false), nullptr)
            << "a missing document removes no one";
        EXPECT_EQ(m_Db->m_State, FsdbController::STATE_NONE);
    }
}

// The upload handler of these tests: my high score, a better week's score until it was sent.
bool& FsdbNewScorePending()
{
    // The upload handlers capture nothing, so they reach this flag through the function. It keeps
    // its value between tests, and a test that depends on it sets it first.
    static bool s_Pending = false;
    return s_Pending;
}

TEST_F(FriendsScoreDatabaseTest, RequestsInARowPostOneRevisionThatTheHandlerMerges)
{
    Store("11", "{\"scores\":[30,20],\"processed_week\":2,\"gamedata\":{\"rewards\":0}}");
    const int before = RevisionNumber(Stored("11"));
    ASSERT_GT(before, 0);
    FsdbNewScorePending() = true;
    FsdbController::OnDatabaseUploadScore.Add(
        nullptr,
        [](Managed::ObjectHeader*, Managed::DictionaryObject* document)
        {
            const int32_t best = 500;
            const int32_t week = 7;
            // The handler fills the dictionary that becomes the request's body. The merge with the
            // stored document is done in the database by its update handler, so the old scores are
            // not sent from here.
            Managed::DictionarySet(document, Managed::StringNew("highscores"),
                                   Managed::Box(Managed::Corlib().m_Int32, &best));
            if (FsdbNewScorePending())
                Managed::DictionarySet(document, Managed::StringNew("new_score"),
                                       Managed::Box(Managed::Corlib().m_Int32, &best));
            Managed::DictionarySet(document, Managed::StringNew("processed_week"),
                                   Managed::Box(Managed::Corlib().m_Int32, &week));
        });
    FsdbController::OnDatabaseUploadGameData.Add(
        nullptr,
        [](Managed::ObjectHeader*, Managed::DictionaryObject* gameData)
        {
            const int32_t one = 1;
            Managed::DictionarySet(gameData, Managed::StringNew("rewards"),
                                   Managed::Box(Managed::Corlib().m_Int32, &one));
        });
    LogIn("");
    ASSERT_TRUE(m_Db->m_IsLoggedIn);

    // The database runs on the real clock, so its time can only be bounded by readings taken
    // before and after the upload.
    const int64_t earliest = int64_t(std::time(nullptr));
    for (int i = 0; i < 3; ++i)
    {
        // Three requests, five frames apart, have to end in a single POST; the revision number
        // below confirms it from the database's side.
        m_Db->RequestDataUpload();
        Step(5);
    }
    Settle();
    const int64_t latest = int64_t(std::time(nullptr));
    const auto posts = RequestsTo("/runner_scores/_design/main/_update/putdoc/11?n_c=");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].headers.at("cookie"), T(m_Db->m_SessionCookie));
    nlohmann::json stored = Stored("11");
    EXPECT_EQ(RevisionNumber(stored), before + 1) << "one new revision";
    // With [30,20] stored, the new score 500 beats the 30 in the first place and replaces it,
    // while the 20 stays.
    EXPECT_EQ(stored["scores"], nlohmann::json::parse("[500,20]"))
        << "the new score enters this week's place";
    EXPECT_FALSE(stored.contains("new_score"));
    EXPECT_EQ(stored["highscores"], 500);
    EXPECT_EQ(stored["processed_week"], 7);
    EXPECT_EQ(stored["gamedata"], nlohmann::json::parse("{\"rewards\":1}"));
    // The handler's answer is the server's clock: it sets the offset against the fixed device clock.
    const int64_t device = DailyProgressionTests::kTuesdayAfternoon;
    EXPECT_GE(m_Db->m_ServerTimeDiff, earliest - device);
    EXPECT_LE(m_Db->m_ServerTimeDiff, latest - device);

    // The next document carries no new score: the stored scores stay.
    FsdbNewScorePending() = false;
    m_Db->RequestDataUpload();
    Settle();
    stored = Stored("11");
    // The upload makes a new revision even though the scores stay the same.
    EXPECT_EQ(RevisionNumber(stored), before + 2);
    EXPECT_EQ(stored["scores"], nlohmann::json::parse("[500,20]"));
    EXPECT_EQ(RequestsTo("/runner_scores/_design/").size(), 2u);
}

TEST_F(FriendsScoreDatabaseTest, AFirstUploadMakesTheDocumentAndALowerScoreKeepsTheBetter)
{
    FsdbNewScorePending() = true;
    FsdbController::OnDatabaseUploadScore.Add(nullptr,
                                              [](Managed::ObjectHeader*, Managed::DictionaryObject* document)
                                              {
                                                  // The static makes the first upload send 300 and a
                                                  // later one 100, so the same handler serves both
                                                  // halves of the test.
                                                  static int32_t s_Score = 300;
                                                  Managed::DictionarySet(
                                                      document, Managed::StringNew("new_score"),
                                                      Managed::Box(Managed::Corlib().m_Int32, &s_Score));
                                                  s_Score = 100;
                                              });
    LogIn("");
    m_Db->RequestDataUpload();
    Settle();
    nlohmann::json stored = Stored("11");
    ASSERT_TRUE(stored.is_object()) << "the handler made my document";
    // SetUp removed the document, so there are no earlier scores to merge with and the list holds
    // just the new one.
    EXPECT_EQ(stored["scores"], nlohmann::json::parse("[300]"));
    EXPECT_EQ(stored["ver"], "0");
    // No game data handler is registered in this test, so an empty object is what gets stored.
    EXPECT_EQ(stored["gamedata"], nlohmann::json::object());
    m_Db->RequestDataUpload();
    Settle();
    stored = Stored("11");
    EXPECT_EQ(stored["scores"], nlohmann::json::parse("[300]")) << "a lower new score leaves the week's best";
}
} // namespace
