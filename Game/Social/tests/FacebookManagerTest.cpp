// The Facebook manager and its Graph helpers over the social network SDK's script side, whose
// Graph answers and pictures come from the test web server: the login paths and their events, a
// login kept from an earlier launch, me and my friends into the social player manager, malformed
// or failed answers adding nobody, the permissions (declined entries, the profile kit's path) and
// the avatars (a PNG, non-image bytes, missing pictures tried three times, file addresses never
// read). The helpers' paths and parsers are checked on their own first.

#include "Game/Economy/StoreEventHandler.h"
#include "Game/Progression/tests/DailyProgressionTestSupport.h"
#include "Game/Social/FBLoginRewards.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/FacebookUtil.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "ScriptApi/PlayerPrefs.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Texture2DImageFileInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/WWWInternalCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
using FbStrings = std::vector<std::string>;
using QVSocial::QVFacebook::cFacebookUtil;

// A null text becomes a marker, so that a failed check tells null apart from an empty text.
std::string FbTestText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

// Gives "<absent>" for a null entry or a missing key, and "<null>" for a key that holds null. The
// value is cast without a check, so use it only for keys whose values are texts; "installed"
// qualifies because the parser stores it as "True" or "False".
std::string FbTestValue(Managed::DictionaryObject* entry, const char* key)
{
    Managed::ObjectHeader* value = nullptr;
    if (entry == nullptr || !Managed::DictionaryTryGetValue(entry, key, &value))
        return "<absent>";
    return FbTestText(static_cast<Managed::StringObject*>(value));
}

std::vector<uint8_t> FbTestBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 1 x 1 opaque PNG.
const uint8_t kFbTestPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
    0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01,
    0x48, 0xaf, 0xa4, 0x71, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Compared with the whole recorded request, query included, so the order of the fields matters.
// The test server's route is given without the query: "/v2.2/me" answers this request.
const char* const kFbTestMePath =
    "/v2.2/me?fields=id,first_name,last_name,picture,friends.limit(100).fields(id,first_name,last_name,picture,installed)";

// The installed argument goes in as a bare JSON word, so "true" yields a boolean and not a text.
// Null leaves the key out, which is how the Graph answer shows a friend who does not play. The
// picture address uses the reserved "invalid" domain, which never resolves.
std::string FbTestFriend(const char* id, const char* name, const char* installed)
{
    std::string text = std::string("{\"id\":\"") + id + "\",\"first_name\":\"" + name + "\",\"last_name\":\"L\"," +
                       "\"picture\":{\"data\":{\"url\":\"http://pictures.invalid/" + id + ".png\"}}";
    if (installed != nullptr)
        text += std::string(",\"installed\":") + installed;
    return text + "}";
}

// The id equals the user.id that Configure writes, so the account in the answer is the one the SDK
// is logged in as. Di has no installed key and so must not become a player.
std::string FbTestMeAnswer()
{
    return "{\"id\":\"12345\",\"first_name\":\"Ada\",\"last_name\":\"Lovelace\",\"picture\":{\"data\":{\"url\":\"x\"}},"
           "\"friends\":{\"data\":[" +
           FbTestFriend("201", "Bob", "true") + "," + FbTestFriend("202", "Cy", "true") + "," + FbTestFriend("203", "Di", nullptr) +
           "]}}";
}

// The events heard, in order. The list is static because the listeners are lambdas without
// captures and cannot reach the fixture.
struct FbHeard
{
    static FbStrings& Events()
    {
        static FbStrings s_Events;
        return s_Events;
    }
};

// ---- the helpers alone ----

class FacebookUtilTest : public DailyProgressionTest
{
};

