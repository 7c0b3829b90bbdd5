// OrvexEngine.WWW: response-header parsing and request-header flattening, then whole requests
// against the test web server on 127.0.0.1 (plain and TLS): what the server receives, the text
// decoded by the response's charset, answers before the end and after Dispose, and the script
// headers that are refused.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/WWW.h"
#include "ScriptApi/WWWForm.h"
#include "ScriptApi/WWWInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace WWWTests
{
using Managed::Array;
using Managed::StringNew;
using OrvexEngine::WWW;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads slots 0 to m_Count - 1 in turn, so comparing the result checks the order of the entries as
// well. The dictionary must not be null and its values must be strings, as the cast takes them
// unchecked.
Pairs Entries(Managed::DictionaryObject* dictionary)
{
    Pairs pairs;
    for (int i = 0; i < dictionary->m_Count; ++i)
        pairs.emplace_back(Managed::StringToUTF8((*dictionary->m_Keys)[i]),
                           Managed::StringToUTF8(reinterpret_cast<Managed::StringObject*>((*dictionary->m_Values)[i])));
    return pairs;
}

// Adds the pairs in the order given, which the flattening test relies on.
Managed::DictionaryObject* Dictionary(const Pairs& pairs)
{
    Managed::DictionaryObject* dictionary = Managed::DictionaryNew();
    for (const auto& [key, value] : pairs)
        Managed::DictionarySet(dictionary, StringNew(key.c_str()), StringNew(value.c_str()));
    return dictionary;
}

// A null array becomes <null>, so a test that expects an empty text fails on null. The length is
// passed along, so zero bytes stay in the result.
std::string Text(Array<uint8_t>* array)
{
    return array != nullptr ? std::string(reinterpret_cast<const char*>(array->Elements()), size_t(array->m_Length))
                            : std::string("<null>");
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct LoggedLine
{
    std::string message;
    int mode;
};
// Shared by the tests of this file; SetUp clears it, and the charset test does so again for each
// case.
std::vector<LoggedLine>& Logged()
{
    static std::vector<LoggedLine> lines;
    return lines;
}
void RecordLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int mode, int)
{
    Logged().push_back({message, mode});
}
// Counts whole messages that match exactly, so a test can ask for one line and notice a repeated
// one.
int CountLogged(const std::string& message)
{
    int count = 0;
    for (const LoggedLine& line : Logged())
        count += line.message == message ? 1 : 0;
    return count;
}

// Runs the main loop until the predicate holds; false when it never does within a generous bound.
template <typename Predicate>
bool RunUntil(Predicate done)
{
    // The predicate is tried before each turn, so one that already holds returns without running
    // the loop. Connections make progress in these turns, so waiting without them would get
    // nowhere.
    for (int i = 0; i < 4000; ++i)
    {
        if (done())
            return true;
        Foundation::RunLoop::Main().RunOnce(0.005);
    }
    // The last turn may have been the one that fulfilled it.
    return done();
}

// Sends real requests through the platform's connection to a server inside the test process.
// Requests made through Get or Keep are disposed in TearDown, which then runs the loop until no
// connection is active.
class WWWLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterWWWInternalCalls();
        RegisterDebugInternalCalls();
        RegisterRandomInternalCalls();
        InstallIPhoneWWW();
        Logged().clear();
        SetLogMessageHook(&RecordLog);
        SetPrintConsoleHook(&QuietConsole);
    }
    void TearDown() override
    {
        // Dispose may run a second time here for requests a test has disposed itself, which is
        // harmless. The handle is freed last because it is the way to the object.
        for (Managed::GCHandle handle : m_Made)
        {
            static_cast<WWW*>(Managed::GCHandleGetTarget(handle))->Dispose();
            Managed::GCHandleFree(handle);
        }
        // The extra authority is a process-wide setting; left in place it would make a later test
        // trust the TLS server without asking.
        Foundation::SetExtraTrustedCAFile("");
        SetLogMessageHook(nullptr);
        SetPrintConsoleHook(nullptr);
        // Nothing may keep running once its request is gone.
        EXPECT_TRUE(RunUntil([] { return Foundation::URLConnection::ActiveCount() == 0; }));
    }

    // Disposed at the end of the test.
    WWW* Keep(WWW* request)
    {
        // The handle keeps the managed object alive and findable for TearDown, which a raw pointer
        // in a C++ vector would not ensure.
        m_Made.push_back(Managed::GCHandleNew(request));
        return request;
    }
    WWW* Get(const LoopbackHttpServer& server, const std::string& path)
    {
        return Keep(WWW::New(StringNew(server.Url(path).c_str())));
    }
    static bool RunUntilDone(WWW* request)
    {
        return RunUntil([&] { return request->get_isDone(); });
    }

    // Destroyed with the fixture, after TearDown, so connections still closing there have a server
    // to talk to.
    LoopbackHttpServer m_Server;
    std::vector<Managed::GCHandle> m_Made;
};
// Names are put in upper case and each line is split at its first colon followed by a space. A
// line without that separator is dropped, except a status line in first place, which is stored
// under STATUS.
TEST(WWWHeadersTest, ResponseHeaderTextParsesLineByLine)
{
    struct Case
    {
        const char* text;
        Pairs expected;
    };
    // "X:1" has no space after the colon and goes, while "Y: " gives an empty value. "a: 1" and
    // "A: 2" share the key A, so one entry with 2 remains. CR, LF and CRLF each end a line and
    // empty lines are skipped. The non-ASCII letter keeps its case, and the space after a value
    // stays.
    const Case cases[] = {
        {"Status: HTTP/1.1 404 Not Found\nContent-Type: text/html; charset=ISO-8859-1",
         {{"STATUS", "HTTP/1.1 404 Not Found"}, {"CONTENT-TYPE", "text/html; charset=ISO-8859-1"}}},
        {"HTTP/1.1 200 OK\r\nX-A: 1\r\n", {{"STATUS", "HTTP/1.1 200 OK"}, {"X-A", "1"}}},
        // Only the first line may be a bare status line.
        {"a: 1\nHTTP/1.1 200 OK", {{"A", "1"}}},
        {"X:1\nY: ", {{"Y", ""}}},
        {"a: 1\nA: 2", {{"A", "2"}}},
        {"a: 1\rb: 2\r\nc: 3\nd: 4", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}},
        {"\n\r\nk: v : w\n\n", {{"K", "v : w"}}},
        {"x-\xC3\xA4: \xC3\xA4 ", {{"X-\xC3\xA4", "\xC3\xA4 "}}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Entries(WWW::ParseHTTPHeaderString(StringNew(c.text))), c.expected);
    }
    // Null raises, unlike the empty text above, which gives an empty dictionary.
    const Raised raised = CatchRaise([] { WWW::ParseHTTPHeaderString(nullptr); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_EQ(raised.message, "input was null to ParseHTTPHeaderString");
}

TEST(WWWHeadersTest, RequestHeadersFlattenInDictionaryOrder)
{
    // Null stays null and an empty dictionary becomes an empty array, so the two remain distinct
    // on the way to InitWWW.
    EXPECT_EQ(WWW::FlattenedHeadersFrom(nullptr), nullptr);
    Array<Managed::StringObject*>* empty = WWW::FlattenedHeadersFrom(Dictionary({}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_Length, 0);
    // b is added before a, so a sorted result would show. Two entries give four elements, b, 2, a,
    // 1: the flat pairs InitWWW reads.
    Array<Managed::StringObject*>* flat = WWW::FlattenedHeadersFrom(Dictionary({{"b", "2"}, {"a", "1"}}));
    ASSERT_EQ(flat->m_Length, 4);
    EXPECT_EQ(Managed::StringToUTF8((*flat)[0]), "b");
    EXPECT_EQ(Managed::StringToUTF8((*flat)[1]), "2");
    EXPECT_EQ(Managed::StringToUTF8((*flat)[2]), "a");
    EXPECT_EQ(Managed::StringToUTF8((*flat)[3]), "1");
    Managed::DictionaryObject* withNull = Managed::DictionaryNew();
    // A null value raises instead of being skipped or sent as empty text.
    Managed::DictionarySet(withNull, StringNew("a"), nullptr);
    EXPECT_EQ(CatchRaise([&] { WWW::FlattenedHeadersFrom(withNull); }).className, "NullReferenceException");
}

// Sends one form twice, first with a text field and then with binary data added, which turns it
// from a URL-encoded body into a multipart one. The space in "x y" becomes a plus sign in the
// first.
TEST_F(WWWLoopbackTest, FormPostsReachTheServerWithTheirTypeAndVersion)
{
    OrvexEngine::WWWForm* form = OrvexEngine::WWWForm::New();
    form->AddField(StringNew("a"), StringNew("x y"));
    WWW* request = Keep(WWW::New(StringNew(m_Server.Url("/echo").c_str()), form));
    // Waiting here before the second request settles the order in which the server sees them, so
    // seen[0] is the URL-encoded one.
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->get_error(), nullptr);
    EXPECT_EQ(Managed::StringToUTF8(request->get_text()), "POST:a=x+y");

    form->AddBinaryData(StringNew("d"), Managed::Encoding::get_UTF8()->GetBytes(StringNew("\x01z")), nullptr);
    WWW* multipart = Keep(WWW::New(StringNew(m_Server.Url("/echo").c_str()), form));
    ASSERT_TRUE(RunUntilDone(multipart));

    const std::vector<LoopbackHttpServer::Request> seen = m_Server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].headers.at("x-orvex-version"), "5.0.2f1");
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].body, "a=x+y");
    // The expected boundary is read from the form. The next check also needs it unchanged since
    // the request was made, as get_data is asked for again.
    EXPECT_EQ(seen[1].headers.at("content-type"), "multipart/form-data; boundary=\"" + Text(form->boundary) + "\"");
    EXPECT_EQ(seen[1].body, Text(form->get_data()));

    // The cast chooses the overload that takes a form; a bare nullptr could not say which pointer
    // parameter is meant.
    EXPECT_EQ(CatchRaise([&] { WWW::New(StringNew(m_Server.Url("/echo").c_str()), static_cast<OrvexEngine::WWWForm*>(nullptr)); })
                  .className,
              "NullReferenceException");
    EXPECT_EQ(m_Server.Requests().size(), 2u) << "a null form makes no request";
}

