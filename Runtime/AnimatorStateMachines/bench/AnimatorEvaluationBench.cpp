// One state pass (UpdateAnimators) of 64 and 512 animators playing a two-layer controller whose
// base state is a 2D tree of five dense clips, on one worker and on all, against sampling the
// same leaves alone (SampleClipValues of every clip the pass sampled, at its time).

#include "Runtime/AnimatorStateMachines/tests/BindingTestSupport.h"

#include "PlayerData/Builder/Internal/ControllerMaking.h"
#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/AnimatorStateMachines/Core/ClipSampling.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace BindingTest;

namespace
{
constexpr uint32_t kEvaluationCurves = 12;
// 31 frames at 30 per second span one second, as there are 30 intervals between them.
constexpr int32_t kEvaluationFrames = 31;

// The parameter point (0.3, 0.6) is none of the five child positions, so the tree has to blend. C1
// is used in both layers. The clip names must match those made in EvaluationWorld.
const char* const kLayeredController = R"({"controller": {
  "parameters": [{"name": "x", "kind": "float", "default": 0.3}, {"name": "y", "kind": "float", "default": 0.6}],
  "layers": [
    {"name": "Base Layer", "stateMachine": {"default": "Move", "states": [
      {"name": "Move", "motion": {"blend": "2d-freeform", "parameter": "x", "parameterY": "y", "children": [
        {"motion": "C0", "position": [0, 0]}, {"motion": "C1", "position": [1, 0]}, {"motion": "C2", "position": [0, 1]},
        {"motion": "C3", "position": [-1, 0]}, {"motion": "C4", "position": [0, -1]}]}}]}},
    {"name": "Upper", "weight": 0.5, "stateMachine": {"default": "Wave", "states": [{"name": "Wave", "motion": "C1"}]}}]}})";

// Holds the clips, the controller and a growing pool of players shared by both benchmarks. The
// clips get their data before the controller is made from them.
struct EvaluationWorld
{
    EvaluationWorld()
    {
        InitializeMainThreadAllocators();
        AnimatorTest::EnsureClassesRegistered();
        std::map<std::string, int32_t> ids;
        for (uint32_t c = 0; c < 5; ++c)
        {
            ClipSpec clipSpec;
            // g++ 12 reports an overlapping copy when a literal is put before a moved string; the
            // library's insert copies into a fresh buffer or moves with memmove, never overlapping.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
            clipSpec.name = "C" + std::to_string(c);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
            for (uint32_t k = 0; k < kEvaluationCurves; ++k)
                clipSpec.bindings.push_back(Bind("Body", CRCKey(("m_Value" + std::to_string(k)).c_str()), 108));
            clipSpec.animatedCurves = kEvaluationCurves;
            AnimationClip& clip = m_Clips.Make(clipSpec);
            // GetMuscleClip gives a const view; the cast lets the dense data be filled in place
            // before any player uses the clip.
            auto& muscle = const_cast<ClipMuscleConstant&>(*clip.GetMuscleClip());
            muscle.m_LoopTime = true;
            DenseClip& dense = muscle.m_Clip->m_DenseClip;
            dense.m_FrameCount = kEvaluationFrames;
            dense.m_SampleRate = 30.0f;
            dense.m_BeginTime = 0.0f;
            // Uses the clip's own allocator, so the array belongs with the rest of its data. It
            // holds 31 times 12, or 372 values.
            dense.m_SampleArray.Resize(uint32_t(kEvaluationFrames) * kEvaluationCurves, &clip.GetClipAllocator());
            // The 7 * c term shifts the wave so that clips differ: entry 3 of clip 2 is sin(0.17).
            for (uint32_t i = 0; i < dense.m_SampleArray.size(); ++i)
                dense.m_SampleArray[i] = std::sin(0.01f * float(i + 7 * c));
            ids[clipSpec.name] = clip.GetInstanceID();
        }
        JsonValue make;
        std::string error;
        JsonValue::Parse(kLayeredController, make, error);
        // Reports success for any name, and operator[] would give an unknown one the ID 0, so the
        // controller text may name only C0 to C4.
        auto resolve = [&ids](const std::string& name, int32_t& id) {
            id = ids[name];
            return true;
        };
        MakeController(*m_Controller, make, resolve, error);
        m_Controller->AfterLoad(0);
    }
    // Players are added but never removed, while m_Animators is rebuilt to exactly count entries.
    // After 512, asking for 64 keeps 512 players and lists the first 64.
    void Populate(size_t count)
    {
        while (m_Players.size() < count)
        {
            m_Players.push_back(std::make_unique<Player>(*m_Controller));
            // Runs one frame when a player is made, so its first update is not part of the timing.
            m_Players.back()->Frame(1.0f / 60.0f);
        }
        m_Animators.clear();
        for (size_t i = 0; i < count; ++i)
            m_Animators.push_back(&**m_Players[i]);
    }
    Clips m_Clips;
    ControllerTest::ControllerHolder m_Controller;
    std::vector<std::unique_ptr<Player>> m_Players;
    std::vector<Animator*> m_Animators;
};

