// The social network SDK's script side: the JSON codec (document order, the value kinds, depth and
// malformed texts, ASCII output), and the SDK over a settings file and the test web server: the
// Graph path and the token's header, errors for a bad status or an answer over the limit, the
// login outcomes, a login kept from an earlier launch, the feed dialog's outcomes and record.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/SocialNetworkKit/FB.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
// The call records this program's tests read are on before they start.
[[maybe_unused]] const bool s_CallRecordsKeptForTests = (Foundation::SetCallRecordsKept(true), true);

using Facebook::FB;
using Facebook::FBResult;
using Facebook::MiniJSON::Json;

// Null gets a text of its own, so that the expectations can tell a null string from an empty one.
std::string KitText(const Managed::StringObject* text)
{
    return text != nullptr ? Managed::StringToUTF8(text) : std::string("<null>");
}

// What the callbacks heard: "error|text" per result, "init" for the init callback.
struct KitHeard : Managed::ObjectHeader
{
    // The callbacks are static and have no object to write to, so what they hear collects in this
    // one list, shared by all tests of the process.
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
    static void OnResult(FBResult* result) { Lines().push_back(KitText(result->m_Error) + "|" + KitText(result->m_Text)); }
    static void OnInit() { Lines().push_back("init"); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<KitHeard>(kSocialNetworkKitAssemblyFileName, "Tests", "KitHeard")
            .Method<&KitHeard::OnResult>("OnResult", Managed::kMethodPublic | Managed::kMethodStatic)
            .Method<&KitHeard::OnInit>("OnInit", Managed::kMethodPublic | Managed::kMethodStatic)
            .Done();
    }
};

// Finds the method by the name given at registration, and gives null for a name that was not
// registered.
const Managed::MethodRecord* KitMethod(const char* name)
{
    Managed::ClassRecord* klass = Managed::ClassOf<KitHeard>();
    for (const Managed::MethodRecord* method : klass->m_Methods)
        if (std::string(method->m_Name) == name)
            return method;
    return nullptr;
}

Facebook::FacebookDelegate* ResultCallback()
{
    // The null target goes with a static method: there is no instance to call it on.
    return static_cast<Facebook::FacebookDelegate*>(
        Managed::DelegateNew(Managed::ClassOf<Facebook::FacebookDelegate>(), nullptr, KitMethod("OnResult")));
}

class SocialNetworkKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives each fixture object, so lines from the previous test would otherwise
        // be compared too.
        KitHeard::Lines().clear();
        m_Server.Serve("/v2.2/me", {std::vector<uint8_t>{'{', '}'}});
        LoopbackHttpServer::Route missing;
        missing.status = 404;
        missing.reason = "Not Found";
        // The 404 carries a body so that a test can see the error and the text arrive together in
        // one result.
        missing.body = {'n', 'o'};
        m_Server.Serve("/gone", missing);
        // The base address has no path of its own; the Graph paths are appended to it, so requests
        // reach the local server.
        Configure("graph.url = " + m_Server.Url("") + "\naccess.token = secret-token\nuser.id = 12345\nlogin = succeed\n");
    }
    void TearDown() override
    {
        // Settling comes first, while m_Server still exists, so that open transfers can finish
        // against it before the session is forgotten.
        Settle();
        FB::ResetForTesting("");
    }
    void Configure(const std::string& lines)
    {
        // The process id keeps test programs running side by side from overwriting each other's
        // settings.
        const std::string path = ::testing::TempDir() + "social-network-kit-" + std::to_string(::getpid()) + ".settings";
        FILE* file = std::fopen(path.c_str(), "w");
        // A fatal assertion leaves only this helper; the calling test carries on after it.
        ASSERT_NE(file, nullptr);
        std::fputs(lines.c_str(), file);
        std::fclose(file);
        FB::ResetForTesting(path);
        // The file can go at once, because the reset has already loaded it.
        std::remove(path.c_str());
    }
    // Until nothing is waiting for the run loop.
    static void Settle()
    {
        // Both counts must reach zero. The 4000 rounds bound the wait, so a transfer that never
        // ends shows up as a failed expectation and not as a hanging test.
        for (int i = 0; i < 4000 && (FB::PendingCount() > 0 || Foundation::URLConnection::ActiveCount() > 0); ++i)
            Foundation::RunLoop::Main().RunOnce(0.005);
        // A few turns without waiting, to run what the last rounds may have queued.
        for (int i = 0; i < 4; ++i)
            Foundation::RunLoop::Main().RunOnce(0.0);
    }
    LoopbackHttpServer m_Server;
};

// ---- the codec ----