TEST_F(WWWLoopbackTest, BytesAndHeadersGiveAGetWithTheScriptsHeadersOnly)
{
    // Null bytes make a GET even though a dictionary is passed, while the request below has a body
    // and becomes a POST.
    WWW* none = Keep(WWW::New(StringNew(m_Server.Url("/echo").c_str()), nullptr, Dictionary({})));
    WWW* some = Keep(WWW::New(StringNew(m_Server.Url("/echo").c_str()), Managed::Encoding::get_ASCII()->GetBytes(StringNew("b")),
                              Dictionary({{"X-Script", "1"}})));
    ASSERT_TRUE(RunUntilDone(none));
    ASSERT_TRUE(RunUntilDone(some));
    EXPECT_EQ(Managed::StringToUTF8(none->get_text()), "GET:");
    EXPECT_EQ(Managed::StringToUTF8(some->get_text()), "POST:b");
    // Both requests were under way together and may arrive in either order, so the loop tells them
    // apart by method.
    for (const LoopbackHttpServer::Request& seen : m_Server.Requests())
    {
        EXPECT_EQ(seen.headers.at("x-orvex-version"), "5.0.2f1");
        int scriptHeaders = 0;
        // rfind with position 0 tests for a prefix. Names starting with x- are counted, the
        // engine's version header aside: 1 for the POST with X-Script, 0 for the GET.
        for (const auto& [name, value] : seen.headers)
            scriptHeaders += name.rfind("x-", 0) == 0 && name != "x-orvex-version" ? 1 : 0;
        EXPECT_EQ(scriptHeaders, seen.method == "POST" ? 1 : 0);
    }
}

