// One refresh of the friends leaderboard over 1,000 Facebook friends and a pool of 1,000 rows
// (sort by best score, the count of listed players, the reset, the fill with each row's player and
// rank, the own layout) against the same sort and a one-pass fill of a plain array of (player,
// rank). The rows carry no texts, so what is measured is the display's own work: asking the
// manager for the i-th listed player would count the registry from its start for every row.

#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/GameObject.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace
{
constexpr int kLeaderboardBenchPlayers = 1000;

OrvexEngine::GameObject* LeaderboardBenchWrap(GameObject& native)
{
    return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&native));
}

struct LeaderboardBenchWorld : UIScriptWorldBench::ScriptWorld
{
    cSocialPlayerManager* m_Social = nullptr;
    cLeaderboardDisplay* m_Display = nullptr;
    Managed::StringObject* m_Board = nullptr;

    LeaderboardBenchWorld()
    {
        m_Board = Kept("Main");
        // Another benchmark's world may hold the manager: a second one would destroy itself on waking.
        cSocialPlayerManager::s_Instance = nullptr;
        m_Social = Add<cSocialPlayerManager>(Made("Social Player Manager", nullptr));
        cSocialPlayerManager::s_Instance = m_Social;
        m_Social->AddLeaderboardMode(m_Board);
        m_Social->m_SocialPlayers = nullptr;
        cSocialPlayer* me = cSocialPlayer::New(SOCIAL_FACEBOOK, Kept("me"), Kept("Me"), Kept(""), nullptr);
        m_Social->AddPlayer(me);
        m_Social->m_Me = me;
        uint32_t seed = 12345;
        for (int i = 1; i < kLeaderboardBenchPlayers; ++i)
        {
            cSocialPlayer* player = cSocialPlayer::New(SOCIAL_FACEBOOK, Kept("fb-" + std::to_string(i)), Kept("Friend"),
                                                       Kept(""), nullptr);
            seed = seed * 1664525u + 1013904223u;
            player->SetHighscore(static_cast<int>((seed >> 8) % 100000), m_Board, -1, -1);
            m_Social->AddPlayer(player);
        }

        // The display (asleep while it is set up) and its row template, the rows in its content.
        GameObject& object = Made("Leaderboard", nullptr);
        object.Deactivate();
        GameObject& content = Made("Content", &object);
        GameObject& row = Made("Row template", &object);
        Add<cAvatarDisplay>(row);
        row.Deactivate();
        m_Display = Add<cLeaderboardDisplay>(object);
        m_Display->m_AddItemsToObject = LeaderboardBenchWrap(content);
        m_Display->m_ItemTemplate = LeaderboardBenchWrap(row);
        m_Display->m_InitialPoolSize = kLeaderboardBenchPlayers;
        m_Display->m_RefreshOnEnable = false;
        auto* types = static_cast<Managed::Array<eSocialType>*>(Managed::ArrayNew(Managed::ClassOf<eSocialType>(), 2));
        (*types)[0] = SOCIAL_FACEBOOK;
        (*types)[1] = SOCIAL_NATIVE;
        m_Display->m_SocialTypes = types;
        LeaderboardBenchWrap(object)->SetActive(true);
    }
};

LeaderboardBenchWorld& LeaderboardWorld()
{
    static LeaderboardBenchWorld s_World;
    return s_World;
}

void BM_LeaderboardFriendsRefresh(benchmark::State& state)
{
    LeaderboardBenchWorld& world = LeaderboardWorld();
    for (auto _ : state)
    {
        world.m_Display->RefreshLeaderboard();
        benchmark::DoNotOptimize(world.m_Display->m_NumActiveItems);
    }
    if (world.m_Display->m_NumActiveItems != kLeaderboardBenchPlayers)
        state.SkipWithError("the refresh did not fill every row");
}
BENCHMARK(BM_LeaderboardFriendsRefresh)->Unit(benchmark::kMicrosecond);

// The same sort, then each listed player and its rank written into a plain array in one pass.
void BM_LeaderboardSortAndPlainFill(benchmark::State& state)
{
    LeaderboardBenchWorld& world = LeaderboardWorld();
    std::vector<std::pair<cSocialPlayer*, int>> rows;
    rows.reserve(kLeaderboardBenchPlayers);
    Managed::Array<eSocialType>* types = world.m_Display->m_SocialTypes;
    for (auto _ : state)
    {
        world.m_Social->SortListByAllTimeHighScore(world.m_Board, ME_FIRST);
        rows.clear();
        for (int i = 0; i < world.m_Social->GetNumberOfSocialPlayers(); ++i)
        {
            cSocialPlayer* player = world.m_Social->GetPlayerAtIndex(i);
            if (player->IsConnectedToSocialService(types))
                rows.emplace_back(player, static_cast<int>(rows.size()) + 1);
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_LeaderboardSortAndPlainFill)->Unit(benchmark::kMicrosecond);
} // namespace
