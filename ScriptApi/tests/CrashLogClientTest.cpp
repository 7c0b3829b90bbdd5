// The crash-log client on the frame driver with a fixed clock, against the test web server in TLS
// mode (its authority trusted) serving "/config/production" and "/api/projects/1/crash_log", with a
// ping runner standing in for the network check: capture and folding, the tick, the configuration
// download and lookups, the REST layer's requests and texts, retries, the limits, the https rule
// and the scrubbing of secrets, and a behaviour's exception reaching the server end to end.

#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/CrashLog/ConfigService.h"
#include "ScriptApi/CrashLog/Coroutines.h"
#include "ScriptApi/CrashLog/CrashHandler.h"
#include "ScriptApi/CrashLog/CrashLogSettings.h"
#include "ScriptApi/CrashLog/Json.h"
#include "ScriptApi/CrashLog/Rest.h"
#include "ScriptApi/CrashReporting.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/PingInternalCalls.h"
#include "ScriptApi/WWWInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CrashLogClientTesting
{
using namespace OrvexEngine::CrashLog;
using Managed::StringNew;

// What the engine's log said (type, message), also handed on to the application's handlers.
struct LoggedLine
{
    int type;
    std::string message;
};
// A static inside the function keeps the list alive across tests; SetUp empties it, so counts
// start from zero in each test.
std::vector<LoggedLine>& CrashLogLines()
{
    static std::vector<LoggedLine> lines;
    return lines;
}

void CrashLogDispatch(const std::string& message, const std::string& stackTrace, int logType, bool isMainThread)
{
    // Noted before the application's handlers run, so the line is on record even if a handler logs
    // again or raises.
    CrashLogLines().push_back({logType, message});
    OrvexEngine::Application::CallLogCallback(StringNew(message.c_str()), StringNew(stackTrace.c_str()),
                                              static_cast<OrvexEngine::LogType>(logType), isMainThread);
}

// Counts lines that contain the text, not occurrences within a line. A negative type matches lines
// of every type; otherwise the type must be equal.
int LinesContaining(const std::string& text, int type = -1)
{
    int count = 0;
    for (const LoggedLine& line : CrashLogLines())
        if ((type < 0 || line.type == type) && line.message.find(text) != std::string::npos)
            ++count;
    return count;
}

// Seconds. SetUp puts it back to 100.0 and Frame moves it on; real time has no part in it.
double g_CrashLogClock = 100.0;
double CrashLogClock()
{
    return g_CrashLogClock;
}

// Callbacks the tests hand to the client: every answer noted in order.
struct CrashLogProbe : Managed::ObjectHeader
{
    // Put in front of each answer, so entries from different probes can be told apart in the
    // shared list.
    Managed::StringObject* m_Tag;

    // One list for all probes, so it also shows the order in which different callbacks were
    // called.
    static std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
    void OnString(Managed::StringObject* value)
    {
        // Null gets a text of its own, so a null answer cannot be mistaken for an empty string.
        Heard().push_back(Managed::StringToUTF8(m_Tag) + "=" + (value != nullptr ? Managed::StringToUTF8(value) : "<null>"));
    }
    void OnBool(bool value) { Heard().push_back(Managed::StringToUTF8(m_Tag) + "=" + (value ? "true" : "false")); }
    static std::string& LastText()
    {
        static std::string text;
        return text;
    }
    void OnWWW(Managed::ObjectHeader* www)
    {
        // The text form is kept aside for tests that inspect it, while Heard gets just the tag and
        // status code, as in "get=200". The next answer overwrites the text.
        LastText() = Managed::StringToUTF8(static_cast<Util::BaseWWW*>(www)->ToString());
        Heard().push_back(Managed::StringToUTF8(m_Tag) + "=" +
                          std::to_string(static_cast<Util::BaseWWW*>(www)->get_statusCode()));
    }

    static CrashLogProbe* New(const char* tag)
    {
        auto* probe = static_cast<CrashLogProbe*>(Managed::ObjectNewConstructed(Managed::ClassOf<CrashLogProbe>()));
        probe->m_Tag = StringNew(tag);
        return probe;
    }
    template <typename D>
    D* Bind(const char* method)
    {
        // The method is found by name, so the name must be one of those registered in
        // RegisterManagedClass, and its parameter must fit the delegate type D.
        return static_cast<D*>(Util::BindCallback(Managed::ClassOf<D>(), this, method));
    }

    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<CrashLogProbe>("ScriptApiTests.dll", "ScriptApiTests", "CrashLogProbe")
            .Field("m_Tag", &CrashLogProbe::m_Tag)
            .Method<&CrashLogProbe::OnString>("OnString")
            .Method<&CrashLogProbe::OnBool>("OnBool")
            .Method<&CrashLogProbe::OnWWW>("OnWWW")
            .Done();
    }
};

// A behaviour that throws once from Update.
struct CrashLogThrower : OrvexEngine::MonoBehaviour
{
    bool m_Thrown;
    void Update()
    {
        if (m_Thrown)
            return;
        // Set before the raise, because the exception leaves Update and nothing after it would
        // run; otherwise each frame would throw again.
        m_Thrown = true;
        Managed::RaiseFromName("System", "InvalidOperationException", "the thrower gave up");
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<CrashLogThrower>(RecordingScripts::kRecordingImage, "", "CrashLogThrower",
                                               Managed::ClassOf<OrvexEngine::MonoBehaviour>())
            .Field("m_Thrown", &CrashLogThrower::m_Thrown)
            .Method<&CrashLogThrower::Update>("Update", Managed::kMethodPrivate)
            .Done();
    }
};

// A client part made by a test takes its hidden host object with it.
void DestroyHost(Util::OrvexCoroutineManager* coroutines)
{
    // A manager without a host is left alone. DestroyImmediate takes the object away at once, so
    // no later frame still finds it.
    if (OrvexEngine::Ref<OrvexEngine::GameObject> host = coroutines->m_GameObject; host != nullptr)
        OrvexEngine::Object::DestroyImmediate(OrvexEngine::Ref<OrvexEngine::Object>(host.Get()));
}

// The "1" is the project id that Init passes; if the two differ, posts go to a path that is not
// served and Posts() stays at zero.
constexpr const char* kCrashLogPath = "/api/projects/1/crash_log";

