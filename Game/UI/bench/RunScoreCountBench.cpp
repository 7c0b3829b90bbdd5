// The results page's four counters (score, high score, distance, gems) counting up together, one
// 1/30 s frame each per iteration, against formatting the same four numbers with "#,##0" directly;
// and the four settled counters' frame, which builds no text once the numbers stop changing.
#include "Game/UI/bench/UIScriptWorldBenchSupport.h"

#include "Game/UI/ResultsCounters.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextComponents.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr float kRunScoreBenchFrame = 1.0f / 30.0f;
constexpr int32_t kRunScoreBenchTargets[4] = {2000000000, 1999999000, 1234567890, 987654321};

struct RunScoreWorld : UIScriptWorldBench::ScriptWorld
{
    std::array<cDisplayRunScore*, 4> m_Displays{};

    RunScoreWorld()
    {
        RegisterTextComponentsClasses();
        ScriptComponentTest::ListImages(ScriptComponentTest::EnsureLoadedManager(),
                                        {kUiAssemblyFileName, kTextComponentsAssemblyFileName, kGameAssemblyFileName});
        const eScoreType types[4] = {SCORE, HIGH_SCORE, DISTANCE, GEMS};
        for (int i = 0; i < 4; ++i)
        {
            // Asleep: the texts are set, never drawn.
            GameObject& object = Made("Score", nullptr);
            object.Deactivate();
            auto* text = static_cast<TMPro::TextMeshProUGUI*>(
                ScriptingWrapperFor(&m_World->AddBehaviour(object, Managed::ClassOf<TMPro::TextMeshProUGUI>())));
            cDisplayRunScore* display = Add<cDisplayRunScore>(object);
            display->m_Text = text;
            display->m_ScoreType = types[i];
            display->m_TimeToCount = 1000.0f; // long enough to count through every iteration
            display->m_TimeBeforeCountup = -1.0f;
            m_Displays[i] = display;
            Restart(i);
        }
    }

    void Restart(int i)
    {
        cDisplayRunScore* display = m_Displays[i];
        display->m_Score = 0;
        display->m_TargetScore = kRunScoreBenchTargets[i];
        display->m_Timer = 0.0f;
        display->m_bPlaySound = false;
    }
};

RunScoreWorld& RunScoreBenchWorld()
{
    static RunScoreWorld world;
    return world;
}

void BM_FourRunScoresCountingUp(benchmark::State& state)
{
    RunScoreWorld& world = RunScoreBenchWorld();
    for (int i = 0; i < 4; ++i)
        world.Restart(i);
    for (auto _ : state)
        for (int i = 0; i < 4; ++i)
        {
            cDisplayRunScore* display = world.m_Displays[i];
            if (display->m_Score == display->m_TargetScore)
                world.Restart(i);
            display->Step(kRunScoreBenchFrame);
        }
    // Each display has its text: the count-up formats and sets it.
    state.counters["texts"] = double(world.m_Displays[0]->m_Text ? 1 : 0);
}
BENCHMARK(BM_FourRunScoresCountingUp);

void BM_FormatFourNumbersDirectly(benchmark::State& state)
{
    // The same four count-ups (the counter's easing on the same clock), each frame's numbers
    // formatted whether or not they changed.
    int32_t values[4] = {0, 0, 0, 0};
    float timers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (auto _ : state)
        for (int i = 0; i < 4; ++i)
        {
            if (values[i] == kRunScoreBenchTargets[i])
            {
                values[i] = 0;
                timers[i] = 0.0f;
            }
            timers[i] += kRunScoreBenchFrame;
            const float t = std::min(timers[i] / 1000.0f, 1.0f);
            values[i] = Managed::TruncateToInt32Saturated(values[i] + (double(kRunScoreBenchTargets[i]) - values[i]) * t);
            if (std::abs(double(kRunScoreBenchTargets[i]) - values[i]) <= 1.0)
                values[i] = kRunScoreBenchTargets[i];
            std::string text = Managed::FormatInt32(values[i], "#,##0");
            benchmark::DoNotOptimize(text);
        }
}
BENCHMARK(BM_FormatFourNumbersDirectly);

void BM_FourSettledRunScores(benchmark::State& state)
{
    RunScoreWorld& world = RunScoreBenchWorld();
    for (int i = 0; i < 4; ++i)
    {
        world.Restart(i);
        world.m_Displays[i]->m_Score = world.m_Displays[i]->m_TargetScore;
        world.m_Displays[i]->Step(kRunScoreBenchFrame); // settles and shows the final text
    }
    const size_t before = GC_get_total_bytes();
    for (auto _ : state)
        for (cDisplayRunScore* display : world.m_Displays)
            display->Step(kRunScoreBenchFrame);
    state.counters["heapBytesPerFrame"] = double(GC_get_total_bytes() - before) / double(state.iterations());
}
BENCHMARK(BM_FourSettledRunScores);
} // namespace