TEST_F(WWWLoopbackTest, AStatusOutsideTheSuccessRangeEndsWithItsError)
{
    LoopbackHttpServer::Route route;
    route.body = Bytes("gone for good");
    route.status = 404;
    // Deliberately not the usual phrase for 404, so the checks can tell whose wording ends up in
    // the error.
    route.reason = "Gone Away";
    m_Server.Serve("/missing", route);
    WWW* request = Get(m_Server, "/missing");
    ASSERT_TRUE(RunUntilDone(request));
    // The reason is the system's phrase for the code, never the server's.
    EXPECT_EQ(Managed::StringToUTF8(request->get_error()), "404: Not Found");
    // The engine stops the transfer at the refused status: nothing of the body was received.
    EXPECT_EQ(Text(request->get_bytes()), "");
    // The status line must be the first entry, and it too carries the system's phrase.
    EXPECT_EQ(Entries(request->get_responseHeaders()).front(), std::make_pair(std::string("STATUS"), std::string("HTTP/1.1 404 Not Found")));
}

TEST_F(WWWLoopbackTest, BeforeTheEndTextAndHeadersRaiseAndBytesAreEmpty)
{
    LoopbackHttpServer::Route route;
    route.body = Bytes("held body");
    // The server stops partway through the body until ReleaseHold, which keeps the request
    // unfinished for as long as the checks need.
    route.holdAt = 4;
    m_Server.Serve("/held", route);
    WWW* request = Get(m_Server, "/held");
    ASSERT_TRUE(RunUntil([&] { return !m_Server.Requests().empty(); }));
    // The server having the request doesn't mean its answer has arrived; one more turn lets the
    // first part come in before the early calls.
    Foundation::RunLoop::Main().RunOnce(0.02);
    ASSERT_FALSE(request->get_isDone());
    const Raised text = CatchRaise([&] { request->get_text(); });
    EXPECT_EQ(text.className, "OrvexException");
    // Text and headers use different wordings for the same state, and scripts may show either, so
    // each is checked in full.
    EXPECT_EQ(text.message, "WWW is not ready downloading yet");
    const Raised headers = CatchRaise([&] { request->get_responseHeaders(); });
    EXPECT_EQ(headers.className, "OrvexException");
    EXPECT_EQ(headers.message, "WWW is not finished downloading yet");
    // Bytes and error don't raise before the end: they give an empty array and null.
    EXPECT_EQ(Text(request->get_bytes()), "");
    EXPECT_EQ(request->get_error(), nullptr);

    m_Server.ReleaseHold();
    // After the release the whole text is there, so the refused early calls did the transfer no
    // harm.
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(Managed::StringToUTF8(request->get_text()), "held body");
}