// Builds the configuration as JSON with the numbers written as strings, since a lookup answers a
// number member with null. The extra text is pasted in before the closing brace, so it must start
// with a comma; it replaces the default "perf-max-events" of "100" rather than adding to it.
std::string CrashLogConfig(const LoopbackHttpServer& server, const std::string& extra = "")
{
    return R"({"perf-events":")" + server.Url("") + R"(","perf-max-batch-size":"10","perf-seconds-per-batch":"5")" +
           (extra.empty() ? std::string(R"(,"perf-max-events":"100")") : extra) + "}";
}

// A route with a body and a status line. The reason does not follow from the status, so a test
// that passes another status passes its reason too.
LoopbackHttpServer::Route CrashLogRoute(const std::string& body, int status = 200, const char* reason = "OK")
{
    LoopbackHttpServer::Route route;
    route.body.assign(body.begin(), body.end());
    route.status = status;
    route.reason = reason;
    return route;
}

class CrashLogClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The results are dropped: the calls are made for their effect, so that both test classes
        // are known before a test creates an object of them.
        Managed::ClassOf<CrashLogProbe>();
        Managed::ClassOf<CrashLogThrower>();
        ScriptComponentTest::EnsureLoadedManager();
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterCoroutineInternalCalls();
        RegisterApplicationInternalCalls();
        RegisterTimeInternalCalls();
        RegisterDebugInternalCalls();
        RegisterSystemInfoInternalCalls();
        RegisterPingInternalCalls();
        RegisterWWWInternalCalls();
        InstallIPhoneWWW();
        SetPrintConsoleHook(&QuietConsole);
        CrashLogLines().clear();
        CrashLogProbe::Heard().clear();
        SetScriptLogTargetForTesting(&CrashLogDispatch);
        // Every engine log line reaches the target, also before the client hooks the log.
        Application_SetLogCallbackDefined(true, false);
        // The clock goes back before the time manager is created, so the manager never sees a time
        // left over from an earlier test.
        g_CrashLogClock = 100.0;
        TimeManager::SetRealTimeFunction(&CrashLogClock);
        m_Time = std::make_unique<TimeManager>(kMemBaseObject, kCreateObjectDefault);
        // The manager in the slot is remembered without being owned, and TearDown puts it back;
        // other tests in the same process may rely on it.
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time.get());
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(m_Server.IsReady());
        // The test server's certificate comes from its own authority. Without this file the TLS
        // handshake would fail and no request would reach the server.
        Foundation::SetExtraTrustedCAFile(m_Server.CaFile());
        GetCrashLogSettings().configServiceBase = m_Server.Url("");
        GetCrashLogSettings().pingTarget = "127.0.0.1";
        // Answers at once with a number that counts as an echo, so the connection check passes
        // without touching the network. The connection test puts its own runners in place.
        Util::SetPingRunner([](int32_t) { return 3; });
        // The complaint about an address that is not https is logged once until this reset, so a
        // test expecting it must not inherit the spent state from an earlier one.
        Util::ResetCrashLogReportsForTesting();
        CrashReporting::ResetForTesting();
        // Posts succeed unless a test serves something else at this path; serving a path again
        // replaces its answer.
        m_Server.Serve(kCrashLogPath, CrashLogRoute("{}"));
    }
    void TearDown() override
    {
        // The client goes first and the world next, so nothing is left to start a new request
        // while the loop below waits for the running ones.
        CrashReporting::ResetForTesting();
        m_World.reset();
        // No request outlives the test.
        for (int i = 0; i < 4000 && Foundation::URLConnection::ActiveCount() != 0; ++i)
            Foundation::RunLoop::Main().RunOnce(0.005);
        Util::SetPingRunner({});
        // Assigning a fresh object brings back every setting's default, including those a single
        // test changed.
        GetCrashLogSettings() = CrashLogSettings();
        Foundation::SetExtraTrustedCAFile("");
        // The old manager returns to the slot before m_Time is destroyed, so the slot never points
        // at a dead object.
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        m_Time.reset();
        TimeManager::SetRealTimeFunction(nullptr);
        // Drops the handlers that a client hooked into the application's log, so later log lines
        // do not reach a client from this test.
        OrvexEngine::Application::ClearHandlersForTesting();
        Application_SetLogCallbackDefined(false, false);
        SetScriptLogTargetForTesting(nullptr);
        SetPrintConsoleHook(nullptr);
    }

    // One frame: the run loop's network events, the clock, then the frame's scripts. Requests in
    // flight finish before the frame, so the fixed clock alone decides the ticks, however slow
    // the machine.
    void Frame()
    {
        // One turn comes first, so events already waiting are handled even when no request is
        // active. The loop after it gives up after 4000 turns of up to 5 ms, about 20 s, so a
        // stuck request fails a test instead of hanging it.
        Foundation::RunLoop::Main().RunOnce(0.001);
        for (int i = 0; i < 4000 && Foundation::URLConnection::ActiveCount() != 0; ++i)
            Foundation::RunLoop::Main().RunOnce(0.005);
        // Moved on before the time manager updates, so this frame's scripts already see the new
        // time. The order matters for waits: after 250 frames they have seen 5 s pass.
        g_CrashLogClock += 0.02;
        m_Time->Update();
        m_World->Driver().RunFrames(1);
        // Tests compare this count to measure the distance between two events in frames.
        ++m_Frames;
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 2000)
    {
        // The condition is asked before each frame and once more at the end, so one that already
        // holds costs no frame. It is therefore called again after it turns true, which a
        // condition with side effects must allow for. The default of 2000 frames is 40 s of test
        // time, or 8 ticks.
        for (int i = 0; i < maxFrames && !done(); ++i)
            Frame();
        return done();
    }
    void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    // Frames of one tick (5 s at 0.02 s a frame).
    static constexpr int kTick = 250;

    std::vector<LoopbackHttpServer::Request> Requests(const std::string& path)
    {
        // Copies of the matching requests in the order of the server's list, so they stay valid
        // while the server takes further ones.
        std::vector<LoopbackHttpServer::Request> found;
        for (const LoopbackHttpServer::Request& request : m_Server.Requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }
    // Counts attempts whatever the server answered, over the whole test: a post refused with 500
    // is counted like one that succeeded, and serving a new route does not start the count again.
    size_t Posts() { return Requests(kCrashLogPath).size(); }

    void Throw(const std::string& message, const std::string& trace = "Game.Run:Update()\n")
    {
        // Hands the record straight to the client, with no exception raised and no engine log
        // line. The trace has a fixed default, so two calls with the same message give equal
        // records, which fold.
        CrashReporting::Log(StringNew(message.c_str()), StringNew(trace.c_str()), OrvexEngine::LogType::Exception);
    }
    // Looked up at each call, because a reset followed by Init puts another handler in its place;
    // a pointer kept across that would be stale.
    CrashHandler* Handler() { return CrashReporting::s_CrashHandler; }
    void Init() { CrashReporting::Init(StringNew("1"), StringNew(""), StringNew("")); }
    // Init with the configuration served; waits until the client knows its endpoint.
    void InitConfigured(const std::string& config)
    {
        // Served before Init, so that the first download already finds it. A lookup that got a 404
        // would have to wait for a later tick.
        m_Server.Serve("/config/production", CrashLogRoute(config));
        Init();
        // A failed assertion leaves this helper but not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_TRUE(RunUntil([&] { return !Managed::IsNullOrEmpty(Handler()->m_EndPoint); }));
    }

    // The members of a post's body, in order.
    static std::vector<std::pair<std::string, std::string>> Members(const std::string& body)
    {
        std::vector<std::pair<std::string, std::string>> members;
        Managed::ObjectHeader* parsed = OrvexEngine::CrashLog::Json::Deserialize(StringNew(body.c_str()));
        // Text that is not JSON, or whose top level is not an object, gives an empty list instead
        // of an error. Member then reports "<missing>" for it.
        if (parsed == nullptr || !Managed::ClassIsSubclassOf(parsed->m_Class, Managed::ClassOf<Managed::DictionaryObject>()))
            return members;
        auto* table = static_cast<Managed::DictionaryObject*>(parsed);
        // Walks the table's entry arrays directly. The table was just parsed and nothing was
        // removed from it, so the first m_Count entries are in use and stand in the order of the
        // text.
        for (int i = 0; i < table->m_Count; ++i)
        {
            Managed::ObjectHeader* value = table->m_Values->Elements()[i];
            // A value of another type becomes a marker, so a check for "7" fails if the counter is
            // sent as the number 7 instead of the string.
            members.emplace_back(Managed::StringToUTF8(table->m_Keys->Elements()[i]),
                                 value != nullptr && value->m_Class == Managed::Corlib().m_String
                                     ? Managed::StringToUTF8(static_cast<Managed::StringObject*>(value))
                                     : std::string("<not a string>"));
        }
        return members;
    }
    // Gives the first member with that name. A missing one yields a text of its own, so it cannot
    // pass for an empty value. The body is parsed again at each call.
    static std::string Member(const std::string& body, const std::string& key)
    {
        for (const auto& [name, value] : Members(body))
            if (name == key)
                return value;
        return "<missing>";
    }

    // TLS mode, because the client sends nothing to an address that is not https.
    LoopbackHttpServer m_Server{LoopbackHttpServer::Mode::kTls};
    std::unique_ptr<TimeManager> m_Time;
    // Not owned: the manager that held the slot before SetUp, or null if there was none.
    Object* m_PreviousTime = nullptr;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    int m_Frames = 0;
};

