// The friends-score database client's two document paths against their codec's bare work. A bulk
// answer of 500 friends' documents checked whole and applied to 500 registered Facebook friends
// (two modes, a five-week weekly board, service ids, the merge pass after it), against decoding
// the same text alone; the upload document built by the game's handlers (my scores, the player
// and statistics records serialised whole, the login rewards' count) and written as JSON,
// against writing the finished document alone. The console is silenced.

#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Social/FBLoginRewards.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/SocialNetworkKit/Json.h"
#include "Runtime/PlatformServices/Log.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <string>

namespace
{
constexpr int kDatabaseBenchFriends = 500;
constexpr int kDatabaseBenchWeek = 200;

int64_t DatabaseBenchNowTicks()
{
    const int64_t seconds = cQVDatabaseController::kTournamentWeekStart + int64_t(kDatabaseBenchWeek) * 604800 + 3600;
    return Managed::DateTime::kUnixEpochTicks + seconds * Managed::DateTime::kTicksPerSecond;
}

int DatabaseBenchQuiet(int, const char*, va_list)
{
    return 0;
}

// One stored friend's document as the bulk read answers it.
std::string DatabaseBenchRow(int i)
{
    const std::string id = "fb-" + std::to_string(i);
    const int best = 1000 + (i * 7919) % 90000;
    std::string scores;
    for (int w = 0; w < 5; ++w)
        scores += (w ? "," : "") + std::to_string((best / (w + 2)) % 5000);
    return "{\"id\":\"" + id + "\",\"key\":\"" + id + "\",\"value\":{\"rev\":\"3-a1b2c3\"},\"doc\":{\"_id\":\"" + id +
           "\",\"_rev\":\"3-a1b2c3\",\"timestamp\":1454000000,\"ver\":\"0\",\"highscores\":{\"Main\":" + std::to_string(best) +
           ",\"Weekly\":" + std::to_string(best % 5000) + "},\"scores\":[" + scores +
           "],\"processed_week\":" + std::to_string(kDatabaseBenchWeek) +
           ",\"social_services\":{\"SOCIAL_FACEBOOK\":\"" + id + "\",\"SOCIAL_NATIVE\":\"G:" + id +
           "\"},\"gamedata\":{\"rewards\":\"1\",\"player\":\"AAEAAAD/////AQAAAAAAAAAMAgAAAA==\"}}}";
}

struct DatabaseBenchWorld : UIScriptWorldBench::ScriptWorld
{
    cSocialPlayerManager* m_Social = nullptr;
    cQVDatabaseController* m_Database = nullptr;
    Managed::StringObject* m_Answer = nullptr;