TEST_F(FacebookUtilTest, PicturePathsFollowTheGivenParts)
{
    auto* image = static_cast<QVSocial::QVFacebook::cFBImages*>(
        Managed::ObjectNewConstructed(Managed::ClassOf<QVSocial::QVFacebook::cFBImages>()));
    EXPECT_EQ(FbTestText(image->m_Key), "") << "a story picture's fields start empty";
    EXPECT_EQ(FbTestText(image->m_ImageFileName), "");
    // A size of kNoSize or a null type drops its parameter altogether. The last row has a width of
    // 50, no height and a type, and gives "&width=50&type=square" with no empty "height=" between
    // them.
    const struct
    {
        int width, height;
        const char* type;
        const char* path;
    } cases[] = {
        {128, 128, nullptr, "/12345/picture?g&width=128&height=128&redirect=false"},
        {cFacebookUtil::kNoSize, cFacebookUtil::kNoSize, nullptr, "/12345/picture?g&redirect=false"},
        {50, cFacebookUtil::kNoSize, "square", "/12345/picture?g&width=50&type=square&redirect=false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FbTestText(cFacebookUtil::GetPictureURL(S("12345"), c.width, c.height, c.type ? S(c.type) : nullptr)), c.path);
}

TEST_F(FacebookUtilTest, FriendsComeInvitableFirstWithInstalledOnlyWhenGiven)
{
    // The invitable friend stands last in the JSON yet must come out first, so the order is the
    // parser's and not the answer's. Friend 3 has "installed" set to false, which must be kept
    // apart from the missing key of friends 9 and 1.
    const std::string answer = "{\"friends\":{\"data\":[" + FbTestFriend("1", "A", nullptr) + "," +
                               FbTestFriend("2", "B", "true") + "," + FbTestFriend("3", "C", "false") +
                               "]},\"invitable_friends\":{\"data\":[" + FbTestFriend("9", "I", nullptr) + "]}}";
    cFacebookUtil::ObjectList* friends = cFacebookUtil::DeserializeJSONFriends(S(answer.c_str()));
    ASSERT_NE(friends, nullptr);
    ASSERT_EQ(friends->m_Size, 4);
    Lines().clear();
    const struct
    {
        const char* id;
        const char* installed;
    } expected[] = {{"9", "<absent>"}, {"1", "<absent>"}, {"2", "True"}, {"3", "False"}};
    for (int i = 0; i < 4; ++i)
    {
        Managed::DictionaryObject* entry = cFacebookUtil::GetFriendAtIndex(friends, i);
        EXPECT_EQ(FbTestValue(entry, "id"), expected[i].id);
        EXPECT_EQ(FbTestValue(entry, "installed"), expected[i].installed);
        EXPECT_EQ(FbTestValue(entry, "image_url"), std::string("http://pictures.invalid/") + expected[i].id + ".png");
    }
    EXPECT_TRUE(Logged("Getting friend at index 3"));
    Lines().clear();
    // Index 4 equals the size, the first one past the end, and -1 lies just before the start. Both
    // give null without touching the log, which was cleared for this check.
    EXPECT_EQ(cFacebookUtil::GetFriendAtIndex(friends, 4), nullptr);
    EXPECT_EQ(cFacebookUtil::GetFriendAtIndex(friends, -1), nullptr);
    EXPECT_TRUE(Lines().empty()) << "outside the list: nothing logged";

    // An empty friends list and an answer with no friends at all both give an empty list. Null is
    // kept for answers of the wrong shape, so callers can tell "no friends" from "unreadable".
    EXPECT_EQ(cFacebookUtil::DeserializeJSONFriends(S("{\"friends\":{\"data\":[]}}"))->m_Size, 0);
    EXPECT_EQ(cFacebookUtil::DeserializeJSONFriends(S("{\"id\":\"1\"}"))->m_Size, 0);
}

TEST_F(FacebookUtilTest, AnswersOfAnotherShapeGiveNullAndAnError)
{
    // Wrong at each level in turn: friends that is no object, data that is no array,
    // invitable_friends that is no object, a root that is no object, and text that is not JSON.
    const char* const friendsAnswers[] = {"{\"friends\":5}", "{\"friends\":{\"data\":{}}}", "{\"invitable_friends\":[]}", "[1]",
                                          "not json"};
    for (const char* answer : friendsAnswers)
    {
        SCOPED_TRACE(answer);
        Lines().clear();
        EXPECT_EQ(cFacebookUtil::DeserializeJSONFriends(S(answer)), nullptr);
        EXPECT_FALSE(Lines().empty());
    }
    EXPECT_EQ(cFacebookUtil::DeserializeJSONProfile(S("{\"id\":7}")), nullptr) << "an id that is not a text";
    EXPECT_EQ(cFacebookUtil::DeserializeJSONProfile(S("[]")), nullptr);
    // A profile needs its id as a text but may lack the names, which are then simply absent from
    // the dictionary.
    EXPECT_EQ(FbTestValue(cFacebookUtil::DeserializeJSONProfile(S("{\"id\":\"7\"}")), "first_name"), "<absent>");
    EXPECT_EQ(FbTestText(cFacebookUtil::DeserializePictureURLString(S("{\"data\":{\"url\":\"http://a/b\"}}"))), "http://a/b");
    EXPECT_EQ(cFacebookUtil::DeserializePictureURLString(S("{\"data\":{}}")), nullptr);
    EXPECT_EQ(cFacebookUtil::DeserializePictureURLString(S("{}")), nullptr);
}

// ---- the manager over the SDK and the test web server ----

class FacebookManagerTest : public DailyProgressionTest
{
protected:
    // Puts the whole path of a login on the test server: permissions, me with friends, the picture
    // lookup and the picture itself. The listeners, routes and settings are in place before a test
    // makes its manager, because the manager starts its work in its first frames.
    void SetUp() override
    {
        DailyProgressionTest::SetUp();
        RegisterWWWInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexture2DImageFileInternalCalls();
        InstallIPhoneWWW();
        cFacebookManager::ResetForTesting();
        cSocialPlayerManager::s_Instance = nullptr;
        cQVDatabaseController::s_Instance = nullptr;
        KestroKit::Profile::ProfileEvents::ResetForTesting();
        KestroKit::Profile::KestroProfile::ResetForTesting();
        FbHeard::Events().clear();
        ListenTo<1>(cFacebookManager::OnFBFirstEverLoginSuccess, "FirstEver");
        ListenTo<2>(cFacebookManager::OnFBLoginSuccess, "Success");
        ListenTo<3>(cFacebookManager::OnFBLoginCancelled, "Cancelled");
        ListenTo<4>(cFacebookManager::OnFBLoginFailed, "Failed");
        ListenTo<5>(cFacebookManager::OnFBInitComplete, "InitComplete");
        ListenTo<6>(cFacebookManager::OnManualFBLoginCall, "Manual");
        Route("/v2.2/me/permissions", PermissionsAnswer("granted"));
        // The path without a version serves the test that empties the Graph version.
        Route("/me/permissions", PermissionsAnswer("granted"));
        Route("/v2.2/me", FbTestMeAnswer());
        // The picture lookup answers with JSON that names an address, not with the image, so an
        // avatar takes two requests. Tests swap this route to point the second request elsewhere.
        Route("/12345/picture", "{\"data\":{\"url\":\"" + m_Server.Url("/img/12345.png") + "\"}}");
        LoopbackHttpServer::Route png;
        png.body.assign(std::begin(kFbTestPNG), std::end(kFbTestPNG));
        m_Server.Serve("/img/12345.png", png);
        // Served with status 200, so the transfer succeeds and only the bytes are wrong.
        Route("/img/junk.png", "this is no picture");
        Configure("");
    }
    void TearDown() override
    {
        // Requests still under way finish first, while the managers and the database they report
        // to are still in place. Resetting the statics before this would let late answers arrive
        // with nothing behind them.
        Settle();
        cFacebookManager::ResetForTesting();
        cSocialPlayerManager::s_Instance = nullptr;
        cQVDatabaseController::s_Instance = nullptr;
        KestroKit::Profile::ProfileEvents::ResetForTesting();
        KestroKit::Profile::KestroProfile::ResetForTesting();
        Facebook::FB::ResetForTesting("");
        DailyProgressionTest::TearDown();
    }

    // Only the status of user_friends varies; public_profile is granted in every answer.
    static std::string PermissionsAnswer(const char* friendsStatus)
    {
        return std::string("{\"data\":[{\"permission\":\"public_profile\",\"status\":\"granted\"},") +
               "{\"permission\":\"user_friends\",\"status\":\"" + friendsStatus + "\"}]}";
    }
    // Calling it again for the same path changes the answer in the middle of a test. Any status
    // other than 200 is sent with the reason "Server Error".
    void Route(const std::string& path, const std::string& body, int status = 200)
    {
        LoopbackHttpServer::Route route;
        route.body = FbTestBytes(body);
        route.status = status;
        route.reason = status == 200 ? "OK" : "Server Error";
        m_Server.Serve(path, route);
    }
    // The SDK's settings: the Graph on the test server, and the given lines.
    void Configure(const std::string& lines)
    {
        const std::string path = ::testing::TempDir() + "facebook-manager-" + std::to_string(::getpid()) + ".settings";
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        const std::string all = "graph.url = " + m_Server.Url("") + "\nuser.id = 12345\naccess.token = tok\n" + lines;
        std::fputs(all.c_str(), file);
        std::fclose(file);
        // The SDK reads the file here and starts afresh, so the file can go right after. Calling
        // Configure again therefore also drops the login state of the earlier settings.
        Facebook::FB::ResetForTesting(path);
        std::remove(path.c_str());
    }

    // Each Id makes its own copy of the function and so its own s_Name. With one shared copy the
    // last name set would be recorded for every event, so an Id must not be used for two events.
    template <int Id>
    static void ListenTo(cStaticEvent<>& event, const char* name)
    {
        static const char* s_Name = nullptr;
        s_Name = name;
        event.Add(nullptr, [](Managed::ObjectHeader*) { FbHeard::Events().push_back(s_Name); });
    }

    // Sets up what a login reports to: a social manager and a database controller that counts
    // login requests. It can be used without a Facebook manager when the routes must change before
    // that one starts.
    void UseSocial()
    {
        m_Social = New<cSocialPlayerManager>();
        cSocialPlayerManager::s_Instance = m_Social;
        m_Social->AddLeaderboardMode(S("Main"), false, 1);
        // Me starts without a Facebook connection, so FacebookNames is empty until an answer from
        // the Graph has been taken in.
        m_Me = cSocialPlayer::New(SOCIAL_SELF, S("Me"), S("Me"), S("Me"), nullptr);
        m_Social->AddPlayer(m_Me);
        m_Social->m_Me = m_Me;
        m_Social->m_EncryptAssociatedIDs = false;
        // At 4 x 4 the default differs in size from the 1 x 1 test picture, so a width of 1 shows
        // that the downloaded image was used.
        m_Social->m_DefaultPlayerTexture = OrvexEngine::Texture2D::New(4, 4);
        m_Database = New<cQVDatabaseController>();
        cQVDatabaseController::s_Instance = m_Database;
    }
    // No frame runs here, so Start has not happened yet. Tests can still set fields on the
    // manager, such as the Graph version, before their first Settle.
    cFacebookManager* UseManager()
    {
        UseSocial();
        m_Manager = Make<cFacebookManager>("Facebook Manager");
        return m_Manager;
    }

    // Frames with the run loop pumped, until the SDK and the transfers are quiet (and a little more).
    void Settle(int quietFrames = 4)
    {
        // Counts quiet frames in a row, and a busy frame sets it back to zero. One answer often
        // leads to the next request, as permissions, friends and pictures do, so a single quiet
        // frame could fall between two of them.
        int quiet = 0;
        for (int i = 0; i < 3000 && quiet < quietFrames; ++i)
        {
            // The transfers advance on the run loop and the scripts on Step, so both must run in
            // each round.
            Foundation::RunLoop::Main().RunOnce(0.002);
            Step();
            const bool busy = Facebook::FB::PendingCount() > 0 || Foundation::URLConnection::ActiveCount() > 0;
            quiet = busy ? 0 : quiet + 1;
        }
    }
    // Every request since the test began, in order of arrival and with its query. Nothing clears
    // the list, so a test that repeats an action must compare counts before and after.
    FbStrings Paths()
    {
        FbStrings paths;
        for (const LoopbackHttpServer::Request& request : m_Server.Requests())
            paths.push_back(request.path);
        return paths;
    }
    int PathCount(const std::string& prefix)
    {
        int count = 0;
        // rfind from position 0 is a starts-with test. A prefix also covers longer paths:
        // "/v2.2/me" counts "/v2.2/me/permissions" too.
        for (const std::string& path : Paths())
            count += path.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // The first names of the players connected to Facebook, in the social manager's order. It
    // needs UseSocial to have run.
    FbStrings FacebookNames()
    {
        FbStrings names;
        for (int i = 0; i < m_Social->GetNumberOfSocialPlayers(); ++i)
            if (m_Social->GetPlayerAtIndex(i)->IsConnectedToSocialService(SOCIAL_FACEBOOK))
                names.push_back(T(m_Social->GetPlayerAtIndex(i)->GetFirstName(SOCIAL_FACEBOOK)));
        return names;
    }
    // With false the manager looks only at the permissions it already knows; with true it also
    // asks the Graph when one is missing.
    bool Granted(const char* permission) { return m_Manager->CheckForPermission(S(permission), false); }
    // -999 stands for a key that was never stored.
    static int Pref(const char* key) { return OrvexEngine::PlayerPrefs::GetInt(S(key), -999); }

    // A member of the fixture, so it still answers while TearDown waits for the last requests.
    LoopbackHttpServer m_Server;
    cSocialPlayerManager* m_Social = nullptr;
    cSocialPlayer* m_Me = nullptr;
    cQVDatabaseController* m_Database = nullptr;
    cFacebookManager* m_Manager = nullptr;
};

TEST_F(FacebookManagerTest, LoginAsksTheGraphAndRegistersMeAndFriendsWhoPlay)
{
    Configure("login = succeed\n");
    UseManager();
    // Lets Start and the SDK's initialisation finish first. The InitComplete event they raise is
    // then cleared, so the list below holds the login's events alone.
    Settle();
    FbHeard::Events().clear();
    m_Manager->CallFBLogin();
    // CallFBLogin only begins the login; the answer comes in later frames. The state must show
    // this at once, and asking IsLoggedIn in the meantime must not change it.
    EXPECT_EQ(m_Manager->m_State, cFacebookManager::STATE_LOGGING_IN);
    EXPECT_FALSE(m_Manager->IsLoggedIn());
    EXPECT_EQ(m_Manager->m_State, cFacebookManager::STATE_LOGGING_IN) << "a login under way stays";
    Settle();
    EXPECT_EQ(m_Manager->m_State, cFacebookManager::STATE_LOGGED_IN);
    // The order counts: the first-ever event comes before the ordinary success. On the second
    // login below the first-ever event stays away, because the preference records that it has
    // happened.
    EXPECT_EQ(FbHeard::Events(), (FbStrings{"Manual", "FirstEver", "Success"}));
    const FbStrings paths = Paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/v2.2/me/permissions"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), kFbTestMePath), paths.end());
    EXPECT_EQ(FacebookNames(), (FbStrings{"Ada", "Bob", "Cy"})) << "Di does not play";
    // One login asks for one database login, with the user id that came from the SDK.
    EXPECT_EQ(m_Database->m_LoginRequests, 1);
    EXPECT_EQ(T(m_Database->m_UserId), "12345");
    EXPECT_TRUE(Granted("user_friends"));
    EXPECT_TRUE(Logged("APICallback"));

    FbHeard::Events().clear();
    m_Manager->CallFBLogin();
    Settle();
    EXPECT_EQ(FbHeard::Events(), (FbStrings{"Manual", "Success"})) << "only the first login is the first";
    EXPECT_EQ(Pref(cFacebookManager::kFBFirstTimeKey), 1);
}

TEST_F(FacebookManagerTest, WithoutAGraphVersionThePathsHaveNoPrefix)
{
    Configure("login = succeed\n");
    UseManager();
    // Set before the first frame, so no request goes out with the default version. The count below
    // then covers the whole test.
    m_Manager->m_ForceGraphVersion = S("");
    m_Manager->CallFBLogin();
    Settle();
    const FbStrings paths = Paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/me/permissions"), paths.end());
    EXPECT_EQ(PathCount("/v2.2"), 0);
}

TEST_F(FacebookManagerTest, CancelAndFailLeaveNoLogin)
{
    const struct
    {
        const char* settings;
        const char* event;
    } cases[] = {{"login = cancel\n", "Cancelled"}, {"login = fail\n", "Failed"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        Configure(c.settings);
        // One manager goes through both cases, while Configure resets the SDK under it each time.
        // The second case therefore starts from the state that the cancelled login left.
        if (m_Manager == nullptr)
            UseManager();
        Settle();
        FbHeard::Events().clear();
        m_Manager->CallFBLogin();
        Settle();
        EXPECT_EQ(m_Manager->m_State, cFacebookManager::STATE_NOT_LOGGED_IN);
        EXPECT_EQ(FbHeard::Events(), (FbStrings{"Manual", c.event}));
        // The requests of both cases add up on the server, so a zero here also covers the earlier
        // case.
        EXPECT_EQ(PathCount("/v2.2/me"), 0);
    }
}

TEST_F(FacebookManagerTest, ALoginKeptFromALaunchFetchesFriendsAsNoFirstLogin)
{
    Configure("logged.in = true\n");
    UseManager();
    // Set to true first, so that the false found below shows that the manager cleared it and not
    // merely that it began as false.
    m_Manager->m_FirstTimeLogin = true;
    Settle(); // Start initialises the SDK
    EXPECT_TRUE(m_Manager->m_IsInitialised);
    EXPECT_FALSE(m_Manager->m_FirstTimeLogin);
    // A kept login raises no Success and no FirstEver, though the friends are fetched all the
    // same.
    EXPECT_EQ(FbHeard::Events(), FbStrings{"InitComplete"});
    EXPECT_EQ(FacebookNames(), (FbStrings{"Ada", "Bob", "Cy"}));
    EXPECT_TRUE(m_Manager->IsLoggedIn());
    EXPECT_EQ(m_Manager->m_State, cFacebookManager::STATE_LOGGED_IN);
}

// The rewards component on the manager's own object (none set in the scene) is found at Start, and
// a login kept from an earlier launch queues its rewards as no first login, with no database login
// or hub visit needed.
TEST_F(FacebookManagerTest, ALoginKeptFromALaunchGivesItsRewardsThroughTheComponentOnItsObject)
{
    Configure("logged.in = true\n");
    UseManager();
    int32_t rewardsId = 0;
    // Relies on the manager's object being the last one made: UseManager makes it last, and the
    // social and database objects do not come from Make. The manager's field is left unset, so it
    // must find the component itself.
    auto* rewards = GameTests::AddScriptComponent<QVSocial::cFBLoginRewards>(*m_GameObjects.back(), &rewardsId);
    m_Objects.push_back(rewardsId);
    ASSERT_NE(rewards, nullptr);
    m_Manager->m_FirstTimeLogin = true;
    Settle(); // Start initialises the SDK, which finds the login
    EXPECT_EQ(m_Manager->m_FBLoginRewards, rewards) << "the component on the manager's own object";
    // Checks only that the rewards were asked for, not that they have been given, which takes the
    // five-second delay.
    EXPECT_NE(rewards->m_RewardStatus, QVSocial::cFBLoginRewards::IDLE) << "the rewards were never asked for";
    EXPECT_FALSE(m_Manager->m_FirstTimeLogin);
    EXPECT_EQ(FbHeard::Events(), FbStrings{"InitComplete"});
}

TEST_F(FacebookManagerTest, FailedOrMalformedAnswersAddNobody)
{
    // Each row names a piece of text that its answer must leave in the log. In the third row Bob
    // is complete and plays, but the entry after him (index 1, counted from 0) has no picture, and
    // the whole answer is refused: Bob is not added either.
    const struct
    {
        const char* name;
        std::string body;
        int status;
        const char* logged;
    } cases[] = {
        {"a Graph error", "{}", 500, "500 "},
        {"friends not an object", "{\"id\":\"12345\",\"first_name\":\"Ada\",\"last_name\":\"L\",\"friends\":5}", 200,
         "\"friends\" is not an object"},
        {"a friend without a picture",
         "{\"id\":\"12345\",\"first_name\":\"Ada\",\"last_name\":\"L\",\"friends\":{\"data\":[" +
             FbTestFriend("201", "Bob", "true") + ",{\"id\":\"9\",\"first_name\":\"X\",\"last_name\":\"Y\"}]}}",
         200, "friend 1 lacks"},
        {"not JSON", "<html>", 200, "not a JSON object"},
    };
    Configure("logged.in = true\n");
    // The manager is not made yet. With a kept login it fetches the friends on its own at Start,
    // so the first bad answer has to be on the server before that.
    UseSocial();
    Settle();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Route("/v2.2/me", c.body, c.status);
        Lines().clear();
        // The first row is fetched by the manager's own start, the later rows by a direct call.
        // Both ways must add nobody.
        if (m_Manager == nullptr)
            m_Manager = Make<cFacebookManager>("Facebook Manager");
        else
            m_Manager->CallGetMeAndFriends();
        Settle();
        EXPECT_TRUE(Logged("APICallback"));
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(FacebookNames(), FbStrings{});
        EXPECT_EQ(m_Database->m_LoginRequests, 0) << "no database login";
    }
}

TEST_F(FacebookManagerTest, PermissionsCountOnlyWhenGranted)
{
    Configure("logged.in = true\n");
    UseManager();
    Settle();
    // The check answers at once from what is known and sends the question to the Graph, so it is
    // false now and true after the answer has arrived.
    EXPECT_FALSE(m_Manager->CheckForPermission(S("user_friends"), true)) << "not known yet: asked";
    Settle();
    EXPECT_TRUE(Granted("user_friends"));
    EXPECT_TRUE(Granted("public_profile"));

    Route("/v2.2/me/permissions", PermissionsAnswer("declined"));
    // The list is built straight from an answer text, with no request. An entry marked declined
    // takes away the grant that the earlier answer gave.
    m_Manager->BuildGivenPermissionList(S(PermissionsAnswer("declined").c_str()), true);
    EXPECT_FALSE(Granted("user_friends")) << "declined";
    m_Manager->BuildGivenPermissionList(S("{\"data\":[{\"permission\":\"email\"}]}"), false);
    EXPECT_TRUE(Granted("email")) << "no status: counted";

    Route("/v2.2/me/permissions", "{}", 500);
    Lines().clear();
    // This permission is not in the list, so the check has to ask, and the route now fails. The
    // failed answer must neither empty the list nor remove the email entry added above.
    EXPECT_FALSE(m_Manager->CheckForPermission(S("user_likes"), true));
    Settle();
    EXPECT_TRUE(Logged("Error Response:\n500 "));
    EXPECT_TRUE(Granted("email")) << "a failed query keeps the list";
}

TEST_F(FacebookManagerTest, ThroughTheProfileKitLoginAndChecksGoToTheKit)
{
    // Made before the manager, which then goes through the profile kit and leaves the
    // initialisation of the SDK to it.
    Make<KestroKit::Profile::ProfileEvents>("Profile Events");
    Configure("logged.in = true\n");
    UseManager();
    Settle();
    EXPECT_TRUE(m_Manager->m_UseKestroProfileComponent);
    EXPECT_FALSE(m_Manager->m_IsInitialised) << "the kit initialises the SDK";
    m_Manager->CallFBLogin();
    // The login is completed by hand instead of by waiting. Both the kit and the SDK are told,
    // since each keeps its own state.
    KestroKit::Profile::KestroProfile::SetLoggedInForTesting(true);
    KestroKit::Profile::KestroProfile::GrantedPermissions() = {"user_friends"};
    Facebook::FB::SetLoggedInForTesting(true); // the kit's login, as the SDK reports it
    EXPECT_TRUE(m_Manager->CheckForPermission(S("user_friends"), true));
    // The permissions must be set before the login that uses them, so the order of the calls is
    // part of the check. The manager was asked with true, yet the kit receives False.
    EXPECT_EQ(KestroKit::Profile::KestroProfile::Calls(),
              (FbStrings{"SetBasicLoginPermissionRequest facebook public_profile,user_friends True", "Login facebook ",
                         "CheckForPermission facebook user_friends False"}));
    EXPECT_EQ(Facebook::FB::TakeCallLog(), FbStrings{"Login public_profile,user_friends"}) << "the kit's login runs the SDK";
}

// Offline (the SDK refuses the login) a login through the profile kit ends: the kit's failure
// reaches the manager through the store's event handler, which leaves no login under way.
TEST_F(FacebookManagerTest, ThroughTheProfileKitARefusedLoginEndsInTheFailure)
{
    Make<KestroKit::Profile::ProfileEvents>("Profile Events");
    // Nothing in the test points at the handler, so a GC handle keeps it from being collected. It
    // carries the kit's failure to the manager; without it the state would stay at logging in.
    Managed::GCHandleNew(Quillon::StoreEventHandler::New());
    Configure("login = fail\nlogin.error = The network is unreachable\n");
    UseManager();
    Settle();
    FbHeard::Events().clear();
    m_Manager->CallFBLogin();
    EXPECT_EQ(m_Manager->m_State, cFacebookManager::STATE_LOGGING_IN);
    Settle();
    EXPECT_EQ(m_Manager->m_State, cFacebookManager::STATE_NOT_LOGGED_IN);
    EXPECT_EQ(FbHeard::Events(), (FbStrings{"Manual", "Failed"}));
    EXPECT_FALSE(KestroKit::Profile::KestroProfile::IsLoggedIn(KestroKit::Profile::Provider::FACEBOOK));
}

TEST_F(FacebookManagerTest, AvatarsArePicturesOrTheDefault)
{
    Configure("logged.in = true\n");
    UseManager();
    m_Manager->m_ForceGraphVersion = S("v2.2");
    Settle();
    // Made by the test and not added to the social manager, so its avatar can come only from the
    // GetAvatar calls below.
    cSocialPlayerData* data = cSocialPlayerData::New(S("12345"), S("Ada"), S("L"), nullptr, false);
    m_Manager->GetAvatar(data);
    Settle();
    ASSERT_TRUE(static_cast<bool>(data->m_Avatar));
    EXPECT_EQ(data->m_Avatar->get_width(), 1) << "the stub's PNG";
    EXPECT_TRUE(Logged("GetAvatarCallback"));
    const FbStrings paths = Paths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/12345/picture?g&width=128&height=128&redirect=false"), paths.end());

    Route("/12345/picture", "{\"data\":{\"url\":\"" + m_Server.Url("/img/junk.png") + "\"}}");
    // Emptied first, so that the result comes from the second fetch and is not the picture left by
    // the first.
    data->m_Avatar = nullptr;
    m_Manager->GetAvatar(data);
    Settle();
    EXPECT_EQ(data->m_Avatar.Get(), m_Social->GetDefaultTexture().Get()) << "not an image: the default";
}

TEST_F(FacebookManagerTest, FileAddressesAreNeverReadAndMissingPicturesAreTriedThrice)
{
    // A real, readable PNG at the address. If the file were missing, the default texture would
    // appear even if the manager did try to read it, and the check would prove nothing.
    const std::string file = ::testing::TempDir() + "facebook-avatar-" + std::to_string(::getpid()) + ".png";
    {
        FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(kFbTestPNG, 1, sizeof(kFbTestPNG), out);
        std::fclose(out);
    }
    Configure("logged.in = true\n");
    UseManager();
    Settle();
    Route("/12345/picture", "{\"data\":{\"url\":\"file://" + file + "\"}}");
    // Taken after the login has settled and subtracted below, so that only the tries for this
    // test's own data are counted.
    const int before = PathCount("/12345/picture"); // my own avatar at the login
    cSocialPlayerData* data = cSocialPlayerData::New(S("12345"), S("Ada"), S("L"), nullptr, false);
    m_Manager->GetAvatar(data);
    // Settle(1) returns after a single quiet frame, which keeps the loop close to frame by frame.
    // Three tries have two gaps of 2 seconds, about 240 frames at 60 a second, so 600 rounds leave
    // ample room.
    for (int i = 0; i < 600 && !data->m_Avatar; ++i) // three tries, 2 s apart
        Settle(1);
    // Removed only now, so the file was there during all three tries.
    std::remove(file.c_str());
    EXPECT_EQ(PathCount("/12345/picture") - before, 3);
    ASSERT_TRUE(static_cast<bool>(data->m_Avatar));
    EXPECT_EQ(data->m_Avatar.Get(), m_Social->GetDefaultTexture().Get()) << "never the file's picture";
    EXPECT_TRUE(Logged("not an http or https address"));
}
} // namespace