TEST_F(CrashLogClientTest, OnlyExceptionsAreQueuedAndRepeatsFoldIntoOnePostWithTheirCount)
{
    InitConfigured(CrashLogConfig(m_Server));
    // None of these types may leave a record, so the queue must still be empty after all four.
    for (OrvexEngine::LogType type : {OrvexEngine::LogType::Warning, OrvexEngine::LogType::Error,
                                      OrvexEngine::LogType::Assert, OrvexEngine::LogType::Log})
        CrashReporting::Log(StringNew("not an exception"), StringNew(""), type);
    EXPECT_EQ(Handler()->QueueSize(), 0);

    for (int i = 0; i < 7; ++i)
        Throw("boom");
    ASSERT_EQ(Handler()->QueueSize(), 1);
    // The seven equal exceptions share one record whose counter went from 1 to 7. The same number
    // must arrive in the post.
    EXPECT_EQ(Handler()->Peek()->Counter, 7);
    ASSERT_TRUE(RunUntil([&] { return Posts() == 1; }));
    const LoopbackHttpServer::Request post = Requests(kCrashLogPath)[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.headers.at("accept"), "*/*");
    EXPECT_EQ(post.headers.at("content-type"), "application/json");
    std::vector<std::string> keys;
    for (const auto& [key, value] : Members(post.body))
        keys.push_back(key);
    // Compared as a whole list, so a missing, additional or reordered member fails, not just a
    // wrong value.
    EXPECT_EQ(keys, (std::vector<std::string>{"user_id", "message", "stack_trace", "log_level", "operating_system",
                                              "device_model", "device_type", "graphics_device", "version", "counter"}));
    EXPECT_EQ(Member(post.body, "counter"), "7");
    EXPECT_EQ(Member(post.body, "message"), "boom");
    EXPECT_EQ(Member(post.body, "log_level"), "Exception");

    // Posted, so a repeat starts a new record.
    Throw("boom");
    // The counter is 1 and not 8: the posted record has left the queue, so there is nothing for
    // the repeat to fold into.
    ASSERT_EQ(Handler()->QueueSize(), 1);
    EXPECT_EQ(Handler()->Peek()->Counter, 1);
}

TEST_F(CrashLogClientTest, NothingIsPostedBeforeTheConfigurationThenOnePerTickOldestFirst)
{
    // No configuration yet: the download answers 404 (a warning) and the lookups wait.
    m_Server.Serve("/config/production", CrashLogRoute("missing", 404, "Not Found"));
    Init();
    Throw("first");
    Throw("second");
    Throw("third");
    // 520 frames are 10.4 s, two full ticks and a little more, so the download started by the
    // second tick has time to be answered.
    RunFrames(2 * kTick + 20);
    EXPECT_EQ(Posts(), 0u);
    // The three messages differ, so they do not fold, and a failed download must not cost a
    // record.
    EXPECT_EQ(Handler()->QueueSize(), 3);
    EXPECT_GE(Requests("/config/production").size(), 2u) << "every tick with records asks again";
    // Each lookup and download runs in coroutines. Without their removal at the end, the list
    // would grow with each tick that asks again.
    EXPECT_LE(Handler()->m_CoroutineManager->coroutines()->m_Size, 4) << "finished coroutines leave the list";

    m_Server.Serve("/config/production", CrashLogRoute(CrashLogConfig(m_Server)));
    // The frame in which each post was first seen. The condition below adds one entry per call,
    // which is enough for posts a tick apart; two in the same frame would give a distance far
    // below the limit checked later.
    std::vector<int> postedAt;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            if (Posts() > postedAt.size())
                postedAt.push_back(m_Frames);
            return Posts() == 3;
        },
        6 * kTick));
    const std::vector<LoopbackHttpServer::Request> posts = Requests(kCrashLogPath);
    EXPECT_EQ(Member(posts[0].body, "message"), "first");
    EXPECT_EQ(Member(posts[1].body, "message"), "second");
    EXPECT_EQ(Member(posts[2].body, "message"), "third");
    ASSERT_EQ(postedAt.size(), 3u);
    // The 10 frames of slack let a post be noticed a little late: 240 frames or more pass for a
    // tick of 250.
    EXPECT_GE(postedAt[1] - postedAt[0], kTick - 10) << "one record per tick";
    EXPECT_GE(postedAt[2] - postedAt[1], kTick - 10);
    EXPECT_EQ(Handler()->QueueSize(), 0);
}

