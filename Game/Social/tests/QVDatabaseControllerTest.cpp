// The friends-score database client against the test web server over TLS: the tournament clock at
// a fixed UTC source, the cache buster, the login exchange (its query encoded, the answer checked
// whole before anything is applied, the legacy hand-over's preference counts) and the friends
// download (the bulk body, rows applied to the social players, rows of other types applying
// nothing), and an upload asked for during an exchange waiting for it.

#include "Game/Progression/tests/DailyProgressionTestSupport.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayer.h"
#include "Game/Social/tests/DatabaseClientTestSupport.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/WWWInternalCalls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using Db = cQVDatabaseController;

// Holds one entry per hand-over, the handed dictionary's keys joined by commas. The handler added
// in SetUp captures nothing, so it reaches the list through this function, and the list outlives
// each fixture, which is why it has to be cleared between tests and cases.
std::vector<std::string>& QvdbTestLegacy()
{
    static std::vector<std::string> s_Legacy;
    return s_Legacy;
}

// Runs a real client object against a local TLS server. A test sets routes with Answer, starts an
// exchange, drives frames with Settle or StepUntil, then compares the client's fields, the social
// players and the requests the server recorded. The singletons and events are static, so both
// SetUp and TearDown put them back.
class QVDatabaseControllerTest : public DailyProgressionTest
{
protected:
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        // Stops the setup early if the server could not start; its CA file and port are read
        // further down.
        ASSERT_TRUE(m_Server.IsReady());
        // The client connects over TLS, so the server's own certificate authority has to be
        // trusted before the first request.
        Foundation::SetExtraTrustedCAFile(m_Server.CaFile());
        RegisterWWWInternalCalls();
        RegisterTextureInternalCalls();
        InstallIPhoneWWW();
        cFacebookManager::ResetForTesting();
        cSocialPlayerManager::s_Instance = nullptr;
        Db::s_Instance = nullptr;
        Db::OnDatabaseDownloadLegacyData.Clear();
        Db::OnDatabaseDownloadGameData.Clear();
        QvdbTestLegacy().clear();
        Db::OnDatabaseDownloadLegacyData.Add(nullptr, [](Managed::ObjectHeader*, Managed::DictionaryObject* legacy) {
            std::string keys;
            // Joins the keys in the dictionary's stored order, so a hand-over of two entries reads
            // "purchase_data,progress" and a changed order shows as a difference.
            for (int i = 0; i < legacy->m_Count; ++i)
                keys += (i ? "," : "") + Managed::StringToUTF8((*legacy->m_Keys)[i]);
            QvdbTestLegacy().push_back(keys);
        });
        LogInTheDatabaseTestKit("qvdb-test.settings");
        // A fatal failure inside the helper returns only from the helper. Without this check the
        // setup would carry on without a completed login kit.
        if (HasFatalFailure())
            return;
        m_Social = New<cSocialPlayerManager>();
        AddTheDatabaseTestPlayers(*m_Social, m_Me, m_Friend);

