// One cycle of the remote data manager against the builder's server files on the test web
// server, a case per way the server answers: what the sets heard, what was asked of the server,
// and what content, cache, CRC and download root are left.

#include "Game/Services/tests/RemoteDataTestSupport.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <algorithm>
#include <functional>

namespace RemoteDataTests
{
namespace
{
// The start speed 12 differs from the 18 in the served file, so finding 12 after a cycle proves
// that the old document survived.
const char* const kOlderTweakables = "<tweakables><startSpeed>12</startSpeed></tweakables>";
const char* const kTweakablesCache = "qvtweakables01.dat";

// OneCycle uses the fields in a fixed order: arrange, then the manager is made, moreSets are
// added, the cycle runs, and check comes last. An arrange step therefore has no manager to work on
// and can only prepare routes, preferences, caches and the app.
struct CycleCase
{
    const char* name;
    // Before the manager is made (routes, stored preferences and caches).
    std::function<void(RemoteDataTest&)> arrange;
    // After the cycle ended.
    std::function<void(RemoteDataTest&, cRemoteDataManager&)> check;
    // More sets on the manager's object, beside the tunables.
    std::vector<const char*> moreSets = {};
};

// What an earlier download left: the older tunables, cached, with their CRC stored.
void CachedOlderTweakables(RemoteDataTest& t)
{
    t.UseCached("tweakables", kTweakablesCache, kOlderTweakables);
}

// The tunables set still holds the older text: document, cache and stored CRC.
void KeptOlderTweakables(RemoteDataTest& t)
{
    // The document is only searched for the element, while the cache below has to match the older
    // text byte for byte.
    EXPECT_NE(t.Content(t.m_Tweakables).find("<startSpeed>12</startSpeed>"), std::string::npos) << t.Content(t.m_Tweakables);
    EXPECT_EQ(t.Cache(kTweakablesCache), kOlderTweakables);
    // The stored CRC has to stay that of the older text. If the listed CRC were stored beside old
    // content, the next cycle would take the set as unchanged and not download it.
    EXPECT_EQ(t.Pref("m_Prefs_tweakables"), RemoteDataTest::ListedCrc(kOlderTweakables));
}

// Serves the usual list with a "urls" object added that names the given root. The rest of the list
// stays as ListWith provides it, so a cycle that refuses the root still has its sets to hand out.
void RouteRoot(RemoteDataTest& t, const std::string& root)
{
    t.Route("brisko-data", "crc.json", t.ListWith([&](JSONObject& list) {
        JSONObject urls = JSONObject::NewObject();
        urls.SetField("root", JSONObject(root));
        list.SetField("urls", urls);
    }));
}

// A root that is refused: an error, the stored root kept, and the list still handed out.
void RefusedRoot(RemoteDataTest& t, cRemoteDataManager& manager, const std::string& root)
{
    EXPECT_TRUE(RemoteDataTest::ErrorSaid("Remote data root refused: " + root));
    EXPECT_EQ(RemoteDataTest::Pref("main_crc"), t.Root("brisko-data"));
    // A refusal is not a failed download: the cycle reaches the same end state as one whose list
    // names no root.
    EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_DOWNLOADED_CRC);
    EXPECT_EQ(RemoteDataTest::Heard("tweakables"), 1);
    // A single request for the list shows that the refusal started no second pass.
    EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/crc.json"), 1);
}

// Each case changes only what it needs on the server or the device, so the checks lean on the
// default routes for the rest. The position in this table gives the test its name, and a case put
// in the middle renumbers those after it.
const CycleCase kCycleCases[] = {
    {"a fresh device downloads, applies, caches and raises every listed set", [](RemoteDataTest&) {},
     [](RemoteDataTest& t, cRemoteDataManager& manager)
     {
         // Sorting takes the order of arrival out of the comparison. A set raised twice would
         // still make the vector longer and fail it.
         std::vector<std::string> heard = Processed();
         std::sort(heard.begin(), heard.end());
         EXPECT_EQ(heard, (std::vector<std::string>{"config", "qv_message", "tweakables"})) << "each once";
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_DOWNLOADED_CRC);
         EXPECT_EQ(manager.m_FailureCount, 0);
         // The served text is the one reference for all three places a download ends up in: the
         // document, the cache file and the stored CRC.
         const std::string served = t.Served("tweakables.xml");
         EXPECT_EQ(t.Content(t.m_Tweakables), served);
         EXPECT_EQ(t.Cache(kTweakablesCache), served);
         EXPECT_EQ(t.Pref("m_Prefs_tweakables"), RemoteDataTest::ListedCrc(served));
         EXPECT_EQ(t.Cache("qvconf01.dat"), t.Served("config.json"));
         // These preferences are not written by the test. They show that the config and news sets
         // were processed after their download, beyond being cached; state 1 marks a new message.
         EXPECT_EQ(RemoteDataTest::PrefInt("crc_config_v_key"), 100);
         EXPECT_EQ(RemoteDataTest::PrefInt("crc_qv_message_state_key"), 1);
         EXPECT_EQ(RemoteDataTest::Pref("crc_qv_message_title_key"), "Field report");
         // The list has to be the first request, because its CRCs decide which sets are downloaded
         // at all.
         EXPECT_EQ(t.RequestedPaths().front(), "/brisko-data/brisko/ios/crc.json") << "\"main_crc\" names the root";
         for (const auto& request : t.m_Server.Requests())
             EXPECT_NE(request.path.find("?rnd="), std::string::npos) << request.path;
     }},
    {"an unchanged CRC raises the callback once with the cached content and asks for nothing",
     [](RemoteDataTest& t) { t.UseCached("tweakables", kTweakablesCache, t.Served("tweakables.xml")); },
     [](RemoteDataTest& t, cRemoteDataManager&)
     {
         // Raised once with no request for the file, so the content can only have come from the
         // cache.
         EXPECT_EQ(RemoteDataTest::Heard("tweakables"), 1);
         EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/tweakables.xml"), 0);
         EXPECT_EQ(t.Content(t.m_Tweakables), t.Served("tweakables.xml"));
     }},
    {"one changed byte takes the failure path and keeps the old content and CRC",
     [](RemoteDataTest& t)
     {
         // The older text is cached first so that the failure has something to fall back on.
         CachedOlderTweakables(t);
         std::string changed = t.Served("tweakables.xml");
         // Only the first digit is replaced, so 18 becomes 98. The text keeps its length and still
         // parses, and the list still carries the CRC of the unchanged text, which leaves the
         // checksum as the one thing that can tell them apart. The served file has to contain "18"
         // for the index to be valid.
         changed[changed.find("18")] = '9';
         t.Route("brisko-data", "tweakables.xml", changed);
     },
     [](RemoteDataTest& t, cRemoteDataManager&)
     {
         // A failed set download still raises the callback, with the content that was kept.
         EXPECT_EQ(RemoteDataTest::Heard("tweakables"), 1);
         EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/tweakables.xml"), 1);
         KeptOlderTweakables(t);
     }},
    {"a new root on an allowed host restarts the cycle from it",
     [](RemoteDataTest& t)
     {
         RouteRoot(t, t.Root("mirror"));
         // The mirror needs the sets as well as the list, since the restarted cycle takes every
         // file from the new root. Its list is the served one, not the one altered above.
         for (const char* file : {"crc.json", "config.json", "qv_message.xml", "tweakables.xml"})
             t.Route("mirror", file, t.Served(file));
     },
     [](RemoteDataTest& t, cRemoteDataManager& manager)
     {
         // The accepted root is stored under "main_crc", the preference that names the root for
         // the list download.
         EXPECT_EQ(RemoteDataTest::Pref("main_crc"), t.Root("mirror"));
         EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/crc.json"), 1);
         EXPECT_EQ(t.Requested("/mirror/brisko/ios/crc.json"), 1);
         EXPECT_EQ(t.Requested("/mirror/brisko/ios/tweakables.xml"), 1);
         EXPECT_EQ(RemoteDataTest::Heard("tweakables"), 1) << "only the second list was handed out";
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_DOWNLOADED_CRC);
     }},
    {"a root on another host is refused and the cycle goes on",
     [](RemoteDataTest& t) { RouteRoot(t, "10.1.2.3/brisko-data"); },
     [](RemoteDataTest& t, cRemoteDataManager& manager) { RefusedRoot(t, manager, "10.1.2.3/brisko-data"); }},
    {"a root whose host part hides another host behind \"@\" is refused",
     [](RemoteDataTest& t)
     { RouteRoot(t, t.Root("x").substr(0, t.Root("x").find('/')) + "@evil.example/brisko-data"); },
     [](RemoteDataTest& t, cRemoteDataManager& manager) {
         // The part before the first slash is the allowed host. With "@" behind it, a URL reads
         // that part as user info and evil.example as the host, so comparing only the beginning of
         // the root would let it pass. The expected error repeats the root exactly as it was
         // listed.
         RefusedRoot(t, manager, t.Root("x").substr(0, t.Root("x").find('/')) + "@evil.example/brisko-data");
     }},
    {"a root on the allowed host with \"@\" in its path is refused",
     [](RemoteDataTest& t) { RouteRoot(t, t.Root("a@b")); },
     [](RemoteDataTest& t, cRemoteDataManager& manager) { RefusedRoot(t, manager, t.Root("a@b")); }},
    {"two failures end the cycle, run the gate and raise no set; the retry went to the built-in root",
     [](RemoteDataTest& t)
     {
         t.Route("brisko-data", "crc.json", "down", 500);
         t.MakeApp(100);
         // No config arrives in this cycle, so the gate can only use the stored v. With the app at
         // 100 and v at 200 it has to suggest an update, which makes its run visible as an alert.
         OrvexEngine::PlayerPrefs::SetInt(Str("crc_config_v_key"), 200);
     },
     [](RemoteDataTest& t, cRemoteDataManager& manager)
     {
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_NONE);
         EXPECT_EQ(manager.m_FailureCount, 2);
         EXPECT_TRUE(Processed().empty());
         // The whole vector is compared, so the order counts too: first the stored root, then the
         // built-in one, and no third try.
         EXPECT_EQ(t.RequestedPaths(), (std::vector<std::string>{"/brisko-data/brisko/ios/crc.json", "/builtin/brisko/ios/crc.json"}));
         // The expected text stops at "?rnd=" because the number behind it changes with each
         // request.
         EXPECT_TRUE(RemoteDataTest::ErrorSaid("Error in request to http://" + t.Root("brisko-data") + "/brisko/ios/crc.json?rnd="));
         EXPECT_TRUE(RemoteDataTest::ErrorSaid("Error in request to http://" + t.Root("builtin") + "/brisko/ios/crc.json?rnd="));
         // The assertion also guards the index in the next check.
         ASSERT_EQ(UIKit::AlertView::ShownAlerts().size(), 1u) << "the gate ran with the stored v";
         EXPECT_EQ(UIKit::AlertView::ShownAlerts()[0].m_Message, "A new version is available. Update now?");
     }},
    {"a list that is no JSON object (a list, an empty body) ends the cycle without a retry or the gate",
     [](RemoteDataTest& t)
     {
         t.Route("brisko-data", "crc.json", "[1, 2]");
         t.Route("builtin", "crc.json", "");
         t.MakeApp(100);
         // Versions 100 and 200 would bring up an alert if the gate ran. Without them the check
         // for no alerts would pass whatever the cycle did.
         OrvexEngine::PlayerPrefs::SetInt(Str("crc_config_v_key"), 200);
     },
     [](RemoteDataTest& t, cRemoteDataManager& manager)
     {
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_NONE);
         // The reply arrived and was refused for its content. That counts as one failure, but
         // unlike a failed request it brings no second try within the cycle.
         EXPECT_EQ(manager.m_FailureCount, 1);
         EXPECT_EQ(t.RequestedPaths(), (std::vector<std::string>{"/brisko-data/brisko/ios/crc.json"}));
         EXPECT_TRUE(Processed().empty());
         EXPECT_TRUE(UIKit::AlertView::ShownAlerts().empty());
         // The next cycle goes to the built-in root, whose empty body is no list either.
         manager.StartCRCDownload();
         t.RunCycle(&manager);
         EXPECT_EQ(t.Requested("/builtin/brisko/ios/crc.json"), 1);
         // The count carries over from the first cycle, 1 + 1 = 2, since no list was accepted in
         // between.
         EXPECT_EQ(manager.m_FailureCount, 2);
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_NONE);
     }},
    {"a set body over the limit fails and keeps the content",
     [](RemoteDataTest& t)
     {
         CachedOlderTweakables(t);
         // 2 << 20 is 2,097,152 spaces, with the two tags 2,097,177 bytes. The text is well-formed
         // XML and its own CRC is listed below, so its size is the only reason left to fail it.
         const std::string big = "<tweakables>" + std::string(2 << 20, ' ') + "</tweakables>";
         t.Route("brisko-data", "tweakables.xml", big);
         t.Route("brisko-data", "crc.json", t.ListWith([&](JSONObject& list) {
             JSONObject crcs = list.GetField("crcs");
             // std::stoi works here because the list form is signed: 0xE8B7BE43 is listed as
             // -390611389, while the unsigned 3904355907 would be out of range for an int.
             crcs.SetField("tweakables", JSONObject(Json::Value(std::stoi(RemoteDataTest::ListedCrc(big)))));
             list.SetField("crcs", crcs);
         }));
     },
     [](RemoteDataTest& t, cRemoteDataManager&)
     {
         EXPECT_TRUE(RemoteDataTest::ErrorSaid("Remote data too large: http://" + t.Root("brisko-data") + "/brisko/ios/tweakables.xml?rnd="));
         EXPECT_EQ(RemoteDataTest::Heard("tweakables"), 1) << "through the failure path";
         KeptOlderTweakables(t);
     }},
    {"a list over the limit is a failed list download",
     [](RemoteDataTest& t) { t.Route("brisko-data", "crc.json", std::string(2 << 20, ' ') + "{}"); },
     [](RemoteDataTest& t, cRemoteDataManager& manager)
     {
         // JSON allows white space in front of a value, so this body would parse to an empty
         // object. Only its size makes it a failure, and it takes the same retry as a server
         // error.
         EXPECT_TRUE(RemoteDataTest::ErrorSaid("Remote data too large: http://" + t.Root("brisko-data") + "/brisko/ios/crc.json?rnd="));
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_NONE) << "after the retry failed too";
         EXPECT_TRUE(Processed().empty());
     }},
    {"XML that does not parse keeps document, cache and CRC and raises nothing",
     [](RemoteDataTest& t)
     {
         CachedOlderTweakables(t);
         // The closing tweakables tag is missing. The CRC of this very text is listed, so the
         // checksum passes and parsing is the step that fails.
         const std::string broken = "<tweakables><startSpeed>19</startSpeed>";
         t.Route("brisko-data", "tweakables.xml", broken);
         t.Route("brisko-data", "crc.json", t.ListWith([&](JSONObject& list) {
             JSONObject crcs = list.GetField("crcs");
             crcs.SetField("tweakables", JSONObject(Json::Value(std::stoi(RemoteDataTest::ListedCrc(broken)))));
             list.SetField("crcs", crcs);
         }));
     },
     [](RemoteDataTest& t, cRemoteDataManager&)
     {
         // Unlike a wrong checksum or an oversized body, which raise the callback once with the
         // old content, a text that does not parse raises nothing.
         EXPECT_EQ(RemoteDataTest::Heard("tweakables"), 0);
         EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/tweakables.xml"), 1);
         KeptOlderTweakables(t);
     }},
    {"a fractional CRC stops the list there, the entries before it (by name) handed out",
     [](RemoteDataTest& t)
     {
         t.Route("brisko-data", "alpha.xml", "<alpha/>");
         t.Route("brisko-data", "crc.json", t.ListWith([&](JSONObject& list) {
             JSONObject crcs = list.GetField("crcs");
             // JSONObject keeps its members sorted by name, so the list is written as alpha, beta,
             // config, qv_message, tweakables. The walk hands out "alpha" and stops at 1.5.
             crcs.SetField("beta", JSONObject(Json::Value(1.5)));
             crcs.SetField("alpha", JSONObject(Json::Value(std::stoi(RemoteDataTest::ListedCrc("<alpha/>")))));
             list.SetField("crcs", crcs);
         }));
     },
     [](RemoteDataTest& t, cRemoteDataManager& manager)
     {
         EXPECT_EQ(Processed(), (std::vector<std::string>{"alpha"}));
         // Stopping in the middle of the list is not a failed cycle: the end state is the usual
         // one.
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_DOWNLOADED_CRC);
         EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/tweakables.xml"), 0);
         EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/config.json"), 0) << "\"config\" comes after \"beta\"";
     },
     {"alpha", "beta"}},
    {"the list is walked in its own order, not by name",
     [](RemoteDataTest& t)
     {
         t.Route("brisko-data", "zeta.xml", "<zeta/>");
         t.Route("brisko-data", "alpha.xml", "<alpha/>");
         // The list is written by hand because a JSONObject would sort the names. In this text
         // "zeta" stands before the faulty "beta" and "alpha" after it, so a walk by name would
         // raise "alpha" where the walk in list order raises "zeta".
         t.Route("brisko-data", "crc.json",
                 "{\"crcs\": {\"zeta\": " + RemoteDataTest::ListedCrc("<zeta/>") +
                     ", \"beta\": 1.5, \"alpha\": " + RemoteDataTest::ListedCrc("<alpha/>") + "}}");
     },
     [](RemoteDataTest& t, cRemoteDataManager& manager)
     {
         EXPECT_EQ(Processed(), (std::vector<std::string>{"zeta"})) << "\"alpha\" comes after \"beta\"";
         EXPECT_EQ(t.Requested("/brisko-data/brisko/ios/alpha.xml"), 0);
         EXPECT_EQ(manager.m_State, cRemoteDataManager::STATE_DOWNLOADED_CRC);
     },
     {"alpha", "beta", "zeta"}},
};