TEST_F(CrashLogClientTest, DifferentExceptionsWithEqualHashesAreBothPosted)
{
    // "Ab" and "BA" hash alike, so the two records share a bucket but are not equal.
    CrashLog* a = CrashLog::New(StringNew("boom Ab"), StringNew("t"), StringNew("Exception"));
    // The first letter goes up by 1 and the second down by 33, which cancels out in a hash that
    // multiplies by 33 at each step: 65 * 33 + 98 and 66 * 33 + 65 are both 2243.
    CrashLog* b = CrashLog::New(StringNew("boom BA"), StringNew("t"), StringNew("Exception"));
    // Checks the premise first: if the hash changes and the pair no longer collides, the test
    // stops here instead of passing without having tried a collision.
    ASSERT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(b));

    InitConfigured(CrashLogConfig(m_Server));
    Throw("boom Ab", "t");
    // The second message is thrown twice, so the counters must come out as 1 and 2. Folding by
    // hash alone would leave one record with 3.
    Throw("boom BA", "t");
    Throw("boom BA", "t");
    ASSERT_EQ(Handler()->QueueSize(), 2);
    ASSERT_TRUE(RunUntil([&] { return Posts() == 2; }, 4 * kTick));
    const std::vector<LoopbackHttpServer::Request> posts = Requests(kCrashLogPath);
    EXPECT_EQ(Member(posts[0].body, "message"), "boom Ab");
    EXPECT_EQ(Member(posts[0].body, "counter"), "1");
    EXPECT_EQ(Member(posts[1].body, "message"), "boom BA");
    EXPECT_EQ(Member(posts[1].body, "counter"), "2");
}

TEST_F(CrashLogClientTest, AServerErrorRequeuesTheRecordForThreeTriesAndAClientErrorDropsIt)
{
    InitConfigured(CrashLogConfig(m_Server));
    // Changed after the configuration has arrived, so only the posts fail and the client stays
    // configured.
    m_Server.Serve(kCrashLogPath, CrashLogRoute("busy", 500, "Internal Server Error"));
    Throw("retried");
    ASSERT_TRUE(RunUntil([&] { return Posts() == 1; }, 2 * kTick));
    // 200 frames are fewer than the 250 of a tick, so the record is seen in the queue before the
    // next attempt takes it out again.
    ASSERT_TRUE(RunUntil([&] { return Handler()->QueueSize() == 1; }, 200)) << "back in the queue";
    // Putting a record back is not a repeat of the exception, so its counter stays 1.
    EXPECT_EQ(Handler()->Peek()->Counter, 1);
    // Two more ticks bring the second and third attempts. The three ticks after them give a fourth
    // the chance to appear, and it must not.
    ASSERT_TRUE(RunUntil([&] { return Posts() == 3; }, 3 * kTick));
    RunFrames(3 * kTick);
    EXPECT_EQ(Posts(), 3u) << "the third failure drops it";
    EXPECT_EQ(Handler()->QueueSize(), 0);
    for (const LoopbackHttpServer::Request& post : Requests(kCrashLogPath))
        EXPECT_EQ(Member(post.body, "message"), "retried");
    EXPECT_EQ(Handler()->m_Messages, 3) << "every attempt counts toward the limit";

    m_Server.Serve(kCrashLogPath, CrashLogRoute("bad", 400, "Bad Request"));
    Throw("refused");
    // The count includes the three failed attempts above, so the fourth request is the first one
    // for this record.
    ASSERT_TRUE(RunUntil([&] { return Posts() == 4; }, 2 * kTick));
    RunFrames(2 * kTick);
    EXPECT_EQ(Posts(), 4u) << "a 4xx answer is not retried";
    EXPECT_EQ(Handler()->QueueSize(), 0);
}

TEST_F(CrashLogClientTest, AfterMaxEventsPostsNewExceptionsAreIgnored)
{
    InitConfigured(CrashLogConfig(m_Server, R"(,"perf-max-events":"2")"));
    // The endpoint is known before this value is necessarily set, since each has its own lookup;
    // hence a second wait after the one in InitConfigured.
    ASSERT_TRUE(RunUntil([&] { return Handler()->m_MaxEvents == 2; }));
    EXPECT_EQ(Handler()->m_MaxMessagesPerBatch, 10);
    EXPECT_EQ(Handler()->m_SecondsPerBatch, 5);
    Throw("one");
    Throw("two");
    Throw("three");
    ASSERT_TRUE(RunUntil([&] { return Posts() == 2; }, 4 * kTick));
    // Two posts against a limit of 2: new records are now refused, while "three" was queued before
    // the limit was reached and stays there unposted.
    EXPECT_FALSE(Handler()->LoggingAllowed());
    Throw("four");
    EXPECT_EQ(Handler()->QueueSize(), 1) << "only the one left from before";
    RunFrames(2 * kTick);
    EXPECT_EQ(Posts(), 2u);

    // The default limit is 100 posts.
    CrashReporting::ResetForTesting();
    // No wait for the configuration here, so the handler still has its built-in limit.
    Init();
    EXPECT_EQ(Handler()->m_MaxEvents, 100);
    // The count is set by hand instead of sending 99 posts. At 99 of 100 a record is still taken;
    // at 100 it is not, and the queue keeps its single entry although the message is a new one.
    Handler()->m_Messages = 99;
    Throw("the hundredth");
    EXPECT_EQ(Handler()->QueueSize(), 1);
    Handler()->m_Messages = 100;
    Throw("the hundred and first");
    EXPECT_EQ(Handler()->QueueSize(), 1) << "ignored";
}