// The charset name is taken from Content-Type, with spaces, letter case and surrounding quotes
// tolerated. No charset means UTF-8 without a message; an unsupported name also falls back to
// UTF-8 but logs one line.
TEST_F(WWWLoopbackTest, TextIsDecodedByTheResponsesCharset)
{
    struct Case
    {
        const char* contentType; // null: none sent
        std::string body;
        std::u16string text;
        const char* logged; // null: nothing
    };
    // The utf-16 body is h, 0, i, 0 and needs its length of 4, or the string would stop at the
    // first zero. In the flowed case the name keeps its closing quote and so isn't recognised. The
    // last body is split into two literals because \xbf followed by a would be read as one longer
    // escape; its byte order mark stays in the text.
    const Case cases[] = {
        {"text/plain; charset=\"utf-16\"", std::string("h\0i\0", 4), u"hi", nullptr},
        {"text/plain; Charset = 'latin1'", "caf\xe9", u"caf\u00e9", nullptr},
        {"text/html; charset=ISO-8859-1", "caf\xe9", u"caf\u00e9", nullptr},
        {"text/plain; charset=", "\xc3\xa9", u"\u00e9", "Unsupported encoding: ''"},
        {"text/plain; charset=\"utf-16\"; format=flowed", "\xc3\xa9", u"\u00e9", "Unsupported encoding: 'utf-16\"'"},
        {"text/plain; charset=utf-8//IGNORE", "a\xc3\xa9", u"a\u00e9", "Unsupported encoding: 'utf-8//IGNORE'"},
        {"text/plain", "\xc3\xa9", u"\u00e9", nullptr},
        {nullptr, "\xef\xbb\xbf" "a", u"\ufeffa", nullptr},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contentType != nullptr ? c.contentType : "(none)");
        // Messages are counted per case, so those of the case before have to go.
        Logged().clear();
        LoopbackHttpServer::Route route;
        route.body = Bytes(c.body);
        if (c.contentType != nullptr)
            route.extraHeaders = std::string("Content-Type: ") + c.contentType + "\r\n";
        // A path of its own for each case keeps one route from answering for another.
        const std::string path = "/charset/" + std::to_string(index++);
        m_Server.Serve(path, route);
        WWW* request = Get(m_Server, path);
        ASSERT_TRUE(RunUntilDone(request));
        Managed::StringObject* text = request->get_text();
        // Compares UTF-16 units by length, so an extra or lost character such as the byte order
        // mark is noticed.
        EXPECT_EQ(std::u16string(text->Chars(), size_t(text->m_Length)), c.text);
        if (c.logged != nullptr)
        {
            // Exactly one: asking for the text must not log the same complaint twice.
            ASSERT_EQ(CountLogged(c.logged), 1);
            for (const LoggedLine& line : Logged())
            {
                if (line.message == c.logged)
                {
                    EXPECT_NE(line.mode & kLogScriptingLog, 0) << "the plain script log level";
                }
            }
        }
        else
        {
            EXPECT_EQ(Logged().size(), 0u);
        }
    }
}

