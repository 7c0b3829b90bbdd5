// Weekly processing over 1,000 Facebook friends (history 5, four finished weeks to process)
// against the same rows gathered directly: one sorted array of scores per week. The processing
// sorts the registry once per week and walks its Facebook players once; a walk that asked for
// each Facebook player by index would count the registry from its start every time.

#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include "Platform/ManagedRuntime/DateTime.h"
#include "ScriptApi/CoreServicesInternalCalls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kWeeklyBenchPlayers = 1000;
constexpr int kWeeklyBenchWeek = 200;
constexpr int kWeeklyBenchWeeks = 4;

int64_t WeeklyBenchNowTicks()
{
    const int64_t seconds = cQVDatabaseController::kTournamentWeekStart + int64_t(kWeeklyBenchWeek) * 604800 + 60;
    return Managed::DateTime::kUnixEpochTicks + seconds * Managed::DateTime::kTicksPerSecond;
}

struct WeeklyBenchWorld : UIScriptWorldBench::ScriptWorld
{
    cSocialPlayerManager* m_Social = nullptr;
    Managed::StringObject* m_Board = nullptr;

    WeeklyBenchWorld()
    {
        Managed::SetUtcNowTicksHook(&WeeklyBenchNowTicks);
        RegisterDeviceServicesInternalCalls(); // the preferences the marker lives in
        m_Board = Kept("Weekly");
        // Another benchmark's world may hold the manager: a second one would destroy itself on waking.
        cSocialPlayerManager::s_Instance = nullptr;
        m_Social = Add<cSocialPlayerManager>(Made("Social Player Manager", nullptr));
        m_Social->AddLeaderboardMode(m_Board, true, 5);
        // Me again, now with the weekly board.
        m_Social->m_SocialPlayers = nullptr;
        cSocialPlayer* me = cSocialPlayer::New(SOCIAL_FACEBOOK, Kept("me"), Kept("Me"), Kept(""), nullptr);
        m_Social->AddPlayer(me);
        m_Social->m_Me = me;
        cQVDatabaseController::s_Instance = nullptr; // another world's controller would win
        cQVDatabaseController::s_Instance = Add<cQVDatabaseController>(Made("Database", nullptr));
        uint32_t seed = 12345;
        for (int i = 0; i < kWeeklyBenchPlayers; ++i)
        {
            const std::string id = "fb-" + std::to_string(i);
            cSocialPlayer* player = cSocialPlayer::New(SOCIAL_FACEBOOK, Kept(id), Kept("Friend"), Kept(""), nullptr);
            for (int h = 0; h < 5; ++h)
            {
                seed = seed * 1664525u + 1013904223u;
                player->ForceScoreUpdate(static_cast<int>((seed >> 8) % 5000), m_Board, h, -1, -1);
            }
            player->SetLastProcessedWeek(kWeeklyBenchWeek);
            m_Social->AddPlayer(player);
        }
        me->SetLastProcessedWeek(kWeeklyBenchWeek);
    }
};

WeeklyBenchWorld& WeeklyWorld()
{
    static WeeklyBenchWorld s_World;
    return s_World;
}

void BM_ProcessPreviousWeeklyLeaderboards(benchmark::State& state)
{
    WeeklyBenchWorld& world = WeeklyWorld();
    for (auto _ : state)
    {
        world.m_Social->SetShouldProcessWeeklyLeaderboards(true);
        world.m_Social->ProcessPreviousWeeklyLeaderboards(kWeeklyBenchWeek - kWeeklyBenchWeeks);
        benchmark::DoNotOptimize(world.m_Social->GetPreviousWeekResult(world.m_Board, 0));
    }
    if (world.m_Social->GetPreviousWeekResult(world.m_Board, kWeeklyBenchWeeks - 1) == nullptr)
        state.SkipWithError("the processing made no rows");
}
BENCHMARK(BM_ProcessPreviousWeeklyLeaderboards)->Unit(benchmark::kMicrosecond);

// The same rows straight from the players: per week, the scores above 0, sorted.
void BM_WeeklyRowsGatheredDirectly(benchmark::State& state)
{
    WeeklyBenchWorld& world = WeeklyWorld();
    std::vector<std::vector<int>> weeks(kWeeklyBenchWeeks);
    for (auto _ : state)
    {
        for (int w = 1; w <= kWeeklyBenchWeeks; ++w)
        {
            std::vector<int>& rows = weeks[w - 1];
            rows.clear();
            for (int i = 0; i < world.m_Social->GetNumberOfSocialPlayers(); ++i)
            {
                const int score = world.m_Social->GetPlayerAtIndex(i)->GetScore(world.m_Board, w);
                if (score > 0)
                    rows.push_back(score);
            }
            std::sort(rows.begin(), rows.end(), std::greater<int>());
        }
        benchmark::DoNotOptimize(weeks.data());
    }
}
BENCHMARK(BM_WeeklyRowsGatheredDirectly)->Unit(benchmark::kMicrosecond);
} // namespace
