// A 100-score page text as the Game Center manager builds it (names trimmed and their separators
// replaced, then joined), against formatting the same fields with snprintf alone.
#include "Libraries/Plugins/iOS/GameCenter/QVGCManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int kGameCenterBenchScores = 100;

struct GameCenterBenchScore
{
    std::string playerID;
    std::string displayName;
    long long value;
    int rank;
    long long context;
};

std::vector<GameCenterBenchScore> GameCenterBenchPage()
{
    std::vector<GameCenterBenchScore> page;
    for (int i = 0; i < kGameCenterBenchScores; ++i)
        page.push_back({"G:" + std::to_string(100000000 + i),
                        // Every fourth name wrapped in marks the service adds, some with a comma.
                        (i % 4 == 0 ? "\xE2\x80\x8E" : "") + std::string("Player ") + std::to_string(i) +
                            (i % 7 == 0 ? ", Jr" : "") + (i % 4 == 0 ? "\xE2\x80\xAC" : ""),
                        1000000LL - i * 977, i + 1, 0});
    return page;
}

void BM_GameCenterScoresText(benchmark::State& state)
{
    const std::vector<GameCenterBenchScore> page = GameCenterBenchPage();
    std::vector<GameCenterNative::ScoreTextEntry> entries(page.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < page.size(); ++i)
        {
            entries[i].playerID = page[i].playerID;
            entries[i].name = GameCenterNative::WithoutFieldSeparators(GameCenterNative::TrimUnnecessaryChars(page[i].displayName));
            entries[i].value = page[i].value;
            entries[i].rank = page[i].rank;
            entries[i].context = page[i].context;
        }
        std::string text = GameCenterNative::BuildScoresText("board.weekly", 1, 1, 12, entries);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kGameCenterBenchScores);
}
BENCHMARK(BM_GameCenterScoresText);

// The baseline: the same fields, names as they are, through snprintf into one buffer.
void BM_GameCenterScoresTextSnprintfAlone(benchmark::State& state)
{
    const std::vector<GameCenterBenchScore> page = GameCenterBenchPage();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state)
    {
        int at = std::snprintf(buffer.data(), buffer.size(), "%s,%d,%d,%d,", "board.weekly", 1, 1, 12);
        for (size_t i = 0; i < page.size(); ++i)
            at += std::snprintf(buffer.data() + at, buffer.size() - static_cast<size_t>(at), "%s%s,%s,%lld,%d,%lld",
                                i > 0 ? "," : "", page[i].playerID.c_str(), page[i].displayName.c_str(), page[i].value,
                                page[i].rank, page[i].context);
        std::string text(buffer.data(), static_cast<size_t>(at));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kGameCenterBenchScores);
}
BENCHMARK(BM_GameCenterScoresTextSnprintfAlone);
} // namespace