        m_Db = Make<Db>("Database Controller");
        // The login address carries its path while the data address is host and port alone. The
        // port is asked from the running server, so it must not be written as a constant.
        m_Db->m_DatabaseLoginServer = S(("127.0.0.1:" + std::to_string(m_Server.Port()) + "/v2/login.php").c_str());
        m_Db->m_DatabaseDataServer = S(("127.0.0.1:" + std::to_string(m_Server.Port())).c_str());
        // Every successful login is followed by a download, so a default answer without rows is in
        // place before a test logs in. Tests that need rows replace it.
        Answer("/runner_scores/_all_docs", "{\"rows\":[]}");
    }
    void TearDown() override
    {
        // Lets running transfers finish while the client, the managers and the trusted CA are
        // still in place. Clearing them first could leave an exchange ending against objects that
        // are gone.
        Settle();
        Db::s_Instance = nullptr;
        cFacebookManager::s_Instance = nullptr;
        Db::OnDatabaseDownloadLegacyData.Clear();
        Db::OnDatabaseDownloadGameData.Clear();
        cSocialPlayerManager::s_Instance = nullptr;
        cFacebookManager::ResetForTesting();
        Facebook::FB::ResetForTesting("");
        Foundation::SetExtraTrustedCAFile("");
        DailyProgressionTest::TearDown();
    }

    // Sets what the server replies on a path. Tests call it again on the same path to change the
    // reply between steps, so it has to come before the request it is meant for. The reason text
    // covers just the two statuses used here, 200 and 401.
    void Answer(const std::string& path, const std::string& body, int status = 200)
    {
        LoopbackHttpServer::Route route;
        route.body.assign(body.begin(), body.end());
        route.status = status;
        route.reason = status == 200 ? "OK" : "Unauthorized";
        m_Server.Serve(path, route);
    }
    // Frames with the run loop pumped until no transfer runs and the client is idle (or `until`).
    void Settle(int until = Db::STATE_NONE)
    {
        // Counts idle frames in a row. One idle frame is not enough, because an ended login may
        // start its download on the next frame; any busy frame sets the count back to 0 and three
        // in a row end the loop.
        int quiet = 0;
        for (int i = 0; i < 3000 && quiet < 3; ++i)
        {
            // The run loop delivers network events and Step then gives the client its frame. Both
            // are needed in each pass, or a finished transfer would not move the state on.
            Foundation::RunLoop::Main().RunOnce(0.002);
            Step();
            // m_Db is still null when SetUp stopped early, and TearDown calls Settle even then.
            // Running out of passes is not reported, so callers check the state or the results
            // themselves.
            const bool busy = Foundation::URLConnection::ActiveCount() > 0 || (m_Db != nullptr && m_Db->m_State != until);
            quiet = busy ? 0 : quiet + 1;
        }
    }
    // Frames until the client reaches `state` (bounded).
    bool StepUntil(int state)
    {
        // Looks at the state before each frame, so it returns at once when the state is already
        // reached and stops on the first frame that shows it. Unlike Settle it does not wait for
        // transfers, which lets a test look at the client in the middle of an exchange.
        for (int i = 0; i < 3000 && m_Db->m_State != state; ++i)
        {
            Foundation::RunLoop::Main().RunOnce(0.002);
            Step();
        }
        // Tells a reached state from an exhausted loop, so the caller's assertion fails instead of
        // waiting forever.
        return m_Db->m_State == state;
    }
    // One login against the given answer; the download that follows answers `rows`.
    void LogIn(const std::string& answer)
    {
        // The route is set first because Settle runs both the login and the download after it. The
        // client must be logged out beforehand: when logged in, RequestLogin returns true but
        // sends nothing, and the new answer would never be read.
        Answer("/v2/login.php", answer);
        // The token holds '+' and '&' on purpose, as both change a query's meaning unless they are
        // encoded. A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(m_Db->RequestLogin(S("11"), S("a+b&c")));
        Settle();
    }
    // Picks the requests whose path starts with the prefix. The recorded path includes the query,
    // so a prefix can reach into it. Requests add up over the whole test, so loops compare against
    // an earlier count or take the last entry.
    std::vector<LoopbackHttpServer::Request> RequestsTo(const std::string& prefix)
    {
        std::vector<LoopbackHttpServer::Request> found;
        for (const LoopbackHttpServer::Request& request : m_Server.Requests())
            if (request.path.rfind(prefix, 0) == 0)
                found.push_back(request);
        return found;
    }
    // Reads a stored number with -999 standing for "not set", which keeps an untouched preference
    // apart from a stored 0 or -1.
    static int Pref(const char* key) { return OrvexEngine::PlayerPrefs::GetInt(S(key), -999); }

    LoopbackHttpServer m_Server{LoopbackHttpServer::Mode::kTls};
    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
    cSocialPlayer* m_Friend = nullptr;
    // Null until SetUp creates the client; Settle relies on that to tell whether there is a state
    // to wait for.
    Db* m_Db = nullptr;
};

