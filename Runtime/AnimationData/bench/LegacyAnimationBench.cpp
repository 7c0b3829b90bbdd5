// Sampling 32 playing states (one layer, every weight counting) of 300 position curves each into
// 300 transforms: the fast path (one state mask per bound curve) against the general path (every
// state tested per curve), and both against evaluating the same curves alone.

#include "Runtime/AnimationData/Animation.h"
#include "Runtime/AnimationData/AnimationState.h"
#include "Runtime/AnimationData/tests/AnimationClipTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kBenchStates = 32;
constexpr int kBenchCurves = 300;

class LegacyBenchScene
{
public:
    LegacyBenchScene()
    {
        ClipTest::EnsureClassesRegistered();
        m_Root = CreateGameObject("Root", 1, 0, "Transform", "Animation", nullptr);
        // g++ 12 reports an overlapping copy when a literal is put before a moved string; the
        // library's insert copies into a fresh buffer or moves with memmove, never overlapping.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        for (int c = 0; c < kBenchCurves; ++c)
        {
            GameObject* child = CreateGameObject(("c" + std::to_string(c)).c_str(), 1, 0, "Transform", nullptr);
            child->GetTransform().SetParent(&m_Root->GetTransform());
        }
        m_Animation = m_Root->QueryComponent<Animation>();
        for (int s = 0; s < kBenchStates; ++s)
        {
            auto* clip = static_cast<AnimationClip*>(
                Object::Produce(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            clip->Reset();
            clip->SetName(("s" + std::to_string(s)).c_str());
            clip->m_Legacy = true;
            for (int c = 0; c < kBenchCurves; ++c)
            {
                Vector3Curve curve;
                curve.path = "c" + std::to_string(c);
                for (int k = 0; k <= 30; ++k)
                    curve.curve.AddKey(KeyframeVec3(float(k) / 30.0f, Vector3f(float(k + s), float(c), 0.0f)));
                clip->m_PositionCurves.push_back(curve);
            }
            clip->AfterLoad(0);
            m_Clips.push_back(clip);
            m_Animation->m_Animations.push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
        }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        for (int s = 0; s < m_Animation->GetStateCount(); ++s)
        {
            AnimationState* state = m_Animation->GetStateAtIndex(s);
            state->SetEnabled(true);
            state->SetWeightImmediate(1.0f / float(1 + s), false);
            state->SetTime(0.37f);
        }
        m_Animation->Sample();
    }
    ~LegacyBenchScene()
    {
        DestroyObjectChecked(m_Root, false);
        for (AnimationClip* clip : m_Clips)
            DestroySingleObject(clip);
    }
    LegacyBenchScene(const LegacyBenchScene&) = delete;
    LegacyBenchScene& operator=(const LegacyBenchScene&) = delete;

    Animation& Component() { return *m_Animation; }
    std::vector<AnimationClip*>& Clips() { return m_Clips; }

private:
    GameObject* m_Root = nullptr;
    Animation* m_Animation = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

void BM_LegacySampleFastPath(benchmark::State& run)
{
    LegacyBenchScene scene;
    for (auto _ : run)
    {
        scene.Component().BlendActiveStates();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LegacySampleFastPath);

void BM_LegacySampleGeneralPath(benchmark::State& run)
{
    LegacyBenchScene scene;
    for (auto _ : run)
    {
        scene.Component().BlendAllStates();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LegacySampleGeneralPath);

// The baseline: the same 32 x 300 curve evaluations, summed without weights or writes.
void BM_LegacyEvaluateCurvesAlone(benchmark::State& run)
{
    LegacyBenchScene scene;
    for (auto _ : run)
    {
        Vector3f sum(0, 0, 0);
        for (AnimationClip* clip : scene.Clips())
            for (Vector3Curve& curve : clip->m_PositionCurves)
                sum = sum + curve.curve.Evaluate(0.37f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_LegacyEvaluateCurvesAlone);
} // namespace