TEST_F(CrashLogClientTest, AValueThatIsNotANumberLeavesItAndTheLaterOnesAsTheyWereButTheEndpointSet)
{
    // The seconds are served as "2" while the default is 5, so finding 5 afterwards shows that the
    // later value was not applied. The batch size keeps its default of 10. The limit of "100"
    // equals its default and so could not tell the two cases apart.
    m_Server.Serve("/config/production",
                   CrashLogRoute(R"({"perf-events":")" + m_Server.Url("") +
                                 R"(","perf-max-batch-size":"ten","perf-seconds-per-batch":"2","perf-max-events":"100"})"));
    Init();
    Throw("first");
    ASSERT_TRUE(RunUntil([&] { return !Managed::IsNullOrEmpty(Handler()->m_EndPoint); }));
    // The endpoint is set first; a few frames more let the failing value be handled and its error
    // logged.
    RunFrames(5);
    EXPECT_GE(LinesContaining("FormatException", int(OrvexEngine::LogType::Exception)), 1) << "logged as a script error";
    EXPECT_EQ(Handler()->m_MaxMessagesPerBatch, 10);
    // The error left the configuration callback: the values asked for after it keep theirs.
    EXPECT_EQ(Handler()->m_SecondsPerBatch, 5);
    // The error ended one callback, not the client's loop: the record thrown before the
    // configuration arrived is still posted.
    ASSERT_TRUE(RunUntil([&] { return Posts() >= 1; }, 3 * kTick)) << "the loop goes on";
    EXPECT_EQ(Member(Requests(kCrashLogPath)[0].body, "message"), "first");
}

TEST_F(CrashLogClientTest, ASecondInitLogsItsErrorAndChangesNothing)
{
    Init();
    CrashHandler* first = Handler();
    // All three arguments differ from those of the first call, and both the handler and its
    // project id must stay as they were.
    CrashReporting::Init(StringNew("2"), StringNew("v"), StringNew("u"));
    EXPECT_EQ(Handler(), first);
    EXPECT_EQ(Managed::StringToUTF8(first->m_ProjectId), "1");
    EXPECT_EQ(LinesContaining("Already initialized remote logging.", int(OrvexEngine::LogType::Error)), 1);
    // The log is hooked once: one exception, one record.
    Throw("once");
    EXPECT_EQ(Handler()->QueueSize(), 1);
    EXPECT_EQ(Handler()->Peek()->Counter, 1);
}

TEST_F(CrashLogClientTest, LimitedQueuesRefuseOrDropPastTheirLimit)
{
    // The first argument decides what happens beyond the limit: a strict queue raises, a loose one
    // drops the new entry without a sign. The second is the limit.
    LimitedQueue* strict = LimitedQueue::New(true, 2);
    LimitedQueue* loose = LimitedQueue::New(false, 2);
    for (LimitedQueue* queue : {strict, loose})
    {
        queue->Enqueue(StringNew("a"));
        queue->Enqueue(StringNew("b"));
        EXPECT_TRUE(queue->IsFull());
    }
    bool raised = false;
    try
    {
        strict->Enqueue(StringNew("c"));
    }
    catch (const Managed::ManagedException& e)
    {
        raised = true;
        EXPECT_EQ(Managed::StringToUTF8(e.Get()->m_Message), "Limited Queue attempted to exceed limit.");
    }
    // Checked apart from the handler, because an Enqueue that returned normally would skip the
    // checks in the catch block.
    EXPECT_TRUE(raised);
    // The newcomer is lost, not the oldest entry: "a" and "b" are what comes out below.
    loose->Enqueue(StringNew("c"));
    for (LimitedQueue* queue : {strict, loose})
    {
        // Hands over the contents oldest first and leaves the queue empty. The refused "c" must
        // not have got into the strict queue before the raise.
        Managed::Array<Managed::ObjectHeader*>* all = queue->DequeueAll();
        ASSERT_EQ(all->m_Length, 2);
        EXPECT_EQ(Managed::StringToUTF8(static_cast<Managed::StringObject*>(all->Elements()[0])), "a");
        EXPECT_EQ(Managed::StringToUTF8(static_cast<Managed::StringObject*>(all->Elements()[1])), "b");
        EXPECT_EQ(queue->Count(), 0);
    }
    LimitedQueue* unlimited = LimitedQueue::New();
    // IsFull therefore does not tell whether an unlimited queue accepts more; the five entries
    // below all go in.
    EXPECT_TRUE(unlimited->IsFull()) << "an unlimited queue reports full while empty";
    for (int i = 0; i < 5; ++i)
        unlimited->Enqueue(StringNew("x"));
    EXPECT_EQ(unlimited->Count(), 5);
}

TEST_F(CrashLogClientTest, LookupsBeforeTheDownloadAreAnsweredInOrderByTheFirstThatArrives)
{
    m_Server.Serve("/config/production", CrashLogRoute(R"({"a":"1","b":"2","n":5})"));
    Util::OrvexCoroutineManager* coroutines = Util::OrvexCoroutineManager::New();
    Util::ConfigService* service = Util::ConfigService::New(coroutines);
    // The handle keeps the service alive while frames run, until it is freed at the end; a plain
    // local pointer is not something to rely on for that.
    Managed::GCHandle kept = Managed::GCHandleNew(service);
    // Asked in the order "b", "a", the reverse of the answer's members, so the result shows that
    // the order of asking counts. Each of the two lookups starts a download of its own, because
    // nothing is loaded yet.
    service->UrlFor(StringNew("b"), CrashLogProbe::New("first")->Bind<Util::StringCallback>("OnString"));
    service->UrlFor(StringNew("a"), CrashLogProbe::New("second")->Bind<Util::StringCallback>("OnString"));
    ASSERT_TRUE(RunUntil([&] { return Requests("/config/production").size() == 2 && CrashLogProbe::Heard().size() >= 2; }));
    // Lets the remaining download finish, so that an extra answer from it would be in the list
    // before the comparison.
    RunUntil([] { return Foundation::URLConnection::ActiveCount() == 0; });
    RunFrames(5);
    EXPECT_EQ(CrashLogProbe::Heard(), (std::vector<std::string>{"first=2", "second=1"}))
        << "the second download answers nothing";

    // Loaded: answered at once, a number member as null, a missing key only logged.
    CrashLogProbe::Heard().clear();
    service->UrlFor(StringNew("n"), CrashLogProbe::New("number")->Bind<Util::StringCallback>("OnString"));
    service->UrlFor(StringNew("zz"), CrashLogProbe::New("missing")->Bind<Util::StringCallback>("OnString"));
    // Compared with no frame in between, so the number's answer came within the call itself. The
    // callback for the missing key is not called at all, not even with null.
    EXPECT_EQ(CrashLogProbe::Heard(), (std::vector<std::string>{"number=<null>"}));
    EXPECT_EQ(LinesContaining("ConfigService could not find service url for service: zz", int(OrvexEngine::LogType::Error)), 1);
    EXPECT_EQ(Requests("/config/production").size(), 2u) << "no download once loaded";
    Managed::GCHandleFree(kept);
    DestroyHost(coroutines);
}