TEST_F(QVDatabaseControllerTest, TheTournamentClockCountsWeeksFromItsBase)
{
    // Each boundary is tried from both sides: at week 40 exactly a full 604800 seconds are left,
    // one second earlier it is still week 39, day 6, with 1 second left. The last row is 3 days
    // and 5 seconds into week 40, leaving 604800 - 259205 = 345595.
    const struct
    {
        int64_t now;
        int left, week, dayOfWeek;
    } cases[] = {
        {Db::kTournamentWeekStart, 604800, 0, 0},
        {Db::kTournamentWeekStart + 604800, 604800, 1, 0},
        {Db::kTournamentWeekStart + 604800 - 1, 1, 0, 6},
        {Db::kTournamentWeekStart + 604800 * 40, 604800, 40, 0},
        {Db::kTournamentWeekStart + 604800 * 40 - 1, 1, 39, 6},
        {Db::kTournamentWeekStart + 604800 * 40 + 86400 * 3 + 5, 604800 - 86400 * 3 - 5, 40, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.now);
        // Moves the test clock; the client's time functions read it on each call, so nothing has
        // to be rebuilt between rows.
        DailyProgressionTests::NowSeconds() = c.now;
        EXPECT_EQ(m_Db->GetTimeLeftThisWeek(), c.left);
        EXPECT_EQ(m_Db->GetCurrentWeek(), c.week);
        EXPECT_EQ(m_Db->GetCurrentDayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(Db::GetDeviceTimeSeconds(), static_cast<int32_t>(c.now));
    }
    // Whole seconds of a moment: halves go to the even second.
    const int64_t base = Managed::DateTime::kUnixEpochTicks + int64_t(Db::kTournamentWeekStart) * Managed::DateTime::kTicksPerSecond;
    // Half a second in ticks. The row at 0.5 tells rounding to even from rounding halves up, which
    // would leave 604799, and the row at 1.5 tells it from cutting off the fraction, which would
    // also leave 604799 instead of 604798.
    const int64_t half = Managed::DateTime::kTicksPerSecond / 2;
    const struct
    {
        int64_t ticks;
        int left;
    } halves[] = {
        {base + half, 604800},                                      // 0.5 -> 0
        {base + Managed::DateTime::kTicksPerSecond + half, 604798}, // 1.5 -> 2
        {base + half + 1, 604799},                                  // just past the half -> 1
        {base - half, 604800},                                      // -0.5 -> 0
    };
    for (const auto& h : halves)
        EXPECT_EQ(m_Db->GetTimeLeftFromPoint(Managed::DateTime::FromTicks(h.ticks, Managed::DateTimeKind::Utc)), h.left) << h.ticks;
}

TEST_F(QVDatabaseControllerTest, TheCacheBusterAppendsEightOrNineDigits)
{
    // One address without a query and one with, since the parameter is joined by '?' in the first
    // case and '&' in the second. Twenty rounds are made because the appended number differs from
    // call to call.
    for (const char* url : {"https://h/a", "https://h/a?x=1"})
        for (int i = 0; i < 20; ++i)
        {
            const std::string built = T(Db::BuildUrl(S(url)));
            const std::string lead = std::string(url) + (std::string(url).find('?') != std::string::npos ? "&n_c=" : "?n_c=");
            // Has to be fatal: the substr below starts at the lead's length and would throw on a
            // shorter result.
            ASSERT_EQ(built.rfind(lead, 0), 0u) << built;
            const std::string digits = built.substr(lead.size());
            EXPECT_TRUE(digits.size() == 8 || digits.size() == 9) << built;
            EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << built;
            // The smallest eight-digit number without a leading zero, so a short value padded with
            // zeros to eight digits fails.
            EXPECT_GE(std::stoll(digits), 10000000);
        }
}

TEST_F(QVDatabaseControllerTest, ValuesTakenAsIntAreNumbersOrWholeNumberTexts)
{
    // Halves go to the even number, so 2.5 gives 2 and 3.5 gives 4. Text must be a whole number
    // from end to end, which refuses "12x" and the empty text. Values outside 32 bits are refused
    // rather than wrapped: 2147483648 fails while -2147483648 still fits.
    const struct
    {
        const char* json;
        bool ok;
        int32_t value;
    } cases[] = {
        {"[7]", true, 7},           {"[2.5]", true, 2},          {"[3.5]", true, 4},     {"[\"1234\"]", true, 1234},
        {"[\"-12\"]", true, -12},   {"[\"12x\"]", false, 0},     {"[\"\"]", false, 0},   {"[true]", false, 0},
        {"[2147483648]", false, 0}, {"[-2147483648]", true, INT32_MIN}, {"[1e12]", false, 0}, {"[\"99999999999\"]", false, 0},
    };
    for (const auto& c : cases)
    {
        // Each value is wrapped in a one-element JSON list, so the object tested has the very type
        // the parser gives it.
        auto* list = static_cast<Managed::ListObject*>(Facebook::MiniJSON::Json::DeserializeUTF8(c.json));
        ASSERT_NE(list, nullptr) << c.json;
        int32_t value = 0;
        // The list stores object references, so the element's address is read once more to get the
        // object itself.
        EXPECT_EQ(Db::TakeAsInt(*static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(list, 0)), &value), c.ok) << c.json;
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.json;
    }
    EXPECT_EQ(Db::EncodeQueryValue("a+b&c"), "a%2Bb%26c");
    EXPECT_EQ(Db::EncodeQueryValue("1234567890"), "1234567890");
    // Encoding works on UTF-8 bytes: the two bytes of one accented letter become %C3%A9. A space
    // becomes %20, not '+'.
    EXPECT_EQ(Db::EncodeQueryValue("x y/\xc3\xa9"), "x%20y%2F%C3%A9");
}

TEST_F(QVDatabaseControllerTest, ALoginAppliesTheAnswerAndTheDownloadFollows)
{
    // The server time lies 100 seconds ahead of the fixed test clock, which is where the expected
    // difference of 100 further down comes from.
    Answer("/v2/login.php", "{\"db_cookie\":\"AuthSession=c00k1e\",\"server_time\":" +
                                std::to_string(DailyProgressionTests::kTuesdayAfternoon + 100) +
                                ",\"scores\":[30,20],\"first_time_login\":0,\"gamedata\":{\"rewards\":1}}");
    // A manager of the test's own is put in as the instance, so that what the login changes on it
    // can be read afterwards.
    auto* facebook = New<cFacebookManager>();
    cFacebookManager::s_Instance = facebook;
    EXPECT_TRUE(m_Db->RequestLogin(S("11"), S("a+b&c")));
    // No frame has run yet, so the request has only set the state; sending is left to the frames.
    EXPECT_EQ(m_Db->m_State, Db::STATE_LOGIN_REQUEST);
    // Stops between the two exchanges, so the fields below are known to come from the login answer
    // and not from the download.
    ASSERT_TRUE(StepUntil(Db::STATE_GET_FRIENDS_DATA)) << "the download is wanted on the next frame";
    EXPECT_TRUE(m_Db->m_IsLoggedIn);
    EXPECT_EQ(T(m_Db->m_SessionCookie), "AuthSession=c00k1e");
    EXPECT_EQ(m_Db->m_ServerTimeDiff, 100);
    EXPECT_EQ(m_Me->GetScore(S("Main"), 0), 30);
    EXPECT_EQ(m_Me->GetScore(S("Main"), 1), 20);
    EXPECT_TRUE(facebook->m_FirstTimeLogin);

    const auto logins = RequestsTo("/v2/login.php");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].method, "GET");
    // The token a+b&c must arrive as a%2Bb%26c. A bare '&' would end the token after "a+b" and
    // turn the rest into another parameter. The comparison ends at n_c= because the number after
    // it varies.
    EXPECT_EQ(logins[0].path.rfind("/v2/login.php?access_token=a%2Bb%26c&fid=11&app_id=77&n_c=", 0), 0u) << logins[0].path;

    Settle();
    const auto downloads = RequestsTo("/runner_scores/_all_docs?include_docs=true&n_c=");
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].method, "POST");
    EXPECT_EQ(downloads[0].headers.at("cookie"), "AuthSession=c00k1e") << "the answer's cookie goes with the download";
    EXPECT_EQ(downloads[0].headers.at("content-type"), "application/json");
    // My id comes first, then the friend's. The text is compared byte for byte, including the
    // space before "stale".
    EXPECT_EQ(downloads[0].body, "{\"keys\":[\"11\",\"22\"], \"stale\":\"update_after\"}") << "no processed week: the current one";

    // Neither the token, plain or encoded, nor the session cookie may show up in any logged line
    // of the exchange.
    for (const auto& logged : Lines())
    {
        const std::string& line = logged.m_Text;
        EXPECT_EQ(line.find("a+b&c"), std::string::npos) << line;
        EXPECT_EQ(line.find("a%2Bb%26c"), std::string::npos) << line;
        EXPECT_EQ(line.find("c00k1e"), std::string::npos) << line;
    }

    // Logged in: a second login sends nothing.
    EXPECT_TRUE(m_Db->RequestLogin(S("11"), S("a+b&c")));
    // RequestLogin still answers true when already logged in, so the unchanged state is what shows
    // that no new exchange began.
    EXPECT_EQ(m_Db->m_State, Db::STATE_NONE);
}