TEST(SocialNetworkJsonTest, DecodesInDocumentOrderWithTheClassLibrarysKinds)
{
    Managed::ObjectHeader* value =
        Json::Deserialize(Managed::StringNew(R"({"z":1,"a":[true,null,2.5,"t\u00e9"],"m":{"k":-9223372036854775808},"big":18446744073709551615})"));
    ASSERT_NE(value, nullptr);
    auto* root = static_cast<Managed::DictionaryObject*>(value);
    ASSERT_EQ(root->m_Count, 4);
    EXPECT_EQ(KitText((*root->m_Keys)[0]), "z") << "not sorted by name";
    EXPECT_EQ(KitText((*root->m_Keys)[1]), "a");
    EXPECT_EQ((*root->m_Values)[0]->m_Class, Managed::Corlib().m_Int64);
    EXPECT_EQ((*root->m_Values)[3]->m_Class, Managed::Corlib().m_Double) << "past Int64: a double";
    auto* list = static_cast<Managed::ListObject*>((*root->m_Values)[1]);
    ASSERT_EQ(list->m_Size, 4);
    // The element address is that of the slot, so one dereference gives the object reference
    // stored there.
    auto at = [&](int i) { return *static_cast<Managed::ObjectHeader**>(Managed::ListElementAddress(list, i)); };
    EXPECT_EQ(at(0)->m_Class, Managed::Corlib().m_Boolean);
    EXPECT_EQ(at(1), nullptr);
    EXPECT_EQ(Managed::UnboxAs<double>(at(2)), 2.5);
    // U+00E9 is the two bytes c3 a9 in UTF-8.
    EXPECT_EQ(KitText(static_cast<Managed::StringObject*>(at(3))), "t\xc3\xa9");
    // and back, ASCII with lower-case escapes
    EXPECT_EQ(Json::SerializeUTF8(value),
              R"({"z":1,"a":[true,null,2.5,"t\u00e9"],"m":{"k":-9223372036854775808},"big":1.8446744073709552E+19})");
    // A bare string is a whole document too. The quote, backslash and newline have short escapes;
    // 0x01 has none and gets the long form, as does U+20AC, whose UTF-8 bytes are e2 82 ac.
    EXPECT_EQ(Json::SerializeUTF8(Managed::StringNew("q\"\\\n\x01\xe2\x82\xac")), R"("q\"\\\n\u0001\u20ac")");
}

TEST(SocialNetworkJsonTest, ListsOfValuesAreWrittenElementByElement)
{
    // A save record's List<int> or List<float> in a dictionary: values, not references.
    auto* ints = static_cast<Managed::List<int32_t>*>(Managed::ListNew(Managed::ClassOf<Managed::List<int32_t>>(), 0));
    for (const int32_t v : {3, -7, 2147483647})
        Managed::ListAdd(ints, &v);
    auto* floats = static_cast<Managed::List<float>*>(Managed::ListNew(Managed::ClassOf<Managed::List<float>>(), 0));
    // 0.5 is exact in binary, so its written form has no rounding digits.
    const float half = 0.5f;
    Managed::ListAdd(floats, &half);
    auto* empty = static_cast<Managed::List<int32_t>*>(Managed::ListNew(Managed::ClassOf<Managed::List<int32_t>>(), 0));
    auto* root = Managed::DictionaryNew();
    Managed::DictionarySet(root, Managed::StringNew("ints"), ints);
    Managed::DictionarySet(root, Managed::StringNew("floats"), floats);
    Managed::DictionarySet(root, Managed::StringNew("empty"), empty);
    EXPECT_EQ(Json::SerializeUTF8(root), R"({"ints":[3,-7,2147483647],"floats":[0.5],"empty":[]})");
}

TEST(SocialNetworkJsonTest, MalformedOrTooDeepTextsGiveNull)
{
    // The two sides of the depth limit: 64 nested arrays decode, and one more pair of brackets
    // around them is refused.
    std::string deep64, deep65;
    for (int i = 0; i < 64; ++i)
        deep64 += "[";
    for (int i = 0; i < 64; ++i)
        deep64 += "]";
    deep65 = "[" + deep64 + "]";
    EXPECT_NE(Json::DeserializeUTF8(deep64), nullptr);
    // In order: no value at all, an unclosed object, a missing member value, a trailing comma,
    // text after the value, a cut literal, and a byte that is not valid UTF-8.
    const char* const bad[] = {"", "{", "{\"a\":}", "[1,]", "{\"a\":1} x", "nul", "\"\xff\""};
    for (const char* text : bad)
        EXPECT_EQ(Json::DeserializeUTF8(text), nullptr) << text;
    EXPECT_EQ(Json::DeserializeUTF8(deep65), nullptr);
    EXPECT_EQ(Json::Deserialize(nullptr), nullptr);
}