// An answer with no members is no configuration: the lookups stay queued, nothing downloads again
// until the next lookup, and the next answer with members answers every one of them.
TEST_F(CrashLogClientTest, AnEmptyConfigurationAnswerKeepsTheLookupsQueuedWithoutDownloadingAgain)
{
    m_Server.Serve("/config/production", CrashLogRoute("{}"));
    Util::OrvexCoroutineManager* coroutines = Util::OrvexCoroutineManager::New();
    Util::ConfigService* service = Util::ConfigService::New(coroutines);
    Managed::GCHandle kept = Managed::GCHandleNew(service);
    service->UrlFor(StringNew("a"), CrashLogProbe::New("first")->Bind<Util::StringCallback>("OnString"));
    ASSERT_TRUE(RunUntil([&] { return Requests("/config/production").size() == 1; }));
    RunUntil([] { return Foundation::URLConnection::ActiveCount() == 0; });
    // The request is already over, so these frames are there to let a download started by the
    // empty answer show itself.
    RunFrames(20);
    EXPECT_EQ(Requests("/config/production").size(), 1u) << "the empty answer started more downloads";
    EXPECT_TRUE(CrashLogProbe::Heard().empty());

    // The next lookup starts the next download, which answers both.
    m_Server.Serve("/config/production", CrashLogRoute(R"({"a":"1","b":"2"})"));
    service->UrlFor(StringNew("b"), CrashLogProbe::New("second")->Bind<Util::StringCallback>("OnString"));
    ASSERT_TRUE(RunUntil([&] { return CrashLogProbe::Heard().size() >= 2; }));
    RunUntil([] { return Foundation::URLConnection::ActiveCount() == 0; });
    RunFrames(5);
    // "first" was asked before the empty answer and still comes first, so its place in the queue
    // survived that answer.
    EXPECT_EQ(CrashLogProbe::Heard(), (std::vector<std::string>{"first=1", "second=2"}));
    EXPECT_EQ(Requests("/config/production").size(), 2u);
    Managed::GCHandleFree(kept);
    DestroyHost(coroutines);
}

TEST_F(CrashLogClientTest, AnEndpointThatIsNotAStringLeavesTheClientUnconfigured)
{
    m_Server.Serve("/config/production", CrashLogRoute(R"({"perf-events":5,"perf-max-events":"100"})"));
    Init();
    Throw("waiting");
    // Three ticks give the client several chances to take the number for an address or to post
    // without one.
    RunFrames(3 * kTick);
    EXPECT_TRUE(Managed::IsNullOrEmpty(Handler()->m_EndPoint));
    EXPECT_EQ(Posts(), 0u);
    EXPECT_EQ(Handler()->QueueSize(), 1);
    // Once the service names it, the record goes.
    m_Server.Serve("/config/production", CrashLogRoute(CrashLogConfig(m_Server)));
    // The configuration is loaded for good; a fresh client reads the new answer.
    CrashReporting::ResetForTesting();
    // The reset dropped the old queue together with its client, so "waiting" is gone and a new
    // exception is thrown for the post.
    InitConfigured(CrashLogConfig(m_Server));
    Throw("now");
    EXPECT_TRUE(RunUntil([&] { return Posts() == 1; }, 3 * kTick));
}

TEST_F(CrashLogClientTest, StatusCodesComeFromTheStatusLine)
{
    struct Case
    {
        const char* status;
        int32_t code;
    };
    // The code is the second part of the line, and the reason may be absent: "HTTP/1.1 500" gives
    // 500. A null line, a line without a second part and a part that is not a number all give 0
    // instead of an error.
    const Case cases[] = {{"HTTP/1.1 204 No Content", 204}, {"HTTP/1.1", 0},        {nullptr, 0},
                          {"HTTP/1.0 404 Not Found", 404},  {"HTTP/1.1 abc OK", 0}, {"HTTP/1.1 500", 500}};
    for (const Case& c : cases)
        EXPECT_EQ(Util::BaseWWW::StatusCodeOf(c.status != nullptr ? StringNew(c.status) : nullptr), c.code)
            << (c.status != nullptr ? c.status : "null");
}

TEST_F(CrashLogClientTest, APostWithoutBodyGoesAsAGetWithAcceptAndTheCustomHeadersOnly)
{
    Util::OrvexCoroutineManager* coroutines = Util::OrvexCoroutineManager::New();
    Util::Rest* rest = Util::Rest::New(coroutines, Util::WWWFactory::New());
    Managed::GCHandle kept = Managed::GCHandleNew(rest);
    Util::RestParams* params = Util::RestParams::New();
    params->url = StringNew(m_Server.Url("/ok").c_str());
    // The verb says Post but the body stays unset, and it is the missing body that decides: the
    // server must see a GET.
    params->verb = int32_t(Util::RestVerb::Post);
    Managed::DictionarySet(params->customHeaders, StringNew("X-Extra"), StringNew("1"));
    params->resultCallback = CrashLogProbe::New("get")->Bind<Util::WWWCallback>("OnWWW");
    rest->Execute(params);
    ASSERT_TRUE(RunUntil([] { return !CrashLogProbe::Heard().empty(); }));
    EXPECT_EQ(CrashLogProbe::Heard()[0], "get=200");
    const std::vector<LoopbackHttpServer::Request> seen = Requests("/ok");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    // The server's header table is keyed in lower case, so "X-Extra" is looked up as "x-extra".
    EXPECT_EQ(seen[0].headers.at("accept"), "*/*");
    EXPECT_EQ(seen[0].headers.at("x-extra"), "1");
    EXPECT_EQ(seen[0].headers.count("content-type"), 0u);
    Managed::GCHandleFree(kept);
    DestroyHost(coroutines);
}