    DatabaseBenchWorld()
    {
        SetPrintConsoleHook(&DatabaseBenchQuiet);
        Managed::SetUtcNowTicksHook(&DatabaseBenchNowTicks);
        RegisterDeviceServicesInternalCalls(); // the preferences the managers read
        cQVDatabaseController::s_Instance = nullptr; // another world's controller would win
        m_Database = Add<cQVDatabaseController>(Made("Database Controller", nullptr));
        cQVDatabaseController::s_Instance = m_Database;
        // Another benchmark's world may hold the manager: a second one would destroy itself on waking.
        cSocialPlayerManager::s_Instance = nullptr;
        m_Social = Add<cSocialPlayerManager>(Made("Social Player Manager", nullptr));
        m_Social->AddLeaderboardMode(Kept("Main"), false, 1);
        m_Social->AddLeaderboardMode(Kept("Weekly"), true, 5);
        // Me again, now with both boards.
        m_Social->m_SocialPlayers = nullptr;
        cSocialPlayer* me = cSocialPlayer::New(SOCIAL_FACEBOOK, Kept("me"), Kept("Me"), Kept(""), nullptr);
        m_Social->AddPlayer(me);
        m_Social->m_Me = me;
        me->SetHighscore(4321, Kept("Main"), -1, -1);
        me->SetLastProcessedWeek(kDatabaseBenchWeek);
        std::string answer = "{\"total_rows\":" + std::to_string(kDatabaseBenchFriends) + ",\"rows\":[";
        for (int i = 0; i < kDatabaseBenchFriends; ++i)
        {
            const std::string id = "fb-" + std::to_string(i);
            cSocialPlayer* player = cSocialPlayer::New(SOCIAL_FACEBOOK, Kept(id), Kept("Friend"), Kept(""), nullptr);
            player->SetLastProcessedWeek(kDatabaseBenchWeek);
            m_Social->AddPlayer(player);
            // g++ 12 reports an overlapping copy when a literal is put before a moved string; the
            // library's insert copies into a fresh buffer or moves with memmove, never overlapping.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            answer += (i ? "," : "") + DatabaseBenchRow(i);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        }
        answer += "]}";
        m_Answer = Kept(answer);

        // The game's upload handlers: mine (with the save-data manager), the two records' and
        // the login rewards'.
        // Other benchmarks' worlds may hold these: a second one would destroy itself on waking.
        cSaveDataManager::m_Instance = nullptr;
        cSaveDataComponent_Player::s_Instance = nullptr;
        cSaveDataComponent_Stats::s_Instance = nullptr;
        cSaveDataManager::m_Instance = Add<cSaveDataManager>(Made("Save Data", nullptr));
        m_Social->Start();
        auto* player = Add<cSaveDataComponent_Player>(Made("Player Save", nullptr));
        player->m_SaveKey = Kept("player");
        player->m_DBSyncKey = Kept("player");
        player->m_DataSyncType = SERIALIZE_WHOLE_CLASS;
        player->LinkToDBSync();
        auto* stats = Add<cSaveDataComponent_Stats>(Made("Stats Save", nullptr));
        stats->m_SaveKey = Kept("stats");
        stats->m_DBSyncKey = Kept("stats");
        stats->m_DataSyncType = SERIALIZE_WHOLE_CLASS;
        for (int s = 0; s < INTSTAT_COUNT; ++s)
            stats->SetStatAllPeriods(static_cast<eIntStats>(s), s * 37);
        stats->LinkToDBSync();
        auto* rewards = Add<QVSocial::cFBLoginRewards>(Made("Facebook Manager", nullptr));
        rewards->Start();
        m_Social->SetHasReceivedNewWeeklyHighscore(me, 777);
    }
};

DatabaseBenchWorld& DatabaseWorld()
{
    static DatabaseBenchWorld s_World;
    return s_World;
}

void BM_FriendsAnswerDecodedAndApplied(benchmark::State& state)
{
    DatabaseBenchWorld& world = DatabaseWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.m_Database->ApplyFriendsAnswer(world.m_Answer));
    if (!world.m_Database->ApplyFriendsAnswer(world.m_Answer) ||
        world.m_Social->GetNumberOfSocialPlayers() != kDatabaseBenchFriends + 1 ||
        world.m_Social->GetPlayerAtIndex(1)->GetHighscore(Managed::StringNew("Main")) != 1000)
        state.SkipWithError("the answer was not applied");
}
BENCHMARK(BM_FriendsAnswerDecodedAndApplied)->Unit(benchmark::kMicrosecond);

void BM_FriendsAnswerDecodedAlone(benchmark::State& state)
{
    DatabaseBenchWorld& world = DatabaseWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(Facebook::MiniJSON::Json::Deserialize(world.m_Answer));
}
BENCHMARK(BM_FriendsAnswerDecodedAlone)->Unit(benchmark::kMicrosecond);

void BM_UploadDocumentBuiltByTheHandlers(benchmark::State& state)
{
    DatabaseBenchWorld& world = DatabaseWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.m_Database->BuildJsonForSync());
    const std::string json = Managed::StringToUTF8(world.m_Database->BuildJsonForSync());
    if (json.find("\"new_score\":777") == std::string::npos || json.find("\"stats\":") == std::string::npos ||
        json.find("\"rewards\":") == std::string::npos)
        state.SkipWithError("a handler's entries are missing");
}
BENCHMARK(BM_UploadDocumentBuiltByTheHandlers)->Unit(benchmark::kMicrosecond);

// The same document, finished (read back from its JSON), written alone.
void BM_UploadDocumentWrittenAlone(benchmark::State& state)
{
    DatabaseBenchWorld& world = DatabaseWorld();
    Managed::ObjectHeader* document = Facebook::MiniJSON::Json::Deserialize(world.m_Database->BuildJsonForSync());
    Managed::GCHandleNew(document);
    for (auto _ : state)
        benchmark::DoNotOptimize(Facebook::MiniJSON::Json::Serialize(document));
}
BENCHMARK(BM_UploadDocumentWrittenAlone)->Unit(benchmark::kMicrosecond);
} // namespace