// ---- the SDK ----

TEST_F(SocialNetworkKitTest, GraphRequestsCarryTheTokenInAHeaderOnly)
{
    FB::Login(Managed::StringNew("public_profile,user_friends"), ResultCallback());
    EXPECT_FALSE(FB::get_IsLoggedIn()) << "the outcome comes from the run loop";
    // Settling between the login and the request fixes the order of the two lines expected below.
    Settle();
    ASSERT_TRUE(FB::get_IsLoggedIn());
    EXPECT_EQ(KitText(FB::get_UserId()), "12345");
    FB::API(Managed::StringNew("/v2.2/me?fields=id"), Facebook::HttpMethod::GET, ResultCallback(), nullptr);
    Settle();
    EXPECT_EQ(KitHeard::Lines(), (std::vector<std::string>{"<null>|{\"is_logged_in\":true}", "<null>|{}"}));
    const std::vector<LoopbackHttpServer::Request> requests = m_Server.Requests();
    // Exactly one request: the login itself is answered from the settings and does not reach the
    // server.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v2.2/me?fields=id");
    // The server's record is looked up by the lower-case header name.
    EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer secret-token");
    EXPECT_EQ(FB::TakeCallLog(), (std::vector<std::string>{"Login public_profile,user_friends", "API /v2.2/me?fields=id"}));
}

TEST_F(SocialNetworkKitTest, BadStatusesAndOversizedAnswersAreErrors)
{
    FB::API(Managed::StringNew("/gone"), Facebook::HttpMethod::GET, ResultCallback(), nullptr);
    // One byte over kMaxAnswerBytes (1024 * 1024 = 1048576), followed by an answer of exactly that
    // size. The last path, "me", has no leading slash and is expected to fail as well.
    FB::API(Managed::StringNew("/big/1048577"), Facebook::HttpMethod::GET, ResultCallback(), nullptr);
    FB::API(Managed::StringNew("/big/1048576"), Facebook::HttpMethod::GET, ResultCallback(), nullptr);
    FB::API(Managed::StringNew("me"), Facebook::HttpMethod::GET, ResultCallback(), nullptr);
    Settle();
    std::vector<std::string> heard = KitHeard::Lines();
    ASSERT_EQ(heard.size(), 4u);
    // Four transfers are under way together and may finish in any order, so the checks below count
    // and search instead of relying on positions.
    std::sort(heard.begin(), heard.end());
    int errors = 0, bodies = 0;
    for (const std::string& line : heard)
    {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. A null error marks a success.
        if (line.rfind("<null>|", 0) == 0)
        {
            ++bodies;
            // The 7 is the length of "<null>|", the part before the body.
            EXPECT_EQ(line.size(), 7u + 1048576u) << "exactly the limit is taken";
        }
        else
            ++errors;
    }
    // The missing page, the answer one byte too long and the path without a slash.
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(bodies, 1);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "404 Not Found|no"), heard.end());
}