TEST_F(CrashLogClientTest, AnAnswersTextFormShowsItsErrorHeadersAndBodyButNoCookie)
{
    LoopbackHttpServer::Route served = CrashLogRoute("fine");
    // Raw header lines, each with its own line end. One is secret and one is not, so the test can
    // tell hiding one value from dropping all of them.
    served.extraHeaders = "Set-Cookie: session=s3cret\r\nX-Kind: plain\r\n";
    m_Server.Serve("/served", served);
    m_Server.Serve("/refused", CrashLogRoute("nope", 403, "Forbidden"));
    Util::OrvexCoroutineManager* coroutines = Util::OrvexCoroutineManager::New();
    Util::Rest* rest = Util::Rest::New(coroutines, Util::WWWFactory::New());
    Managed::GCHandle kept = Managed::GCHandleNew(rest);
    // Fetches one path and returns the answer's text form. The list is emptied first, since the
    // wait ends at the first entry and an old one would end it at once. The path doubles as the
    // probe's tag.
    auto fetch = [&](const char* path)
    {
        CrashLogProbe::Heard().clear();
        Util::RestParams* params = Util::RestParams::New();
        params->url = StringNew(m_Server.Url(path).c_str());
        params->resultCallback = CrashLogProbe::New(path)->Bind<Util::WWWCallback>("OnWWW");
        rest->Execute(params);
        EXPECT_TRUE(RunUntil([] { return !CrashLogProbe::Heard().empty(); }));
        return CrashLogProbe::LastText();
    };
    const std::string ok = fetch("/served");
    // A position of 0 means the text starts with the headers, so a successful answer has no error
    // line in front.
    EXPECT_EQ(ok.rfind("Headers:\n", 0), 0u) << "no error line: " << ok;
    // Header names appear in upper case in the text form, and the cookie's name stays visible
    // while its value is replaced.
    EXPECT_NE(ok.find("  key:SET-COOKIE value:<redacted>\n"), std::string::npos) << ok;
    EXPECT_NE(ok.find("  key:X-KIND value:plain\n"), std::string::npos) << ok;
    EXPECT_EQ(ok.find("s3cret"), std::string::npos) << ok;
    EXPECT_NE(ok.find("\nBody:fine\n"), std::string::npos) << ok;

    const std::string refused = fetch("/refused");
    EXPECT_EQ(CrashLogProbe::Heard()[0], "/refused=403");
    EXPECT_EQ(refused.rfind("Error:", 0), 0u) << refused;
    // The status line is stored among the headers under STATUS and listed first.
    EXPECT_NE(refused.find("\nHeaders:\n  key:STATUS value:HTTP/1.1 403 Forbidden\n"), std::string::npos) << refused;
    Managed::GCHandleFree(kept);
    DestroyHost(coroutines);
}

TEST_F(CrashLogClientTest, ChecksShareTheirCallbacksAndOnlyAnEchoMeansConnected)
{
    int32_t firstCheck = -1;
    bool releaseFirst = false;
    int32_t answer = 7;
    // Holds back the first check and answers the later ones, so the second check overtakes it. The
    // lambda refers to this test's locals, so it must not be called after they are gone; another
    // runner takes its place further down.
    Util::SetPingRunner(
        [&](int32_t check)
        {
            if (firstCheck < 0)
                firstCheck = check;
            if (check == firstCheck)
                return releaseFirst ? answer : Util::kPingPending;
            return answer;
        });
    Util::OrvexCoroutineManager* coroutines = Util::OrvexCoroutineManager::New();
    Util::Rest* rest = Util::Rest::New(coroutines, Util::WWWFactory::New());
    Managed::GCHandle kept = Managed::GCHandleNew(rest);
    rest->InternetConnected(CrashLogProbe::New("a")->Bind<Util::BoolCallback>("OnBool"));
    rest->InternetConnected(CrashLogProbe::New("b")->Bind<Util::BoolCallback>("OnBool"));
    RunFrames(3);
    // One echo from the second check answers both callbacks in the order they were added, although
    // the first check is still pending.
    EXPECT_EQ(CrashLogProbe::Heard(), (std::vector<std::string>{"a=true", "b=true"}));
    releaseFirst = true;
    RunFrames(3);
    // Both callbacks were used up by the earlier echo, so the late one finds an empty list and
    // nobody is called twice.
    EXPECT_EQ(CrashLogProbe::Heard().size(), 2u) << "the later check answers nobody";

    // No echo (timed out or failed): not connected.
    CrashLogProbe::Heard().clear();
    // A negative answer ends the check at once, unlike kPingPending, which keeps it waiting.
    answer = -1;
    rest->InternetConnected(CrashLogProbe::New("c")->Bind<Util::BoolCallback>("OnBool"));
    RunFrames(2);
    EXPECT_EQ(CrashLogProbe::Heard(), (std::vector<std::string>{"c=false"}));

    // No answer at all: false after ten seconds.
    CrashLogProbe::Heard().clear();
    Util::SetPingRunner([](int32_t) { return Util::kPingPending; });
    rest->InternetConnected(CrashLogProbe::New("d")->Bind<Util::BoolCallback>("OnBool"));
    // 400 frames are 8 s, below the limit of ten; 200 more make 12 s, above it. The answer must
    // fall between the two checks.
    RunFrames(400);
    EXPECT_TRUE(CrashLogProbe::Heard().empty());
    RunFrames(200);
    EXPECT_EQ(CrashLogProbe::Heard(), (std::vector<std::string>{"d=false"}));
    Managed::GCHandleFree(kept);
    DestroyHost(coroutines);
}

TEST_F(CrashLogClientTest, TextFormsListTheRequestAndHideSecretHeaders)
{
    Util::RestParams* params = Util::RestParams::New();
    params->url = StringNew("https://h/x");
    Managed::DictionarySet(params->customHeaders, StringNew("Authorization"), StringNew("Bearer abc"));
    Managed::DictionarySet(params->customHeaders, StringNew("X-A"), StringNew("1"));
    // Get, the accept type and the null body are defaults, as just the address and the headers
    // were set. Headers are listed in the order they were added, and a secret one keeps its name.
    EXPECT_EQ(Managed::StringToUTF8(params->ToString()),
              "verb:Get\nurl:https://h/x\naccept-type:*/*\nbody:<null>\ncustomHeaders:\n"
              "  key:Authorization value:<redacted>\n  key:X-A value:1\n");
    params->verb = int32_t(Util::RestVerb::Post);
    params->body = StringNew("{}");
    // Writes the report without sending anything. The null result takes the branch that says there
    // was none, and the headers are hidden in the same way as in ToString.
    Util::Rest::LogError(params, nullptr, StringNew("why"));
    EXPECT_EQ(LinesContaining("REST Failed. Request was:\nverb:Post\nurl:https://h/x\naccept-type:*/*\nbody:{}\n"
                              "customHeaders:\n  key:Authorization value:<redacted>\n  key:X-A value:1\n"
                              "Result:\nThere was no result\nReason:\nwhy",
                              int(OrvexEngine::LogType::Warning)),
              1);
}