EvaluationWorld& Evaluation()
{
    static EvaluationWorld* world = new EvaluationWorld();
    return *world;
}

// Replaces the job scheduler only when the worker count changes. Called before the timed loop, so
// starting threads is not measured.
void UseEvaluationWorkers(int workers)
{
    static int s_Workers = 0;
    if (s_Workers == workers && JobSchedulerExists())
        return;
    if (JobSchedulerExists())
        DestroyJobScheduler();
    CreateJobScheduler(workers);
    s_Workers = workers;
}

// range(0): animators; range(1): workers (-1 for all the machine has).
void BM_StatePass(benchmark::State& state)
{
    UseEvaluationWorkers(int(state.range(1)));
    EvaluationWorld& world = Evaluation();
    world.Populate(size_t(state.range(0)));
    for (auto _ : state)
        AnimatorManager::UpdateAnimators(world.m_Animators.data(), world.m_Animators.size(), 1.0f / 60.0f, true, false,
                                         1.0f / 60.0f);
    // Counts animators, so the reported rate compares directly across 64 and 512.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Wall time is needed because the main thread's CPU time would leave out the work done on the
// workers.
BENCHMARK(BM_StatePass)->Args({64, 1})->Args({512, 1})->Args({64, -1})->Args({512, -1})->UseRealTime();

// The clips the last pass sampled, sampled again alone at their times, on the main thread.
void BM_SampleSameLeaves(benchmark::State& state)
{
    UseEvaluationWorkers(1);
    EvaluationWorld& world = Evaluation();
    world.Populate(size_t(state.range(0)));
    // No pass runs inside this loop, so every iteration samples the same clips at the same times.
    for (auto _ : state)
        for (Animator* animator : world.m_Animators)
        {
            const AnimatorBindings& b = animator->GetBindings();
            const animation::ControllerWorkspace& ws = *b.m_AvatarWorkspace->m_ControllerWorkspace;
            animation::ClipMemorySet& memories = *b.m_ClipMemorySet;
            const ControllerClipSet& clipSet = *animator->GetClipSet();
            for (uint32_t i = 0; i < ws.m_ClipInfoCount; ++i)
            {
                const animation::ClipInfo& info = ws.m_ClipInfoArray[i];
                // One index selects both the clip in the controller's set and this animator's
                // memory for it, so the two arrays must stay parallel.
                const uint32_t index = uint32_t(info.m_ClipIndex);
                // Every clip of an animator writes to the same output, so each sample overwrites
                // the last; nothing is blended, which leaves the bare sampling cost.
                SampleClipValues(*clipSet.m_Clips[index].m_Clip->m_Clip, info.m_Time, *memories.m_ClipMemory[index],
                                 *memories.m_ClipOutput);
                benchmark::DoNotOptimize(memories.m_ClipOutput->m_Values[0]);
            }
        }
    // Items are animators here too, not clips, so the rate can be set against BM_StatePass.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SampleSameLeaves)->Arg(64)->Arg(512)->UseRealTime();
} // namespace
