// World matrices of 10,000 transforms in chains of depth 8 with 10% of them changed per frame:
// through the local-to-world cache against recomputing every chain, in the same run.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/MatrixKernels.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
// With chains of 8, the 10,000 transforms form 1,250 separate hierarchies, the deepest member of
// each having seven ancestors.
constexpr int kTransformCount = 10000;
constexpr int kChainDepth = 8;
constexpr int kChangedPerFrame = kTransformCount / 10;

struct Hierarchy
{
    std::vector<Transform*> transforms;
    std::vector<int> changeOrder; // a fixed pseudo-random sequence of indices to change
    // Position in changeOrder. Both benchmarks share it through the static hierarchy, so the
    // second one run goes on where the first stopped.
    size_t nextChange = 0;

    Hierarchy()
    {
        InitializeMainThreadAllocators();
        transforms.reserve(kTransformCount);
        std::mt19937 random(777);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        for (int i = 0; i < kTransformCount; ++i)
        {
            Transform* t = new Transform(kMemBaseObject, kCreateObjectDefault);
            t->Reset();
            t->SetLocalPosition(Vector3f(value(random), value(random), value(random)));
            t->SetLocalEulerAngles(Vector3f(value(random) * 40.0f, value(random) * 40.0f, 0.0f));
            if (i % 3 == 0)
                t->SetLocalScale(Vector3f(1.5f, 1.5f, 1.5f));
            // The previous transform becomes the father, except at each multiple of 8: 8 starts a
            // new root and 9 to 15 hang below it one by one. Keeping the local values leaves the
            // ones just set untouched by the linking.
            if (i % kChainDepth != 0)
                t->SetParent(transforms.back(), kParentKeepLocal);
            transforms.push_back(t);
        }
        // 65,536 picks made up front keep the random generator out of the timed loop. At 1,000 a
        // frame the sequence wraps after about 65 frames. Picks may repeat, so a frame can touch
        // fewer than 1,000 distinct transforms.
        changeOrder.resize(1 << 16);
        std::uniform_int_distribution<int> pick(0, kTransformCount - 1);
        for (int& index : changeOrder)
            index = pick(random);
    }

    void ChangeTenPercent()
    {
        for (int i = 0; i < kChangedPerFrame; ++i)
        {
            Transform* t = transforms[size_t(changeOrder[nextChange])];
            nextChange = (nextChange + 1) % changeOrder.size();
            Vector3f p = t->GetLocalPosition();
            p.x += 0.001f;
            t->SetLocalPosition(p);
        }
    }
};

Hierarchy& GetHierarchy()
{
    static Hierarchy hierarchy;
    return hierarchy;
}

// The product of the local matrices up the chain, every time.
void RecomputeWorldMatrix(const Transform& transform, Matrix4x4f& out)
{
    // Starts from the transform's own local matrix; each ancestor's is then the left operand, with
    // out as both right operand and destination. A transform at the bottom of a chain takes seven
    // multiplications.
    transform.GetLocalMatrix(out);
    for (const Transform* a = transform.GetParent(); a != nullptr; a = a->GetParent())
    {
        Matrix4x4f local;
        a->GetLocalMatrix(local);
        MultiplyMatrix4x4Neon(local.m_Data, out.m_Data, out.m_Data);
    }
}

void BM_WorldMatricesCached(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    Matrix4x4f m;
    for (auto _ : state)
    {
        h.ChangeTenPercent();
        float sum = 0.0f;
        // Creation order puts each father before its child, so a father's matrix is requested
        // first.
        for (Transform* t : h.transforms)
        {
            t->LocalToWorldMatrix(m);
            sum += m.m_Data[12];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_WorldMatricesCached);

void BM_WorldMatricesRecomputed(benchmark::State& state)
{
    Hierarchy& h = GetHierarchy();
    Matrix4x4f m;
    for (auto _ : state)
    {
        // The changes are timed here as in the cached benchmark, so both carry the same cost for
        // them.
        h.ChangeTenPercent();
        float sum = 0.0f;
        for (Transform* t : h.transforms)
        {
            RecomputeWorldMatrix(*t, m);
            sum += m.m_Data[12];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kTransformCount);
}
BENCHMARK(BM_WorldMatricesRecomputed);
} // namespace