TEST_F(QVDatabaseControllerTest, LoginAnswersOfOtherShapesApplyNothing)
{
    // Each answer breaks one rule: not an object, a cookie that is a number, a score that is text,
    // scores that are no list, game data that is no object, a time that is no number, a refusing
    // status, and no JSON at all. Several also carry good values, which must not be applied
    // either.
    const struct
    {
        const char* answer;
        int status;
    } cases[] = {
        {"[1]", 200},
        {"{\"db_cookie\":5,\"server_time\":1000,\"scores\":[30]}", 200},
        {"{\"db_cookie\":\"x\",\"scores\":[\"a\"]}", 200},
        {"{\"db_cookie\":\"x\",\"scores\":7}", 200},
        {"{\"db_cookie\":\"x\",\"game_data\":[]}", 200},
        {"{\"db_cookie\":\"x\",\"server_time\":\"soon\"}", 200},
        {"{\"db_cookie\":\"x\",\"scores\":[30]}", 401},
        {"not json", 200},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        Answer("/v2/login.php", c.answer, c.status);
        // No logout is needed between the cases, because none of them may end logged in; if one
        // did, the checks below would fail for it.
        ASSERT_TRUE(m_Db->RequestLogin(S("11"), S("tok")));
        Settle();
        EXPECT_EQ(m_Db->m_State, Db::STATE_NONE);
        EXPECT_FALSE(m_Db->m_IsLoggedIn);
        EXPECT_EQ(T(m_Db->m_SessionCookie), "");
        // The second case carries a server time of 1000, a valid value beside a bad cookie. A
        // difference other than 0 would mean that parts were applied before the whole answer was
        // checked.
        EXPECT_EQ(m_Db->m_ServerTimeDiff, 0);
        EXPECT_EQ(m_Me->GetScore(S("Main"), 0), 0);
        EXPECT_EQ(Pref("download_legacy_data"), -999) << "no hand-over";
    }
    // Checked once after the loop, as the requests of all cases add up on the server.
    EXPECT_TRUE(RequestsTo("/runner_scores").empty()) << "no download after a refused login";
}

TEST_F(QVDatabaseControllerTest, TheLegacyHandOverCountsLoginsWithoutItsData)
{
    // Each login after a logout; the preference counts and the hand-overs after each.
    const struct
    {
        const char* answer;
        int converted, download, fix;
        const char* handedOver;
    } steps[] = {
        {"{}", 2, 1, 1, ""},
        {"{}", 4, 1, 1, ""},
        {"{\"purchase_data\":{}}", 4, 1, 1, ""}, // past 3 with both flags: skipped
    };
    // The preferences are deliberately not reset between steps. Each login builds on the counts
    // before it: 2 after the first, 4 after the second, and then the third changes nothing
    // although it brings purchase data.
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.answer);
        QvdbTestLegacy().clear();
        // Without the logout the next RequestLogin would send nothing and the counts would stay as
        // they were.
        m_Db->RequestLogout();
        LogIn(s.answer);
        EXPECT_EQ(Pref("data_hasconverted"), s.converted);
        EXPECT_EQ(Pref("download_legacy_data"), s.download);
        EXPECT_EQ(Pref("fix_legacy_data"), s.fix);
        // An empty text in the table means that no hand-over took place, not a hand-over without
        // keys; the two differ as an empty list and a list with one empty entry.
        EXPECT_EQ(QvdbTestLegacy(), s.handedOver[0] ? std::vector<std::string>{s.handedOver} : std::vector<std::string>{});
    }
}