TEST_F(CrashLogClientTest, ABehavioursExceptionReachesTheServerEndToEnd)
{
    m_Server.Serve("/config/production", CrashLogRoute(CrashLogConfig(m_Server)));
    Init();
    ::MonoBehaviour& thrower =
        m_World->AddBehaviour(m_World->MakeGameObject("Thrower"), Managed::ClassOf<CrashLogThrower>(), "T");
    (void)thrower;
    // Nothing calls the client here: the frame driver runs Update, the exception is logged,
    // CrashLogDispatch passes the line to the application's handlers, and the client queues it
    // there.
    ASSERT_TRUE(RunUntil([&] { return Posts() == 1; }, 3 * kTick));
    // One more tick, so a second post for the same exception, for instance from a log line handled
    // twice, would be seen by the count below.
    RunFrames(kTick);
    const std::vector<LoopbackHttpServer::Request> posts = Requests(kCrashLogPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(Members(posts[0].body).size(), 10u);
    EXPECT_EQ(Member(posts[0].body, "log_level"), "Exception");
    // Searched for instead of compared, because the logged message may hold more than the
    // exception's own text.
    EXPECT_NE(Member(posts[0].body, "message").find("the thrower gave up"), std::string::npos) << posts[0].body;
    EXPECT_NE(Member(posts[0].body, "stack_trace").find("CrashLogThrower"), std::string::npos) << posts[0].body;
}

TEST_F(CrashLogClientTest, SecretsNeverLeaveInAReport)
{
    struct Case
    {
        const char* text;
        const char* scrubbed;
    };
    // The name must match a whole query parameter: "token" is hidden, "mytoken" is kept. A value
    // ends at "&", a space or a quote, so the text after it survives. Credentials count only
    // before the host: the "@" in a path or a mail address is left alone.
    const Case cases[] = {
        {"GET https://h/login?access_token=abc&fid=7 failed", "GET https://h/login?access_token=<redacted>&fid=7 failed"},
        {"https://u:p@h/x", "https://<redacted>@h/x"},
        {"x https://h/a?fid=1&token=t1 y", "x https://h/a?fid=1&token=<redacted> y"},
        {"'https://h/?password=pw'", "'https://h/?password=<redacted>'"},
        {"https://h/?mytoken=keep&fid=1", "https://h/?mytoken=keep&fid=1"},
        {"mail a@b.c, https://h/x@y", "mail a@b.c, https://h/x@y"},
        {"no url here", "no url here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::RedactSecrets(c.text), c.scrubbed) << c.text;

    InitConfigured(CrashLogConfig(m_Server));
    Throw("GET https://h/login?access_token=abc&fid=7 failed");
    Throw("GET https://h/login?access_token=xyz&fid=7 failed");
    // The two texts differ just in the token, so one record means that the secret was removed
    // before the records were compared, not merely when the post was written.
    ASSERT_EQ(Handler()->QueueSize(), 1) << "the same text but the token folds";
    ASSERT_TRUE(RunUntil([&] { return Posts() == 1; }, 2 * kTick));
    const std::string body = Requests(kCrashLogPath)[0].body;
    EXPECT_EQ(Member(body, "message"), "GET https://h/login?access_token=<redacted>&fid=7 failed");
    EXPECT_EQ(Member(body, "counter"), "2");
    // Searches the whole body, so the token must not turn up in another member either.
    EXPECT_EQ(body.find("abc"), std::string::npos);
}

TEST_F(CrashLogClientTest, AnAddressThatIsNotHttpsSendsNothingAndSaysSoOnce)
{
    // Made without TLS mode, so its address starts with http. It does serve a usable
    // configuration, so the scheme alone can keep the client from it.
    LoopbackHttpServer plain;
    plain.Serve("/config/production", CrashLogRoute(CrashLogConfig(m_Server)));
    GetCrashLogSettings().configServiceBase = plain.Url("");
    Init();
    Throw("kept");
    // Three ticks with a waiting record make the client try repeatedly, yet the error may appear
    // just once.
    RunFrames(3 * kTick);
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_EQ(Posts(), 0u);
    EXPECT_EQ(LinesContaining("CrashLog: the configured address is not an https URL; nothing is sent",
                              int(OrvexEngine::LogType::Error)),
              1);
    EXPECT_EQ(LinesContaining(plain.Url("")), 0) << "the address is not logged";

    // An https service that names a plain endpoint: refused too.
    CrashReporting::ResetForTesting();
    // Both the once-only report and the noted lines start afresh, so the count of 1 at the end
    // belongs to this second half.
    Util::ResetCrashLogReportsForTesting();
    CrashLogLines().clear();
    GetCrashLogSettings().configServiceBase = m_Server.Url("");
    m_Server.Serve("/config/production", CrashLogRoute(R"({"perf-events":")" + plain.Url("") + R"("})"));
    Init();
    Throw("kept");
    RunFrames(3 * kTick);
    // The configuration itself was downloaded over https; the address in it is refused before it
    // becomes the endpoint.
    EXPECT_TRUE(Managed::IsNullOrEmpty(Handler()->m_EndPoint));
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_EQ(LinesContaining("CrashLog: the configured address is not an https URL; nothing is sent"), 1);
}

TEST_F(CrashLogClientTest, AnOversizedConfigurationAnswerIsRefused)
{
    // The padding of 70000 characters takes the answer over the limit of 65536 bytes. The JSON is
    // valid and names a usable endpoint, so size is the sole reason for the client to stay
    // unconfigured.
    m_Server.Serve("/config/production",
                   CrashLogRoute(R"({"perf-events":")" + m_Server.Url("") + R"(","pad":")" + std::string(70000, 'x') + "\"}"));
    Init();
    Throw("kept");
    RunFrames(2 * kTick);
    EXPECT_TRUE(Managed::IsNullOrEmpty(Handler()->m_EndPoint));
    // At least one, since a tick with a waiting record asks for the configuration again and may
    // log the refusal again.
    EXPECT_GE(LinesContaining("over 64 KiB", int(OrvexEngine::LogType::Warning)), 1);
    EXPECT_EQ(Posts(), 0u);
}
} // namespace CrashLogClientTesting