TEST_F(WWWLoopbackTest, DisposeCancelsTheDownloadAndEveryLaterCallRaises)
{
    LoopbackHttpServer::Route route;
    route.body = Bytes("never all of it");
    // Held partway, so there is a running download for Dispose to stop.
    route.holdAt = 2;
    m_Server.Serve("/held", route);
    WWW* request = Get(m_Server, "/held");
    ASSERT_TRUE(RunUntil([&] { return !m_Server.Requests().empty(); }));
    // Makes sure something is active first; otherwise the count of 0 below would prove nothing.
    ASSERT_EQ(Foundation::URLConnection::ActiveCount(), 1);
    request->Dispose();
    // The native pointer is cleared at once, while the connection may need some turns of the loop
    // to go.
    EXPECT_EQ(request->m_Ptr, nullptr);
    EXPECT_TRUE(RunUntil([] { return Foundation::URLConnection::ActiveCount() == 0; })) << "the download goes on";

    // The managed object itself is still alive through its handle, so these calls reach the
    // natives with an empty pointer. text, texture and responseHeaders must end in the same
    // exception as the plain accessors.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"isDone", [&] { request->get_isDone(); }},
        {"error", [&] { request->get_error(); }},
        {"bytes", [&] { request->get_bytes(); }},
        {"text", [&] { request->get_text(); }},
        {"responseHeadersString", [&] { request->get_responseHeadersString(); }},
        {"responseHeaders", [&] { request->get_responseHeaders(); }},
        {"texture", [&] { request->get_texture(); }},
        {"assetBundle", [&] { request->get_assetBundle(); }},
    };
    for (const auto& [name, call] : calls)
    {
        SCOPED_TRACE(name);
        const Raised raised = CatchRaise(call);
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "WWW class has already been disposed.");
    }
    // A second Dispose has nothing left to do.
    request->Dispose();
    // Lets the server go on from the answer it was still holding back.
    m_Server.ReleaseHold();
}

TEST_F(WWWLoopbackTest, AHeaderWithALineBreakOrABadNameIsDroppedAndTheRestSent)
{
    // Written out as it stands, the value of X-Bad would end its line and start a second header,
    // X-Injected; a lone LF counts as well. Names are refused for a line break, a colon or being
    // empty. X-Good and X-Last stand before and after the refused ones to show that the rest still
    // goes out.
    WWW* request = Keep(WWW::New(StringNew(m_Server.Url("/ok").c_str()), nullptr,
                                 Dictionary({{"X-Good", "1"},
                                             {"X-Bad", "a\r\nX-Injected: 1"},
                                             {"X-Also", "b\nX-Injected: 2"},
                                             {"X-Split\r\nX-Injected", "3"},
                                             {"X-Colon: yes", "4"},
                                             {"", "5"},
                                             {"X-Last", "2"}})));
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(request->get_error(), nullptr);
    const std::vector<LoopbackHttpServer::Request> seen = m_Server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers.at("x-good"), "1");
    EXPECT_EQ(seen[0].headers.at("x-last"), "2");
    // Looks for the smuggled header and also for the cut-off names, so a header that was shortened
    // instead of dropped would fail too.
    for (const char* refused : {"x-injected", "x-bad", "x-also", "x-split", "x-colon"})
        EXPECT_EQ(seen[0].headers.count(refused), 0u) << refused;
    // Each refused header is reported once. The line break in the name appears as the visible
    // characters \r\n, so the message stays on one line.
    for (const char* name : {"X-Bad", "X-Also", "X-Split\\r\\nX-Injected", "X-Colon: yes", ""})
        EXPECT_EQ(CountLogged(std::string("WWW: header '") + name +
                              "' dropped: it holds a line break or an invalid name"),
                  1)
            << name;
}