TEST_F(SocialNetworkKitTest, LoginOutcomesFollowTheSettings)
{
    // Each row gives the settings, the line the callback should hear and the login state
    // afterwards. The empty row covers the defaults: an unset login fails with a standard message.
    // The successful row has to stay last, because the logout after the loop needs a session to
    // end.
    const struct
    {
        const char* settings;
        const char* heard;
        bool loggedIn;
    } cases[] = {
        {"login = cancel\n", "<null>|{\"is_logged_in\":false,\"cancelled\":true}", false},
        {"login = fail\nlogin.error = denied\n", "denied|", false},
        {"", "The login failed|", false},
        {"login = succeed\nuser.id = 7\n", "<null>|{\"is_logged_in\":true}", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        Configure(c.settings);
        // SetUp clears the list once per test, not once per row.
        KitHeard::Lines().clear();
        FB::Login(Managed::StringNew("public_profile"), ResultCallback());
        Settle();
        EXPECT_EQ(KitHeard::Lines(), std::vector<std::string>{c.heard});
        EXPECT_EQ(FB::get_IsLoggedIn(), c.loggedIn);
    }
    FB::Logout();
    EXPECT_FALSE(FB::get_IsLoggedIn());
    // With no session the token is an empty string; a null would read as "<null>" here.
    EXPECT_EQ(KitText(FB::get_AccessToken()), "");
}

TEST_F(SocialNetworkKitTest, InitRestoresALoginKeptFromAnEarlierLaunch)
{
    // There is no "login" key, so the session can come only from "logged.in".
    Configure("logged.in = true\nuser.id = 42\naccess.token = kept\napp.id = 99\n");
    FB::Init(static_cast<Facebook::InitDelegate*>(
                 Managed::DelegateNew(Managed::ClassOf<Facebook::InitDelegate>(), nullptr, KitMethod("OnInit"))),
             nullptr, nullptr);
    // Init has returned, but the kept login takes effect only once the run loop has turned.
    EXPECT_FALSE(FB::get_IsLoggedIn());
    Settle();
    EXPECT_EQ(KitHeard::Lines(), std::vector<std::string>{"init"});
    EXPECT_TRUE(FB::get_IsLoggedIn());
    EXPECT_EQ(KitText(FB::get_UserId()), "42");
    EXPECT_EQ(KitText(FB::get_AppId()), "99");
}
// What a test asked of the kit and had not heard back when the next test resets it is dropped:
// neither the initialisation nor the Graph answer reaches its callback afterwards.
TEST_F(SocialNetworkKitTest, AResetDropsTheAnswersStillOnTheirWay)
{
    FB::Init(static_cast<Facebook::InitDelegate*>(
                 Managed::DelegateNew(Managed::ClassOf<Facebook::InitDelegate>(), nullptr, KitMethod("OnInit"))),
             nullptr, nullptr);
    FB::API(Managed::StringNew("/v2.2/me"), Facebook::HttpMethod::GET, ResultCallback(), nullptr);
    // Resets with both answers outstanding: nothing has turned the run loop since they were asked
    // for.
    Configure("graph.url = " + m_Server.Url("") + "\n");
    // Gives a late answer every chance to arrive, so that the empty list below means it was
    // dropped and not merely slow.
    Settle();
    EXPECT_EQ(KitHeard::Lines(), std::vector<std::string>{});
    // The kit answers what is asked after the reset.
    FB::API(Managed::StringNew("/v2.2/me"), Facebook::HttpMethod::GET, ResultCallback(), nullptr);
    Settle();
    EXPECT_EQ(KitHeard::Lines(), std::vector<std::string>{"<null>|{}"});
}

TEST_F(SocialNetworkKitTest, FeedDialogsAnswerAsTheSettingsSayAndAreWrittenDown)
{
    // As with the login, the row without settings stands for the default, a failure.
    const struct
    {
        const char* settings;
        const char* heard;
    } cases[] = {
        {"feed = succeed\n", "<null>|{\"post_id\":\"1\"}"},
        {"feed = cancel\n", "<null>|{\"cancelled\":true}"},
        {"", "The feed dialog failed|"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        Configure(c.settings);
        KitHeard::Lines().clear();
        auto s = [](const char* text) { return Managed::StringNew(text); };
        // Empty strings and a null are mixed on purpose: the media source is null, and its record
        // below must still be an empty text.
        FB::Feed(s(""), s("https://link"), s("Name"), s("Caption"), s("Text"), s("https://pic"), nullptr, s(""), s(""),
                 s("ref"), nullptr, ResultCallback());
        EXPECT_TRUE(KitHeard::Lines().empty()) << "the answer comes from the run loop";
        Settle();
        EXPECT_EQ(KitHeard::Lines(), std::vector<std::string>{c.heard});
        // One entry per row, so the calls of earlier rows must be gone by now.
        EXPECT_EQ(FB::TakeCallLog(), std::vector<std::string>{"Feed https://link"});
        const std::vector<FB::FeedRecord> feeds = FB::TakeFeeds();
        // Fatal, because the lines below index the first record.
        ASSERT_EQ(feeds.size(), 1u);
        EXPECT_EQ(feeds[0].m_Link, "https://link");
        EXPECT_EQ(feeds[0].m_LinkName, "Name");
        EXPECT_EQ(feeds[0].m_LinkCaption, "Caption");
        EXPECT_EQ(feeds[0].m_LinkDescription, "Text");
        EXPECT_EQ(feeds[0].m_Picture, "https://pic");
        EXPECT_EQ(feeds[0].m_MediaSource, "") << "null is written as empty";
        EXPECT_EQ(feeds[0].m_Reference, "ref");
        EXPECT_FALSE(feeds[0].m_HasProperties);
        EXPECT_TRUE(feeds[0].m_HasCallback);
    }
    // Without a callback the answer goes nowhere, and nothing is left waiting.
    Configure("feed = succeed\n");
    // Every argument is null, the callback included.
    FB::Feed(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Settle();
    EXPECT_EQ(FB::PendingCount(), 0);
    // The dialog is recorded even though nobody hears its answer.
    ASSERT_EQ(FB::TakeFeeds().size(), 1u);
}
} // namespace