// GoogleTest finds this overload through the namespace of CycleCase, so it has to stay in the same
// one. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const CycleCase& c, std::ostream* out)
{
    *out << c.name;
}

// The cases get the fixture as a plain RemoteDataTest&, so this class adds only the parameter.
class RemoteDataCycleTest : public RemoteDataTest, public ::testing::WithParamInterface<CycleCase>
{
};

TEST_P(RemoteDataCycleTest, OneCycle)
{
    GetParam().arrange(*this);
    cRemoteDataManager* manager = MakeManager();
    // The extra sets have to be on the object before the first frame of the cycle. Each gets a
    // cache file of its own, "alpha" for instance "qvalpha.dat", since two sets with one file name
    // are not both accepted.
    for (const char* name : GetParam().moreSets)
        AddSet(name, cRemoteData::XML, (std::string("qv") + name + ".dat").c_str());
    RunCycle(manager);
    SCOPED_TRACE(GetParam().name);
    GetParam().check(*this, *manager);
}

// The refresh the timer starts comes in the middle of a run: its cache busters must leave the
// engine's random numbers (which lay the track) where they were.
TEST_F(RemoteDataTest, TheTimedRefreshLeavesTheEngineRandomNumbersAlone)
{
    cRemoteDataManager* manager = MakeManager();
    RunCycle(manager);
    // The number of requests so far is the mark by which the loop below notices that the timer has
    // started a refresh.
    const size_t firstCycle = m_Server.Requests().size();
    ASSERT_GT(firstCycle, 0u);
    manager->m_NextRunTimeInSeconds = 1;
    SeedGlobalRandom(7);
    const RandomState before = GetGlobalRandomState();
    // The loop ends with the first new request. The limit of 4000 frames keeps the test from
    // hanging if the timer never fires.
    for (int i = 0; i < 4000 && m_Server.Requests().size() == firstCycle; ++i)
        RemoteFrame();
    // The period is taken away while the refresh runs to its end, so the timer does not start
    // another one meanwhile.
    manager->m_NextRunTimeInSeconds = 0;
    RunCycle(manager);
    ASSERT_GT(m_Server.Requests().size(), firstCycle) << "the timer started no refresh";
    const RandomState after = GetGlobalRandomState();
    // The seed alone would not show a draw. All four words of the state are compared with those
    // taken just before the frames ran.
    EXPECT_TRUE(after.x == before.x && after.y == before.y && after.z == before.z && after.w == before.w);
    for (const auto& request : m_Server.Requests())
    {
        const size_t at = request.path.find("?rnd=");
        ASSERT_NE(at, std::string::npos) << request.path;
        // 5 is the length of "?rnd=", so only the digits remain.
        const std::string digits = request.path.substr(at + 5);
        // Checked before the conversion: std::stol throws on an empty or non-numeric text, and
        // nine digits fit even a 32-bit long.
        ASSERT_TRUE(!digits.empty() && digits.size() <= 9 &&
                    std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            << request.path;
        const long n = std::stol(digits);
        // The lower bound is included and the upper one is not, so a number has eight or nine
        // digits.
        EXPECT_GE(n, 10000000L) << request.path;
        EXPECT_LT(n, 999999999L) << request.path;
    }
}

// The names of the cases hold spaces and punctuation, which GoogleTest does not accept in a test
// name, so the index is used and the text appears in the trace instead.
INSTANTIATE_TEST_SUITE_P(Server, RemoteDataCycleTest, ::testing::ValuesIn(kCycleCases),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return "Case" + std::to_string(info.index); });
} // namespace
} // namespace RemoteDataTests