TEST_F(WWWLoopbackTest, TheFolderRouteServesItsFilesAndNothingOutside)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("www-folder-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "inside");
    // The unnamed streams close at the end of their statements, so both files are complete before
    // the folder is served.
    std::ofstream(root / "inside" / "a.txt") << "file a";
    std::ofstream(root / "secret.txt") << "secret";
    m_Server.ServeFolder("/files", (root / "inside").string());
    WWW* found = Get(m_Server, "/files/a.txt");
    WWW* missing = Get(m_Server, "/files/b.txt");
    // %2e%2e is the percent-encoded form of two dots, so decoding after the check would lead to
    // the file beside the served folder.
    WWW* outside = Get(m_Server, "/files/%2e%2e/secret.txt");
    // The first pair of dots cancels x and the second would step out of the folder, so looking for
    // leading dots alone wouldn't be enough.
    WWW* dots = Get(m_Server, "/files/x/../../secret.txt");
    for (WWW* request : {found, missing, outside, dots})
        ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(Text(found->get_bytes()), "file a");
    // Paths that leave the folder get the same answer as a file that doesn't exist.
    for (WWW* request : {missing, outside, dots})
        EXPECT_EQ(Managed::StringToUTF8(request->get_error()), "404: Not Found");
    std::filesystem::remove_all(root);
}

TEST_F(WWWLoopbackTest, TlsRequestsNeedTheTrustedAuthority)
{
    LoopbackHttpServer secure(LoopbackHttpServer::Mode::kTls);
    ASSERT_TRUE(secure.IsReady());
    ASSERT_FALSE(secure.CaFile().empty());
    // Compares just the start of the address, since the port that follows isn't fixed here.
    EXPECT_EQ(secure.Url("/ok").rfind("https://127.0.0.1:", 0), 0u);

    // Must come before the authority is set: it shows that the server is refused by default, so
    // the later success is due to the setting.
    WWW* untrusted = Get(secure, "/ok");
    ASSERT_TRUE(RunUntilDone(untrusted));
    EXPECT_NE(untrusted->get_error(), nullptr);
    EXPECT_EQ(Text(untrusted->get_bytes()), "");
    EXPECT_TRUE(secure.Requests().empty()) << "the handshake failed before any request";

    // Applies to requests started from now on; the one that failed stays failed.
    Foundation::SetExtraTrustedCAFile(secure.CaFile());
    WWW* trusted = Get(secure, "/ok");
    ASSERT_TRUE(RunUntilDone(trusted));
    // The message after << is evaluated when the check fails, so the null error isn't converted in
    // the passing case.
    EXPECT_EQ(trusted->get_error(), nullptr) << Managed::StringToUTF8(trusted->get_error());
    EXPECT_EQ(Managed::StringToUTF8(trusted->get_text()), "hello");
    const std::vector<LoopbackHttpServer::Request> seen = secure.Requests();
    // One request in all: the untrusted attempt didn't get as far as sending its own.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers.at("x-orvex-version"), "5.0.2f1");

    // The synchronous request trusts it too, and forgets it with the setting.
    Foundation::URLRequest plain;
    plain.url = secure.Url("/ok");
    Foundation::URLResponse response;
    std::string data, error;
    EXPECT_TRUE(Foundation::SendSynchronousRequest(plain, response, data, error)) << error;
    EXPECT_EQ(data, "hello");
    Foundation::SetExtraTrustedCAFile("");
    // The same request object succeeded a moment ago, so the trusted authorities must be looked up
    // for each request and not kept from the last one.
    EXPECT_FALSE(Foundation::SendSynchronousRequest(plain, response, data, error));
}
} // namespace WWWTests
