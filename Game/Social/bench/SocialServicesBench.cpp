// The social services' parsers against their bare work. A Game Center score page of 20 friends'
// entries with 1,000 registered players, against splitting the same text and parsing its numbers
// alone; the Facebook friends answer of 5,000 friends turned into entries, against the codec's
// decode alone. The console is silenced (each friend's entry writes one debug line).

#include "Game/Social/FacebookUtil.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kSocialServicesBenchPlayers = 1000;
constexpr int kSocialServicesBenchEntries = 20;
constexpr int kSocialServicesBenchFriends = 5000;

int SocialServicesBenchQuiet(int, const char*, va_list)
{
    return 0;
}

struct SocialServicesBenchWorld : UIScriptWorldBench::ScriptWorld
{
    cSocialPlayerManager* m_Social = nullptr;
    cGameCenterManager* m_GameCenter = nullptr;
    Managed::StringObject* m_Page = nullptr;
    Managed::StringObject* m_Friends = nullptr;
    std::string m_PageText;

    SocialServicesBenchWorld()
    {
        SetPrintConsoleHook(&SocialServicesBenchQuiet);
        RegisterDeviceServicesInternalCalls(); // the preferences the managers wake with
        // Another benchmark's world may hold the manager: a second one would destroy itself on waking.
        cSocialPlayerManager::s_Instance = nullptr;
        m_Social = Add<cSocialPlayerManager>(Made("Social Player Manager", nullptr));
        m_Social->AddLeaderboardMode(Kept("Main"), false, 1);
        m_Social->m_Me->AddSocialAccount(SOCIAL_NATIVE, Kept("G:me"), Kept("Me"), Kept("Me"));
        for (int i = 0; i < kSocialServicesBenchPlayers; ++i)
        {
            Managed::DictionaryObject* record = Managed::DictionaryNew();
            Managed::DictionarySet(record, Kept("id"), Kept("G:" + std::to_string(i)));
            Managed::DictionarySet(record, Kept("username"), Kept("Player"));
            Managed::DictionarySet(record, Kept("underage"), Kept("FALSE"));
            Managed::DictionarySet(record, Kept("avatar"), Kept(""));
            m_Social->AddSocialPlayer(SOCIAL_NATIVE, record, false);
        }
        m_GameCenter = Add<cGameCenterManager>(Made("GameCenterManager", nullptr));
        m_GameCenter->AddLeaderboard(Kept("orvex.runner.main"), Kept("Main"), COLLECTION_FRIENDS_ONLY, SCORE_ALL_TIME);
        m_PageText = "orvex.runner.main,2,0,3,";
        for (int i = 0; i < kSocialServicesBenchEntries; ++i)
        {
            const int player = (i * 47) % kSocialServicesBenchPlayers;
            m_PageText += (i > 0 ? "," : "") + std::string("G:") + std::to_string(player) + ",Player," +
                          std::to_string(5000 - i * 10) + "," + std::to_string(i + 1) + ",0";
        }
        m_Page = Kept(m_PageText);
        std::string friends = "{\"friends\":{\"data\":[";
        // g++ 12 reports an overlapping copy when a literal is put before a moved string; the
        // library's insert copies into a fresh buffer or moves with memmove, never overlapping.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        for (int i = 0; i < kSocialServicesBenchFriends; ++i)
            friends += (i > 0 ? "," : "") + std::string("{\"id\":\"") + std::to_string(100000 + i) +
                       "\",\"first_name\":\"F\",\"last_name\":\"L\",\"picture\":{\"data\":{\"url\":\"https://p.invalid/" +
                       std::to_string(i) + ".png\"}},\"installed\":true}";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        m_Friends = Kept(friends + "]}}");
    }
};

SocialServicesBenchWorld& SocialServicesWorld()
{
    static SocialServicesBenchWorld s_World;
    return s_World;
}

void BM_GameCenterScorePage(benchmark::State& state)
{
    SocialServicesBenchWorld& world = SocialServicesWorld();
    for (auto _ : state)
    {
        world.m_GameCenter->m_LeaderboardStatus = STATE_REQUESTING;
        world.m_GameCenter->onGetScoresSuccess(world.m_Page);
    }
}
BENCHMARK(BM_GameCenterScorePage)->Unit(benchmark::kMicrosecond);

// The baseline: the page's text split at "," and its numbers parsed, nothing else.
void BM_GameCenterScorePageSplitAndParseAlone(benchmark::State& state)
{
    SocialServicesBenchWorld& world = SocialServicesWorld();
    for (auto _ : state)
    {
        const std::string text = Managed::StringToUTF8(world.m_Page);
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t at; (at = text.find(',', start)) != std::string::npos; start = at + 1)
            fields.push_back(text.substr(start, at - start));
        fields.push_back(text.substr(start));
        long sum = 0;
        for (size_t i = 4; i + 4 < fields.size(); i += 5)
            sum += std::strtol(fields[i + 2].c_str(), nullptr, 10) + std::strtol(fields[i + 3].c_str(), nullptr, 10) +
                   std::strtol(fields[i + 4].c_str(), nullptr, 10);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GameCenterScorePageSplitAndParseAlone)->Unit(benchmark::kMicrosecond);

void BM_FacebookFriendsEntries(benchmark::State& state)
{
    SocialServicesBenchWorld& world = SocialServicesWorld();
    using QVSocial::QVFacebook::cFacebookUtil;
    for (auto _ : state)
    {
        cFacebookUtil::ObjectList* friends = cFacebookUtil::DeserializeJSONFriends(world.m_Friends);
        for (int i = 0; i < friends->m_Size; ++i)
            benchmark::DoNotOptimize(cFacebookUtil::GetFriendAtIndex(friends, i));
    }
}
BENCHMARK(BM_FacebookFriendsEntries)->Unit(benchmark::kMillisecond);

void BM_FacebookFriendsDecodeAlone(benchmark::State& state)
{
    SocialServicesBenchWorld& world = SocialServicesWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(Facebook::MiniJSON::Json::Deserialize(world.m_Friends));
}
BENCHMARK(BM_FacebookFriendsDecodeAlone)->Unit(benchmark::kMillisecond);
} // namespace