TEST_F(QVDatabaseControllerTest, TheLegacyHandOverIsSkippedOrMarkedAFixUp)
{
    // A converted value of 4 skips everything, while "3", sent as text, still hands the data over.
    // Progress is taken out of game_data and handed over under its own key. With progress but no
    // purchase data the count becomes 1, against 2 for an answer with neither in the test above.
    const struct
    {
        const char* answer;
        bool downloadedBefore;
        int converted, download;
        const char* handedOver;
    } cases[] = {
        {"{\"converted\":4}", false, -999, -999, nullptr},
        {"{\"converted\":\"3\",\"purchase_data\":{\"a\":1},\"game_data\":{\"progress\":{}}}", false, -999, 1, "purchase_data,progress"},
        {"{\"purchase_data\":{\"a\":1},\"game_data\":{\"progress\":{}}}", true, -999, 1, "purchase_data,progress,fixup"},
        {"{\"game_data\":{\"progress\":{}}}", false, 1, 1, "progress"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Unlike the counting test, each case starts with the three preferences deleted, so the
        // expected numbers don't depend on the order of the table.
        for (const char* key : {"data_hasconverted", "download_legacy_data", "fix_legacy_data"})
            OrvexEngine::PlayerPrefs::DeleteKey(S(key));
        // With the download flag already set, the same data is handed over with an extra "fixup"
        // key at the end.
        if (c.downloadedBefore)
            OrvexEngine::PlayerPrefs::SetInt(S("download_legacy_data"), 1);
        QvdbTestLegacy().clear();
        m_Db->RequestLogout();
        LogIn(c.answer);
        EXPECT_TRUE(m_Db->m_IsLoggedIn);
        EXPECT_EQ(Pref("data_hasconverted"), c.converted);
        EXPECT_EQ(Pref("download_legacy_data"), c.download);
        EXPECT_EQ(QvdbTestLegacy(), c.handedOver ? std::vector<std::string>{c.handedOver} : std::vector<std::string>{});
    }
}

TEST_F(QVDatabaseControllerTest, DownloadBodiesEscapeIdsAndFollowTheProcessedWeek)
{
    // The expected bodies depend on whether the processed week equals the current one, so both
    // values are derived from the client's own week and not written as numbers.
    const int week = m_Db->GetCurrentWeek();
    const struct
    {
        const char* friendId; // null: only me
        std::string processed;
        const char* body;
    } cases[] = {
        {"22", std::to_string(week), "{\"keys\":[\"11\",\"22\"], \"stale\":\"update_after\"}"},
        {"22", std::to_string(week - 1), "{\"keys\":[\"11\",\"22\"]}"},
        {nullptr, std::to_string(week - 1), "{\"keys\":[\"11\"]}"},
        {"1\"2", std::to_string(week - 1), "{\"keys\":[\"11\",\"1\\\"2\"]}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.body);
        // Removes whichever friend the case before left behind, and on the first pass the one
        // added by SetUp. Otherwise old ids would show up in the keys list.
        m_Social->RemoveSocialPlayer(SOCIAL_FACEBOOK, S("22"));
        m_Social->RemoveSocialPlayer(SOCIAL_FACEBOOK, S("1\"2"));
        if (c.friendId != nullptr)
            m_Social->AddPlayer(cSocialPlayer::New(SOCIAL_FACEBOOK, S(c.friendId), S("F"), S("F"), nullptr));
        // Requests of earlier cases are still recorded, so a single new download shows as this
        // count plus one.
        const size_t before = RequestsTo("/runner_scores").size();
        m_Db->RequestLogout();
        LogIn("{\"processed_week\":" + c.processed + "}");
        const auto downloads = RequestsTo("/runner_scores");
        ASSERT_EQ(downloads.size(), before + 1);
        EXPECT_EQ(downloads.back().body, c.body);
        // The length is that of the escaped body: the id 1"2 takes one more byte for its
        // backslash.
        EXPECT_EQ(downloads.back().headers.at("content-length"), std::to_string(std::string(c.body).size()));
    }
}

TEST_F(QVDatabaseControllerTest, DownloadedRowsReachTheSocialPlayers)
{
    const int week = m_Db->GetCurrentWeek();
    // Four kinds of row in one body: one with an error and no document, a full one for the friend,
    // one for me without scores, and one for an id that belongs to no player. The first and last
    // must not stop the others from being applied. The friend's high score comes as text and mine
    // as a number.
    Answer("/runner_scores/_all_docs",
           "{\"rows\":[{\"key\":\"33\",\"error\":\"not_found\"},"
           "{\"id\":\"22\",\"doc\":{\"highscores\":\"1234\",\"processed_week\":" +
               std::to_string(week - 2) +
               ",\"scores\":[30,20],\"social_services\":{\"gc\":\"G:9\",\"x\":\"\"}}},"
               "{\"id\":\"11\",\"doc\":{\"highscores\":55,\"processed_week\":3}},"
               "{\"id\":\"99\",\"doc\":{\"highscores\":1}}]}");
    LogIn("{\"db_cookie\":\"c\"}");
    EXPECT_EQ(m_Friend->GetHighscore(S("Main")), 1234);
    EXPECT_EQ(m_Friend->GetScore(S("Main"), 0), 30);
    EXPECT_EQ(m_Friend->GetScore(S("Main"), 1), 20);
    EXPECT_EQ(m_Friend->GetLastProcessedWeek(), week - 2);
    // The id sent under "gc" is looked up among the friend's additional ids for SOCIAL_FACEBOOK.
    auto* extra = m_Friend->GetAdditionalIDsForService(SOCIAL_FACEBOOK);
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(extra->m_Size, 1) << "the empty id adds nothing";
    EXPECT_EQ(T(*static_cast<Managed::StringObject**>(Managed::ListElementAddress(extra, 0))), "G:9");
    EXPECT_EQ(m_Me->GetHighscore(S("Main")), 55);
    EXPECT_NE(m_Me->GetLastProcessedWeek(), 3) << "no scores: the week stays";
}

TEST_F(QVDatabaseControllerTest, VersionedDocumentsRemoveOldFriendsButApplyMine)
{
    // Both documents are older than version 2, one with its version as a number and one as text.
    // For a friend that means removal from the social players; my own document is applied all the
    // same.
    m_Db->m_SaveDataVersion = 2;
    Answer("/runner_scores/_all_docs", "{\"rows\":[{\"id\":\"22\",\"doc\":{\"ver\":1,\"highscores\":5}},"
                                       "{\"id\":\"11\",\"doc\":{\"ver\":\"1\",\"highscores\":77}}]}");
    LogIn("{}");
    // Looks the friend up by id instead of using m_Friend, because the point is whether the
    // manager still lists the player.
    EXPECT_EQ(m_Social->GetSocialPlayerWithID(S("22"), false), nullptr);
    EXPECT_EQ(m_Me->GetHighscore(S("Main")), 77);
}

TEST_F(QVDatabaseControllerTest, TwoModesTakeAnObjectAndBadRowsApplyNothing)
{
    // With a second mode the high scores arrive as an object keyed by mode name instead of a
    // single value. The friend is replaced afterwards, so the player under test is one created
    // with both modes present.
    m_Social->AddLeaderboardMode(S("Weekly"), true, 1);
    m_Social->RemoveSocialPlayer(SOCIAL_FACEBOOK, S("22"));
    m_Friend = cSocialPlayer::New(SOCIAL_FACEBOOK, S("22"), S("Bo"), S("B"), nullptr);
    m_Social->AddPlayer(m_Friend);
    Answer("/runner_scores/_all_docs", "{\"rows\":[{\"id\":\"22\",\"doc\":{\"highscores\":{\"Main\":10,\"Weekly\":5}}}]}");
    LogIn("{}");
    EXPECT_EQ(m_Friend->GetHighscore(S("Main")), 10);
    EXPECT_EQ(m_Friend->GetHighscore(S("Weekly")), 5);

    // Each body has one good row that would set Main to 99 and one bad part: a score that is text,
    // a row that is a number, or an id that is a number. The bad part comes after the good row in
    // two bodies and before it in the third, so a row applied while still reading would be
    // noticed.
    for (const char* rows : {"{\"rows\":[{\"id\":\"22\",\"doc\":{\"highscores\":{\"Main\":99}}},{\"id\":\"11\",\"doc\":{\"scores\":[\"x\"]}}]}",
                             "{\"rows\":[{\"id\":\"22\",\"doc\":{\"highscores\":{\"Main\":99}}}, 5]}",
                             "{\"rows\":[{\"id\":22,\"doc\":{}},{\"id\":\"22\",\"doc\":{\"highscores\":{\"Main\":99}}}]}"})
    {
        SCOPED_TRACE(rows);
        Answer("/runner_scores/_all_docs", rows);
        // Asks for the download again within the same login, so the rows are read without another
        // login exchange.
        m_Db->RefreshDataRequest(true);
        Settle();
        EXPECT_EQ(m_Db->m_State, Db::STATE_NONE);
        EXPECT_EQ(m_Friend->GetHighscore(S("Main")), 10) << "nothing applied";
    }
}

TEST_F(QVDatabaseControllerTest, AnUploadAskedForDuringAnExchangeFollowsIt)
{
    LogIn("{}");
    ASSERT_TRUE(m_Db->m_IsLoggedIn);
    // A download under way: the upload waits for it instead of replacing it.
    m_Db->RefreshDataRequest(true);
    // One frame turns the wanted download into a sent one, the state in which the upload request
    // has to wait.
    Step();
    ASSERT_EQ(m_Db->m_State, Db::STATE_GET_FRIENDS_DATA_REQUESTED);
    m_Db->RequestDataUpload();
    // The request is remembered and the state left alone. Changing the state here would drop the
    // download's answer.
    EXPECT_EQ(m_Db->m_State, Db::STATE_GET_FRIENDS_DATA_REQUESTED);
    EXPECT_TRUE(StepUntil(Db::STATE_UPLOAD_MY_DATA)) << "the upload starts once the download ended";
    // One download came from the login and one from the refresh, so the second was not lost to the
    // upload.
    EXPECT_EQ(RequestsTo("/runner_scores").size(), 2u) << "the download finished";
    // Logged out: nothing is asked for.
    m_Db->RequestLogout();
    // Taken after the logout, so the comparison at the end shows only whether a request made while
    // logged out is counted.
    const int asked = m_Db->m_DataUploadRequests;
    m_Db->RequestDataUpload();
    m_Db->RefreshDataRequest(true);
    EXPECT_EQ(m_Db->m_State, Db::STATE_NONE);
    EXPECT_EQ(m_Db->m_DataUploadRequests, asked);
}

TEST_F(QVDatabaseControllerTest, NoHostNeverLogsIn)
{
    // An address with a path but no host. RequestLogin still accepts the call, and the exchange
    // then ends without anything reaching the server.
    m_Db->m_DatabaseLoginServer = S("/v2/login.php");
    ASSERT_TRUE(m_Db->RequestLogin(S("11"), S("tok")));
    Settle();
    EXPECT_FALSE(m_Db->m_IsLoggedIn);
    EXPECT_TRUE(m_Server.Requests().empty());
    // Without a login at the social network the request is refused at once, which shows in the
    // return value and not in a later state.
    Facebook::FB::SetLoggedInForTesting(false);
    EXPECT_FALSE(m_Db->RequestLogin(S("11"), S("tok")));
}
} // namespace

namespace
{
// The last part is my id, 11, so the document is stored under the player who uploads it.
const char* const kQvdbTestUploadPath = "/runner_scores/_design/main/_update/putdoc/11";

// Adds the upload route and clean upload events to the base fixture, so each test decides which
// handlers take part in building the document.
class QVDatabaseUploadTest : public QVDatabaseControllerTest
{
protected:
    void SetUp() override
    {
        QVDatabaseControllerTest::SetUp();
        Db::OnDatabaseUploadScore.Clear();
        Db::OnDatabaseUploadGameData.Clear();
        // The timestamp of 1000 is far from the test clock, so a difference taken from this answer
        // can't be mistaken for an unchanged one.
        Answer(kQvdbTestUploadPath, "{\"ok\":true,\"timestamp\":1000}");
    }
    void TearDown() override
    {
        // The base goes first because it still runs frames until the client is idle, and an upload
        // built in those frames calls the handlers. Clearing them comes after that.
        QVDatabaseControllerTest::TearDown();
        Db::OnDatabaseUploadScore.Clear();
        Db::OnDatabaseUploadGameData.Clear();
    }
    // The time a document carries while the server difference is 0, as it is before any answer has
    // brought a server time.
    std::string Stamp() const { return std::to_string(DailyProgressionTests::kTuesdayAfternoon); }
};

TEST_F(QVDatabaseUploadTest, TheDocumentKeepsItsKeyOrder)
{
    // An empty gamedata object is still written, while "converted" is left out as long as its
    // preference is not set.
    EXPECT_EQ(T(m_Db->BuildJsonForSync()), "{\"timestamp\":" + Stamp() + ",\"ver\":\"0\",\"gamedata\":{}}");

    OrvexEngine::PlayerPrefs::SetInt(S("data_hasconverted"), 3);
    // The score handler gets the document itself, so its entries land at the end, after
    // "converted". The game data handler further down gets only the nested object.
    Db::OnDatabaseUploadScore.Add(nullptr, [](Managed::ObjectHeader*, Managed::DictionaryObject* document) {
        const int32_t best = 1234;
        // A boxed integer is written as a bare number, 1234, whereas the version and the converted
        // count go out as quoted text.
        Managed::DictionarySet(document, Managed::StringNew("highscores"), Managed::Box(Managed::Corlib().m_Int32, &best));
    });
    Db::OnDatabaseUploadGameData.Add(nullptr, [](Managed::ObjectHeader*, Managed::DictionaryObject* gameData) {
        Managed::DictionarySet(gameData, Managed::StringNew("rewards"), Managed::StringNew("1"));
    });
    m_Db->m_SaveDataVersion = 2;
    EXPECT_EQ(T(m_Db->BuildJsonForSync()),
              "{\"timestamp\":" + Stamp() + ",\"ver\":\"2\",\"gamedata\":{\"rewards\":\"1\"},\"converted\":\"3\",\"highscores\":1234}");
}

TEST_F(QVDatabaseUploadTest, RequestsWithinTheDelayMakeOnePostAndTheAnswerSetsTheClock)
{
    LogIn("{\"db_cookie\":\"AuthSession=u\"}");
    ASSERT_TRUE(m_Db->m_IsLoggedIn);
    // Three requests are made close together, and the count of posts below shows that they end in
    // a single upload.
    for (int i = 0; i < 3; ++i)
    {
        m_Db->RequestDataUpload();
        Step(5);
    }
    Settle();
    const auto posts = RequestsTo("/runner_scores/_design/");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].path.rfind(std::string(kQvdbTestUploadPath) + "?n_c=", 0), 0u) << posts[0].path;
    EXPECT_EQ(posts[0].headers.at("cookie"), "AuthSession=u");
    EXPECT_EQ(posts[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(posts[0].body, "{\"timestamp\":" + Stamp() + ",\"ver\":\"0\",\"gamedata\":{},\"converted\":\"2\"}")
        << "the login without legacy data counted 2";
    // The document above was stamped before this answer came, so it still has the plain test
    // clock; only later times use the new difference.
    EXPECT_EQ(m_Db->m_ServerTimeDiff, 1000 - static_cast<int>(DailyProgressionTests::kTuesdayAfternoon));
    EXPECT_EQ(m_Db->m_State, Db::STATE_NONE);
}

TEST_F(QVDatabaseUploadTest, AFailedPostIsLoggedAndARefusedBuildPostsNothing)
{
    LogIn("{}");
    Answer(kQvdbTestUploadPath, "{\"error\":\"unauthorized\"}", 401);
    // Drops the lines logged during the login, so an error found below belongs to the upload.
    Lines().clear();
    m_Db->RequestDataUpload();
    Settle();
    EXPECT_EQ(m_Db->m_State, Db::STATE_NONE);
    bool logged = false;
    for (const auto& line : Lines())
        logged = logged || line.m_Text.rfind("Error in request: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(m_Db->m_ServerTimeDiff, 0);

    // The refused post was recorded as well, so the check compares counts instead of expecting
    // none.
    const size_t before = RequestsTo("/runner_scores/_design/").size();
    // An exception raised by a handler while the document is built has to end the upload: the
    // client goes back to idle and no partial document is sent.
    Db::OnDatabaseUploadGameData.Add(nullptr, [](Managed::ObjectHeader*, Managed::DictionaryObject*) {
        Managed::RaiseFromName("System", "ArgumentException", "An item with the same key has already been added");
    });
    m_Db->RequestDataUpload();
    Settle();
    EXPECT_EQ(m_Db->m_State, Db::STATE_NONE);
    EXPECT_EQ(RequestsTo("/runner_scores/_design/").size(), before) << "nothing posted";
}

TEST_F(QVDatabaseUploadTest, MyScoresTravelAndTheNewWeeklyScoreGoesOnce)
{
    LogIn("{}");
    ASSERT_TRUE(m_Db->m_IsLoggedIn);
    cSaveDataManager::m_Instance = nullptr; // an earlier test's, gone with its scene
    Make<cSaveDataManager>("Save Data");
    ASSERT_NE(cSaveDataManager::GetInstance(), nullptr);
    m_Social->Start(); // the manager's handler joins the document's build
    // Cleared again once Start has run, so the uploads below run without a save data instance.
    cSaveDataManager::m_Instance = nullptr;
    // Runs one whole upload and returns the body of the latest post. A positive score is reported
    // as a new result, which asks for the upload by itself; 0 asks for an upload without changing
    // any score.
    const auto upload = [&](int score) {
        if (score > 0)
            m_Social->UpdateMyScore(score, S("Main"), 0, 0);
        else
            m_Social->RequestDatabaseUpload();
        EXPECT_TRUE(m_Social->m_DatabaseUploadRequested);
        // The request is first only a flag on the manager. Its Update passes it on to the client,
        // and Settle then carries out the post.
        m_Social->Update();
        Settle();
        const auto posts = RequestsTo("/runner_scores/_design/");
        return posts.empty() ? std::string() : posts.back().body;
    };
    m_Social->SetShouldProcessWeeklyLeaderboards(false); // the login's weekly pass would set the marker to 0
    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 70);
    // The score's time is sent in whole minutes, so the test clock is divided by 60 to match.
    const std::string minute = std::to_string(DailyProgressionTests::kTuesdayAfternoon / 60);
    std::string body = upload(500);
    EXPECT_NE(body.find(",\"highscores\":500,\"new_score\":70,\"new_score_time\":" + minute + ",\"processed_week\":"),
              std::string::npos)
        << body;
    // The expected ending is 44 characters long. On a shorter body the subtraction below would
    // wrap around and substr would throw.
    ASSERT_GE(body.size(), 44u);
    EXPECT_EQ(body.substr(body.size() - 44), ",\"social_services\":{\"SOCIAL_FACEBOOK\":\"11\"}}") << body;
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), -1) << "the success cleared the marker";

    // A failed post keeps the next marker; the post after it carries it, once.
    m_Social->SetHasReceivedNewWeeklyHighscore(m_Me, 80);
    Answer(kQvdbTestUploadPath, "{\"error\":\"unauthorized\"}", 401);
    body = upload(0);
    EXPECT_NE(body.find("\"new_score\":80"), std::string::npos) << body;
    // The post carried the 80 but was refused, so the marker must survive for the next one.
    // Clearing it when sending would lose the score.
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), 80);
    Answer(kQvdbTestUploadPath, "{\"ok\":true}");
    body = upload(600);
    EXPECT_NE(body.find("\"highscores\":600,\"new_score\":80,"), std::string::npos) << body;
    EXPECT_EQ(Pref(cSocialPlayerManager::kNewWeeklyScoreKey), -1);
    body = upload(0);
    EXPECT_EQ(body.find("new_score"), std::string::npos) << body;
    // The posts are those of 500, the refused one, 600 and the last. A fifth would mean that the
    // refused post had been repeated without being asked for.
    EXPECT_EQ(RequestsTo("/runner_scores/_design/").size(), 4u);
    m_Social->OnDestroy();
}

TEST_F(QVDatabaseUploadTest, TheButtonAsksTheManagerOnlyWithTheClient)
{
    auto* button = New<QVSocial::cDatabaseUpload>();
    Db::s_Instance = nullptr;
    // Set to false by hand, so that a true value after the second press can only come from the
    // button.
    m_Social->m_DatabaseUploadRequested = false;
    button->TriggerDatabaseUpload();
    EXPECT_FALSE(m_Social->m_DatabaseUploadRequested);
    Db::s_Instance = m_Db;
    button->TriggerDatabaseUpload();
    EXPECT_TRUE(m_Social->m_DatabaseUploadRequested);
}
} // namespace
