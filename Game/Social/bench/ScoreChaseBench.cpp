// The in-run chase's target search over 1,000 Facebook friends (the run's score halfway up the
// table) against the same sort and one walk of the registry reading each best score. The search
// counts the listed players once and walks the registry once from its end; asking for each
// position among the listed players by index would count the registry from its start every time.

#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/ScoreChaseAvatar.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include "Platform/ManagedRuntime/ManagedArray.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int kChaseBenchPlayers = 1000;

struct ChaseBenchWorld : UIScriptWorldBench::ScriptWorld
{
    cSocialPlayerManager* m_Social = nullptr;
    cScoreChaseAvatar* m_Chase = nullptr;
    Managed::StringObject* m_Board = nullptr;
    int m_MyScore = 0;

    ChaseBenchWorld()
    {
        RegisterDeviceServicesInternalCalls();
        m_Board = Kept("Main");
        // Another benchmark's world may hold the manager: a second one would destroy itself on waking.
        cSocialPlayerManager::s_Instance = nullptr;
        m_Social = Add<cSocialPlayerManager>(Made("Social Player Manager", nullptr));
        m_Social->AddLeaderboardMode(m_Board, false, 1);
        m_Social->m_SocialPlayers = nullptr;
        cSocialPlayer* me = cSocialPlayer::New(SOCIAL_SELF, Kept("me"), Kept("Me"), Kept(""), nullptr);
        m_Social->AddPlayer(me);
        m_Social->m_Me = me;
        uint32_t seed = 2024;
        for (int i = 0; i < kChaseBenchPlayers; ++i)
        {
            const std::string id = "fb-" + std::to_string(i);
            cSocialPlayer* player = cSocialPlayer::New(SOCIAL_FACEBOOK, Kept(id), Kept("Friend"), Kept(""), nullptr);
            seed = seed * 1664525u + 1013904223u;
            player->SetHighscore(1 + static_cast<int>((seed >> 8) % 100000), m_Board, -1, -1);
            m_Social->AddPlayer(player);
        }
        GameObject& row = Made("Chase", nullptr);
        Add<cAvatarDisplay>(row);
        m_Chase = Add<cScoreChaseAvatar>(row);
        m_Chase->Start(); // the row
        auto* types = static_cast<Managed::Array<eSocialType>*>(Managed::ArrayNew(Managed::ClassOf<eSocialType>(), 2));
        Managed::GCHandleNew(types);
        (*types)[0] = SOCIAL_FACEBOOK;
        (*types)[1] = SOCIAL_NATIVE;
        m_Chase->m_SocialTypes = types;
        m_MyScore = 50000;
    }
};

ChaseBenchWorld& ChaseWorld()
{
    static ChaseBenchWorld s_World;
    return s_World;
}

void BM_ChaseTargetSearch(benchmark::State& state)
{
    ChaseBenchWorld& world = ChaseWorld();
    for (auto _ : state)
    {
        world.m_Chase->m_bNoHigherPlayers = false;
        world.m_Chase->GetNextPlayer(world.m_MyScore);
        benchmark::DoNotOptimize(world.m_Chase->m_NextHighScore);
    }
    if (world.m_Chase->m_NextHighScore <= world.m_MyScore)
        state.SkipWithError("the search found no target");
}
BENCHMARK(BM_ChaseTargetSearch)->Unit(benchmark::kMicrosecond);

// The same sort, then the lowest best above the score in one walk up from the bottom.
void BM_ChaseOnePassWalk(benchmark::State& state)
{
    ChaseBenchWorld& world = ChaseWorld();
    for (auto _ : state)
    {
        world.m_Social->SortListByAllTimeHighScore(world.m_Board, cSocialPlayerManager::ME_FIRST);
        int target = 0;
        for (int i = world.m_Social->GetNumberOfSocialPlayers() - 1; i >= 0; --i)
        {
            const int best = world.m_Social->GetPlayerAtIndex(i)->GetHighscore(world.m_Board);
            if (best > world.m_MyScore)
            {
                target = best;
                break;
            }
        }
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_ChaseOnePassWalk)->Unit(benchmark::kMicrosecond);
} // namespace
